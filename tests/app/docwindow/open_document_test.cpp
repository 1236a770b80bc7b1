/*
 * Drives the main form's open and new-document paths and checks the MDI child windows they leave
 * behind. Each test writes files into the fixture's home_ directory, either with the engine's own
 * savers or as raw bytes, then calls OpenProject or CreateDocument and inspects the child's engine
 * for size, resolution, active layer kind, path and layers. A message box the call must raise is
 * registered with vcl::testing::ExpectBox before the call, and vcl::testing::TearDown then fails
 * if a registered box was not shown. Where a loop opens one document per row, it closes the child
 * and processes messages so the next row starts with no windows.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/vector_object.h"
#include "engine/formats/image/bmp_file.h"
#include "engine/formats/image/tiff_file.h"
#include "engine/formats/native/kvp_file.h"
#include "engine/image/image_tile.h"
#include "engine/input/canvas.h"
#include "engine/input/manager.h"
#include "platform/vcl/testing.h"
#include "platform/win/message_box.h"
#include "tests/app/docwindow/doc_window_fixture.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes from any newline translation. The temporary stream is destroyed at
// the end of the statement, so the file is flushed and closed before anything reads it.
void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A 3 × 2 PNG with a two-colour palette (red, blue).
const std::vector<std::uint8_t> kPalettePng = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x08, 0x03, 0x00, 0x00, 0x00, 0xaa, 0xaa, 0x96, 0x28, 0x00, 0x00, 0x00,
    0x06, 0x50, 0x4c, 0x54, 0x45, 0xff, 0x00, 0x00, 0x00, 0x00, 0xff, 0x6c, 0xa1, 0xfd, 0x8e, 0x00, 0x00, 0x00,
    0x0e, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x60, 0x60, 0x64, 0x60, 0x00, 0x62, 0x00, 0x00, 0x10, 0x00,
    0x03, 0x17, 0x41, 0x94, 0xbc, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// An uncompressed 8-bit bitmap whose palette holds colours, at 300 dpi.
std::vector<std::uint8_t> ColourBmp8(int w, int h) {
    std::vector<std::uint8_t> b;
    // Appends the low 16 bits little-endian, low byte first, as the BMP format stores integers.
    auto u16 = [&b](std::uint32_t v) {
        b.push_back(static_cast<std::uint8_t>(v));
        b.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    // Writes the low half first, so 0x00000436 becomes the bytes 36 04 00 00.
    auto u32 = [&u16](std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    // Each BMP row is padded to a multiple of 4 bytes: for w = 5, (5 + 3) & ~3 gives 8. The pixel
    // data starts after the 14-byte file header, the 40-byte info header and 256 four-byte palette
    // entries, so offset = 1078.
    const std::uint32_t stride = (static_cast<std::uint32_t>(w) + 3) & ~3u, offset = 14 + 40 + 1024;
    b.push_back('B');
    b.push_back('M');
    // The total file size: for 5 × 3 this is 1078 + 8 × 3 = 1102.
    u32(offset + stride * h);
    u32(0);
    u32(offset);
    // The info header gives its own size (40), the width, a positive height (rows stored
    // bottom-up), one plane, 8 bits per pixel, compression 0 (none) and the pixel data size.
    u32(40);
    u32(w);
    u32(h);
    u16(1);
    u16(8);
    u32(0);
    u32(stride * h);
    u32(11811);  // 300 dpi in pixels per metre
    u32(11811);
    // The file uses 256 palette colours, and 0 important colours means all of them count.
    u32(256);
    u32(0);
    // Entries are stored blue, green, red, reserved. Entry i has blue i, green 0 and red 255 − i,
    // so no entry is a grey. That is why colour.bmp is expected to open as a 32-bit layer, while
    // grey.bmp opens as 8-bit.
    for (int i = 0; i < 256; ++i) {
        b.push_back(static_cast<std::uint8_t>(i));
        b.push_back(0);
        b.push_back(static_cast<std::uint8_t>(255 - i));
        b.push_back(0);
    }
    // Every pixel byte, row padding included, is palette index 7: 24 bytes for 5 × 3.
    b.insert(b.end(), stride * h, 7);
    return b;
}

// Every kind the extension chooses a reader for, and the ones it refuses:
// what opens gets one window of the file's size, layer kind and resolution;
// what fails says so once and leaves no window.
TEST_F(DocWindowTest, EachKindOpensWithItsReaderOrFailsWithoutAWindow) {
    // dir serves the std::filesystem writes below. wdir is the wide form with a trailing slash,
    // which the savers and OpenProject take and which the expected box texts contain.
    const fs::path dir(home_);
    const std::wstring wdir = neet::utf8_to_unicode(home_) + L"/";
    {
        // The engines and tiles live only inside this block, so each file is written completely
        // before any open. Every saved file gets its own size and resolution, so a row can tell
        // that its own file was read.
        std::unique_ptr<neet::CMangaEngine> doc(neet::AM()->CreateCore(64, 48, neet::LayerType32Bpp, 300));
        ASSERT_TRUE(neet::SaveKVP(doc.get(), wdir + L"page.kvp", nullptr));
        neet::Tile32 t32;
        t32.Resize(70, 50);
        ASSERT_TRUE(neet::SaveTiff24(&t32, 150, wdir + L"rgb.tif", nullptr));
        ASSERT_TRUE(neet::SaveBitmap24(&t32, wdir + L"rgb.bmp", 72, nullptr));
        neet::Tile8 t8;
        t8.Resize(30, 20);
        ASSERT_TRUE(neet::SaveTiff8(&t8, 200, wdir + L"grey.tiff", nullptr));
        ASSERT_TRUE(neet::SaveBitmap8(&t8, wdir + L"grey.bmp", 150, nullptr));
        neet::Tile1 t1;
        t1.Resize(33, 17);
        ASSERT_TRUE(neet::SaveTiff1(&t1, 600, wdir + L"line.tif", nullptr));
        ASSERT_TRUE(neet::SaveBitmap1(&t1, wdir + L"line.bmp", 600, nullptr));
    }
    // These files pick their reader by extension. Their contents are either minimal or
    // deliberately unreadable, which drives the failure rows.
    WriteBytes(dir / "palette.png", kPalettePng);
    WriteBytes(dir / "colour.bmp", ColourBmp8(5, 3));
    std::ofstream(dir / "shapes.rvl") << "<VL/>";
    std::ofstream(dir / "broken.rvl") << "not xml";
    // operator<< on a char pointer stops at the embedded null, so only the three bytes "II*" reach
    // the file.
    std::ofstream(dir / "broken.tif") << "II*\0 broken";
    std::ofstream(dir / "layers.psd") << "8BPS";
    std::ofstream(dir / "book.kvps") << "<project/>";
    std::ofstream(dir / "anim.gif") << "GIF89a";
    std::ofstream(dir / "broken.kvi") << "<Kovrin";
    std::ofstream(dir / "broken.kvibin") << "x";

    // A row with width 0 expects the open to fail. A row with an empty box expects no message box.
    struct Row {
        const char* name;
        std::wstring file;
        int width, height;  // 0: no window
        neet::TLayerType kind;
        int dpi;
        std::wstring box;  // the failure's message
    };
    // A read failure's box is this prefix followed by the full path. A missing file gets the path
    // first and a different reason, as its row shows.
    const std::wstring failed = L"Failed to read the file\n\n";
    const Row rows[] = {
        {"kvp", L"page.kvp", 64, 48, neet::LayerType32Bpp, 300, L""},
        {"24-bit TIFF", L"rgb.tif", 70, 50, neet::LayerType32Bpp, 150, L""},
        {"8-bit TIFF", L"grey.tiff", 30, 20, neet::LayerType8Bpp, 200, L""},
        {"1-bit TIFF", L"line.tif", 33, 17, neet::LayerType1Bpp, 600, L""},
        {"palette PNG at 600 dpi", L"palette.png", 3, 2, neet::LayerType32Bpp, 600, L""},
        {"24-bit bitmap", L"rgb.bmp", 70, 50, neet::LayerType32Bpp, 72, L""},
        {"8-bit bitmap with a grey palette", L"grey.bmp", 30, 20, neet::LayerType8Bpp, 150, L""},
        {"8-bit bitmap with colours", L"colour.bmp", 5, 3, neet::LayerType32Bpp, 300, L""},
        {"1-bit bitmap", L"line.bmp", 33, 17, neet::LayerType1Bpp, 600, L""},
        {"vector layer file", L"shapes.rvl", 10, 10, neet::LayerTypeVector, 300, L""},
        {"a vector layer file the reader refuses still opens", L"broken.rvl", 10, 10, neet::LayerTypeVector, 300, L""},
        {"missing", L"none.png", 0, 0, neet::LayerType32Bpp, 0, wdir + L"none.png\n\nFile does not exist"},
        {"broken TIFF", L"broken.tif", 0, 0, neet::LayerType32Bpp, 0, failed + wdir + L"broken.tif"},
        {"layered image file", L"layers.psd", 0, 0, neet::LayerType32Bpp, 0, failed + wdir + L"layers.psd"},
        {"project", L"book.kvps", 0, 0, neet::LayerType32Bpp, 0, failed + wdir + L"book.kvps"},
        {"GIF", L"anim.gif", 0, 0, neet::LayerType32Bpp, 0, failed + wdir + L"anim.gif"},
        {"broken kvi", L"broken.kvi", 0, 0, neet::LayerType32Bpp, 0, failed + wdir + L"broken.kvi"},
    };
    // The box is registered before OpenProject because the open itself shows it. OpenProject must
    // return true exactly for the rows that expect a window.
    for (const Row& row : rows) {
        const std::wstring path = wdir + row.file;
        if (!row.box.empty()) vcl::testing::ExpectBox(row.box, win::IDOK);
        EXPECT_EQ(MainForm->OpenProject(path, true, false), row.width > 0) << row.name;
        vcl::testing::TearDown();  // an unanswered box fails here, by row
        if (row.width == 0) {
            EXPECT_EQ(MainForm->MDIChildCount(), 0) << row.name;
            continue;
        }
        // ASSERT stops the test here so that Child(0) is never used when the count is wrong.
        ASSERT_EQ(MainForm->MDIChildCount(), 1) << row.name;
        TMDIChild* child = Child(0);
        // The engine behind the child's canvas holds the opened document's size, resolution,
        // layers and path.
        neet::CMangaEngine* core = child->DocCanvas()->Core();
        EXPECT_EQ(core->width, row.width) << row.name;
        EXPECT_EQ(core->height, row.height) << row.name;
        EXPECT_EQ(core->Dpi(), row.dpi) << row.name;
        ASSERT_NE(core->ActiveLayer(), nullptr) << row.name;
        EXPECT_EQ(core->ActiveLayer()->kind, row.kind) << row.name;
        EXPECT_EQ(core->path, path) << row.name;
        // rfind with position 0 matches only at the start, so the caption must begin with the file
        // name and may carry more text after it.
        EXPECT_EQ(child->Caption().rfind(row.file, 0), 0u) << row.name;
        // A successful open both adds the path to the recent files and records it as the last
        // opened file.
        EXPECT_TRUE(MainForm->MRUFiles.Exists(path)) << row.name;
        EXPECT_EQ(MainForm->MainConfig.LastOpenFile, path) << row.name;
        // The window leaves MDIChildCount only once its close has been processed by the message
        // loop, so the count is checked after ProcessMessages.
        child->Close();
        vcl::Application().ProcessMessages();
        ASSERT_EQ(MainForm->MDIChildCount(), 0) << row.name;
    }
    // A project enters the recent files whatever its open did.
    EXPECT_TRUE(MainForm->MRUFiles.Exists(wdir + L"book.kvps"));
    // The failed GIF stays out of the recent files, unlike the project above, whose open also
    // failed.
    EXPECT_FALSE(MainForm->MRUFiles.Exists(wdir + L"anim.gif"));
}

// A second open of an open document asks first (with locks off); with locks
// on, another user's lock file asks instead, naming the user; Cancel opens
// nothing, OK a second window.
TEST_F(DocWindowTest, AnOpenDocumentOrAnotherUsersLockAsksBeforeOpening) {
    // The fixture's helper writes a 40 × 30 white PNG and returns its full path.
    const std::wstring path = WhitePng("shared.png", 40, 30);
    // The first open raises no box, because the document is not open yet.
    ASSERT_TRUE(MainForm->OpenProject(path, false, false));
    // Cancel makes OpenProject return false and keeps one window. OK on the same question then
    // opens a second window on the same path.
    vcl::testing::ExpectBox(L"It is alreay opened. Proceed?", win::IDCANCEL);
    EXPECT_FALSE(MainForm->OpenProject(path, false, false));
    EXPECT_EQ(MainForm->MDIChildCount(), 1);
    vcl::testing::ExpectBox(L"It is alreay opened. Proceed?", win::IDOK);
    EXPECT_TRUE(MainForm->OpenProject(path, false, false));
    EXPECT_EQ(MainForm->MDIChildCount(), 2);

    // The lock file is the document path plus ".lock" and holds the user name as raw UTF-16 code
    // units, two bytes each, with no terminator.
    const std::u16string user = u"Mira";
    std::ofstream(fs::path(home_) / "shared.png.lock", std::ios::binary)
        .write(reinterpret_cast<const char*>(user.data()), static_cast<std::streamsize>(user.size() * 2));
    // With locks on, LockAdd is replaced by a recorder that keeps the path it is given and reports
    // success, so the test can see whether and when the open takes a lock.
    MainForm->Lock.enabled = true;
    std::vector<std::wstring> locked;
    MainForm->LockAdd = [&locked](const std::wstring&, const std::wstring& p) {
        locked.push_back(p);
        return true;
    };
    // With locks on, the lock question replaces the already-open one and names the user from the
    // file. Cancel opens nothing and takes no lock; OK opens a third window and takes exactly one
    // lock, on this path.
    vcl::testing::ExpectBox(L"Continue?\n\nMira", win::IDCANCEL);
    EXPECT_FALSE(MainForm->OpenProject(path, false, false));
    EXPECT_EQ(MainForm->MDIChildCount(), 2);
    EXPECT_TRUE(locked.empty());
    vcl::testing::ExpectBox(L"Continue?\n\nMira", win::IDOK);
    EXPECT_TRUE(MainForm->OpenProject(path, false, false));
    EXPECT_EQ(MainForm->MDIChildCount(), 3);
    EXPECT_EQ(locked, std::vector<std::wstring>{path});
    // Locks are turned off again so that later opens take the plain path.
    MainForm->Lock.enabled = false;
}

// A picture no reader of its extension takes gets the second reader when one
// is set; a layered image file never does.
TEST_F(DocWindowTest, TheSecondReaderTakesWhatNoReaderOfTheExtensionTook) {
    // The JPEG holds text, so only the second reader can turn it into a document.
    std::ofstream(fs::path(home_) / "photo.jpg") << "jpeg";
    std::ofstream(fs::path(home_) / "layers.psd") << "8BPS";
    std::vector<std::wstring> asked;
    // The replacement reader records each path it is asked for and yields a 12 × 8 image at 96
    // dpi. A window of that width and resolution shows that this reader made it.
    MainForm->LoadImageAuto = [&asked](const std::wstring& p, neet::CImage32* image, int* dpi) {
        asked.push_back(p);
        image->Resize(12, 8);
        *dpi = 96;
        return true;
    };
    const std::wstring wdir = neet::utf8_to_unicode(home_) + L"/";
    ASSERT_TRUE(MainForm->OpenProject(wdir + L"photo.jpg", false, false));
    EXPECT_EQ(Child(0)->DocCanvas()->Core()->width, 12);
    EXPECT_EQ(Child(0)->DocCanvas()->Core()->Dpi(), 96);
    // The layered file fails with a box and never reaches the second reader, so asked holds only
    // the JPEG path.
    vcl::testing::ExpectBox(L"Failed to read the file", win::IDOK);
    EXPECT_FALSE(MainForm->OpenProject(wdir + L"layers.psd", false, false));
    EXPECT_EQ(asked, std::vector<std::wstring>{wdir + L"photo.jpg"});
}

// A kvp whose text uses a font that is not installed opens and then names
// the font, unless "FontCaution" is off.
TEST_F(DocWindowTest, AMissingFontIsNamedAfterTheOpen) {
    const std::wstring path = neet::utf8_to_unicode(home_) + L"/text.kvp";
    {
        std::unique_ptr<neet::CMangaEngine> doc(neet::AM()->CreateCore(64, 48, neet::LayerType32Bpp, 300));
        int index = 0;
        // AddLayerVector stores the new layer's index in index. The single object added next is
        // made a text whose face name is not installed.
        neet::CMangaLayer* layer = doc->AddLayerVector(&index, false);
        ASSERT_NE(layer, nullptr);
        neet::CMangaVector* text = doc->AddVector(layer, 0);
        ASSERT_NE(text, nullptr);
        text->prop.type = neet::VectorText;
        text->balloon.faceName = L"No Such Face Nine";
        ASSERT_TRUE(neet::SaveKVP(doc.get(), path, nullptr));
    }
    // Both settings open the file, and LackFont reports the missing font either way. Only the box
    // after the open depends on FontCaution.
    for (const bool caution : {true, false}) {
        MainForm->MainConfig.FontCaution = caution;
        if (caution) vcl::testing::ExpectBox(L"The following font does not exist\n\nNo Such Face Nine\n", win::IDOK);
        EXPECT_TRUE(MainForm->OpenProject(path, false, false)) << caution;
        // TearDown fails the caution pass if the announced box never appeared.
        vcl::testing::TearDown();
        EXPECT_TRUE(MainForm->LackFont(Child(0)->DocCanvas()->Core()));
        Child(0)->Close();
        vcl::Application().ProcessMessages();
    }
}

// A new document: its size, resolution (600 for 0) and background; with a
// comic template a vector layer "Background" under the first layer holds
// the page object, and the first layer stays active.
TEST_F(DocWindowTest, ANewDocumentWithTheSpreadTemplateHasItsPageUnderTheFirstLayer) {
    // A dpi of 0 asks for the default, tmpl −1 means no template, and layers is the expected layer
    // count.
    struct Row {
        const char* name;
        int dpi, tmpl, layers;
        bool opaque;
    };
    const Row rows[] = {
        {"blank, transparent", 350, -1, 1, false},
        {"pro spread on white", 0, 2, 2, true},
        {"doujin single", 600, 1, 2, false},
    };
    for (const Row& row : rows) {
        // All rows use 300 × 200, 8-bit layers and the colour 0x00FF8040. When the document is
        // opaque, that colour is stored with a full alpha byte as 0xFFFF8040; otherwise the
        // checkerboard is shown.
        MainForm->CreateDocument(300, 200, row.dpi, neet::LayerType8Bpp, row.opaque, 0x00FF8040u, row.tmpl);
        ASSERT_EQ(MainForm->MDIChildCount(), 1) << row.name;
        neet::CMangaEngine* core = Child(0)->DocCanvas()->Core();
        EXPECT_EQ(core->width, 300) << row.name;
        // A dpi of 0 gives 600, so the second row expects 600 and the others their own value.
        EXPECT_EQ(core->Dpi(), row.dpi > 0 ? row.dpi : 600) << row.name;
        EXPECT_EQ(core->checkerBG, !row.opaque) << row.name;
        if (row.opaque) EXPECT_EQ(core->bgColor.value, 0xFFFF8040u) << row.name;
        ASSERT_EQ(core->layers.Count(), row.layers) << row.name;
        EXPECT_EQ(core->ActiveLayer()->kind, neet::LayerType8Bpp) << row.name;
        // A template adds vector layer 0, "Background", holding one comic object. The object is
        // open only for template 2, its name follows the template, and Current() == 1 shows that
        // the drawing layer above it stays active.
        if (row.tmpl >= 0) {
            neet::CMangaLayer* page = core->layers.Item(0);
            EXPECT_EQ(page->kind, neet::LayerTypeVector) << row.name;
            EXPECT_EQ(page->Name(), L"Background") << row.name;
            ASSERT_EQ(page->objects.Count(), 1) << row.name;
            const neet::CMangaVector* comic = page->objects.Item(0);
            EXPECT_EQ(comic->prop.type, neet::VectorComic) << row.name;
            EXPECT_EQ(comic->prop.open, row.tmpl >= 2) << row.name;
            EXPECT_EQ(comic->prop.name, row.tmpl == 2 ? L"Pro Manga (2-Page Spread)" : L"Doujin Manga") << row.name;
            EXPECT_EQ(core->layers.Current(), 1) << row.name;
        }
        Child(0)->Close();
        vcl::Application().ProcessMessages();
    }
}

}  // namespace
