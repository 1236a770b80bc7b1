// The process-wide 512 × 512 table of random thresholds against which
// dithered circle and dab fills decide, pixel by pixel, whether to paint.
#pragma once

#include <cstdint>

namespace neet {

// The threshold 0..255 at (x mod 512, y mod 512); negative coordinates wrap
// the same way (-1 reads column 511). Safe on any thread, also while
// DitherTableUpdate runs: every read comes from one whole table.
uint8_t DitherTableGet(int x, int y);

// Refills the table from a generator seeded with the millisecond tick, so
// successive strokes do not repeat one pattern. Called when a stroke ends.
// The new table is built aside and swapped in.
void DitherTableUpdate();

// The same with a given seed: equal seeds give equal tables.
void DitherTableUpdate(uint32_t seed);

// While one of these lives, DitherTableGet on this thread keeps reading the
// table that was current when it was made, so a dab painted during a refill
// is dithered by one pattern throughout. Scopes nest.
class CDitherTableScope {
public:
    CDitherTableScope();
    ~CDitherTableScope();
    CDitherTableScope(const CDitherTableScope&) = delete;
    CDitherTableScope& operator=(const CDitherTableScope&) = delete;
};

}  // namespace neet
