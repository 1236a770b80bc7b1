// The move-part and transform previews of the view's layer drawing, and the
// texture vertices of the free and mesh previews.
#include "engine/view/floating/floating_preview.h"

#include <cmath>
#include <type_traits>
#include <vector>

#include "engine/base/numeric.h"
#include "engine/document/compositor_source.h"
#include "engine/document/layer.h"
#include "engine/image/free_transform.h"
#include "engine/image/image_tile.h"
#include "engine/image/rect_blt.h"
#include "engine/image/texmap.h"
#include "engine/view/floating/view_floating.h"
#include "engine/view/view.h"
#include "engine/view/view_draw.h"

namespace neet {

namespace {

template <class Chain>
auto LevelOf(const Chain& chain, int level) {
    return level >= 0 && level <= Chain::kLevels ? chain.Level(level) : nullptr;
}

// Calls f(image) with the floating image the kind shows at the level: the
// 64-bit one for 64-bit layers, the 32-bit one for 32-bit, text and folder
// layers, the 8-bit one for 8-bit layers, and for the 1-bit kind the 1-bit
// image at level 0 and its 8-bit coverage below (the 1-bit image when that
// level is missing). Nothing when the image at the level is missing.
template <class F>
void WithFloatingImage(const CMangaViewFloating& fl, int kind, int level, F&& f) {
    // The pyramids hand out their levels through const members only as
    // pointers; the images they point at are read, never written.
    auto& m = const_cast<CMangaViewFloating&>(fl);
    switch (kind) {
    case LayerType64Bpp:
        if (Tile64* t = LevelOf(m.pyramid64, level)) f(t);
        break;
    case LayerType32Bpp:
    case LayerTypeText:
    case LayerTypeFolder:
        if (Tile32* t = LevelOf(m.pyramid32, level)) f(t);
        break;
    case LayerType8Bpp:
        if (Tile8* t = LevelOf(m.pyramid8, level)) f(t);
        break;
    case LayerType1Bpp:
        if (level == 0) {
            f(&m.floating1);
        } else if (level > 0) {
            if (Tile8* t = LevelOf(m.pyramid1, level))
                f(t);
            else
                f(&m.floating1);
        }
        break;
    default: break;
    }
}

// Blends src at (x, y) into dst.
template <class S>
void Put(CBltInfo<TBpp32> info, CImage32* dst, int x, int y, S* src) {
    if (dst == nullptr || src == nullptr || src->Width() <= 0 || src->Height() <= 0) return;
    if constexpr (std::is_same_v<S, Tile64>)
        BltRect64(&info, dst, x, y, src);
    else
        BltRect(&info, dst, x, y, src, 0, 0, src->Width(), src->Height());
}

void WholeGroup(const CFloatingDrawStep& s) {
    if (s.type == 3 && s.clipDirty != nullptr && s.clip != nullptr)
        s.clipDirty->Set(0, 0, s.clip->Width(), s.clip->Height());
}

// A transparent image of the target's size.
bool Scratch(CImage32& scratch, const CImage32* like) {
    if (like == nullptr || !scratch.Resize(like->Width(), like->Height())) return false;
    scratch.Fill(TBpp32(0));
    return true;
}

// The temporary image of a preview into its place: plain into the target
// with the layer's record, else into the group's clip buffer with the
// record of its merge type.
void Merge(const CFloatingDrawStep& s, CImage32& scratch) {
    if (s.type == 0) {
        Put(s.merge, s.target, 0, 0, &scratch);
        return;
    }
    Put(s.typed, s.clip, 0, 0, &scratch);
    WholeGroup(s);
}

}  // namespace

void DrawMovePartPreview(const CMangaViewFloating& fl, const CFloatingDrawStep& s) {
    const CMangaLayer& l = *s.layer;
    // Truncated toward zero, not floored: below zoom 1 a part left of or
    // above the drawn rectangle may sit one mip pixel off the layer's rule.
    const double mx = std::floor(fl.MovePartOfsX(s.moveShift) + 0.5);
    const double my = std::floor(fl.MovePartOfsY(s.moveShift) + 0.5);
    const int x = TruncSat((l.OfsX() + (fl.originX - s.rect.x) + mx) * s.scale);
    const int y = TruncSat((l.OfsY() + (fl.originY - s.rect.y) + my) * s.scale) + s.yOffset;
    WithFloatingImage(fl, s.kind, s.level, [&](auto* image) {
        if (s.type == 0) {
            Put(s.merge, s.target, x, y, image);
            return;
        }
        CImage32 scratch;
        if (!Scratch(scratch, s.target)) return;
        Put(s.merge, &scratch, x, y, image);
        Merge(s, scratch);
    });
}

void DrawTransformPreview(const CMangaViewFloating& fl, const CFloatingDrawStep& s) {
    const NRECT& f = fl.floatingRect;
    const double cx = (f.x + f.w * 0.5 + fl.TransformOfsX_Align() - s.rect.x) * s.scale;
    const double cy = (f.y + f.h * 0.5 + fl.TransformOfsY_Align() - s.rect.y) * s.scale + s.yOffset;
    CTexmapInfo tex;
    tex.color = s.layer->Color();
    tex.sampling = s.sampling;
    tex.wrap = false;
    tex.opacity = 255;
    CImage32 scratch;
    if (!Scratch(scratch, s.type == 0 ? s.target : s.clip)) return;
    WithFloatingImage(fl, s.kind, s.level, [&](auto* image) {
        using S = std::remove_pointer_t<decltype(image)>;
        const int w = image->Width(), h = image->Height();
        if (w <= 0 || h <= 0) return;
        switch (fl.kind) {
        case CMangaViewFloating::KindRotZoom: {
            CRotZoomTransform<CImage32, S> rz;
            rz.ofsX = cx;
            rz.ofsY = cy;
            rz.rot = fl.TransformRot();
            rz.zoomX = fl.TransformZoomX();
            rz.zoomY = fl.TransformZoomY();
            rz.flip = fl.TransformFlip();
            CTexmapVertex corners;
            rz.Export(0, 0, w, h, corners);
            TexmapOld<CImage32, S>(&tex, &scratch, image, nullptr, &corners);
            break;
        }
        case CMangaViewFloating::KindFree: {
            CTexmapVertex corners;
            CMangaViewDraw::GetFreeVertex(corners, &fl, w, h, s.scale, s.rect, s.yOffset);
            CFreeTransformAuto<CImage32, S> free;
            free.bilinear.div = 10;
            free.persp.depth = 3;
            free.perspective = fl.perspective;
            free.Blt(&tex, &scratch, image, corners);
            break;
        }
        case CMangaViewFloating::KindMesh: {
            std::vector<std::vector<TTexmapVertex>> grid;
            CMangaViewDraw::GetMeshVertex(grid, &fl, w, h, s.scale, s.rect, s.yOffset);
            CFreeTransformMesh<CImage32, S> warp;
            warp.div = 8;
            std::vector<CTexmapVertex> cells;
            warp.Export(grid, cells);
            for (CTexmapVertex& cell : cells) TexmapOld<CImage32, S>(&tex, &scratch, image, nullptr, &cell);
            break;
        }
        default: break;
        }
    });
    Merge(s, scratch);
}

void CMangaViewDraw::GetFreeVertex(CTexmapVertex& out, const CMangaViewFloating* fl, int width, int height,
                                   double scale, const NRECT& rect, int yOffset) {
    out.Clear();
    if (fl == nullptr) return;
    const double w = width, h = height;
    const double u[4] = {0, w, w, 0}, v[4] = {0, 0, h, h};
    const double uf[4] = {w, 0, 0, w};
    for (int i = 0; i < 4; ++i) {
        double x = 0, y = 0;
        CMangaView::ImageToView(fl->FreeV(i).x, fl->FreeV(i).y, scale, rect, &x, &y);
        out.Add(x, y + yOffset, fl->TransformFlip() ? uf[i] : u[i], v[i]);
    }
}

void CMangaViewDraw::GetMeshVertex(std::vector<std::vector<TTexmapVertex>>& out, const CMangaViewFloating* fl,
                                   int width, int height, double scale, const NRECT& rect, int yOffset) {
    out.clear();
    if (fl == nullptr) return;
    const int columns = fl->meshColumns, rows = fl->meshRows;
    if (columns < 2 || rows < 2) return;
    out.resize(rows);
    for (int i = 0; i < rows; ++i) {
        out[i].reserve(columns);
        for (int j = 0; j < columns; ++j) {
            // Read in place: Mesh hands out writable vertices, and the bands
            // only read.
            const size_t at = static_cast<size_t>(i) * columns + j;
            const CVector2<double> p = at < fl->mesh.size() ? fl->mesh[at] : CVector2<double>();
            double x = 0, y = 0;
            CMangaView::ImageToView(p.x, p.y, scale, rect, &x, &y);
            out[i].push_back({x, y + yOffset, j * (static_cast<double>(width) / (columns - 1)),
                              (static_cast<double>(height) / (rows - 1)) * i});
        }
    }
}

}  // namespace neet
