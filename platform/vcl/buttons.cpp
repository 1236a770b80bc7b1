#include "platform/vcl/buttons.h"

namespace vcl {

namespace {

struct KindRow {
    TBitBtnKind kind;
    TModalResult result;
    bool isDefault;
    bool isCancel;
    const wchar_t* caption;
};

constexpr KindRow kKinds[] = {
    {bkCustom, mrNone, false, false, L""},        {bkOK, mrOk, true, false, L"OK"},
    {bkCancel, mrCancel, false, true, L"Cancel"}, {bkHelp, mrNone, false, false, L"&Help"},
    {bkYes, mrYes, true, false, L"&Yes"},         {bkNo, mrNo, false, true, L"&No"},
    {bkClose, mrNone, false, false, L"&Close"},   {bkAbort, mrAbort, false, false, L"Abort"},
    {bkRetry, mrRetry, false, false, L"&Retry"},  {bkIgnore, mrIgnore, false, false, L"&Ignore"},
};

}  // namespace

TBitBtn::TBitBtn(TComponent* owner) : TButton(owner) {}

void TBitBtn::SetKind(TBitBtnKind kind) {
    kind_ = kind;
    for (const KindRow& row : kKinds) {
        if (row.kind != kind) continue;
        SetModalResult(row.result);
        SetDefault(row.isDefault);
        SetCancel(row.isCancel);
        if (Caption().empty()) SetCaption(row.caption);
    }
}

void TBitBtn::Click() {
    TButton::Click();
    if (kind_ != bkClose) return;
    if (TForm* form = GetParentForm(this)) form->Close();
}

}  // namespace vcl
