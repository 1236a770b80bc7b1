// The masked colour fill core against a reference that lays every pixel on its
// own, the blit through a mask, the halftone fill and the masked copies.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/commands/manga_act.h"
#include "engine/document/undo_snapshot.h"
#include "engine/image/blt.h"
#include "engine/image/halftone.h"
#include "engine/image/polygon.h"
#include "engine/image/rect_blt.h"
#include "tests/support/command_fixture.h"

namespace {

using namespace neet;
using kvtest::CommandDoc;

// An anti-aliased ellipse of the document's size at the given opacity.
void Ellipse(Tile8& mask, double cx, double cy, double rx, double ry, uint8_t value) {
    // The mask spans the whole document, so RunCase can read it at every canvas pixel and its
    // allocated rectangle is in canvas coordinates.
    mask.Resize(CommandDoc::kWidth, CommandDoc::kHeight);
    std::vector<CVector2<double>> pts;
    for (int i = 0; i < 90; ++i) {
        // Ninety vertices, one every 4 degrees (2π/90), trace the ellipse; value is the coverage
        // written inside it, so a value under 255 gives a partial-coverage shape.
        const double a = i * 6.283185307179586 / 90;
        pts.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
    CPolygonInfo info;
    info.antiAlias = true;
    info.osaa = true;
    ASSERT_TRUE(FillPolygonNZ(&info, &mask, pts, TBpp8(value), 255));
}

// Distinct pixels over the left 256 columns of every store; the rest stays
// flat, so fills meet painted, transparent and flat tiles.
void Paint(CMangaLayer& l) {
    // Only columns below 256 are painted, which is the first two 128-wide tile columns. Anything
    // to the right keeps its initial flat tiles.
    for (int y = 0; y < l.Height(); ++y)
        for (int x = 0; x < 256 && x < l.Width(); ++x) {
            // h depends on position only, so each store gets the same pattern. h % 3 is 0 exactly
            // when (x + y) % 3 is 0, because 7 ≡ 1 and 13 ≡ 1 mod 3. For example, (2, 1) gives h =
            // 27 and a transparent pixel, while (1, 0) gives h = 7 and alpha 6979.
            const uint32_t h = static_cast<uint32_t>(x * 7 + y * 13);
            if (l.Is64Bpp()) {
                const uint16_t a = (h % 3 == 0) ? 0 : static_cast<uint16_t>((h * 997) & 0xFFFF);
                PointSet(&l.image64, x, y,
                         Bpp64(a, static_cast<uint16_t>(h * 131), static_cast<uint16_t>(h * 31),
                               static_cast<uint16_t>(h * 3)));
            } else if (l.Is32Bpp()) {
                // With h = 7, alpha is 259 & 0xFF = 3 and the colour bits are 35, so most painted
                // pixels are partly transparent with differing colours.
                const uint32_t a = (h % 3 == 0) ? 0 : (h * 37) & 0xFF;
                PointSet(&l.image32, x, y, TBpp32(a << 24 | ((h * 5) & 0xFFFFFF)));
            } else if (l.Is8Bpp()) {
                PointSet(&l.image8, x, y, TBpp8(static_cast<uint8_t>(h * 11)));
            } else {
                // The bit is bit 2 of h: h = 4…7 set it and h = 0…3 clear it, giving runs of set
                // and clear pixels.
                PointSet(&l.image1, x, y, TBpp1(static_cast<uint8_t>((h >> 2) & 1)));
            }
        }
}

// Flattens the tile row by row, so pixel (x, y) sits at index y * Width + x; RunCase indexes its
// reference the same way.
template <class Tile>
std::vector<typename Tile::PixelType> Pixels(const Tile& t) {
    std::vector<typename Tile::PixelType> v;
    for (int y = 0; y < t.Height(); ++y)
        for (int x = 0; x < t.Width(); ++x) v.push_back(t.PixelGet(x, y));
    return v;
}

// Allocated tiles are never all one value after a fill.
template <class Tile>
::testing::AssertionResult TilesOptimised(const Tile& t) {
    // Tiles are taken as 128 × 128. The last row and column are clipped to the image size by the
    // min bounds, so a partial edge tile is checked only over its real pixels.
    for (int r = 0; r < t.Rows(); ++r)
        for (int c = 0; c < t.Cols(); ++c) {
            // A null tile is unallocated and already flat, so only allocated tiles must show at
            // least two distinct values.
            if (t.Tile(c, r) == nullptr) continue;
            const auto first = t.PixelGet(c * 128, r * 128);
            bool same = true;
            for (int y = r * 128; same && y < std::min(t.Height(), r * 128 + 128); ++y)
                for (int x = c * 128; same && x < std::min(t.Width(), c * 128 + 128); ++x)
                    same = t.PixelGet(x, y) == first;
            if (same) return ::testing::AssertionFailure() << "tile " << c << "," << r << " of one value kept";
        }
    return ::testing::AssertionSuccess();
}

// Selection kinds for RunCase; All, Tiles and Soft map to the fixture's SelectAll, TileSelection
// and SoftSelection.
enum class Sel { None, All, Tiles, Soft };
const char* SelName(Sel s) {
    switch (s) {
    case Sel::None: return "none";
    case Sel::All: return "all";
    case Sel::Tiles: return "tiles";
    default: return "soft";
    }
}

// One pixel through the table's operation: the plain kernel without a
// selection, the masked one with it (1-bit by the threshold rule).
template <class P>
P Lay(const CBltInfo<P>& info, P d, uint8_t c, bool masked, uint8_t m) {
    // Single-pixel source and mask arrays, so Blt and BltMask run with a width of 1.
    const TBpp8 s(c), mk(m);
    if constexpr (std::is_same_v<P, TBpp1>) {
        // 1-bit pixels keep their old value unless coverage is 128 or more and, with a selection,
        // the mask is too. For example, coverage 200 with mask 127 leaves the pixel unchanged.
        if (c < 128 || (masked && m < 128)) return d;
        // A passing pixel becomes 1 under Or and 0 under any other type, which is Sub in the
        // table.
        return TBpp1(static_cast<uint8_t>(info.type == TBltType::Or ? 1 : 0));
    } else {
        if (masked) {
            // The masked kernel gets the selection's value as its mask, and the plain kernel gets
            // none. This is why Sel::All, whose mask is presumably full, is still compared against
            // the masked path.
            BltMask(&info, &s, 0, &d, 0, 1, &mk);
        } else {
            Blt(&info, &s, 0, &d, 0, 1);
        }
        return d;
    }
}

template <class Tile>
Tile& StoreOf(CMangaLayer& l) {
    // Chosen at compile time, so each instantiation names exactly one of the layer's four stores.
    if constexpr (std::is_same_v<Tile, Tile64>)
        return l.image64;
    else if constexpr (std::is_same_v<Tile, Tile32>)
        return l.image32;
    else if constexpr (std::is_same_v<Tile, Tile8>)
        return l.image8;
    else
        return l.image1;
}
template <class Tile>
const CTilePacker<Tile>* PackedOf(const TUndoData& d) {
    // Picks the packed member of the undo record that matches the tile type; RunCase asserts it is
    // non-null before using it.
    if constexpr (std::is_same_v<Tile, Tile64>)
        return d.packed64.get();
    else if constexpr (std::is_same_v<Tile, Tile32>)
        return d.packed32.get();
    else if constexpr (std::is_same_v<Tile, Tile8>)
        return d.packed8.get();
    else
        return d.packed1.get();
}

template <class Tile>
TUndoType RectKindOf() {
    // The rectangle undo kind expected for each depth; RunCase compares it with the popped
    // record's kind.
    if constexpr (std::is_same_v<Tile, Tile64>) return UndoRect64;
    else if constexpr (std::is_same_v<Tile, Tile32>) return UndoRect32;
    else if constexpr (std::is_same_v<Tile, Tile8>) return UndoRect8;
    else return UndoRect1;
}

// The record the table gives each depth.
template <class P>
CBltInfo<P> TableInfo(TBpp32 color, bool protect) {
    CBltInfo<P> i;
    // BltRectMask refuses a non-negative cacheIndex, as the BltRectMask test shows, so the
    // reference record uses -1.
    i.cacheIndex = -1;
    if constexpr (std::is_same_v<P, TBpp64>) {
        i.color = Bpp64(color);
        // Colour value 0 chooses SubAlpha whatever protect-alpha says; any other colour uses
        // Normal under protect-alpha and NormalDA without it.
        i.type = color.value == 0 ? TBltType::SubAlpha : protect ? TBltType::Normal : TBltType::NormalDA;
    } else if constexpr (std::is_same_v<P, TBpp32>) {
        i.color = color;
        i.type = color.value == 0 ? TBltType::SubAlpha : protect ? TBltType::Normal : TBltType::NormalDA;
    } else if constexpr (std::is_same_v<P, TBpp8>) {
        // The 8-bit density is 255 minus ARGB2Y2 of the colour. DepthRulesOfTheColour expects 170
        // for opaque red and 255 for opaque black at full coverage.
        i.color = TBpp8(static_cast<uint8_t>(255 - ARGB2Y2(color)));
        i.type = color.value == 0 ? TBltType::Sub : TBltType::Color;
    } else {
        // A non-zero colour with ARGB2Y of 127 or less uses Or and sets bits; anything else,
        // including colour 0, uses Sub. The tests below expect 0xFF7F7F7F to set a bit and
        // 0xFF808080 to clear it.
        i.type = color.value != 0 && ARGB2Y(color) <= 127 ? TBltType::Or : TBltType::Sub;
    }
    return i;
}

template <class Tile>
void RunCase(int layerIndex, bool protect, TBpp32 color, Sel sel,
             NRECT (*fill)(TBpp32, Tile8*, CMangaEngine*, CMangaUndo*, std::string)) {
    using P = typename Tile::PixelType;
    // Each case builds a fresh document, so no selection, pixels or undo records carry over
    // between cases.
    CommandDoc f;
    f.Activate(layerIndex);
    CMangaLayer& layer = *f.Layer(layerIndex);
    // Protect-alpha is set before painting and filling, and TableInfo reads the same flag for the
    // reference.
    layer.SetProtectAlpha(protect);
    Paint(layer);
    switch (sel) {
    case Sel::All: f.SelectAll(); break;
    case Sel::Tiles: f.TileSelection(); break;
    case Sel::Soft: f.SoftSelection(); break;
    default: break;
    }
    Tile8 mask;
    // The ellipse spans roughly x 40…240 and y 50…190, crossing the 128 tile borders in both axes
    // and staying inside the painted columns.
    Ellipse(mask, 140, 120, 100, 70, 255);
    Tile& store = StoreOf<Tile>(layer);
    // The snapshot before the fill is both the start of the reference and the target the undo
    // record must restore.
    const std::vector<P> before = Pixels(store);

    const NRECT got = fill(color, &mask, &f.doc, &f.undo, "Fill (Test)");

    // Reference: every pixel on its own.
    const CBltInfo<P> info = TableInfo<P>(color, protect);
    // Any selection, including Sel::All, sends the reference through the masked kernel.
    const bool masked = sel != Sel::None;
    std::vector<P> want = before;
    // The mask and selection are in canvas coordinates; subtracting the layer offset gives the
    // store pixel, which matters for the moved layer.
    const int ox = layer.OfsX(), oy = layer.OfsY();
    for (int y = 0; y < CommandDoc::kHeight; ++y)
        for (int x = 0; x < CommandDoc::kWidth; ++x) {
            const uint8_t c = mask.PixelGet(x, y).value;
            // Pixels with zero coverage are left as they were in the reference.
            if (c == 0) continue;
            const int lx = x - ox, ly = y - oy;
            // Canvas pixels that fall off a moved layer's store have no destination and are
            // skipped.
            if (lx < 0 || ly < 0 || lx >= store.Width() || ly >= store.Height()) continue;
            const uint8_t m = masked ? f.Select()->mask.PixelGet(x, y).value : 255;
            // The row-major index matches the layout of Pixels.
            P& d = want[static_cast<size_t>(ly) * store.Width() + lx];
            d = Lay<P>(info, d, c, masked, m);
        }
    const std::vector<P> after = Pixels(store);
    size_t wrong = 0, firstWrong = 0;
    for (size_t i = 0; i < after.size(); ++i)
        if (!(after[i] == want[i]) && wrong++ == 0) firstWrong = i;
    EXPECT_EQ(wrong, 0u) << "first at (" << firstWrong % store.Width() << ", " << firstWrong / store.Width() << ")";
    // The fill must leave no allocated tile holding a single value.
    EXPECT_TRUE(TilesOptimised(store));

    // The rectangle: the mask's tiles in layer coordinates, cut to the selection's.
    NRECT shape = mask.AllocatedRect();
    shape.x -= ox;
    shape.y -= oy;
    NRECT rect = shape;
    if (masked) {
        NRECT s = f.Select()->mask.AllocatedRect();
        s.x -= ox;
        s.y -= oy;
        // The result is intersected with the selection's allocated rectangle, so a shape beside
        // the selection yields an empty rectangle.
        rect.GetAnd(&shape, &s);
    }
    EXPECT_EQ(got, rect);

    // The record holds the rectangle's old pixels under the label.
    if (rect.w <= 0 || rect.h <= 0) {
        EXPECT_EQ(f.undo.NextUndo(), nullptr);
        return;
    }
    // The record is popped so its label, kind, layer index and rectangle can be checked against
    // the values the fill was given.
    const TUndoData* rec = f.undo.PopUndo(f.doc);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->label, "Fill (Test)");
    EXPECT_EQ(rec->kind, RectKindOf<Tile>());
    EXPECT_EQ(rec->a, layerIndex);
    EXPECT_EQ(rec->rect, rect);
    const CTilePacker<Tile>* packed = PackedOf<Tile>(*rec);
    ASSERT_NE(packed, nullptr);
    // Deflating the packed pixels onto the store must bring back every pixel of the snapshot taken
    // before the fill.
    ASSERT_TRUE(packed->Deflate(store));
    EXPECT_TRUE(Pixels(store) == before) << "the record restores the layer";
}

struct Depth {
    const char* name;
    int layer;
    // Captureless lambdas convert to this pointer, letting one table bind each tile type to its
    // fill function.
    void (*run)(int, bool, TBpp32, Sel);
};

TEST(FillCore, EveryDepthSelectionAndColourMatchesThePixelReference) {
    const Depth depths[] = {
        {"64", CommandDoc::k64,
         [](int l, bool p, TBpp32 c, Sel s) { RunCase<Tile64>(l, p, c, s, CMangaAct::Fill64_); }},
        {"32", CommandDoc::k32,
         [](int l, bool p, TBpp32 c, Sel s) { RunCase<Tile32>(l, p, c, s, CMangaAct::Fill32_); }},
        {"8", CommandDoc::k8, [](int l, bool p, TBpp32 c, Sel s) { RunCase<Tile8>(l, p, c, s, CMangaAct::Fill8_); }},
        {"1", CommandDoc::k1, [](int l, bool p, TBpp32 c, Sel s) { RunCase<Tile1>(l, p, c, s, CMangaAct::Fill1_); }},
        {"32 moved", CommandDoc::kMoved,
         [](int l, bool p, TBpp32 c, Sel s) { RunCase<Tile32>(l, p, c, s, CMangaAct::Fill32_); }},
    };
    // 5 layers × 2 protect modes × 3 colours × 4 selections gives 120 cases. The colours are
    // opaque, 0x80 alpha and 0, which erases.
    for (const Depth& d : depths)
        for (bool protect : {false, true})
            for (TBpp32 color : {TBpp32(0xFF3366CCu), TBpp32(0x80112233u), TBpp32(0u)})
                for (Sel sel : {Sel::None, Sel::All, Sel::Tiles, Sel::Soft}) {
                    SCOPED_TRACE(std::string("depth ") + d.name + (protect ? " protect-alpha" : "") + " colour " +
                                 std::to_string(color.value) + " selection " + SelName(sel));
                    d.run(d.layer, protect, color, sel);
                }
}

// The faults of the masked and 64-bit paths, by their visible result.
TEST(FillCore, ProtectAlphaAndEraseHoldOnEveryColourDepthWithAndWithoutSelection) {
    struct Case {
        bool is64;
        bool select;
        // Protect-alpha is on in every case, so colour 0 must still erase while opaque red must
        // keep each pixel's alpha.
        bool erase;  // colour 0, else opaque red under protect-alpha
    };
    for (const Case k :
         {Case{true, false, false}, Case{true, true, false}, Case{true, false, true}, Case{true, true, true},
          Case{false, false, false}, Case{false, true, false}, Case{false, false, true}, Case{false, true, true}}) {
        SCOPED_TRACE(std::string(k.is64 ? "64" : "32") + (k.select ? " selected" : "") + (k.erase ? " erase" : ""));
        CommandDoc f;
        const int li = k.is64 ? CommandDoc::k64 : CommandDoc::k32;
        f.Activate(li);
        CMangaLayer& l = *f.Layer(li);
        l.SetProtectAlpha(true);  // colour 0 erases all the same
        // (10, 10) transparent, (20, 10) half opaque blue.
        if (k.is64) {
            // (20, 10) is set to half-opaque blue; (10, 10) stays transparent, since the fresh
            // layer is not painted.
            PointSet(&l.image64, 20, 10, Bpp64(32768, 0, 0, 65535));
        } else {
            PointSet(&l.image32, 20, 10, TBpp32(0x800000FFu));
        }
        if (k.select) f.SelectAll();
        Tile8 mask;
        mask.Resize(CommandDoc::kWidth, CommandDoc::kHeight);
        // Full coverage along row 10 for x 0…39 covers both test pixels.
        for (int x = 0; x < 40; ++x) PointSet(&mask, x, 10, TBpp8(255));
        const TBpp32 colour(k.erase ? 0u : 0xFFFF0000u);
        if (k.is64) {
            CMangaAct::Fill64_(colour, &mask, &f.doc, &f.undo, "Fill");
            // A transparent pixel stays transparent under protect-alpha, even with an opaque
            // colour.
            EXPECT_EQ(l.image64.PixelGet(10, 10).value >> 48, 0u);
            const TBpp64 p = l.image64.PixelGet(20, 10);
            if (k.erase) {
                EXPECT_EQ(p.value >> 48, 0u);
            } else {
                // The half-opaque pixel keeps alpha 32768 and becomes pure red.
                EXPECT_EQ(p.value, Bpp64(32768, 65535, 0, 0).value);
            }
        } else {
            CMangaAct::Fill32_(colour, &mask, &f.doc, &f.undo, "Fill");
            EXPECT_EQ(l.image32.PixelGet(10, 10).value >> 24, 0u);
            const TBpp32 p = l.image32.PixelGet(20, 10);
            if (k.erase) {
                EXPECT_EQ(p.value >> 24, 0u);
            } else {
                // 0x80 alpha is kept and the colour becomes red, matching the 64-bit case.
                EXPECT_EQ(p.value, 0x80FF0000u);
            }
        }
    }
}

TEST(FillCore, EightBitEraseInsideASelectionLowersTheDensity) {
    for (bool select : {false, true}) {
        CommandDoc f;
        f.Activate(CommandDoc::k8);
        // A density of 200 at (5, 5), which is outside the soft selection according to the check
        // below.
        PointSet(&f.Layer(CommandDoc::k8)->image8, 5, 5, TBpp8(200));
        if (select) f.SoftSelection();
        Tile8 mask;
        mask.Resize(CommandDoc::kWidth, CommandDoc::kHeight);
        PointSet(&mask, 5, 5, TBpp8(255));
        // Coverage 100 over a density of 180 at the selection's centre. Erasing lowers the density
        // by the coverage, so 180 − 100 = 80 with or without the selection.
        PointSet(&mask, 150, 130, TBpp8(100));
        PointSet(&f.Layer(CommandDoc::k8)->image8, 150, 130, TBpp8(180));
        CMangaAct::Fill8_(TBpp32(0u), &mask, &f.doc, &f.undo, "Fill");
        // Outside the soft selection (5, 5) stays; at its centre 180 − 100.
        EXPECT_EQ(f.Layer(CommandDoc::k8)->image8.PixelGet(5, 5).value, select ? 200 : 0) << select;
        EXPECT_EQ(f.Layer(CommandDoc::k8)->image8.PixelGet(150, 130).value, 80) << select;
    }
}

TEST(FillCore, DepthRulesOfTheColour) {
    struct Case {
        int layer;
        uint32_t colour;
        int want;  // the pixel at full coverage on an empty layer
    };
    for (const Case k :
         {Case{CommandDoc::k8, 0xFFFF0000u, 170}, Case{CommandDoc::k8, 0xFF000000u, 255},
          Case{CommandDoc::k1, 0xFF7F7F7Fu, 1}, Case{CommandDoc::k1, 0xFF808080u, 0}, Case{CommandDoc::k1, 0u, 0}}) {
        SCOPED_TRACE(k.colour);
        CommandDoc f;
        f.Activate(k.layer);
        CMangaLayer& l = *f.Layer(k.layer);
        Tile8 mask;
        mask.Resize(CommandDoc::kWidth, CommandDoc::kHeight);
        PointSet(&mask, 3, 4, TBpp8(255));
        if (k.layer == CommandDoc::k1) {
            // A set bit at (4, 4), outside the mask, must survive every case.
            PointSet(&l.image1, 4, 4, TBpp1(1));  // beside: untouched
            // The 7F colour starts from a clear bit so the test shows Or setting it; the other
            // colours start from a set bit so the tests show Sub clearing it.
            if (k.colour != 0xFF7F7F7Fu) PointSet(&l.image1, 3, 4, TBpp1(1));
            CMangaAct::Fill1_(TBpp32(k.colour), &mask, &f.doc, &f.undo, "Fill");
            EXPECT_EQ(l.image1.PixelGet(3, 4).value, k.want);
            EXPECT_EQ(l.image1.PixelGet(4, 4).value, 1);
        } else {
            CMangaAct::Fill8_(TBpp32(k.colour), &mask, &f.doc, &f.undo, "Fill");
            EXPECT_EQ(l.image8.PixelGet(3, 4).value, k.want);
        }
    }
}

TEST(FillCore, OffsetLayerRectanglesAndEmptyMasks) {
    // A moved layer: canvas (100, 50) lands on layer (0, 0) of a layer at (100, 50).
    {
        CommandDoc f;
        // Only the offset moves; mask pixel (100, 50) on the canvas is layer pixel (0, 0).
        f.Layer(CommandDoc::k32)->prop.ofsX = 100;
        f.Layer(CommandDoc::k32)->prop.ofsY = 50;
        Tile8 mask;
        mask.Resize(CommandDoc::kWidth, CommandDoc::kHeight);
        PointSet(&mask, 100, 50, TBpp8(255));
        const NRECT r = CMangaAct::Fill32_(TBpp32(0xFF010203u), &mask, &f.doc, &f.undo, "Fill");
        EXPECT_EQ(f.Layer(CommandDoc::k32)->image32.PixelGet(0, 0).value, 0xFF010203u);
        // The mask's allocated tile (0, 0) covers canvas 0…127; shifted by (−100, −50) it becomes
        // (−100, −50, 128, 128).
        EXPECT_EQ(r, NRECT(-100, -50, 128, 128));
    }
    // A mask covering nothing, on a layer at the origin and on a moved one, and
    // a shape beside the selection: nothing changes and nothing is pushed.
    struct Case {
        const char* what;
        int ofsX;
        bool beside;
    };
    for (const Case k : {Case{"empty", 0, false}, Case{"empty moved", 40, false}, Case{"beside", 0, true}}) {
        SCOPED_TRACE(k.what);
        CommandDoc f;
        f.Layer(CommandDoc::k32)->prop.ofsX = k.ofsX;
        Tile8 mask;
        mask.Resize(CommandDoc::kWidth, CommandDoc::kHeight);
        if (k.beside) {
            // The selection covers tile (1, 0) and the mask covers tile (2, 0), so their
            // rectangles do not intersect and the fill rectangle is empty.
            f.TileSelection();                     // tile (1, 0)
            PointSet(&mask, 260, 10, TBpp8(255));  // tile (2, 0)
        }
        // A snapshot of the whole document, so Same detects any change the fill makes, not only
        // changes to the layer.
        const kvtest::DocSnapshot before(f.doc);
        const NRECT r = CMangaAct::Fill32_(TBpp32(0xFF000000u), &mask, &f.doc, &f.undo, "Fill");
        EXPECT_TRUE(r.w == 0 || r.h == 0);
        EXPECT_FALSE(f.undo.CanUndo());
        EXPECT_TRUE(before.Same(f.doc));
    }
}

TEST(FillCore, AMaskOfAnotherSizeThanTheSelectionPushesItsRecordAndDrawsNothing) {
    CommandDoc f;
    f.SoftSelection();
    Tile8 mask;
    // The mask is 200 × 200 while the soft selection has the document's size. Per this test, the
    // record is still pushed but pixel (150, 130) stays 0.
    mask.Resize(200, 200);
    PointSet(&mask, 150, 130, TBpp8(255));
    CMangaAct::Fill32_(TBpp32(0xFF000000u), &mask, &f.doc, &f.undo, "Fill");
    EXPECT_TRUE(f.undo.CanUndo());
    EXPECT_EQ(f.Layer(CommandDoc::k32)->image32.PixelGet(150, 130).value, 0u);
}

TEST(FillCore, TileAlignedSelectionRestrictsTheFill) {
    CommandDoc f;
    // The tile selection covers columns 128…255 of rows 0…127, so only that span of row 5 turns
    // opaque black.
    f.TileSelection();  // columns 128 … 255 of rows 0 … 127
    Tile8 mask;
    mask.Resize(CommandDoc::kWidth, CommandDoc::kHeight);
    for (int x = 0; x < CommandDoc::kWidth; ++x) PointSet(&mask, x, 5, TBpp8(255));
    CMangaAct::Fill32_(TBpp32(0xFF000000u), &mask, &f.doc, &f.undo, "Fill");
    const Tile32& s = f.Layer(CommandDoc::k32)->image32;
    EXPECT_EQ(s.PixelGet(127, 5).value, 0u);
    EXPECT_EQ(s.PixelGet(128, 5).value, 0xFF000000u);
    EXPECT_EQ(s.PixelGet(255, 5).value, 0xFF000000u);
    EXPECT_EQ(s.PixelGet(256, 5).value, 0u);
}

// --- the blit through a mask ------------------------------------------------------

TEST(BltRectMask, RefusesMismatchedSizesClippedAwayRectanglesAndWorkerSlots) {
    Tile8 src, mask, small;
    src.Resize(64, 64);
    mask.Resize(64, 64);
    small.Resize(32, 64);
    PointSet(&src, 1, 1, TBpp8(255));
    PointSet(&mask, 1, 1, TBpp8(255));
    Tile32 dst;
    dst.Resize(64, 64);
    CBltInfo<TBpp32> info;
    info.type = TBltType::NormalDA;
    info.color = TBpp32(0xFF00FF00u);
    // The mask is 32 wide against a 64-wide source, so the call is refused.
    EXPECT_FALSE(BltRectMask(&info, &dst, 0, 0, &src, 0, 0, 64, 64, &small));
    // A destination x of 100 lies past the 64-wide destination, leaving nothing to draw.
    EXPECT_FALSE(BltRectMask(&info, &dst, 100, 0, &src, 0, 0, 64, 64, &mask));
    info.cacheIndex = 1;
    // A cacheIndex of 1 is refused, and (1, 1) remains 0 after all three refusals.
    EXPECT_FALSE(BltRectMask(&info, &dst, 0, 0, &src, 0, 0, 64, 64, &mask));
    EXPECT_EQ(dst.PixelGet(1, 1).value, 0u);
    info.cacheIndex = -1;
    EXPECT_TRUE(BltRectMask(&info, &dst, 0, 0, &src, 0, 0, 64, 64, &mask));
    EXPECT_EQ(dst.PixelGet(1, 1).value, 0xFF00FF00u);
}

TEST(BltRectMask, EveryDestinationDepthReadsTheMaskAtTheSourcePosition) {
    // Source 300 × 200 with coverage at (150, 20) and (160, 20); the mask lets
    // through only (150, 20); destination of another size, drawn at an offset.
    Tile8 src, mask;
    src.Resize(300, 200);
    mask.Resize(300, 200);
    PointSet(&src, 150, 20, TBpp8(255));
    PointSet(&src, 160, 20, TBpp8(255));
    PointSet(&mask, 150, 20, TBpp8(255));
    // The source rectangle starts at x 100 and is drawn at destination x dx + 100 = 0. So source
    // (150, 20) lands on (50, 25) and (160, 20) lands on (60, 25).
    const int dx = -100, dy = 5;  // source (150, 20) → destination (50, 25)
    Tile64 d64;
    Tile32 d32;
    Tile8 d8;
    Tile1 d1;
    d64.Resize(90, 40);
    d32.Resize(90, 40);
    d8.Resize(90, 40);
    d1.Resize(90, 40);
    CBltInfo<TBpp64> i64;
    i64.type = TBltType::NormalDA;
    i64.color = Bpp64(0xFFFF, 1, 2, 3);
    CBltInfo<TBpp32> i32;
    i32.type = TBltType::NormalDA;
    i32.color = TBpp32(0xFF010203u);
    CBltInfo<TBpp8> i8;
    i8.type = TBltType::Color;
    i8.color = TBpp8(77);
    CBltInfo<TBpp1> i1;
    i1.type = TBltType::Or;
    // The same source rectangle and mask go to all four depths. Each must draw at (50, 25), where
    // the mask is 255, and leave (60, 25) empty, where the mask at the source position is 0.
    ASSERT_TRUE(BltRectMask(&i64, &d64, dx + 100, dy, &src, 100, 0, 200, 200, &mask));
    ASSERT_TRUE(BltRectMask(&i32, &d32, dx + 100, dy, &src, 100, 0, 200, 200, &mask));
    ASSERT_TRUE(BltRectMask(&i8, &d8, dx + 100, dy, &src, 100, 0, 200, 200, &mask));
    ASSERT_TRUE(BltRectMask(&i1, &d1, dx + 100, dy, &src, 100, 0, 200, 200, &mask));
    EXPECT_EQ(d64.PixelGet(50, 25).value, Bpp64(0xFFFF, 1, 2, 3).value);
    EXPECT_EQ(d32.PixelGet(50, 25).value, 0xFF010203u);
    EXPECT_EQ(d8.PixelGet(50, 25).value, 77);
    EXPECT_EQ(d1.PixelGet(50, 25).value, 1);
    EXPECT_EQ(d64.PixelGet(60, 25).value, 0u);
    EXPECT_EQ(d32.PixelGet(60, 25).value, 0u);
    EXPECT_EQ(d8.PixelGet(60, 25).value, 0);
    EXPECT_EQ(d1.PixelGet(60, 25).value, 0);
}

// --- halftone fill ----------------------------------------------------------------

TEST(FillCore, HalftoneFillSetsTheScreensDotsEvenForColourZero) {
    for (bool select : {false, true}) {
        for (uint32_t colour : {0xFF000000u, 0u, 0xFFFFFFFFu}) {
            SCOPED_TRACE(std::to_string(colour) + (select ? " selected" : ""));
            CommandDoc f;
            f.Activate(CommandDoc::k1);
            CMangaLayer& l = *f.Layer(CommandDoc::k1);
            // White clears: the layer is first filled with 1 across every tile, and the dots then
            // become 0.
            const bool clears = colour == 0xFFFFFFFFu;
            if (clears)
                for (int r = 0; r < l.image1.Rows(); ++r)
                    for (int c = 0; c < l.image1.Cols(); ++c) l.image1.SetTileColor(c, r, TBpp1(1));
            if (select) f.SoftSelection();
            Tile8 mask;
            // Coverage of 128 gives the halftone screen a middle tone to break into dots.
            Ellipse(mask, 150, 130, 80, 60, 128);
            // The screen applied by hand.
            Tile1 dots;
            dots.Resize(mask.Width(), mask.Height());
            CHalftoneData screen;
            // The same type arguments and the numbers 70 and 600 are passed to Fill1HT_ below, so
            // the dots computed by hand match the ones the fill makes.
            ASSERT_TRUE(screen.Create(HALFTONE_CIRCLE, 70, 600));
            CMangaLayer::UpdateHalftone(screen, dots, mask, 0, 0, mask.Width(), mask.Height(), 0, 0);
            CMangaAct::Fill1HT_(TBpp32(colour), &mask, 70, 600, &f.doc, &f.undo, "Filter (Line)");
            int set = 0;
            for (int y = 0; y < CommandDoc::kHeight; ++y)
                for (int x = 0; x < CommandDoc::kWidth; ++x) {
                    bool dot = dots.PixelGet(x, y).value != 0;
                    // With a selection, a dot is dropped where the selection mask is under 128.
                    if (select && f.Select()->mask.PixelGet(x, y).value < 128) dot = false;
                    // Black and colour 0 both set the dots; white clears them. Away from dots, the
                    // layer keeps its starting value.
                    const int want = dot ? (clears ? 0 : 1) : (clears ? 1 : 0);
                    ASSERT_EQ(l.image1.PixelGet(x, y).value, want) << x << "," << y;
                    set += dot;
                }
            // The dot count guards against the test passing on an empty screen.
            EXPECT_GT(set, 0) << "the screen made dots";
        }
    }
}

// --- masked copies ----------------------------------------------------------------

TEST(ApplyWithMask, EightBitBlendsByTheMaskValue) {
    struct Case {
        int m;
        int want;  // old 100, source 200
    };
    // The result is (src × m + old × (255 − m)) / 255, truncated. For m = 128 this is (25600 +
    // 12700) / 255 = 150.
    for (const Case k : {Case{0, 100}, Case{128, (200 * 128 + 100 * 127) / 255}, Case{255, 200}}) {
        SCOPED_TRACE(k.m);
        Tile8 src, dst, mask;
        src.Resize(256, 256);
        dst.Resize(256, 256);
        mask.Resize(300, 300);
        PointSet(&src, 3, 3, TBpp8(200));
        PointSet(&dst, 3, 3, TBpp8(100));
        // Destination (3, 3) reads the mask at (3 + 10, 3 + 20) = (13, 23), through the mask
        // offset passed below.
        PointSet(&mask, 13, 23, TBpp8(static_cast<uint8_t>(k.m)));
        NRECT r(0, 0, 10, 10);
        CMangaAct::ApplyWithMask8(r, src, dst, mask, 10, 20);
        EXPECT_EQ(dst.PixelGet(3, 3).value, k.want);
    }
}

TEST(ApplyWithMask, OutsideSourceNegativePositionsAndFlatTiles) {
    // Outside the source reads 0; mask positions off the mask are skipped.
    Tile8 src, dst, mask;
    src.Resize(100, 100);
    dst.Resize(300, 300);
    mask.Resize(300, 300);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            mask.SetTileColor(c, r, TBpp8(255));
            dst.SetTileColor(c, r, TBpp8(50));
        }
    // The rectangle covers x −20…179 and y 90…109. Its negative columns have no mask position and
    // are skipped.
    NRECT r(-20, 90, 200, 20);
    CMangaAct::ApplyWithMask8(r, src, dst, mask, 0, 0);
    // The source is 100 × 100 and never painted, so inside it the full mask copies 0 over the flat
    // 50.
    EXPECT_EQ(dst.PixelGet(95, 95).value, 0) << "inside the source, which is 0";
    EXPECT_EQ(dst.PixelGet(150, 95).value, 0) << "outside the source reads 0";
    // Row 120 is below the rectangle, so the flat 50 stays.
    EXPECT_EQ(dst.PixelGet(150, 120).value, 50) << "outside the rectangle";
    // A flat destination written with its own value stays flat.
    Tile8 same, flat, full;
    same.Resize(256, 256);
    flat.Resize(256, 256);
    full.Resize(256, 256);
    for (int rr = 0; rr < 2; ++rr)
        for (int c = 0; c < 2; ++c) {
            same.SetTileColor(c, rr, TBpp8(70));
            flat.SetTileColor(c, rr, TBpp8(70));
            full.SetTileColor(c, rr, TBpp8(255));
        }
    NRECT all(0, 0, 256, 256);
    CMangaAct::ApplyWithMask8(all, same, flat, full, 0, 0);
    // Copying 70 onto flat 70 under a full mask must leave the destination with no allocated
    // tiles.
    EXPECT_EQ(flat.AllocatedTileCount(), 0);

    // 1-bit: bits copied where the mask is 128 or more, at a negative offset.
    Tile1 s1, d1;
    s1.Resize(200, 200);
    d1.Resize(200, 200);
    PointSet(&s1, 10, 10, TBpp1(1));
    PointSet(&s1, 11, 10, TBpp1(1));
    Tile8 m1;
    m1.Resize(200, 200);
    PointSet(&m1, 5, 7, TBpp8(128));
    PointSet(&m1, 6, 7, TBpp8(127));
    NRECT r1(0, 0, 20, 20);
    // With offset (−5, −3), destination (10, 10) reads mask (5, 7), which is 128 and lets the bit
    // through. (11, 10) reads mask (6, 7), which is 127 and blocks it.
    CMangaAct::ApplyWithMask1(r1, s1, d1, m1, -5, -3);
    EXPECT_EQ(d1.PixelGet(10, 10).value, 1);
    EXPECT_EQ(d1.PixelGet(11, 10).value, 0);
    Tile1 flat1, src1;
    flat1.Resize(128, 128);
    src1.Resize(128, 128);
    NRECT r2(0, 0, 128, 128);
    // An empty source copied onto an empty destination under the full 8-bit mask must allocate no
    // tiles either.
    CMangaAct::ApplyWithMask1(r2, src1, flat1, full, 0, 0);
    EXPECT_EQ(flat1.AllocatedTileCount(), 0);
}

}  // namespace
