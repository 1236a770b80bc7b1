/*
 * Puts OnMessage in place of a control's window procedure and keeps the old one in previous_,
 * which the destructor or a later Set restores. OnMessage sends masked key and wheel messages to
 * the form and every other message to the old procedure.
 */
#include "app/common/hook_message.h"

#include <utility>

CHookMessage::~CHookMessage() {
    if (control_ != nullptr && previous_) control_->WindowProc = std::move(previous_);
}

void CHookMessage::Set(vcl::TForm* form, vcl::TWinControl* control, int32_t mask) {
    if (control == nullptr) return;
    // A second Set keeps the procedure from before the first.
    if (control_ != nullptr && previous_) control_->WindowProc = std::move(previous_);
    form_ = form;
    control_ = control;
    mask_ = mask;
    previous_ = control->WindowProc;
    // The lambda captures this, so the hook must outlive every call the control makes through it;
    // copying is deleted and the destructor restores previous_.
    control->WindowProc = [this](vcl::TMessage& m) { OnMessage(m); };
}

void CHookMessage::OnMessage(vcl::TMessage& message) {
    // Any message outside the three cases keeps bit 0, so mask_ & 0 fails and it goes to
    // previous_.
    int32_t bit = 0;
    switch (message.Msg) {
        case win::WM_MOUSEWHEEL: bit = kWheel; break;
        case win::WM_KEYDOWN: bit = kKeyDown; break;
        case win::WM_KEYUP: bit = kKeyUp; break;
        default: break;
    }
    if ((mask_ & bit) != 0 && form_ != nullptr) form_->WindowProc(message);
    else if (previous_) previous_(message);
}
