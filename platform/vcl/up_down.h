// An up-down (TUpDown, QSpinBox: the arrows and the number shown together).
// SetPosition fires nothing; a change by the user fires OnClick.
#pragma once

#include <string>

#include "platform/vcl/controls.h"

namespace vcl {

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
