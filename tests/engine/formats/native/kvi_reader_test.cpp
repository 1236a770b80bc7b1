/*
 * Tests reading a kvi: an XML file plus a container of named chunks, a kvibin, kept beside it.
 * Pair writes both files into a new temporary folder. Doc holds a 64×32 document with one layer,
 * and a CKVIOpenInfo that the reader fills (layer names, missing layers, load times) and takes
 * options from (skipHidden, readPixels, importMode, updateByID). Kovrin and Layers wrap a body in
 * a full document, and AddLayerChunk stores one layer's tiles with a single painted pixel, so a
 * test can tell which chunk a layer read. The tests cover refused opens that leave the document as
 * it was, the document elements, snaps, layers, ids and folders, import, and update by id.
 */
#include "engine/formats/native/kvi_reader.h"

#include "engine/formats/native/kvi_xml.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/file.h"
#include "engine/base/file_error.h"
#include "engine/base/text.h"
#include "engine/document/engine.h"
#include "engine/document/system_settings.h"
#include "engine/formats/pac/layer_binary.h"
#include "engine/formats/pac/pac.h"
#include "engine/image/image_tile.h"
#include "engine/image/point_access.h"
#include "tests/support/document_compare.h"
#include "tests/support/test_support.h"

namespace neet {
namespace {

// A kvi pair in a folder of its own: the XML and a container of chunks.
struct Pair {
    Pair() : dir(kvtest::MakeTempDir()) {}

    // Writes the pair; chunks adds what the container holds (nothing: an
    // empty container file).
    void Write(const std::string& xml, const std::function<void(CPackerEncode&)>& chunks = nullptr) {
        // The XML bytes are written as given, without parsing, so a test can pass damaged text or
        // text that is not XML at all.
        FILE* f = std::fopen((dir + "/doc.kvi").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(xml.data(), 1, xml.size(), f);
        std::fclose(f);
        CPackerEncode enc;
        ASSERT_TRUE(enc.Open(Bin()));
        if (chunks) chunks(enc);
        ASSERT_TRUE(enc.Save());
    }
    // The file names must match the ones OpenKVIFile looks for: doc.kvi, with doc.kvibin beside
    // it.
    std::wstring Kvi() const { return ToUnicodeString(dir + "/doc.kvi"); }
    std::wstring Bin() const { return ToUnicodeString(dir + "/doc.kvibin"); }

    std::string dir;
};

struct Doc {
    // Checks after a refused open compare against this state: width 64 and a single layer.
    Doc() { doc.Initialize(64, 32, LayerType32Bpp); }
    bool Open(const Pair& p) { return OpenKVIFile(&doc, p.Kvi(), nullptr, &info, nullptr); }
    // Opens "<Kovrin ...>" + body + "</Kovrin>" from a pair with the chunks.
    bool Open(const std::string& xml, const std::function<void(CPackerEncode&)>& chunks = nullptr) {
        // Each call makes a new Pair, so every open reads files in a folder of its own.
        Pair p;
        p.Write(xml, chunks);
        return Open(p);
    }
    CMangaLayer& At(int i) { return *doc.LayerAt(i); }

    CMangaSystem system;
    CMangaEngine doc{nullptr, &system};
    CKVIOpenInfo info;
};

// Adds the XML declaration and puts the attributes on the Kovrin root element.
std::string Kovrin(const std::string& attrs, const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><Kovrin " + attrs + ">" + body + "</Kovrin>";
}

std::string Layers(const std::string& layers, const std::string& active = "0") {
    // Fixes the canvas at 64×32 and puts the layer elements inside Layers, with the active index
    // "0" unless one is given.
    return Kovrin("width=\"64\" height=\"32\"", "<Layers active=\"" + active + "\">" + layers + "</Layers>");
}

// A layer's tile stream chunk under name, from a layer of the kind w × h
// whose pixel (x, y) is painted.
void AddLayerChunk(CPackerEncode& enc, const std::string& name, TLayerType kind, int w, int h, int x, int y) {
    CMangaLayer layer;
    layer.kind = kind;
    layer.Initialize(w, h);
    // Each kind gets its own pixel value: 0xFF102030 for 32-bit and 77 for 8-bit are the values
    // the layer tests read back. 1-bit and every other kind fall to the default case.
    switch (kind) {
    case LayerType64Bpp: PointSet(&layer.image64, x, y, Tile64::PixelType(0xFFFF000100020003ull)); break;
    case LayerType32Bpp: PointSet(&layer.image32, x, y, TBpp32(0xFF102030u)); break;
    case LayerType8Bpp: PointSet(&layer.image8, x, y, Tile8::PixelType(77)); break;
    default: PointSet(&layer.image1, x, y, Tile1::PixelType(1)); break;
    }
    // Layers that read these chunks use binType="2". In
    // DamagedPixelsKeepWhatWasReadAndNameTheLayer, a layer that names the same chunk without
    // binType is listed as missing.
    ASSERT_TRUE(SaveKVILayerBinary(enc, 2, name, layer, CKVISaveInfo()));
}

// --- the container and the XML ---

TEST(KviReader, AContainerOfAnotherSizeOrXmlThatIsNoneLeavesTheDocument) {
    Pair p;
    // A single 3-byte chunk named "c" gives the container a known size.
    p.Write(Layers(R"(<Layer type="32bpp" width="8" height="8" name="x"/>)"),
            [](CPackerEncode& e) { ASSERT_TRUE(e.AddData("abc", 3, "c", 0)); });
    const uint64_t size = GetFileSize(p.Bin());
    // OpenKVI is given the container's byte range [start, end). An end one byte short or one byte
    // past the file's size fails and leaves the document as it was, with no layer names recorded.
    for (uint64_t end : {size - 1, size + 1}) {
        Doc d;
        EXPECT_FALSE(OpenKVI(&d.doc, p.Kvi(), p.Bin(), 0, end, nullptr, &d.info, nullptr));
        EXPECT_EQ(d.doc.width, 64);
        EXPECT_EQ(d.doc.layers.Count(), 1);
        EXPECT_TRUE(d.info.layerNames.empty());
    }
    Doc d;
    // A start past the end is refused. The exact range [0, size) opens.
    EXPECT_FALSE(OpenKVI(&d.doc, p.Kvi(), p.Bin(), size + 1, size, nullptr, &d.info, nullptr));
    EXPECT_TRUE(OpenKVI(&d.doc, p.Kvi(), p.Bin(), 0, size, nullptr, &d.info, nullptr));

    std::string deep;
    // The refused XML: 101 levels of nested elements, a root that is never closed, and an empty
    // file. Each one leaves the document as it was.
    for (int i = 0; i < 101; ++i) deep += "<a>";
    for (int i = 0; i < 101; ++i) deep += "</a>";
    const std::string bad[] = {Kovrin("", deep), "<Kovrin>", ""};
    for (const std::string& xml : bad) {
        Doc e;
        EXPECT_FALSE(e.Open(xml));
        EXPECT_EQ(e.doc.width, 64);
        EXPECT_EQ(e.doc.layers.Count(), 1);
    }
    // No kvibin beside the kvi.
    Doc e;
    Pair q;
    q.Write(Layers(""));
    // With the kvibin removed the open fails, and FileError reports FILE_OPEN.
    ASSERT_TRUE(NRemoveFile(q.Bin()));
    EXPECT_FALSE(e.Open(q));
    EXPECT_EQ(FileError(), FILE_OPEN);
}

TEST(KviReader, XmlPastTheMemoryBudgetIsRefusedBeforeParsing) {
    // File limits are global, so the test saves them and puts them back before its last open.
    const FileLimits saved = GetFileLimits();
    FileLimits small = saved;
    small.maxBytes = 64 * 1024;
    SetFileLimits(small);
    std::string many;
    // 300 Guide elements make only about 2.4 KB of XML (300 × 8 bytes plus the wrapper), yet the
    // open is refused under a 64 KiB limit, and the width stays 64.
    for (int i = 0; i < 300; ++i) many += "<Guide/>";
    Doc d;
    EXPECT_FALSE(d.Open(Kovrin("width=\"9\"", "<Guides>" + many + "</Guides>")));
    EXPECT_EQ(FileError(), FILE_TOO_LARGE);
    EXPECT_EQ(d.doc.width, 64);
    SetFileLimits(saved);
    // With the limits restored, the same XML opens and all 300 guides are read.
    EXPECT_TRUE(d.Open(Kovrin("width=\"9\"", "<Guides>" + many + "</Guides>")));
    EXPECT_EQ(d.doc.guides.size(), 300u);
}

// --- the document-level elements ---

struct DocRow {
    std::string xml;
    std::function<void(CMangaEngine&)> check;
};

// Each row opens its XML in a new Doc with an empty container. The XML is traced so a failure
// names the row.
void RunDocRows(const std::vector<DocRow>& rows) {
    for (const DocRow& row : rows) {
        SCOPED_TRACE(row.xml);
        Doc d;
        ASSERT_TRUE(d.Open(row.xml));
        row.check(d.doc);
    }
}

TEST(KviReader, DocumentLevelElements) {
    // Colour channels keep their low 8 bits: R 300 becomes 0x2C and G 16 becomes 0x10.
    RunDocRows({
        {Kovrin(R"(width="300" height="200" dpi="350" checkerBG="false" bgColorR="300" bgColorG="16")", ""),
         [](CMangaEngine& d) {
             EXPECT_EQ(d.width, 300);
             EXPECT_EQ(d.height, 200);
             EXPECT_EQ(d.Dpi(), 350);
             EXPECT_FALSE(d.checkerBG);
             EXPECT_EQ(d.bgColor.value, 0xFF2C10FFu);  // 300 → 44; blue left as it was
             ASSERT_EQ(d.layers.Count(), 1);
             EXPECT_TRUE(d.LayerAt(0)->Is32Bpp());
         }},
        // Malformed and out-of-range numbers take the absent value.
        {Kovrin(R"(width="1e9" height="-5" dpi="abc" checkerBG="yes" bgColorR="x")", ""),
         [](CMangaEngine& d) {
             // A width of 1e9 becomes 1, not the largest allowed value; a negative height also
             // becomes 1.
             EXPECT_EQ(d.width, 1);
             EXPECT_EQ(d.height, 1);
             EXPECT_EQ(d.Dpi(), 600);
             // Values other than "true" and "false" keep the default, so "yes" leaves checkerBG
             // true.
             EXPECT_TRUE(d.checkerBG);
             EXPECT_EQ(d.bgColor.value, 0xFFFFFFFFu);
         }},
        {Kovrin(R"(width="abc" dpi="-3")", ""),
         [](CMangaEngine& d) {
             EXPECT_EQ(d.width, 1);
             EXPECT_EQ(d.Dpi(), 600);
         }},
        // Times are read whole.
        {Kovrin("", R"(<CreateTime time="4102444800"/><UpdateTime rev="9000000000"/>)"),
         [](CMangaEngine& d) {
             // 4102444800 is above 2^31 and 9000000000 is above 2^32, so both are kept at full
             // 64-bit width.
             EXPECT_EQ(d.createTime, 4102444800);
             EXPECT_EQ(d.revision, 9000000000);
         }},
        {Kovrin("", R"(<CreateTime/><UpdateTime rev="nan"/>)"),
         [](CMangaEngine& d) {
             EXPECT_EQ(d.createTime, 0);
             EXPECT_EQ(d.revision, 0);
         }},
        {Kovrin("", R"(<Guides><Guide dir="1" pos="12.5"/><Guide pos="x"/></Guides>)"),
         [](CMangaEngine& d) {
             ASSERT_EQ(d.guides.size(), 2u);
             EXPECT_EQ(d.guides[0].dir, 1);
             EXPECT_EQ(d.guides[0].pos, 12.5);
             // A guide whose pos does not parse is still added, with pos 0.
             EXPECT_EQ(d.guides[1].pos, 0.0);
         }},
        {Kovrin("", R"(<ComicGuide/>)"),
         [](CMangaEngine& d) {
             const CMangaComicGuide& g = d.comicGuide;
             // An empty ComicGuide element gives these defaults.
             EXPECT_TRUE(g.enabled);
             EXPECT_FALSE(g.visible);
             EXPECT_FALSE(g.spread);
             EXPECT_EQ(g.outerWidth, 2.0);
             EXPECT_EQ(g.outerHeight, 2.0);
             EXPECT_EQ(g.innerWidth, 1.0);
             EXPECT_EQ(g.innerHeight, 1.0);
             EXPECT_EQ(g.nuritashi, 0.3);
             EXPECT_EQ(g.spineWidth, 0.0);
         }},
        {Kovrin("", R"(<ComicGuide visible="true" spread="true" outerWidth="25.7" innerHeight="abc"/>)"),
         [](CMangaEngine& d) {
             EXPECT_TRUE(d.comicGuide.visible);
             EXPECT_TRUE(d.comicGuide.spread);
             EXPECT_EQ(d.comicGuide.outerWidth, 25.7);
             // An innerHeight that does not parse keeps its default of 1.0.
             EXPECT_EQ(d.comicGuide.innerHeight, 1.0);
         }},
        {Kovrin("", R"(<ICCProfiles enabled="true" cmykView="yes" blackPoint="no" renderingIntent="absolute">)"
                    R"(<ICCProfile type="rgb" bin="icc_rgb"/></ICCProfiles>)"),
         [](CMangaEngine& d) {
             EXPECT_TRUE(d.cms->Enabled());
             // cmykView="yes" and blackPoint="no" are not recognised, so each keeps its default.
             // "absolute" selects intent 3.
             EXPECT_FALSE(d.cms->CMYKSoftProof());
             EXPECT_TRUE(d.cms->BlackPoint());
             EXPECT_EQ(d.cms->Intent(), 3);
             EXPECT_FALSE(d.cms->HasProfileRGB());  // its chunk is missing
         }},
        {Kovrin("", R"(<ICCProfiles blackPoint="false" renderingIntent="Perceptual"/>)"),
         [](CMangaEngine& d) {
             EXPECT_FALSE(d.cms->BlackPoint());
             // Intent names must match in case: "Perceptual" gives the default intent.
             EXPECT_EQ(d.cms->Intent(), CMangaEngineCMS().Intent());
         }},
        // No root: not cleared.
        {"<Other width=\"9\"/>",
         [](CMangaEngine& d) {
             // The open still succeeds, because RunDocRows asserts it, yet width, layers and the
             // current layer are unchanged.
             EXPECT_EQ(d.width, 64);
             EXPECT_EQ(d.layers.Count(), 1);
             EXPECT_EQ(d.layers.Current(), 0);
         }},
        {Kovrin("width=\"9\" height=\"9\"", "<Layers active=\"-1\"/>"),
         [](CMangaEngine& d) {
             // A Layers element with no layers still leaves one layer, and active="-1" becomes 0.
             EXPECT_EQ(d.width, 9);
             ASSERT_EQ(d.layers.Count(), 1);
             EXPECT_EQ(d.layers.Current(), 0);
         }},
    });
}

TEST(KviReader, SnapRecords) {
    std::string twelve;
    for (int i = 0; i < 12; ++i) twelve += "<Snap name=\"s" + std::to_string(i) + "\" type=\"para\" rad=\"0.5\"/>";
    RunDocRows({
        {Kovrin("", "<Snaps>" + twelve + "</Snaps>"),
         [](CMangaEngine& d) {
             // Only the first ten of the twelve snaps are read.
             ASSERT_EQ(d.snaps.size(), 10u);
             EXPECT_EQ(d.snaps[9].name, L"s9");
             EXPECT_EQ(d.snaps[0].angle, 0.5);
         }},
        {Kovrin(
             "",
             R"(<Snaps><Snap type="vanish"><point x="1" y="2"/><point x="3"/><point/><point/><point x="9"/><point/></Snap>)"
             R"(<Snap type="vanish"><point x="1"/><point y="2"/></Snap>)"
             R"(<Snap type="radial" x="10.9" y="-3.5"/><Snap type="curve" ellipse="true"><point x="1" y="1"/></Snap>)"
             R"(<Snap type="Circle" x="5"/><Snap type="circle" x="abc" y="7"/></Snaps>)"),
         [](CMangaEngine& d) {
             ASSERT_EQ(d.snaps.size(), 6u);
             EXPECT_EQ(d.snaps[0].kind, CSnapData::KindVanish);
             // Six points are given but only four are kept; a point with no y gets y = 0.
             EXPECT_EQ(d.snaps[0].setCount, 4);
             EXPECT_EQ(d.snaps[0].setPoints[1].x, 3.0);
             EXPECT_EQ(d.snaps[0].setPoints[1].y, 0.0);
             EXPECT_EQ(d.snaps[1].setCount, 2);
             EXPECT_EQ(d.snaps[2].kind, CSnapData::KindRadial);
             // Coordinates are cut toward zero: 10.9 becomes 10 and -3.5 becomes -3.
             EXPECT_EQ(d.snaps[2].centerX, 10);
             EXPECT_EQ(d.snaps[2].centerY, -3);
             EXPECT_TRUE(d.snaps[3].closed);
             EXPECT_EQ(d.snaps[3].curve.size(), 1u);
             // The type "Circle", with a capital C, is not recognised and reads as a parallel
             // snap.
             EXPECT_EQ(d.snaps[4].kind, CSnapData::KindParallel);
             // An x that does not parse gives 0, while y still reads as 7.
             EXPECT_EQ(d.snaps[5].centerX, 0);
             EXPECT_EQ(d.snaps[5].centerY, 7);
         }},
    });
}

// --- layers ---

TEST(KviReader, LayersStackInElementOrderAndListWhatWasMissing) {
    Doc d;
    ASSERT_TRUE(
        d.Open(Layers(R"(<Layer type="32bpp" width="64" height="32" name="a" id="1" bin="layer0img" binType="2"/>)"
                      R"(<Layer type="8bpp" width="0" height="32" name="zero" id="2"/>)"
                      R"(<Layer type="8BPP" width="64" height="32" name="unknown" id="3"/>)"
                      R"(<Layer type="8bpp" width="64" height="32" name="b" id="4" bin="layer3img" binType="2"/>)"
                      R"(<Layer type="folder" width="64" height="32" name="c" id="5" folderOpen="no"/>)"
                      R"(<Layer type="32bpp" width="64" height="32" name="missing" id="6" bin="none" binType="2"/>)",
                      "1"),
               [](CPackerEncode& e) {
                   AddLayerChunk(e, "layer0img", LayerType32Bpp, 64, 32, 3, 4);
                   AddLayerChunk(e, "layer3img", LayerType8Bpp, 64, 32, 60, 30);
               }));
    // Six elements give four layers. The zero-width layer is dropped and does not appear in
    // layerNames. The "8BPP" layer is also dropped, but its name is still listed. The layer whose
    // chunk is missing is kept, with empty pixels.
    ASSERT_EQ(d.doc.layers.Count(), 4);
    EXPECT_TRUE(d.At(0).Is32Bpp());
    EXPECT_EQ(PointGet(&d.At(0).image32, 3, 4).value, 0xFF102030u);
    EXPECT_TRUE(d.At(1).Is8Bpp());
    EXPECT_EQ(PointGet(&d.At(1).image8, 60, 30), Tile8::PixelType(77));
    EXPECT_TRUE(d.At(2).IsFolder());
    // folderOpen="no" is not recognised, so the folder stays open.
    EXPECT_TRUE(d.At(2).OpenFolder());
    EXPECT_EQ(d.At(3).Name(), L"missing");
    EXPECT_EQ(d.info.missingLayers, std::vector<std::wstring>{L"missing"});
    EXPECT_EQ(d.info.layerNames, (std::vector<std::wstring>{L"a", L"unknown", L"b", L"c", L"missing"}));
    EXPECT_EQ(d.info.loadTimes.size(), 5u);
    // active="1" counts layers that were actually made, so it selects "b" (id 4) and not the
    // dropped "zero".
    EXPECT_EQ(d.doc.layers.Current(), 1);
    EXPECT_EQ(d.At(1).id, 4);
}

TEST(KviReader, SkipHiddenAndReadPixels) {
    const std::string xml = Layers(
        R"(<Layer type="32bpp" width="64" height="32" name="h" visible="false" bin="c" binType="2"/>)"
        R"(<Layer type="32bpp" width="64" height="32" name="v" visible="0" bin="c" binType="2"/>)");
    const auto chunks = [](CPackerEncode& e) { AddLayerChunk(e, "c", LayerType32Bpp, 64, 32, 1, 1); };
    Doc d;
    d.info.skipHidden = true;
    ASSERT_TRUE(d.Open(xml, chunks));
    EXPECT_FALSE(d.At(0).Visible());
    // With skipHidden set, a hidden layer is read without pixels, and visible="0" still counts as
    // visible.
    EXPECT_EQ(PointGet(&d.At(0).image32, 1, 1).value, 0u);
    EXPECT_TRUE(d.At(1).Visible());
    // Two layers may name one chunk.
    EXPECT_EQ(PointGet(&d.At(1).image32, 1, 1).value, 0xFF102030u);
    EXPECT_TRUE(d.info.missingLayers.empty());
    Doc n;
    n.info.readPixels = false;
    // With readPixels off no layer gets pixels, and none of them is listed as missing.
    ASSERT_TRUE(n.Open(xml, chunks));
    EXPECT_EQ(PointGet(&n.At(1).image32, 1, 1).value, 0u);
    EXPECT_TRUE(n.info.missingLayers.empty());
}

TEST(KviReader, DamagedPixelsKeepWhatWasReadAndNameTheLayer) {
    Doc d;
    ASSERT_TRUE(
        d.Open(Layers(R"(<Layer type="32bpp" width="64" height="32" name="other depth" bin="c8" binType="2"/>)"
                      R"(<Layer type="8bpp" width="64" height="32" name="rows" bin="c8"/>)"
                      R"(<Layer type="8bpp" width="64" height="32" name="ok" bin="c8" binType="2"/>)"
                      R"(<Layer type="32bpp" width="2147483647" height="2" name="huge" bin="c8" binType="2"/>)"),
               [](CPackerEncode& e) { AddLayerChunk(e, "c8", LayerType8Bpp, 64, 32, 5, 5); }));
    // A 32-bit layer reading 8-bit tiles opens with what they give.
    ASSERT_EQ(d.doc.layers.Count(), 3);
    // The 32-bit layer reading an 8-bit chunk opens. "rows" has no binType and is listed as
    // missing. "huge" (width 2^31−1) is listed as missing and dropped, which leaves three layers.
    EXPECT_EQ(d.info.missingLayers, (std::vector<std::wstring>{L"rows", L"huge"}));
    EXPECT_EQ(PointGet(&d.At(2).image8, 5, 5), Tile8::PixelType(77));
}

TEST(KviReader, KindAttributes) {
    struct Row {
        std::string layer;
        std::function<void(CMangaLayer&)> check;
    } rows[] = {
        {R"(type="8bpp" halftoneType="circle" halftoneLine="x" color="FF808080")",
         [](CMangaLayer& l) {
             EXPECT_EQ(l.HalftoneType(), HALFTONE_CIRCLE);
             // The circle type with an unparsed line gives 60, and with no line attribute gives 5.
             EXPECT_EQ(l.HalftoneLine(), 60);
             EXPECT_EQ(l.Color().value, 0xFF808080u);
         }},
        {R"(type="8bpp" halftoneType="circle")", [](CMangaLayer& l) { EXPECT_EQ(l.HalftoneLine(), 5); }},
        {R"(type="8bpp" halftoneType="xline" halftoneLine="1000000000")",
         [](CMangaLayer& l) { EXPECT_EQ(l.HalftoneType(), HALFTONE_XLINE); }},
        {R"(type="8bpp" halftoneDensityType="step" halftoneDensityValue="25")",
         [](CMangaLayer& l) {
             EXPECT_EQ(l.prop.halftoneDensityType, 1);
             EXPECT_EQ(l.prop.halftoneDensityValue, 25);
         }},
        {R"(type="8bpp" halftoneDensityType="fixed" halftoneDensityValue="2.5")",
         [](CMangaLayer& l) { EXPECT_EQ(l.prop.halftoneDensityValue, 10); }},
        {R"(type="32bpp" effect="wcEdge" wcEdgePx="x" wcEdgeAlpha="9")",
         [](CMangaLayer& l) {
             EXPECT_EQ(l.EffectType(), CMangaLayerProp::EffectWcEdge);
             EXPECT_EQ(l.EffectWcPixel(), CMangaLayerProp().effectWcPixel);
             // For wcEdge the alpha attribute is not taken and stays 255; wcEdge2 below takes both
             // px and alpha.
             EXPECT_EQ(l.EffectWcAlpha(), 255);
         }},
        {R"(type="32bpp" effect="wcEdge2" wcEdgePx="4" wcEdgeAlpha="9")",
         [](CMangaLayer& l) {
             EXPECT_EQ(l.EffectType(), CMangaLayerProp::EffectWcEdge2);
             EXPECT_EQ(l.EffectWcPixel(), 4);
             EXPECT_EQ(l.EffectWcAlpha(), 9);
         }},
        {R"(type="1bpp" color="FF0000FF")", [](CMangaLayer& l) { EXPECT_EQ(l.Color().value, 0xFF0000FFu); }},
        {R"(type="32bpp" alpha="511" mode="multiply" aa="on" clipping="true" draft="True" group="3" protectAlpha="true")",
         [](CMangaLayer& l) {
             // Alpha keeps its low 8 bits: 511 gives 255 and 256 gives 0. Attribute values must
             // match exactly, so draft="True", mode="Multiply" and aa="ON" each keep their
             // defaults.
             EXPECT_EQ(l.Alpha(), 255);
             EXPECT_EQ(l.Mode(), StringMode("multiply"));
             EXPECT_EQ(l.AA(), LayerAAOn);
             EXPECT_TRUE(l.Clipping());
             EXPECT_FALSE(l.Draft());
             EXPECT_EQ(l.group, 3);
             EXPECT_TRUE(l.ProtectAlpha());
         }},
        {R"(type="32bpp" alpha="256" mode="Multiply" aa="ON")",
         [](CMangaLayer& l) {
             EXPECT_EQ(l.Alpha(), 0);
             EXPECT_EQ(l.Mode(), LayerModeNormal);
             EXPECT_EQ(l.AA(), LayerAAEach);
         }},
        // A malformed alpha ends the common attributes: offset, name and mode
        // stay, the rest and the ids do not come from the file.
        {R"(type="32bpp" ofsx="128" alpha="x" mode="screen" visible="false" locked="true" id="40" parentId="3")",
         [](CMangaLayer& l) {
             EXPECT_EQ(l.OfsX(), 128);
             EXPECT_EQ(l.Name(), L"n");
             EXPECT_EQ(l.Mode(), StringMode("screen"));
             EXPECT_TRUE(l.Visible());
             EXPECT_FALSE(l.Locked());
             EXPECT_NE(l.id, 40);
             EXPECT_EQ(l.parentId, -1);
         }},
        {R"(type="text" tofsx="3" tofsy="4" taa="no" color="FF00FF00" cs="20"><Line text="hi"/></Layer><Layer type="x" width="1" height="1")",
         [](CMangaLayer& l) {
             EXPECT_TRUE(l.IsText());
             EXPECT_EQ(l.textOffsetX, 3);
             // taa="no" is not recognised, so anti-aliasing stays on.
             EXPECT_TRUE(l.textBalloon.antiAlias);
             EXPECT_EQ(l.textBalloon.textColor.value, 0xFF00FF00u);
             EXPECT_EQ(l.textBalloon.lines, std::vector<std::wstring>{L"hi"});
         }},
        {R"(type="vector"><S type="rect"/><S type="rect"/></Layer><Layer type="x" width="1" height="1")",
         [](CMangaLayer& l) {
             EXPECT_EQ(l.objects.Count(), 2);
             // With no vectorCount the count follows the S elements (2). An unparsed count follows
             // them too (1), while vectorCount="12" with no S elements gives 12.
             EXPECT_EQ(l.VectorCount(), 2);
         }},
        {R"(type="vector" vectorCount="x"><S/></Layer><Layer type="x" width="1" height="1")",
         [](CMangaLayer& l) { EXPECT_EQ(l.VectorCount(), 1); }},
        {R"(type="vector" vectorCount="12")", [](CMangaLayer& l) { EXPECT_EQ(l.VectorCount(), 12); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.layer);
        Doc d;
        // Some rows close the layer themselves and open a second layer of type "x", so the "/>"
        // added here closes that extra layer; each check reads layer 0.
        ASSERT_TRUE(d.Open(Layers(R"(<Layer width="64" height="32" name="n" )" + row.layer + "/>")));
        ASSERT_GE(d.doc.layers.Count(), 1);
        row.check(d.At(0));
    }
}

TEST(KviReader, AVectorLayerThatStopsEarlyIsNamed) {
    Doc d;
    ASSERT_TRUE(d.Open(Layers(
        R"(<Layer type="vector" width="64" height="32" name="v"><S type="rect"/><S type="rect" x="z"/><S/></Layer>)")));
    // The S with an unparsed x is kept, and reading stops there: the third S is not added, and the
    // layer is listed as missing.
    EXPECT_EQ(d.At(0).objects.Count(), 2);
    EXPECT_EQ(d.info.missingLayers, std::vector<std::wstring>{L"v"});
}

TEST(KviReader, TableHoldsAtMost1024Layers) {
    Doc d;
    // 1,022 bare layers leave room for two more.
    while (d.doc.layers.Count() < CMangaEngine::kMaxLayers - 2) d.doc.layers.add(nullptr)->document = &d.doc;
    d.doc.SetActive(0);
    d.info.importMode = true;
    std::string three;
    for (int i = 0; i < 3; ++i)
        three += "<Layer type=\"folder\" width=\"8\" height=\"8\" name=\"" + std::to_string(i) + "\"/>";
    ASSERT_TRUE(d.Open(Layers(three)));
    EXPECT_EQ(d.doc.layers.Count(), CMangaEngine::kMaxLayers);
    // Import mode adds above the full table; the third folder does not fit and is not listed in
    // layerNames.
    EXPECT_EQ(d.info.layerNames, (std::vector<std::wstring>{L"0", L"1"}));
}

// --- ids and folders ---

struct IdRow {
    const char* name;
    // The test writes ids from 100 to 999 as folders and every other id as 1bpp layers.
    std::vector<std::pair<int, int>> layers;  // (id, parentId) bottom to top; kind folder for ids >= 100
    std::vector<std::pair<int, int>> want;
};

TEST(KviReader, IdsAreUniqueAndFoldersHoldTheBlockBelowThem) {
    // The rows show the rules the reader keeps. A parent must be a folder that exists above its
    // members, with nothing outside the folder in between. Cycles are broken. Colliding or 32-bit
    // ids are renumbered, as the want column gives. When two folders name each other, the lower
    // one keeps its parent and the upper one loses it.
    const IdRow rows[] = {
        {"a folder with two members", {{1, 100}, {2, 100}, {100, -1}}, {{1, 100}, {2, 100}, {100, -1}}},
        {"members naming each other", {{1, 2}, {2, 1}}, {{1, -1}, {2, -1}}},
        {"a folder naming itself", {{100, 100}}, {{100, -1}}},
        {"folders naming each other", {{100, 101}, {101, 100}}, {{100, 101}, {101, -1}}},
        {"a parent below its member", {{100, -1}, {1, 100}}, {{100, -1}, {1, -1}}},
        {"a parent that is no folder", {{1, -1}, {2, 1}}, {{1, -1}, {2, -1}}},
        {"a parent naming no layer", {{1, 55}}, {{1, -1}}},
        {"a 32-bit parent", {{1, 2147483647}}, {{1, -1}}},
        {"a member beyond its folder's block", {{1, 100}, {2, -1}, {100, -1}}, {{1, -1}, {2, -1}, {100, -1}}},
        {"colliding ids", {{1, -1}, {1, -1}}, {{1, -1}, {2, -1}}},
        {"a 32-bit id", {{2147483647, -1}, {0, -1}}, {{0, -1}, {1, -1}}},
    };
    for (const IdRow& row : rows) {
        SCOPED_TRACE(row.name);
        std::string xml;
        for (const auto& [id, parent] : row.layers)
            xml += std::string("<Layer type=\"") + (id >= 100 && id < 1000 ? "folder" : "1bpp") +
                   "\" width=\"8\" height=\"8\" id=\"" + std::to_string(id) + "\" parentId=\"" +
                   std::to_string(parent) + "\"/>";
        Doc d;
        ASSERT_TRUE(d.Open(Layers(xml)));
        ASSERT_EQ(d.doc.layers.Count(), static_cast<int>(row.want.size()));
        for (size_t i = 0; i < row.want.size(); ++i) {
            EXPECT_EQ(d.At(static_cast<int>(i)).id, row.want[i].first) << i;
            EXPECT_EQ(d.At(static_cast<int>(i)).parentId, row.want[i].second) << i;
        }
    }
}

// --- import and update by id ---

TEST(KviReader, ImportAddsAboveWithIdsPastTheDocumentsAndKeepsItsData) {
    Doc d;
    d.doc.LayerAt(0)->id = 7;
    d.doc.SetDpi(300);
    d.doc.guides.push_back({1, 5.0});
    d.info.importMode = true;
    ASSERT_TRUE(d.Open(Kovrin(R"(width="10" height="10" dpi="72")",
                              R"(<Guides/><Layers active="0">)"
                              R"(<Layer type="32bpp" width="10" height="10" id="3" parentId="1" ofsx="3"/>)"
                              R"(<Layer type="folder" width="10" height="10" id="1"/>)"
                              R"(<Layer type="32bpp" width="10" height="10" id="2"/></Layers>)")));
    // Import keeps the document's size, dpi and guides, and adds the file's layers above the
    // existing layer (id 7).
    EXPECT_EQ(d.doc.width, 64);
    EXPECT_EQ(d.doc.Dpi(), 300);
    EXPECT_EQ(d.doc.guides.size(), 1u);
    ASSERT_EQ(d.doc.layers.Count(), 4);
    // File ids 1, 2 and 3 become 9, 10 and 11, all above the document's 7. parentId 1 follows its
    // folder to 9, and the top new layer becomes current.
    EXPECT_EQ(d.At(1).id, 11);
    EXPECT_EQ(d.At(1).parentId, 9);
    EXPECT_EQ(d.At(2).id, 9);
    EXPECT_EQ(d.At(3).id, 10);
    EXPECT_EQ(d.doc.layers.Current(), 3);
    // Fitted to the canvas.
    EXPECT_EQ(d.At(1).Width(), 64);
    EXPECT_EQ(d.At(1).OfsX(), 0);
}

TEST(KviReader, UpdateByIdAppliesToLayersOfTheSameIdAndKind) {
    Doc d;
    d.doc.LayerAt(0)->id = 5;
    int index = 0;
    CMangaLayer* vector = d.doc.AddLayerVector(&index, false);
    vector->id = 6;
    // The vector layer starts with one object, so the later count of 2 shows the file's objects
    // replaced the old one rather than being added to it.
    d.doc.AddVector(vector, 0);
    d.info.updateByID = true;
    ASSERT_TRUE(
        d.Open(Layers(R"(<Layer type="32bpp" width="64" height="32" id="5" name="five" bin="c" binType="2"/>)"
                      R"(<Layer type="8bpp" width="64" height="32" id="6" name="wrong kind"/>)"
                      R"(<Layer type="vector" width="64" height="32" id="6" name="six"><S type="rect"/><S/></Layer>)"
                      R"(<Layer type="32bpp" width="64" height="32" id="8" name="none"/>)"),
               [](CPackerEncode& e) { AddLayerChunk(e, "c", LayerType32Bpp, 64, 32, 2, 2); }));
    // Only ids and kinds that match change a layer. The 8bpp element with id 6 and the element
    // with id 8 add nothing, and layerNames lists only the two layers that were updated.
    ASSERT_EQ(d.doc.layers.Count(), 2);
    EXPECT_EQ(d.At(0).Name(), L"five");
    EXPECT_EQ(PointGet(&d.At(0).image32, 2, 2).value, 0xFF102030u);
    EXPECT_EQ(d.At(1).Name(), L"six");
    EXPECT_EQ(d.At(1).objects.Count(), 2);  // replaced, not appended
    EXPECT_EQ(d.info.layerNames, (std::vector<std::wstring>{L"five", L"six"}));
}

// Applying a file by id to the document it opened as changes nothing: every
// layer takes the same values, its objects and lines replaced, not doubled.
TEST(KviReader, UpdateByIdFromItsOwnFileChangesNothing) {
    Pair p;
    p.Write(
        Layers(
            R"(<Layer type="32bpp" width="64" height="32" name="a" id="1" parentId="3" bin="c32" binType="2" effect="wcEdge" wcEdgePx="4"/>)"
            R"(<Layer type="8bpp" width="64" height="32" name="b" id="2" parentId="3" bin="c8" binType="2" halftoneType="xline" halftoneLine="40" color="FF102030"/>)"
            R"(<Layer type="folder" width="64" height="32" name="f" id="3" folderOpen="false" mode="through"/>)"
            R"(<Layer type="vector" width="64" height="32" name="v" id="4" vectorCount="9"><S type="rect" x="1" y="2" w="3" h="4"/>)"
            R"(<S type="3d"><Objects><Object type="box" x="1" y="2" z="3"/></Objects></S><S r="2" p="1,2,0.5"/></Layer>)"
            R"(<Layer type="text" width="64" height="32" name="t" id="5" cs="12" tofsx="3"><Line text="x"/><Line text="y"/></Layer>)",
            "2"),
        [](CPackerEncode& e) {
            AddLayerChunk(e, "c32", LayerType32Bpp, 64, 32, 9, 9);
            AddLayerChunk(e, "c8", LayerType8Bpp, 64, 32, 1, 30);
        });
    Doc once, twice;
    ASSERT_TRUE(once.Open(p));
    ASSERT_TRUE(twice.Open(p));
    // Two plain opens of the same pair must compare equal before the update by id is tested.
    EXPECT_TRUE(kvtest::SameDocument(once.doc, twice.doc));
    CKVIOpenInfo info;
    info.updateByID = true;
    ASSERT_TRUE(OpenKVIFile(&twice.doc, p.Kvi(), nullptr, &info, nullptr));
    EXPECT_TRUE(kvtest::SameDocument(once.doc, twice.doc));
    // And the comparison notices a difference.
    twice.doc.LayerAt(3)->objects.Item(1)->objects3D->Item(0)->box.z = 4;
    EXPECT_FALSE(kvtest::SameDocument(once.doc, twice.doc));
}

}  // namespace
}  // namespace neet
