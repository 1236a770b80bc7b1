// The arithmetic of the main window's timers, apart from the windows so
// that it can be checked on its own.
#pragma once

#include <cstdint>

// The view moves this many window pixels per edge-scroll tick.
inline constexpr int kEdgeScrollStep = 40;

// The marching-ants interval for an outline redraw that took ms: 200, 500,
// 1,000 or 1,500 ms, so that a costly outline does not keep the interface busy.
unsigned AntInterval(std::uint64_t ms);

// The edge-scroll step for a cursor at (x, y) of a client area of width ×
// height: +40 towards the left or top edge (under 3 pixels), −40 at the
// right or bottom (from size − 2 on; these win). False (steps untouched)
// while the cursor is inside the area less a 2-pixel margin.
bool EdgeScrollStep(int x, int y, int width, int height, int* dx, int* dy);
