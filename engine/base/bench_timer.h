// Millisecond counters in which the brush, view, watercolour-edge, document
// loading and bucket-fill code time their stages for the debug log.
//
// Slots in use: 0-3 brush stroke step (draw, layer update, view, halftone),
// 10-16 and 40-42 view updates, 20-22 brush engine, 30-34 watercolour edge,
// 50-51 document reader, 60-68 bucket fill and magic wand. Both the
// user-interface thread and a document window's input thread time stages, so
// the slots are atomics; relaxed order is enough for figures that are only
// displayed.
#pragma once

#include <atomic>
#include <cstdint>

namespace neet {

class CMangaBench {
public:
    static constexpr int kSlots = 70;
    using TickFunc = uint64_t (*)();

    // tick is the millisecond clock (NTick when null); tests pass their own.
    explicit CMangaBench(TickFunc tick = nullptr);

    // Starts slot i (0..69); other i are ignored.
    void Begin(int i);
    // Adds the milliseconds since Begin(i) to slot i (0..69).
    void End(int i);
    // The accumulated milliseconds of slot i; 0 outside 0..69.
    int Ms(int i) const;

    // Each clears the accumulated time of one group; start ticks stay.
    void ClearBrush();  // 0-3
    void ClearUV();     // 10-16 and 40-42
    void ClearMB();     // 20-22
    void ClearWCE();    // 30-34
    void ClearBucket(); // 60-68
    void ClearKvp();    // 50-51
    // Every group but the document reader's (50, 51), which spans a whole load.
    void ClearAll();

private:
    void Clear(int first, int last);

    TickFunc tick_;

    std::atomic<uint64_t> start_[kSlots] = {};
    std::atomic<uint64_t> ms_[kSlots] = {};
};

// The process-wide table.
CMangaBench* MangaBench();

// Times one stage in a slot of the process-wide table for its scope.
class CBenchStage {
public:
    explicit CBenchStage(int slot) : slot_(slot) { MangaBench()->Begin(slot_); }
    ~CBenchStage() { MangaBench()->End(slot_); }
    CBenchStage(const CBenchStage&) = delete;
    CBenchStage& operator=(const CBenchStage&) = delete;

private:
    int slot_;
};

}  // namespace neet
