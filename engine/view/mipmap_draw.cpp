/*
 * Draws small pictures of the document straight from the layers' mipmap levels. Draw picks the mip
 * level and residual for the scale, fills dest, and hands a CMipWalker to the layers in index
 * order. Each step lands in dest, a folder's buffer or the open clip buffer, and clip groups are
 * merged back when they close. The public functions wrap Draw: the whole document, one layer or
 * folder, a thumbnail, the view cache and the layer preview box. Those that reuse the engine's
 * preview images hold a PreviewCacheGuard so the preview comes back unchanged.
 */
#include "engine/view/mipmap_draw.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "engine/base/numeric.h"
#include "engine/base/rect.h"
#include "engine/document/animation.h"
#include "engine/document/compositor_source.h"
#include "engine/document/compositor_walk.h"
#include "engine/document/engine.h"
#include "engine/image/image_tile.h"
#include "engine/image/rect_blt.h"
#include "engine/image/resample.h"
#include "engine/image/rotate90.h"
#include "engine/view/view.h"
#include "engine/view/view_info.h"

namespace neet {

namespace {

// The slot given to every slot-taking engine call in this file, so the folder and clip buffers and
// first-use flags that the walk clears and reads are always the same set.
constexpr int kSlot = -1;
constexpr TBpp32 kWhite{0xFFFFFFFFu};
constexpr TBpp32 kFillColor{0xFF000000u};

// Gives nullptr for a level outside 0…kLevels, including the −1 that LevelAndResidual gives below
// its smallest level, so the Place call that follows draws nothing.
template <class Chain>
auto LevelOf(const Chain& chain, int level) {
    return level >= 0 && level <= Chain::kLevels ? chain.Level(level) : nullptr;
}

// Copies the whole of src with its top left at (x, y): 64-bit tiles take their own blitter and any
// other source the generic one. A null source or destination draws nothing, which is how a missing
// mip level is skipped.
template <class S>
void Place(CBltInfo<TBpp32>* info, CImage32* dst, int x, int y, S* src) {
    if (src == nullptr || dst == nullptr) return;
    if constexpr (std::is_same_v<S, Tile64>)
        BltRect64(info, dst, x, y, src);
    else
        BltRect(info, dst, x, y, src, 0, 0, src->Width(), src->Height());
}

// The mipmap level of a scale and what is left over at that level.
void LevelAndResidual(double s, int* level, double* residual) {
    // Above one half the full-size images serve and the residual is the scale itself, e.g. 0.7
    // gives level 0 with residual 0.7.
    if (s > 0.5) {
        *level = 0;
        *residual = s;
        return;
    }
    double p = 0.5;
    // With p = 0.5^i, level i takes scales in (p/2, p]. So 0.25 gives level 2 with residual 1, and
    // 0.3 gives level 1 with residual 0.6. Scales at or below 0.5^10 end at level −1 with residual
    // 1.
    for (int i = 1; i <= 9; ++i, p *= 0.5) {
        if (s > p * 0.5) {
            *level = i;
            *residual = s / p;
            return;
        }
    }
    *level = -1;
    *residual = 1.0;
}

// Which layers take part: all of them, or one target layer or folder.
struct CMipTarget {
    int index = -1;       // −1: the whole document
    bool folder = false;  // the target is a folder
    int folderId = -1;
};

// One drawing's state: the document, the destination, the scale with the level and raster switch
// derived from it, and the target. Walk drives the steps; Layer, Record and Blend handle each one.
struct CMipWalker {
    CMangaEngine& doc;
    CImage32* dest;
    double scale;
    int level;
    bool rasters;  // residual exactly 1: raster images are drawn
    CMipTarget target;

    // A masked step uses SubAlpha_I when MaskingType is 1, otherwise SubAlpha, with the layer's
    // own alpha rather than the folded-through opacity. A group base goes in with NormalDA.
    // Clipped and plain steps use the layer's clip or merge operation with the step's opacity.
    CBltInfo<TBpp32> Record(const CMangaLayer& l, TMergeType type, int opacity) const {
        switch (type) {
        case kMergeClipped: return CompositeRecord(l.ClipOp(), opacity, l.Color(), kSlot);
        case kMergeMasked:
            return CompositeRecord(l.MaskingType() == 1 ? TBltType::SubAlpha_I : TBltType::SubAlpha, l.Alpha(),
                                   kFillColor, kSlot);
        case kMergeGroupBase: return CompositeRecord(TBltType::NormalDA, opacity, l.Color(), kSlot);
        case kMergePlain: break;
        }
        return CompositeRecord(l.MergeOp(), opacity, l.Color(), kSlot);
    }

    template <class S>
    void Blend(const CLayerWalkStep& s, CBltInfo<TBpp32>& info, int x, int y, S* src) {
        // Plain steps land in the step's target (dest or a folder buffer); every other type lands
        // in the open clip buffer.
        Place(&info, s.type == kMergePlain ? s.target : s.clip, x, y, src);
    }

    void Layer(const CLayerWalkStep& s) {
        CMangaLayer& l = *s.layer;
        if (!s.visible) return;
        CBltInfo<TBpp32> info = Record(l, s.type, s.opacity);
        // The moving offset is rounded to a whole document pixel before it joins the layer offset.
        // Only the sum is scaled and floored, so at 0.25 an offset of 10 lands at 2.
        double ox = l.OfsX() + std::floor(l.MovingX() + 0.5), oy = l.OfsY() + std::floor(l.MovingY() + 0.5);
        if (l.kind == LayerTypeText) {
            ox += l.textOffsetX;
            oy += l.textOffsetY;
        }
        const int x = FloorSat(ox * scale), y = FloorSat(oy * scale);
        // Raster images are drawn only when the scale is exactly a mip level, i.e. a residual of
        // 1.
        if (rasters) {
            switch (l.kind) {
            case LayerType32Bpp:
            case LayerTypeText: Blend(s, info, x, y, l.Img32View(level)); break;
            case LayerType64Bpp: Blend(s, info, x, y, l.Img64View(level)); break;
            case LayerType8Bpp: Blend(s, info, x, y, LevelOf(l.mip8, level)); break;
            case LayerType1Bpp:
                // 1-bit layers draw from the full image at level 0 and from their coverage mip at
                // other levels. They fall back to the full image when that level is missing.
                if (level == 0) {
                    Blend(s, info, x, y, &l.image1);
                } else if (Tile8* coverage = LevelOf(l.mip1, level)) {
                    Blend(s, info, x, y, coverage);
                } else {
                    Blend(s, info, x, y, &l.image1);
                }
                break;
            default: break;
            }
        }
        // Vector objects are rendered fresh at any scale into a transparent image of the canvas
        // size times scale; if that image can't be allocated, the layer is left out.
        if (l.kind == LayerTypeVector) {
            CImage32 objects;
            if (objects.Resize(TruncSat(doc.width * scale), TruncSat(doc.height * scale))) {
                objects.Fill(TBpp32(0u));
                l.RenderObjects(&objects);
                Blend(s, info, x, y, &objects);
            }
        }
        // The overlay and the folder buffer go in at (0, 0), without the layer's offset.
        if (rasters && l.overlay.Exists()) Blend(s, info, 0, 0, LevelOf(l.overlay.overlayMipmap, level));
        // A folder's buffer is blended only once its first-folder flag is cleared. Walk clears it
        // when it first routes a layer into that buffer, so a folder nothing went into draws
        // nothing.
        if (l.IsFolder() && !l.FirstFolder(kSlot)) Blend(s, info, 0, 0, l.FolderBuffer(kSlot));
    }

    // Closes a clip group: the clip buffer goes onto the step's target with the group base's merge
    // operation at full opacity.
    void GroupEnd(const CLayerWalkStep& s, int base) const {
        CBltInfo<TBpp32> group = CompositeRecord(doc.layers.Item(base)->MergeOp(), 255, kFillColor, kSlot);
        Place(&group, s.target, 0, 0, s.clip);
    }

    // The walk of the compositor, narrowed to the target: the layers outside
    // it count as hidden, and whatever would land in a buffer outside the
    // target lands in dest, since the walk stops before such a buffer is
    // ever merged.
    void Walk() {
        // Buffers are resized to dest and emptied before first use; a failed resize leaves the
        // buffer as it was.
        const int w = dest->Width(), h = dest->Height();
        const auto clear = [w, h](CImage32* image) {
            if (image->Resize(w, h)) image->Fill(TBpp32(0));
        };
        const bool animated = doc.animation->enabled;
        // Resets the first-folder flags so each folder buffer is cleared on its first use in this
        // walk.
        doc.InitFirstFolder(kSlot);
        // The walk runs upward from index 0 and ends at the target, so layers above it never draw.
        const int last = target.index >= 0 ? target.index : doc.layers.Count() - 1;
        for (int i = 0; i <= last; ++i) {
            CLayerWalkStep s;
            s.index = i;
            s.layer = doc.layers.Item(i);
            CMangaLayer& l = *s.layer;
            const bool isTarget = i == target.index;
            const bool single = target.index >= 0 && !target.folder;
            int base = -1;
            s.clip = doc.ClipBuffer(i, &s.clipDirty, &base, kSlot);
            // A layer with no clip buffer that is neither a base nor the target is passed over.
            if (s.clip == nullptr && !l.Base() && !isTarget) continue;
            if (single && !isTarget) continue;  // hidden, merge type 0: nothing to draw

            s.visible = l.Visible();
            s.opacity = l.Alpha();
            // Folds enclosing folders' visibility and opacity into the step; f is the enclosing
            // folder's index, or −1 outside any folder.
            const int f = doc.FolderIndexThrough(i, &s.visible, &s.opacity, target.folder ? target.index : -1);
            if (animated && !doc.animation->LayerVisible(i)) s.visible = false;
            // The target shows even when hidden or off in the current animation frame. Under a
            // folder target, other non-folder layers outside it are hidden.
            if (isTarget) s.visible = true;
            if (target.folder && !isTarget && !l.IsFolder() && !doc.BelongFolder(i, target.folderId)) s.visible = false;
            s.target = dest;
            // Example: with folder target F, a layer in subfolder G of F writes G's buffer, while
            // a layer whose folder lies outside F writes dest.
            const bool inside = target.index < 0 || (target.folder && f != -1 &&
                                                     (f == target.index || doc.BelongFolder(f, target.folderId)));
            if (f != -1 && inside) {
                CMangaLayer* folder = doc.layers.Item(f);
                s.target = folder->FolderBuffer(kSlot);
                // The first layer routed into a folder buffer clears it and drops the flag, which
                // also tells Layer to blend that folder.
                if (folder->FirstFolder(kSlot)) {
                    clear(s.target);
                    folder->SetFirstFolder(false, kSlot);
                }
            }
            if (isTarget) {
                // Everything above is cut off: the target goes in plainly.
                s.type = kMergePlain;
                s.clip = nullptr;
                Layer(s);
                break;
            }
            // A base that opens a group empties its clip buffer first, so no earlier group's
            // pixels remain.
            const bool opens = l.Base() && doc.ClipBase(i);
            s.type = MergeTypeOf(l.Clipping(), l.Masking(), opens);
            if (opens) {
                clear(s.clip);
                l.SetFirstClip(false, kSlot);
            }
            // A clipped or masked step with no clip buffer has nothing to draw onto.
            if (s.type != kMergePlain && s.clip == nullptr) continue;
            Layer(s);
            // MergeClipping returns the group base's index when this layer closes a group, else
            // −1.
            const int closes = doc.MergeClipping(&l, i);
            if (closes != -1 && s.clip != nullptr) GroupEnd(s, closes);
        }
    }
};

// With the checkerboard on, dest starts transparent and bg is merged in at the end; otherwise dest
// starts as bg. Scale 0.25 draws rasters and vectors at level 2, while 0.3 (level 1, residual 0.6)
// draws only vector layers.
void Draw(CMangaView* view, CImage32* dest, double scale, TBpp32 bg, CMipTarget target) {
    CMangaEngine* doc = view != nullptr ? view->Core() : nullptr;
    if (doc == nullptr || dest == nullptr || dest->Width() <= 0 || dest->Height() <= 0) return;
    dest->Fill(doc->checkerBG ? TBpp32(0u) : bg);
    int level = 0;
    double residual = 1.0;
    LevelAndResidual(scale, &level, &residual);
    CMipWalker walker{*doc, dest, scale, level, residual == 1.0, target};
    walker.Walk();
    if (doc->checkerBG) dest->MergeColor(bg);
}

// Keeps the document's preview images and scale across a drawing that
// borrows them.
class PreviewCacheGuard {
public:
    // Stores the preview images and scale and notes the preview's size. The destructor resizes the
    // preview back first and restores the stored images after, so they are the last thing written.
    explicit PreviewCacheGuard(CMangaEngine* doc) : doc_(doc) {
        doc_->StorePreviewCache(preview_, scaled_, scale_);
        w_ = doc_->preview->Width();
        h_ = doc_->preview->Height();
    }
    ~PreviewCacheGuard() {
        doc_->ResizePreview(w_, h_);
        doc_->RestorePreviewCache(preview_, scaled_, scale_);
    }
    PreviewCacheGuard(const PreviewCacheGuard&) = delete;
    PreviewCacheGuard& operator=(const PreviewCacheGuard&) = delete;

private:
    CMangaEngine* doc_;
    CImage32 preview_, scaled_;
    double scale_ = 1.0;
    int w_ = 0, h_ = 0;
};

}  // namespace

double GetSuitableMipmapZoom(CMangaView* view, int w, int h) {
    CMangaEngine* doc = view != nullptr ? view->Core() : nullptr;
    // A collapsed or negative target would halve forever (or to 0, which
    // callers divide by).
    if (doc == nullptr || w <= 0 || h <= 0) return kNoMipmapZoom;
    // Halves until the canvas fits, then doubles once. A 4000 × 3000 canvas in 500 × 500 fits at
    // 0.125, so 0.25 comes back; a canvas that fits at 1 gives 1.
    double z = 1.0;
    while (!(w >= z * doc->width && h >= z * doc->height)) z *= 0.5;
    return std::min(1.0, 2.0 * z);
}

void DrawMipmap(CMangaView* view, CImage32* dest, double scale, TBpp32 bg) { Draw(view, dest, scale, bg, {}); }

void DrawMipmapLayer(CMangaView* view, CImage32* dest, int index, double scale, TBpp32 bg) {
    CMangaEngine* doc = view != nullptr ? view->Core() : nullptr;
    if (doc == nullptr || index < 0 || index >= doc->layers.Count()) return;
    CMangaLayer* layer = doc->layers.Item(index);
    // A folder target carries its id so that membership can be tested through BelongFolder.
    CMipTarget target{index, layer->IsFolder(), layer->id};
    // A clipping or masking layer is drawn on its own.
    const bool clipping = layer->Clipping(), masking = layer->Masking();
    layer->SetClipping(false);
    layer->SetMasking(false);
    Draw(view, dest, scale, bg, target);
    layer->SetClipping(clipping);
    layer->SetMasking(masking);
}

void DrawMipmapLayer(CMangaView* view, CImage32* dest, int index) {
    CMangaEngine* doc = view != nullptr ? view->Core() : nullptr;
    if (doc == nullptr || dest == nullptr || dest->Width() <= 0 || dest->Height() <= 0) return;
    const double z = GetSuitableMipmapZoom(view, dest->Width(), dest->Height());
    CImage32 drawn;
    // Drawn at least 1 × 1 at the suitable zoom, then area-averaged over all of dest, so dest's
    // shape need not match the canvas.
    if (!drawn.Resize(std::max(TruncSat(doc->width * z), 1), std::max(TruncSat(doc->height * z), 1))) return;
    DrawMipmapLayer(view, &drawn, index, z, kWhite);
    Stretch32(dest, &drawn, 0, 0, dest->Width(), dest->Height(), StretchAreaAverage, nullptr);
}

void DrawThumbnail(CMangaEngine* engine, CImage32* dest) {
    if (engine == nullptr || dest == nullptr || dest->Width() <= 0 || dest->Height() <= 0) return;
    // The guard keeps the engine's preview across the ResizePreview and the drawing into
    // previewScaled below.
    const PreviewCacheGuard keep(engine);
    CMangaView view(engine);
    // Checkerboard documents get white behind them; others get their background colour.
    const TBpp32 bg = engine->checkerBG ? kWhite : engine->bgColor;
    engine->ResizePreview(dest->Width(), dest->Height());
    // previewScale is the value ResizePreview left for dest's size; the picture drawn at it is
    // area-averaged into dest.
    DrawMipmap(&view, engine->previewScaled.get(), engine->previewScale, bg);
    Stretch32(dest, engine->previewScaled.get(), 0, 0, dest->Width(), dest->Height(), StretchAreaAverage, nullptr);
}

void GetViewCache(CMangaView* view, CImage32& dest, int w, int h, double* zoom) {
    CMangaEngine* doc = view != nullptr ? view->Core() : nullptr;
    if (doc == nullptr) return;
    double z = kNoMipmapZoom;
    // Largest power of two, at most 1, at which the canvas fits. A 1000 × 800 canvas in 300 × 300
    // halves to 0.25, giving 250 × 200. Without a positive w and h the scale stays kNoMipmapZoom.
    if (w > 0 && h > 0) {
        z = 1.0;
        while (doc->width * z > w || doc->height * z > h) z *= 0.5;
    }
    // The zoom is reported even when the size check below stops the drawing.
    if (zoom != nullptr) *zoom = z;
    const int sw = TruncSat(doc->width * z), sh = TruncSat(doc->height * z);
    if (sw < 2 || sh < 2) return;
    const PreviewCacheGuard keep(doc);
    CMangaView temporary(doc);
    doc->ResizePreview(sw, sh);
    if (!dest.Resize(sw, sh)) return;
    DrawMipmap(&temporary, &dest, z, doc->checkerBG ? TBpp32(0xFFF0F0F0u) : kWhite);
    if (view->info->UseMirror()) Mirror(&dest, nullptr, nullptr);
}

void DisplayLayerPreview(win::HWND wnd, CMangaView* view, int index, int position, int percent) {
    CMangaEngine* doc = view != nullptr ? view->Core() : nullptr;
    if (doc == nullptr) return;
    // The view image lock is held throughout, since the cache is copied from the shown image,
    // drawn on and pushed.
    const std::lock_guard<std::mutex> lock(view->ViewImageLock());
    CImageViewWin32* cache = view->ViewCache();
    const CImageViewWin32* shown = view->View();
    // The cache is refreshed from the shown view first, so an index out of range still leaves a
    // fresh copy, only not pushed.
    if (cache->Width() != shown->Width() || cache->Height() != shown->Height())
        cache->Resize(shown->Width(), shown->Height());
    cache->Blt(0, 0, shown);
    if (index < 0 || index >= doc->layers.Count()) return;
    const int p = std::clamp(percent, 10, 100);
    const int W = cache->Width(), H = cache->Height();
    NRECT box;
    FitRect(TruncSat(W * p / 100.0), TruncSat(H * p / 100.0), doc->width, doc->height, &box);
    const int bw = box.w, bh = box.h;
    if (bw <= 0 || bh <= 0) return;
    // Nine places in a 3 × 3 grid with a 10-pixel margin: 5 is column 2, row 1, so the box sits
    // against the right edge, centred vertically.
    const int at = std::clamp(position, 0, 8), column = at % 3, row = at / 3;
    const int x = column == 0 ? 10 : column == 1 ? W / 2 - bw / 2 : W - 10 - bw;
    const int y = row == 0 ? 10 : row == 1 ? H / 2 - bh / 2 : H - 10 - bh;
    CMangaLayer* layer = doc->layers.Item(index);
    CImage32 picture;
    if (!picture.Resize(bw, bh)) return;
    CBltInfo<TBpp32> normal;
    normal.type = TBltType::Normal;
    // Vector layers are rendered straight into the box over white at opacity 240. Others go
    // through DrawMipmapLayer, on white, and are blended at 240.
    if (layer->kind == LayerTypeVector) {
        picture.Fill(TBpp32(0u));
        layer->RenderObjects(&picture);
        cache->Fill(x, y, bw, bh, kWhite, 240);
        cache->Blt(&normal, x, y, &picture);
    } else {
        const bool animation = doc->animation->enabled;
        // Animation is switched off so the layer shows whatever the current frame, then switched
        // back.
        doc->animation->enabled = false;
        DrawMipmapLayer(view, &picture, index);
        doc->animation->enabled = animation;
        normal.opacity = 240;
        cache->Blt(&normal, x, y, &picture);
    }
    const TBpp32 black(0xFF000000u), red(0xFFFF0000u);
    // Outlines the box inset by inset pixels, drawing each side once without repeating corners; a
    // frame that collapses draws nothing.
    const auto frame = [&](int inset, TBpp32 c, int opacity) {
        const int x0 = x + inset, y0 = y + inset, x1 = x + bw - 1 - inset, y1 = y + bh - 1 - inset;
        if (x1 < x0 || y1 < y0) return;
        cache->DrawXLine(x0, x1, y0, c, static_cast<uint8_t>(opacity));
        if (y1 != y0) cache->DrawXLine(x0, x1, y1, c, static_cast<uint8_t>(opacity));
        if (y1 - y0 > 1) {
            cache->DrawYLine(x0, y0 + 1, y1 - 1, c, static_cast<uint8_t>(opacity));
            if (x1 != x0) cache->DrawYLine(x1, y0 + 1, y1 - 1, c, static_cast<uint8_t>(opacity));
        }
    };
    frame(0, black, 192);
    // The current layer also gets two faint red frames inside the black one.
    if (index == doc->layers.Current()) {
        frame(1, red, 96);
        frame(2, red, 96);
    }
    view->PushDisplay(wnd, cache);
}

}  // namespace neet
