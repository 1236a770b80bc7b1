/*
 * Tests the canvas event dispatcher against a real canvas. It covers which tool and layer states
 * allow editing and selecting, how keys choose selection operations and key states, picking layers
 * and vector objects by click, the snap ellipse, the curve-vertex search, command routing through
 * the replaceable hook table, mask queries at the canvas edges, and the eyedropper. Each fixture
 * test gets a fresh 256 × 256 canvas and resets the process-wide settings from AM() and
 * MangaTool() before and after, because these outlive any one canvas. The last two tests check the
 * global event lock and the recursive per-document lock across threads.
 */
#include "engine/input/event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "engine/base/tool_state.h"
#include "engine/document/align.h"
#include "engine/document/select.h"
#include "engine/document/system_settings.h"
#include "engine/document/vector_object.h"
#include "engine/input/control.h"
#include "engine/view/floating/view_floating.h"
#include "tests/engine/input/input_support.h"

namespace neet::inputtest {
namespace {

// A canvas with the program's own dispatcher over a 256 × 256 document.
class EventTest : public ::testing::Test {
public:
    // The dispatcher and engine pointers are taken from the canvas, so they are used only while it
    // lives; TearDown drops it.
    void SetUp() override {
        canvas = std::make_unique<QuokkaCanvas>();
        canvas->Initialize(256, 256, 72);
        canvas->OnResize(320, 240);
        e = canvas->Event();
        core = canvas->Core();
        // Shared settings are reset after the canvas exists, so every test starts from the same
        // tool and align state whatever the previous test left.
        ResetShared();
    }
    // The hook table and the event lock are global, so they are reset here; otherwise one test's
    // hooks or lock would carry into the next.
    void TearDown() override {
        ResetShared();
        canvas.reset();
        ResetCommandHooks();
        SetEventLocked(false);
    }
    // Restores the defaults the case tables assume, e.g. selectCombine 0, which with no keys gives
    // selection op 0, and the pen tool, under which the text queries refuse.
    static void ResetShared() {
        CMangaSystem* s = AM()->System();
        s->selectPen = false;
        s->rightSpoit = false;
        MangaTool()->selectCombine = 0;
        MangaTool()->SetBrushPen();
        CMangaAlign* a = AM()->Align();
        a->curve.clear();
        a->SetBrush(AlignBrushOff);
        a->setting = false;
        a->closed = false;
    }
    // Only the current image coordinates are set; the queries under test read the pointer from
    // these.
    void PointAt(double x, double y) {
        e->Mouse()->curImageX = x;
        e->Mouse()->curImageY = y;
    }

    std::unique_ptr<QuokkaCanvas> canvas;
    CMangaEvent* e = nullptr;
    CMangaEngine* core = nullptr;
};

// Table-driven: each case gives the expected Editable, EditableText and Selectable results after a
// setup step. Hidden and locked layers block editing but still allow selecting; floating transform
// mode and button 4 block all three.
TEST_F(EventTest, WhatMayBeEditedAndSelected) {
    struct Case {
        const char* what;
        std::function<void(EventTest&)> setup;
        bool editable, editableText, selectable;
    };
    const Case cases[] = {
        {"plain", [](EventTest&) {}, true, true, true},
        {"floating transform", [](EventTest& t) { t.canvas->View()->floating->transformMode = true; }, false, false,
         false},
        {"middle button", [](EventTest& t) { t.e->Mouse()->button = 4; }, false, false, false},
        {"selection pen on a hidden layer",
         [](EventTest& t) {
             // With the selection pen on, a hidden layer no longer blocks anything: all three
             // results stay true.
             AM()->System()->selectPen = true;
             t.core->ActiveLayer()->prop.visible = false;
         },
         true, true, true},
        {"hidden", [](EventTest& t) { t.core->ActiveLayer()->prop.visible = false; }, false, false, true},
        {"locked", [](EventTest& t) { t.core->ActiveLayer()->prop.locked = true; }, false, false, true},
        {"right button picks colours",
         [](EventTest& t) {
             // All three of option, held button and button 2 are needed to block; the next two
             // cases each drop one and everything stays allowed.
             AM()->System()->rightSpoit = true;
             t.e->Mouse()->buttonDown = true;
             t.e->Mouse()->button = 2;
         },
         false, false, false},
        {"right button released",
         [](EventTest& t) {
             AM()->System()->rightSpoit = true;
             t.e->Mouse()->button = 2;
         },
         true, true, true},
        {"right button without the option",
         [](EventTest& t) {
             t.e->Mouse()->buttonDown = true;
             t.e->Mouse()->button = 2;
         },
         true, true, true},
    };
    for (const Case& c : cases) {
        // Rebuilding the fixture per case keeps one case's layer or mouse changes out of the next.
        TearDown();
        SetUp();
        c.setup(*this);
        // EditableText takes the layer index explicitly, so it is read after the setup step has
        // run.
        const int active = core->layers.Current();
        EXPECT_EQ(e->Editable(), c.editable) << c.what;
        EXPECT_EQ(e->EditableText(false, active), c.editableText) << c.what;
        EXPECT_EQ(e->Selectable(), c.selectable) << c.what;
    }
}

// A canvas never given a size has no layers: editing, text and rect/ellipse are refused, yet
// Selectable still reports true. -1 stands for no layer.
TEST_F(EventTest, ADocumentWithoutLayersIsNotEditable) {
    QuokkaCanvas empty;
    EXPECT_FALSE(empty.Event()->Editable());
    EXPECT_FALSE(empty.Event()->EditableText(false, -1));
    EXPECT_TRUE(empty.Event()->Selectable());
    EXPECT_FALSE(empty.Event()->RectEllipseEnabled());
}

// Shift alone gives op 1 and Ctrl alone op 2. Both together give 0, and Alt is ignored. With no
// keys the tool's selectCombine decides, and Ctrl overrides combine 1 to give 2.
TEST_F(EventTest, TheSelectionOperationFollowsKeysAndTheTool) {
    struct Case {
        std::vector<uint16_t> keys;
        int combine;
        TSelectOp op;
    };
    const Case cases[] = {
        {{}, 0, 0}, {{kKeyShift}, 0, 1}, {{kKeyCtrl}, 0, 2}, {{kKeyShift, kKeyCtrl}, 0, 0},
        {{}, 1, 1}, {{}, 2, 2},          {{kKeyCtrl}, 1, 2}, {{kKeyAlt}, 0, 0},
    };
    for (const Case& c : cases) {
        // Keys are cleared per case so presses from earlier cases do not pile up.
        e->keys.Clear();
        for (uint16_t k : c.keys) e->OnKeyDown(0, k);
        MangaTool()->selectCombine = c.combine;
        EXPECT_EQ(e->SelectOp(), c.op) << c.keys.size() << " keys, combine " << c.combine;
    }
}

// A second Space keydown also returns 0, and one key-up is enough to clear it, so a repeat is not
// counted twice. Adding Ctrl turns hand-move off and zoom-in on.
TEST_F(EventTest, KeysAreRecordedAndARepeatLeavesNoTrace) {
    EXPECT_EQ(e->OnKeyDown(0, kKeySpace), 0u);
    EXPECT_TRUE(e->keyState.OnHandMove());
    EXPECT_EQ(e->OnKeyDown(0, kKeySpace), 0u);
    EXPECT_EQ(e->OnKeyDown(0, kKeyCtrl), 0u);
    EXPECT_TRUE(e->keyState.OnZoomIn());
    EXPECT_FALSE(e->keyState.OnHandMove());
    e->OnKeyUp(0, kKeySpace);
    e->OnKeyUp(0, kKeyCtrl);
    EXPECT_TRUE(e->NoKeydown());
    e->OnKeyDown(0, kKeyNonConvert);
    EXPECT_TRUE(e->keyState.OnHandRot());
    // InitStates(true) clears the held NonConvert key as well.
    e->InitStates(true);
    EXPECT_TRUE(e->NoKeydown());
}

// Under the pen tool every text query refuses, the out index stays at its initial -1, and
// InsideMaterial reports -1.
TEST_F(EventTest, TextNeedsTheTextTool) {
    PointAt(10, 10);
    int layer = -1, object = -1;
    EXPECT_FALSE(e->CanEditTextVector(&layer, &object, false));
    EXPECT_FALSE(e->CanEditTextLayer(&layer));
    EXPECT_FALSE(e->CanAddText(10, 10));
    EXPECT_EQ(layer, -1);
    EXPECT_EQ(e->InsideMaterial(), -1);
}

TEST_F(EventTest, ClickingALayerMakesItActive) {
    // An empty copy above the bottom layer, made active.
    ASSERT_NE(core->AddLayer(0, core->LayerAt(0)), nullptr);
    // The copy is inserted above the bottom layer, so it gets index 1.
    const int index = 1;
    core->SetActive(index);
    ASSERT_EQ(core->layers.Current(), index);
    // The bottom layer has a pixel at (20, 30); the top one nothing.
    CMangaLayer* bottom = core->LayerAt(0);
    // A single opaque pixel: x runs from 20 to 20 on row 30.
    bottom->image32.DrawXLine(20, 20, 30, TBpp32(0xFF000000u), 255);
    // An empty spot returns 0 and leaves the active layer. Clicking the pixel makes the bottom
    // layer active and returns the word 0x100202u.
    EXPECT_EQ(e->SetLayerActive(100, 100), 0u);
    EXPECT_EQ(core->layers.Current(), index);
    EXPECT_EQ(e->SetLayerActive(20, 30), 0x100202u);
    EXPECT_EQ(core->layers.Current(), 0);
    // The press point form truncates.
    core->SetActive(index);
    // The overload without arguments reads the press point: 20.9 and 30.7 truncate to (20, 30),
    // the pixel. Rounding would give (21, 31) and miss it.
    e->Mouse()->downImageX = 20.9;
    e->Mouse()->downImageY = 30.7;
    EXPECT_EQ(e->SetLayerActive(), 0x100202u);
    EXPECT_EQ(core->layers.Current(), 0);
}

// Clicking where a vector layer has objects makes that layer active and selects exactly one
// object, the upper one where they overlap.
TEST_F(EventTest, ClickingAVectorLayerSelectsTheTopmostObjectThere) {
    int index = -1;
    CMangaLayer* vector = core->AddLayerVector(&index, true);
    ASSERT_NE(vector, nullptr);
    CMangaVector* lower = core->AddVector(vector, 0);
    ASSERT_NE(lower, nullptr);
    lower->SetRect(10, 10, 50, 50);
    CMangaVector* upper = core->AddVector(vector, 1);
    ASSERT_NE(upper, nullptr);
    upper->SetRect(30, 30, 50, 50);
    // Refreshes the layer after its objects change, before it is hit-tested.
    vector->OnUpdate();
    core->SetActive(0);
    struct Case {
        int x, y;
        uint32_t result;
        int object;
    };
    // Per the expectations, (40, 40) lies under both objects and picks index 1, the upper one;
    // (15, 15) picks only the lower; (70, 70) the upper.
    for (const Case& c : {Case{40, 40, 0x100202u, 1}, Case{15, 15, 0x100202u, 0}, Case{70, 70, 0x100202u, 1}}) {
        core->SetActive(0);
        EXPECT_EQ(e->SetLayerActive(c.x, c.y), c.result) << c.x;
        EXPECT_EQ(core->layers.Current(), index) << c.x;
        EXPECT_EQ(vector->objects.Current(), c.object) << c.x;
        EXPECT_TRUE(vector->objects.Selected(c.object)) << c.x;
        EXPECT_EQ(vector->objects.SelectedCount(), 1) << c.x;
    }
}

// With check on, the ellipse needs |rx| × |ry| > 9, strictly, where each radius is half the drag.
// (10,10)–(16,16) gives 3 × 3 = 9 and fails. 16.1 gives 3.05 × 3 = 9.15 and passes. The reversed
// drag (40,20)–(20,60) gives 10 × 20 = 200.
TEST_F(EventTest, TheSnapEllipseNeedsSomeSize) {
    struct Case {
        double x0, y0, x1, y1;
        bool check, made;
    };
    const Case cases[] = {
        {10, 10, 13, 13, true, false},   // |rx| × |ry| = 2.25
        {10, 10, 16, 16, true, false},   // 9 exactly
        {10, 10, 16.1, 16, true, true},  // just above
        {10, 10, 13, 13, false, true},  {40, 20, 20, 60, true, true},
    };
    CMangaAlign* a = AM()->Align();
    for (const Case& c : cases) {
        // Three dummy points are preloaded so that a refusal is seen to clear the curve.
        a->curve.assign(3, CAlignPoint(1, 1));
        e->Mouse()->downImageX = c.x0;
        e->Mouse()->downImageY = c.y0;
        PointAt(c.x1, c.y1);
        EXPECT_EQ(e->SetSnapCurveEllipse(c.check), c.made) << c.x1;
        if (!c.made) {
            EXPECT_TRUE(a->curve.empty());
            continue;
        }
        // 32 segments plus a closing point that repeats the first.
        ASSERT_EQ(a->curve.size(), 33u);
        // For (10,10)–(16.1,16): cx = 13.05 and cy = 13, so the first vertex should be (13.05,
        // 16).
        const double cx = (c.x0 + c.x1) / 2, cy = (c.y0 + c.y1) / 2;
        // Sine on x, cosine on y: the first vertex lies at (cx, cy + ry).
        EXPECT_DOUBLE_EQ(a->curve[0].x, cx);
        EXPECT_DOUBLE_EQ(a->curve[0].y, cy + (c.y1 - cy));
        // Index 8 of 32 is a quarter turn, where the sine is 1, so x = cx + rx. The comparison
        // allows for floating-point error.
        EXPECT_NEAR(a->curve[8].x, cx + (c.x1 - cx), 1e-9);
        EXPECT_NEAR(a->curve[32].x, a->curve[0].x, 1e-9);
        EXPECT_NEAR(a->curve[32].y, a->curve[0].y, 1e-9);
    }
}

// Ctrl is required for the search. Setting mode or a closed curve makes it return -1 even right on
// a vertex. The distance limit is in window pixels and strict: 7.9 finds vertex 0, 8.0 finds
// nothing.
TEST_F(EventTest, ACurveVertexIsFoundWithinEightWindowPixels) {
    CMangaAlign* a = AM()->Align();
    a->SetBrush(AlignBrushCurve);
    a->curve = {CAlignPoint(50, 50), CAlignPoint(100, 50)};
    struct Case {
        const char* what;
        double dx;
        bool ctrl, setting, closed;
        int index;
    };
    const Case cases[] = {
        {"7.9 px", 7.9, true, false, false, 0},       {"8.0 px", 8.0, true, false, false, -1},
        {"without Ctrl", 0, false, false, false, -1}, {"setting mode", 0, true, true, false, -1},
        {"an ellipse", 0, true, false, true, -1},
    };
    // Dividing by the zoom turns a window-pixel offset into image units, so dx is the on-screen
    // distance from vertex 0.
    const double zoom = canvas->View()->info->Zoom();
    for (const Case& c : cases) {
        e->keys.Clear();
        if (c.ctrl) e->OnKeyDown(0, kKeyCtrl);
        a->setting = c.setting;
        a->closed = c.closed;
        a->cursorX = 50 + c.dx / zoom;
        a->cursorY = 50;
        EXPECT_EQ(e->OnSnapCurveVertex(), c.index) << c.what;
    }
    // An empty curve gives -1 even when Ctrl is held and both modes are off.
    a->curve.clear();
    e->keys.Clear();
    e->OnKeyDown(0, kKeyCtrl);
    a->setting = a->closed = false;
    EXPECT_EQ(e->OnSnapCurveVertex(), -1);
}

// The hooks receive only the event, so they write to a global log that each test points at a local
// vector and nulls afterwards. The return values 5, 7 and 9 tell the hooks apart in results.
std::vector<std::string>* gHookLog = nullptr;
uint32_t HookSelectAll(CMangaEvent*) {
    gHookLog->push_back("select all");
    return 5;
}
uint32_t HookClear(CMangaEvent*) {
    gHookLog->push_back("clear");
    return 7;
}
uint32_t HookCopy(CMangaEvent*) {
    gHookLog->push_back("copy");
    return 9;
}
// Capture what the fill hook was handed, for the checks after FinishPolygon.
TPointList gPoints;
uint32_t gColor = 0;
uint32_t HookFillPolygon(CMangaEvent*, const TPointList& points, TBpp32 color, uint8_t) {
    gHookLog->push_back("fill polygon");
    gPoints = points;
    gColor = color.value;
    return 1;
}

TEST_F(EventTest, CommandsGoThroughTheHooksAndEmptyRowsDoNothing) {
    std::vector<std::string> hookLog;
    gHookLog = &hookLog;
    // With the whole table empty, commands 0 to 7 each return 0 and call nothing.
    CommandHooks() = CCommandHooks{};  // every row empty, whatever is registered
    for (int command = 0; command <= 7; ++command) EXPECT_EQ(e->OnEvent(0, command), 0u) << command;
    EXPECT_TRUE(hookLog.empty());
    CommandHooks().EventSelectAll = &HookSelectAll;
    CommandHooks().EventLayerClear = &HookClear;
    CommandHooks().EventCopy = &HookCopy;
    struct Case {
        TMangaEvent command;
        uint32_t result;
    };
    // The log order shows 0 runs select all, 3 runs clear and 6 runs copy. Only clear's 7 comes
    // back from OnEvent; the results of select all and copy become 0. Commands 7 and -1 reach no
    // hook.
    const Case cases[] = {{0, 0}, {3, 7}, {6, 0}, {7, 0}, {-1, 0}};
    for (const Case& c : cases) EXPECT_EQ(e->OnEvent(0, c.command), c.result) << c.command;
    EXPECT_EQ(hookLog, (std::vector<std::string>{"select all", "clear", "copy"}));
    // Undo without its row changes nothing.
    EXPECT_EQ(canvas->OnUndo(), 0u);
    gHookLog = nullptr;
}

TEST_F(EventTest, FinishingAPolygonFillsThroughItsRow) {
    std::vector<std::string> hookLog;
    gHookLog = &hookLog;
    // With no points, FinishPolygon returns 0 before any hook is involved.
    EXPECT_EQ(e->FinishPolygon(0), 0u);  // no points
    MangaTool()->SetFillPolygon();
    CommandHooks().EventFillPolygon = &HookFillPolygon;
    e->polygon = {{1, 2}, {30, 2}, {30, 40}};
    AM()->Control()->SetColor(TBpp32(0xFF123456u));
    // The hook gets the three points and the current colour. FinishPolygon returns 0x8013u and
    // empties the polygon.
    EXPECT_EQ(e->FinishPolygon(0), 0x8013u);
    EXPECT_TRUE(e->polygon.empty());
    EXPECT_EQ(hookLog, std::vector<std::string>{"fill polygon"});
    ASSERT_EQ(gPoints.size(), 3u);
    EXPECT_EQ(gPoints[2].y, 40);
    EXPECT_EQ(gColor, 0xFF123456u);
    // The control is shared, so the colour is restored for later tests.
    AM()->Control()->InitColor();
    gHookLog = nullptr;
}

// With no mask, points inside the canvas read 255 but report no selection, and points outside read
// 0. -0.5 counts as outside, so coordinates are not simply truncated toward zero.
TEST_F(EventTest, SmallQueriesAtTheMaskEdges) {
    CMangaSelect* s = core->ActiveSelect();
    ASSERT_NE(s, nullptr);
    struct Case {
        const char* what;
        std::function<void(CMangaSelect*)> make;
        double x, y;
        int value;
        bool exists;
    };
    const auto none = [](CMangaSelect* m) { m->mask.Clear(); };
    // Tiles are 128 pixels, so 127.9 falls in tile 0 and reads 0.
    const auto flatTile = [](CMangaSelect* m) {
        m->mask.Clear();
        m->mask.SetTileColor(1, 0, TBpp8(255));  // pixels 128 … 255 of rows 0 … 127
    };
    // A 10 × 10 block of value 200 at (10, 10); 19.9 still lands in pixel 19, while x = 20 is
    // outside.
    const auto small = [](CMangaSelect* m) {
        m->mask.Clear();
        for (int y = 10; y < 20; ++y) m->mask.DrawXLine(10, 19, y, TBpp8(200), 255);
    };
    const Case cases[] = {
        {"no selection inside", none, 0, 0, 255, false},
        {"no selection, last pixel", none, 255.5, 255.5, 255, false},
        {"no selection, past the edge", none, 256, 0, 0, false},
        {"no selection, left of it", none, -0.5, 5, 0, false},
        {"flat tile, in it", flatTile, 128, 0, 255, true},
        {"flat tile, just left of it", flatTile, 127.9, 0, 0, false},
        {"flat tile, below it", flatTile, 200, 128, 0, false},
        {"small, corner", small, 10, 10, 200, true},
        {"small, last", small, 19.9, 19.9, 200, true},
        {"small, outside", small, 20, 19, 0, false},
    };
    for (const Case& c : cases) {
        c.make(s);
        PointAt(c.x, c.y);
        EXPECT_EQ(e->SelectPixelGet(), c.value) << c.what;
        EXPECT_EQ(e->SelectPixelExists(), c.exists) << c.what;
    }
    struct Inside {
        double x, y;
        bool inside;
    };
    // The canvas spans [0, 256) on both axes: 255.9 is inside, while 256 and -0.1 are outside.
    for (const Inside& i : {Inside{0, 0, true}, Inside{255.9, 255.9, true}, Inside{256, 10, false},
                            Inside{-0.1, 10, false}, Inside{10, 256, false}}) {
        PointAt(i.x, i.y);
        EXPECT_EQ(e->CursorIsInsideCanvas(), i.inside) << i.x << ", " << i.y;
    }
}

TEST_F(EventTest, TheTransformAndAnchorStatesStartKnown) {
    const CTransformInfo t;
    EXPECT_EQ(t.hitResult, -1);
    EXPECT_EQ(t.pressX, 0);
    EXPECT_EQ(t.pressY, 0);
    EXPECT_EQ(t.anchorIndex, -1);
    CTransformInfo moved;
    moved.hitResult = 1;
    moved.anchorIndex = 3;
    moved.moveOp = true;
    // EndOperation clears the anchor and the move flag but keeps the hit-test result.
    moved.EndOperation();
    EXPECT_EQ(moved.hitResult, 1);  // the hit test's result stays
    EXPECT_EQ(moved.anchorIndex, -1);
    EXPECT_FALSE(moved.moveOp);
    struct Case {
        int index;
        bool x, y, slant;
    };
    // For the listed indices the class follows the index modulo 4: 0 is slant, 1 is y and 3 is x.
    // -1 belongs to none.
    for (const Case& c : {Case{-1, false, false, false}, Case{0, false, false, true}, Case{1, false, true, false},
                          Case{3, true, false, false}, Case{4, false, false, true}, Case{5, false, true, false},
                          Case{7, true, false, false}, Case{12, false, false, true}}) {
        CTransformInfo info;
        info.anchorIndex = c.index;
        EXPECT_EQ(info.AnchorIndexX(), c.x) << c.index;
        EXPECT_EQ(info.AnchorIndexY(), c.y) << c.index;
        EXPECT_EQ(info.AnchorIndexSlant(), c.slant) << c.index;
    }
    CAnchorInfo a;
    a.pickOp = true;
    a.insertSegment = 4;
    EXPECT_TRUE(a.Operating());
    // Ending the operation also resets insertSegment to -1.
    a.EndOperation();
    EXPECT_FALSE(a.Operating());
    EXPECT_EQ(a.insertSegment, -1);
}

TEST_F(EventTest, CancellingABrushReleasesTheButton) {
    // A press with button 1 at (10, 10) sets the held-button state that the cancel must undo.
    e->OnMouseDown(0, 1, 10, 10, 1);
    EXPECT_TRUE(e->Mouse()->MouseDown());
    e->Brush()->brushing = true;
    // Cancelling returns 0, releases the button and ends brushing together.
    EXPECT_EQ(e->OnCancelBrush(0), 0u);
    EXPECT_FALSE(e->Mouse()->MouseDown());
    EXPECT_FALSE(e->Brushing());
}

TEST_F(EventTest, TheEyedropperTakesTheColourAtTheMouse) {
    // One pixel at (5, 6); the pointer at (5.7, 6.2) lands on it.
    core->ActiveLayer()->image32.DrawXLine(5, 5, 6, TBpp32(0xFF204060u), 255);
    PointAt(5.7, 6.2);
    // The arguments do not change which pixel is read; the colour comes from the mouse position.
    // Success returns 0x1000u.
    EXPECT_EQ(e->DoSpoit(99, -99), 0x1000u);
    EXPECT_EQ(AM()->Control()->Color().value, 0xFF204060u);
    canvas->View()->floating->transformMode = true;
    // In floating transform mode the eyedropper does nothing and returns 0.
    EXPECT_EQ(e->DoSpoit(0, 0), 0u);
    canvas->View()->floating->transformMode = false;
    AM()->Control()->InitColor();
}

// Eight threads race on the test-and-set and exactly one wins. Later attempts fail until the lock
// is cleared, and it is cleared at the end so other tests start unlocked.
TEST(EventLock, OneThreadWinsTheTestAndSet) {
    SetEventLocked(false);
    std::atomic<int> winners{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&winners] {
            if (TrySetEventLocked()) ++winners;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(winners.load(), 1);
    EXPECT_TRUE(EventLocked());
    EXPECT_FALSE(TrySetEventLocked());
    SetEventLocked(false);
    EXPECT_TRUE(TrySetEventLocked());
    SetEventLocked(false);
}

// Each thread takes the lock twice, nested, and must not deadlock on itself. The read and the
// write of the plain int are separate steps, so any overlap would lose counts and leave fewer than
// 2000.
TEST(DocumentLock, ThreadsTakeTheDocumentOneAtATime) {
    QuokkaCanvas canvas;
    canvas.Initialize(64, 64, 72);
    CMangaEngine* core = canvas.Core();
    int shared = 0;
    const auto work = [&] {
        for (int i = 0; i < 1000; ++i) {
            CMangaCoreLock lock(core);
            CMangaCoreLock again(core);  // recursive
            const int v = shared;
            shared = v + 1;
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(shared, 2000);
    core->Lock();
    // While this thread holds the lock, another thread's TryLock fails; after Unlock, TryLock
    // succeeds here.
    std::thread probe([&] { EXPECT_FALSE(core->TryLock()); });
    probe.join();
    core->Unlock();
    EXPECT_TRUE(core->TryLock());
    core->Unlock();
}

}  // namespace
}  // namespace neet::inputtest
