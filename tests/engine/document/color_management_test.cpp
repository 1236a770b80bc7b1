// Colour management: defaults, the transforms and their settings, the
// conversions of a 32-bit image, profiles checked and listed, and profiles
// found in PNG and JPEG bytes made here by hand.
#include "engine/document/color_management.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/xml.h"
#include "engine/document/embedded_profile.h"
#include "engine/image/image.h"
#include "platform/win/color_profile.h"
#include "tests/support/icc_profiles.h"
#include "tests/support/test_support.h"

namespace neet {
namespace {

using Bytes = std::vector<uint8_t>;

// Byte builders for hand-made files; AppendBe32 writes big-endian, the order PNG chunk lengths and
// JPEG segment lengths use.
void Append(Bytes& b, std::initializer_list<uint8_t> v) { b.insert(b.end(), v); }
void Append(Bytes& b, const Bytes& v) { b.insert(b.end(), v.begin(), v.end()); }
void Append(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }
void AppendBe32(Bytes& b, uint32_t v) { Append(b, {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}); }

// Compresses with the engine's zlib encoder into a buffer of the input's size plus 1024, then
// trims to the n bytes written; a failed encode is recorded as a test failure.
Bytes Deflate(const Bytes& raw) {
    Bytes out(raw.size() + 1024);
    int n = 0;
    EXPECT_TRUE(ZlibEncode(raw.data(), static_cast<int>(raw.size()), out.data(), &n, static_cast<int>(out.size())));
    out.resize(n);
    return out;
}

// A PNG chunk with its length field; the checksum is not read, so it is 0.
Bytes PngChunk(const std::string& type, const Bytes& data, uint32_t length) {
    // The length is passed apart from the data so cases can declare a length that disagrees with
    // the payload.
    Bytes b;
    AppendBe32(b, length);
    Append(b, type);
    Append(b, data);
    AppendBe32(b, 0);
    return b;
}

// Signature, a header chunk, then the given chunks and the end chunk.
Bytes Png(std::initializer_list<Bytes> chunks, bool end = true) {
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The header carries 13 zero bytes; only the chunk layout matters for finding a profile.
    Append(b, PngChunk("IHDR", Bytes(13, 0), 13));
    for (const Bytes& c : chunks) Append(b, c);
    // end is false for cases whose declared length runs past the buffer, so no bytes follow the
    // broken chunk.
    if (end) Append(b, PngChunk("IEND", {}, 0));
    return b;
}

// iCCP data is the profile name, its null terminator, a compression method byte, then the deflated
// profile; PNG defines only method 0, and the tests expect any other value to be refused.
Bytes ICCPData(const Bytes& profile, uint8_t method) {
    Bytes d;
    Append(d, std::string("ICC Profile"));
    Append(d, {0, method});
    Append(d, Deflate(profile));
    return d;
}

Bytes JpegSegment(uint8_t marker, const Bytes& payload) {
    // The big-endian length counts its own two bytes plus the payload, so a 14-byte payload stores
    // 16.
    Bytes b = {0xFF, marker, uint8_t((payload.size() + 2) >> 8), uint8_t(payload.size() + 2)};
    Append(b, payload);
    return b;
}

Bytes App2Icc(uint8_t sequence, uint8_t count, const Bytes& part) {
    // An APP2 ICC segment: the identifier and its null terminator, the 1-based sequence number,
    // the total count, then this piece of the profile.
    Bytes p;
    Append(p, std::string("ICC_PROFILE"));
    Append(p, {0, sequence, count});
    Append(p, part);
    return JpegSegment(0xE2, p);
}

Bytes Jpeg(std::initializer_list<Bytes> segments) {
    // Start-of-image, an APP0 segment, the given segments, then a start-of-scan segment, two bytes
    // of scan data and the two-byte end-of-image marker, which the after-scan case trims off.
    Bytes b = {0xFF, 0xD8};
    Append(b, JpegSegment(0xE0, Bytes{'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0}));
    for (const Bytes& s : segments) Append(b, s);
    Append(b, {0xFF, 0xDA, 0, 2, 0x12, 0x34, 0xFF, 0xD9});
    return b;
}

// 4 × 3 pixels of distinct colours and alphas.
CImage32 Sample() {
    // Alpha rises 0x30 per column from 0x10, and colours step by column and row, so all 12 pixels
    // differ; for example (1, 0) has alpha 0x40.
    CImage32 img(4, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            img.PixelSet(x, y,
                         TBpp32(uint32_t(0x10 + 0x30 * x + y) << 24 | 0x406080u + uint32_t(x * 0x0B0705 + y * 9)));
    return img;
}

TEST(ColorManagement, ANewInstanceHoldsSRGBAndChangesNothing) {
    // A fresh instance is off and holds a default display profile, but it has no working RGB
    // profile, so the display transform cannot yet be built.
    CMangaEngineCMS cms;
    EXPECT_FALSE(cms.Enabled());
    EXPECT_FALSE(cms.CMYKSoftProof());
    EXPECT_TRUE(cms.UseMonitorProfile());
    EXPECT_TRUE(cms.BlackPoint());
    EXPECT_EQ(cms.Intent(), 0);
    ASSERT_NE(cms.profile[CMangaEngineCMS::DefaultDispProfile], nullptr);
    EXPECT_FALSE(cms.ProfileNameDisp().empty());
    EXPECT_TRUE(cms.ProfileDataDisp().empty());
    EXPECT_TRUE(cms.HasProfileDisp());
    EXPECT_FALSE(cms.HasProfileRGB());
    EXPECT_FALSE(cms.CanTransformDisp()) << "no working profile yet";

    const Bytes linear = kvtest::LinearRGBProfile();
    ASSERT_TRUE(cms.OpenProfileRGB(linear.data(), uint32_t(linear.size())));
    CImage32 img = Sample(), before = Sample();
    // Even with a working profile opened, TransformAuto leaves pixels untouched while Enabled is
    // false.
    cms.TransformAuto(&img);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) ASSERT_EQ(img.PixelGet(x, y), before.PixelGet(x, y)) << "switched off";
}

TEST(ColorManagement, IntentsAndFlagsGoToTheLibraryAsItNumbersThem) {
    CMangaEngineCMS cms;
    const struct {
        int intent, lcms;
    } cases[] = {{0, INTENT_PERCEPTUAL},
                 {1, INTENT_SATURATION},
                 {2, INTENT_RELATIVE_COLORIMETRIC},
                 {3, INTENT_ABSOLUTE_COLORIMETRIC},
                 {4, INTENT_PERCEPTUAL},
                 {-1, INTENT_PERCEPTUAL}};
    for (const auto& c : cases) {
        // SetIntent takes the engine's numbering 0 to 3, and IntentLCMS maps it to Little CMS
        // constants; 4 and -1 fall back to perceptual.
        cms.SetIntent(c.intent);
        EXPECT_EQ(cms.IntentLCMS(), c.lcms) << c.intent;
    }
    // The library numbers saturation 2 and relative colorimetric 1, the reverse of the engine's
    // order, so the mapping is not an identity.
    EXPECT_EQ(INTENT_SATURATION, 2);
    EXPECT_EQ(INTENT_RELATIVE_COLORIMETRIC, 1);
    // Black point compensation is on by default and becomes the library flag; switching it off
    // leaves no flags.
    EXPECT_EQ(cms.TransformFlagLCMS(), uint32_t(cmsFLAGS_BLACKPOINTCOMPENSATION));
    cms.SetBlackPoint(false);
    EXPECT_EQ(cms.TransformFlagLCMS(), 0u);
}

TEST(ColorManagement, TheDisplayTransformChangesOnlyTheColoursInsideTheRectangle) {
    CMangaEngineCMS cms;
    const Bytes linear = kvtest::LinearRGBProfile();
    ASSERT_TRUE(cms.OpenProfileRGB(linear.data(), uint32_t(linear.size())));
    cms.RefreshTransform();
    ASSERT_TRUE(cms.CanTransformDisp());

    CImage32 img = Sample();
    const CImage32 before = Sample();
    // The rectangle covers x 1..2 and y 1..5 but the image has 3 rows, so only rows 1 and 2
    // convert; alpha is checked unchanged everywhere.
    cms.TransformDisp(&img, NRECT(1, 1, 2, 5));  // reaches past the bottom
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            const uint32_t now = img.PixelGet(x, y).value, was = before.PixelGet(x, y).value;
            EXPECT_EQ(now >> 24, was >> 24) << "alpha at " << x << ", " << y;
            const bool inside = x >= 1 && x <= 2 && y >= 1;
            // Inside, colours change because a linear working profile maps mid tones brighter on
            // the sRGB display profile.
            if (inside)
                EXPECT_NE(now, was) << "linear mid tones brighten at " << x << ", " << y;
            else
                EXPECT_EQ(now, was) << "outside at " << x << ", " << y;
        }

    // The same through Transform on packed RGB.
    const uint8_t in[3] = {0x40, 0x60, 0x80};
    uint8_t out[3] = {};
    // The first call shows that packed conversion works; the second converts the pixel's original
    // colour and must equal what TransformDisp wrote at (1, 1).
    ASSERT_TRUE(cms.Transform(CMangaEngineCMS::RGBToDisp, in, out, 1));
    const TBpp32 p = img.PixelGet(1, 1);
    const TBpp32 q = before.PixelGet(1, 1);
    const uint8_t in2[3] = {q.r, q.g, q.b};
    ASSERT_TRUE(cms.Transform(CMangaEngineCMS::RGBToDisp, in2, out, 1));
    EXPECT_EQ(out[0], p.r);
    EXPECT_EQ(out[1], p.g);
    EXPECT_EQ(out[2], p.b);
}

TEST(ColorManagement, WithoutADisplayProfileNothingIsConverted) {
    CMangaEngineCMS cms;
    // Clearing the default display profile leaves no target, so no transform is built and
    // TransformAuto changes nothing even when enabled.
    cms.ClearProfile(CMangaEngineCMS::DefaultDispProfile);
    const Bytes linear = kvtest::LinearRGBProfile();
    ASSERT_TRUE(cms.OpenProfileRGB(linear.data(), uint32_t(linear.size())));
    cms.SetEnabled(true);
    cms.RefreshTransform();
    EXPECT_FALSE(cms.HasProfileDisp());
    EXPECT_EQ(cms.transform[CMangaEngineCMS::RGBToDisp].load(), nullptr);
    CImage32 img = Sample();
    const CImage32 before = Sample();
    cms.TransformAuto(&img);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(img.PixelGet(x, y), before.PixelGet(x, y));
    uint8_t rgb[3] = {1, 2, 3}, out[3];
    EXPECT_FALSE(cms.Transform(CMangaEngineCMS::RGBToDisp, rgb, out, 1));
    EXPECT_TRUE(cms.transformFailed[CMangaEngineCMS::RGBToDisp].load()) << "not tried again until cleared";
    // Restoring an sRGB display profile is not enough on its own: InitBadTransform clears the
    // failure mark, and only then does the next call build the transform and succeed.
    cms.InitProfileDispSRGB();
    cms.InitBadTransform();
    EXPECT_TRUE(cms.Transform(CMangaEngineCMS::RGBToDisp, rgb, out, 1));
}

TEST(ColorManagement, SoftProofGoesThroughTheCMYKProfile) {
    CMangaEngineCMS cms;
    const Bytes srgb = kvtest::SRGBProfile(), cmyk = kvtest::CMYKProfile();
    ASSERT_TRUE(cms.OpenProfileRGB(srgb.data(), uint32_t(srgb.size())));
    ASSERT_TRUE(cms.OpenProfileCMYK(cmyk.data(), uint32_t(cmyk.size())));
    EXPECT_EQ(cms.ProfileNameCMYK(), "Crude CMYK");
    cms.SetEnabled(true);
    // With soft proofing the conversion is routed through the CMYK profile, so out-of-gamut
    // colours move.
    cms.SetCMYKSoftProof(true);
    cms.RefreshTransform();
    ASSERT_TRUE(cms.CanTransformCMYK());

    // Saturated blue lies outside the crude printer's gamut; white and black
    // come back close to themselves.
    CImage32 img(3, 1);
    // Half-transparent saturated blue may change colour, but its alpha 0x80 must stay.
    img.PixelSet(0, 0, TBpp32(0x800000FFu));
    img.PixelSet(1, 0, TBpp32(0xFFFFFFFFu));
    img.PixelSet(2, 0, TBpp32(0xFF000000u));
    cms.TransformAuto(&img);
    EXPECT_NE(img.PixelGet(0, 0).value, 0x800000FFu);
    EXPECT_EQ(img.PixelGet(0, 0).a, 0x80);
    EXPECT_GE(img.PixelGet(1, 0).r, 0xF0);
    EXPECT_LE(img.PixelGet(2, 0).g, 0x30);

    const uint8_t rgb[6] = {255, 255, 255, 0, 0, 0};
    uint16_t out[8] = {};
    // Four 16-bit channels per pixel fill out[0..3] and out[4..7]; indices 3 and 7 are the black
    // channels.
    cms.RGB8_To_CMYK16(rgb, out, 2);
    EXPECT_LT(out[3], 0x1000) << "white needs no black ink";
    EXPECT_GT(out[7], 0xE000) << "black is mostly black ink";
}

TEST(ColorManagement, ConvertingOnTwelveThreadsAtOnceCreatesOneTransform) {
    CMangaEngineCMS cms;
    const Bytes linear = kvtest::LinearRGBProfile();
    ASSERT_TRUE(cms.OpenProfileRGB(linear.data(), uint32_t(linear.size())));
    cms.SetEnabled(true);
    // FreeTransform drops the built transform so all twelve threads find it missing and race to
    // create it lazily.
    cms.FreeTransform();
    CImage32 reference = Sample();
    std::vector<CImage32> images(12);
    for (CImage32& img : images) img.Copy(&reference);
    std::vector<std::thread> threads;
    for (CImage32& img : images) threads.emplace_back([&cms, &img] { cms.TransformAuto(&img); });
    for (std::thread& t : threads) t.join();
    // The atomic slot must end with one handle that a later call reuses, and every image must
    // match a single-threaded conversion.
    const TCmsHandle created = cms.transform[CMangaEngineCMS::RGBToDisp].load();
    ASSERT_NE(created, nullptr);
    cms.TransformAuto(&reference);
    EXPECT_EQ(cms.transform[CMangaEngineCMS::RGBToDisp].load(), created);
    for (const CImage32& img : images)
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) ASSERT_EQ(img.PixelGet(x, y), reference.PixelGet(x, y));
}

TEST(ColorManagement, CopyTakesProfilesAndSettings) {
    CMangaEngineCMS src, dst;
    const Bytes linear = kvtest::LinearRGBProfile(), cmyk = kvtest::CMYKProfile();
    ASSERT_TRUE(src.OpenProfileRGB(linear.data(), uint32_t(linear.size())));
    ASSERT_TRUE(src.OpenProfileCMYK(cmyk.data(), uint32_t(cmyk.size())));
    src.SetEnabled(true);
    src.SetIntent(CMangaEngineCMS::IntentSaturation);
    src.SetBlackPoint(false);
    // Copy takes profile bytes, names and settings, and leaves the destination with a display
    // transform built, without a RefreshTransform call.
    dst.Copy(&src);
    EXPECT_EQ(dst.ProfileDataRGB(), linear);
    EXPECT_EQ(dst.ProfileDataCMYK(), cmyk);
    EXPECT_EQ(dst.ProfileNameRGB(), "Linear RGB");
    EXPECT_TRUE(dst.Enabled());
    EXPECT_EQ(dst.Intent(), CMangaEngineCMS::IntentSaturation);
    EXPECT_FALSE(dst.BlackPoint());
    EXPECT_NE(dst.transform[CMangaEngineCMS::RGBToDisp].load(), nullptr) << "rebuilt";
}

TEST(ColorManagement, CheckICCProfileTellsRGBFromCMYKAndRefusesTheRest) {
    const struct {
        const char* name;
        Bytes bytes;
        bool ok;
        CMangaEngineCMS::ColorMode mode;
    } cases[] = {
        {"grey", kvtest::GreyProfile(), false, CMangaEngineCMS::ColorModeRGB},
        {"rgb", kvtest::LinearRGBProfile(), true, CMangaEngineCMS::ColorModeRGB},
        {"cmyk", kvtest::CMYKProfile(), true, CMangaEngineCMS::ColorModeCMYK},
        {"garbage", Bytes(200, 7), false, CMangaEngineCMS::ColorModeRGB},
    };
    for (const auto& c : cases) {
        // mode starts outside the enum so a missing write would show; grey profiles and
        // non-profile bytes are refused, and accepted ones report their colour space and a
        // non-empty description.
        auto mode = CMangaEngineCMS::ColorMode(-1);
        std::string description;
        EXPECT_EQ(CMangaEngineCMS::CheckICCProfile(c.bytes.data(), uint32_t(c.bytes.size()), &mode, &description), c.ok)
            << c.name;
        if (c.ok) {
            EXPECT_EQ(mode, c.mode) << c.name;
            EXPECT_FALSE(description.empty()) << c.name;
        }
    }
}

TEST(ColorManagement, ProfileListsSortFilesByColourSpaceAndAbbreviate) {
    const std::string dir = kvtest::MakeTempDir();
    const auto write = [&](const char* name, const Bytes& b) {
        std::ofstream(dir + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
        return std::wstring(dir.begin(), dir.end()) + L"/" + std::wstring(name, name + std::strlen(name));
    };
    CColorProfiles list;
    // Profiles are added by path: grey and missing files are skipped, and RGB and CMYK go to
    // separate path and name lists, each named by the profile's own description.
    list.AddProfile(write("rgb.icc", kvtest::LinearRGBProfile()));
    list.AddProfile(write("cmyk.icc", kvtest::CMYKProfile()));
    list.AddProfile(write("grey.icc", kvtest::GreyProfile()));
    list.AddProfile(L"/nonexistent/profile.icc");
    ASSERT_EQ(list.rgbPath.size(), 1u);
    ASSERT_EQ(list.cmykPath.size(), 1u);
    EXPECT_EQ(list.rgbName[0], "Linear RGB");
    EXPECT_EQ(list.cmykName[0], "Crude CMYK");

    list.rgbName = {"14 characters!", "ten chars!"};
    // Names longer than 10 characters are cut to 10 and get three dots, so the 14-character name
    // becomes 13 characters; a name of exactly 10 is kept.
    list.AbbreviateName(10);
    EXPECT_EQ(list.rgbName[0], "14 charact...");
    EXPECT_EQ(list.rgbName[1], "ten chars!");
    EXPECT_EQ(list.cmykName[0], "Crude CMYK");
    list.ClearProfile();
    EXPECT_TRUE(list.rgbPath.empty() && list.rgbName.empty() && list.cmykPath.empty() && list.cmykName.empty());
}

TEST(ColorManagement, TheICCFolderIsTheSystemsWhenItExists) {
    const std::string dir = kvtest::MakeTempDir();
    // The system folder is returned only while it exists, otherwise an empty string; the override
    // is reset at the end so later tests see the default.
    win::SetColorDirectory(std::wstring(dir.begin(), dir.end()));
    EXPECT_EQ(CMangaEngineCMS::GetICCDirectory(), std::wstring(dir.begin(), dir.end()));
    win::SetColorDirectory(L"/nonexistent/icc");
    EXPECT_EQ(CMangaEngineCMS::GetICCDirectory(), L"");
    win::SetColorDirectory(L"");
}

TEST(EmbeddedProfile, PngProfileChunks) {
    const Bytes profile = kvtest::LinearRGBProfile();
    const Bytes chunk0 = ICCPData(profile, 0);
    // n is the true data length, reused for the method-1 case because its deflated part is the
    // same size.
    const uint32_t n = uint32_t(chunk0.size());
    const struct {
        const char* name;
        Bytes file;
        bool found;
    } cases[] = {
        {"method 0", Png({PngChunk("iCCP", chunk0, n)}), true},
        {"after other chunks", Png({PngChunk("gAMA", Bytes(4, 1), 4), PngChunk("iCCP", chunk0, n)}), true},
        {"method 1", Png({PngChunk("iCCP", ICCPData(profile, 1), n)}), false},
        {"longer than the file", Png({PngChunk("iCCP", chunk0, n + 100)}, false), false},
        {"length past 4 GiB arithmetic", Png({PngChunk("iCCP", chunk0, 0xFFFFFFFFu)}, false), false},
        {"no terminator after the name", Png({PngChunk("iCCP", Bytes(10, 'a'), 10)}), false},
        {"name only", Png({PngChunk("iCCP", Bytes{'a', 0}, 2)}), false},
        {"none", Png({}), false},
        {"a chunk running past the end first", Png({PngChunk("tEXt", Bytes(4, 1), 0x7FFFFFF0u)}, false), false},
        {"shorter than a signature", Bytes{0x89, 'P'}, false},
    };
    for (const auto& c : cases) {
        // Found profiles must match byte for byte; refused files must leave the sentinel 42 in
        // out, so a failed search writes nothing.
        Bytes out = {42};
        EXPECT_EQ(FindPngProfile(c.file, &out), c.found) << c.name;
        if (c.found)
            EXPECT_EQ(out, profile) << c.name;
        else
            EXPECT_EQ(out, Bytes{42}) << c.name << ": untouched";
    }
}

TEST(EmbeddedProfile, JpegProfileSegmentsJoinBySequenceNumber) {
    const Bytes profile = kvtest::LinearRGBProfile();
    // The profile is split into two halves that must be rejoined by sequence number whatever their
    // order; other APP2 segments and ones too short for the identifier are skipped.
    const size_t half = profile.size() / 2;
    const Bytes a(profile.begin(), profile.begin() + half), b(profile.begin() + half, profile.end());
    const Bytes other = JpegSegment(0xE2, Bytes{'M', 'P', 'F', 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    const Bytes shortApp2 = JpegSegment(0xE2, Bytes{'I', 'C', 'C', '_', 'P', 'R'});
    const struct {
        const char* name;
        Bytes file;
        bool found;
    } cases[] = {
        {"one segment", Jpeg({App2Icc(1, 1, profile)}), true},
        {"two in order", Jpeg({App2Icc(1, 2, a), App2Icc(2, 2, b)}), true},
        {"two out of order", Jpeg({App2Icc(2, 2, b), App2Icc(1, 2, a)}), true},
        {"other and short APP2 segments between", Jpeg({App2Icc(1, 2, a), other, shortApp2, App2Icc(2, 2, b)}), true},
        {"a repeated number keeps the first", Jpeg({App2Icc(1, 2, a), App2Icc(1, 2, b), App2Icc(2, 2, b)}), true},
        {"none", Jpeg({other}), false},
        {"not a JPEG", Bytes{0x89, 'P', 'N', 'G'}, false},
    };
    for (const auto& c : cases) {
        Bytes out;
        EXPECT_EQ(FindJpegProfile(c.file, &out), c.found) << c.name;
        if (c.found) EXPECT_EQ(out, profile) << c.name;
    }

    // A segment after the scan is not read; a segment running past the end stops the walk.
    Bytes afterScan = Jpeg({});
    // Dropping the end marker and appending an ICC segment puts it after the scan, where the
    // search stops.
    afterScan.resize(afterScan.size() - 2);
    Append(afterScan, App2Icc(1, 1, profile));
    Bytes out;
    EXPECT_FALSE(FindJpegProfile(afterScan, &out));
    Bytes cut = Jpeg({App2Icc(1, 1, profile)});
    // Cutting at 40 bytes keeps the 20 bytes of start marker and APP0 plus 20 bytes of the ICC
    // segment, whose declared length then runs past the end.
    cut.resize(40);
    EXPECT_FALSE(FindJpegProfile(cut, &out));
}

TEST(ColorManagement, AnImageProfileTurnsColourManagementOn) {
    const Bytes profile = kvtest::LinearRGBProfile();
    const Bytes chunk = ICCPData(profile, 0);
    CMangaEngineCMS cms;
    // A profile found in PNG or JPEG bytes becomes the working RGB profile and switches colour
    // management on.
    EXPECT_TRUE(cms.OpenProfilePNG(Png({PngChunk("iCCP", chunk, uint32_t(chunk.size()))})));
    EXPECT_EQ(cms.ProfileDataRGB(), profile);
    EXPECT_TRUE(cms.Enabled());

    CMangaEngineCMS jpeg;
    EXPECT_TRUE(jpeg.OpenProfileJpeg(Jpeg({App2Icc(1, 1, profile)})));
    EXPECT_TRUE(jpeg.Enabled());

    // Method 1, or no profile at all, changes nothing.
    CMangaEngineCMS none;
    // The method-1 chunk and a JPEG without ICC segments are refused, so neither the profile nor
    // the switch changes.
    EXPECT_FALSE(none.OpenProfilePNG(Png({PngChunk("iCCP", ICCPData(profile, 1), uint32_t(chunk.size()))})));
    EXPECT_FALSE(none.OpenProfileJpeg(Jpeg({})));
    EXPECT_FALSE(none.HasProfileRGB());
    EXPECT_FALSE(none.Enabled());

    // Without a display profile the working profile is taken, but nothing switches on.
    CMangaEngineCMS blind;
    blind.ClearProfile(CMangaEngineCMS::DefaultDispProfile);
    EXPECT_TRUE(blind.OpenProfilePNG(Png({PngChunk("iCCP", chunk, uint32_t(chunk.size()))})));
    EXPECT_FALSE(blind.Enabled());

    // From a file.
    const std::string dir = kvtest::MakeTempDir();
    const Bytes file = Png({PngChunk("iCCP", chunk, uint32_t(chunk.size()))});
    std::ofstream(dir + "/p.png", std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
    CMangaEngineCMS fromFile;
    EXPECT_TRUE(fromFile.OpenProfilePNG(std::wstring(dir.begin(), dir.end()) + L"/p.png"));
    EXPECT_FALSE(fromFile.OpenProfileJpeg(std::wstring(dir.begin(), dir.end()) + L"/missing.jpg"));
}

TEST(ColorManagement, PngChunkTypesCompareFourCharacters) {
    // Only four characters are compared, case-sensitively, so a longer string still matches and
    // "iCCp" does not.
    EXPECT_TRUE(CMangaEngineCMS::CheckPngChunkType("iCCPxyz", "iCCP"));
    EXPECT_FALSE(CMangaEngineCMS::CheckPngChunkType("iCCp", "iCCP"));
}

}  // namespace
}  // namespace neet
