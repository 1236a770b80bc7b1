#include "engine/formats/pac/tile_stream.h"

#include <snappy.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/base/bits.h"
#include "engine/base/file.h"
#include "engine/base/thread.h"
#include "engine/base/xml.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/tile_bytes.h"
#include "engine/image/tile_jobs.h"

namespace neet {

// Raw tile bytes are the tiles' pixels as they lie in memory.
static_assert(std::endian::native == std::endian::little, "tile streams are little-endian");

namespace {

template <class TImage>
using CDepth = CTileBytes<TImage>;

template <class TImage>
constexpr size_t kTilesPerJob = CDepth<TImage>::kTilesPerJob;

// --- writing -------------------------------------------------------------------------------

// One job of the writer: a run of tiles in grid order, compressed into the
// job's own output as whole records.
template <class TImage>
struct CPackJob {
    const TImage* image;
    bool zlib;
    const int* cells;  // col + row × cols
    int count;
    uint8_t* out;      // count × kRecordRoom bytes
    uint8_t* scratch;  // kRaw bytes for a flat tile
    uint64_t length;
    bool failed;
};

// Room for one record: head, data, up to 3 bytes of padding, kept a multiple
// of 8 so that the scratch tile after a job's records is aligned for pixels.
template <class TImage>
constexpr uint64_t kRecordRoom = 16 + CDepth<TImage>::kPacked + 8;

template <class TImage>
void PackJob(CPackJob<TImage>& job) {
    using D = CDepth<TImage>;
    const TImage& image = *job.image;
    uint8_t* out = job.out;
    for (int k = 0; k < job.count; ++k) {
        const int col = job.cells[k] % image.Cols();
        const int row = job.cells[k] / image.Cols();
        const uint8_t* raw;
        if (typename D::T* tile = image.Tile(col, row)) {
            raw = D::Pixels(tile);
        } else {
            D::FillFlat(job.scratch, image.TileColor(col, row));
            raw = job.scratch;
        }
        uint8_t* data = out + 16;
        uint64_t length = 0;
        uint32_t method = kTileMethodSnappy;
        if (job.zlib) {
            method = kTileMethodZlib;
            int n = 0;
            if (ZlibEncode(raw, static_cast<int>(D::kRaw), data, &n, static_cast<int>(D::kPacked))) {
                length = static_cast<uint64_t>(n);
            } else {
                job.failed = true;  // written with length 0: the save fails
            }
        } else {
            size_t n = 0;
            snappy::RawCompress(reinterpret_cast<const char*>(raw), D::kRaw, reinterpret_cast<char*>(data), &n);
            length = n;
        }
        StoreLE32(out, static_cast<uint32_t>(col));
        StoreLE32(out + 4, static_cast<uint32_t>(row));
        StoreLE32(out + 8, method);
        StoreLE32(out + 12, static_cast<uint32_t>(length));
        const uint64_t padded = Align4(length);
        std::memset(data + length, 0, padded - length);
        out = data + padded;
    }
    job.length = static_cast<uint64_t>(out - job.out);
}

}  // namespace

template <class TImage>
bool GetPackedTile2(TImage& image, CFileSeek& file, bool zlib) {
    using D = CDepth<TImage>;
    SetFileError(FILE_OK);
    std::vector<int> cells;
    for (int row = 0; row < image.Rows(); ++row) {
        for (int col = 0; col < image.Cols(); ++col) {
            const bool flatZero = image.Tile(col, row) == nullptr && image.TileColor(col, row) == typename D::P{};
            if (!flatZero) cells.push_back(col + row * image.Cols());
        }
    }
    file.WriteDWORD(static_cast<uint32_t>(cells.size()));
    if (cells.empty()) return true;
    file.WriteDWORD(kTileStreamSize);

    constexpr int perJob = static_cast<int>(kTilesPerJob<TImage>);
    constexpr int kJobs = kNRunThreads;
    const uint64_t jobBytes = perJob * kRecordRoom<TImage> + D::kRaw;
    MallocBytes memory(static_cast<uint8_t*>(std::malloc(jobBytes * kJobs)));
    if (!memory) return FileFail(FILE_MEMORY);

    bool failed = false;
    std::vector<CPackJob<TImage>> jobs;
    for (size_t first = 0; first < cells.size(); first += size_t{kJobs} * perJob) {
        jobs.clear();
        for (int j = 0; j < kJobs; ++j) {
            const size_t at = first + static_cast<size_t>(j) * perJob;
            if (at >= cells.size()) break;
            uint8_t* base = memory.get() + jobBytes * j;
            jobs.push_back({&image, zlib, &cells[at], static_cast<int>(std::min<size_t>(perJob, cells.size() - at)),
                            base, base + perJob * kRecordRoom<TImage>, 0, false});
        }
        RunTileJobs(
            jobs,
            [](void* arg) {
                int slot = 0, threads = 0, id = 0;
                PackJob(*static_cast<CPackJob<TImage>*>(GetParallelFuncParam(arg, slot, threads, id)));
            },
            nullptr);
        for (const auto& job : jobs) {
            file.WriteAll(job.out, job.length);
            failed = failed || job.failed;
        }
    }
    return !failed || FileFail(FILE_CORRUPT);
}

namespace {

// --- reading -------------------------------------------------------------------------------

// One record of a tile stream, its data checked to lie within the payload.
struct CRecord {
    uint32_t x;
    uint32_t y;
    uint32_t method;
    uint32_t length;
    const uint8_t* data;
};

// Decodes a record into `raw` bytes at dst. An unknown method leaves them.
bool DecodeRecord(const CRecord& r, uint8_t* dst, uint64_t raw) {
    if (r.method == kTileMethodSnappy) {
        const char* src = reinterpret_cast<const char*>(r.data);
        size_t n = 0;
        return snappy::GetUncompressedLength(src, r.length, &n) && n <= raw &&
               snappy::RawUncompress(src, r.length, reinterpret_cast<char*>(dst));
    }
    if (r.method == kTileMethodZlib) {
        int n = 0;
        return r.length <= INT_MAX && ZlibDecode(r.data, static_cast<int>(r.length), dst, &n, static_cast<int>(raw));
    }
    return true;
}

// Walks the record heads from byte 8: every record up to the first whose
// head or data passes the payload's end (*cut then says why).
class CRecordWalk {
public:
    CRecordWalk(const uint8_t* p, uint64_t size) : p_(p), size_(size) {}
    bool Next(CRecord* r, TFileError* cut) {
        if (size_ - pos_ < 16) {
            *cut = FILE_TRUNCATED;
            return false;
        }
        const uint8_t* h = p_ + pos_;
        *r = {LoadLE32(h), LoadLE32(h + 4), LoadLE32(h + 8), LoadLE32(h + 12), h + 16};
        if (r->length > size_ - pos_ - 16) {
            *cut = FILE_TRUNCATED;
            return false;
        }
        pos_ = std::min(size_, pos_ + 16 + Align4(r->length));
        return true;
    }

private:
    const uint8_t* p_;
    uint64_t size_;
    uint64_t pos_ = 8;
};

template <class TImage>
struct CUnpackJob {
    TImage* image;
    CRecord record;
    bool fresh;  // created by this read, its pixels undefined
    bool ok;
};

// A snappy block that fills the whole tile.
bool FillsTile(const CRecord& r, uint64_t raw) {
    size_t n = 0;
    return r.method == kTileMethodSnappy &&
           snappy::GetUncompressedLength(reinterpret_cast<const char*>(r.data), r.length, &n) && n == raw;
}

template <class TImage>
void UnpackJob(CUnpackJob<TImage>& job) {
    using D = CDepth<TImage>;
    TImage& image = *job.image;
    const CRecord& r = job.record;
    const int col = static_cast<int>(r.x), row = static_cast<int>(r.y);
    uint8_t* pixels = D::Pixels(image.Tile(col, row));
    // A new tile holds its flat colour before the record is written over it,
    // filled here so that the memory is first touched on this thread.
    if (job.fresh && !FillsTile(r, D::kRaw)) D::FillFlat(pixels, image.TileColor(col, row));
    job.ok = DecodeRecord(r, pixels, D::kRaw);
    if (job.ok) image.OptimizeTile(col, row, true);
}

// Records of 128-pixel tiles. The heads are walked and the tiles allocated
// here; the tiles then decode on the thread fan-out, each job writing only
// its own tile. A tile named twice decodes only its later record. Should a
// tile fail to decode, the tiles go back to how they were and the records are
// read again in order, which stops at that record as a reader one record at a
// time would, keeping the tiles before it. Memory follows the tile grid, not
// the number of records.
template <class TImage>
bool ExtractTiles(TImage& image, const uint8_t* p, uint64_t size, uint32_t n, CFileBudget& budget) {
    using D = CDepth<TImage>;
    struct CAllocated {
        int col, row;
        typename D::P color;
    };
    std::vector<CAllocated> allocated;
    std::vector<CRecord> latest(static_cast<size_t>(image.TileCount()));
    enum : uint8_t { kUnnamed, kNamed, kFresh };  // kFresh: created here
    std::vector<uint8_t> named(static_cast<size_t>(image.TileCount()), kUnnamed);
    CRecordWalk walk(p, size);
    TFileError cut = FILE_OK;
    uint32_t read = 0;
    for (; read < n; ++read) {
        CRecord r;
        if (!walk.Next(&r, &cut)) break;
        if (r.x >= static_cast<uint32_t>(image.Cols()) || r.y >= static_cast<uint32_t>(image.Rows())) {
            cut = FILE_CORRUPT;
            break;
        }
        const int col = static_cast<int>(r.x), row = static_cast<int>(r.y);
        const size_t cell = static_cast<size_t>(col) + static_cast<size_t>(row) * image.Cols();
        if (image.Tile(col, row) == nullptr) {
            if (!budget.Take(D::kRaw)) {
                cut = FILE_TOO_LARGE;
                break;
            }
            if (!image.TileAllocUndefined(col, row)) {
                cut = FILE_MEMORY;
                break;
            }
            allocated.push_back({col, row, image.TileColor(col, row)});
            named[cell] = kFresh;
        } else if (named[cell] == kUnnamed) {
            named[cell] = kNamed;
        }
        latest[cell] = r;
    }

    std::vector<CUnpackJob<TImage>> jobs;
    for (size_t cell = 0; cell < named.size(); ++cell)
        if (named[cell] != kUnnamed) jobs.push_back({&image, latest[cell], named[cell] == kFresh, false});
    // A run of tiles per item, as the writer's jobs.
    RunTileJobRuns<CUnpackJob<TImage>, &UnpackJob<TImage>>(jobs, kTilesPerJob<TImage>);
    if (std::all_of(jobs.begin(), jobs.end(), [](const auto& j) { return j.ok; }))
        return cut == FILE_OK || FileFail(cut);

    // Read again one record at a time, each through a scratch tile, so that
    // the damaged record leaves its tile as it was.
    for (const CAllocated& a : allocated) image.SetTileColor(a.col, a.row, a.color);
    MallocBytes scratch(static_cast<uint8_t*>(std::malloc(D::kRaw)));
    if (!scratch) return FileFail(FILE_MEMORY);
    CRecordWalk again(p, size);
    for (uint32_t i = 0; i < read; ++i) {
        CRecord r{};
        again.Next(&r, &cut);  // read before: it succeeds
        const int col = static_cast<int>(r.x), row = static_cast<int>(r.y);
        typename D::T* tile = image.TileAlloc(col, row);
        if (!tile) return FileFail(FILE_MEMORY);
        std::memcpy(scratch.get(), D::Pixels(tile), D::kRaw);
        const bool ok = DecodeRecord(r, scratch.get(), D::kRaw);
        if (ok) std::memcpy(D::Pixels(tile), scratch.get(), D::kRaw);
        image.OptimizeTile(col, row, true);
        if (!ok) return FileFail(FILE_CORRUPT);
    }
    return cut == FILE_OK || FileFail(cut);
}

// Copies a decoded block of t × t pixels into the image at (x, y), clipped,
// allocating the tiles it covers from the budget.
template <class TImage>
bool CopyBlock(TImage& image, const uint8_t* block, uint64_t t, uint64_t x, uint64_t y, CFileBudget& budget) {
    using D = CDepth<TImage>;
    const uint64_t w = static_cast<uint64_t>(image.Width()), h = static_cast<uint64_t>(image.Height());
    if (x >= w || y >= h) return true;
    const uint64_t x1 = std::min(w, x + t), y1 = std::min(h, y + t);
    for (uint64_t py = y; py < y1; ++py) {
        const uint8_t* src = block + (py - y) * D::RowBytes(t);
        const int row = static_cast<int>(py >> kTileShift);
        for (uint64_t px = x; px < x1;) {
            const int col = static_cast<int>(px >> kTileShift);
            const uint64_t end = std::min(x1, (static_cast<uint64_t>(col) + 1) << kTileShift);
            typename D::T* tile = image.Tile(col, row);
            if (!tile) {
                if (!budget.Take(D::kRaw)) return FileFail(FILE_TOO_LARGE);
                tile = image.TileAlloc(col, row);
                if (!tile) return FileFail(FILE_MEMORY);
            }
            const int ty = static_cast<int>(py & kTileMask);
            if constexpr (D::kOneBit) {
                for (uint64_t q = px; q < end; ++q) {
                    const uint64_t s = q - x;
                    tile->PixelSetNC(static_cast<int>(q & kTileMask), ty, TBpp1((src[s >> 3] >> (s & 7)) & 1));
                }
            } else {
                std::memcpy(tile->PixelAddress(static_cast<int>(px & kTileMask), ty),
                            src + (px - x) * sizeof(typename D::P), (end - px) * sizeof(typename D::P));
            }
            px = end;
        }
    }
    return true;
}

// Records of blocks of another size, which straddle tiles: read in order into
// one block, copied into place; every tile is optimised afterwards.
template <class TImage>
bool ExtractBlocks(TImage& image, const uint8_t* p, uint64_t size, uint32_t n, uint32_t t, CFileBudget& budget) {
    using D = CDepth<TImage>;
    const uint64_t blockBytes = D::BlockBytes(t);
    if (!budget.Fits(blockBytes)) return FileFail(FILE_TOO_LARGE);
    MallocBytes block(static_cast<uint8_t*>(std::malloc(blockBytes)));
    if (!block) return FileFail(FILE_MEMORY);
    CRecordWalk walk(p, size);
    TFileError error = FILE_OK;
    for (uint32_t i = 0; i < n && error == FILE_OK; ++i) {
        CRecord r;
        if (!walk.Next(&r, &error)) break;
        const uint64_t x = uint64_t{r.x} * t, y = uint64_t{r.y} * t;
        // A block outside the image changes nothing; an unknown method leaves the pixels.
        if (x >= static_cast<uint64_t>(image.Width()) || y >= static_cast<uint64_t>(image.Height()) ||
            (r.method != kTileMethodZlib && r.method != kTileMethodSnappy))
            continue;
        if (!DecodeRecord(r, block.get(), blockBytes))
            error = FILE_CORRUPT;
        else if (!CopyBlock(image, block.get(), t, x, y, budget))
            error = FileError();
    }
    for (int row = 0; row < image.Rows(); ++row)
        for (int col = 0; col < image.Cols(); ++col) image.OptimizeTile(col, row, true);
    return error == FILE_OK || FileFail(error);
}

}  // namespace

template <class TImage>
bool ExtractPackedTile2(TImage& image, const void* payload, uint64_t size, CFileBudget* budget) {
    SetFileError(FILE_OK);
    if (size == 0) return true;
    if (!payload) return FileFail(FILE_CORRUPT);
    const auto* p = static_cast<const uint8_t*>(payload);
    if (size < 4) return FileFail(FILE_TRUNCATED);
    const uint32_t n = LoadLE32(p);
    if (n == 0) return true;
    if (size < 8) return FileFail(FILE_TRUNCATED);
    const uint32_t t = LoadLE32(p + 4);
    if (t < 1 || t > kTileStreamMaxSize || n > (size - 8) / 16) return FileFail(FILE_CORRUPT);
    CFileBudget own;
    CFileBudget& spend = budget ? *budget : own;
    return t == kTileEdge ? ExtractTiles(image, p, size, n, spend) : ExtractBlocks(image, p, size, n, t, spend);
}

namespace {

// Bytes of one row-stream record after its y: the row rounded up to 64 pixels.
template <class TImage>
uint64_t RowStreamBytes(const TImage& image) {
    return CDepth<TImage>::RowBytes((static_cast<uint64_t>(image.Width()) + 63) / 64 * 64);
}

}  // namespace

template <class TImage>
bool GetPackedTile(TImage& image, CBitBuffer& buffer) {
    const uint64_t r = RowStreamBytes(image);
    const int width = image.Width();
    for (int y = 0; y < image.Height(); ++y) {
        if (!image.IsLineColored(0, y, width)) continue;
        typename TImage::PixelType* row = image.CachePush(image.CacheMT(0, y), 0, y, width);
        if (!row) continue;
        buffer.WriteDWORD(static_cast<uint32_t>(y));
        buffer.WriteBufferByte(row, static_cast<int>(r));
    }
    return true;
}

template <class TImage>
bool ExtractPackedTile(TImage& image, const void* payload, uint64_t size) {
    SetFileError(FILE_OK);
    if (size == 0) return true;
    if (!payload) return FileFail(FILE_CORRUPT);
    const auto* p = static_cast<const uint8_t*>(payload);
    const uint64_t r = RowStreamBytes(image);
    const int width = image.Width();
    uint64_t at = 0;
    while (at < size) {
        if (size - at < 4 + r) return FileFail(FILE_TRUNCATED);
        const uint32_t y = LoadLE32(p + at);
        if (y < static_cast<uint32_t>(image.Height())) {
            // Pushed first, so that the tiles keep their pixels past the record's end.
            auto* row = image.CachePush(image.CacheMT(0, static_cast<int>(y)), 0, static_cast<int>(y), width);
            if (row) {
                std::memcpy(row, p + at + 4, r);
                image.CachePop(row, 0, static_cast<int>(y), width);
            }
        }
        at += 4 + r;
    }
    for (int row = 0; row < image.Rows(); ++row)
        for (int col = 0; col < image.Cols(); ++col) image.OptimizeTile(col, row, true);
    return true;
}

#define NEET_TILE_STREAM(TImage)                                                            \
    template bool GetPackedTile2<TImage>(TImage&, CFileSeek&, bool);                        \
    template bool ExtractPackedTile2<TImage>(TImage&, const void*, uint64_t, CFileBudget*); \
    template bool GetPackedTile<TImage>(TImage&, CBitBuffer&);                              \
    template bool ExtractPackedTile<TImage>(TImage&, const void*, uint64_t);
NEET_TILE_STREAM(Tile64)
NEET_TILE_STREAM(Tile32)
NEET_TILE_STREAM(Tile8)
NEET_TILE_STREAM(Tile1)
#undef NEET_TILE_STREAM

}  // namespace neet
