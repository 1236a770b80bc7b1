/*
 * Builds the panel-division dialog and answers gFrameDivisionDialog. The hook shows the dialog
 * modally and, on OK, copies the counts, the gap texts and the unit index into the caller's
 * choice. A spin click or a key in a count edit redraws an off-screen grid preview onto the form
 * and enables OK only for more than one piece. The gap fields are loaded from the system settings
 * on the first activation and again on Initialize. Gaps typed in between therefore survive later
 * openings.
 */
#include "app/docwindow/form_koma_div.h"

#include <string>

#include "app/docwindow/doc_window.h"
#include "engine/document/system_settings.h"
#include "engine/image/image_view.h"
#include "engine/input/manager.h"

// The global instance; it starts null and is not assigned here.
TFormKomaDiv* FormKomaDiv = nullptr;

namespace {

// An edit with its spin button bound to it: the spin shows plain integers in
// the edit and steps from the number typed there.
void Spin(vcl::TUpDown* spin, vcl::TEdit* edit, int min, int position) {
    spin->SetMin(min);
    // The upper bound is 100 for every spin, whatever its minimum.
    spin->SetMax(100);
    spin->SetAssociate(edit);
    spin->SetPosition(position);
    // The number itself, also beyond the spin's range.
    edit->SetText(std::to_wstring(position));
}

}  // namespace

TFormKomaDiv::TFormKomaDiv(vcl::TComponent* owner)
    : vcl::TForm(owner), preview_(std::make_unique<neet::CImageViewWin32>()) {
    SetClassName("TFormKomaDiv");
    SetName("FormKomaDiv");
    SetCaption(L"Divide Frame");
    SetBorderStyle(vcl::bsDialog);
    SetPosition(vcl::poScreenCenter);
    SetClientWidth(265);
    SetClientHeight(235);

    GroupBoxDiv = vcl::New<vcl::TGroupBox>(this, "GroupBoxDiv", {8, 8, 150, 80});
    GroupBoxDiv->SetCaption(L"Divide Num");
    LabelRow = vcl::New<vcl::TLabel>(GroupBoxDiv, "LabelRow", {8, 22, 50, 13});
    LabelRow->SetCaption(L"Row");
    EditRow = vcl::New<vcl::TEdit>(GroupBoxDiv, "EditRow", {64, 18, 50, 21});
    UpDownRow = vcl::New<vcl::TUpDown>(GroupBoxDiv, "UpDownRow", {116, 18, 17, 21});
    // Rows start at 2 and columns at 1, so the product is 2 and OK starts enabled.
    Spin(UpDownRow, EditRow, 1, 2);
    LabelColumn = vcl::New<vcl::TLabel>(GroupBoxDiv, "LabelColumn", {8, 50, 50, 13});
    LabelColumn->SetCaption(L"Column");
    EditColumn = vcl::New<vcl::TEdit>(GroupBoxDiv, "EditColumn", {64, 46, 50, 21});
    UpDownColumn = vcl::New<vcl::TUpDown>(GroupBoxDiv, "UpDownColumn", {116, 46, 17, 21});
    Spin(UpDownColumn, EditColumn, 1, 1);

    GroupBoxInterval = vcl::New<vcl::TGroupBox>(this, "GroupBoxInterval", {8, 96, 249, 100});
    GroupBoxInterval->SetCaption(L"Interval");
    LabelLeftRight = vcl::New<vcl::TLabel>(GroupBoxInterval, "LabelLeftRight", {8, 22, 60, 13});
    LabelLeftRight->SetCaption(L"Left/Right");
    EditFrameMarginX = vcl::New<vcl::TEdit>(GroupBoxInterval, "EditFrameMarginX", {72, 18, 50, 21});
    EditFrameMarginX->SetImeMode(vcl::imDisable);
    UpDownFrameMarginX = vcl::New<vcl::TUpDown>(GroupBoxInterval, "UpDownFrameMarginX", {124, 18, 17, 21});
    // Both gaps show 3 until InitMargin replaces them with the settings' values.
    Spin(UpDownFrameMarginX, EditFrameMarginX, 0, 3);
    LabelUpDown = vcl::New<vcl::TLabel>(GroupBoxInterval, "LabelUpDown", {8, 50, 60, 13});
    LabelUpDown->SetCaption(L"Up/Down");
    EditFrameMarginY = vcl::New<vcl::TEdit>(GroupBoxInterval, "EditFrameMarginY", {72, 46, 50, 21});
    EditFrameMarginY->SetImeMode(vcl::imDisable);
    UpDownFrameMarginY = vcl::New<vcl::TUpDown>(GroupBoxInterval, "UpDownFrameMarginY", {124, 46, 17, 21});
    Spin(UpDownFrameMarginY, EditFrameMarginY, 0, 3);
    LabelUnit = vcl::New<vcl::TLabel>(GroupBoxInterval, "LabelUnit", {8, 78, 60, 13});
    LabelUnit->SetCaption(L"Unit");
    ComboBoxFrameMarginUnit = vcl::New<vcl::TComboBox>(GroupBoxInterval, "ComboBoxFrameMarginUnit", {72, 74, 70, 21});
    ComboBoxFrameMarginUnit->SetStyle(vcl::csDropDownList);
    ComboBoxFrameMarginUnit->Items().Add(L"mm");
    ComboBoxFrameMarginUnit->Items().Add(L"pixel");
    ButtonInit = vcl::New<vcl::TButton>(GroupBoxInterval, "ButtonInit", {160, 72, 80, 25});
    ButtonInit->SetCaption(L"Initialize");

    BitBtnOk = vcl::New<vcl::TBitBtn>(this, "BitBtnOk", {96, 204, 75, 25});
    BitBtnOk->SetKind(vcl::bkOK);
    BitBtnCancel = vcl::New<vcl::TBitBtn>(this, "BitBtnCancel", {182, 204, 75, 25});
    BitBtnCancel->SetKind(vcl::bkCancel);
    BitBtnCancel->SetCaption(L"Cancel");
    PaintBox = vcl::New<vcl::TPaintBox>(this, "PaintBox", {167, 13, 75, 80});
    PaintBox->Hide();

    UpDownRow->OnMouseUp = [this](vcl::TObject* s, vcl::TMouseButton b, vcl::TShiftState sh, int x, int y) {
        UpDownRowMouseUp(s, b, sh, x, y);
    };
    UpDownColumn->OnMouseUp = [this](vcl::TObject* s, vcl::TMouseButton b, vcl::TShiftState sh, int x, int y) {
        UpDownColumnMouseUp(s, b, sh, x, y);
    };
    EditRow->OnKeyUp = [this](vcl::TObject* s, std::uint16_t& k, vcl::TShiftState sh) { EditRowKeyUp(s, k, sh); };
    EditColumn->OnKeyUp = [this](vcl::TObject* s, std::uint16_t& k, vcl::TShiftState sh) { EditColumnKeyUp(s, k, sh); };
    ButtonInit->OnClick = [this](vcl::TObject* s) { ButtonInitClick(s); };
    OnCreate = [this](vcl::TObject* s) { FormCreate(s); };
    OnActivate = [this](vcl::TObject* s) { FormActivate(s); };
    OnPaint = [this](vcl::TObject* s) { FormPaint(s); };

    // Counts come from the spin positions, but gaps go out as the edits' raw text, so whatever was
    // typed reaches the caller unchanged. The unit is the item index: 0 is mm and 1 is pixel.
    gFrameDivisionDialog = [this](TFrameDivisionChoice& choice) {
        // Any modal result other than mrOk returns false and leaves choice unchanged.
        if (ShowModal() != vcl::mrOk) return false;
        choice.rows = UpDownRow->Position();
        choice.columns = UpDownColumn->Position();
        choice.gapX = EditFrameMarginX->Text();
        choice.gapY = EditFrameMarginY->Text();
        choice.unit = ComboBoxFrameMarginUnit->ItemIndex();
        return true;
    };
}

// Clears the hook so it no longer holds a lambda that captures this destroyed form.
TFormKomaDiv::~TFormKomaDiv() { gFrameDivisionDialog = nullptr; }

void TFormKomaDiv::FormCreate(vcl::TObject*) {
    // Resetting the flag makes the next activation load the gaps from the settings.
    firstActivation_ = true;
    // mm is the unit whenever the settings cannot be read.
    ComboBoxFrameMarginUnit->SetItemIndex(0);
    // The off-screen image matches the paint box, 75 × 80 as laid out above.
    preview_->Resize(PaintBox->Width(), PaintBox->Height());
}

void TFormKomaDiv::FormActivate(vcl::TObject*) {
    if (firstActivation_) {
        InitMargin();
        firstActivation_ = false;
    }
    // Focusing and selecting the row count means the first keystroke replaces it.
    EditRow->SetFocus();
    EditRow->SelectAll();
    UpdateControl();
}

void TFormKomaDiv::FormPaint(vcl::TObject*) { UpdateView(); }

void TFormKomaDiv::UpdateView() {
    const int rows = UpDownRow->Position(), columns = UpDownColumn->Position();
    // A zero count leaves the last drawing in place.
    if (rows == 0 || columns == 0) return;
    const int w = preview_->Width(), h = preview_->Height();
    preview_->Fill(neet::TBpp32(0xFFFFFFFFu));
    const neet::TBpp32 black(0xFF000000u);
    auto column = [&](int x) { preview_->Fill(x, 0, 1, h, black); };
    auto row = [&](int y) { preview_->Fill(0, y, w, 1, black); };
    column(0);
    column(w - 1);
    row(0);
    row(h - 1);
    // With w = 75 and 3 columns, the inner lines fall at x = 25 and x = 50. With h = 80 and 2
    // rows, one line falls at y = 40.
    for (int i = 1; i < columns; ++i) column(static_cast<int>(static_cast<double>(w) / columns * i));
    for (int i = 1; i < rows; ++i) row(static_cast<int>(static_cast<double>(h) / rows * i));
    // Without a window handle the image is still updated, and it is shown at the next paint.
    if (Handle() != 0) preview_->Display(Handle(), PaintBox->Left(), PaintBox->Top());
}

// 1 × 1 disables OK; 2 × 1 or 1 × 2 enables it.
void TFormKomaDiv::UpdateControl() { BitBtnOk->SetEnabled(UpDownRow->Position() * UpDownColumn->Position() > 1); }

void TFormKomaDiv::InitMargin() {
    // If there is no manager or no system settings, the gap fields and unit stay as they are.
    const neet::CMangaSystem* system = neet::AM() != nullptr ? neet::AM()->System() : nullptr;
    if (system == nullptr) return;
    // Spin rewrites both the spin position and the edit text, so any typed gap is discarded.
    Spin(UpDownFrameMarginX, EditFrameMarginX, 0, system->frameMarginX);
    Spin(UpDownFrameMarginY, EditFrameMarginY, 0, system->frameMarginY);
    ComboBoxFrameMarginUnit->SetItemIndex(system->frameMarginUnit);
}

void TFormKomaDiv::ButtonInitClick(vcl::TObject*) { InitMargin(); }

// Shared by the four count handlers: the preview is redrawn first, then OK is updated.
void TFormKomaDiv::CountsChanged() {
    UpdateView();
    UpdateControl();
}

// Handled on mouse-up, after the spin has finished its step, so Position already holds the new
// count.
void TFormKomaDiv::UpDownRowMouseUp(vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int, int) { CountsChanged(); }

void TFormKomaDiv::UpDownColumnMouseUp(vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int, int) {
    CountsChanged();
}

// Every key release redraws, including arrows and Tab. The count itself is read from the spin's
// position.
void TFormKomaDiv::EditRowKeyUp(vcl::TObject*, std::uint16_t&, vcl::TShiftState) { CountsChanged(); }

void TFormKomaDiv::EditColumnKeyUp(vcl::TObject*, std::uint16_t&, vcl::TShiftState) { CountsChanged(); }
