// Saving from a document window: the dispatcher by extension, the save
// dialog, what a save changes (and a failed one leaves), the side files,
// and images dropped on the window.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/docwindow/doc_window.h"
#include "engine/formats/native/autosave.h"
#include "app/docwindow/form_export.h"
#include "app/shell/form_last.h"
#include "app/shell/main_form.h"
#include "engine/base/file.h"
#include "engine/base/message.h"
#include "engine/base/text.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/undo.h"
#include "engine/document/vector_object.h"
#include "engine/formats/image/bmp_file.h"
#include "engine/formats/image/jpeg_file.h"
#include "engine/formats/image/png_file.h"
#include "engine/formats/image/tiff_file.h"
#include "engine/formats/native/kvi_reader.h"
#include "engine/formats/native/kvp_file.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/input/canvas.h"
#include "engine/input/manager.h"
#include "platform/vcl/testing.h"
#include "platform/win/drop_files.h"
#include "platform/win/message_box.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes through its UTF-8 path; a file that cannot be opened gives an
// empty string, so comparisons against saved contents still run.
std::string ReadAll(const std::wstring& path) {
    std::ifstream in(neet::unicode_to_utf8(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Fixture that gives each test a fresh temporary folder as its configuration home and builds the
// main, export and last-file forms that the document windows rely on.
class DocWindowSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = kvtest::MakeTempDir();
        dir_ = neet::utf8_to_unicode(home_) + L"/";
        // The third argument 1 replaces any existing value, so settings written during a save land
        // in this test's own temporary folder; TearDown puts back the shared test configuration
        // home.
        setenv("XDG_CONFIG_HOME", home_.c_str(), 1);
        neet::SetSLocale(1);
        vcl::TApplication& app = vcl::Application();
        // The main form is built through a factory so the application owns it; the export and
        // last-file forms are created by class alone.
        app.CreateForm(MainForm, [&app] { return new TMainForm(&app); });
        app.CreateForm(FormExport);
        app.CreateForm(FormLast);
    }
    // Test hooks are cleared before the forms are destroyed, so a replaced write step or clock
    // from one test never reaches the next; the global form pointers are reset so none still
    // points at a destroyed form.
    void TearDown() override {
        neet::detail::gReplaceStep = nullptr;
        gDocWindowLocalTime = nullptr;
        vcl::Application().DestroyComponents();
        MainForm = nullptr;
        FormExport = nullptr;
        FormLast = nullptr;
        setenv("XDG_CONFIG_HOME", kvtest::ConfigHome().c_str(), 1);
        neet::SetSLocale(0);
    }
    // A window holding a new w × h document of one layer of that kind.
    TMDIChild* Window(int w, int h, neet::TLayerType kind) {
        // The order is create the empty window, attach the new document, then let the main form
        // initialise the window.
        TMDIChild* child = MainForm->CreateMDIChild(nullptr);
        child->SetCore(neet::AM()->CreateCore(w, h, kind, 300));
        MainForm->InitChild(child);
        return child;
    }
    static neet::CMangaEngine* Core(TMDIChild* child) { return child->DocCanvas()->Core(); }
    // Sets the undo history's unsaved flag and marks the engine as edited; afterwards Modified()
    // reports true, which the failed-save and close tests rely on.
    static void Modify(TMDIChild* child) {
        child->DocCanvas()->Data()->Undo()->unsaved = 1;
        Core(child)->Edit();
    }
    // home_ is the temporary folder as a narrow path for the environment and file streams; dir_ is
    // the same folder as a wide string ending in a slash, so file names are simply appended.
    std::string home_;
    std::wstring dir_;
};

// --- the dispatcher ---

// What a written file holds, read back.
struct TWritten {
    // Width and height stay 0 for BMP and TIFF, where only the depth is read back; a file that
    // fails to open leaves all three at 0.
    int width = 0, height = 0;
    int depth = 0;  // BMP bit count, PNG colour type + 100, TIFF kind; JPEG 24
};

// Reads a written file with the reader for its extension and reports its size and a depth code;
// for kvp and kvi the code is the layer count, so a native save can be checked for keeping every
// layer. PNG gives 100 plus the colour type: grey (0) is 100, RGB (2) is 102, RGB with alpha (6)
// is 106.
TWritten ReadBack(const std::wstring& path, const std::wstring& ext) {
    TWritten w;
    if (ext == L".bmp") {
        bool compressed = false, color = false;
        // Only the bit count is kept from the header; the compression and colour flags land in
        // locals that are dropped.
        neet::CheckBitmapHeader(path, &w.depth, &compressed, &color);
    } else if (ext == L".png") {
        CPngDecoder decoder;
        if (decoder.OpenFile(path)) {
            w.width = static_cast<int>(decoder.width);
            w.height = static_cast<int>(decoder.height);
            w.depth = 100 + decoder.colorType;
        }
    } else if (ext == L".tif") {
        neet::CImage32 i32;
        neet::CImage8 i8;
        neet::CImage1 i1;
        int dpi = 0;
        // OpenTiff fills whichever image suits the file and writes its kind into depth; only that
        // kind is checked, so all three images are discarded.
        neet::OpenTiff(&i32, &i8, &i1, &dpi, &w.depth, path, nullptr);
    } else if (ext == L".jpg") {
        neet::CImage32 image;
        if (neet::LoadJpeg(&image, path)) {
            w.width = image.Width();
            w.height = image.Height();
            w.depth = 24;
        }
    } else if (ext == L".kvp" || ext == L".kvi") {
        // A separate empty engine receives the file, so reading back never touches the window's
        // own document.
        std::unique_ptr<neet::CMangaEngine> doc(neet::AM()->CreateCore());
        neet::CKVIOpenInfo info;
        const bool ok = ext == L".kvp" ? neet::OpenKVP(doc.get(), path, nullptr, &info, nullptr)
                                       : neet::OpenKVIFile(doc.get(), path, nullptr, &info, nullptr);
        if (ok) {
            w.width = doc->width;
            w.height = doc->height;
            w.depth = doc->layers.Count();
        }
    }
    return w;
}

// Each row saves one new window through SaveCanvasExt and checks the return value, the handled
// flag, whether a file exists and its depth, and whether the document took the new path. Going by
// the rows, handled is true when the user cancelled or was already shown a message, and stays
// false on success or a plain failure such as an unknown extension.
TEST_F(DocWindowSaveTest, TheExtensionAndTheDocumentChooseTheWriter) {
    // The prompt a row expects the save to raise and how the test answers it; kNone means no
    // dialog or message box may appear.
    enum TAsk { kNone, kMergeOk, kMergeCancel, kExportOk, kExportAlpha, kExportCancel, kPsdWarning };
    struct Row {
        const char* name;
        const wchar_t* ext;
        neet::TLayerType kind;
        int layers;
        bool transparent;  // the document's checkerboard background
        bool paintHalf;    // the layer's left half painted opaque red
        TAsk ask;
        bool result;
        bool handled;
        int depth;  // of the written file (0: no file)
    };
    // The depth column reads as: layer count for native files, 24 for a grey page rendered on an
    // opaque background, and colour type plus 100 for PNG, so a transparent 32-bit page with alpha
    // kept gives 106 while the same page opaque gives 102.
    const Row rows[] = {
        {"kvp keeps its layers", L".kvp", neet::LayerType32Bpp, 2, true, false, kNone, true, false, 2},
        {"kvi pair", L".kvi", neet::LayerType8Bpp, 1, true, false, kNone, true, false, 1},
        {"grey layer as PNG stays grey", L".png", neet::LayerType8Bpp, 1, true, false, kNone, true, false, 100},
        {"1-bit layer as PNG stays 1-bit (grey)", L".png", neet::LayerType1Bpp, 1, true, false, kNone, true, false,
         100},
        {"grey layer as BMP", L".bmp", neet::LayerType8Bpp, 1, true, false, kNone, true, false, 8},
        {"1-bit layer as BMP", L".bmp", neet::LayerType1Bpp, 1, true, false, kNone, true, false, 1},
        {"1-bit layer as TIFF", L".tif", neet::LayerType1Bpp, 1, true, false, kNone, true, false, 1},
        {"32-bit layer as TIFF: its own 24 bits", L".tif", neet::LayerType32Bpp, 1, true, false, kNone, true, false,
         24},
        {"opaque background renders grey as 24 bits", L".bmp", neet::LayerType8Bpp, 1, false, false, kNone, true, false,
         24},
        {"vector layer renders, without its alpha", L".png", neet::LayerTypeVector, 1, true, false, kExportOk, true,
         false, 102},
        {"transparent 32-bit PNG asks and keeps alpha", L".png", neet::LayerType32Bpp, 1, true, true, kExportAlpha,
         true, false, 106},
        {"opaque 32-bit PNG asks nothing, RGB", L".png", neet::LayerType32Bpp, 1, false, true, kNone, true, false, 102},
        {"two layers: merged after the question", L".png", neet::LayerType32Bpp, 2, false, false, kMergeOk, true, false,
         102},
        {"two layers: the question cancelled", L".png", neet::LayerType32Bpp, 2, false, false, kMergeCancel, false,
         true, 0},
        {"JPEG through the export dialog", L".jpg", neet::LayerType32Bpp, 1, true, true, kExportOk, true, false, 24},
        {"JPEG dialog cancelled", L".jpg", neet::LayerType32Bpp, 1, true, true, kExportCancel, false, true, 0},
        {"PSD is not written yet", L".psd", neet::LayerType32Bpp, 1, true, false, kPsdWarning, false, true, 0},
        {"an extension no writer takes fails plainly", L".gif", neet::LayerType32Bpp, 1, false, false, kNone, false,
         false, 0},
    };
    // Numbers the output files, so no row overwrites a file an earlier row left.
    int n = 0;
    for (const Row& row : rows) {
        // A fresh window per row keeps one row's layers, path and background from leaking into the
        // next; it is released at the end of the loop.
        TMDIChild* child = Window(300, 260, row.kind);
        neet::CMangaEngine* core = Core(child);
        ASSERT_EQ(core->ActiveLayer()->kind, row.kind) << row.name;
        // checkerBG decides whether the page counts as transparent, which chooses between keeping
        // alpha and rendering onto an opaque background.
        core->checkerBG = row.transparent;
        if (row.layers == 2) {
            int index = 0;
            // The second layer is what makes a flat format ask the merge question.
            core->AddLayer32(&index, false, false);
        }
        if (row.paintHalf) {
            neet::CImage32 red;
            // The canvas-sized image is cleared to 0, fully transparent, and only its left 150 of
            // 300 columns are filled, so the layer holds both opaque and transparent pixels.
            red.Resize(300, 260);
            red.Fill(neet::TBpp32(0u));
            red.Fill(0, 0, 150, 260, neet::TBpp32(0xFFFF0000u));
            core->ActiveLayer()->image32.Copy(red);
        }
        // Expectations are queued before the save because the dialogs are modal; the harness
        // answers them from inside SaveCanvasExt.
        switch (row.ask) {
        case kMergeOk: vcl::testing::ExpectBox(L"Proceed to save a file with merged layers", win::IDOK); break;
        case kMergeCancel: vcl::testing::ExpectBox(L"Proceed to save a file with merged layers", win::IDCANCEL); break;
        case kExportOk:
            vcl::testing::ExpectModal("TFormExport", [](vcl::TForm& f) { f.SetModalResult(vcl::mrOk); });
            break;
        case kExportAlpha:
            vcl::testing::ExpectModal("TFormExport", [](vcl::TForm& f) {
                auto& form = static_cast<TFormExport&>(f);
                EXPECT_TRUE(form.CheckBoxAlpha->Enabled());
                EXPECT_TRUE(form.CheckBoxAlpha->Checked());
                EXPECT_FALSE(form.TrackBarJpeg->Enabled());
                form.SetModalResult(vcl::mrOk);
            });
            break;
        case kExportCancel:
            vcl::testing::ExpectModal("TFormExport", [](vcl::TForm& f) { f.SetModalResult(vcl::mrCancel); });
            break;
        case kPsdWarning: vcl::testing::ExpectBox(L"PSD files cannot be saved yet.", win::IDOK); break;
        case kNone: break;
        }
        // Names run out0.kvp, out1.kvi and so on; the extension is also passed on its own, and the
        // dispatcher chooses by that argument.
        const std::wstring path = dir_ + L"out" + std::to_wstring(n++) + row.ext;
        bool handled = false;
        EXPECT_EQ(child->SaveCanvasExt(path, row.ext, handled, true), row.result) << row.name;
        EXPECT_EQ(handled, row.handled) << row.name;
        // A row with depth 0 must leave no file behind, including after a cancelled dialog or a
        // failure.
        EXPECT_EQ(neet::IsFileExists(path), row.depth != 0) << row.name;
        if (row.depth != 0) EXPECT_EQ(ReadBack(path, row.ext).depth, row.depth) << row.name;
        // Only a successful save moves the document's path; every other row keeps the new-document
        // name.
        EXPECT_EQ(core->path, row.result ? path : std::wstring(L"Untitled")) << row.name;
        child->Release();
        // Release queues the window's destruction; processing messages carries it out before the
        // next row creates another window.
        vcl::Application().ProcessMessages();
    }
}

// Checks that the export dialog starts from the stored JPEG quality, that the new quality is
// stored after a successful write, that transparent pixels turn white, and that a failed write
// leaves the stored quality untouched.
TEST_F(DocWindowSaveTest, AJpegIsWrittenOverWhiteAndItsQualityKeptOnlyOnSuccess) {
    TMDIChild* child = Window(64, 32, neet::LayerType32Bpp);
    MainForm->MainConfig.JpegQuality = 60;
    int shown = 0;
    // The dialog opens at the stored 60, shown in red, with the alpha option disabled for JPEG;
    // moving the slider to 90 turns the label back to the normal text colour.
    vcl::testing::ExpectModal("TFormExport", [&shown](vcl::TForm& f) {
        auto& form = static_cast<TFormExport&>(f);
        shown = form.TrackBarJpeg->Position();
        EXPECT_EQ(form.LabelJpegValue->Caption(), L"60%");
        EXPECT_EQ(vcl::LabelColor(form.LabelJpegValue), vcl::clRed);
        EXPECT_FALSE(form.CheckBoxAlpha->Enabled());
        form.TrackBarJpeg->SetPosition(90);
        EXPECT_EQ(vcl::LabelColor(form.LabelJpegValue), vcl::clWindowText);
        form.SetModalResult(vcl::mrOk);
    });
    bool handled = false;
    ASSERT_TRUE(child->SaveCanvasExt(dir_ + L"page.jpg", L".jpg", handled, true));
    EXPECT_EQ(shown, 60);
    EXPECT_EQ(MainForm->MainConfig.JpegQuality, 90);
    // The empty transparent page comes out white, not black.
    neet::CImage32 image;
    ASSERT_TRUE(neet::LoadJpeg(&image, dir_ + L"page.jpg"));
    // Pixel (10, 10) lies in the never-painted transparent area; a red channel above 240 shows it
    // was flattened onto white.
    EXPECT_GT(image.PixelGet(10, 10).r, 240);

    // A write that fails keeps the old quality.
    neet::detail::gReplaceStep = [](neet::detail::TReplaceStep step) {
        return step != neet::detail::TReplaceStep::kRename;
    };
    vcl::testing::ExpectModal("TFormExport", [](vcl::TForm& f) {
        static_cast<TFormExport&>(f).TrackBarJpeg->SetPosition(30);
        f.SetModalResult(vcl::mrOk);
    });
    // The slider moved to 30 here must not reach the configuration, and handled stays false
    // because this failure shows no message.
    EXPECT_FALSE(child->SaveCanvasExt(dir_ + L"other.jpg", L".jpg", handled, true));
    EXPECT_FALSE(handled);
    EXPECT_EQ(MainForm->MainConfig.JpegQuality, 90);
}

TEST_F(DocWindowSaveTest, AJpegThatCannotBeAllocatedSaysHowMuchItNeeded) {
    TMDIChild* child = Window(1000, 600, neet::LayerType32Bpp);
    vcl::testing::ExpectModal("TFormExport", [](vcl::TForm& f) { f.SetModalResult(vcl::mrOk); });
    // 1000 × 600 × 4 bytes are 2.29 MB: the message says 2.
    vcl::testing::ExpectBox(L"Insufficient memory to rasterize.\n\n2 MB", win::IDOK);
    // Caps image allocation at 1 MB, below the 2,400,000 bytes the page needs, so rasterising
    // fails after the export dialog; the cap is lifted again before any assertion could end the
    // test early.
    neet::NImageMallocSetLimit(1 << 20);
    bool handled = false;
    const bool saved = child->SaveCanvasExt(dir_ + L"big.jpg", L".jpg", handled, true);
    neet::NImageMallocSetLimit(0);
    EXPECT_FALSE(saved);
    // handled is true because the memory message was already shown; neither the file nor the
    // document's path may change.
    EXPECT_TRUE(handled);
    EXPECT_FALSE(neet::IsFileExists(dir_ + L"big.jpg"));
    EXPECT_EQ(Core(child)->path, L"Untitled");
}

// TrimLayer8 must place a small 8-bit layer at its offset on a canvas-sized image; the rows use an
// offset aligned with the tile grid and one that is not.
TEST_F(DocWindowSaveTest, ALayerOffTheOriginIsPlacedOnTheCanvas) {
    struct Row {
        const char* name;
        int ofsX, ofsY;
    };
    for (const Row& row : {Row{"on the tile grid", 256, 128}, Row{"between tiles", 100, 30}}) {
        TMDIChild* child = Window(300, 260, neet::LayerType8Bpp);
        neet::CMangaLayer* layer = Core(child)->ActiveLayer();
        neet::CImage8 ink;
        ink.Resize(20, 20);
        ink.Fill(neet::TBpp8(200));
        // The layer's image is shrunk to a 20 × 20 patch and then offset, yet the placed result
        // must still be the full 300 × 260 canvas.
        layer->image8.Free();
        layer->image8.Resize(20, 20);
        layer->image8.Copy(ink);
        layer->SetOffset(row.ofsX, row.ofsY);
        neet::Tile8 placed;
        child->TrimLayer8(&placed);
        EXPECT_EQ(placed.Width(), 300) << row.name;
        EXPECT_EQ(placed.Height(), 260) << row.name;
        // The first and last columns of the patch, offset and offset + 19, carry 200, while the
        // column just before it and the canvas corner stay 0.
        EXPECT_EQ(placed.PixelGet(row.ofsX, row.ofsY).value, 200) << row.name;
        EXPECT_EQ(placed.PixelGet(row.ofsX + 19, row.ofsY + 3).value, 200) << row.name;
        EXPECT_EQ(placed.PixelGet(row.ofsX - 1, row.ofsY).value, 0) << row.name;
        EXPECT_EQ(placed.PixelGet(0, 0).value, 0) << row.name;
        // And the file written from it.
        bool handled = false;
        const std::wstring path = dir_ + L"placed.bmp";
        // The BMP written from this layer must have the canvas width, not the patch's 20.
        ASSERT_TRUE(child->SaveCanvasExt(path, L".bmp", handled, false)) << row.name;
        int dpi = 0;
        neet::CImage8 back;
        ASSERT_TRUE(neet::OpenBitmap8(back, path, &dpi, nullptr)) << row.name;
        EXPECT_EQ(back.Width(), 300) << row.name;
        child->Release();
        vcl::Application().ProcessMessages();
    }
}

// --- the dialog and the path ---

TEST_F(DocWindowSaveTest, SaveAsProposesTheNameFolderAndKindOfTheDocument) {
    // This last save path supplies the folder only for a document never saved; its name and
    // extension are not reused.
    MainForm->MainConfig.LastSaveFile = dir_ + L"earlier/last.kvp";
    struct Row {
        const char* name;
        std::wstring path;
        std::wstring folder, file;
        int index;
    };
    // The filter index follows the document's extension, without regard to case as the TIFF row
    // shows: 2 kvi, 3 PSD, 4 PNG, 5 BMP, 6 JPEG, 7 TIFF, and 1 for a new document or an unknown
    // extension; the proposed name drops the extension.
    const Row rows[] = {
        {"never saved", L"Untitled", dir_ + L"earlier", L"Untitled", 1},
        {"a TIFF", L"/data/pages/scan.TIFF", L"/data/pages", L"scan", 7},
        {"a JPEG", L"/data/p.jpeg", L"/data", L"p", 6},
        {"a BMP", L"/data/p.bmp", L"/data", L"p", 5},
        {"a PNG", L"/data/p.png", L"/data", L"p", 4},
        {"a PSD", L"/data/p.psd", L"/data", L"p", 3},
        {"a kvi", L"/data/p.kvi", L"/data", L"p", 2},
        {"anything else", L"/data/p.gif", L"/data", L"p", 1},
    };
    TMDIChild* child = Window(30, 20, neet::LayerType32Bpp);
    for (const Row& row : rows) {
        Core(child)->path = row.path;
        // Each request is checked and then refused by returning false, as a cancelled dialog, so
        // SaveCanvas returns false without writing.
        vcl::testing::ExpectSaveFile([&row](win::SaveFileRequest& r) {
            EXPECT_EQ(r.initialDir, row.folder) << row.name;
            EXPECT_EQ(r.fileName, row.file) << row.name;
            EXPECT_EQ(r.filterIndex, row.index) << row.name;
            EXPECT_EQ(win::NameFilters(r.filter).size(), 7u) << row.name;
            EXPECT_TRUE(r.overwritePrompt) << row.name;
            return false;
        });
        EXPECT_FALSE(child->SaveCanvas()) << row.name;
    }
}

TEST_F(DocWindowSaveTest, SaveAsAppendsKvpAndFollowsTheSavedFile) {
    TMDIChild* child = Window(30, 20, neet::LayerType32Bpp);
    Modify(child);
    // ChangedOutsideUndo and the armed autosave are set so the test can show that a successful
    // save clears both.
    child->ChangedOutsideUndo = true;
    child->AutoSaver->armed = true;  // an autosave was due
    const std::wstring folder = dir_ + L"pages";
    neet::NCreateDir(folder);
    // The dialog returns a name with no extension, and SaveCanvas appends .kvp.
    vcl::testing::ExpectSaveFile([&](win::SaveFileRequest& r) {
        r.fileName = folder + L"/drawing";
        return true;
    });
    ASSERT_TRUE(child->SaveCanvas());
    EXPECT_FALSE(child->AutoSaver->armed);  // the saved document needs none
    const std::wstring path = folder + L"/drawing.kvp";
    EXPECT_TRUE(neet::IsFileExists(path));
    EXPECT_EQ(Core(child)->path, path);
    EXPECT_EQ(MainForm->MainConfig.LastSaveFile, path);
    // rfind with position 0 only tests that the caption starts with the file name.
    EXPECT_EQ(child->Caption().rfind(L"drawing.kvp", 0), 0u);
    EXPECT_EQ(child->DocCanvas()->Data()->Undo()->unsaved, 0);
    EXPECT_FALSE(child->ChangedOutsideUndo);
    EXPECT_FALSE(child->Modified());
    ASSERT_GE(MainForm->MRUFiles.count, 1);
    EXPECT_EQ(MainForm->MRUFiles.entries[0], path);
    EXPECT_EQ(MainForm->MRUFolders.entries[0], folder);
    // Exporting makes the PNG the document's path too, and it counts as saved.
    Modify(child);
    bool handled = false;
    vcl::testing::ExpectModal("TFormExport", [](vcl::TForm& f) { f.SetModalResult(vcl::mrOk); });
    ASSERT_TRUE(child->SaveCanvas(folder + L"/drawing.png", handled, false));
    EXPECT_EQ(Core(child)->path, folder + L"/drawing.png");
    EXPECT_FALSE(child->Modified());
    // The first recent-file entry stays the kvp, so the export was not recorded as a recent file.
    EXPECT_EQ(MainForm->MRUFiles.entries[0], path);  // not added
    EXPECT_FALSE(neet::IsFileExists(folder + L"/_backup_"));
}

// A first save succeeds so there is an old file to compare with; every later write is then made to
// fail at the rename step.
TEST_F(DocWindowSaveTest, AFailedSaveChangesNothingAndLeavesTheOldFile) {
    TMDIChild* child = Window(30, 20, neet::LayerType32Bpp);
    const std::wstring path = dir_ + L"keep.kvp";
    bool handled = false;
    ASSERT_TRUE(child->SaveCanvas(path, handled, true));
    const std::string before = ReadAll(path);
    const int recent = MainForm->MRUFiles.count;
    int index = 0;
    // The extra layer makes the pending save differ from the file on disk, and on the PNG row it
    // brings the merge question.
    Core(child)->AddLayer32(&index, false, false);
    Modify(child);
    neet::detail::gReplaceStep = [](neet::detail::TReplaceStep step) {
        return step != neet::detail::TReplaceStep::kRename;
    };
    struct Row {
        const char* name;
        std::wstring target;
    };
    // The targets are the same kvp, a kvi pair elsewhere and a flat PNG; none may move the path,
    // clear the modified state, add a recent file or alter the bytes of keep.kvp.
    for (const Row& row : {Row{"kvp over itself", path}, Row{"kvi elsewhere", dir_ + L"new.kvi"},
                           Row{"PNG elsewhere", dir_ + L"new.png"}}) {
        if (row.target.ends_with(L".png")) {
            vcl::testing::ExpectBox(L"Proceed to save a file with merged layers", win::IDOK);
            vcl::testing::ExpectModal("TFormExport", [](vcl::TForm& f) { f.SetModalResult(vcl::mrOk); });
        }
        EXPECT_FALSE(child->SaveCanvas(row.target, handled, true)) << row.name;
        EXPECT_FALSE(handled) << row.name;
        EXPECT_EQ(Core(child)->path, path) << row.name;
        EXPECT_TRUE(child->Modified()) << row.name;
        EXPECT_EQ(MainForm->MRUFiles.count, recent) << row.name;
        EXPECT_EQ(ReadAll(path), before) << row.name;
    }
    // Through the dialog the failure is said once.
    vcl::testing::ExpectSaveFile([&](win::SaveFileRequest& r) {
        r.fileName = path;
        return true;
    });
    vcl::testing::ExpectBox(L"Failed to save.", win::IDOK);
    EXPECT_FALSE(child->SaveCanvas());
    EXPECT_EQ(ReadAll(path), before);
}

// With the fast kvp option checked, a save must still replace the file whole, keep the old file
// when the rename fails, and leave no working files behind.
TEST_F(DocWindowSaveTest, TheFastKvpSaveReplacesTheFileAndLeavesNoWorkingFiles) {
    ASSERT_NE(MainForm->HelpSaveKVPFastItem, nullptr);
    MainForm->HelpSaveKVPFastItem->SetChecked(true);
    TMDIChild* child = Window(60, 40, neet::LayerType32Bpp);
    const std::wstring path = dir_ + L"fast.kvp";
    bool handled = false;
    // Counts entries in the test folder whose names start with the working-file prefix; the count
    // must be 0 after every save, failed or not.
    auto working = [&] {
        int n = 0;
        for (const auto& e : fs::directory_iterator(home_)) n += e.path().filename().string().starts_with("_tmp_tmp_");
        return n;
    };
    struct Row {
        const char* name;
        bool failing;
        int layers;  // in the file afterwards
    };
    // Layers come as a user adds them: an image dropped on the window.
    neet::CImage32 rgb;
    rgb.Resize(16, 16);
    rgb.Fill(neet::TBpp32(0xFF102030u));
    ASSERT_TRUE(SavePng24(dir_ + L"layer.png", &rgb, nullptr, nullptr));
    for (const Row& row : {Row{"first save", false, 1}, Row{"again with a layer more", false, 2},
                           Row{"a failing write keeps the file", true, 2}}) {
        // The dropped-in image adds a layer, so the file after the second save holds 2; the third
        // row adds another but fails, so the file must still hold 2.
        if (row.layers == 2) child->AddImage(dir_ + L"layer.png");
        if (row.failing)
            neet::detail::gReplaceStep = [](neet::detail::TReplaceStep s) {
                return s != neet::detail::TReplaceStep::kRename;
            };
        EXPECT_EQ(child->SaveCanvas(path, handled, false), !row.failing) << row.name;
        // The hook is cleared at once so reading the file back is not affected.
        neet::detail::gReplaceStep = nullptr;
        EXPECT_EQ(ReadBack(path, L".kvp").depth, row.layers) << row.name;
        EXPECT_EQ(working(), 0) << row.name;
    }
}

// An extension with no writer is refused with a message before anything is written, yet handled
// stays false; a path on a network share is test-written first, and when that fails the message
// names the share and handled is true.
TEST_F(DocWindowSaveTest, AnExtensionThatCannotBeOverwrittenOrANetworkFolderThatRefusesSaysSo) {
    TMDIChild* child = Window(30, 20, neet::LayerType32Bpp);
    bool handled = false;
    vcl::testing::ExpectBox(L"This file format cannot be overwritten.", win::IDOK);
    EXPECT_FALSE(child->SaveCanvas(dir_ + L"page.gif", handled, true));
    EXPECT_FALSE(handled);
    vcl::testing::ExpectBox(L"Access Failed\n\n//nohost/share", win::IDOK);
    EXPECT_FALSE(child->SaveCanvasExt(L"//nohost/share/page.kvp", L".kvp", handled, true));
    EXPECT_TRUE(handled);
    // A local path is never test-written.
    EXPECT_TRUE(child->CheckDriveAlive(L"/nonexistent/folder/page.kvp"));
}

// Answering yes to the close question saves to the document's existing path with no dialog; when
// that write fails the window must stay open after a message.
TEST_F(DocWindowSaveTest, YesToTheCloseQuestionSavesInPlaceOrKeepsTheWindow) {
    struct Row {
        const char* name;
        bool failing;
        bool closes;
    };
    for (const Row& row : {Row{"saved", false, true}, Row{"the write fails", true, false}}) {
        TMDIChild* child = Window(30, 20, neet::LayerType32Bpp);
        bool handled = false;
        // This first save gives the document a path, so the save on close has a place to write.
        ASSERT_TRUE(child->SaveCanvas(dir_ + L"close.kvp", handled, false)) << row.name;
        Modify(child);
        if (row.failing)
            neet::detail::gReplaceStep = [](neet::detail::TReplaceStep s) {
                return s != neet::detail::TReplaceStep::kRename;
            };
        // Both boxes are queued before Close, since the question and the failure message appear
        // during the close.
        vcl::testing::ExpectBox(L"Save before closing?", win::IDYES);
        if (row.failing) vcl::testing::ExpectBox(L"Failed to save the file", win::IDOK);
        child->Close();
        vcl::Application().ProcessMessages();
        EXPECT_EQ(MainForm->MDIChildCount(), row.closes ? 0 : 1) << row.name;
        neet::detail::gReplaceStep = nullptr;
        if (!row.closes) {
            // Clearing the unsaved flag lets the second Close shut the window with no box queued,
            // so the next row starts with no window.
            child->DocCanvas()->Data()->Undo()->unsaved = 0;
            child->Close();
            vcl::Application().ProcessMessages();
        }
    }
}

// --- side files ---

TEST_F(DocWindowSaveTest, ThumbnailsFitTheirBoxAndNeverGrow) {
    // Thumbnails must fit a 256-pixel box with the aspect ratio kept: 2000 × 1000 becomes 256 ×
    // 128, 1000 × 2000 becomes 128 × 256, and 100 × 50, already inside, keeps its size.
    MainForm->MainConfig.ThumbSave = true;
    MainForm->MainConfig.ThumbWidth = 256;
    struct Row {
        const char* name;
        int w, h;
        bool folder;
        std::wstring base, file;
        int tw, th;
    };
    const Row rows[] = {
        {"wide page", 2000, 1000, false, L"wide", L"wide_t.png", 256, 128},
        {"tall page in the folder", 1000, 2000, true, L"tall", L"_thumb_/tall.png", 128, 256},
        {"small page kept", 100, 50, false, L"small", L"small_t.png", 100, 50},
    };
    for (const Row& row : rows) {
        // ThumbFolder picks the place: false writes base_t.png beside the document, true writes
        // _thumb_/base.png.
        MainForm->MainConfig.ThumbFolder = row.folder;
        TMDIChild* child = Window(row.w, row.h, neet::LayerType1Bpp);
        bool handled = false;
        ASSERT_TRUE(child->SaveCanvas(dir_ + row.base + L".kvp", handled, false)) << row.name;
        CPngDecoder decoder;
        ASSERT_TRUE(decoder.OpenFile(dir_ + row.file)) << row.name;
        EXPECT_EQ(static_cast<int>(decoder.width), row.tw) << row.name;
        EXPECT_EQ(static_cast<int>(decoder.height), row.th) << row.name;
        // Colour type 2 is RGB without alpha, even though these pages are 1-bit layers.
        EXPECT_EQ(decoder.colorType, 2) << row.name;
        child->Release();
        vcl::Application().ProcessMessages();
    }
}

TEST_F(DocWindowSaveTest, TheTextFileHoldsTheLinesOfTheTextObjects) {
    MainForm->MainConfig.TextSave = true;
    TMDIChild* child = Window(60, 40, neet::LayerType32Bpp);
    neet::CMangaEngine* core = Core(child);
    bool handled = false;
    // Without text nothing is written, and an older file stays.
    std::ofstream(home_ + "/page_t.txt") << "older";
    ASSERT_TRUE(child->SaveCanvas(dir_ + L"page.kvp", handled, false));
    EXPECT_EQ(ReadAll(dir_ + L"page_t.txt"), "older");

    int index = 0;
    neet::CMangaLayer* layer = core->AddLayerVector(&index, false);
    ASSERT_NE(layer, nullptr);
    for (const std::vector<std::wstring>& lines :
         {std::vector<std::wstring>{L"A", L"", L"B"}, std::vector<std::wstring>{L"C"}}) {
        // Two text objects are appended at the end of the vector layer; the first has an empty
        // line between A and B.
        neet::CMangaVector* v = core->AddVector(layer, layer->objects.Count());
        ASSERT_NE(v, nullptr);
        v->prop.type = neet::VectorText;
        for (const std::wstring& line : lines) v->balloon.AddLine(line);
    }
    // Another object only of empty lines adds its line feed alone.
    ASSERT_TRUE(child->SaveCanvas(dir_ + L"page.kvp", handled, false));
    // The 18 bytes are the UTF-16 little-endian byte-order mark and two bytes per character.
    // Traced from them, the first object's empty line is dropped, each kept line ends in a line
    // feed, and each object is followed by one more, giving A, B, empty, C, empty. The length is
    // given because the string holds zero bytes.
    const std::string expected(
        "\xFF\xFE"
        "A\0\n\0B\0\n\0\n\0C\0\n\0\n\0",
        18);
    EXPECT_EQ(ReadAll(dir_ + L"page_t.txt"), expected);
    // A name without a dot is its own base name.
    ASSERT_TRUE(child->SaveCanvasExt(dir_ + L"plain", L".kvp", handled, false));
    EXPECT_EQ(ReadAll(dir_ + L"plain_t.txt"), expected);
}

TEST_F(DocWindowSaveTest, BackupsCopyThePreviousFileUnderAStampedName) {
    MainForm->MainConfig.AutoBackup = true;
    // A fixed clock makes the backup name predictable; tm_year counts from 1900 and tm_mon from
    // zero, so month field 2 prints as 03.
    gDocWindowLocalTime = [] {
        std::tm t{};
        t.tm_year = 2026 - 1900;
        t.tm_mon = 2;
        t.tm_mday = 4;
        t.tm_hour = 5;
        t.tm_min = 6;
        t.tm_sec = 7;
        return t;
    };
    // The stamp is year, month and day, a dash, hour and minute, a dash, then seconds, each
    // zero-padded.
    EXPECT_EQ(TMDIChild::DayTimeFilename(), L"20260304-0506-07");
    TMDIChild* child = Window(30, 20, neet::LayerType32Bpp);
    bool handled = false;
    ASSERT_TRUE(child->SaveCanvas(dir_ + L"page.kvp", handled, false));
    // The first save has no earlier file to copy, so no backup folder is made.
    EXPECT_FALSE(neet::IsFileExists(dir_ + L"_backup_"));
    const std::string first = ReadAll(dir_ + L"page.kvp");
    int index = 0;
    Core(child)->AddLayer32(&index, false, false);
    ASSERT_TRUE(child->SaveCanvas(dir_ + L"page.kvp", handled, false));
    // The second save copies the earlier bytes of page.kvp into _backup_, named from the base
    // name, the stamp and the extension.
    EXPECT_EQ(ReadAll(dir_ + L"_backup_/page_20260304-0506-07.kvp"), first);

    // A kvi pair without its data file: one message, the kvi copied, the save done.
    ASSERT_TRUE(child->SaveCanvas(dir_ + L"pair.kvi", handled, false));
    // With the pair's data file removed, the backup can only copy the kvi: one message, the
    // missing file skipped, and the save still done, writing a new data file.
    neet::NRemoveFile(dir_ + L"pair.kvibin");
    vcl::testing::ExpectBox(L"Failed to backup.", win::IDOK);
    EXPECT_TRUE(child->SaveCanvas(dir_ + L"pair.kvi", handled, false));
    EXPECT_TRUE(neet::IsFileExists(dir_ + L"_backup_/pair_20260304-0506-07.kvi"));
    EXPECT_FALSE(neet::IsFileExists(dir_ + L"_backup_/pair_20260304-0506-07.kvibin"));
    EXPECT_TRUE(neet::IsFileExists(dir_ + L"pair.kvibin"));
}

// --- drops ---

// An 8-bit BMP of one palette index, its palette grey or coloured, its
// pixels plain or run-length coded.
void WriteBmp8(const std::wstring& path, int w, int h, bool color, bool rle) {
    // Every pixel uses palette index 10; plain rows are padded with zero bytes to a multiple of
    // four, so a width of 12 needs none and 13 would need 3.
    std::string pixels;
    for (int y = 0; y < h; ++y) {
        if (rle) {
            // A coded row is one run of w pixels of index 10 followed by the end-of-line pair 0,
            // 0; the run count is one byte, so w must stay below 256.
            pixels += {static_cast<char>(w), 10, 0, 0};
        } else {
            pixels += std::string(static_cast<size_t>(w), '\x0A');
            pixels += std::string(static_cast<size_t>((4 - w % 4) % 4), '\0');
        }
    }
    // The pair 0, 1 ends the bitmap.
    if (rle) pixels += {0, 1};
    auto u32 = [](std::string& out, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    // Pixels start after the 14-byte file header, the 40-byte information header and 256 four-byte
    // palette entries.
    const std::uint32_t offset = 14 + 40 + 1024;
    std::string file = "BM";
    // Fields are little-endian: the file size, then the two reserved words as one zero, then the
    // pixel offset.
    u32(file, offset + static_cast<std::uint32_t>(pixels.size()));
    u32(file, 0);
    u32(file, offset);
    u32(file, 40);
    // A positive height stores rows bottom-up; the next four bytes give one plane and 8 bits per
    // pixel.
    u32(file, static_cast<std::uint32_t>(w));
    u32(file, static_cast<std::uint32_t>(h));
    file += {1, 0, 8, 0};
    // Compression 1 selects 8-bit run-length coding and 0 none; the pixel data size follows.
    u32(file, rle ? 1 : 0);
    u32(file, static_cast<std::uint32_t>(pixels.size()));
    // 2835 pixels per metre on both axes is about 72 dots per inch; then 256 colours used and 0
    // important.
    u32(file, 2835);
    u32(file, 2835);
    u32(file, 256);
    u32(file, 0);
    // Entries are stored blue, green, red, reserved: the grey palette is (i, i, i), while the
    // coloured one has blue i, green 0 and red 255 - i, so index 10 is not grey.
    for (int i = 0; i < 256; ++i)
        file += {static_cast<char>(i), static_cast<char>(color ? 0 : i), static_cast<char>(color ? 255 - i : i), 0};
    file += pixels;
    std::ofstream(neet::unicode_to_utf8(path), std::ios::binary) << file;
}

// Each image dropped on the window becomes one new active layer whose kind follows the file's
// depth, with one undo step labelled by that depth; a file that cannot be read adds neither.
TEST_F(DocWindowSaveTest, DroppedImagesBecomeLayersOfTheirDepthEachWithItsUndoStep) {
    neet::CImage32 rgb;
    rgb.Resize(12, 10);
    rgb.Fill(neet::TBpp32(0xFF336699u));
    neet::CImage8 grey;
    grey.Resize(12, 10);
    grey.Fill(neet::TBpp8(90));
    neet::Tile32 rgbTiles;
    rgbTiles.Resize(12, 10);
    rgbTiles.Copy(rgb);
    neet::Tile8 greyTiles;
    greyTiles.Resize(12, 10);
    greyTiles.Copy(grey);
    neet::Tile1 bitTiles;
    bitTiles.Resize(12, 10);
    // The same 12 × 10 pictures are written as PNG, as BMP at 24, 8 and 1 bits, and as JPEG; the
    // 1-bit tiles are left as resized.
    ASSERT_TRUE(SavePng24(dir_ + L"rgb.png", &rgb, nullptr, nullptr));
    ASSERT_TRUE(SavePng8(dir_ + L"grey.png", &greyTiles, nullptr));
    ASSERT_TRUE(neet::SaveBitmap24(&rgbTiles, dir_ + L"rgb.bmp", 72, nullptr));
    ASSERT_TRUE(neet::SaveBitmap8(&greyTiles, dir_ + L"grey.bmp", 72, nullptr));
    ASSERT_TRUE(neet::SaveBitmap1(&bitTiles, dir_ + L"bits.bmp", 72, nullptr));
    ASSERT_TRUE(neet::SaveJpeg(&rgb, dir_ + L"photo.jpg", 80));
    WriteBmp8(dir_ + L"colour.bmp", 12, 10, true, false);
    WriteBmp8(dir_ + L"packed.bmp", 12, 10, true, true);
    // A PNG name holding text and a PSD holding only its signature must both be turned away
    // without a layer or an undo step.
    std::ofstream(home_ + "/fake.png") << "no picture";
    std::ofstream(home_ + "/layers.psd") << "8BPS";
    struct Row {
        const char* name;
        std::wstring file;
        neet::TLayerType kind;  // of the new layer
        const char* label;      // null: nothing added
    };
    const Row rows[] = {
        {"RGB PNG", L"rgb.png", neet::LayerType32Bpp, "Add 32bpp Image"},
        {"grey PNG", L"grey.png", neet::LayerType8Bpp, "Add 8bpp Image"},
        {"24-bit BMP", L"rgb.bmp", neet::LayerType32Bpp, "Add 32bpp Image"},
        {"grey BMP", L"grey.bmp", neet::LayerType8Bpp, "Add 8bpp Image"},
        {"1-bit BMP", L"bits.bmp", neet::LayerType1Bpp, "Add 1bpp Image"},
        {"8-bit BMP with colours", L"colour.bmp", neet::LayerType32Bpp, "Add 32bpp Image"},
        {"run-length BMP through the general reader", L"packed.bmp", neet::LayerType32Bpp, "Add 32bpp Image"},
        {"JPEG", L"photo.jpg", neet::LayerType32Bpp, "Add 32bpp Image"},
        {"a fake PNG", L"fake.png", neet::LayerType32Bpp, nullptr},
        {"a PSD", L"layers.psd", neet::LayerType32Bpp, nullptr},
    };
    TMDIChild* child = Window(60, 40, neet::LayerType32Bpp);
    neet::CMangaEngine* core = Core(child);
    neet::CMangaUndo* undo = child->DocCanvas()->Data()->Undo();
    for (const Row& row : rows) {
        const int layers = core->layers.Count(), steps = undo->count;
        // DropFiles posts the drop and processing messages lets the window handle it; OpenDrops
        // must then be 0, so the drop was released.
        win::DropFiles(child->Handle(), {dir_ + row.file});
        vcl::Application().ProcessMessages();
        EXPECT_EQ(win::OpenDrops(), 0) << row.name;
        if (row.label == nullptr) {
            EXPECT_EQ(core->layers.Count(), layers) << row.name;
            EXPECT_EQ(undo->count, steps) << row.name;
            continue;
        }
        ASSERT_EQ(core->layers.Count(), layers + 1) << row.name;
        EXPECT_EQ(core->ActiveLayer()->kind, row.kind) << row.name;
        EXPECT_EQ(undo->count, steps + 1) << row.name;
        ASSERT_NE(undo->NextUndo(), nullptr) << row.name;
        // NextUndo is the step an undo would revert now, so its label names the drop just handled.
        EXPECT_EQ(undo->NextUndo()->label, row.label) << row.name;
    }
    // Three at once: three layers in the order given.
    const int layers = core->layers.Count(), steps = undo->count;
    // Files in one drop are added in the order given, each with its own undo step.
    win::DropFiles(child->Handle(), {dir_ + L"grey.png", dir_ + L"rgb.png", dir_ + L"bits.bmp"});
    vcl::Application().ProcessMessages();
    ASSERT_EQ(core->layers.Count(), layers + 3);
    EXPECT_EQ(undo->count, steps + 3);
    EXPECT_EQ(core->layers.Item(layers)->kind, neet::LayerType8Bpp);
    EXPECT_EQ(core->layers.Item(layers + 1)->kind, neet::LayerType32Bpp);
    EXPECT_EQ(core->layers.Item(layers + 2)->kind, neet::LayerType1Bpp);
}

// On a vector layer a dropped image becomes an object instead of a new layer, and the path, over
// 300 characters, must be read without being cut short.
TEST_F(DocWindowSaveTest, ADropOnAVectorLayerAddsAnImageObjectAndALongPathIsReadWhole) {
    // A folder name that makes the path longer than 300 units.
    const std::wstring deep = dir_ + std::wstring(120, L'd') + L"/" + std::wstring(120, L'e');
    ASSERT_TRUE(fs::create_directories(neet::unicode_to_utf8(deep)));
    neet::CImage32 rgb;
    rgb.Resize(8, 8);
    rgb.Fill(neet::TBpp32(0xFF00FF00u));
    const std::wstring path = deep + L"/" + std::wstring(60, L'p') + L".png";
    // The parts after dir_ already add up to 306 characters; the assertion makes sure.
    ASSERT_GT(path.size(), 300u);
    ASSERT_TRUE(SavePng24(path, &rgb, nullptr, nullptr));
    TMDIChild* child = Window(60, 40, neet::LayerTypeVector);
    neet::CMangaEngine* core = Core(child);
    win::DropFiles(child->Handle(), {path});
    vcl::Application().ProcessMessages();
    // Still one layer: the drop added an object to the vector layer.
    EXPECT_EQ(core->layers.Count(), 1);
    EXPECT_EQ(core->ActiveLayer()->objects.Count(), 1);
}

// A dropped kvp brings in all its layers under one undo record labelled Import Layers; a file that
// does not open as a document adds no layer but still leaves that record.
TEST_F(DocWindowSaveTest, ADroppedKvpImportsItsLayersUnderOneRecord) {
    {
        // The source holds two layers, its first 32-bit layer and the 8-bit one added, and is
        // freed at the end of the block once saved.
        std::unique_ptr<neet::CMangaEngine> doc(neet::AM()->CreateCore(60, 40, neet::LayerType32Bpp, 300));
        int index = 0;
        doc->AddLayer8(&index, false, 0);
        ASSERT_TRUE(neet::SaveKVP(doc.get(), dir_ + L"two.kvp", nullptr));
    }
    std::ofstream(home_ + "/broken.kvp") << "not a document";
    struct Row {
        const char* name;
        std::wstring file;
        int added;
    };
    TMDIChild* child = Window(60, 40, neet::LayerType32Bpp);
    neet::CMangaEngine* core = Core(child);
    neet::CMangaUndo* undo = child->DocCanvas()->Data()->Undo();
    for (const Row& row : {Row{"a document", L"two.kvp", 2}, Row{"a broken one keeps its record", L"broken.kvp", 0}}) {
        const int layers = core->layers.Count(), steps = undo->count;
        win::DropFiles(child->Handle(), {dir_ + row.file});
        vcl::Application().ProcessMessages();
        EXPECT_EQ(core->layers.Count(), layers + row.added) << row.name;
        EXPECT_EQ(undo->count, steps + 1) << row.name;
        ASSERT_NE(undo->NextUndo(), nullptr) << row.name;
        EXPECT_EQ(undo->NextUndo()->label, "Import Layers") << row.name;
    }
}

}  // namespace
