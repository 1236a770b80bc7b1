// The free-transform apply: restore the layer, erase the lifted area, pick
// the reduced copy for shrinking, resample by kind, re-fit, notify, end.
#include "engine/commands/layer_transform.h"

#include <cmath>
#include <string>
#include <type_traits>

#include "engine/base/progress.h"
#include "engine/commands/manga_act.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/select.h"
#include "engine/document/undo.h"
#include "engine/image/blt.h"
#include "engine/image/fill.h"
#include "engine/image/image_tile.h"
#include "engine/image/mipmap.h"
#include "engine/image/rect_blt.h"
#include "engine/input/event.h"
#include "engine/view/floating/view_floating.h"
#include "engine/view/view.h"

namespace neet {

namespace {

const char* const kLabel = "Layer Transform";

// The callback the resamplers get: it passes every report on and never asks
// to stop, since a stopped resample would leave the tiles of unrun tasks
// erased and no way back but undo. Only the UI thread applies, one at a
// time, so one slot for the caller's callback is enough.
TCallbackFunc g_report = nullptr;
bool ReportOnly(CCallbackInfo info) {
    if (g_report != nullptr) g_report(info);
    return true;
}

template <class Store>
constexpr bool kColour = std::is_same_v<Store, Tile64> || std::is_same_v<Store, Tile32>;

// Each pixel of image loses as much as the canvas-sized mask at (x, y)
// selects (inverted: keeps only that).
template <class Store>
void BlendMask(Store& image, int x, int y, Tile8* mask, bool inverted) {
    CBltInfo<typename Store::PixelType> info;
    if constexpr (kColour<Store>)
        info.type = inverted ? TBltType::SubAlpha_I : TBltType::SubAlpha;
    else
        info.type = inverted ? TBltType::Sub_I : TBltType::Sub;
    BltRect(&info, &image, x, y, mask, 0, 0, mask->Width(), mask->Height());
}

template <class Store>
void ClearRect(Store& image, int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return;
    CFillInfo<typename Store::PixelType> fill;
    fill.type = kFillCopy;
    fill.color = typename Store::PixelType{};
    image.Fill(&fill, x, y, w, h);
}

// The geometry the resampling reads, taken before the layer is touched.
struct CApply {
    CMangaViewFloating* fl = nullptr;
    CTexmapInfo info;
    int x0 = 0, y0 = 0, w = 0, h = 0;
    double ofsX = 0, ofsY = 0, rot = 0, zoomX = 1, zoomY = 1;
    bool flip = false;
};

// The mean zoom the level is chosen by.
double MeanZoom(const CApply& a) {
    if (a.fl->TypeRotZoom()) return (a.zoomX + a.zoomY) / 2;
    if (a.fl->TypeFree()) return a.fl->FreeZoom();
    return a.fl->MeshZoom();
}

template <class Store>
bool Resample(CApply& a, CTexmapInfo& info, Store* dst, Store* src, double cx, double cy, double zx, double zy) {
    if constexpr (std::is_same_v<Store, Tile64>) {
        if (a.fl->TypeRotZoom())
            return CMangaAct::RotZoom64(info, dst, src, cx, cy, a.rot, zx, zy, a.flip, &ReportOnly);
        if (a.fl->TypeFree()) return CMangaAct::FreeTransform64(info, dst, src, a.fl, &ReportOnly);
        return CMangaAct::Mesh64(info, dst, src, a.fl, 40, &ReportOnly);
    } else if constexpr (std::is_same_v<Store, Tile32>) {
        if (a.fl->TypeRotZoom())
            return CMangaAct::RotZoom32(info, dst, src, cx, cy, a.rot, zx, zy, a.flip, &ReportOnly);
        if (a.fl->TypeFree()) return CMangaAct::FreeTransform32(info, dst, src, a.fl, &ReportOnly);
        return CMangaAct::Mesh32(info, dst, src, a.fl, 40, &ReportOnly);
    } else if constexpr (std::is_same_v<Store, Tile8>) {
        if (a.fl->TypeRotZoom()) return CMangaAct::RotZoom8(info, dst, src, cx, cy, a.rot, zx, zy, a.flip, &ReportOnly);
        if (a.fl->TypeFree()) return CMangaAct::FreeTransform8(info, dst, src, a.fl, &ReportOnly);
        return CMangaAct::Mesh8(info, dst, src, a.fl, 40, &ReportOnly);
    } else {
        if (a.fl->TypeRotZoom()) return CMangaAct::RotZoom1(info, dst, src, cx, cy, a.rot, zx, zy, a.flip, &ReportOnly);
        if (a.fl->TypeFree()) return CMangaAct::FreeTransform1(info, dst, src, a.fl, &ReportOnly);
        return CMangaAct::Mesh1(info, dst, src, a.fl, 40, &ReportOnly);
    }
}

// Resamples from the level the mean zoom picks (the source itself for 1 bit,
// for a missing level, and for the mesh, whose zoom is 1); rotate-zoom
// factors grow by 2^k with the level.
template <class Store, class Pyramid>
void ResampleLevel(CApply& a, CTexmapInfo& info, Store* dst, Store* base, Pyramid* pyramid, double cx, double cy) {
    Store* src = base;
    double zx = a.zoomX, zy = a.zoomY;
    if constexpr (!std::is_same_v<Store, Tile1>) {
        const int k = TransformLevel(MeanZoom(a));
        Store* level = k > 0 && pyramid != nullptr ? pyramid->Level(k) : nullptr;
        if (level != nullptr && level->Width() > 0 && level->Height() > 0) {
            src = level;
            zx *= std::ldexp(1.0, k);
            zy *= std::ldexp(1.0, k);
        }
    }
    Resample(a, info, dst, src, cx, cy, zx, zy);
}

// Calls f(store, floating image, pyramid) for a raster layer's depth.
template <class F>
void WithRaster(CMangaLayer& l, CMangaViewFloating& fl, F&& f) {
    if (l.Is64Bpp())
        f(l.image64, fl.floating64, &fl.pyramid64);
    else if (l.Is32Bpp())
        f(l.image32, fl.floating32, &fl.pyramid32);
    else if (l.Is8Bpp())
        f(l.image8, fl.floating8, &fl.pyramid8);
    else if (l.Is1Bpp())
        f(l.image1, fl.floating1, static_cast<CMipmapTile<CImage8, CImage1>*>(nullptr));
}

template <class Store>
Store& StoreOf(CMangaLayer& l) {
    if constexpr (std::is_same_v<Store, Tile64>) return l.image64;
    if constexpr (std::is_same_v<Store, Tile32>) return l.image32;
    if constexpr (std::is_same_v<Store, Tile8>) return l.image8;
    if constexpr (std::is_same_v<Store, Tile1>) return l.image1;
}

template <class Store>
struct CPyramidOf;
template <>
struct CPyramidOf<Tile64> {
    using type = CMipmapTile<CImage64, CImage64>;
};
template <>
struct CPyramidOf<Tile32> {
    using type = CMipmapTile<CImage32, CImage32>;
};
template <>
struct CPyramidOf<Tile8> {
    using type = CMipmapTile<CImage8, CImage8>;
};

// One member of a transformed folder: its source rectangle taken from the
// lifted copy into a working image, the member erased, the result drawn.
template <class Store>
void ApplyMember(CApply& a, CMangaLayer& m, CMangaLayer& copy, Tile8* mask) {
    const int lx = m.OfsX(), ly = m.OfsY();
    Store& store = StoreOf<Store>(m);
    Store work;
    work.Resize(a.w, a.h);
    if (a.w > 0 && a.h > 0) {
        Store& kept = StoreOf<Store>(copy);
        CBltInfo<typename Store::PixelType> copyInfo;
        copyInfo.type = TBltType::Copy;
        work.Blt(&copyInfo, lx - a.x0, ly - a.y0, &kept, 0, 0, kept.Width(), kept.Height());
    }
    if (mask != nullptr) {
        BlendMask(store, -lx, -ly, mask, false);
        BlendMask(work, -a.x0, -a.y0, mask, true);
    } else {
        store.Clear();
    }
    const double cx = a.ofsX + a.x0 + a.w / 2.0 - lx, cy = a.ofsY + a.y0 + a.h / 2.0 - ly;
    CTexmapInfo info = a.info;
    if constexpr (std::is_same_v<Store, Tile1>) {
        Resample(a, info, &store, &work, cx, cy, a.zoomX, a.zoomY);
    } else {
        typename CPyramidOf<Store>::type pyramid;
        pyramid.SetBase(&work);
        pyramid.Resize();
        pyramid.Update();
        ResampleLevel(a, info, &store, &work, &pyramid, cx, cy);
        pyramid.FreeMipmap();
    }
}

// Without its undo record the apply would be a change that cannot be taken
// back, and re-fitting a layer when memory is short can lose it whole: the
// layer stays as RestoreFloating left it (its state from before the
// transform) and the transform ends as a cancel would end it.
uint32_t Unrecorded(CMangaEvent* e, CMangaViewFloating* fl) {
    g_report = nullptr;
    fl->EndTransform();
    CMangaAct::LayerEdit(e->View(), CMangaAct::ActiveLayer(e->Core()));
    return 0;
}

}  // namespace

int TransformLevel(double m) {
    if (!(m > std::ldexp(1.0, -10))) return 0;
    int k = 0;
    while (k < 9 && m <= std::ldexp(1.0, -(k + 1))) ++k;
    return k;
}

uint32_t EventLayerTransform(CMangaEvent* e, int filter, TCallbackFunc callback) {
    CMangaView* view = e != nullptr ? e->View() : nullptr;
    CMangaEngine* doc = e != nullptr ? e->Core() : nullptr;
    CMangaViewFloating* fl = view != nullptr ? view->floating : nullptr;
    if (doc == nullptr || fl == nullptr || !fl->TransformMode()) return 0;
    CMangaLayer* layer = CMangaAct::ActiveLayer(doc);
    const int index = doc->layers.Current();
    if (layer == nullptr || !doc->LayerVisible(index) || doc->LayerLocked(index)) return 0;

    CApply a;
    a.fl = fl;
    a.info.color = TBpp32(0xFF000000u);
    a.info.sampling = filter;
    a.info.wrap = false;
    a.info.opacity = 255;
    a.x0 = fl->floatingRect.x;
    a.y0 = fl->floatingRect.y;
    a.w = fl->floatingRect.w;
    a.h = fl->floatingRect.h;
    a.ofsX = fl->TransformOfsX_Align();
    a.ofsY = fl->TransformOfsY_Align();
    a.rot = fl->TransformRot();
    a.flip = fl->TransformFlip();
    a.zoomX = fl->TransformZoomX();
    a.zoomY = fl->TransformZoomY();
    // The lift used the same rule, so erasing here removes what it lifted.
    CMangaSelect* select = CMangaAct::SelectInUse(doc);
    Tile8* mask = select != nullptr ? &select->mask : nullptr;
    const int lx = layer->OfsX(), ly = layer->OfsY();

    fl->RestoreFloating(layer);
    if (!fl->TransformEnabled()) {
        fl->EndTransform();
        return 0;
    }
    DisableCancelProgress();
    g_report = callback;

    if (layer->TypeBitmap()) {
        fl->MoveOffset(-lx, -ly);
        const double cx = a.ofsX + a.x0 + a.w / 2.0 - lx, cy = a.ofsY + a.y0 + a.h / 2.0 - ly;
        e->Undo()->PushUndoLayer(layer, CMangaAct::UndoLayerIndex(doc), kLabel);
        if (e->Undo()->LastPushFailed()) return Unrecorded(e, fl);
        WithRaster(*layer, *fl, [&](auto& store, auto& floating, auto* pyramid) {
            using Store = std::remove_reference_t<decltype(store)>;
            if (mask != nullptr)
                BlendMask(store, -lx, -ly, mask, false);
            else
                ClearRect(store, a.x0 - lx, a.y0 - ly, a.w, a.h);
            CTexmapInfo info = a.info;
            if constexpr (std::is_same_v<Store, Tile1>) {
                info.sampling = 0;
                Resample(a, info, &store, &floating, cx, cy, a.zoomX, a.zoomY);
            } else {
                ResampleLevel(a, info, &store, &floating, pyramid, cx, cy);
            }
        });
        layer->Move(0, 0);
    } else if (layer->IsFolder()) {
        int first = 0, last = 0;
        if (doc->FolderRange(index, &first, &last)) {
            e->Undo()->PushUndoLayerRange(*doc, first, last, kLabel);
            if (e->Undo()->LastPushFailed()) return Unrecorded(e, fl);
            for (int i = first; i <= last; ++i) {
                CCallbackInfo::SetPhase(i - first, last - first);
                CMangaLayer* m = doc->layers.Item(i);
                if (m == nullptr || !m->TypeBitmap() || !doc->LayerVisible(i) || doc->LayerLocked(i)) continue;
                // The member's lifted copy, found by its id as restoring does.
                CMangaLayer* copy = nullptr;
                for (const auto& b : fl->backupLayers)
                    if (b->id == m->id && b->kind == m->kind) copy = b.get();
                if (copy == nullptr) continue;
                const int mx = m->OfsX(), my = m->OfsY();
                fl->MoveOffset(-mx, -my);
                if (m->Is64Bpp())
                    ApplyMember<Tile64>(a, *m, *copy, mask);
                else if (m->Is32Bpp())
                    ApplyMember<Tile32>(a, *m, *copy, mask);
                else if (m->Is8Bpp())
                    ApplyMember<Tile8>(a, *m, *copy, mask);
                else
                    ApplyMember<Tile1>(a, *m, *copy, mask);
                m->Move(0, 0);
                m->OnUpdate();
                fl->MoveOffset(mx, my);
            }
        }
        CCallbackInfo::InitPhase();
    }
    g_report = nullptr;
    CMangaAct::LayerEdit(view, layer);
    fl->EndTransform();
    return 0x123;
}

}  // namespace neet
