// Two option controls of dialogs: TCheckBox (a box to tick) and TTrackBar
// (a slider over a range of whole numbers); and the text colour of a label.
//
// Changes made in code fire what the component library fires: SetChecked
// fires OnClick when the value changes; SetPosition fires OnChange when the
// position changes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/vcl/controls.h"
#include "platform/vcl/standard_controls.h"

namespace vcl {

// 0x00BBGGRR, as the component library keeps colours.
using TColor = std::uint32_t;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clBlack = 0x000000;
// The system's window-text colour (black here).
inline constexpr TColor clWindowText = clBlack;

// A label's text colour, and what it is.
void SetLabelColor(TLabel* label, TColor color);
TColor LabelColor(const TLabel* label);

class TCheckBox : public TWinControl {
public:
    explicit TCheckBox(TComponent* owner);

    std::wstring Caption() const;
    void SetCaption(const std::wstring& caption);
    bool Checked() const;
    void SetChecked(bool checked);

    // After every change of the state, clicked or set.
    TNotifyEvent OnClick;
};

class TTrackBar : public TWinControl {
public:
    explicit TTrackBar(TComponent* owner);

    int Min() const;
    int Max() const;
    // The position is kept inside the range.
    void SetRange(int min, int max);
    int Position() const;
    void SetPosition(int position);
    void SetFrequency(int ticks);

    // After every change of the position, dragged or set.
    TNotifyEvent OnChange;
};

}  // namespace vcl
