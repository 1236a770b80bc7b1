/*
 * Pins down the tool state of CMangaTool: a current kind plus a remembered variant for each kind,
 * which the Set methods choose and the Is predicates, GetMode, SetMode and Copy read or write. The
 * tables give every setter's and every predicate's kind and variant as plain numbers, and one test
 * crosses each setter with each predicate, so any number that points the wrong way fails. Further
 * tests check that variants persist per kind, that SetMode writes only the current kind, and that
 * Copy leaves edgeKept alone. The last two tests check the UI and type predicates that follow from
 * the chosen tool and brush shape.
 */
#include "engine/base/tool_state.h"

#include <gtest/gtest.h>

namespace {

using namespace neet;

using Setter = void (CMangaTool::*)();
using Pred = bool (CMangaTool::*)() const;

// The numbers the rest of the program stores and compares, written out here
// independently of the header's list so that a swapped number shows.
struct SetterRow {
    const char* name;
    Setter set;
    // This is the value t.kind must hold after the setter runs.
    int kind;
    int variant;  // -1: the kind has no variant (or SetPath keeps it)
};
const SetterRow kSetters[] = {
    {"SetBrushPen", &CMangaTool::SetBrushPen, 0, 0},
    {"SetBrushEraser", &CMangaTool::SetBrushEraser, 0, 1},
    {"SetBrushDot", &CMangaTool::SetBrushDot, 0, 2},
    {"SetBrushStamp", &CMangaTool::SetBrushStamp, 0, 3},
    {"SetFillRect", &CMangaTool::SetFillRect, 1, 0},
    {"SetFillEllipse", &CMangaTool::SetFillEllipse, 1, 1},
    {"SetFillPolygon", &CMangaTool::SetFillPolygon, 1, 2},
    {"SetFillLine", &CMangaTool::SetFillLine, 1, 3},
    {"SetFillBucket", &CMangaTool::SetFillBucket, 1, 4},
    {"SetFillFrame", &CMangaTool::SetFillFrame, 1, 5},
    {"SetFillFrameRect", &CMangaTool::SetFillFrameRect, 1, 6},
    {"SetPath", &CMangaTool::SetPath, 3, -1},
    {"SetDiv", &CMangaTool::SetDiv, 4, -1},
    {"SetSelectRect", &CMangaTool::SetSelectRect, 5, 0},
    {"SetSelectEllipse", &CMangaTool::SetSelectEllipse, 5, 1},
    {"SetSelectPolygon", &CMangaTool::SetSelectPolygon, 5, 2},
    {"SetSelectLasso", &CMangaTool::SetSelectLasso, 5, 3},
    {"SetSelectWand", &CMangaTool::SetSelectWand, 5, 4},
    {"SetSelectPen", &CMangaTool::SetSelectPen, 5, 5},
    {"SetMove", &CMangaTool::SetMove, 6, 0},
    {"SetRot", &CMangaTool::SetRot, 6, 1},
    {"SetViewMove", &CMangaTool::SetViewMove, 7, 0},
    {"SetViewRot", &CMangaTool::SetViewRot, 7, 1},
    {"SetViewSpoit", &CMangaTool::SetViewSpoit, 7, 2},
    {"SetViewZoomIn", &CMangaTool::SetViewZoomIn, 7, 3},
    {"SetViewZoomOut", &CMangaTool::SetViewZoomOut, 7, 4},
    {"SetViewRuler", &CMangaTool::SetViewRuler, 7, 5},
    {"SetText", &CMangaTool::SetText, 8, -1},
    {"SetGrad", &CMangaTool::SetGrad, 9, -1},
};

// A predicate is expected to be true exactly when the tool's kind equals kind and, unless variant
// is -1, the current variant equals variant.
struct PredRow {
    const char* name;
    Pred is;
    int kind;
    int variant;  // -1: true for every variant of the kind
};
// Path variants 0 to 3 have predicates but no setter of their own; the tests reach them through
// SetPath and SetMode.
const PredRow kPreds[] = {
    {"IsBrush", &CMangaTool::IsBrush, 0, -1},
    {"IsBrushPen", &CMangaTool::IsBrushPen, 0, 0},
    {"IsBrushEraser", &CMangaTool::IsBrushEraser, 0, 1},
    {"IsBrushDot", &CMangaTool::IsBrushDot, 0, 2},
    {"IsBrushStamp", &CMangaTool::IsBrushStamp, 0, 3},
    {"IsFill", &CMangaTool::IsFill, 1, -1},
    {"IsFillRect", &CMangaTool::IsFillRect, 1, 0},
    {"IsFillEllipse", &CMangaTool::IsFillEllipse, 1, 1},
    {"IsFillPolygon", &CMangaTool::IsFillPolygon, 1, 2},
    {"IsFillLine", &CMangaTool::IsFillLine, 1, 3},
    {"IsFillBucket", &CMangaTool::IsFillBucket, 1, 4},
    {"IsFillFrame", &CMangaTool::IsFillFrame, 1, 5},
    {"IsFillFrameRect", &CMangaTool::IsFillFrameRect, 1, 6},
    {"IsPath", &CMangaTool::IsPath, 3, -1},
    {"IsPathVertex", &CMangaTool::IsPathVertex, 3, 0},
    {"IsPathAdd", &CMangaTool::IsPathAdd, 3, 1},
    {"IsPathDelete", &CMangaTool::IsPathDelete, 3, 2},
    {"IsPathPick", &CMangaTool::IsPathPick, 3, 3},
    {"IsDiv", &CMangaTool::IsDiv, 4, -1},
    {"IsSelect", &CMangaTool::IsSelect, 5, -1},
    {"IsSelectRect", &CMangaTool::IsSelectRect, 5, 0},
    {"IsSelectEllipse", &CMangaTool::IsSelectEllipse, 5, 1},
    {"IsSelectPolygon", &CMangaTool::IsSelectPolygon, 5, 2},
    {"IsSelectLasso", &CMangaTool::IsSelectLasso, 5, 3},
    {"IsSelectWand", &CMangaTool::IsSelectWand, 5, 4},
    {"IsSelectPen", &CMangaTool::IsSelectPen, 5, 5},
    {"IsMove", &CMangaTool::IsMove, 6, -1},
    {"IsMoveMove", &CMangaTool::IsMoveMove, 6, 0},
    {"IsMoveRot", &CMangaTool::IsMoveRot, 6, 1},
    {"IsView", &CMangaTool::IsView, 7, -1},
    {"IsViewMove", &CMangaTool::IsViewMove, 7, 0},
    {"IsViewRot", &CMangaTool::IsViewRot, 7, 1},
    {"IsViewSpoit", &CMangaTool::IsViewSpoit, 7, 2},
    {"IsViewZoomIn", &CMangaTool::IsViewZoomIn, 7, 3},
    {"IsViewZoomOut", &CMangaTool::IsViewZoomOut, 7, 4},
    {"IsViewRuler", &CMangaTool::IsViewRuler, 7, 5},
    {"IsText", &CMangaTool::IsText, 8, -1},
    {"IsGrad", &CMangaTool::IsGrad, 9, -1},
};

// These are the kinds that some predicate names; GetMode is checked across all of them, and kind 2
// only as a kind without variants.
const int kKinds[] = {0, 1, 3, 4, 5, 6, 7, 8, 9};

TEST(ToolStateTest, EverySetterAgainstEveryPredicate) {
    for (const SetterRow& s : kSetters) {
        SCOPED_TRACE(s.name);
        CMangaTool t;
        (t.*s.set)();
        EXPECT_EQ(t.kind, s.kind);
        // A fresh tool's path variant is 0, which SetPath keeps.
        const int variant = s.kind == 3 ? 0 : s.variant;
        for (const PredRow& p : kPreds) {
            // For example, after SetFillBucket (kind 1, variant 4), IsFill and IsFillBucket are
            // true and every other predicate is false.
            const bool expected = p.kind == s.kind && (p.variant == -1 || p.variant == variant);
            EXPECT_EQ((t.*p.is)(), expected) << p.name;
        }
        // A fresh tool reports the current kind's variant and 0 for every other kind; a row
        // variant of -1 also reads as 0.
        for (int k : kKinds) EXPECT_EQ(t.GetMode(k), k == s.kind && variant > 0 ? variant : 0) << k;
        // No setter in the table makes an extension tool, so IsExt stays false for numbers 0 and
        // 1.
        for (int n : {0, 1}) EXPECT_FALSE(t.IsExt(n));
    }
}

TEST(ToolStateTest, NewToolIsTheBrushPen) {
    CMangaTool t;
    EXPECT_TRUE(t.IsBrushPen());
    EXPECT_FALSE(t.edgeKept);
    EXPECT_EQ(t.selectCombine, 0);
    for (int k : kKinds) EXPECT_EQ(t.GetMode(k), 0) << k;
    // The tool that MangaTool() returns is also expected to start as the brush pen.
    EXPECT_TRUE(MangaTool()->IsBrushPen());
}

TEST(ToolStateTest, EachKindKeepsItsOwnVariant) {
    CMangaTool t;
    t.SetSelectWand();
    t.SetViewRuler();
    t.SetBrushPen();
    // SetSelectWand stored 4 under kind 5 and SetViewRuler stored 5 under kind 7, and switching to
    // the brush pen did not clear either.
    EXPECT_EQ(t.GetMode(5), 4);
    EXPECT_EQ(t.GetMode(7), 5);
    EXPECT_FALSE(t.IsSelect());
    // Setting another variant of a kind keeps the other kinds' variants.
    t.SetFillBucket();
    EXPECT_EQ(t.GetMode(5), 4);
    // SetFillBucket touches only kind 1, so kind 0 keeps the pen's 0.
    EXPECT_EQ(t.GetMode(0), 0);
}

TEST(ToolStateTest, SetPathKeepsTheLastPathVariant) {
    CMangaTool t;
    t.SetPath();
    // Path has no variant setter, so SetMode(2) on the path kind chooses the delete variant.
    t.SetMode(2);
    EXPECT_TRUE(t.IsPathDelete());
    t.SetBrushEraser();
    t.SetPath();
    // Returning to the path restores delete rather than resetting to 0, and the eraser's variant 1
    // stays stored under kind 0.
    EXPECT_TRUE(t.IsPathDelete());
    EXPECT_EQ(t.GetMode(0), 1);
}

TEST(ToolStateTest, SetModeWritesTheCurrentKindsVariantOnly) {
    for (const SetterRow& s : kSetters) {
        SCOPED_TRACE(s.name);
        CMangaTool t;
        (t.*s.set)();
        t.SetMode(3);
        const bool hasVariants = s.kind != 4 && s.kind != 8 && s.kind != 9;
        // SetMode(3) writes into the current kind's slot only; kinds 4, 8 and 9 have no slot, so
        // every GetMode stays 0, and the kind never changes.
        for (int k : kKinds) EXPECT_EQ(t.GetMode(k), k == s.kind && hasVariants ? 3 : 0) << k;
        EXPECT_EQ(t.kind, s.kind);
    }
    // The extension kind has no variant either.
    CMangaTool t;
    // The extension kind is entered by direct assignment, since no setter leads there.
    t.kind = TOOL_EXT;
    t.extNumber = 2;
    t.SetMode(3);
    for (int k : kKinds) EXPECT_EQ(t.GetMode(k), 0) << k;
    // IsExt compares its argument with extNumber, so only 2 matches.
    EXPECT_TRUE(t.IsExt(2));
    EXPECT_FALSE(t.IsExt(3));
}

TEST(ToolStateTest, GetModeOfKindsWithoutVariantsIsZero) {
    CMangaTool t;
    t.SetFillFrame();
    t.SetSelectPen();
    // Kinds without variants and out-of-range kinds (10, 99 and -1) read 0, even while fill and
    // select each hold variant 5.
    for (int k : {2, 4, 8, 9, 10, 99, -1}) EXPECT_EQ(t.GetMode(k), 0) << k;
}

TEST(ToolStateTest, CopyLeavesTheEdgeKeptFlag) {
    CMangaTool src;
    src.SetViewZoomOut();
    src.SetRot();
    src.SetSelectLasso();
    src.extNumber = 4;
    src.selectCombine = 2;
    for (bool srcEdge : {false, true}) {
        for (bool dstEdge : {false, true}) {
            src.edgeKept = srcEdge;
            CMangaTool dst;
            dst.edgeKept = dstEdge;
            // Copy takes the kind, every stored variant, extNumber and selectCombine from src, but
            // keeps the destination's edgeKept in all four flag pairs.
            dst.Copy(&src);
            EXPECT_EQ(dst.edgeKept, dstEdge);
            EXPECT_TRUE(dst.IsSelectLasso());
            EXPECT_EQ(dst.GetMode(7), 4);
            // View zoom-out left 4 under kind 7 and rotation left 1 under kind 6, even though
            // src's current kind is select.
            EXPECT_EQ(dst.GetMode(6), 1);
            EXPECT_EQ(dst.extNumber, 4);
            EXPECT_EQ(dst.selectCombine, 2);
        }
    }
}

// Bit s of a mask stands for brush shape s (0 freehand … 6 curve).
constexpr unsigned kAll = 0x7F;

TEST(ToolStateTest, PressPredicatesOverBrushShapes) {
    struct Case {
        const char* name;
        Setter set;
        unsigned polygon, curve, shiftSnap;
        bool rect;
    } const cases[] = {
        {"brush pen", &CMangaTool::SetBrushPen, 0b0001100, 0b1000000, 0b0000010, false},
        {"brush dot", &CMangaTool::SetBrushDot, 0b0001100, 0b1000000, 0b0000010, false},
        {"fill rect", &CMangaTool::SetFillRect, 0, 0, 0, true},
        {"fill ellipse", &CMangaTool::SetFillEllipse, 0, 0, 0, true},
        {"fill polygon", &CMangaTool::SetFillPolygon, kAll, 0, 0, false},
        {"fill line", &CMangaTool::SetFillLine, kAll, 0, 0, false},
        {"fill bucket", &CMangaTool::SetFillBucket, 0, 0, 0, false},
        {"fill frame", &CMangaTool::SetFillFrame, kAll, 0, 0, false},
        {"fill frame rect", &CMangaTool::SetFillFrameRect, 0, 0, 0, true},
        {"select rect", &CMangaTool::SetSelectRect, 0, 0, 0, true},
        {"select ellipse", &CMangaTool::SetSelectEllipse, 0, 0, 0, true},
        {"select polygon", &CMangaTool::SetSelectPolygon, kAll, 0, 0, false},
        {"select lasso", &CMangaTool::SetSelectLasso, 0, 0, 0, false},
        {"select pen", &CMangaTool::SetSelectPen, 0, 0, 0, false},
        {"gradient", &CMangaTool::SetGrad, 0, 0, kAll, false},
        {"view ruler", &CMangaTool::SetViewRuler, 0, 0, kAll, false},
        {"view move", &CMangaTool::SetViewMove, 0, 0, 0, false},
        {"split", &CMangaTool::SetDiv, 0, 0, kAll, false},
        {"move", &CMangaTool::SetMove, 0, 0, 0, false},
        {"text", &CMangaTool::SetText, 0, 0, 0, false},
        {"path", &CMangaTool::SetPath, 0, 0, 0, false},
    };
    // For each case, bit s of a mask means the predicate is true for shape s: the brush masks put
    // polygon on shapes 2 and 3, curve on 6 and shift snap on 1; UIRect ignores the shape.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMangaTool t;
        (t.*c.set)();
        EXPECT_EQ(t.UIRect(), c.rect);
        for (int64_t shape = 0; shape <= 6; ++shape) {
            // For example, shape 3 gives bit 8, which the brush polygon mask 0b0001100 contains,
            // so UIPolygon(3) is expected to be true there.
            const unsigned bit = 1u << shape;
            EXPECT_EQ(t.UIPolygon(shape), (c.polygon & bit) != 0) << shape;
            EXPECT_EQ(t.UICurve(shape), (c.curve & bit) != 0) << shape;
            EXPECT_EQ(t.UIShiftSnap(shape), (c.shiftSnap & bit) != 0) << shape;
        }
    }
}

TEST(ToolStateTest, EditBrushAndSnapPredicates) {
    struct Case {
        const char* name;
        Setter set;
        bool edit, brush, script, brushSnap, shapeSnap;
    } const cases[] = {
        {"brush pen", &CMangaTool::SetBrushPen, true, true, true, true, false},
        {"brush eraser", &CMangaTool::SetBrushEraser, true, true, false, true, false},
        {"brush dot", &CMangaTool::SetBrushDot, true, false, false, true, false},
        {"brush stamp", &CMangaTool::SetBrushStamp, true, true, false, true, false},
        {"fill bucket", &CMangaTool::SetFillBucket, true, false, false, false, true},
        {"path", &CMangaTool::SetPath, true, false, false, false, true},
        {"split", &CMangaTool::SetDiv, false, false, false, false, true},
        {"select rect", &CMangaTool::SetSelectRect, false, false, false, false, true},
        {"select wand", &CMangaTool::SetSelectWand, false, false, false, false, true},
        {"select pen", &CMangaTool::SetSelectPen, false, true, true, true, false},
        {"move rot", &CMangaTool::SetRot, true, false, false, false, true},
        {"view spoit", &CMangaTool::SetViewSpoit, false, false, false, false, false},
        {"view ruler", &CMangaTool::SetViewRuler, false, false, false, false, false},
        {"text", &CMangaTool::SetText, true, false, false, false, true},
        {"gradient", &CMangaTool::SetGrad, true, false, false, false, true},
    };
    // In these cases no tool has both brush snap and shape snap, and view spoit and ruler have
    // neither.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMangaTool t;
        (t.*c.set)();
        EXPECT_EQ(t.TypeEdit(), c.edit);
        EXPECT_EQ(t.TypeBrush(), c.brush);
        EXPECT_EQ(t.TypeBrushScript(), c.script);
        EXPECT_EQ(t.BrushSnappable(), c.brushSnap);
        EXPECT_EQ(t.ShapeSnappable(), c.shapeSnap);
    }
    CMangaTool ext;
    ext.kind = TOOL_EXT;
    // The extension kind answers false to all four checked predicates; TypeBrushScript is not
    // checked for it.
    EXPECT_FALSE(ext.TypeEdit() || ext.TypeBrush() || ext.BrushSnappable() || ext.ShapeSnappable());
}

}  // namespace
