// TPanel: a plain area that holds other controls, with an optional
// centred caption. TPaintBox: a place on its parent that the program draws.
#pragma once

#include <string>

#include "platform/vcl/controls.h"

namespace vcl {

class TPanel : public TWinControl {
public:
    explicit TPanel(TComponent* owner);

    std::wstring Caption() const { return caption_; }
    void SetCaption(const std::wstring& caption);

private:
    std::wstring caption_;
};

// A rectangle of its parent's surface. OnPaint draws it in the parent's
// paint cycle while it shows; a hidden one only marks a place that the
// form draws itself (at Left, Top on the parent's handle).
class TPaintBox : public TGraphicControl {
public:
    explicit TPaintBox(TComponent* owner) : TGraphicControl(owner) {}

    void Paint() override {
        if (OnPaint) OnPaint(this);
    }

    TNotifyEvent OnPaint;
};

}  // namespace vcl
