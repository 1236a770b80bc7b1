// Hue, saturation and lightness in the four colour models.
#include "engine/processing/hue_saturation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>

#include "engine/base/thread.h"
#include "engine/image/blend_pixel.h"
#include "engine/image/color_model.h"
#include "tests/support/filter_reference.h"
#include "tests/support/report_clock.h"

namespace {

using namespace neet;

// The enumerator order must match kModelName, since each test uses a Model value as an index into
// that array for its failure messages.
enum Model { kHSV, kHLS, kHLS2, kHCL };
const char* const kModelName[] = {"HSV", "HLS", "standard", "HCL"};

// Sends one call to the tile entry of the chosen model and passes on its result, which the cancel
// test expects to be false when a run is cancelled; a value outside the enum gets false without
// running anything.
bool RunTiled(Model model, const CFilterInfo* info, Tile32* img, double hue, double a, double b) {
    switch (model) {
    case kHSV: return FilterHSV(info, img, hue, a, b);
    case kHLS: return FilterHLS(info, img, hue, a, b);
    case kHLS2: return FilterHLS2(info, img, hue, a, b);
    case kHCL: return FilterHCL(info, img, hue, a, b);
    }
    return false;
}

// One pixel through a tile entry, unmasked.
TBpp32 Filtered(Model model, TBpp32 p, double hue, double a, double b) {
    // The function returns a value, so it uses EXPECT rather than ASSERT; the default CFilterInfo
    // carries no mask, so the single pixel takes the full result.
    Tile32 img;
    EXPECT_TRUE(img.Resize(1, 1));
    img.TileAlloc(0, 0)->PixelSet(0, 0, p);
    CFilterInfo info;
    info.rect.Set(0, 0, 1, 1);
    EXPECT_TRUE(RunTiled(model, &info, &img, hue, a, b));
    return img.PixelGet(0, 0);
}

// Alpha is set before the conversion writes the colour channels, so the expected value is as
// opaque as the input hue359.
TBpp32 FromHLS(double h, double l, double s) {
    TBpp32 c(0xFF000000u);
    HLS2RGB(h, l, s, c);
    return c;
}

TEST(HueSaturation, ModelsGiveTheirColours) {
    // A hue of 359 degrees (HLS) and of 359.4 (integer HSV: 3594 tenths).
    const TBpp32 hue359(0xFFF00004u), hue3594(0xFFFF0003u);
    // These checks confirm that the chosen colours have the stated hues before the rows below
    // depend on them.
    double h359 = 0, l359 = 0, s359 = 0;
    RGB2HLS(hue359, h359, l359, s359);
    ASSERT_DOUBLE_EQ(h359, 359.0);
    int hi = 0, si = 0, vi = 0;
    RGB2HSV_INT(hue3594, hi, si, vi);
    ASSERT_EQ(hi, 3594);
    // Same saturation and value as hue3594, so only the hue differs: 3594 + 3590 = 7184, and one
    // subtraction of 3600 gives 3584.
    TBpp32 hsv3584(0xFF000000u);
    HSV2RGB_INT(3584, si, vi, hsv3584);

    // The meaning of a and b depends on the model: for HSV they scale saturation and value, for
    // HLS and HLS2 lightness and saturation, and for HCL chroma and luma, as ReferenceRule shows.
    struct Row {
        std::string name;
        Model model;
        uint32_t in;
        double hue, a, b;
        uint32_t out;
    } rows[] = {
        {"180 turns red to cyan", kHSV, 0xFFFF0000u, 180, 1, 1, 0xFF00FFFFu},
        {"180 turns red to cyan", kHLS, 0xFFFF0000u, 180, 1, 1, 0xFF00FFFFu},
        {"180 turns red to cyan", kHLS2, 0xFFFF0000u, 180, 1, 1, 0xFF00FFFFu},
        {"lightness 0 is black", kHLS2, 0x80336699u, 0, 0, 1, 0x80000000u},
        {"lightness 2 is white", kHLS2, 0x80336699u, 0, 2, 1, 0x80FFFFFFu},
        {"lightness beyond 2 acts as 2", kHLS2, 0x80336699u, 0, 7, 1, 0x80FFFFFFu},
        {"lightness 0.5 halves", kHLS2, 0xFF808080u, 0, 0.5, 1, 0xFF404040u},
        {"saturation 0 is the HLS lightness", kHLS, 0xFFFF0000u, 0, 1, 0, 0xFF7F7F7Fu},
        {"saturation 0 is the HLS lightness", kHLS2, 0xFFFF0000u, 0, 1, 0, 0xFF7F7F7Fu},
        {"value 2 on 200 caps at 255", kHSV, 0xFFC85050u, 0, 1, 2, 0xFFFF6666u},
        {"saturation 2 on 600 caps at 1000", kHSV, 0xFFC85050u, 0, 2, 1, 0xFFC80000u},
        {"359 + 359 gives 358", kHLS, hue359.value, 359, 1, 1, FromHLS(358, l359, s359).value},
        {"3594 + 3590 tenths give 3584", kHSV, hue3594.value, 359, 1, 1, hsv3584.value},
        // A negative hue is not brought back: integer HSV has no such hue.
        {"-30 on red", kHSV, 0xFFFF0000u, -30, 1, 1, 0xFF000000u},
        {"-30 on red", kHLS, 0xFFFF0000u, -30, 1, 1, 0xFFFF007Fu},
        {"400 on red: one turn off", kHSV, 0xFFFF0000u, 400, 1, 1, 0xFFFFA800u},
        // 330 + 400 − 360 = 370 tenths past the circle: black in integer HSV.
        {"400 on a hue of 330", kHSV, 0xFFFF007Fu, 400, 1, 1, 0xFF000000u},
        {"400 on red: one turn off", kHLS, 0xFFFF0000u, 400, 1, 1, 0xFFFFAA00u},
        {"grey keeps its luma", kHCL, 0xFF808080u, 90, 1, 1, 0xFF808080u},
        {"luma 0 is black", kHCL, 0xFF336699u, 0, 1, 0, 0xFF000000u},
    };
    // The model name and the row name together identify a failing row, because several rows share
    // a name across models.
    for (const Row& r : rows) {
        EXPECT_EQ(Filtered(r.model, TBpp32(r.in), r.hue, r.a, r.b).value, r.out)
            << kModelName[r.model] << ": " << r.name;
    }
}

TEST(HueSaturation, TransparentPixelsKeepAllFourChannels) {
    for (Model m : {kHSV, kHLS, kHLS2, kHCL}) {
        for (double hue : {0.0, 180.0}) {
            EXPECT_EQ(Filtered(m, TBpp32(0x00123456u), hue, 0.0, 2.0).value, 0x00123456u) << kModelName[m];
            EXPECT_EQ(Filtered(m, TBpp32(0x00123456u), hue, 2.0, 0.0).value, 0x00123456u) << kModelName[m];
        }
    }
}

// The NaN and huge calls below are only run; their results are not checked.
TEST(HueSaturation, ParametersThatAreNoNumberOrNegativeStayInTheColourCube) {
    // Nothing may wrap a channel or convert a value that is no number.
    const double nan = std::nan("");
    for (Model m : {kHSV, kHLS, kHLS2, kHCL}) {
        EXPECT_EQ(Filtered(m, TBpp32(0xFF336699u), 0, -1, -1).a, 255) << kModelName[m];
        Filtered(m, TBpp32(0xFF336699u), nan, nan, nan);
        Filtered(m, TBpp32(0xFF336699u), 1e300, -1e300, 1e300);
    }
    // A negative value factor in integer HSV is 0: black, not wrapped.
    EXPECT_EQ(Filtered(kHSV, TBpp32(0xFF336699u), 0, 1, -1).value, 0xFF000000u);
    // A lightness that is no number changes nothing.
    EXPECT_EQ(Filtered(kHLS2, TBpp32(0xFF808080u), 0, nan, 1).value, 0xFF808080u);
}

// --- the rules written from their description, for the random comparison ---

TBpp32 ReferenceRule(Model model, TBpp32 p, double hue, double a, double b) {
    switch (model) {
    case kHSV: {
        // Degrees become tenths and the factors become thousandths, each truncated by the int
        // cast; for example, a = 0.5 gives sm = 500.
        const int step = static_cast<int>(hue * 10), sm = static_cast<int>(a * 1000), vm = static_cast<int>(b * 1000);
        int h = 0, s = 0, v = 0;
        RGB2HSV_INT(p, h, s, v);
        // A hue of -1 is left alone, and the wrap subtracts 3600 only once, so a negative sum or a
        // sum beyond two turns stays outside the circle, which is what the -30 and "400 on 330"
        // rows expect.
        if (h != -1) h = h + step >= 3600 ? h + step - 3600 : h + step;
        // Both products are capped after scaling; in the "value 2 on 200" row, 200 * 2000 / 1000 =
        // 400 is capped to 255.
        HSV2RGB_INT(h, std::min(1000, s * sm / 1000), std::min(255, v * vm / 1000), p);
        return p;
    }
    case kHLS:
    case kHLS2: {
        double h = 0, l = 0, s = 0;
        RGB2HLS(p, h, l, s);
        if (h != -1) h = h + hue >= 360 ? h + hue - 360 : h + hue;
        s = std::min(1.0, s * b);
        // HLS scales lightness inside the conversion, while HLS2 converts back with the lightness
        // unchanged and then moves each channel on its own.
        if (model == kHLS) {
            HLS2RGB(h, std::min(1.0, l * a), s, p);
            return p;
        }
        HLS2RGB(h, l, s, p);
        const double L = std::clamp(a, 0.0, 2.0);
        // For L up to 1 the channel is scaled toward 0; above 1 it moves toward 255 by L - 1 of
        // the remaining distance. For example, 0x80 at L = 0.5 becomes 0x40, and any channel at L
        // = 2 becomes 255.
        for (uint8_t* c : {&p.r, &p.g, &p.b})
            *c = static_cast<uint8_t>(L <= 1 ? static_cast<int>(*c * L) : *c + static_cast<int>((255 - *c) * (L - 1)));
        return p;
    }
    case kHCL: {
        double h = 0, c = 0, y = 0;
        RGB2HCL(p, h, c, y);
        if (h != -1) h = h + hue >= 360 ? h + hue - 360 : h + hue;
        int r = 0, g = 0, bl = 0;
        HCL2RGB(h, std::min(1.0, c * a), std::min(1.0, y * b), r, g, bl);
        // The output is rebuilt from the integer channels, with the input alpha carried over
        // unchanged.
        return Bpp32(p.a, static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(bl));
    }
    }
    return p;
}

// Colour channels toward q by weight m, alpha kept.
TBpp32 Weighted(TBpp32 q, TBpp32 p, int m) {
    if (m == 255) return q;
    // Integer division truncates: with m = 128, a = 255 and b = 0, 32640 / 255 gives 128.
    const auto mix = [m](int a, int b) { return static_cast<uint8_t>((a * m + b * (255 - m)) / 255); };
    return Bpp32(p.a, mix(q.r, p.r), mix(q.g, p.g), mix(q.b, p.b));
}

TEST(HueSaturation, TileEntriesMatchTheRulesOnRandomLayers) {
    std::mt19937 rng(112);
    for (int round = 0; round < 16; ++round) {
        // The rounds cycle through all four models, and rounds 4–7 and 12–15 use a mask.
        const Model model = static_cast<Model>(round % 4);
        const bool masked = round % 8 >= 4;
        // Hues are whole degrees from 0 to 359, and both factors run from 0 to 2 in steps of 0.01.
        const double hue = rng() % 360, a = (rng() % 201) / 100.0, b = (rng() % 201) / 100.0;
        SCOPED_TRACE(testing::Message() << kModelName[model] << " round " << round << " hue " << hue << " a " << a
                                        << " b " << b << " masked " << masked);
        kvtest::RandomCase<Tile32> random(masked, rng);
        auto& [w, h, job, img, ref] = random;
        // The expected result leaves unmasked and transparent pixels untouched, matching the
        // transparent-pixel test.
        kvtest::ForVisitedPixels(job.info, ref, false, [&](int, int, TBpp32& p, int m) {
            if (m != 0 && p.a != 0) p = Weighted(ReferenceRule(model, p, hue, a, b), p, m);
        });
        kvtest::ExpectThreadedAndSerial(img, ref, [&](Tile32& out) {
            EXPECT_TRUE(RunTiled(model, &job.info, &out, hue, a, b));
        });
    }
}

TEST(HueSaturation, LinearFormsConvertEveryPixelOrMoveByMaskTimesAlpha) {
    std::mt19937 rng(5);
    CImage32 img(61, 43);
    CImage8 mask(61, 43);
    TBpp32 run = kvtest::RandomColour(rng);
    for (int y = 0; y < img.Height(); ++y) {
        for (int x = 0; x < img.Width(); ++x) {
            if (rng() % 3 == 0) run = kvtest::RandomColour(rng);  // runs of one colour
            img.PixelSet(x, y, run);
            mask.PixelSet(x, y, kvtest::RandomValue(rng));
        }
    }
    img.PixelSet(0, 0, TBpp32(0));  // the colour the memory starts with
    // A transparent pixel with a nonzero colour, next to the all-zero one.
    img.PixelSet(1, 0, TBpp32(0x00FF0000u));
    for (Model model : {kHSV, kHLS}) {
        for (bool masked : {false, true}) {
            CImage32 out(img), ref(img);
            for (int y = 0; y < img.Height(); ++y) {
                for (int x = 0; x < img.Width(); ++x) {
                    const TBpp32 q = ReferenceRule(model, img.PixelGet(x, y), 200, 0.5, 1.5);
                    // Unlike the tile entries, the unmasked form expects every pixel to be
                    // converted, transparent ones included; in the masked form, a zero mask value
                    // leaves the pixel as it was.
                    if (!masked) ref.PixelSet(x, y, q);
                    else if (mask.PixelGet(x, y).value != 0) ref.PixelSet(x, y, q, mask.PixelGet(x, y).value);
                }
            }
            // The overload is chosen by whether a mask is passed, and its return value is not
            // checked here.
            if (model == kHSV)
                masked ? FilterHSV(&out, &mask, 200, 0.5, 1.5) : FilterHSV(&out, 200, 0.5, 1.5);
            else
                masked ? FilterHLS(&out, &mask, 200, 0.5, 1.5) : FilterHLS(&out, 200, 0.5, 1.5);
            EXPECT_TRUE(kvtest::SamePixels(out, ref)) << kModelName[model] << " masked " << masked;
        }
    }
}

TEST(HueSaturation, ACancelledRunReturnsFalse) {
    kvtest::EveryReportPasses clock;
    kvtest::CancelledRow row(TBpp32(0xFFFF0000u));
    for (Model m : {kHSV, kHLS, kHLS2, kHCL}) EXPECT_FALSE(RunTiled(m, &row.info, &row.img, 180, 1, 1)) << kModelName[m];
    // After the cancelled runs, the pixel still holds its input colour.
    EXPECT_EQ(row.Last().value, 0xFFFF0000u);
}

}  // namespace
