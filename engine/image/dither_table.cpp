#include "engine/image/dither_table.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <random>

#include "engine/base/system.h"

namespace neet {
namespace {

constexpr int kSide = 512;
using Table = std::array<uint8_t, kSide * kSide>;

// A published table is never written again: a refill builds a new one and
// swaps it in, so a fill on another thread never reads a half-written table.
// Each reading thread keeps a reference to the table it reads and the
// generation it belongs to; checking the generation costs one load per read.
struct Published {
    std::mutex lock;  // guards `table` and `lastSeed`
    std::shared_ptr<const Table> table;
    std::atomic<uint32_t> generation{0};
    uint32_t lastSeed = 0;

    Published() {
        lastSeed = (uint32_t)NTick();
        Publish(MakeTable(lastSeed));
    }

    static std::shared_ptr<const Table> MakeTable(uint32_t seed) {
        auto t = std::make_shared<Table>();
        std::mt19937 gen(seed);
        for (auto& v : *t) v = (uint8_t)(gen() & 0xFF);
        return t;
    }

    void Publish(std::shared_ptr<const Table> t) {
        std::lock_guard<std::mutex> g(lock);
        table = std::move(t);
        generation.fetch_add(1, std::memory_order_release);
    }
};

Published& State() {
    static Published s;
    return s;
}

// Filled before main(), so a dithered fill that runs before the first stroke
// has ended reads random thresholds, not an empty table.
[[maybe_unused]] const bool g_filledAtStart = (State(), true);

struct Reader {
    uint32_t generation = 0;  // 0: nothing cached (the first table is 1)
    int pins = 0;
    const uint8_t* data = nullptr;
    std::shared_ptr<const Table> keep;

    void Refresh() {
        Published& s = State();
        std::lock_guard<std::mutex> lk(s.lock);
        keep = s.table;
        generation = s.generation.load(std::memory_order_relaxed);
        data = keep->data();
    }
};

thread_local Reader t_reader;

const uint8_t* CurrentTable() {
    Reader& r = t_reader;
    if (r.pins == 0) {
        const uint32_t g = State().generation.load(std::memory_order_acquire);
        if (r.generation != g) r.Refresh();
    }
    return r.data;
}

}  // namespace

uint8_t DitherTableGet(int x, int y) {
    return CurrentTable()[(unsigned)(y & (kSide - 1)) * kSide + (unsigned)(x & (kSide - 1))];
}

void DitherTableUpdate(uint32_t seed) {
    State().Publish(Published::MakeTable(seed));
}

void DitherTableUpdate() {
    Published& s = State();
    uint32_t seed = (uint32_t)NTick();
    {
        // Two strokes ending within one tick must still get different tables.
        std::lock_guard<std::mutex> g(s.lock);
        if (seed == s.lastSeed) seed++;
        s.lastSeed = seed;
    }
    DitherTableUpdate(seed);
}

CDitherTableScope::CDitherTableScope() {
    CurrentTable();  // bring this thread's table up to date before pinning it
    t_reader.pins++;
}

CDitherTableScope::~CDitherTableScope() { t_reader.pins--; }

}  // namespace neet
