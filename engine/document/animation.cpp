/*
 * Maps the layer table onto animation frames by counting top-level entries (parentId −1), and
 * decides per layer whether it shows and whether its neighbours' onion skins are drawn, using
 * currentFrame and the background switch. Frame lists come from the engine's root index of each
 * layer, and NextIndex and PrevIndex step along that list from the active layer's root.
 * UpdateOnion turns frame numbers back into table indices, then rasterizes each neighbour into
 * 8-bit coverage with its mipmap chain, or empties both.
 */
#include "engine/document/animation.h"

#include <algorithm>

#include "engine/document/engine.h"
#include "engine/image/blt.h"
#include "engine/image/rect_blt.h"
#include "engine/image/tile_jobs.h"

namespace neet {

// Each chain is bound to its coverage image once here; Rasterize and Clear only resize and refill
// the chains afterwards, so this binding must come first.
CMangaEngineAnimation::CMangaEngineAnimation(CMangaEngine* owner) : engine(owner) {
    prevOnionMip.SetBase(&prevOnion);
    prevOnionMip.Resize();
    nextOnionMip.SetBase(&nextOnion);
    nextOnionMip.Resize();
}

// A top-level entry does not count itself, so it shares the frame of the children below it.
// Example: parentIds [1, −1, 3, −1] give frames 0, 0, 1, 1.
int CMangaEngineAnimation::FrameIndex(int layerIndex) const {
    const auto& layers = engine->layers;
    if (!layers.entries.InRange(layerIndex)) return -1;
    int frame = 0;
    for (int i = 0; i < layerIndex; ++i) frame += layers.Item(i)->parentId == -1 ? 1 : 0;
    return frame;
}

// With that same table, frame 1 is the second top-level entry, index 3; a negative frame or one
// past the last top-level entry gives −1.
int CMangaEngineAnimation::LayerIndex(int frame) const {
    if (frame < 0) return -1;
    const auto& layers = engine->layers;
    int seen = 0;
    for (int i = 0; i < layers.Count(); ++i) {
        if (layers.Item(i)->parentId != -1) continue;
        if (seen == frame) return i;
        ++seen;
    }
    return -1;
}

void CMangaEngineAnimation::SetActiveFromLayer(int layerIndex) { currentFrame = FrameIndex(layerIndex); }

bool CMangaEngineAnimation::LayerVisible(int layerIndex) const {
    const int frame = FrameIndex(layerIndex);
    if (frame < 0) return currentFrame == -1;
    return frame == currentFrame || (background && frame == 0);
}

bool CMangaEngineAnimation::RasterPrev(int layerIndex) const {
    // The frame before frame 1 is the background, which always shows.
    return !background || FrameIndex(layerIndex) != 1;
}

bool CMangaEngineAnimation::RasterNext(int layerIndex) const { return !background || FrameIndex(layerIndex) != 0; }

// Only consecutive repeats of a root are collapsed, so each frame appears once only while its
// layers are adjacent in the table; layers whose root is negative are skipped.
std::vector<int> CMangaEngineAnimation::GetFrameLayerIndex() const {
    std::vector<int> frames;
    for (int i = 0; i < engine->layers.Count(); ++i) {
        const int root = engine->RootLayerIndex(i);
        if (root >= 0 && (frames.empty() || frames.back() != root)) frames.push_back(root);
    }
    return frames;
}

// Example: frames [1, 3, 5] with the switch on give *backgroundIndex 1 and [3, 5]; a single frame
// stays in the list and *backgroundIndex is 0.
std::vector<int> CMangaEngineAnimation::GetFrameLayerIndex_Raster(int* backgroundIndex) const {
    std::vector<int> frames = GetFrameLayerIndex();
    *backgroundIndex = 0;
    if (background && frames.size() >= 2) {
        *backgroundIndex = frames.front();
        frames.erase(frames.begin());
    }
    return frames;
}

int CMangaEngineAnimation::NextIndex() const {
    const std::vector<int> frames = GetFrameLayerIndex();
    // With an empty table −1 is passed as the layer index. Example: frames [1, 3, 5] and active
    // root 3 give 5; root 5 gives −1, and PrevIndex gives 1 from root 3.
    const int root = engine->RootLayerIndex(engine->layers.Count() > 0 ? engine->layers.Current() : -1);
    const auto at = std::find(frames.begin(), frames.end(), root);
    if (frames.size() < 2 || at == frames.end() || at + 1 == frames.end()) return -1;
    return *(at + 1);
}

int CMangaEngineAnimation::PrevIndex() const {
    const std::vector<int> frames = GetFrameLayerIndex();
    const int root = engine->RootLayerIndex(engine->layers.Count() > 0 ? engine->layers.Current() : -1);
    const auto at = std::find(frames.begin(), frames.end(), root);
    if (frames.size() < 2 || at == frames.end() || at == frames.begin()) return -1;
    return *(at - 1);
}

void CMangaEngineAnimation::UpdateOnion(int layerIndex) {
    // At frame 0 the previous skin is emptied because LayerIndex(−1) is −1; past the last frame
    // the next skin is emptied the same way.
    const int frame = FrameIndex(layerIndex);
    Update(frame - 1, &prevOnion, &prevOnionMip);
    Update(frame + 1, &nextOnion, &nextOnionMip);
}

void CMangaEngineAnimation::Update(int frame, Tile8* image, CMipmapTile<CImage8, CImage8>* chain) {
    const int i = LayerIndex(frame);
    if (i >= 0)
        Rasterize(engine->LayerAt(i), image, chain);
    else
        Clear(image, chain);
}

// The folder composite is made in 32 bits and blitted into the 8-bit image, which is first resized
// to the composite so the blit covers it all. Tiles are optimized before the chain is resized and
// rebuilt, so the levels come from the finished image.
void CMangaEngineAnimation::Rasterize(CMangaLayer* layer, Tile8* image, CMipmapTile<CImage8, CImage8>* chain) {
    if (layer == nullptr || image == nullptr || chain == nullptr) return;
    Tile32 frame;
    engine->raster->RasterizeFolder(&frame, layer);
    image->Resize(frame.Width(), frame.Height());
    CBltInfo<TBpp8> info;
    info.type = TBltType::Normal;
    info.opacity = 255;
    BltRect(&info, image, 0, 0, &frame, 0, 0, frame.Width(), frame.Height());
    for (int row = 0; row < image->Rows(); ++row)
        for (int col = 0; col < image->Cols(); ++col) image->OptimizeTile(col, row, true);
    chain->Resize();
    UpdateMipmapFast(chain);
    chain->Optimize(0, 0, image->Width(), image->Height());
}

void CMangaEngineAnimation::Clear(Tile8* image, CMipmapTile<CImage8, CImage8>* chain) {
    if (image == nullptr || chain == nullptr) return;
    image->Clear();
    chain->Resize();
}

void RasterOnionSkin(Tile32* dst, CMangaEngine* doc, const std::vector<int>& frames, int position, int other) {
    if (dst == nullptr || doc == nullptr || position < 0 || position >= static_cast<int>(frames.size())) return;
    const int entry = frames[static_cast<size_t>(position)];
    doc->raster->RasterizeFolder(dst, doc->LayerAt(entry));
    CMangaLayer* background = doc->LayerAt(other);
    if (other == entry || !doc->animation->background || background == nullptr) return;
    Tile32 frame;
    // RasterizeFolder overwrites dst, so the frame is copied aside before the background is drawn,
    // then blended back on top; if the copy fails dst keeps the frame alone.
    if (!CopyTiles(frame, *dst)) return;
    doc->raster->RasterizeFolder(dst, background);
    CBltInfo<TBpp32> info;
    info.type = TBltType::NormalDA;
    info.opacity = 255;
    BltRect(&info, dst, 0, 0, &frame, 0, 0, frame.Width(), frame.Height());
}

}  // namespace neet
