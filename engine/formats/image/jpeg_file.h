// JPEG files and JPEG bytes in memory, through libjpeg (libjpeg-turbo).
//
// Reading decodes the whole image at full size into a 32-bit image, opaque:
// grey as R = G = B, CMYK (Adobe's inverted form when the file carries
// Adobe's marker) converted to RGB. A file that ends early or whose data is
// damaged is refused, not padded. At most 256 scans are read and libjpeg's
// own memory is held to the image budget.
//
// Writing drops alpha without compositing (callers that need a background
// composite first) and encodes baseline JPEG with the exact integer DCT at
// the given quality, clamped to 1..100. A file replaces the target only when
// all of it was written; bytes in memory come in a buffer of the C heap that
// the receiver releases with free.
#pragma once

#include <cstdint>
#include <string>

#include "engine/formats/image/image_file.h"
#include "engine/image/image_fwd.h"

namespace neet {

// The image is resized to the file's size (a display image through its
// virtual resize); when that fails the "Not enough memory" box tells the
// megabytes needed. False with ImageFileError set.
bool LoadJpeg(CImage32* image, const std::wstring& path);
bool LoadJpegStream(CImage32* image, const uint8_t* data, int length);

bool SaveJpeg(const CImage32* image, const std::wstring& path, int quality);
// *buffer receives malloc'd bytes and *length their count; both untouched on failure.
bool SaveJpegStream(const CImage32* image, int quality, uint8_t** buffer, int* length);
// width × height pixels of three bytes R, G, B, rows from the top, no padding.
bool SaveJpegStream(const uint8_t* pixels, int width, int height, int quality, uint8_t** buffer, int* length);

}  // namespace neet

// The JPEG thumbnail coders the PSD writers and readers are handed: the
// encoder writes quality 90.
bool SaveJpegCallback(const neet::CImage32* image, uint8_t** buffer, int* length);
bool OpenJpegCallback(neet::CImage32* image, const uint8_t* data, int length);
