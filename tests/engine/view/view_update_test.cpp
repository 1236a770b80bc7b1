/*
 * Checks how a view draws its document into the window image: markers land where the geometry maps
 * them, a part redraw matches a whole redraw, the margin image serves small pans, a busy document
 * keeps the last image, smoothing is picked per state, large parts become whole redraws, and parts
 * can be pushed from another thread. Page builds a composite document with a white background and
 * one 32-bit layer. Tests paint into the layer, call OnUpdate so the change is known, and then
 * call UpdateView or UpdateViewPart before inspecting View(), shown or the dirty list. Given a
 * window handle of 0, the drawn regions go onto the dirty list instead of to a window.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <numbers>
#include <string>
#include <thread>

#include "engine/document/engine.h"
#include "engine/document/system_settings.h"
#include "engine/image/fill.h"
#include "engine/view/view.h"
#include "platform/win/dib.h"
#include "tests/engine/document/compositor_test_support.h"
#include "tests/support/test_window.h"
#include "tests/support/image_test_support.h"

namespace neet {
namespace {

using kvtest::CompositeDoc;

constexpr double kPi = std::numbers::pi;
constexpr TBpp32 kRed{0xFFFF0000u};

// A snapshot, since View() is the view's own image and the next update overwrites it.
CImage32 Copy(const CImage32& image) {
    CImage32 out;
    out.Copy(&image);
    return out;
}

// Fills a rectangle with one colour and fails the test if the fill reports failure.
void FillRect(Tile32& image, int x, int y, int w, int h, TBpp32 color) {
    CFillInfo<TBpp32> fill;
    fill.color = color;
    ASSERT_TRUE(image.Fill(&fill, x, y, w, h));
}

using kvtest::TestWindow;
using kvtest::WindowPixels;

// A white page with one 32-bit layer in a 200 × 150 window.
struct Page : CompositeDoc {
    CMangaLayer* layer;
    CMangaView view{&doc};

    // With the checkerboard off and a white background, empty page pixels have a known colour,
    // which the marker and pan checks rely on.
    explicit Page(int w = 320, int h = 256) : CompositeDoc(w, h) {
        doc.checkerBG = false;
        doc.bgColor = TBpp32(0xFFFFFFFFu);
        layer = Add(LayerType32Bpp, 1);
        view.ResizeView(200, 150);
    }
    // OnUpdate over the same rectangle marks the painted area as changed so the next update
    // redraws it.
    void Paint(int x, int y, int w, int h, int seed) {
        kvtest::Paint(layer->image32, x, y, w, h, seed);
        layer->OnUpdate(x, y, w, h);
    }
};

// 8 × 8 red squares at whole multiples of 8 show at ImageToClient of their
// centres for every zoom, rotation and mirror.
TEST(CMangaViewUpdate, MarkersLandWhereTheGeometrySays) {
    // Markers start on multiples of 8, so m + 4 is each square's centre.
    const NPOS markers[] = {{152, 120}, {200, 160}, {96, 64}, {240, 96}};
    for (const double zoom : {0.25, 0.3325, 0.5, 0.665, 1.0, 1.5, 3.0, 8.0}) {
        for (const double rot : {0.0, kPi / 6, kPi / 2, kPi}) {
            for (const double mirror : {1.0, -1.0}) {
                Page p;
                for (const NPOS m : markers) FillRect(p.layer->image32, m.x, m.y, 8, 8, kRed);
                p.layer->OnUpdate();
                p.view.info->zoom = zoom;
                p.view.info->SetRot(rot);
                p.view.info->scaleX = mirror;
                // Document (160, 130) goes to the middle of the 200 × 150 window, so at every zoom
                // some markers stay in view.
                p.view.SetViewAt(160, 130, 100, 75);
                p.view.UpdateView(0);
                const CImage32& v = *p.view.View();
                // Red is looked for in the 3 × 3 window pixels around the mapped point. This
                // allows for smoothing and sub-pixel placement. With kRed's layout, c >> 16 is the
                // red channel and c >> 8 the green.
                const auto redNear = [&](double cx, double cy) {
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) {
                            const int x = static_cast<int>(std::floor(cx)) + dx,
                                      y = static_cast<int>(std::floor(cy)) + dy;
                            if (x < 0 || y < 0 || x >= v.Width() || y >= v.Height()) continue;
                            const uint32_t c = v.PixelGet(x, y).value;
                            if ((c >> 16 & 0xFF) > 200 && (c >> 8 & 0xFF) < 100) return true;
                        }
                    return false;
                };
                const std::string what = std::to_string(zoom) + " " + std::to_string(rot) + " " +
                                         std::to_string(mirror);
                int seen = 0;
                for (const NPOS m : markers) {
                    double cx = 0, cy = 0;
                    p.view.ImageToClient(m.x + 4, m.y + 4, &cx, &cy);
                    // Centres within 2 pixels of the window's edge, or outside it, are skipped; at
                    // zoom 8 most markers fall off the window.
                    if (cx < 2 || cy < 2 || cx > 197 || cy > 147) continue;
                    ++seen;
                    EXPECT_TRUE(redNear(cx, cy)) << what << " marker " << m.x << "," << m.y;
                    // Twenty document pixels beside it the page is white.
                    p.view.ImageToClient(m.x + 4, m.y - 20, &cx, &cy);
                    if (cx >= 2 && cy >= 2 && cx <= 197 && cy <= 147) {
                        EXPECT_FALSE(redNear(cx, cy)) << what;
                    }
                }
                // Each zoom, rotation and mirror must show at least one marker.
                EXPECT_GT(seen, 0) << what;
            }
        }
    }
}

// After a change inside R, redrawing R alone gives the image a whole redraw gives.
TEST(CMangaViewUpdate, APartUpdateEqualsTheWholeRedraw) {
    // Across a tile edge, a canvas edge, off the mip grids, and a corner.
    const NRECT parts[] = {{120, 125, 20, 10}, {305, 240, 15, 16}, {61, 33, 7, 9}, {0, 0, 5, 3}};
    for (const double zoom : {0.25, 0.3325, 0.5, 0.665, 1.0, 1.5, 2.0, 3.0, 8.0}) {
        for (const double rot : {0.0, kPi / 6, kPi / 2, kPi}) {
            for (const double mirror : {1.0, -1.0}) {
                Page p;
                p.Paint(0, 0, 320, 256, 1);
                p.view.info->zoom = zoom;
                p.view.info->SetRot(rot);
                p.view.info->scaleX = mirror;
                int seed = 2;
                for (const NRECT& r : parts) {
                    // The part in the window at every zoom: the canvas
                    // centred where it fits (a whole redraw leaves out the
                    // last mip row and column when only the canvas's far
                    // edges show), else the part off the window's centre.
                    if (320 * zoom <= 200 && 256 * zoom <= 150)
                        p.view.SetViewCenter();
                    else
                        p.view.SetViewAt(r.x + r.w * 0.5, r.y + r.h * 0.5, 90, 70);
                    // The view first holds the old picture, so the part update has something stale
                    // to overwrite.
                    p.view.UpdateView(0);
                    p.Paint(r.x, r.y, r.w, r.h, seed++);
                    // The part goes both onto the dirty record and into UpdateViewPart, as after a
                    // stroke.
                    p.view.AddDirty(r);
                    p.view.UpdateViewPart(0, r);
                    const CImage32 part = Copy(*p.view.View());
                    // A whole redraw of the same document state, which must match pixel for pixel.
                    p.view.UpdateView(0);
                    EXPECT_TRUE(kvtest::SamePixels(part, *p.view.View()))
                        << zoom << " " << rot << " " << mirror << " part " << r.x << "," << r.y;
                    // Without a window, every update appends to the dirty list, so it is emptied
                    // before the next part.
                    p.view.Dirty().Clear();
                }
            }
        }
    }
}

TEST(CMangaViewUpdate, TheMarginImageServesSmallPans) {
    Page p;
    p.system.viewFlag1 = true;  // the margin view
    p.view.ResizeView(200, 150);
    // The margin image is 512 pixels wider than the window.
    ASSERT_EQ(p.view.ViewMargin()->Width(), 200 + 512);
    p.Paint(0, 0, 320, 256, 1);
    p.view.info->SetView(-150, 0);  // the canvas shown through three pans right
    // A hand start followed by a drag update readies the margin image for the pans below.
    p.view.UpdateView(0, kViewStateHandStart);
    p.view.UpdateView(0, kViewStateHandDrag);
    const CImage32 before = Copy(*p.view.View());

    // A change the margin image does not know of stays unseen while it serves.
    FillRect(p.layer->image32, 0, 0, 320, 256, kRed);
    p.layer->OnUpdate();
    p.view.AddDirty();
    p.view.info->AddView(100, 0);
    p.view.UpdateView(0, kViewStateHandDrag);
    const CImage32 panned = Copy(*p.view.View());
    // A 100-pixel pan moves the old picture right by 100: panned column x + 100 equals before
    // column x.
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(panned.PixelGet(x + 100, y).value, before.PixelGet(x, y).value)
                << "a pure blit " << x << "," << y;

    // 300 pixels: the margin image is drawn again; the view keeps its image.
    p.view.info->AddView(200, 0);
    p.view.UpdateView(0, kViewStateHandDrag);
    EXPECT_TRUE(kvtest::SamePixels(*p.view.View(), panned));
    p.view.UpdateView(0, kViewStateHandDrag);
    EXPECT_EQ(p.view.View()->PixelGet(100, 75).value, kRed.value) << "the next small pan shows it";

    // After ResetMargin the next moving update draws the margin image again.
    FillRect(p.layer->image32, 0, 0, 320, 256, TBpp32(0xFF0000FFu));
    p.layer->OnUpdate();
    p.view.ResetMargin();
    p.view.UpdateView(0, kViewStateHandDrag);
    // The first drag update after ResetMargin still shows red; the blue appears only on the update
    // after it.
    EXPECT_EQ(p.view.View()->PixelGet(100, 75).value, kRed.value);
    p.view.UpdateView(0, kViewStateHandDrag);
    EXPECT_EQ(p.view.View()->PixelGet(100, 75).value, 0xFF0000FFu);
}

TEST(CMangaViewUpdate, ABusyDocumentShowsTheLastImage) {
    Page p;
    p.view.UpdateView(0);
    const CImage32 before = Copy(*p.view.View());
    // While busy, UpdateView keeps the old image and queues the whole window to be shown again.
    p.doc.busy = true;
    FillRect(p.layer->image32, 0, 0, 320, 256, kRed);
    p.layer->OnUpdate();
    // Emptied first, so the single region checked below comes from this update alone.
    p.view.Dirty().Clear();
    p.view.UpdateView(0);
    EXPECT_TRUE(kvtest::SamePixels(*p.view.View(), before));
    ASSERT_EQ(p.view.Dirty().Size(), 1u);
    EXPECT_EQ(p.view.Dirty().GetRegion(0).rect, NRECT(0, 0, 200, 150)) << "shown again";
    p.doc.busy = false;
    p.view.UpdateView(0);
    EXPECT_EQ(p.view.View()->PixelGet(100, 75).value, kRed.value);
}

TEST(CMangaViewUpdate, WithPresentOffNothingIsShownOrPushed) {
    Page p;
    p.view.UpdateView(0);
    p.Paint(0, 0, 320, 256, 3);
    p.view.Dirty().Clear();
    // In this state nothing is pushed to the dirty list, yet the view and its cache both hold the
    // new drawing, so a later default update changes nothing.
    p.view.UpdateView(0, kViewStateBeforeCurveOp);
    EXPECT_EQ(p.view.Dirty().Size(), 0u);
    EXPECT_TRUE(kvtest::SamePixels(*p.view.ViewCache(), *p.view.View())) << "the view cache follows";
    const CImage32 after = Copy(*p.view.View());
    p.view.UpdateView(0);
    EXPECT_TRUE(kvtest::SamePixels(after, *p.view.View()));
}

TEST(CMangaViewUpdate, SmoothingOfTheFinalTransfer) {
    struct Case {
        double mz, deg;
        CUpdateViewState state;
        bool aa;
    };
    // Arguments are the draw-scale remainder mz, the rotation in radians, and the update state. At
    // mz 1, rotations of 0°, 90° and 180.05° are not smoothed, while 30° and 180.2° are. Hand
    // drags smooth only a scaled image without rotation, and the rotating and MoveNA states never
    // smooth.
    const Case cases[] = {
        {1, 90, kViewStateDefault, false},   {1, 30, kViewStateDefault, true},      {1, 30, kViewStateHandDrag, false},
        {0.75, 0, kViewStateHandDrag, true}, {0.75, 0, kViewStateRoting, false},    {1, 0, kViewStateDefault, false},
        {0.75, 0, kViewStateMoveNA, false},  {1, 180.05, kViewStateDefault, false}, {1, 180.2, kViewStateDefault, true},
    };
    Page p;
    for (const Case& c : cases) EXPECT_EQ(p.view.IsAA(c.mz, c.deg * kPi / 180, c.state), c.aa) << c.mz << " " << c.deg;
}

// The shown image says what was drawn: the whole visible part or the part.
TEST(CMangaViewUpdate, LargePartsAreWholeRedrawsAndSmallOnesFollowTheMipGrid) {
    struct Case {
        double zoom;
        NRECT part;
        int shownW, shownH;
    };
    // The 3000 × 2000 page is redrawn whole at zoom 1, so shown is the 202 × 152 visible area. At
    // zoom 0.25 (mip scale 0.25) the same part is 750 × 500 mip pixels and is drawn as a part. At
    // 0.3 (mip scale 0.5) the grown 12 × 12 part is 6 × 6 mip pixels.
    const Case cases[] = {
        {1.0, {0, 0, 3000, 2000}, 202, 152},   // 3000 × 2000 mip pixels: whole
        {0.25, {0, 0, 3000, 2000}, 750, 500},  // 750 × 500 mip pixels: a part
        {1.0, {10, 20, 100, 80}, 100, 80},
        {0.3, {101, 51, 10, 10}, 6, 6},  // grown to (100, 50, 12, 12)
    };
    for (const Case& c : cases) {
        Page p(3000, 2000);
        p.view.info->zoom = c.zoom;
        // A whole update first, so UpdateViewPart works on a drawn view.
        p.view.UpdateView(0);
        p.view.UpdateViewPart(0, c.part);
        EXPECT_EQ(p.view.shown.Width(), c.shownW) << c.zoom;
        EXPECT_EQ(p.view.shown.Height(), c.shownH) << c.zoom;
    }
}

TEST(CMangaViewUpdate, AWindowShowsTheViewAndWithoutOneTheDirtyListGetsIt) {
    Page p;
    p.Paint(0, 0, 320, 256, 4);
    TestWindow w(200, 150);
    // With a real window the image goes straight to it and nothing is queued.
    p.view.UpdateView(w.wnd);
    EXPECT_TRUE(kvtest::SamePixels(WindowPixels(w.wnd, 200, 150), *p.view.View()));
    EXPECT_EQ(p.view.Dirty().Size(), 0u);

    p.view.UpdateView(0);
    ASSERT_EQ(p.view.Dirty().Size(), 1u);
    EXPECT_EQ(p.view.Dirty().GetRegion(0).rect, NRECT(0, 0, 200, 150));
    // Each region keeps a pointer to the image it came from, which the drain in the threaded test
    // displays.
    EXPECT_EQ(p.view.Dirty().GetRegion(0).view, p.view.View());
    p.view.Dirty().Clear();
    const NRECT r(150, 120, 10, 10);
    p.view.UpdateViewPart(0, r);
    ASSERT_EQ(p.view.Dirty().Size(), 1u);
    // What was redrawn, one pixel wider for the smoothing's neighbours.
    EXPECT_EQ(p.view.Dirty().GetRegion(0).rect, p.view.ImageToViewRect(149, 119, 12, 12, false, 1.0));
}

TEST(CMangaViewUpdate, TwoViewsOfOneDocumentAgree) {
    Page p;
    p.Paint(0, 0, 320, 256, 5);
    CMangaView second(&p.doc);
    second.ResizeView(200, 150);
    for (CMangaView* v : {&p.view, &second}) {
        // The same zoom and rotation on both views, chosen off the steps and off the axes.
        v->info->zoom = 0.665;
        v->info->SetRot(0.3);
        v->UpdateView(0);
    }
    EXPECT_TRUE(kvtest::SamePixels(*p.view.View(), *second.View()));
}

// A document window's input thread pushes parts while the user-interface
// thread drains the dirty list into the window, as its repaint does.
TEST(CMangaViewUpdate, PartsPushedFromAnotherThreadReachTheWindow) {
    Page p;
    TestWindow w(200, 150);
    p.view.UpdateView(w.wnd);
    std::atomic<bool> done{false};
    // Runs with the view's image lock held. It shows each queued region in the window and then
    // empties the list, as a repaint would.
    const auto drain = [&] {
        const std::lock_guard<std::mutex> lock(p.view.ViewImageLock());
        CImageViewDirty& dirty = p.view.Dirty();
        for (std::size_t i = 0; i < dirty.Size(); ++i) {
            const CImageViewDirty::Region r = dirty.GetRegion(i);
            r.view->Display(w.wnd, &r.rect);
        }
        dirty.Clear();
    };
    std::thread input([&] {
        for (int i = 0; i < 40; ++i) {
            // Part origins cycle inside the page: i = 25 gives (175, 85), and x ≤ 299 plus 16 or y
            // ≤ 239 plus 12 stays inside 320 × 256.
            const int x = i * 7 % 300, y = i * 13 % 240;
            p.Paint(x, y, 16, 12, 10 + i);
            p.view.AddDirtyAfterStroke(x, y, 16, 12);
            p.view.UpdateViewPart(0, x, y, 16, 12);
        }
        done = true;
    });
    // Drains while the input thread runs; the last drain after join picks up parts pushed just
    // before done was set.
    while (!done) {
        drain();
        std::this_thread::yield();
    }
    input.join();
    drain();
    // The whole redraw only goes to the dirty list, so the window still holds what the parts drew,
    // and the two must be equal.
    p.view.UpdateView(0);  // the parts add up to the whole redraw
    EXPECT_TRUE(kvtest::SamePixels(WindowPixels(w.wnd, 200, 150), *p.view.View()));
}

}  // namespace
}  // namespace neet
