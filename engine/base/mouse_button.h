// The button of a pointer event as the engine's handlers take it. The values
// are bits, so one word can also hold the buttons that are down.
#pragma once

#include <cstdint>

namespace neet {

enum TButtonType : int32_t {
    BUTTON_NONE = 0,
    BUTTON_LEFT = 1,
    BUTTON_RIGHT = 2,
    BUTTON_MIDDLE = 4,
};

}  // namespace neet
