// A comic page to benchmark on: 20 layers of every kind a page holds, at any
// size; A4Page() is the page at A4, 600 dpi (4961 × 7016), built once per
// program. From the bottom: paper, three folders (one passing through) with
// flats, a gradient sky, halftoned tones (8 bits), a 64-bit glow and two
// clipping groups, then line art and speed lines (1 bit), a grey wash, a
// painted texture, balloons and their outlines.
#pragma once

#include <memory>

#include "engine/document/engine.h"
#include "engine/document/system_settings.h"

namespace kvbench {

inline constexpr int kA4Width = 4961;
inline constexpr int kA4Height = 7016;
inline constexpr int kPageLayers = 20;

class CBenchPage {
public:
    CBenchPage(int width, int height);
    neet::CMangaEngine& Doc() { return *doc_; }

private:
    neet::CMangaSystem system_;
    std::unique_ptr<neet::CMangaEngine> doc_;
};

CBenchPage& A4Page();

}  // namespace kvbench
