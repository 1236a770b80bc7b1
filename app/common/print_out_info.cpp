#include "app/common/print_out_info.h"

#include "engine/base/numeric.h"
#include "engine/base/rect.h"
#include "engine/base/system.h"
#include "engine/image/image_view.h"
#include "platform/win/device_caps.h"

namespace neet {

bool CPrintOutInfo::GetInfo(vcl::TPrinter* printer) {
    if (printer == nullptr) return false;
    const win::HDC dc = printer->Handle();
    const int dx = win::GetDeviceCaps(dc, win::LOGPIXELSX);
    const int dy = win::GetDeviceCaps(dc, win::LOGPIXELSY);
    // Without a resolution every size below would divide by zero.
    if (dc == 0 || dx <= 0 || dy <= 0) return false;
    dpiX = dx;
    dpiY = dy;
    paperWidth = win::GetDeviceCaps(dc, win::PHYSICALWIDTH);
    paperHeight = win::GetDeviceCaps(dc, win::PHYSICALHEIGHT);
    offsetX = win::GetDeviceCaps(dc, win::PHYSICALOFFSETX);
    offsetY = win::GetDeviceCaps(dc, win::PHYSICALOFFSETY);
    paperWidthInch = double(paperWidth) / dpiX;
    paperHeightInch = double(paperHeight) / dpiY;
    offsetXInch = double(offsetX) / dpiX;
    offsetYInch = double(offsetY) / dpiY;
    paperWidthCm = Inch2Cm(paperWidthInch);
    paperHeightCm = Inch2Cm(paperHeightInch);
    offsetXCm = Inch2Cm(offsetXInch);
    offsetYCm = Inch2Cm(offsetYInch);
    printableWidth = paperWidth - 2 * offsetX;
    printableHeight = paperHeight - 2 * offsetY;
    printableWidthInch = paperWidthInch - 2 * offsetXInch;
    printableHeightInch = paperHeightInch - 2 * offsetYInch;
    printableWidthCm = paperWidthCm - 2 * offsetXCm;
    printableHeightCm = paperHeightCm - 2 * offsetYCm;
    return true;
}

bool CPrintOutInfo::PrintMax(vcl::TPrinter* printer, CImageViewWin32* image) {
    if (printer == nullptr || image == nullptr || image->MemoryDC() == 0) return false;
    const win::HCURSOR cursor = BeginWaitCursor();
    bool ok = printer->BeginDoc();
    if (ok) {
        // The printer's origin is the printable area's corner, and the area is
        // what the device says it is: a page whose right margin differs from
        // its left one would cut the image off at the paper-less-twice-the-
        // offset size.
        const win::HDC dc = printer->Canvas()->Handle();
        NRECT fit;
        FitRect(win::GetDeviceCaps(dc, win::HORZRES), win::GetDeviceCaps(dc, win::VERTRES), image->Width(),
                image->Height(), &fit);
        ok = win::StretchBlt(dc, 0, 0, fit.w, fit.h, image->MemoryDC(), 0, 0, image->Width(), image->Height(),
                             win::SRCCOPY) != 0;
        ok = printer->EndDoc() && ok;
    }
    EndWaitCursor(cursor);
    return ok;
}

}  // namespace neet
