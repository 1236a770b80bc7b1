/*
 * Reads and writes uncompressed little-endian TIFF files whose first directory sits at offset 8,
 * limited to 24-bit RGB, 8-bit grey and 1-bit images. ReadTiff checks the header, lets
 * ReadDirectory collect the tags into a CTiffDirectory, decides the kind with KindOf and the dpi
 * with ReadResolution, then reads strip by strip into a 32-, 8- or 1-bit image through CImageRows.
 * ImageFileError carries the reason for any failure. SaveTiff writes a fixed eleven-entry
 * directory, its out-of-line values and one strip holding every row through CFileReplace. The
 * public OpenTiff and SaveTiff functions only pick the image types and the source.
 */
#include "engine/formats/image/tiff_file.h"

#include <algorithm>
#include <climits>
#include <type_traits>
#include <vector>

#include "engine/base/file.h"
#include "engine/base/numeric.h"
#include "engine/formats/image/image_rows.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"

namespace neet {

namespace {

// Tag numbers the reader recognises; ReadDirectory skips every other tag.
enum : uint16_t {
    kTagWidth = 256,
    kTagHeight = 257,
    kTagBitsPerSample = 258,
    kTagCompression = 259,
    kTagPhotometric = 262,
    kTagStripOffsets = 273,
    kTagSamplesPerPixel = 277,
    kTagRowsPerStrip = 278,
    kTagStripByteCounts = 279,
    kTagXResolution = 282,
    kTagYResolution = 283,
    kTagPlanarConfig = 284,
    kTagResolutionUnit = 296,
    kTagExtraSamples = 338,
};
// Field types: SHORT and LONG values are decoded, and RATIONAL only for the resolutions.
enum : uint16_t { kTypeShort = 3, kTypeLong = 4, kTypeRational = 5 };
// Photometric values; the reader takes grey in either polarity, and the writer uses WhiteIsZero
// for grey.
enum : uint32_t { kWhiteIsZero = 0, kBlackIsZero = 1, kRgb = 2 };
// Both the reader and the writer put the one directory right after the 8-byte header.
constexpr uint32_t kDirectoryOffset = 8;
// ResolutionUnit value for centimetres; ReadResolution treats every other unit as inches.
constexpr uint32_t kUnitCentimetre = 3;

uint16_t Get16(const uint8_t* p) { return Char2WORD(p[0], p[1]); }
uint32_t Get32(const uint8_t* p) { return Char2DWORD(p[0], p[1], p[2], p[3]); }

// One 12-byte directory entry: tag, type, count, then a value field that holds the value itself
// when it fits in four bytes and its file offset otherwise.
struct CTiffEntry {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    uint32_t value = 0;
    // A single SHORT stands in the first two bytes of the value field.
    uint32_t Scalar() const { return type == kTypeShort ? value & 0xFFFF : value; }
};

// What the directory says, as far as the reader uses it.
struct CTiffDirectory {
    // The defaults stand for absent tags: uncompressed, WhiteIsZero, contiguous planes, inches,
    // and one strip of every row since UINT32_MAX is later capped at the height.
    uint32_t width = 0, height = 0;
    uint32_t compression = 1, photometric = kWhiteIsZero, samples = 0, bits = 0;
    uint32_t planar = 1, unit = 2, rowsPerStrip = UINT32_MAX;
    bool extraSamples = false;
    bool ranOut = false;  // the entries ran into the end of the file
    // These are kept whole because their values may lie elsewhere in the file; a tag of 0 marks an
    // entry the directory did not contain.
    CTiffEntry bitsArray, offsets, counts;
    std::vector<uint32_t> resolutions;  // offsets of X/YResolution rationals, in file order
};

// Reads from the current position, so it must run right after the 8-byte header; it never seeks.
// It always returns true: a short read only sets ranOut and keeps what was parsed, and an entry
// with tag 0 ends the list. A repeated tag overwrites the earlier one, except the resolutions,
// which all collect.
bool ReadDirectory(CFileSeek& f, CTiffDirectory* d) {
    uint8_t b[12];
    if (!f.Read(b, 2)) {
        d->ranOut = true;
        return true;
    }
    const int count = Get16(b);
    for (int i = 0; i < count; ++i) {
        if (!f.Read(b, 12)) {
            d->ranOut = true;
            break;
        }
        CTiffEntry e;
        e.tag = Get16(b);
        e.type = Get16(b + 2);
        e.count = Get32(b + 4);
        e.value = Get32(b + 8);
        if (e.tag == 0) break;
        switch (e.tag) {
            case kTagWidth: d->width = e.Scalar(); break;
            case kTagHeight: d->height = e.Scalar(); break;
            case kTagCompression: d->compression = e.Scalar(); break;
            case kTagPhotometric: d->photometric = e.Scalar(); break;
            case kTagSamplesPerPixel: d->samples = e.Scalar(); break;
            case kTagRowsPerStrip: d->rowsPerStrip = e.Scalar(); break;
            case kTagPlanarConfig: d->planar = e.Scalar(); break;
            case kTagResolutionUnit: d->unit = e.Scalar(); break;
            case kTagExtraSamples: d->extraSamples = true; break;
            case kTagStripOffsets: d->offsets = e; break;
            case kTagStripByteCounts: d->counts = e; break;
            case kTagXResolution:
            case kTagYResolution: d->resolutions.push_back(e.value); break;
            case kTagBitsPerSample:
                // Only a three-valued BitsPerSample is kept for KindOf to read from its offset;
                // any other count is taken as one scalar.
                if (e.count == 3) d->bitsArray = e;
                else d->bits = e.Scalar();
                break;
            default: break;
        }
    }
    return true;
}

// Reads n values of the entry's type (SHORT or LONG) from its offset, or the
// one value of a single-valued entry. False for another type or a short read.
bool ReadValues(CFileSeek& f, const CTiffEntry& e, uint32_t n, std::vector<uint32_t>* out) {
    out->assign(n, 0);
    // A single value comes from the value field itself, whatever its type.
    if (e.count == 1 && n == 1) {
        (*out)[0] = e.Scalar();
        return true;
    }
    const uint32_t size = e.type == kTypeShort ? 2 : e.type == kTypeLong ? 4 : 0;
    if (size == 0) return false;
    // Two SHORTs fit in the value field itself.
    if (uint64_t{size} * e.count <= 4) {
        const uint8_t v[4] = {static_cast<uint8_t>(e.value), static_cast<uint8_t>(e.value >> 8),
                              static_cast<uint8_t>(e.value >> 16), static_cast<uint8_t>(e.value >> 24)};
        for (uint32_t i = 0; i < n; ++i) (*out)[i] = size == 2 ? Get16(v + 2 * i) : Get32(v);
        return true;
    }
    // Otherwise the field is an offset, and n values are read there; for example, 4 LONG strip
    // offsets take 16 bytes. Callers check that the entry's count is at least n.
    std::vector<uint8_t> raw(static_cast<size_t>(n) * size);
    if (!f.SeekTo(e.value) || !f.Read(raw.data(), static_cast<int>(raw.size()))) return false;
    for (uint32_t i = 0; i < n; ++i) (*out)[i] = size == 2 ? Get16(&raw[2 * i]) : Get32(&raw[4 * i]);
    return true;
}

// The resolution of the last readable rational with a non-zero denominator,
// in dots per inch; false when there is none.
bool ReadResolution(CFileSeek& f, const CTiffDirectory& d, int* dpi) {
    bool found = false;
    double value = 0;
    // Both X and Y are tried, and the later readable one wins, so X 300/1 followed by Y 150/1
    // reports 150.
    for (const uint32_t offset : d.resolutions) {
        uint8_t b[8];
        if (!f.SeekTo(offset) || !f.Read(b, 8)) continue;
        const uint32_t numerator = Get32(b), denominator = Get32(b + 4);
        if (denominator == 0) continue;
        // Dots per inch are whole (the quotient truncated); per centimetre the
        // exact quotient is converted and rounded.
        value = d.unit == kUnitCentimetre ? 2.54 * numerator / denominator : numerator / denominator;
        found = true;
    }
    if (!found) return false;
    *dpi = value >= INT_MAX ? INT_MAX : RoundHalfAway(value);
    return true;
}

// 24, 8, 1, or 0 for a kind the reader does not take.
int KindOf(CFileSeek& f, const CTiffDirectory& d) {
    // Any ExtraSamples tag rules out every kind, whatever its value.
    if (d.extraSamples) return 0;
    // Three depths, all 8, read through the entry's offset, plus three samples, RGB and contiguous
    // planes make the 24-bit kind; anything else here is 0.
    if (d.bitsArray.count == 3) {
        std::vector<uint32_t> bits;
        const bool rgb888 = ReadValues(f, d.bitsArray, 3, &bits) && bits[0] == 8 && bits[1] == 8 && bits[2] == 8;
        return rgb888 && d.samples == 3 && d.photometric == kRgb && d.planar == 1 ? 24 : 0;
    }
    // Otherwise one grey sample is needed; a missing BitsPerSample leaves bits at 0 and so kind 0.
    if (d.samples != 1 || (d.photometric != kWhiteIsZero && d.photometric != kBlackIsZero)) return 0;
    return d.bits == 8 ? 8 : d.bits == 1 ? 1 : 0;
}

template <class I32, class I8, class I1>
bool ReadTiff(I32* image32, I8* image8, I1* image1, int* dpi, int* kind, CFileSeek& f, TCallbackFunc callback) {
    SetImageFileError(IMAGE_FILE_OK);
    uint8_t head[8];
    // SeekSet rewinds first, so a stream passed in at any position is read from its start, and the
    // header read leaves the position at 8, where ReadDirectory begins.
    if (!f.SeekSet() || !f.Read(head, 8) || !((head[0] == 'I' && head[1] == 'I') || (head[0] == 'M' && head[1] == 'M'))) {
        SetImageFileError(IMAGE_FILE_FORMAT);
        return false;
    }
    // Big-endian files and directories elsewhere than at 8 are not read.
    const bool little = head[0] == 'I';
    // The magic 42 is checked in the declared byte order, so a well-formed big-endian file fails
    // below as UNSUPPORTED rather than FORMAT.
    if ((little ? Get16(head + 2) : head[2] << 8 | head[3]) != 42) {
        SetImageFileError(IMAGE_FILE_FORMAT);
        return false;
    }
    if (!little || Get32(head + 4) != kDirectoryOffset) {
        SetImageFileError(IMAGE_FILE_UNSUPPORTED);
        return false;
    }
    CTiffDirectory d;
    ReadDirectory(f, &d);
    // Only 1, uncompressed, is read; a file without a Compression tag keeps that default.
    if (d.compression != 1) {
        SetImageFileError(IMAGE_FILE_UNSUPPORTED);
        return false;
    }
    // The kind and dpi are reported before any strip check, so the caller sees them even when
    // reading fails; dpi stays unchanged without a usable resolution.
    const int found = KindOf(f, d);
    if (kind) *kind = found;
    if (dpi) ReadResolution(f, d, dpi);
    // Without StripOffsets the result is TRUNCATED when the directory ran out and CORRUPT
    // otherwise.
    if (d.offsets.tag == 0) {
        SetImageFileError(d.ranOut ? IMAGE_FILE_TRUNCATED : IMAGE_FILE_CORRUPT);
        return false;
    }
    // A kind the reader does not take returns true with kind 0 and UNSUPPORTED, leaving every
    // image unchanged.
    if (found == 0) {
        SetImageFileError(IMAGE_FILE_UNSUPPORTED);
        return true;
    }
    // A null image pointer is how a caller declines a kind; the file's kind must have its
    // destination.
    if ((found == 24 && !image32) || (found == 8 && !image8) || (found == 1 && !image1)) {
        SetImageFileError(IMAGE_FILE_UNSUPPORTED);
        return false;
    }
    // The sizes 4, 1 and 1/8 per pixel match the 32-, 8- and 1-bit destinations.
    if (!CheckImageFileSize(d.width, d.height, found == 24 ? 4 : found == 8 ? 1 : 0.125)) return false;
    const int width = static_cast<int>(d.width), height = static_cast<int>(d.height);
    // File bytes per row: 3 per RGB pixel, 1 per grey pixel, and bits rounded up to whole bytes,
    // so width 10 at 1 bit is 2 bytes.
    const int rowBytes = found == 24 ? 3 * width : found == 8 ? width : (width + 7) / 8;

    // One offset is one strip of every row; more come with RowsPerStrip.
    uint32_t rowsPerStrip = d.offsets.count == 1 ? d.height : std::min(d.rowsPerStrip, d.height);
    // Strips round up: height 100 with 32 rows per strip gives 4 strips, the last holding 4 rows.
    // A RowsPerStrip of 0 leaves no strips and is CORRUPT.
    const uint32_t strips = rowsPerStrip == 0 ? 0 : (d.height + rowsPerStrip - 1) / rowsPerStrip;
    std::vector<uint32_t> offsets, counts;
    // StripByteCounts is optional; when present, only its first entries are read, and the loop
    // below checks that each covers its strip.
    if (strips == 0 || d.offsets.count < strips || !ReadValues(f, d.offsets, strips, &offsets) ||
        (d.counts.tag != 0 && (d.counts.count < strips || !ReadValues(f, d.counts, strips, &counts)))) {
        SetImageFileError(IMAGE_FILE_CORRUPT);
        return false;
    }
    for (uint32_t s = 0; s < counts.size(); ++s) {
        // The rows in strip s, counting the last strip's remainder, computed in 64 bits so the
        // product with rowBytes cannot overflow.
        const uint64_t rows = std::min<uint64_t>(rowsPerStrip, d.height - uint64_t{s} * rowsPerStrip);
        if (counts[s] < rows * static_cast<uint64_t>(rowBytes)) {
            SetImageFileError(IMAGE_FILE_CORRUPT);
            return false;
        }
    }

    // The file is sought only at the first row of each strip, and later rows are read on from
    // there, so a strip must hold its rows back to back.
    auto read = [&](auto* image, auto convert) {
        if (!image->Resize(width, height)) {
            SetImageFileError(IMAGE_FILE_MEMORY);
            return false;
        }
        std::vector<uint8_t> line(static_cast<size_t>(rowBytes));
        CImageRows<std::remove_pointer_t<decltype(image)>> rows(image);
        for (int y = 0; y < height; ++y) {
            const uint32_t s = static_cast<uint32_t>(y) / rowsPerStrip;
            if (static_cast<uint32_t>(y) % rowsPerStrip == 0 && !f.SeekTo(offsets[s])) {
                SetImageFileError(IMAGE_FILE_TRUNCATED);
                return false;
            }
            if (!f.Read(line.data(), rowBytes)) {
                SetImageFileError(IMAGE_FILE_TRUNCATED);
                return false;
            }
            convert(line.data(), rows.Row(y));
            if (!rows.Store(y)) {
                SetImageFileError(IMAGE_FILE_MEMORY);
                return false;
            }
            CallbackPercent(callback, y, height);
        }
        return true;
    };
    // BlackIsZero grey is flipped so that values become densities like WhiteIsZero ones, where 0
    // is white.
    const bool invert = d.photometric == kBlackIsZero;
    if (found == 24) {
        return read(image32, [&](const uint8_t* s, TBpp32* p) {
            for (int x = 0; x < width; ++x, s += 3) p[x] = Bpp32(255, s[0], s[1], s[2]);
        });
    }
    if (found == 8) {
        return read(image8, [&](const uint8_t* s, TBpp8* p) {
            for (int x = 0; x < width; ++x) p[x] = Bpp8(invert ? static_cast<uint8_t>(255 - s[x]) : s[x]);
        });
    }
    // The CBitOrder table, chosen by polarity, rewrites each byte in the line buffer before
    // StoreBits packs width bits into the row.
    const CBitOrder order(invert);
    return read(image1, [&](uint8_t* s, TBpp1* p) {
        for (int b = 0; b < rowBytes; ++b) s[b] = order.map[s[b]];
        StoreBits(reinterpret_cast<uint8_t*>(p), s, width);
    });
}

template <class I32, class I8, class I1>
bool ReadTiffFile(I32* image32, I8* image8, I1* image1, int* dpi, int* kind, const std::wstring& path,
                  TCallbackFunc callback) {
    CFileSeek f;
    // An unopenable path is IMAGE_FILE_OPEN; every other failure is ReadTiff's.
    if (!f.OpenRead(path)) {
        SetImageFileError(IMAGE_FILE_OPEN);
        return false;
    }
    return ReadTiff(image32, image8, image1, dpi, kind, f, callback);
}

// --- writing ---------------------------------------------------------------------------------

class CTiffWriter {
public:
    // Writes at the current position of the stream, in the order of the calls, so the callers must
    // lay out the offsets.
    explicit CTiffWriter(CFileSeek& f) : f_(f) {}
    // Writes 12 bytes per entry; a SHORT value goes in as a whole DWORD, and Scalar reads back its
    // low 16 bits.
    void Entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        f_.WriteNum(tag, 2);
        f_.WriteNum(type, 2);
        f_.WriteDWORD(count);
        f_.WriteDWORD(value);
    }
    // Writes 8 bytes, numerator then denominator, the order ReadResolution reads them in.
    void Rational(uint32_t numerator, uint32_t denominator) {
        f_.WriteDWORD(numerator);
        f_.WriteDWORD(denominator);
    }

private:
    CFileSeek& f_;
};

template <int kBits, class Img>
bool SaveTiff(Img* image, int dpi, const std::wstring& path, TCallbackFunc callback) {
    CFileReplace f;
    if (!BeginImageFile(f, image, path)) return false;
    const int width = image->Width();
    const int height = image->Height();
    const int rowBytes = kBits == 24 ? 3 * width : kBits == 8 ? width : (width + 7) / 8;
    // The values that do not fit an entry start at 146, after the directory.
    constexpr uint32_t kValues = 146;
    // The directory ends at 8 + 2 + 11 × 12 + 4 = 146. The 24-bit kind puts its three SHORT depths
    // there (6 bytes), so the rationals start at 152 and the pixels at 168; otherwise they start
    // at 146 and 162.
    constexpr uint32_t kX = kBits == 24 ? kValues + 6 : kValues;
    constexpr uint32_t kPixels = kX + 16;

    // Holds 'II', 42 and the directory offset 8, exactly what the reader requires.
    const uint8_t header[8] = {'I', 'I', 42, 0, kDirectoryOffset, 0, 0, 0};
    f.Write(header, 8);
    // The entry count must match the eleven Entry calls below, or every offset from kValues on is
    // wrong.
    f.WriteNum(11, 2);
    CTiffWriter w(f);
    w.Entry(kTagWidth, kTypeLong, 1, static_cast<uint32_t>(width));
    w.Entry(kTagHeight, kTypeLong, 1, static_cast<uint32_t>(height));
    w.Entry(kTagCompression, kTypeShort, 1, 1);
    w.Entry(kTagPhotometric, kTypeShort, 1, kBits == 24 ? kRgb : kWhiteIsZero);
    w.Entry(kTagSamplesPerPixel, kTypeShort, 1, kBits == 24 ? 3 : 1);
    // For 24 bits, a count of 3 points to three 8s at kValues; otherwise one SHORT holds the depth
    // itself.
    w.Entry(kTagBitsPerSample, kTypeShort, kBits == 24 ? 3 : 1, kBits == 24 ? kValues : kBits);
    w.Entry(kTagXResolution, kTypeRational, 1, kX);
    w.Entry(kTagYResolution, kTypeRational, 1, kX + 8);
    // Unit 2 is inches, so the rationals below are dpi/1.
    w.Entry(kTagResolutionUnit, kTypeShort, 1, 2);
    // One strip holds every row, so its count is rowBytes × height; for example, a 100×50 RGB
    // image gives 300 × 50 = 15000.
    w.Entry(kTagStripByteCounts, kTypeLong, 1, static_cast<uint32_t>(uint64_t(rowBytes) * uint64_t(height)));
    w.Entry(kTagStripOffsets, kTypeLong, 1, kPixels);
    f.WriteDWORD(0);  // no next directory
    // These are written straight after the next-directory link, at kValues, where the
    // BitsPerSample entry points.
    if (kBits == 24) {
        for (int i = 0; i < 3; ++i) f.WriteNum(8, 2);
    }
    w.Rational(static_cast<uint32_t>(dpi), 1);
    w.Rational(static_cast<uint32_t>(dpi), 1);

    const CBitOrder order(false);
    // The rows follow at kPixels; the lambda turns one image row into rowBytes file bytes.
    return WriteImageRows(f, image, rowBytes, false, callback, [&](const auto* s, uint8_t* d) {
        if constexpr (kBits == 24) {
            for (int x = 0; x < width; ++x, d += 3) {
                // Each pixel passes through OverWhite, and only its r, g and b are written.
                const TBpp32 p = OverWhite(s[x]);
                d[0] = p.r, d[1] = p.g, d[2] = p.b;
            }
        } else if constexpr (kBits == 8) {
            // Densities are written unchanged, which matches the WhiteIsZero photometric declared
            // above.
            for (int x = 0; x < width; ++x) d[x] = s[x].value;
        } else {
            // 1-bit rows go through CBitOrder(false), the same table the reader applies to
            // WhiteIsZero files.
            const auto* bytes = reinterpret_cast<const uint8_t*>(s);
            for (int b = 0; b < rowBytes; ++b) d[b] = order.map[bytes[b]];
        }
    });
}

}  // namespace

// The path overloads open the file themselves; the CFileSeek overloads read an already open stream
// from its start, since ReadTiff rewinds it.
bool OpenTiff(CImage32* image32, CImage8* image8, CImage1* image1, int* dpi, int* kind, const std::wstring& path,
              TCallbackFunc callback) {
    return ReadTiffFile(image32, image8, image1, dpi, kind, path, callback);
}
bool OpenTiff(Tile32* image32, Tile8* image8, Tile1* image1, int* dpi, int* kind, const std::wstring& path,
              TCallbackFunc callback) {
    return ReadTiffFile(image32, image8, image1, dpi, kind, path, callback);
}
bool OpenTiff(CImage32* image32, CImage8* image8, CImage1* image1, int* dpi, int* kind, CFileSeek& file,
              TCallbackFunc callback) {
    return ReadTiff(image32, image8, image1, dpi, kind, file, callback);
}
bool OpenTiff(Tile32* image32, Tile8* image8, Tile1* image1, int* dpi, int* kind, CFileSeek& file,
              TCallbackFunc callback) {
    return ReadTiff(image32, image8, image1, dpi, kind, file, callback);
}

// Each saver fixes the file kind by its image type: 24-bit RGB from Tile32, 8-bit grey from Tile8
// and 1-bit from Tile1.
bool SaveTiff24(Tile32* image, int dpi, const std::wstring& path, TCallbackFunc callback) {
    return SaveTiff<24>(image, dpi, path, callback);
}
bool SaveTiff8(Tile8* image, int dpi, const std::wstring& path, TCallbackFunc callback) {
    return SaveTiff<8>(image, dpi, path, callback);
}
bool SaveTiff1(Tile1* image, int dpi, const std::wstring& path, TCallbackFunc callback) {
    return SaveTiff<1>(image, dpi, path, callback);
}

}  // namespace neet
