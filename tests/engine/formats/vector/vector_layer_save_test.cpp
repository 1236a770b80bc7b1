/*
 * Tests saving vector layers. SaveVectorLayer writes one "S" element per object into a parent XML
 * element, with attributes in a fixed order for each kind. Image and text objects also get a
 * tile-stream chunk in a CPackerEncode container, named by a prefix plus the object's index. A
 * second overload writes a standalone .rvl XML file and replaces an existing one only when the
 * write succeeds, which the tests check by failing the write through detail::gReplaceStep.
 * ToString gives the compact reals used for coordinates.
 */
#include "engine/formats/vector/vector_layer_save.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/base/file.h"
#include "engine/base/file_error.h"
#include "engine/base/text.h"
#include "engine/base/xml.h"
#include "engine/document/layer.h"
#include "engine/document/vector_object.h"
#include "engine/formats/pac/pac.h"
#include "engine/formats/pac/tile_stream.h"
#include "engine/image/image_tile.h"
#include "engine/scene3d/object3d_list.h"
#include "tests/support/kvi_fixture.h"
#include "tests/support/test_support.h"

namespace neet {
namespace {

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

// The table pins exact output, including the cases that keep zeros: 2.99999 gives "3.000" and 1e10
// gives "10000000000.0". Negative zero and -0.00003 print as "0", and 12.0625 prints as "12.062".
TEST(VectorToString, CompactReals) {
    struct Row {
        double value;
        const char* text;
    } rows[] = {
        {2, "2"},
        {0.5, "0.5"},
        {0.25, "0.25"},
        {0.125, "0.125"},
        {1.0 / 3, "0.333"},
        {2.00003, "2"},
        {-0.00003, "0"},
        {2.99999, "3.000"},
        {12.5, "12.5"},
        {12.0, "12"},
        {12.0625, "12.062"},
        {-7, "-7"},
        {-1.5, "-1.5"},
        {1e10, "10000000000.0"},
        {1e10 + 0.5, "10000000000.5"},
        {-0.0, "0"},
    };
    for (const Row& r : rows) EXPECT_EQ(ToString(r.value), r.text) << r.value;
    EXPECT_EQ(ToString(NAN), "nan");
}

// A vector layer with the objects the maker puts on it.
struct VectorLayer {
    // The kind is set to vector before any object is added; a null maker leaves the layer empty.
    explicit VectorLayer(const std::function<void(CMangaVector&)>& make = nullptr) {
        layer.kind = LayerTypeVector;
        if (make) Add(make);
    }
    // objects.add(nullptr) appends a new object, and the maker then sets it up in place.
    void Add(const std::function<void(CMangaVector&)>& make) { make(*layer.objects.add(nullptr)); }
    // The "S" elements as printed, without a chunk writer.
    std::string Written() {
        XMLDocument doc;
        XMLElement* parent = doc.NewElement("L");
        // Writes with no container and an empty chunk prefix.
        EXPECT_TRUE(SaveVectorLayer(&layer, *parent, true, nullptr, ""));
        std::string s;
        // Only the "S" children are printed, one after another.
        for (XMLElement* e : TiChildren(parent, "S")) s += PrintXml(*e);
        return s;
    }
    CMangaLayer layer;
};

TEST(VectorLayerSave, EachKindWritesItsAttributesInOrder) {
    struct Row {
        const char* what;
        std::function<void(CMangaVector&)> make;
        const char* xml;
    } rows[] = {
        {"rectangle, rounded and turned",
         [](CMangaVector& v) {
             // The rectangle writes round and roundRate, and rot comes last.
             v.SetRect(1, 2, 3, 4);
             v.prop.round = true;
             v.prop.roundRate = 1;
             v.rot = 0.5;
         },
         "<S aa=\"false\" name=\"\" visible=\"true\" alpha=\"255\" type=\"rect\" x=\"1\" y=\"2\" w=\"3\" h=\"4\" "
         "round=\"true\" roundRate=\"1\" rot=\"0.5\"/>\n"},
        {"ellipse: never round, rot last",
         [](CMangaVector& v) {
             v.SetEllipse(5, 6, 7, 8);
             v.prop.round = true;
             // rot is printed with six significant digits ("-0.333333"), unlike the three-decimal
             // coordinates.
             v.rot = -1.0 / 3;
         },
         "<S aa=\"false\" name=\"\" visible=\"true\" alpha=\"255\" type=\"ellipse\" x=\"5\" y=\"6\" w=\"7\" h=\"8\" "
         "rot=\"-0.333333\"/>\n"},
        {"frame rectangle: width first, never round or turned",
         [](CMangaVector& v) {
             // A negative width is normalised: x 10 with width -4 is written as x 6, width 4, and
             // the frame width r comes before x.
             v.SetFrameRect(10, 10, -4, 5, 3);
             v.prop.round = true;
             v.rot = 1;
         },
         "<S aa=\"false\" name=\"\" visible=\"true\" alpha=\"255\" type=\"frect\" r=\"3\" x=\"6\" y=\"10\" w=\"4\" "
         "h=\"5\"/>\n"},
        {"polygon with rounding",
         [](CMangaVector& v) {
             // Points go through ToString: 12.0625 becomes "12.062" and 1/3 becomes "0.333".
             v.SetPolygon({{12.5, 12.0}, {12.0625, 1.0 / 3}}, true, 0.25);
             v.prop.oddEven = true;
         },
         "<S aa=\"false\" name=\"\" visible=\"true\" alpha=\"255\" type=\"poly\" round=\"true\" roundRate=\"0.25\" "
         "oddEven=\"true\" p=\"12.5,12,12.062,0.333\"/>\n"},
        {"line without vertices; its rounding unwritten", [](CMangaVector& v) { v.SetLine({}, true, 2.5, 6); },
         "<S aa=\"false\" name=\"\" visible=\"true\" alpha=\"255\" type=\"line\" r=\"6\" p=\"\"/>\n"},
        {"panel frame",
         [](CMangaVector& v) {
             v.SetFrame({{0, 0}, {-2.5, 3}}, 2);
         },
         "<S aa=\"false\" name=\"\" visible=\"true\" alpha=\"255\" type=\"frame\" r=\"2\" p=\"0,0,-2.5,3\"/>\n"},
        {"stroke at defaults: no type, m or a",
         [](CMangaVector& v) {
             // With m at 0.0 and the last flag true, the stroke writes no type, m or a.
             v.SetStroke({{1, 2, 0.5}}, 1, 0.0, true);
         },
         "<S aa=\"false\" name=\"\" visible=\"true\" alpha=\"255\" r=\"1\" p=\"1,2,0.5\"/>\n"},
        {"stroke with m and its opacity twice",
         [](CMangaVector& v) {
             // The opacity 100 appears twice, as alpha and as a.
             v.SetStroke({{1, 2, 0.5}, {3, 4, 1}}, 7, 0.125, false);
             v.prop.alpha = 100;
         },
         "<S aa=\"false\" name=\"\" visible=\"true\" alpha=\"100\" r=\"7\" m=\"0.125\" a=\"100\" "
         "p=\"1,2,0.5,3,4,1\"/>\n"},
        {"comic template", [](CMangaVector& v) { v.SetComic(L"頁"); },
         "<S aa=\"false\" name=\"頁\" visible=\"true\" alpha=\"255\" type=\"comic\" innerWidth=\"18\" "
         "innerHeight=\"27\" outerWidth=\"22\" outerHeight=\"31\" cutSize=\"0.5\" open=\"false\" "
         "openOffset=\"0\"/>\n"},
        {"a kind of its own: the common attributes only", [](CMangaVector& v) { v.prop.type = VectorUnused; },
         "<S aa=\"false\" name=\"\" visible=\"true\" alpha=\"255\"/>\n"},
    };
    // Each row builds a fresh layer from its maker.
    for (const Row& r : rows) EXPECT_EQ(VectorLayer(r.make).Written(), r.xml) << r.what;
}

// The colour attribute c comes first and is left out only for exactly 0xFF000000. Its six digits
// drop the alpha, so transparent black is still written.
TEST(VectorLayerSave, ColourOmittedOnlyForOpaqueBlack) {
    struct Row {
        uint32_t color;
        const char* head;
    } rows[] = {
        {0xFF000000u, "<S aa="},
        {0x00000000u, "<S c=\"000000\" aa="},
        {0x80FF8000u, "<S c=\"FF8000\" aa="},
        {0xFF0000FFu, "<S c=\"0000FF\" aa="},
    };
    for (const Row& r : rows) {
        VectorLayer l([&](CMangaVector& v) {
            v.SetRect(0, 0, 1, 1);
            v.prop.color = TBpp32(r.color);
        });
        EXPECT_TRUE(l.Written().starts_with(r.head)) << std::hex << r.color;
    }
}

TEST(VectorLayerSave, EmptyLayerAddsNothing) {
    VectorLayer l;
    EXPECT_EQ(l.Written(), "");
}

// A scratch file for a container.
std::wstring TempFile(const char* name) { return utf8_to_unicode(kvtest::MakeTempDir() + "/" + name); }

TEST(VectorLayerSave, ImageAndTextChunksAreNamedByObjectIndex) {
    VectorLayer l([](CMangaVector& v) { v.SetRect(0, 0, 2, 2); });
    Tile32 image;
    // Each pixel is x + 10y made opaque, so every pixel differs and a misplaced pixel shows.
    image.Resize(3, 2);
    kvtest::CKviFixture::Paint(image, 0, 0, 3, 2, [](int x, int y) { return TBpp32(0xFF000000u | (x + 10 * y)); });
    l.Add([&](CMangaVector& v) {
        v.SetImg32(&image, VectorImage);
        v.SetOffset(4, 5);
    });
    l.Add([&](CMangaVector& v) {
        v.SetText(L"t");
        v.SetImg32(&image, VectorText);
    });
    // An image whose store has no depth we write: a "bin" and an empty chunk.
    l.Add([](CMangaVector& v) { v.prop.type = VectorImage; });

    const std::wstring path = TempFile("objects.pac");
    XMLDocument doc;
    XMLElement* parent = doc.NewElement("Layer");
    {
        CPackerEncode packer;
        ASSERT_TRUE(packer.Open(path));
        // The chunk names are "layer3vector" plus the object's index: index 0, the rectangle, gets
        // no chunk, and indices 1 to 3 get one each.
        ASSERT_TRUE(SaveVectorLayer(&l.layer, *parent, true, &packer, "layer3vector"));
        ASSERT_TRUE(packer.Save());
    }
    std::string s;
    for (XMLElement* e : TiChildren(parent, "S")) s += PrintXml(*e);
    EXPECT_EQ(
        s,
        "<S aa=\"false\" name=\"\" visible=\"true\" alpha=\"255\" type=\"rect\" x=\"0\" y=\"0\" w=\"2\" h=\"2\"/>\n"
        "<S aa=\"false\" name=\"\" visible=\"true\" alpha=\"255\" type=\"img\" x=\"4\" y=\"5\" width=\"3\" "
        "height=\"2\" bpp=\"32\" dpi=\"600\" zoomx=\"1\" zoomy=\"1\" repeatx=\"1\" repeaty=\"1\" "
        "bin=\"layer3vector1\"/>\n"
        "<S aa=\"false\" name=\"t\" visible=\"true\" alpha=\"255\" type=\"text\" font=\"\" unit=\"pt\" cs=\"10\" "
        "lm=\"0\" cm=\"0\" column=\"false\" bold=\"false\" italic=\"false\" strike=\"false\" under=\"false\" "
        "align=\"top\" rotRad=\"0\" ofsx=\"0\" ofsy=\"0\" width=\"3\" height=\"2\" bpp=\"32\" "
        "bin=\"layer3vector2\"/>\n"
        "<S aa=\"false\" name=\"\" visible=\"true\" alpha=\"255\" type=\"img\" x=\"0\" y=\"0\" width=\"1\" "
        "height=\"1\" bpp=\"0\" dpi=\"600\" zoomx=\"1\" zoomy=\"1\" repeatx=\"1\" repeaty=\"1\" "
        "bin=\"layer3vector3\"/>\n");

    CPackerDecode decoder;
    ASSERT_TRUE(decoder.Open(path));
    TPackerHeader h{};
    // The rectangle at index 0 has no chunk.
    EXPECT_FALSE(decoder.GetHeader("layer3vector0", &h));
    for (const char* name : {"layer3vector1", "layer3vector2"}) {
        void* data = nullptr;
        ASSERT_TRUE(decoder.Get(name, &h, &data)) << name;
        EXPECT_EQ(h.type, 1u);
        Tile32 back;
        back.Resize(3, 2);
        // The chunk holds a row stream of the object's pixels, read with ExtractPackedTile over
        // decompressedSize bytes.
        EXPECT_TRUE(ExtractPackedTile(back, data, h.decompressedSize));
        // The decoder's buffer is released with std::free.
        std::free(data);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) EXPECT_EQ(back.PixelGet(x, y).value, 0xFF000000u | (x + 10 * y)) << name;
    }
    void* data = nullptr;
    ASSERT_TRUE(decoder.Get("layer3vector3", &h, &data));
    // The image with no store still gets a chunk, of length 0.
    EXPECT_EQ(h.decompressedSize, 0u);
    std::free(data);
}

TEST(VectorLayerSave, ChunkThatCannotBeAddedFailsButTheElementsStay) {
    VectorLayer l([](CMangaVector& v) {
        Tile8 image;
        image.Resize(2, 2);
        v.SetImg8(&image, VectorImage);
    });
    CPackerEncode packer;
    ASSERT_TRUE(packer.Open(TempFile("refused.pac")));
    XMLDocument doc;
    XMLElement* parent = doc.NewElement("Layer");
    // A chunk name of 64 characters is refused by the container.
    EXPECT_FALSE(SaveVectorLayer(&l.layer, *parent, true, &packer, std::string(63, 'p')));
    // The element and its "bin" attribute remain even though the chunk was refused.
    EXPECT_EQ(TiChildNum(parent, "S"), 1);
    EXPECT_EQ(Attribute(TiChildElement(parent, "S", 0), "bin"), std::string(63, 'p') + "0");
}

TEST(VectorLayerSave, SceneWithEveryPrimitive) {
    kvtest::CKviFixture fixture;
    // Layer 11 of the fixture document is a vector layer holding a 3D scene with every primitive.
    CMangaLayer& layer = *fixture.Doc().layers[11];
    ASSERT_TRUE(layer.IsVector());
    XMLDocument doc;
    XMLElement* parent = doc.NewElement("L");
    SaveVectorLayer(&layer, *parent, false, nullptr, "");
    const XMLElement* scene = nullptr;
    // Picks out the "3d" element among the layer's objects.
    for (XMLElement* e : TiChildren(parent, "S"))
        if (Attribute(e, "type") == "3d") scene = e;
    ASSERT_NE(scene, nullptr);
    // Scene reals use six significant digits ("1234.57", "1e-05") rather than ToString. Each kind
    // adds its own sizes: plane_xz writes x and z, roof adds m, stairway adds n, and obj nests its
    // vertices and faces. An object of no known kind writes no type attribute, and ObjectCount
    // lists only the five counted kinds.
    EXPECT_EQ(
        PrintXml(*scene),
        "<S aa=\"false\" name=\"scene\" visible=\"true\" alpha=\"255\" type=\"3d\" x=\"20\" y=\"30\" w=\"640\" "
        "h=\"480\" culling=\"true\" shadowing=\"false\">\n"
        "    <ObjectCount camera=\"1\" box=\"1\" plane=\"1\" roof=\"1\" stairway=\"2\"/>\n"
        "    <Camera ax=\"0\" ay=\"0\" az=\"0\" distance=\"600\" rx=\"-0.523599\" ry=\"0\" rz=\"0\" angle=\"90\"/>\n"
        "    <Objects>\n"
        "        <Object type=\"camera\" ax=\"0\" ay=\"0\" az=\"0\" distance=\"750\" rx=\"-0.523599\" ry=\"0\" "
        "rz=\"0\" angle=\"90\" defaultCamera=\"true\" name=\"camera1\" visible=\"true\" color=\"FF0000\" "
        "billboard=\"false\"/>\n"
        "        <Object type=\"box\" x=\"100\" y=\"50\" z=\"25\" px=\"1234.57\" py=\"1e-05\" pz=\"0\" rx=\"0\" "
        "ry=\"0\" rz=\"0.5\" divlong=\"1\" divshort=\"1\" name=\"box1\" visible=\"true\" color=\"123456\" "
        "billboard=\"false\"/>\n"
        "        <Object type=\"plane_xz\" x=\"500\" z=\"400\" stage=\"true\" px=\"0\" py=\"0\" pz=\"0\" rx=\"0\" "
        "ry=\"0\" rz=\"0\" divlong=\"1\" divshort=\"1\" name=\"\" visible=\"true\" color=\"FF0000\" "
        "billboard=\"false\"/>\n"
        "        <Object type=\"roof\" x=\"100\" y=\"60\" z=\"80\" m=\"0.5\" px=\"0\" py=\"0\" pz=\"0\" rx=\"0\" "
        "ry=\"0\" rz=\"0\" divlong=\"1\" divshort=\"1\" name=\"\" visible=\"true\" color=\"FF0000\" "
        "billboard=\"true\"/>\n"
        "        <Object type=\"stairway\" x=\"100\" y=\"20\" z=\"30\" n=\"5\" px=\"0\" py=\"0\" pz=\"0\" rx=\"0\" "
        "ry=\"0\" rz=\"0\" divlong=\"3\" divshort=\"2\" name=\"\" visible=\"false\" color=\"FF0000\" "
        "billboard=\"false\"/>\n"
        "        <Object type=\"obj\" x=\"100\" y=\"100\" z=\"15\" px=\"0\" py=\"0\" pz=\"0\" rx=\"0\" ry=\"0\" "
        "rz=\"0\" divlong=\"1\" divshort=\"1\" name=\"mesh\" visible=\"true\" color=\"FF0000\" "
        "billboard=\"false\">\n"
        "            <Vertices>\n"
        "                <Vertex x=\"0\" y=\"0\" z=\"0\"/>\n"
        "                <Vertex x=\"10\" y=\"0\" z=\"0\"/>\n"
        "                <Vertex x=\"10\" y=\"10\" z=\"0\"/>\n"
        "                <Vertex x=\"0\" y=\"10\" z=\"1.5\"/>\n"
        "            </Vertices>\n"
        "            <Mesh>\n"
        "                <Face num=\"3\" idx0=\"0\" idx1=\"1\" idx2=\"2\"/>\n"
        "                <Face num=\"4\" idx0=\"0\" idx1=\"1\" idx2=\"2\" idx3=\"3\"/>\n"
        "            </Mesh>\n"
        "        </Object>\n"
        "        <Object px=\"0\" py=\"0\" pz=\"0\" rx=\"0\" ry=\"0\" rz=\"0\" divlong=\"1\" divshort=\"1\" "
        "name=\"\" visible=\"true\" color=\"FF0000\" billboard=\"false\"/>\n"
        "    </Objects>\n"
        "</S>\n");
}

TEST(VectorLayerSave, SceneWithoutObjects) {
    VectorLayer l([](CMangaVector& v) { v.Set3D(L""); });
    // An empty scene still writes its defaults, the ObjectCount and Camera elements, and an empty
    // Objects element.
    EXPECT_EQ(
        l.Written(),
        "<S aa=\"false\" name=\"\" visible=\"true\" alpha=\"255\" type=\"3d\" x=\"0\" y=\"0\" w=\"640\" "
        "h=\"480\" culling=\"false\" shadowing=\"true\">\n"
        "    <ObjectCount camera=\"0\" box=\"0\" plane=\"0\" roof=\"0\" stairway=\"0\"/>\n"
        "    <Camera ax=\"0\" ay=\"0\" az=\"0\" distance=\"600\" rx=\"-0.523599\" ry=\"0\" rz=\"0\" angle=\"90\"/>\n"
        "    <Objects/>\n"
        "</S>\n");
}

std::string FileText(const std::wstring& path) {
    CFileRead f;
    // "(missing)" can never equal a written XML file, so a missing file fails the comparison
    // clearly.
    if (!f.Open(path)) return "(missing)";
    return std::string(reinterpret_cast<const char*>(f.Data()), f.Size());
}

TEST(VectorLayerFile, RvlHoldsTheObjectsWithoutPixels) {
    VectorLayer l;
    const std::wstring path = TempFile("layer.rvl");
    // With no objects the .rvl file is just the XML declaration and a self-closed VL carrying w
    // and h.
    ASSERT_TRUE(SaveVectorLayer(300, 200, &l.layer, path, false));
    EXPECT_EQ(FileText(path), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VL w=\"300\" h=\"200\"/>\n");

    Tile32 image;
    image.Resize(2, 2);
    l.Add([&](CMangaVector& v) { v.SetImg32(&image, VectorImage); });
    // An existing file is replaced whole.
    ASSERT_TRUE(SaveVectorLayer(10, 20, &l.layer, path, true));
    // In the .rvl file the image object's element has no "bin" attribute: no pixels are stored.
    EXPECT_EQ(FileText(path),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VL w=\"10\" h=\"20\">\n"
              "    <S aa=\"false\" name=\"\" visible=\"true\" alpha=\"255\" type=\"img\" x=\"0\" y=\"0\" width=\"2\" "
              "height=\"2\" bpp=\"32\" dpi=\"600\" zoomx=\"1\" zoomy=\"1\" repeatx=\"1\" repeaty=\"1\"/>\n"
              "</VL>\n");
}

TEST(VectorLayerFile, UnwritableRvlIsFalseAndKeepsTheOldFile) {
    VectorLayer l;
    // A path inside a directory that does not exist cannot be written, so the save is false.
    EXPECT_FALSE(SaveVectorLayer(1, 1, &l.layer, utf8_to_unicode(kvtest::MakeTempDir() + "/missing/x.rvl"), false));

    const std::wstring path = TempFile("kept.rvl");
    ASSERT_TRUE(SaveVectorLayer(1, 1, &l.layer, path, false));
    const std::string before = FileText(path);
    // Every write of the new file fails, as on a full disk.
    detail::gReplaceStep = [](detail::TReplaceStep s) { return s != detail::TReplaceStep::kWrite; };
    EXPECT_FALSE(SaveVectorLayer(2, 2, &l.layer, path, false));
    // Cleared so later saves run without the hook.
    detail::gReplaceStep = nullptr;
    // After the failed save the old file's bytes are unchanged.
    EXPECT_EQ(FileText(path), before);
}

}  // namespace
}  // namespace neet
