// TIFF files, by our own small reader and writer (no TIFF library).
//
// The writers write one uncompressed little-endian strip: the 8-byte header,
// a directory of eleven entries at offset 8 (in write order, not sorted by
// tag), the values that do not fit an entry, then the rows without padding:
// 24 bits RGB composited over white, 8 bits the density under white-is-zero,
// 1 bit with the leftmost pixel in the highest bit and 1 for ink. A new file
// replaces the target only when all of it was written.
//
// The reader takes little-endian files ("II", 42) whose directory is at
// offset 8, uncompressed, of 1-bit or 8-bit grey (black-is-zero inverted to
// ink) or 8-bit RGB, in any number of strips. It reports the kind it found
// (24, 8 or 1) and fills the destination of that kind. A sound file of another
// kind (16 bits, palette, CMYK, alpha, separate planes) gives true with kind 0
// and nothing read, and ImageFileError UNSUPPORTED. The resolution is set only
// when the file gives one (callers set 600 first); a later resolution entry
// overrides an earlier one, and centimetres are turned into inches.
#pragma once

#include <string>

#include "engine/base/thread.h"
#include "engine/formats/image/image_file.h"
#include "engine/image/image_fwd.h"

namespace neet {

class CFileSeek;

// The destinations may be null; a null destination of the kind found gives
// false. False with ImageFileError set; a file that ends early leaves part of
// the image read. The CFileSeek forms read an opened file (or memory).
bool OpenTiff(CImage32* image32, CImage8* image8, CImage1* image1, int* dpi, int* kind, const std::wstring& path,
              TCallbackFunc callback);
bool OpenTiff(Tile32* image32, Tile8* image8, Tile1* image1, int* dpi, int* kind, const std::wstring& path,
              TCallbackFunc callback);
bool OpenTiff(CImage32* image32, CImage8* image8, CImage1* image1, int* dpi, int* kind, CFileSeek& file,
              TCallbackFunc callback);
bool OpenTiff(Tile32* image32, Tile8* image8, Tile1* image1, int* dpi, int* kind, CFileSeek& file,
              TCallbackFunc callback);

bool SaveTiff24(Tile32* image, int dpi, const std::wstring& path, TCallbackFunc callback);
bool SaveTiff8(Tile8* image, int dpi, const std::wstring& path, TCallbackFunc callback);
bool SaveTiff1(Tile1* image, int dpi, const std::wstring& path, TCallbackFunc callback);

}  // namespace neet
