// The move-part and transform previews of the view's layer drawing, and the
// texture vertices of the free and mesh previews.
#include "engine/view/floating/floating_preview.h"

#include <algorithm>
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

// The part of an image of like's size that a preview may write: box grown
// to whole pixels and clipped, or all of it when the records cannot skip a
// transparent source pixel (then every pixel of the scratch takes part).
NRECT ScratchBox(const CFloatingDrawStep& s, const CImage32* like, const FRECT* box) {
    const NRECT all(0, 0, like->Width(), like->Height());
    if (box == nullptr || !SkipableOp(s.merge.type) || !SkipableOp(s.typed.type)) return all;
    if (box->IsNull()) return NRECT();
    const int x0 = FloorSat(box->x) - 1, y0 = FloorSat(box->y) - 1;
    const NRECT grown(x0, y0, CeilSat(box->x + box->w) + 2 - x0, CeilSat(box->y + box->h) + 2 - y0);
    NRECT r;
    r.GetAnd(&grown, &all);
    return r;
}

// The step's scratch image at like's size, transparent inside r. The
// scratch is the worker's own and kept between drawings, so only the part
// a preview writes is cleared, and nothing is allocated per frame.
bool Scratch(const CFloatingDrawStep& s, const CImage32* like, const NRECT& r) {
    if (s.scratch == nullptr || like == nullptr || r.w <= 0 || r.h <= 0) return false;
    if (!s.scratch->Resize(like->Width(), like->Height())) return false;
    s.scratch->Fill(r.x, r.y, r.w, r.h, TBpp32(0));
    return true;
}

// The part r of the scratch into its place: plain into the target with the
// layer's record, else into the group's clip buffer with the record of its
// merge type.
void Merge(const CFloatingDrawStep& s, const NRECT& r) {
    CImage32* into = s.type == 0 ? s.target : s.clip;
    CBltInfo<TBpp32> info = s.type == 0 ? s.merge : s.typed;
    if (into != nullptr) BltRect(&info, into, r.x, r.y, s.scratch, r.x, r.y, r.w, r.h);
    if (s.type != 0) WholeGroup(s);
}

// The box of a corner list's destination positions.
void AddBox(FRECT& box, const CTexmapVertex& v) {
    for (int i = 0; i < v.Num(); ++i) box.Add(v.Vertex(i)->x, v.Vertex(i)->y);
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
        const FRECT placed(x, y, image->Width(), image->Height());
        const NRECT r = ScratchBox(s, s.target, &placed);
        if (!Scratch(s, s.target, r)) return;
        Put(s.merge, s.scratch, x, y, image);
        Merge(s, r);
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
    CImage32* like = s.type == 0 ? s.target : s.clip;
    if (like == nullptr) return;
    WithFloatingImage(fl, s.kind, s.level, [&](auto* image) {
        using S = std::remove_pointer_t<decltype(image)>;
        const int w = image->Width(), h = image->Height();
        if (w <= 0 || h <= 0) return;
        // The destination corners first: their box is all the scratch the
        // mapping writes (a four-corner grid stays inside its corners, a
        // mesh inside its exported cells).
        CTexmapVertex corners;
        std::vector<CTexmapVertex> cells;
        FRECT box;
        switch (fl.kind) {
        case CMangaViewFloating::KindRotZoom: {
            CRotZoomTransform<CImage32, S> rz;
            rz.ofsX = cx;
            rz.ofsY = cy;
            rz.rot = fl.TransformRot();
            rz.zoomX = fl.TransformZoomX();
            rz.zoomY = fl.TransformZoomY();
            rz.flip = fl.TransformFlip();
            rz.Export(0, 0, w, h, corners);
            AddBox(box, corners);
            break;
        }
        case CMangaViewFloating::KindFree:
            CMangaViewDraw::GetFreeVertex(corners, &fl, w, h, s.scale, s.rect, s.yOffset);
            AddBox(box, corners);
            break;
        case CMangaViewFloating::KindMesh: {
            std::vector<std::vector<TTexmapVertex>> grid;
            CMangaViewDraw::GetMeshVertex(grid, &fl, w, h, s.scale, s.rect, s.yOffset);
            CFreeTransformMesh<CImage32, S> warp;
            warp.div = 8;
            warp.Export(grid, cells);
            for (const CTexmapVertex& c : cells) AddBox(box, c);
            break;
        }
        default: return;
        }
        const NRECT r = ScratchBox(s, like, &box);
        if (!Scratch(s, like, r)) return;
        if (fl.kind == CMangaViewFloating::KindFree) {
            CFreeTransformAuto<CImage32, S> free;
            free.bilinear.div = 10;
            free.persp.depth = 3;
            free.perspective = fl.perspective;
            free.Blt(&tex, s.scratch, image, corners);
        } else if (fl.kind == CMangaViewFloating::KindMesh) {
            for (CTexmapVertex& cell : cells) TexmapOld<CImage32, S>(&tex, s.scratch, image, nullptr, &cell);
        } else {
            TexmapOld<CImage32, S>(&tex, s.scratch, image, nullptr, &corners);
        }
        Merge(s, r);
    });
}

void CMangaViewDraw::GetFreeVertex(CTexmapVertex& out, const CMangaViewFloating* fl, int width, int height,
                                   double scale, const NRECT& rect, int yOffset) {
    out.Clear();
    if (fl == nullptr) return;
    for (int i = 0; i < 4; ++i) {
        double x = 0, y = 0, u = 0, v = 0;
        CMangaView::ImageToView(fl->FreeV(i).x, fl->FreeV(i).y, scale, rect, &x, &y);
        FreeVertexSource(i, fl->TransformFlip(), width, height, &u, &v);
        out.Add(x, y + yOffset, u, v);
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
            const CVector2<double> p = MeshPointAt(*fl, j, i);
            double x = 0, y = 0, u = 0, v = 0;
            CMangaView::ImageToView(p.x, p.y, scale, rect, &x, &y);
            MeshVertexSource(j, i, columns, rows, width, height, &u, &v);
            out[i].push_back({x, y + yOffset, u, v});
        }
    }
}

void FreeVertexSource(int corner, bool flip, int w, int h, double* u, double* v) {
    const double W = w, H = h;
    const double us[4] = {0, W, W, 0}, vs[4] = {0, 0, H, H};
    const double mirrored[4] = {W, 0, 0, W};
    corner &= 3;
    *u = flip ? mirrored[corner] : us[corner];
    *v = vs[corner];
}

void MeshVertexSource(int column, int row, int columns, int rows, int w, int h, double* u, double* v) {
    *u = columns < 2 ? 0 : column * (static_cast<double>(w) / (columns - 1));
    *v = rows < 2 ? 0 : (static_cast<double>(h) / (rows - 1)) * row;
}

CVector2<double> MeshPointAt(const CMangaViewFloating& floating, int column, int row) {
    // Read in place: Mesh hands out writable vertices, and the bands only read.
    if (column < 0 || row < 0 || column >= floating.meshColumns) return CVector2<double>();
    const size_t at = static_cast<size_t>(row) * floating.meshColumns + column;
    return at < floating.mesh.size() ? floating.mesh[at] : CVector2<double>();
}

}  // namespace neet
