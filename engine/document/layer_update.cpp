// What follows a change of a layer's pixels: mipmaps, effect, screen,
// thumbnails, the navigator image and histograms; the edit state; the
// conversion of a one-colour layer to a cheaper kind; the stores a kind does
// not use; the memory a layer holds.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/numeric.h"
#include "engine/base/system.h"
#include "engine/document/core.h"
#include "engine/document/layer.h"
#include "engine/document/layer_store.h"
#include "engine/document/system_settings.h"
#include "engine/image/blt.h"
#include "engine/image/histogram.h"
#include "engine/image/rect_blt.h"
#include "engine/image/resample.h"

namespace neet {

namespace {

// The histogram is taken from the first mipmap level whose next level fits
// this square, so a large layer is counted on a few hundred thousand pixels.
constexpr double kHistogramSide = 768.0;
constexpr int kThumbLevel = 2;  // the level thumbnails are drawn from
// Turns layer coordinates into level-2 coordinates. Level 2 is a quarter of the layer's side, so a
// layer x of 1000 becomes 250.
constexpr int kThumbScale = 1 << kThumbLevel;

// Destination rectangle of a thumbnail update: the layer rectangle scaled by
// (sx, sy), one pixel wider and higher to catch the rounding.
NRECT ScaledRect(int x, int y, int w, int h, double sx, double sy) {
    // Example: x = 8, w = 8 at sx = 0.25 gives x 2 and w 2 + 1 = 3, while the source span covers
    // thumbnail columns 2 to 4.
    return NRECT(FloorSat(x * sx), FloorSat(y * sy), FloorSat(w * sx) + 1, FloorSat(h * sy) + 1);
}

// The area-average resample of a whole image onto a whole thumbnail,
// computing only the thumbnail's rectangle r.
void ThumbStretch(CImage64* t, const Tile64* s, const NRECT& r) {
    Stretch64(t, s, r.x, r.y, r.w, r.h, StretchAreaAverage, nullptr);
}
void ThumbStretch(CImage32* t, const Tile32* s, const NRECT& r) {
    Stretch32(t, s, r.x, r.y, r.w, r.h, StretchAreaAverage, nullptr);
}
void ThumbStretch(CImage32* t, const CImage32* s, const NRECT& r) {
    Stretch32(t, s, r.x, r.y, r.w, r.h, StretchAreaAverage, nullptr);
}
void ThumbStretch(CImage8* t, const Tile8* s, const NRECT& r) {
    Stretch8(t, s, r.x, r.y, r.w, r.h, StretchAreaAverage, nullptr);
}
void ThumbStretch(CImage8* t, const Tile1* s, const NRECT& r) {
    // A 1-bit source is averaged onto an 8-bit thumbnail, so 1-bit layers share the 8-bit
    // thumbnail with 8-bit layers.
    Stretch1to8(t, s, r.x, r.y, r.w, r.h, StretchAreaAverage, nullptr);
}

// The part of a thumbnail under the rectangle (x, y, w, h) of source, which
// is resampled whole onto the whole thumbnail.
template <class Thumb, class Source>
void ThumbRect(Thumb* thumb, const Source& source, int x, int y, int w, int h) {
    // A null thumbnail or an empty source leaves the thumbnail as it was. The guard also keeps the
    // next two divisions from dividing by zero.
    if (thumb == nullptr || source.Width() <= 0 || source.Height() <= 0) return;
    // The scale is thumbnail size over source size. Example: a 128-wide thumbnail of a 4096-wide
    // source gives sx = 0.03125.
    const double sx = static_cast<double>(thumb->Width()) / source.Width();
    const double sy = static_cast<double>(thumb->Height()) / source.Height();
    ThumbStretch(thumb, &source, ScaledRect(x, y, w, h, sx, sy));
}

// The same from a layer's store: from the chain's level 2 (a quarter of the
// layer's size) when the thumbnail is smaller than that level, so a large layer is
// not read whole for a thumbnail.
template <class Thumb, class Store, class Level>
void ThumbRect(Thumb* thumb, const Store& store, const Level* level2, int x, int y, int w, int h) {
    // Level 2 is read only when the thumbnail is narrower than that level. Otherwise the full
    // store is read. The rectangle is cut to level-2 coordinates by integer division: x = 10, w =
    // 7 becomes x 2, w 1.
    if (thumb != nullptr && level2 != nullptr && thumb->Width() < level2->Width())
        ThumbRect(thumb, *level2, x / kThumbScale, y / kThumbScale, w / kThumbScale, h / kThumbScale);
    else
        ThumbRect(thumb, store, x, y, w, h);
}

// The store the histogram is read from: image itself, or level m of its
// chain when level m + 1 fits the histogram square.
template <class Store, class Chain>
const Store* HistogramSource(const Store& image, const Chain& chain) {
    // Level m + 1 is taken at 2^-(m + 1) of the image's side. The first m whose next level fits
    // both sides of the square wins.
    for (int m = 0; m < Chain::kLevels; ++m) {
        // Example: a 3000 x 2000 image gives 1500 x 1000 at m = 0, which is too large. At m = 1 it
        // gives 750 x 500, which fits, so level 1 (1500 x 1000) is returned.
        const double f = std::ldexp(1.0, -(m + 1));
        if (image.Width() * f <= kHistogramSide && image.Height() * f <= kHistogramSide)
            return m == 0 ? &image : chain.Level(m);
    }
    // When no level fits, the full image is counted.
    return &image;
}

// Calls f(x, y, pixel) for every pixel of an allocated tile and once per flat
// tile with the tile's flat colour (pixel = null); stops when f answers false.
template <class Tiled, class F>
bool ForEachTileValue(const Tiled& img, F f) {
    using P = typename Tiled::PixelType;
    // The callback gets only the pixel value, not its position.
    for (int row = 0; row < img.Rows(); ++row) {
        for (int col = 0; col < img.Cols(); ++col) {
            const auto* t = img.Tile(col, row);
            if (t == nullptr) {
                // A flat tile is passed once with its colour, whatever its area. The callback
                // therefore sees which values occur, not how often.
                const P c = img.TileColor(col, row);
                if (!f(c)) return false;
                continue;
            }
            for (int y = 0; y < kTileEdge; ++y) {
                const P* p = t->PixelAddress(0, y);
                for (int x = 0; x < kTileEdge; ++x)
                    if (!f(p[x])) return false;
            }
        }
    }
    // True means every value was accepted. This includes an image with no tiles.
    return true;
}

// Tile (col, row) of bits takes 1 wherever set(pixel) holds in the source
// tile t; the bit tile is created at the first such pixel and goes flat when
// it can.
template <class Tile, class F>
void TileToBits(Tile1& bits, int col, int row, const Tile& t, F set) {
    // The bit tile is allocated lazily. A source tile with no matching pixel never allocates one
    // and leaves the bit tile as it was.
    CImage1* d = nullptr;
    for (int y = 0; y < kTileEdge; ++y) {
        const auto* p = t.PixelAddress(0, y);
        for (int x = 0; x < kTileEdge; ++x) {
            if (!set(p[x])) continue;
            // If allocation fails, the rest of the tile is skipped and `OptimizeTile` is not
            // called.
            if (d == nullptr && (d = bits.TileAlloc(col, row)) == nullptr) return;
            d->PixelSet(x, y, TBpp1(1));
        }
    }
    bits.OptimizeTile(col, row, false);
}

}  // namespace

// --- edit state ---

void CMangaLayer::Edit() {
    // `editId` grows by one per edit, so a reader can tell two edits apart even when `NTick` gives
    // the same time. The histogram and layer-view flags are raised for the consumers that clear
    // them.
    edited = true;
    editTime = NTick();
    ++editId;
    histUpdate = true;
    layerViewUpdate = true;
}

// Read-and-reset: only the first call after an `Edit` answers true. Later calls answer false until
// the next `Edit`.
bool CMangaLayer::NeedLayerViewUpdate() {
    const bool v = layerViewUpdate;
    layerViewUpdate = false;
    return v;
}

// --- update notifications ---

void CMangaLayer::UpdateChain() {
    // Rebuilds the whole chain of the current kind and optimizes the full layer rectangle. 1-bit
    // and 8-bit layers go through `UpdateMipmapFast`. 32-bit, text and 64-bit layers use the
    // chain's own `Update`. Other kinds do nothing.
    const int w = Width(), h = Height();
    switch (kind) {
    case LayerType1Bpp:
        UpdateMipmapFast(&mip1);
        mip1.Optimize(0, 0, w, h);
        break;
    case LayerType8Bpp:
        UpdateMipmapFast(&mip8);
        mip8.Optimize(0, 0, w, h);
        break;
    case LayerType32Bpp:
    case LayerTypeText:
        mip32.Update();
        mip32.Optimize(0, 0, w, h);
        break;
    case LayerType64Bpp:
        mip64.Update();
        mip64.Optimize(0, 0, w, h);
        break;
    default: break;
    }
}

void CMangaLayer::UpdateChain(const NRECT& r) {
    // The generic lambda gets the store and chain of the current kind, so one body serves every
    // chain type. Only rectangle `r` is rebuilt and optimized.
    WithKindStore(*this, [&](auto&, auto& chain) {
        chain.Update(r.x, r.y, r.w, r.h, Mip32::kLevels);
        chain.Optimize(r.x, r.y, r.w, r.h);
    });
}

void CMangaLayer::OnUpdate() {
    // A vector layer's navigator image is redrawn first, since its thumbnail is taken from that
    // image.
    if (kind == LayerTypeVector) UpdateNavi();
    // The chain is rebuilt before the thumbnail because `UpdateThumb` reads the chain's level 2.
    // In the other order a bitmap layer's thumbnail would show the old pixels.
    UpdateChain();
    UpdateWcEdge(nullptr);
    UpdateThumb();
    UpdateHalftone();
}

void CMangaLayer::OnUpdate(int x, int y, int w, int h) {
    if (kind == LayerTypeVector) UpdateNavi();
    NRECT r(x, y, w, h);
    // The rectangle is aligned to `kTileEdge` once. Chain, effect, thumbnail and halftone then all
    // use the same aligned rectangle.
    r.Align(kTileEdge);
    UpdateChain(r);
    UpdateWcEdge(&r);
    UpdateThumb(r.x, r.y, r.w, r.h);
    UpdateHalftone(r);
}

void CMangaLayer::OnUpdate(const NRECT& r) { OnUpdate(r.x, r.y, r.w, r.h); }

void CMangaLayer::OnUpdateBrush(int x, int y, int w, int h) { OnUpdateBrush(NRECT(x, y, w, h), nullptr); }

// Runs for every dab of a stroke. Only the chain and, with an effect, the effect buffers are
// refreshed here. The thumbnail waits for `OnUpdateBrushClose`.
void CMangaLayer::OnUpdateBrush(const NRECT& r, const CChangedRows* written) {
    const int x = r.x, y = r.y, w = r.w, h = r.h;
    // 32-bit and 8-bit chains receive the rows actually written, which may be null. The 64-bit
    // chain is rebuilt over the whole rectangle. The 1-bit chain updates all its levels in the
    // rectangle.
    switch (kind) {
    case LayerType64Bpp: UpdateMipmapFast(&mip64, x, y, w, h); break;
    case LayerType32Bpp: UpdateMipmapFast(&mip32, x, y, w, h, written); break;
    case LayerType8Bpp: UpdateMipmapFast(&mip8, x, y, w, h, written); break;
    case LayerType1Bpp: mip1.Update(x, y, w, h, Mip1::kLevels); break;
    default: break;
    }
    // Without an effect there is nothing to follow, and emptying the effect
    // buffers once per dab would only cost time.
    if (kind == LayerType32Bpp && prop.effectType != CMangaLayerProp::EffectNone) UpdateWcEdge(&r);
}

void CMangaLayer::OnUpdateBrush(const NRECT& r) { OnUpdateBrush(r, nullptr); }

// The thumbnail is redrawn once at the end of a stroke, over the rectangle given. The caller must
// therefore pass the whole area the stroke touched.
void CMangaLayer::OnUpdateBrushClose(int x, int y, int w, int h) { UpdateThumb(x, y, w, h); }

void CMangaLayer::OnUpdateBrushClose(const NRECT& r) { OnUpdateBrushClose(r.x, r.y, r.w, r.h); }

// Empties what is derived from the layer: navigator image, chain, effect buffers, thumbnails and
// halftone. The layer's own store is not touched here.
void CMangaLayer::OnUpdateClear() {
    naviImage.Fill(TBpp32(0));
    WithKindStore(*this, [](auto&, auto& chain) { chain.Clear(); });
    if (prop.effectType != CMangaLayerProp::EffectNone) {
        edgeMap.Clear();
        edgeWork.Clear();
        effectImage.Clear();
        effectMip.Clear();
    }
    ClearThumb();
    UpdateHalftone();
}

// --- thumbnails, navigator image, histograms ---

void CMangaLayer::ResizeThumb() {
    // Takes the thumbnail side from the system settings when the document and its system exist.
    // Otherwise the default side is used.
    const int side = document != nullptr && document->system != nullptr ? document->system->LayerThumb()
                                                                        : CMangaSystem::kDefaultLayerThumb;
    // Kinds outside the switch keep this 1 x 1 fit.
    NRECT fit(0, 0, 1, 1);
    switch (kind) {
    case LayerType1Bpp: FitRect(side, side, image1.Width(), image1.Height(), &fit); break;
    case LayerType8Bpp: FitRect(side, side, image8.Width(), image8.Height(), &fit); break;
    case LayerType32Bpp:
    case LayerTypeText: FitRect(side, side, image32.Width(), image32.Height(), &fit); break;
    case LayerType64Bpp: FitRect(side, side, image64.Width(), image64.Height(), &fit); break;
    case LayerTypeFolder:
    // Folder and vector layers fit their stored size, not a store's size.
    case LayerTypeVector: FitRect(side, side, storedWidth, storedHeight, &fit); break;
    default: break;
    }
    // All three thumbnails get the same size whatever the kind, although `UpdateThumb` draws into
    // only one of them.
    thumb64.Resize(fit.w, fit.h);
    thumb32.Resize(fit.w, fit.h);
    thumb8.Resize(fit.w, fit.h);
    // New pixel memory is not cleared; a thumbnail must not show what it held.
    ClearThumb();
}

void CMangaLayer::UpdateThumb() { UpdateThumb(&thumb64, &thumb32, &thumb8); }

void CMangaLayer::UpdateThumb(CImage64* t64, CImage32* t32, CImage8* t8) {
    // Bitmap layers use the layer size, a text layer uses its `image32` size, and a vector layer
    // copies its navigator image into the 32-bit thumbnail.
    if (TypeBitmap()) {
        UpdateThumb(t64, t32, t8, 0, 0, Width(), Height());
    } else if (kind == LayerTypeText) {
        UpdateThumb(t64, t32, t8, 0, 0, image32.Width(), image32.Height());
    } else if (kind == LayerTypeVector) {
        ThumbRect(t32, naviImage, 0, 0, naviImage.Width(), naviImage.Height());
    }
}

void CMangaLayer::UpdateThumb(CImage64* t64, CImage32* t32, CImage8* t8, int x, int y, int w, int h) {
    // Each kind has its own target: 64-bit goes to `t64`; 32-bit and text go to `t32`; 8-bit and
    // 1-bit go to `t8`. Text reads `image32` directly, with no chain level.
    switch (kind) {
    case LayerTypeText: ThumbRect(t32, image32, x, y, w, h); break;
    case LayerType64Bpp: ThumbRect(t64, image64, mip64.Level(kThumbLevel), x, y, w, h); break;
    case LayerType32Bpp: ThumbRect(t32, image32, mip32.Level(kThumbLevel), x, y, w, h); break;
    case LayerType8Bpp: ThumbRect(t8, image8, mip8.Level(kThumbLevel), x, y, w, h); break;
    case LayerType1Bpp: ThumbRect(t8, image1, mip1.Level(kThumbLevel), x, y, w, h); break;
    default: break;
    }
}

void CMangaLayer::UpdateThumb(int x, int y, int w, int h) { UpdateThumb(&thumb64, &thumb32, &thumb8, x, y, w, h); }

void CMangaLayer::ClearThumb() {
    thumb64.Fill(TBpp64(0));
    thumb32.Fill(TBpp32(0));
    thumb8.Fill(TBpp8(0));
}

void CMangaLayer::UpdateNavi() { UpdateNavi(&naviImage); }

// Only for vector layers. `img` is cleared, the visible objects are drawn scaled to its size, and
// the whole of `img` is stretched into the member `thumb32`, even when `img` is not `naviImage`.
void CMangaLayer::UpdateNavi(CImage32* img) {
    if (kind != LayerTypeVector || img == nullptr) return;
    img->Fill(TBpp32(0));
    RenderObjects(img);
    ThumbStretch(&thumb32, img, NRECT(0, 0, thumb32.Width(), thumb32.Height()));
}

void CMangaLayer::UpdateNaviClear() { naviImage.Fill(TBpp32(0)); }

void CMangaLayer::UpdateHistogram() {
    // The flag is cleared and every histogram zeroed first, so kinds other than 32-bit and 8-bit
    // end with all histograms zero.
    histUpdate = false;
    std::memset(histograms, 0, sizeof(histograms));
    if (kind == LayerType32Bpp) {
        // Both 32-bit histogram sets are counted from the same source, which is a chain level for
        // a large layer.
        const Tile32* src = HistogramSource(image32, mip32);
        GetHistBuf(histograms[0], src);
        GetHistBuf(histograms[1], histograms[2], histograms[3], src);
    } else if (kind == LayerType8Bpp) {
        GetHistBuf(histograms[0], HistogramSource(image8, mip8));
    }
}

// --- vector objects ---

void CMangaLayer::RenderObjects(CImage32* dst) {
    // An empty object list returns without clearing `dst`.
    if (kind != LayerTypeVector || dst == nullptr || objects.Count() == 0) return;
    const int w = CanvasWidth(), h = CanvasHeight();
    if (w <= 0 || h <= 0) return;
    CRenderVectorInfo info;
    // The scale maps canvas to destination. Example: a 2000-wide canvas drawn into a 500-wide
    // image gives sx = 0.25.
    info.sx = static_cast<double>(dst->Width()) / w;
    info.sy = static_cast<double>(dst->Height()) / h;
    info.aaMode = prop.aa;
    info.hideGuides = true;  // the layer's own image
    info.activeVertex = -1;
    for (int i = 0; i < objects.Count(); ++i) {
        CMangaVector* v = objects.Item(i);
        // Null and hidden objects are skipped.
        if (v != nullptr && v->prop.visible) v->RenderObject(dst, &info);
    }
}

// --- kind conversion ---

bool CMangaLayer::OptimizeType() {
    // Only 8-bit and 32-bit layers can be converted. Every other kind answers false and is left
    // unchanged.
    if (kind == LayerType8Bpp) return OptimizeType8();
    if (kind == LayerType32Bpp) return OptimizeType32();
    return false;
}

bool CMangaLayer::OptimizeType32() {
    if (kind != LayerType32Bpp) return false;
    bool can1 = true, found = false;
    uint32_t rgb = 0;
    // Fully transparent pixels are ignored. Every other pixel must share the RGB of the first one
    // seen, or the scan stops. Any alpha other than 0 or 255 rules out 1-bit. Example: opaque red
    // next to half-transparent red gives an 8-bit layer; opaque red next to opaque blue gives no
    // conversion.
    const bool one = ForEachTileValue(image32, [&](TBpp32 p) {
        if (p.a == 0) return true;
        if (p.a != 255) can1 = false;
        const uint32_t c = p.value & 0x00FFFFFFu;
        if (!found) {
            found = true;
            rgb = c;
        }
        return c == rgb;
    });
    // More than one colour: the layer keeps its kind and nothing has changed.
    if (!one) return false;

    const int w = image32.Width(), h = image32.Height();
    // A layer with no visible pixel keeps `can1` true and `found` false. It therefore becomes an
    // empty 1-bit layer whose colour has RGB 0.
    if (can1) {
        kind = LayerType1Bpp;
        image1.Resize(w, h);
    } else {
        kind = LayerType8Bpp;
        image8.Resize(w, h);
    }
    for (int row = 0; row < image32.Rows(); ++row) {
        for (int col = 0; col < image32.Cols(); ++col) {
            const CImage32* t = image32.Tile(col, row);
            const TBpp32 flat = image32.TileColor(col, row);
            if (t == nullptr) {
                // A flat tile of value 0 is skipped, so the new store keeps its default there.
                if (flat.value == 0) continue;
                if (can1)
                    image1.SetTileColor(col, row, TBpp1(flat.a != 0 ? 1 : 0));
                else
                    image8.SetTileColor(col, row, TBpp8(flat.a));
                continue;
            }
            if (can1) {
                // Only opaque pixels become bits. Since `can1` allows only alpha 0 or 255, no
                // coverage is lost.
                TileToBits(image1, col, row, *t, [](TBpp32 p) { return p.a == 255; });
            } else if (CImage8* d = image8.TileAlloc(col, row)) {
                for (int y = 0; y < kTileEdge; ++y) {
                    const TBpp32* p = t->PixelAddressNC(0, y);
                    TBpp8* q = d->PixelAddress(0, y);
                    // Alpha becomes the 8-bit coverage. The shared colour moves to `prop.color`
                    // below.
                    for (int x = 0; x < kTileEdge; ++x) q[x] = TBpp8(p[x].a);
                }
                image8.OptimizeTile(col, row, false);
            }
            image32.SetTileColor(col, row, TBpp32(0));
        }
    }
    // The new kind's chain is sized only after its store has been filled.
    if (can1)
        mip1.Resize();
    else
        mip8.Resize();
    // The single RGB goes in the low 24 bits with alpha 0xFF. Example: rgb 0x0000FF gives
    // 0xFF0000FF.
    prop.color = TBpp32(0xFF000000u | (found ? rgb : 0u));
    ResizeThumb();
    // `kind` is already switched, so `OnUpdate` and `UpdateHistogram` work from the new store. The
    // old 32-bit store and chain are emptied only after that.
    OnUpdate();
    UpdateHistogram();
    image32.Clear();
    mip32.Clear();
    return true;
}

bool CMangaLayer::OptimizeType8() {
    if (kind != LayerType8Bpp) return false;
    // Flat tile colours are checked too. Any value other than 0 or 255 keeps the layer 8-bit.
    if (!ForEachTileValue(image8, [](TBpp8 p) { return p.value == 0 || p.value == 255; })) return false;
    kind = LayerType1Bpp;
    image1.Resize(image8.Width(), image8.Height());
    for (int row = 0; row < image8.Rows(); ++row) {
        for (int col = 0; col < image8.Cols(); ++col) {
            const CImage8* t = image8.Tile(col, row);
            if (t == nullptr) {
                // A flat 255 tile becomes a flat set tile. A flat 0 tile keeps the new store's
                // default.
                if (image8.TileColor(col, row).value == 255) image1.SetTileColor(col, row, TBpp1(1));
                continue;
            }
            TileToBits(image1, col, row, *t, [](TBpp8 p) { return p.value == 255; });
        }
    }
    // Same order as the 32-bit conversion: size the chain, refresh everything from the new kind,
    // and empty the 8-bit store and chain last.
    mip1.Resize();
    ResizeThumb();
    OnUpdate();
    UpdateHistogram();
    image8.Clear();
    mip8.Clear();
    return true;
}

// --- buffers ---

void CMangaLayer::ClearBuffer(TLayerType t) {
    // Empties both the store and the chain of kind `t`, whatever the current kind is.
    WithStore(*this, t, [](auto& store, auto& chain) {
        store.Clear();
        chain.Clear();
    });
}

void CMangaLayer::ClearUnusedBuffer() {
    // Only bitmap layers. The stores of the three bitmap kinds other than the current one are
    // emptied.
    if (!TypeBitmap()) return;
    for (TLayerType t : {LayerType1Bpp, LayerType8Bpp, LayerType32Bpp, LayerType64Bpp})
        if (t != kind) ClearBuffer(t);
}

bool CMangaLayer::SomeTileColored() const {
    bool colored = false;
    // `colored` stays false unless the lambda runs and finds a non-null allocated rectangle.
    WithKindStore(*this, [&](const auto& store, const auto&) { colored = !store.AllocatedRect().IsNull(); });
    return colored;
}

NRECT CMangaLayer::AllocatedRect() const {
    NRECT r;
    // A text layer's rectangle is its text offset and image size, not the area of its tiles.
    if (kind == LayerTypeText) return NRECT(textOffsetX, textOffsetY, image32.Width(), image32.Height());
    WithKindStore(*this, [&](const auto& store, const auto&) { r = store.AllocatedRectDetail(); });
    return r;
}

bool CMangaLayer::GetMultiBrushImage(CImage32* out, bool trim) {
    // Kinds whose enum value is above `LayerType32Bpp` are refused.
    if (out == nullptr || kind > LayerType32Bpp) return false;
    bool done = false;
    WithKindStore(*this, [&](auto& store, auto&) {
        // With `trim`, only the tight allocated area is copied. Otherwise the whole store is
        // copied. An empty rectangle returns false and leaves `out` untouched.
        const NRECT r = trim ? store.AllocatedRectDetail() : NRECT(0, 0, store.Width(), store.Height());
        if (r.IsNull() || r.w <= 0 || r.h <= 0) return;
        out->Resize(r.w, r.h);
        out->Fill(TBpp32(0));
        CBltInfo<TBpp32> info;
        info.type = TBltType::NormalDA;
        info.opacity = 255;
        info.color = TBpp32(0xFF000000u);
        // The store is drawn at `-r.x`, `-r.y`, so the rectangle's top-left lands at `out`'s
        // origin. Example: r.x = 300 puts source column 300 at column 0.
        BltRect(&info, out, -r.x, -r.y, &store, 0, 0, store.Width(), store.Height());
        done = true;
    });
    return done;
}

int64_t CMangaLayer::Size() const {
    // Every store is counted whatever the kind, so buffers not yet emptied by `ClearUnusedBuffer`
    // show up here.
    int64_t n = image1.AllocatedBytes() + image8.AllocatedBytes() + image32.AllocatedBytes() + image64.AllocatedBytes();
    n += LevelBytes(mip1) + LevelBytes(mip8) + LevelBytes(mip32) + LevelBytes(mip64);
    for (int i = 0; i < objects.Count(); ++i) {
        if (const CMangaVector* v = objects.Item(i)) {
            n += v->image32.AllocatedBytes() + v->image8.AllocatedBytes() + v->image1.AllocatedBytes();
            n += LevelBytes(v->mip32) + LevelBytes(v->mip8) + LevelBytes(v->mip1);
        }
    }
    n += LinearBytes(vectorCache);
    for (int i = 0; i < kSlots; ++i) n += LinearBytes(folderBuffer[i]) + LinearBytes(clipBuffer[i]);
    if (overlay.Exists()) n += overlay.Size();
    n += edgeMap.AllocatedBytes() + edgeWork.AllocatedBytes() + effectImage.AllocatedBytes() + LevelBytes(effectMip);
    return n;
}

int64_t CMangaLayer::SizeView() const {
    int64_t bytes = 0;
    WithKindStore(*this, [&](const auto& store, const auto& chain) {
        // Counted in KiB, truncating store and chain separately. Example: 1536 bytes of store and
        // 1023 of chain give 1 + 0 = 1.
        bytes = store.AllocatedBytes() / 1024 + LevelBytes(chain) / 1024;
    });
    if (overlay.Exists()) bytes += overlay.Size() / 1024;
    return bytes;
}

}  // namespace neet
