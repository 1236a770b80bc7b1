#include "engine/document/animation.h"

#include "engine/document/engine.h"

namespace neet {

CMangaEngineAnimation::CMangaEngineAnimation(CMangaEngine* owner) : engine(owner) {
    prevOnionMip.SetBase(&prevOnion);
    prevOnionMip.Resize();
    nextOnionMip.SetBase(&nextOnion);
    nextOnionMip.Resize();
}

int CMangaEngineAnimation::FrameIndex(int layerIndex) const {
    const auto& layers = engine->layers;
    if (!layers.entries.InRange(layerIndex)) return -1;
    int frame = 0;
    for (int i = 0; i < layerIndex; ++i) frame += layers.Item(i)->parentId == -1 ? 1 : 0;
    return frame;
}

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

}  // namespace neet
