/*
 * Tests for OpenVectorLayer: the XML of a vector layer is parsed with tinyxml2 and the objects
 * left in the layer are checked. VectorDoc wraps each body in a VL root matching a 200 × 100
 * document and reads it into a fresh layer. RunObjectRows runs one fresh document per table row
 * and expects exactly one object. The VectorChunks fixture writes a container whose chunks are
 * named by prefix plus object index, so image and text objects can load stored pixels through the
 * overload that takes a decoder and prefix.
 */
#include "engine/formats/vector/vector_reader.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/bits.h"
#include "engine/base/file_error.h"
#include "engine/base/text.h"
#include "engine/base/thread.h"
#include "engine/document/core.h"
#include "engine/document/layer.h"
#include "engine/document/system_settings.h"
#include "engine/document/vector_object.h"
#include "engine/formats/pac/pac.h"
#include "engine/formats/pac/tile_stream.h"
#include "engine/formats/vector/comic_template.h"
#include "engine/image/image_tile.h"
#include "engine/image/point_access.h"
#include "tests/support/report_clock.h"
#include "tests/support/test_support.h"

namespace neet {
namespace {

// A vector layer of a 200 × 100 document.
struct VectorDoc {
    // The layer is pointed at core before Initialize, so it is sized from the same 200 × 100 that
    // Read writes as the root's w and h.
    VectorDoc() {
        core.width = 200;
        core.height = 100;
        layer.document = &core;
        layer.kind = LayerTypeVector;
        layer.Initialize(core.width, core.height);
    }
    // The document form on "<VL>" + body + "</VL>".
    bool Read(const std::string& body) {
        tinyxml2::XMLDocument xml;
        const std::string text = "<VL w=\"200\" h=\"100\">" + body + "</VL>";
        // EXPECT rather than ASSERT, so the read still runs on a parse failure and the streamed
        // text names the failing input.
        EXPECT_EQ(xml.Parse(text.c_str()), tinyxml2::XML_SUCCESS) << text;
        // The last argument is a report callback (AFullListDropsTheRestAndTheirReports passes one
        // there); null here means no reports.
        return OpenVectorLayer(&layer, xml, nullptr, nullptr);
    }
    // No bounds check: callers assert the object count first, and the list may hold null entries.
    CMangaVector& At(int i) { return *layer.objects.Item(i); }

    CMangaSystem system;
    // Declared after system, so the pointer it takes names a member that is already constructed.
    CMangaCore core{nullptr, &system};
    CMangaLayer layer;
};

struct ObjectRow {
    const char* s;  // the "S" element
    // Gets the single object read from s; it asserts what that element must produce.
    std::function<void(const CMangaVector&)> check;
};

// An ASSERT failure returns from this function, so it also skips every later row, not only the
// current one.
void RunObjectRows(const std::vector<ObjectRow>& rows) {
    for (const ObjectRow& row : rows) {
        SCOPED_TRACE(row.s);
        VectorDoc d;
        // A fresh VectorDoc per row keeps one row's objects from leaking into the next row's
        // count.
        ASSERT_TRUE(d.Read(row.s));
        ASSERT_EQ(d.layer.objects.Count(), 1);
        row.check(d.At(0));
    }
}

// Compares with exact equality, which is fine because the wanted values (whole numbers, 0.5) are
// exact in binary.
void ExpectStroke(const CMangaVector& v, std::vector<CVectorStrokePoint> want) {
    EXPECT_EQ(v.prop.type, VectorStroke);
    ASSERT_EQ(v.strokePoints.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(v.strokePoints[i].x, want[i].x);
        EXPECT_EQ(v.strokePoints[i].y, want[i].y);
        EXPECT_EQ(v.strokePoints[i].p, want[i].p);
    }
}

TEST(VectorReader, ObjectKindsAndTheirAttributes) {
    RunObjectRows({
        {R"(<S r="3" m="0.25" a="7" p="1,2,0.5,3,4,0.5"/>)",
         [](const CMangaVector& v) {
             // Numbers come in threes, x, y, p: "1,2,0.5,3,4,0.5" gives two points.
             ExpectStroke(v, {{1, 2, 0.5}, {3, 4, 0.5}});
             // r gives the stroke's lineWidth.
             EXPECT_EQ(v.prop.lineWidth, 3);
             EXPECT_EQ(v.prop.m, 0.25);
             EXPECT_TRUE(v.prop.strokeFlag);
             EXPECT_EQ(v.prop.alpha, 255);  // "a" is not the opacity
         }},
        {R"(<S p="1,2,0.5,3"/>)",
         [](const CMangaVector& v) {
             // A trailing partial triple still makes a point, with the missing fields zero: "3"
             // becomes {3, 0, 0}.
             ExpectStroke(v, {{1, 2, 0.5}, {3, 0, 0}});
         }},
        {R"(<S p="1,,2,0.5"/>)",
         [](const CMangaVector& v) {
             // The empty field between the commas is skipped rather than read as zero, so the four
             // numbers reduce to one point.
             ExpectStroke(v, {{1, 2, 0.5}});
         }},
        {R"(<S p=",,,"/>)", [](const CMangaVector& v) { ExpectStroke(v, {}); }},
        {R"(<S type="poly" p="1,2,3"/>)",
         [](const CMangaVector& v) {
             EXPECT_EQ(v.prop.type, VectorPolygon);
             // Polygon vertices are pairs, so "1,2,3" gives (1,2) and (3,0), with the missing y
             // zero.
             ASSERT_EQ(v.vertices.size(), 2u);
             EXPECT_EQ(v.vertices[1].x, 3);
             EXPECT_EQ(v.vertices[1].y, 0);
             // Without r a polygon gets lineWidth 1.
             EXPECT_EQ(v.prop.lineWidth, 1);
             EXPECT_FALSE(v.prop.round);
         }},
        {R"(<S type="poly" round="true" roundRate="0.25" oddEven="true" p=""/>)",
         [](const CMangaVector& v) {
             EXPECT_TRUE(v.prop.round);
             EXPECT_EQ(v.prop.roundRate, 0.25);
             EXPECT_TRUE(v.prop.oddEven);
             // An empty p attribute is accepted and leaves no vertices.
             EXPECT_TRUE(v.vertices.empty());
         }},
        {R"(<S aa="True" visible="yes" c="FF0000" alpha="300"/>)",
         [](const CMangaVector& v) {
             // Only the exact lowercase "true" sets a flag: "True" and "1" leave aa false, and
             // "yes" turns visible off although it defaults to true (next row).
             EXPECT_FALSE(v.prop.aa);
             EXPECT_FALSE(v.prop.visible);
             // The six hex digits fill the low bytes and the top byte is set: "FF0000" gives
             // 0xFFFF0000.
             EXPECT_EQ(v.prop.color.value, 0xFFFF0000u);
             // 300 wraps modulo 256: 300 - 256 = 44.
             EXPECT_EQ(v.prop.alpha, 44);
         }},
        {R"(<S aa="1" alpha="ab"/>)",
         [](const CMangaVector& v) {
             EXPECT_FALSE(v.prop.aa);
             EXPECT_TRUE(v.prop.visible);
             EXPECT_EQ(v.prop.color.value, 0xFF000000u);
             // A non-number alpha leaves 255, and unlike most numbers it does not fail the read
             // (RunObjectRows asserts success).
             EXPECT_EQ(v.prop.alpha, 255);
         }},
        {R"(<S aa="true" alpha="128" name="ab&#13;c"/>)",
         [](const CMangaVector& v) {
             EXPECT_TRUE(v.prop.aa);
             EXPECT_EQ(v.prop.alpha, 128);
             // The XML parser decodes the character reference to a carriage return, which is kept
             // in the wide name.
             EXPECT_EQ(v.prop.name, L"ab\rc");
         }},
        {R"(<S type="frect" x="50" y="5" w="-10" h="20" r="4"/>)",
         [](const CMangaVector& v) {
             EXPECT_EQ(v.prop.type, VectorFrameRect);
             // A negative width is normalised: x 50 with w -10 becomes x 40, w 10.
             EXPECT_EQ(v.rect.x, 40);
             EXPECT_EQ(v.rect.w, 10);
             EXPECT_EQ(v.prop.lineWidth, 4);
         }},
        {R"(<S type="line" r="2" round="true" roundRate="3" p="0,0,5,5"/>)",
         [](const CMangaVector& v) {
             EXPECT_EQ(v.prop.type, VectorLine);
             // The test expects a line to ignore round="true" and hold roundRate at 0.5 instead of
             // the given 3.
             EXPECT_FALSE(v.prop.round);
             EXPECT_EQ(v.prop.roundRate, 0.5);
             EXPECT_EQ(v.prop.lineWidth, 2);
         }},
        {R"(<S type="frame" r="6" p="0,0,5,5,9,1"/>)",
         [](const CMangaVector& v) {
             EXPECT_EQ(v.prop.type, VectorFrame);
             EXPECT_EQ(v.vertices.size(), 3u);
             EXPECT_EQ(v.prop.lineWidth, 6);
         }},
        {R"(<S type="rect" x="1.5e2" y="2" w="30" h="40"/>)",
         [](const CMangaVector& v) {
             EXPECT_EQ(v.prop.type, VectorRect);
             // Exponent notation is a valid number here: 1.5e2 reads as 150.
             EXPECT_EQ(v.rect.x, 150);
             EXPECT_EQ(v.rect.h, 40);
             EXPECT_FALSE(v.prop.round);
             // A rect without round keeps a roundRate of 1.0.
             EXPECT_EQ(v.prop.roundRate, 1.0);
         }},
        {R"(<S type="ellipse" rot="0.5" round="true" roundRate="2" x="1" y="2" w="3" h="4"/>)",
         [](const CMangaVector& v) {
             EXPECT_EQ(v.prop.type, VectorEllipse);
             EXPECT_EQ(v.rot, 0.5);
             EXPECT_TRUE(v.prop.round);
             // Unlike the line, an ellipse keeps round and the given roundRate of 2.
             EXPECT_EQ(v.prop.roundRate, 2.0);
         }},
        {R"(<S type="Rect" c="00FF00" name="n" x="5"/>)",
         [](const CMangaVector& v) {
             // Kind names are case-sensitive: "Rect" matches no kind, yet colour and name are
             // still read.
             EXPECT_EQ(v.prop.type, VectorNone);
             EXPECT_EQ(v.prop.color.value, 0xFF00FF00u);
             EXPECT_EQ(v.prop.name, L"n");
         }},
        {R"(<S type="circle"/>)", [](const CMangaVector& v) { EXPECT_EQ(v.prop.type, VectorNone); }},
        // An image of an rvl file has no pixels: it stays without a kind.
        {R"(<S type="img" name="pic" c="123456" alpha="9" x="3" y="4" width="10" height="10" bpp="32" dpi="300" zoomy="2" repeatx="3"/>)",
         [](const CMangaVector& v) {
             // Without a container the image gets no kind, but its other attributes are still
             // stored.
             EXPECT_EQ(v.prop.type, VectorNone);
             EXPECT_EQ(v.prop.name, L"pic");
             EXPECT_EQ(v.prop.color.value, 0xFF123456u);
             EXPECT_EQ(v.prop.alpha, 9);
             // An absent zoomx stays 0, an absent repeaty 1.
             EXPECT_EQ(v.prop.zoomx, 0.0);
             EXPECT_EQ(v.prop.zoomy, 2.0);
             EXPECT_EQ(v.prop.dpi, 300);
             EXPECT_EQ(v.prop.repeatx, 3);
             EXPECT_EQ(v.prop.repeaty, 1);
             EXPECT_EQ(v.rect.x, 0);  // SetOffset leaves a kind-0 object alone
         }},
        {R"(<S type="comic" name="page"/>)",
         [](const CMangaVector& v) {
             EXPECT_EQ(v.prop.type, VectorComic);
             EXPECT_EQ(v.prop.name, L"page");
             // A comic object with no size attributes leaves each field at 0.
             EXPECT_EQ(v.prop.innerWidth, 0.0);
             EXPECT_EQ(v.prop.outerHeight, 0.0);
             EXPECT_EQ(v.prop.cutSize, 0.0);
             EXPECT_FALSE(v.prop.open);
             EXPECT_EQ(v.prop.openOffset, 0.0);
         }},
        {R"(<S type="comic" innerWidth="18.2" outerWidth="22" open="True" openOffset="0.5"/>)",
         [](const CMangaVector& v) {
             EXPECT_EQ(v.prop.innerWidth, 18.2);
             EXPECT_EQ(v.prop.outerWidth, 22.0);
             // As with the other flags, "True" leaves open false.
             EXPECT_FALSE(v.prop.open);
             EXPECT_EQ(v.prop.openOffset, 0.5);
         }},
    });
}

TEST(VectorReader, TextFromAFileIsRenderedAndNamedByItsFirstLine) {
    VectorDoc d;
    // name is overridden by the first Line, and cs, unit and bpp ride along without a stored
    // image.
    ASSERT_TRUE(d.Read(R"(<S type="text" name="ignored" cs="20" unit="pixel" ofsx="12" ofsy="7" bpp="32">)"
                       R"(<Line text="first"/><Line text="second"/></S>)"));
    const CMangaVector& v = d.At(0);
    EXPECT_EQ(v.prop.type, VectorText);
    EXPECT_EQ(v.prop.name, L"first");
    EXPECT_EQ(v.balloon.lines.size(), 2u);
    // ofsx and ofsy become the rect's position.
    EXPECT_EQ(v.rect.x, 12);
    EXPECT_EQ(v.rect.y, 7);
    // Rendered: the store holds the text's block, in bits without
    // anti-aliasing, outline or turn, else in colour.
    EXPECT_GT(v.rect.w, 1);
    EXPECT_GT(v.rect.h, 1);
    // Without aa, outline or rotation the text is rendered into the 1-bit store.
    EXPECT_EQ(v.bpp, 1);
    VectorDoc soft;
    ASSERT_TRUE(soft.Read(R"(<S type="text" aa="true" c="FF0000"><Line text="a"/></S>)"));
    // aa turns on the 32-bit store, and c becomes the balloon's text colour.
    EXPECT_EQ(soft.At(0).bpp, 32);
    EXPECT_EQ(soft.At(0).balloon.textColor.value, 0xFFFF0000u);
    // A position that is not a number is passed over.
    VectorDoc e;
    ASSERT_TRUE(e.Read(R"(<S type="text" ofsx="x" ofsy="3"><Line text="t"/></S>)"));
    // The test expects y to stay 0 as well, though ofsy is a number: the pair is passed over
    // together.
    EXPECT_EQ(e.At(0).rect.x, 0);
    EXPECT_EQ(e.At(0).rect.y, 0);
}

// Malformed numbers stop the read with false there; what came before stays.
TEST(VectorReader, AMalformedNumberStopsTheRead) {
    // Each string is rejected: a word, nan, inf, an overflowing exponent, surrounding spaces and a
    // hex prefix.
    const char* numbers[] = {"abc", "nan", "inf", "1e999", " 12", "0x10", "12 "};
    for (const char* n : numbers) {
        SCOPED_TRACE(n);
        VectorDoc d;
        const std::string body = std::string(R"(<S type="rect" x="1" y="1" w="2" h="2"/><S type="rect" x=")") + n +
                                 R"("/><S type="rect" x="5"/>)";
        // The whole read fails and sets FILE_CORRUPT in the shared file error.
        EXPECT_FALSE(d.Read(body));
        EXPECT_EQ(FileError(), FILE_CORRUPT);
        // The first rect is complete, the bad one is appended but left without a kind, and the
        // third is never read.
        ASSERT_EQ(d.layer.objects.Count(), 2);
        EXPECT_EQ(d.At(0).prop.type, VectorRect);
        EXPECT_EQ(d.At(1).prop.type, VectorNone);  // stopped before SetRect
    }
    // Rows that fail the read on their own; each check sees the partly filled object.
    struct Row {
        const char* s;
        std::function<void(const CMangaVector&)> check;
    } rows[] = {
        {R"(<S type="img" dpi="600.0"/>)", [](const CMangaVector& v) { EXPECT_EQ(v.prop.dpi, 600); }},
        {R"(<S rot="x"/>)", [](const CMangaVector& v) { EXPECT_EQ(v.prop.type, VectorNone); }},
        {R"(<S p="1,2,x"/>)", [](const CMangaVector& v) { EXPECT_TRUE(v.strokePoints.empty()); }},
        {R"(<S type="rect" roundRate="x" round="true"/>)",
         [](const CMangaVector& v) {
             // The kind and round are still set although roundRate is bad.
             EXPECT_EQ(v.prop.type, VectorRect);
             EXPECT_TRUE(v.prop.round);
         }},
        // The comic template keeps the fields before the bad one.
        {R"(<S type="comic" innerWidth="1" innerHeight="2" outerWidth="abc" outerHeight="3"/>)",
         [](const CMangaVector& v) {
             EXPECT_EQ(v.prop.innerWidth, 1.0);
             EXPECT_EQ(v.prop.innerHeight, 2.0);
             // Fields after the bad one keep the template's defaults rather than 0.
             EXPECT_EQ(v.prop.outerWidth, 22.0);
             EXPECT_EQ(v.prop.outerHeight, 31.0);
         }},
        {R"(<S type="3d" w="1.5.1"/>)", [](const CMangaVector& v) { EXPECT_EQ(v.prop.type, Vector3D); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.s);
        VectorDoc d;
        // The rect appended after each row is never reached, so only one object is counted.
        EXPECT_FALSE(d.Read(std::string(row.s) + R"(<S type="rect"/>)"));
        ASSERT_EQ(d.layer.objects.Count(), 1);
        row.check(d.At(0));
    }
}

TEST(VectorReader, APointListPastTheCapStopsTheRead) {
    VectorDoc d;
    std::string p;
    // Each "1," takes two characters, and the loop writes kVectorMaxPointNumbers + 1 of them.
    p.reserve(2 * (kVectorMaxPointNumbers + 1));
    // Using <= makes exactly one number past the cap.
    for (int i = 0; i <= kVectorMaxPointNumbers; ++i) p += "1,";
    EXPECT_FALSE(d.Read("<S type=\"poly\" p=\"" + p + "\"/>"));
    ASSERT_EQ(d.layer.objects.Count(), 1);
    // The object stays in the list, but none of its vertices are kept.
    EXPECT_TRUE(d.At(0).vertices.empty());
}

int gReports = 0;
bool CountReport(CCallbackInfo) {
    ++gReports;
    // The return value is ignored: reading goes on either way.
    return false;  // not heeded
}

TEST(VectorReader, AFullListDropsTheRestAndTheirReports) {
    VectorDoc d;
    // 1020 null entries leave room for only 4 objects below the 1024 the next assert expects.
    for (int i = 0; i < 1020; ++i) d.layer.objects.add(nullptr);
    std::string body;
    for (int i = 0; i < 10; ++i) body += "<S type=\"rect\" x=\"" + std::to_string(i) + "\"/>";
    tinyxml2::XMLDocument xml;
    // The root here has no w or h attributes, and the read still succeeds.
    xml.Parse(("<VL>" + body + "</VL>").c_str());
    gReports = 0;
    const kvtest::EveryReportPasses every;
    // A full list is not an error: the read returns true.
    EXPECT_TRUE(OpenVectorLayer(&d.layer, xml, nullptr, &CountReport));
    ASSERT_EQ(d.layer.objects.Count(), 1024);
    // Objects x = 0..3 fit, so the last slot holds x 3; the other six are dropped.
    EXPECT_EQ(d.At(1023).rect.x, 3);
    // One report per object kept, none for the dropped ones: 4.
    EXPECT_EQ(gReports, 4);
}

TEST(VectorReader, DocumentAndFileFormsRefuseWhatIsNoVectorLayer) {
    VectorDoc d;
    tinyxml2::XMLDocument xml;
    // A root other than VL is refused before any object is added.
    xml.Parse(R"(<Kovrin><S type="rect"/></Kovrin>)");
    EXPECT_FALSE(OpenVectorLayer(&d.layer, xml, nullptr, nullptr));
    EXPECT_EQ(d.layer.objects.Count(), 0);
    const std::string dir = kvtest::MakeTempDir();
    // A missing file reports FILE_OPEN.
    EXPECT_FALSE(OpenVectorLayer(&d.layer, ToUnicodeString(dir + "/none.rvl"), nullptr, nullptr));
    EXPECT_EQ(FileError(), FILE_OPEN);
    // 101 levels: the parser's own depth limit.
    std::string deep;
    // Nesting 101 S elements inside VL exceeds the XML parser's depth limit.
    for (int i = 0; i < 101; ++i) deep += "<S>";
    for (int i = 0; i < 101; ++i) deep += "</S>";
    const std::string path = dir + "/deep.rvl";
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs(("<VL>" + deep + "</VL>").c_str(), f);
    std::fclose(f);
    EXPECT_FALSE(OpenVectorLayer(&d.layer, ToUnicodeString(path), nullptr, nullptr));
    // A file that does not parse reports FILE_FORMAT, distinct from the FILE_CORRUPT of a bad
    // number.
    EXPECT_EQ(FileError(), FILE_FORMAT);
    EXPECT_EQ(d.layer.objects.Count(), 0);
}

// --- 3D scenes ---

TEST(VectorReader, ScenesAndTheirObjects) {
    RunObjectRows({
        {R"(<S type="3d" name="scene"/>)",
         [](const CMangaVector& v) {
             EXPECT_EQ(v.prop.type, Vector3D);
             EXPECT_EQ(v.prop.name, L"scene");
             // A scene without x, y, w and h has an empty rect but an allocated, empty object
             // list.
             EXPECT_EQ(v.rect.w, 0);
             EXPECT_EQ(v.rect.h, 0);
             ASSERT_NE(v.objects3D, nullptr);
             EXPECT_EQ(v.objects3D->Count(), 0);
             // Without a Camera element the scene's camera equals a default-built CCamera3D.
             CCamera3D fresh;
             EXPECT_EQ(v.scene.distance, fresh.distance);
             EXPECT_EQ(v.scene.rx, fresh.rx);
             EXPECT_EQ(v.scene.angle, fresh.angle);
             EXPECT_FALSE(v.scene.shadow);
         }},
        {R"(<S type="3d" x="1" y="2" w="30" h="40" culling="true" shadowing="true">)"
         R"(<ObjectCount camera="1" box="2" plane="3" roof="4" stairway="5"/><Camera ax="1" angle="60" rx="0.5"/></S>)",
         [](const CMangaVector& v) {
             EXPECT_EQ(v.rect.w, 30);
             EXPECT_TRUE(v.scene.culling);
             EXPECT_TRUE(v.scene.shadow);
             // ObjectCount fills the per-kind counters of the list.
             EXPECT_EQ(v.objects3D->countRoof, 4);
             EXPECT_EQ(v.scene.aim.x, 1.0);
             // A Camera element sets fields it omits to 0 rather than keeping the CCamera3D
             // defaults from the first row.
             EXPECT_EQ(v.scene.distance, 0.0);  // not 600
             EXPECT_EQ(v.scene.rz, 0.0);
             EXPECT_EQ(v.scene.angle, 60.0);
         }},
        {R"(<S type="3d"><Objects>)"
         R"(<Object type="camera" color="00FF00" px="9" distance="5" rz="0.25" defaultCamera="true" name="cam"/>)"
         R"(<Object type="box" x="1" y="2" z="3" px="4" divlong="6"/>)"
         R"(<Object type="plane" px="7" color="0000FF" divshort="2"/>)"
         R"(<Object type="plane_xz" x="10" z="20" stage="true" divlong="4" divshort="5"/>)"
         R"(<Object type="stairway" x="1" y="1" z="1" n="3" visible="false" billboard="true"/>)"
         R"(<Object type="roof" x="1" y="1" z="1" m="0.5"/>)"
         R"(</Objects></S>)",
         [](const CMangaVector& v) {
             const CObjects3DList& list = *v.objects3D;
             ASSERT_EQ(list.Count(), 6);
             const CObject3D& cam = *list.Item(0);
             EXPECT_EQ(cam.kind, P3D_CAMERA);
             // A camera ignores color and px; only its camera fields, flag and name are read.
             EXPECT_EQ(cam.color.value, CObject3D().color.value);  // a camera keeps a new object's colour
             EXPECT_EQ(cam.px, 0.0);
             EXPECT_EQ(cam.camera.distance, 5.0);
             EXPECT_EQ(cam.camera.rz, 0.25);
             EXPECT_TRUE(cam.defaultCamera);
             EXPECT_EQ(cam.name, L"cam");
             const CObject3D& box = *list.Item(1);
             EXPECT_EQ(box.kind, P3D_BOX);
             EXPECT_EQ(box.box.z, 3.0);
             EXPECT_EQ(box.px, 4.0);
             // Other objects read color, and without it they get black with full alpha.
             EXPECT_EQ(box.color.value, 0xFF000000u);  // no colour: black
             EXPECT_EQ(box.divlong, 6);
             EXPECT_EQ(box.divshort, 0);
             const CObject3D& plane = *list.Item(2);
             // "plane" is no kind, yet px, color and divshort are still read; "plane_xz" makes a
             // real plane.
             EXPECT_EQ(plane.kind, P3D_NONE);
             EXPECT_EQ(plane.px, 7.0);
             EXPECT_EQ(plane.color.value, 0xFF0000FFu);
             EXPECT_EQ(plane.divshort, 2);
             const CObject3D& stage = *list.Item(3);
             EXPECT_EQ(stage.kind, P3D_PLANE);
             // A stage plane gets 1 × 1 divisions whatever divlong and divshort say.
             EXPECT_EQ(stage.plane.divX, 1);
             EXPECT_EQ(stage.plane.divZ, 1);
             EXPECT_EQ(stage.divlong, 4);
             EXPECT_TRUE(stage.stage);
             EXPECT_EQ(list.Item(4)->stairway.n, 3);
             EXPECT_FALSE(list.Item(4)->visible);
             EXPECT_TRUE(list.Item(4)->billboard);
             EXPECT_EQ(list.Item(5)->roof.m, 0.5);
             // The camera was active last only if nothing followed it.
             EXPECT_NE(list.Item(list.Current())->kind, P3D_CAMERA);
         }},
    });
}

TEST(VectorReader, MeshFacesNamingNoVertexAreDropped) {
    RunObjectRows({
        {R"(<S type="3d"><Objects><Object type="obj" x="10" y="10" z="10"><Vertices>)"
         R"(<Vertex x="0" y="0" z="0"/><Vertex x="1" y="0" z="0"/><Vertex x="0" y="1" z="0"/><Vertex x="0" y="0" z="1"/>)"
         R"(</Vertices><Mesh>)"
         R"(<Face num="3" idx0="0" idx1="1" idx2="2" idx3="-1"/>)"
         R"(<Face num="4" idx0="0" idx1="1" idx2="2" idx3="3"/>)"
         R"(<Face num="5" idx0="0" idx1="1" idx2="2"/>)"
         R"(<Face num="3" idx0="-1" idx1="1" idx2="2"/>)"
         R"(<Face num="3" idx0="0" idx1="1000000000" idx2="2"/>)"
         R"(<Face num="4" idx0="0" idx1="1" idx2="2" idx3="4"/>)"
         R"(</Mesh></Object><Object type="obj" x="1"/></Objects></S>)",
         [](const CMangaVector& v) {
             const CObject3D& mesh = *v.objects3D->Item(0);
             EXPECT_EQ(mesh.kind, P3D_OBJ);
             EXPECT_EQ(mesh.vertices.Num(), 4);
             // Of the six faces, two survive: num 3 (idx3 -1 is unused) and num 4 with indices
             // 0..3; num 5, index -1, index 1000000000 and index 4 (only 0..3 exist) are dropped.
             ASSERT_EQ(mesh.faces.Num(), 2);
             for (int i = 0; i < mesh.faces.Num(); ++i) {
                 // Face is not const, hence the cast on a const object.
                 const CFace3D* f = const_cast<CMesh3D&>(mesh.faces).Face(i);
                 // Every kept face names only existing vertices for its num corners.
                 EXPECT_TRUE(f->CornersIn(&mesh.vertices, f->num));
             }
             // Without Vertices and Mesh: empty lists.
             const CObject3D& bare = *v.objects3D->Item(1);
             EXPECT_EQ(bare.kind, P3D_OBJ);
             EXPECT_EQ(bare.vertices.Num(), 0);
             EXPECT_EQ(bare.faces.Num(), 0);
         }},
    });
}

// --- image data from a container ---

class VectorChunks : public ::testing::Test {
protected:
    // A container holding the row stream of a painted 40 × 30 image at each
    // depth under prefix + index, an empty chunk at index 3.
    void SetUp() override {
        // SetUp writes the container to a fresh temporary directory, then reopens it for decoding
        // in packer_.
        path_ = ToUnicodeString(kvtest::MakeTempDir() + "/objects.kvibin");
        CPackerEncode enc;
        ASSERT_TRUE(enc.Open(path_));
        Tile32 i32;
        i32.Resize(40, 30);
        // One set pixel per depth lets each test tell the chunks apart.
        PointSet(&i32, 5, 6, TBpp32(0xFF112233u));
        Tile8 i8;
        i8.Resize(40, 30);
        PointSet(&i8, 7, 8, Tile8::PixelType(200));
        Tile1 i1;
        i1.Resize(40, 30);
        PointSet(&i1, 9, 10, Tile1::PixelType(1));
        AddRows(enc, i32, "p0");
        AddRows(enc, i8, "p1");
        AddRows(enc, i1, "p2");
        // Chunk p3 has no data, to test an empty chunk.
        ASSERT_TRUE(enc.AddData(nullptr, 0, "p3", 1));
        ASSERT_TRUE(enc.Save());
        ASSERT_TRUE(packer_.Open(path_));
    }
    template <class Image>
    static void AddRows(CPackerEncode& enc, Image& img, const char* name) {
        // The row stream of each image is packed into a bit buffer, and its used bytes become one
        // chunk.
        CBitBuffer rows(1 << 16);
        GetPackedTile(img, rows);
        ASSERT_TRUE(enc.AddData(rows.Data(), static_cast<uint64_t>(rows.BytePos()), name, 1));
    }
    bool Read(VectorDoc& d, const std::string& body) {
        tinyxml2::XMLDocument xml;
        xml.Parse(("<Layer>" + body + "</Layer>").c_str());
        // Uses the overload that takes the Layer element itself, the decoder and the prefix "p",
        // so object i reads chunk "p" + i.
        return OpenVectorLayer(&d.layer, xml.FirstChildElement(), &packer_, "p", nullptr, nullptr);
    }

    std::wstring path_;
    CPackerDecode packer_;
};

TEST_F(VectorChunks, ImagesAtEachDepthComeFromTheChunkOfTheirIndex) {
    VectorDoc d;
    // Six objects: indices 0..2 match the three stored depths, 3 hits the empty chunk, and 4 and 5
    // have no chunk.
    ASSERT_TRUE(Read(d, R"(<S type="img" x="3" y="4" width="40" height="30" bpp="32" zoomx="1" zoomy="1" dpi="600"/>)"
                        R"(<S type="img" width="40" height="30" bpp="8"/>)"
                        R"(<S type="img" width="40" height="30" bpp="1"/>)"
                        R"(<S type="img" width="40" height="30" bpp="32"/>)"
                        R"(<S type="img" width="40" height="30" bpp="64"/>)"
                        R"(<S type="img" width="-5" height="30" bpp="32"/>)"));
    // Every object is appended even when its image fails, so the count stays 6.
    ASSERT_EQ(d.layer.objects.Count(), 6);
    EXPECT_EQ(d.At(0).prop.type, VectorImage);
    EXPECT_EQ(d.At(0).bpp, 32);
    EXPECT_EQ(d.At(0).rect.x, 3);
    EXPECT_EQ(d.At(0).rect.w, 40);
    // The pixel set in SetUp comes back, proving chunk p0 was decoded at 32 bits.
    EXPECT_EQ(PointGet(&d.At(0).image32, 5, 6).value, 0xFF112233u);
    EXPECT_EQ(d.At(1).bpp, 8);
    EXPECT_EQ(PointGet(&d.At(1).image8, 7, 8), Tile8::PixelType(200));
    EXPECT_EQ(d.At(2).bpp, 1);
    EXPECT_EQ(PointGet(&d.At(2).image1, 9, 10), Tile1::PixelType(1));
    // An empty chunk, a depth that is none of the three, a negative width
    // (chunk 5 is missing too): no image.
    for (int i = 3; i < 6; ++i) EXPECT_EQ(d.At(i).prop.type, VectorNone) << i;
}

TEST_F(VectorChunks, TextTakesItsStoredImageOrIsRenderedAnew) {
    VectorDoc d;
    // The two bare S elements fill indices 1 and 2, so text b lands on empty chunk p3 and c on
    // missing chunk p4.
    ASSERT_TRUE(Read(d, R"(<S type="text" ofsx="2" ofsy="3" width="40" height="30" bpp="32"><Line text="a"/></S>)"
                        R"(<S/><S/>)"
                        R"(<S type="text" width="40" height="30" bpp="32"><Line text="b"/></S>)"
                        R"(<S type="text" width="40" height="30" bpp="32"><Line text="c"/></S>)"));
    const CMangaVector& stored = d.At(0);
    EXPECT_EQ(stored.prop.type, VectorText);
    EXPECT_EQ(stored.rect.x, 2);
    EXPECT_EQ(stored.rect.y, 3);
    EXPECT_EQ(stored.rect.w, 40);
    // Object 0 takes chunk p0's pixels instead of rendering its text.
    EXPECT_EQ(PointGet(&stored.image32, 5, 6).value, 0xFF112233u);
    // Chunk 3 is empty: no image. Chunk 4 is missing: rendered.
    EXPECT_EQ(d.At(3).rect.w, 0);
    EXPECT_EQ(d.At(4).prop.name, L"c");
    // With no chunk, the text is rendered, and its name still comes from its first Line.
    EXPECT_GT(d.At(4).rect.w, 1);
    // A width that is not an integer, when the image is used, stops the read.
    VectorDoc e;
    // When the image is used, width must be an integer, so "100.0" fails the whole read.
    EXPECT_FALSE(Read(e, R"(<S type="img" width="100.0" height="30" bpp="32"/>)"));
}

}  // namespace
}  // namespace neet
