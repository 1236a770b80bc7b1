// The printer: one print job at a time on the chosen printer, or into a PDF
// file. Its device context answers GetDeviceCaps with the paper's geometry in
// device pixels (also between jobs) and, during a job, draws on the page with
// the printable area's top left corner as its origin.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/graphics.h"
#include "platform/vcl/strings.h"

namespace vcl {

// A page that is an image, with the geometry a test chooses.
struct TPrinterPage {
    int dpi = 600;
    int paperWidth = 0, paperHeight = 0;  // device pixels
    int offsetX = 0, offsetY = 0;         // unprintable margins at the left and top
    int printableWidth = 0, printableHeight = 0;
};

class TPrinter {
public:
    TPrinter();
    ~TPrinter();
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    // The installed printers' names; empty when there is none.
    TStrings& Printers();
    // -1 is the default printer.
    int PrinterIndex() const { return printerIndex_; }
    void SetPrinterIndex(int index);
    // Prints into this PDF file instead of a printer; empty for the printer.
    void SetFileName(const std::wstring& path);
    const std::wstring& FileName() const { return fileName_; }
    // The job's name in the printer queue.
    void SetTitle(const std::wstring& title) { title_ = title; }
    const std::wstring& Title() const { return title_; }
    // The copies a job prints (at least 1); the printer's driver makes them.
    int Copies() const { return copies_; }
    void SetCopies(int copies) { copies_ = copies < 1 ? 1 : copies; }

    // The device context; 0 when there is no printer (and no file to print to).
    win::HDC Handle();
    TCanvas* Canvas();
    // The printable area in device pixels; 0 without a printer.
    int PageWidth();
    int PageHeight();

    // Starts a job on its first page; false when one runs or none can start.
    bool BeginDoc();
    bool NewPage();
    // Ends the job and sends (writes) it; false when none runs or it failed.
    bool EndDoc();
    // Ends the job and throws its pages away.
    void Abort();
    bool Printing() const;

    // For tests: print onto an image page with the given geometry instead.
    void PrintToImage(const TPrinterPage& page);
    // Back to the printer (or the PDF file) after PrintToImage.
    void PrintToDevice();
    // The image page as drawn (0xAARRGGBB rows); false when there is none.
    bool PageImage(std::vector<std::uint32_t>& pixels, int& width, int& height) const;

private:
    struct Device;
    std::unique_ptr<Device> device_;
    TStringList printers_;
    TCanvas canvas_;
    int printerIndex_ = -1;
    std::wstring fileName_;
    std::wstring title_;
    int copies_ = 1;
};

// The program's printer.
TPrinter* Printer();

}  // namespace vcl
