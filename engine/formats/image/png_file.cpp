#include "engine/formats/image/png_file.h"

#include <png.h>
#include <strings.h>

#include <cstring>

#include "engine/base/file.h"
#include "engine/base/utility.h"
#include "engine/formats/image/image_rows.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/image_view.h"

using namespace neet;

// libpng reports errors by a long jump back to the frame that called it. The
// frames that set the jump point (ReadInfo, ReadRows, WritePng) hold nothing
// with a destructor; what needs one lives in their callers.

namespace {

constexpr int kPngDpi = 600;
// Ancillary chunks are skipped, and no chunk libpng still keeps may make it
// allocate more than this.
constexpr png_alloc_size_t kChunkMallocMax = 8u << 20;

TImageFileError ReasonOf(const char* message) {
    if (message && (strcasestr(message, "out of memory") || strcasestr(message, "insufficient memory")))
        return IMAGE_FILE_MEMORY;
    return IMAGE_FILE_CORRUPT;
}

[[noreturn]] void DecoderError(png_structp png, png_const_charp message) {
    auto* d = static_cast<CPngDecoder*>(png_get_error_ptr(png));
    if (d->error == IMAGE_FILE_OK) d->error = ReasonOf(message);
    png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

// A 32-bit pixel's bytes B, G, R, A as PNG's R, G, B, A, and back.
constexpr uint32_t SwapRedBlue(uint32_t v) { return (v & 0xFF00FF00u) | (v >> 16 & 0xFFu) | (v & 0xFFu) << 16; }
void SwapRedBlue(const uint32_t* src, uint32_t* dst, int n) {
    for (int i = 0; i < n; ++i) dst[i] = SwapRedBlue(src[i]);
}

// The signature and the IHDR size fields, from the first 24 bytes, before
// libpng sees anything.
bool CheckStart(const uint8_t* b, size_t n) {
    if (n < 8 || png_sig_cmp(b, 0, 8) != 0) {
        SetImageFileError(IMAGE_FILE_FORMAT);
        return false;
    }
    if (n < 24) {
        SetImageFileError(IMAGE_FILE_TRUNCATED);
        return false;
    }
    if (std::memcmp(b + 12, "IHDR", 4) != 0) {
        SetImageFileError(IMAGE_FILE_CORRUPT);
        return false;
    }
    const uint32_t w = png_get_uint_32(b + 16);
    const uint32_t h = png_get_uint_32(b + 20);
    if (w > PNG_UINT_31_MAX || h > PNG_UINT_31_MAX) {
        SetImageFileError(IMAGE_FILE_CORRUPT);
        return false;
    }
    // Sides only; the budget depends on the destination.
    return CheckImageFileSize(w, h, 0);
}

}  // namespace

// --- the decoder -----------------------------------------------------------------------------

CPngDecoder::~CPngDecoder() {
    // Nothing after the image is used, so the rest of the file is not read.
    if (png) png_destroy_read_struct(&png, &info, nullptr);
    if (fp) std::fclose(fp);
}

void CPngDecoder::PngReadFunc(png_struct_def* png, unsigned char* data, size_t length) {
    auto* d = static_cast<CPngDecoder*>(png_get_io_ptr(png));
    bool ok;
    if (d->fp) {
        ok = std::fread(data, 1, length, d->fp) == length;
    } else {
        ok = d->memOffset >= 0 && length <= static_cast<size_t>(d->memLength - d->memOffset);
        if (ok) {
            std::memcpy(data, d->memData + d->memOffset, length);
            d->memOffset += static_cast<int>(length);
        }
    }
    if (!ok) {
        if (d->error == IMAGE_FILE_OK) d->error = IMAGE_FILE_TRUNCATED;
        png_error(png, "read past the end of the data");
    }
}

bool CPngDecoder::OpenFile(const std::wstring& path) {
    SetImageFileError(IMAGE_FILE_OK);
    if (png) return false;
    FILE* f = NFOpen(path, L"rb");
    if (!f) {
        SetImageFileError(IMAGE_FILE_OPEN);
        return false;
    }
    uint8_t start[24];
    const size_t n = std::fread(start, 1, sizeof(start), f);
    if (!CheckStart(start, n) || std::fseek(f, 0, SEEK_SET) != 0) {
        if (ImageFileError() == IMAGE_FILE_OK) SetImageFileError(IMAGE_FILE_OPEN);
        std::fclose(f);
        return false;
    }
    fp = f;
    return Open();
}

bool CPngDecoder::OpenBuffer(const void* data, int length) {
    SetImageFileError(IMAGE_FILE_OK);
    if (png) return false;
    if (!data || length < 0) {
        SetImageFileError(IMAGE_FILE_FORMAT);
        return false;
    }
    if (!CheckStart(static_cast<const uint8_t*>(data), static_cast<size_t>(length))) return false;
    memData = static_cast<const uint8_t*>(data);
    memLength = length;
    memOffset = 0;
    return Open();
}

bool CPngDecoder::Open() {
    error = IMAGE_FILE_OK;
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, DecoderError, IgnoreWarning);
    if (png) info = png_create_info_struct(png);
    if (!png || !info) {
        if (png) png_destroy_read_struct(&png, nullptr, nullptr);
        SetImageFileError(IMAGE_FILE_MEMORY);
        return false;
    }
    if (!ReadInfo()) {
        // Nothing may decode from a library state an error left half-way.
        png_destroy_read_struct(&png, &info, nullptr);
        SetImageFileError(error != IMAGE_FILE_OK ? error : IMAGE_FILE_CORRUPT);
        return false;
    }
    return true;
}

bool CPngDecoder::ReadInfo() {
    static constexpr png_byte kTrns[] = "tRNS";
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, this, PngReadFunc);
    png_set_user_limits(png, kMaxCanvasSide, kMaxCanvasSide);
    png_set_chunk_malloc_max(png, kChunkMallocMax);
    // Every ancillary chunk is skipped unread: none of them is applied.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kTrns, 1);
    png_read_info(png, info);

    int bitDepth = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    resolution = kPngDpi;
    png_set_strip_16(png);
    png_set_packing(png);
    switch (colorType) {
        case PNG_COLOR_TYPE_PALETTE:
            bpp = 8;
            break;
        case PNG_COLOR_TYPE_GRAY:
            png_set_expand_gray_1_2_4_to_8(png);
            bpp = 8;
            break;
        case PNG_COLOR_TYPE_RGB:
            bpp = 24;
            break;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            png_set_gray_to_rgb(png);
            bpp = 32;
            break;
        default:  // RGBA
            bpp = 32;
            break;
    }
    return true;
}

// --- decoding --------------------------------------------------------------------------------

namespace {

// Delivered rows to destination pixels, at x0, x0 + step, ... of the row.
// Colour rows arrive as 4-byte pixels R, G, B, A, which become the image's
// B, G, R, A (in place when s is the row itself); 8-bit rows of palette
// indices or grey levels go through a table.
struct CPngToArgb {
    const TBpp32* table;  // null: 4-byte pixels
    void operator()(const uint8_t* s, TBpp32* d, int x0, int step, int w) const {
        if (table) {
            for (int x = x0; x < w; x += step) d[x] = table[s[x]];
        } else if (step == 1) {
            SwapRedBlue(reinterpret_cast<const uint32_t*>(s), reinterpret_cast<uint32_t*>(d), w);
        } else {
            const auto* p = reinterpret_cast<const uint32_t*>(s);
            for (int x = x0; x < w; x += step) d[x].value = SwapRedBlue(p[x]);
        }
    }
    bool Direct() const { return table == nullptr; }
};

struct CPngToDensity {
    const TBpp8* table;
    void operator()(const uint8_t* s, TBpp8* d, int x0, int step, int w) const {
        for (int x = x0; x < w; x += step) d[x] = table[s[x]];
    }
    bool Direct() const { return false; }
};

// Sets up libpng's last transforms; *rowBytes receives the size of one
// delivered row. With rgba, colour and grey rows arrive as 4-byte pixels
// R, G, B, A (an opaque filler where the file has no alpha).
bool PrepareRows(CPngDecoder* d, bool rgba, int* passes, size_t* rowBytes) {
    if (setjmp(png_jmpbuf(d->png))) return false;
    if (rgba) {
        if (d->colorType == PNG_COLOR_TYPE_GRAY) png_set_gray_to_rgb(d->png);
        if (!(d->colorType & PNG_COLOR_MASK_ALPHA)) png_set_filler(d->png, 0xFF, PNG_FILLER_AFTER);
    }
    *passes = png_set_interlace_handling(d->png);
    png_read_update_info(d->png, d->info);
    *rowBytes = png_get_rowbytes(d->png, d->info);
    return true;
}

// Reads every row of every pass into the destination. A row of the
// destination's own layout is read in place; an interlaced pass leaves the
// pixels of the other passes in the row it hands back.
template <class Img, class Conv>
bool ReadRows(CPngDecoder* d, CImageRows<Img>* rows, uint8_t* line, int passes, const Conv* conv,
              TCallbackFunc callback) {
    if (setjmp(png_jmpbuf(d->png))) return false;
    const int w = static_cast<int>(d->width);
    const int h = static_cast<int>(d->height);
    const bool interlaced = passes > 1;
    const bool inPlace = !interlaced && conv->Direct();
    for (int pass = 0; pass < passes; ++pass) {
        const int x0 = interlaced ? PNG_PASS_START_COL(pass) : 0;
        const int step = interlaced ? 1 << PNG_PASS_COL_SHIFT(pass) : 1;
        for (int y = 0; y < h; ++y) {
            if (inPlace) {
                auto* row = rows->Row(y);
                png_read_row(d->png, reinterpret_cast<png_bytep>(row), nullptr);
                (*conv)(reinterpret_cast<const uint8_t*>(row), row, 0, 1, w);
            } else {
                png_read_row(d->png, line, nullptr);
                if (interlaced && !PNG_ROW_IN_INTERLACE_PASS(y, pass)) continue;
                (*conv)(line, rows->Row(y), x0, step, w);
            }
            if (!rows->Store(y)) {
                d->error = IMAGE_FILE_MEMORY;
                return false;
            }
            CallbackPercent(callback, pass * h + y, passes * h);
        }
    }
    return true;
}

template <class Img, class Conv>
bool Decode(CPngDecoder* d, Img* image, double bytesPerPixel, const Conv& conv, TCallbackFunc callback) {
    d->decoded = true;
    if (!CheckImageFileSize(d->width, d->height, bytesPerPixel)) return false;
    if (!image->Resize(static_cast<int>(d->width), static_cast<int>(d->height))) {
        SetImageFileError(IMAGE_FILE_MEMORY);
        return false;
    }
    int passes = 1;
    size_t rowBytes = 0;
    if (!PrepareRows(d, conv.Direct(), &passes, &rowBytes)) {
        SetImageFileError(d->error != IMAGE_FILE_OK ? d->error : IMAGE_FILE_CORRUPT);
        return false;
    }
    // Every transform delivers whole bytes per pixel; anything else would be a
    // row of another size than the destination's.
    const size_t pixelBytes = conv.Direct() ? 4 : 1;
    if (rowBytes != static_cast<size_t>(d->width) * pixelBytes) {
        SetImageFileError(IMAGE_FILE_UNSUPPORTED);
        return false;
    }
    std::vector<uint8_t> line(rowBytes);
    CImageRows<Img> rows(image);
    if (!ReadRows(d, &rows, line.data(), passes, &conv, callback)) {
        SetImageFileError(d->error != IMAGE_FILE_OK ? d->error : IMAGE_FILE_CORRUPT);
        return false;
    }
    return true;
}

bool Decodable(CPngDecoder* decoder, const void* image) {
    SetImageFileError(IMAGE_FILE_OK);
    if (!decoder || !decoder->png || !decoder->info || !image || decoder->decoded) {
        SetImageFileError(IMAGE_FILE_UNSUPPORTED);
        return false;
    }
    return true;
}

// The palette, with black past its end.
void PaletteColors(CPngDecoder* d, png_color out[256]) {
    std::memset(out, 0, 256 * sizeof(png_color));
    png_colorp palette = nullptr;
    int count = 0;
    if (d->colorType == PNG_COLOR_TYPE_PALETTE && png_get_PLTE(d->png, d->info, &palette, &count) != 0) {
        if (count > 256) count = 256;
        std::memcpy(out, palette, static_cast<size_t>(count) * sizeof(png_color));
    }
}

}  // namespace

template <class Img>
bool DecodePng32(CPngDecoder* decoder, Img* image, TCallbackFunc callback) {
    if (!Decodable(decoder, image)) return false;
    // Palette entries are looked up (libpng's expansion would apply tRNS);
    // every other kind arrives as 32-bit pixels.
    TBpp32 table[256];
    const bool palette = decoder->colorType == PNG_COLOR_TYPE_PALETTE;
    if (palette) {
        png_color pal[256];
        PaletteColors(decoder, pal);
        for (int i = 0; i < 256; ++i) table[i] = Bpp32(255, pal[i].red, pal[i].green, pal[i].blue);
    }
    return Decode(decoder, image, 4, CPngToArgb{palette ? table : nullptr}, callback);
}

template <class Img>
bool DecodePng8(CPngDecoder* decoder, Img* image, TCallbackFunc callback) {
    if (!Decodable(decoder, image)) return false;
    if (decoder->bpp != 8) {
        SetImageFileError(IMAGE_FILE_UNSUPPORTED);
        return false;
    }
    png_color pal[256];
    PaletteColors(decoder, pal);
    const bool palette = decoder->colorType == PNG_COLOR_TYPE_PALETTE;
    TBpp8 table[256];
    for (int i = 0; i < 256; ++i) {
        const int grey = palette ? (pal[i].red + pal[i].green + pal[i].blue) / 3 : i;
        table[i] = Bpp8(static_cast<uint8_t>(255 - grey));
    }
    return Decode(decoder, image, 1, CPngToDensity{table}, callback);
}

template bool DecodePng32(CPngDecoder*, CImage32*, TCallbackFunc);
template bool DecodePng32(CPngDecoder*, CImageViewWin32*, TCallbackFunc);
template bool DecodePng32(CPngDecoder*, Tile32*, TCallbackFunc);
template bool DecodePng8(CPngDecoder*, CImage8*, TCallbackFunc);
template bool DecodePng8(CPngDecoder*, Tile8*, TCallbackFunc);

// --- writing ---------------------------------------------------------------------------------

namespace {

struct CPngWriteJob {
    FILE* fp;
    TImageFileError error;
    int width, height, colorType;
    png_color_8 sigBits;
    const CPngColorProfile* profile;  // null: none, or one libpng must not see
    bool profileRefused;
    uint8_t* line;
    // Makes the bytes of row y for libpng in line: 4-byte pixels R, G, B, A
    // for the colour writers (the 24-bit one has libpng drop the fourth byte),
    // grey levels for the others.
    void (*row)(void* source, int y, uint8_t* line, int w);
    void* source;
    TCallbackFunc callback;
};

[[noreturn]] void WriterError(png_structp png, png_const_charp message) {
    auto* job = static_cast<CPngWriteJob*>(png_get_error_ptr(png));
    if (job->error == IMAGE_FILE_OK) job->error = ReasonOf(message);
    png_longjmp(png, 1);
}

void WriteData(png_structp png, png_bytep data, size_t length) {
    auto* job = static_cast<CPngWriteJob*>(png_get_io_ptr(png));
    if (std::fwrite(data, 1, length, job->fp) != length) {
        job->error = IMAGE_FILE_WRITE;
        png_error(png, "write failed");
    }
}

void FlushData(png_structp png) { std::fflush(static_cast<CPngWriteJob*>(png_get_io_ptr(png))->fp); }

// A name libpng writes as an iCCP keyword: 1 to 79 Latin-1 printable
// characters, no leading, trailing or double space. libpng would otherwise
// stop the whole write at the chunk.
bool IsPngKeyword(const std::string& name) {
    if (name.empty() || name.size() > 79 || name.front() == ' ' || name.back() == ' ') return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (!((c >= 32 && c <= 126) || c >= 161)) return false;
        if (c == ' ' && name[i + 1] == ' ') return false;
    }
    return true;
}

bool WritePng(png_structp png, png_infop info, CPngWriteJob* job) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, job, WriteData, FlushData);
    png_set_IHDR(png, info, static_cast<png_uint_32>(job->width), static_cast<png_uint_32>(job->height), 8,
                 job->colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_sBIT(png, info, &job->sigBits);
    if (job->profile) {
        // A profile libpng refuses is reported as a warning and left out.
        png_set_benign_errors(png, 1);
        png_set_iCCP(png, info, job->profile->name.c_str(), PNG_COMPRESSION_TYPE_BASE, job->profile->data.data(),
                     static_cast<png_uint_32>(job->profile->data.size()));
        job->profileRefused = png_get_valid(png, info, PNG_INFO_iCCP) == 0;
    }
    png_write_info(png, info);
    png_set_packing(png);
    if (job->colorType == PNG_COLOR_TYPE_RGB) png_set_filler(png, 0, PNG_FILLER_AFTER);  // alpha dropped
    for (int y = 0; y < job->height; ++y) {
        job->row(job->source, y, job->line, job->width);
        png_write_row(png, job->line);
        CallbackPercent(job->callback, y, job->height);
    }
    png_write_end(png, info);
    return true;
}

template <class Img, int kKind>
void RowBytes(void* source, int y, uint8_t* out, int w) {
    const auto* row = static_cast<CImageRows<Img>*>(source)->Row(y);
    if constexpr (kKind == 32 || kKind == 24) {
        SwapRedBlue(reinterpret_cast<const uint32_t*>(row), reinterpret_cast<uint32_t*>(out), w);
    } else if constexpr (kKind == 8) {
        for (int x = 0; x < w; ++x) out[x] = static_cast<uint8_t>(255 - row[x].value);
    } else {
        const auto* bytes = reinterpret_cast<const uint8_t*>(row);
        for (int x = 0; x < w; ++x) out[x] = (bytes[x >> 3] >> (x & 7)) & 1 ? 0 : 255;
    }
}

template <int kKind, class Img>
bool SavePngAny(const std::wstring& path, Img* image, const CPngColorProfile* profile, TCallbackFunc callback) {
    CFileReplace file;
    if (!BeginImageFile(file, image, path)) return false;
    constexpr int kChannels = kKind == 32 ? 4 : kKind == 24 ? 3 : 1;
    CImageRows<Img> rows(image);
    std::vector<uint8_t> line(static_cast<size_t>(image->Width()) * (kChannels == 1 ? 1 : 4));

    CPngWriteJob job{};
    job.fp = file.Handle();
    job.width = image->Width();
    job.height = image->Height();
    job.colorType = kKind == 32 ? PNG_COLOR_TYPE_RGBA : kKind == 24 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY;
    if (kChannels == 1) {
        job.sigBits.gray = 8;
    } else {
        job.sigBits.red = job.sigBits.green = job.sigBits.blue = 8;
        if (kChannels == 4) job.sigBits.alpha = 8;
    }
    if (profile && !profile->data.empty()) {
        if (IsPngKeyword(profile->name) && profile->data.size() <= PNG_UINT_31_MAX) job.profile = profile;
        else job.profileRefused = true;
    }
    job.line = line.data();
    job.row = RowBytes<Img, kKind>;
    job.source = &rows;
    job.callback = callback;

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &job, WriterError, IgnoreWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const bool created = info != nullptr;
    const bool written = created && WritePng(png, info, &job);
    if (png) png_destroy_write_struct(&png, created ? &info : nullptr);
    if (!written) {
        SetImageFileError(!created ? IMAGE_FILE_MEMORY : job.error != IMAGE_FILE_OK ? job.error : IMAGE_FILE_CORRUPT);
        return false;
    }
    if (!CommitImageFile(file)) return false;
    if (job.profileRefused) SetImageFileError(IMAGE_FILE_UNSUPPORTED);
    return true;
}

}  // namespace

template <class Img>
bool SavePng32(const std::wstring& path, Img* image, const CPngColorProfile* profile, TCallbackFunc callback) {
    return SavePngAny<32>(path, image, profile, callback);
}

template <class Img>
bool SavePng24(const std::wstring& path, Img* image, const CPngColorProfile* profile, TCallbackFunc callback) {
    return SavePngAny<24>(path, image, profile, callback);
}

bool SavePng8(const std::wstring& path, Tile8* image, TCallbackFunc callback) {
    return SavePngAny<8>(path, image, nullptr, callback);
}

bool SavePng1(const std::wstring& path, Tile1* image, TCallbackFunc callback) {
    return SavePngAny<1>(path, image, nullptr, callback);
}

template bool SavePng32(const std::wstring&, CImage32*, const CPngColorProfile*, TCallbackFunc);
template bool SavePng32(const std::wstring&, Tile32*, const CPngColorProfile*, TCallbackFunc);
template bool SavePng24(const std::wstring&, CImage32*, const CPngColorProfile*, TCallbackFunc);
template bool SavePng24(const std::wstring&, Tile32*, const CPngColorProfile*, TCallbackFunc);
