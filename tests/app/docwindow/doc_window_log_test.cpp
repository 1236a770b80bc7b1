/*
 * Checks the text the document window writes to the debug log. It covers the one-line format of a
 * stroke point, the timing report built from the engine's bench slots, the scroll-cache line, and
 * which input roads report a finished stroke. Time comes from `gTick`, installed as the engine's
 * tick source, so `Slot` and `MouseStroke` decide every elapsed millisecond. `PanelCalls` hooks
 * collect what the window pushes into `lines_` (or `labels`). `StrokeRoadTest` builds on
 * `StrokeLogTest` and puts the queue and tablet flags back in `TearDown`.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/common/panel_calls.h"
#include "app/docwindow/doc_window.h"
#include "engine/base/bench_timer.h"
#include "engine/base/system.h"
#include "engine/base/tablet.h"
#include "engine/brush/stroke.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/system_settings.h"
#include "engine/image/image.h"
#include "engine/input/canvas.h"
#include "engine/input/event.h"
#include "engine/input/event_state.h"
#include "engine/input/manager.h"
#include "engine/view/scroll_cache.h"
#include "engine/view/view.h"
#include "platform/vcl/testing.h"
#include "platform/win/shell.h"
#include "tests/app/docwindow/doc_window_fixture.h"

namespace {

// The point line in the user's decimal separator, whatever the process
// locale says.
TEST(StrokeLogStr, OnePointLine) {
    // Each row gives the separator, the point index, the point, the start time and the expected
    // line; the point's fifth argument is its time, so 1042 − 1000 gives the "[42 ms]" of the
    // first row.
    const struct {
        const wchar_t* separator;
        int index;
        neet::CStrokePoint p;
        std::uint64_t t0;
        const char* line;
    } rows[] = {
        {L".", 3, neet::CStrokePoint(120.5, 88.25, 0.4321, 0, 1042), 1000, "3:  X 120.50  Y 88.25  P 0.4321  [42 ms]"},
        {L",", 3, neet::CStrokePoint(120.5, 88.25, 0.4321, 0, 1042), 1000, "3:  X 120,50  Y 88,25  P 0,4321  [42 ms]"},
        {L".", 0, neet::CStrokePoint(-1.005, 0, 1, 0, 7), 7, "0:  X -1.00  Y 0.00  P 1.0000  [0 ms]"},
        {L",", 0, neet::CStrokePoint(-1.005, 0, 1, 0, 7), 7, "0:  X -1,00  Y 0,00  P 1,0000  [0 ms]"},
        // Earlier than t0: a signed 32-bit difference.
        {L",", 12, neet::CStrokePoint(1, 2, 0, 0, 5), 10, "12:  X 1,00  Y 2,00  P 0,0000  [-5 ms]"},
        {L".", 7, neet::CStrokePoint(1e6, -2500.5, 0.125, 0, 10), 10, "7:  X 1000000.00  Y -2500.50  P 0.1250  [0 ms]"},
    };
    // The separator is set before each call, so the "," rows show that every number, including the
    // pressure's four decimals, follows it.
    for (const auto& r : rows) {
        win::detail::SetUserDecimalSeparator(r.separator);
        EXPECT_EQ(StrokeLogStr(r.index, r.p, r.t0), r.line);
    }
    // Resets the separator after the rows so the last row's "," does not carry into later tests.
    win::detail::SetUserDecimalSeparator(L"");
}

// The fake clock returned by `Tick`; it only moves when a test adds to it, which makes slot times
// and sample times exact.
std::uint64_t gTick = 0;
std::uint64_t Tick() { return gTick; }

// Fills a slot with ms milliseconds through the engine's timers.
void Slot(int i, int ms) {
    // Begin and End bracket an advance of exactly ms on the fake clock, so slot i records ms; for
    // example `Slot(20, 5)` gives the "draw:draw 5" of the report.
    neet::MangaBench()->Begin(i);
    gTick += ms;
    neet::MangaBench()->End(i);
}

class StrokeLogTest : public DocWindowTest {
protected:
    void SetUp() override {
        DocWindowTest::SetUp();
        // The clock is installed before the slots are cleared and the project opened, so
        // everything after runs on fake time.
        neet::detail::gTickSource = &Tick;
        neet::MangaBench()->ClearAll();
        // Every string the window pushes to the debug log is recorded in order for comparison.
        PanelCalls().FormDebugLog_PushString = [this](const std::wstring& s) { lines_.push_back(s); };
        ASSERT_TRUE(MainForm->OpenProject(WhitePng("l.png", 300, 260), false, false));
    }
    void TearDown() override {
        // Unhooks the fake clock before the base teardown, since `gTick` belongs to this file.
        neet::detail::gTickSource = nullptr;
        DocWindowTest::TearDown();
    }
    // Slots 0–3 feed the first line, 20–22 the "draw:" line and 30–34 the "wc:" line. With d = 12
    // the first line's total is 12+4+3+1 = 20, so draw is 60 %, mm 20 %, view 15 % and ht 5 %.
    void Fill(int d) {
        const int slots[][2] = {{0, d},  {1, 4},  {2, 3},  {3, 1},  {20, 5}, {21, 6},
                                {22, 7}, {30, 1}, {31, 2}, {32, 3}, {33, 4}, {34, 5}};
        // A zero entry is skipped so its slot is never touched; with d = 0 the first line is not
        // written at all, as the "d = 0" row expects.
        for (const auto& s : slots)
            if (s[1] != 0) Slot(s[0], s[1]);
    }
    // The lines captured from the debug log hooks, cleared by each row.
    std::vector<std::wstring> lines_;
};

// The report from slots set by hand, then every slot cleared; hidden, or
// without a stroke, nothing written but the slots cleared all the same.
TEST_F(StrokeLogTest, TheReportAndTheClearedSlots) {
    // Rows give the log's visibility, whether a stroke is shown, whether the layer has the edge
    // effect, slot 0's time and the exact lines expected.
    const struct {
        const char* name;
        bool visible, show, effect;
        int d;
        std::vector<std::wstring> lines;
    } rows[] = {
        {"plain",
         true,
         true,
         false,
         12,
         {L"draw 12 (60 %), mm 4 (20 %), view 3 (15 %), ht 1 (5 %)", L"draw:draw 5, draw:blt 6, draw:ave 7", L""}},
        {"effect layer, shares truncated",
         true,
         true,
         true,
         2,
         {L"draw 2 (20 %), mm+wc 4 (40 %), view 3 (30 %), ht 1 (10 %)", L"draw:draw 5, draw:blt 6, draw:ave 7",
          L"wc:get 1, wc:ext 2, wc:cpy 3, wc:apl 4, wc:upd 5", L""}},
        {"d = 0", true, true, false, 0, {L"draw:draw 5, draw:blt 6, draw:ave 7", L""}},
        {"hidden log", false, true, false, 12, {}},
        {"no stroke", true, false, false, 12, {}},
    };
    TMDIChild* child = Child(0);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        lines_.clear();
        const bool visible = row.visible;
        // Captured by value because the hook stays installed after the row, and by then the row it
        // came from is out of scope.
        PanelCalls().FormDebugLog_Visible = [visible] { return visible; };
        // The edge effect turns "mm" into "mm+wc" and adds the "wc:" line; with d = 2 the total is
        // 10, so the shares become 20/40/30/10 %.
        child->DocCanvas()->Core()->ActiveLayer()->SetEffectType(row.effect ? neet::CMangaLayerProp::EffectWcEdge
                                                                            : neet::CMangaLayerProp::EffectNone);
        Fill(row.d);
        // The hidden-log and no-stroke rows must write nothing, yet the loop below still requires
        // every slot to be back to zero.
        child->StrokeDebugLog(row.show);
        EXPECT_EQ(lines_, row.lines);
        // Each of the twelve slots Fill can set is checked, so no row may leave timing behind for
        // the next.
        for (int i : {0, 1, 2, 3, 20, 21, 22, 30, 31, 32, 33, 34}) EXPECT_EQ(neet::MangaBench()->Ms(i), 0) << i;
    }
}

}  // namespace

namespace {

// The cache report replaces the log's first header line while hand
// scrolling with the log showing: scroll-cache pixels in mebipixels and
// entries in use.
TEST_F(StrokeLogTest, TheScrollReport) {
    TMDIChild* child = Child(0);
    neet::CMangaView* view = child->DocCanvas()->View();
    // Four cache entries, two of them given 1024×1024 images: 2 × 1 048 576 pixels reads as "2
    // [MB]", and "2/4" counts the entries holding an image.
    view->scrollCache.InitScrollCache(4);
    for (int i : {0, 2}) {
        view->scrollCache.entries[i].image = std::make_unique<neet::CImage32>();
        view->scrollCache.entries[i].image->Resize(1024, 1024);
    }
    // Set directly so the line's "37 %" comes from here.
    view->scrollCache.hitRate = 37;
    const struct {
        bool visible, flag;
        const wchar_t* line;  // null: nothing
    } rows[] = {
        {true, true, L"<Current Mode> SC: 37 % , 2 [MB] , 2/4 [units]"},
        {false, true, nullptr},
        {true, false, nullptr},
    };
    for (const auto& row : rows) {
        std::vector<std::pair<int, std::wstring>> labels;
        // The hook is replaced on each row because it refers to that row's own `labels`, which is
        // destroyed when the row ends.
        PanelCalls().FormDebugLog_UpdateLabel = [&labels](int i, const std::wstring& s) { labels.emplace_back(i, s); };
        const bool visible = row.visible;
        PanelCalls().FormDebugLog_Visible = [visible] { return visible; };
        child->ScrollDebugLog(row.flag);
        // Nothing may be written unless the log is visible and the flag is set.
        if (row.line == nullptr) {
            EXPECT_TRUE(labels.empty());
        } else {
            ASSERT_EQ(labels.size(), 1u);
            // The report goes to label 0, the first header line.
            EXPECT_EQ(labels[0].first, 0);
            EXPECT_EQ(labels[0].second, row.line);
        }
    }
}

}  // namespace

namespace {

// The strokes of each road, with the debug log recording its lines (and the
// bracket of a run of lines as "<begin>" and "<end>").
class StrokeRoadTest : public StrokeLogTest {
protected:
    void SetUp() override {
        StrokeLogTest::SetUp();
        neet::CTablet* tablet = neet::AM()->Tablet();
        // Saved before anything is changed, so `TearDown` can put back the queue and tablet flags
        // that the rows below switch.
        saved_ = {neet::AM()->System()->inputQueue, tablet->opened, tablet->inContext};
        // With the queue off, strokes take the direct path; only the queued row of
        // `EachRoadReportsOncePerStroke` turns it on.
        neet::AM()->System()->inputQueue = false;
        PanelCalls().FormDebugLog_Visible = [] { return true; };
        // The begin and end hooks mark the run brackets in the same list as the lines, so their
        // order can be checked.
        PanelCalls().FormDebugLog_PushStringBegin = [this] { lines_.push_back(L"<begin>"); };
        PanelCalls().FormDebugLog_PushStringEnd = [this] { lines_.push_back(L"<end>"); };
        child_ = Child(0);
        // Strokes start at image point (100, 100), converted to client coordinates for the mouse
        // calls.
        child_->DocCanvas()->View()->ImageToClient(100, 100, &x_, &y_);
    }
    void TearDown() override {
        neet::AM()->System()->inputQueue = saved_.queue;
        neet::AM()->Tablet()->opened = saved_.opened;
        neet::AM()->Tablet()->inContext = saved_.inContext;
        StrokeLogTest::TearDown();
    }
    // A mouse stroke: the press, moves 12 pixels and 10 ms apart, the
    // release at the last point.
    void MouseStroke(int moves) {
        const int x = static_cast<int>(x_), y = static_cast<int>(y_);
        vcl::testing::MouseDown(child_, vcl::mbLeft, x, y);
        // Each move adds 10 ms and 12 px, so moves = 2 gives three samples at 0, 10 and 20 ms, the
        // times the first table row expects.
        for (int i = 1; i <= moves; ++i) {
            gTick += 10;
            vcl::testing::MouseMove(child_, x + 12 * i, y, vcl::TShiftState(vcl::ssLeft));
        }
        vcl::testing::MouseUp(child_, vcl::mbLeft, x + 12 * moves, y);
    }
    // Ten pen samples along a row, then the pen lifted; the button messages
    // the pen also makes come around them.
    void PenStroke(const std::function<void(double x, double y, double pressure)>& sample) {
        // Starts 20 px left of the point; eleven samples 4 px apart end at x + 40, where the
        // release lands.
        const int x = static_cast<int>(x_) - 20, y = static_cast<int>(y_);
        vcl::testing::MouseDown(child_, vcl::mbLeft, x, y);
        // The last sample has pressure 0, which lifts the pen; the ten before it press at 0.8.
        for (int i = 0; i <= 10; ++i) sample(x + 4 * i, y, i == 10 ? 0.0 : 0.8);
        vcl::testing::MouseUp(child_, vcl::mbLeft, x + 40, y);
    }
    // How many stroke reports the log received (line 2 is always written).
    int Reports() const {
        int n = 0;
        // `rfind` at position 0 is a prefix test. The "draw:draw " line is written even when slot
        // 0 is empty, so one line counts one report.
        for (const std::wstring& line : lines_) n += line.rfind(L"draw:draw ", 0) == 0;
        return n;
    }
    struct {
        bool queue, opened, inContext;
    } saved_{};
    TMDIChild* child_ = nullptr;
    double x_ = 0, y_ = 0;
};

// The size test comes first so the start of the comparison never goes below zero.
bool EndsWith(const std::wstring& text, const std::wstring& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// With "Debug Stroke Log" ticked, the report lists the stroke's raw samples
// (times from the first) and its drawn points, each list as one run of
// lines; unticked, or with the log hidden or unset, no point is listed.
TEST_F(StrokeRoadTest, TheReportListsTheStrokesPointsWhenTicked) {
    const struct {
        const char* name;
        // -1 removes the visibility hook entirely instead of giving it an answer.
        int visible;  // 1 shows, 0 hidden, -1 unset
        bool ticked;
        int moves;
        std::vector<std::wstring> rawTimes;  // empty: no listing
    } rows[] = {
        {"ticked, three samples", 1, true, 2, {L"[0 ms]", L"[10 ms]", L"[20 ms]"}},
        {"ticked, a click", 1, true, 0, {L"[0 ms]"}},
        {"not ticked", 1, false, 2, {}},
        {"hidden log", 0, true, 2, {}},
        {"unset log", -1, true, 2, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        lines_.clear();
        MainForm->DebugStrokeLog = row.ticked;
        const bool visible = row.visible == 1;
        PanelCalls().FormDebugLog_Visible = [visible] { return visible; };
        if (row.visible < 0) PanelCalls().FormDebugLog_Visible = nullptr;
        MouseStroke(row.moves);
        // Hidden or unset, the log receives no line at all, not even the report.
        if (row.visible != 1) {
            EXPECT_TRUE(lines_.empty());
            continue;
        }
        EXPECT_EQ(Reports(), 1);
        const auto raw = std::find(lines_.begin(), lines_.end(), L"Raw Stroke:");
        if (row.rawTimes.empty()) {
            EXPECT_EQ(raw, lines_.end());
            EXPECT_EQ(std::count(lines_.begin(), lines_.end(), L"<begin>"), 0);
            continue;
        }
        ASSERT_NE(raw, lines_.end());
        // "Raw Stroke:" must not be the first line, so the line before it can be checked as the
        // empty spacer.
        ASSERT_NE(raw, lines_.begin());
        EXPECT_EQ(*(raw - 1), L"");
        std::size_t i = static_cast<std::size_t>(raw - lines_.begin()) + 1;
        // Room for the samples plus `<end>`, "", "Draw Stroke:", `<begin>` and at least one drawn
        // line after them.
        ASSERT_LT(i + row.rawTimes.size() + 4, lines_.size());
        EXPECT_EQ(lines_[i++], L"<begin>");
        for (std::size_t k = 0; k < row.rawTimes.size(); ++k, ++i) {
            // Each raw line starts with its own index; `EndsWith` then checks its time measured
            // from the first sample.
            EXPECT_EQ(lines_[i].rfind(std::to_wstring(k) + L":  X ", 0), 0u) << lines_[i];
            EXPECT_TRUE(EndsWith(lines_[i], row.rawTimes[k])) << lines_[i];
        }
        EXPECT_EQ(lines_[i++], L"<end>");
        EXPECT_EQ(lines_[i++], L"");
        EXPECT_EQ(lines_[i++], L"Draw Stroke:");
        EXPECT_EQ(lines_[i++], L"<begin>");
        ASSERT_LT(i, lines_.size());
        // The first drawn point also carries "[0 ms]".
        EXPECT_TRUE(EndsWith(lines_[i], L"[0 ms]")) << lines_[i];
        std::size_t drawn = 0;
        while (i < lines_.size() && lines_[i] != L"<end>") ++i, ++drawn;
        // At least one drawn point per raw sample.
        EXPECT_GE(drawn, row.rawTimes.size());
        // After the drawn run's `<end>` only the closing empty line is left, so `i` (at `<end>`)
        // plus 2 is the size.
        ASSERT_EQ(i + 2, lines_.size());
        EXPECT_EQ(lines_.back(), L"");
    }
}

// Each road that ends a stroke reports it once: the mouse's release, the
// Wintab and pointer pens lifted on the direct path, the straight-line
// press (after "Straight:"), and the watch tick after a queued stroke.
TEST_F(StrokeRoadTest, EachRoadReportsOncePerStroke) {
    neet::CTablet* tablet = neet::AM()->Tablet();
    const struct {
        const char* name;
        std::function<void()> stroke;
    } rows[] = {
        {"mouse release", [this] { MouseStroke(3); }},
        {"Wintab pen",
         [this, tablet] {
             // Both tablet flags are on only for this pen, then turned off so the later rows do
             // not take the Wintab path.
             tablet->opened = tablet->inContext = true;
             PenStroke([this](double x, double y, double p) { child_->OnWintab(x, y, p, 1.0); });
             tablet->opened = tablet->inContext = false;
         }},
        {"pointer pen",
         [this] {
             PenStroke([this](double x, double y, double p) { child_->OnTabletPC(x, y, p, 1.0, 7); });
         }},
        {"straight-line press",
         [this] {
             neet::CMangaEvent* event = child_->DocCanvas()->Event();
             // With this key mode, Shift held and the cursor inside, the press itself draws; the
             // report is already there before the release.
             event->keyMode = 10;
             event->OnKeyDown(0, neet::kKeyShift);
             child_->DocCanvas()->View()->SetCursorInside(true);
             const int x = static_cast<int>(x_), y = static_cast<int>(y_);
             vcl::testing::MouseDown(child_, vcl::mbLeft, x + 30, y);
             const auto straight = std::find(lines_.begin(), lines_.end(), L"Straight:");
             EXPECT_NE(straight, lines_.end());
             EXPECT_EQ(Reports(), 1);
             vcl::testing::MouseUp(child_, vcl::mbLeft, x + 30, y);
             event->OnKeyUp(0, neet::kKeyShift);
         }},
        {"watch tick after a queued stroke",
         [this] {
             // The engine's setting and the form's copy are both switched, and both are switched
             // back at the end.
             neet::AM()->System()->inputQueue = true;
             MainForm->SystemSettings.inputQueue = true;
             PenStroke([this](double x, double y, double p) { child_->OnStylusThread(x, y, p, 0.0, -1); });
             WaitForTheQueue(child_);
             EXPECT_EQ(Reports(), 0);  // not before the tick
             MainForm->TimerWatch->Fire();
             MainForm->TimerWatch->Fire();  // nothing new to report
             neet::AM()->System()->inputQueue = false;
             MainForm->SystemSettings.inputQueue = false;
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        lines_.clear();
        row.stroke();
        // Every road, the queued one included, must leave exactly one report.
        EXPECT_EQ(Reports(), 1);
    }
}

}  // namespace
