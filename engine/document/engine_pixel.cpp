// What lies at a canvas point: the colour for the status bar and the 3D
// window, read straight from the layer stores, and the layers that show a
// pixel there, for picking a layer under the cursor.
#include <algorithm>

#include "engine/document/engine.h"
#include "engine/image/blend_pixel.h"

namespace neet {

namespace {

using TPixelKernel = void (*)(TBpp32*, const TBpp32*, uint8_t);

// The single-pixel rule of each blend mode; null for pass-through.
constexpr TPixelKernel kModeKernels[kLayerModeCount] = {
    nullptr,                  // through
    PixelSetDA,               // normal
    PixelSetMulDA,            // mul
    PixelSetAddDA,            // add
    PixelSetSubDA,            // sub
    PixelSetInvDA,            // inverse
    PixelSetDivDA,            // div
    PixelSetOverlayDA,        // overlay
    PixelSetScreenDA,         // screen
    PixelSetLightDA,          // light
    PixelSetDarkDA,           // dark
    PixelSetDiffDA,           // diff
    PixelSetExclusionDA,      // exclusion
    PixelSetDodgeDA,          // dodge
    PixelSetBurnDA,           // burn
    PixelSetSoftLightDA,      // softlight
    PixelSetHardLightDA,      // hardlight
    PixelSetHslHueDA,         // hue
    PixelSetHslSaturationDA,  // saturation
    PixelSetHslColorDA,       // color
    PixelSetHslLuminosityDA,  // luminosity
};

// The colour's red, green and blue over opaque white, by its alpha.
TBpp32 OverWhite(TBpp32 c) {
    TBpp32 white(0xFFFFFFFFu);
    neet::PixelSet(&white, &c, 255);
    return white;
}

}  // namespace

void CMangaEngine::PixelSet(TLayerMode mode, TBpp32* dst, const TBpp32* src, uint8_t opacity) {
    if (mode < 0 || mode >= kLayerModeCount || kModeKernels[mode] == nullptr) return;
    kModeKernels[mode](dst, src, opacity);
}

TBpp32 CMangaEngine::PixelGetB(int x, int y) const {
    TBpp32 c = checkerBG ? TBpp32(0u) : bgColor;
    if (x < 0 || y < 0 || x >= width || y >= height) return c;
    for (int i = 0; i < layers.Count(); ++i) {
        const CMangaLayer* layer = layers.Item(i);
        if (!LayerVisible(i)) continue;
        if (animation->enabled && !animation->LayerVisible(i)) continue;
        if (layer->Masking() || layer->Alpha() == 0) continue;
        const int lx = x - layer->OfsX(), ly = y - layer->OfsY();
        if (lx < 0 || ly < 0 || lx >= layer->Width() || ly >= layer->Height()) continue;
        // A pixel whose coverage times the opacity stays below one full step
        // is left out, as the composite would hardly show it.
        const unsigned opacity = layer->Alpha();
        TBpp32 src = layer->Color();
        unsigned a = 0;
        switch (layer->kind) {
        case LayerType64Bpp:
        case LayerType32Bpp:
            src = layer->Is64Bpp() ? Bpp32(layer->image64.PixelGet(lx, ly)) : layer->image32.PixelGet(lx, ly);
            a = src.a * opacity;
            break;
        case LayerType8Bpp: a = layer->image8.PixelGet(lx, ly).value * opacity; break;
        case LayerType1Bpp: a = layer->image1.PixelGet(lx, ly).value != 0 ? opacity * 255 : 0; break;
        default: continue;
        }
        if (a >= 255) PixelSet(layer->Mode(), &c, &src, static_cast<uint8_t>(a / 255));
    }
    return OverWhite(c);
}

TBpp32 CMangaEngine::CompositePixel(int x, int y, const CRasterizeOption& option) {
    if (x < 0 || y < 0 || x >= width || y >= height) return TBpp32(0u);
    CImage32 row;
    if (!row.Resize(width, 1)) return TBpp32(0u);
    raster->RasterizeSlice(&row, option, y, 0);  // a slice one row high is row y
    return row.PixelGet(x, 0);
}

TBpp32 CMangaEngine::PixelGetDetail(int x, int y, bool black, bool skipDraft) {
    CRasterizeOption option;
    option.halftoneGray = true;
    option.blackColor = black;
    option.includeDraft = !skipDraft;
    option.SetBGColor(this);
    return OverWhite(CompositePixel(x, y, option));
}

TBpp32 CMangaEngine::PixelGetBucket(int x, int y) {
    CRasterizeOption option;
    option.halftoneGray = true;
    option.SetBGColor(this);
    return CompositePixel(x, y, option);
}

TBpp32 CMangaEngine::PixelGetBucketProtect(int x, int y) {
    CRasterizeOption option;  // on opaque white
    option.halftoneGray = true;
    option.ignoredColor = true;
    return CompositePixel(x, y, option);
}

bool CMangaEngine::LayerShowsPixel(const CMangaLayer* layer, int x, int y) const {
    const int lx = x - layer->OfsX(), ly = y - layer->OfsY();
    switch (layer->kind) {
    case LayerType64Bpp: return layer->image64.PixelGet(lx, ly).a > 0;
    case LayerType32Bpp: return layer->image32.PixelGet(lx, ly).a > 0;
    case LayerType8Bpp: return layer->image8.PixelGet(lx, ly).value > 0;
    case LayerType1Bpp: return layer->image1.PixelGet(lx, ly).value != 0;
    case LayerTypeText:
        return layer->image32.PixelGet(lx - layer->textOffsetX, ly - layer->textOffsetY).a > 0;
    case LayerTypeVector: {
        CImage32 row(width, 1);
        if (lx < 0 || lx >= row.Width()) return false;
        row.Fill(TBpp32(0u));
        CRenderVectorInfo info;
        info.oy = -y;  // the row's top-left corner is canvas (0, y)
        info.aaMode = layer->AA();
        info.hideGuides = true;
        info.activeVertex = -1;
        for (int k = 0; k < layer->objects.Count(); ++k) {
            CMangaVector* v = layer->objects.Item(k);
            if (v->prop.visible) v->RenderObject(&row, &info);
        }
        return row.PixelGet(lx, 0).a > 0;
    }
    default: return false;
    }
}

bool CMangaEngine::PixelGetExist(int x, int y, bool skipDraft, std::vector<int>& out) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    for (int i = layers.Count() - 1; i >= 0; --i) {
        const CMangaLayer* layer = layers.Item(i);
        if (!LayerVisible(i)) continue;
        if (skipDraft && layer->Draft()) continue;
        if (layer->Masking() || layer->Alpha() == 0) continue;
        if (layer->Clipping()) {
            const int base = ClipBaseIndex(i, nullptr);
            if (base < 0 || !layers.Item(base)->Visible() || !LayerShowsPixel(layers.Item(base), x, y)) continue;
        }
        int material = -1;
        if ((layer->overlay.Exists() && layer->overlay.GetPixel(x, y, &material).a > 0) ||
            LayerShowsPixel(layer, x, y))
            out.push_back(i);
    }
    return !out.empty();
}

void CMangaEngine::GetOverlay3D(const NRECT& src, const NRECT& dst, CImage32& image) const {
    image.Resize(dst.w, dst.h);
    for (int i = 0; i < dst.h; ++i) {
        const int sy = src.y + static_cast<int>(int64_t{i} * src.h / dst.h);
        for (int j = 0; j < dst.w; ++j) {
            const int sx = src.x + static_cast<int>(int64_t{j} * src.w / dst.w);
            image.PixelSet(j, i, PixelGetB(sx, sy));
        }
    }
}

}  // namespace neet
