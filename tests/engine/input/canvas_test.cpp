/*
 * Drives QuokkaCanvas through the fixture: presses, moves and releases become mouse calls recorded
 * in the fixture's log, two fingers become a pinch whose zoom and turn are cached and applied when
 * a finger lifts, wheel deltas collect into notches, and gesture redraws are throttled against the
 * fixture clock gNow. The repaint tests copy the view's dirty rectangles and overlay commands onto
 * a test window and read its pixels back. Settings set through AM() persist between calls, so
 * cases set the ones they need first.
 */
#include "engine/input/canvas.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "engine/document/engine.h"
#include "engine/document/select.h"
#include "engine/document/system_settings.h"
#include "engine/view/view_command.h"
#include "tests/engine/input/input_support.h"
#include "tests/support/test_window.h"

namespace neet::inputtest {
namespace {

using T = QuokkaCanvas;
// Degrees to radians.
constexpr double kDeg = M_PI / 180.0;

using CanvasContacts = CanvasFixture;

TEST_F(CanvasContacts, OneContactIsOnePressWithItsButton) {
    struct Case {
        const char* what;
        T::TouchType kind;
        bool singleTouchPaint;
        int button;
    };
    // Each phase returns its own code: 0x10, 0x20, 0x40. Buttons: left 1, right 2, middle 4; a
    // finger presses 1 only with single-touch paint, else 0; any other kind presses 1.
    const Case cases[] = {
        {"left", T::TouchMouseLeft, true, 1},           {"middle", T::TouchMouseMiddle, true, 4},
        {"right", T::TouchMouseRight, true, 2},         {"finger, single-touch paint", T::TouchFinger, true, 1},
        {"finger, no paint", T::TouchFinger, false, 0}, {"other kind", T::TouchOther, true, 1},
    };
    for (const Case& c : cases) {
        log.clear();
        AM()->SetSingleTouchPaint(c.singleTouchPaint);
        // The same id 3 ties the move and release to this press.
        EXPECT_EQ(canvas->OnTouchPress(10, 20, 0.5, 3, c.kind), 0x10u) << c.what;
        EXPECT_EQ(canvas->OnTouchMove(11, 21, 0.5, 3), 0x20u) << c.what;
        EXPECT_EQ(canvas->OnTouchRelease(12, 22, 0.5, 3), 0x40u) << c.what;
        const std::vector<Call> expected{
            {"down", c.button, 10, 20}, {"move", c.button, 11, 21}, {"up", c.button, 12, 22}};
        EXPECT_EQ(log, expected) << c.what;
        EXPECT_EQ(canvas->GetTouchCount(), 0) << c.what;
        EXPECT_EQ(canvas->MouseDownCount(), 0) << c.what;
    }
}

TEST_F(CanvasContacts, AMousePressWithAFingerDownIsIgnored) {
    canvas->OnTouchPress(50, 50, 1, 7, T::TouchFinger);
    log.clear();
    // A mouse press (id -1) while a finger is down is dropped and counted; nothing is logged and
    // no pinch starts.
    EXPECT_EQ(canvas->OnTouchPress(60, 60, 1, -1, T::TouchMouseLeft), 0u);
    EXPECT_EQ(canvas->IgnoreMouseCount(), 1);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(canvas->GetTouchCount(), 1);
    EXPECT_FALSE(canvas->Pinching());
}

TEST_F(CanvasContacts, ABlockingContactStopsEveryFurtherPress) {
    // After a blocking contact the finger's press returns 0 and is not added.
    canvas->OnTouchPress(50, 50, 1, 4, T::TouchBlocking);
    log.clear();
    EXPECT_EQ(canvas->OnTouchPress(60, 60, 1, 5, T::TouchFinger), 0u);
    EXPECT_EQ(canvas->GetTouchCount(), 1);
    EXPECT_TRUE(log.empty());
}

TEST_F(CanvasContacts, AFingerDuringAStrokeCancelsIt) {
    canvas->OnTouchPress(50, 50, 1, -1, T::TouchMouseLeft);
    // Marks a stroke as in progress.
    recorder->brushing = true;
    log.clear();
    canvas->OnTouchPress(100, 100, 1, 8, T::TouchFinger);
    EXPECT_EQ(canvas->BrushCancelCount(), 1);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front().what, "cancel");
    EXPECT_FALSE(recorder->Mouse()->MouseDown());
    // Two contacts now: a pinch, not a press.
    EXPECT_TRUE(canvas->Pinching());
    EXPECT_EQ(log.size(), 1u);

    // Alone, a finger during a stroke cancels it and presses with the default button.
    canvas->OnTouchRelease(100, 100, 1, 8);
    canvas->OnTouchRelease(50, 50, 1, -1);
    recorder->brushing = true;
    log.clear();
    // Alone, the finger cancels the stroke and then presses with button 1.
    canvas->OnTouchPress(30, 30, 1, 9, T::TouchFinger);
    const std::vector<Call> expected{{"cancel"}, {"down", 1, 30, 30}};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(canvas->BrushCancelCount(), 2);
}

TEST_F(CanvasContacts, FingersApartTwiceGiveZoomTwoAndTurnOnlyWithTheOption) {
    struct Case {
        bool rotate;
        double expectedRot;
    };
    const Case cases[] = {{false, 0.0}, {true, 90 * kDeg}};
    for (const Case& c : cases) {
        AM()->SetMultiTouchRotate(c.rotate);
        canvas->OnTouchPress(100, 100, 1, 1, T::TouchFinger);
        // The starting distance is 40.
        canvas->OnTouchPress(140, 100, 1, 2, T::TouchFinger);
        // B moves to twice the distance and a quarter turn round A: A − B goes from (−40, 0) to (0, 80).
        canvas->OnTouchMove(100, 20, 1, 2);
        EXPECT_NEAR(canvas->GetViewCacheZoom(), 2.0, 1e-12) << c.rotate;
        // Compared modulo 2π, so a turn written as +90° or −270° both pass.
        EXPECT_NEAR(std::remainder(canvas->GetViewCacheRot() - c.expectedRot, 2 * M_PI), 0.0, 1e-12) << c.rotate;
        double px = 0, py = 0;
        canvas->GetPinchCenterFirst(&px, &py);
        // The first pinch centre is the midpoint of the starting positions, (120, 100); the
        // current one is the midpoint of (100, 100) and (100, 20), (100, 60), and the offset is
        // current minus first.
        EXPECT_EQ(px, 120);
        EXPECT_EQ(py, 100);
        EXPECT_EQ(canvas->PinchOffsetX(), 100 - 120);
        EXPECT_EQ(canvas->PinchOffsetY(), 60 - 100);
        canvas->OnTouchRelease(100, 20, 1, 2);
        canvas->OnTouchRelease(100, 100, 1, 1);
        // Lifting a finger applied the gesture to the view, so zoom and turn are reset for the
        // next case.
        canvas->View()->info->SetZoom(1.0);
        canvas->View()->info->SetRot(0.0);
    }
}

TEST_F(CanvasContacts, AFingerLiftAppliesTheGestureAndSnapsOnlySmallSums) {
    struct Case {
        const char* what;
        double viewDeg;    // the view's rotation before the gesture
        double fingerDeg;  // the fingers' turn
        double expectedDeg;
    };
    // The view's turn and the fingers' turn add up at the lift; a sum below 5° becomes 0, while 5°
    // and 357° are kept, so angles just under 360° are not drawn to 0.
    const Case cases[] = {
        {"4.9 degrees", 4.9, 0, 0},
        {"5 degrees", 5.0, 0, 5.0},
        {"357 degrees", 357.0, 0, 357.0},
        {"fingers turn 3 degrees", 0, 3, 0},
        {"fingers turn 20 degrees", 0, 20, 20},
    };
    AM()->SetMultiTouchRotate(true);
    for (const Case& c : cases) {
        CMangaViewInfo& info = *canvas->View()->info;
        info.SetZoom(1.0);
        info.SetRot(c.viewDeg * kDeg);
        canvas->OnTouchPress(100, 100, 1, 1, T::TouchFinger);
        canvas->OnTouchPress(200, 100, 1, 2, T::TouchFinger);
        // A − B is (−100, 0), at angle π; a turn by t puts it at π − t.
        const double a = M_PI - c.fingerDeg * kDeg;
        // B moves on a circle of radius 100 round A, so the distance, and with it the zoom, stays
        // 1 and only the turn changes.
        const double bx = 100 - 100 * std::cos(a), by = 100 - 100 * std::sin(a);
        canvas->OnTouchMove(bx, by, 1, 2);
        // The cached turn is the fingers' turn alone, without the view's.
        EXPECT_NEAR(canvas->GetViewCacheRot(), c.fingerDeg * kDeg, 1e-9) << c.what;
        canvas->OnTouchRelease(bx, by, 1, 2);
        EXPECT_NEAR(info.Rot(), c.expectedDeg * kDeg, 1e-9) << c.what;
        EXPECT_FALSE(canvas->Pinching()) << c.what;
        // After the lift the pinch ends and the cached zoom returns to 1.
        EXPECT_EQ(canvas->GetViewCacheZoom(), 1.0) << c.what;
        canvas->OnTouchRelease(100, 100, 1, 1);
    }
}

TEST_F(CanvasContacts, ALiftAppliesTheZoomAndKeepsTheCentrePointUnderTheFingers) {
    CMangaView* view = canvas->View();
    view->info->SetZoom(1.0);
    view->info->SetRot(0.0);
    canvas->OnTouchPress(100, 100, 1, 1, T::TouchFinger);
    canvas->OnTouchPress(140, 100, 1, 2, T::TouchFinger);
    double px = 0, py = 0;
    // The image point under the first pinch centre.
    view->ClientToImage(120, 100, &px, &py);
    // Distance 40 → 80: zoom 2.
    canvas->OnTouchMove(180, 100, 1, 2);
    EXPECT_EQ(view->info->Zoom(), 1.0);  // live redraws leave the view as it was
    canvas->OnTouchRelease(180, 100, 1, 2);
    EXPECT_EQ(view->info->Zoom(), 2.0);
    // The mean current position was (140, 100): the image point now lies there.
    double cx = 0, cy = 0;
    view->ImageToClient(px, py, &cx, &cy);
    EXPECT_NEAR(cx, 140, 1.0);
    EXPECT_NEAR(cy, 100, 1.0);
    // The contact left moves and releases without a press of its own.
    log.clear();
    canvas->OnTouchMove(101, 101, 1, 1);
    // A, still down, is now treated as the mouse contact.
    canvas->OnTouchRelease(102, 102, 1, 1);
    const std::vector<Call> expected{{"move", 1, 101, 101}, {"up", 1, 102, 102}};
    EXPECT_EQ(log, expected);
}

TEST_F(CanvasContacts, AThirdFingerDoesNotRestartThePinch) {
    canvas->OnTouchPress(100, 100, 1, 1, T::TouchFinger);
    canvas->OnTouchPress(140, 100, 1, 2, T::TouchFinger);
    canvas->OnTouchMove(180, 100, 1, 2);
    const double centreX = canvas->PinchCenterX(), centreY = canvas->PinchCenterY();
    // A third finger does not restart the pinch: touch 1's start and position, the centre and the
    // cached zoom stay as they were.
    canvas->OnTouchPress(300, 200, 1, 3, T::TouchFinger);
    EXPECT_EQ(canvas->GetTouch(1).startX, 140);
    EXPECT_EQ(canvas->GetTouch(1).x, 180);
    EXPECT_EQ(canvas->PinchCenterX(), centreX);
    EXPECT_EQ(canvas->PinchCenterY(), centreY);
    EXPECT_NEAR(canvas->GetViewCacheZoom(), 2.0, 1e-12);
    // Releasing one of three applies nothing.
    canvas->OnTouchRelease(300, 200, 1, 3);
    EXPECT_TRUE(canvas->Pinching());
    EXPECT_EQ(canvas->View()->info->Zoom(), 1.0);
    // Only the first finger's press was ever logged.
    EXPECT_TRUE(log.size() == 1 && log.front().what == "down");
}

TEST_F(CanvasContacts, TheWheelStepsByWholeNotches) {
    struct Case {
        std::vector<int> deltas;
        std::vector<Call> calls;
        int rest;
    };
    // Deltas add up; when the sum reaches 120 or −120 one call is logged and the sum returns to 0,
    // so −240 in one event gives a single wheel down. 60 alone stays pending, and 119, −1, 2
    // reaches 120 only at the third event.
    const Case cases[] = {
        {{60, 60}, {{"wheel up"}}, 0},     {{60}, {}, 60},
        {{-240}, {{"wheel down"}}, 0},     {{60, -180}, {{"wheel down"}}, 0},
        {{119, -1, 2}, {{"wheel up"}}, 0},
    };
    for (const Case& c : cases) {
        // The canvas is rebuilt for each case so the accumulator starts at 0.
        canvas = nullptr;
        SetUp();
        log.clear();
        for (int d : c.deltas) canvas->OnMouseWheel(d);
        EXPECT_EQ(log, c.calls);
        EXPECT_EQ(canvas->WheelAccumulator(), c.rest);
    }
}

TEST_F(CanvasContacts, LiveRedrawsComeAtMostEvery30MsForTheLastFinger) {
    canvas->OnTouchPress(100, 100, 1, 1, T::TouchFinger);
    canvas->OnTouchPress(140, 100, 1, 2, T::TouchFinger);
    struct Step {
        uint64_t now;
        int id;
        int viewMode;
        uint64_t lastRedraw;
    };
    // A redraw comes at most once every 30 ms of gNow, only for moves of the last finger pressed
    // (id 2) and only in view mode 0.
    const Step steps[] = {
        {1000, 2, 0, 1000},  // first redraw
        {1029, 2, 0, 1000},  // 29 ms: skipped
        {1030, 2, 0, 1030},  // 30 ms: drawn
        {1100, 1, 0, 1030},  // not the last finger pressed
        {1200, 2, 1, 1030},  // another view mode
        {1200, 2, 0, 1200},
    };
    for (const Step& s : steps) {
        gNow = s.now;
        AM()->SetViewMode(s.viewMode);
        // x changes with the time so each move is a real movement.
        canvas->OnTouchMove(150 + s.now % 7, 100, 1, s.id);
        EXPECT_EQ(canvas->LastGestureRedraw(), s.lastRedraw) << s.now;
    }
    // The view redraw of a gesture leaves the view's own geometry alone.
    EXPECT_EQ(canvas->View()->info->Zoom(), 1.0);
}

TEST_F(CanvasContacts, TheMipmapRedrawDrawsTheCachedDocument) {
    AM()->SetMipmapTest(true);
    for (int mode : {0, 1}) {
        AM()->SetMipmapTestMode(mode);
        canvas->OnTouchPress(100, 100, 1, 1, T::TouchFinger);
        canvas->OnTouchPress(140, 100, 1, 2, T::TouchFinger);
        // The cache's width is the mean of the view's 320 and 240.
        EXPECT_EQ(canvas->GetViewCache()->Width(), (320 + 240) / 2) << mode;
        // Past the 30 ms throttle, so the move below redraws.
        gNow += 100;
        // The fingers close to a quarter of their distance: the cached
        // document shows small round them, the surround colour far away.
        canvas->OnTouchMove(110, 100, 1, 2);
        const CImage32* view = canvas->View()->View();
        EXPECT_NE(view->PixelGet(105, 100).value, 0xFF707070u) << mode;
        EXPECT_EQ(view->PixelGet(319, 239).value, 0xFF707070u) << mode;
        EXPECT_EQ(view->PixelGet(0, 0).value, 0xFF707070u) << mode;
        canvas->OnTouchRelease(110, 100, 1, 2);
        canvas->OnTouchRelease(100, 100, 1, 1);
        canvas->View()->info->SetZoom(1.0);
    }
}

TEST_F(CanvasContacts, RepeatedAndUnknownIdsGoOnAsTheyCome) {
    canvas->OnTouchPress(10, 10, 1, -1, T::TouchMouseLeft);
    // A repeated id adds no contact but is pressed again: two downs logged and a count of 2.
    canvas->OnTouchPress(11, 11, 1, -1, T::TouchMouseLeft);
    EXPECT_EQ(canvas->GetTouchCount(), 1);
    EXPECT_EQ(canvas->MouseDownCount(), 2);
    // An unknown id's release is still logged as an up with button 1 and lowers the count.
    canvas->OnTouchRelease(12, 12, 1, 9);  // no such contact
    canvas->OnTouchRelease(13, 13, 1, -1);
    const std::vector<Call> expected{{"down", 1, 10, 10}, {"down", 1, 11, 11}, {"up", 1, 12, 12}, {"up", 1, 13, 13}};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(canvas->MouseDownCount(), 0);
    // A move with no contact (a hovering mouse) carries the default button.
    log.clear();
    AM()->SetSingleTouchPaint(false);
    // Without single-touch paint the hovering move carries button 0.
    canvas->OnTouchMove(5, 5, 0, -1);
    EXPECT_EQ(log, (std::vector<Call>{{"move", 0, 5, 5}}));
}

TEST_F(CanvasContacts, TheQueriesAnswerFromTheContacts) {
    // With no contacts: no last id and a centre of (0, 0).
    EXPECT_EQ(canvas->LastTouchId(), -1);
    double x = 1, y = 1;
    canvas->GetPinchCenterCurrent(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    canvas->OnTouchPress(10, 20, 1, 4, T::TouchFinger);
    gNow += 25;
    // Milliseconds of gNow since contact 4's press; 0 for an id that is not down.
    EXPECT_EQ(canvas->TouchDif(4), 25u);
    EXPECT_EQ(canvas->TouchDif(5), 0u);
    EXPECT_TRUE(canvas->SingleTouching());
    EXPECT_TRUE(canvas->Fingering());
    canvas->OnTouchPress(30, 40, 1, 6, T::TouchFinger);
    EXPECT_TRUE(canvas->MultiTouching());
    EXPECT_EQ(canvas->LastTouchId(), 6);
    canvas->GetPinchCenterCurrent(&x, &y);
    // The midpoint of (10, 20) and (30, 40).
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 30);
    // Removing contact 4 moves contact 6 into slot 0.
    canvas->TouchRemove(4);
    EXPECT_EQ(canvas->GetTouch(0).id, 6);
    // The 5° below which a lift sets the turn to 0.
    EXPECT_EQ(T::AdjustRotDeg(), 5.0);
}

TEST_F(CanvasContacts, TwoThreadsDrivingOneCanvasKeepItsCounts) {
    AM()->SetSingleTouchPaint(true);
    // Each thread presses, moves and releases 200 times with its own id; the two can overlap into
    // a pinch.
    const auto drive = [this](int id) {
        for (int i = 0; i < 200; ++i) {
            canvas->OnTouchPress(10 + id, 10, 1, id, T::TouchMouseLeft);
            canvas->OnTouchMove(12 + id, 12, 1, id);
            canvas->OnTouchRelease(14 + id, 14, 1, id);
        }
    };
    std::thread a(drive, 1), b(drive, 2);
    a.join();
    b.join();
    EXPECT_EQ(canvas->GetTouchCount(), 0);
    EXPECT_FALSE(canvas->Pinching());
    // Every press and release went on as a pair while alone, or neither did while the other was down.
    int downs = 0, ups = 0;
    // Comma expression: both counters advance on each call.
    for (const Call& c : log) downs += c.what == "down", ups += c.what == "up";
    // Downs not matched by ups must equal the canvas's own count.
    EXPECT_EQ(downs - ups, canvas->MouseDownCount());
}

// --- repaint ---

// The ants timer's call: the selection's outline is drawn over the view
// (whole view marked dirty) unless a stroke is being drawn.
TEST_F(CanvasContacts, TheAntsAreDrawnOverTheViewExceptDuringAStroke) {
    CMangaEngine* doc = canvas->Core();
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(doc->system, nullptr);
    CMangaSystem* system = doc->system;
    // Saved so the end of the test can put them back.
    const bool ants = system->antsEnabled, pen = system->selectPen;
    const int display = system->selectDisplay;
    system->antsEnabled = true;
    system->selectPen = false;
    system->selectDisplay = 1;
    CMangaSelect* sel = doc->ActiveSelect();
    ASSERT_NE(sel, nullptr);
    // No outline yet, so nothing to draw.
    EXPECT_FALSE(canvas->OnAnts());  // no outline yet
    // An outline from a 100×100 region at (2, 2).
    sel->ants.GetRegionRect(&sel->mask, 2, 2, 100, 100);
    recorder->brushing = true;
    // During a stroke nothing is drawn and nothing marked dirty.
    EXPECT_FALSE(canvas->OnAnts());
    EXPECT_EQ(canvas->View()->Dirty().Size(), 0u);
    recorder->brushing = false;
    EXPECT_TRUE(canvas->OnAnts());
    // One dirty entry: the whole view.
    EXPECT_EQ(canvas->View()->Dirty().Size(), 1u);
    system->antsEnabled = ants;
    system->selectPen = pen;
    system->selectDisplay = display;
}

class CanvasRepaint : public CanvasFixture {};

TEST_F(CanvasRepaint, AnEmptyListShowsTheWholeImageAndDirtyRectanglesOnlyThemselves) {
    kvtest::TestWindow window(320, 240);
    CImageViewWin32* image = canvas->View()->View();
    struct Case {
        const char* what;
        std::vector<NRECT> dirty;
        NRECT expected;
    };
    // NRECT is x, y, width, height: the union of (10, 10)–(30, 30) and (50, 40)–(60, 50) is (10,
    // 10, 50, 40). An empty list returns an empty rectangle but copies the whole image.
    const Case cases[] = {
        {"empty", {}, NRECT()},
        {"two rectangles", {NRECT(10, 10, 20, 20), NRECT(50, 40, 10, 10)}, NRECT(10, 10, 50, 40)},
    };
    for (const Case& c : cases) {
        // The window black; the image blue.
        CImage32 black;
        ASSERT_TRUE(black.Resize(320, 240));
        {
            // The window is painted black first so copied areas can be told apart.
            CImageViewWin32 fill(320, 240);
            fill.Fill(TBpp32(0xFF000000u));
            fill.Display(window.wnd, 0, 0);
        }
        {
            // The view image is filled while holding its lock.
            std::lock_guard lock(canvas->View()->ViewImageLock());
            image->Fill(TBpp32(0xFF0000FFu));
        }
        for (const NRECT& r : c.dirty) canvas->View()->Dirty().Push(image, &r);
        const NRECT result = canvas->Win32Repaint(window.wnd);
        EXPECT_EQ(result, c.expected) << c.what;
        // Repainting empties the dirty list.
        EXPECT_EQ(canvas->View()->Dirty().Size(), 0u) << c.what;
        const CImage32 shown = kvtest::WindowPixels(window.wnd, 320, 240);
        if (c.dirty.empty()) {
            EXPECT_EQ(shown.PixelGet(0, 0).value, 0xFF0000FFu) << c.what;
            EXPECT_EQ(shown.PixelGet(319, 239).value, 0xFF0000FFu) << c.what;
        } else {
            EXPECT_EQ(shown.PixelGet(10, 10).value, 0xFF0000FFu) << c.what;
            // (59, 49) is the last pixel of the second rectangle.
            EXPECT_EQ(shown.PixelGet(59, 49).value, 0xFF0000FFu) << c.what;
            // A marker outside the union stays.
            EXPECT_EQ(shown.PixelGet(5, 5).value, 0xFF000000u) << c.what;
            EXPECT_EQ(shown.PixelGet(200, 200).value, 0xFF000000u) << c.what;
        }
    }
}

TEST_F(CanvasRepaint, RepaintingWhileAnotherThreadRedrawsThePinch) {
    kvtest::TestWindow window(320, 240);
    canvas->OnTouchPress(100, 100, 1, 1, T::TouchFinger);
    canvas->OnTouchPress(140, 100, 1, 2, T::TouchFinger);
    std::atomic<bool> done{false};
    std::thread pinch([&] {
        for (int i = 0; i < 20; ++i) {
            // Each step advances gNow by a whole throttle interval, so every move redraws while
            // the main thread repaints.
            gNow += QuokkaCanvas::kGestureRedrawMs;
            canvas->OnTouchMove(150 + i, 100 + i, 1, 2);
        }
        done = true;
    });
    while (!done.load()) canvas->Win32Repaint(window.wnd);
    pinch.join();
    // Whatever the drawing thread recorded after the last repaint is still there to show.
    canvas->Win32Repaint(window.wnd);
    NRECT rest;
    EXPECT_FALSE(canvas->NeedRepaint(&rest));
    // The last redraw happened at the final step's time.
    EXPECT_EQ(canvas->LastGestureRedraw(), gNow);
}

TEST_F(CanvasRepaint, TheSecondFormCountsAndCopiesEveryEntry) {
    kvtest::TestWindow window(320, 240);
    CImageViewWin32* image = canvas->View()->View();
    {
        CImageViewWin32 fill(320, 240);
        fill.Fill(TBpp32(0xFF000000u));
        fill.Display(window.wnd, 0, 0);
        std::lock_guard lock(canvas->View()->ViewImageLock());
        image->Fill(TBpp32(0xFF00FF00u));
    }
    canvas->View()->Dirty().Push(image, 0, 0, 4, 4);
    canvas->View()->Dirty().Push(image, 100, 100, 4, 4);
    unsigned long long count = 0;
    // Returns the union and the number of entries; the unpainted (50, 50) shows each entry is
    // copied on its own, not the union.
    EXPECT_EQ(canvas->Win32Repaint2(window.wnd, &count), NRECT(0, 0, 104, 104));
    EXPECT_EQ(count, 2u);
    const CImage32 shown = kvtest::WindowPixels(window.wnd, 320, 240);
    EXPECT_EQ(shown.PixelGet(1, 1).value, 0xFF00FF00u);
    EXPECT_EQ(shown.PixelGet(101, 101).value, 0xFF00FF00u);
    EXPECT_EQ(shown.PixelGet(50, 50).value, 0xFF000000u);
    NRECT out;
    EXPECT_FALSE(canvas->NeedRepaint(&out));
}

TEST_F(CanvasRepaint, NeedRepaintReportsAndClearsOnlyWhenAsked) {
    CImageViewWin32* image = canvas->View()->View();
    canvas->View()->Dirty().Push(image, 5, 5, 10, 10);
    NRECT out;
    // Reports the union without clearing it.
    EXPECT_TRUE(canvas->NeedRepaint(&out));
    EXPECT_EQ(out, NRECT(5, 5, 10, 10));
    // With true it also clears the list.
    EXPECT_TRUE(canvas->NeedRepaint(&out, true));
    EXPECT_FALSE(canvas->NeedRepaint(&out));
}

TEST_F(CanvasRepaint, OverlayCommandsAreDrawnOnTheWindowSavedAndEmptied) {
    kvtest::TestWindow window(320, 240);
    {
        CImageViewWin32 fill(320, 240);
        fill.Fill(TBpp32(0xFF000000u));
        fill.Display(window.wnd, 0, 0);
    }
    ViewDrawCommandClear();
    {
        std::lock_guard lock(ViewDrawCommandLock());
        CViewDrawCommand& list = ViewDrawCommand();
        list.lines.push_back({10, 20, 60, 20, TBpp32(0xFFFF0000u)});
        // Zero alpha is still drawn opaque.
        list.lines.push_back({100, 10, 100, 50, TBpp32(0x0000FF00u)});  // alpha is not used
        // Ellipse in the box (150, 100)–(191, 141): its left and right ends are at y 120.
        list.ellipses.push_back({150, 100, 191, 141, TBpp32(0xFF0000FFu)});
        list.pixels.push_back({5, 5, TBpp32(0xFFFFFFFFu)});
    }
    const CViewDrawCommand before = ViewDrawCommandCopy();
    // Two lines and an ellipse are drawn; the pixel command is not counted.
    EXPECT_EQ(canvas->Win32DrawViewCommand(window.wnd), 3u);
    EXPECT_TRUE(ViewDrawCommandCopy().Empty());
    const CImage32 shown = kvtest::WindowPixels(window.wnd, 320, 240);
    EXPECT_EQ(shown.PixelGet(30, 20).value, 0xFFFF0000u);
    EXPECT_EQ(shown.PixelGet(30, 21).value, 0xFF000000u);  // one pixel wide
    EXPECT_EQ(shown.PixelGet(100, 30).value, 0xFF00FF00u);
    // The ellipse outline: its left and right ends, not its centre.
    EXPECT_EQ(shown.PixelGet(150, 120).value, 0xFF0000FFu);
    EXPECT_EQ(shown.PixelGet(190, 120).value, 0xFF0000FFu);
    EXPECT_EQ(shown.PixelGet(170, 120).value, 0xFF000000u);
    // Pixel commands are not drawn here.
    EXPECT_EQ(shown.PixelGet(5, 5).value, 0xFF000000u);
    // The saved copy brings them back.
    ViewDrawCommandPop();
    EXPECT_EQ(ViewDrawCommandCopy(), before);
    ViewDrawCommandClear();
    ViewDrawCommandPush();
    // After Clear, Push leaves nothing to draw.
    EXPECT_EQ(canvas->Win32DrawViewCommand(window.wnd), 0u);
}

TEST_F(CanvasRepaint, AnotherViewOfTheDocumentSharesItsSlot) {
    QuokkaData* data = canvas->Data();
    {
        // A second canvas on the same data: count 2, the same core, its own serial; the count
        // drops back to 1 when it goes.
        QuokkaCanvas second(data);
        EXPECT_EQ(AM()->ReferenceCount(data), 2);
        EXPECT_EQ(second.Core(), canvas->Core());
        EXPECT_NE(second.Serial(), canvas->Serial());
    }
    EXPECT_EQ(AM()->ReferenceCount(data), 1);
}

}  // namespace
}  // namespace neet::inputtest
