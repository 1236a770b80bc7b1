#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <thread>

#include "app/docwindow/doc_window.h"
#include "engine/document/system_settings.h"
#include "engine/input/canvas.h"
#include "engine/input/event_thread.h"
#include "engine/input/manager.h"
#include "engine/view/view.h"
#include "engine/view/view_info.h"
#include "platform/vcl/testing.h"
#include "platform/win/keyboard.h"
#include "tests/app/docwindow/doc_window_fixture.h"

namespace {

constexpr double kHalfPi = 1.5707963267948966;

// The system settings the navigation reads, put back after each test.
class NavigationTest : public DocWindowTest {
protected:
    void SetUp() override {
        DocWindowTest::SetUp();
        const neet::CMangaSystem* sys = neet::AM()->System();
        saved_ = {sys->rulerShow, sys->zoomCenter, sys->inputQueue};
    }
    void TearDown() override {
        neet::CMangaSystem* sys = neet::AM()->System();
        sys->rulerShow = saved_[0];
        sys->zoomCenter = saved_[1];
        sys->inputQueue = saved_[2];
        DocWindowTest::TearDown();
    }
    // Opens a white page and gives its canvas w × h window pixels.
    TMDIChild* Open(int pageW, int pageH, int w, int h) {
        vcl::testing::Activate(*MainForm);
        EXPECT_TRUE(MainForm->OpenProject(WhitePng("nav.png", pageW, pageH), false, false));
        TMDIChild* child = Child(0);
        const int frameW = child->Width() - child->ClientWidth(), frameH = child->Height() - child->ClientHeight();
        child->SetBounds(child->Left(), child->Top(), w + child->ScrollBarY->Width() + frameW,
                         h + child->ScrollBarX->Height() + child->StatusBar->Height() + frameH);
        vcl::Application().ProcessMessages();
        child->DocCanvas()->View()->SetViewCenter();
        child->FormResize();
        EXPECT_EQ(child->CanvasWidth(), w);
        EXPECT_EQ(child->CanvasHeight(), h);
        return child;
    }
    std::array<bool, 3> saved_{};
};

// Fitting takes 0.99 of the smaller ratio of the usable area to the page
// (turned as the view shows it), centres it, and with rulers keeps the page
// clear of them; a window too small for anything leaves the zoom alone.
TEST_F(NavigationTest, FitWindowFitsThePageTurnedAsShownIntoTheUsableArea) {
    struct Row {
        const char* name;
        int pageW, pageH, w, h;
        bool rulers;
        double rotation;
        double zoom;  // 0: unchanged
        double shift;
    };
    const Row rows[] = {
        {"no rulers", 1000, 500, 800, 600, false, 0.0, 0.792, 0.0},
        {"rulers take 20 pixels off each side", 1000, 500, 800, 600, true, 0.0, 0.7722, 10.0},
        {"turned a right angle", 1000, 500, 800, 600, false, kHalfPi, 0.99 * 600.0 / 1001.0, 0.0},
        {"under 30 pixels with rulers", 1000, 500, 29, 600, true, 0.0, 0.0, 0.0},
    };
    for (const Row& row : rows) {
        neet::AM()->System()->rulerShow = row.rulers;
        TMDIChild* child = Open(row.pageW, row.pageH, row.w, row.h);
        neet::CMangaView* view = child->DocCanvas()->View();
        view->info->SetRot(row.rotation);
        view->info->SetZoom(3.0);
        child->FitWindow();
        if (row.zoom == 0.0) {
            EXPECT_EQ(view->info->Zoom(), 3.0) << row.name;
        } else {
            EXPECT_NEAR(view->info->Zoom(), row.zoom, 1e-9) << row.name;
            const double x = view->info->ViewX(), y = view->info->ViewY();
            view->SetViewCenter();
            EXPECT_NEAR(x - view->info->ViewX(), row.shift, 1e-9) << row.name;
            EXPECT_NEAR(y - view->info->ViewY(), row.shift, 1e-9) << row.name;
        }
        child->Close();
        vcl::Application().ProcessMessages();
        ASSERT_EQ(MainForm->MDIChildCount(), 0) << row.name;
    }
}

// The zoom steps and the absolute zoom keep their own centres; at the last
// step a step in changes nothing but still refreshes caption and bars.
TEST_F(NavigationTest, ZoomStepsAndAbsoluteZoomRefreshCaptionAndScrollBars) {
    TMDIChild* child = Open(400, 300, 500, 400);
    neet::CMangaView* view = child->DocCanvas()->View();
    child->Zoom(2.0);
    EXPECT_EQ(view->info->Zoom(), 2.0);
    EXPECT_EQ(child->Caption(), L"nav.png ( 200% )");
    EXPECT_EQ(child->ScrollBarX->Max(), 2 * 500 + 400 * 2);
    child->Zoom(1000.0);  // clamped to the last step
    EXPECT_EQ(view->info->Zoom(), 64.0);
    child->Zoom(2.0);
    view->info->SetZoom(64.0);  // the caption and bars not yet told
    child->ZoomIn(true);
    EXPECT_EQ(view->info->Zoom(), 64.0);
    EXPECT_EQ(child->Caption(), L"nav.png ( 6400% )");
    EXPECT_EQ(child->ScrollBarY->Max(), 2 * 400 + 300 * 64);
}

// "ZoomCenter" makes even a wheel turn over the canvas zoom about the centre.
TEST_F(NavigationTest, ZoomCenterMakesTheWheelZoomAboutTheCentre) {
    neet::AM()->System()->zoomCenter = true;
    TMDIChild* child = Open(400, 300, 500, 400);
    neet::CMangaView* view = child->DocCanvas()->View();
    double cx = 0, cy = 0;
    view->ClientToImage(250, 200, &cx, &cy);
    vcl::testing::Wheel(child, 60, 50, -120);
    EXPECT_GT(view->info->Zoom(), 1.0);
    double qx = 0, qy = 0;
    view->ClientToImage(250, 200, &qx, &qy);
    EXPECT_NEAR(qx, cx, 1.0);
    EXPECT_NEAR(qy, cy, 1.0);
}

// The bars hold the view's values; moving one moves the view by as much,
// except while the input thread's queue holds a gesture.
TEST_F(NavigationTest, TheScrollBarsHoldTheViewsValuesAndMoveIt) {
    TMDIChild* child = Open(400, 300, 500, 400);
    neet::CMangaView* view = child->DocCanvas()->View();
    vcl::TScrollBar* x = child->ScrollBarX;
    vcl::TScrollBar* y = child->ScrollBarY;
    EXPECT_EQ(x->Min(), 0);
    EXPECT_EQ(x->Max(), 2 * 500 + 400);
    EXPECT_EQ(x->PageSize(), 500);
    EXPECT_EQ(y->Max(), 2 * 400 + 300);
    EXPECT_EQ(y->PageSize(), 400);
    EXPECT_EQ(x->SmallChange(), 16);
    EXPECT_EQ(x->LargeChange(), 32);
    // Centred: the bars stand half-way.
    EXPECT_EQ(x->Position(), 500 + 200 - 250);
    EXPECT_EQ(y->Position(), 400 + 150 - 200);

    double px = 0, py = 0;
    view->ClientToImage(100, 100, &px, &py);
    x->Scroll(vcl::scLineDown, x->Position() + 16);
    y->Scroll(vcl::scPageUp, y->Position() - 32);
    double qx = 0, qy = 0;
    view->ClientToImage(100, 100, &qx, &qy);
    EXPECT_NEAR(qx - px, 16.0, 1e-9);
    EXPECT_NEAR(qy - py, -32.0, 1e-9);

    // A queued press holds the queue: the bars and the view stay.
    neet::AM()->System()->inputQueue = true;
    neet::QuokkaEventThread* thread = child->EventThread();
    thread->Push(neet::QuokkaEventThread::EventPress, 10, 10, 0.5, -1, neet::QuokkaCanvas::TouchMouseRight);
    ASSERT_TRUE(child->EventThreadProcessing());
    EXPECT_TRUE(child->UIDisabled());
    const int before = x->Position();
    x->Scroll(vcl::scLineDown, before + 16);
    EXPECT_EQ(x->Position(), before);
    view->ClientToImage(100, 100, &px, &py);
    EXPECT_NEAR(px, qx, 1e-9);
    thread->Push(neet::QuokkaEventThread::EventRelease, 10, 10, 0.5, -1, neet::QuokkaCanvas::TouchMouseRight);
    for (int i = 0; i < 400 && child->EventThreadProcessing(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_FALSE(child->EventThreadProcessing());
    x->Scroll(vcl::scLineDown, before + 16);
    EXPECT_EQ(x->Position(), before + 16);
}

// Enter ends a floating layer move and Escape drops it, before the key goes
// on to the canvas; other keys leave it.
TEST_F(NavigationTest, EnterAndEscapeEndAFloatingLayerMove) {
    TMDIChild* child = Open(400, 300, 500, 400);
    int ends = 0;
    PanelCalls().FormUndo_UpdateControl = [&ends] { ++ends; };
    vcl::testing::Activate(*MainForm);
    child->SetFocus();
    struct Row {
        std::uint16_t key;
        int ends;
    };
    // Every key's release refreshes the undo window once more.
    for (const Row row : {Row{win::VK_RETURN, 2}, Row{win::VK_ESCAPE, 2}, Row{'A', 1}}) {
        ends = 0;
        vcl::testing::Key(row.key);
        EXPECT_EQ(ends, row.ends) << row.key;
    }
}

}  // namespace
