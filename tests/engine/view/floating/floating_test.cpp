/*
 * Checks CMangaViewFloating as it lifts a layer's selected pixels into floating stores, cuts them
 * from the layer, places them back at a moved offset and cancels. Each check runs for layers of
 * every depth and for several selection masks. Expected pixels come from a per-pixel model, Ops,
 * built on the blit kernels, and Compare skips pixels the model marks kUnknown. Each sequence
 * starts with BeginMovePart or a BeginTransform variant, may add offsets with AddMovePartOfs, and
 * ends with CancelMovePart or with RestoreFloating followed by EndMovePart or EndTransform; every
 * finished sequence is expected to leave no floating tiles allocated. Folders float through their
 * rasterized image and are restored member by member by id.
 */
#include "engine/view/floating/view_floating.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/document/compositor.h"
#include "tests/engine/view/floating/floating_support.h"
#include "tests/support/blt_pixel.h"

namespace neet {
namespace {

using kvtest::FloatDoc;
using kvtest::kOfsX;
using kvtest::kOfsY;
using kvtest::MaskKind;

// Marks a reference pixel the model cannot predict; Compare skips it and Put passes it on, so any
// pixel built from one stays unchecked.
constexpr uint64_t kUnknown = std::numeric_limits<uint64_t>::max();

// One pixel through a kernel, as the reference works.
template <class D, class S>
uint64_t Kernel(TBltType type, uint64_t dst, uint64_t src) {
    // Only the blend type is set on the info; everything else keeps its default.
    CBltInfo<D> info;
    info.type = type;
    return static_cast<uint64_t>(
        kvtest::BltPixel<D, S>(info, static_cast<kvtest::Raw<D>>(dst), static_cast<kvtest::Raw<S>>(src)));
}

// What lifting, cutting and placing do to one pixel of each depth. 1-bit
// pixels have no partial coverage: a partly selected one is left unchecked.
template <class Store>
struct Ops {
    using P = typename Store::PixelType;
    // The 64- and 32-bit stores carry alpha and use the alpha-aware kernels; 8-bit uses the plain
    // Sub and Or kernels.
    static constexpr bool kColour = std::is_same_v<Store, Tile64> || std::is_same_v<Store, Tile32>;
    // The part of a pixel that a mask value carries into the floating store: a 1-bit pixel is kept
    // whole at 255, becomes 0 at 0, and is unknown in between.
    static uint64_t Lift(uint64_t v, int m) {
        if constexpr (std::is_same_v<Store, Tile1>)
            return m == 255 ? v : m == 0 ? 0 : kUnknown;
        else
            return Kernel<P, TBpp8>(kColour ? TBltType::SubAlpha_I : TBltType::Sub_I, v, m);
    }
    // What stays in the layer after cutting, the complement of Lift: a 1-bit pixel is cleared at
    // 255 and kept at 0.
    static uint64_t Cut(uint64_t v, int m) {
        if constexpr (std::is_same_v<Store, Tile1>)
            return m == 255 ? 0 : m == 0 ? v : kUnknown;
        else
            return Kernel<P, TBpp8>(kColour ? TBltType::SubAlpha : TBltType::Sub, v, m);
    }
    // Blends a lifted pixel onto the layer pixel at its target; 1-bit placement ORs the bits
    // together.
    static uint64_t Put(uint64_t dst, uint64_t src) {
        if (dst == kUnknown || src == kUnknown) return kUnknown;
        if constexpr (std::is_same_v<Store, Tile1>)
            return dst | src;
        else
            return Kernel<P, P>(kColour ? TBltType::NormalDA : TBltType::Or, dst, src);
    }
};

// The first pixel where a store differs from the reference (unknown
// pixels skipped), or "".
template <class Store>
std::string Compare(const Store& s, const std::vector<uint64_t>& want, int w) {
    const std::vector<uint64_t> got = kvtest::Snapshot(s);
    if (got.size() != want.size()) return "size differs";
    for (size_t i = 0; i < got.size(); ++i)
        if (want[i] != kUnknown && got[i] != want[i])
            return "at " + std::to_string(i % w) + "," + std::to_string(i / w) + ": " + std::to_string(got[i]) +
                   " vs " + std::to_string(want[i]);
    return "";
}

// Text layers are checked through their 32-bit store, the one ForStore hands over for them.
struct KindCase {
    const char* name;
    TLayerType kind;
};
constexpr KindCase kKinds[] = {
    {"64-bit", LayerType64Bpp}, {"32-bit", LayerType32Bpp}, {"8-bit", LayerType8Bpp},
    {"1-bit", LayerType1Bpp},   {"text", LayerTypeText},
};
constexpr MaskKind kMasks[] = {MaskKind::None, MaskKind::Feathered, MaskKind::TileAligned, MaskKind::All,
                               MaskKind::Hard};

// The floating rectangle a mask gives the fixture's layer: the mask's box,
// and for an empty mask the layer's painted box on the canvas.
template <class Store>
NRECT ExpectedRect(MaskKind m, const Store& store) {
    // For an empty mask, scans the store for non-zero pixels and shifts each by the layer offset
    // (7, -5) into canvas coordinates.
    if (m != MaskKind::None) return kvtest::MaskBox(m);
    NRECT r;
    for (int y = 0; y < store.Height(); ++y)
        for (int x = 0; x < store.Width(); ++x)
            if (store.PixelGet(x, y).value != 0) r.Add(x + kOfsX, y + kOfsY);
    return r;
}

// For each depth and mask, lifting with cut set must float exactly the expected box and leave the
// modelled cut in the layer. After an offset and CancelMovePart, the layer must be restored bit
// for bit and every tile freed.
TEST(CMangaViewFloating, LiftCutsOnlyTheSelectedPartAndCancelPutsTheLayerBack) {
    for (const KindCase& k : kKinds) {
        for (const MaskKind m : kMasks) {
            SCOPED_TRACE(std::string(k.name) + " with " + kvtest::MaskName(m) + " mask");
            FloatDoc d(k.kind);
            kvtest::SetMask(d.Select(), m);
            CMangaViewFloating& fl = d.Floating();
            kvtest::ForStore(*d.layer, fl, [&](auto& store, auto& floating, auto& saved, auto&) {
                using Store = std::remove_reference_t<decltype(store)>;
                const int sw = store.Width(), sh = store.Height();
                const std::vector<uint64_t> before = kvtest::Snapshot(store);
                const NRECT want = ExpectedRect(m, store);

                fl.BeginMovePart(true, false);
                ASSERT_TRUE(fl.MovePart());
                EXPECT_EQ(fl.floatingRect, want);
                // The origin is the rectangle's corner in layer coordinates: the hard mask's box
                // starts at canvas (40, 30), so with offset (7, -5) the origin is (33, 35).
                EXPECT_EQ(fl.originX, want.x - kOfsX);
                EXPECT_EQ(fl.originY, want.y - kOfsY);

                // The layer keeps what the mask leaves; with no mask the
                // whole rectangle goes.
                std::vector<uint64_t> cut = before;
                for (int y = 0; y < sh; ++y)
                    for (int x = 0; x < sw; ++x) {
                        uint64_t& v = cut[static_cast<size_t>(y) * sw + x];
                        // Without a mask, every pixel inside the rectangle is cleared outright;
                        // with one, the cut kernel weighs each pixel by its mask value.
                        if (m == MaskKind::None)
                            v = want.Inside(x + kOfsX, y + kOfsY) ? 0 : v;
                        else
                            v = Ops<Store>::Cut(v, kvtest::MaskValue(m, x + kOfsX, y + kOfsY));
                    }
                EXPECT_EQ(Compare(store, cut, sw), "");

                // The floating pixels are the selected part of the layer.
                std::vector<uint64_t> lifted;
                for (int y = 0; y < want.h; ++y)
                    for (int x = 0; x < want.w; ++x) {
                        const int cx = want.x + x, cy = want.y + y;
                        const int lx = cx - kOfsX, ly = cy - kOfsY;
                        // Rectangle points that fall outside the layer's store count as 0 in the
                        // expected floating pixels.
                        const uint64_t src = lx >= 0 && ly >= 0 && lx < sw && ly < sh
                                                 ? before[static_cast<size_t>(ly) * sw + lx]
                                                 : 0;
                        lifted.push_back(m == MaskKind::None ? src
                                                             : Ops<Store>::Lift(src, kvtest::MaskValue(m, cx, cy)));
                    }
                EXPECT_EQ(floating.Width(), want.w);
                EXPECT_EQ(floating.Height(), want.h);
                EXPECT_EQ(Compare(floating, lifted, want.w), "");
                // Only the saved copy's width is checked here; its contents are checked indirectly
                // when the cancel below must restore the layer.
                EXPECT_EQ(saved.Width(), want.w);

                // The offset added before cancelling must not shift anything when the layer is put
                // back.
                fl.AddMovePartOfs(4.0, -3.0);
                fl.CancelMovePart();
                EXPECT_FALSE(fl.MovePart());
                EXPECT_EQ(kvtest::DiffersFrom(store, before, sw), "");
                EXPECT_EQ(kvtest::FloatingTiles(fl), 0);
            });
        }
    }
}

// Transform lifting floats the same rectangle a move would, grown by one pixel on each side;
// restoring and ending it leaves the layer as it was.
TEST(CMangaViewFloating, TransformLiftsTheRectangleGrownByOneAndCancelRestoresIt) {
    for (const KindCase& k : kKinds) {
        for (const MaskKind m : {MaskKind::None, MaskKind::Feathered, MaskKind::All}) {
            SCOPED_TRACE(std::string(k.name) + " with " + kvtest::MaskName(m) + " mask");
            FloatDoc d(k.kind);
            kvtest::SetMask(d.Select(), m);
            CMangaViewFloating& fl = d.Floating();
            kvtest::ForStore(*d.layer, fl, [&](auto& store, auto&, auto&, auto&) {
                const std::vector<uint64_t> before = kvtest::Snapshot(store);
                NRECT want = ExpectedRect(m, store);
                want.Extend(1, 1);
                fl.BeginTransformFree();
                ASSERT_TRUE(fl.TransformMode());
                EXPECT_TRUE(fl.TypeFree());
                EXPECT_EQ(fl.floatingRect, want);
                fl.RestoreFloating(d.layer);
                fl.EndTransform();
                EXPECT_FALSE(fl.TransformMode());
                EXPECT_EQ(kvtest::DiffersFrom(store, before, store.Width()), "");
                EXPECT_EQ(kvtest::FloatingTiles(fl), 0);
            });
        }
    }
}

// Begun, dragged, restored and ended as the move command does: the layer
// with the part blended at the rounded offset.
TEST(CMangaViewFloating, MovedPartLandsAtTheRoundedOffset) {
    struct Drag {
        double dx, dy;
        int rx, ry;
    };
    // Offsets round half up: -30.5 lands at -30, not -31, 20.49 at 20, and (0.4, -0.4) at no move
    // at all.
    constexpr Drag kDrags[] = {{12.6, -7.4, 13, -7}, {-30.5, 20.49, -30, 20}, {0.4, -0.4, 0, 0}};
    for (const KindCase& k : kKinds) {
        for (const MaskKind m : {MaskKind::Hard, MaskKind::Feathered, MaskKind::TileAligned, MaskKind::None}) {
            for (const bool cutPixels : {true, false}) {
                for (const Drag& g : kDrags) {
                    SCOPED_TRACE(std::string(k.name) + " " + kvtest::MaskName(m) + (cutPixels ? " cut" : " copy") +
                                 " by " + std::to_string(g.dx) + "," + std::to_string(g.dy));
                    FloatDoc d(k.kind);
                    kvtest::SetMask(d.Select(), m);
                    CMangaViewFloating& fl = d.Floating();
                    kvtest::ForStore(*d.layer, fl, [&](auto& store, auto&, auto&, auto&) {
                        using Store = std::remove_reference_t<decltype(store)>;
                        const int sw = store.Width(), sh = store.Height();
                        const std::vector<uint64_t> before = kvtest::Snapshot(store);
                        fl.BeginMovePart(cutPixels, false);
                        // Added in two halves so the offset must build up before rounding: 6.3 +
                        // 6.3 = 12.6 rounds to 13, whereas rounding each half would give 12.
                        fl.AddMovePartOfs(g.dx * 0.5, g.dy * 0.5);
                        fl.AddMovePartOfs(g.dx * 0.5, g.dy * 0.5);
                        fl.RestoreFloating(d.layer);
                        fl.EndMovePart();
                        EXPECT_FALSE(fl.MovePart());

                        std::vector<uint64_t> want = before;
                        // Without a mask the whole painted box floats: every
                        // painted pixel moves, fully.
                        auto maskAt = [&](int x, int y) {
                            // Without a mask, every painted pixel counts as fully selected.
                            return m == MaskKind::None ? 255 : kvtest::MaskValue(m, x + kOfsX, y + kOfsY);
                        };
                        // A move that rounds to (0, 0) leaves the layer exactly as it was, even
                        // when pixels were cut.
                        if (g.rx != 0 || g.ry != 0) {
                            if (cutPixels)
                                for (int y = 0; y < sh; ++y)
                                    for (int x = 0; x < sw; ++x) {
                                        uint64_t& v = want[static_cast<size_t>(y) * sw + x];
                                        // Without a mask the box is cleared, not erased.
                                        v = m == MaskKind::None ? 0 : Ops<Store>::Cut(v, maskAt(x, y));
                                    }
                            // Each selected source pixel, read from the untouched snapshot, is
                            // blended at its shifted place; for a copy this lands on the original
                            // layer.
                            for (int y = 0; y < sh; ++y)
                                for (int x = 0; x < sw; ++x) {
                                    const int tx = x + g.rx, ty = y + g.ry;
                                    // Pixels shifted past the layer's store are dropped.
                                    if (tx < 0 || ty < 0 || tx >= sw || ty >= sh) continue;
                                    const int mv = maskAt(x, y);
                                    // Unselected sources place nothing.
                                    if (mv == 0) continue;
                                    uint64_t& v = want[static_cast<size_t>(ty) * sw + tx];
                                    v = Ops<Store>::Put(v,
                                                        Ops<Store>::Lift(before[static_cast<size_t>(y) * sw + x], mv));
                                }
                        }
                        EXPECT_EQ(Compare(store, want, sw), "");
                        EXPECT_EQ(kvtest::FloatingTiles(fl), 0);
                    });
                }
            }
        }
    }
}

// A folder of three members (32, 8 and 1 bit) floats through the folder's
// raster; restoring finds each member by its id, even after a reorder.
TEST(CMangaViewFloating, FolderFloatsItsRasterAndRestoresEveryMemberById) {
    // Three masks: the whole canvas, none (which floats the folder's own rectangle) and a
    // feathered disc.
    for (const MaskKind m : {MaskKind::All, MaskKind::None, MaskKind::Feathered}) {
        SCOPED_TRACE(kvtest::MaskName(m));
        kvtest::CompositeDoc d(kvtest::kCanvasW, kvtest::kCanvasH);
        CMangaLayer* a = d.Add(LayerType32Bpp, 1, 10);
        kvtest::Paint(a->image32, 10, 10, 200, 150, 1);
        CMangaLayer* b = d.Add(LayerType8Bpp, 2, 10);
        b->SetOffset(5, 3);
        kvtest::Paint(b->image8, 50, 40, 150, 180, 2);
        CMangaLayer* c = d.Add(LayerType1Bpp, 3, 10);
        kvtest::Paint(c->image1, 100, 0, 120, 100, 3);
        d.Add(LayerTypeFolder, 10);
        for (int i = 0; i < d.doc.layers.Count(); ++i) d.doc.layers.Item(i)->OnUpdate();
        // Index 3 is the folder, added last; making it active gives it the selection that receives
        // the mask.
        d.doc.SetActive(3);
        kvtest::SetMask(*d.doc.ActiveSelect(), m);
        const auto sa = kvtest::Snapshot(a->image32);
        const auto sb = kvtest::Snapshot(b->image8);
        const auto sc = kvtest::Snapshot(c->image1);
        // The reference raster is taken before lifting, because lifting empties the members.
        Tile32 raster;
        d.doc.raster->RasterizeFolderForTransform(&raster, d.doc.layers.Item(3));

        // With an empty mask the rectangle is the folder's own, from FolderRect; in both cases it
        // is grown by one.
        NRECT want = m == MaskKind::None ? d.doc.FolderRect(true) : kvtest::MaskBox(m);
        want.Extend(1, 1);
        CMangaView view(&d.doc);
        CMangaViewFloating& fl = *view.floating;
        fl.BeginTransform();
        EXPECT_EQ(fl.floatingRect, want);
        // One backup for each member layer.
        ASSERT_EQ(fl.backupLayers.size(), 3u);
        // Samples every third pixel in each direction.
        for (int y = 0; y < want.h; y += 3)
            for (int x = 0; x < want.w; x += 3) {
                const int cx = want.x + x, cy = want.y + y;
                const uint64_t src = raster.PixelGet(cx, cy).value;
                const uint64_t lifted = m == MaskKind::None ? src
                                                            : Ops<Tile32>::Lift(src, kvtest::MaskValue(m, cx, cy));
                ASSERT_EQ(fl.floating32.PixelGet(x, y).value, lifted) << x << "," << y;
            }
        // A fully selected pixel left every member.
        EXPECT_EQ(a->image32.PixelGet(150, 120).value >> 24, 0u);
        EXPECT_EQ(b->image8.PixelGet(145, 117).value, 0);

        // Moved in the table meanwhile: restored by id all the same.
        CMangaLayer* folder = d.doc.layers.Item(3);
        // Reorders the layer table so that a lookup by index would now find a different layer.
        ASSERT_TRUE(d.doc.layers.insert(0, 2));
        ASSERT_NE(d.doc.layers.Item(0), a);
        // Restores through the folder pointer taken before the reorder.
        fl.RestoreFloating(folder);
        fl.EndTransform();
        EXPECT_EQ(kvtest::DiffersFrom(a->image32, sa, a->image32.Width()), "");
        EXPECT_EQ(kvtest::DiffersFrom(b->image8, sb, b->image8.Width()), "");
        EXPECT_EQ(kvtest::DiffersFrom(c->image1, sc, c->image1.Width()), "");
        EXPECT_EQ(kvtest::FloatingTiles(fl), 0);
        EXPECT_TRUE(fl.backupLayers.empty());
    }
}

// Every raster depth of a folder floats: a visible, unlocked 64-bit member
// reaching past the others widens the rectangle, is lifted (emptied) with
// them and comes back whole; hidden and locked members stay untouched.
TEST(CMangaViewFloating, FolderLiftsItsMembersOfEveryDepth) {
    kvtest::CompositeDoc d(kvtest::kCanvasW, kvtest::kCanvasH);
    CMangaLayer* a = d.Add(LayerType32Bpp, 1, 10);
    kvtest::Paint(a->image32, 10, 10, 60, 50, 1);
    CMangaLayer* deep = d.Add(LayerType64Bpp, 2, 10);
    for (int y = 150; y < 180; ++y)
        for (int x = 200; x < 240; ++x) PointSet(&deep->image64, x, y, Bpp64(0xFFFF, 0x1000, 0x2000, 0x3000));
    CMangaLayer* hidden = d.Add(LayerType64Bpp, 3, 10);
    PointSet(&hidden->image64, 5, 5, Bpp64(0xFFFF, 1, 2, 3));
    hidden->SetVisible(false);
    CMangaLayer* locked = d.Add(LayerType8Bpp, 4, 10);
    PointSet(&locked->image8, 6, 6, TBpp8(9));
    locked->SetLocked(true);
    d.Add(LayerTypeFolder, 10);
    for (int i = 0; i < d.doc.layers.Count(); ++i) d.doc.layers.Item(i)->OnUpdate();
    d.doc.SetActive(4);
    const auto sd = kvtest::Snapshot(deep->image64);
    const auto sh = kvtest::Snapshot(hidden->image64);
    const auto sl = kvtest::Snapshot(locked->image8);

    CMangaView view(&d.doc);
    CMangaViewFloating& fl = *view.floating;
    fl.BeginTransform();
    // Member a covers 10..69 × 10..59 and deep covers 200..239 × 150..179. Their union, 10..239 ×
    // 10..179, grown by one gives (9, 9, 232, 172). The hidden pixel at (5, 5) and the locked one
    // at (6, 6) would have moved the corner lower, so they were left out.
    EXPECT_EQ(fl.floatingRect, NRECT(9, 9, 232, 172)) << "the 64-bit member's pixels reach (239, 179)";
    // Backups only for a and deep; the hidden and locked members get none.
    EXPECT_EQ(fl.backupLayers.size(), 2u);
    EXPECT_TRUE(deep->image64.AllocatedRectDetail().IsNull()) << "lifted out of the member";
    EXPECT_EQ(kvtest::DiffersFrom(hidden->image64, sh, hidden->image64.Width()), "");
    EXPECT_EQ(kvtest::DiffersFrom(locked->image8, sl, locked->image8.Width()), "");
    fl.RestoreFloating(d.doc.layers.Item(4));
    fl.EndTransform();
    EXPECT_EQ(kvtest::DiffersFrom(deep->image64, sd, deep->image64.Width()), "");
}

TEST(CMangaViewFloating, PyramidLevelsHalveFromTheBaseRoundingOddSizesUp) {
    FloatDoc d(LayerType32Bpp);
    d.layer->image32.Clear();
    kvtest::Paint(d.layer->image32, 0, 0, 103, 101, 9);
    // Opaque corners pin the painted box to 103 × 101.
    PointSet(&d.layer->image32, 0, 0, TBpp32(0xFF000000u));
    PointSet(&d.layer->image32, 102, 100, TBpp32(0xFF000000u));
    CMangaViewFloating& fl = d.Floating();
    fl.BeginMovePart(true, false);
    // The rectangle is the painted box placed at the layer offset.
    ASSERT_EQ(fl.floatingRect, NRECT(kOfsX, kOfsY, 103, 101));
    // The level sizes never fall below 1 × 1: levels 7 through 10 all stay 1 × 1.
    const int want[][2] = {{52, 50}, {26, 26}, {12, 12}, {6, 6}, {4, 4}, {2, 2}, {1, 1}, {1, 1}, {1, 1}, {1, 1}};
    for (int k = 1; k <= 10; ++k) {
        EXPECT_EQ(fl.pyramid32.Level(k)->Width(), want[k - 1][0]) << k;
        EXPECT_EQ(fl.pyramid32.Level(k)->Height(), want[k - 1][1]) << k;
    }
    fl.CancelMovePart();
}

// With an empty layer and no selection nothing floats: the rectangle is null and the floating
// store empty, yet pyramid level 1 still reports 1 × 1.
TEST(CMangaViewFloating, EmptyLayerWithoutSelectionFloatsNothing) {
    FloatDoc d(LayerType32Bpp);
    d.layer->image32.Clear();
    CMangaViewFloating& fl = d.Floating();
    fl.BeginTransform();
    EXPECT_TRUE(fl.floatingRect.IsNull());
    EXPECT_EQ(fl.floating32.Width(), 0);
    EXPECT_EQ(fl.pyramid32.Level(1)->Width(), 1);
    EXPECT_EQ(fl.pyramid32.Level(1)->Height(), 1);
    fl.EndTransform();
}

// With the lock on, only the larger of |dx| and |dy| survives and the other reads 0; a tie such as
// (10, -10) keeps both, and with the lock off the offset reads back as given.
TEST(CMangaViewFloating, AxisLockKeepsTheDominantAxis) {
    struct Row {
        double dx, dy;
        bool lock;
        double wantX, wantY;
    };
    constexpr Row kRows[] = {
        {10, -10, true, 10, -10},  {10, -11, true, 0, -11}, {12, 3, true, 12, 0},
        {10, -11, false, 10, -11}, {0, 0, true, 0, 0},
    };
    for (const Row& r : kRows) {
        // Built without a view; the offset accessors need no document.
        CMangaViewFloating fl(nullptr);
        fl.AddMovePartOfs(r.dx, r.dy);
        EXPECT_EQ(fl.MovePartOfsX(r.lock), r.wantX) << r.dx << "," << r.dy;
        EXPECT_EQ(fl.MovePartOfsY(r.lock), r.wantY) << r.dx << "," << r.dy;
    }
}

// A cut range covers both the old and the new place by growing the rectangle by the offset on both
// sides; a copy's range only shifts to the new place. Both add a margin of 2.
TEST(CMangaViewFloating, RangeOfAMoveCoversBothPlacesForACutAndTheNewOneForACopy) {
    CMangaLayer layer;
    layer.SetOffset(3, -2);
    CMangaViewFloating fl(nullptr);
    fl.floatingRect = NRECT(20, 30, 40, 50);
    // -5.7 and 3.2 enter the range as 5 and 3 whole pixels, cut toward zero.
    fl.AddMovePartOfs(-5.7, 3.2);
    fl.cut = true;
    // (17, 32) in the layer, grown by 5 and 3 and then by 2.
    EXPECT_EQ(fl.RangeMovePart(&layer, false), NRECT(17 - 5 - 2, 32 - 3 - 2, 40 + 10 + 4, 50 + 6 + 4));
    fl.cut = false;
    EXPECT_EQ(fl.RangeMovePart(&layer, false), NRECT(17 - 5 - 2, 32 + 3 - 2, 44, 54));
}

// A second lift while pixels float is refused: it would replace the
// untouched copy with the cut layer, and cancelling could not put it back.
TEST(CMangaViewFloating, BeginningAgainWhilePixelsFloatChangesNothing) {
    // first picks a move or a transform, second each of the four Begin calls. The second Begin
    // must keep the rectangle, the type and the cut layer as they were.
    for (int first = 0; first < 2; ++first)
        for (int second = 0; second < 4; ++second) {
            SCOPED_TRACE(std::to_string(first) + " then " + std::to_string(second));
            FloatDoc d(LayerType32Bpp);
            kvtest::SetMask(d.Select(), MaskKind::Feathered);
            CMangaViewFloating& fl = d.Floating();
            const auto before = kvtest::Snapshot(d.layer->image32);
            if (first == 0)
                fl.BeginMovePart(true, false);
            else
                fl.BeginTransform();
            const NRECT lifted = fl.floatingRect;
            const auto cut = kvtest::Snapshot(d.layer->image32);
            switch (second) {
            case 0: fl.BeginMovePart(true, false); break;
            case 1: fl.BeginTransform(); break;
            case 2: fl.BeginTransformFree(); break;
            default: fl.BeginTransformMesh(); break;
            }
            EXPECT_EQ(fl.floatingRect, lifted);
            // The refused Free and Mesh begins leave the type reporting TypeRotZoom.
            EXPECT_TRUE(fl.TypeRotZoom());
            EXPECT_EQ(kvtest::DiffersFrom(d.layer->image32, cut, kvtest::kCanvasW), "");
            if (first == 0) {
                fl.CancelMovePart();
            } else {
                fl.RestoreFloating(d.layer);
                fl.EndTransform();
            }
            // Ending the first lift must then bring back the original layer.
            EXPECT_EQ(kvtest::DiffersFrom(d.layer->image32, before, kvtest::kCanvasW), "");
        }
}

// ClearFloatingData must free every tile and leave both move and transform modes off, for every
// depth.
TEST(CMangaViewFloating, ClearFloatingDataLeavesNothingAllocated) {
    for (const KindCase& k : kKinds) {
        SCOPED_TRACE(k.name);
        FloatDoc d(k.kind);
        kvtest::SetMask(d.Select(), MaskKind::Feathered);
        CMangaViewFloating& fl = d.Floating();
        fl.BeginTransform();
        // A feathered lift is expected to allocate tiles, so the zero after clearing means
        // something.
        EXPECT_GT(kvtest::FloatingTiles(fl), 0);
        fl.ClearFloatingData();
        EXPECT_EQ(kvtest::FloatingTiles(fl), 0);
        EXPECT_FALSE(fl.TransformMode());
        EXPECT_FALSE(fl.MovePart());
    }
}

}  // namespace
}  // namespace neet
