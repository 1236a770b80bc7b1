// Questions about all layers at once, asked by the export, save and canvas
// dialogs and the layer window, and the upkeep that runs over every layer
// (after a resolution or thumbnail change, around hiding a document).
#include <algorithm>

#include "engine/document/engine.h"

namespace neet {

namespace {

// Exactly opaque black or opaque white: what a grey export shows unchanged.
bool BlackOrWhite(TBpp32 c) { return c.value == 0xFF000000u || c.value == 0xFFFFFFFFu; }

// Calls f(layer) for every layer, bottom to top, until f answers true.
template <class F>
bool AnyLayer(const CMangaEngine& doc, F f) {
    for (int i = 0; i < doc.layers.Count(); ++i)
        if (f(*doc.layers.Item(i))) return true;
    return false;
}

// Calls f(object) for every object of every vector layer (of the visible
// ones only with visibleOnly).
template <class F>
void ForEachObject(const CMangaEngine& doc, bool visibleOnly, F f) {
    for (int i = 0; i < doc.layers.Count(); ++i) {
        const CMangaLayer& l = *doc.layers.Item(i);
        if (!l.IsVector() || (visibleOnly && !l.Visible())) continue;
        for (int k = 0; k < l.objects.Count(); ++k) f(*l.objects.Item(k));
    }
}

// Whether a visible layer shows colour.
bool ShowsColour(const CMangaLayer& l) {
    if (!l.Visible()) return false;
    switch (l.kind) {
    case LayerType32Bpp:
    case LayerType64Bpp: return true;
    case LayerType1Bpp:
    case LayerType8Bpp: return !BlackOrWhite(l.Color());
    case LayerTypeVector:
        for (int k = 0; k < l.objects.Count(); ++k) {
            const CMangaVectorProp& p = l.objects.Item(k)->prop;
            if (p.visible && (!BlackOrWhite(p.color) || p.type == VectorImage)) return true;
        }
        return false;
    default: return false;  // folders and text decide nothing
    }
}

}  // namespace

bool CMangaEngine::IncludeClip() const {
    return AnyLayer(*this, [](const CMangaLayer& l) { return l.Clipping(); });
}

bool CMangaEngine::IncludeMask() const {
    return AnyLayer(*this, [](const CMangaLayer& l) { return l.Masking(); });
}

bool CMangaEngine::IncludeVectorLayer() const {
    return AnyLayer(*this, [](const CMangaLayer& l) { return l.IsVector(); });
}

bool CMangaEngine::IncludeHalftone() const {
    return AnyLayer(*this, [](const CMangaLayer& l) { return l.Is8Bpp() && l.HalftoneType() != HALFTONE_NONE; });
}

bool CMangaEngine::IncludeColoredLayer() const {
    return AnyLayer(*this, [](const CMangaLayer& l) { return l.TypeLayerColor() && !BlackOrWhite(l.Color()); });
}

bool CMangaEngine::HasOutsideCanvasPixel() const {
    return AnyLayer(*this, [this](const CMangaLayer& l) {
        return l.TypeBitmap() && (l.OfsX() != 0 || l.OfsY() != 0 || l.Width() != width || l.Height() != height);
    });
}

int CMangaEngine::UsedColor() const {
    // A 64-bit layer counts as colour: its pixels carry colour like a 32-bit
    // layer's, and a grey export would drop it.
    return AnyLayer(*this, ShowsColour) ? 32 : 8;
}

int CMangaEngine::VisibleVectorObjectNum() const {
    int n = 0;
    ForEachObject(*this, true, [&](const CMangaVector& v) { n += v.prop.visible ? 1 : 0; });
    return n;
}

int CMangaEngine::ComicTemplateNum() const {
    int n = 0;
    ForEachObject(*this, false, [&](const CMangaVector& v) { n += v.prop.type == VectorComic ? 1 : 0; });
    return n;
}

void CMangaEngine::UsedFonts(std::vector<std::wstring>& fonts) const {
    ForEachObject(*this, false, [&](const CMangaVector& v) {
        if (v.prop.type != VectorText) return;
        const std::wstring& face = v.balloon.faceName;
        if (std::find(fonts.begin(), fonts.end(), face) == fonts.end()) fonts.push_back(face);
    });
}

int64_t CMangaEngine::Size() const {
    int64_t n = 0;
    for (const CImage32* p : {preview.get(), previewScaled.get()})
        if (p != nullptr) n += int64_t{p->Height()} * p->Stride();
    n += density.Size();
    n += copy64.AllocatedBytes() + copy32.AllocatedBytes() + copy8.AllocatedBytes() + copy1.AllocatedBytes();
    n += pixelCache.AllocatedBytes();
    for (int i = 0; i < layers.Count(); ++i) n += layers.Item(i)->Size();
    for (int i = 0; i < selectNum; ++i)
        if (selects[i] != nullptr) n += selects[i]->Size();
    if (merged != nullptr) n += merged->Size();
    return n;
}

void CMangaEngine::AfterDpiChanged() {
    for (int i = 0; i < layers.Count(); ++i) {
        CMangaLayer* l = layers.Item(i);
        if (l->Is8Bpp()) {
            l->SetHalftone();
            l->UpdateHalftone();
        } else if (l->IsVector()) {
            for (int k = 0; k < l->objects.Count(); ++k) {
                CMangaVector* v = l->objects.Item(k);
                if (v->prop.type == VectorText) UpdateText(v, &v->balloon);
            }
        }
    }
}

void CMangaEngine::ResizeLayerThumb() {
    for (int i = 0; i < layers.Count(); ++i) {
        layers.Item(i)->ResizeThumb();
        layers.Item(i)->UpdateThumb();
    }
}

void CMangaEngine::FreeLayerMipmap() {
    for (int i = 0; i < layers.Count(); ++i) {
        CMangaLayer* l = layers.Item(i);
        l->mip32.Clear();
        l->mip8.Clear();
        l->mip1.Clear();
    }
}

void CMangaEngine::RevertLayerMipmap() {
    for (int i = 0; i < layers.Count(); ++i) layers.Item(i)->OnUpdate();
}

void CMangaEngine::InitCutState() {
    for (int i = 0; i < layers.Count(); ++i) {
        CMangaLayer* l = layers.Item(i);
        if (!l->IsVector()) continue;
        for (int k = 0; k < l->objects.Count(); ++k) l->objects.Item(k)->cut = false;
    }
}

}  // namespace neet
