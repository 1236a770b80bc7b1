// Clock and processor count of the machine.
#pragma once

#include <cstdint>

namespace win {

// Milliseconds of a monotonic clock as a 64-bit count: it never wraps and never
// jumps back when the wall clock is set.
std::uint64_t GetTickCount64();

// The number of processors available to this process, at least 1.
int GetProcessorCount();

}  // namespace win
