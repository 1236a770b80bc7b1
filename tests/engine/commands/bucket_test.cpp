// The bucket fill command on a headless document: which pixels of the active
// layer a click changes for each reference, option and layer kind, that the
// lock and the progress pair are released on every way out, and that undo
// and redo reverse every fill exactly; the painting step per depth with its
// extend, anti-aliasing and selection.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/progress.h"
#include "engine/commands/bucket.h"
#include "engine/commands/manga_act.h"
#include "engine/commands/undo_apply.h"
#include "engine/document/layer_overlay.h"
#include "engine/image/image.h"
#include "engine/image/point_access.h"
#include "platform/win/keyboard.h"
#include "platform/win/testing.h"
#include "tests/support/command_fixture.h"

namespace {

using namespace neet;
using kvtest::CommandDoc;
using kvtest::DocSnapshot;

constexpr int W = CommandDoc::kWidth, H = CommandDoc::kHeight;
// Colours are 0xAARRGGBB: Put reads alpha from the top byte (argb >> 24) and blue from the low
// byte, so kBlack is opaque with every colour channel 0.
constexpr uint32_t kBlack = 0xFF000000u, kRed = 0xFFFF0000u;

// ---- drawing and reading a layer by its depth -------------------------------------------

void Put(CMangaLayer* l, int x, int y, uint32_t argb) {
    // Each depth stores something different, so the one colour is converted per layer kind; a
    // 64-bit layer gets the 32-bit pixel widened through Bpp64, and a layer of none of the four
    // depths is left untouched.
    if (l->Is64Bpp()) {
        PointSet(&l->image64, x, y, Bpp64(TBpp32(argb)));
    } else if (l->Is32Bpp()) {
        PointSet(&l->image32, x, y, TBpp32(argb));
    } else if (l->Is8Bpp()) {
        // An 8-bit pixel holds an amount of ink: transparent gives 0, otherwise 255 minus the blue
        // byte, so kBlack and kRed both give 255 and colour 0 gives 0.
        PointSet(&l->image8, x, y, TBpp8(argb >> 24 == 0 ? 0 : 255 - (argb & 0xFF)));
    } else if (l->Is1Bpp()) {
        // A 1-bit pixel is set only for a non-transparent colour whose blue byte is below 128;
        // kBlack and kRed set it, colour 0 clears it.
        PointSet(&l->image1, x, y, TBpp1(argb >> 24 != 0 && (argb & 0xFF) < 128 ? 1 : 0));
    }
}

// Both corners are inclusive, so Box(l, 0, 0, 149, H - 1, c) paints 150 columns; a box with x1 <
// x0 or y1 < y0 paints nothing.
void Box(CMangaLayer* l, int x0, int y0, int x1, int y1, uint32_t argb) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) Put(l, x, y, argb);
}

// A 1-pixel outline with corners (x0, y0) and (x1, y1).
void Outline(CMangaLayer* l, int x0, int y0, int x1, int y1, uint32_t argb) {
    // Top, bottom, left and right sides in turn; the corners are painted twice with the same
    // colour.
    Box(l, x0, y0, x1, y0, argb);
    Box(l, x0, y1, x1, y1, argb);
    Box(l, x0, y0, x0, y1, argb);
    Box(l, x1, y0, x1, y1, argb);
}

// A pixel as stored; a colour pixel of alpha 0 reads 0 whatever its colour
// bits (the painting step may tidy such pixels).
uint64_t Raw(const CMangaLayer* l, int x, int y) {
    if (l->Is64Bpp()) {
        const TBpp64 p = l->image64.PixelGet(x, y);
        return A64(p) == 0 ? 0 : p.value;
    }
    if (l->Is32Bpp()) {
        const TBpp32 p = l->image32.PixelGet(x, y);
        return p.a == 0 ? 0 : p.value;
    }
    // Grey and 1-bit pixels are compared as stored, with no alpha to normalise.
    if (l->Is8Bpp()) return l->image8.PixelGet(x, y).value;
    if (l->Is1Bpp()) return l->image1.PixelGet(x, y).value;
    return 0;
}

// Row order, index y * Width + x, the order ChangedAre relies on; a layer without a bitmap gives
// an empty vector.
std::vector<uint64_t> Pixels(const CMangaLayer* l) {
    std::vector<uint64_t> v;
    if (!l->TypeBitmap()) return v;
    for (int y = 0; y < l->Height(); ++y)
        for (int x = 0; x < l->Width(); ++x) v.push_back(Raw(l, x, y));
    return v;
}

using TExpect = bool (*)(const CommandDoc&, int lx, int ly);

// Histograms are refreshed when a command ends, not by its notifications; the
// snapshots compare them.
void Settle(CommandDoc& f) {
    for (int i = 0; i < f.doc.layers.Count(); ++i) f.Layer(i)->UpdateHistogram();
}
// Pixels drawn by hand, notified as a command does.
void Notify(CommandDoc& f) {
    // Every layer goes through the edit notification, then histograms are settled and the
    // fixture's dirty record cleared, so what setup drew by hand counts as already committed and a
    // snapshot taken next reflects the drawn scene.
    for (int i = 0; i < f.doc.layers.Count(); ++i) CMangaAct::LayerEdit(f.view.get(), f.Layer(i));
    Settle(f);
    f.ClearDirty();
}

// The changed pixels of the layer (layer coordinates) are exactly those expect
// names.
::testing::AssertionResult ChangedAre(const CMangaLayer* l, const std::vector<uint64_t>& before, const CommandDoc& f,
                                      TExpect expect) {
    const std::vector<uint64_t> after = Pixels(l);
    // A size change means the layer's store was replaced or resized, which no fill may do.
    if (after.size() != before.size()) return ::testing::AssertionFailure() << "the store changed size";
    if (!l->TypeBitmap()) return ::testing::AssertionSuccess();  // no pixels; the snapshot covers it
    int wrong = 0, fx = 0, fy = 0;
    bool fwant = false;
    for (int y = 0; y < l->Height(); ++y)
        for (int x = 0; x < l->Width(); ++x) {
            const size_t i = static_cast<size_t>(y) * l->Width() + x;
            const bool changed = after[i] != before[i];
            // A null expect means no pixel may change.
            const bool want = expect != nullptr && expect(f, x, y);
            // The post-increment counts every mismatch but records position and direction only for
            // the first, so a failure names one example and the total.
            if (changed != want && wrong++ == 0) {
                fx = x;
                fy = y;
                fwant = want;
            }
        }
    if (wrong == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " pixels wrong, first (" << fx << ", " << fy << ") should "
                                         << (fwant ? "" : "not ") << "have changed";
}

// Appends a layer of the given kind at canvas size to the fixture's document, with thumbnail and
// histogram prepared; the table and the FillLayer tests refer to it as kAdded.
CMangaLayer* AddLayer(CommandDoc& f, TLayerType kind) {
    CMangaLayer* l = f.doc.layers.add(nullptr);
    l->document = &f.doc;
    l->kind = kind;
    l->Initialize(W, H);
    l->ResizeThumb();
    l->UpdateHistogram();
    // The id is the count after adding, so successive calls give increasing ids.
    l->id = f.doc.layers.Count();
    return l;
}

// ---- scenes ------------------------------------------------------------------------------

// A black outline from (40, 40) to (160, 140) on a layer of the fixture.
void OutlineOn(CommandDoc& f, int layer) { Outline(f.Layer(layer), 40, 40, 160, 140, kBlack); }
void Outline32(CommandDoc& f) { OutlineOn(f, CommandDoc::k32); }
void Outline64(CommandDoc& f) { OutlineOn(f, CommandDoc::k64); }
void Outline8(CommandDoc& f) { OutlineOn(f, CommandDoc::k8); }
void Outline1(CommandDoc& f) { OutlineOn(f, CommandDoc::k1); }
// Strictly inside the outline: x 41 to 159 and y 41 to 139, 119 by 99 pixels.
bool Interior(const CommandDoc&, int x, int y) { return x > 40 && x < 160 && y > 40 && y < 140; }
// Only the outline's own pixels: inside the closed box and on one of its four sides.
bool OnOutline(const CommandDoc&, int x, int y) {
    const bool inBox = x >= 40 && x <= 160 && y >= 40 && y <= 140;
    return inBox && (x == 40 || x == 160 || y == 40 || y == 140);
}

// The same outline with an opening of 4 pixels in its top side.
void OpenOutline32(CommandDoc& f) {
    Outline32(f);
    // Colour 0 has alpha 0, so x 98, 99, 100 and 101 on row 40 become transparent, a four-pixel
    // hole in the top side.
    Box(f.Layer(CommandDoc::k32), 98, 40, 101, 40, 0u);
}
bool InteriorAndOpening(const CommandDoc& f, int x, int y) {
    // With gap closing the expected change is the interior plus the four opening pixels, nothing
    // outside.
    return Interior(f, x, y) || (y == 40 && x >= 98 && x <= 101);
}
bool AllButOpenOutline(const CommandDoc& f, int x, int y) {
    // A plain fill runs out through the hole and changes every pixel except the outline left
    // standing; the opening's pixels change too.
    return !OnOutline(f, x, y) || (y == 40 && x >= 98 && x <= 101);
}

// Transparent pixels of many colour bits everywhere, the outline over them.
void TransparentBits32(CommandDoc& f) {
    CMangaLayer* l = f.Layer(CommandDoc::k32);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) PointSet(&l->image32, x, y, TBpp32((x * 7919u + y * 104729u) & 0xFFFFFFu));
    Outline32(f);
}

// Two opaque greys, the left half and the right half of the canvas, whose
// channels differ by 10 (a sum of 30 over red, green and blue) or by 11.
void Greys(CommandDoc& f, uint32_t right) {
    CMangaLayer* l = f.Layer(CommandDoc::k32);
    // The left box ends at column 149 and the right one starts at 150, matching LeftHalf; 0xC8 is
    // 200 per channel, 0xD2 is 210 and 0xD3 is 211.
    Box(l, 0, 0, 149, H - 1, 0xFFC8C8C8u);
    Box(l, 150, 0, W - 1, H - 1, right);
}
// The table expects tolerance 10 to join a sum of 30 and to keep a sum of 33 apart, and tolerance
// 1 to keep even the sum of 30 apart.
void GreysBy10(CommandDoc& f) { Greys(f, 0xFFD2D2D2u); }
void GreysBy11(CommandDoc& f) { Greys(f, 0xFFD3D3D3u); }
bool LeftHalf(const CommandDoc&, int x, int) { return x < 150; }
bool Everything(const CommandDoc&, int, int) { return true; }

// Two black squares meeting only at the corner (150, 130), so the two
// transparent quarters touch only diagonally.
void DiagonalSquares(CommandDoc& f) {
    CMangaLayer* l = f.Layer(CommandDoc::k32);
    // Black covers x 0–149, y 0–129 and x 150 to the right edge, y 130 to the bottom; the clear
    // top-right (x ≥ 150, y < 130) and bottom-left quarters touch only where (149, 130) meets
    // (150, 129).
    Box(l, 0, 0, 149, 129, kBlack);
    Box(l, 150, 130, W - 1, H - 1, kBlack);
}
// A click at (200, 50) must fill this quarter alone: reaching the other would need a diagonal
// step.
bool TopRightQuarter(const CommandDoc&, int x, int y) { return x >= 150 && y < 130; }

// On the moved layer, in its own coordinates: an outline from (20, 20) to
// (220, 120) split by a line on row 70 from the canvas's left edge to its
// right side. The two halves meet only left of the canvas.
void SplitBoxAt(CommandDoc& f, int ox, int oy) {
    // The offset is set before drawing; drawing is in layer coordinates, and a layer point (lx,
    // ly) shows at canvas (lx + ofsX, ly + ofsY), as LeftOfBar computes.
    CMangaLayer* l = f.Layer(CommandDoc::kMoved);
    l->prop.ofsX = ox;
    l->prop.ofsY = oy;
    Outline(l, 20, 20, 220, 120, kBlack);
    // The line starts at layer x = -ox, canvas x 0. For (-128, 0) it covers layer x 128 to 220,
    // canvas 0 to 92, while the outline's left side sits at canvas -108, so the halves join only
    // through layer columns 21 to 127, off the canvas.
    Box(l, -ox, 70, 220, 70, kBlack);
}
void SplitBoxLeftOfCanvas(CommandDoc& f) { SplitBoxAt(f, -128, 0); }
// At (-50, 30) the line is layer row 70, canvas row 100, and a click at canvas (50, 70) lands at
// layer (100, 40), in the upper half.
void SplitBoxOffGrid(CommandDoc& f) { SplitBoxAt(f, -50, 30); }
bool UpperHalfOnCanvas(const CommandDoc& f, int x, int y) {
    // Layer x from -OfsX on is canvas x from 0 on: for offset -128 that is layer x 128 to 219 on
    // rows 21 to 69, the part of the upper half the canvas shows.
    return x >= -f.Layer(CommandDoc::kMoved)->OfsX() && x < 220 && y > 20 && y < 70;
}

// The fixture's soft disc selection; the outline under it.
void Disc(CommandDoc& f) { f.SoftSelection(); }
// Any selection value above 0 counts as inside; the table's clicks at (10, 10) and (65, 45) expect
// no change, the one at (150, 130) exactly these pixels.
bool InDisc(const CommandDoc& f, int x, int y) { return f.Select()->mask.PixelGet(x, y).value > 0; }
void OutlineSelectAll(CommandDoc& f) {
    Outline32(f);
    f.SelectAll();
}

// A material image: a black bar 10 pixels wide, taller than the canvas,
// across the outline's interior. Materials lie in canvas coordinates.
void AddBar(CMangaLayer* l) {
    CImage32 bar(10, H + 40);
    bar.Fill(TBpp32(kBlack));
    CMangaLayerOverlayProp p;
    p.x = 100;
    p.y = H / 2;
    // On failure ASSERT_TRUE ends only this helper; the table loop checks HasFatalFailure right
    // after setup for that reason.
    ASSERT_TRUE(l->overlay.AddImg(bar, p, true));
}
void OutlineAndBar(CommandDoc& f) {
    Outline32(f);
    AddBar(f.Layer(CommandDoc::k32));
}
// The same on the layer at (−128, 0), the outline where it shows at (40, 40).
void MovedOutlineAndBar(CommandDoc& f) {
    // With the layer at offset -128, layer x 168 to 288 shows at canvas 40 to 160, where the other
    // outline lies.
    Outline(f.Layer(CommandDoc::kMoved), 168, 40, 288, 140, kBlack);
    AddBar(f.Layer(CommandDoc::kMoved));
}
// The interior left of the bar, as the layer's materials image shows it;
// (lx, ly) in the layer's coordinates.
bool LeftOfBar(const CommandDoc& f, int layer, int lx, int ly) {
    const CMangaLayer* l = f.Layer(layer);
    // Interior and the materials image both work in canvas coordinates, so the layer point is
    // moved by the offset first.
    const int x = lx + l->OfsX(), y = ly + l->OfsY();
    if (!Interior(f, x, y)) return false;
    // Scans the row from the interior's first column up to and including x; any pixel of nonzero
    // alpha means the bar lies between the left side and the point, or covers it, so a fill from
    // (60, 100) does not reach it.
    for (int k = 41; k <= x; ++k)
        if (l->overlay.overlay.PixelGet(k, y).a != 0) return false;
    return true;
}
bool InteriorLeftOfBar(const CommandDoc& f, int x, int y) { return LeftOfBar(f, CommandDoc::k32, x, y); }
bool MovedInteriorLeftOfBar(const CommandDoc& f, int x, int y) { return LeftOfBar(f, CommandDoc::kMoved, x, y); }

// Each scene below draws the outline and changes one thing about the active layer or the layer
// list; the table expects those clicks to leave the document unchanged.
void HideActive(CommandDoc& f) {
    Outline32(f);
    f.Layer(CommandDoc::k32)->prop.visible = false;
}
void LockActive(CommandDoc& f) {
    Outline32(f);
    f.Layer(CommandDoc::k32)->prop.locked = true;
}
void AddVector(CommandDoc& f) {
    Outline32(f);
    // AddLayer appends a layer of a kind without pixels; the table activates it as kAdded.
    AddLayer(f, LayerTypeVector);
}
void AddText(CommandDoc& f) {
    Outline32(f);
    AddLayer(f, LayerTypeText);
}
void AddFolder(CommandDoc& f) {
    Outline32(f);
    AddLayer(f, LayerTypeFolder);
}

// ---- the progress pair -------------------------------------------------------------------

int g_before = 0, g_after = 0;
// Each progress start and end bumps a counter so tests can check that they balance; CountBefore
// ignores its flag.
void CountBefore(bool) { ++g_before; }
void CountAfter() { ++g_after; }

class BucketCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // Counters reset, both callbacks installed and the event lock cleared, so each test starts
        // unlocked and counting from zero.
        g_before = g_after = 0;
        SetBeforeProgressCallback(&CountBefore);
        SetAfterProgressCallback(&CountAfter);
        SetEventLocked(false);
    }
    void TearDown() override {
        // Callbacks are removed and the lock cleared again, since a test may leave it held and the
        // counters are globals shared by every test.
        SetBeforeProgressCallback(nullptr);
        SetAfterProgressCallback(nullptr);
        SetEventLocked(false);
    }
};

// One row of the table: a scene, the command's settings, a click in canvas coordinates and what it
// must do.
struct Click {
    const char* name;
    void (*setup)(CommandDoc&);
    int layer;  // the active layer
    // Rows use 0 for the canvas reference and 1 for the layer reference; 2 is the unknown one.
    int reference;
    int tolerance;
    // Rows named for gap closing set it above 0; 0 is the plain fill.
    int gap;
    bool protect;
    // Ctrl is held down for the click.
    bool ctrl;
    int x, y;
    uint32_t color;
    TExpect expect;  // the changed pixels of the active layer; null: nothing changes
    int progress;    // progress pairs opened (and closed)
};

// kAdded is where the table expects a layer appended by AddLayer to sit; setups that add one use
// it as the active layer.
constexpr int k32 = CommandDoc::k32, k64 = CommandDoc::k64, k8 = CommandDoc::k8, k1 = CommandDoc::k1,
              kMoved = CommandDoc::kMoved, kAdded = 5;

// Rows with a null expect must leave the whole document as it was and record no undo. Progress 0
// marks clicks stopped before any work starts (protected line without Ctrl, outside the selection,
// hidden or locked layer), while layers without pixels, clicks off the canvas and the unknown
// reference still open and close one pair.
const Click kClicks[] = {
    {"canvas, inside an outline", Outline32, k32, 0, 1, 0, true, false, 100, 100, kBlack, Interior, 1},
    {"layer, inside an outline", Outline32, k32, 1, 1, 0, true, false, 100, 100, kBlack, Interior, 1},
    {"protected black line", Outline32, k32, 0, 1, 0, true, false, 40, 60, kRed, nullptr, 0},
    {"protected black line with Ctrl held", Outline32, k32, 0, 1, 0, true, true, 40, 60, kRed, OnOutline, 1},
    {"protection off", Outline32, k32, 0, 1, 0, false, false, 40, 60, kRed, OnOutline, 1},
    {"colour 0 erases the line", Outline32, k32, 1, 1, 0, false, false, 40, 60, 0u, OnOutline, 1},
    {"tolerance 1 keeps close greys apart", GreysBy10, k32, 0, 1, 0, true, false, 20, 20, kRed, LeftHalf, 1},
    {"tolerance 10 joins greys 30 apart", GreysBy10, k32, 0, 10, 0, true, false, 20, 20, kRed, Everything, 1},
    {"tolerance 10 keeps greys 33 apart", GreysBy11, k32, 0, 10, 0, true, false, 20, 20, kRed, LeftHalf, 1},
    {"layer: transparent of any colour bits is one region", TransparentBits32, k32, 1, 1, 0, true, false, 100, 100,
     kBlack, Interior, 1},
    {"layer: materials are part of the reference", OutlineAndBar, k32, 1, 1, 0, true, false, 60, 100, kBlack,
     InteriorLeftOfBar, 1},
    {"layer at (-128, 0) with materials", MovedOutlineAndBar, kMoved, 1, 1, 0, true, false, 60, 100, kBlack,
     MovedInteriorLeftOfBar, 1},
    {"materials under gap closing", OutlineAndBar, k32, 1, 1, 4, true, false, 60, 100, kBlack, InteriorLeftOfBar, 1},
    {"click outside the selection", Disc, k32, 0, 1, 0, true, false, 10, 10, kBlack, nullptr, 0},
    {"click in the selection's box at value 0", Disc, k32, 0, 1, 0, true, false, 65, 45, kBlack, nullptr, 0},
    {"click inside the selection", Disc, k32, 0, 1, 0, true, false, 150, 130, kBlack, InDisc, 1},
    {"select all limits nothing", OutlineSelectAll, k32, 0, 1, 0, true, false, 100, 100, kBlack, Interior, 1},
    {"1-bit layer ignores the tolerance", Outline1, k1, 1, 200, 0, true, false, 100, 100, kBlack, Interior, 1},
    {"8-bit layer", Outline8, k8, 1, 1, 0, true, false, 100, 100, kBlack, Interior, 1},
    {"64-bit layer, layer reference", Outline64, k64, 1, 1, 0, true, false, 100, 100, kBlack, Interior, 1},
    {"64-bit layer, canvas reference", Outline64, k64, 0, 1, 0, true, false, 100, 100, kBlack, Interior, 1},
    {"64-bit layer, gap closing on the layer", Outline64, k64, 1, 1, 2, true, false, 100, 100, kBlack, Interior, 1},
    {"8-bit layer, gap closing on the layer", Outline8, k8, 1, 1, 2, true, false, 100, 100, kBlack, Interior, 1},
    {"layer at (-128, 0): no way round left of the canvas", SplitBoxLeftOfCanvas, kMoved, 1, 1, 0, true, false, 50, 40,
     kBlack, UpperHalfOnCanvas, 1},
    {"layer at (-50, 30), measured where it lies", SplitBoxOffGrid, kMoved, 1, 1, 0, true, false, 50, 70, kBlack,
     UpperHalfOnCanvas, 1},
    {"canvas over a layer at (-50, 30)", SplitBoxOffGrid, kMoved, 0, 1, 0, true, false, 50, 70, kBlack,
     UpperHalfOnCanvas, 1},
    {"regions meeting at a corner stay apart", DiagonalSquares, k32, 0, 1, 0, true, false, 200, 50, kRed,
     TopRightQuarter, 1},
    {"layer: diagonal touch", DiagonalSquares, k32, 1, 1, 0, true, false, 200, 50, kRed, TopRightQuarter, 1},
    {"an opening lets the plain fill out", OpenOutline32, k32, 0, 1, 0, true, false, 100, 100, kRed, AllButOpenOutline,
     1},
    {"gap closing on the canvas", OpenOutline32, k32, 0, 1, 2, true, false, 100, 100, kRed, InteriorAndOpening, 1},
    {"gap closing on the layer", OpenOutline32, k32, 1, 1, 2, true, false, 100, 100, kRed, InteriorAndOpening, 1},
    {"gap closing within the selection", Disc, k32, 0, 1, 4, true, false, 150, 130, kBlack, InDisc, 1},
    {"hidden layer", HideActive, k32, 0, 1, 0, true, false, 100, 100, kBlack, nullptr, 0},
    {"locked layer", LockActive, k32, 0, 1, 0, true, false, 100, 100, kBlack, nullptr, 0},
    {"vector layer", AddVector, kAdded, 0, 1, 0, true, false, 100, 100, kBlack, nullptr, 1},
    {"vector layer with gap closing", AddVector, kAdded, 1, 1, 4, true, false, 100, 100, kBlack, nullptr, 1},
    {"folder", AddFolder, kAdded, 0, 1, 0, true, false, 100, 100, kBlack, nullptr, 1},
    {"text layer", AddText, kAdded, 0, 1, 0, true, false, 100, 100, kBlack, nullptr, 1},
    {"text layer, layer reference", AddText, kAdded, 1, 1, 0, true, false, 100, 100, kBlack, nullptr, 1},
    {"folder, layer reference", AddFolder, kAdded, 1, 1, 0, true, false, 100, 100, kBlack, nullptr, 1},
    {"click outside the canvas", Outline32, k32, 0, 1, 0, false, false, W + 5, 10, kBlack, nullptr, 1},
    {"click outside the canvas, layer", Outline32, k32, 1, 1, 0, false, false, -1, 10, kBlack, nullptr, 1},
    {"click outside the canvas, gap closing", Outline32, k32, 0, 1, 2, false, false, 10, H, kBlack, nullptr, 1},
    {"an unknown reference", Outline32, k32, 2, 1, 0, true, false, 100, 100, kBlack, nullptr, 1},
};

TEST_F(BucketCommand, ClicksChangeTheTabledPixelsAndUndoReversesThem) {
    // Each row gets a fresh document, so rows cannot affect one another.
    for (const Click& c : kClicks) {
        SCOPED_TRACE(c.name);
        CommandDoc f;
        c.setup(f);
        // A setup such as AddBar can fail an assertion that ends only the helper; stop the whole
        // test then.
        if (::testing::Test::HasFatalFailure()) return;
        f.Activate(c.layer);
        // Activate comes before Notify so the hand-drawn scene is committed and its histograms
        // settled before the snapshot.
        Notify(f);
        f.control.bucketType = c.reference;
        f.control.bucketTolerance = c.tolerance;
        f.control.bucketGap = c.gap;
        f.control.bucketProtect = c.protect;
        const CMangaLayer* layer = f.Layer(c.layer);
        const std::vector<uint64_t> before = Pixels(layer);
        const DocSnapshot was(f.doc);
        // Reset here so setup and notification do not count; only the click's progress pairs are
        // compared with c.progress.
        g_before = g_after = 0;

        if (c.ctrl) {
            // A key that could not be pressed ends the test rather than running the Ctrl row
            // without Ctrl.
            ASSERT_TRUE(win::testing::KeyDown(win::VK_CONTROL));
        }
        EventFillBucket(f.event.get(), c.x, c.y, TBpp32(c.color));
        // Released straight after the click so later rows run without Ctrl.
        if (c.ctrl) win::testing::KeyUp(win::VK_CONTROL);

        EXPECT_FALSE(EventLocked()) << "the lock is released";
        EXPECT_EQ(g_before, c.progress);
        EXPECT_EQ(g_after, c.progress) << "every progress start is ended";
        // Every composite row cache must be empty after the command; the first row still cached is
        // reported once.
        for (int y = 0; y < H; ++y)
            if (f.doc.lineCache[y] != nullptr) {
                ADD_FAILURE() << "composite row " << y << " still cached";
                break;
            }
        EXPECT_TRUE(ChangedAre(layer, before, f, c.expect));
        if (c.expect == nullptr) {
            // was was taken after Notify, so any change the command made anywhere shows here.
            EXPECT_TRUE(was.Same(f.doc));
            EXPECT_EQ(f.undo.NextUndo(), nullptr) << "no record";
            continue;
        }
        // One record, which undo and redo take back and forth exactly.
        const TUndoData* rec = f.undo.NextUndo();
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(rec->label, "Fill (Bucket)");
        // done is taken after the histograms are refreshed, as was, so both snapshots compare like
        // with like.
        Settle(f);
        const DocSnapshot done(f.doc);
        int kind = -1;
        // First argument 0 undoes and 1 redoes, as the snapshot checks after each show; a result
        // of 0 counts as failure.
        EXPECT_NE(UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, &kind), 0u);
        Settle(f);
        EXPECT_TRUE(was.Same(f.doc)) << "after undo";
        // After one undo nothing is left to undo, so the click made exactly one record.
        EXPECT_EQ(f.undo.NextUndo(), nullptr) << "a single record";
        EXPECT_NE(UndoRedoAct(1, 0, &f.doc, f.view.get(), &f.undo, &kind), 0u);
        Settle(f);
        EXPECT_TRUE(done.Same(f.doc)) << "after redo";
        ASSERT_NE(f.undo.NextUndo(), nullptr);
        // Redo puts the same record back as the next to undo.
        EXPECT_EQ(f.undo.NextUndo()->label, "Fill (Bucket)");
    }
}

TEST_F(BucketCommand, TheProtectionTestTakesNoLockAndAHeldLockStopsTheRest) {
    // A protected click leaves a lock it did not take as it was.
    {
        // The click at (40, 60) lands on the outline's left side; with the lock already held it
        // must neither release it nor start a progress.
        CommandDoc f;
        Outline32(f);
        SetEventLocked(true);
        EventFillBucket(f.event.get(), 40, 60, TBpp32(kRed));
        EXPECT_TRUE(EventLocked());
        EXPECT_EQ(g_before, 0);
    }
    // Another command holds the lock: nothing happens and the lock stays.
    {
        CommandDoc f;
        Outline32(f);
        Notify(f);
        const DocSnapshot was(f.doc);
        SetEventLocked(true);
        EventFillBucket(f.event.get(), 100, 100, TBpp32(kBlack));
        EXPECT_TRUE(EventLocked());
        EXPECT_EQ(g_before, 0);
        EXPECT_TRUE(was.Same(f.doc));
        EXPECT_EQ(f.undo.NextUndo(), nullptr);
        // Released so the rest of the test starts unlocked.
        SetEventLocked(false);
    }
    // No dispatcher, or one without a document: nothing, no lock.
    EventFillBucket(nullptr, 1, 1, TBpp32(kBlack));
    EXPECT_FALSE(EventLocked());
}

TEST_F(BucketCommand, TheCommandTableCallsIt) {
    CommandDoc f;
    Outline32(f);
    // The hook must be filled in; calling through it with the fixture's default settings paints
    // the clicked interior pixel black.
    ASSERT_NE(CommandHooks().EventFillBucket, nullptr);
    CommandHooks().EventFillBucket(f.event.get(), 100, 100, TBpp32(kBlack));
    EXPECT_EQ(f.Layer(k32)->image32.PixelGet(100, 100).value, kBlack);
}

// ---- the painting step --------------------------------------------------------------------

// A 100 × 100 square on the canvas's left edge.
void EdgeSquare(Tile8& mask) {
    // The square covers x 0 to 99 and y 50 to 149, touching the canvas's left edge.
    mask.Resize(W, H);
    for (int y = 50; y < 150; ++y)
        for (int x = 0; x < 100; ++x) PointSet(&mask, x, y, TBpp8(255));
}

// One bucketExtend case: the value e and the rectangle that must change.
struct Extend {
    int e;
    int x0, y0, x1, y1;  // the painted rectangle, inclusive
};

TEST_F(BucketCommand, FillLayerGrowsOrShrinksTheRegionOnEveryDepthAndUndoesExactly) {
    // Shrinking erodes from the canvas's edge too: the square loses a strip there.
    const Extend extends[] = {{0, 0, 50, 99, 149}, {3, 0, 47, 102, 152}, {-3, 3, 53, 96, 146}};
    // Each depth with each extend, on a fresh document.
    for (int depth : {k64, k32, k8, k1})
        for (const Extend& x : extends) {
            SCOPED_TRACE(::testing::Message() << "layer " << depth << ", extend " << x.e);
            CommandDoc f;
            f.Activate(depth);
            f.control.bucketExtend = x.e;
            CMangaLayer* layer = f.Layer(depth);
            // Histograms settled before the snapshot so the undo comparison is exact.
            Settle(f);
            const std::vector<uint64_t> before = Pixels(layer);
            const DocSnapshot was(f.doc);
            Tile8 mask;
            EdgeSquare(mask);
            // Called directly, without a click or the fill search; the mask is the region to
            // paint.
            CMangaBucket::FillLayer(f.event.get(), &mask, TBpp32(kBlack), layer);
            const std::vector<uint64_t> after = Pixels(layer);
            int wrong = 0;
            for (int y = 0; y < H; ++y)
                for (int xx = 0; xx < W; ++xx) {
                    const size_t i = static_cast<size_t>(y) * W + xx;
                    const bool want = xx >= x.x0 && xx <= x.x1 && y >= x.y0 && y <= x.y1;
                    if ((after[i] != before[i]) != want) ++wrong;
                }
            EXPECT_EQ(wrong, 0);
            // FillLayer must report its change to the view.
            EXPECT_FALSE(f.Dirty().IsNull()) << "the view was told";
            ASSERT_NE(f.undo.NextUndo(), nullptr);
            EXPECT_EQ(f.undo.NextUndo()->label, "Fill (Bucket)");
            Settle(f);
            const DocSnapshot done(f.doc);
            // Null kind pointer: the resulting kind is not needed here.
            UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, nullptr);
            Settle(f);
            EXPECT_TRUE(was.Same(f.doc));
            UndoRedoAct(1, 0, &f.doc, f.view.get(), &f.undo, nullptr);
            Settle(f);
            EXPECT_TRUE(done.Same(f.doc));
        }
}

// Extend -32 on a mask 64 rows high (100 to 163): eroding 32 from the top and 32 from the bottom
// leaves no row, so nothing is painted and no record is made.
TEST_F(BucketCommand, FillLayerShrunkBeyondTheRegionPaintsNothing) {
    CommandDoc f;
    f.control.bucketExtend = -32;
    const DocSnapshot was(f.doc);
    Tile8 mask;
    mask.Resize(W, H);
    for (int y = 100; y < 164; ++y)
        for (int x = 100; x < 200; ++x) PointSet(&mask, x, y, TBpp8(255));  // 64 rows high
    CMangaBucket::FillLayer(f.event.get(), &mask, TBpp32(kBlack), f.Layer(k32));
    EXPECT_TRUE(was.Same(f.doc));
    EXPECT_EQ(f.undo.NextUndo(), nullptr);
}

TEST_F(BucketCommand, FillLayerSoftensTheEdgeWithAntiAliasing) {
    // The same triangle without and with anti-aliasing.
    for (bool aa : {false, true}) {
        SCOPED_TRACE(aa);
        CommandDoc f;
        f.control.bucketAA = aa;
        Tile8 mask;
        mask.Resize(W, H);
        // A triangle: a staircase edge the softening ramps.
        for (int y = 20; y < 200; ++y)
            for (int x = 20; x < y; ++x) PointSet(&mask, x, y, TBpp8(255));
        CMangaBucket::FillLayer(f.event.get(), &mask, TBpp32(kBlack), f.Layer(k32));
        int soft = 0, outside = 0;
        const Tile32& img = f.Layer(k32)->image32;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const int a = img.PixelGet(x, y).a;
                // Partly transparent pixels; only anti-aliasing may produce them.
                if (a > 0 && a < 255) ++soft;
                // Painted pixels more than one pixel from the triangle count as outside; the
                // softening must stay at the edge.
                if (a > 0 && (x < 19 || y < 19 || y > 200 || x > y + 1)) ++outside;
            }
        EXPECT_EQ(soft > 0, aa);
        EXPECT_EQ(outside, 0);
        // (60, 150) lies well inside the triangle, since 20 ≤ 60 < 150.
        EXPECT_EQ(img.PixelGet(60, 150).a, 255) << "the inside stays whole";
    }
}

TEST_F(BucketCommand, FillLayerPaintsThroughTheSelection) {
    CommandDoc f;
    f.SoftSelection();
    Tile8 mask;
    mask.Resize(W, H);
    // A mask of the whole canvas, so only the selection limits what is painted.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) PointSet(&mask, x, y, TBpp8(255));
    CMangaBucket::FillLayer(f.event.get(), &mask, TBpp32(kBlack), f.Layer(k32));
    const Tile32& img = f.Layer(k32)->image32;
    // (150, 130) must be painted at full strength.
    EXPECT_EQ(img.PixelGet(150, 130).a, 255);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if ((img.PixelGet(x, y).a > 0) != (f.Select()->mask.PixelGet(x, y).value > 0)) {
                ADD_FAILURE() << "(" << x << ", " << y << ") outside the selection's reach";
                return;
            }
}

// Each case must leave the document as it was with no undo record: three kinds without a bitmap,
// and k8 handed over without being activated.
TEST_F(BucketCommand, FillLayerPaintsNoOtherKindAndNoLayerButTheActiveOne) {
    struct Case {
        const char* name;
        TLayerType kind;  // a layer added and made active; LayerType32Bpp: none added
        int target;       // the layer handed over
    } const cases[] = {
        {"vector", LayerTypeVector, kAdded},
        {"folder", LayerTypeFolder, kAdded},
        {"text", LayerTypeText, kAdded},
        {"not the active layer", LayerType32Bpp, k8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandDoc f;
        // In the last case no layer is added and nothing is activated.
        if (c.kind != LayerType32Bpp) {
            AddLayer(f, c.kind);
            f.Activate(kAdded);
        }
        const DocSnapshot was(f.doc);
        Tile8 mask;
        EdgeSquare(mask);
        CMangaBucket::FillLayer(f.event.get(), &mask, TBpp32(kBlack), f.Layer(c.target));
        EXPECT_TRUE(was.Same(f.doc));
        EXPECT_EQ(f.undo.NextUndo(), nullptr);
    }
}

TEST_F(BucketCommand, GapClosingFormsRunOnlyTheirOneStrategy) {
    // The two gap-closing forms are called directly.
    CommandDoc f;
    OpenOutline32(f);
    Notify(f);
    f.control.bucketGap = 2;
    const DocSnapshot was(f.doc);
    // With last arguments 2 and 0 neither form paints; the layer form paints below with 1.
    CMangaBucket::CanvasLeak(f.event.get(), 100, 100, TBpp32(kRed), f.Layer(k32), nullptr, 2);
    CMangaBucket::LayerLeak(f.event.get(), 100, 100, TBpp32(kRed), f.Layer(k32), nullptr, 0);
    EXPECT_TRUE(was.Same(f.doc));
    // A gap size below 1 fails the gap closing: nothing is painted.
    f.control.bucketGap = 0;
    CMangaBucket::LayerLeak(f.event.get(), 100, 100, TBpp32(kRed), f.Layer(k32), nullptr, 1);
    EXPECT_TRUE(was.Same(f.doc));
    // Confined to a rectangle.
    f.control.bucketGap = 2;
    const std::vector<uint64_t> before = Pixels(f.Layer(k32));
    // NRECT(60, 60, 20, 30) confines the fill to x 60–79 and y 60–89, as the lambda checks; the
    // box lies inside the outline's interior, so every pixel in it changes.
    const NRECT box(60, 60, 20, 30);
    CMangaBucket::LayerLeak(f.event.get(), 70, 70, TBpp32(kRed), f.Layer(k32), &box, 1);
    EXPECT_TRUE(ChangedAre(f.Layer(k32), before, f,
                           [](const CommandDoc&, int x, int y) { return x >= 60 && x < 80 && y >= 60 && y < 90; }));
}

}  // namespace
