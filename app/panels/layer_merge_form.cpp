/*
 * Builds the layer merge dialog: three check boxes and OK/Cancel buttons at fixed positions in a
 * 316 × 121 client area. The form wires no event handlers, so nothing here reads the boxes; their
 * state stays with the form object between showings.
 */
#include "app/panels/layer_merge_form.h"

TFormLayerMerge* FormLayerMerge = nullptr;

TFormLayerMerge::TFormLayerMerge(vcl::TComponent* owner) : vcl::TForm(owner) {
    SetClassName("TFormLayerMerge");
    SetName("FormLayerMerge");
    SetCaption(L"Merge Layers");
    SetBorderStyle(vcl::bsDialog);
    SetPosition(vcl::poMainFormCenter);
    SetClientWidth(316);
    SetClientHeight(121);

    CheckBoxHidden = vcl::New<vcl::TCheckBox>(this, "CheckBoxHidden", {12, 8, 193, 17});
    CheckBoxHidden->SetCaption(L"Preserve Invisible Layers");
    CheckBoxText = vcl::New<vcl::TCheckBox>(this, "CheckBoxText", {12, 31, 193, 17});
    CheckBoxText->SetCaption(L"Preserve Text Layers");
    CheckBoxBG = vcl::New<vcl::TCheckBox>(this, "CheckBoxBG", {12, 54, 285, 17});
    CheckBoxBG->SetCaption(L"Merge Including Background Color (Recommended)");
    // Only the background box starts ticked; the other two start clear.
    CheckBoxBG->SetChecked(true);

    BitBtnOk = vcl::New<vcl::TBitBtn>(this, "BitBtnOk", {76, 88, 89, 25});
    BitBtnOk->SetKind(vcl::bkOK);
    BitBtnCancel = vcl::New<vcl::TBitBtn>(this, "BitBtnCancel", {168, 88, 89, 25});
    BitBtnCancel->SetKind(vcl::bkCancel);
}
