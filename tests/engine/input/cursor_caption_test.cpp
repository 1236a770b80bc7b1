// The cursor choice and the status captions over one canvas: each case sets
// up the tool, keys and layers, points at an image point and reads the value
// or text.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "engine/base/message.h"
#include "engine/document/select.h"
#include "engine/document/vector_object.h"
#include "engine/input/caption.h"
#include "engine/input/cursor.h"
#include "engine/view/floating/view_floating.h"
#include "engine/view/overlay_button.h"
#include "engine/view/overlays/view_aux.h"
#include "tests/engine/input/mouse_gesture_support.h"

namespace neet::inputtest {
namespace {

// Writes one pixel of a tiled image as it stands (no blending).
template <class Tile, class Pixel>
void Put(Tile& image, int x, int y, Pixel v) {
    // The tile covering the pixel is allocated first so PixelAddress has storage to write into;
    // the value is stored directly, so a half-transparent colour stays as given.
    image.TileAllocPosRect(x, y, 1, 1);
    Pixel flat{};
    *image.PixelAddress(x, y, &flat) = v;
}

// Extends GestureTest with helpers that hold keys, paint the active layer, mark a selection box
// and add vector objects. Cases that need a clean start call TearDown then SetUp by hand, so both
// must leave the shared settings they touch in a known state.
class CursorCaptionTest : public GestureTest {
public:
    // Locale 1, bucket protection on and fill aspect/centre off give every case the same captions
    // and bucket cursor; cases that change these rely on the next SetUp putting them back.
    void SetUp() override {
        GestureTest::SetUp();
        SetSLocale(1);
        AM()->Control()->bucketProtect = true;
        AM()->Control()->fillAspect = AM()->Control()->fillCenter = false;
    }
    // The event lock is cleared here because a case that sets it would otherwise turn every later
    // cursor into kCursorBusy.
    void TearDown() override {
        SetEventLocked(false);
        SetSLocale(1);
        AM()->Control()->bucketProtect = true;
        GestureTest::TearDown();
    }
    // The pointer over an image point, no button down.
    void PointAt(double x, double y) {
        // Image coordinates go through Win to window coordinates; SetCurrentCoord moves the
        // pointer without pressing a button.
        const CVector2<double> w = Win(x, y);
        m->SetCurrentCoord(w.x, w.y);
    }
    // All keys are released first, so an empty list means no key held.
    void Keys(std::initializer_list<uint16_t> held) {
        e->keys.Clear();
        for (uint16_t k : held) e->keys.OnKeyDown(k);
    }
    CMangaLayer* Active() { return core->ActiveLayer(); }
    // Bounds are inclusive on both axes: (40, 40)-(60, 60) writes 21 × 21 pixels, covering the
    // pointer at (50, 50).
    void Paint(int x0, int y0, int x1, int y1, TBpp32 c) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) Put(Active()->image32, x, y, c);
    }
    // The mask is cleared before rows x0..x1 are filled with 255, so only this box is selected and
    // earlier boxes are dropped.
    void SelectBox(int x0, int y0, int x1, int y1) {
        CMangaSelect* s = core->ActiveSelect();
        s->mask.Clear();
        for (int y = y0; y <= y1; ++y) s->mask.DrawXLine(x0, x1, y, TBpp8(255), 255);
    }
    // A new vector layer is added and becomes the active one, which later cases rely on through
    // Active(); the object is added empty and only its type is set.
    CMangaVector* AddVectorObject(int type) {
        int index = 0;
        CMangaLayer* l = core->AddLayerVector(&index, false);
        int k = 0;
        CMangaVector* v = l->objects.add(&k);
        v->prop.type = type;
        return v;
    }
};

// The event lock is set as well, and each of the five tools still yields the arrow on a canvas
// with no active layer.
TEST_F(CursorCaptionTest, WithoutAnActiveLayerEveryToolShowsTheArrow) {
    QuokkaCanvas empty;
    SetEventLocked(true);
    // The unary plus turns each captureless lambda into a plain function pointer so the
    // initializer list has a single element type.
    for (auto set :
         {+[] { MangaTool()->SetBrushPen(); }, +[] { MangaTool()->SetFillBucket(); }, +[] { MangaTool()->SetMove(); },
          +[] { MangaTool()->SetSelectRect(); }, +[] { MangaTool()->SetViewZoomIn(); }}) {
        set();
        EXPECT_EQ(empty.Event()->Cursor(), kCursorArrow);
    }
}

TEST_F(CursorCaptionTest, CursorByToolLayerKeysAndPointer) {
    struct Case {
        const char* what;
        std::function<void(CursorCaptionTest&)> setup;
        TToolCursor expected;
    };
    using T = CursorCaptionTest;
    // Each case starts from the fixture state with the pen on a raster layer and the pointer at
    // image point (50, 50), then applies only its own setup.
    const Case cases[] = {
        {"pen on a raster layer", [](T&) {}, kCursorBrush},
        {"pen over a vector layer", [](T& t) { t.AddVectorObject(VectorLine); }, kCursorNotAllowed},
        {"pen outside the selection", [](T& t) { t.SelectBox(100, 100, 120, 120); }, kCursorBrushDisabled},
        {"pen over a transparent pixel of a protected layer", [](T& t) { t.Active()->SetProtectAlpha(true); },
         kCursorBrushDisabled},
        {"pen over a painted pixel of a protected layer",
         [](T& t) {
             t.Active()->SetProtectAlpha(true);
             t.Paint(40, 40, 60, 60, TBpp32(0xFF000000u));
         },
         kCursorBrush},
        {"eraser tool", [](T&) { MangaTool()->SetBrushEraser(); }, kCursorEraser},
        {"pen with the right button held",
         [](T& t) {
             // Holding button 2 with the pen turns the cursor into the eraser.
             t.m->buttonDown = true;
             t.m->button = 2;
         },
         kCursorEraser},
        {"a snap kind chosen", [](T&) { AM()->Align()->SetBrush(AlignBrushParallel); }, kCursorBrushRuler},
        {"key mode 10", [](T& t) { t.e->keyMode = 10; }, kCursorBrushStraight},
        {"Z held", [](T& t) { t.Keys({kKeyZ}); }, kCursorBrushStraight},
        {"Alt held with the pen", [](T& t) { t.Keys({kKeyAlt}); }, kCursorSpoit},
        {"Alt held with the stamp",
         [](T& t) {
             MangaTool()->SetBrushStamp();
             t.Keys({kKeyAlt});
         },
         kCursorStampGet},
        {"A held", [](T& t) { t.Keys({kKeyA}); }, kCursorLayerActive},
        {"bucket over black line art",
         [](T& t) {
             MangaTool()->SetFillBucket();
             t.Paint(40, 40, 60, 60, TBpp32(0xFF000000u));
         },
         kCursorNotAllowed},
        {"bucket over black line art with Ctrl",
         [](T& t) {
             MangaTool()->SetFillBucket();
             t.Paint(40, 40, 60, 60, TBpp32(0xFF000000u));
             t.Keys({kKeyCtrl});
         },
         kCursorBucket},
        {"bucket over black line art, protection off",
         [](T& t) {
             MangaTool()->SetFillBucket();
             t.Paint(40, 40, 60, 60, TBpp32(0xFF000000u));
             AM()->Control()->bucketProtect = false;
         },
         kCursorBucket},
        {"rectangle fill", [](T&) { MangaTool()->SetFillRect(); }, kCursorCross},
        {"rectangle selection", [](T&) { MangaTool()->SetSelectRect(); }, kCursorSelect},
        {"rectangle selection with Ctrl",
         [](T& t) {
             MangaTool()->SetSelectRect();
             t.Keys({kKeyCtrl});
         },
         kCursorSelectMinus},
        {"rectangle selection with Shift",
         [](T& t) {
             MangaTool()->SetSelectRect();
             t.Keys({kKeyShift});
         },
         kCursorSelectPlus},
        {"rectangle selection over a selected pixel",
         [](T& t) {
             MangaTool()->SetSelectRect();
             t.SelectBox(40, 40, 60, 60);
         },
         kCursorSelectMove},
        {"lasso with Shift",
         [](T& t) {
             MangaTool()->SetSelectLasso();
             t.Keys({kKeyShift});
         },
         kCursorSelectRopePlus},
        {"move tool",
         [](T& t) {
             MangaTool()->SetMove();
             t.Paint(40, 40, 60, 60, TBpp32(0xFF000000u));
         },
         kCursorMove},
        {"move tool on a linked layer",
         [](T& t) {
             MangaTool()->SetMove();
             t.Paint(40, 40, 60, 60, TBpp32(0xFF000000u));
             // Setting group to 0 puts the layer in a link group, which changes the plain move
             // cursor to the linked one.
             t.Active()->group = 0;
         },
         kCursorMoveLink},
        {"move tool over a selection",
         [](T& t) {
             MangaTool()->SetMove();
             t.Paint(40, 40, 60, 60, TBpp32(0xFF000000u));
             t.SelectBox(40, 40, 60, 60);
         },
         kCursorMoveSelect},
        {"move tool over a selection with Ctrl",
         [](T& t) {
             MangaTool()->SetMove();
             t.Paint(40, 40, 60, 60, TBpp32(0xFF000000u));
             t.SelectBox(40, 40, 60, 60);
             t.Keys({kKeyCtrl});
         },
         kCursorMoveSelectCopy},
        {"move tool on a locked layer",
         [](T& t) {
             MangaTool()->SetMove();
             t.Active()->SetLocked(true);
         },
         kCursorNotAllowed},
        {"gradient on a vector layer",
         [](T& t) {
             MangaTool()->SetGrad();
             t.AddVectorObject(VectorLine);
         },
         kCursorNotAllowed},
        {"gradient", [](T&) { MangaTool()->SetGrad(); }, kCursorGradation},
        {"text tool", [](T&) { MangaTool()->SetText(); }, kCursorText},
        {"view eyedropper", [](T&) { MangaTool()->SetViewSpoit(); }, kCursorSpoit},
        {"view eyedropper off the canvas",
         [](T& t) {
             MangaTool()->SetViewSpoit();
             // The point (-5, 50) lies left of the image, where the view eyedropper is refused.
             t.PointAt(-5, 50);
         },
         kCursorNotAllowed},
        {"zoom out tool", [](T&) { MangaTool()->SetViewZoomOut(); }, kCursorZoomOut},
        {"Space and Ctrl: zoom in",
         [](T& t) {
             t.Keys({kKeySpace, kKeyCtrl});
         },
         kCursorZoomIn},
        {"Space, Ctrl and Alt: zoom out",
         [](T& t) {
             t.Keys({kKeySpace, kKeyCtrl, kKeyAlt});
         },
         kCursorZoomOut},
        {"Space and Shift: turn",
         [](T& t) {
             t.Keys({kKeySpace, kKeyShift});
         },
         kCursorHandRot},
        {"Space: pan", [](T& t) { t.Keys({kKeySpace}); }, kCursorHandMove},
        {"an overlay button under the pointer",
         [](T& t) {
             // A visible button covering the whole 320 × 240 area takes precedence over the Space
             // pan cursor set below.
             auto b = std::make_unique<CMangaViewOverlayButton>();
             b->rect = NRECT(0, 0, 320, 240);
             b->visible = true;
             t.view->overlayButtons.buttons.push_back(std::move(b));
             t.Keys({kKeySpace});
         },
         kCursorArrow},
        {"RightSpoit with the right button",
         [](T& t) {
             // With rightSpoit on, the right button gives the eyedropper instead of the eraser
             // shown in the earlier right-button case.
             AM()->System()->rightSpoit = true;
             t.m->buttonDown = true;
             t.m->button = 2;
         },
         kCursorSpoit},
        {"the event lock over a chosen cursor",
         [](T& t) {
             // The lock outranks a cursor chosen by keys: Space alone would give kCursorHandMove.
             SetEventLocked(true);
             t.Keys({kKeySpace});
         },
         kCursorBusy},
        {"split tool on a frame object",
         [](T& t) {
             MangaTool()->SetDiv();
             // Object type 5 under the split tool gives the divide cursor; the last case shows the
             // same tool refused on a plain raster layer.
             t.AddVectorObject(5);
         },
         kCursorDivide},
        {"curve snap away from the curve", [](T&) { AM()->Align()->SetBrush(AlignBrushCurve); }, kCursorBrushDisabled},
        {"curve snap near the curve",
         [](T& t) {
             AM()->Align()->SetBrush(AlignBrushCurve);
             // One curve point 60 window pixels right of the pointer counts as near; with no curve
             // point the previous case reads disabled.
             t.view->aux->curveScreen = {t.Win(50, 50) + CVector2<double>(60, 0)};
         },
         kCursorBrushRuler},
        {"curve panel's rotate button",
         [](T& t) {
             AM()->Align()->SetBrush(AlignBrushCurve);
             // The pointer lies inside both the panel box and icon rect 3, which gives the rotate
             // cursor.
             t.view->aux->toolBox = NRECT(0, 0, 320, 240);
             t.view->aux->iconRect[3] = NRECT(0, 0, 320, 240);
         },
         kCursorRot},
        {"curve panel right of the mirror button",
         [](T& t) {
             AM()->Align()->SetBrush(AlignBrushCurve);
             t.view->aux->toolBox = NRECT(0, 0, 320, 240);
             // Here the pointer is inside the panel but outside the small icon rect 2, which gives
             // the move cursor.
             t.view->aux->iconRect[2] = NRECT(0, 0, 10, 10);
         },
         kCursorMove},
        {"curve's stretch button outside the panel",
         [](T& t) {
             AM()->Align()->SetBrush(AlignBrushCurve);
             // A handle rect under the pointer with no panel box set gives the arrow.
             t.view->aux->handleRect[1] = NRECT(0, 0, 320, 240);
         },
         kCursorArrow},
        {"split tool on a raster layer without frames", [](T&) { MangaTool()->SetDiv(); }, kCursorNotAllowed},
    };
    // Teardown and setup run again before each case so keys, tool, lock and settings from the
    // previous case do not carry over.
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        PointAt(50, 50);
        c.setup(*this);
        EXPECT_EQ(e->Cursor(), c.expected) << c.what;
    }
}

TEST_F(CursorCaptionTest, TheFloatingTransformsHitResult) {
    struct Case {
        const char* what;
        int32_t kind;
        int32_t hit;
        int32_t anchor;
        bool lock;
        TToolCursor expected;
    };
    // In the table hit 0 is a handle, 1 inside, 2 outside and -1 nothing. Anchor 7 and 1 pick the
    // horizontal and vertical edge cursors only for KindRotZoom; a free transform keeps the corner
    // cursor. The move/rotate lock refuses a mesh both inside and outside.
    const Case cases[] = {
        {"corner handle", CMangaViewFloating::KindRotZoom, 0, 0, false, kCursorPathMove},
        {"left edge handle", CMangaViewFloating::KindRotZoom, 0, 7, false, kCursorPathLR},
        {"top edge handle", CMangaViewFloating::KindRotZoom, 0, 1, false, kCursorPathUD},
        {"edge handle of a free transform", CMangaViewFloating::KindFree, 0, 7, false, kCursorPathMove},
        {"inside", CMangaViewFloating::KindRotZoom, 1, -1, false, kCursorMove},
        {"outside", CMangaViewFloating::KindRotZoom, 2, -1, false, kCursorRot},
        {"nothing", CMangaViewFloating::KindRotZoom, -1, -1, false, kCursorNotAllowed},
        {"locked mesh inside", CMangaViewFloating::KindMesh, 1, -1, true, kCursorNotAllowed},
        {"locked mesh outside", CMangaViewFloating::KindMesh, 2, -1, true, kCursorNotAllowed},
        {"unlocked mesh inside", CMangaViewFloating::KindMesh, 1, -1, false, kCursorMove},
    };
    PointAt(50, 50);
    for (const Case& c : cases) {
        // Transform mode stays on for every case and only kind, lock and hit state change, so each
        // row is read against the same pointer.
        view->floating->transformMode = true;
        view->floating->kind = c.kind;
        view->floating->lockMoveRotate = c.lock;
        e->transform.hitResult = c.hit;
        e->transform.anchorIndex = c.anchor;
        EXPECT_EQ(e->Cursor(), c.expected) << c.what;
    }
    // Transform mode and the lock are switched off after the loop.
    view->floating->transformMode = false;
    view->floating->lockMoveRotate = false;
}

TEST_F(CursorCaptionTest, ThePathToolByAnchorFlagsAndMode) {
    struct Case {
        const char* what;
        int type;
        int mode;  // 0 vertex, 1 add, 2 delete, 3 pick
        bool insert, vertex, object, edge;
        std::initializer_list<uint16_t> keys;
        TToolCursor expected;
    };
    // Type codes follow the case names: 9 stroke, 1 rectangle, 10 line, 2 polygon, 7 image. An
    // edge hit outranks delete mode, pick mode accepts a line vertex but not a polygon vertex, and
    // Ctrl with Alt over a stroke vertex picks the width cursor.
    const Case cases[] = {
        {"nothing hit", 9, 0, false, false, false, false, {}, kCursorPath},
        {"nothing hit with Shift", 9, 0, false, false, false, false, {kKeyShift}, kCursorPathPlus},
        {"nothing hit with Ctrl", 9, 0, false, false, false, false, {kKeyCtrl}, kCursorPathMinus},
        {"insert point in add mode", 9, 1, true, false, false, false, {}, kCursorPathPlus2},
        {"insert point in vertex mode", 9, 0, true, false, false, false, {}, kCursorPath},
        {"insert point on a rectangle", 1, 1, true, false, false, false, {}, kCursorNotAllowed},
        {"vertex in vertex mode", 9, 0, false, true, false, false, {}, kCursorPathMove2},
        {"vertex in delete mode", 9, 2, false, true, false, false, {}, kCursorPathMinus2},
        {"vertex on an edge in delete mode", 9, 2, true, true, false, true, {}, kCursorPath},
        {"vertex of a line in pick mode", 10, 3, false, true, false, false, {}, kCursorPathMove2},
        {"vertex of a polygon in pick mode", 2, 3, false, true, false, false, {}, kCursorNotAllowed},
        {"vertex with Ctrl and Alt on a stroke",
         9,
         0,
         false,
         true,
         false,
         false,
         {kKeyCtrl, kKeyAlt},
         kCursorPathWidth},
        {"vertex of an image", 7, 0, false, true, false, false, {}, kCursorNotAllowed},
        {"object hit", 9, 0, false, false, true, false, {}, kCursorMove},
    };
    AddVectorObject(9);
    MangaTool()->SetPath();
    CMangaLayer* l = Active();
    for (const Case& c : cases) {
        // The one object added above has its type changed in place, so every case edits the same
        // object.
        l->objects.Item(0)->prop.type = c.type;
        MangaTool()->SetMode(c.mode);
        e->anchor.insertHit = c.insert;
        e->anchor.vertexHit = c.vertex;
        e->anchor.objectHit = c.object;
        e->anchor.edgeHit = c.edge;
        Keys(c.keys);
        PointAt(50, 50);
        EXPECT_EQ(e->Cursor(), c.expected) << c.what;
    }
    // A turned view forbids editing objects; a raster layer takes no path.
    e->anchor.EndOperation();
    Keys({});
    view->info->SetRot(0.5);
    EXPECT_EQ(e->Cursor(), kCursorNotAllowed);
    view->info->SetRot(0.0);
    // Layer 0 is the raster layer the fixture started with; the vector layer was added after it.
    core->SetActive(0);
    EXPECT_EQ(e->Cursor(), kCursorNotAllowed);
}

// Cursor() runs without waiting for the document lock: while another thread holds it, the value
// computed before (the brush) comes back even though the tool is already the eraser. Once the lock
// is released, the cursor is computed again.
TEST_F(CursorCaptionTest, WhileAnotherThreadHoldsTheDocumentThePreviousValueComesBack) {
    PointAt(50, 50);
    // This first call records the brush cursor that the locked read is expected to return.
    ASSERT_EQ(e->Cursor(), kCursorBrush);
    MangaTool()->SetBrushEraser();
    std::atomic<bool> held{false}, done{false};
    // The thread takes the lock before setting held, and the main thread waits for held, so the
    // check below always runs while the lock is taken.
    std::thread stroke([&] {
        core->Lock();
        held = true;
        while (!done) std::this_thread::yield();
        core->Unlock();
    });
    while (!held) std::this_thread::yield();
    EXPECT_EQ(e->Cursor(), kCursorBrush);
    done = true;
    stroke.join();
    EXPECT_EQ(e->Cursor(), kCursorEraser);
}

// --- captions ---

TEST_F(CursorCaptionTest, PositionAndLayerPick) {
    // The position shows whole pixels: (120.3, 45.2) reads 120, 45, and an empty pick lists
    // nothing between the brackets.
    PointAt(120.3, 45.2);
    EXPECT_EQ(CMangaCaption::Coord(e), L"Position ( 120, 45 )");
    EXPECT_EQ(CMangaCaption::LayerPick(e), S(56) + L" [ ]");

    Paint(100, 40, 130, 50, TBpp32(0xFF0000FFu));
    Active()->SetName(L"Lower");
    int index = 0;
    CMangaLayer* upper = core->AddLayer32(&index, false, false);
    upper->SetName(L"Upper");
    // The new upper layer is active, so it receives this paint; it is listed first and carries the
    // star, and both layers have a pixel under the pointer.
    Paint(110, 40, 125, 50, TBpp32(0xFFFF0000u));
    EXPECT_EQ(CMangaCaption::LayerPick(e), S(56) + L" [ * Upper] [Lower] ");

    // Only key mode 11 shows the pick in the position caption.
    e->SetCaption(CMangaEvent::kCaptionPosition, L"before");
    e->SetCaptionTemporary();
    EXPECT_EQ(e->Caption(CMangaEvent::kCaptionPosition), L"before");
    e->keyMode = 11;
    e->SetCaptionTemporary();
    EXPECT_EQ(e->Caption(CMangaEvent::kCaptionPosition), S(56) + L" [ * Upper] [Lower] ");
}

TEST_F(CursorCaptionTest, RectangleCaptionPlainFixedAndFromTheCentre) {
    MangaTool()->SetFillRect();
    // The mouse coordinate is the drag start at (10, 20) and the pointer is at (40, 12), so the
    // size is the absolute difference, 30 × 8.
    m->SetMouseCoord(Win(10, 20).x, Win(10, 20).y);
    PointAt(40, 12);
    EXPECT_EQ(CMangaCaption::Rect(e), L"Range ( 10, 20 ) - ( 40, 12 )  Size ( 30, 8 )");
    AM()->Control()->fillAspect = true;
    // With fillAspect the larger side is used for both, 30 × 30; with fillCenter the start is the
    // centre, so each side doubles to 60 × 16.
    EXPECT_EQ(CMangaCaption::Rect(e), L"Size ( 30, 30 )");
    AM()->Control()->fillAspect = false;
    AM()->Control()->fillCenter = true;
    EXPECT_EQ(CMangaCaption::Rect(e), L"Size ( 60, 16 )");
    AM()->Control()->fillCenter = false;
    // Other tools have neither option.
    AM()->Control()->selectAspect = true;
    MangaTool()->SetGrad();
    EXPECT_EQ(CMangaCaption::Rect(e), L"Range ( 10, 20 ) - ( 40, 12 )  Size ( 30, 8 )");
}

TEST_F(CursorCaptionTest, OffsetKeepsTheCaptionUntilSomethingMoves) {
    e->SetCaption(CMangaEvent::kCaptionPosition, L"kept");
    // With neither a selection nor a layer moving, Offset is empty and SetCaptionOffset keeps the
    // earlier caption.
    EXPECT_EQ(CMangaCaption::Offset(e), L"");
    e->SetCaptionOffset();
    EXPECT_EQ(e->Caption(CMangaEvent::kCaptionPosition), L"kept");

    m->SetMouseCoord(Win(10, 10).x, Win(10, 10).y);
    PointAt(13.5, 7.6);
    m->selectMove = true;
    // From (10, 10) to (13.5, 7.6) the offset is (3.5, -2.4), shown as (4, -2); the layer offset
    // (-3.5, 2.4) shows as (-3, 2). Both agree with rounding halves upward.
    EXPECT_EQ(CMangaCaption::Offset(e), L"Move Distance ( 4, -2 )");
    m->selectMove = false;
    m->layerMove = true;
    Active()->SetMoving(-3.5, 2.4);
    EXPECT_EQ(CMangaCaption::Offset(e), L"Move Distance ( -3, 2 )");
    e->SetCaptionOffset();
    EXPECT_EQ(e->Caption(CMangaEvent::kCaptionPosition), L"Move Distance ( -3, 2 )");
    m->layerMove = false;
    Active()->SetMoving(0, 0);
}

TEST_F(CursorCaptionTest, RulerLengthAndAngle) {
    struct Case {
        double x, y;
        std::wstring text;
    };
    // The angle is measured with up as 90 and down as 270, so screen y is taken as negative. The
    // diagonal is the square root of 200, 14.14, shown as 14.
    const Case cases[] = {
        {100, 90, L"Distance ( 10 pixel / 0.35 cm )  Angle ( 90 deg ) Range ( 100, 100 ) - ( 100, 90 )"},
        {100, 110, L"Distance ( 10 pixel / 0.35 cm )  Angle ( 270 deg ) Range ( 100, 100 ) - ( 100, 110 )"},
        {110, 100, L"Distance ( 10 pixel / 0.35 cm )  Angle ( 0 deg ) Range ( 100, 100 ) - ( 110, 100 )"},
        {90, 100, L"Distance ( 10 pixel / 0.35 cm )  Angle ( 180 deg ) Range ( 100, 100 ) - ( 90, 100 )"},
        {110, 90, L"Distance ( 14 pixel / 0.49 cm )  Angle ( 45 deg ) Range ( 100, 100 ) - ( 110, 90 )"},
    };
    MangaTool()->SetViewRuler();
    m->SetMouseCoord(Win(100, 100).x, Win(100, 100).y);
    for (const Case& c : cases) {
        PointAt(c.x, c.y);
        EXPECT_EQ(CMangaCaption::Ruler(e), c.text) << c.x << ", " << c.y;
    }
    core->dpi = 600;
    PointAt(110, 100);
    // At 600 dpi, 10 pixels is 10 / 600 × 2.54 = 0.0423 cm, which reads as 0.04.
    EXPECT_NE(CMangaCaption::Ruler(e).find(L"10 pixel / 0.04 cm"), std::wstring::npos) << "0.0423 is cut, not rounded";
}

TEST_F(CursorCaptionTest, ColourOfTheMergedImageAndTheLayerPixel) {
    PointAt(20, 20);
    Paint(20, 20, 20, 20, TBpp32(0x80FF0000u));
    // The merged image is cached, so the cache is cleared for it to include the pixel painted just
    // above.
    core->ClearCache();
    const std::wstring merged = CMangaCaption::Color(e);
    // The half-transparent red reads back as 255, 0, 0 with alpha 128, so the colour channels are
    // not scaled by alpha.
    EXPECT_NE(merged.find(L"   32bpp Layer RGB/A ( 255, 0, 0 / 128 )"), std::wstring::npos) << merged;

    struct Case {
        const char* what;
        std::function<void(CursorCaptionTest&)> add;
        std::wstring tail;
    };
    using T = CursorCaptionTest;
    // Layers pile up across the rows and each new one becomes active, so each tail describes the
    // pixel of the layer just added. 128 of 255 reads as 50%. Bpp64 is given alpha first: 0x8080 =
    // 32896 is the alpha and 0xFFFF, 0x1234, 0x00FF are red, green and blue. Their high bytes,
    // 255, 18, 0 and 128, make the 8-bit form.
    const Case cases[] = {
        {"8 bits",
         [](T& t) {
             int i = 0;
             Put(t.core->AddLayer8(&i, false, 0)->image8, 20, 20, TBpp8(128));
         },
         L"8bpp Layer Density ( 128 / 50% )"},
        {"1 bit set",
         [](T& t) {
             int i = 0;
             t.core->AddLayer1(&i, false)->image1.DrawXLine(20, 20, 20, TBpp1(1), 255);
         },
         L"1bpp Layer Density ( 1 )"},
        {"1 bit clear",
         [](T& t) {
             int i = 0;
             // A fresh 1-bit layer with nothing drawn reads 0 at the pointer.
             t.core->AddLayer1(&i, false);
         },
         L"1bpp Layer Density ( 0 )"},
        {"64 bits",
         [](T& t) {
             int i = 0;
             Put(t.core->AddLayer64(&i, false, false)->image64, 20, 20, Bpp64(0x8080, 0xFFFF, 0x1234, 0x00FF));
         },
         L"64bpp Layer RGB/A ( 255, 18, 0 / 128 ) = ( 65535, 4660, 255 / 32896 )"},
    };
    for (const Case& c : cases) {
        c.add(*this);
        const std::wstring text = CMangaCaption::Color(e);
        ASSERT_GE(text.size(), c.tail.size()) << c.what;
        EXPECT_EQ(text.substr(text.size() - c.tail.size()), c.tail) << c.what;
    }
}

TEST_F(CursorCaptionTest, TheHintByRuleOrder) {
    struct Case {
        const char* what;
        std::function<void(CursorCaptionTest&)> setup;
        std::wstring hint;
    };
    using T = CursorCaptionTest;
    // Hints come from S(n) strings chosen by rules with a fixed order: a moving layer appends
    // S(61) to the move hint, a lock outranks a turned view, and a floating transform clears the
    // hint even over a locked layer. The zoom hints add S(86) or S(87) depending on dragZoomDir.
    const Case cases[] = {
        {"pen", [](T&) {}, S(62)},
        {"selection tool", [](T&) { MangaTool()->SetSelectRect(); }, S(57)},
        {"move tool", [](T&) { MangaTool()->SetMove(); }, S(60)},
        {"move tool while a layer moves",
         [](T& t) {
             MangaTool()->SetMove();
             t.m->layerMove = true;
         },
         S(60) + S(61)},
        {"pen-size drag", [](T& t) { t.m->penSizeDrag = true; }, S(59)},
        {"move tool on a vector layer",
         [](T& t) {
             MangaTool()->SetMove();
             t.AddVectorObject(9);
         },
         S(74)},
        {"path tool in vertex mode on a stroke",
         [](T& t) {
             MangaTool()->SetPath();
             MangaTool()->SetMode(0);
             t.AddVectorObject(9);
         },
         S(77)},
        {"zoom in keys",
         [](T& t) {
             t.Keys({kKeySpace, kKeyCtrl});
         },
         S(84) + S(86)},
        {"both zoom keys",
         [](T& t) {
             t.Keys({kKeySpace, kKeyCtrl, kKeyAlt});
         },
         S(85) + S(86)},
        {"zoom keys, horizontal drag",
         [](T& t) {
             AM()->System()->dragZoomDir = 1;
             t.Keys({kKeySpace, kKeyCtrl});
         },
         S(84) + S(87)},
        {"gradient", [](T&) { MangaTool()->SetGrad(); }, S(76)},
        {"bucket over protected black",
         [](T& t) {
             MangaTool()->SetFillBucket();
             t.Paint(40, 40, 60, 60, TBpp32(0xFF000000u));
         },
         S(75)},
        {"a turned view", [](T& t) { t.view->info->SetRot(0.3); }, S(58)},
        {"a locked layer over a turned view",
         [](T& t) {
             t.view->info->SetRot(0.3);
             t.Active()->SetLocked(true);
         },
         S(64)},
        {"a floating transform over everything",
         [](T& t) {
             t.Active()->SetLocked(true);
             t.view->floating->transformMode = true;
         },
         L""},
        {"curve snap being drawn", [](T&) { AM()->Align()->SetBrush(AlignBrushCurve); }, S(70)},
        {"vanishing point being set",
         [](T&) {
             AM()->Align()->SetBrush(AlignBrushVanish);
             AM()->Align()->setting = true;
         },
         S(67)},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        PointAt(50, 50);
        c.setup(*this);
        EXPECT_EQ(CMangaCaption::Default(e), c.hint) << c.what;
        // Transform mode and rotation are put back by hand after each case; the fixture's SetUp
        // and TearDown do not touch them.
        view->floating->transformMode = false;
        view->info->SetRot(0.0);
    }
}

TEST_F(CursorCaptionTest, SettersStoreTheirCaptionsAndAnOpenStrokeKeepsThem) {
    PointAt(120, 45);
    // SetCaptionDefault writes both the position and the hint; the hint here is the pen's.
    e->SetCaptionDefault();
    EXPECT_EQ(e->Caption(CMangaEvent::kCaptionPosition), L"Position ( 120, 45 )");
    EXPECT_EQ(e->Caption(CMangaEvent::kCaptionHint), S(62));

    // While a stroke is open, SetCaptionDefault keeps both captions even though the tool and
    // pointer have changed.
    e->brush->brushing = true;
    MangaTool()->SetSelectRect();
    PointAt(10, 10);
    e->SetCaptionDefault();
    EXPECT_EQ(e->Caption(CMangaEvent::kCaptionPosition), L"Position ( 120, 45 )");
    EXPECT_EQ(e->Caption(CMangaEvent::kCaptionHint), S(62));
    e->brush->brushing = false;

    // SetCaptionColor updates the position to the new pointer and writes a hint that begins with
    // S(51).
    e->SetCaptionColor();
    EXPECT_EQ(e->Caption(CMangaEvent::kCaptionPosition), L"Position ( 10, 10 )");
    EXPECT_EQ(e->Caption(CMangaEvent::kCaptionHint).rfind(S(51), 0), 0u);

    // Locale 0 switches both captions to the other language's strings; the hint is the rectangle
    // selection's, the tool chosen above.
    SetSLocale(0);
    e->SetCaptionDefault();
    EXPECT_EQ(e->Caption(CMangaEvent::kCaptionPosition), L"位置 ( 10, 10 )");
    EXPECT_EQ(e->Caption(CMangaEvent::kCaptionHint), S_JPN(57));
}

TEST_F(CursorCaptionTest, TheDragShowsItsCaptions) {
    MangaTool()->SetSelectRect();
    const CVector2<double> a = Win(10, 10), b = Win(30, 25);
    // A real press and move, not set coordinates, store the captions: the range from (10, 10) to
    // (30, 25) gives a size of 20 × 15.
    Press(a.x, a.y);
    Move(b.x, b.y);
    EXPECT_EQ(e->Caption(CMangaEvent::kCaptionPosition), L"Range ( 10, 10 ) - ( 30, 25 )  Size ( 20, 15 )");
    EXPECT_EQ(e->Caption(CMangaEvent::kCaptionHint), S(57));

    // Changing to the ruler while the button is still down makes the next move write a ruler
    // caption: 10 pixels from (10, 10) to (10, 0).
    MangaTool()->SetViewRuler();
    Move(Win(10, 0).x, Win(10, 0).y);
    EXPECT_EQ(e->Caption(CMangaEvent::kCaptionPosition).rfind(S(48) + L" ( 10 pixel", 0), 0u);

    // With the button released, a move with the view eyedropper writes the plain position and a
    // hint that begins with S(51), as SetCaptionColor does.
    m->buttonDown = false;
    MangaTool()->SetViewSpoit();
    Move(Win(5, 6).x, Win(5, 6).y);
    EXPECT_EQ(e->Caption(CMangaEvent::kCaptionPosition), L"Position ( 5, 6 )");
    EXPECT_EQ(e->Caption(CMangaEvent::kCaptionHint).rfind(S(51), 0), 0u);
}

}  // namespace
}  // namespace neet::inputtest
