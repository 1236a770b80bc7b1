// Windows bitmap files. Our own code reads and writes uncompressed files of
// 1, 8 and 24 bits per pixel with a 40-byte (or longer) info header;
// CheckBitmapHeader tells which reader fits a file:
//   24 bits                       OpenBitmap24 into a 32-bit image
//   8 bits, a palette with colour OpenBitmap8Color into a 32-bit image
//   8 bits, a grey palette        OpenBitmap8 into an 8-bit density image
//   1 bit                         OpenBitmap1 into a 1-bit image
// Every other kind (4, 16 or 32 bits, run-length or bit-field compression, a
// header under 40 bytes) goes to OpenBitmapDIB, the system's bitmap loader.
//
// The readers take the palette at 14 + the info header's size and the pixels
// at the file header's offset, read a negative height as top-down rows, and
// read a palette entry the file does not fill, or an index past the palette,
// as black. They set the resolution to 96 dpi first, then to the file's
// horizontal pixels per metre once the headers are read.
//
// The writers write the file header, a 40-byte info header, the grey (8 bits)
// or black-and-white (1 bit) palette and bottom-up rows padded to 4 bytes,
// into a new file that replaces the target only when all of it was written.
#pragma once

#include <string>

#include "engine/base/thread.h"
#include "engine/formats/image/image_file.h"
#include "engine/image/image_fwd.h"

namespace neet {

class CFileSeek;

// True when the file is a bitmap our readers take (1, 8 or 24 bits, no
// compression, an info header of 40 bytes or more). Once "BM" matched, the
// outputs are set: the bit count, whether it is compressed, and for 8 bits
// whether the palette holds a colour (an entry whose green differs from its
// red or blue).
bool CheckBitmapHeader(const std::wstring& path, int* bitCount, bool* compressed, bool* color);

// The readers: the image is linear or tiled of the reader's depth (CImage32,
// CImageViewWin32 or Tile32, CImage8 or Tile8, CImage1 or Tile1), resized to
// the file's size (a display image through its virtual resize).
// False with ImageFileError set; a file that ends early leaves part of the
// image read. The CFileSeek forms read an opened file (or memory) from its start.
template <class Img>
bool OpenBitmap24(Img& image, const std::wstring& path, int* dpi, TCallbackFunc callback);
template <class Img>
bool OpenBitmap8Color(Img& image, const std::wstring& path, int* dpi, TCallbackFunc callback);
// Density 255 − (R + G + B) / 3 of the palette colour.
template <class Img>
bool OpenBitmap8(Img& image, const std::wstring& path, int* dpi, TCallbackFunc callback);
// A set pixel is the darker of the two palette colours.
template <class Img>
bool OpenBitmap1(Img& image, const std::wstring& path, int* dpi, TCallbackFunc callback);
template <class Img>
bool OpenBitmap24(Img& image, CFileSeek& file, int* dpi, TCallbackFunc callback);
template <class Img>
bool OpenBitmap8Color(Img& image, CFileSeek& file, int* dpi, TCallbackFunc callback);
template <class Img>
bool OpenBitmap8(Img& image, CFileSeek& file, int* dpi, TCallbackFunc callback);
template <class Img>
bool OpenBitmap1(Img& image, CFileSeek& file, int* dpi, TCallbackFunc callback);

// 24 bits composited over white; 8 bits as 255 − density into the grey
// palette; 1 bit with a set pixel as index 0 (black). The resolution is
// written as pixels per metre.
bool SaveBitmap24(Tile32* image, const std::wstring& path, int dpi, TCallbackFunc callback);
bool SaveBitmap8(Tile8* image, const std::wstring& path, int dpi, TCallbackFunc callback);
bool SaveBitmap1(Tile1* image, const std::wstring& path, int dpi, TCallbackFunc callback);

// Any bitmap the system's loader takes (those kinds too), into a 32-bit image
// made opaque; no resolution. Sizes are checked against the limits before
// anything is decoded. A destination that cannot be sized shows "Not enough
// memory".
bool OpenBitmapDIB(CImage32* image, const std::wstring& path);

}  // namespace neet
