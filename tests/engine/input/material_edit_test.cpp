// The path tool on a raster layer's materials: the handle under the pointer,
// the stretch, move and rotation with their undo records, the strip's
// buttons and what the release marks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/commands/undo_apply.h"
#include "engine/document/layer.h"
#include "engine/document/layer_overlay.h"
#include "engine/document/undo.h"
#include "engine/input/material_edit.h"
#include "engine/view/overlays/view_aux.h"
#include "tests/engine/input/mouse_gesture_support.h"

namespace neet::inputtest {
namespace {

using Point = CMangaLayerOverlayData::Point;

// A raster layer with three materials: a 40 × 30 image centred on (100, 80),
// a frame rectangle (180, 40)–(260, 100) and a frame polygon; and a small
// 8 × 8 rectangle (200, 150)–(208, 158) for the handles close together.
class MaterialTest : public GestureTest {
public:
    // Indices of the four materials in the layer's overlay list, in the order SetUp adds them; the
    // cases pick a material and its expected handles by these.
    enum { kImage = 0, kRect = 1, kPolygon = 2, kSmall = 3 };

    // gtest builds the fixture before calling SetUp, so these sizes are set before the base SetUp
    // runs; 300 × 260 holds every material, the farthest reaching (260, 220).
    MaterialTest() {
        docWidth = 300;
        docHeight = 260;
    }
    void SetUp() override {
        GestureTest::SetUp();
        // Path tool in mode 0; TearDown puts mode 0 back because a case may leave another mode
        // set.
        MangaTool()->SetPath();
        MangaTool()->pathMode = 0;
        layer = core->ActiveLayer();
        ASSERT_TRUE(layer != nullptr && layer->TypeBitmap());
        CImage32 img;
        img.Resize(40, 30);
        CMangaLayerOverlayProp at;
        at.x = 100;
        at.y = 80;
        ASSERT_TRUE(layer->overlay.AddImg(img, at, false));
        ASSERT_TRUE(layer->overlay.AddFrame(Rect(180, 40, 260, 100), true, false));
        CMangaLayerOverlayProp poly;
        poly.points = kPolygonPoints;
        ASSERT_TRUE(layer->overlay.AddFrame(poly, false, false));
        ASSERT_TRUE(layer->overlay.AddFrame(Rect(200, 150, 208, 158), true, true));
        CCommandHooks& h = CommandHooks();
        // Each hook records one row: a prefix plus the label it was given. TheStripButtons
        // compares these rows through Rows(), for example "Upper:Upper".
        h.EventUpperMaterial = [](CMangaEvent*, const std::string& l) { Record(("Upper:" + l).c_str(), {}); };
        h.EventLowerMaterial = [](CMangaEvent*, const std::string& l) { Record(("Lower:" + l).c_str(), {}); };
        h.EventDeleteMaterial = [](CMangaEvent*, const std::string& l) { Record(("Delete:" + l).c_str(), {}); };
        // Checks that one image pixel is one window pixel in the starting view, so offsets such as
        // +10, +6 in window space are the same offsets in image space.
        const CVector2<double> o = Win(0, 0), one = Win(1, 1);
        ASSERT_DOUBLE_EQ(one.x - o.x, 1.0);
        ASSERT_DOUBLE_EQ(one.y - o.y, 1.0);
    }
    void TearDown() override {
        MangaTool()->pathMode = 0;
        GestureTest::TearDown();
    }
    static CMangaLayerOverlayProp Rect(double x0, double y0, double x1, double y1) {
        CMangaLayerOverlayProp p;
        p.x0 = x0;
        p.y0 = y0;
        p.x1 = x1;
        p.y1 = y1;
        return p;
    }
    // Makes material i current and alone selected, and lays out its strip.
    CMangaLayerOverlayData* Use(int i) {
        CMangaLayerOverlay& ov = layer->overlay;
        ov.list.entries.SetCurrent(i);
        ov.list.marks.SetCurrent(i);
        ov.list.ClearSelected();
        ov.list.SetSelected(i, true);
        view->UpdateView(0);
        return ov.list.Item(i);
    }
    CMangaLayerOverlayData* Item(int i) const { return layer->overlay.list.Item(i); }
    uint32_t Down(const CVector2<double>& w) { return e->OnMouseDown(0, 1, w.x, w.y, 1.0); }
    uint32_t Up(const CVector2<double>& w) { return e->OnMouseUp(0, 1, w.x, w.y, 1.0); }
    // The window centre of strip button i.
    CVector2<double> Button(int i) const {
        const NRECT& r = view->aux->materialBarRect;
        return {r.x + r.h * i + r.h / 2.0, r.y + r.h / 2.0};
    }
    // Applies the newest undo record through the same path as the command; the tests read a
    // nonzero word as a record that was applied.
    uint32_t UndoOnce() { return UndoRedoAct(0, 0, core, view, e->undo, nullptr); }
    // Label of the record the next undo would apply, or an empty string when there is none; this
    // lets a test see what a press recorded before any motion.
    std::string NextLabel() const {
        TUndoData* r = e->undo->NextUndo();
        return r != nullptr ? r->label : "";
    }

    // The polygon is a square: vertex 0 (40, 150), 1 (120, 150), 2 (120, 220), 3 (40, 220). Edge
    // middles follow as handles 4 + i, the middle of the edge from vertex i.
    inline static const std::vector<Point> kPolygonPoints{{40, 150}, {120, 150}, {120, 220}, {40, 220}};
    CMangaLayer* layer = nullptr;
};

// Handles are numbered clockwise from the top-left corner: 0 top-left, 1 top middle, 2 top-right,
// 3 right middle, 4 bottom-right, 5 bottom middle, 6 bottom-left, 7 left middle. The reach is
// under 7 image pixels. Handles are tried in order, and the first in reach is taken, not the
// nearest.
TEST_F(MaterialTest, TheFirstHandleWithinReachWins) {
    struct Case {
        const char* what;
        int material;
        double ix, iy;
        int want;
    };
    // The image spans 80–120 × 65–95. (121, 81) is 1 pixel from its right middle (120, 80), and
    // (127, 80) is 7 pixels from it. For the small rectangle, (203, 150) is 3 pixels from handle 0
    // (200, 150) and 1 pixel from handle 1 (204, 150); handle 0 wins because it comes first.
    const Case cases[] = {
        {"handles 0 and 1 both in reach: 0, though 1 is nearer", kSmall, 203, 150, 0},
        {"an image's right middle", kImage, 121, 81, 3},
        {"an image's bottom-left corner", kImage, 78, 96, 6},
        {"exactly 7 pixels off: out of reach", kImage, 127, 80, -1},
        {"inside the image, no handle", kImage, 100, 80, -1},
        {"a rectangle's bottom middle", kRect, 221, 102, 5},
        {"a polygon vertex", kPolygon, 121, 151, 1},
        {"a polygon's edge middle from vertex 1", kPolygon, 119, 186, 5},
        {"the closing edge's middle", kPolygon, 40, 183, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Use(c.material);
        const CVector2<double> w = Win(c.ix, c.iy);
        // OnAnchorMaterial takes whole window pixels, so the window point is truncated.
        EXPECT_EQ(OnAnchorMaterial(e, static_cast<int>(w.x), static_cast<int>(w.y)), c.want);
    }
    // A layer without materials has no handles.
    int index = -1;
    // A new raster layer with no materials is made active, so the same point that hits the image's
    // handle must now miss.
    core->AddLayer32(&index, false, false);
    core->SetActive(index);
    const CVector2<double> w = Win(121, 81);
    EXPECT_EQ(OnAnchorMaterial(e, static_cast<int>(w.x), static_cast<int>(w.y)), -1);
}

// Scale is half-size after the drag over half-size before, measured from the centre (100, 80). For
// handle 0, x goes from 20 to 30 (1.5) and y from 15 to 20 (20/15). Both scales then take the mean
// of the two, which keeps the image's aspect.
TEST_F(MaterialTest, StretchingAnImageByItsHandles) {
    struct Case {
        const char* what;
        int handle;
        double fromX, fromY, toX, toY;
        double mulx, muly;
    };
    const Case cases[] = {
        {"handle 3 changes only the x scale", 3, 120, 80, 140, 90, 2.0, 1.0},
        {"handle 5 changes only the y scale", 5, 100, 95, 110, 110, 1.0, 2.0},
        {"handle 0 makes both scales the mean", 0, 80, 65, 70, 60, (1.5 + 20.0 / 15.0) / 2, (1.5 + 20.0 / 15.0) / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMangaLayerOverlayData* d = Use(kImage);
        // Every case starts from scale 1, so the expected values are plain ratios.
        d->mulx = d->muly = 1.0;
        // Saving first means IsEdit afterwards shows only what this stretch marked.
        core->Save();
        const CVector2<double> from = Win(c.fromX, c.fromY), to = Win(c.toX, c.toY);
        EXPECT_EQ(Down(from), 0u);
        EXPECT_TRUE(e->anchor.materialOp);
        EXPECT_EQ(e->anchor.materialHandle, c.handle);
        // The record exists right after the press, before any motion.
        EXPECT_EQ(NextLabel(), "Stretch Material");
        Move(to.x, to.y);
        EXPECT_NEAR(d->mulx, c.mulx, 1e-9);
        EXPECT_NEAR(d->muly, c.muly, 1e-9);
        // The release word has bit 0x20 set; other bits may be set too.
        EXPECT_EQ(Up(to) & 0x20u, 0x20u);
        EXPECT_TRUE(core->IsEdit()) << "a stretch marks the document edited";
        EXPECT_FALSE(e->anchor.materialOp);
        // The one record gives the material back as it was at the press.
        EXPECT_NE(UndoOnce(), 0u);
        // A single undo empties the list, so press, move and release together made one record.
        EXPECT_FALSE(e->undo->CanUndo());
        d = Item(kImage);
        EXPECT_EQ(d->mulx, 1.0);
        EXPECT_EQ(d->muly, 1.0);
    }
}

// Each case drags a handle by (+10, +6). For a rectangle, a corner moves both its edges and an
// edge middle moves one edge. For the polygon, a vertex moves alone, while an edge middle moves
// both ends of its edge; the closing edge runs from vertex 3 back to vertex 0.
TEST_F(MaterialTest, StretchingFramesByTheirHandlesAndEdgeMiddles) {
    struct Case {
        const char* what;
        int material;
        double fromX, fromY;       // on the handle
        std::vector<double> want;  // x0, y0, x1, y1, or the polygon's points
    };
    const Case cases[] = {
        {"rectangle handle 0", kRect, 180, 40, {190, 46, 260, 100}},
        {"rectangle handle 1", kRect, 220, 40, {180, 46, 260, 100}},
        {"rectangle handle 2", kRect, 260, 40, {180, 46, 270, 100}},
        {"rectangle handle 3", kRect, 260, 70, {180, 40, 270, 100}},
        {"rectangle handle 4", kRect, 260, 100, {180, 40, 270, 106}},
        {"rectangle handle 5", kRect, 220, 100, {180, 40, 260, 106}},
        {"rectangle handle 6", kRect, 180, 100, {190, 40, 260, 106}},
        {"rectangle handle 7", kRect, 180, 70, {190, 40, 260, 100}},
        {"a polygon vertex", kPolygon, 120, 220, {40, 150, 120, 150, 130, 226, 40, 220}},
        {"the closing edge moves both its ends", kPolygon, 40, 185, {50, 156, 120, 150, 120, 220, 50, 226}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMangaLayerOverlayData* d = Use(c.material);
        // Sets both the corners and the points on the chosen material, so each case starts from
        // the geometry its expected values were worked from.
        d->SetFrameRectPos(180, 40, 260, 100, 1);
        d->points = kPolygonPoints;
        const CVector2<double> from = Win(c.fromX, c.fromY);
        Down(from);
        ASSERT_TRUE(e->anchor.materialOp);
        Move(from.x + 10, from.y + 6);
        Up(CVector2<double>(from.x + 10, from.y + 6));
        std::vector<double> got;
        if (c.material == kRect) {
            got = {d->x0, d->y0, d->x1, d->y1};
        } else {
            for (const Point& p : d->points) got.insert(got.end(), {p.x, p.y});
        }
        EXPECT_EQ(got, c.want);
        while (e->undo->CanUndo()) UndoOnce();
    }
}

// The press at (95, 75) falls inside the image (80–120 × 65–95), while the rectangle is current.
// The material under the press wins over the current one.
TEST_F(MaterialTest, AMoveTakesTheMaterialUnderThePress) {
    Use(kRect);
    core->Save();
    // The image is not current: the press makes it current and alone selected.
    const CVector2<double> at = Win(95, 75);
    EXPECT_EQ(Down(at), 0u);
    EXPECT_TRUE(m->materialMove);
    EXPECT_EQ(layer->overlay.list.Current(), kImage);
    EXPECT_TRUE(layer->overlay.list.Selected(kImage));
    EXPECT_EQ(layer->overlay.list.SelectedCount(), 1);
    EXPECT_EQ(NextLabel(), "Move Material");
    // With one window pixel per image pixel, the centre moves from (100, 80) by (+15.5, −10) to
    // (115.5, 70). Fractional motion is kept.
    Move(at.x + 15.5, at.y - 10);
    EXPECT_NEAR(Item(kImage)->x, 115.5, 1e-9);
    EXPECT_NEAR(Item(kImage)->y, 70, 1e-9);
    // The release word is exactly 0x20 here, unlike the stretch, whose word is only masked.
    EXPECT_EQ(Up(CVector2<double>(at.x + 15.5, at.y - 10)), 0x20u);
    EXPECT_FALSE(m->materialMove);
    EXPECT_FALSE(core->IsEdit()) << "only a stretch marks the document";
    EXPECT_NE(UndoOnce(), 0u);
    EXPECT_EQ(Item(kImage)->x, 100);
    EXPECT_FALSE(e->undo->CanUndo());

    // Nothing under the press: nothing moves and nothing is recorded.
    Down(Win(280, 240));
    EXPECT_FALSE(m->materialMove);
    EXPECT_FALSE(e->undo->CanUndo());
}

// Button 0 rotates, but only an image; button 1 is up, 2 is down, 3 is delete. A command button
// returns 0x221 and fires its hook with the label shown. Only the rotation records undo at the
// press, under "Rot Material". Button 5 lies past the buttons and does nothing.
TEST_F(MaterialTest, TheStripButtons) {
    struct Case {
        const char* what;
        int material, button;
        uint32_t word;
        const char* row;
        bool rotates;
    };
    const Case cases[] = {
        {"rotate on a frame: nothing", kRect, 0, 0, nullptr, false},
        {"rotate on an image", kImage, 0, 0, nullptr, true},
        {"up", kRect, 1, 0x221, "Upper:Upper", false},
        {"down", kRect, 2, 0x221, "Lower:Lower", false},
        {"delete", kImage, 3, 0x221, "Delete:Delete Material", false},
        {"past the last button", kImage, 5, 0, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Use(c.material);
        // A zero-width strip would put every Button() point on the strip's left edge, so the cases
        // would test nothing.
        ASSERT_GT(view->aux->materialBarRect.w, 0) << "no strip laid out";
        // Clearing the rows means Rows() shows only this press's hook.
        gHookCalls.clear();
        const CVector2<double> at = Button(c.button);
        EXPECT_EQ(Down(at), c.word);
        EXPECT_EQ(m->materialRotate, c.rotates);
        EXPECT_FALSE(m->materialMove || e->anchor.materialOp);
        EXPECT_EQ(Rows(), c.row != nullptr ? std::string(c.row) + " " : "");
        EXPECT_EQ(e->undo->CanUndo(), c.rotates);
        if (c.rotates) EXPECT_EQ(NextLabel(), "Rot Material");
        Up(at);
        while (e->undo->CanUndo()) UndoOnce();
    }
}

// The rotation adds the angle the pointer sweeps about the image centre, from the rotate button to
// the pointer. In a mirrored view (scaleX −1), the stored angle has the opposite sign.
TEST_F(MaterialTest, ARotationTurnsByTheAngleSweptAboutTheCentre) {
    for (const bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored);
        view->info->scaleX = mirrored ? -1 : 1;
        CMangaLayerOverlayData* d = Use(kImage);
        d->rot = 0;
        core->Save();
        const CVector2<double> at = Button(0);
        Down(at);
        ASSERT_TRUE(m->materialRotate);
        // Window position of the image centre (100, 80), the pivot of the rotation.
        const CVector2<double> c = Win(100, 80);
        const CVector2<double> to(c.x + 30, c.y - 30);
        // Measured in window coordinates, where y grows downward. The target lies 45° up and to
        // the right of the centre, so its atan2 is −π/4, and the swept angle is that minus the
        // button's angle.
        const double swept = std::atan2(to.y - c.y, to.x - c.x) - std::atan2(at.y - c.y, at.x - c.x);
        Move(to.x, to.y);
        EXPECT_NEAR(d->rot, mirrored ? -swept : swept, 1e-9);
        EXPECT_EQ(Up(to), 0x20u);
        EXPECT_FALSE(m->materialRotate);
        EXPECT_FALSE(core->IsEdit()) << "only a stretch marks the document";
        while (e->undo->CanUndo()) UndoOnce();
    }
    // Leaves the view unmirrored for the next test.
    view->info->scaleX = 1;
}

// A press with Shift held records nothing. With the select-rectangle tool, a press on a handle
// starts no material operation.
TEST_F(MaterialTest, NoMaterialPressWithAKeyOrAnotherTool) {
    Use(kImage);
    const CVector2<double> on = Win(120, 80);
    e->keys.OnKeyDown(kKeyShift);
    Down(on);
    e->keys.Clear();
    Up(on);
    EXPECT_FALSE(e->undo->CanUndo());
    MangaTool()->SetSelectRect();
    Down(on);
    EXPECT_FALSE(e->anchor.materialOp);
    Up(on);
    EXPECT_FALSE(e->undo->CanUndo());
}

}  // namespace
}  // namespace neet::inputtest
