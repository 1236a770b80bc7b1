#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/common/panel_calls.h"
#include "app/docwindow/doc_window.h"
#include "engine/base/bench_timer.h"
#include "engine/base/system.h"
#include "engine/brush/stroke.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/image/image.h"
#include "engine/input/canvas.h"
#include "engine/input/manager.h"
#include "engine/view/scroll_cache.h"
#include "engine/view/view.h"
#include "tests/app/docwindow/doc_window_fixture.h"

namespace {

TEST(StrokeLogStr, OnePointLine) {
    const struct {
        int index;
        neet::CStrokePoint p;
        std::uint64_t t0;
        const char* line;
    } rows[] = {
        {3, neet::CStrokePoint(120.5, 88.25, 0.4321, 0, 1042), 1000, "3:  X 120.50  Y 88.25  P 0.4321  [42 ms]"},
        {0, neet::CStrokePoint(-1.005, 0, 1, 0, 7), 7, "0:  X -1.00  Y 0.00  P 1.0000  [0 ms]"},
        // Earlier than t0: a signed 32-bit difference.
        {12, neet::CStrokePoint(1, 2, 0, 0, 5), 10, "12:  X 1.00  Y 2.00  P 0.0000  [-5 ms]"},
    };
    for (const auto& r : rows) EXPECT_EQ(StrokeLogStr(r.index, r.p, r.t0), r.line);
}

std::uint64_t gTick = 0;
std::uint64_t Tick() { return gTick; }

// Fills a slot with ms milliseconds through the engine's timers.
void Slot(int i, int ms) {
    neet::MangaBench()->Begin(i);
    gTick += ms;
    neet::MangaBench()->End(i);
}

class StrokeLogTest : public DocWindowTest {
protected:
    void SetUp() override {
        DocWindowTest::SetUp();
        neet::detail::gTickSource = &Tick;
        neet::MangaBench()->ClearAll();
        PanelCalls().FormDebugLog_PushString = [this](const std::wstring& s) { lines_.push_back(s); };
        ASSERT_TRUE(MainForm->OpenProject(WhitePng("l.png", 300, 260), false, false));
    }
    void TearDown() override {
        neet::detail::gTickSource = nullptr;
        DocWindowTest::TearDown();
    }
    void Fill(int d) {
        const int slots[][2] = {{0, d},  {1, 4},  {2, 3},  {3, 1},  {20, 5}, {21, 6},
                                {22, 7}, {30, 1}, {31, 2}, {32, 3}, {33, 4}, {34, 5}};
        for (const auto& s : slots)
            if (s[1] != 0) Slot(s[0], s[1]);
    }
    std::vector<std::wstring> lines_;
};

// The report from slots set by hand, then every slot cleared; hidden, or
// without a stroke, nothing written but the slots cleared all the same.
TEST_F(StrokeLogTest, TheReportAndTheClearedSlots) {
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
        PanelCalls().FormDebugLog_Visible = [visible] { return visible; };
        child->DocCanvas()->Core()->ActiveLayer()->SetEffectType(row.effect ? neet::CMangaLayerProp::EffectWcEdge
                                                                            : neet::CMangaLayerProp::EffectNone);
        Fill(row.d);
        child->StrokeDebugLog(row.show);
        EXPECT_EQ(lines_, row.lines);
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
    view->scrollCache.InitScrollCache(4);
    for (int i : {0, 2}) {
        view->scrollCache.entries[i].image = std::make_unique<neet::CImage32>();
        view->scrollCache.entries[i].image->Resize(1024, 1024);
    }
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
        PanelCalls().FormDebugLog_UpdateLabel = [&labels](int i, const std::wstring& s) { labels.emplace_back(i, s); };
        const bool visible = row.visible;
        PanelCalls().FormDebugLog_Visible = [visible] { return visible; };
        child->ScrollDebugLog(row.flag);
        if (row.line == nullptr) {
            EXPECT_TRUE(labels.empty());
        } else {
            ASSERT_EQ(labels.size(), 1u);
            EXPECT_EQ(labels[0].first, 0);
            EXPECT_EQ(labels[0].second, row.line);
        }
    }
}

}  // namespace
