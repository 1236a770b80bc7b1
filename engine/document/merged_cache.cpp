/*
 * Keeps a merged image of the whole document that is built one tile at a time. The `built` vector
 * holds one flag per tile of `mergedImage`. `AddDirty` and `UpdateMerged` clear the flags of
 * changed areas. `BuildMerged` rasterizes one unbuilt tile per call, so a caller can spread the
 * work and watch the percentage. `BuildMergedAll` does the rest at once. Each tile is rasterized
 * into a scratch tile through the engine's raster, copied into `mergedImage` only when some pixel
 * is non-zero, framed, and then the mipmap chain over `mergedImage` is updated for it. `OnResize`
 * must run first so that `built` has one flag per tile. While `enabled` is false,
 * `UpdateMerged(r)` clears nothing and no tile is built.
 */
#include "engine/document/merged_cache.h"

#include <algorithm>
#include <cstddef>

#include "engine/document/engine.h"
#include "engine/image/blt.h"
#include "engine/image/draw_line.h"
#include "engine/image/rect_blt.h"

namespace neet {

namespace {

// The frame drawn into every built tile, so that the developer's view of the
// cache shows which tiles were built.
constexpr TBpp32 kFrameColor{0xFF008000u};
constexpr uint8_t kFrameOpacity = 128;

bool AllZero(const CImage32& image) {
    for (int y = 0; y < image.Height(); ++y) {
        const TBpp32* row = image.PixelAddress(0, y);
        if (!std::all_of(row, row + image.Width(), [](TBpp32 p) { return p.value == 0; })) return false;
    }
    return true;
}

void DrawFrame(CImage32* tile) {
    // Each side is clamped to at least 1, so even a 1-pixel tile gets a line.
    const int w1 = std::max(tile->Width() - 1, 1), h1 = std::max(tile->Height() - 1, 1);
    DrawLine(tile, 0, 0, w1, 0, kFrameColor, kFrameOpacity);
    DrawLine(tile, 0, h1, w1, h1, kFrameColor, kFrameOpacity);
    // The side lines run from 1 to h1 - 1 because the top and bottom lines already drew the
    // corners.
    DrawLine(tile, 0, 1, 0, h1 - 1, kFrameColor, kFrameOpacity);
    DrawLine(tile, w1, 1, w1, h1 - 1, kFrameColor, kFrameOpacity);
}

}  // namespace

CMangaEngineMerged::CMangaEngineMerged(CMangaEngine* owner) : engine(owner) {
    // The chain is bound to `mergedImage` and sized from it.
    mipmap.SetBase(&mergedImage);
    mipmap.Resize();
}

void CMangaEngineMerged::OnResize(int w, int h) {
    mergedImage.Resize(w, h);
    mipmap.Resize();
    // One flag per tile, all false, so the whole image is rebuilt. Example: 10 x 8 tiles give 80
    // flags.
    built.assign(size_t(mergedImage.Cols()) * size_t(mergedImage.Rows()), false);
}

int64_t CMangaEngineMerged::Size() const {
    int64_t bytes = mergedImage.AllocatedBytes();
    for (int k = 1; k <= decltype(mipmap)::kLevels; ++k)
        if (const Tile32* level = mipmap.Level(k)) bytes += level->AllocatedBytes();
    return bytes;
}

// --- dirty areas ---

void CMangaEngineMerged::AddDirty() {
    const NRECT canvas(0, 0, engine->width, engine->height);
    dirtyRect.Add(&canvas);
    UpdateMerged();
    // In synchronous mode the whole canvas is rebuilt at once. Otherwise building is left to
    // repeated `BuildMerged` calls.
    if (synchronous) BuildMergedAll();
}

void CMangaEngineMerged::AddDirty(int x, int y, int w, int h, bool rebuild) {
    const NRECT r(x, y, w, h);
    dirtyRect.Add(&r);
    UpdateMerged(r);
    // With `rebuild` false, the tiles stay unbuilt until a later build.
    if (rebuild && synchronous) BuildMergedAll();
}

void CMangaEngineMerged::AddDirty(const NRECT* r, bool rebuild) {
    if (r != nullptr) AddDirty(r->x, r->y, r->w, r->h, rebuild);
}

void CMangaEngineMerged::UpdateMerged(const NRECT& r) {
    if (!enabled) return;
    NRECT tiles(&r);
    tiles.Align(kTileEdge);
    // The pixel rectangle becomes a tile rectangle, and its rows and columns are clamped to the
    // grid.
    tiles.Div(kTileEdge);
    const int cols = mergedImage.Cols(), rows = mergedImage.Rows();
    for (int row = std::max(tiles.y, 0); row < std::min(tiles.Bottom(), rows); ++row)
        for (int col = std::max(tiles.x, 0); col < std::min(tiles.Right(), cols); ++col)
            built[size_t(col) + size_t(row) * size_t(cols)] = false;
}

void CMangaEngineMerged::UpdateMerged() { std::fill(built.begin(), built.end(), false); }

// --- building ---

void CMangaEngineMerged::BuildMerged(int column, int row) {
    const int cols = mergedImage.Cols();
    if (column < 0 || column >= cols || row < 0 || row >= mergedImage.Rows()) return;
    // The flag is set before rasterizing. A tile whose scratch or tile allocation fails therefore
    // still counts as built.
    built[size_t(column) + size_t(row) * size_t(cols)] = true;

    CRasterizeOption option;
    option.bgColor = TBpp32(0);
    option.includeDraft = true;
    option.screenVector = true;
    // The tile is reset to the default colour first, so an all-zero result leaves a default tile.
    mergedImage.SetTileColor(column, row, mergedImage.DefaultColor());
    CImage32 scratch;
    if (!scratch.Resize(kTileEdge, kTileEdge)) return;
    engine->raster->RasterizeTile(&scratch, option, column, row);

    const int x = column * kTileEdge, y = row * kTileEdge;
    if (!AllZero(scratch)) {
        CImage32* tile = mergedImage.TileAlloc(column, row);
        if (tile == nullptr) return;
        CBltInfo<TBpp32> info;
        info.type = TBltType::Or;
        BltRect(&info, tile, 0, 0, &scratch, 0, 0, kTileEdge, kTileEdge);
        DrawFrame(tile);
    }
    // The chain is updated even for an empty tile, since its old pixels were just replaced.
    mipmap.Update(x, y, kTileEdge, kTileEdge, decltype(mipmap)::kLevels);
}

bool CMangaEngineMerged::BuildMerged(int* percent) {
    const auto next = std::find(built.begin(), built.end(), false);
    if (!enabled || next == built.end()) {
        if (percent != nullptr) *percent = 100;
        return true;
    }
    const int i = static_cast<int>(next - built.begin());
    BuildMerged(i % mergedImage.Cols(), i / mergedImage.Cols());
    // The percentage comes from the index of the first unbuilt tile. Example: index 40 of 80 gives
    // 50.
    if (percent != nullptr)
        *percent = static_cast<int>(static_cast<float>(i) / static_cast<float>(built.size()) * 100.0f);
    return false;
}

void CMangaEngineMerged::BuildMergedAll() {
    // Nothing clears a bit while tiles are built, so one pass upward finds
    // every unbuilt tile in the order a search from the start would.
    const int cols = mergedImage.Cols();
    // `enabled` is checked again before each tile.
    for (size_t i = 0; enabled && i < built.size(); ++i)
        if (!built[i]) BuildMerged(static_cast<int>(i % size_t(cols)), static_cast<int>(i / size_t(cols)));
}

bool CMangaEngineMerged::MergedReady() const {
    return enabled && std::all_of(built.begin(), built.end(), [](bool b) { return b; });
}

}  // namespace neet
