/*
 * Tests the overlay buttons drawn over the view: how an image sets a button's rectangle, and how a
 * list finds the button under a point and runs its callbacks. It also checks how the list blends
 * visible buttons onto an image, and that both view update paths draw the buttons. Buttons are
 * owned by the list through unique_ptr. The tests set their fields directly or through
 * SetImageWithRect.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/document/engine.h"
#include "engine/document/system_settings.h"
#include "engine/view/overlay_button.h"
#include "engine/view/view.h"
#include "tests/engine/document/compositor_test_support.h"

namespace neet {
namespace {

// Makes a w × h image filled with one colour, used as button art and as a destination.
CImage32 Picture(int w, int h, TBpp32 color) {
    CImage32 image;
    image.Resize(w, h);
    image.Fill(color);
    return image;
}

// The rectangle's top left is the centre minus half the size, by integer division. A 5 × 4 image
// at (10, 10) gives (8, 8). A 7 × 9 image at (-3, 2) gives (-3 - 3, 2 - 4) = (-6, -2).
TEST(CMangaViewOverlayButton, SetImageWithRectCentresByIntegerHalves) {
    struct Case {
        int w, h, cx, cy;
        NRECT rect;
    };
    for (const Case c :
         {Case{5, 4, 10, 10, {8, 8, 5, 4}}, Case{1, 1, 0, 0, {0, 0, 1, 1}}, Case{7, 9, -3, 2, {-6, -2, 7, 9}}}) {
        CMangaViewOverlayButton b;
        b.SetImageWithRect(c.cx, c.cy, Picture(c.w, c.h, TBpp32(0xFF00FF00u)));
        EXPECT_EQ(b.rect, c.rect) << c.w << "x" << c.h;
        EXPECT_EQ(b.image.Width(), c.w);
        EXPECT_EQ(b.image.PixelGet(0, 0).value, 0xFF00FF00u);
    }
}

// The hidden button covers every tested point but is never returned. (15, 15) lies just past the
// 10 × 10 box at (5, 5), so the right and bottom edges are outside.
TEST(CMangaViewOverlayButton, InsideFindsTheFirstVisibleButtonAndCallbacksFollowTheirOrder) {
    CMangaViewOverlayButtonList list;
    std::string calls;
    int data = 7;
    const auto add = [&](NRECT r, bool visible) {
        list.buttons.push_back(std::make_unique<CMangaViewOverlayButton>());
        CMangaViewOverlayButton& b = *list.buttons.back();
        b.rect = r;
        b.visible = visible;
        return &b;
    };
    CMangaViewOverlayButton* hidden = add({0, 0, 20, 20}, false);
    hidden->callback = [&](void*) { calls += "hidden "; };
    CMangaViewOverlayButton* both = add({5, 5, 10, 10}, true);
    both->buttonCallback = [&](CMangaViewOverlayButton* b) { calls += b == both ? "button " : "wrong "; };
    both->callback = [&](void*) { calls += "plain-too "; };
    CMangaViewOverlayButton* plain = add({30, 0, 10, 10}, true);
    plain->userData = &data;
    plain->callback = [&](void* p) { calls += "plain" + std::to_string(*static_cast<int*>(p)) + " "; };
    CMangaViewOverlayButton* none = add({50, 0, 10, 10}, true);

    struct Case {
        int x, y;
        CMangaViewOverlayButton* found;
    };
    for (const Case c : {Case{1, 1, nullptr}, Case{5, 5, both}, Case{14, 14, both}, Case{15, 15, nullptr},
                         Case{35, 5, plain}, Case{55, 5, none}}) {
        EXPECT_EQ(list.Inside(c.x, c.y), c.found) << c.x << "," << c.y;
    }
    // The expected string shows buttonCallback taking precedence over callback, userData reaching
    // the plain callback as 7, and a button without callbacks adding nothing.
    for (CMangaViewOverlayButton* b : {both, plain, none}) b->DoCallback();
    EXPECT_EQ(calls, "button plain7 ");
    EXPECT_TRUE(both->HasCallback());
    EXPECT_TRUE(plain->HasCallback());
    EXPECT_FALSE(none->HasCallback());
}

// The destination alpha 0x80 must survive the blend. The 4 × 4 red button centred at (10, 10)
// covers 8 to 11 on each axis, so (13, 9) is outside it.
TEST(CMangaViewOverlayButton, DrawBlendsVisibleButtonsKeepingTheDestinationAlpha) {
    CMangaViewOverlayButtonList list;
    for (const bool visible : {true, false}) {
        list.buttons.push_back(std::make_unique<CMangaViewOverlayButton>());
        CMangaViewOverlayButton& b = *list.buttons.back();
        b.SetImageWithRect(visible ? 10 : 30, 10, Picture(4, 4, TBpp32(0xFFFF0000u)));
        b.visible = visible;
    }
    CImage32 dest = Picture(40, 20, TBpp32(0x800000FFu));
    list.Draw(&dest);
    EXPECT_EQ(dest.PixelGet(9, 9).value, 0x80FF0000u);    // the normal blend keeps the alpha
    EXPECT_EQ(dest.PixelGet(13, 9).value, 0x800000FFu);   // beside it
    EXPECT_EQ(dest.PixelGet(30, 10).value, 0x800000FFu);  // hidden
}

// Both pipelines end with the buttons on the view image.
TEST(CMangaViewOverlayButton, EveryUpdateDrawsTheButtonsLast) {
    // Both settings of viewFlag3 are tried, once for each pipeline. The button colour is checked
    // after a full update and after a partial one.
    for (const bool tileCache : {false, true}) {
        kvtest::CompositeDoc d(300, 260);
        d.system.viewFlag3 = tileCache;
        CMangaView view(&d.doc);
        view.ResizeView(120, 90);
        view.overlayButtons.buttons.push_back(std::make_unique<CMangaViewOverlayButton>());
        CMangaViewOverlayButton& b = *view.overlayButtons.buttons.back();
        b.SetImageWithRect(60, 45, Picture(6, 6, TBpp32(0xFF123456u)));
        b.visible = true;
        view.UpdateView(0);
        // Only the colour is compared; the alpha byte is masked off.
        EXPECT_EQ(view.View()->PixelGet(60, 45).value & 0xFFFFFFu, 0x123456u) << tileCache;
        view.UpdateViewPart(0, 140, 120, 10, 10);
        EXPECT_EQ(view.View()->PixelGet(60, 45).value & 0xFFFFFFu, 0x123456u) << tileCache;
    }
}

}  // namespace
}  // namespace neet
