#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/base/tool_state.h"
#include "engine/brush/brush_info.h"
#include "engine/document/align.h"
#include "engine/document/system_settings.h"
#include "engine/document/undo.h"
#include "engine/image/point_access.h"
#include "platform/win/window_point.h"
#include "tests/support/canvas_host.h"
#include "tests/support/test_window.h"

namespace neet {
namespace {

// Pen strokes through a paint window: the tablet's packets on the raw road,
// the mouse events made from the pen on the mouse road.
class HostStrokeTest : public ::testing::Test {
public:
    void SetUp() override {
        host = std::make_unique<kvtest::CanvasHost>(256, 256, 320, 240);
        ASSERT_TRUE(host->tabletOpen);
        CMangaEngine* core = host->core();
        int index = 0;
        layer = core->AddLayer32(&index, false, false);
        ASSERT_NE(layer, nullptr);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                if ((x / 24 + y / 24) % 2 == 0) PointSet(&layer->image32, x, y, TBpp32(0xFF3070B0u));
        core->UpdateCopy();
        pen.type = BRUSH_PEN;
        pen.size = pen.R = 10.0;
        eraser.type = BRUSH_ERASER;
        eraser.size = eraser.R = 10.0;
        control()->SetBrushPen(&pen);
        control()->SetBrushEraser(&eraser);
        control()->SetColor(TBpp32(0xFFC02010u));
        control()->penPressure = true;
        MangaTool()->SetBrushPen();
        AM()->System()->tabletAPI = 0;
        host->view()->UpdateView(host->wnd);
        host->Repaint();
        before.Copy(layer->image32);
    }
    void TearDown() override {
        AM()->System()->sensitiveStylus = false;
        host.reset();
        CMangaControl* own = AM()->Control();
        own->SetBrushPen(&own->ownPen);
        own->SetBrushEraser(&own->ownEraser);
        own->SetInfo(&own->ownPen);
        MangaTool()->SetBrushPen();
    }
    CMangaControl* control() const { return host->event()->control; }
    // A 30-sample zig-zag with rising pressure, then the lift.
    void Stroke(bool eraserEnd) {
        for (int i = 0; i < 30; ++i)
            host->Pen(40.0 + i * 7.25, 60.0 + (i % 2 == 0 ? 0.0 : 9.5) + i * 2.0, 0.3 + i * 0.02, eraserEnd);
        host->Pen(40.0 + 29 * 7.25, 60.0 + 29 * 2.0, 0.0, eraserEnd);
    }
    bool LayerSame() const {
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                if (layer->image32.PixelGet(x, y).value != before.PixelGet(x, y).value) return false;
        return true;
    }
    // What the window shows equals the view image, pixel for pixel.
    void ExpectWindowShowsTheView() const {
        const CImage32 shown = kvtest::WindowPixels(host->wnd, 320, 240);
        const CImage32* v = host->view()->View();
        ASSERT_GE(v->Width(), 320);
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x)
                if ((shown.PixelGet(x, y).value & 0xFFFFFFu) != (v->PixelGet(x, y).value & 0xFFFFFFu)) {
                    ADD_FAILURE() << "window differs from the view at " << x << ", " << y;
                    return;
                }
    }
    void ExpectOneRecordThatRestores() {
        CMangaUndo* undo = host->event()->undo;
        ASSERT_TRUE(undo->CanUndo());
        EXPECT_EQ(undo->NextUndo()->label, "Brush");
        TUndoData* popped = undo->PopUndo(*host->core());
        ASSERT_NE(popped, nullptr);
        ASSERT_NE(popped->packed32, nullptr);
        ASSERT_TRUE(popped->packed32->Deflate(layer->image32));
        EXPECT_TRUE(LayerSame());
        EXPECT_FALSE(undo->CanUndo()) << "one record for the stroke";
    }

    std::unique_ptr<kvtest::CanvasHost> host;
    CMangaLayer* layer = nullptr;
    CBrushInfo pen, eraser;
    Tile32 before;
};

// A small brush draws on the raw road: the first packet lays no ink, the
// lift closes the stroke, and the mouse road gives way while the pen hovers.
// A brush above 100 draws on the mouse road instead. Both leave one record.
TEST_F(HostStrokeTest, APenStrokeDrawsOnItsRoadShowsAndRecordsOnce) {
    struct Case {
        const char* what;
        double radius;
        bool raw;
    };
    for (const Case c : {Case{"radius 10, raw road", 10.0, true}, Case{"radius 300, mouse road", 300.0, false}}) {
        SCOPED_TRACE(c.what);
        pen.size = pen.R = c.radius;
        EXPECT_EQ(host->event()->UseMouseEvent(), !c.raw);
        host->strokeClosed = false;
        host->Pen(40, 60, 0.3);
        ASSERT_TRUE(host->packetRead);
        EXPECT_TRUE(host->event()->HoveringWintab());
        for (int i = 1; i < 30; ++i) {
            host->Pen(40.0 + i * 7.25, 60.0 + (i % 2 == 0 ? 0.0 : 9.5) + i * 2.0, 0.3 + i * 0.02);
            if (i == 1 && c.raw) {
                ASSERT_GE(control()->Count(), 1);
                EXPECT_EQ(control()->points.front().pressure, 0.0) << "the raw road's first point";
            }
        }
        EXPECT_TRUE(host->event()->Brushing());
        ExpectWindowShowsTheView();
        host->Pen(40.0 + 29 * 7.25, 60.0 + 29 * 2.0, 0.0);
        EXPECT_FALSE(host->event()->Brushing());
        EXPECT_EQ(host->strokeClosed, c.raw) << "the raw road closes itself at the lift";
        EXPECT_FALSE(LayerSame());
        ExpectWindowShowsTheView();
        ExpectOneRecordThatRestores();
        host->core()->UpdateCopy();
        win::testing::PenLeave();
    }
}

// The eraser end erases: alpha only goes down.
TEST_F(HostStrokeTest, TheEraserEndErases) {
    Stroke(true);
    bool erased = false;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const TBpp32 a = before.PixelGet(x, y), b = layer->image32.PixelGet(x, y);
            ASSERT_LE(b.a, a.a) << x << ", " << y;
            if (b.a < a.a) erased = true;
        }
    EXPECT_TRUE(erased);
    ExpectOneRecordThatRestores();
}

// A finger on the canvas mid-stroke puts the layer back and records nothing;
// the next stroke starts clean.
TEST_F(HostStrokeTest, AFingerMidStrokeRestoresTheLayer) {
    for (int i = 0; i < 10; ++i) host->Pen(40.0 + i * 6.0, 80.0 + i * 3.0, 0.6);
    ASSERT_TRUE(host->event()->Brushing());
    ASSERT_FALSE(LayerSame());
    host->Finger(200, 200);
    EXPECT_FALSE(host->event()->Brushing());
    EXPECT_TRUE(LayerSame());
    host->FingerUp(200, 200);
    host->Pen(100, 80, 0.0);
    EXPECT_TRUE(LayerSame());
    EXPECT_FALSE(host->event()->undo->CanUndo());
    host->Repaint();
    ExpectWindowShowsTheView();

    win::testing::PenLeave();
    Stroke(false);
    EXPECT_FALSE(LayerSame());
    ExpectOneRecordThatRestores();
}

// With "SensitiveStylus" the first packet over the canvas window presses the
// left button itself, so the raw road draws before any mouse event; the pen
// window is recorded once and forgotten at the lift.
TEST_F(HostStrokeTest, ASensitiveStylusPressesOnItsFirstPacket) {
    AM()->System()->sensitiveStylus = true;
    CMangaAlign* guides = AM()->Align();
    guides->centerX = guides->centerY = 10;
    CMangaEvent* e = host->event();
    bool closed = false;
    win::POINT origin{0, 0};
    ASSERT_TRUE(win::ClientToScreen(host->wnd, &origin));
    win::testing::Pen(host->wnd, 60, 70, 0.5, false);
    const double x = host->tablet.x - origin.x, y = host->tablet.y - origin.y;
    {
        CMangaCoreLock lock(host->core());
        e->OnWintabMove(host->wnd, x, y, 0.5, 1.0, &closed);
    }
    EXPECT_EQ(e->penWindow, host->wnd);
    EXPECT_TRUE(e->Mouse()->MouseDown());
    EXPECT_EQ(control()->Count(), 1);
    EXPECT_EQ(e->Mouse()->downX, x);
    EXPECT_EQ(e->Mouse()->downY, y);
    // The guides saw the press: concentric circles pass through it.
    const CMangaEventMouse* m = e->Mouse();
    EXPECT_EQ(guides->radius, static_cast<int>(std::hypot(m->downImageX - 10, m->downImageY - 10)));
    e->OnWintabMove(host->wnd, 90, 80, 0.0, 1.0, &closed);
    EXPECT_TRUE(closed);
    EXPECT_EQ(e->penWindow, 0u);
    AM()->System()->sensitiveStylus = false;
}

// The window functions of the pen's window test.
TEST(WindowPointTest, ScreenPointsAndTheWindowUnderThem) {
    kvtest::TestWindow w(120, 90);
    win::POINT p{30, 40};
    ASSERT_TRUE(win::ClientToScreen(w.wnd, &p));
    const win::POINT screen = p;
    EXPECT_EQ(win::WindowFromPoint(screen), w.wnd);
    ASSERT_TRUE(win::ScreenToClient(w.wnd, &p));
    EXPECT_EQ(p.x, 30);
    EXPECT_EQ(p.y, 40);
    EXPECT_FALSE(win::ScreenToClient(0, &p));
    win::POINT outside{screen.x - 10000, screen.y - 10000};
    EXPECT_EQ(win::WindowFromPoint(outside), 0u);
    win::POINT cursor{-1, -1};
    EXPECT_TRUE(win::GetCursorPos(&cursor));
}

}  // namespace
}  // namespace neet
