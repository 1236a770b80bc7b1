#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <thread>

#include "app/docwindow/doc_window.h"
#include "engine/base/tablet.h"
#include "engine/base/tool_state.h"
#include "engine/document/align.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/system_settings.h"
#include "engine/image/image_tile.h"
#include "engine/input/canvas.h"
#include "engine/input/control.h"
#include "engine/input/event.h"
#include "engine/input/event_state.h"
#include "engine/input/event_thread.h"
#include "engine/input/manager.h"
#include "engine/view/view.h"
#include "platform/vcl/testing.h"
#include "platform/win/window_point.h"
#include "tests/app/docwindow/doc_window_fixture.h"

namespace {

// The input settings the road reads, put back after each test.
class InputRoadTest : public DocWindowTest {
protected:
    void SetUp() override {
        DocWindowTest::SetUp();
        neet::CMangaSystem* sys = neet::AM()->System();
        neet::CTablet* tablet = neet::AM()->Tablet();
        saved_ = {sys->inputQueue, sys->tabletAPI, tablet->opened, tablet->inContext};
        savedPressure_ = neet::AM()->Control()->pointerPressure.load();
        savedPenPressure_ = neet::AM()->Control()->penPressure;
    }
    void TearDown() override {
        neet::CMangaSystem* sys = neet::AM()->System();
        neet::CTablet* tablet = neet::AM()->Tablet();
        sys->inputQueue = saved_.inputQueue;
        sys->tabletAPI = saved_.api;
        tablet->opened = saved_.opened;
        tablet->inContext = saved_.inContext;
        neet::AM()->Control()->pointerPressure = savedPressure_;
        neet::AM()->Control()->penPressure = savedPenPressure_;
        DocWindowTest::TearDown();
    }
    struct Saved {
        bool inputQueue;
        int api;
        bool opened, inContext;
    } saved_{};
    double savedPressure_ = 1.0;
    bool savedPenPressure_ = true;
};

// How many of the document's pixels are no longer white.
int InkedPixels(neet::CMangaEngine* core) {
    neet::Tile32* image = core->ActiveLayer()->Img32View(0);
    int n = 0;
    for (int y = 0; y < core->height; ++y)
        for (int x = 0; x < core->width; ++x)
            if (image->PixelGet(x, y).value != 0xFFFFFFFFu) ++n;
    return n;
}

TEST(ToolCursors, EachToolCursorHasItsCursorAndEveryOtherValueTheArrow) {
    struct Row {
        std::int32_t tool;
        vcl::TCursor cursor;
    };
    const Row rows[] = {
        {1, 5},
        {2, 52},
        {3, 57},
        {8, 29},
        {18, 11},
        {21, vcl::crNo},
        {26, 66},
        {36, vcl::crHourGlass},
        {55, 54},
        {56, 55},
        {57, vcl::crIBeam},
        {58, 56},
        {59, 58},
        {62, 29},
        {0, vcl::crDefault},
        {5, vcl::crDefault},
        {9, vcl::crDefault},
        {11, vcl::crDefault},
        {24, vcl::crDefault},
        {25, vcl::crDefault},
        {60, vcl::crDefault},
        {61, vcl::crDefault},
        {63, vcl::crDefault},
        {-1, vcl::crDefault},
    };
    for (const Row& row : rows) EXPECT_EQ(ToolCursorToCursor(row.tool), row.cursor) << row.tool;
}

// The pressure of a mouse message: the tablet's while its pen hovers with
// Wintab in use, else the pointer pen's with pointer input in use, else 1.
TEST_F(InputRoadTest, AMouseMessageCarriesThePressureOfItsSource) {
    ASSERT_TRUE(MainForm->OpenProject(WhitePng("p.png", 40, 30), false, false));
    TMDIChild* child = Child(0);
    neet::CTablet* tablet = neet::AM()->Tablet();
    tablet->pressure = 0.25;
    neet::AM()->Control()->pointerPressure = 0.5;
    struct Row {
        const char* name;
        int api;
        bool hovering;
        double pressure;
    };
    const Row rows[] = {
        {"Wintab pen hovering", 1, true, 0.25},       {"both interfaces, pen hovering", 0, true, 0.25},
        {"both interfaces, pen away", 0, false, 0.5}, {"pointer input only", 2, true, 0.5},
        {"Wintab only, pen away", 1, false, 1.0},
    };
    for (const Row& row : rows) {
        neet::AM()->System()->tabletAPI = row.api;
        tablet->opened = row.hovering;
        tablet->inContext = row.hovering;
        EXPECT_EQ(child->MousePressure(), row.pressure) << row.name;
    }
}

TEST_F(InputRoadTest, AQueuedStylusPointCarriesZeroFirstAndOneWithoutThePressureSwitch) {
    neet::CMangaControl* control = neet::AM()->Control();
    control->Clear();
    control->penPressure = true;
    EXPECT_EQ(StylusPressure(control, 0.7), 0.0);
    neet::CStrokePoint point;
    point.pressure = 0.7;
    control->Add(point);
    EXPECT_EQ(StylusPressure(control, 0.7), 0.7);
    control->penPressure = false;
    EXPECT_EQ(StylusPressure(control, 0.7), 1.0);
    control->Clear();
    EXPECT_EQ(StylusPressure(control, 0.7), 1.0);
}

// A press while the document is changed as a whole is dropped, and so is
// its release; the moves between pass on.
TEST_F(InputRoadTest, APressAndItsReleaseWhileTheDocumentIsBusyAreDropped) {
    ASSERT_TRUE(MainForm->OpenProject(WhitePng("b.png", 40, 30), false, false));
    TMDIChild* child = Child(0);
    neet::QuokkaCanvas* canvas = child->DocCanvas();
    canvas->Core()->busy = true;
    vcl::testing::MouseDown(child, vcl::mbLeft, 10, 10);
    EXPECT_EQ(canvas->GetTouchCount(), 0);
    EXPECT_EQ(child->PressX, 10);
    canvas->Core()->busy = false;
    vcl::testing::MouseMove(child, 12, 12, vcl::TShiftState(vcl::ssLeft));
    vcl::testing::MouseUp(child, vcl::mbLeft, 12, 12);
    EXPECT_EQ(canvas->GetTouchCount(), 0);
    // The next press is the canvas's again.
    vcl::testing::MouseDown(child, vcl::mbLeft, 10, 10);
    EXPECT_EQ(canvas->GetTouchCount(), 1);
    vcl::testing::MouseUp(child, vcl::mbLeft, 10, 10);
}

// A tablet packet goes to the brush only when one can begin: with a shape
// chosen it is dropped (the pen's mouse messages drive the tool instead),
// and it never becomes a contact of the canvas.
TEST_F(InputRoadTest, ATabletPacketDrawsOnlyWhenABrushCanBegin) {
    neet::AM()->System()->inputQueue = false;
    neet::CTablet* tablet = neet::AM()->Tablet();
    tablet->opened = tablet->inContext = true;  // the pen is over the tablet
    neet::CMangaControl* control = neet::AM()->Control();
    const std::int64_t shape = control->brushShape;
    for (const bool line : {false, true}) {
        control->brushShape = line ? 1 : 0;
        ASSERT_TRUE(MainForm->OpenProject(WhitePng("w.png", 200, 200), false, false)) << line;
        TMDIChild* child = Child(0);
        double cx = 0, cy = 0;
        child->DocCanvas()->View()->ImageToClient(100, 100, &cx, &cy);
        for (int i = 0; i <= 10; ++i) child->OnWintab(cx - 20 + 4 * i, cy, i == 10 ? 0.0 : 0.8, 1.0);
        EXPECT_EQ(child->BrushRouted, !line) << line;
        EXPECT_EQ(child->DocCanvas()->GetTouchCount(), 0) << line;
        child->Close();
        vcl::Application().ProcessMessages();
    }
    control->brushShape = shape;
}

// On the input thread a stylus contact begins at the first pressure, moves
// while it has pressure and ends at pressure 0; it draws once the queue has
// replayed it.
TEST_F(InputRoadTest, TheQueuedStylusPressesMovesAndReleasesByPressure) {
    neet::AM()->System()->inputQueue = true;
    neet::AM()->Control()->penPressure = true;
    ASSERT_TRUE(MainForm->OpenProject(WhitePng("q.png", 200, 200), false, false));
    TMDIChild* child = Child(0);
    double cx = 0, cy = 0;
    child->DocCanvas()->View()->ImageToClient(100, 100, &cx, &cy);
    struct Row {
        double pressure;
        bool penDown;
    };
    const Row rows[] = {{0.0, false}, {0.9, true}, {0.8, true}, {0.7, true}, {0.6, true}, {0.0, false}, {0.0, false}};
    int i = 0;
    for (const Row& row : rows) {
        child->OnStylusThread(cx - 20 + 8 * i++, cy, row.pressure, 0.0, -1);
        EXPECT_EQ(child->PenDown, row.penDown) << i;
    }
    EXPECT_TRUE(child->BrushRouted);
    WaitForTheQueue(child);
    ASSERT_FALSE(child->EventThread()->Processing());
    EXPECT_GT(InkedPixels(child->DocCanvas()->Core()), 0);
}

// The right button held makes a tablet packet the pen's other end; the
// release clears it.
TEST_F(InputRoadTest, TheRightButtonIsHeldUntilItsReleaseIsHandled) {
    ASSERT_TRUE(MainForm->OpenProject(WhitePng("r.png", 40, 30), false, false));
    TMDIChild* child = Child(0);
    vcl::testing::MouseDown(child, vcl::mbRight, 5, 5);
    EXPECT_TRUE(child->RightPressed);
    // The click opens the brush's snap menu, dismissed here.
    vcl::testing::ExpectPopup(child->PopupMenuBrush, nullptr);
    vcl::testing::MouseUp(child, vcl::mbRight, 5, 5);
    EXPECT_FALSE(child->RightPressed);
}

// The cursor-inside state follows the pointer over the canvas less a
// 2-pixel rim, and only its changes reach the view.
TEST_F(InputRoadTest, TheViewLearnsWhenThePointerEntersAndLeavesTheCanvas) {
    ASSERT_TRUE(MainForm->OpenProject(WhitePng("c.png", 200, 200), false, false));
    TMDIChild* child = Child(0);
    struct Row {
        int x, y;
        bool inside;
    };
    for (const Row row : {Row{50, 50, true}, Row{1, 50, false}, Row{2, 2, true}, Row{50, 1, false}}) {
        const vcl::TPoint screen = child->ClientToScreen({row.x, row.y});
        win::SetCursorPos(screen.X, screen.Y);
        child->CheckCursorInside();
        EXPECT_EQ(child->CursorInsideNow(), row.inside) << row.x << "," << row.y;
        EXPECT_EQ(child->DocCanvas()->View()->CursorInside(), row.inside) << row.x << "," << row.y;
    }
}

// The mouse messages give way to a pen that draws on its own road: on the
// queued path, not while the pointer pen touches with pointer input in use.
TEST_F(InputRoadTest, TheMouseGivesWayToAPointerPenTouchingOnTheQueuedPath) {
    ASSERT_TRUE(MainForm->OpenProject(WhitePng("u.png", 40, 30), false, false));
    TMDIChild* child = Child(0);
    neet::AM()->Tablet()->opened = neet::AM()->Tablet()->inContext = false;
    struct Row {
        const char* name;
        bool queue;
        int api;
        bool penTouching;
        bool mouse;
    };
    const Row rows[] = {
        {"direct path, pen touching", false, 2, true, true},
        {"queued, pointer input, pen touching", true, 2, true, false},
        {"queued, both interfaces, pen touching", true, 0, true, false},
        {"queued, Wintab only, pointer pen flag set", true, 1, true, true},
        {"queued, pointer input, pen lifted", true, 2, false, true},
    };
    for (const Row& row : rows) {
        neet::AM()->System()->inputQueue = row.queue;
        neet::AM()->System()->tabletAPI = row.api;
        MainForm->PointerPenDown = row.penTouching;
        EXPECT_EQ(child->UseMouseEvent(), row.mouse) << row.name;
    }
    MainForm->PointerPenDown = false;
}

// With the mouse-coordinate option a queued tablet stroke follows the
// cursor, not the packets' positions.
TEST_F(InputRoadTest, AQueuedTabletStrokeTakesTheCursorPositionWithTheMouseCoordinateOption) {
    neet::AM()->System()->inputQueue = true;
    neet::AM()->System()->tabletAPI = 1;
    neet::AM()->Control()->penPressure = false;
    for (const bool option : {false, true}) {
        neet::AM()->Control()->mouseOnly = option;
        ASSERT_TRUE(MainForm->OpenProject(WhitePng(option ? "m1.png" : "m0.png", 200, 200), false, false)) << option;
        TMDIChild* child = Child(0);
        neet::CMangaView* view = child->DocCanvas()->View();
        for (int i = 0; i <= 10; ++i) {
            double px = 0, py = 0, cx = 0, cy = 0;
            view->ImageToClient(60 + 8 * i, 150, &px, &py);  // the packets: row 150
            view->ImageToClient(60 + 8 * i, 50, &cx, &cy);   // the cursor: row 50
            const vcl::TPoint screen = child->ClientToScreen({static_cast<int>(cx), static_cast<int>(cy)});
            win::SetCursorPos(screen.X, screen.Y);
            child->OnWintab(px, py, i == 10 ? 0.0 : 0.8, 1.0);
        }
        WaitForTheQueue(child);
        neet::Tile32* image = child->DocCanvas()->Core()->ActiveLayer()->Img32View(0);
        EXPECT_EQ(image->PixelGet(100, 50).value != 0xFFFFFFFFu, option) << option;
        EXPECT_EQ(image->PixelGet(100, 150).value != 0xFFFFFFFFu, !option) << option;
    }
    neet::AM()->Control()->mouseOnly = false;
}

// The developer's emulation makes one mouse press two contacts, and the
// release lets both go.
TEST_F(InputRoadTest, TouchEmulationPressesASecondContactBesideTheMouse) {
    neet::AM()->System()->inputQueue = false;
    ASSERT_TRUE(MainForm->OpenProject(WhitePng("t.png", 200, 200), false, false));
    TMDIChild* child = Child(0);
    neet::QuokkaCanvas* canvas = child->DocCanvas();
    for (const bool emulation : {false, true}) {
        MainForm->HelpDevMultiTouchEmu->SetChecked(emulation);
        vcl::testing::MouseDown(child, vcl::mbLeft, 100, 100);
        EXPECT_EQ(canvas->GetTouchCount(), emulation ? 2 : 1) << emulation;
        vcl::testing::MouseMove(child, 104, 102, vcl::TShiftState(vcl::ssLeft));
        EXPECT_EQ(canvas->MultiTouching(), emulation) << emulation;
        vcl::testing::MouseUp(child, vcl::mbLeft, 104, 102);
        EXPECT_EQ(canvas->GetTouchCount(), 0) << emulation;
    }
    MainForm->HelpDevMultiTouchEmu->SetChecked(false);
}

// The parallel snap starts at a given point or at the last press, and the
// snap window's view follows each change; switching off ends the setting.
TEST_F(InputRoadTest, TheParallelSnapStartsAtAPointOrTheLastPressAndSwitchesOff) {
    ASSERT_TRUE(MainForm->OpenProject(WhitePng("s.png", 200, 200), false, false));
    TMDIChild* child = Child(0);
    neet::CMangaAlign* align = neet::AM()->Align();
    const neet::TMangaAlignBrush kept = align->Brush();
    int views = 0;
    PanelCalls().FormAlign_UpdateView = [&views] { ++views; };
    child->StartRulerDirection(12, 34);
    EXPECT_EQ(align->Brush(), neet::AlignBrushParallel);
    EXPECT_TRUE(align->setting);
    EXPECT_EQ(align->rulerX, 12);
    EXPECT_EQ(align->rulerY, 34);
    child->StartRulerNone();
    EXPECT_EQ(align->Brush(), neet::AlignBrushOff);
    EXPECT_FALSE(align->setting);
    EXPECT_EQ(views, 2);
    // Without a point: the image point of the last press, truncated.
    neet::CMangaEventMouse* mouse = child->DocCanvas()->Event()->Mouse();
    mouse->downImageX = 70.9;
    mouse->downImageY = 20.2;
    child->StartRulerDirection();
    EXPECT_EQ(align->rulerX, 70);
    EXPECT_EQ(align->rulerY, 20);
    EXPECT_TRUE(align->setting);
    child->StartRulerNone();
    align->SetBrush(kept);
}

// The text tool's click adds a text where it is released: a layer on a
// raster layer, an object on a vector layer; nothing with the space key
// held at the press or with another tool.
TEST_F(InputRoadTest, ATextToolClickAddsATextLayerOrObjectWhereReleased) {
    neet::AM()->System()->inputQueue = false;
    ASSERT_TRUE(MainForm->OpenProject(WhitePng("x.png", 200, 200), false, false));
    TMDIChild* child = Child(0);
    neet::CMangaEvent* ev = child->DocCanvas()->Event();
    neet::CMangaView* view = child->DocCanvas()->View();
    const int tool = ev->Tool()->kind;
    std::vector<std::pair<int, int>> layers, objects;
    PanelCalls().FormLayer_AddLayerText = [&layers](int x, int y) { layers.emplace_back(x, y); };
    PanelCalls().FormObject_AddText = [&objects](int x, int y) { objects.emplace_back(x, y); };
    struct Row {
        const char* name;
        int tool;
        bool vector;
        bool space;
        std::size_t layers, objects;
    };
    const Row rows[] = {
        {"raster layer", neet::TOOL_TEXT, false, false, 1, 0},
        {"space held at the press", neet::TOOL_TEXT, false, true, 0, 0},
        {"brush", neet::TOOL_BRUSH, false, false, 0, 0},
        {"vector layer", neet::TOOL_TEXT, true, false, 0, 1},
    };
    double cx = 0, cy = 0;
    view->ImageToClient(80, 90, &cx, &cy);
    for (const Row& row : rows) {
        layers.clear();
        objects.clear();
        if (row.vector) {
            int index = -1;
            ASSERT_NE(child->DocCanvas()->Core()->AddLayerVector(&index, false), nullptr);
        }
        ev->Tool()->kind = row.tool;
        ev->Mouse()->downImageX = 80;
        ev->Mouse()->downImageY = 90;
        ev->Mouse()->spaceAtPress = row.space;
        child->DoAddText(static_cast<int>(cx), static_cast<int>(cy));
        EXPECT_EQ(layers.size(), row.layers) << row.name;
        EXPECT_EQ(objects.size(), row.objects) << row.name;
        for (const auto& at : row.vector ? objects : layers) {
            EXPECT_NEAR(at.first, 80, 1) << row.name;
            EXPECT_NEAR(at.second, 90, 1) << row.name;
        }
    }
    ev->Mouse()->spaceAtPress = false;
    ev->Tool()->kind = tool;
}

// What the navigator and the undo window hear of the canvas's input.
TEST_F(InputRoadTest, TheNavigatorHearsOfReleasesZoomsAndKeys) {
    neet::AM()->System()->inputQueue = false;
    ASSERT_TRUE(MainForm->OpenProject(WhitePng("n.png", 200, 200), false, false));
    TMDIChild* child = Child(0);
    int cleared = 0, controls = 0, cursors = 0, hands = 0;
    PanelCalls().FormNavi_ClearCaption = [&cleared] { ++cleared; };
    PanelCalls().FormNavi_UpdateControl = [&controls] { ++controls; };
    PanelCalls().FormNavi_UpdateCursor = [&cursors] { ++cursors; };
    PanelCalls().FormNavi_AddHandLog = [&hands] { ++hands; };
    vcl::testing::MouseDown(child, vcl::mbLeft, 50, 50);
    vcl::testing::MouseUp(child, vcl::mbLeft, 50, 50);
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(controls, 1);
    child->ZoomIn(true);
    EXPECT_EQ(controls, 2);
    std::uint16_t key = 'Q';
    child->FormKeyDown(child, key, vcl::TShiftState());
    EXPECT_EQ(cursors, 1);
    child->FormKeyUp(child, key, vcl::TShiftState());
    EXPECT_EQ(controls, 3);
    EXPECT_EQ(cursors, 2);
    EXPECT_EQ(hands, 0);
    // While the layer preview shows, keys stay away from the canvas.
    PanelCalls().FormLayer_LayerPreviewShowing = [] { return true; };
    child->FormKeyUp(child, key, vcl::TShiftState());
    EXPECT_EQ(controls, 3);
}

// A double click with the text tool on a text layer opens that layer's
// properties; while the document is busy nothing opens.
TEST_F(InputRoadTest, ADoubleClickOnATextLayerOpensItsProperties) {
    neet::AM()->System()->inputQueue = false;
    ASSERT_TRUE(MainForm->OpenProject(WhitePng("d.png", 200, 200), false, false));
    TMDIChild* child = Child(0);
    neet::CMangaEvent* ev = child->DocCanvas()->Event();
    const int tool = ev->Tool()->kind;
    int index = -1;
    ASSERT_NE(child->DocCanvas()->Core()->AddLayerText(&index, false), nullptr);
    std::vector<int> opened;
    PanelCalls().FormLayer_PopupProp = [&opened](int layer) { opened.push_back(layer); };
    ev->Tool()->kind = neet::TOOL_TEXT;
    double cx = 0, cy = 0;
    child->DocCanvas()->View()->ImageToClient(100, 100, &cx, &cy);
    const int x = static_cast<int>(cx), y = static_cast<int>(cy);
    for (const bool busy : {true, false}) {
        opened.clear();
        child->DocCanvas()->Core()->busy = busy;
        vcl::testing::MouseDown(child, vcl::mbLeft, x, y);
        vcl::testing::MouseUp(child, vcl::mbLeft, x, y);
        vcl::testing::DblClick(child, x, y);
        EXPECT_EQ(opened, busy ? std::vector<int>{} : std::vector<int>{index}) << busy;
    }
    ev->Tool()->kind = tool;
}

}  // namespace
