// A vector layer's object list seen from the layer: what is selected, where a
// new object goes, deleting and turning the selection, the banded rendering
// of all objects into tiles; and the text of a text layer drawn again.
#include <algorithm>

#include "engine/document/core.h"
#include "engine/document/layer.h"
#include "engine/image/blt.h"
#include "engine/image/rect_blt.h"

namespace neet {

// --- queries ---

bool CMangaLayer::VectorVisible() const {
    // True when at least one object is visible. An empty list gives false.
    if (kind != LayerTypeVector) return false;
    for (int i = 0; i < objects.Count(); ++i)
        if (objects.Item(i)->prop.visible) return true;
    return false;
}

bool CMangaLayer::HasTextObject() const {
    if (kind != LayerTypeVector) return false;
    for (int i = 0; i < objects.Count(); ++i)
        if (objects.Item(i)->prop.type == VectorText) return true;
    return false;
}

// With no selection, the answer is true and `*type` is left untouched. With mixed types, the
// answer is false but `*type` already holds the first selected type.
bool CMangaLayer::SelectedVectorType(int* type) const {
    if (kind != LayerTypeVector || type == nullptr) return false;
    bool first = true;
    for (int i = 0; i < objects.Count(); ++i) {
        if (!objects.Selected(i)) continue;
        const int t = objects.Item(i)->prop.type;
        if (first) {
            *type = t;
            first = false;
        } else if (t != *type) {
            return false;
        }
    }
    return true;
}

int CMangaLayer::VectorAddIndex() const {
    // With two or more selected, the new object goes after the last selected one. Example: 1 and 4
    // selected out of 6 gives index 5.
    if (objects.SelectedCount() >= 2) {
        for (int i = objects.Count() - 1; i >= 0; --i)
            if (objects.Selected(i)) return i + 1;
    }
    // Otherwise it goes after the current object, or at 0 in an empty list.
    return objects.Count() == 0 ? 0 : objects.Current() + 1;
}

namespace {

// Adds the region centre of an object that may turn; false otherwise.
bool AddCenter(const CMangaVector* v, double* sx, double* sy) {
    double x = 0, y = 0;
    // Objects that cannot turn, or that have no region centre, are left out of the mean.
    if (v == nullptr || !v->prop.Rotable() || !v->RegionCenter(&x, &y)) return false;
    *sx += x;
    *sy += y;
    return true;
}

// Example: centres (10, 0) and (30, 20) give (20, 10) and a return of 2. When n = 0 the answer is
// (0, 0) and 0.
int MeanCenter(int n, double sx, double sy, double* x, double* y) {
    *x = n > 0 ? sx / n : 0.0;
    *y = n > 0 ? sy / n : 0.0;
    return n;
}

}  // namespace

int CMangaLayer::VectorCenter(double* x, double* y) const {
    double sx = 0, sy = 0;
    int n = 0;
    if (kind == LayerTypeVector) {
        for (int i = 0; i < objects.Count(); ++i)
            if (objects.Selected(i) && AddCenter(objects.Item(i), &sx, &sy)) ++n;
    }
    return MeanCenter(n, sx, sy, x, y);
}

int CMangaLayer::VectorCenter(const std::vector<int>& indices, double* x, double* y) const {
    double sx = 0, sy = 0;
    int n = 0;
    if (kind == LayerTypeVector) {
        // The listed indices count whether or not they are selected.
        for (int i : indices)
            if (AddCenter(objects.Item(i), &sx, &sy)) ++n;
    }
    return MeanCenter(n, sx, sy, x, y);
}

// --- changes ---

void CMangaLayer::VectorSelect(const std::vector<int>& indices) {
    if (kind != LayerTypeVector) return;
    objects.ClearSelected();
    for (int i : indices) {
        // Indices outside the mark list are skipped. The selection is adjusted after each one and
        // once more at the end.
        if (i < 0 || i >= objects.marks.Count()) continue;
        objects.SetSelected(i, true);
        objects.select_adjust();
    }
    objects.select_adjust();
}

void CMangaLayer::VectorDelete() {
    if (kind != LayerTypeVector) return;
    // Pointers are collected first because erasing by index while walking the list shifts later
    // indices and would skip objects.
    std::vector<CMangaVector*> selected;
    for (int i = 0; i < objects.Count(); ++i)
        if (objects.Selected(i)) selected.push_back(objects.Item(i));
    VectorDelete(selected);
}

void CMangaLayer::VectorDelete(const std::vector<CMangaVector*>& list) {
    if (kind != LayerTypeVector) return;
    // Each pointer is searched for. One missing from the list is ignored, and a duplicate pointer
    // erases only once.
    for (const CMangaVector* v : list) {
        for (int i = 0; i < objects.Count(); ++i) {
            if (objects.Item(i) != v) continue;
            objects.erase(i);  // the mark too, then the selection is adjusted
            break;
        }
    }
}

void CMangaLayer::AddRoting(double angle, double cx, double cy) {
    if (kind != LayerTypeVector) return;
    for (int i = 0; i < objects.Count(); ++i) {
        if (!objects.Selected(i)) continue;
        CMangaVector* v = objects.Item(i);
        // Each selected object turns about (cx, cy), and the angle also accumulates in
        // `pendingRotation`.
        v->AddRoting(angle, cx, cy);
        v->pendingRotation += angle;
    }
}

// --- rendering ---

void CMangaLayer::RenderObjects(Tile32* dst, TCallbackFunc callback) {
    if (kind != LayerTypeVector || dst == nullptr) return;
    const int W = CanvasWidth(), H = CanvasHeight();
    CImage32 band;
    // The canvas is drawn one band of `kVectorBand` rows at a time, so no canvas-sized image is
    // needed.
    if (W <= 0 || H <= 0 || !band.Resize(W, kVectorBand)) return;
    CRenderVectorInfo info;
    info.sx = static_cast<double>(dst->Width()) / W;
    info.sy = static_cast<double>(dst->Height()) / H;
    info.aaMode = prop.aa;
    info.hideGuides = true;  // the layer's own pixels
    info.activeVertex = -1;
    CBltInfo<TBpp32> blt;
    blt.type = TBltType::Or;
    // The last band is empty when the height is a multiple of the band.
    const int last = H / kVectorBand;
    for (int i = 0; i <= last; ++i) {
        band.Fill(TBpp32(0));
        // Each band moves the drawing up by its own top row, so every object lands in band
        // coordinates.
        info.oy = -static_cast<double>(kVectorBand) * i;
        for (int k = 0; k < objects.Count(); ++k) {
            CMangaVector* v = objects.Item(k);
            if (v->prop.visible) v->RenderObject(&band, &info);
        }
        // Bands are OR-ed into `dst` at their row offset.
        BltRect(&blt, dst, 0, kVectorBand * i, &band, 0, 0, band.Width(), band.Height());
        CallbackStep(callback, i, last);
    }
    // After all bands, every tile of `dst` is optimized.
    for (int row = 0; row < dst->Rows(); ++row)
        for (int col = 0; col < dst->Cols(); ++col) dst->OptimizeTile(col, row, true);
}

// --- text layers ---

bool UpdateText(CMangaLayer* layer, const CTextBalloon* balloon) {
    if (layer == nullptr || balloon == nullptr) return false;
    CImage32 img;
    // The document's DPI is used when the layer has a document. Otherwise the default DPI is used.
    const int dpi = layer->document != nullptr ? layer->document->Dpi() : CMangaCore::kDefaultDpi;
    // When the balloon cannot render, the layer is left as it was.
    if (!balloon->UpdateImage(&img, dpi)) return false;
    return UpdateText(layer, balloon, &img);
}

bool UpdateText(CMangaLayer* layer, const CTextBalloon*, const CImage32* img) {
    if (layer == nullptr || img == nullptr) return false;
    // The balloon argument is not used. The given image replaces `image32`, and its chain is
    // resized, rebuilt and optimized over the whole image.
    layer->image32.Copy(*img);
    layer->mip32.Resize();
    layer->mip32.Update();
    layer->mip32.Optimize(0, 0, layer->image32.Width(), layer->image32.Height());
    // The thumbnails are resized, which clears them, before they are drawn again from the new
    // text.
    layer->ResizeThumb();
    layer->UpdateThumb();
    return true;
}

}  // namespace neet
