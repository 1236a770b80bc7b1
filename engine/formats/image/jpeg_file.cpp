/*
 * Decodes JPEG from a stdio file or from memory into a 32-bit image, and encodes a 32-bit image or
 * packed R, G, B rows into a file or into a malloc'd buffer that doubles as it fills. A CJpegError
 * replaces libjpeg's error exit and message output: it records the first reason and longjmps back
 * to the setjmp in StartRead, ReadPixels or Encode. Their callers, Decode and EncodeTo, then
 * destroy the library state if it was created and report the recorded reason as the thread's image
 * file error.
 */
#include "engine/formats/image/jpeg_file.h"

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

#include "engine/base/file.h"
#include "engine/formats/image/image_rows.h"
#include "engine/image/image.h"

// libjpeg reports errors through the error manager, whose exit jumps back to
// the frame that called the library. Those frames (StartRead, ReadPixels,
// Encode) hold nothing with a destructor; what needs one lives in their callers.

namespace neet {

namespace {

// Progressive files may hold any number of scans, each of which means another
// pass over the whole image; real encoders write about ten.
constexpr int kMaxScans = 256;

// Handed to libjpeg as cinfo->err; reason holds the first failure, and Fail leaves it unchanged
// once set, so a later error cannot overwrite the cause.
struct CJpegError {
    jpeg_error_mgr pub;  // first: libjpeg sees only this part
    jmp_buf jump;
    TImageFileError reason;
};

// Any code not listed, including every kind of bad data, counts as CORRUPT.
TImageFileError ReasonOf(int code) {
    switch (code) {
        case JERR_OUT_OF_MEMORY:
        case JERR_NO_BACKING_STORE: return IMAGE_FILE_MEMORY;
        case JERR_NO_SOI: return IMAGE_FILE_FORMAT;
        case JERR_INPUT_EMPTY:
        case JERR_INPUT_EOF: return IMAGE_FILE_TRUNCATED;
        case JERR_FILE_WRITE: return IMAGE_FILE_WRITE;
        case JERR_IMAGE_TOO_BIG: return IMAGE_FILE_TOO_LARGE;
        case JERR_CONVERSION_NOTIMPL:
        case JERR_BAD_J_COLORSPACE: return IMAGE_FILE_UNSUPPORTED;
        default: return IMAGE_FILE_CORRUPT;
    }
}

// The cast holds because pub is the first member and cinfo->err points at it. longjmp skips
// destructors, so the frames holding the jump point own none.
[[noreturn]] void Fail(j_common_ptr cinfo, TImageFileError reason) {
    auto* e = reinterpret_cast<CJpegError*>(cinfo->err);
    if (e->reason == IMAGE_FILE_OK) e->reason = reason;
    std::longjmp(e->jump, 1);
}

[[noreturn]] void ErrorExit(j_common_ptr cinfo) { Fail(cinfo, ReasonOf(cinfo->err->msg_code)); }

// Warnings about missing or damaged data would otherwise let libjpeg fill the
// rest of the image with grey and call it read.
void EmitMessage(j_common_ptr cinfo, int level) {
    // Only warnings (negative levels) are looked at and trace messages are dropped; nothing is
    // printed, and warnings not listed below let the read go on.
    if (level >= 0) return;
    switch (cinfo->err->msg_code) {
        case JWRN_JPEG_EOF: Fail(cinfo, IMAGE_FILE_TRUNCATED);
        case JWRN_HIT_MARKER:
        case JWRN_HUFF_BAD_CODE:
        case JWRN_MUST_RESYNC:
        case JWRN_NOT_SEQUENTIAL: Fail(cinfo, IMAGE_FILE_CORRUPT);
        default: break;
    }
}

// Once input_scan_number passes kMaxScans, that is at the 257th scan, the read stops as CORRUPT
// instead of making another pass over the image.
void ScanLimit(j_common_ptr cinfo) {
    if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans)
        Fail(cinfo, IMAGE_FILE_CORRUPT);
}

// jpeg_std_error fills every default first; reason starts at OK so the first Fail records its
// cause.
void InitError(CJpegError* e) {
    jpeg_std_error(&e->pub);
    e->pub.error_exit = ErrorExit;
    e->pub.emit_message = EmitMessage;
    e->reason = IMAGE_FILE_OK;
}

// --- reading ---------------------------------------------------------------------------------

struct CJpegRead {
    jpeg_decompress_struct cinfo;
    CJpegError err;
    jpeg_progress_mgr progress;
    bool created;
    FILE* fp;  // or the memory below
    const uint8_t* data;
    unsigned long length;
    bool cmyk;
    bool adobe;  // CMYK stored inverted, as Adobe writes it
};

bool StartRead(CJpegRead* r) {
    // A nonzero return means an error jumped back here; r lives in the caller, so created, set
    // before any jump, is still there for cleanup.
    if (setjmp(r->err.jump)) return false;
    jpeg_create_decompress(&r->cinfo);
    r->created = true;
    r->progress.progress_monitor = ScanLimit;
    r->cinfo.progress = &r->progress;
    if (r->fp) jpeg_stdio_src(&r->cinfo, r->fp);
    else jpeg_mem_src(&r->cinfo, r->data, r->length);
    // TRUE requires an image, so a stream holding only tables ends in an error.
    jpeg_read_header(&r->cinfo, TRUE);
    const J_COLOR_SPACE space = r->cinfo.jpeg_color_space;
    r->cmyk = space == JCS_CMYK || space == JCS_YCCK;
    r->adobe = r->cinfo.saw_Adobe_marker != 0;
    // Grey, YCbCr and RGB come out as the image's own bytes B, G, R, A = 255.
    r->cinfo.out_color_space = r->cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    return true;
}

bool ReadPixels(CJpegRead* r, CImage32* image, uint8_t* cmykRow) {
    if (setjmp(r->err.jump)) return false;
    jpeg_start_decompress(&r->cinfo);
    const int w = static_cast<int>(r->cinfo.output_width);
    while (r->cinfo.output_scanline < r->cinfo.output_height) {
        const int y = static_cast<int>(r->cinfo.output_scanline);
        auto* dst = reinterpret_cast<uint8_t*>(image->PixelAddress(0, y));
        JSAMPROW row = r->cmyk ? cmykRow : dst;
        jpeg_read_scanlines(&r->cinfo, &row, 1);
        if (!r->cmyk) continue;
        const uint8_t* s = cmykRow;
        auto* p = reinterpret_cast<TBpp32*>(dst);
        for (int x = 0; x < w; ++x, s += 4) {
            // Plain CMYK is inverted to match Adobe's stored form, so 255 means no ink. Each
            // channel is multiplied by k and rounded: an Adobe pixel 128, 255, 255, 200 gives red
            // (128 × 200 + 127) / 255 = 100.
            const int c = r->adobe ? s[0] : 255 - s[0], m = r->adobe ? s[1] : 255 - s[1];
            const int yy = r->adobe ? s[2] : 255 - s[2], k = r->adobe ? s[3] : 255 - s[3];
            p[x] = Bpp32(255, static_cast<uint8_t>((c * k + 127) / 255), static_cast<uint8_t>((m * k + 127) / 255),
                         static_cast<uint8_t>((yy * k + 127) / 255));
        }
    }
    // The pixels are all there; what follows them up to the end marker is not needed.
    return true;
}

bool Decode(CImage32* image, FILE* fp, const uint8_t* data, unsigned long length, bool warn) {
    SetImageFileError(IMAGE_FILE_OK);
    if (!image) {
        SetImageFileError(IMAGE_FILE_UNSUPPORTED);
        return false;
    }
    CJpegRead r{};
    InitError(&r.err);
    r.cinfo.err = &r.err.pub;
    r.fp = fp;
    r.data = data;
    r.length = length;
    // A reason already set, such as MEMORY from the resize or TOO_LARGE from the size check, is
    // kept; otherwise the jump's reason, or CORRUPT, is reported.
    auto finish = [&](bool ok) {
        if (r.created) jpeg_destroy_decompress(&r.cinfo);
        if (!ok && ImageFileError() == IMAGE_FILE_OK)
            SetImageFileError(r.err.reason != IMAGE_FILE_OK ? r.err.reason : IMAGE_FILE_CORRUPT);
        return ok;
    };
    if (!StartRead(&r)) return finish(false);
    const int w = static_cast<int>(r.cinfo.image_width), h = static_cast<int>(r.cinfo.image_height);
    // The unsigned header sizes are widened, not cast, so a side past INT_MAX is refused before
    // the int copies above are used.
    if (!CheckImageFileSize(r.cinfo.image_width, r.cinfo.image_height, 4)) return finish(false);
    // libjpeg's own memory (a progressive file's coefficients, held whole) gets
    // what the budget leaves beside the pixels; 0 would mean no limit.
    const uint64_t pixels = static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 4;
    // A budget of 100,000,000 bytes and a 5000 × 4000 image leave 100,000,000 − 80,000,000 =
    // 20,000,000 bytes to libjpeg; a remainder of 0 is raised to 1.
    const uint64_t rest = GetImageFileLimits().maxBytes - pixels;
    r.cinfo.mem->max_memory_to_use = static_cast<long>(std::clamp<uint64_t>(rest, 1, LONG_MAX));
    // Resized only after the check, so no memory is spent on a size the file made up.
    if (!image->Resize(w, h)) {
        if (warn) ShowImageMemoryWarning(w, h);
        SetImageFileError(IMAGE_FILE_MEMORY);
        return finish(false);
    }
    // Held in this frame, outside the jump, so an error in ReadPixels cannot leak it; empty when
    // no conversion is needed.
    std::vector<uint8_t> cmykRow(r.cmyk ? static_cast<size_t>(w) * 4 : 0);
    return finish(ReadPixels(&r, image, cmykRow.data()));
}

// --- writing ---------------------------------------------------------------------------------

// Grows a buffer of the C heap as libjpeg fills it.
struct CJpegMemoryDest {
    jpeg_destination_mgr pub;  // first: libjpeg sees only this part
    uint8_t* data;
    size_t capacity;
};

void InitMemoryDest(j_compress_ptr cinfo) {
    auto* d = reinterpret_cast<CJpegMemoryDest*>(cinfo->dest);
    // Called from jpeg_start_compress; a failed malloc takes the error path back to Encode, and
    // EncodeTo frees whatever data holds.
    d->capacity = 64 * 1024;
    d->data = static_cast<uint8_t*>(std::malloc(d->capacity));
    if (!d->data) ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
    d->pub.next_output_byte = d->data;
    d->pub.free_in_buffer = d->capacity;
}

// Called only when the whole buffer is full, so a full 65,536-byte block grows to 131,072 and
// writing resumes at offset 65,536 with 65,536 bytes free.
boolean GrowMemoryDest(j_compress_ptr cinfo) {
    auto* d = reinterpret_cast<CJpegMemoryDest*>(cinfo->dest);
    auto* grown = static_cast<uint8_t*>(std::realloc(d->data, d->capacity * 2));
    if (!grown) ERREXIT(cinfo, JERR_OUT_OF_MEMORY);  // the old block stays ours to free
    d->data = grown;
    d->pub.next_output_byte = grown + d->capacity;
    d->pub.free_in_buffer = d->capacity;
    d->capacity *= 2;
    return TRUE;
}

// EncodeTo takes the length from capacity minus free_in_buffer.
void TermMemoryDest(j_compress_ptr) {}

struct CJpegWrite {
    jpeg_compress_struct cinfo;
    CJpegError err;
    bool created;
    FILE* fp;  // or memory
    CJpegMemoryDest memory;
    int width, height, quality;
    // Either the 32-bit image (its bytes B, G, R, A) or rows of R, G, B.
    const CImage32* image;
    const uint8_t* rgb;
};

bool Encode(CJpegWrite* wr) {
    if (setjmp(wr->err.jump)) return false;
    jpeg_create_compress(&wr->cinfo);
    wr->created = true;
    if (wr->fp) {
        jpeg_stdio_dest(&wr->cinfo, wr->fp);
    } else {
        wr->memory.pub.init_destination = InitMemoryDest;
        wr->memory.pub.empty_output_buffer = GrowMemoryDest;
        wr->memory.pub.term_destination = TermMemoryDest;
        wr->cinfo.dest = &wr->memory.pub;
    }
    wr->cinfo.image_width = static_cast<JDIMENSION>(wr->width);
    wr->cinfo.image_height = static_cast<JDIMENSION>(wr->height);
    // Alpha is dropped, not composited.
    wr->cinfo.input_components = wr->image ? 4 : 3;
    wr->cinfo.in_color_space = wr->image ? JCS_EXT_BGRX : JCS_RGB;
    // jpeg_set_defaults reads in_color_space to choose the JPEG colour space, so it must follow
    // it.
    jpeg_set_defaults(&wr->cinfo);
    // Quality 0 becomes 1 and 150 becomes 100; TRUE keeps the quantisation tables baseline.
    jpeg_set_quality(&wr->cinfo, std::clamp(wr->quality, 1, 100), TRUE);
    wr->cinfo.dct_method = JDCT_ISLOW;
    jpeg_start_compress(&wr->cinfo, TRUE);
    while (wr->cinfo.next_scanline < wr->cinfo.image_height) {
        const int y = static_cast<int>(wr->cinfo.next_scanline);
        // RGB rows are packed: with width 100, row 2 begins at byte 2 × 100 × 3 = 600.
        auto row = const_cast<JSAMPROW>(wr->image ? reinterpret_cast<const uint8_t*>(wr->image->PixelAddress(0, y))
                                                  : wr->rgb + static_cast<size_t>(y) * wr->width * 3);
        jpeg_write_scanlines(&wr->cinfo, &row, 1);
    }
    jpeg_finish_compress(&wr->cinfo);
    return true;
}

// Encodes into fp, or into a new buffer when fp is null.
bool EncodeTo(FILE* fp, const CImage32* image, const uint8_t* rgb, int width, int height, int quality,
              uint8_t** buffer, size_t* length) {
    CJpegWrite wr{};
    InitError(&wr.err);
    wr.cinfo.err = &wr.err.pub;
    wr.fp = fp;
    wr.width = width;
    wr.height = height;
    wr.quality = quality;
    wr.image = image;
    wr.rgb = rgb;
    const bool ok = Encode(&wr);
    if (wr.created) jpeg_destroy_compress(&wr.cinfo);
    if (!ok) {
        std::free(wr.memory.data);
        SetImageFileError(wr.err.reason != IMAGE_FILE_OK ? wr.err.reason : IMAGE_FILE_CORRUPT);
        return false;
    }
    // 131,072 bytes of capacity with 20,000 still free give 111,072 written.
    if (!fp) {
        *buffer = wr.memory.data;
        *length = wr.memory.capacity - wr.memory.pub.free_in_buffer;
    }
    return true;
}

bool EncodeToBuffer(const CImage32* image, const uint8_t* rgb, int width, int height, int quality, uint8_t** buffer,
                    int* length) {
    uint8_t* bytes = nullptr;
    size_t size = 0;
    if (!EncodeTo(nullptr, image, rgb, width, height, quality, &bytes, &size)) return false;
    // The length goes out as an int, so a larger result is freed and reported as MEMORY.
    if (size > static_cast<size_t>(INT_MAX)) {
        std::free(bytes);
        SetImageFileError(IMAGE_FILE_MEMORY);
        return false;
    }
    *buffer = bytes;
    *length = static_cast<int>(size);
    return true;
}

}  // namespace

// Only file loads show the memory box (warn true); the file is closed whatever Decode returns.
bool LoadJpeg(CImage32* image, const std::wstring& path) {
    FILE* fp = NFOpen(path, L"rb");
    if (!fp) {
        SetImageFileError(IMAGE_FILE_OPEN);
        return false;
    }
    const bool ok = Decode(image, fp, nullptr, 0, true);
    std::fclose(fp);
    return ok;
}

bool LoadJpegStream(CImage32* image, const uint8_t* data, int length) {
    if (!data || length <= 0) {
        SetImageFileError(IMAGE_FILE_TRUNCATED);
        return false;
    }
    return Decode(image, nullptr, data, static_cast<unsigned long>(length), false);
}

bool SaveJpeg(const CImage32* image, const std::wstring& path, int quality) {
    CFileReplace file;
    // BeginImageFile refuses a null image before image->Width() is reached, and CommitImageFile,
    // which replaces the target, runs only after a complete encode.
    return BeginImageFile(file, image, path) &&
           EncodeTo(file.Handle(), image, nullptr, image->Width(), image->Height(), quality, nullptr, nullptr) &&
           CommitImageFile(file);
}

bool SaveJpegStream(const CImage32* image, int quality, uint8_t** buffer, int* length) {
    SetImageFileError(IMAGE_FILE_OK);
    if (!image || !buffer || !length) {
        SetImageFileError(IMAGE_FILE_UNSUPPORTED);
        return false;
    }
    return EncodeToBuffer(image, nullptr, image->Width(), image->Height(), quality, buffer, length);
}

bool SaveJpegStream(const uint8_t* pixels, int width, int height, int quality, uint8_t** buffer, int* length) {
    SetImageFileError(IMAGE_FILE_OK);
    if (!pixels || !buffer || !length) {
        SetImageFileError(IMAGE_FILE_UNSUPPORTED);
        return false;
    }
    // Checked at 3 bytes a pixel before encoding, which also refuses a side below 1.
    if (!CheckImageFileSize(width, height, 3)) return false;
    return EncodeToBuffer(nullptr, pixels, width, height, quality, buffer, length);
}

}  // namespace neet

bool SaveJpegCallback(const neet::CImage32* image, uint8_t** buffer, int* length) {
    return neet::SaveJpegStream(image, 90, buffer, length);
}

bool OpenJpegCallback(neet::CImage32* image, const uint8_t* data, int length) {
    return neet::LoadJpegStream(image, data, length);
}
