/*
 * Renders the active document into one flattened 32-bit or 8-bit image, for a new document or the
 * clipboard, and prints it. RenderBase fills the rasterize dialog from the document and reads the
 * choices back. Under the core lock it then calls RasterizeDocument, which composites the whole
 * page or only the selection's box and may fit the result into a typed size. RenderNew and
 * RenderCopy pick the result by the returned depth: 32 or 8, with -1 for cancelled or failed.
 * PrintDocument runs the print dialog, and PrintDocument_Print sends bands or scaled strips to the
 * printer, skips all-white ones and records the counts that LastPrintStats returns.
 */
#include "app/shell/rasterize_print.h"
#include "engine/base/text.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/common/print_out_info.h"
#include "app/docwindow/doc_window.h"
#include "app/project/print_out_form.h"
#include "app/project/rasterize_option_form.h"
#include "app/shell/main_form.h"
#include "engine/base/progress.h"
#include "engine/base/rect.h"
#include "engine/base/system.h"
#include "engine/base/utility.h"
#include "engine/commands/manga_act.h"
#include "engine/document/color_management.h"
#include "engine/document/compositor.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/select.h"
#include "engine/image/blt.h"
#include "engine/image/blt_rot.h"
#include "engine/image/clipboard.h"
#include "engine/image/image_view.h"
#include "engine/image/rect_blt.h"
#include "engine/image/resample.h"
#include "engine/input/canvas.h"
#include "engine/input/manager.h"
#include "platform/vcl/printer.h"
#include "platform/win/device_caps.h"

namespace {

// The band of the full-size print and the strip of the scaled one, in rows.
constexpr int kPrintBand = 128;
constexpr int kPrintStrip = 256;

// Reset at the start of each print and read through LastPrintStats.
TPrintStats gPrintStats;

// The composite of the rows the selection spans, cut to its box, the
// unselected pixels lowered by the mask (cut: SubAlpha_I for colour, Sub_I
// for grey).
template <class Tiles>
void RasterizeSelected(neet::CMangaEngine* doc, const neet::CRasterizeOption& option, neet::CMangaSelect* select,
                       const neet::NRECT& r, Tiles& out, neet::TBltType cut) {
    // The whole page is allocated, but only rows r.y to r.y+r.h are rasterized; the copy then
    // takes the box's columns from those rows.
    Tiles whole;
    whole.Resize(doc->width, doc->height);
    doc->raster->Rasterize(&whole, option, r.y, r.h, neet::MangaCallback());
    out.Resize(r.w, r.h);
    neet::CBltInfo<typename Tiles::PixelType> copy;
    copy.type = neet::TBltType::Copy;
    neet::BltRect(&copy, &out, 0, 0, &whole, r.x, r.y, r.w, r.h);
    neet::CBltInfo<typename Tiles::PixelType> lower;
    lower.type = cut;
    // The mask is blitted over the copy at the same box origin, so each mask pixel lines up with
    // its image pixel.
    neet::BltRect(&lower, &out, 0, 0, &select->mask, r.x, r.y, r.w, r.h);
}

// Fits the image into the box typed in the dialog, keeping its aspect ratio
// (it may grow); text that is not a number keeps the image as it is.
template <class Tiles, class StretchFn>
void FitIntoBox(Tiles& image, const TRasterizeChoice& choice, StretchFn stretch) {
    int w = 0, h = 0;
    // If either field fails to parse, the image is left unchanged.
    if (!neet::StringToInt(choice.width, w) || !neet::StringToInt(choice.height, h)) return;
    neet::ForceResolution(w, h);
    neet::NRECT fit;
    neet::FitRect(w, h, image.Width(), image.Height(), &fit);
    Tiles resized;
    // The max with 1 keeps a zero-sized fit from producing an empty image.
    resized.Resize(std::max(fit.w, 1), std::max(fit.h, 1));
    stretch(&resized, &image, 0, 0, resized.Width(), resized.Height(), neet::StretchAreaAverage, nullptr);
    resized.Optimize(nullptr);
    // The stretched image replaces the original by swap, so the caller's tiles now hold the fitted
    // size.
    image.Swap(resized);
}

// An empty image counts as all white; otherwise the first pixel that is not 0xFFFFFFFF returns
// false.
bool AllWhite(const neet::CImage32& image) {
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            if (image.PixelGet(x, y).value != 0xFFFFFFFFu) return false;
    return true;
}

// A one-to-one copy onto the printer's page. The blit to a device context is
// the stretched one of our platform layer, at the image's own size.
void SendToPrinter(win::HDC dc, int x, int y, const neet::CImageViewWin32& image) {
    win::StretchBlt(dc, x, y, image.Width(), image.Height(), image.MemoryDC(), 0, 0, image.Width(), image.Height(),
                    win::SRCCOPY);
}

void ReportCount(int count) {
    // Progress is reported only when a callback is set.
    if (neet::TCallbackFunc callback = neet::MangaCallback()) {
        neet::CCallbackInfo info;
        info.kind = neet::CCallbackInfo::kCount;
        info.count = count;
        callback(info);
    }
}

// Null unless there is a main form, an active window, a canvas and its core, so callers can use
// DocCanvas()->Core() directly.
IDocumentWindow* ActiveDocument() {
    IDocumentWindow* window = MainForm != nullptr ? MainForm->AC() : nullptr;
    if (window == nullptr || window->DocCanvas() == nullptr || window->DocCanvas()->Core() == nullptr) return nullptr;
    return window;
}

}  // namespace

const TPrintStats& LastPrintStats() { return gPrintStats; }

// Returns 32 or 8 for the depth it filled, with only that output written, or -1 when there is no
// document, no raster, or a depth item other than 0 or 1.
int RasterizeDocument(neet::CMangaEngine* doc, const TRasterizeChoice& choice, bool selectOnly, neet::Tile32& out32,
                      neet::Tile8& out8) {
    if (doc == nullptr || doc->raster == nullptr || (choice.depthItem != 0 && choice.depthItem != 1)) return -1;
    neet::CRasterizeOption option;
    option.ignoredColor = choice.blackOrWhite;
    option.halftoneGray = choice.ignoreHalftone;
    option.SetBGColor(doc);
    // The selection counts when its mask holds a selected pixel, flat tiles
    // included: a selection of whole tiles is as much a selection as any.
    neet::CMangaSelect* select = selectOnly ? neet::CMangaAct::SelectInUse(doc) : nullptr;
    neet::NRECT box;
    if (select != nullptr) {
        box = select->mask.AllocatedRectDetail();
        box.Clip(doc->width, doc->height);
        // A selection whose box clips to nothing is dropped, and the whole page is rendered
        // instead.
        if (box.w <= 0 || box.h <= 0) select = nullptr;
    }
    if (choice.depthItem == 0) {
        if (select != nullptr) {
            RasterizeSelected(doc, option, select, box, out32, neet::TBltType::SubAlpha_I);
        } else {
            out32.Resize(doc->width, doc->height);
            // With multithreading on, RasterizeFast renders the full page; otherwise rows 0 to
            // height are rasterized in one call.
            if (neet::NMultiThread())
                neet::RasterizeFast(&out32, nullptr, doc, option, neet::MangaCallback());
            else
                doc->raster->Rasterize(&out32, option, 0, doc->height, neet::MangaCallback());
        }
        if (choice.resize) FitIntoBox(out32, choice, neet::Stretch32Tile);
        return 32;
    }
    if (select != nullptr) {
        RasterizeSelected(doc, option, select, box, out8, neet::TBltType::Sub_I);
    } else {
        out8.Resize(doc->width, doc->height);
        if (neet::NMultiThread())
            neet::RasterizeFast(nullptr, &out8, doc, option, neet::MangaCallback());
        else
            doc->raster->Rasterize(&out8, option, 0, doc->height, neet::MangaCallback());
    }
    if (choice.resize) FitIntoBox(out8, choice, neet::Stretch8Tile);
    return 8;
}

// Returns RasterizeDocument's depth, or -1 when there is no document, no dialog form or the dialog
// is cancelled; dpi is written before the dialog shows, even if it is then cancelled.
int RenderBase(neet::Tile32& out32, neet::Tile8& out8, int* dpi, bool selectOnly) {
    IDocumentWindow* window = ActiveDocument();
    if (window == nullptr || FormRasterizeOption == nullptr) return -1;
    neet::CMangaEngine* doc = window->DocCanvas()->Core();
    if (dpi != nullptr) *dpi = doc->Dpi();
    TFormRasterizeOption* form = FormRasterizeOption;
    form->ComboBoxBpp->SetEnabled(true);
    const int used = doc->UsedColor();
    // Item 0 is 32-bit and item 1 is 8-bit, matching RasterizeDocument's depthItem; a used depth
    // other than 8 or 32 keeps the combo's previous choice.
    if (used == 8) form->ComboBoxBpp->SetItemIndex(1);
    if (used == 32) form->ComboBoxBpp->SetItemIndex(0);
    form->CheckBoxHalftone->SetEnabled(doc->IncludeHalftone());
    form->CheckBoxColor->SetEnabled(doc->IncludeColoredLayer());
    if (form->ShowModal() != vcl::mrOk) return -1;
    neet::CProgressScope progress(false);
    TRasterizeChoice choice;
    choice.depthItem = form->ComboBoxBpp->ItemIndex();
    // Disabled boxes are read too: they keep the tick of their last use.
    choice.blackOrWhite = form->CheckBoxColor->Checked();
    choice.ignoreHalftone = form->CheckBoxHalftone->Checked();
    choice.resize = form->CheckBoxResize->Checked();
    choice.width = form->EditWidth->Text();
    choice.height = form->EditHeight->Text();
    // The core stays locked for the rasterization and is released on return.
    neet::CMangaCoreLock lock(doc);
    return RasterizeDocument(doc, choice, selectOnly, out32, out8);
}

TMDIChild* NewChildFromImage(const neet::Tile32* i32, const neet::Tile8* i8, const neet::Tile1* i1, int dpi) {
    if (MainForm == nullptr || !neet::AM()->CanCreateData()) return nullptr;
    // Only one image reaches CreateCore, in the order 32-bit, then 8-bit, then 1-bit; for example,
    // given both i32 and i8, only i32 is passed.
    neet::CMangaEngine* core = neet::AM()->CreateCore(nullptr, i32, i32 != nullptr ? nullptr : i8,
                                                      i32 != nullptr || i8 != nullptr ? nullptr : i1, dpi);
    return MainForm->AfterCreateNewChild(core);
}

void RenderNew() {
    neet::Tile32 out32;
    neet::Tile8 out8;
    int dpi = 0;
    const int result = RenderBase(out32, out8, &dpi, true);
    if (result == -1) return;
    neet::CMangaEngine* source = ActiveDocument()->DocCanvas()->Core();
    TMDIChild* child = NewChildFromImage(result == 32 ? &out32 : nullptr, result == 8 ? &out8 : nullptr, nullptr, dpi);
    if (child == nullptr) return;
    neet::CMangaEngine* made = child->DocCanvas()->Core();
    // The new document takes the source's colour management when both have one.
    if (made->cms != nullptr && source->cms != nullptr) made->cms->Copy(source->cms.get());
    MainForm->RefreshAll();
}

void RenderCopy() {
    neet::Tile32 out32;
    neet::Tile8 out8;
    const int result = RenderBase(out32, out8, nullptr, true);
    if (result == -1) return;
    const win::HCURSOR cursor = neet::BeginWaitCursor();
    // An 8-bit result goes to the clipboard as grey; otherwise the 32-bit image is used.
    if (result == 8)
        neet::SetClipboard(&out8);
    else
        neet::SetClipboard(&out32);
    neet::EndWaitCursor(cursor);
}

void PrintDocument() {
    IDocumentWindow* window = ActiveDocument();
    if (window == nullptr || FormPrintOut == nullptr) return;
    neet::CMangaEngine* doc = window->DocCanvas()->Core();
    if (!FormPrintOut->Initialize(doc)) return;
    // The dialog opens at one copy, and the count the user sets is applied to the printer before
    // printing.
    FormPrintOut->SetCopies(1);
    FormPrintOut->UpDownNum->SetEnabled(true);
    FormPrintOut->EditNum->SetEnabled(true);
    if (FormPrintOut->ShowModal() != vcl::mrOk) return;
    vcl::TPrinter* printer = ProgramPrinter();
    printer->SetCopies(FormPrintOut->UpDownNum->Position());
    neet::CMangaCoreLock lock(doc);
    PrintDocument_Print(printer, doc, FormPrintOut->Info, FormPrintOut->ComboBoxPos->ItemIndex());
}

void PrintDocument_Print(vcl::TPrinter* printer, neet::CMangaEngine* doc, neet::CPrintOutInfo& info, int position) {
    gPrintStats = TPrintStats();
    if (printer == nullptr || doc == nullptr || doc->raster == nullptr || doc->Dpi() <= 0) return;
    // Scales by printer dpi over document dpi; for example, a 600 dpi printer and a 300 dpi
    // document give s = 2.
    const double s = double(info.dpiX) / doc->Dpi();
    int x, y;
    if (position == 1) {
        // Centres the page: with a printable width of 4800, a document width of 2000 and s = 2, x
        // = 2400 - 2000 = 400.
        x = info.printableWidth / 2 - int(s * doc->width) / 2;
        y = info.printableHeight / 2 - int(s * doc->height) / 2;
    } else {
        x = info.offsetX;
        y = info.offsetY;
    }
    neet::CProgressScope progress(false);
    if (!printer->BeginDoc()) return;
    const win::HDC dc = printer->Canvas()->Handle();
    neet::CRasterizeOption option;
    option.colorManage = true;
    // At equal dpi the page goes out one-to-one, in bands of kPrintBand rows on a white
    // background, until RasterizePrint returns false.
    if (s == 1.0) {
        option.bgColor = neet::TBpp32(0xFFFFFFFFu);
        neet::Tile32 band;
        neet::CImageViewWin32 view;
        for (int n = 0; doc->raster->RasterizePrint(&band, n, option); ++n) {
            band.Export(view);
            if (AllWhite(view)) {
                ++gPrintStats.skipped;
                continue;
            }
            // Band n sits n·kPrintBand rows below y; for example, band 2 starts at y + 256.
            SendToPrinter(dc, x, y + n * kPrintBand, view);
            ++gPrintStats.sent;
            ReportCount(n + 1);
        }
    } else {
        gPrintStats.scaled = true;
        // For the scaled path, the whole page is rasterized once; each strip across the printable
        // width is filled white and the page is blitted scaled into it, shifted up by the strip's
        // top.
        option.bgColor = neet::TBpp32(0u);
        neet::Tile32 whole;
        whole.Resize(doc->width, doc->height);
        doc->raster->Rasterize(&whole, option, 0, doc->height, neet::MangaCallback());
        neet::CImageViewWin32 strip(std::max(info.printableWidth, 1), kPrintStrip);
        // Runs printableHeight/kPrintStrip + 1 strips; for example, a height of 3300 gives i from
        // 0 to 12, 13 strips, the last reaching past the page.
        for (int i = 0; i <= info.printableHeight / kPrintStrip; ++i) {
            strip.Fill(neet::TBpp32(0xFFFFFFFFu));
            neet::CBltInfo<neet::TBpp32> blt;
            blt.type = neet::TBltType::Normal;
            neet::BltStrP(&blt, &strip, x, y - kPrintStrip * i, s * doc->width, s * doc->height, whole, 0, 0,
                          doc->width, doc->height);
            if (AllWhite(strip)) {
                ++gPrintStats.skipped;
                continue;
            }
            // Strips are placed at x 0 because the page offset x was already applied inside the
            // blit.
            SendToPrinter(dc, 0, kPrintStrip * i, strip);
            ++gPrintStats.sent;
            ReportCount(i);
        }
    }
    printer->EndDoc();
}
