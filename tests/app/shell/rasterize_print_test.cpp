/*
 * Tests for printing and rasterizing a document. Each test opens a document holding a block of
 * opaque ink. It sends the printer to an in-memory page image or to a PDF file, then reads back
 * where the ink landed and what the dialogs showed or stored. The covered paths are page placement
 * and scaling, skipped white bands, the print and printer-settings dialogs, rasterizing limited to
 * a selection, parsing of the resize box, equality of the threaded and single-threaded composites,
 * and output to a new image or the clipboard. SetUp and TearDown rebuild the two forms and reset
 * the shared printer so that no test sees another's state.
 */
#include "app/shell/rasterize_print.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/common/print_out_info.h"
#include "app/project/print_out_form.h"
#include "app/project/rasterize_option_form.h"
#include "engine/base/config_file.h"
#include "engine/base/text.h"
#include "engine/base/thread.h"
#include "engine/document/color_management.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/select.h"
#include "engine/image/clipboard.h"
#include "engine/image/image.h"
#include "platform/vcl/printer.h"
#include "platform/win/message_box.h"
#include "tests/app/shell/document_fixture.h"

namespace {

namespace fs = std::filesystem;

// The colour OpenInked draws. The clipboard and selection tests compare composited pixels against
// this exact value, so the page and the rasterized output must carry it through unchanged.
constexpr std::uint32_t kInk = 0xFF204080u;

class RasterizePrintTest : public kvtest::ShellDocumentTest {
protected:
    // Both forms are created again for each test, because PrintDocument, RenderNew and RenderCopy
    // show them and the tests set their controls directly.
    void SetUp() override {
        ShellDocumentTest::SetUp();
        vcl::Application().CreateForm(FormRasterizeOption);
        vcl::Application().CreateForm(FormPrintOut);
    }
    // The printer is shared between tests, and tests switch it to an image or a file and change
    // its copies. Here it goes back to the device with no file name and one copy.
    void TearDown() override {
        vcl::Printer()->PrintToDevice();
        vcl::Printer()->SetFileName(L"");
        vcl::Printer()->SetCopies(1);
        FormRasterizeOption = nullptr;
        FormPrintOut = nullptr;
        ShellDocumentTest::TearDown();
    }
    // A 300 × 260 document with an opaque block of ink at (x, y, w, h).
    TMDIChild* OpenInked(int x, int y, int w, int h, int dpi = 600, int width = 300, int height = 260) {
        // A failed open is passed on as null, so each caller checks it with ASSERT_NE before using
        // the document.
        TMDIChild* child = Open(width, height, neet::LayerType32Bpp, dpi);
        if (child == nullptr) return nullptr;
        neet::CMangaLayer* layer = Doc(child)->ActiveLayer();
        // DrawXLine takes an inclusive end column. For x = 0 and w = 10 it fills columns 0 to 9 of
        // each row from y to y + h − 1.
        for (int j = y; j < y + h; ++j) layer->image32.DrawXLine(x, x + w - 1, j, neet::TBpp32(kInk), 255);
        return child;
    }
    // Both dpi fields take the page's single dpi. A test that needs unequal resolutions overwrites
    // dpiY after this call.
    static neet::CPrintOutInfo PageInfo(const vcl::TPrinterPage& page) {
        neet::CPrintOutInfo info;
        info.dpiX = info.dpiY = page.dpi;
        info.paperWidth = page.paperWidth;
        info.paperHeight = page.paperHeight;
        info.offsetX = page.offsetX;
        info.offsetY = page.offsetY;
        info.printableWidth = page.printableWidth;
        info.printableHeight = page.printableHeight;
        return info;
    }
    // w and h are the printable area, and the paper adds the offset on each side. For example,
    // Page(600, 800, 600, 40, 30) gives 880 × 660 paper with the printable origin at (40, 30).
    static vcl::TPrinterPage Page(int dpi, int w, int h, int ox, int oy) {
        vcl::TPrinterPage page;
        page.dpi = dpi;
        page.paperWidth = w + 2 * ox;
        page.paperHeight = h + 2 * oy;
        page.offsetX = ox;
        page.offsetY = oy;
        page.printableWidth = w;
        page.printableHeight = h;
        return page;
    }
    // The bounds of the page's non-white pixels.
    static neet::NRECT InkOnPage() {
        std::vector<std::uint32_t> pixels;
        int w = 0, h = 0;
        // When no page image is available the result is an empty rectangle, which fails every
        // bounds check below.
        if (!vcl::Printer()->PageImage(pixels, w, h)) return neet::NRECT();
        // The bounds start inverted so that the first ink pixel sets them. x1 stays −1 on a blank
        // page, and that case is detected at the return.
        int x0 = w, y0 = h, x1 = -1, y1 = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if ((pixels[y * w + x] & 0xFFFFFFu) != 0xFFFFFFu) {
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x);
                    y1 = std::max(y1, y);
                }
        // The bounds are inclusive, so the width is x1 − x0 + 1. Ink in columns 40 to 49 gives x
        // 40 and w 10.
        return x1 < 0 ? neet::NRECT() : neet::NRECT(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
    }
};

TEST_F(RasterizePrintTest, ThePrintPlacesAndScalesThePageAndSkipsWhiteBands) {
    struct Row {
        const char* name;
        int docDpi, printerDpiX, docW, docH;
        int pageW, pageH, offsetX, offsetY, position;
        bool scaled;
        neet::NRECT ink;  // where the 10 × 10 block at the document's (0, 0) lands
        int sent, skipped;
    };
    // In the last row, position 1 centres the document: (4961 − 3001) / 2 = 980 and (300 − 100) /
    // 2 = 100. The block keeps its 10 × 10 size because both resolutions are 600.
    const Row rows[] = {
        // Three 128-row bands, of which the two below the block are white.
        {"same resolution", 600, 600, 300, 260, 800, 600, 40, 30, 0, false, {40, 30, 10, 10}, 1, 2},
        // 2400 / 256 = 9 strips, only the first holds ink.
        {"twice the resolution", 600, 1200, 300, 260, 1600, 2400, 40, 30, 0, true, {40, 30, 20, 20}, 1, 9},
        {"centred, truncating", 600, 600, 3001, 100, 4961, 300, 0, 0, 1, false, {980, 100, 10, 10}, 1, 0},
    };
    for (const Row& row : rows) {
        // The block sits at the document's origin, so its printed bounds show the page offset
        // directly and any scale shows up in its size.
        TMDIChild* child = OpenInked(0, 0, 10, 10, row.docDpi, row.docW, row.docH);
        ASSERT_NE(child, nullptr);
        const vcl::TPrinterPage page = Page(row.printerDpiX, row.pageW, row.pageH, row.offsetX, row.offsetY);
        // Printing goes to an in-memory page that InkOnPage reads back, instead of to a device.
        vcl::Printer()->PrintToImage(page);
        neet::CPrintOutInfo info = PageInfo(page);
        // The rows pass position 0 to place the document at the printable origin and 1 to centre
        // it.
        PrintDocument_Print(vcl::Printer(), Doc(child), info, row.position);
        const neet::NRECT ink = InkOnPage();
        EXPECT_EQ(ink.x, row.ink.x) << row.name;
        EXPECT_EQ(ink.y, row.ink.y) << row.name;
        EXPECT_EQ(ink.w, row.ink.w) << row.name;
        EXPECT_EQ(ink.h, row.ink.h) << row.name;
        // LastPrintStats reports the most recent PrintDocument_Print call, so it is checked before
        // the next row prints.
        EXPECT_EQ(LastPrintStats().scaled, row.scaled) << row.name;
        EXPECT_EQ(LastPrintStats().sent, row.sent) << row.name;
        EXPECT_EQ(LastPrintStats().skipped, row.skipped) << row.name;
        // Each row opens a fresh document with its own size and resolution, so the previous one is
        // freed.
        child->Free();
    }
}

TEST_F(RasterizePrintTest, UnequalResolutionsScaleBothAxesByTheHorizontalOne) {
    TMDIChild* child = OpenInked(0, 0, 10, 10);
    ASSERT_NE(child, nullptr);
    const vcl::TPrinterPage page = Page(1200, 1000, 1000, 0, 0);
    vcl::Printer()->PrintToImage(page);
    neet::CPrintOutInfo info = PageInfo(page);
    // dpiY is set to 300 while dpiX stays 1200. The expected 20 × 20 ink shows that both axes use
    // 1200 / 600 = 2 and the vertical resolution is ignored.
    info.dpiY = 300;
    PrintDocument_Print(vcl::Printer(), Doc(child), info, 0);
    const neet::NRECT ink = InkOnPage();
    EXPECT_EQ(ink.w, 20);
    EXPECT_EQ(ink.h, 20);
}

TEST_F(RasterizePrintTest, PrintDocumentAsksTheCopiesFromOneAndWarnsWithoutAPrinter) {
    TMDIChild* child = OpenInked(0, 0, 10, 10);
    ASSERT_NE(child, nullptr);
    vcl::Printer()->PrintToImage(Page(600, 400, 400, 0, 0));
    // The form is given 7 copies, yet the dialog is expected to show 1, so PrintDocument starts
    // the count from one.
    FormPrintOut->SetCopies(7);
    int shownCopies = 0;
    vcl::testing::ExpectModal("TFormPrintOut", [&](vcl::TForm& form) {
        auto& dialog = static_cast<TFormPrintOut&>(form);
        shownCopies = dialog.UpDownNum->Position();
        dialog.UpDownNum->SetPosition(3);
        // Item 1 of ComboBoxPos is the centred placement that the ink position below checks.
        dialog.ComboBoxPos->SetItemIndex(1);
        form.SetModalResult(vcl::mrOk);
    });
    PrintDocument();
    EXPECT_EQ(shownCopies, 1);
    // The number of copies typed into the dialog reaches the printer.
    EXPECT_EQ(vcl::Printer()->Copies(), 3);
    // Centred: (400 − 300) / 2, (400 − 260) / 2.
    EXPECT_EQ(InkOnPage().x, 50);
    EXPECT_EQ(InkOnPage().y, 70);

    // The printer is returned to the device with no file name. The warning branch runs only where
    // that printer has no handle; elsewhere the test ends here.
    vcl::Printer()->PrintToDevice();
    vcl::Printer()->SetFileName(L"");
    unsetenv("KOVRIN_PRINTER_PDF");
    if (vcl::Printer()->Handle() == 0) {
        vcl::testing::ExpectBox(L"Cannot get printer", win::IDOK);
        PrintDocument();  // no dialog is shown
    }
}

TEST_F(RasterizePrintTest, ThePrintDialogShowsThePaperAndPreviewsThePageAtItsPrintedSize) {
    TMDIChild* child = OpenInked(0, 0, 10, 10);
    ASSERT_NE(child, nullptr);
    struct Row {
        int dpi;
        const wchar_t *dpiText, *paperX, *marginX;
    };
    const Row rows[] = {
        {600, L"600 dpi", L"21.0 cm (4961 px)", L"0.4 cm (100 px)"},
        {1200, L"1200 dpi", L"21.0 cm (9922 px)", L"0.4 cm (200 px)"},
    };
    int previewW = -1, previewH = -1;
    for (const Row& row : rows) {
        const int k = row.dpi / 600;
        // The paper is 4961 × 7016 px at 600 dpi with margins of 100 and 120 px, and all values
        // are scaled by k at 1200 dpi. 4961 px / 600 dpi × 2.54 gives the 21.0 cm label, and 100
        // px gives 0.42, shown as 0.4 cm.
        vcl::Printer()->PrintToImage(Page(row.dpi, (4961 - 200) * k, (7016 - 240) * k, 100 * k, 120 * k));
        ASSERT_TRUE(FormPrintOut->Initialize(Doc(child)));
        EXPECT_EQ(FormPrintOut->LabelDpi->Caption(), row.dpiText);
        EXPECT_EQ(FormPrintOut->LabelPaperX->Caption(), row.paperX);
        EXPECT_EQ(FormPrintOut->LabelMarginX->Caption(), row.marginX);
        // The same page shows at the same size whatever the printer's resolution.
        if (previewW >= 0) {
            EXPECT_EQ(FormPrintOut->DocImage.Width(), previewW);
            EXPECT_EQ(FormPrintOut->DocImage.Height(), previewH);
        }
        previewW = FormPrintOut->DocImage.Width();
        previewH = FormPrintOut->DocImage.Height();
        // The paper preview is 256 px high, and its width is capped at 200.
        EXPECT_LE(FormPrintOut->PaperImage.Width(), 200);
        EXPECT_EQ(FormPrintOut->PaperImage.Height(), 256);
    }
    EXPECT_GT(previewW, 0);
}

TEST_F(RasterizePrintTest, APdfJobIsWrittenAndNotEmpty) {
    TMDIChild* child = OpenInked(20, 20, 100, 100);
    ASSERT_NE(child, nullptr);
    const std::string pdf = (fs::path(home_) / "page.pdf").string();
    vcl::Printer()->SetFileName(neet::utf8_to_unicode(pdf));
    neet::CPrintOutInfo info;
    // GetInfo reads the page geometry from the printer after the file name is set, so the job uses
    // the PDF target.
    ASSERT_TRUE(info.GetInfo(vcl::Printer()));
    PrintDocument_Print(vcl::Printer(), Doc(child), info, 0);
    ASSERT_TRUE(fs::exists(pdf));
    // The size check over 1000 bytes is only a rough test that a page was written, not a check of
    // its content.
    EXPECT_GT(fs::file_size(pdf), 1000u);
}

TEST_F(RasterizePrintTest, PrinterSettingsChooseAFileAndCopiesForLaterJobsAndCancelKeepsThem) {
    const std::wstring pdf = neet::utf8_to_unicode((fs::path(home_) / "chosen.pdf").string());
    struct Row {
        bool ok;
        std::wstring file;
        int copies;
    };
    // Each row answers the dialog; the next one sees what the printer keeps.
    const Row rows[] = {{true, pdf, 2}, {false, L"/nowhere/else.pdf", 9}, {true, pdf, 4}};
    std::wstring shownFile = L"?";
    int shownCopies = 0;
    for (const Row& r : rows) {
        vcl::testing::ExpectPrintDialog([&](vcl::TPrintChoice& choice) {
            shownFile = choice.fileName;
            shownCopies = choice.copies;
            choice.fileName = r.file;
            choice.copies = r.copies;
            return r.ok;
        });
        MainForm->ActionFilePrintSettings->Execute();
        // The first row is found by address. It sees the printer's defaults of no file and one
        // copy.
        if (&r == &rows[0]) {
            EXPECT_EQ(shownFile, L"");
            EXPECT_EQ(shownCopies, 1);
        } else {
            EXPECT_EQ(shownFile, pdf);
            EXPECT_EQ(shownCopies, 2);
        }
    }
    EXPECT_EQ(vcl::Printer()->FileName(), pdf);
    EXPECT_EQ(vcl::Printer()->Copies(), 4);
    // The chosen file is the printer from now on.
    TMDIChild* child = OpenInked(20, 20, 100, 100);
    ASSERT_NE(child, nullptr);
    neet::CPrintOutInfo info;
    ASSERT_TRUE(info.GetInfo(vcl::Printer()));
    PrintDocument_Print(vcl::Printer(), Doc(child), info, 0);
    EXPECT_GT(fs::file_size(fs::path(neet::unicode_to_utf8(pdf))), 1000u);
}

TEST_F(RasterizePrintTest, TheSelectionLimitsTheImageWhenItHoldsPixels) {
    struct Row {
        const char* name;
        int depthItem;
        int selection;  // 0 none, 1 a 300 × 200 drawn area, 2 two flat tiles, 3 every tile flat
        int result, w, h;
    };
    // The document is 400 × 300 with ink over 300 × 260. The drawn mask covers columns 20 to 319
    // and rows 50 to 249, which gives 300 × 200. Two flat tiles give 256 × 128. The 4 × 3 tiles
    // cover more than the canvas, so the result is clipped to 400 × 300. depthItem 2 returns −1
    // and produces no image.
    const Row rows[] = {
        {"no selection", 0, 0, 32, 400, 300},    {"drawn area, colour", 0, 1, 32, 300, 200},
        {"drawn area, grey", 1, 1, 8, 300, 200}, {"whole tiles", 0, 2, 32, 256, 128},
        {"select all", 0, 3, 32, 400, 300},      {"unknown depth", 2, 0, -1, 0, 0},
    };
    for (const Row& row : rows) {
        TMDIChild* child = OpenInked(0, 0, 300, 260, 600, 400, 300);
        ASSERT_NE(child, nullptr);
        neet::CMangaSelect* select = Doc(child)->ActiveSelect();
        if (row.selection == 1)
            for (int y = 50; y < 250; ++y) select->mask.DrawXLine(20, 319, y, neet::TBpp8(255), 255);
        if (row.selection == 2) {
            select->mask.SetTileColor(0, 0, neet::TBpp8(255));
            select->mask.SetTileColor(1, 0, neet::TBpp8(255));
        }
        if (row.selection == 3)
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 4; ++c) select->mask.SetTileColor(c, r, neet::TBpp8(255));
        TRasterizeChoice choice;
        choice.depthItem = row.depthItem;
        neet::Tile32 out32;
        neet::Tile8 out8;
        const int result = RasterizeDocument(Doc(child), choice, true, out32, out8);
        EXPECT_EQ(result, row.result) << row.name;
        if (result == 32) {
            EXPECT_EQ(out32.Width(), row.w) << row.name;
            EXPECT_EQ(out32.Height(), row.h) << row.name;
        }
        if (result == 8) {
            EXPECT_EQ(out8.Width(), row.w) << row.name;
            EXPECT_EQ(out8.Height(), row.h) << row.name;
        }
        // The output origin is canvas (20, 50), which lies inside the ink. Output (299, 199) is
        // canvas (319, 249), past the 300-column ink.
        if (row.selection == 1 && result == 32) {
            // (0, 0) is ink inside the selection; (299, 199) is canvas (319, 249), past the ink.
            EXPECT_EQ(out32.PixelGet(0, 0).value, kInk) << row.name;
            EXPECT_EQ(out32.PixelGet(299, 199).a, 0) << row.name;
        }
        if (row.selection == 1 && result == 8) {
            EXPECT_GT(out8.PixelGet(0, 0).value, 0) << row.name;
            EXPECT_EQ(out8.PixelGet(299, 199).value, 0) << row.name;
        }
        child->Free();
    }
}

TEST_F(RasterizePrintTest, TheResizeFitsTheBoxAndKeepsTheCompositeForText) {
    struct Row {
        int docW, docH;
        const wchar_t *boxW, *boxH;
        int w, h;
    };
    // A 2000 × 1000 document fits the 512 box as 512 × 256, and a 100 × 50 document is enlarged to
    // the same size. A non-numeric width or an empty height leaves the document at its own size.
    const Row rows[] = {
        {2000, 1000, L"512", L"512", 512, 256},
        {100, 50, L"512", L"512", 512, 256},
        {100, 50, L"abc", L"512", 100, 50},
        {100, 50, L"512", L"", 100, 50},
    };
    for (const Row& row : rows) {
        TMDIChild* child = OpenInked(0, 0, 10, 10, 600, row.docW, row.docH);
        ASSERT_NE(child, nullptr);
        // Both depth items are run, so the 32-bit and 8-bit outputs must follow the same sizing
        // rules.
        for (int item : {0, 1}) {
            TRasterizeChoice choice;
            choice.depthItem = item;
            choice.resize = true;
            choice.width = row.boxW;
            choice.height = row.boxH;
            neet::Tile32 out32;
            neet::Tile8 out8;
            RasterizeDocument(Doc(child), choice, false, out32, out8);
            EXPECT_EQ(item == 0 ? out32.Width() : out8.Width(), row.w) << row.docW << " " << item;
            EXPECT_EQ(item == 0 ? out32.Height() : out8.Height(), row.h) << row.docW << " " << item;
        }
        child->Free();
    }
}

TEST_F(RasterizePrintTest, TheFastCompositeEqualsTheSingleThreadedOne) {
    TMDIChild* child = OpenInked(30, 40, 200, 150);
    ASSERT_NE(child, nullptr);
    TRasterizeChoice choice;
    neet::Tile32 mt, st;
    neet::Tile8 unused;
    // The same document is composited with threads and then without. Threading is switched back on
    // afterwards so later tests start in that mode.
    neet::NSetMultiThread(true);
    RasterizeDocument(Doc(child), choice, false, mt, unused);
    neet::NSetMultiThread(false);
    RasterizeDocument(Doc(child), choice, false, st, unused);
    neet::NSetMultiThread(true);
    // Pixels are sampled every 5 columns and every 7 rows rather than compared in full. The grid
    // still crosses the inked block at (30, 40, 200, 150) and the empty canvas around it.
    for (int y = 0; y < 260; y += 7)
        for (int x = 0; x < 300; x += 5) ASSERT_EQ(mt.PixelGet(x, y).value, st.PixelGet(x, y).value) << x << "," << y;
}

TEST_F(RasterizePrintTest, NewImagePreselectsTheDepthAndKeepsResolutionAndColourManagement) {
    struct Row {
        bool colour;
        int item;
    };
    for (const Row& row : {Row{true, 0}, Row{false, 1}}) {
        // A colour layer, or a black 8-bit one.
        TMDIChild* child = Open(300, 260, row.colour ? neet::LayerType32Bpp : neet::LayerType8Bpp, 350);
        ASSERT_NE(child, nullptr);
        neet::CMangaLayer* layer = Doc(child)->ActiveLayer();
        for (int y = 0; y < 20; ++y) {
            if (row.colour)
                layer->image32.DrawXLine(0, 19, y, neet::TBpp32(0xFFFF0000u), 255);
            else
                layer->image8.DrawXLine(0, 19, y, neet::TBpp8(255), 255);
        }
        // The combo box is set to the other item first, so the index shown in the dialog proves
        // that the dialog picked the depth from the layer.
        FormRasterizeOption->ComboBoxBpp->SetItemIndex(1 - row.item);
        int shown = -1;
        bool halftoneEnabled = true;
        vcl::testing::ExpectModal("TFormRasterizeOption", [&](vcl::TForm& form) {
            auto& dialog = static_cast<TFormRasterizeOption&>(form);
            shown = dialog.ComboBoxBpp->ItemIndex();
            halftoneEnabled = dialog.CheckBoxHalftone->Enabled();
            form.SetModalResult(vcl::mrOk);
        });
        RenderNew();
        EXPECT_EQ(shown, row.item);
        EXPECT_FALSE(halftoneEnabled);
        // The source document and the new image are the only two children, and the new one is the
        // child that is not the source.
        ASSERT_EQ(MainForm->MDIChildCount(), 2);
        TMDIChild* made = nullptr;
        for (int i = 0; i < MainForm->MDIChildCount(); ++i)
            if (MainForm->MDIChildren(i) != child) made = dynamic_cast<TMDIChild*>(MainForm->MDIChildren(i));
        ASSERT_NE(made, nullptr);
        // The new image keeps the source's 350 dpi and its width, and its layer is 8-bit only when
        // item 1 was chosen.
        EXPECT_EQ(Doc(made)->Dpi(), 350);
        EXPECT_EQ(Doc(made)->width, 300);
        EXPECT_EQ(Doc(made)->ActiveLayer()->Is8Bpp(), row.item == 1);
        made->Free();
        child->Free();
    }
}

TEST_F(RasterizePrintTest, ToClipboardRoundTrips) {
    TMDIChild* child = OpenInked(0, 0, 30, 30);
    ASSERT_NE(child, nullptr);
    FormRasterizeOption->ComboBoxBpp->SetItemIndex(0);
    vcl::testing::ExpectModal("TFormRasterizeOption", [](vcl::TForm& form) {
        auto& dialog = static_cast<TFormRasterizeOption&>(form);
        dialog.ComboBoxBpp->SetItemIndex(0);
        form.SetModalResult(vcl::mrOk);
    });
    RenderCopy();
    neet::CImage32 i32;
    neet::CImage8 i8;
    neet::CImage1 i1;
    int depth = 0;
    // The 32-bit item produces a full 300 × 260 image on the clipboard. (5, 5) lies in the 30 × 30
    // ink, and (100, 100) is transparent canvas.
    ASSERT_TRUE(neet::GetClipImage(&i32, &i8, &i1, &depth));
    ASSERT_EQ(depth, 32);
    EXPECT_EQ(i32.Width(), 300);
    EXPECT_EQ(i32.Height(), 260);
    EXPECT_EQ(i32.PixelGet(5, 5).value, kInk);
    EXPECT_EQ(i32.PixelGet(100, 100).a, 0);
}

TEST_F(RasterizePrintTest, CancelStillKeepsTheTypedSizes) {
    TMDIChild* child = OpenInked(0, 0, 30, 30);
    ASSERT_NE(child, nullptr);
    struct Row {
        const wchar_t *w, *h;
        int storedW, storedH;
    };
    // The second row types a non-numeric height. Both stored values stay at the first row's 640 ×
    // 480, so the typed width of 800 is not kept either.
    const Row rows[] = {{L"640", L"480", 640, 480}, {L"800", L"x", 640, 480}};
    for (const Row& row : rows) {
        vcl::testing::ExpectModal("TFormRasterizeOption", [&](vcl::TForm& form) {
            auto& dialog = static_cast<TFormRasterizeOption&>(form);
            dialog.EditWidth->SetText(row.w);
            dialog.EditHeight->SetText(row.h);
            form.SetModalResult(vcl::mrCancel);
        });
        RenderNew();
        // Cancelling opens no new document, yet the sizes are read back from the configuration.
        EXPECT_EQ(MainForm->MDIChildCount(), 1);
        neet::CConfigValue* v = nullptr;
        ASSERT_TRUE(MainForm->MainConfig.Config.GetValue("RasterizeOption", "Width", &v));
        EXPECT_EQ(v->num, row.storedW);
        ASSERT_TRUE(MainForm->MainConfig.Config.GetValue("RasterizeOption", "Height", &v));
        EXPECT_EQ(v->num, row.storedH);
    }
}

}  // namespace
