/*
 * Manages the brush's eight tiled work images in two groups. The six density, colour and edge
 * images are sized and freed together. ClearDensity also frees the two edge images through
 * ClearEdge. The two soft-edge images have their own pair of calls. Size adds up the pixel bytes
 * of all eight.
 */
#include "engine/document/density.h"

namespace neet {

void CMangaDensity::ResizeDensity(int w, int h) {
    density8.Resize(w, h);
    density16.Resize(w, h);
    color32.Resize(w, h);
    color64.Resize(w, h);
    edgeA.Resize(w, h);
    edgeB.Resize(w, h);
}

void CMangaDensity::ResizeGauss(int w, int h) {
    gauss32.Resize(w, h);
    gauss8.Resize(w, h);
}

void CMangaDensity::ClearDensity() {
    density8.Clear();
    density16.Clear();
    color32.Clear();
    color64.Clear();
    ClearEdge();
}

void CMangaDensity::ClearGauss() {
    gauss32.Clear();
    gauss8.Clear();
}

void CMangaDensity::ClearEdge() {
    edgeA.Clear();
    edgeB.Clear();
}

int64_t CMangaDensity::Size() const {
    return density8.AllocatedBytes() + density16.AllocatedBytes() + color32.AllocatedBytes() +
           color64.AllocatedBytes() + edgeA.AllocatedBytes() + edgeB.AllocatedBytes() + gauss32.AllocatedBytes() +
           gauss8.AllocatedBytes();
}

}  // namespace neet
