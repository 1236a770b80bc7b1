// TTrackBar (a slider over a range of whole numbers) and the text colour of
// a label. SetPosition fires OnChange when the position changes, as the
// component library does. The check box is in standard_controls.h.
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
