// The main window's message hook with a real document window: pen samples
// from pointer messages and Wintab packets, fingers on the canvas, the
// eraser end; and the timers and the Open dialog around it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/common/panel_calls.h"
#include "app/docwindow/doc_window.h"
#include "app/shell/form_last.h"
#include "app/shell/main_form.h"
#include "app/shell/main_timers.h"
#include "engine/base/message.h"
#include "engine/base/system.h"
#include "engine/base/tablet.h"
#include "engine/base/text.h"
#include "engine/base/tool_state.h"
#include "engine/document/engine.h"
#include "engine/formats/image/jpeg_file.h"
#include "engine/formats/image/png_file.h"
#include "engine/image/image.h"
#include "engine/input/canvas.h"
#include "engine/input/control.h"
#include "engine/input/event.h"
#include "engine/input/event_state.h"
#include "engine/input/manager.h"
#include "platform/vcl/testing.h"
#include "platform/win/dib.h"
#include "platform/win/keyboard.h"
#include "platform/win/message_box.h"
#include "platform/win/system_metrics.h"
#include "platform/win/testing.h"
#include "platform/win/wintab.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Drives the main form's message hook with synthetic pen, touch and key input against a real
// document window, and checks what reaches the canvas, the tool state and the status bar. The
// fixture points the config folder at a temporary directory and creates the main form. It then
// swaps the form's per-window callbacks and the panel call table for recorders: pen samples go to
// samples_ and wintab_, and panel and debug-log calls go to the shared Calls() list. Each test
// picks the tablet interface before sending input, and TearDown restores the process-wide
// settings. The timer cases call the interval and edge-scroll helpers directly or fire the form's
// timers.
struct TSample {
    double x, y, pressure, value;
    int id;
};

// A function-local static, so capture-free lambdas in the panel call table can append to it; SetUp
// clears it, so each test starts with an empty list.
std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

class PenMessagesTest : public ::testing::Test {
protected:
    // The order matters: the form must exist before its callbacks can be replaced, and the panel
    // hooks are installed after Calls() is cleared, so only this test's calls are recorded.
    void SetUp() override {
        home_ = kvtest::MakeTempDir();
        // Settings and lock lists written during a test land under the temporary home rather than
        // the shared config folder; TearDown points the variable back.
        setenv("XDG_CONFIG_HOME", home_.c_str(), 1);
        neet::SetSLocale(1);
        // Makes the form behave as if a tablet is present, so the pen paths are taken even on a
        // machine without one.
        win::ForceTabletDevice(true);
        vcl::TApplication& app = vcl::Application();
        app.CreateForm(MainForm, [&app] { return new TMainForm(&app); });
        app.CreateForm(FormLast);
        // Every pointer-road sample the form hands to a document window is recorded with its id;
        // the window argument is ignored.
        MainForm->ChildTabletPC = [this](IDocumentWindow*, double x, double y, double p, double v, int id) {
            samples_.push_back({x, y, p, v, id});
        };
        // Wintab-road samples carry an altitude instead of an id, so the fifth slot stores the
        // altitude and the id is always 0.
        MainForm->ChildWintab = [this](IDocumentWindow*, double x, double y, double p, double alt) {
            wintab_.push_back({x, y, p, alt, 0});
        };
        Calls().clear();
        TPanelCalls& p = PanelCalls();
        p.FormToolbar_SetActiveTool = [](int tool, bool automatic) {
            Calls().push_back("SetActiveTool " + std::to_string(tool) + (automatic ? " auto" : ""));
        };
        p.FormDebugLog_PushString = [](const std::wstring& line) { Calls().push_back(neet::unicode_to_utf8(line)); };
    }
    // The pen is made to leave first, while the forms still exist, so no pen-down state outlives
    // the test. Then the globals SetUp touched, and the tool kind and brush mode that the eraser
    // test changes, are reset.
    void TearDown() override {
        win::testing::PenLeave();
        vcl::Application().DestroyComponents();
        MainForm = nullptr;
        FormLast = nullptr;
        win::ForceTabletDevice(false);
        setenv("XDG_CONFIG_HOME", kvtest::ConfigHome().c_str(), 1);
        PanelCalls() = TPanelCalls();
        neet::SetSLocale(0);
        neet::MangaTool()->kind = neet::TOOL_BRUSH;
        neet::MangaTool()->brushMode = 0;
    }
    // A white picture opened into a document window.
    TMDIChild* OpenChild(const std::string& name = "page.png") {
        // A 300 by 200 picture is saved as PNG into the temporary home and opened through the
        // normal project path. The helper uses EXPECT rather than ASSERT because it must return a
        // value, so callers check the returned child for null themselves.
        neet::CImage32 image;
        image.Resize(300, 200);
        image.Fill(neet::TBpp32(0xFFFFFFFFu));
        const std::wstring path = neet::utf8_to_unicode((fs::path(home_) / name).string());
        EXPECT_TRUE(SavePng24(path, &image, nullptr, nullptr));
        EXPECT_TRUE(MainForm->OpenProject(path, true, false));
        // Null if the open failed or the active child is not a document window.
        return dynamic_cast<TMDIChild*>(MainForm->ActiveMDIChild());
    }
    std::string home_;
    std::vector<TSample> samples_, wintab_;
};

TEST_F(PenMessagesTest, PointerPenSamplesCarryPressureAndReachOnlyTheCanvas) {
    // With interface 2 only pointer messages feed the canvas; the Wintab check at the end of the
    // test depends on this.
    MainForm->SystemSettings.SetTabletAPI(2);  // pointer messages only
    TMDIChild* child = OpenChild();
    ASSERT_NE(child, nullptr);
    ASSERT_TRUE(MainForm->PointerInput.Enabled());
    neet::CMangaControl* control = neet::AM()->Control();
    struct Case {
        double pressure;  // the pen's, 0..1
        double expected;
        bool down;
    };
    // Pressure is passed through unchanged, and any nonzero pressure counts as pen-down; 0.0 is
    // the lift case, where PointerPenDown must be false.
    const Case cases[] = {{0.5, 0.5, true}, {1.0, 1.0, true}, {0.25, 0.25, true}, {0.0, 0.0, false}};
    for (const Case& c : cases) {
        samples_.clear();
        // A lift is a release (not a sample) and then hover moves.
        ASSERT_TRUE(win::testing::Pen(child->Handle(), 31, 40, c.pressure, false));
        // Two moves are sent so the last sample is at a known point (30, 40) even when the first
        // one is a release rather than a sample.
        ASSERT_TRUE(win::testing::Pen(child->Handle(), 30, 40, c.pressure, false));
        ASSERT_FALSE(samples_.empty()) << c.pressure;
        EXPECT_DOUBLE_EQ(samples_.back().pressure, c.expected);
        EXPECT_DOUBLE_EQ(samples_.back().value, 1.0);
        EXPECT_EQ(samples_.back().x, 30);
        EXPECT_EQ(samples_.back().y, 40);
        EXPECT_EQ(samples_.back().id, static_cast<int>(win::kPenPointerId));
        EXPECT_EQ(MainForm->PointerPenDown, c.down);
        // The control's shared pressure follows the last sample, and its valid flag stays set
        // while the pen is in range.
        EXPECT_DOUBLE_EQ(control->pointerPressure.load(), c.expected);
        EXPECT_TRUE(control->pointerPressureValid.load());
    }
    // Leaving: pressure 0 and id −1 to the window, the shared pressure back to 1.
    samples_.clear();
    win::testing::PenLeave();
    ASSERT_FALSE(samples_.empty());
    EXPECT_EQ(samples_.back().pressure, 0.0);
    EXPECT_EQ(samples_.back().id, -1);
    // After the leave, the shared pressure goes back to the 1.0 default even though the last
    // sample sent to the window carried 0.
    EXPECT_DOUBLE_EQ(control->pointerPressure.load(), 1.0);
    EXPECT_FALSE(MainForm->PointerPenDown);
    EXPECT_TRUE(wintab_.empty());  // interface 2: no Wintab packet reaches the canvas

    // A pen over a tool window or the frame draws nothing.
    auto* tool = new vcl::TForm(&vcl::Application());
    tool->SetBounds(0, 0, 120, 90);
    tool->Show();
    samples_.clear();
    ASSERT_TRUE(win::testing::Pen(tool->Handle(), 5, 5, 0.8, false));
    ASSERT_TRUE(win::testing::Pen(tool->Handle(), 6, 5, 0.8, false));
    // The status bar is part of the main frame, not a document window, so a pen over it must add
    // no sample either.
    ASSERT_TRUE(win::testing::Pen(MainForm->StatusBar->Handle(), 5, 5, 0.8, false));
    EXPECT_TRUE(samples_.empty());
    tool->Free();
}

TEST_F(PenMessagesTest, TheTabletInterfaceSettingChoosesTheRoad) {
    TMDIChild* child = OpenChild();
    ASSERT_NE(child, nullptr);
    // The Wintab reader must be open for the interface-1 case to deliver anything.
    ASSERT_TRUE(MainForm->Tablet.opened);
    struct Case {
        int api;
        bool pointer, wintab;
    };
    // Interface 1 routes the pen only through Wintab and interface 2 only through pointer
    // messages; neither case may deliver on both roads.
    const Case cases[] = {{1, false, true}, {2, true, false}};
    for (const Case& c : cases) {
        MainForm->SystemSettings.SetTabletAPI(c.api);
        samples_.clear();
        wintab_.clear();
        ASSERT_TRUE(win::testing::Pen(child->Handle(), 50, 60, 0.5, false));
        // PenLeave runs before the check: it may add a sample of its own, which only counts
        // against the road that was already active.
        win::testing::PenLeave();
        EXPECT_EQ(!samples_.empty(), c.pointer) << c.api;
        EXPECT_EQ(!wintab_.empty(), c.wintab) << c.api;
    }
}

TEST_F(PenMessagesTest, AWintabStrokeStartsOnlyInsideTheClientAreaAndGoesOnUntilItLifts) {
    // Interface 1 sends the pen down the Wintab road, which is where the stroke gating lives.
    MainForm->SystemSettings.SetTabletAPI(1);
    TMDIChild* child = OpenChild();
    ASSERT_NE(child, nullptr);
    struct Step {
        double x, pressure;
        bool delivered;
    };
    // Outside is above the client area, on the window's caption.
    const Step steps[] = {
        {-6, 0.5, false},  // pressed outside: no stroke
        {30, 0.0, true},   // lifted, hovering inside
        {30, 0.5, true},   // pressed inside: a stroke
        {-6, 0.5, true},   // dragged out: the stroke goes on
        {-6, 0.0, true},   // lifted: closes it
        {-8, 0.5, false},  // pressed outside again
    };
    for (const Step& s : steps) {
        wintab_.clear();
        // Each step is one sample at client x 20, with the step's value as y; the last argument
        // false keeps the pen tip, not the eraser end.
        ASSERT_TRUE(win::testing::Pen(child->Handle(), 20, s.x, s.pressure, false));
        // A step counts as delivered only if a Wintab sample arrived and its pressed/lifted state
        // matches the step, so a stale or mismatched sample does not pass.
        const bool delivered = !wintab_.empty() && (wintab_.back().pressure > 0) == (s.pressure > 0);
        EXPECT_EQ(delivered, s.delivered) << s.x << " " << s.pressure;
        // Coordinates are compared within a sixteenth of a pixel, the tolerance this test allows
        // for Wintab positions.
        if (delivered) EXPECT_NEAR(wintab_.back().y, s.x, 1.0 / 16 + 1e-9);
    }
}

TEST_F(PenMessagesTest, WintabCoordinatesAreTheClientPointOfANormalAndAMaximisedChild) {
    TMDIChild* child = OpenChild();
    ASSERT_NE(child, nullptr);
    // A maximised child has a different client origin, so both states are checked to show the
    // conversion goes through the child's own client area.
    for (vcl::TWindowState state : {vcl::wsNormal, vcl::wsMaximized}) {
        child->SetWindowState(state);
        win::POINT p{17, 23};
        win::ClientToScreen(child->Handle(), &p);
        // The tablet position is a screen point with a fractional part; the expected client x of
        // 17.25 shows that the 0.25 survives the conversion.
        MainForm->Tablet.x = p.x + 0.25;
        MainForm->Tablet.y = p.y;
        double x = 0, y = 0, pressure = 0, altitude = 0;
        MainForm->GetWintabCoord(child->Handle(), &x, &y, &pressure, &altitude);
        EXPECT_DOUBLE_EQ(x, 17.25) << state;
        EXPECT_DOUBLE_EQ(y, 23) << state;
    }
}

TEST_F(PenMessagesTest, TheEraserEndSwitchesToTheEraserOnceAndBackOnlyWithTailMode1) {
    MainForm->SystemSettings.SetTabletAPI(1);
    // A gradient tool is selected first, so a return to it afterwards can be told apart from
    // simply staying on the brush.
    neet::MangaTool()->SetGrad();
    for (int tailMode : {1, 0}) {
        MainForm->MainConfig.TailMode = tailMode;
        Calls().clear();
        // Two eraser-end samples are sent; the expected call list below has one switch, so the
        // second sample must not switch again.
        ASSERT_TRUE(win::testing::Pen(MainForm->Handle(), 40, 40, 0.0, true));
        ASSERT_TRUE(win::testing::Pen(MainForm->Handle(), 41, 40, 0.0, true));
        if (tailMode == 1) {
            EXPECT_TRUE(neet::MangaTool()->IsBrushEraser());
            EXPECT_TRUE(MainForm->EraserByTail);
        } else {
            EXPECT_TRUE(neet::MangaTool()->IsGrad());
        }
        // Switching back to the pen tip ends the eraser: with tail mode 1 this restores the
        // gradient, and with tail mode 0 nothing changed in the first place.
        ASSERT_TRUE(win::testing::Pen(MainForm->Handle(), 42, 40, 0.0, false));
        EXPECT_TRUE(neet::MangaTool()->IsGrad()) << tailMode;
        EXPECT_FALSE(MainForm->EraserByTail);
        // Tail mode 1 records exactly two tool changes, the automatic switch to the eraser and the
        // way back; tail mode 0 records none.
        const std::vector<std::string> expected = tailMode == 1 ? std::vector<std::string>{"SetActiveTool 0 auto",
                                                                                           "SetActiveTool 9"}
                                                                : std::vector<std::string>{};
        EXPECT_EQ(Calls(), expected) << tailMode;
        // The pen leaves before the next mode, so the following eraser samples start from a fresh
        // proximity.
        win::testing::PenLeave();
    }
}

TEST_F(PenMessagesTest, WithoutAWindowTheHintPanelShowsThePen) {
    MainForm->SystemSettings.SetTabletAPI(1);
    // No document window is open, so the pen's readings go to the second status panel as text
    // instead of to a canvas.
    ASSERT_TRUE(win::testing::Pen(MainForm->Handle(), 40, 40, 0.0, false));
    const std::wstring hint = MainForm->StatusBar->Panels(1)->Text();
    // rfind at position 0 is a prefix test: the hint must start with the pen label and the zero
    // pressure.
    EXPECT_EQ(hint.rfind(L"Pen Tablet Information :  p 0/", 0), 0u) << neet::unicode_to_utf8(hint);
    EXPECT_NE(hint.find(L"   alt "), std::wstring::npos);
    win::testing::PenLeave();
    // When the pen leaves, the panel switches to the not-recognised text.
    EXPECT_EQ(MainForm->StatusBar->Panels(1)->Text(), L"Pen is not recognized");
}

TEST_F(PenMessagesTest, TwoFingersPressAndReleaseWithTheirOwnIds) {
    // Interface 0 is used here; the test expects finger touches to produce no pen samples on this
    // setting.
    MainForm->SystemSettings.SetTabletAPI(0);
    TMDIChild* child = OpenChild();
    ASSERT_NE(child, nullptr);
    neet::QuokkaCanvas* canvas = child->DocCanvas();
    // The arguments are the platform's touch id, the client point and a phase: 0 starts a touch, 1
    // moves it and 2 ends it, as the counts below show.
    ASSERT_TRUE(win::testing::Touch(child->Handle(), 1, 50, 50, 0));
    ASSERT_EQ(canvas->GetTouchCount(), 1);
    // The canvas assigns its own ids, so the first one is read back rather than assumed to match
    // the platform's id 1.
    const int first = canvas->LastTouchId();
    ASSERT_TRUE(win::testing::Touch(child->Handle(), 2, 120, 60, 0));
    ASSERT_EQ(canvas->GetTouchCount(), 2);
    EXPECT_NE(canvas->LastTouchId(), first);
    EXPECT_TRUE(canvas->TouchExists(first));
    ASSERT_TRUE(win::testing::Touch(child->Handle(), 2, 130, 60, 1));
    // The first finger lifts while the second is still down; only that touch goes, leaving a count
    // of 1.
    ASSERT_TRUE(win::testing::Touch(child->Handle(), 1, 40, 50, 2));
    EXPECT_EQ(canvas->GetTouchCount(), 1);
    EXPECT_FALSE(canvas->TouchExists(first));
    ASSERT_TRUE(win::testing::Touch(child->Handle(), 2, 130, 60, 2));
    EXPECT_EQ(canvas->GetTouchCount(), 0);
    // No pen sample came from the fingers.
    EXPECT_TRUE(samples_.empty());
}

TEST_F(PenMessagesTest, AltSpaceReachesTheCanvasAndAQuickAltReleaseIsLeftAlone) {
    TMDIChild* child = OpenChild();
    ASSERT_NE(child, nullptr);
    std::uint64_t keyTime = 0;
    // The form asks the window for its last key time; the test controls it through keyTime so the
    // release gate can be placed exactly.
    MainForm->ChildKeyTime = [&keyTime](IDocumentWindow*) { return keyTime; };
    ASSERT_TRUE(win::testing::KeyDown(win::VK_MENU));
    ASSERT_TRUE(win::testing::KeyDown(win::VK_SPACE));
    // With Alt and Space both held, a system key-down for Space (0x20) and for Alt (0x12) must
    // each be taken by the hook.
    for (std::uint32_t key : {0x20u, 0x12u}) {
        win::MSG msg;
        msg.message = 0x0104;  // WM_SYSKEYDOWN
        msg.wParam = key;
        bool handled = false;
        MainForm->AppMessage(msg, handled);
        EXPECT_TRUE(handled) << key;
    }
    win::testing::KeyUp(win::VK_SPACE);
    win::testing::KeyUp(win::VK_MENU);
    struct Case {
        std::uint64_t sinceKey;
        bool handled;
    };
    // The gate is at 400 ms: an Alt release 400 ms after the window's last key is left unhandled,
    // and one at 401 ms is taken by the hook.
    for (const Case& c : {Case{400, false}, Case{401, true}}) {
        // The last key time is set back from the current tick by the case's gap, so the hook sees
        // exactly that much elapsed time.
        keyTime = neet::NTick() - c.sinceKey;
        win::MSG msg;
        msg.message = 0x0105;  // WM_SYSKEYUP
        msg.wParam = 0x12;
        bool handled = false;
        MainForm->AppMessage(msg, handled);
        EXPECT_EQ(handled, c.handled) << c.sinceKey;
    }
}

// Real key events: the platform hands keys pressed while Alt is held, and
// Alt itself, to the main window's hook once each; a handled one never
// reaches the document window, an unhandled one goes on to it.
TEST_F(PenMessagesTest, AltKeysOfTheKeyboardReachTheHookAndAltSpaceTheCanvasOnly) {
    TMDIChild* child = OpenChild();
    ASSERT_NE(child, nullptr);
    neet::CMangaEvent* event = child->DocCanvas()->Event();
    ASSERT_NE(event, nullptr);
    struct Seen {
        std::uint32_t message;
        win::WPARAM key;
        win::HWND wnd;
        bool handled;
    };
    std::vector<Seen> seen;
    // Every message goes through the form's hook, as the application does, and only the three key
    // kinds are recorded, each with the hook's verdict.
    vcl::Application().OnMessage = [&seen](win::MSG& m, bool& handled) {
        MainForm->AppMessage(m, handled);
        if (m.message == win::WM_SYSKEYDOWN || m.message == win::WM_SYSKEYUP || m.message == win::WM_KEYDOWN)
            seen.push_back({m.message, m.wParam, m.hwnd, handled});
    };
    std::vector<std::string> windowKeys;
    // The window's own key handlers are kept and called after logging, so its normal handling
    // still runs while the test sees which keys reached it.
    const vcl::TKeyEvent down = child->OnKeyDown, up = child->OnKeyUp;
    child->OnKeyDown = [&](vcl::TObject* s, std::uint16_t& k, vcl::TShiftState sh) {
        windowKeys.push_back("down " + std::to_string(k));
        down(s, k, sh);
    };
    child->OnKeyUp = [&](vcl::TObject* s, std::uint16_t& k, vcl::TShiftState sh) {
        windowKeys.push_back("up " + std::to_string(k));
        up(s, k, sh);
    };
    void* widget = child->Widget();
    struct Step {
        int vk;
        bool press;
        std::uint32_t message;  // 0: no message
        bool handled;
        bool spaceAndAltOnCanvas;  // the dispatcher holds both after the step
    };
    const std::uint32_t kDown = win::WM_SYSKEYDOWN, kUp = win::WM_SYSKEYUP;
    const Step steps[] = {
        {win::VK_SHIFT, true, 0, false, false},  // no Alt: no system key
        {win::VK_SHIFT, false, 0, false, false},
        {win::VK_MENU, true, kDown, false, false},  // Alt alone: the window's
        {win::VK_SPACE, true, kDown, true, true},   // Alt+Space: the canvas's
        {win::VK_SPACE, false, kUp, false, false},  // a release of Space: the window's
    };
    for (const Step& st : steps) {
        seen.clear();
        ASSERT_TRUE(st.press ? win::testing::KeyDownTo(widget, st.vk) : win::testing::KeyUpTo(widget, st.vk));
        if (st.message == 0) {
            EXPECT_TRUE(seen.empty()) << st.vk;
        } else {
            // The message must be seen once even though the key also climbs to the frame.
            ASSERT_EQ(seen.size(), 1u) << st.vk;  // once, though the key climbs to the frame
            EXPECT_EQ(seen[0].message, st.message) << st.vk;
            EXPECT_EQ(seen[0].key, win::WPARAM(st.vk));
            EXPECT_EQ(seen[0].wnd, child->Handle());
            EXPECT_EQ(seen[0].handled, st.handled) << st.vk;
        }
        // JustKeydown with both keys checks that the canvas's dispatcher holds Alt and Space
        // together after the Alt+Space step.
        if (st.spaceAndAltOnCanvas) EXPECT_TRUE(event->keys.JustKeydown({neet::kKeyAlt, neet::kKeySpace})) << st.vk;
    }
    // The window saw every key but the handled Space press.
    EXPECT_EQ(windowKeys, (std::vector<std::string>{"down 16", "up 16", "down 18", "up 32"}));
    // Space's release just now was the window's last key: a quick Alt release
    // is left to the window; one after the gate goes to the dispatcher.
    EXPECT_GT(child->KeyTime, 0u);
    seen.clear();
    windowKeys.clear();
    // This Alt release comes right after the Space release, inside the gate, so it is left
    // unhandled and reaches the window.
    ASSERT_TRUE(win::testing::KeyUpTo(widget, win::VK_MENU));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].handled);
    EXPECT_EQ(windowKeys, (std::vector<std::string>{"up 18"}));
    // Alt is pressed again so the next release is a real one; the key time is then moved 401 ms
    // back, past the gate.
    ASSERT_TRUE(win::testing::KeyDownTo(widget, win::VK_MENU));
    child->KeyTime = neet::NTick() - 401;
    seen.clear();
    windowKeys.clear();
    ASSERT_TRUE(win::testing::KeyUpTo(widget, win::VK_MENU));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, kUp);
    EXPECT_TRUE(seen[0].handled);
    EXPECT_TRUE(windowKeys.empty());
    // The handled release clears Alt from the dispatcher, so it no longer reads as just pressed.
    EXPECT_FALSE(event->keys.JustKeydown(neet::kKeyAlt));
    // The hook is removed before TearDown destroys the form it calls.
    vcl::Application().OnMessage = nullptr;
}

TEST_F(PenMessagesTest, DebugLinesAreGroupedByMessageKind) {
    // With debug on, each message the hook sees is written to the debug log, which Calls()
    // records.
    MainForm->AppMessageDebug = true;
    for (std::uint32_t m : {win::WM_LBUTTONDOWN, win::WM_LBUTTONDOWN, win::WM_LBUTTONUP}) {
        win::MSG msg;
        msg.message = m;
        bool handled = false;
        MainForm->AppMessage(msg, handled);
    }
    win::MSG proximity;
    proximity.message = win::WT_PROXIMITY;
    proximity.lParam = 1;
    bool handled = false;
    MainForm->ProcessDebugMessage(proximity);
    // An empty line separates runs of different kinds: the two button-downs share one group, and
    // the up and the proximity each start a new one. An lParam of 1 is logged as Enter.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"", "WM_LBUTTONDOWN", "WM_LBUTTONDOWN", "", "WM_LBUTTONUP", "",
                                                 "WT_PROXIMITY (Enter)"}));
    EXPECT_FALSE(handled);
}

TEST_F(PenMessagesTest, AWintabPenInRangeCancelsPointerMessagesAndTheLogCountsThem) {
    // Interface 0 is the setting on which a Wintab pen in range takes priority over pointer
    // messages.
    MainForm->SystemSettings.SetTabletAPI(0);
    TMDIChild* child = OpenChild();
    ASSERT_NE(child, nullptr);
    MainForm->AppMessageDebug = true;
    // The main window reads Wintab through the dispatcher's reader; closed,
    // the pointer road logs its lines: a separator only when the kind changes.
    neet::CTablet* reader = neet::AM()->Tablet();
    // The reader's flags are saved so they can be restored after the test forces them.
    const bool opened = reader->opened, inContext = reader->inContext;
    // With the reader closed, pointer messages are processed and logged normally.
    reader->opened = reader->inContext = false;
    ASSERT_TRUE(win::testing::Pen(child->Handle(), 10, 12, 0.5, false));
    ASSERT_TRUE(win::testing::Pen(child->Handle(), 11, 12, 0.5, false));
    win::POINT screen{11, 12};
    win::ClientToScreen(child->Handle(), &screen);
    // Pointer messages report screen coordinates, so the expected line uses the converted point;
    // pressure 0.5 appears as 512 out of 1024.
    const std::string update = "WM_POINTERUPDATE (PT_PEN): (" + std::to_string(screen.x) + "," +
                               std::to_string(screen.y) + ") - (0,0) - 512/1024 - [id:1]";
    ASSERT_FALSE(Calls().empty());
    EXPECT_EQ(Calls().back(), update);
    // The update line must appear exactly once, so a pen event is not logged twice.
    EXPECT_EQ(std::count(Calls().begin(), Calls().end(), update), 1);  // one line per pen event
    // The dispatcher's reader sees the Wintab pen: every pointer message is
    // dropped with a numbered line.
    reader->opened = reader->inContext = true;
    Calls().clear();
    samples_.clear();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(win::testing::Pen(child->Handle(), 20 + i, 12, 0.5, false));
    reader->opened = opened;
    reader->inContext = inContext;
    std::vector<std::string> cancelled;
    for (const std::string& line : Calls())
        if (line.rfind("WM_POINTER Canceled", 0) == 0) cancelled.push_back(line);
    // The dropped messages are numbered from 0 in order, one line each, and none of them produces
    // a sample.
    EXPECT_EQ(cancelled, (std::vector<std::string>{"WM_POINTER Canceled (0)", "WM_POINTER Canceled (1)",
                                                   "WM_POINTER Canceled (2)"}));
    EXPECT_TRUE(samples_.empty());
}

// --- timers -------------------------------------------------------------------------------

TEST(MainTimers, TheAntIntervalFollowsTheCostOfARedraw) {
    // Each pair is the cost of a redraw in ms and the expected interval: up to 100 gives 200, up
    // to 200 gives 500, up to 300 gives 1000, and above that 1500. The rows test both sides of
    // each step.
    const std::pair<std::uint64_t, unsigned> rows[] = {{0, 200},   {50, 200},   {100, 200},  {101, 500},  {150, 500},
                                                       {200, 500}, {201, 1000}, {300, 1000}, {301, 1500}, {350, 1500}};
    for (auto [ms, interval] : rows) EXPECT_EQ(AntInterval(ms), interval) << ms;
}

TEST(MainTimers, TheEdgeScrollStepsByFortyTowardsTheEdge) {
    struct Case {
        int x, y;
        bool scrolls;
        int dx, dy;
    };
    // In a 200 by 100 area the edge is one pixel wide at the left and top (x 1, y 0) and two
    // pixels at the right and bottom (x 198 scrolls, 197 does not).
    const int w = 200, h = 100;
    // Points outside the area also scroll, on each axis where they lie out; for example (-30, -30)
    // steps 40 on both, and (205, 2) steps -40 in x and 40 in y.
    const Case cases[] = {
        {1, 50, true, 40, 0},  {w - 2, 50, true, -40, 0},  {w - 3, 50, false, 0, 0}, {100, 50, false, 0, 0},
        {100, 0, true, 0, 40}, {100, h - 2, true, 0, -40}, {-30, -30, true, 40, 40}, {w + 5, 2, true, -40, 40},
    };
    for (const Case& c : cases) {
        // The outputs start at 0 so a non-scrolling case can be checked to leave them at 0.
        int dx = 0, dy = 0;
        EXPECT_EQ(EdgeScrollStep(c.x, c.y, w, h, &dx, &dy), c.scrolls) << c.x << "," << c.y;
        EXPECT_EQ(dx, c.dx) << c.x << "," << c.y;
        EXPECT_EQ(dy, c.dy) << c.x << "," << c.y;
    }
}

TEST_F(PenMessagesTest, TheWatchTickRefreshesOncePerSwitchAndClearsTheStatusWithAWindow) {
    TPanelCalls& p = PanelCalls();
    int refreshes = 0;
    p.FormUndo_UpdateControl = [&refreshes] { ++refreshes; };
    MainForm->SetInfoStatus("info");
    // The first tick counts as a switch, from nothing to no window: it refreshes once and leaves
    // the info text, because no window is active.
    MainForm->TimerWatch->Fire();  // the first tick, no window
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(MainForm->StatusBar->Panels(0)->Text(), L"info");
    // A second tick with nothing changed must not refresh again.
    MainForm->TimerWatch->Fire();
    EXPECT_EQ(refreshes, 1);
    // Each new active window (opened, or uncovered when the other goes)
    // refreshes the tool windows once and clears both panels.
    TMDIChild* a = OpenChild("a.png");
    TMDIChild* b = nullptr;
    // Step 0 opens a, step 1 opens b on top, and step 2 frees b, which uncovers a; each is a new
    // active window for the watch tick.
    for (int step = 0; step < 3; ++step) {
        if (step == 1) b = OpenChild("b.png");
        if (step == 2) b->Free();
        ASSERT_NE(MainForm->ActiveMDIChild(), nullptr);
        EXPECT_EQ(MainForm->ActiveMDIChild(), step == 1 ? static_cast<vcl::TForm*>(b) : a);
        MainForm->SetInfoStatus("info");
        MainForm->SetHintStatus("hint");
        const int before = refreshes;
        // Two ticks per step check both that the switch refreshes and that it does so only once.
        MainForm->TimerWatch->Fire();
        MainForm->TimerWatch->Fire();
        EXPECT_EQ(refreshes, before + 1) << step;
        // With a window active, the switch clears both the info and the hint panels that were just
        // set.
        EXPECT_EQ(MainForm->StatusBar->Panels(0)->Text(), L"") << step;
        EXPECT_EQ(MainForm->StatusBar->Panels(1)->Text(), L"") << step;
    }
}

// The rows a switch and every tick call, in order: the layer list comes back
// to the document's own scroll position; the auto-scroll rows run every tick.
TEST_F(PenMessagesTest, TheWatchTickRefreshesThePanelsAndRestoresTheLayerListPosition) {
    TPanelCalls& p = PanelCalls();
    std::vector<std::string> rows;
    // Each named row becomes a panel call that appends its name, so the list shows both which
    // calls ran and their order.
    auto row = [&rows](const char* name) { return [&rows, name] { rows.push_back(name); }; };
    p.FormNavi_UpdateToolbar = row("toolbar");
    p.FormDither_DitherUpdate = [&rows](bool all) { rows.push_back(all ? "dither all" : "dither"); };
    p.FormLayer_UpdateView = row("layer view");
    p.FormControl_SetFillWidth = row("fill width");
    p.FormBrushControl_UpdateCaption = [&rows](int n) { rows.push_back("caption " + std::to_string(n)); };
    p.FormLayer_AutoScroll = row("layer scroll");
    p.FormObject_AutoScroll = row("object scroll");
    p.FormBrush_AutoScroll = row("brush scroll");
    int listY = 0;
    p.FormLayer_ScrollY = [&listY] { return listY; };
    p.FormLayer_SetScrollY = [&listY, &rows](int y) {
        listY = y;
        rows.push_back("set " + std::to_string(y));
    };
    // With no window the switch runs only the toolbar, fill width, caption and brush rows; the
    // dither and layer rows need a document.
    MainForm->TimerWatch->Fire();  // no window
    EXPECT_EQ(rows, (std::vector<std::string>{"toolbar", "fill width", "caption 0", "brush scroll"}));
    TMDIChild* a = OpenChild("a.png");
    ASSERT_NE(a, nullptr);
    struct Case {
        int documentY, listY;
        std::vector<std::string> rows;
    };
    const std::vector<std::string> scrolls = {"layer scroll", "object scroll", "brush scroll"};
    // When the document's layer scroll position (40) differs from the list's (0), the list is set
    // to 40 and redrawn before the remaining rows; when they match, neither row appears.
    const Case cases[] = {
        {0, 0, {"toolbar", "dither", "fill width", "caption 0", "layer scroll", "object scroll", "brush scroll"}},
        {40,
         0,
         {"toolbar", "dither", "set 40", "layer view", "fill width", "caption 0", "layer scroll", "object scroll",
          "brush scroll"}},
    };
    for (const Case& c : cases) {
        a->DocCanvas()->Core()->layerScrollY = c.documentY;
        listY = c.listY;
        // Clearing the watched child makes the next tick treat the window as newly switched to.
        MainForm->WatchedChild = nullptr;  // as after another window
        rows.clear();
        MainForm->TimerWatch->Fire();
        EXPECT_EQ(rows, c.rows) << c.documentY;
        rows.clear();
        // Without a switch, only the three auto-scroll rows run.
        MainForm->TimerWatch->Fire();  // no switch
        EXPECT_EQ(rows, scrolls) << c.documentY;
    }
}

TEST_F(PenMessagesTest, TheAntTickShowsTheEditCounterOnlyWhileTheDebugLogShows) {
    TMDIChild* child = OpenChild();
    ASSERT_NE(child, nullptr);
    std::vector<std::wstring> labels;
    bool visible = false;
    PanelCalls().FormDebugLog_Visible = [&visible] { return visible; };
    PanelCalls().FormDebugLog_SetEditID = [&labels](const std::wstring& t) { labels.push_back(t); };
    // While the debug log is hidden, the tick sets no edit label.
    MainForm->TimerAnt->Fire();
    EXPECT_TRUE(labels.empty());
    visible = true;
    // Pushing an edit id changes the counter, so the label is checked against the document's
    // current value rather than a fixed number.
    child->DocCanvas()->Core()->PushEditID();
    const std::wstring expected = L"Edit ID: " + std::to_wstring(child->DocCanvas()->Core()->EditID());
    MainForm->TimerAnt->Fire();
    EXPECT_EQ(labels, (std::vector<std::wstring>{expected}));
}

// Keys of the tool windows reach the active window's dispatcher, the
// navigator follows; the layer preview pop-up keeps them.
TEST_F(PenMessagesTest, ToolWindowKeysReachTheCanvasUnlessTheLayerPreviewShows) {
    TMDIChild* child = OpenChild();
    ASSERT_NE(child, nullptr);
    neet::CMangaEvent* event = child->DocCanvas()->Event();
    TPanelCalls& p = PanelCalls();
    std::vector<std::string> rows;
    bool preview = false;
    p.FormLayer_LayerPreviewShowing = [&preview] { return preview; };
    p.FormNavi_UpdateCursor = [&rows] { rows.push_back("navi cursor"); };
    p.FormNavi_UpdateControl = [&rows] { rows.push_back("navi control"); };
    struct Case {
        bool preview, down;
        bool spaceHeld;
        std::vector<std::string> rows;
    };
    // A showing preview takes both press and release: nothing reaches the dispatcher, so the Space
    // state stays as it was. A press adds the navigator cursor update, and a release adds the
    // control update as well.
    const Case cases[] = {
        {true, true, false, {}},
        {false, true, true, {"navi cursor"}},
        {true, false, true, {}},  // the release stays with the pop-up too
        {false, false, false, {"navi cursor", "navi control"}},
    };
    for (const Case& c : cases) {
        preview = c.preview;
        rows.clear();
        // These are the form's handlers for keys from any window, called directly as a tool
        // window's key would reach them.
        if (c.down)
            MainForm->OnWheneverKeydown(win::VK_SPACE);
        else
            MainForm->OnWheneverKeyup(win::VK_SPACE);
        EXPECT_EQ(rows, c.rows) << c.preview << c.down;
        EXPECT_EQ(event->keys.JustKeydown(neet::kKeySpace), c.spaceHeld) << c.preview << c.down;
    }
}

TEST_F(PenMessagesTest, TheAntTickLeavesADocumentThatAQueuedStrokeHoldsAlone) {
    TMDIChild* child = OpenChild();
    ASSERT_NE(child, nullptr);
    int autosaves = 0;
    // The autosave hook counts how often the ant tick gets as far as saving.
    MainForm->AutoSaveTick = [&autosaves] { ++autosaves; };
    neet::CMangaEngine* core = child->DocCanvas()->Core();
    std::atomic<bool> held{false}, release{false};
    // A second thread holds the document's lock, as a queued stroke would; the main thread waits
    // until it is held before firing the timer.
    std::thread input([&] {
        core->Lock();
        held = true;
        while (!release) std::this_thread::yield();
        core->Unlock();
    });
    while (!held) std::this_thread::yield();
    // The tick must not wait for the held lock. If it did, this call would never return, because
    // the lock is released only after it.
    MainForm->TimerAnt->Fire();
    EXPECT_EQ(autosaves, 0);
    release = true;
    input.join();
    // Once the lock is free, the same tick reaches the autosave.
    MainForm->TimerAnt->Fire();
    EXPECT_EQ(autosaves, 1);
    // A busy document skips the outline and the autosave.
    core->busy = true;
    MainForm->TimerAnt->Fire();
    core->busy = false;
    EXPECT_EQ(autosaves, 1);
}

TEST_F(PenMessagesTest, ADoubleClickOnTheEmptyFrameOpensTheDialogInTheLastFolder) {
    // A JPEG opens through the second reader and is remembered.
    neet::CImage32 image;
    image.Resize(8, 6);
    // A small JPEG is written into a subfolder, so the dialog's starting folder can be checked
    // against the last opened file's folder.
    image.Fill(neet::TBpp32(0xFFC02010u));
    const std::wstring jpeg = neet::utf8_to_unicode((fs::path(home_) / "sub" / "x.jpg").string());
    fs::create_directories(fs::path(home_) / "sub");
    ASSERT_TRUE(neet::SaveJpeg(&image, jpeg, 95));
    // The last file and filter index stand for a previous open; the dialog must start from that
    // file's folder with that index.
    MainForm->MainConfig.LastOpenFile = jpeg;
    MainForm->MainConfig.LastOpenIndex = 8;
    // The faked dialog returns the same file twice with filter index 8, and the callback checks
    // how the form set the dialog up before it was shown.
    vcl::testing::ExpectOpenFile({jpeg, jpeg}, 8, [&](const vcl::TOpenPictureDialog& d) {
        EXPECT_EQ(d.InitialDir, neet::utf8_to_unicode((fs::path(home_) / "sub").string()));
        EXPECT_EQ(d.FilterIndex, 8);
        EXPECT_TRUE(d.Options & vcl::ofAllowMultiSelect);
        EXPECT_EQ(d.Filter.rfind(L"Image File|", 0), 0u);
    });
    // The second copy of the same file asks first.
    vcl::testing::ExpectBox(L"It is alreay opened. Proceed?", win::IDOK);
    // The frame's empty client area is looked up by name; a double-click there is what opens the
    // dialog.
    auto* client = dynamic_cast<vcl::TControl*>(MainForm->FindComponent("ClientArea"));
    ASSERT_NE(client, nullptr);
    vcl::testing::DblClick(client, 5, 5);
    ASSERT_EQ(MainForm->MDIChildCount(), 2);  // both chosen files, in turn
    auto* child = dynamic_cast<TMDIChild*>(MainForm->ActiveMDIChild());
    ASSERT_NE(child, nullptr);
    // The active window is the 8-pixel-wide JPEG, which shows the file was read and not just
    // listed.
    EXPECT_EQ(child->DocCanvas()->Core()->width, 8);
    EXPECT_EQ(MainForm->MainConfig.LastOpenIndex, 8);
    // A cancelled dialog opens nothing; a failing last file keeps the index.
    vcl::testing::ExpectOpenFile({});
    EXPECT_FALSE(MainForm->OpenProjectDialog(L""));
    const std::wstring gif = neet::utf8_to_unicode((fs::path(home_) / "x.gif").string());
    // A JPEG's bytes under a .gif name, opened with index 3, fail to read; the stored index stays
    // 8, so a failed open does not record its filter.
    fs::copy_file(neet::unicode_to_utf8(jpeg), neet::unicode_to_utf8(gif));
    vcl::testing::ExpectOpenFile({gif}, 3);
    vcl::testing::ExpectBox(L"Failed to read the file", win::IDOK);
    EXPECT_FALSE(MainForm->OpenProjectDialog(L""));
    EXPECT_EQ(MainForm->MainConfig.LastOpenIndex, 8);
}

TEST_F(PenMessagesTest, OpeningWithLocksOnTakesTheLockAndAsksAboutAnother) {
    // Locks are turned on with a known user name, so the question about an existing lock can be
    // matched by that name.
    MainForm->Lock.enabled = true;
    MainForm->Lock.userName = L"tester";
    const fs::path settings = fs::path(home_) / "kovrin++";
    TMDIChild* child = OpenChild("locked.png");
    ASSERT_NE(child, nullptr);
    const std::string lock = (fs::path(home_) / "locked.png.lock").string();
    // Opening took a lock file beside the picture, 12 bytes for this user, and listed it in the
    // lock settings under the temporary home.
    EXPECT_EQ(fs::file_size(lock), 12u);
    EXPECT_TRUE(fs::exists(settings / "lock.xml"));
    // Opened again: its own lock's question names this user; Cancel opens nothing.
    const std::wstring path = neet::utf8_to_unicode((fs::path(home_) / "locked.png").string());
    // Opening the same file again asks about its lock, naming this user; Cancel makes the open
    // fail and leaves one window.
    vcl::testing::ExpectBox(L"tester", win::IDCANCEL);
    EXPECT_FALSE(MainForm->OpenProject(path, true, false));
    EXPECT_EQ(MainForm->MDIChildCount(), 1);
    // Another user's lock answered OK is taken over: written anew and listed.
    const std::string other = (fs::path(home_) / "other.png.lock").string();
    OpenChild("other.png");
    // The lock is written as another user's both before and after this instance releases its
    // claim, so a foreign lock exists when the open below runs.
    std::ofstream(other, std::ios::binary) << std::string("B\0o\0b\0", 6);
    MainForm->Lock.LockRelease(MainForm->SettingsFolder(),
                               neet::utf8_to_unicode((fs::path(home_) / "other.png").string()));
    std::ofstream(other, std::ios::binary) << std::string("B\0o\0b\0", 6);
    vcl::testing::ExpectBox(L"Bob", win::IDOK);
    EXPECT_TRUE(MainForm->OpenProject(neet::utf8_to_unicode((fs::path(home_) / "other.png").string()), true, false));
    // Answering OK takes over the other user's lock, so the file is rewritten with this user's 12
    // bytes.
    EXPECT_EQ(fs::file_size(other), 12u);
    // A lock of this instance's, changed by someone, is listed: not written again.
    std::ofstream(lock, std::ios::binary) << std::string("B\0o\0b\0", 6);
    vcl::testing::ExpectBox(L"Bob", win::IDOK);
    EXPECT_TRUE(MainForm->OpenProject(path, true, false));
    EXPECT_EQ(fs::file_size(lock), 6u);
}

}  // namespace
