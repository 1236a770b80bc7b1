#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/message.h"
#include "engine/base/tool_state.h"
#include "engine/base/utility.h"
#include "engine/brush/manga_brush.h"
#include "engine/document/align.h"
#include "engine/document/density.h"
#include "engine/document/select.h"
#include "engine/document/system_settings.h"
#include "engine/document/undo.h"
#include "engine/image/dither_table.h"
#include "engine/image/point_access.h"
#include "engine/input/control.h"
#include "tests/engine/input/input_support.h"

namespace neet::inputtest {
namespace {

uint64_t FixedTick() { return 777; }

// A canvas with the program's own dispatcher over a 256 × 256 document whose
// active layer is a 32-bit layer at an offset, holding a pattern.
class BrushDriverTest : public ::testing::Test {
public:
    void SetUp() override { Build(0, 0); }
    void Build(int ofsX, int ofsY) {
        canvas = std::make_unique<QuokkaCanvas>();
        canvas->Initialize(256, 256, 72);
        canvas->OnResize(320, 240);
        e = canvas->Event();
        core = canvas->Core();
        ResetShared();
        int index = 0;
        layer = core->AddLayer32(&index, false, false);
        ASSERT_NE(layer, nullptr);
        layer->prop.ofsX = ofsX;
        layer->prop.ofsY = ofsY;
        for (int y = 0; y < layer->Height(); ++y)
            for (int x = 0; x < layer->Width(); ++x)
                if ((x / 24 + y / 24) % 2 == 0) PointSet(&layer->image32, x, y, TBpp32(0xFF3070B0u));
        core->UpdateCopy();
        pen.type = BRUSH_PEN;
        pen.size = pen.R = 12.0;
        eraser.type = BRUSH_ERASER;
        eraser.size = eraser.R = 12.0;
        e->control->SetBrushPen(&pen);
        e->control->SetBrushEraser(&eraser);
        e->control->SetColor(TBpp32(0xFFC02010u));
        e->Brush()->Renderer()->SetTickSource(&FixedTick);
        e->Mouse()->SetMouseDown(true);
    }
    void TearDown() override {
        ResetShared();
        // The control is shared: it must not keep the fixture's brushes.
        e->control->SetBrushPen(&e->control->ownPen);
        e->control->SetBrushEraser(&e->control->ownEraser);
        canvas.reset();
    }
    static void ResetShared() {
        CMangaSystem* s = AM()->System();
        s->selectPen = false;
        s->selectPenErase = 0;
        s->rightSpoit = false;
        MangaTool()->SetBrushPen();
        MangaTool()->edgeKept = false;
        AM()->Align()->SetBrush(AlignBrushOff);
        // The shared options must not keep this fixture's brushes.
        CMangaControl* own = AM()->Control();
        own->SetBrushPen(&own->ownPen);
        own->SetBrushEraser(&own->ownEraser);
        own->SetInfo(&own->ownPen);
    }
    // Twenty points across the canvas with a rising pressure, canvas coordinates.
    static std::vector<CStrokePoint> Stroke() {
        std::vector<CStrokePoint> points;
        for (int i = 0; i < 20; ++i)
            points.emplace_back(30.0 + i * 7.3, 40.0 + i * 4.1, 0.2 + 0.04 * i, 0.0, 1000 + 10 * i);
        return points;
    }
    void Draw(const std::vector<CStrokePoint>& points) {
        for (const CStrokePoint& p : points) e->Brush()->BrushDraw(0, p, false, true);
    }
    std::unique_ptr<Tile32> Snapshot() const {
        auto t = std::make_unique<Tile32>();
        t->Copy(layer->image32);
        return t;
    }
    static void ExpectSame(const Tile32& a, const Tile32& b, const char* what) {
        ASSERT_EQ(a.Width(), b.Width());
        ASSERT_EQ(a.Height(), b.Height());
        for (int y = 0; y < a.Height(); ++y)
            for (int x = 0; x < a.Width(); ++x)
                if (a.PixelGet(x, y).value != b.PixelGet(x, y).value) {
                    ADD_FAILURE() << what << ": first difference at " << x << ", " << y << std::hex << " "
                                  << a.PixelGet(x, y).value << " against " << b.PixelGet(x, y).value;
                    return;
                }
    }

    std::unique_ptr<QuokkaCanvas> canvas;
    CMangaEvent* e = nullptr;
    CMangaEngine* core = nullptr;
    CMangaLayer* layer = nullptr;
    CBrushInfo pen;
    CBrushInfo eraser;
};

// The stroke equals the dab engine run over the points the driver recorded
// (in layer coordinates), each rendered as it came; the close leaves one "Brush"
// record whose pop puts every pixel back; the copy buffer follows the layer.
TEST_F(BrushDriverTest, AStrokeIsOnePassOfTheDabEngineAndItsRecordRestoresTheLayer) {
    struct Case {
        int ofsX, ofsY;
    };
    for (const Case c : {Case{0, 0}, Case{13, -7}, Case{-20, 31}}) {
        SCOPED_TRACE(::testing::Message() << "offset " << c.ofsX << ", " << c.ofsY);
        TearDown();
        Build(c.ofsX, c.ofsY);
        const std::unique_ptr<Tile32> before = Snapshot();
        const std::vector<CStrokePoint> points = Stroke();
        Draw(points);
        ASSERT_TRUE(e->Brush()->Brushing());
        ASSERT_EQ(e->control->Count(), static_cast<int>(points.size()));
        EXPECT_EQ(e->control->points.front().x, points.front().x - c.ofsX);
        EXPECT_EQ(e->control->points.front().y, points.front().y - c.ofsY);

        // One pass over the recorded stroke, on the pre-stroke pixels.
        Tile32 ref, refCopy;
        ref.Copy(*before);
        refCopy.Copy(*before);
        CMangaDensity density;
        density.ResizeDensity(256, 256);
        CMangaBrush one;
        one.SetTickSource(&FixedTick);
        one.UpdateSeed();
        one.SetType(BRUSH_PEN);
        one.SetMaskOffset(c.ofsX, c.ofsY);
        one.Set32(&ref, &refCopy, &density, nullptr);
        CBrushStroke stroke;
        stroke.Copy(*e->control);
        stroke.points.clear();
        stroke.SetInfo(&pen);
        CMangaBrushUpdateInfo info;
        info.color = TBpp32(0xFFC02010u);
        info.size = pen.Size(1.0);
        info.opacity = pen.alpha;
        NRECT all;
        // The samples as they came, in layer coordinates (the engine smooths the
        // stroke's points in place as it draws them).
        for (CStrokePoint p : points) {
            p.x -= c.ofsX;
            p.y -= c.ofsY;
            const int from = stroke.Count();
            ASSERT_TRUE(stroke.Add(p));
            NRECT out;
            one.Set32(&ref, &refCopy, &density, nullptr);  // bound for every sample, as the input handler does
            one.UpdateAll(&stroke, &info, from, e->control->average3, &out);
            all.Add(&out);
        }
        const NRECT out = all;
        ASSERT_FALSE(out.IsNull());
        ExpectSame(layer->image32, ref, "the driver against the dab engine over the recorded points");

        const CStrokePoint last = points.back();
        EXPECT_EQ(e->Brush()->BrushClose(0, last), 0u);
        EXPECT_FALSE(e->Brush()->Brushing());
        EXPECT_EQ(e->control->Count(), 0);
        ExpectSame(core->copy32, layer->image32, "copy buffer after the close");
        TUndoData* record = e->undo->NextUndo();
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->label, "Brush");
        EXPECT_EQ(record->kind, UndoRect32);
        EXPECT_LE(record->rect.x, out.x - 8);
        EXPECT_LE(record->rect.y, out.y - 8);
        EXPECT_GE(record->rect.x + record->rect.w, out.x + out.w + 8);
        EXPECT_GE(record->rect.y + record->rect.h, out.y + out.h + 8);

        TUndoData* popped = e->undo->PopUndo(*core);
        ASSERT_NE(popped, nullptr);
        ASSERT_NE(popped->packed32, nullptr);
        ASSERT_TRUE(popped->packed32->Deflate(layer->image32));
        ExpectSame(layer->image32, *before, "after the record is popped");
        EXPECT_FALSE(e->undo->CanUndo());
    }
}

// A cancelled stroke puts the layer back and records nothing; the next stroke
// after the dispatcher's reset begins clean.
TEST_F(BrushDriverTest, CancelRestoresTheLayerAndRecordsNothing) {
    for (const int ofs : {0, 17}) {
        SCOPED_TRACE(ofs);
        TearDown();
        Build(ofs, ofs);
        const std::unique_ptr<Tile32> before = Snapshot();
        Draw(Stroke());
        ASSERT_TRUE(e->Brush()->Brushing());
        e->OnCancelBrush(0);
        EXPECT_FALSE(e->Brush()->Brushing());
        ExpectSame(layer->image32, *before, "after the cancel");
        EXPECT_FALSE(e->undo->CanUndo());
        EXPECT_EQ(e->Brush()->BrushClose(0, Stroke().back()), 0u) << "a closed stroke cannot close again";
        EXPECT_FALSE(e->undo->CanUndo());

        e->InitStates(false);
        e->Mouse()->SetMouseDown(true);
        Draw(Stroke());
        EXPECT_EQ(e->control->Count(), 20);
        e->Brush()->BrushClose(0, Stroke().back());
        ASSERT_NE(e->undo->NextUndo(), nullptr);
        EXPECT_EQ(e->undo->NextUndo()->label, "Brush");
    }
}

// A close with no drawn point, or a stroke that touched nothing, records
// nothing; without a pressed button no point is taken unless forced.
TEST_F(BrushDriverTest, EmptyStrokesRecordNothing) {
    EXPECT_EQ(e->Brush()->BrushClose(0, CStrokePoint(10, 10, 1, 0, 0)), 0u);
    EXPECT_FALSE(e->undo->CanUndo());

    e->Mouse()->SetMouseDown(false);
    e->Brush()->BrushDraw(0, CStrokePoint(50, 50, 1, 0, 0), false, true);
    EXPECT_FALSE(e->Brush()->Brushing());
    EXPECT_EQ(e->control->Count(), 0);

    // Points added but never rendered: the stroke is open with an empty rectangle.
    e->Brush()->BrushDraw(0, CStrokePoint(50, 50, 1, 0, 0), true, false);
    EXPECT_TRUE(e->Brush()->Brushing());
    MangaTool()->SetBrushEraser();
    e->Brush()->BrushClose(0, CStrokePoint(50, 50, 1, 0, 0));
    EXPECT_FALSE(e->Brush()->Brushing());
    EXPECT_EQ(e->control->Count(), 0);
}

// What can draw where: the brush of the tool must exist, the pen asks the
// renderer about the layer's depth, the selection pen about 8 bits.
TEST_F(BrushDriverTest, BrushIsOKPerToolBrushAndTarget) {
    struct Case {
        const char* what;
        void (*tool)();
        bool penSet, eraserSet, selectPen;
        bool ok;
    };
    const Case cases[] = {
        {"pen on 32 bits", [] { MangaTool()->SetBrushPen(); }, true, true, false, true},
        {"pen without a brush", [] { MangaTool()->SetBrushPen(); }, false, true, false, false},
        {"eraser tool with its brush", [] { MangaTool()->SetBrushEraser(); }, false, true, false, true},
        {"eraser tool without its brush", [] { MangaTool()->SetBrushEraser(); }, true, false, false, false},
        {"selection pen", [] { MangaTool()->SetBrushPen(); }, true, true, true, true},
        {"selection pen without a brush", [] { MangaTool()->SetBrushPen(); }, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.tool();
        e->control->SetBrushPen(c.penSet ? &pen : nullptr);
        e->control->SetBrushEraser(c.eraserSet ? &eraser : nullptr);
        AM()->System()->selectPen = c.selectPen;
        EXPECT_EQ(e->Brush()->BrushIsOK(), c.ok);
    }
}

// The renderer type and the temporary eraser per tool and eraser reason.
TEST_F(BrushDriverTest, SetBrushMethodPerToolAndEraserReason) {
    struct Case {
        const char* what;
        void (*tool)();
        TBrushType penType;
        bool eraserKey, negativeTilt, transparent;
        bool chosen;
        int type;
        bool tmpEraser;
    };
    const Case cases[] = {
        {"pen", [] { MangaTool()->SetBrushPen(); }, BRUSH_AIR, false, false, false, true, BRUSH_AIR, false},
        {"eraser tool", [] { MangaTool()->SetBrushEraser(); }, BRUSH_PEN, false, false, false, true, BRUSH_ERASER,
         false},
        {"pen, eraser end", [] { MangaTool()->SetBrushPen(); }, BRUSH_PEN, false, true, false, true, BRUSH_PEN, true},
        {"blur, key Z", [] { MangaTool()->SetBrushPen(); }, BRUSH_BLUR, true, false, false, true, BRUSH_ERASER, true},
        {"finger, eraser end", [] { MangaTool()->SetBrushPen(); }, BRUSH_FINGER, false, true, false, true, BRUSH_ERASER,
         true},
        {"mix, transparent colour", [] { MangaTool()->SetBrushPen(); }, BRUSH_MIX, false, false, true, true,
         BRUSH_ERASER, true},
        {"stamp copy", [] { MangaTool()->SetBrushStamp(); }, BRUSH_PEN, false, false, false, true, BRUSH_STAMP, false},
        {"dot", [] { MangaTool()->SetBrushDot(); }, BRUSH_PEN, false, false, false, true, BRUSH_DOT_LINE, false},
        {"another tool", [] { MangaTool()->SetText(); }, BRUSH_PEN, false, false, false, false, BRUSH_WC, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.tool();
        pen.type = c.penType;
        e->keys.Clear();
        if (c.eraserKey) e->keys.OnKeyDown(kKeyZ);
        e->control->transparentColor = c.transparent;
        e->Brush()->Renderer()->SetType(BRUSH_WC);  // what "no choice" keeps
        const CStrokePoint first(10, 10, 1, c.negativeTilt ? -1.0 : 0.0, 0);
        EXPECT_EQ(e->Brush()->SetBrushMethod(&first), c.chosen);
        EXPECT_EQ(e->Brush()->Renderer()->Type(), c.type);
        EXPECT_EQ(e->Brush()->Renderer()->TmpEraser(), c.tmpEraser);
    }
}

// Keys that forbid drawing name themselves in the caption; Shift only while
// the shape mode is freehand.
TEST_F(BrushDriverTest, ValidKeyStateNamesTheHeldKeys) {
    struct Case {
        std::vector<uint16_t> keys;
        int64_t shape;
        bool valid;
    };
    const Case cases[] = {
        {{}, 0, true},      {{kKeySpace, kKeyA}, 0, false}, {{kKeyShift}, 0, false}, {{kKeyShift}, 1, true},
        {{kKeyZ}, 0, true},
    };
    for (const Case& c : cases) {
        e->keys.Clear();
        e->captions[0].clear();
        for (uint16_t k : c.keys) e->keys.OnKeyDown(k);
        e->control->brushShape = c.shape;
        EXPECT_EQ(e->Brush()->ValidKeyState(), c.valid);
        if (c.valid) {
            EXPECT_TRUE(e->captions[0].empty());
        }
    }
    e->keys.Clear();
    e->keys.OnKeyDown(kKeySpace);
    e->keys.OnKeyDown(kKeyA);
    e->control->brushShape = 0;
    ASSERT_FALSE(e->Brush()->ValidKeyState());
    EXPECT_EQ(e->captions[0], L"[" + VKString(kKeySpace) + L"][" + VKString(kKeyA) + L"] " + S(15));
}

// A selection made of flat tiles only (the left tile column full, the rest
// empty) still keeps the brush inside it.
TEST_F(BrushDriverTest, ATileAlignedSelectionKeepsTheBrushInside) {
    CMangaSelect* select = core->ActiveSelect();
    ASSERT_NE(select, nullptr);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 128; ++x) PointSet(&select->mask, x, y, TBpp8(255));
    const NRECT whole(0, 0, 256, 256);
    select->mask.Optimize(&whole);
    ASSERT_TRUE(select->HasPixels());
    const std::unique_ptr<Tile32> before = Snapshot();
    Draw(Stroke());
    bool paintedInside = false;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const bool changed = layer->image32.PixelGet(x, y).value != before->PixelGet(x, y).value;
            if (x >= 128) {
                ASSERT_FALSE(changed) << "painted outside the selection at " << x << ", " << y;
            }
            paintedInside = paintedInside || changed;
        }
    EXPECT_TRUE(paintedInside);
}

// Folder, text and vector layers take no point: nothing drawn, no stroke open.
TEST_F(BrushDriverTest, LayersWithoutPixelsOpenNoStroke) {
    struct Case {
        const char* what;
        CMangaLayer* (*add)(CMangaEngine*);
    };
    const Case cases[] = {
        {"folder",
         [](CMangaEngine* d) {
             int i = 0;
             return d->AddLayerFolder(&i, false);
         }},
        {"vector",
         [](CMangaEngine* d) {
             int i = 0;
             return d->AddLayerVector(&i, false);
         }},
        {"text",
         [](CMangaEngine* d) {
             int i = 0;
             return d->AddLayerText(&i, false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        Build(0, 0);
        ASSERT_NE(c.add(core), nullptr);
        for (const bool selectPen : {false, true}) {
            AM()->System()->selectPen = selectPen;
            Draw(Stroke());
            EXPECT_FALSE(e->Brush()->Brushing());
            EXPECT_EQ(e->control->Count(), 0);
            EXPECT_EQ(e->Brush()->BrushClose(0, Stroke().back()), 0u);
            EXPECT_FALSE(e->undo->CanUndo());
        }
    }
}

// The eraser tool, the pen's eraser end and key Z take colour out of the layer.
TEST_F(BrushDriverTest, EraserStrokesErase) {
    struct Case {
        const char* what;
        void (*tool)();
        bool eraserEnd, keyZ;
    };
    const Case cases[] = {
        {"eraser tool", [] { MangaTool()->SetBrushEraser(); }, false, false},
        {"pen, eraser end", [] { MangaTool()->SetBrushPen(); }, true, false},
        {"pen, key Z", [] { MangaTool()->SetBrushPen(); }, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        Build(0, 0);
        c.tool();
        if (c.keyZ) e->keys.OnKeyDown(kKeyZ);
        const std::unique_ptr<Tile32> before = Snapshot();
        std::vector<CStrokePoint> points = Stroke();
        for (CStrokePoint& p : points) p.tilt = c.eraserEnd ? -1.0 : 0.0;
        Draw(points);
        bool erased = false, gained = false;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const int a0 = before->PixelGet(x, y).a, a1 = layer->image32.PixelGet(x, y).a;
                erased = erased || a1 < a0;
                gained = gained || a1 > a0;
            }
        EXPECT_TRUE(erased);
        EXPECT_FALSE(gained);
        e->Brush()->BrushClose(0, points.back());
        ASSERT_NE(e->undo->NextUndo(), nullptr);
        EXPECT_EQ(e->undo->NextUndo()->label, "Brush");
    }
}

// The selection pen paints the selection, not the layer, and records one
// selection record of the shape type; erase mode takes it out again.
TEST_F(BrushDriverTest, TheSelectionPenPaintsTheSelection) {
    struct Case {
        int erase;
        const char* label;
        uint8_t start, expectAt;
    };
    for (const Case c : {Case{0, "SelectPen", 0, 255}, Case{1, "SelectErase", 255, 0}}) {
        SCOPED_TRACE(c.label);
        TearDown();
        Build(9, 9);
        AM()->System()->selectPen = true;
        AM()->System()->selectPenErase = c.erase;
        CMangaSelect* select = core->ActiveSelect();
        ASSERT_NE(select, nullptr);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) PointSet(&select->mask, x, y, TBpp8(c.start));
        core->UpdateCopySelect();
        const std::unique_ptr<Tile32> before = Snapshot();
        std::vector<CStrokePoint> points = Stroke();
        for (CStrokePoint& p : points) p.pressure = 1.0;
        Draw(points);
        // Selection coordinates are the canvas's: the layer offset does not apply.
        const CStrokePoint mid = points[10];
        EXPECT_EQ(select->mask.PixelGet(static_cast<int>(mid.x), static_cast<int>(mid.y)).value, c.expectAt);
        EXPECT_EQ(e->Brush()->BrushClose(0, points.back()), 0u);
        ExpectSame(layer->image32, *before, "the layer under the selection pen");
        TUndoData* record = e->undo->NextUndo();
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->label, c.label);
        EXPECT_EQ(record->kind, UndoSelectRect);
        EXPECT_EQ(select->type, SelectTypeShape);
    }
}

// With taper on, the close redraws the whole stroke once with the in and out taper over the pre-stroke pixels:
// the layer then equals one render of the tapered stroke, and its record
// restores the layer.
TEST_F(BrushDriverTest, TheTaperRedrawRendersTheWholeStrokeOnceAtTheClose) {
    pen.iriNuki = true;
    const std::unique_ptr<Tile32> before = Snapshot();
    const std::vector<CStrokePoint> points = Stroke();
    Draw(points);
    ASSERT_EQ(e->control->taperState, 1);
    ASSERT_GE(e->control->Count(), 3);

    // The release on the first point adds no closing points, so the stroke
    // redrawn is the one here.
    CBrushStroke stroke;
    stroke.Copy(*e->control);
    stroke.SetInfo(&pen);
    e->Brush()->BrushClose(0, points.front());
    ASSERT_TRUE(e->undo->CanUndo());
    EXPECT_EQ(e->undo->NextUndo()->label, "Brush");

    Tile32 ref, refCopy;
    ref.Copy(*before);
    refCopy.Copy(*before);
    CMangaDensity density;
    density.ResizeDensity(256, 256);
    CMangaBrush one;
    one.SetTickSource(&FixedTick);
    one.UpdateSeed();
    one.SetType(BRUSH_PEN);
    one.Set32(&ref, &refCopy, &density, nullptr);
    stroke.SetIriNuki2(e->control->fade);
    stroke.useBezier = true;
    CMangaBrushUpdateInfo info;
    info.color = TBpp32(0xFFC02010u);
    info.size = pen.Size(1.0);
    info.opacity = pen.alpha;
    info.wholeRedraw = true;
    NRECT out;
    ASSERT_TRUE(one.Update(&stroke, &info, 0, stroke.Count(), &out));
    ExpectSame(layer->image32, ref, "the layer against one tapered render");
    ExpectSame(core->copy32, layer->image32, "copy buffer after the close");

    TUndoData* popped = e->undo->PopUndo(*core);
    ASSERT_NE(popped, nullptr);
    ASSERT_NE(popped->packed32, nullptr);
    ASSERT_TRUE(popped->packed32->Deflate(layer->image32));
    ExpectSame(layer->image32, *before, "after the record is popped");
}

// The dither table is renewed after a close of a stroke that used it, and
// only then.
TEST_F(BrushDriverTest, TheDitherTableIsRenewedAfterADitheredStroke) {
    const auto fingerprint = [] {
        uint64_t sum = 0;
        for (int i = 0; i < 512; ++i) sum = sum * 31 + DitherTableGet(i * 7, i * 13);
        return sum;
    };
    struct Case {
        const char* what;
        void (*tool)();
        bool brushDither, eraserDither;
        bool renewed;
    };
    const Case cases[] = {
        {"pen with dither", [] { MangaTool()->SetBrushPen(); }, true, false, true},
        {"pen without", [] { MangaTool()->SetBrushPen(); }, false, true, false},
        {"eraser with eraser dither", [] { MangaTool()->SetBrushEraser(); }, false, true, true},
        {"eraser without", [] { MangaTool()->SetBrushEraser(); }, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.tool();
        e->control->brushDither = c.brushDither;
        e->control->eraserDither = c.eraserDither;
        DitherTableUpdate(12345u);
        const uint64_t old = fingerprint();
        Draw(Stroke());
        e->Brush()->BrushClose(0, Stroke().back());
        EXPECT_EQ(fingerprint() != old, c.renewed);
    }
    e->control->brushDither = e->control->eraserDither = false;
}

// With the curve snap a stroke begins only near the curve, without Ctrl,
// and 300 ms after the curve was completed.
TEST_F(BrushDriverTest, TheCurveSnapKeyRule) {
    static uint64_t now = 0;
    detail::gTickSource = [] { return now; };
    AM()->Align()->SetBrush(AlignBrushCurve);
    struct Case {
        const char* what;
        bool ctrl, nearCurve;
        uint64_t since;
        bool valid;
    };
    const Case cases[] = {
        {"near, 300 ms after", false, true, 300, true},
        {"near, 299 ms after", false, true, 299, false},
        {"far from the curve", false, false, 5000, false},
        {"Ctrl held", true, true, 5000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.ctrl) e->OnKeyDown(0, kKeyCtrl);
        AM()->Align()->nearCurve = c.nearCurve;
        AM()->Align()->curveTick = 10000;
        now = 10000 + c.since;
        EXPECT_EQ(e->Brush()->ValidKeyState(), c.valid);
        if (c.ctrl) e->OnKeyUp(0, kKeyCtrl);
    }
    AM()->Align()->nearCurve = false;
    AM()->Align()->curveTick = 0;
    detail::gTickSource = nullptr;
}

// A 32-bit layer with a watercolour edge redraws the stroke's rectangle
// widened by the edge width.
TEST_F(BrushDriverTest, AWatercolourEdgeWidensTheRedrawnRectangle) {
    const auto redrawn = [this](bool edge) {
        TearDown();
        Build(0, 0);
        layer->prop.effectType = edge ? CMangaLayerProp::EffectWcEdge : CMangaLayerProp::EffectNone;
        layer->prop.effectWcPixel = 9;
        e->view->UpdateView(0);
        e->view->Dirty().Clear();
        Draw(Stroke());
        NRECT all;
        for (const auto& r : e->view->Dirty().Take()) all.Add(&r.rect);
        return all;
    };
    const NRECT plain = redrawn(false), widened = redrawn(true);
    ASSERT_FALSE(plain.IsNull());
    const double z = e->view->info->Zoom();
    EXPECT_GE(widened.w, plain.w + static_cast<int>(2 * 9 * z) - 2);
    EXPECT_GE(widened.h, plain.h + static_cast<int>(2 * 9 * z) - 2);
}

// A stroke on a layer of each depth closes into one "Brush" record of that
// depth's kind covering the stroke and 8 pixels round it.
TEST_F(BrushDriverTest, EachDepthRecordsItsOwnKind) {
    struct Case {
        const char* what;
        CMangaLayer* (*add)(CMangaEngine*);
        TUndoType kind;
    };
    const Case cases[] = {
        {"64 bits",
         [](CMangaEngine* c) {
             int i = 0;
             return c->AddLayer64(&i, false, false);
         },
         UndoRect64},
        {"8 bits",
         [](CMangaEngine* c) {
             int i = 0;
             return c->AddLayer8(&i, false, 0);
         },
         UndoRect8},
        {"1 bit",
         [](CMangaEngine* c) {
             int i = 0;
             return c->AddLayer1(&i, false);
         },
         UndoRect1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.add(core), nullptr);
        core->UpdateCopy();
        Draw(Stroke());
        ASSERT_TRUE(e->Brush()->Brushing());
        const NRECT drawn = e->control->updateRect;
        e->Brush()->BrushClose(0, Stroke().back());
        ASSERT_TRUE(e->undo->CanUndo());
        const TUndoData* record = e->undo->NextUndo();
        EXPECT_EQ(record->label, "Brush");
        EXPECT_EQ(record->kind, c.kind);
        EXPECT_LE(record->rect.x, drawn.x - 8);
        EXPECT_GE(record->rect.x + record->rect.w, drawn.x + drawn.w + 8);
        e->undo->Clear();
    }
}

// A pen pressure that came through the pointer messages: the stroke's first
// point is drawn with 35 % of it, the next with all of it.
TEST_F(BrushDriverTest, ThePointerPensFirstPointHasAThirdOfItsPressure) {
    for (const bool valid : {true, false}) {
        SCOPED_TRACE(valid);
        e->control->pointerPressureValid = valid;
        e->Brush()->BrushDraw(0, CStrokePoint(60, 60, 0.8, 0.0, 1000), false, true);
        ASSERT_EQ(e->control->Count(), 1);
        EXPECT_DOUBLE_EQ(e->control->points[0].pressure, valid ? 0.8 * 0.35 : 0.8);
        e->Brush()->CancelBrush();
        e->InitStates(false);
        e->Mouse()->SetMouseDown(true);
    }
    e->control->pointerPressureValid = false;
}

// A selection-pen stroke whose active layer became a vector layer meanwhile
// is recorded as any selection-pen stroke and answers 0x8080.
TEST_F(BrushDriverTest, ASelectionPenCloseOnAVectorLayerAnswers8080) {
    AM()->System()->selectPen = true;
    Draw(Stroke());
    ASSERT_TRUE(e->Brush()->Brushing());
    int index = 0;
    ASSERT_NE(core->AddLayerVector(&index, false), nullptr);
    ASSERT_TRUE(core->ActiveLayer()->IsVector());
    EXPECT_EQ(e->Brush()->BrushClose(0, Stroke().back()), 0x8080u);
    ASSERT_TRUE(e->undo->CanUndo());
    EXPECT_EQ(e->undo->NextUndo()->label, "SelectPen");
    EXPECT_EQ(e->undo->NextUndo()->kind, UndoSelectRect);
}

}  // namespace
}  // namespace neet::inputtest
