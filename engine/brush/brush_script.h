// What every script brush of the program shares. The script host (its
// interpreter, functions and primitives) lives beside the brush that runs it;
// the per-stroke script state (drawing mode, guide value, preview flags) is a
// member of that brush, so two brushes on two threads never share it.
#pragma once

#include <atomic>
#include <cstdint>

namespace neet {

class CBrushScript {
public:
    // Script-brush strokes begun since the program started; never reset. The
    // stroke start of a brush on any thread adds 1, so it is atomic.
    static std::atomic<int32_t> m_count;
};

}  // namespace neet
