// The slice routine of the compositor and the source rule of each layer kind.
#include "engine/document/compositor.h"

#include <algorithm>

#include "engine/document/compositor_source.h"
#include "engine/document/compositor_walk.h"
#include "engine/document/engine.h"
#include "engine/image/blt.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/rect_blt.h"

namespace neet {

namespace {

// The colour a layer paints its coverage in under the options.
TBpp32 LayerColor(const CMangaLayer& layer, const CRasterizeOption& option) {
    TBpp32 c = layer.Color();
    if (option.ignoredColor) c = CMangaEngine::IgnoredColor(c);
    if (option.blackColor) c = TBpp32(0xFF000000u);
    return c;
}

// With a limit the limited folder is drawn as if it neither clipped, masked
// nor were a draft; its flags come back when the pass ends.
class CLimitScope {
public:
    CLimitScope(CMangaEngine& doc, int id) : layer_(id == -1 ? nullptr : doc.FindLayerByID(id)) {
        if (layer_ == nullptr) return;
        clipping_ = layer_->Clipping();
        masking_ = layer_->Masking();
        draft_ = layer_->Draft();
        layer_->SetClipping(false);
        layer_->SetMasking(false);
        layer_->SetDraft(false);
    }
    ~CLimitScope() {
        if (layer_ == nullptr) return;
        layer_->SetClipping(clipping_);
        layer_->SetMasking(masking_);
        layer_->SetDraft(draft_);
    }
    CLimitScope(const CLimitScope&) = delete;
    CLimitScope& operator=(const CLimitScope&) = delete;

private:
    CMangaLayer* layer_;
    bool clipping_ = false;
    bool masking_ = false;
    bool draft_ = false;
};

}  // namespace

CBltInfo<TBpp32> CompositeRecord(TBltType type, int opacity, TBpp32 color, int slot) {
    CBltInfo<TBpp32> info;  // key colour 0, reference 0, parameter 1
    info.type = type;
    info.opacity = static_cast<uint8_t>(std::clamp(opacity, 0, 255));
    info.color = color;
    info.cacheIndex = slot;
    return info;
}

// The 32 ← 64 kernels know Normal, NormalDA and SubAlpha only and copy for
// any other operation, which would wipe what lies below a 64-bit layer in a
// blend mode or a stencil; for those the rows are narrowed to 32 bits and
// blended by the 32 ← 32 kernel of the operation.
template <class D>
void BltRect64(CBltInfo<TBpp32>* info, D* dst, int dx, int dy, Tile64* src) {
    if (info->type == TBltType::Normal || info->type == TBltType::NormalDA || info->type == TBltType::SubAlpha) {
        BltRect(info, dst, dx, dy, src, 0, 0, src->Width(), src->Height());
        return;
    }
    // Only the part that lands in dst is narrowed, one band of tile rows at a time.
    const NRECT placed(dx, dy, src->Width(), src->Height());
    const NRECT bounds(0, 0, dst->Width(), dst->Height());
    NRECT r;
    r.GetAnd(&placed, &bounds);
    if (r.IsNull()) return;
    CImage32 band;
    if (!band.Resize(r.w, std::min(r.h, kTileEdge))) return;
    CBltInfo<TBpp32> narrow;  // Copy: the high byte of each channel
    narrow.cacheIndex = info->cacheIndex;
    for (int y = r.y; y < r.Bottom(); y += band.Height()) {
        const int h = std::min(band.Height(), r.Bottom() - y);
        BltRect(&narrow, &band, 0, 0, src, r.x - dx, y - dy, r.w, h);
        BltRect(info, dst, r.x, y, &band, 0, 0, r.w, h);
    }
}

template void BltRect64<CImage32>(CBltInfo<TBpp32>*, CImage32*, int, int, Tile64*);
template void BltRect64<Tile32>(CBltInfo<TBpp32>*, Tile32*, int, int, Tile64*);

void RenderVectorLayer(CMangaLayer& layer, CImage32* scratch, int xOrigin, int yOrigin, const CRasterizeOption& option,
                       int slot) {
    CRenderVectorInfo info;
    info.ox = xOrigin;
    info.oy = yOrigin;
    info.aaMode = layer.AA();
    info.hideGuides = !option.screenVector;  // the output flag
    info.skipText = option.hideText;
    info.activeVertex = -1;
    for (int k = 0; k < layer.objects.Count(); ++k) {
        CMangaVector* object = layer.objects.Item(k);
        if (object == nullptr || !object->prop.visible) continue;
        CMangaVectorCache cache;
        object->UpdateEdgeCache(cache, &info);
        object->RenderObjectMT(scratch, &info, cache, slot);
    }
}

namespace {

// Layer l's own content into `into` with info: the store of its kind at its
// offset (a text layer's text at its text offset too), a vector layer's
// objects, its materials, and a folder's buffer when members reached it.
void DrawLayer(CMangaLayer& l, CImage32* into, CBltInfo<TBpp32>* info, const CRasterizeOption& option, int xOrigin,
               int yOrigin, int slot) {
    int x = l.OfsX() + xOrigin, y = l.OfsY() + yOrigin;
    switch (l.kind) {
    case LayerType64Bpp: BltRect64(info, into, x, y, l.Img64View(0)); break;
    case LayerTypeText:
        if (option.hideText) break;
        x += l.textOffsetX;
        y += l.textOffsetY;
        [[fallthrough]];
    case LayerType32Bpp: {
        Tile32* src = l.Img32View(0);
        BltRect(info, into, x, y, src, 0, 0, src->Width(), src->Height());
        break;
    }
    case LayerType8Bpp:
        if (l.HalftoneType() == HALFTONE_NONE || option.halftoneGray) {
            BltRect(info, into, x, y, &l.image8, 0, 0, l.image8.Width(), l.image8.Height());
            break;
        }
        [[fallthrough]];  // the screen
    case LayerType1Bpp: BltRect(info, into, x, y, &l.image1, 0, 0, l.image1.Width(), l.image1.Height()); break;
    case LayerTypeVector: {
        CImage32 scratch;
        if (!scratch.Resize(into->Width(), into->Height())) break;
        scratch.Fill(TBpp32(0));
        RenderVectorLayer(l, &scratch, xOrigin, yOrigin, option, slot);
        BltRect(info, into, 0, 0, &scratch, 0, 0, scratch.Width(), scratch.Height());
        break;
    }
    default: break;
    }
    if (l.overlay.Exists()) {
        Tile32& materials = l.overlay.overlay;
        BltRect(info, into, xOrigin, yOrigin, &materials, 0, 0, materials.Width(), materials.Height());
    }
    if (l.IsFolder() && !l.FirstFolder(slot)) {
        CImage32* members = l.FolderBuffer(slot);
        BltRect(info, into, 0, 0, members, 0, 0, members->Width(), members->Height());
    }
}

}  // namespace

void CMangaEngineRaster::RasterizeSliceMT(CImage32* dst, const CRasterizeOption& option, int slice, int xOrigin,
                                          int slot) {
    if (dst == nullptr || engine == nullptr || slot < -1 || slot >= CMangaLayer::kSlots) return;
    CMangaEngine& doc = *engine;
    const int yOrigin = -slice * dst->Height();
    dst->Fill(option.bgColor);

    const bool limited = option.limitLayerId != -1;
    const CLimitScope limit(doc, option.limitLayerId);
    struct Walker {
        CMangaEngine& doc;
        const CRasterizeOption& option;
        int xOrigin, yOrigin, slot;
        bool limited, animated;

        void Layer(const CLayerWalkStep& s) {
            CMangaLayer& l = *s.layer;
            const int i = s.index;
            // Hidden and draft members still open and close their group.
            bool shown = s.visible;
            bool draftOK = option.includeDraft || !doc.LayerDraft(i);
            if (limited && !l.IsFolder() && !doc.BelongFolder(i, option.limitLayerId)) shown = false;
            if (animated && !doc.animation->LayerVisible(i)) shown = false;
            if (limited && option.rasterOnly) {
                if (!(l.Is1Bpp() || l.Is8Bpp() || l.Is32Bpp() || l.IsFolder())) shown = false;
                draftOK = true;
            }
            if (!shown || !draftOK) return;
            const TBpp32 color = LayerColor(l, option);
            CBltInfo<TBpp32> info;
            switch (s.type) {
            case kMergePlain: info = CompositeRecord(l.MergeOp(), s.opacity, color, slot); break;
            case kMergeClipped: info = CompositeRecord(l.ClipOp(), s.opacity, color, slot); break;
            case kMergeMasked:
                info = CompositeRecord(l.MaskingType() == 1 ? TBltType::SubAlpha_I : TBltType::SubAlpha, s.opacity,
                                       TBpp32(0xFF000000u), slot);
                break;
            case kMergeGroupBase: info = CompositeRecord(TBltType::NormalDA, s.opacity, color, slot); break;
            }
            DrawLayer(l, s.type == kMergePlain ? s.target : s.clip, &info, option, xOrigin, yOrigin, slot);
        }
        // The group enters the target with the base's blend; the base's
        // opacity went in with the base.
        void GroupEnd(const CLayerWalkStep& s, int base) {
            CBltInfo<TBpp32> merge = CompositeRecord(doc.layers.Item(base)->MergeOp(), 255, TBpp32(0xFF000000u), slot);
            BltRect(&merge, s.target, 0, 0, s.clip, 0, 0, s.clip->Width(), s.clip->Height());
        }
    } walker{doc, option, xOrigin, yOrigin, slot, limited, !limited && doc.animation->enabled};
    WalkLayers(doc, dst, slot, walker);

    for (int k = 0; k < doc.overlay->OverlayNum(); ++k) {
        COverlayImage* o = doc.overlay->Overlay(k);
        CBltInfo<TBpp32> info = CompositeRecord(TBltType::NormalDA, 255, TBpp32(0xFF000000u), slot);
        BltRect(&info, dst, o->x + xOrigin, o->y + yOrigin, &o->image, 0, 0, o->image.Width(), o->image.Height());
    }
    if (option.colorManage) doc.cms->TransformAuto(dst);
}

void CMangaEngineRaster::RasterizeTile(CImage32* dst, const CRasterizeOption& option, int column, int row) {
    if (dst == nullptr || dst->Width() != kTileEdge || dst->Height() != kTileEdge) return;
    RasterizeSliceMT(dst, option, row, -column * kTileEdge, -1);
}

}  // namespace neet
