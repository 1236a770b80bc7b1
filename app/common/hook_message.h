// Hands a control's key and wheel messages to its form, so that shortcut keys
// and wheel zooming work whichever control has the focus.
#pragma once

#include <cstdint>

#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"

class CHookMessage {
public:
    // Mask bits: which messages go to the form.
    static constexpr int32_t kWheel = 1;    // WM_MOUSEWHEEL
    static constexpr int32_t kKeyDown = 2;  // WM_KEYDOWN
    static constexpr int32_t kKeyUp = 4;    // WM_KEYUP

    CHookMessage() = default;
    // Gives the control its own window procedure back. A hook must go before
    // its control.
    ~CHookMessage();
    CHookMessage(const CHookMessage&) = delete;
    CHookMessage& operator=(const CHookMessage&) = delete;

    // Keeps the control's window procedure and puts OnMessage in its place.
    void Set(vcl::TForm* form, vcl::TWinControl* control, int32_t mask);
    void SetMask(int32_t mask) { mask_ = mask; }
    // A masked key or wheel message goes to the form's window procedure,
    // every other message to the control's own.
    void OnMessage(vcl::TMessage& message);

private:
    vcl::TForm* form_ = nullptr;
    vcl::TWinControl* control_ = nullptr;
    int32_t mask_ = 0;
    vcl::TWndMethod previous_;
};
