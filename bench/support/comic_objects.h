// The vector objects of a comic page, for benchmarks that draw them: 200
// panel frames (every third slanted), 50 text blocks of 360 × 120 (half
// anti-aliased in 32 bits, half in 1 bit) and ten placed images of
// 2000 × 1500 (most shrunk, some at 300 dpi), laid out over a page of the
// given size (the layout is the A4 page's, stretched to it).
#pragma once

#include <functional>

namespace neet {
class CMangaVector;
}

namespace kvbench {

// add makes a new object of the page and returns it.
void AddComicObjects(const std::function<neet::CMangaVector&()>& add, int width, int height);

}  // namespace kvbench
