// The store and mipmap chain of a raster layer's kind, for the layer code that
// does the same thing at every depth, and the bytes that chains and linear
// buffers hold.
#pragma once

#include <cstdint>

#include "engine/document/layer.h"

namespace neet {

// Calls f(store, chain) with the layer's store of depth kind (1, 8, 32 or 64
// bits) and returns true; false, f not called, for the other kinds.
template <class Layer, class F>
bool WithStore(Layer& layer, TLayerType kind, F&& f) {
    switch (kind) {
    case LayerType1Bpp: f(layer.image1, layer.mip1); return true;
    case LayerType8Bpp: f(layer.image8, layer.mip8); return true;
    case LayerType32Bpp: f(layer.image32, layer.mip32); return true;
    case LayerType64Bpp: f(layer.image64, layer.mip64); return true;
    default: return false;
    }
}

// The same with the store of the layer's own kind.
template <class Layer, class F>
bool WithKindStore(Layer& layer, F&& f) {
    return WithStore(layer, layer.kind, f);
}

// Bytes of the allocated tiles of a chain's levels.
template <class Chain>
int64_t LevelBytes(const Chain& chain) {
    int64_t n = 0;
    for (int k = 1; k <= Chain::kLevels; ++k)
        if (const auto* level = chain.Level(k)) n += level->AllocatedBytes();
    return n;
}

// A buffer that was never sized is the image core's empty 1 × 1 image and
// holds nothing worth counting.
inline int64_t LinearBytes(const CImageBase& img) {
    return img.Width() * int64_t{img.Height()} > 1 ? int64_t{img.Height()} * img.Stride() : 0;
}

}  // namespace neet
