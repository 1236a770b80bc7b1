/*
 * Tests the saving and reading of a layer's overlay materials. Saved writes the fixture's
 * paper-layer materials into an XML element and a container, and the read-back tests open them
 * into a fresh 300 by 200 layer. Read wraps hand-written Material rows in a Layer element, so
 * defaults, malformed values, size limits and the list capacity can be checked without a saved
 * document. Bitmap pixels travel in container chunks named by a prefix plus the material's index,
 * while the other values are XML attributes.
 */
#include "engine/formats/native/layer_overlay_file.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <string>

#include "engine/base/bits.h"
#include "engine/base/file_error.h"
#include "engine/base/text.h"
#include "engine/base/xml.h"
#include "engine/document/layer.h"
#include "engine/formats/pac/pac.h"
#include "engine/formats/pac/tile_stream.h"
#include "engine/image/image_tile.h"
#include "tests/support/kvi_fixture.h"
#include "tests/support/test_support.h"

namespace neet {
namespace {

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

// Converts the UTF-8 temporary path to the wide form that the container classes open.
std::wstring TempFile(const char* name) { return utf8_to_unicode(kvtest::MakeTempDir() + "/" + name); }

// A layer of the fixture's size, ready for materials.
struct MaterialLayer {
    // 300 by 200 matches the fixture document, so materials read from it fit the layer.
    MaterialLayer() { layer.Initialize(300, 200); }
    CMangaLayer layer;
};

// The materials of the fixture's paper layer, written into a container.
struct Saved {
    // Members are constructed in declaration order before this body runs, so fixture and path
    // already exist here. The prefix "layer0overlay" gives the bitmap its chunk "layer0overlay0",
    // as the expected XML below shows.
    Saved() {
        CMangaLayer& paper = *fixture.Doc().layers[0];
        element = doc.NewElement("Layer");
        CPackerEncode packer;
        EXPECT_TRUE(packer.Open(path));
        EXPECT_TRUE(SaveLayerOverlay(&paper, *element, &packer, "layer0overlay"));
        EXPECT_TRUE(packer.Save());
    }
    kvtest::CKviFixture fixture;
    std::wstring path = TempFile("materials.pac");
    XMLDocument doc;
    XMLElement* element = nullptr;
};

TEST(LayerOverlayFile, WritesEachKindInOrder) {
    Saved s;
    std::string xml;
    // TiChildren yields only the Material children, in document order, so joining their printouts
    // checks both content and order in one comparison.
    for (XMLElement* e : TiChildren(s.element, "Material")) xml += PrintXml(*e);
    EXPECT_EQ(xml,
              "<Material type=\"bitmap\" width=\"20\" height=\"10\" bpp=\"32\" x=\"10\" y=\"20\" mulx=\"1.5\" "
              "muly=\"0.5\" rot=\"0.25\" bin=\"layer0overlay0\"/>\n"
              "<Material type=\"frameRect\" x0=\"5\" y0=\"6.5\" x1=\"150\" y1=\"90\" fw=\"3\" red=\"17\" green=\"34\" "
              "blue=\"51\"/>\n"
              "<Material type=\"framePoly\" num=\"3\" x0=\"10\" y0=\"10\" x1=\"100\" y1=\"12.5\" x2=\"60\" y2=\"80\" "
              "fw=\"2\" red=\"171\" green=\"205\" blue=\"239\"/>\n");
}

TEST(LayerOverlayFile, MaterialsReadBack) {
    Saved s;
    CPackerDecode decoder;
    ASSERT_TRUE(decoder.Open(s.path));
    MaterialLayer back;
    // Reads with the same prefix the save used, so that the bitmap finds chunk layer0overlay0.
    ASSERT_TRUE(OpenLayerOverlay(&back.layer, s.element, &decoder, "layer0overlay"));
    const CMangaLayerOverlay& was = s.fixture.Doc().layers[0]->overlay;
    const CMangaLayerOverlay& got = back.layer.overlay;
    ASSERT_EQ(got.list.Count(), 3);
    const CMangaLayerOverlayData& img = *got.list[0];
    EXPECT_EQ(img.kind, CMangaLayerOverlayData::KindImage);
    // The centre loses its fraction.
    EXPECT_EQ(img.x, 10);
    EXPECT_EQ(img.y, 20);
    EXPECT_EQ(img.mulx, 1.5);
    EXPECT_EQ(img.muly, 0.5);
    EXPECT_EQ(img.rot, 0.25);
    // ASSERT rather than EXPECT, so the pixel loop below never reads outside a wrongly sized
    // image.
    ASSERT_EQ(img.image.Width(), 20);
    ASSERT_EQ(img.image.Height(), 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) EXPECT_EQ(img.image.PixelGet(x, y), was.list[0]->image.PixelGet(x, y));
    // Index 0 is the bitmap checked above; 1 and 2 are the frame rectangle and the polygon,
    // compared field by field with what was written.
    for (int i = 1; i < 3; ++i) {
        const CMangaLayerOverlayData& a = *was.list[i];
        const CMangaLayerOverlayData& b = *got.list[i];
        EXPECT_EQ(b.kind, a.kind);
        EXPECT_EQ(b.fw, a.fw);
        EXPECT_EQ(b.color, a.color);
        EXPECT_EQ(b.x0, a.x0);
        EXPECT_EQ(b.y0, a.y0);
        EXPECT_EQ(b.x1, a.x1);
        EXPECT_EQ(b.y1, a.y1);
        EXPECT_EQ(b.points, a.points);
    }
    // Drawn once at the end: the frame's colour is on the overlay.
    EXPECT_EQ(got.overlay.PixelGet(50, 6), was.overlay.PixelGet(50, 6));
}

TEST(LayerOverlayFile, LayerWithoutMaterialsWritesNothing) {
    MaterialLayer l;
    XMLDocument doc;
    XMLElement* e = doc.NewElement("Layer");
    // With no materials, nothing needs the container, so a null packer is passed; the call must
    // succeed and add no child to the element.
    EXPECT_TRUE(SaveLayerOverlay(&l.layer, *e, nullptr, "p"));
    EXPECT_EQ(e->FirstChild(), nullptr);
}

// Reads the "Material" rows into a fresh layer without a container.
struct Read {
    // The rows are wrapped in a single Layer root, so RootElement is the element OpenLayerOverlay
    // walks; chunk names use the prefix "m".
    explicit Read(const std::string& rows, CPackerDecode* decoder = nullptr, CFileBudget* budget = nullptr) {
        const std::string xml = "<Layer>" + rows + "</Layer>";
        EXPECT_EQ(doc.Parse(xml.c_str()), tinyxml2::XML_SUCCESS);
        ok = OpenLayerOverlay(&l.layer, doc.RootElement(), decoder, "m", budget);
        // FileError is read straight after the call, so this read's error is kept before any later
        // call can change it.
        error = FileError();
    }
    const CMangaLayerOverlay& Overlay() const { return l.layer.overlay; }
    XMLDocument doc;
    MaterialLayer l;
    bool ok = false;
    TFileError error = FILE_OK;
};

TEST(LayerOverlayFile, AbsentValuesReadTheirDefaults) {
    // Five rows give four materials. The ellipse row is an unknown type and is passed over, so its
    // unreadable fw is never parsed and raises no error. The empty x0 of the last row reads as
    // absent rather than as corrupt.
    Read r(
        "<Material type=\"frameRect\"/>"
        "<Material type=\"framePoly\" num=\"3\" x0=\"7\" y0=\"8\"/>"
        "<Material type=\"bitmap\" x=\"3\"/>"
        "<Material type=\"ellipse\" fw=\"oops\"/>"
        "<Material type=\"frameRect\" x0=\"\" red=\"255\"/>");
    EXPECT_TRUE(r.ok);
    const CMangaLayerOverlay& o = r.Overlay();
    ASSERT_EQ(o.list.Count(), 4);
    const CMangaLayerOverlayData& rect = *o.list[0];
    EXPECT_EQ(rect.kind, CMangaLayerOverlayData::KindFrameRect);
    // The absent corners of a frame rectangle read 0 for x0 and 100 for x1 and y1, and its width
    // reads 4.
    EXPECT_EQ(rect.x0, 0);
    EXPECT_EQ(rect.x1, 100);
    EXPECT_EQ(rect.y1, 100);
    EXPECT_EQ(rect.fw, 4);
    EXPECT_EQ(rect.color.value, 0xFF000000u);
    const CMangaLayerOverlayData& poly = *o.list[1];
    // num fixes the point count at 3; only the first point has coordinates, so the other two read
    // (0, 0).
    ASSERT_EQ(poly.points.size(), 3u);
    EXPECT_EQ(poly.points[0], CVector2<double>(7, 8));
    EXPECT_EQ(poly.points[1], CVector2<double>(0, 0));
    EXPECT_EQ(poly.points[2], CVector2<double>(0, 0));
    const CMangaLayerOverlayData& img = *o.list[2];
    EXPECT_EQ(img.kind, CMangaLayerOverlayData::KindImage);
    EXPECT_EQ(img.x, 3);
    EXPECT_EQ(img.mulx, 1.0);
    EXPECT_EQ(img.muly, 1.0);
    // Without a bin chunk or a decoder, the bitmap keeps an image with no tiles allocated.
    EXPECT_EQ(img.image.AllocatedTileCount(), 0);
    // Index 3 holds the fifth row, whose red=255 alone gives 0xFFFF0000; this shows the ellipse
    // took no list slot.
    EXPECT_EQ(o.list[3]->color.value, 0xFFFF0000u);
}

TEST(LayerOverlayFile, HostileRows) {
    // Each row holds the XML read, the expected result and FileError, and how many materials end
    // up in the list.
    struct Row {
        const char* what;
        std::string rows;
        bool ok;
        TFileError error;
        int materials;
    } rows[] = {
        {"a huge num with two points",
         "<Material type=\"framePoly\" num=\"2147483647\" x0=\"1\" y0=\"2\" x1=\"3\" y1=\"4\"/>", false, FILE_CORRUPT,
         0},
        {"num just above the limit", "<Material type=\"framePoly\" num=\"1048577\"/>", false, FILE_CORRUPT, 0},
        {"many absent points read (0, 0)", "<Material type=\"framePoly\" num=\"1000\"/>", true, FILE_OK, 1},
        {"a negative num", "<Material type=\"framePoly\" num=\"-5\"/>", true, FILE_OK, 1},
        {"x0 not a number stops there, the material before kept",
         "<Material type=\"frameRect\"/><Material type=\"frameRect\" x0=\"abc\"/><Material type=\"frameRect\"/>", false,
         FILE_CORRUPT, 1},
        {"width -1 reads an empty image", "<Material type=\"bitmap\" width=\"-1\" height=\"5\"/>", true, FILE_OK, 1},
        {"width 40,000 reads an empty image", "<Material type=\"bitmap\" width=\"40000\" height=\"40000\"/>", true,
         FILE_OK, 1},
        {"width beyond an int", "<Material type=\"bitmap\" width=\"99999999999\"/>", false, FILE_CORRUPT, 0},
    };
    // A num just above 1048576, or a huge one even with few points given, fails as corrupt before
    // any material is added. A negative num or 1000 absent points each read as one material. A
    // non-numeric x0 stops the read at its row and keeps the earlier material. A width out of
    // image range gives an empty image, but one beyond int range fails the read.
    for (const Row& r : rows) {
        // No decoder or budget is given, so bitmap rows here exercise only their XML sizes.
        Read read(r.rows);
        EXPECT_EQ(read.ok, r.ok) << r.what;
        EXPECT_EQ(read.error, r.error) << r.what;
        EXPECT_EQ(read.Overlay().list.Count(), r.materials) << r.what;
    }
}

TEST(LayerOverlayFile, AFullListTakesNoMore) {
    std::string rows;
    // 1100 rows, each with its own index as x0, so the entries kept show which rows were taken.
    for (int i = 0; i < 1100; ++i) rows += "<Material type=\"frameRect\" x0=\"" + std::to_string(i) + "\"/>";
    Read r(rows);
    EXPECT_TRUE(r.ok);
    // The list stops at kCapacity while the read still succeeds. The entry at 1023 holding x0 1023
    // shows that the earliest rows are kept in order and the surplus is dropped.
    ASSERT_EQ(r.Overlay().list.Count(), CMangaLayerOverlay::kCapacity);
    EXPECT_EQ(r.Overlay().list[1023]->x0, 1023);
}

// A container holding one chunk "m0" with the given row stream.
std::wstring ContainerWith(const CBitBuffer& stream) {
    // Every call writes the same rows.pac, so a second call replaces the first container; the test
    // below is done with the first before it builds the second.
    const std::wstring path = TempFile("rows.pac");
    CPackerEncode packer;
    EXPECT_TRUE(packer.Open(path));
    // Only the BytePos bytes written so far are stored, as a type 1 chunk.
    EXPECT_TRUE(packer.AddData(stream.Data(), static_cast<uint64_t>(stream.BytePos()), "m0", 1));
    EXPECT_TRUE(packer.Save());
    return path;
}

TEST(LayerOverlayFile, ImageSizeAndRowsFromTheFile) {
    // Rows of 64 pixels, 4 bytes each, whatever width the material says.
    CBitBuffer stream(1 << 16);
    // Only the first two of the 64 pixels are given; aggregate initialization zeroes the rest.
    const uint32_t pixels[64] = {0xFF102030u, 0xFF405060u};
    // The leading DWORD names the row the pixels go to, here row 1; the checks at (0, 1) and (0,
    // 0) rely on this.
    stream.WriteDWORD(1);
    stream.WriteBufferByte(pixels, sizeof(pixels));
    const std::wstring good = ContainerWith(stream);

    // Each row holds the material XML, the budget in bytes, the expected result and the expected
    // image width. With a 1 MiB budget, 2000 by 2000 pixels at 4 bytes is 16,000,000 bytes, so
    // that image stays empty yet the read succeeds. Width 5 with height 1 passes over row 1 but
    // keeps width 5.
    struct Row {
        const char* what;
        const char* material;
        uint64_t budget;
        bool ok;
        int width;
    } rows[] = {
        {"rows wider than the width are cut", "<Material type=\"bitmap\" width=\"2\" height=\"3\"/>", 1 << 20, true, 2},
        {"past the budget: an empty image", "<Material type=\"bitmap\" width=\"2000\" height=\"2000\"/>", 1 << 20, true,
         0},
        {"a row past the height is passed over", "<Material type=\"bitmap\" width=\"5\" height=\"1\"/>", 1 << 20, true,
         5},
    };
    // A fresh decoder and budget for each case, so no case sees what an earlier one spent.
    for (const Row& r : rows) {
        CPackerDecode decoder;
        ASSERT_TRUE(decoder.Open(good));
        CFileBudget budget(r.budget);
        Read read(r.material, &decoder, &budget);
        EXPECT_EQ(read.ok, r.ok) << r.what;
        ASSERT_EQ(read.Overlay().list.Count(), 1) << r.what;
        const Tile32& image = read.Overlay().list[0]->image;
        EXPECT_EQ(image.Width(), r.width) << r.what;
        // Only the width-2 case is checked pixel by pixel: row 1 holds the two given pixels, and
        // row 0 stays zero.
        if (r.width == 2) {
            EXPECT_EQ(image.PixelGet(0, 1).value, 0xFF102030u);
            EXPECT_EQ(image.PixelGet(1, 1).value, 0xFF405060u);
            EXPECT_EQ(image.PixelGet(0, 0).value, 0u);
        }
    }

    // A stream cut inside its row: false, and reading goes on.
    CBitBuffer cut(1 << 16);
    // Row 0 is followed by only 10 bytes, fewer than the 256 that a row of 64 four-byte pixels
    // needs.
    cut.WriteDWORD(0);
    cut.WriteBufferByte(pixels, 10);
    const std::wstring damaged = ContainerWith(cut);
    CPackerDecode decoder;
    ASSERT_TRUE(decoder.Open(damaged));
    // The frameRect after the broken bitmap is still read, so both materials are listed while the
    // result is false with FILE_TRUNCATED.
    Read read("<Material type=\"bitmap\" width=\"2\" height=\"2\"/><Material type=\"frameRect\"/>", &decoder);
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.error, FILE_TRUNCATED);
    EXPECT_EQ(read.Overlay().list.Count(), 2);
}

TEST(LayerOverlayFile, SkippedTypeKeepsTheNextIndex) {
    // Saved supplies only its fixture's bitmap pixels; the XML and container here are built
    // separately.
    Saved s;
    // An unknown material before the image: the image still reads chunk 1.
    XMLDocument doc;
    ASSERT_EQ(
        doc.Parse("<Layer><Material type=\"ellipse\"/><Material type=\"bitmap\" width=\"20\" height=\"10\"/></Layer>"),
        tinyxml2::XML_SUCCESS);
    CPackerEncode packer;
    const std::wstring path = TempFile("shifted.pac");
    ASSERT_TRUE(packer.Open(path));
    CBitBuffer rows(1 << 16);
    // GetPackedTile writes the image into rows in the form the bitmap reader takes from a chunk.
    GetPackedTile(s.fixture.Doc().layers[0]->overlay.list[0]->image, rows);
    // Only "m1" exists, so the pixels can match only if the ellipse used up index 0 and the bitmap
    // looks for m1.
    ASSERT_TRUE(packer.AddData(rows.Data(), static_cast<uint64_t>(rows.BytePos()), "m1", 1));
    ASSERT_TRUE(packer.Save());
    CPackerDecode decoder;
    ASSERT_TRUE(decoder.Open(path));
    MaterialLayer l;
    // Succeeds even though the ellipse row is dropped, leaving one material.
    EXPECT_TRUE(OpenLayerOverlay(&l.layer, doc.RootElement(), &decoder, "m"));
    ASSERT_EQ(l.layer.overlay.list.Count(), 1);
    EXPECT_EQ(l.layer.overlay.list[0]->image.PixelGet(3, 2),
              s.fixture.Doc().layers[0]->overlay.list[0]->image.PixelGet(3, 2));
}

}  // namespace
}  // namespace neet
