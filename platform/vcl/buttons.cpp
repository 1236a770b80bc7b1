/*
 * Implements the kinded push button and the flat picture button on Qt widgets. TBitBtn::SetKind
 * finds its kind's row in a fixed table and copies that row's modal result, default and cancel
 * roles and caption onto the button, and Click adds closing the parent form for the Close kind.
 * TSpeedButton wraps a QToolButton whose clicked signal goes to Click, which fires OnClick only
 * while the control is enabled.
 */
#include "platform/vcl/buttons.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QToolButton>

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
        // A caption already set is kept, so one given before the kind survives; an empty caption
        // takes the row's, which for bkCustom is still empty.
        if (Caption().empty()) SetCaption(row.caption);
    }
}

void TBitBtn::Click() {
    TButton::Click();
    if (kind_ != bkClose) return;
    if (TForm* form = GetParentForm(this)) form->Close();
}

// --- TSpeedButton -----------------------------------------------------------------------

TSpeedButton::TSpeedButton(TComponent* owner) : TControl(owner) {
    auto* button = new QToolButton;
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    SetWidget(button);
    QObject::connect(button, &QToolButton::clicked, button, [this] { Click(); });
}

void TSpeedButton::SetGlyph(const std::uint32_t* pixels, int width, int height) {
    auto* button = static_cast<QToolButton*>(Widget());
    hasGlyph_ = pixels != nullptr && width > 0 && height > 0;
    if (!hasGlyph_) {
        button->setIcon(QIcon());
        return;
    }
    // The QImage only borrows the caller's rows, with a stride of width × 4 bytes; copy() makes a
    // deep copy before the pixmap is built, so the caller may free the pixels once this returns.
    const QImage image(reinterpret_cast<const uchar*>(pixels), width, height, width * 4, QImage::Format_ARGB32);
    button->setIcon(QIcon(QPixmap::fromImage(image.copy())));
    button->setIconSize(QSize(width, height));
}

void TSpeedButton::Click() {
    if (Enabled() && OnClick) OnClick(this);
}

}  // namespace vcl
