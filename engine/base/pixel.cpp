/*
 * Implements the out-of-line colour helpers: lightness, the red/blue byte swap and the distance
 * measures used by tolerance tests. Every channel is read through the raw-word getters.
 */
#include "engine/base/pixel.h"

#include <algorithm>
#include <cstdlib>

namespace neet {

int ARGB2L(const TBpp32& p) {
    const uint32_t r = R32(p), g = G32(p), b = B32(p);
    // For example, r = 255, g = 0, b = 10 gives (255 + 0) >> 1 = 127.
    return static_cast<int>((std::max({r, g, b}) + std::min({r, g, b})) >> 1);
}

void RGB2BGR(uint32_t* p) {
    const uint32_t v = *p;
    *p = (v & 0xFF00FF00u) | ((v >> 16) & 0xFF) | ((v & 0xFF) << 16);
}

void RGB2BGR(TBpp32& p) { RGB2BGR(&p.value); }

int Distance(TBpp32 a, TBpp32 b) {
    const int dr = static_cast<int>(R32(a)) - static_cast<int>(R32(b));
    const int dg = static_cast<int>(G32(a)) - static_cast<int>(G32(b));
    const int db = static_cast<int>(B32(a)) - static_cast<int>(B32(b));
    return dr * dr + dg * dg + db * db;
}

int Distance(TBpp8 a, TBpp8 b) { return std::abs(int{a.value} - int{b.value}); }

int Distance(TBpp1 a, TBpp1 b) { return a.value != b.value ? 255 : 0; }

namespace {

int AbsDiff(uint32_t a, uint32_t b) { return a > b ? static_cast<int>(a - b) : static_cast<int>(b - a); }

// Any difference at all must give a non-zero distance, hence the floor of 1.
int Third(int sum) { return sum == 0 ? 0 : std::max(sum / 3, 1); }

}  // namespace

int DistanceM(TBpp32 a, TBpp32 b) {
    const int s = AbsDiff(A32(a), A32(b)) + AbsDiff(R32(a), R32(b)) + AbsDiff(G32(a), G32(b)) +
                  AbsDiff(B32(a), B32(b));
    // The largest sum is 4 × 255 = 1020, whose third is 340, hence the clamp. A lone alpha step of
    // 1 gives sum 1 and distance 1.
    return std::min(Third(s), 255);
}

int DistanceM(TBpp8 a, TBpp8 b) { return Distance(a, b); }

// Only the low bit is compared, so packed bytes that differ only in higher bits count as equal.
int DistanceM(TBpp1 a, TBpp1 b) { return ((a.value ^ b.value) & 1) ? 255 : 0; }

int DistanceM3(TBpp32 a, TBpp32 b) {
    return Third(AbsDiff(R32(a), R32(b)) + AbsDiff(G32(a), G32(b)) + AbsDiff(B32(a), B32(b)));
}

}  // namespace neet
