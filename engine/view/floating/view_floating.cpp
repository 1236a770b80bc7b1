// Lifting the floating pixels out of a layer, putting them back, and the
// move part's offsets and end.
#include "engine/view/floating/view_floating.h"

#include <cmath>
#include <cstdlib>
#include <type_traits>

#include "engine/base/numeric.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/select.h"
#include "engine/image/blt.h"
#include "engine/image/fill.h"
#include "engine/image/rect_blt.h"
#include "engine/view/view.h"

namespace neet {

namespace {

// The depth a layer floats at: 64, 32 (text too), 8 or 1 bits; 0 for the
// kinds without a pixel store of their own (folders, vectors).
int FloatDepth(const CMangaLayer& l) {
    switch (l.kind) {
    case LayerType64Bpp: return 64;
    case LayerType32Bpp:
    case LayerTypeText: return 32;
    case LayerType8Bpp: return 8;
    case LayerType1Bpp: return 1;
    default: return 0;
    }
}

// Calls f(layer store, floating image, saved image, pyramid) for the depth.
template <class F>
void WithDepth(CMangaViewFloating& fl, CMangaLayer& l, int depth, F&& f) {
    switch (depth) {
    case 64: f(l.image64, fl.floating64, fl.saved64, fl.pyramid64); break;
    case 32: f(l.image32, fl.floating32, fl.saved32, fl.pyramid32); break;
    case 8: f(l.image8, fl.floating8, fl.saved8, fl.pyramid8); break;
    case 1: f(l.image1, fl.floating1, fl.saved1, fl.pyramid1); break;
    default: break;
    }
}

template <class Store>
constexpr bool kColour = std::is_same_v<Store, Tile64> || std::is_same_v<Store, Tile32>;

// Blends the canvas-sized mask into image at (x, y): the alpha erase of the
// colour depths, the coverage subtraction of 8 and 1 bits; inverted keeps
// what the mask covers instead of removing it.
template <class Store>
void BlendMask(Store& image, int x, int y, Tile8* mask, bool inverted) {
    CBltInfo<typename Store::PixelType> info;
    if constexpr (kColour<Store>)
        info.type = inverted ? TBltType::SubAlpha_I : TBltType::SubAlpha;
    else
        info.type = inverted ? TBltType::Sub_I : TBltType::Sub;
    BltRect(&info, &image, x, y, mask, 0, 0, mask->Width(), mask->Height());
}

// The rectangle (x, y, w, h) of image made fully transparent.
template <class Store>
void ClearRect(Store& image, const NRECT& r) {
    if (r.w <= 0 || r.h <= 0) return;
    CFillInfo<typename Store::PixelType> fill;
    fill.type = kFillCopy;
    fill.color = typename Store::PixelType{};
    image.Fill(&fill, r.x, r.y, r.w, r.h);
}

// dst becomes w × h holding src's pixels from (x, y) on: a copy onto the
// empty image that skips empty source rows.
template <class Store>
void CopyOut(Store& dst, Store& src, int x, int y, int w, int h) {
    dst.Resize(w, h);
    if (w <= 0 || h <= 0) return;
    CBltInfo<typename Store::PixelType> info;
    info.type = TBltType::Or;
    dst.Blt(&info, -x, -y, &src, 0, 0, src.Width(), src.Height());
}

// Sizes the pyramid's levels from its base and builds them all.
template <class Pyramid>
void BuildPyramid(Pyramid& p) {
    p.Resize();
    p.Update();
}

// The canvas rectangle inside the canvas-sized mask that holds its
// non-zero pixels.
NRECT MaskRect(const Tile8& mask) {
    NRECT r = mask.AllocatedRectDetail();
    const NRECT canvas(0, 0, mask.Width(), mask.Height());
    NRECT in;
    in.GetAnd(&r, &canvas);
    return in;
}

}  // namespace

CMangaViewFloating::CMangaViewFloating(CMangaView* owner) : view(owner), mesh(25) {
    pyramid64.SetBase(&floating64);
    pyramid32.SetBase(&floating32);
    pyramid8.SetBase(&floating8);
    pyramid1.SetBase(&floating1);
}

CMangaViewFloating::~CMangaViewFloating() = default;

void CMangaViewFloating::CreateFloating(CMangaLayer* layer, CMangaSelect* select, bool cutPixels, bool extend) {
    CMangaEngine* doc = view != nullptr ? view->Core() : nullptr;
    if (layer == nullptr || doc == nullptr) return;
    cut = cutPixels;
    offsetX = offsetY = 0.0;
    rotation = 0.0;
    zoomX = zoomY = 1.0;
    flip = false;
    kind = KindRotZoom;
    moveX = moveY = 0.0;

    // A mask counts when some pixel of it is selected, allocated or flat
    // (select all is flat 255 everywhere and floats the canvas through it);
    // only an empty mask floats the whole content.
    const bool masked = select != nullptr && select->HasPixels();
    Tile8* mask = masked ? &select->mask : nullptr;
    NRECT r;
    if (masked) {
        r = MaskRect(select->mask);
    } else if (layer->IsFolder()) {
        r = doc->FolderRect(true);
    } else {
        // The painted box of the store that floats; a text layer's is its
        // rendered text, not the box it was placed in.
        r = layer->IsText() ? layer->image32.AllocatedRectDetail() : layer->AllocatedRect();
        // Nothing painted stays the null rectangle, which no offset or
        // extension turns into a place.
        if (!r.IsNull()) r.Move(layer->OfsX(), layer->OfsY());
    }
    if (extend) r.Extend(1, 1);
    floatingRect = r;
    originX = r.x - layer->OfsX();
    originY = r.y - layer->OfsY();

    if (layer->IsFolder()) {
        Tile32 raster;
        if (doc->raster != nullptr) doc->raster->RasterizeFolderForTransform(&raster, layer);
        CopyOut(floating32, raster, originX, originY, r.w, r.h);
        if (masked && r.w > 0 && r.h > 0) BlendMask(floating32, -r.x, -r.y, mask, true);
        BuildPyramid(pyramid32);
        backupLayers.clear();
        const int index = doc->FindLayerIndexByID(layer->id);
        int first = 0, last = 0;
        if (!cut || !doc->FolderRange(index, &first, &last)) return;
        // The visible, unlocked raster members of every depth, as the
        // folder's rectangle counts them; a hidden or locked member is
        // neither lifted nor cut.
        for (int i = first; i < last; ++i) {
            CMangaLayer* m = doc->layers.Item(i);
            if (m == nullptr || !m->TypeBitmap()) continue;
            if (!doc->LayerVisible(i) || doc->LayerLocked(i)) continue;
            auto copy = std::make_unique<CMangaLayer>();
            copy->kind = m->kind;
            copy->id = m->id;
            const int depth = FloatDepth(*m);
            WithDepth(*this, *m, depth, [&](auto& store, auto&, auto&, auto&) {
                using Store = std::remove_reference_t<decltype(store)>;
                Store* kept = nullptr;
                if constexpr (std::is_same_v<Store, Tile32>) kept = &copy->image32;
                if constexpr (std::is_same_v<Store, Tile8>) kept = &copy->image8;
                if constexpr (std::is_same_v<Store, Tile1>) kept = &copy->image1;
                if constexpr (std::is_same_v<Store, Tile64>) kept = &copy->image64;
                kept->Copy(store);
                if (masked)
                    BlendMask(store, -m->OfsX(), -m->OfsY(), mask, false);
                else
                    store.Clear();
            });
            NRECT changed = r;
            changed.Move(-m->OfsX(), -m->OfsY());
            if (masked && !changed.IsNull())
                m->OnUpdate(changed);
            else
                m->OnUpdate();
            backupLayers.push_back(std::move(copy));
        }
        return;
    }

    WithDepth(*this, *layer, FloatDepth(*layer), [&](auto& store, auto& floating, auto& saved, auto& pyramid) {
        CopyOut(floating, store, originX, originY, r.w, r.h);
        saved.Copy(floating);
        if (masked && r.w > 0 && r.h > 0) BlendMask(floating, -r.x, -r.y, mask, true);
        BuildPyramid(pyramid);
        if (!cut || r.w <= 0 || r.h <= 0) return;
        if (masked)
            BlendMask(store, -layer->OfsX(), -layer->OfsY(), mask, false);
        else
            ClearRect(store, NRECT(originX, originY, r.w, r.h));
        layer->OnUpdate(originX, originY, r.w, r.h);
    });
}

void CMangaViewFloating::RestoreFloating(CMangaLayer* layer) {
    CMangaEngine* doc = view != nullptr ? view->Core() : nullptr;
    if (layer == nullptr) return;
    if (layer->IsFolder()) {
        if (doc == nullptr) return;
        for (const auto& b : backupLayers) {
            CMangaLayer* m = doc->FindLayerByID(b->id);
            if (m == nullptr || m->kind != b->kind) continue;
            WithDepth(*this, *m, FloatDepth(*m), [&](auto& store, auto&, auto&, auto&) {
                using Store = std::remove_reference_t<decltype(store)>;
                const Store* kept = nullptr;
                if constexpr (std::is_same_v<Store, Tile32>) kept = &b->image32;
                if constexpr (std::is_same_v<Store, Tile8>) kept = &b->image8;
                if constexpr (std::is_same_v<Store, Tile1>) kept = &b->image1;
                if constexpr (std::is_same_v<Store, Tile64>) kept = &b->image64;
                store.Copy(*kept);
            });
            m->OnUpdate();
        }
        return;
    }
    const int ox = floatingRect.x - layer->OfsX(), oy = floatingRect.y - layer->OfsY();
    WithDepth(*this, *layer, FloatDepth(*layer), [&](auto& store, auto&, auto& saved, auto&) {
        if (saved.Width() <= 0 || saved.Height() <= 0) return;
        CBltInfo<typename std::remove_reference_t<decltype(store)>::PixelType> info;
        info.type = TBltType::Copy;
        store.Blt(&info, ox, oy, &saved, 0, 0, saved.Width(), saved.Height());
        layer->OnUpdate(ox, oy, floatingRect.w, floatingRect.h);
    });
}

void CMangaViewFloating::ClearFloatingData() {
    floating64.Resize(0, 0);
    floating32.Resize(0, 0);
    floating8.Resize(0, 0);
    floating1.Resize(0, 0);
    saved64.Resize(0, 0);
    saved32.Resize(0, 0);
    saved8.Resize(0, 0);
    saved1.Resize(0, 0);
    pyramid64.Resize();
    pyramid32.Resize();
    pyramid8.Resize();
    pyramid1.Resize();
    backupLayers.clear();
    movePart = false;
    transformMode = false;
}

// --- the move part ---

void CMangaViewFloating::BeginMovePart(bool cutPixels, bool axisLockOn) {
    CMangaEngine* doc = view != nullptr ? view->Core() : nullptr;
    // Lifting again while pixels float would overwrite the untouched copy,
    // and the layer could never be put back.
    if (doc == nullptr || doc->ActiveLayer() == nullptr || movePart || transformMode) return;
    CreateFloating(doc->ActiveLayer(), doc->ActiveSelect(), cutPixels, false);
    movePart = true;
    axisLock = axisLockOn;
}

double CMangaViewFloating::MovePartOfsX(bool lock) const {
    return lock && std::fabs(moveY) > std::fabs(moveX) ? 0.0 : moveX;
}

double CMangaViewFloating::MovePartOfsY(bool lock) const {
    return lock && std::fabs(moveX) > std::fabs(moveY) ? 0.0 : moveY;
}

NRECT CMangaViewFloating::RangeMovePart(const CMangaLayer* layer, bool lock) const {
    NRECT r = floatingRect;
    if (layer != nullptr) r.Move(-layer->OfsX(), -layer->OfsY());
    const int mx = TruncSat(MovePartOfsX(lock)), my = TruncSat(MovePartOfsY(lock));
    if (cut) {
        r.x -= std::abs(mx);
        r.w += 2 * std::abs(mx);
        r.y -= std::abs(my);
        r.h += 2 * std::abs(my);
    } else {
        r.Move(mx, my);
    }
    r.x -= 2;
    r.y -= 2;
    r.w += 4;
    r.h += 4;
    return r;
}

void CMangaViewFloating::EndMovePart() {
    CMangaEngine* doc = view != nullptr ? view->Core() : nullptr;
    CMangaLayer* layer = doc != nullptr ? doc->ActiveLayer() : nullptr;
    if (layer != nullptr && !layer->IsFolder()) {
        const bool lock = doc->MoveShift();
        const int dx = FloorSat(MovePartOfsX(lock) + 0.5), dy = FloorSat(MovePartOfsY(lock) + 0.5);
        CMangaSelect* select = doc->ActiveSelect();
        const bool masked = select != nullptr && select->HasPixels();
        if (dx != 0 || dy != 0) {
            WithDepth(*this, *layer, FloatDepth(*layer), [&](auto& store, auto& floating, auto&, auto&) {
                using Store = std::remove_reference_t<decltype(store)>;
                if (cut) {
                    // The lifted pixels leave their old place as CreateFloating
                    // cut them: through the mask, or the whole rectangle.
                    if (masked)
                        BlendMask(store, -layer->OfsX(), -layer->OfsY(), &select->mask, false);
                    else
                        ClearRect(store, NRECT(originX, originY, floatingRect.w, floatingRect.h));
                }
                if (floating.Width() > 0 && floating.Height() > 0) {
                    CBltInfo<typename Store::PixelType> info;
                    info.type = kColour<Store> ? TBltType::NormalDA : TBltType::Or;
                    store.Blt(&info, originX + dx, originY + dy, &floating, 0, 0, floating.Width(), floating.Height());
                }
                layer->OnUpdate(RangeMovePart(layer, lock));
            });
        }
    }
    ClearFloatingData();
}

void CMangaViewFloating::CancelMovePart() {
    CMangaEngine* doc = view != nullptr ? view->Core() : nullptr;
    if (doc != nullptr) RestoreFloating(doc->ActiveLayer());
    ClearFloatingData();
}

// --- beginning a transform ---

bool CMangaViewFloating::StartTransform() {
    CMangaEngine* doc = view != nullptr ? view->Core() : nullptr;
    if (doc == nullptr || doc->ActiveLayer() == nullptr || movePart || transformMode) return false;
    CreateFloating(doc->ActiveLayer(), doc->ActiveSelect(), true, true);
    transformMode = true;
    return true;
}

void CMangaViewFloating::BeginTransform() { StartTransform(); }

void CMangaViewFloating::BeginTransformFree() {
    if (!StartTransform()) return;
    kind = KindFree;
    StoreTransformV();
}

void CMangaViewFloating::BeginTransformMesh() {
    if (!StartTransform()) return;
    kind = KindMesh;
    StoreTransformM();
}

}  // namespace neet
