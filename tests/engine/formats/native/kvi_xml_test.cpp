/*
 * Checks the native kvi XML writer: the word tables that turn layer modes, antialias settings,
 * layer kinds, snap kinds, rendering intents, halftones and effects into text and back; the small
 * formatters for thumbnail sizes, chunk names, colours and times; and the builders that turn a
 * document, its snaps, guides, comic guide, colour profiles and each kind of layer into elements.
 * Each builder result is printed through PrintXml and compared whole, so attribute order, escaping
 * and number formatting are all pinned. The fixture fixes the time zone and wall clock so written
 * times repeat from run to run.
 */
#include "engine/formats/native/kvi_xml.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <numbers>
#include <string>

#include "engine/base/xml.h"
#include "engine/document/align.h"
#include "engine/document/color_management.h"
#include "engine/document/core.h"
#include "engine/document/layer.h"
#include "tests/support/icc_profiles.h"
#include "tests/support/report_clock.h"

namespace neet {
namespace {

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

// Printing "(none)" for a null element turns a missing element into a readable string mismatch
// instead of a null dereference.
std::string Print(const XMLElement* e) { return e ? PrintXml(*e) : "(none)"; }

TEST(KviWords, EveryListReadsBothWays) {
    // The mode words in enum order; the loop checks that each index maps to its word and that the
    // word maps back.
    const char* modes[] = {"through", "normal",    "mul",       "add",  "sub",        "inverse",   "div",
                           "overlay", "screen",    "light",     "dark", "diff",       "exclusion", "dodge",
                           "burn",    "softlight", "hardlight", "hue",  "saturation", "color",     "luminosity"};
    for (int m = 0; m < kLayerModeCount; ++m) {
        EXPECT_STREQ(ModeString(static_cast<TLayerMode>(m)), modes[m]);
        EXPECT_EQ(StringMode(modes[m]), m);
    }
    // Indices outside the table, here one past the end and a negative one, are written as normal
    // rather than failing.
    EXPECT_STREQ(ModeString(static_cast<TLayerMode>(21)), "normal");
    EXPECT_STREQ(ModeString(static_cast<TLayerMode>(-1)), "normal");
    // Reading is exact: a change of case, a trailing space, a trailing newline and the empty
    // string all fall back to normal.
    for (const char* w : {"Normal", "MUL", "", "mul ", "normal\n"}) EXPECT_EQ(StringMode(w), LayerModeNormal) << w;

    EXPECT_STREQ(AAString(LayerAAOff), "off");
    EXPECT_STREQ(AAString(LayerAAOn), "on");
    EXPECT_STREQ(AAString(LayerAAEach), "each");
    // An unknown antialias value falls back to each, not to off, and so does an unknown word such
    // as "OFF".
    EXPECT_STREQ(AAString(static_cast<TLayerAA>(7)), "each");
    EXPECT_EQ(StringAA("off"), LayerAAOff);
    EXPECT_EQ(StringAA("on"), LayerAAOn);
    EXPECT_EQ(StringAA("each"), LayerAAEach);
    EXPECT_EQ(StringAA("OFF"), LayerAAEach);

    const char* kinds[] = {"1bpp", "8bpp", "32bpp", "64bpp", "folder", "vector", "text"};
    for (int k = 0; k < 7; ++k) {
        EXPECT_STREQ(LayerTypeString(static_cast<TLayerType>(k)), kinds[k]);
        EXPECT_EQ(StringLayerType(kinds[k]), static_cast<TLayerType>(k));
    }
    // Layer kinds have no fallback: an unknown kind gives no word, and an unknown word gives an
    // empty optional.
    EXPECT_EQ(LayerTypeString(static_cast<TLayerType>(7)), nullptr);
    EXPECT_EQ(StringLayerType("32BPP"), std::nullopt);

    const char* snaps[] = {"para", "radial", "circle", "curve", "vanish"};
    for (int k = 0; k < 5; ++k) {
        EXPECT_STREQ(SnapTypeString(k), snaps[k]);
        EXPECT_EQ(StringSnapType(snaps[k]), k);
    }
    // Snap and halftone writers return null past their tables, while intents fall back to
    // perceptual.
    EXPECT_EQ(SnapTypeString(5), nullptr);

    const char* intents[] = {"perceptual", "saturation", "relative", "absolute"};
    for (int k = 0; k < 4; ++k) {
        EXPECT_STREQ(IntentString(k), intents[k]);
        EXPECT_EQ(StringIntent(intents[k]), k);
    }
    EXPECT_STREQ(IntentString(4), "perceptual");
    EXPECT_STREQ(IntentString(-1), "perceptual");

    const char* tones[] = {"none", "circle", "xline", "yline"};
    for (int k = 0; k < 4; ++k) {
        EXPECT_STREQ(HalftoneString(k), tones[k]);
        EXPECT_EQ(StringHalftone(tones[k]), k);
    }
    EXPECT_EQ(HalftoneString(4), nullptr);

    // Effect 0 has no word.
    EXPECT_EQ(EffectString(0), nullptr);
    EXPECT_STREQ(EffectString(1), "wcEdge");
    EXPECT_STREQ(EffectString(2), "wcEdge2");
    EXPECT_EQ(StringEffect("wcEdge2"), 2);
    // Effect words are matched with case, so a lower-case "e" is not found.
    EXPECT_EQ(StringEffect("wcedge"), std::nullopt);
}

TEST(KviValues, ThumbnailSizesChunkNamesColoursAndTimes) {
    // Each case gives an image size and its expected thumbnail: the longer side becomes 256 and
    // the shorter scales with it, never below 1. For 4961 x 7016, 256 x 4961 / 7016 = 181.0,
    // giving 181 x 256; for 100 x 3000 it is 8.5, written as 8; for 1 x 1000 it is 0.256, raised
    // to 1; a 10 x 10 image is scaled up to 256 x 256.
    struct Case {
        int w, h, tw, th;
    } cases[] = {
        {1000, 500, 256, 128},  {100, 3000, 8, 256},    {10, 10, 256, 256},
        {4961, 7016, 181, 256}, {7016, 4961, 256, 181}, {1, 1000, 1, 256},  // a side of 0 would be no image
    };
    for (const Case& c : cases) {
        int tw = 0, th = 0;
        KviThumbSize(c.w, c.h, &tw, &th);
        EXPECT_EQ(tw, c.tw) << c.w << " x " << c.h;
        EXPECT_EQ(th, c.th) << c.w << " x " << c.h;
    }
    // Chunk names carry the layer index in decimal; the vector and overlay prefixes end where a
    // sub-index is appended.
    EXPECT_EQ(KviLayerChunk(0), "layer0img");
    EXPECT_EQ(KviLayerChunk(1023), "layer1023img");
    EXPECT_EQ(KviVectorChunkPrefix(3) + "7", "layer3vector7");
    EXPECT_EQ(KviOverlayChunkPrefix(12) + "0", "layer12overlay0");
    // Colours are the 32-bit value in uppercase hex, zero padded to eight digits.
    EXPECT_EQ(KviColorString(TBpp32(0xFF000000u)), "FF000000");
    EXPECT_EQ(KviColorString(TBpp32(0x0000ABCDu)), "0000ABCD");
    // 2^31 = 2147483648 is one past the largest signed 32-bit value, so the text shows the time is
    // not narrowed to 32 bits.
    EXPECT_EQ(KviTimeString(int64_t{1} << 31), "2147483648") << "whole after 2038";
    EXPECT_EQ(KviTimeString(-1), "-1");
}

class KviElementTest : public ::testing::Test {
protected:
    // The zone and clock are members, so they are in effect from construction to the end of each
    // test, and every written time is kNow shown in UTC.
    KviElementTest() : zone_("UTC0"), clock_(kNow) {}

    static constexpr int64_t kNow = 1700000000;  // 2023-11-14T22:13:20 UTC
    kvtest::ScopedZone zone_;
    kvtest::StillWallClock clock_;
    XMLDocument doc_;
    // Built with two null pointers; each test sets on it only the fields its case needs.
    CMangaCore core_{nullptr, nullptr};
};

TEST_F(KviElementTest, DocumentElements) {
    core_.width = 4961;
    core_.height = 7016;
    core_.dpi = 600;
    core_.checkerBG = false;
    core_.bgColor = TBpp32(0xFF102030u);
    // The background colour is split into its bytes: 0xFF102030 gives R 16, G 32, B 48.
    EXPECT_EQ(Print(NewKovrinElement(doc_, core_)),
              "<Kovrin width=\"4961\" height=\"7016\" dpi=\"600\" checkerBG=\"false\" bgColorR=\"16\" bgColorG=\"32\" "
              "bgColorB=\"48\"/>\n");

    // A document never saved takes this save's moment and keeps it.
    EXPECT_EQ(Print(NewCreateTimeElement(doc_, core_)),
              "<CreateTime time=\"1700000000\" timeString=\"2023-11-14T22:13:20\"/>\n");
    EXPECT_EQ(core_.createTime, kNow);
    // 2^32 + 86400 = 4295053696, one day past the 32-bit unsigned range, checks both the number
    // and the date text beyond 32 bits.
    core_.createTime = (int64_t{1} << 32) + 86400;
    EXPECT_EQ(Print(NewCreateTimeElement(doc_, core_)),
              "<CreateTime time=\"4295053696\" timeString=\"2106-02-08T06:28:16\"/>\n")
        << "past 2038 the whole value";
    EXPECT_EQ(Print(NewUpdateTimeElement(doc_, core_)),
              "<UpdateTime time=\"1700000000\" timeString=\"2023-11-14T22:13:20\" rev=\"1\"/>\n")
        << "the first save of a new document writes rev 1";
    // Writing UpdateTime also stores the written revision back into core_.
    EXPECT_EQ(core_.revision, 1);
    EXPECT_EQ(Print(NewThumbElement(doc_, 181, 256)), "<Thumb width=\"181\" height=\"256\" bin=\"thumb\"/>\n");

    // Six snaps, one of each known kind and one of unknown kind 9; each kind writes only its own
    // attributes.
    std::vector<CSnapData> snaps(6);
    // The name mixes non-ASCII text with the four characters XML must escape inside an attribute.
    snaps[0].name = L"平行 <&\">";
    snaps[0].kind = CSnapData::KindParallel;
    // Reals print with six significant digits: pi/4 becomes 0.785398, and 1234.5678 below becomes
    // 1234.57.
    snaps[0].angle = std::numbers::pi / 4;
    snaps[1].kind = CSnapData::KindRadial;
    snaps[1].centerX = -5;
    snaps[1].centerY = 70000;
    snaps[2].kind = CSnapData::KindCircle;
    snaps[3].kind = CSnapData::KindCurve;
    snaps[3].closed = true;
    snaps[3].curve = {{1.5, 2}, {1234.5678, -0.25}};
    snaps[4].kind = CSnapData::KindVanish;
    snaps[4].setPoints[0] = {10, 20};
    snaps[4].setCount = 1;  // all four points are written
    snaps[5].name = L"odd";
    // An unknown kind writes only the name, with no type and no points.
    snaps[5].kind = 9;
    EXPECT_EQ(Print(NewSnapsElement(doc_, snaps)),
              "<Snaps>\n"
              "    <Snap name=\"平行 &lt;&amp;&quot;&gt;\" type=\"para\" rad=\"0.785398\"/>\n"
              "    <Snap name=\"\" type=\"radial\" x=\"-5\" y=\"70000\"/>\n"
              "    <Snap name=\"\" type=\"circle\" x=\"0\" y=\"0\"/>\n"
              "    <Snap name=\"\" type=\"curve\" ellipse=\"true\">\n"
              "        <point x=\"1.5\" y=\"2\"/>\n"
              "        <point x=\"1234.57\" y=\"-0.25\"/>\n"
              "    </Snap>\n"
              "    <Snap name=\"\" type=\"vanish\">\n"
              "        <point x=\"10\" y=\"20\"/>\n"
              "        <point x=\"0\" y=\"0\"/>\n"
              "        <point x=\"0\" y=\"0\"/>\n"
              "        <point x=\"0\" y=\"0\"/>\n"
              "    </Snap>\n"
              "    <Snap name=\"odd\"/>\n"
              "</Snaps>\n");
    // An empty list still gives an element, self-closed, unlike the comic guide below.
    EXPECT_EQ(Print(NewSnapsElement(doc_, {})), "<Snaps/>\n");
    // Small values print in exponent form: 1e-5 comes out as 1e-05.
    EXPECT_EQ(Print(NewGuidesElement(doc_, {{0, 120.5}, {1, 1e-5}})),
              "<Guides>\n    <Guide dir=\"0\" pos=\"120.5\"/>\n    <Guide dir=\"1\" pos=\"1e-05\"/>\n</Guides>\n");
    EXPECT_EQ(Print(NewGuidesElement(doc_, {})), "<Guides/>\n");

    CMangaComicGuide guide;
    // A default guide is disabled, and a disabled guide writes no element at all.
    EXPECT_EQ(NewComicGuideElement(doc_, guide), nullptr) << "no guide, no element";
    guide.enabled = true;
    guide.spread = true;
    guide.outerWidth = 18.2;
    // Once enabled, every field is written, the unset ones with their defaults.
    EXPECT_EQ(Print(NewComicGuideElement(doc_, guide)),
              "<ComicGuide visible=\"false\" spread=\"true\" outerWidth=\"18.2\" outerHeight=\"10\" innerWidth=\"5\" "
              "innerHeight=\"5\" nuritashi=\"0.3\" spineWidth=\"0\"/>\n");
    // An active index of -1 is written as it is.
    EXPECT_EQ(Print(NewLayersElement(doc_, -1)), "<Layers active=\"-1\"/>\n");
}

TEST_F(KviElementTest, ProfilesAreNamedOnlyWhenLoadedWithData) {
    CMangaEngineCMS cms;
    // With no profiles opened only the four flags are written, with no ICCProfile children.
    EXPECT_EQ(Print(NewICCProfilesElement(doc_, cms)),
              "<ICCProfiles enabled=\"false\" cmykView=\"false\" blackPoint=\"true\" "
              "renderingIntent=\"perceptual\"/>\n");
    const std::vector<uint8_t> rgb = kvtest::SRGBProfile(), cmyk = kvtest::CMYKProfile();
    // The children appear only once profiles load from real data; ASSERT stops the test if the
    // test profiles fail to open.
    ASSERT_TRUE(cms.OpenProfileRGB(rgb.data(), static_cast<uint32_t>(rgb.size())));
    ASSERT_TRUE(cms.OpenProfileCMYK(cmyk.data(), static_cast<uint32_t>(cmyk.size())));
    cms.SetEnabled(true);
    cms.SetBlackPoint(false);
    // Intent 2 is written as relative, the third word of the intent table.
    cms.SetIntent(2);
    EXPECT_EQ(Print(NewICCProfilesElement(doc_, cms)),
              "<ICCProfiles enabled=\"true\" cmykView=\"false\" blackPoint=\"false\" renderingIntent=\"relative\">\n"
              "    <ICCProfile type=\"rgb\" bin=\"icc_rgb\"/>\n"
              "    <ICCProfile type=\"cmyk\" bin=\"icc_cmyk\"/>\n"
              "</ICCProfiles>\n");
    // An intent outside the table is written as perceptual.
    cms.SetIntent(9);
    EXPECT_STREQ(NewICCProfilesElement(doc_, cms)->Attribute("renderingIntent"), "perceptual");
}

// A Layer of every kind as the library prints it.
TEST_F(KviElementTest, LayersOfEveryKind) {
    core_.width = 300;
    core_.height = 200;
    // Each made layer points at core_, is sized 300 x 200 and gets id 4, so it writes the common
    // attributes below unless a case changes one.
    auto make = [&](TLayerType kind) {
        auto layer = std::make_unique<CMangaLayer>();
        layer->document = &core_;
        layer->kind = kind;
        layer->Initialize(300, 200);
        layer->id = 4;
        return layer;
    };
    // The attributes every layer writes first, in this order; cases that change one of them spell
    // the string out instead.
    const std::string common =
        "ofsx=\"0\" ofsy=\"0\" width=\"300\" height=\"200\" mode=\"normal\" alpha=\"255\" visible=\"true\" "
        "protectAlpha=\"false\" locked=\"false\" clipping=\"false\" masking=\"false\" maskingType=\"0\" "
        "group=\"-1\" id=\"4\" draft=\"false\" parentId=\"-1\" name=\"\"";

    auto l1 = make(LayerType1Bpp);
    // 1-bit layers write their colour after bin.
    l1->SetColor(TBpp32(0xFF0000FFu));
    EXPECT_EQ(Print(NewLayerElement(doc_, *l1, 0)),
              "<Layer " + common + " binType=\"2\" bin=\"layer0img\" color=\"FF0000FF\" type=\"1bpp\"/>\n");

    auto l8 = make(LayerType8Bpp);
    l8->Prop()->halftoneType = HALFTONE_CIRCLE;
    l8->Prop()->halftoneLine = 85;
    // Density type 1 is written as fixed, and the density value follows it.
    l8->Prop()->halftoneDensityType = 1;
    l8->Prop()->halftoneDensityValue = 30;
    EXPECT_EQ(Print(NewLayerElement(doc_, *l8, 1)),
              "<Layer " + common +
                  " binType=\"2\" bin=\"layer1img\" color=\"FF000000\" halftoneType=\"circle\" halftoneLine=\"85\" "
                  "halftoneDensityType=\"fixed\" halftoneDensityValue=\"30\" type=\"8bpp\"/>\n");
    l8->Prop()->halftoneType = static_cast<THalftoneType>(7);
    // Density type 0 drops both density attributes.
    l8->Prop()->halftoneDensityType = 0;
    EXPECT_EQ(Print(NewLayerElement(doc_, *l8, 1)),
              "<Layer " + common + " binType=\"2\" bin=\"layer1img\" color=\"FF000000\" halftoneLine=\"85\" " +
                  "type=\"8bpp\"/>\n")
        << "an unknown halftone writes no type but its ruling";

    auto l32 = make(LayerType32Bpp);
    l32->SetName(L"線画 \"1\" <a&b>");
    l32->SetMode(LayerModeMul);
    l32->SetAlpha(128);
    l32->SetOffset(-128, 256);
    l32->SetClipping(true);
    l32->group = 3;
    l32->parentId = 9;
    l32->SetEffectType(CMangaLayerProp::EffectWcEdge2);
    l32->SetEffectWcPixel(4);
    l32->SetEffectWcAlpha(200);
    // This 32-bit layer writes no colour attribute, and its effect word is followed by its edge
    // pixel and alpha values.
    EXPECT_EQ(Print(NewLayerElement(doc_, *l32, 2)),
              "<Layer ofsx=\"-128\" ofsy=\"256\" width=\"300\" height=\"200\" mode=\"mul\" alpha=\"128\" "
              "visible=\"true\" protectAlpha=\"false\" locked=\"false\" clipping=\"true\" masking=\"false\" "
              "maskingType=\"0\" group=\"3\" id=\"4\" draft=\"false\" parentId=\"9\" "
              "name=\"線画 &quot;1&quot; &lt;a&amp;b&gt;\" effect=\"wcEdge2\" wcEdgePx=\"4\" wcEdgeAlpha=\"200\" "
              "binType=\"2\" bin=\"layer2img\" type=\"32bpp\"/>\n");

    auto l64 = make(LayerType64Bpp);
    l64->SetMode(static_cast<TLayerMode>(21));
    EXPECT_EQ(Print(NewLayerElement(doc_, *l64, 3)),
              "<Layer " + common + " binType=\"2\" bin=\"layer3img\" type=\"64bpp\"/>\n")
        << "mode 21 is written normal";

    auto folder = make(LayerTypeFolder);
    folder->SetMode(LayerModeThrough);
    folder->SetOpenFolder(false);
    std::string folderCommon = common;
    // The first "normal" in common is the mode attribute, and 6 is its length.
    folderCommon.replace(folderCommon.find("normal"), 6, "through");
    EXPECT_EQ(Print(NewLayerElement(doc_, *folder, 4)),
              "<Layer " + folderCommon + " folderOpen=\"false\" binType=\"2\" bin=\"layer4img\" type=\"folder\"/>\n")
        << "a folder names a chunk it does not have";

    auto vector = make(LayerTypeVector);
    // Vector layers write their count and antialias word before binType.
    vector->vectorCount = 7;
    vector->SetAA(LayerAAOff);
    EXPECT_EQ(Print(NewLayerElement(doc_, *vector, 5)),
              "<Layer " + common + " vectorCount=\"7\" aa=\"off\" binType=\"2\" bin=\"layer5img\" type=\"vector\"/>\n");

    auto text = make(LayerTypeText);
    text->textBalloon.SetFont(L"Serif", 0);
    text->textBalloon.AddLine(L"ふきだし");
    text->textBalloon.antiAlias = false;
    text->textBalloon.textColor = TBpp32(0xFF336699u);
    text->textOffsetX = 12;
    text->textOffsetY = -3;
    // Text attributes follow bin, and each balloon line becomes a Line child.
    EXPECT_EQ(Print(NewLayerElement(doc_, *text, 6)),
              "<Layer " + common +
                  " binType=\"2\" bin=\"layer6img\" type=\"text\" font=\"Serif\" unit=\"pt\" cs=\"10\" lm=\"0\" "
                  "cm=\"0\" column=\"false\" bold=\"false\" italic=\"false\" strike=\"false\" under=\"false\" "
                  "align=\"top\" rotRad=\"0\" tofsx=\"12\" tofsy=\"-3\" taa=\"false\" color=\"FF336699\">\n"
                  "    <Line text=\"ふきだし\"/>\n"
                  "</Layer>\n")
        << "type right after bin: the balloon set it first";
}

}  // namespace
}  // namespace neet
