// The key mode from held keys, the key handlers' side effects, and the view
// navigation of the dispatcher: wheel, rotation steps, drag zoom, navigator
// and the hand-scroll cache.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/base/numeric.h"
#include "engine/view/navigator.h"
#include "engine/view/view_event.h"
#include "platform/win/testing.h"
#include "tests/engine/input/mouse_gesture_support.h"

namespace neet::inputtest {
namespace {

// Keys pressed through Down are also pressed on the test keyboard and remembered in held_.
// TearDown releases whatever a test left down, so no key stays pressed into the next test.
class KeyTest : public GestureTest {
public:
    void TearDown() override {
        for (int vk : held_) win::testing::KeyUp(vk);
        held_.clear();
        GestureTest::TearDown();
    }
    // A key pressed on the keyboard and handed to the canvas.
    uint32_t Down(uint16_t vk) {
        // Only a press the keyboard accepted is remembered, so Lift and TearDown never release a
        // key that was not pressed.
        if (win::testing::KeyDown(vk)) held_.push_back(vk);
        return e->OnKeyDown(0, vk);
    }
    uint32_t Up(uint16_t vk) {
        Lift(vk);
        return e->OnKeyUp(0, vk);
    }
    // Released on the keyboard only: another window got the release.
    void Lift(uint16_t vk) {
        // Only the first matching entry is released and erased. A key pressed twice still has a
        // second entry until it is lifted again.
        for (size_t i = 0; i < held_.size(); ++i)
            if (held_[i] == vk) {
                win::testing::KeyUp(vk);
                held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
    }
    // The view's rotation in degrees, for comparisons with EXPECT_NEAR.
    double RotDeg() const { return Deg(view->info->Rot()); }

private:
    std::vector<int> held_;
};

TEST_F(KeyTest, HeldKeysGiveTheKeyMode) {
    // A positive code presses, a negative one releases.
    struct Case {
        const char* what;
        std::vector<int> keys;
        bool stamp;
        bool inside;
        int32_t mode;
        uint32_t lastWord;
    };
    // The mode numbers are read off the case names: 1 pans, 2 turns, 6 and 7 zoom in and out, 3
    // sizes the pen, 8 and 9 pick colour or stamp source, 10 draws straight, 11 picks the layer.
    // The shift case gives 10 only with the cursor inside.
    const Case cases[] = {
        {"space pans", {kKeySpace}, false, true, 1, 0},
        {"space and ctrl zoom in", {kKeySpace, kKeyCtrl}, false, true, 6, 0},
        {"adding alt zooms out", {kKeySpace, kKeyCtrl, kKeyAlt}, false, true, 7, 0},
        {"dropping ctrl turns", {kKeySpace, kKeyCtrl, kKeyAlt, -kKeyCtrl}, false, true, 2, 0},
        {"space and shift turn", {kKeySpace, kKeyShift}, false, true, 2, 0},
        {"alt picks a colour", {kKeyAlt}, false, true, 8, 0},
        {"alt with the stamp picks its source", {kKeyAlt}, true, true, 9, 0},
        {"shift inside draws straight", {kKeyShift}, false, true, 10, 0},
        {"shift outside is nothing", {kKeyShift}, false, false, 0, 0},
        {"ctrl and alt size the pen", {kKeyCtrl, kKeyAlt}, false, true, 3, 0},
        {"a picks the layer", {kKeyA}, false, true, 11, 0},
        {"z is the eraser, no mode", {kKeyZ}, false, true, 0, 0},
        {"a repeated press changes nothing", {kKeySpace, kKeySpace}, false, true, 1, 0},
        {"releasing all ends the mode", {kKeySpace, -kKeySpace}, false, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.stamp)
            MangaTool()->SetBrushStamp();
        else
            MangaTool()->SetBrushPen();
        view->SetCursorInside(c.inside);
        // Every case has at least one key, so word is always overwritten. The 0xDEAD seed makes
        // sure the check reads a value the handlers actually returned.
        uint32_t word = 0xDEAD;
        // A positive code goes to Down and a negative one to Up with its sign dropped. word keeps
        // only the last return.
        for (int k : c.keys) word = k > 0 ? Down(static_cast<uint16_t>(k)) : Up(static_cast<uint16_t>(-k));
        EXPECT_EQ(e->keyMode, c.mode);
        EXPECT_EQ(word, c.lastWord);
        EXPECT_EQ(m->keyPan, c.mode == 1);
        EXPECT_EQ(m->keyRotate, c.mode == 2);
        // Everything up again; the history forgets the rest.
        for (int k : {kKeySpace, kKeyCtrl, kKeyAlt, kKeyShift, kKeyA, kKeyZ}) Lift(static_cast<uint16_t>(k));
        e->ClearKeyState(0);
        EXPECT_EQ(e->keyMode, 0);
        EXPECT_FALSE(m->keyPan);
        EXPECT_FALSE(m->keyRotate);
    }
}

TEST_F(KeyTest, TheZoomKeysAnchorTheDragZoomAtThePointer) {
    // The pointer sits at fractional coordinates and the anchor comes out as 123 and 45, so the
    // drag-zoom anchor keeps only the whole part.
    m->SetCurrentCoord(123.75, 45.5);
    Down(kKeySpace);
    Down(kKeyCtrl);
    EXPECT_EQ(m->dragZoomX, 123);
    EXPECT_EQ(m->dragZoomY, 45);
}

TEST_F(KeyTest, AQuickTapOfTheNonConversionKeyPutsTheRotationBack) {
    struct Case {
        uint64_t held;
        uint32_t word;
        double deg;
    };
    // Holds of 150 and 199 ticks count as a tap: the rotation goes back to 0 and the release
    // returns 0x10. Holds of 200 and 250 ticks keep the 30 degrees and return 0, so the cut lies
    // between 199 and 200.
    const Case cases[] = {{150, 0x10, 0.0}, {199, 0x10, 0.0}, {200, 0, 30.0}, {250, 0, 30.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        // Each case starts from a 30-degree view, so a restore shows as a change to 0.
        view->event->OnSetRot(0, Rad(30), true);
        e->OnKeyDown(0, kKeyNonConvert);
        EXPECT_EQ(e->keyMode, 2) << "holding it turns the view";
        // The ticks added between the press and the release are the hold time the handler
        // measures.
        gNow += c.held;
        EXPECT_EQ(e->OnKeyUp(0, kKeyNonConvert), c.word);
        EXPECT_NEAR(RotDeg(), c.deg, 1e-9);
        EXPECT_EQ(e->keyMode, 0);
    }
}

TEST_F(KeyTest, EscapeWhileSettingGuidesRestoresTheCurve) {
    CMangaAlign* a = AM()->Align();
    a->SetBrush(AlignBrushCurve);
    // Escape drops the third curve point by going back to this backup, empties the polygon and
    // returns 0x40 while guides are being set.
    a->curveBackup = {{1, 2}, {3, 4}};
    a->curve = {{1, 2}, {3, 4}, {50, 60}};
    e->polygon = {{5, 5}, {6, 6}};
    a->setting = true;
    EXPECT_EQ(Down(kKeyEscape), 0x40u);
    EXPECT_FALSE(a->setting);
    EXPECT_EQ(a->curve, a->curveBackup);
    EXPECT_TRUE(e->polygon.empty());
    Up(kKeyEscape);
    // Outside the setting Escape only empties the points.
    e->polygon = {{5, 5}};
    EXPECT_EQ(Down(kKeyEscape), 0u);
    EXPECT_TRUE(e->polygon.empty());
    // The align object is shared, so the curves are emptied for later tests.
    a->curve.clear();
    a->curveBackup.clear();
}

TEST_F(KeyTest, AReleaseLostToAnotherWindowClearsTheMode) {
    Down(kKeySpace);
    ASSERT_EQ(e->keyMode, 1);
    // After this the keyboard has Space up but the key history still holds it. The next press of Z
    // must notice the mismatch and drop mode 1.
    Lift(kKeySpace);  // the canvas never hears of it
    Down(kKeyZ);
    EXPECT_EQ(e->keyMode, 0) << "Space and Z are two keys";
    Up(kKeyZ);
    EXPECT_EQ(e->keyMode, 0);
    EXPECT_TRUE(e->NoKeydown());
    // Were it still there, Space again would be refused as a repeat.
    Down(kKeySpace);
    EXPECT_EQ(e->keyMode, 1);
}

TEST_F(KeyTest, CtrlsReleaseDropsTheKeptEdge) {
    // edgeKept is cleared only when Ctrl itself is released. The release of Z in between leaves it
    // set.
    MangaTool()->edgeKept = true;
    Down(kKeyCtrl);
    EXPECT_TRUE(MangaTool()->edgeKept);
    Up(kKeyCtrl);
    EXPECT_FALSE(MangaTool()->edgeKept);
    // Another key's release while Ctrl stays down keeps it.
    MangaTool()->edgeKept = true;
    Down(kKeyCtrl);
    Down(kKeyZ);
    Up(kKeyZ);
    EXPECT_TRUE(MangaTool()->edgeKept);
    Up(kKeyCtrl);
    EXPECT_FALSE(MangaTool()->edgeKept);
}

TEST_F(KeyTest, SpaceBuildsTheHandCacheAndItsReleaseEndsIt) {
    Down(kKeySpace);
    EXPECT_TRUE(e->handCacheValid);
    Up(kKeySpace);
    EXPECT_FALSE(e->handCacheValid);
}

// A press that starts a hand drag builds the cache at once, so the first
// move already scrolls the cached view; a pen press builds none.
TEST_F(KeyTest, APressThatStartsAHandDragBuildsTheHandCache) {
    struct Case {
        const char* what;
        // A member-function pointer picks the tool each case selects before the press.
        void (CMangaTool::*tool)();
        bool built;
    };
    const Case cases[] = {
        {"view move", &CMangaTool::SetViewMove, true},
        {"view rotate", &CMangaTool::SetViewRot, true},
        {"pen", &CMangaTool::SetBrushPen, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        (MangaTool()->*c.tool)();
        ASSERT_FALSE(e->handCacheValid);
        // The handler is called directly, not through Press, so the cache is checked right after
        // the press and before any move.
        e->OnMouseDown(0, 1, 100, 100, 1.0);
        EXPECT_EQ(e->handCacheValid, c.built);
        Release(100, 100);
        EXPECT_FALSE(e->handCacheValid) << "the release ends it";
    }
}

TEST_F(KeyTest, AReleaseWithNoKeyHeldClearsTheKeyState) {
    // This press reaches only the key history and not the keyboard. A mouse release then finds no
    // key held and clears the mode.
    e->OnKeyDown(0, kKeySpace);  // the history only: the keyboard has it up
    ASSERT_EQ(e->keyMode, 1);
    MangaTool()->SetViewMove();
    Press(100, 100);
    Release(100, 100);
    EXPECT_EQ(e->keyMode, 0);
    EXPECT_TRUE(e->NoKeydown());
}

// --- navigation ---

TEST_F(KeyTest, RotationStepsGoToTheNextMultiple) {
    struct Case {
        double from;
        bool left;
        bool mirrored;
        double to;
    };
    // Steps are 15 degrees. Right goes to the next multiple above, left to the one below, and a
    // start exactly on a multiple moves a whole step (0 left gives 345). 350 right wraps to 0.
    // Mirroring swaps the direction: 0 left mirrored gives 15.
    const Case cases[] = {
        {0, false, false, 15}, {10, false, false, 15}, {10, true, false, 0}, {0, true, false, 345},
        {7.5, true, false, 0}, {0, true, true, 15},    {10, false, true, 0}, {350, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << (c.left ? " left" : " right") << (c.mirrored ? " mirrored" : ""));
        // OnReverse toggles the mirror, so it is called only when the state differs, which lets
        // the cases come in any order.
        if (view->info->UseMirror() != c.mirrored) view->event->OnReverse(0);
        view->event->OnSetRot(0, Rad(c.from), true);
        EXPECT_EQ(e->OnViewRotate(0, c.left, 15), 0x10u);
        EXPECT_NEAR(RotDeg(), c.to, 1e-9);
    }
}

TEST_F(KeyTest, TheWheelZoomsAboutThePointerAndAlwaysAsksForTheResize) {
    // The image point under (40, 30) before the zoom must stay within one pixel of (40, 30)
    // afterwards.
    const CVector2<double> under = Img(40, 30);
    // 0x200014 comes back from every zoom call, including one that is already at its limit.
    EXPECT_EQ(e->OnWheelDown(0, 40, 30), 0x200014u);
    EXPECT_GT(view->info->Zoom(), 1.0);
    const CVector2<double> now = Win(under.x, under.y);
    EXPECT_NEAR(now.x, 40, 1.0);
    EXPECT_NEAR(now.y, 30, 1.0);
    EXPECT_EQ(e->OnWheelUp(0, 40, 30), 0x200014u);
    EXPECT_DOUBLE_EQ(view->info->Zoom(), 1.0);
    // At the top step the zoom stays and the word still comes.
    e->OnSetZoom(0, 1e9);
    const double top = view->info->Zoom();
    EXPECT_EQ(e->OnWheelDown(0), 0x200014u);
    EXPECT_EQ(view->info->Zoom(), top);
    EXPECT_EQ(e->OnMulZoom(0, 0.5), 0x200014u);
    EXPECT_DOUBLE_EQ(view->info->Zoom(), top / 2);
}

TEST_F(KeyTest, DragZoomScalesByTheDelta) {
    view->info->SetZoom(1.0);
    // A delta of -125 gives exactly 2x and keeps image point (128, 128) at window point (160,
    // 120). +125 from 2x goes down to the smallest zoom.
    e->OnDragZoom(0, 128, 128, 160, 120, -125);
    EXPECT_DOUBLE_EQ(view->info->Zoom(), 2.0);
    const CVector2<double> kept = Win(128, 128);
    EXPECT_NEAR(kept.x, 160, 1e-6);
    EXPECT_NEAR(kept.y, 120, 1e-6);
    e->OnDragZoom(0, 128, 128, 160, 120, 125);
    // A copy of the view info told to zoom 0 gives the clamped minimum without touching the real
    // view.
    CMangaViewInfo smallest(*view->info);
    smallest.SetZoom(0.0);
    EXPECT_DOUBLE_EQ(view->info->Zoom(), smallest.Zoom());
}

// dragZoomType 1 and mode 6 are set directly. A 15-pixel move does nothing. At 16 pixels the zoom
// grows by 1 + 16/125 and the anchor moves to 116. From there one more pixel does nothing, but two
// pixels back up zoom out.
TEST_F(KeyTest, TheContinuousDragZoomNeeds16PixelsThen2) {
    AM()->System()->dragZoomType = 1;
    e->keyMode = 6;
    Press(160, 100);
    const double z0 = view->info->Zoom();
    // The mask isolates the zoom word from the other bits of the move's result.
    EXPECT_EQ(Move(160, 115) & 0x200014u, 0u);
    EXPECT_EQ(view->info->Zoom(), z0);
    EXPECT_EQ(Move(160, 116) & 0x200014u, 0x200014u);
    EXPECT_DOUBLE_EQ(view->info->Zoom(), z0 * (1 + 16.0 / 125));
    EXPECT_EQ(m->dragZoomY, 116);
    EXPECT_EQ(Move(160, 117) & 0x200014u, 0u);
    EXPECT_EQ(Move(160, 114) & 0x200014u, 0x200014u) << "back up zooms out";
    EXPECT_LT(view->info->Zoom(), z0 * (1 + 16.0 / 125));
}

TEST_F(KeyTest, TheHandCacheRendersOnce) {
    e->CreateHandCache(0);
    ASSERT_TRUE(e->handCacheValid);
    CImageViewWin32* margin = view->ViewMargin();
    ASSERT_NE(margin, nullptr);
    ASSERT_GT(margin->Width(), 0);
    // A marker pixel in the margin survives a second CreateHandCache while the cache is valid.
    // After EndHandUpdate the next build renders again and overwrites it.
    margin->PixelSet(0, 0, TBpp32(0xFF123456u));
    e->CreateHandCache(0);
    EXPECT_EQ(view->ViewMargin()->PixelGet(0, 0), TBpp32(0xFF123456u)) << "rendered again";
    e->EndHandUpdate(0);
    EXPECT_FALSE(e->handCacheValid);
    e->CreateHandCache(0);
    EXPECT_NE(view->ViewMargin()->PixelGet(0, 0), TBpp32(0xFF123456u));
}

TEST_F(KeyTest, TheNavigatorCentresAndZoomsTheView) {
    // The dispatcher is driven through its navigator interface. A move centres the view on the
    // image point, a release ends the hand cache, and a zoom of -100 gives 2x centred on (100,
    // 90).
    INaviEvents* navi = e;
    navi->OnNaviMouseMove(0, 50, 70);
    double cx = 0, cy = 0;
    view->GetViewCenter(&cx, &cy);
    EXPECT_NEAR(cx, 50, 1.0);
    EXPECT_NEAR(cy, 70, 1.0);
    e->handCacheValid = true;
    navi->OnNaviMouseUp(0);
    EXPECT_FALSE(e->handCacheValid);
    navi->OnNaviZoom(0, 100, 90, -100);
    EXPECT_DOUBLE_EQ(view->info->Zoom(), 2.0);
    view->GetViewCenter(&cx, &cy);
    EXPECT_NEAR(cx, 100, 1.0);
    EXPECT_NEAR(cy, 90, 1.0);
}

}  // namespace
}  // namespace neet::inputtest
