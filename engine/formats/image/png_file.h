// PNG files through libpng. Reading takes two steps: a CPngDecoder opens a
// file (or a buffer), reads the header and asks libpng to deliver every PNG
// at 8 bits per sample; DecodePng32 then reads the image into a 32-bit
// image, or DecodePng8 (grey images only) into an 8-bit density image. The
// callers choose by the depth the decoder reports: 8 for grey and palette
// images, 24 for RGB, 32 for the kinds with alpha.
//
// What the decoder applies is fixed: no tRNS (palette, grey and RGB images
// open opaque), no gamma or colour chunk, and every PNG reports 600 dpi.
// Rows stream into the destination one at a time, so reading needs the image
// and one row, also for an interlaced file.
//
// The writers write bit depth 8 with sBIT, libpng's default compression
// level and row filters, into a new file that replaces the target only when
// all of it was written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/thread.h"
#include "engine/formats/image/image_file.h"
#include "engine/image/image_fwd.h"

// libpng's structures, declared as png.h does.
struct png_struct_def;
struct png_info_def;

class CPngDecoder {
public:
    CPngDecoder() = default;
    ~CPngDecoder();
    CPngDecoder(const CPngDecoder&) = delete;
    CPngDecoder& operator=(const CPngDecoder&) = delete;

    // True when the file (the buffer) is a PNG whose header has been read. A
    // file without the signature, or whose header declares a side of 0 or
    // above kMaxCanvasSide, is refused before libpng sees it.
    bool OpenFile(const std::wstring& path);
    bool OpenBuffer(const void* data, int length);

    // The file stream (null for a buffer) and libpng's structures (null until opened).
    FILE* fp = nullptr;
    png_struct_def* png = nullptr;
    png_info_def* info = nullptr;
    int resolution = 0;  // dots per inch: always 600 once opened
    int bpp = 0;         // 8, 24 or 32 bits per delivered pixel
    uint32_t width = 0;
    uint32_t height = 0;
    int colorType = 0;  // 0 grey, 2 RGB, 3 palette, 4 grey with alpha, 6 RGBA
    int interlace = 0;

    // The memory source of OpenBuffer.
    const uint8_t* memData = nullptr;
    int memLength = 0;
    int memOffset = 0;

    // libpng's read callback for both sources; a short read is libpng's error.
    static void PngReadFunc(png_struct_def* png, unsigned char* data, size_t length);

    // Internal: the reason of the latest libpng error of this decoder.
    neet::TImageFileError error = neet::IMAGE_FILE_OK;
    // Internal: DecodePng8/32 has run (libpng reads an image once).
    bool decoded = false;

private:
    bool Open();
    bool ReadInfo();
};

// The colour profile the 32- and 24-bit writers embed as an iCCP chunk; an
// empty one writes none.
struct CPngColorProfile {
    std::string name;
    std::vector<uint8_t> data;
};

// Reads the opened image into the destination, resized to its size (a
// display image through its virtual resize): CImage32, CImageViewWin32 or
// Tile32 for DecodePng32, CImage8 or Tile8 for DecodePng8, which takes only
// decoders that report 8 bits. Grey becomes density 255 − grey, a palette
// entry 255 − (R + G + B) / 3; an index past the palette is black. False
// with ImageFileError set; the destination then holds part of the image.
template <class Img>
bool DecodePng32(CPngDecoder* decoder, Img* image, neet::TCallbackFunc callback);
template <class Img>
bool DecodePng8(CPngDecoder* decoder, Img* image, neet::TCallbackFunc callback);

// RGBA (SavePng32), RGB with alpha dropped (SavePng24) from CImage32 or
// Tile32; grey 255 − density (SavePng8) from Tile8; grey 0 for a set pixel
// and 255 for a clear one (SavePng1) from Tile1. A profile that libpng
// refuses is left out (ImageFileError UNSUPPORTED) and the file still written.
template <class Img>
bool SavePng32(const std::wstring& path, Img* image, const CPngColorProfile* profile, neet::TCallbackFunc callback);
template <class Img>
bool SavePng24(const std::wstring& path, Img* image, const CPngColorProfile* profile, neet::TCallbackFunc callback);
bool SavePng8(const std::wstring& path, neet::Tile8* image, neet::TCallbackFunc callback);
bool SavePng1(const std::wstring& path, neet::Tile1* image, neet::TCallbackFunc callback);
