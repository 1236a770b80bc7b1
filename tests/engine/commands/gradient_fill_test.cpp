// The gradient commands: every depth against a per-pixel reference worked
// out here from the ramp and paint rules (both shapes, every wrap and colour
// mode, with and without a soft selection and protect alpha, in parallel and
// serially), the refusals, a cancelled run, the custom map, and the undo
// round trip.
#include "engine/commands/gradient_fill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/thread.h"
#include "engine/commands/undo_apply.h"
#include "engine/image/blend_pixel.h"
#include "engine/image/gradient.h"
#include "engine/image/gradient_map.h"
#include "engine/image/halftone.h"
#include "engine/image/image.h"
#include "engine/image/rect_blt.h"
#include "engine/input/command_hooks.h"
#include "tests/support/command_fixture.h"
#include "tests/support/report_clock.h"

namespace {

using namespace neet;
using kvtest::CommandDoc;
using kvtest::DocSnapshot;

// Sets the parallel switch for one scope; the destructor always turns it back on rather than
// restoring the earlier setting, so the tests in this file count on parallel being the default.
struct MultiThreadSwitch {
    explicit MultiThreadSwitch(bool on) { NSetMultiThread(on); }
    ~MultiThreadSwitch() { NSetMultiThread(true); }
};

// Recomputes every layer's histogram, so that a DocSnapshot and the later Same() comparison both
// see layers in the same up-to-date state.
void Settle(CommandDoc& f) {
    for (int i = 0; i < f.doc.layers.Count(); ++i) f.Layer(i)->UpdateHistogram();
}

// The ramp position of a pixel, straight from the rules: the circle by the
// squared distance (clamp) or the distance (repeat, mirror); the line
// through three truncated 16.16 coefficients.
int RefPosition(int x, int y, int sx, int sy, int ex, int ey, int shape, int wrap, int m) {
    // The squared drag length is computed in double so the products cannot overflow int; for a
    // circle it is the squared radius.
    const double l2 = static_cast<double>(ex - sx) * (ex - sx) + static_cast<double>(ey - sy) * (ey - sy);
    const double l = std::sqrt(l2);
    if (shape == 1) {
        const int64_t d2 = int64_t{x - sx} * (x - sx) + int64_t{y - sy} * (y - sy);
        if (wrap == 1 || wrap == 2) {
            // Repeat and mirror scale the true distance so that one radius spans m. Because m is
            // one less than a power of two, q & m is q modulo m+1, and mirror reverses every odd
            // period. A zero distance short-cuts to 0.
            const int64_t q = d2 == 0 ? 0 : static_cast<int64_t>(std::sqrt(static_cast<double>(d2)) * m / l);
            const int64_t p = q & m;
            return wrap == 2 && ((q / (m + 1)) & 1) ? m - static_cast<int>(p) : static_cast<int>(p);
        }
        // Clamp works on the squared distance, so the ramp grows with the square of the distance.
        // Example: radius 80 gives l2 = 6400; at distance 40, d2 = 1600 and 1600*255/6400 = 63, a
        // quarter of the ramp at half the radius.
        return d2 >= static_cast<int64_t>(l2) ? m : static_cast<int>(d2 * m / static_cast<int64_t>(l2));
    }
    // The line's coefficients are the unit direction divided by the length, each scaled by 65536
    // and truncated. So a*x+b*y+c is the projection as a 16.16 fraction of the length.
    const double th = std::atan2(ey - sy, ex - sx);
    const int64_t a = static_cast<int64_t>(65536 * std::cos(th) / l);
    const int64_t b = static_cast<int64_t>(65536 * std::sin(th) / l);
    const int64_t c = static_cast<int64_t>(-65536 * (sx * std::cos(th) + sy * std::sin(th)) / l);
    // Example: a horizontal drag of length 128 from (100,100) gives a = 512, b = 0 and c = -51200.
    // At x = 164, t = 32768; shifted right by 8 that is 128.
    const int64_t t = a * x + b * y + c;
    // For 8-bit ramps t is shifted down to 0..256 across the length. For 16-bit ramps t is used as
    // it stands, 0..65536.
    const int64_t p = m == 255 ? (t >> 8) : t;
    // Repeat masks the signed value, so positions before the start wrap round. With the example
    // coefficients, x = 99 gives t = -512, which shifts to -2, and -2 & 255 = 254.
    if (wrap == 1) return static_cast<int>(p & m);
    if (wrap == 2) {
        // Mirror reflects about the start through the absolute value. With the example
        // coefficients, x = 292 gives 384; 384/256 is odd, so the result is 255 - 128 = 127.
        const int64_t q = p < 0 ? -p : p;
        const int64_t r = q & m;
        return static_cast<int>(((q / (m + 1)) & 1) ? m - r : r);
    }
    return static_cast<int>(std::clamp<int64_t>(p, 0, m));
}

// One pixel painted by the rules of the colour modes.
template <class T>
T RefPaint(T old, T c1, T c2, int mode, int p, int mv, bool protect) {
    using O = std::conditional_t<sizeof(T) == 8, uint16_t, uint8_t>;
    // m is the channel maximum of the pixel type. The ramp position p and the opacity o both run
    // on that scale, while mv (the mask value) is always 0..255.
    const int m = ChannelMax(T{});
    T c;
    int o;
    // Mode 0 mixes the foreground toward the background by p. It paints at full channel opacity
    // scaled by the mask: m*mv/255.
    if (mode == 0) {
        c = c1;
        PixelSet(&c, &c2, static_cast<O>(p));
        o = m * mv / 255;
    } else {
        // Fade modes paint the foreground alone. Mode 1 weights by m-p (opaque at the start), mode
        // 2 by p. A product under 255 would give opacity 0, so the pixel is returned untouched;
        // for example, p = m in mode 1 leaves the pixel as it was.
        const int k = (mode == 1 ? m - p : p) * mv;
        if (k < 255) return old;
        c = c1;
        o = k / 255;
    }
    T d = old;
    // 8-bit stores always blend with PixelSet. Wider stores take PixelSet when protect is set and
    // PixelSetDA otherwise.
    if constexpr (sizeof(T) == 1) {
        PixelSet(&d, &c, static_cast<O>(o));
    } else {
        if (protect)
            PixelSet(&d, &c, static_cast<O>(o));
        else
            PixelSetDA(&d, &c, static_cast<O>(o));
    }
    return d;
}

// A layer with something to paint over: a block of half-transparent or
// grey pixels at the top left, a tile flat at a painted value, the rest empty.
template <class Store>
void PaintLayer(Store& s) {
    using T = typename Store::PixelType;
    // A 140 by 130 block with values that vary with x and y, so a misplaced pixel shows up. For
    // the 8-bit store, x+y is truncated to uint8.
    for (int y = 10; y < 140; ++y)
        for (int x = 10; x < 150; ++x) {
            if constexpr (sizeof(T) == 8)
                PointSet(&s, x, y, Bpp64(static_cast<uint16_t>(x * 300), 1000, static_cast<uint16_t>(y * 400), 9000));
            else if constexpr (sizeof(T) == 4)
                PointSet(&s, x, y, TBpp32(static_cast<uint32_t>((x << 24) | (y << 8) | 0x300000)));
            else
                PointSet(&s, x, y, TBpp8(static_cast<uint8_t>(x + y)));
        }
    // Tile (1,1) is also set to a single flat colour, so the gradient meets a tile painted as a
    // whole as well as pixels set one by one.
    if constexpr (sizeof(T) == 8)
        s.SetTileColor(1, 1, Bpp64(0x8000, 0x100, 0x200, 0x300));
    else if constexpr (sizeof(T) == 4)
        s.SetTileColor(1, 1, TBpp32(0x80102030u));
    else
        s.SetTileColor(1, 1, TBpp8(90));
}

// PaintLayer on a layer of the fixture, its derived images and the copy
// buffer brought up to date as an edit would.
void PaintAndNotify(CommandDoc& f, int index) {
    // Only the store that matches the layer's depth is painted. OnUpdate and UpdateCopy then make
    // the copy buffer match the layer, which the later SamePixels checks against the copy buffer
    // rely on.
    CMangaLayer* l = f.Layer(index);
    if (l->Is64Bpp()) PaintLayer(l->image64);
    if (l->Is32Bpp()) PaintLayer(l->image32);
    if (l->Is8Bpp()) PaintLayer(l->image8);
    l->OnUpdate();
    f.doc.UpdateCopy();
}

// Maps a tile store type, at compile time, to the layer's store of that depth.
template <class Store>
Store& StoreOf(CMangaLayer* l) {
    if constexpr (std::is_same_v<Store, Tile64>) return l->image64;
    if constexpr (std::is_same_v<Store, Tile32>) return l->image32;
    if constexpr (std::is_same_v<Store, Tile8>) return l->image8;
}

// Maps a tile store type, at compile time, to the document's copy buffer of that depth.
template <class Store>
Store& CopyOf(CMangaEngine& d) {
    if constexpr (std::is_same_v<Store, Tile64>) return d.copy64;
    if constexpr (std::is_same_v<Store, Tile32>) return d.copy32;
    if constexpr (std::is_same_v<Store, Tile8>) return d.copy8;
    if constexpr (std::is_same_v<Store, Tile1>) return d.copy1;
}

// A drag from (sx,sy) to (ex,ey). Following kCases: shape is 0 line or 1 circle; wrap is 0 clamp,
// 1 repeat or 2 mirror; mode is 0 mix, 1 fade out or 2 fade in.
struct GradCase {
    int sx, sy, ex, ey;
    int shape, wrap, mode;
};

// Runs EventFillGrad on a painted layer of the store's depth and compares
// every pixel with the reference.
template <class Store>
void CheckAgainstReference(int layerIndex, const GradCase& g, bool selection, bool protect, bool parallel) {
    using T = typename Store::PixelType;
    // Every call builds a fresh document, so the parallel setting and the painted layer are the
    // only state carried into the run.
    MultiThreadSwitch mt(parallel);
    CommandDoc f;
    CMangaLayer* layer = f.Layer(layerIndex);
    Store& store = StoreOf<Store>(layer);
    PaintLayer(store);
    layer->SetProtectAlpha(protect);
    f.Activate(layerIndex);
    if (selection) f.SoftSelection();
    f.control.SetColor(TBpp32(0xFF2080F0u));
    f.control.SetColorBG(TBpp32(0xFFF0C010u));
    f.control.gradType = g.shape;
    f.control.gradWrap = g.wrap;
    f.control.gradColor = g.mode;

    // The pixels and the allocated rectangle are captured before the event. The reference needs
    // the old pixels to blend over, and under protect alpha only the tiles allocated at this point
    // may change.
    std::vector<T> before;
    for (int y = 0; y < store.Height(); ++y)
        for (int x = 0; x < store.Width(); ++x) before.push_back(store.PixelGet(x, y));
    const NRECT allocated = store.AllocatedRect();

    // The drag is given in document coordinates. The reference below shifts it by the layer
    // offset, which matters for the kMoved layer.
    EventFillGrad(f.event.get(), g.sx, g.sy, g.ex, g.ey, nullptr);
    ASSERT_EQ(f.undo.count, 1);
    EXPECT_EQ(f.undo.NextUndo()->label, "Gradation");

    // c1 and c2 are derived per depth. The 64-bit store takes the 32-bit colours widened, and the
    // 8-bit store takes densities as 255 minus luminance.
    const int ox = layer->OfsX(), oy = layer->OfsY();
    const int m = ChannelMax(T{});
    T c1, c2;
    if constexpr (sizeof(T) == 8) {
        c1 = Bpp64(f.control.Color());
        c2 = Bpp64(f.control.ColorBG());
    } else if constexpr (sizeof(T) == 4) {
        c1 = f.control.Color();
        c2 = f.control.ColorBG();
    } else {
        c1 = TBpp8(static_cast<uint8_t>(255 - ARGB2Y(f.control.Color())));
        c2 = TBpp8(static_cast<uint8_t>(255 - ARGB2Y(f.control.ColorBG())));
    }
    // The area: the selection's whole tiles (in layer coordinates) or the
    // layer; under protect alpha only its painted tiles.
    NRECT area(0, 0, store.Width(), store.Height());
    if (selection) {
        // The mask's allocated rectangle is in document coordinates. It is moved by minus the
        // layer offset to become an area in layer coordinates.
        area = f.Select()->mask.AllocatedRect();
        area.Move(-ox, -oy);
    }
    // Protect alpha changes the blend only where the store has an alpha channel; 8-bit stores are
    // excluded.
    const bool keepAlpha = protect && sizeof(T) != 1;
    for (int y = 0; y < store.Height(); ++y)
        for (int x = 0; x < store.Width(); ++x) {
            const T old = before[static_cast<size_t>(y) * store.Width() + x];
            T want = old;
            // A pixel is repainted only inside the area and, under protect alpha, only inside the
            // tiles allocated before the run. A mask value of 0 also leaves it alone.
            const bool inArea = area.Inside(x, y) && (!protect || allocated.Inside(x, y));
            int mv = 255;
            // The mask is read at the document position, the layer pixel plus the offset.
            if (selection) mv = f.Select()->mask.PixelGet(x + ox, y + oy).value;
            if (inArea && mv > 0) {
                const int p = RefPosition(x, y, g.sx - ox, g.sy - oy, g.ex - ox, g.ey - oy, g.shape, g.wrap, m);
                want = RefPaint(old, c1, c2, g.mode, p, mv, keepAlpha);
            }
            const T got = store.PixelGet(x, y);
            // The check stops at the first mismatch, so a broken run reports one pixel rather than
            // the whole store.
            if (!(got == want)) {
                ADD_FAILURE() << "pixel " << x << "," << y << ": got " << uint64_t{got.value} << ", want "
                              << uint64_t{want.value};
                return;
            }
        }
    // The copy buffer holds what the layer holds.
    EXPECT_TRUE(kvtest::SamePixels(store, CopyOf<Store>(f.doc)));
}

// Each shape meets each wrap once, and the three colour modes are spread across them. Row 2 drags
// from right to left, so the line coefficients come out negative.
const GradCase kCases[] = {
    {40, 30, 240, 180, 0, 0, 0},    // linear clamp, mix
    {250, 20, 60, 200, 0, 1, 1},    // linear repeat, fade out, pointing back
    {20, 200, 120, 150, 0, 2, 2},   // linear mirror, fade in
    {150, 130, 230, 130, 1, 0, 0},  // circle clamp
    {150, 130, 150, 60, 1, 1, 1},   // circle repeat
    {100, 90, 140, 120, 1, 2, 2},   // circle mirror
};

// 6 cases, with and without a selection, with and without protect alpha, parallel and serial: 48
// runs, each on four layers.
TEST(EventFillGrad, EveryDepthMatchesThePerPixelRules) {
    for (const GradCase& g : kCases)
        for (bool selection : {false, true})
            for (bool protect : {false, true})
                for (bool parallel : {true, false}) {
                    SCOPED_TRACE(testing::Message()
                                 << "shape " << g.shape << " wrap " << g.wrap << " mode " << g.mode << " selection "
                                 << selection << " protect " << protect << " parallel " << parallel);
                    {
                        SCOPED_TRACE("64 bits");
                        CheckAgainstReference<Tile64>(CommandDoc::k64, g, selection, protect, parallel);
                    }
                    {
                        SCOPED_TRACE("32 bits");
                        CheckAgainstReference<Tile32>(CommandDoc::k32, g, selection, protect, parallel);
                    }
                    {
                        SCOPED_TRACE("32 bits, offset layer");
                        CheckAgainstReference<Tile32>(CommandDoc::kMoved, g, selection, protect, parallel);
                    }
                    {
                        SCOPED_TRACE("8 bits");
                        CheckAgainstReference<Tile8>(CommandDoc::k8, g, selection, protect, parallel);
                    }
                }
}

// 1 bit: the dither of the interpolated density replaces each bit in the
// mix mode; the fade modes only add ink; a pixel is drawn where the mask is
// 128 or more.
TEST(EventFillGrad, OneBitDithersTheDensitiesAndFadeModesOnlyAdd) {
    // The 1-bit reference uses the document coordinates directly, with m = 255, and reads the mask
    // at the same place.
    for (const GradCase& g : kCases)
        for (bool selection : {false, true}) {
            SCOPED_TRACE(testing::Message() << "shape " << g.shape << " wrap " << g.wrap << " mode " << g.mode
                                            << " selection " << selection);
            CommandDoc f;
            // An ordered dither is chosen, so that Exists gives the same answer for a pixel and
            // density each time it is asked.
            f.system.dither.SetType(DITHER_ORDERED);
            CMangaLayer* layer = f.Layer(CommandDoc::k1);
            // Existing ink on every third row and every second column, so the fade modes have bits
            // to keep.
            for (int y = 0; y < 200; y += 3)
                for (int x = 0; x < 280; x += 2) PointSet(&layer->image1, x, y, TBpp1(1));
            f.Activate(CommandDoc::k1);
            if (selection) f.SoftSelection();
            f.control.SetColor(TBpp32(0xFF000000u));
            f.control.SetColorBG(TBpp32(0xFFC0C0C0u));
            f.control.gradType = g.shape;
            f.control.gradWrap = g.wrap;
            f.control.gradColor = g.mode;
            Tile1 before;
            before.Copy(layer->image1);
            EventFillGrad(f.event.get(), g.sx, g.sy, g.ex, g.ey, nullptr);
            ASSERT_EQ(f.undo.count, 1);
            const int d1 = 255 - ARGB2Y(f.control.Color()), d2 = 255 - ARGB2Y(f.control.ColorBG());
            int changed = 0;
            for (int y = 0; y < CommandDoc::kHeight; ++y)
                for (int x = 0; x < CommandDoc::kWidth; ++x) {
                    const int old = before.PixelGet(x, y).value;
                    int want = old;
                    // A pixel is drawn only where the mask is at least 128. Without a selection
                    // every pixel is drawn.
                    if (!selection || f.Select()->mask.PixelGet(x, y).value >= 128) {
                        const int p = RefPosition(x, y, g.sx, g.sy, g.ex, g.ey, g.shape, g.wrap, 255);
                        if (g.mode == 0) {
                            want = f.system.dither.Exists(x, y, static_cast<uint8_t>(d1 + p * (d2 - d1) / 255));
                        } else {
                            // Fade density runs from d1 down to 0 along the ramp. Mode 1 uses n =
                            // p, so the start carries the full foreground density. OR-ing with the
                            // old bit means ink is only ever added.
                            const int n = g.mode == 1 ? p : 255 - p;
                            want = f.system.dither.Exists(x, y, static_cast<uint8_t>((255 - n) * d1 / 255)) | old;
                        }
                    }
                    changed += want != old;
                    ASSERT_EQ(layer->image1.PixelGet(x, y).value, want) << x << "," << y;
                }
            // At least one bit must differ, so the comparison cannot pass on a run that did
            // nothing.
            EXPECT_GT(changed, 0);
            EXPECT_TRUE(kvtest::SamePixels(layer->image1, f.doc.copy1));
        }
}

// A drag that ends where it started, a held event lock, a hidden or locked
// layer, a folder: nothing changes and nothing is recorded.
TEST(EventFillGrad, RefusalsLeaveTheDocumentAndHistoryAlone) {
    // Each row sets up a condition and gives the drag to try, for both the two-colour and the
    // custom command.
    struct Row {
        const char* name;
        void (*setup)(CommandDoc&);
        int sx, sy, ex, ey;
    };
    const Row rows[] = {
        {"start equals end", [](CommandDoc&) {}, 50, 50, 50, 50},
        {"event locked", [](CommandDoc&) { SetEventLocked(true); }, 10, 10, 200, 100},
        {"hidden layer", [](CommandDoc& f) { f.Layer(CommandDoc::k32)->SetVisible(false); }, 10, 10, 200, 100},
        {"locked layer", [](CommandDoc& f) { f.Layer(CommandDoc::k32)->SetLocked(true); }, 10, 10, 200, 100},
    };
    for (const Row& row : rows)
        for (bool custom : {false, true}) {
            SCOPED_TRACE(testing::Message() << row.name << (custom ? " custom" : " two colours"));
            CommandDoc f;
            row.setup(f);
            Settle(f);
            const DocSnapshot s0(f.doc);
            // The lock state is taken after setup, so the check holds for both the locked and the
            // unlocked rows.
            const bool wasLocked = EventLocked();
            if (custom)
                EventFillGrad2(f.event.get(), row.sx, row.sy, row.ex, row.ey, nullptr);
            else
                EventFillGrad(f.event.get(), row.sx, row.sy, row.ex, row.ey, nullptr);
            Settle(f);
            EXPECT_TRUE(s0.Same(f.doc));
            EXPECT_EQ(f.undo.count, 0);
            EXPECT_EQ(EventLocked(), wasLocked) << "the lock is left as it was";
            // The event lock is not part of the fixture, so it is cleared before the next row
            // builds a new document.
            SetEventLocked(false);
        }
}

// A progress callback that answers false on its first call, so the run is stopped before anything
// can be committed.
bool StopAtOnce(CCallbackInfo) { return false; }

// A run the callback stops, serial or tile-parallel, at 64, 32 and 8 bits
// and on 1 bit: the layer and its copy buffer stay as they were, no record.
TEST(EventFillGrad, AStoppedRunCommitsNothing) {
    for (int layer : {CommandDoc::k64, CommandDoc::k32, CommandDoc::k8, CommandDoc::k1})
        for (bool parallel : {true, false})
            for (bool custom : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << "layer " << layer << " parallel " << parallel << " custom " << custom);
                MultiThreadSwitch mt(parallel);
                kvtest::EveryReportPasses reports;
                CommandDoc f;
                f.Activate(layer);
                PaintAndNotify(f, layer);
                // gradColor 3 selects the custom map for EventFillGrad2; 0 is the two-colour mix.
                f.control.gradColor = custom ? 3 : 0;
                Settle(f);
                const DocSnapshot s0(f.doc);
                if (custom)
                    EventFillGrad2(f.event.get(), 10, 20, 280, 240, &StopAtOnce);
                else
                    EventFillGrad(f.event.get(), 10, 20, 280, 240, &StopAtOnce);
                Settle(f);
                EXPECT_TRUE(s0.Same(f.doc));
                EXPECT_EQ(f.undo.count, 0);
                CMangaLayer* l = f.Layer(layer);
                if (l->Is64Bpp()) EXPECT_TRUE(kvtest::SamePixels(l->image64, f.doc.copy64));
                if (l->Is32Bpp()) EXPECT_TRUE(kvtest::SamePixels(l->image32, f.doc.copy32));
                if (l->Is8Bpp()) EXPECT_TRUE(kvtest::SamePixels(l->image8, f.doc.copy8));
                if (l->Is1Bpp()) EXPECT_TRUE(kvtest::SamePixels(l->image1, f.doc.copy1));
            }
}

// An unknown shape draws nothing and still records the unchanged layer.
TEST(EventFillGrad, AnUnknownShapeRecordsAnUnchangedLayer) {
    CommandDoc f;
    PaintAndNotify(f, CommandDoc::k32);
    // gradType 2 is neither line (0) nor circle (1).
    f.control.gradType = 2;
    Settle(f);
    const DocSnapshot s0(f.doc);
    EventFillGrad(f.event.get(), 10, 20, 200, 100, nullptr);
    Settle(f);
    EXPECT_TRUE(s0.Same(f.doc));
    // One record still exists, although the document compares equal to the snapshot.
    EXPECT_EQ(f.undo.count, 1);
}

// The custom map: on 32 bits as the map painting gives it; on 8 bits that
// painting blended onto the densities; on 1 bit every pixel re-dithered
// from its bit with the painting over it; on 64 bits nothing.
TEST(EventFillGrad2, CustomMapAtEveryDepth) {
    for (bool selection : {false, true}) {
        SCOPED_TRACE(selection ? "selection" : "no selection");
        for (int layerIndex : {CommandDoc::k32, CommandDoc::kMoved, CommandDoc::k8, CommandDoc::k1, CommandDoc::k64}) {
            SCOPED_TRACE(layerIndex);
            CommandDoc f;
            f.system.dither.SetType(DITHER_ORDERED);
            CMangaLayer* layer = f.Layer(layerIndex);
            // All three raster layers and the 1-bit layer are painted in every iteration,
            // whichever layer is active, so each depth draws over existing content.
            PaintLayer(f.Layer(CommandDoc::k32)->image32);
            PaintLayer(f.Layer(CommandDoc::kMoved)->image32);
            PaintLayer(f.Layer(CommandDoc::k8)->image8);
            for (int y = 0; y < 200; y += 3)
                for (int x = 0; x < 280; x += 2) PointSet(&f.Layer(CommandDoc::k1)->image1, x, y, TBpp1(1));
            f.Activate(layerIndex);
            if (selection) f.SoftSelection();
            f.control.gradColor = 3;
            // Map type 1 and wrap 2 match the GRAD_CIRCLE and GRAD_WRAP_MIRROR that build the
            // reference below.
            f.control.gradMapType = 1;
            f.control.gradMapWrap = 2;
            ASSERT_TRUE(f.control.gradMap.MakeRamp());
            Settle(f);
            const DocSnapshot s0(f.doc);

            const int ox = layer->OfsX(), oy = layer->OfsY();
            NRECT area(0, 0, layer->Width(), layer->Height());
            if (selection) {
                area = f.Select()->mask.AllocatedRect();
                area.Move(-ox, -oy);
            }
            CGradParam param;
            // The reference drag is the event's drag shifted into layer coordinates.
            param.Set(40 - ox, 50 - oy, 200 - ox, 120 - oy, GRAD_CIRCLE, GRAD_WRAP_MIRROR);
            param.antiAlias = f.control.gradOption;
            Tile8* mask = selection ? &f.Select()->mask : nullptr;
            // On a 32-bit layer the reference paints over a copy of the layer. For other depths it
            // paints onto an empty image of the layer's size, which is then composited as each
            // depth requires.
            Tile32 painted;
            if (layer->Is32Bpp()) {
                painted.Copy(layer->image32);
            } else {
                painted.Resize(layer->Width(), layer->Height());
            }
            ASSERT_TRUE(DrawGradMapTile(painted, mask, &area, ox, oy, &param, &f.control.gradMap, nullptr));
            // The expected 8-bit result and the old 1-bit bits are captured before the event
            // changes the layers.
            Tile8 want8;
            want8.Copy(f.Layer(CommandDoc::k8)->image8);
            Tile1 before1;
            before1.Copy(f.Layer(CommandDoc::k1)->image1);

            EventFillGrad2(f.event.get(), 40, 50, 200, 120, nullptr);
            // Nothing is drawn at 64 bits, and nothing is recorded.
            if (layer->Is64Bpp()) {
                Settle(f);
                EXPECT_TRUE(s0.Same(f.doc));
                EXPECT_EQ(f.undo.count, 0);
                continue;
            }
            ASSERT_EQ(f.undo.count, 1);
            EXPECT_EQ(f.undo.NextUndo()->label, "Gradation2");
            if (layer->Is32Bpp()) {
                EXPECT_TRUE(kvtest::SamePixels(layer->image32, painted));
            } else if (layer->Is8Bpp()) {
                // The painting composited onto the densities inside the area.
                CBltInfo<TBpp8> info;
                info.type = TBltType::NormalDA;
                // Only the area is composited: the selection's tiles, or the whole layer.
                BltRect(&info, &want8, area.x, area.y, &painted, area.x, area.y, area.w, area.h);
                EXPECT_TRUE(kvtest::SamePixels(layer->image8, want8));
            } else {
                for (int y = 0; y < layer->Height(); ++y)
                    for (int x = 0; x < layer->Width(); ++x) {
                        // Each old bit becomes opaque black (ink) or opaque white, the painting is
                        // laid over it, and the result is dithered from its density, 255 minus
                        // luminance.
                        TBpp32 base(before1.PixelGet(x, y).value ? 0xFF000000u : 0xFFFFFFFFu);
                        const TBpp32 over = painted.PixelGet(x, y);
                        PixelSetDA(&base, &over, 255);
                        const int want = f.system.dither.Exists(x, y, static_cast<uint8_t>(255 - ARGB2Y(base)));
                        ASSERT_EQ(layer->image1.PixelGet(x, y).value, want) << x << "," << y;
                    }
            }
        }
    }
}

// Undo gives the document from before, redo the one after, through the
// undo command and the canvas's hook row alike.
TEST(EventFillGrad, UndoAndRedoRoundTrip) {
    // The hooks are reset so that the CommandHooks() calls below reach the commands themselves.
    ResetCommandHooks();
    for (int layer : {CommandDoc::k64, CommandDoc::k32, CommandDoc::k8, CommandDoc::k1, CommandDoc::kMoved})
        for (bool custom : {false, true}) {
            // The custom map draws nothing on 64 bits, so there would be no record to undo.
            if (custom && layer == CommandDoc::k64) continue;
            SCOPED_TRACE(testing::Message() << "layer " << layer << (custom ? " custom" : ""));
            CommandDoc f;
            f.Activate(layer);
            PaintAndNotify(f, layer);
            f.SoftSelection();
            f.control.gradColor = custom ? 3 : 0;
            f.control.gradMap.MakeRamp();
            Settle(f);
            const DocSnapshot s0(f.doc);
            if (custom)
                CommandHooks().EventFillGrad2(f.event.get(), 30, 40, 250, 200, nullptr);
            else
                CommandHooks().EventFillGrad(f.event.get(), 30, 40, 250, 200, nullptr);
            ASSERT_EQ(f.undo.count, 1);
            Settle(f);
            const DocSnapshot s1(f.doc);
            // The run must change the document; otherwise the undo and redo checks could pass with
            // nothing done.
            ASSERT_FALSE(s0.Same(f.doc));
            int kind = 0;
            // The first argument picks the direction: 0 undoes and 1 redoes.
            UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, &kind);
            Settle(f);
            EXPECT_TRUE(s0.Same(f.doc)) << "undo";
            UndoRedoAct(1, 0, &f.doc, f.view.get(), &f.undo, &kind);
            Settle(f);
            EXPECT_TRUE(s1.Same(f.doc)) << "redo";
        }
}

// When the undo record cannot be made (pixel memory refused), the gradient
// is not committed: the document stays as it was.
TEST(EventFillGrad, WithoutItsUndoRecordNothingIsCommitted) {
    for (int layer : {CommandDoc::k64, CommandDoc::k32, CommandDoc::k8, CommandDoc::k1})
        for (bool custom : {false, true}) {
            SCOPED_TRACE(testing::Message() << "layer " << layer << (custom ? " custom" : ""));
            CommandDoc f;
            f.Activate(layer);
            PaintAndNotify(f, layer);
            f.control.gradColor = custom ? 3 : 0;
            f.control.gradMap.MakeRamp();
            Settle(f);
            const DocSnapshot s0(f.doc);
            // The pixel-memory cap is lowered so that making the undo record fails.
            NImageMallocSetLimit(1000);
            if (custom)
                EventFillGrad2(f.event.get(), 10, 20, 280, 240, nullptr);
            else
                EventFillGrad(f.event.get(), 10, 20, 280, 240, nullptr);
            // The cap is set back to 0 before the checks, so the next iteration and later tests
            // allocate as usual.
            NImageMallocSetLimit(0);
            Settle(f);
            EXPECT_TRUE(s0.Same(f.doc));
            EXPECT_EQ(f.undo.count, 0);
        }
}

// Positions read straight off an empty 8-bit layer: black to white in the
// mix mode leaves 255 minus the position, serially and by tiles alike.
TEST(EventFillGrad, RampPositionsAtTheEdges) {
    const struct {
        const char* name;
        int sx, sy, ex, ey, shape, wrap;
        int x, y;
        int position;
    } rows[] = {
        {"circle clamp: half the radius is a quarter", 100, 100, 180, 100, 1, 0, 140, 100, 63},
        {"circle clamp: the centre", 100, 100, 180, 100, 1, 0, 100, 100, 0},
        {"circle clamp: the rim", 100, 100, 180, 100, 1, 0, 180, 100, 255},
        {"circle repeat: the centre", 100, 100, 180, 100, 1, 1, 100, 100, 0},
        {"circle mirror: the centre", 100, 100, 180, 100, 1, 2, 100, 100, 0},
        // A length of 128 makes the 16.16 coefficients exact: the end point
        // is at 256.
        {"linear clamp: before the start", 100, 100, 228, 100, 0, 0, 99, 100, 0},
        {"linear clamp: the end point (256) clamps", 100, 100, 228, 100, 0, 0, 228, 100, 255},
        {"linear clamp: half way", 100, 100, 228, 100, 0, 0, 164, 100, 128},
        {"linear repeat: restarts at the end", 100, 100, 228, 100, 0, 1, 228, 100, 0},
        {"linear repeat: runs back before the start", 100, 100, 228, 100, 0, 1, 99, 100, 254},
        {"linear mirror: falls over the second length", 100, 100, 228, 100, 0, 2, 292, 100, 127},
    };
    for (const auto& r : rows)
        for (bool parallel : {true, false}) {
            SCOPED_TRACE(testing::Message() << r.name << (parallel ? " parallel" : " serial"));
            MultiThreadSwitch mt(parallel);
            CommandDoc f;
            f.Activate(CommandDoc::k8);
            // Black has density 255 and white has density 0, so a stored density equals 255 minus
            // the ramp position.
            f.control.SetColor(TBpp32(0xFF000000u));
            f.control.SetColorBG(TBpp32(0xFFFFFFFFu));
            f.control.gradColor = 0;
            f.control.gradType = r.shape;
            f.control.gradWrap = r.wrap;
            EventFillGrad(f.event.get(), r.sx, r.sy, r.ex, r.ey, nullptr);
            EXPECT_EQ(255 - f.Layer(CommandDoc::k8)->image8.PixelGet(r.x, r.y).value, r.position);
        }
}

// Under protect alpha only the painted tiles are visited: no tile is made,
// and a transparent pixel inside a painted tile stays transparent.
TEST(EventFillGrad, ProtectAlphaMakesNoTileAndKeepsTransparency) {
    for (bool parallel : {true, false}) {
        SCOPED_TRACE(parallel ? "parallel" : "serial");
        MultiThreadSwitch mt(parallel);
        CommandDoc f;
        CMangaLayer* l = f.Layer(CommandDoc::k32);
        // One pixel allocates one tile. Every other tile stays unallocated and, under protect
        // alpha, must stay so.
        PointSet(&l->image32, 10, 10, TBpp32(0xFF102030u));
        l->SetProtectAlpha(true);
        l->OnUpdate();
        f.doc.UpdateCopy();
        const int tiles = l->image32.AllocatedTileCount();
        f.control.gradColor = 0;
        EventFillGrad(f.event.get(), 0, 0, 250, 200, nullptr);
        EXPECT_EQ(l->image32.AllocatedTileCount(), tiles);
        // (11,10) lies in the same tile as the painted pixel but is transparent, so it keeps alpha
        // 0.
        EXPECT_EQ(l->image32.PixelGet(11, 10).value >> 24, 0u);
        EXPECT_EQ(l->image32.PixelGet(10, 10).value >> 24, 0xFFu);
        EXPECT_NE(l->image32.PixelGet(10, 10).value, 0xFF102030u);
    }
}

// "Fore to Transparent" touches no pixel whose opacity would be 0, and
// with a selection paints at most the mask's opacity.
TEST(EventFillGrad, FadeLeavesZeroOpacityPixelsAlone) {
    CommandDoc f;
    f.control.gradColor = 1;
    f.control.gradType = 0;
    // A horizontal fade from x = 0 to x = 100. Beyond x = 100 the position clamps to the end, so
    // the weight is 0 and RefPaint's early return applies.
    EventFillGrad(f.event.get(), 0, 0, 100, 0, nullptr);
    CMangaLayer* l = f.Layer(CommandDoc::k32);
    EXPECT_EQ(l->image32.PixelGet(150, 50).value, 0u) << "past the end: opacity 0, untouched";
    EXPECT_EQ(l->image32.PixelGet(0, 50).value >> 24, 255u) << "the start: opaque";
    CommandDoc g;
    g.SoftSelection();
    g.control.gradColor = 1;
    EventFillGrad(g.event.get(), 0, 0, 300, 0, nullptr);
    CMangaLayer* m = g.Layer(CommandDoc::k32);
    // Opacity is k/255 with k at most 255*mv, so it cannot exceed the mask value mv.
    for (int x = 60; x < 240; x += 7) {
        const uint32_t a = m->image32.PixelGet(x, 130).value >> 24;
        EXPECT_LE(a, static_cast<uint32_t>(g.Select()->mask.PixelGet(x, 130).value)) << x;
    }
}

}  // namespace
