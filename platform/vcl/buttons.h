// TBitBtn: a push button of a kind (OK, Cancel, Yes …) that brings the
// modal result, default or cancel role and caption of its kind; and
// TSpeedButton, a flat button that shows a picture and takes no focus.
#pragma once

#include <cstdint>

#include "platform/vcl/standard_controls.h"

namespace vcl {

enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore };

class TBitBtn : public TButton {
public:
    explicit TBitBtn(TComponent* owner);

    TBitBtnKind Kind() const { return kind_; }
    // Sets the kind's modal result, makes OK and Yes the default button and
    // Cancel and No the cancel button, and captions a button that has no
    // caption yet.
    void SetKind(TBitBtnKind kind);

    // A Close button closes its form.
    void Click() override;

private:
    TBitBtnKind kind_ = bkCustom;
};

class TSpeedButton : public TControl {
public:
    explicit TSpeedButton(TComponent* owner);

    // The picture, 0xAARRGGBB rows of width × height; empty for none.
    void SetGlyph(const std::uint32_t* pixels, int width, int height);
    bool HasGlyph() const { return hasGlyph_; }
    // A click (tests call it as the user's).
    void Click();

    TNotifyEvent OnClick;

private:
    bool hasGlyph_ = false;
};

}  // namespace vcl
