/*
 * Sorts files by extension for the document windows, builds the open and import dialog filters,
 * reads single picture files into 32-bit images and fills the open dialog's preview bitmaps. The
 * two extension tables answer IsLoadableExt and IsSavableExt by exact comparison. LoadImageAuto
 * dispatches by extension to the BMP, JPEG, PNG and TIFF readers, with TIFF's 8- and 1-bit results
 * widened to 32 bits here. Each preview class reads its file into a CImage32 and hands it to
 * SetCImage32, which copies it into a 24-bit bitmap, and RegistOpenPicturePreiew registers three
 * of those classes with the picture dialog.
 */
#include "app/docwindow/file_kinds.h"

#include <array>

#include "app/messages/main_messages.h"
#include "engine/base/file.h"
#include "engine/formats/image/bmp_file.h"
#include "engine/formats/image/jpeg_file.h"
#include "engine/formats/image/png_file.h"
#include "engine/formats/image/tiff_file.h"
#include "engine/formats/native/kvi_thumb.h"
#include "engine/formats/native/kvp_file.h"
#include "engine/image/image.h"
#include "platform/win/code_page.h"

namespace {

// Loadable kinds are a superset of savable ones: .rvl and .kvps open but are not written.
constexpr std::array<const wchar_t*, 11> kLoadable = {L".jpg", L".jpeg", L".png", L".tif",  L".tiff", L".bmp",
                                                      L".rvl", L".kvp",  L".kvi", L".kvps", L".psd"};
constexpr std::array<const wchar_t*, 9> kSavable = {L".jpg", L".jpeg", L".png", L".tif", L".tiff",
                                                    L".bmp", L".kvp",  L".kvi", L".psd"};
constexpr const wchar_t* kProgram = L"kovrin+";
constexpr int kDefaultDpi = 600;

// Compares exactly, case included, so ".PNG" is not found.
template <std::size_t N>
bool Listed(const std::array<const wchar_t*, N>& list, const std::wstring& ext) {
    for (const wchar_t* e : list)
        if (ext == e) return true;
    return false;
}

// Filters are built as wide strings and converted to UTF-8 for the dialog.
std::string Narrow(const std::wstring& text) { return win::WideToCodePage(win::CP_UTF8, text); }

// The kinds every image filter ends with.
constexpr const wchar_t* kImageKinds =
    L"|PNG (*.png)|*.png|BMP (*.bmp)|*.bmp|JPEG (*.jpg)|*.jpg;*.jpeg|TIFF (*.tif)|*.tif;*.tiff";

// An 8-bit density (ink 255) as grey on white; a 1-bit image as black on white.
void Grey8To32(const neet::CImage8& src, neet::CImage32* dst) {
    // If the target cannot be resized it is left untouched and the pixel loop is skipped.
    if (!dst->Resize(src.Width(), src.Height())) return;
    for (int y = 0; y < src.Height(); ++y)
        for (int x = 0; x < src.Width(); ++x) {
            // Density is inverted: 0 gives white, 255 gives black, and 64 gives 191 in each
            // channel, 0xFFBFBFBF.
            const std::uint32_t v = 255u - src.PixelGet(x, y).value;
            dst->PixelSetNC(x, y, neet::TBpp32(0xFF000000u | v << 16 | v << 8 | v));
        }
}

void Ink1To32(const neet::CImage1& src, neet::CImage32* dst) {
    if (!dst->Resize(src.Width(), src.Height())) return;
    for (int y = 0; y < src.Height(); ++y)
        for (int x = 0; x < src.Width(); ++x)
            dst->PixelSetNC(x, y, neet::TBpp32(src.PixelGet(x, y).value ? 0xFF000000u : 0xFFFFFFFFu));
}

bool ReadTiff(neet::CImage32* image, const std::wstring& path, int* dpi) {
    neet::CImage8 i8;
    neet::CImage1 i1;
    int kind = 0;
    // OpenTiff reports the bit depth it read in kind; a 24-bit result is returned as read, and
    // only kinds 8 and 1 are converted into image.
    if (!neet::OpenTiff(image, &i8, &i1, dpi, &kind, path, nullptr)) return false;
    if (kind == 8) Grey8To32(i8, image);
    if (kind == 1) Ink1To32(i1, image);
    // A kind the reader does not take (kind 0) has nothing to show.
    return kind == 24 || kind == 8 || kind == 1;
}

}  // namespace

bool IsLoadableExt(const std::wstring& ext) { return Listed(kLoadable, ext); }
bool IsSavableExt(const std::wstring& ext) { return Listed(kSavable, ext); }

std::string OpenImageFilter() {
    const std::wstring program = kProgram;
    return Narrow(MainStr(41) + L"|*.bmp;*.png;*.jpeg;*.jpg;*.tif;*.tiff;*.kvp;*.kvi;*.kvibin;*.rvl;*.psd" + L"|" +
                  program + L" (*.kvp)|*.kvp" + L"|" + program + L" (*.kvi+.kvibin)|*.kvi;*.kvibin" + L"|" + program +
                  MainStr(40) + L" (*.kvps)|*.kvps" + L"|PSD (*.psd)|*.psd" + kImageKinds);
}

std::string ImportImageFilter() {
    return Narrow(MainStr(41) + L"|*.bmp;*.png;*.jpeg;*.jpg;*.tif;*.tiff" + kImageKinds);
}

bool LoadImageAuto(neet::CImage32* image, const std::wstring& path, const std::wstring& ext, int* dpi, int*) {
    *dpi = kDefaultDpi;
    if (ext == L".bmp") return neet::OpenBitmapDIB(image, path);
    if (ext == L".jpg" || ext == L".jpeg") return neet::LoadJpeg(image, path);
    if (ext == L".png") {
        CPngDecoder decoder;
        // The decode's own result: a file that opens but breaks off is a failure.
        return decoder.OpenFile(path) && DecodePng32(&decoder, image, nullptr);
    }
    // PSD files come with their own reader.
    if (ext == L".psd") return false;
    if (ext == L".tif" || ext == L".tiff") return ReadTiff(image, path, dpi);
    return false;
}

void SetCImage32(vcl::TBitmap* bitmap, const neet::CImage32* image) {
    bitmap->SetPixelFormat(vcl::pf24bit);
    bitmap->SetSize(image->Width(), image->Height());
    for (int y = 0; y < image->Height(); ++y) {
        std::uint8_t* row = bitmap->ScanLine(y);
        for (int x = 0; x < image->Width(); ++x) {
            const std::uint32_t c = image->PixelGet(x, y).value;
            // Low byte first: 0xFF102030 is stored as 0x30, 0x20, 0x10, the blue, green, red order
            // of a 24-bit scan line, and the top byte is dropped.
            row[3 * x] = static_cast<std::uint8_t>(c);
            row[3 * x + 1] = static_cast<std::uint8_t>(c >> 8);
            row[3 * x + 2] = static_cast<std::uint8_t>(c >> 16);
        }
    }
}

void TKvpImage::LoadFromFile(const vcl::UnicodeString& fileName) {
    neet::CImage32 image;
    int width = 0, height = 0;
    neet::OpenKVPThumb(&image, fileName, &width, &height);
    SetCImage32(this, &image);
}

void TMyPNGImage::LoadFromFile(const vcl::UnicodeString& fileName) {
    CPngDecoder decoder;
    if (!decoder.OpenFile(fileName)) return;
    neet::CImage32 image;
    DecodePng32(&decoder, &image, nullptr);
    // Merged with opaque white before the copy, since SetCImage32 keeps no alpha.
    image.MergeColor(neet::TBpp32(0xFFFFFFFFu));
    SetCImage32(this, &image);
}

void TPSDImage::LoadFromFile(const vcl::UnicodeString&) {
    // No PSD reader yet: the preview stays empty.
    neet::CImage32 image;
    SetCImage32(this, &image);
}

void TKviImage::LoadFromFile(const vcl::UnicodeString& fileName) {
    neet::CImage32 image;
    // The companion data file has the same name with extension .kvibin, and its whole size, from
    // offset 0, is passed to the thumbnail reader.
    const std::wstring bin = neet::ChangeFileExt(fileName, L".kvibin");
    int width = 0, height = 0;
    neet::OpenKVIThumb(&image, fileName, bin, 0, neet::GetFileSize(bin), &width, &height);
    SetCImage32(this, &image);
}

void RegistOpenPicturePreiew() {
    vcl::UseLatestCommonDialogs = false;
    // Formats are keyed by extension without the dot; the picture dialog's preview of a file with
    // that extension goes through the registered class's LoadFromFile.
    vcl::TPicture::RegisterFileFormat<TKvpImage>(L"kvp", L"Kovrin Packed");
    vcl::TPicture::RegisterFileFormat<TMyPNGImage>(L"png", L"PNG Format");
    vcl::TPicture::RegisterFileFormat<TPSDImage>(L"psd", L"PSD");
}
