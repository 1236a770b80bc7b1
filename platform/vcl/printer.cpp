/*
 * TPrinter owns a Device, which is the win::PaintDevice behind a device context created once in
 * the constructor and given to the canvas. GetDeviceCaps on that context reaches Caps, and drawing
 * reaches Painter. Handle builds the QPrinter lazily: a PDF file, the indexed printer, the
 * default, or the first one listed. Setters that change the target drop the QPrinter, so the next
 * Handle builds it anew. PrintToImage replaces the printer with a QImage page of fixed geometry. A
 * job runs BeginDoc, then NewPage as needed, then EndDoc or Abort, and every setter is ignored
 * while a job runs.
 */
#include "platform/vcl/printer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>
#include <optional>

#include "platform/win/device_caps.h"
#include "platform/win/device_context.h"

namespace vcl {

// The paper behind the printer's device context: a QPrinter (a real printer
// or a PDF file) or, for tests, an image page of chosen geometry.
struct TPrinter::Device : win::PaintDevice {
    // Null until Handle builds it; setters that change the target reset it.
    std::unique_ptr<QPrinter> printer;
    // When set, takes precedence over printer in Caps, Handle and BeginDoc.
    std::optional<TPrinterPage> imagePage;
    // The image drawn on in image mode; it is kept after EndDoc so PageImage can read it.
    QImage page;
    QPainter painter;
    // Painter hands out the painter only while this is true.
    bool printing = false;
    win::HDC dc = 0;

    // Image geometry first, then the printer's; with neither, every capability is 0.
    int Caps(int index) const override {
        if (imagePage) return ImageCaps(*imagePage, index);
        return printer == nullptr ? 0 : PrinterCaps(*printer, index);
    }
    QPainter* Painter() override { return printing ? &painter : nullptr; }

    // Sizes in millimetres are pixels * 25.4 / dpi in integers: 4800 px at 600 dpi gives 4800 *
    // 254 / 6000 = 203.
    static int ImageCaps(const TPrinterPage& p, int index) {
        switch (index) {
            case win::LOGPIXELSX:
            case win::LOGPIXELSY: return p.dpi;
            case win::PHYSICALWIDTH: return p.paperWidth;
            case win::PHYSICALHEIGHT: return p.paperHeight;
            case win::PHYSICALOFFSETX: return p.offsetX;
            case win::PHYSICALOFFSETY: return p.offsetY;
            case win::HORZRES: return p.printableWidth;
            case win::VERTRES: return p.printableHeight;
            case win::HORZSIZE: return p.dpi > 0 ? p.printableWidth * 254 / (p.dpi * 10) : 0;
            case win::VERTSIZE: return p.dpi > 0 ? p.printableHeight * 254 / (p.dpi * 10) : 0;
            case win::BITSPIXEL: return 24;
            case win::PLANES: return 1;
            default: return 0;
        }
    }

    // The offsets are the page rect's origin minus the paper rect's; pixel values are rounded to
    // the nearest integer.
    static int PrinterCaps(const QPrinter& printer, int index) {
        const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
        const QRectF page = printer.pageRect(QPrinter::DevicePixel);
        const QRectF pageMm = printer.pageRect(QPrinter::Millimeter);
        auto px = [](double v) { return static_cast<int>(std::lround(v)); };
        switch (index) {
            case win::LOGPIXELSX:
            case win::LOGPIXELSY: return printer.resolution();
            case win::PHYSICALWIDTH: return px(paper.width());
            case win::PHYSICALHEIGHT: return px(paper.height());
            case win::PHYSICALOFFSETX: return px(page.x() - paper.x());
            case win::PHYSICALOFFSETY: return px(page.y() - paper.y());
            case win::HORZRES: return px(page.width());
            case win::VERTRES: return px(page.height());
            case win::HORZSIZE: return px(pageMm.width());
            case win::VERTSIZE: return px(pageMm.height());
            case win::BITSPIXEL: return 24;
            case win::PLANES: return 1;
            default: return 0;
        }
    }
};

// The Device is the context's paint device, so it must outlive the context, which the destructor
// deletes first.
TPrinter::TPrinter() : device_(std::make_unique<Device>()) {
    device_->dc = win::CreateDeviceDC(device_.get());
    canvas_.SetHandle(device_->dc);
}

// Ends any running job before the context goes away.
TPrinter::~TPrinter() {
    Abort();
    win::DeleteDC(device_->dc);
}

// Refilled on each call into the same list, so references from earlier calls see the new contents;
// the list stays empty without an application object.
TStrings& TPrinter::Printers() {
    printers_.Clear();
    if (QCoreApplication::instance() != nullptr)
        for (const QString& name : QPrinterInfo::availablePrinterNames()) printers_.Add(name.toStdWString());
    return printers_;
}

// Dropping the QPrinter makes the next Handle build one for the new index.
void TPrinter::SetPrinterIndex(int index) {
    if (Printing()) return;
    printerIndex_ = index;
    device_->printer.reset();
}

void TPrinter::SetFileName(const std::wstring& path) {
    if (Printing()) return;
    fileName_ = path;
    device_->printer.reset();
}

void TPrinter::PrintToImage(const TPrinterPage& page) {
    if (Printing()) return;
    device_->imagePage = page;
    device_->printer.reset();
}

// Also discards the stored image, so PageImage returns false afterwards.
void TPrinter::PrintToDevice() {
    if (Printing()) return;
    device_->imagePage.reset();
    device_->page = QImage();
}

win::HDC TPrinter::Handle() {
    Device& d = *device_;
    if (d.imagePage || d.printer != nullptr) return d.dc;
    // Building a QPrinter needs a GUI application; otherwise there is no context.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return 0;
    if (!fileName_.empty()) {
        d.printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        d.printer->setOutputFormat(QPrinter::PdfFormat);
        d.printer->setOutputFileName(QString::fromStdWString(fileName_));
        return d.dc;
    }
    const QStringList names = QPrinterInfo::availablePrinterNames();
    // An index outside the list, such as 5 with two printers or -1, means the default printer.
    QPrinterInfo info = printerIndex_ >= 0 && printerIndex_ < names.size()
                            ? QPrinterInfo::printerInfo(names[printerIndex_])
                            : QPrinterInfo::defaultPrinter();
    // With no usable default, falls back to the first installed printer.
    if (info.isNull() && !names.isEmpty()) info = QPrinterInfo::printerInfo(names.front());
    if (info.isNull()) return 0;
    d.printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    return d.dc;
}

TCanvas* TPrinter::Canvas() {
    // Builds the target so the canvas's context answers with real geometry; the canvas comes back
    // even when there is no printer.
    Handle();
    return &canvas_;
}

int TPrinter::PageWidth() { return win::GetDeviceCaps(Handle(), win::HORZRES); }

int TPrinter::PageHeight() { return win::GetDeviceCaps(Handle(), win::VERTRES); }

bool TPrinter::BeginDoc() {
    Device& d = *device_;
    if (d.printing || Handle() == 0) return false;
    if (d.imagePage) {
        // At least 1×1 so zero geometry still gives a page; RGB32 pixels are 0xffRRGGBB, the
        // layout PageImage returns.
        d.page = QImage(std::max(d.imagePage->printableWidth, 1), std::max(d.imagePage->printableHeight, 1),
                        QImage::Format_RGB32);
        if (d.page.isNull()) return false;
        d.page.fill(Qt::white);
        d.printing = d.painter.begin(&d.page);
    } else {
        // Title and copies are read when a job starts, so later changes apply to the next job.
        d.printer->setDocName(QString::fromStdWString(title_));
        d.printer->setCopyCount(copies_);
        d.printing = d.painter.begin(d.printer.get());
    }
    return d.printing;
}

bool TPrinter::NewPage() {
    Device& d = *device_;
    if (!d.printing) return false;
    if (d.imagePage) {
        d.page.fill(Qt::white);  // the image keeps the last page only
        return true;
    }
    return d.printer->newPage();
}

bool TPrinter::EndDoc() {
    Device& d = *device_;
    if (!d.printing) return false;
    // Cleared before ending, so drawing stops even if painter.end() reports a failure.
    d.printing = false;
    return d.painter.end();
}

void TPrinter::Abort() {
    Device& d = *device_;
    if (!d.printing) return;
    d.printing = false;
    // QPrinter::abort runs before the painter ends, so the pages are discarded instead of sent.
    if (d.printer != nullptr) d.printer->abort();
    d.painter.end();
}

bool TPrinter::Printing() const { return device_->printing; }

// Copies row by row through constScanLine, giving packed width * height pixels from the last
// image-mode job.
bool TPrinter::PageImage(std::vector<std::uint32_t>& pixels, int& width, int& height) const {
    const QImage& page = device_->page;
    if (page.isNull()) return false;
    width = page.width();
    height = page.height();
    pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(page.constScanLine(y));
        std::copy(row, row + width, pixels.begin() + static_cast<std::ptrdiff_t>(y) * width);
    }
    return true;
}

TPrinter* Printer() {
    // Never destroyed: static destruction would come after the Qt application is gone.
    static TPrinter* printer = new TPrinter;
    return printer;
}

}  // namespace vcl
