/*
 * Composites one rectangle of the document into a 32-bit image at a chosen mipmap level.
 * DrawCanvas fills the background, then either places the ready merged image or runs DrawLayers.
 * DrawLayers lays the onion skins and hands a CViewWalker to WalkLayers, which gives it each layer
 * step. The walker chooses the blend record and the image at the level (or the filter's work
 * image), blends into the step's target or clip buffer, and adds the floating previews of the
 * current layer. DrawCanvasMT splits dest into kBands bands drawn by workers; StoreFloatingBox
 * must run before any band reads the floating box.
 */
#include "engine/view/view_draw.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

#include "engine/base/numeric.h"
#include "engine/base/thread.h"
#include "engine/document/compositor_source.h"
#include "engine/document/engine.h"
#include "engine/document/select.h"
#include "engine/document/system_settings.h"
#include "engine/image/blt.h"
#include "engine/image/image_tile.h"
#include "engine/image/rect_blt.h"
#include "engine/view/floating/floating_preview.h"
#include "engine/view/floating/view_floating.h"
#include "engine/view/view.h"
#include "engine/view/view_filter.h"

namespace neet {

namespace {

constexpr TBpp32 kFillColor{0xFF000000u};  // the blend record's default paint colour

// Level `level` of a chain whose level 0 is its own base.
template <class Chain>
auto LevelOf(const Chain& chain, int level) {
    // Null for any level outside 0 … kLevels, e.g. −1; every caller passes the result on to Place
    // or Blend, which draw nothing for null.
    return level >= 0 && level <= Chain::kLevels ? chain.Level(level) : nullptr;
}

// Whether a tile of src that lands in dst at (x, y) holds pixels or a flat
// colour that is not 0. Only the tiles under dst are looked at, so a small
// destination (a band, a cached tile) costs little on a large layer.
template <class S>
bool PaintedUnder(const S& src, const CImage32& dst, int x, int y) {
    // x0 … x1 and y0 … y1 are the source columns and rows that land inside dst; e.g. x = −300, dst
    // width 128, src width 1000 gives columns 300 … 428. The arithmetic is 64-bit so a width minus
    // a far negative x cannot overflow int.
    const int64_t x0 = std::max<int64_t>(-int64_t{x}, 0), y0 = std::max<int64_t>(-int64_t{y}, 0);
    const int64_t x1 = std::min<int64_t>(int64_t{dst.Width()} - x, src.Width());
    const int64_t y1 = std::min<int64_t>(int64_t{dst.Height()} - y, src.Height());
    if (x0 >= x1 || y0 >= y1) return false;
    // (y1 − 1) >> kTileShift is the tile holding the last covered row, so the tile range is
    // inclusive at both ends.
    for (int64_t row = y0 >> kTileShift; row <= (y1 - 1) >> kTileShift; ++row)
        for (int64_t col = x0 >> kTileShift; col <= (x1 - 1) >> kTileShift; ++col) {
            const int c = static_cast<int>(col), r = static_cast<int>(row);
            // A tile with no pixels still counts as painted when its flat colour is non-zero.
            if (src.Tile(c, r) != nullptr || src.TileColor(c, r).value != 0) return true;
        }
    return false;
}

// Blends src at (x, y) into dst; a source whose painted tiles all miss dst is
// skipped where the operation lets empty rows be skipped anyway.
template <class S>
void Place(CBltInfo<TBpp32>* info, CImage32* dst, int x, int y, S* src) {
    if (src == nullptr) return;
    // The tile test runs only for operations where SkipableOp allows skipping; for the others even
    // an empty source must be blended.
    if (SkipableOp(info->type) && !PaintedUnder(*src, *dst, x, y)) return;
    if constexpr (std::is_same_v<S, Tile64>)
        BltRect64(info, dst, x, y, src);
    else
        BltRect(info, dst, x, y, src, 0, 0, src->Width(), src->Height());
}

// Blend sends CImage32 sources here, bypassing Place's tile test, which needs Tile and TileColor.
void PlaceLinear(CBltInfo<TBpp32>* info, CImage32* dst, int x, int y, CImage32* src) {
    if (src == nullptr) return;
    BltRect(info, dst, x, y, src, 0, 0, src->Width(), src->Height());
}

// The walk's drawing at one level, for one worker.
struct CViewWalker {
    CMangaEngine& doc;
    CMangaView& view;
    const NRECT& rect;
    int level;
    double scale;
    bool hideVectors;
    int worker;
    int yOffset;
    bool animated;
    bool filterActive;
    bool transformMode;
    bool movePart;
    // Index of the document's current layer, the one that can show the filter preview or the
    // floating pixels.
    int current;

    // Document to drawing coordinates as in the header; e.g. docX 150, rect.x 100, scale 0.5 gives
    // column 25.
    int Column(double docX) const { return FloorSat((docX - rect.x) * scale); }
    int Row(double docY) const { return FloorSat((docY - rect.y) * scale) + yOffset; }

    // The record of a layer of merge type `type`.
    CBltInfo<TBpp32> Record(const CLayerWalkStep& s) const {
        const CMangaLayer& l = *s.layer;
        switch (s.type) {
        // A clipped layer blends with its clip operation at the step's opacity, into the clip
        // buffer (see Blend).
        case kMergeClipped: return CompositeRecord(l.ClipOp(), s.opacity, l.Color(), worker);
        case kMergeMasked: {
            TBltType op = TBltType::SubAlpha;
            // Only masking type 1 changes the operation, and the current layer moving or
            // transforming takes NormalDA instead of SubAlpha_I.
            if (l.MaskingType() == 1)
                op = s.index == current && (movePart || transformMode) ? TBltType::NormalDA : TBltType::SubAlpha_I;
            // A mask blends at the layer's own Alpha rather than the step opacity, painting
            // kFillColor.
            return CompositeRecord(op, l.Alpha(), kFillColor, worker);
        }
        case kMergeGroupBase: return CompositeRecord(TBltType::NormalDA, s.opacity, l.Color(), worker);
        case kMergePlain: break;
        }
        return CompositeRecord(l.MergeOp(), s.opacity, l.Color(), worker);
    }

    // Blends one image of the layer by its merge type; a group base's writes
    // make up the group's dirty rectangle.
    template <class S>
    void Blend(const CLayerWalkStep& s, CBltInfo<TBpp32>& info, int x, int y, S* src) {
        // Only plain layers write straight into the target; clipped, masked and group-base steps
        // write into the group's clip buffer.
        CImage32* into = s.type == kMergePlain ? s.target : s.clip;
        // Reset so that the dirty rectangle added on the group-base line covers this one blit
        // only.
        info.dirty.SetNull();
        if constexpr (std::is_same_v<S, CImage32>)
            PlaceLinear(&info, into, x, y, src);
        else
            Place(&info, into, x, y, src);
        if (s.type == kMergeGroupBase && s.clipDirty != nullptr) s.clipDirty->Add(&info.dirty);
    }
    // Marks the whole clip buffer dirty for a group base; used after the vector cache and folder
    // buffer blits instead of their dirty rectangles.
    void WholeGroup(const CLayerWalkStep& s) const {
        if (s.type == kMergeGroupBase && s.clipDirty != nullptr)
            s.clipDirty->Set(0, 0, s.clip->Width(), s.clip->Height());
    }

    // An 8-bit layer shows its screen, unless a preview or a transform
    // needs its grey, or a part of it moves (its floating pixels are 8-bit).
    int ShownKind(const CLayerWalkStep& s) const {
        const CMangaLayer& l = *s.layer;
        if (l.kind == LayerType8Bpp && l.HalftoneType() != HALFTONE_NONE && !filterActive && !transformMode &&
            !(movePart && s.index == current))
            return LayerType1Bpp;
        return l.kind;
    }

    void DrawImage(const CLayerWalkStep& s, CBltInfo<TBpp32>& info) {
        CMangaLayer& l = *s.layer;
        CMangaViewFilter& f = *view.filter;
        const bool preview = filterActive && s.index == current;
        const int kind = ShownKind(s);
        // The pending move is rounded to the nearest whole unit, floor(v + 0.5): 2.5 becomes 3,
        // −2.5 becomes −2.
        double ox = l.OfsX() + std::floor(l.MovingX() + 0.5), oy = l.OfsY() + std::floor(l.MovingY() + 0.5);
        if (kind == LayerTypeText) {
            ox += l.textOffsetX;
            oy += l.textOffsetY;
        }
        const int x = Column(ox), y = Row(oy);
        switch (kind) {
        case LayerType32Bpp:
        // While the filter previews this layer, the filter's work image of the same depth is drawn
        // in place of the layer's own image.
        case LayerTypeText: Blend(s, info, x, y, preview ? &f.work32 : l.Img32View(level)); break;
        case LayerType64Bpp: Blend(s, info, x, y, preview ? &f.work64 : l.Img64View(level)); break;
        case LayerType8Bpp: Blend(s, info, x, y, preview ? &f.work8 : LevelOf(l.mip8, level)); break;
        // At level 0 the full 1-bit image is drawn; above it the 1-bit mip coverage, falling back
        // to the full image when that level is missing. A preview above level 0 uses the 8-bit
        // work image.
        case LayerType1Bpp:
            if (preview) {
                if (level == 0)
                    Blend(s, info, x, y, &f.work1);
                else
                    Blend(s, info, x, y, &f.work8);
            } else if (level == 0) {
                Blend(s, info, x, y, &l.image1);
            } else if (Tile8* coverage = LevelOf(l.mip1, level)) {
                Blend(s, info, x, y, coverage);
            } else {
                Blend(s, info, x, y, &l.image1);
            }
            break;
        case LayerTypeVector:
            if (hideVectors) break;
            // The vector cache is placed at the view's cache origin, not at the layer's offset.
            Blend(s, info, Column(view.vectorCacheOriginX), Row(view.vectorCacheOriginY), &l.vectorCache);
            WholeGroup(s);
            break;
        default: break;
        }
    }

    void Layer(const CLayerWalkStep& s) {
        CMangaLayer& l = *s.layer;
        // With animation on, a layer must also be visible in the animation as well as in the step.
        const bool visible = s.visible && !(animated && !doc.animation->LayerVisible(s.index));
        // Built even for a hidden layer, because DrawFloating receives it as the typed record.
        CBltInfo<TBpp32> info = Record(s);
        if (visible) DrawImage(s, info);
        // The floating pixels of the current layer show even while it is hidden.
        if (s.index == current && (movePart || transformMode)) DrawFloating(s, info);
        if (!visible) return;
        // The overlay mipmap is placed at the document origin.
        if (l.overlay.Exists()) Blend(s, info, Column(0), Row(0), LevelOf(l.overlay.overlayMipmap, level));
        // The folder's per-worker buffer is already in drawing coordinates, hence (0, 0); it is
        // blended only when FirstFolder(worker) is false.
        if (l.IsFolder() && !l.FirstFolder(worker)) {
            Blend(s, info, 0, 0, l.FolderBuffer(worker));
            WholeGroup(s);
        }
    }

    // Copies the walk's state into one CFloatingDrawStep; both previews run if both modes are set.
    // The scratch slot is clamped, so worker −1 uses slot 0.
    void DrawFloating(const CLayerWalkStep& s, const CBltInfo<TBpp32>& typed) {
        CMangaViewFloating& fl = *view.floating;
        CMangaLayer& l = *s.layer;
        CFloatingDrawStep step;
        step.layer = &l;
        step.kind = ShownKind(s);
        step.type = s.type;
        step.target = s.target;
        step.clip = s.clip;
        step.clipDirty = s.clipDirty;
        step.merge = CompositeRecord(l.MergeOp(), s.opacity, l.Color(), worker);
        step.typed = typed;
        step.rect = rect;
        step.level = level;
        step.scale = scale;
        step.yOffset = yOffset;
        step.sampling = view.draw->samplingMode;
        step.moveShift = doc.MoveShift();
        step.scratch = &view.draw->floatingScratch[std::clamp(worker, 0, CMangaViewDraw::kBands - 1)];
        if (movePart) DrawMovePartPreview(fl, step);
        if (transformMode) DrawTransformPreview(fl, step);
    }

    // Composites the clip buffer onto the target over the dirty rectangle only, with the base
    // layer's merge operation at full opacity; nothing when no blit marked anything.
    void GroupEnd(const CLayerWalkStep& s, int base) const {
        if (s.clipDirty == nullptr || s.clipDirty->IsNull()) return;
        CBltInfo<TBpp32> group = CompositeRecord(doc.layers.Item(base)->MergeOp(), 255, kFillColor, worker);
        const NRECT& d = *s.clipDirty;
        BltRect(&group, s.target, d.x, d.y, s.clip, d.x, d.y, d.w, d.h);
    }
};

}  // namespace

void CMangaViewDraw::DrawLayers(CImage32* dest, const NRECT& rect, int level, double scale, bool hideVectors,
                                int worker, int yOffset) {
    // Nothing is drawn without a view, its document or dest.
    CMangaEngine* doc = view != nullptr ? view->Core() : nullptr;
    if (dest == nullptr || doc == nullptr) return;
    const int current = doc->layers.Current();
    CMangaViewFloating* floating = view->floating;
    CViewWalker walker{*doc,
                       *view,
                       rect,
                       level,
                       scale,
                       hideVectors,
                       worker,
                       yOffset,
                       doc->animation->enabled,
                       view->filter->Active(),
                       floating != nullptr && floating->TransformMode(),
                       floating != nullptr && floating->MovePart(),
                       current};

    // The onion skins lie under every layer.
    const CMangaEngineAnimation& a = *doc->animation;
    // The previous and next skins share one record, only its colour changing between them; both
    // sit at the document origin.
    if (a.enabled && a.onionSkin) {
        CBltInfo<TBpp32> onion = CompositeRecord(TBltType::NormalDA, CMangaEngineAnimation::Alpha(),
                                                 CMangaEngineAnimation::ColorPrev(), worker);
        if (a.RasterPrev(current)) Place(&onion, dest, walker.Column(0), walker.Row(0), LevelOf(a.prevOnionMip, level));
        onion.color = CMangaEngineAnimation::ColorNext();
        if (a.RasterNext(current)) Place(&onion, dest, walker.Column(0), walker.Row(0), LevelOf(a.nextOnionMip, level));
    }
    WalkLayers(*doc, dest, worker, walker);
}

void CMangaViewDraw::DrawCanvas(CImage32* dest, const NRECT& rect, int level, double scale, bool hideVectors,
                                int worker, int yOffset) {
    CMangaEngine* doc = view != nullptr ? view->Core() : nullptr;
    if (dest == nullptr || doc == nullptr) return;
    const CMangaSystem& system = *doc->system;
    // Band workers only read the floating box; the one-thread call stores it.
    if (worker < 0) StoreFloatingBox();
    // With the checkerboard on, the background starts as 0 and MergeChecker fills it in after
    // compositing.
    dest->Fill(doc->checkerBG ? TBpp32(0) : doc->bgColor);
    if (doc->merged->MergedReady()) {
        // The developer benchmark's cache: already composited and transformed.
        CBltInfo<TBpp32> info = CompositeRecord(TBltType::NormalDA, 255, kFillColor, worker);
        // The cache lands at the document origin, the same mapping as Column(0) and Row(0).
        Place(&info, dest, FloorSat(-rect.x * scale), FloorSat(-rect.y * scale) + yOffset,
              LevelOf(doc->merged->mipmap, level));
    } else {
        DrawLayers(dest, rect, level, scale, hideVectors, worker, yOffset);
        // The colour transform runs on freshly composited layers only, not on the merged cache.
        doc->cms->TransformAuto(dest);
    }
    // The checker phase follows the document origin, so bands and tiles line up.
    if (doc->checkerBG)
        dest->MergeChecker(system.checkerColor1, system.checkerColor2, system.checkerSize, TruncSat(-rect.x * scale),
                           TruncSat(yOffset - rect.y * scale));

    // The selection tint.
    CMangaViewFloating* floating = view->floating;
    // No tint while the floating image is transformed or moved.
    if (floating != nullptr && (floating->TransformMode() || floating->MovePart())) return;
    const CMangaSelect* select = doc->ActiveSelect();
    if (select == nullptr || !select->HasPixels()) return;
    // Level 0 uses the selection mask itself; other levels use its mipmap and draw nothing when
    // that level is missing.
    const Tile8* coverage = level == 0 ? &select->mask : LevelOf(select->mipmap, level);
    if (coverage == nullptr) return;
    CBltInfo<TBpp32> tint;
    // The selection pen shows the quick-mask colour; otherwise only bit 2 of selectDisplay gives a
    // tint, and without it nothing is drawn.
    if (system.selectPen) {
        tint = CompositeRecord(TBltType::Normal, system.quickMaskAlpha, system.quickMaskColor, worker);
    } else if (system.selectDisplay & 2) {
        tint = CompositeRecord(TBltType::Color_I, system.selectColorAlpha, system.selectColor, worker);
    } else {
        return;
    }
    BltRect(&tint, dest, FloorSat(-rect.x * scale), FloorSat(-rect.y * scale) + yOffset, const_cast<Tile8*>(coverage),
            0, 0, coverage->Width(), coverage->Height());
}

void CDrawCanvasThread::Func(void* arg) {
    int slot = 0, threads = 0, id = 0;
    // slot is the worker index for the per-worker buffers; the band's position comes from the
    // record.
    const Param* p = static_cast<const Param*>(GetParallelFuncParam(arg, slot, threads, id));
    if (p == nullptr || p->image == nullptr || p->view == nullptr) return;
    p->view->draw->DrawCanvas(p->image, p->rect, p->level, p->scale, p->hideVectors, slot,
                              p->noOffset ? 0 : -(p->image->Height() * p->band));
    if (p->dest != nullptr) p->dest->Blt(0, p->image->Height() * p->band, p->image);
}

void CMangaViewDraw::DrawCanvasMT(CImage32* dest, const NRECT& rect, int level, double scale, bool hideVectors) {
    if (dest == nullptr) return;
    StoreFloatingBox();
    // Ceiling division so the bands together cover every row; e.g. height 1000 gives bands of 84
    // rows, 1008 in all.
    const int b = (dest->Height() + kBands - 1) / kBands;
    CDrawCanvasThread::Param params[kBands];
    std::vector<void*> list;
    for (int k = 0; k < kBands; ++k) {
        bands[k].Resize(dest->Width(), b);
        // noOffset is false so each band is shifted to its own rows; the worker copies its band
        // into dest itself.
        params[k] = {view, &bands[k], rect, level, scale, hideVectors, false, k, dest};
        list.push_back(&params[k]);
    }
    NRunInfo run(&CDrawCanvasThread::Func);
    NRun(&run, list);
}

void CMangaViewDraw::StoreFloatingBox() {
    CMangaViewFloating* floating = view != nullptr ? view->floating : nullptr;
    // Only a rotate-zoom transform stores its box.
    if (floating != nullptr && floating->TransformMode() && floating->TypeRotZoom()) floating->StoreTransformV();
}

void CMangaViewDraw::GetMipmapTile(CImage32* tile, const NRECT& rect, int level, double scale, int worker) {
    // Tiles of the cache are drawn at yOffset 0 with vector layers hidden.
    DrawCanvas(tile, rect, level, scale, true, worker, 0);
    FillCanvasOuter(tile, rect, scale);
}

void CMangaViewDraw::FillCanvasOuter(CImage32* tile, const NRECT& rect, double scale) {
    CMangaEngine* doc = view != nullptr ? view->Core() : nullptr;
    if (tile == nullptr || doc == nullptr) return;
    const TBpp32 outer = doc->system->outerColor;
    // The tile crosses the canvas's right edge; IMod gives the column where the canvas ends inside
    // the tile, e.g. width 1000 at scale 0.5 gives 500 mod 128 = 116.
    if (rect.x + rect.w > doc->width) tile->Fill(IMod(TruncSat(doc->width * scale), 128), 0, 128, 128, outer);
    if (rect.y + rect.h > doc->height) tile->Fill(0, IMod(TruncSat(doc->height * scale), 128), 128, 128, outer);
}

void CMangaViewDraw::DrawOverlay(CImage32* dest, const NRECT& rect, int level, double scale, int worker) {
    CMangaEngine* doc = view != nullptr ? view->Core() : nullptr;
    if (dest == nullptr || doc == nullptr) return;
    for (int i = 0; i < doc->overlay->OverlayNum(); ++i) {
        COverlayImage* o = doc->overlay->Overlay(i);
        if (o == nullptr) continue;
        CBltInfo<TBpp32> info = CompositeRecord(TBltType::NormalDA, 255, kFillColor, worker);
        // Each overlay is placed at its own document position, with no yOffset.
        Place(&info, dest, FloorSat((o->x - rect.x) * scale), FloorSat((o->y - rect.y) * scale),
              LevelOf(o->mipmap, level));
    }
}

}  // namespace neet
