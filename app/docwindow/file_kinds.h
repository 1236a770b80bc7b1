// What the windows know of file kinds: the extensions a recent entry may
// open and a save may write over, the filters of the two open dialogs, the
// reader of a single picture file into a 32-bit image, and the picture
// classes that give the open dialog its previews of kvp, PNG and PSD files.
// User-interface thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/vcl/picture_dialog.h"

namespace neet {
class CImage32;
}

// Extensions with their dot, compared exactly (callers lower-case them).
bool IsLoadableExt(const std::wstring& ext);
bool IsSavableExt(const std::wstring& ext);

// The library-form filters (UTF-8, the narrow code page here) of the Open
// dialog (nine entries: every readable kind, then one entry per kind) and of
// image import (five entries).
std::string OpenImageFilter();
std::string ImportImageFilter();

// Reads one picture file into image by its lower-case extension: BMP, JPEG,
// PNG and TIFF (".psd" false until PSD files are read). dpi is 600 but for a
// TIFF file's own; unused is never written. An 8- or 1-bit TIFF comes grey,
// or black, on white; a PNG that cannot be decoded gives false.
bool LoadImageAuto(neet::CImage32* image, const std::wstring& path, const std::wstring& ext, int* dpi, int* unused);

// The image into the bitmap: its size, 24 bits, blue, green, red of every
// pixel; alpha dropped, not composited.
void SetCImage32(vcl::TBitmap* bitmap, const neet::CImage32* image);

// The PSD thumbnail's JPEG bytes are decoded by OpenJpegCallback
// (engine/formats/image/jpeg_file.h).

// Preview pictures: a kvp file's thumbnail, a PNG over white, a PSD's
// thumbnail (none until PSD files are read).
class TKvpImage : public vcl::TBitmap {
public:
    void LoadFromFile(const vcl::UnicodeString& fileName) override;
};
class TMyPNGImage : public vcl::TBitmap {
public:
    void LoadFromFile(const vcl::UnicodeString& fileName) override;
};
class TPSDImage : public vcl::TBitmap {
public:
    void LoadFromFile(const vcl::UnicodeString& fileName) override;
};
// A kvi document's thumbnail; built, but no format is registered for kvi.
class TKviImage : public vcl::TBitmap {
public:
    void LoadFromFile(const vcl::UnicodeString& fileName) override;
};

// Registers the three previews ("kvp", "png", "psd") for the open dialog.
void RegistOpenPicturePreiew();
