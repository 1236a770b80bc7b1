/*
 * Exercises CScene3DView through a small harness that owns a test scene, a view over it and the
 * set of keys the view's keyDown callback reports as held. Each test resizes the view and fills
 * the scene with a stage, boxes or cameras. It then drives the view through UpdateView, wheel, key
 * and mouse events. The checks cover the window image, the camera's distance and angles, object
 * positions and rotations, the selection and the changed flag. Wheel and drag steps come from the
 * static tables checked in StepTables, so several expected values are derived from them at
 * distance 600.
 */
#include "engine/scene3d/scene_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

#include "engine/base/numeric.h"
#include "platform/win/keyboard.h"
#include "tests/engine/scene3d/scene_picture.h"

namespace {

using kvtest::kGreen;
using kvtest::kWhite;
using kvtest::ScenePicture;
using neet::BUTTON_LEFT;
using neet::BUTTON_RIGHT;
using neet::CObject3D;
using neet::CScene3DView;
using neet::NRECT;
using neet::TBpp32;

constexpr double kPi = std::numbers::pi;

// A view over a scene, with the modifier keys held by the test.
struct View {
    ScenePicture s;
    // Declared after s, so the scene already exists when the view is built with its address;
    // members are initialised in declaration order.
    CScene3DView view{&s.scene};
    std::set<uint16_t> held;

    explicit View(int w = 400, int h = 300) {
        // The view asks this callback for modifier state, so the test alone decides which keys
        // count as held; the lambda captures this, so a View must stay where it was built.
        view.keyDown = [this](uint16_t vk) { return held.count(vk) > 0; };
        // Sizes the whole window image; the picture inside it is fitted separately, as the first
        // test shows.
        view.OnResize(0, w, h);
    }
    // Replaces the held set rather than adding to it, so an empty list releases every key.
    void Hold(std::initializer_list<int> keys) {
        held.clear();
        for (int k : keys) held.insert(static_cast<uint16_t>(k));
    }
    // One press, a single move straight to the end point, then a release; returns what the move
    // reported, which tests compare with result codes such as kMoveRefused.
    int Drag(neet::TButtonType b, int x0, int y0, int x1, int y1) {
        view.OnMouseDown(0, x0, y0, b);
        const int r = view.OnMouseMove(0, x1, y1);
        view.OnMouseUp(0, x1, y1, b);
        return r;
    }
};

// The picture keeps a 4:3 shape, shrinks to fit and is centred: a 1000 × 600 window leaves (1000 -
// 800) / 2 = 100 checkerboard columns on the left, and an 800 × 800 window leaves 100 rows above.
TEST(CScene3DView, PictureIsFittedAndCentredOnTheCheckerboard) {
    struct Case {
        int w, h;
        NRECT picture;  // size, and its place in the window
    };
    const Case cases[] = {
        {800, 600, {0, 0, 800, 600}},
        {1000, 600, {100, 0, 800, 600}},
        {800, 800, {0, 100, 800, 600}},
        {64, 48, {0, 0, 64, 48}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        View v(c.w, c.h);
        v.s.AddStage();
        v.view.UpdateView(0);
        EXPECT_EQ(v.view.Picture()->Width(), c.picture.w);
        EXPECT_EQ(v.view.Picture()->Height(), c.picture.h);
        EXPECT_EQ(v.view.ShadowImage()->Width(), c.picture.w);
        const neet::CImage32* image = v.view.ViewImage();
        ASSERT_EQ(image->Width(), c.w);
        ASSERT_EQ(image->Height(), c.h);
        const int x = c.picture.x, y = c.picture.y;
        // The two checkerboard shades; any other colour outside the picture fails.
        auto checker = [](TBpp32 p) { return p == TBpp32(0xFFD0D0D0) || p == TBpp32(0xFFE8E8E8); };
        // Only a window wider than the picture shows checkerboard beside it, and only a taller one
        // shows it above.
        if (x > 0) {
            EXPECT_TRUE(checker(image->PixelGet(x - 1, y + 3)));
            EXPECT_TRUE(checker(image->PixelGet(x + c.picture.w, y + 3)));
        }
        if (y > 0) {
            EXPECT_TRUE(checker(image->PixelGet(x + 3, y - 1)));
        }
        // The picture's edge column holds white under half-strength black; two pixels in lies the
        // picture itself, white for this stage scene.
        EXPECT_EQ(image->PixelGet(x, y + 3), kvtest::Blend(kWhite, TBpp32(0xFF000000), 128));  // the frame
        EXPECT_EQ(image->PixelGet(x + 2, y + 2), kWhite);                                      // the picture
    }
}

// With no active object, UpdateView leaves the window image untouched; once a stage exists, every
// pixel is repainted and none of the fill survives.
TEST(CScene3DView, DrawsNothingWithoutAnActiveObject) {
    View v(64, 48);
    v.view.ViewImage()->Fill(kGreen);
    v.view.UpdateView(0);
    EXPECT_EQ(kvtest::Count(*v.view.ViewImage(), kvtest::IsNot(kGreen)), 0);
    v.s.AddStage();
    v.view.UpdateView(0);
    EXPECT_EQ(kvtest::Count(*v.view.ViewImage(), kvtest::Is(kGreen)), 0);
}

// The three tables depend only on the distance's magnitude (-29 reads like 29, -600 like 600);
// 599.5 gives 15, 2, 1 while 600 gives 20, 2, 1, and NaN gets the largest steps.
TEST(CScene3DView, StepTables) {
    struct Case {
        double distance, dist, aim, object;
    };
    const Case cases[] = {
        {0, 1, 0.1, 0.25},  {9.99, 1, 0.1, 0.25}, {10, 2, 0.25, 0.25}, {-29, 2, 0.25, 0.25},
        {99, 5, 0.5, 0.25}, {299, 10, 1, 0.25},   {300, 10, 1, 1},     {450, 15, 1, 1},
        {599.5, 15, 2, 1},  {600, 20, 2, 1},      {-600, 20, 2, 1},    {999, 40, 2, 1},
        {1000, 40, 5, 2},   {2000, 100, 5, 2},    {3000, 100, 5, 5},   {std::nan(""), 100, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        EXPECT_EQ(CScene3DView::correctAimDist(c.distance), c.dist);
        EXPECT_EQ(CScene3DView::correctAimMove(c.distance), c.aim);
        EXPECT_EQ(CScene3DView::correctObjectMove(c.distance), c.object);
    }
}

// Wheel steps follow correctAimDist: 600 steps down by 20 to 580, and 599.5 steps up by 15 to
// 614.5. PRIOR and ADD step down by 1 at small distances, so 5 goes to 4, and six more presses
// carry it past zero to -2.
TEST(CScene3DView, WheelAndPageKeysStepTheDistanceThroughZero) {
    View v(64, 48);
    v.s.AddStage();
    v.s.scene.distance = 600;
    v.view.OnWheelDown(0);
    EXPECT_EQ(v.s.scene.distance, 580);
    EXPECT_TRUE(v.view.changed);
    v.s.scene.distance = 599.5;
    v.view.OnWheelUp(0);
    EXPECT_EQ(v.s.scene.distance, 614.5);

    v.view.changed = false;
    v.s.scene.distance = 5;
    v.view.OnKeyDown(0, win::VK_PRIOR);
    EXPECT_EQ(v.s.scene.distance, 4);
    for (int i = 0; i < 6; ++i) v.view.OnKeyDown(0, win::VK_ADD);
    EXPECT_EQ(v.s.scene.distance, -2);
    // From -2, OEM_MINUS, NEXT and SUBTRACT each add 1 and OEM_PLUS takes 1 away, so the distance
    // ends at 0.
    v.view.OnKeyDown(0, win::VK_OEM_MINUS);
    v.view.OnKeyDown(0, win::VK_NEXT);
    v.view.OnKeyDown(0, win::VK_SUBTRACT);
    v.view.OnKeyDown(0, win::VK_OEM_PLUS);
    EXPECT_EQ(v.s.scene.distance, 0);
    EXPECT_FALSE(v.view.changed);  // keys never set it
}

// UP raises rx and DOWN lowers it, LEFT lowers ry and RIGHT raises it, each to the next multiple
// of 15 degrees strictly past the current angle: 20 goes up to 30, 30 up to 45, -20 down to -30.
// The angle not turned is truncated toward zero, so -7.9 becomes -7; in kDragMove the key leaves
// both angles alone.
TEST(CScene3DView, ArrowKeysTurnToTheNextFifteenDegrees) {
    struct Case {
        int key;
        double rx, ry;          // degrees before
        double wantRx, wantRy;  // after
        int mode = CScene3DView::kDragRotate;
    };
    const Case cases[] = {
        {win::VK_UP, 20, 0, 30, 0},
        {win::VK_UP, 30, 0, 45, 0},
        {win::VK_DOWN, 20, 0, 15, 0},
        {win::VK_LEFT, 0, 7, 0, 0},
        {win::VK_LEFT, 0, 0, 0, -15},
        {win::VK_RIGHT, 0, 7, 0, 15},
        {win::VK_UP, -20, 0, -15, 0},
        {win::VK_DOWN, -20, 0, -30, 0},
        {win::VK_DOWN, -30, 0, -45, 0},
        {win::VK_RIGHT, -7.9, 20.5, -7, 30},  // the other angle is cut to whole degrees
        {win::VK_UP, 20, 0, 20, 0, CScene3DView::kDragMove},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " from " << c.rx << ", " << c.ry);
        View v(64, 48);
        CObject3D* o = v.s.AddBox(100, kGreen);
        o->billboard = true;  // neither this nor the stage stops the keys
        o->rx = neet::Rad(c.rx);
        o->ry = neet::Rad(c.ry);
        v.view.dragMode = c.mode;
        v.view.OnKeyDown(0, static_cast<uint16_t>(c.key));
        EXPECT_NEAR(o->rx, neet::Rad(c.wantRx), 1e-12);
        EXPECT_NEAR(o->ry, neet::Rad(c.wantRy), 1e-12);
        EXPECT_FALSE(v.view.changed);
    }
}

// Each track sets its angle from where the pointer ends, not from how far it moved. The angle is
// the offset from the track's middle divided by 90, times π, clamped to ±π. Track Y ending at 165
// is 45 past 120, giving π/2. Track X reverses the sign, so 325 (45 right of 280) gives -π/2.
// Results: 1 turned, 3 refused, 0 nothing turned.
TEST(CScene3DView, RotationTracks) {
    // Window 400 × 300: track X (190, 10, 180, 20), Y (370, 30, 20, 180),
    // Z (10, 270, 180, 20); the middle of each is angle 0.
    struct Case {
        const char* name;
        bool billboard, stage;
        neet::TButtonType button;
        int x0, y0, x1, y1;
        int result;
        double rx, ry, rz;  // after, radians
    };
    const double q = kPi / 2;
    const Case cases[] = {
        {"track X turns ry the other way", false, false, BUTTON_LEFT, 300, 20, 325, 20, 1, 0.3, -q, 0.3},
        {"track X clamps at half a turn", false, false, BUTTON_LEFT, 300, 20, 399, 20, 1, 0.3, -kPi, 0.3},
        {"track Y turns rx", false, false, BUTTON_LEFT, 380, 100, 380, 165, 1, q, 0.3, 0.3},
        {"track Z turns rz", false, false, BUTTON_LEFT, 100, 280, 55, 280, 1, 0.3, 0.3, -q},
        {"billboard: track X refused", true, false, BUTTON_LEFT, 300, 20, 325, 20, 3, 0.3, 0.3, 0.3},
        {"billboard: track Y still turns", true, false, BUTTON_LEFT, 380, 100, 380, 165, 1, q, 0.3, 0.3},
        {"stage: refused", false, true, BUTTON_LEFT, 380, 100, 380, 165, 3, 0.3, 0.3, 0.3},
        {"right click resets, locked or not", true, false, BUTTON_RIGHT, 380, 100, 380, 100, 0, 0, 0.3, 0.3},
        {"right click on X resets ry", false, false, BUTTON_RIGHT, 300, 20, 300, 20, 0, 0.3, 0, 0.3},
        {"outside the tracks", false, false, BUTTON_LEFT, 200, 150, 220, 150, 0, 0.3, 0.3, 0.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View v;
        CObject3D* o = c.stage ? v.s.AddStage() : v.s.AddBox(100, kGreen);
        o->billboard = c.billboard;
        o->rx = o->ry = o->rz = 0.3;
        v.view.dragMode = CScene3DView::kDragRotate;
        EXPECT_EQ(v.Drag(c.button, c.x0, c.y0, c.x1, c.y1), c.result);
        EXPECT_NEAR(o->rx, c.rx, 1e-12);
        EXPECT_NEAR(o->ry, c.ry, 1e-12);
        EXPECT_NEAR(o->rz, c.rz, 1e-12);
        // changed is set only by an actual turn, never by a refusal or a right-click reset.
        EXPECT_EQ(v.view.changed, c.result == 1);
        // Every track flag is cleared again after the release.
        EXPECT_FALSE(v.view.trackX || v.view.trackY || v.view.trackZ);
    }
}

// (385, 45) lies on track Y and (195, 25) on track X. Outside rotate mode the blue background
// shows there; in rotate mode both are white. A billboard's track X is instead white blended with
// black at 64.
TEST(CScene3DView, TracksAreShownInRotateModeAndXGreyedForABillboard) {
    neet::CImage32 background(400, 300);
    background.Fill(kvtest::kBlue);
    for (bool billboard : {false, true}) {
        SCOPED_TRACE(billboard ? "billboard" : "plain");
        View v;
        v.view.background = &background;
        v.s.AddBox(100, kGreen)->billboard = billboard;
        v.view.UpdateView(0);
        const auto* image = v.view.ViewImage();
        EXPECT_EQ(image->PixelGet(385, 45), kvtest::kBlue);  // no tracks outside rotate mode
        v.view.dragMode = CScene3DView::kDragRotate;
        v.view.UpdateView(0);
        EXPECT_EQ(image->PixelGet(385, 45), kWhite);
        EXPECT_EQ(image->PixelGet(195, 25), billboard ? kvtest::Blend(kWhite, TBpp32(0xFF000000), 64) : kWhite);
    }
}

// Result 2 reports an object move and 0 a camera action or no action; Ctrl alone overrides camera
// mode and moves the object.
TEST(CScene3DView, DragsWithModifierKeys) {
    // dx = 10, dy = 20 at distance 600: the camera turns 0.01 per pixel, the
    // zoom steps 10, objects move 1 per pixel, the aim 2.
    struct Case {
        const char* name;
        std::initializer_list<int> keys;
        int mode;
        bool cameraMode;
        neet::TButtonType button;
        int result;
        double camRx, camRy, distance, aimX;
        double px, py, pz;
    };
    // The scene camera starts at -30 degrees of rx. A camera turn subtracts dy × 0.01 = 0.2 from
    // rx and dx × 0.01 = 0.1 from ry; a pan moves aim.x by -dx × 2 = -20.
    const double rx0 = -neet::Rad(30);
    const Case cases[] = {
        {"Alt turns the camera", {win::VK_MENU}, 1, false, BUTTON_LEFT, 0, rx0 - 0.2, -0.1, 600, 0, 0, 0, 0},
        {"Space turns the camera", {win::VK_SPACE}, 0, false, BUTTON_LEFT, 0, rx0 - 0.2, -0.1, 600, 0, 0, 0, 0},
        {"camera mode turns the camera", {}, 1, true, BUTTON_LEFT, 0, rx0 - 0.2, -0.1, 600, 0, 0, 0, 0},
        {"Alt and right pans the aim", {win::VK_MENU}, 0, false, BUTTON_RIGHT, 0, rx0, 0, 600, -20, 0, 0, 0},
        {"Alt and Ctrl zoom", {win::VK_MENU, win::VK_CONTROL}, 1, false, BUTTON_LEFT, 0, rx0, 0, 590, 0, 0, 0, 0},
        {"Space and Ctrl zoom", {win::VK_SPACE, win::VK_CONTROL}, 0, false, BUTTON_LEFT, 0, rx0, 0, 590, 0, 0, 0, 0},
        {"Ctrl alone moves in move mode", {win::VK_CONTROL}, 1, false, BUTTON_LEFT, 2, rx0, 0, 600, 0, 10, 0, -20},
        {"Ctrl in camera mode moves too", {win::VK_CONTROL}, 1, true, BUTTON_LEFT, 2, rx0, 0, 600, 0, 10, 0, -20},
        {"right button lifts", {}, 1, false, BUTTON_RIGHT, 2, rx0, 0, 600, 0, 0, -20, 0},
        {"select mode moves nothing", {}, 0, false, BUTTON_LEFT, 0, rx0, 0, 600, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View v;
        CObject3D* o = v.s.AddBox(100, kGreen);
        v.Hold(c.keys);
        v.view.dragMode = c.mode;
        v.view.cameraMode = c.cameraMode;
        EXPECT_EQ(v.Drag(c.button, 100, 100, 110, 120), c.result);
        EXPECT_NEAR(v.s.scene.rx, c.camRx, 1e-12);
        EXPECT_NEAR(v.s.scene.ry, c.camRy, 1e-12);
        EXPECT_EQ(v.s.scene.distance, c.distance);
        EXPECT_NEAR(v.s.scene.aim.x, c.aimX, 1e-12);
        EXPECT_NEAR(o->px, c.px, 1e-12);
        EXPECT_NEAR(o->py, c.py, 1e-12);
        EXPECT_NEAR(o->pz, c.pz, 1e-12);
        // changed follows any effect of the drag: an object move, a camera turn, a zoom or a pan.
        const bool moved = c.result != 0 || c.camRx != rx0 || c.distance != 600 || c.aimX != 0;
        EXPECT_EQ(v.view.changed, moved);
    }
}

// Dragging the stage is refused outright and leaves changed false; an object holding a camera
// reports kMoveNone and its px + pz stays 0.
TEST(CScene3DView, TheStageAndCamerasDoNotMove) {
    View v;
    CObject3D* stage = v.s.AddStage();
    v.view.dragMode = CScene3DView::kDragMove;
    EXPECT_EQ(v.Drag(BUTTON_LEFT, 100, 100, 130, 140), CScene3DView::kMoveRefused);
    EXPECT_EQ(stage->px + stage->pz, 0);
    EXPECT_FALSE(v.view.changed);

    CObject3D* camera = v.s.Add();
    neet::CCamera3D c;
    camera->SetCamera(&c);
    EXPECT_EQ(v.Drag(BUTTON_LEFT, 100, 100, 130, 140), CScene3DView::kMoveNone);
    EXPECT_EQ(camera->px + camera->pz, 0);
}

TEST(CScene3DView, PressInSelectModePicksAnObject) {
    // A window the size of the picture: window and picture pixels agree.
    View v(64, 48);
    // Setting pictureSize and resizing again makes the picture fill the window, so the press
    // points below are picture points as well.
    v.view.pictureSize = NRECT(0, 0, 64, 48);
    v.view.OnResize(0, 64, 48);
    v.s.AddStage();
    v.s.AddBox(100, kGreen);
    v.s.list.SelectOnly(0);
    // Aims the camera at (0, 50, 0) from distance 300 so that the box covers the window centre
    // (32, 24).
    v.s.Look({0, 50, 0}, 0, 0, 300);
    // A press in select mode picks the object under the pointer and selects only it, dropping the
    // stage's selection.
    v.view.OnMouseDown(0, 32, 24, BUTTON_LEFT);
    EXPECT_EQ(v.s.list.Current(), 1);
    EXPECT_TRUE(v.s.list.Selected(1));
    EXPECT_FALSE(v.s.list.Selected(0));
    v.view.OnMouseUp(0, 32, 24, BUTTON_LEFT);

    v.view.OnMouseDown(0, 2, 2, BUTTON_LEFT);  // background: the stage
    EXPECT_EQ(v.s.list.Current(), 0);
    v.view.OnMouseUp(0, 2, 2, BUTTON_LEFT);

    // With Alt held, the press starts a camera drag, so the selection stays on the stage.
    v.Hold({win::VK_MENU});
    v.view.OnMouseDown(0, 32, 24, BUTTON_LEFT);  // a camera drag picks nothing
    EXPECT_EQ(v.s.list.Current(), 0);
}

}  // namespace
