// A printer's resolution and paper geometry in device pixels, inches and
// centimetres, and printing one image as large as the page allows.
#pragma once

#include <cstdint>

#include "platform/vcl/printer.h"

namespace neet {

class CImageViewWin32;

class CPrintOutInfo {
public:
    // Reads every field from the printer's device context. False (fields
    // untouched) when there is no printer to ask.
    bool GetInfo(vcl::TPrinter* printer);
    // Prints the image fitted into the printable area, keeping its aspect
    // ratio, at the area's top left corner, as one job. False when the job
    // could not run.
    bool PrintMax(vcl::TPrinter* printer, CImageViewWin32* image);

    int32_t dpiX = 0, dpiY = 0;
    int32_t paperWidth = 0, paperHeight = 0;  // device pixels
    double paperWidthInch = 0, paperHeightInch = 0;
    double paperWidthCm = 0, paperHeightCm = 0;
    int32_t offsetX = 0, offsetY = 0;  // the unprintable margin at the left and top
    double offsetXInch = 0, offsetYInch = 0;
    double offsetXCm = 0, offsetYCm = 0;
    // The paper less the left (top) margin counted twice: the area centred on
    // the paper, which the print dialog lays pages out in.
    int32_t printableWidth = 0, printableHeight = 0;
    double printableWidthInch = 0, printableHeightInch = 0;
    double printableWidthCm = 0, printableHeightCm = 0;
};

}  // namespace neet
