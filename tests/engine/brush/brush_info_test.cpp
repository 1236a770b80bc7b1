/*
 * Checks CBrushInfo against expectations written out here: each brush type's property slots, the
 * type setters and SetType, type names in both directions, the per-type predicates, size and
 * pressure clamping, NaN repair, copying, and the CBrushProperty slot operations and version-zero
 * converters. kPresets pairs each stored type number with its name, its member setter and the
 * slots that setter must produce, and ExpectPreset compares one brush against one entry. Several
 * tests walk that same table, so a change to a preset must be mirrored there. CBrushStroke is
 * checked only for holding the brush pointer it is given.
 */
#include "engine/brush/brush_info.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace neet {
namespace {

// ---- the preset table, written out from the brush editor's slot list -------------

struct Slot {
    const wchar_t* label;
    // Inclusive range and default of one slot; the setter must also start the slot's value at this
    // default.
    int min, max, def;
    // Offset is 0 for most slots; kAngle uses -50.
    int offset = 0;
    // Index of the slot that enables this one, or -1 for none; the jitter slots name index 4 or 6,
    // where their preset holds kForeground1.
    int enabler = -1;
    // Set only on the roller's last two slots.
    bool multiTip = false;
};

struct Preset {
    // The stored number that SetType, BrushTypeName and BrushTypeFromName use for this preset.
    int type;
    const char* name;
    // The member setter called directly, to be compared with reaching it through SetType.
    void (CBrushInfo::*set)();
    std::vector<Slot> slots;
};

// Slots shared by several presets, so a change to one is checked in every preset that uses it.
const Slot kRotAlong{L"沿って回転", 0, 1, 1};
const Slot kAngle{L"回転角", 0, 100, 50, -50};
const Slot kWcMix{L"混ざりやすさ", 0, 100, 70};
const Slot kWcRefill{L"色補充", 0, 100, 30};
const Slot kForeground1{L"前景色の適用", 0, 1, 1};

// One entry for each stored type from 0 to 15; the tests treat 16 and above and negatives as
// outside the stored types.
const std::vector<Preset> kPresets = {
    {0, "pen", &CBrushInfo::SetPen, {}},
    {1, "air", &CBrushInfo::SetAir, {}},
    {2, "wc", &CBrushInfo::SetWC, {kWcMix, kWcRefill}},
    {3, "erase", &CBrushInfo::SetEraser, {}},
    {4, "edge", &CBrushInfo::SetEdge, {{L"ふち幅 (%)", 5, 80, 25}}},
    {5, "edge2", &CBrushInfo::SetEdge2, {{L"ふち幅 (px)", 1, 100, 2}}},
    {6, "blur", &CBrushInfo::SetBlur, {{L"ぼかし量", 0, 100, 40}}},
    {7, "finger", &CBrushInfo::SetFinger, {}},
    {8, "mix", &CBrushInfo::SetMix, {}},
    {9, "program", &CBrushInfo::SetProgram, {}},
    {10,
     "bitmap",
     &CBrushInfo::SetBitmap,
     {{L"描画間隔", 2, 100, 50},
      kRotAlong,
      kAngle,
      {L"ランダム回転", 0, 100, 0},
      kForeground1,
      {L"色ジッター", 0, 100, 0, 0, 4},
      {L"色相ジッター", 0, 100, 0, 0, 4}}},
    {11,
     "bitmapwc",
     &CBrushInfo::SetBitmapWC,
     {{L"描画間隔", 2, 100, 25}, kRotAlong, kAngle, {L"ランダム回転", 0, 100, 0}, kWcMix, kWcRefill}},
    {12,
     "scatter",
     &CBrushInfo::SetScatter,
     {{L"散布強さ", 1, 100, 20},
      {L"粒子サイズ", 5, 100, 30},
      {L"粒子ランダム", 0, 100, 20},
      kRotAlong,
      kAngle,
      {L"ランダム回転", 0, 100, 100},
      kForeground1,
      {L"色ジッター", 0, 100, 40, 0, 6},
      {L"色相ジッター", 0, 100, 0, 0, 6}}},
    {13,
     "scatterwc",
     &CBrushInfo::SetScatterWC,
     {{L"散布強さ", 1, 100, 80},
      {L"粒子サイズ", 5, 100, 50},
      {L"粒子ランダム", 0, 100, 20},
      kRotAlong,
      kAngle,
      {L"ランダム回転", 0, 100, 100},
      kWcMix,
      kWcRefill}},
    {14, "pattern", &CBrushInfo::SetPattern, {{L"前景色の適用", 0, 1, 0}}},
    {15,
     "roller",
     &CBrushInfo::SetRoller,
     {{L"カラーを適用", 0, 1, 1},
      {L"色相", 0, 100, 0},
      {L"色相ジッター", 0, 100, 0},
      {L"一巡だけ描画", 0, 1, 0},
      {L"繰り返し描画", 0, 1, 1, 0, -1, true},
      {L"ランダム描画", 0, 1, 0, 0, -1, true}}},
};

// Compares every slot up to the preset's count, including that the value equals the default, so a
// setter must reset values as well as ranges. The count is asserted first so a mismatch stops this
// helper before it indexes past a shorter list.
void ExpectPreset(const CBrushInfo& b, const Preset& p) {
    EXPECT_EQ(b.type, p.type);
    ASSERT_EQ(b.prop.count, static_cast<int>(p.slots.size()));
    for (size_t i = 0; i < p.slots.size(); ++i) {
        SCOPED_TRACE(i);
        const Slot& s = p.slots[i];
        EXPECT_EQ(b.prop.name[i], std::wstring(s.label));
        EXPECT_EQ(b.prop.min[i], s.min);
        EXPECT_EQ(b.prop.max[i], s.max);
        EXPECT_EQ(b.prop.def[i], s.def);
        EXPECT_EQ(b.prop.value[i], s.def);
        EXPECT_EQ(b.prop.offset[i], s.offset);
        EXPECT_EQ(b.prop.enabler[i], s.enabler);
        EXPECT_EQ(b.prop.multiTip[i], s.multiTip);
    }
}

TEST(CBrushInfo, EveryTypeSetterFillsItsPreset) {
    for (const Preset& p : kPresets) {
        SCOPED_TRACE(p.name);
        // From a brush whose slots all hold something else.
        CBrushInfo b;
        // Start from another type, using the pen when testing the roller, because setting the type
        // a brush already has changes nothing.
        b.SetRoller();
        if (p.type == 15) b.SetPen();
        // Every enabler is set to 3 so that a setter leaving any slot's enabler untouched is
        // caught.
        for (int i = 0; i < CBrushProperty::kSlots; ++i) b.prop.enabler[i] = 3;
        (b.*p.set)();
        ExpectPreset(b, p);
        // SetType reaches the same setter.
        CBrushInfo c;
        c.SetRoller();
        if (p.type == 15) c.SetPen();
        // SetType with the stored number must produce the same preset as the direct setter.
        c.SetType(p.type);
        ExpectPreset(c, p);
    }
}

TEST(CBrushInfo, SettingTheSameTypeKeepsTheUsersValues) {
    CBrushInfo b;
    EXPECT_EQ(b.type, BRUSH_PEN);
    EXPECT_EQ(b.prop.count, 0) << "a new brush is a pen without properties";
    EXPECT_FALSE(b.pressTrans);
    // SetScatter fills 9 slots, gives slot 7 its default of 40 and enabler 6, and turns pressTrans
    // on.
    b.SetScatter();
    EXPECT_EQ(b.prop.count, 9);
    EXPECT_EQ(b.prop.value[7], 40);
    EXPECT_EQ(b.prop.enabler[7], 6);
    EXPECT_TRUE(b.pressTrans);
    b.prop.value[0] = 77;
    b.pressTrans = false;
    b.SetScatter();
    EXPECT_EQ(b.prop.value[0], 77);
    EXPECT_FALSE(b.pressTrans) << "nothing happens for the type the brush has";

    // A shorter preset leaves the slots beyond its count as they were.
    b.SetEdge();
    EXPECT_EQ(b.prop.count, 1);
    // Slots 7 and 8 still hold scatter values after count drops to 1, so readers must stay below
    // count.
    EXPECT_EQ(b.prop.value[7], 40);
    EXPECT_EQ(b.prop.name[8], std::wstring(L"色相ジッター"));

    // pressTrans goes on with the three tip types that ask for it only.
    for (auto set : {&CBrushInfo::SetBitmapWC, &CBrushInfo::SetScatterWC}) {
        CBrushInfo c;
        (c.*set)();
        EXPECT_TRUE(c.pressTrans);
    }
    // Unlike bitmapwc, bitmap leaves pressTrans off; scatter, the third type that turns it on, was
    // checked above.
    CBrushInfo d;
    d.SetBitmap();
    EXPECT_FALSE(d.pressTrans);
}

TEST(CBrushInfo, SetTypeIgnoresValuesOutsideTheStoredTypes) {
    // Each value outside 0 to 15 must leave both the type and the edited slot value untouched.
    for (int t : {16, 17, 18, 19, -1, 1000}) {
        CBrushInfo b;
        b.SetBlur();
        b.prop.value[0] = 12;
        b.SetType(t);
        EXPECT_EQ(b.type, BRUSH_BLUR) << t;
        EXPECT_EQ(b.prop.value[0], 12) << t;
    }
}

TEST(CBrushInfo, TypeNamesBothWays) {
    for (const Preset& p : kPresets) {
        EXPECT_STREQ(BrushTypeName(static_cast<TBrushType>(p.type)), p.name);
        TBrushType t = BRUSH_DOT_ERASER;
        EXPECT_TRUE(BrushTypeFromName(p.name, &t)) << p.name;
        EXPECT_EQ(t, p.type);
    }
    // Numbers without a preset have no name and give null.
    for (int t : {16, 17, 18, 19, -1}) EXPECT_EQ(BrushTypeName(static_cast<TBrushType>(t)), nullptr) << t;
    TBrushType t = BRUSH_MIX;
    // Matching is exact and case-sensitive: a capital, a trailing space, an empty string or an
    // unknown word fails and leaves t unchanged.
    for (const char* bad : {"", "Pen", "pen ", "stamp", "eraser"}) {
        EXPECT_FALSE(BrushTypeFromName(bad, &t)) << bad;
        EXPECT_EQ(t, BRUSH_MIX);
    }
}

TEST(CBrushInfo, TypePredicates) {
    // Columns: tip files, soft edge, redraw, dither, watercolour, edge, fading,
    // extend; 'S' = only with softEdge set.
    const char* rows[] = {
        "..YY....",  // pen
        "..YY..YY",  // air
        ".YYYY.YS",  // wc
        ".YYY..SS",  // erase
        "..YY.Y..",  // edge
        "..YY.Y..",  // edge2
        ".......Y",  // blur
        ".......Y",  // finger
        "...Y....",  // mix
        "........",  // program
        "Y.Y.....",  // bitmap
        "Y.Y.Y...",  // bitmapwc
        "Y.......",  // scatter
        "Y...Y...",  // scatterwc
        "YY.....S",  // pattern
        "Y.......",  // roller
    };
    using Pred = bool (CBrushInfo::*)() const;
    // preds follows the column order of rows, so column k of each row is the expected result of
    // predicate k.
    const Pred preds[] = {&CBrushInfo::UseBitmapFile, &CBrushInfo::SoftEdgeEnabled, &CBrushInfo::RedrawEnabled,
                          &CBrushInfo::DitherEnabled, &CBrushInfo::UseWC,           &CBrushInfo::TypeEdge,
                          &CBrushInfo::Fading,        &CBrushInfo::ExtendType};
    for (int t = 0; t < 16; ++t) {
        // Each type is checked with softEdge off and on; only the 'S' cells depend on it.
        for (bool soft : {false, true}) {
            CBrushInfo b;
            b.SetType(t);
            // softEdge is set after SetType, so the setter cannot overwrite it before the
            // predicates run.
            b.softEdge = soft;
            for (int k = 0; k < 8; ++k) {
                const char c = rows[t][k];
                const bool want = c == 'Y' || (c == 'S' && soft);
                EXPECT_EQ((b.*preds[k])(), want) << "type " << t << " column " << k << " soft " << soft;
            }
        }
    }
}

TEST(CBrushInfo, SizeRules) {
    CBrushInfo b;
    // With true, SetSize clamps and stores into both size and R: 0 becomes 0.1 and 5000 becomes
    // 2000.
    b.SetSize(0, true);
    EXPECT_EQ(b.size, 0.1);
    EXPECT_EQ(b.R, 0.1);
    b.SetSize(5000, true);
    EXPECT_EQ(b.size, 2000);
    EXPECT_EQ(b.R, 2000);
    // SetSizeTemp and SetSize with false change only size, so R keeps 2000.
    b.SetSizeTemp(20);
    EXPECT_EQ(b.size, 20);
    EXPECT_EQ(b.R, 2000);
    b.SetSize(30, false);
    EXPECT_EQ(b.size, 30);
    EXPECT_EQ(b.R, 2000);

    b.SetStatus(5000, false, true, 1.5);  // the panel's defaults are taken as given
    EXPECT_EQ(b.size, 5000);
    EXPECT_EQ(b.R, 5000);
    EXPECT_EQ(b.minR, 1.5);
    EXPECT_FALSE(b.pressWidth);
    EXPECT_TRUE(b.pressTrans);
    // ForceSize applies the 2000 limit that SetStatus skipped, to both size and R.
    b.ForceSize();
    EXPECT_EQ(b.size, 2000);
    EXPECT_EQ(b.R, 2000);

    // minR is clamped into [0, 1]: -1 gives 0 and 3 gives 1.
    b.SetSizeMin(-1);
    EXPECT_EQ(b.minR, 0);
    b.SetSizeMin(3);
    EXPECT_EQ(b.minR, 1);
}

TEST(CBrushInfo, NaNFromADamagedFileTakesTheDefault) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    CBrushInfo b;
    b.SetSize(50, true);
    b.SetSizeMin(0.5);
    // A NaN size takes the default of 10 in both fields, not the 0.1 floor.
    b.SetSize(nan, true);
    EXPECT_EQ(b.size, 10.0);
    EXPECT_EQ(b.R, 10.0);
    b.SetSize(50, true);
    // A NaN temporary size resets only size; R keeps the 50 set just before.
    b.SetSizeTemp(nan);
    EXPECT_EQ(b.size, 10.0);
    EXPECT_EQ(b.R, 50.0);
    b.SetSizeMin(nan);
    EXPECT_EQ(b.minR, 0.0);

    b.size = nan;
    b.R = nan;
    // ForceSize repairs NaN in both fields to 10, while an infinite R is clamped to 2000 instead.
    b.ForceSize();
    EXPECT_EQ(b.size, 10.0);
    EXPECT_EQ(b.R, 10.0);
    b.R = std::numeric_limits<double>::infinity();
    b.ForceSize();
    EXPECT_EQ(b.R, 2000.0);
}

TEST(CBrushInfo, PressureAndColourRules) {
    CBrushInfo b;
    b.SetSize(20, true);
    b.SetSizeMin(0.2);
    // With pressWidth on, the size runs from minR to 1 times the base: 20 × (0.2 + 0.8 × 0.5) =
    // 12.
    EXPECT_DOUBLE_EQ(b.Size(0.5), 20 * (0.2 + 0.8 * 0.5));
    // The two-argument form takes an explicit base size: 40 × 0.2 at zero pressure gives 8.
    EXPECT_DOUBLE_EQ(b.Size(40, 0.0), 8);
    b.pressWidth = false;
    EXPECT_EQ(b.Size(0.5), 20);

    // A negative pressure gives 0; with control 0.5 the result is 0.25 to the power 0.5, which is
    // 0.5.
    EXPECT_EQ(b.Control(-0.1), 0);
    b.control = 0.5;
    EXPECT_DOUBLE_EQ(b.Control(0.25), 0.5);

    // Color8 is 255 minus the integer average of the three colour channels, alpha aside: all 255
    // gives 0, all 0 gives 255.
    EXPECT_EQ(CBrushInfo::Color8(TBpp32(0xFFFFFFFFu)), 0);
    EXPECT_EQ(CBrushInfo::Color8(TBpp32(0xFF000000u)), 255);
    EXPECT_EQ(CBrushInfo::Color8(TBpp32(0xFFFF0000u)), 170) << "255 - (255 + 0 + 0) / 3";
    // Color1 is 1 for a channel average of 127 or less and 0 from 128 up.
    EXPECT_EQ(CBrushInfo::Color1(Bpp32(255, 127, 127, 127)), 1);
    EXPECT_EQ(CBrushInfo::Color1(Bpp32(255, 128, 128, 128)), 0);
    EXPECT_EQ(CBrushInfo::Color1(Bpp32(255, 127, 127, 128)), 1) << "382 / 3 = 127";

    // CanKeepEdge needs alpha of exactly 1.0 and pressTrans off; 0.999 already fails.
    b.alpha = 0.999;
    EXPECT_FALSE(b.CanKeepEdge());
    b.alpha = 1.0;
    EXPECT_TRUE(b.CanKeepEdge());
    b.pressTrans = true;
    EXPECT_FALSE(b.CanKeepEdge());
}

TEST(CBrushInfo, CopiesTakeEverythingButTheWatercolourPaint) {
    CBrushInfo a;
    a.SetScatterWC();
    a.name = L"筆";
    a.group = 3;
    a.SetSize(33, true);
    a.SetSizeTemp(12);
    a.minR = 0.25;
    a.alpha = 0.5;
    a.softEdge = true;
    a.iriNuki = true;
    a.control = 2;
    a.correction = 7;
    a.stampOffsetX = -4;
    a.stampOffsetY = 9;
    a.dotSize = 3;
    a.dotValue = 100;
    a.scatterCarry = 0.75;
    a.bitmapFile = L"tip.png";
    a.scriptFile = L"s.bs";
    a.useBase = true;
    // Any distinct address serves, since the test only compares this pointer and never follows it.
    a.materials = reinterpret_cast<CStrokeMaterialMulti*>(&a);
    a.prop.value[2] = 66;
    a.waterColor.R = 200;

    // Both the copy constructor and assignment are checked; the green paint set on c beforehand
    // shows what assignment keeps.
    CBrushInfo b(a);
    CBrushInfo c;
    c.waterColor.G = 17;
    c = a;
    for (const CBrushInfo* x : {&b, &c}) {
        EXPECT_EQ(x->type, BRUSH_SCATTER_WC);
        EXPECT_EQ(x->name, L"筆");
        EXPECT_EQ(x->group, 3);
        // size holds the 12 from SetSizeTemp while R keeps the 33 from SetSize.
        EXPECT_EQ(x->size, 12);
        EXPECT_EQ(x->R, 33);
        EXPECT_EQ(x->minR, 0.25);
        EXPECT_EQ(x->alpha, 0.5);
        EXPECT_TRUE(x->softEdge && x->iriNuki && x->pressTrans && x->pressWidth && x->useBase);
        EXPECT_EQ(x->control, 2);
        EXPECT_EQ(x->correction, 7);
        EXPECT_EQ(x->stampOffsetX, -4);
        EXPECT_EQ(x->stampOffsetY, 9);
        EXPECT_EQ(x->dotSize, 3);
        EXPECT_EQ(x->dotValue, 100);
        EXPECT_EQ(x->scatterCarry, 0.75);
        EXPECT_EQ(x->bitmapFile, L"tip.png");
        EXPECT_EQ(x->scriptFile, L"s.bs");
        EXPECT_EQ(x->materials, a.materials) << "the tip holder is shared";
        // All 8 of SetScatterWC's slots are copied, with the edited value and the names.
        EXPECT_EQ(x->prop.count, 8);
        EXPECT_EQ(x->prop.value[2], 66);
        EXPECT_EQ(x->prop.name[6], std::wstring(L"混ざりやすさ"));
    }
    EXPECT_EQ(b.waterColor.R, 0) << "a copy starts with its own, unset paint";
    EXPECT_EQ(c.waterColor.R, 0);
    EXPECT_EQ(c.waterColor.G, 17) << "assignment keeps the target's paint";
}

TEST(CBrushProperty, SlotOperations) {
    CBrushProperty p;
    EXPECT_EQ(p.count, 0);
    // A fresh property has count 0, but every slot already holds a placeholder name and hint,
    // value 50, maximum 100 and no enabler.
    EXPECT_EQ(p.name[9], L"name");
    EXPECT_EQ(p.hint[0], L"hint");
    EXPECT_EQ(p.value[3], 50);
    EXPECT_EQ(p.max[3], 100);
    EXPECT_EQ(p.enabler[3], -1);

    // A 0..1 slot passes TypeCheck, and IsChecked then follows its value.
    p.Init(2, 0, 1, 1);
    EXPECT_TRUE(p.TypeCheck(2));
    EXPECT_TRUE(p.IsChecked(2));
    p.value[2] = 0;
    EXPECT_FALSE(p.IsChecked(2));
    p.Init(3, -5, 5, 9);  // the default out of range is kept until ForceValue
    EXPECT_FALSE(p.TypeCheck(3));
    EXPECT_EQ(p.value[3], 9);
    p.value[4] = -70;
    // ForceValue clamps every slot into its range: 9 becomes 5 in [-5, 5], and -70 becomes 0 in
    // slot 4.
    p.ForceValue();
    EXPECT_EQ(p.value[3], 5);
    EXPECT_EQ(p.value[4], 0);

    // Indexes outside the slot array, here -1, 10 and 100, are ignored by Init and Clear and
    // report false.
    for (int bad : {-1, 10, 100}) {
        p.Init(bad, 0, 1, 1);
        p.Clear(bad);
        EXPECT_FALSE(p.TypeCheck(bad));
        EXPECT_FALSE(p.IsChecked(bad));
    }
    p.count = 4;
    // Clear with an index restores one slot's defaults without changing count; Clear with no
    // argument also resets count and every value.
    p.Clear(2);
    EXPECT_EQ(p.max[2], 100);
    EXPECT_EQ(p.count, 4);
    p.Clear();
    EXPECT_EQ(p.count, 0);
    EXPECT_EQ(p.value[3], 50);
}

TEST(ConvertBrushProp, VersionZeroLayouts) {
    struct Row {
        const char* type;
        void (*convert)(CBrushProperty*);
        std::vector<int> old, want;
    };
    // Each row lists version-zero values and the expected current layout. The converter inserts
    // the angle slot at 50, turns an old slot into a random-rotation value scaled by 100, shifts
    // the later slots up, and leaves the slots beyond the shift as they were. In the overflow row,
    // 2000000000 × 100 saturates at INT_MAX.
    const Row rows[] = {
        {"bitmap", ConvertBrushPropBitmap, {50, 1, 1, 1, 40, 0, 7, 8, 9}, {50, 1, 50, 100, 1, 40, 0, 8, 9}},
        {"bitmapwc", ConvertBrushPropBitmapWc, {25, 0, 0, 70, 30, 6, 7}, {25, 0, 50, 0, 70, 30, 7}},
        {"scatter", ConvertBrushPropScatter, {20, 30, 20, 1, 1, 40, 0, 8, 9}, {20, 30, 20, 0, 50, 100, 1, 40, 0}},
        {"scatterwc", ConvertBrushPropScatterWc, {80, 50, 20, 0, 70, 30, 6, 7, 9}, {80, 50, 20, 0, 50, 0, 70, 30, 9}},
        // A damaged old value saturates instead of overflowing.
        {"bitmap overflow", ConvertBrushPropBitmap, {1, 1, 2000000000}, {1, 1, 50, 2147483647, 50, 50, 50}},
    };
    for (const Row& r : rows) {
        CBrushProperty p;
        for (size_t i = 0; i < r.old.size(); ++i) p.value[i] = r.old[i];
        r.convert(&p);
        for (size_t i = 0; i < r.want.size(); ++i) EXPECT_EQ(p.value[i], r.want[i]) << r.type << " slot " << i;
        // Each converter is also called with a null property, which it must tolerate.
        r.convert(nullptr);
    }
}

TEST(CBrushStroke, HoldsItsBrushWithoutOwningIt) {
    CBrushInfo brush;
    CBrushStroke s;
    // A new stroke has no brush; SetInfo stores the pointer that Info then returns.
    EXPECT_EQ(s.Info(), nullptr);
    s.SetInfo(&brush);
    EXPECT_EQ(s.Info(), &brush);
    CStrokePoint p(1, 1, 0.5, 0, 0);
    EXPECT_TRUE(s.Add(p));
}

}  // namespace
}  // namespace neet
