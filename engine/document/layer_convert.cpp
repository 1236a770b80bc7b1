// Converting a layer between depths, and the 32- and 8-bit conversions in
// place (opaque on white, line art of one colour, the screen baked in).
//
// Every rule works on one tile row of 128 pixels at a time: a job per tile
// row on the thread fan-out, each job creating and writing the tiles of its
// own row only. A flat source tile whose value gives one result everywhere
// stays flat; every written tile is freed again when it came out flat.
#include <algorithm>
#include <cstring>
#include <type_traits>

#include "engine/document/engine.h"
#include "engine/document/layer_store.h"
#include "engine/image/blend_pixel.h"
#include "engine/image/blt.h"
#include "engine/image/rect_blt.h"
#include "engine/image/tile_jobs.h"

namespace neet {

namespace {

// --- one tile row in and out, 1-bit rows unpacked to one value per pixel ---

template <class Tile, class P>
void ReadRow(const Tile* t, P flat, int y, P* in) {
    if (t == nullptr) {
        std::fill(in, in + kTileEdge, flat);
    } else if constexpr (std::is_same_v<P, TBpp1>) {
        const uint8_t* bits = &t->PixelAddress(0, y)->value;
        for (int x = 0; x < kTileEdge; ++x) in[x] = TBpp1(static_cast<uint8_t>(bits[x >> 3] >> (x & 7) & 1));
    } else {
        std::memcpy(in, t->PixelAddress(0, y), sizeof(P) * kTileEdge);
    }
}

template <class Tile, class P>
void WriteRow(Tile* t, int y, const P* out) {
    if constexpr (std::is_same_v<P, TBpp1>) {
        uint8_t* bits = &t->PixelAddress(0, y)->value;
        for (int b = 0; b < kTileEdge / 8; ++b) {
            uint8_t v = 0;
            for (int k = 0; k < 8; ++k) v = static_cast<uint8_t>(v | (out[b * 8 + k].value & 1) << k);
            bits[b] = v;
        }
    } else {
        std::memcpy(t->PixelAddress(0, y), out, sizeof(P) * kTileEdge);
    }
}

// --- the pixel rules: Pixel(x, y, v) in store coordinates; Flat(v, &out)
// tells whether a flat tile of v gives out everywhere ---

template <class S, class D>
struct Rule {
    using Src = S;
    using Dst = D;
};

// A rule whose result depends on the value alone.
template <class S, class D, class F>
struct ValueRule : Rule<S, D> {
    F f;
    D Pixel(int, int, S v) const { return f(v); }
    bool Flat(S v, D* out) const {
        *out = f(v);
        return true;
    }
};
template <class S, class D, class F>
ValueRule<S, D, F> ByValue(F f) {
    return ValueRule<S, D, F>{{}, f};
}

// The screen decides ink per position; 0 and full coverage decide alone.
struct ScreenRule {
    const CHalftoneData* screen;
    int ox, oy;
    bool Inks(int x, int y, TBpp8 v) const {
        return v.value != 0 && (screen->DitherPixel(x + ox, y + oy, v.value) & 1);
    }
    bool FlatInk(TBpp8 v, bool* ink) const {
        *ink = v.value != 0;
        return v.value == 0 || v.value == 255;
    }
};

// 8 → 1 through the layer's screen at store coordinates.
struct ScreenToBits : Rule<TBpp8, TBpp1>, ScreenRule {
    TBpp1 Pixel(int x, int y, TBpp8 v) const { return TBpp1(Inks(x, y, v) ? 1 : 0); }
    bool Flat(TBpp8 v, TBpp1* out) const {
        bool ink = false;
        const bool flat = FlatInk(v, &ink);
        *out = TBpp1(ink ? 1 : 0);
        return flat;
    }
};

// 8 → 8: the screen's dots become full coverage where it showed them.
struct ScreenToGrey : Rule<TBpp8, TBpp8>, ScreenRule {
    TBpp8 Pixel(int x, int y, TBpp8 v) const { return TBpp8(Inks(x, y, v) ? 255 : 0); }
    bool Flat(TBpp8 v, TBpp8* out) const {
        bool ink = false;
        const bool flat = FlatInk(v, &ink);
        *out = TBpp8(ink ? 255 : 0);
        return flat;
    }
};

// Ink where the pixel, over opaque white, is darker than the middle grey.
TBpp1 InkOverWhite(TBpp32 p) {
    if (p.a == 0) return TBpp1(0);
    TBpp32 d(0xFFFFFFFFu);
    PixelSetDA(&d, &p, 255);
    return TBpp1(ARGB2Y(d) < 128 ? 1 : 0);
}
TBpp1 InkOverWhite(TBpp64 p) {
    if (p.a == 0) return TBpp1(0);
    TBpp64 d(~uint64_t{0});
    PixelSetDA(&d, &p, 0xFFFF);
    return TBpp1(ARGB2Y(d) <= 32766 ? 1 : 0);
}

// Darkness as coverage, scaled by alpha.
TBpp8 Darkness(TBpp32 p) {
    if (p.a == 0) return TBpp8(0);
    const uint32_t v = 255 - ARGB2Y(p);
    return TBpp8(static_cast<uint8_t>(v * p.a / 255));
}
TBpp8 Darkness(TBpp64 p) {
    if (p.a == 0) return TBpp8(0);
    const uint32_t v = (65535 - ARGB2Y(p)) >> 8;
    return TBpp8(static_cast<uint8_t>(v * (p.a >> 8) / 255));
}

// The layer colour laid onto transparency at each coverage value.
struct CoverageTable {
    TBpp32 c32[256];
    TBpp64 c64[256];
    explicit CoverageTable(TBpp32 color) {
        const TBpp64 wide = Bpp64(color);
        for (int c = 0; c < 256; ++c) {
            c32[c] = TBpp32(0);
            c64[c] = TBpp64(0);
            if (c == 0) continue;
            PixelSetDA(&c32[c], &color, static_cast<uint8_t>(c));
            // c × 256: full coverage gives 65280, not 65535, as stored files have it.
            PixelSetDA(&c64[c], &wide, static_cast<uint16_t>(c << 8));
        }
    }
};

// --- the store walk ---

template <class SrcStore, class DstStore, class R>
void ConvertTile(const SrcStore& src, DstStore& dst, const R& rule, int col, int row) {
    using S = typename R::Src;
    using D = typename R::Dst;
    const auto* t = src.Tile(col, row);
    const S flat = src.TileColor(col, row);
    if (t == nullptr) {
        D v;
        if (rule.Flat(flat, &v)) {
            if (!(v == D{})) dst.SetTileColor(col, row, v);
            return;
        }
    }
    auto* d = dst.TileAlloc(col, row);
    if (d == nullptr) return;
    S in[kTileEdge];
    D out[kTileEdge];
    const int x0 = col * kTileEdge;
    for (int y = 0; y < kTileEdge; ++y) {
        ReadRow(t, flat, y, in);
        const int sy = row * kTileEdge + y;
        for (int x = 0; x < kTileEdge; ++x) out[x] = rule.Pixel(x0 + x, sy, in[x]);
        WriteRow(d, y, out);
    }
    dst.OptimizeTile(col, row, true);
}

// Calls job(row) for every tile row of rows, a batch of rows at a time on
// the thread fan-out; after each batch, progress (rows done, total).
template <class Job, class Report>
void ForTileRows(int rows, Job job, Report report) {
    for (int first = 0; first < rows; first += kNRunThreads) {
        const int last = std::min(rows, first + kNRunThreads) - 1;
        RunTileRows(first, last, [&](int row, int) { job(row); });
        report(last + 1);
    }
}

// dst, sized as src, becomes src by the rule. Progress in pixel rows.
template <class SrcStore, class DstStore, class R>
void ConvertStore(const SrcStore& src, DstStore& dst, const R& rule, TCallbackFunc progress) {
    dst.Resize(src.Width(), src.Height());
    ForTileRows(
        src.Rows(),
        [&](int row) {
            for (int col = 0; col < src.Cols(); ++col) ConvertTile(src, dst, rule, col, row);
        },
        [&](int rows) { CallbackPercent(progress, std::min(src.Height(), rows * kTileEdge), src.Height()); });
}

// The pixels of a raster layer in the depth `to`; the kind is set first.
void ConvertPixels(CMangaLayer& l, TLayerType to, bool useColor, TCallbackFunc progress) {
    const TLayerType from = l.kind;
    l.kind = to;
    const TBpp32 color = l.Color();
    switch (to) {
    case LayerType1Bpp:
        if (from == LayerType8Bpp && l.HalftoneType() != HALFTONE_NONE)
            ConvertStore(l.image8, l.image1, ScreenToBits{{}, {&l.halftone, 0, 0}}, progress);
        else if (from == LayerType8Bpp)
            ConvertStore(l.image8, l.image1,
                         ByValue<TBpp8, TBpp1>([](TBpp8 v) { return TBpp1(v.value >= 128 ? 1 : 0); }), progress);
        else if (from == LayerType32Bpp)
            ConvertStore(l.image32, l.image1, ByValue<TBpp32, TBpp1>([](TBpp32 p) { return InkOverWhite(p); }),
                         progress);
        else
            ConvertStore(l.image64, l.image1, ByValue<TBpp64, TBpp1>([](TBpp64 p) { return InkOverWhite(p); }),
                         progress);
        break;
    case LayerType8Bpp:
        if (from == LayerType32Bpp) {
            ConvertStore(l.image32, l.image8, ByValue<TBpp32, TBpp8>([](TBpp32 p) { return Darkness(p); }), progress);
        } else if (from == LayerType64Bpp) {
            ConvertStore(l.image64, l.image8, ByValue<TBpp64, TBpp8>([](TBpp64 p) { return Darkness(p); }), progress);
        } else {
            // With useColor a grey layer becomes as dark in black.
            const TBpp8 ink(static_cast<uint8_t>(useColor ? 255 - ARGB2Y(color) : 255));
            ConvertStore(l.image1, l.image8,
                         ByValue<TBpp1, TBpp8>([ink](TBpp1 b) { return b.value != 0 ? ink : TBpp8(0); }), progress);
            if (useColor) l.SetColor(TBpp32(0xFF000000u));
        }
        break;
    case LayerType32Bpp:
        if (from == LayerType1Bpp) {
            ConvertStore(l.image1, l.image32,
                         ByValue<TBpp1, TBpp32>([color](TBpp1 b) { return b.value != 0 ? color : TBpp32(0); }),
                         progress);
        } else if (from == LayerType8Bpp) {
            const CoverageTable table(color);
            ConvertStore(l.image8, l.image32, ByValue<TBpp8, TBpp32>([&table](TBpp8 c) { return table.c32[c.value]; }),
                         progress);
        } else {
            ConvertStore(l.image64, l.image32,
                         ByValue<TBpp64, TBpp32>([](TBpp64 p) { return p.value != 0 ? Bpp32(p) : TBpp32(0); }),
                         progress);
        }
        break;
    case LayerType64Bpp:
        if (from == LayerType8Bpp) {
            const CoverageTable table(color);
            ConvertStore(l.image8, l.image64, ByValue<TBpp8, TBpp64>([&table](TBpp8 c) { return table.c64[c.value]; }),
                         progress);
        } else if (from == LayerType32Bpp) {
            ConvertStore(l.image32, l.image64,
                         ByValue<TBpp32, TBpp64>([](TBpp32 p) { return p.a != 0 ? Bpp64(p) : TBpp64(0); }), progress);
        } else {
            const TBpp64 ink = Bpp64(color);
            ConvertStore(l.image1, l.image64,
                         ByValue<TBpp1, TBpp64>([ink](TBpp1 b) { return b.value != 0 ? ink : TBpp64(0); }), progress);
        }
        break;
    default: break;
    }
}

// A vector layer becomes a 32-bit layer of its visible objects, drawn over
// the canvas; the objects are gone afterwards.
void DrawObjects(CMangaLayer& l, const CMangaEngine& doc) {
    l.InitializeOnMove(doc.width, doc.height);
    l.SetOffset(0, 0);
    l.RenderObjects(&l.image32, nullptr);
    l.objects.clear();
    l.kind = LayerType32Bpp;
}

// A text layer becomes a canvas-sized 32-bit layer with the text where it
// was shown.
void FlattenText(CMangaLayer& l, const CMangaEngine& doc) {
    Tile32 text;
    text.Swap(l.image32);
    l.Initialize(doc.width, doc.height);
    l.kind = LayerType32Bpp;
    CBltInfo<TBpp32> info;
    info.type = TBltType::NormalDA;
    info.opacity = 255;
    BltRect(&info, &l.image32, l.textOffsetX, l.textOffsetY, &text, 0, 0, text.Width(), text.Height());
}

// What follows a change of a layer's store: levels, copy buffers, thumbnails
// and derived images.
void AfterStoreChanged(CMangaEngine& doc, CMangaLayer& l) {
    doc.UpdateCopy();
    WithKindStore(l, [](auto&, auto& chain) { chain.Resize(); });
    l.ResizeThumb();
    l.OnUpdate();
}

bool ConvertLayer(CMangaEngine& doc, CMangaLayer* l, TLayerType to, bool useColor, TCallbackFunc progress) {
    if (l == nullptr || l->kind == to) return false;
    // A folder has no pixels to convert, and a text layer has only its
    // 32-bit text.
    if (l->IsFolder() || (l->IsText() && to != LayerType32Bpp)) return false;
    doc.busy = true;
    if (l->IsVector()) DrawObjects(*l, doc);
    if (l->IsText()) FlattenText(*l, doc);
    if (l->kind != to) ConvertPixels(*l, to, useColor, progress);
    if (to == LayerType1Bpp || to == LayerType8Bpp) {
        if (to == LayerType1Bpp)
            l->overlay.Convert1bpp();
        else
            l->overlay.Convert8bpp();
        l->overlay.Update();
    }
    l->ClearUnusedBuffer();
    AfterStoreChanged(doc, *l);
    doc.busy = false;
    return true;
}

// The 32-bit filter over every tile of the active 32-bit layer, flat tiles
// included (transparency counts as a colour here).
bool FilterActive(CMangaEngine& doc, TFilterType type, TBpp32 color, TCallbackFunc progress) {
    CMangaLayer* l = doc.ActiveLayer();
    if (l == nullptr || !l->Is32Bpp()) return false;
    doc.busy = true;
    Tile32& store = l->image32;
    ForTileRows(
        store.Rows(),
        [&](int row) {
            for (int col = 0; col < store.Cols(); ++col) {
                if (CImage32* t = store.TileAlloc(col, row)) {
                    t->Filter(type, color);
                    store.OptimizeTile(col, row, true);
                }
            }
        },
        [&](int rows) { CallbackStep(progress, rows, store.Rows()); });
    AfterStoreChanged(doc, *l);
    doc.busy = false;
    return true;
}

}  // namespace

bool CMangaEngine::ConvertLayerTo1bpp(CMangaLayer* layer, TCallbackFunc progress) {
    return ConvertLayer(*this, layer, LayerType1Bpp, false, progress);
}

bool CMangaEngine::ConvertLayerTo8bpp(CMangaLayer* layer, bool useColor, TCallbackFunc progress) {
    return ConvertLayer(*this, layer, LayerType8Bpp, useColor, progress);
}

bool CMangaEngine::ConvertLayerTo32bpp(CMangaLayer* layer, TCallbackFunc progress) {
    return ConvertLayer(*this, layer, LayerType32Bpp, false, progress);
}

bool CMangaEngine::ConvertLayerTo64bpp(CMangaLayer* layer, TCallbackFunc progress) {
    return ConvertLayer(*this, layer, LayerType64Bpp, false, progress);
}

bool CMangaEngine::ConvertLayerDisableAlpha(TCallbackFunc progress) {
    return FilterActive(*this, FILTER_OVER_COLOR, TBpp32(0xFFFFFFFFu), progress);
}

bool CMangaEngine::ConvertLayerBright(TBpp32 color, TCallbackFunc progress) {
    return FilterActive(*this, FILTER_Y_TO_ALPHA, color, progress);
}

bool CMangaEngine::ConvertFixHalftone(TCallbackFunc progress) {
    CMangaLayer* l = ActiveLayer();
    if (l == nullptr || !l->Is8Bpp()) return false;
    busy = true;
    // The dots land where the screen showed them: with the pattern's phase
    // for a store that starts left of or above the canvas.
    ScreenToGrey rule{{}, {&l->halftone, 0, 0}};
    CMangaLayer::GetHalftoneOffset(l->halftone, l->OfsX(), l->OfsY(), &rule.ox, &rule.oy);
    Tile8 grey;
    grey.Swap(l->image8);
    ConvertStore(grey, l->image8, rule, progress);
    UpdateCopy();
    l->SetHalftone(HALFTONE_NONE, l->HalftoneLine(), true);
    l->OnUpdate();
    busy = false;
    return true;
}

void CMangaEngine::ForceColorLayer() {
    for (int i = 0; i < layers.Count(); ++i) {
        CMangaLayer* l = layers.Item(i);
        if (!l->IsFolder()) ConvertLayerTo32bpp(l, nullptr);
    }
}

void CMangaEngine::ForceGrayLayer() {
    for (int i = 0; i < layers.Count(); ++i) {
        CMangaLayer* l = layers.Item(i);
        if (l->Is8Bpp()) {
            l->SetHalftone(HALFTONE_NONE, 60, true);
            l->UpdateHalftone();
        } else if (l->Is1Bpp()) {
            ConvertLayerTo8bpp(l, false, nullptr);
        } else if (l->IsVector()) {
            ConvertLayerTo32bpp(l, nullptr);
        }
    }
}

}  // namespace neet
