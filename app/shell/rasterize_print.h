// Flattening the active document into one image (File > Rasterize > New
// Image... and To Clipboard...) and printing it (File > Print...).
//
// Threads: user-interface thread. The whole-page composite of the rasterize
// commands fans out over the workers when multithreading is on; the other
// composites run on this thread. Printing cannot be cancelled.
#pragma once

#include <cstdint>
#include <string>

#include "engine/image/image_tile.h"

namespace neet {
class CMangaEngine;
class CPrintOutInfo;
}  // namespace neet
namespace vcl {
class TPrinter;
}
class TMDIChild;

// What the rasterize options dialog chose.
struct TRasterizeChoice {
    int depthItem = 0;          // 0 32-bit colour, 1 8-bit greyscale
    bool blackOrWhite = false;  // layer colours forced to black or white
    bool ignoreHalftone = false;
    bool resize = false;  // fit into the box below afterwards
    std::wstring width = L"512", height = L"512";
};

// The flattened document into out32 (answer 32) or out8 (answer 8); -1 for
// another depth item. With selectOnly and a selection in use, only the box
// of its pixels, the rest made transparent (or 0). Runs the composite on the
// workers when multithreaded.
int RasterizeDocument(neet::CMangaEngine* doc, const TRasterizeChoice& choice, bool selectOnly, neet::Tile32& out32,
                      neet::Tile8& out8);

// The options dialog, then RasterizeDocument on the active document: -1
// without a document window or unless OK; *dpi is the document's.
int RenderBase(neet::Tile32& out32, neet::Tile8& out8, int* dpi, bool selectOnly);
void RenderNew();
void RenderCopy();
void PrintDocument();
// Prints doc with the printer information: at 128-row bands when the
// printer's horizontal resolution equals the document's, else scaled by
// their ratio in 256-row strips; position 1 centres the page on the
// printable area, any other puts it at the physical offsets.
void PrintDocument_Print(vcl::TPrinter* printer, neet::CMangaEngine* doc, neet::CPrintOutInfo& info, int position);

// The bands or strips the last print sent and skipped as white.
struct TPrintStats {
    int sent = 0;
    int skipped = 0;
    bool scaled = false;
};
const TPrintStats& LastPrintStats();

// A new document window holding the image (the first of the three that is
// given), at dpi; null when none could be made.
TMDIChild* NewChildFromImage(const neet::Tile32* i32, const neet::Tile8* i8, const neet::Tile1* i1, int dpi);
