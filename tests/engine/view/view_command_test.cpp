#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/view/view_command.h"

namespace neet {
namespace {

using Line = CViewDrawCommand::Line;
using Ellipse = CViewDrawCommand::Ellipse;
constexpr TBpp32 kB = CViewDraw::kBlack;
constexpr TBpp32 kW = CViewDraw::kWhite;

// Every test starts from empty current and saved lists.
class ViewDrawCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        ViewDrawCommandClear();
        ViewDrawCommandPush();
    }
    void TearDown() override { SetUp(); }
};

TEST_F(ViewDrawCommandTest, LinesComeWithTheirWhiteCompanion) {
    struct Case {
        const char* what;
        int x0, y0, x1, y1;
        Line white;
    };
    const Case cases[] = {
        {"flat", 0, 0, 10, 2, {0, 1, 10, 3, kW}},  {"flat leftward", 10, 5, 0, 3, {10, 6, 0, 4, kW}},
        {"steep", 0, 0, 2, 10, {1, 0, 3, 10, kW}}, {"45 degrees", 3, 3, 8, 8, {4, 3, 9, 8, kW}},
        {"a point", 4, 4, 4, 4, {5, 4, 5, 4, kW}},
    };
    for (const Case& c : cases) {
        ViewDrawCommandClear();
        CViewDraw::Line(c.x0, c.y0, c.x1, c.y1);
        const CViewDrawCommand list = ViewDrawCommandCopy();
        const std::vector<Line> expected{{c.x0, c.y0, c.x1, c.y1, kB}, c.white};
        EXPECT_EQ(list.lines, expected) << c.what;
        EXPECT_TRUE(list.ellipses.empty() && list.pixels.empty()) << c.what;
    }
}

TEST_F(ViewDrawCommandTest, ARectangleIsItsFourEdges) {
    CViewDraw::Rect(10, 10, 5, 5);
    const std::vector<Line> expected{
        {10, 10, 15, 10, kB}, {10, 11, 15, 11, kW},  // top
        {10, 15, 15, 15, kB}, {10, 16, 15, 16, kW},  // bottom
        {10, 10, 10, 15, kB}, {11, 10, 11, 15, kW},  // left
        {15, 10, 15, 15, kB}, {16, 10, 16, 15, kW},  // right
    };
    EXPECT_EQ(ViewDrawCommandCopy().lines, expected);
}

TEST_F(ViewDrawCommandTest, EllipsesAreOrderedWhiteThenBlackShifted) {
    struct Case {
        const char* what;
        int x0, y0, x1, y1;
        std::vector<Ellipse> expected;
    };
    const Case cases[] = {
        {"ordered", 10, 10, 20, 20, {{10, 10, 20, 20, kW}, {11, 11, 21, 21, kB}}},
        {"reversed", 20, 20, 10, 10, {{10, 10, 20, 20, kW}, {11, 11, 21, 21, kB}}},
        {"crossed corners", 20, 5, 10, 15, {{10, 5, 20, 15, kW}, {11, 6, 21, 16, kB}}},
        {"one pixel wide", 10, 10, 11, 30, {{10, 10, 11, 30, kW}, {11, 11, 12, 31, kB}}},
        {"no width", 10, 10, 10, 30, {}},
        {"no height", 10, 10, 30, 10, {}},
    };
    for (const Case& c : cases) {
        ViewDrawCommandClear();
        CViewDraw::Ellipse(c.x0, c.y0, c.x1, c.y1);
        const CViewDrawCommand list = ViewDrawCommandCopy();
        EXPECT_EQ(list.ellipses, c.expected) << c.what;
        EXPECT_TRUE(list.lines.empty()) << c.what;
    }
}

TEST_F(ViewDrawCommandTest, APolygonDrawsItsShiftedCopyFirst) {
    CViewDraw::Polygon({{1.7, 2.2}, {-0.5, 9.9}, {20.0, 9.0}});
    const std::vector<Line> expected{
        // shifted by (1, 1); -0.5 truncates to 0
        {2, 3, 1, 10, kB},
        {3, 3, 2, 10, kW},  // steep
        {1, 10, 21, 10, kB},
        {1, 11, 21, 11, kW},  // flat
        // in place
        {1, 2, 0, 9, kB},
        {2, 2, 1, 9, kW},
        {0, 9, 20, 9, kB},
        {0, 10, 20, 10, kW},
    };
    EXPECT_EQ(ViewDrawCommandCopy().lines, expected);

    ViewDrawCommandClear();
    CViewDraw::Polygon({{5, 5}});
    CViewDraw::Polygon({});
    EXPECT_TRUE(ViewDrawCommandCopy().Empty());
}

TEST_F(ViewDrawCommandTest, TheHostDrawsSavesAndEmptiesAndPopRestores) {
    CViewDraw::Line(0, 0, 10, 2);
    CViewDraw::Ellipse(0, 0, 4, 4);
    CViewDraw::Pixel(3, 4, TBpp32(0xFF102030u));
    const CViewDrawCommand before = ViewDrawCommandCopy();
    ASSERT_EQ(before.pixels.size(), 1u);

    CViewDrawCommand drawn;
    // Two lines and two ellipses were drawn; the pixel is not the host's.
    EXPECT_EQ(ViewDrawCommandTake([&](const CViewDrawCommand& list) { drawn = list; }), 4u);
    EXPECT_EQ(drawn, before);
    EXPECT_TRUE(ViewDrawCommandCopy().Empty());

    // The marching-ants timer brings back exactly what was drawn.
    ViewDrawCommandPop();
    EXPECT_EQ(ViewDrawCommandCopy(), before);

    // A push keeps what is current; a later pop returns to it.
    ViewDrawCommandClear();
    CViewDraw::Rect(1, 1, 2, 2);
    ViewDrawCommandPush();
    const CViewDrawCommand rect = ViewDrawCommandCopy();
    ViewDrawCommandClear();
    ViewDrawCommandPop();
    EXPECT_EQ(ViewDrawCommandCopy(), rect);

    // A take without a drawer still saves and empties.
    EXPECT_EQ(ViewDrawCommandTake(nullptr), 8u);
    EXPECT_TRUE(ViewDrawCommandCopy().Empty());
}

// The input thread appends rubber bands while the user-interface thread
// draws and empties: no command is lost or drawn twice, and no shape is
// split between two takes.
TEST_F(ViewDrawCommandTest, AppendsFromAnotherThreadMeetWholeTakes) {
    constexpr int kShapes = 2000;
    std::atomic<bool> done{false};
    std::thread input([&] {
        for (int i = 0; i < kShapes; ++i) {
            if (i % 2 == 0)
                CViewDraw::Rect(i, 0, 3, 3);
            else
                CViewDraw::Line(i, 0, i + 5, 1);
        }
        done = true;
    });
    std::vector<Line> all;
    bool whole = true;
    const auto take = [&] {
        ViewDrawCommandTake([&](const CViewDrawCommand& list) {
            // Rectangles bring eight lines and single lines two, always in
            // black-white pairs of one shape.
            for (std::size_t k = 0; k + 1 < list.lines.size(); k += 2)
                whole = whole && list.lines[k].color == kB && list.lines[k + 1].color == kW;
            whole = whole && list.lines.size() % 2 == 0;
            all.insert(all.end(), list.lines.begin(), list.lines.end());
        });
    };
    while (!done) take();
    input.join();
    take();
    EXPECT_TRUE(whole);
    // Every shape's lines arrived once, in the order they were appended.
    std::vector<Line> black, expected;
    for (std::size_t k = 0; k < all.size(); k += 2) black.push_back(all[k]);
    for (int i = 0; i < kShapes; ++i) {
        if (i % 2 == 0) {
            expected.push_back({i, 0, i + 3, 0, kB});
            expected.push_back({i, 3, i + 3, 3, kB});
            expected.push_back({i, 0, i, 3, kB});
            expected.push_back({i + 3, 0, i + 3, 3, kB});
        } else {
            expected.push_back({i, 0, i + 5, 1, kB});
        }
    }
    EXPECT_EQ(black, expected);
}

}  // namespace
}  // namespace neet
