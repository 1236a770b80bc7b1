// A check box (TCheckBox, QCheckBox) and an up-down (TUpDown, QSpinBox: the
// arrows and the number shown together). SetChecked and SetPosition fire
// nothing; a click of the user fires OnClick.
#pragma once

#include <string>

#include "platform/vcl/controls.h"

namespace vcl {

class TCheckBox : public TWinControl {
public:
    explicit TCheckBox(TComponent* owner);

    std::wstring Caption() const;
    void SetCaption(const std::wstring& caption);
    bool Checked() const;
    void SetChecked(bool value);

    // After the user ticked or cleared the box.
    TNotifyEvent OnClick;
};

class TUpDown : public TWinControl {
public:
    explicit TUpDown(TComponent* owner);

    // The position is kept within Min … Max.
    int Position() const;
    void SetPosition(int value);
    int Min() const;
    int Max() const;
    void SetMin(int value);
    void SetMax(int value);

    // After the user changed the position.
    TNotifyEvent OnClick;
};

}  // namespace vcl
