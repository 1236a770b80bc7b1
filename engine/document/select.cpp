/*
 * Keeps a selection's mask, reduced levels, thumbnail, outline and type consistent through
 * copying, scaling, cropping and edits. The constructor binds the levels to the mask. Every path
 * that replaces the mask ends in AfterResize, which sizes and rebuilds the levels and then
 * recomputes the outline. The rectangle updates rebuild only the levels under the changed tiles.
 * The whole-mask updates clear or flatten the levels and the thumbnail directly instead of
 * rebuilding them from pixels. Size and HasPixels walk the tiles and judge a tile without storage
 * by its flat colour.
 */
#include "engine/document/select.h"

#include "engine/image/blt.h"
#include "engine/image/resample.h"

namespace neet {

namespace {

// Side of the box that the thumbnail is fitted into, in pixels.
constexpr int kThumbBox = 50;

}  // namespace

CMangaSelect::CMangaSelect() {
    mipmap.SetBase(&mask);
    mipmap.Resize();
}

void CMangaSelect::ResizeThumb() {
    NRECT r;
    // The fitted size keeps the aspect; for example, a 4000 × 2000 mask gives a 50 × 25 thumbnail.
    FitRect(kThumbBox, kThumbBox, mask.Width(), mask.Height(), &r);
    thumb.Resize(r.w, r.h);
    thumb.Fill(TBpp8(0));  // never leave a new thumbnail's memory unread-but-shown
}

void CMangaSelect::ClearThumb() { thumb.Fill(TBpp8(0)); }

void CMangaSelect::Copy(const CMangaSelect* other) {
    if (other == nullptr || other == this) return;
    core = other->core;
    mask.Copy(other->mask);
    mipmap.Copy(other->mipmap);
    thumb.Copy(&other->thumb);
    ants = other->ants;
    type = other->type;
}

void CMangaSelect::Clear() {
    mask.Clear();
    mipmap.Clear();
    // The outline is reset to an empty object here, not recomputed from the mask.
    ants = CAnts();
    type = SelectTypeNone;
}

bool CMangaSelect::AfterResize() {
    mipmap.Resize();
    mipmap.Update();
    mipmap.Optimize(0, 0, mask.Width(), mask.Height());
    // A fresh outline object is used, so nothing from the previous mask shape carries into the
    // region computed next.
    ants = CAnts();
    ants.GetRegion(&mask);
    return true;
}

// Both resizes work from AllocatedRect, which counts tiles flat in a non-zero
// value: a select-all mask holds no pixel tile at all and must survive.
bool CMangaSelect::Resample(int w, int h, bool (*callback)(CCallbackInfo)) {
    const NRECT a = mask.AllocatedRect();
    // With nothing allocated, or an old mask of zero size (which would divide by zero below),
    // there is nothing to stretch, so only the size changes.
    if (a.IsNull() || mask.Width() <= 0 || mask.Height() <= 0) {
        mask.Resize(w, h);
        return AfterResize();
    }
    Tile8 old;
    old.Copy(mask);
    mask.Resize(w, h);
    // The allocated rectangle is scaled per axis, and one pixel is added to each side so that
    // truncation never drops the last row or column. For example, a = (100, 40, 30, 30) scaled
    // from 1000 to 500 wide gives e = 0.5, x = 50 and width 15 + 1 = 16.
    const double e = static_cast<double>(w) / old.Width();
    const double f = static_cast<double>(h) / old.Height();
    Stretch8(&mask, &old, static_cast<int>(a.x * e), static_cast<int>(a.y * f), static_cast<int>(a.w * e) + 1,
             static_cast<int>(a.h * f) + 1, StretchAreaAverage, callback);
    const NRECT all(0, 0, mask.Width(), mask.Height());
    mask.Optimize(&all);
    return AfterResize();
}

bool CMangaSelect::Trim(const NRECT* r) {
    if (r == nullptr) return false;
    const int oldW = mask.Width(), oldH = mask.Height();
    // Nothing allocated: only the size changes.
    if (mask.AllocatedRect().IsNull()) {
        mask.Resize(r->w, r->h);
    } else {
        Tile8 old;
        old.Copy(mask);
        mask.Resize(r->w, r->h);
        CBltInfo<TBpp8> info;
        info.type = TBltType::Or;
        // The old mask is drawn with its origin at (−r.x, −r.y), so old point (r.x, r.y) lands at
        // (0, 0). For example, r = (100, 50, …) puts old (100, 50) at new (0, 0). Parts outside
        // the new size fall away.
        mask.Blt(&info, -r->x, -r->y, &old, 0, 0, old.Width(), old.Height());
        const NRECT all(0, 0, mask.Width(), mask.Height());
        mask.Optimize(&all);
    }
    // Undo restores "everything" without pixels, so a crop that reaches past
    // the old canvas must not keep claiming it.
    const bool uncovers = r->x < 0 || r->y < 0 || static_cast<int64_t>(r->x) + r->w > oldW ||
                          static_cast<int64_t>(r->y) + r->h > oldH;
    // For example, an old canvas 1000 wide with r = (−10, 0, 1020, h) uncovers canvas, so a
    // select-all selection becomes a shape.
    if (type == SelectTypeAll && uncovers) type = SelectTypeShape;
    return AfterResize();
}

void CMangaSelect::OnUpdate() {
    mipmap.Update();
    mipmap.Optimize(0, 0, mask.Width(), mask.Height());
}

void CMangaSelect::OnUpdate(int x, int y, int w, int h) {
    NRECT r(x, y, w, h);
    // After outward alignment a null rectangle means nothing changed, so no level is touched.
    r.Align(kTileEdge);
    if (r.IsNull()) return;
    mipmap.Update(r.x, r.y, r.w, r.h, CMipmapTile<CImage8, CImage8>::kLevels);
    mipmap.Optimize(r.x, r.y, r.w, r.h);
}

void CMangaSelect::OnUpdate(const NRECT* r) {
    if (r != nullptr) OnUpdate(r->x, r->y, r->w, r->h);
}

void CMangaSelect::OnUpdateNew(int x, int y, int w, int h) {
    // Clearing first drops the previous selection's levels outside the new rectangle, which the
    // partial rebuild would not reach.
    mipmap.Clear();
    OnUpdate(x, y, w, h);
    ClearThumb();
}

void CMangaSelect::OnUpdateClear() {
    mipmap.Clear();
    ClearThumb();
}

void CMangaSelect::OnUpdateFill() {
    // A level that does not exist is skipped. Setting tile colours makes each level tile flat 255
    // without reading the mask.
    for (int k = 1; k <= CMipmapTile<CImage8, CImage8>::kLevels; ++k) {
        Tile8* level = mipmap.Level(k);
        if (level == nullptr) continue;
        for (int row = 0; row < level->Rows(); ++row) {
            for (int col = 0; col < level->Cols(); ++col) level->SetTileColor(col, row, TBpp8(255));
        }
    }
    thumb.Fill(TBpp8(255));
}

int64_t CMangaSelect::Size() const {
    int64_t bytes = mask.AllocatedBytes();
    for (int k = 1; k <= CMipmapTile<CImage8, CImage8>::kLevels; ++k) {
        if (const Tile8* level = mipmap.Level(k)) bytes += level->AllocatedBytes();
    }
    return bytes;
}

bool CMangaSelect::HasPixels() const {
    for (int row = 0; row < mask.Rows(); ++row)
        for (int col = 0; col < mask.Cols(); ++col) {
            const CImage8* tile = mask.Tile(col, row);
            // A tile without storage counts by its flat colour, so a select-all mask of flat 255
            // tiles is found without pixels. The first hit ends the scan.
            if (tile == nullptr ? mask.TileColor(col, row) != TBpp8(0) : !tile->IsNull()) return true;
        }
    return false;
}

}  // namespace neet
