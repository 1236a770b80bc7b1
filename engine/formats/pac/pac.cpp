/*
 * Reads and writes PAC containers: a run of chunks, each a fixed-size header followed by its
 * stored payload. The header holds a magic, a type, a name and the stored and decompressed sizes;
 * type 0 is raw and type 1 is one zlib stream. The encoder appends chunks either from memory or by
 * streaming a payload behind a placeholder header that it patches afterwards. The decoder walks
 * the headers from its offset into a name index once, then serves lookups from it. It checks sizes
 * against the file length and the limits before it allocates.
 */
#include "engine/formats/pac/pac.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace neet {

// The header is read and written as it lies in memory.
static_assert(std::endian::native == std::endian::little, "PAC headers are little-endian");

namespace {

constexpr uint8_t kMagic[4] = {'P', 'A', 'C', ' '};
// The largest payload a chunk may have: its chunk size must fit 32 bits.
constexpr uint64_t kMaxStored = UINT32_MAX - kPackerHeaderSize;

// zlib takes at most 4 GiB − 1 per call on each side.
uInt Piece(uint64_t n) { return static_cast<uInt>(std::min<uint64_t>(n, UINT_MAX)); }

// Deflates n bytes into dst (capacity cap) in one stream at the default level;
// *out is the stream's length. False when it does not finish within cap.
bool Deflate(const void* src, uint64_t n, uint8_t* dst, uint64_t cap, uint64_t* out) {
    z_stream s{};
    if (deflateInit(&s, Z_DEFAULT_COMPRESSION) != Z_OK) return false;
    s.next_in = static_cast<Bytef*>(const_cast<void*>(src));
    s.next_out = dst;
    uint64_t inLeft = n, outLeft = cap;
    int ret = Z_OK;
    for (;;) {
        // Input is handed over a piece at a time, and Z_FINISH is requested once the last piece
        // has been given.
        if (s.avail_in == 0 && inLeft > 0) {
            s.avail_in = Piece(inLeft);
            inLeft -= s.avail_in;
        }
        if (s.avail_out == 0) {
            // With the output space used up, the loop ends without Z_STREAM_END, so the call
            // fails.
            if (outLeft == 0) break;
            s.avail_out = Piece(outLeft);
            outLeft -= s.avail_out;
        }
        ret = deflate(&s, inLeft == 0 ? Z_FINISH : Z_NO_FLUSH);
        // Z_BUF_ERROR only means no progress on this call, so the loop goes on; any other error
        // ends it.
        if (ret == Z_STREAM_END || (ret != Z_OK && ret != Z_BUF_ERROR)) break;
    }
    *out = static_cast<uint64_t>(s.next_out - dst);
    deflateEnd(&s);
    return ret == Z_STREAM_END;
}

// Inflates the zlib stream of the next `stored` bytes of the file into
// exactly `size` bytes of out. False when the stream is damaged, does not end
// within `stored` bytes and `size` bytes, or ends short of `size`.
bool InflateFrom(CFileSeek& file, uint64_t stored, uint8_t* out, uint64_t size) {
    z_stream s{};
    if (inflateInit(&s) != Z_OK) return FileFail(FILE_MEMORY);
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[kPackerCopyBlock]);
    if (!block) {
        inflateEnd(&s);
        return FileFail(FILE_MEMORY);
    }
    s.next_out = out;
    uint64_t inLeft = stored, outLeft = size;
    TFileError error = FILE_OK;
    for (;;) {
        // Input is read from the file in blocks of kPackerCopyBlock, never past the chunk's stored
        // bytes.
        if (s.avail_in == 0) {
            if (inLeft == 0) {
                error = FILE_CORRUPT;  // the stream goes on past its chunk
                break;
            }
            const int n = static_cast<int>(std::min<uint64_t>(inLeft, kPackerCopyBlock));
            if (!file.Read(block.get(), n)) {
                error = FILE_TRUNCATED;
                break;
            }
            s.next_in = block.get();
            s.avail_in = static_cast<uInt>(n);
            inLeft -= static_cast<uint64_t>(n);
        }
        if (s.avail_out == 0) {
            if (outLeft == 0) {
                error = FILE_CORRUPT;  // more than the declared size
                break;
            }
            s.avail_out = Piece(outLeft);
            outLeft -= s.avail_out;
        }
        const int ret = inflate(&s, Z_NO_FLUSH);
        if (ret == Z_STREAM_END) break;
        if (ret != Z_OK && ret != Z_BUF_ERROR) {
            error = ret == Z_MEM_ERROR ? FILE_MEMORY : FILE_CORRUPT;
            break;
        }
    }
    const uint64_t produced = static_cast<uint64_t>(s.next_out - out);
    inflateEnd(&s);
    if (error != FILE_OK) return FileFail(error);
    // A stream that ends early also fails: 80 bytes inflated out of 100 declared gives
    // FILE_CORRUPT.
    return produced == size || FileFail(FILE_CORRUPT);
}

}  // namespace

// --- CPackerEncode ---------------------------------------------------------------------

bool CPackerEncode::InitHeader(TPackerHeader* header, std::string_view name, uint32_t type) {
    std::memcpy(header->magic, kMagic, 4);
    header->type = type;
    std::memset(header->reserved, 0, sizeof(header->reserved));
    // Names up to kPackerNameMax bytes are zero-padded. The reader takes them with strnlen, so a
    // full-length name needs no NUL.
    if (name.size() > kPackerNameMax) return false;
    std::memset(header->name, 0, sizeof(header->name));
    std::memcpy(header->name, name.data(), name.size());
    return true;
}

bool CPackerEncode::AddData(const void* data, uint64_t length, std::string_view name, uint32_t type) {
    SetFileError(FILE_OK);
    TPackerHeader h{};
    // Every check runs before anything is written, so a refused chunk leaves the container as it
    // was.
    if (!InitHeader(&h, name, type)) return FileFail(FILE_FORMAT);
    if (type > 1) return FileFail(FILE_UNSUPPORTED);
    if (length > 0 && !data) return FileFail(FILE_CORRUPT);
    h.decompressedSize = static_cast<uint32_t>(length);
    if (type == 0) {
        if (length > kMaxStored) return FileFail(FILE_TOO_LARGE);
        h.storedSize = static_cast<uint32_t>(length);
        // For example, a 100-byte raw chunk gets storedSize 100 and chunkSize 100 +
        // kPackerHeaderSize.
        h.chunkSize = static_cast<uint32_t>(length + kPackerHeaderSize);
        WriteAll(&h, kPackerHeaderSize);
        WriteAll(data, length);
        return true;
    }
    if (length > UINT32_MAX) return FileFail(FILE_TOO_LARGE);
    // deflate's own bound: incompressible data grows, by more than any fixed
    // margin once the payload is large.
    const uint64_t capacity = compressBound(static_cast<uLong>(length));
    MallocBytes packed(static_cast<uint8_t*>(std::malloc(capacity)));
    if (!packed) return FileFail(FILE_MEMORY);
    uint64_t stored = 0;
    if (!Deflate(data, length, packed.get(), capacity, &stored)) return FileFail(FILE_MEMORY);
    // The deflated size is checked separately because it can exceed the input and push chunkSize
    // past 32 bits.
    if (stored > kMaxStored) return FileFail(FILE_TOO_LARGE);
    h.storedSize = static_cast<uint32_t>(stored);
    h.chunkSize = static_cast<uint32_t>(stored + kPackerHeaderSize);
    WriteAll(&h, kPackerHeaderSize);
    WriteAll(packed.get(), stored);
    return true;
}

// A zeroed full-size header holds the payload's place. Until EndAddData fills it, it has no magic,
// so an index walk stops there.
CFileSeek& CPackerEncode::BeginAddData(uint64_t* start) {
    *start = Position();
    const uint8_t zero[kPackerHeaderSize] = {};
    Write(zero, kPackerHeaderSize);
    return *this;
}

// The chunk is always type 0: the payload is recorded as written, with equal stored and
// decompressed sizes.
bool CPackerEncode::EndAddData(uint64_t start, uint64_t length, std::string_view name) {
    SetFileError(FILE_OK);
    TPackerHeader h{};
    if (!InitHeader(&h, name, 0)) return FileFail(FILE_FORMAT);
    if (length > kMaxStored) return FileFail(FILE_TOO_LARGE);
    h.chunkSize = static_cast<uint32_t>(length + kPackerHeaderSize);
    h.storedSize = h.decompressedSize = static_cast<uint32_t>(length);
    const uint64_t end = Position();
    // The header is written over the placeholder and the position returned to the end, so the next
    // chunk appends.
    SeekTo(start);
    Write(&h, kPackerHeaderSize);
    SeekTo(end);
    return true;
}

// --- CPackerDecode ---------------------------------------------------------------------

bool CPackerDecode::Open(const std::wstring& path) {
    // Drops the previous file's index and budget use; length_ bounds the payload reads.
    length_ = GetFileSize(path);
    indexed_ = false;
    index_.clear();
    ownBudget_ = CFileBudget();
    return OpenRead(path);
}

// A new start invalidates the index, while the same offset keeps it.
void CPackerDecode::SetOffset(uint64_t offset) {
    if (offset == offset_) return;
    offset_ = offset;
    indexed_ = false;
    index_.clear();
}

void CPackerDecode::BuildIndex() {
    indexed_ = true;
    index_.clear();
    // Every header up to the first that cannot be read whole or lacks the
    // magic: a lookup by walking would stop there too.
    for (uint64_t at = offset_; at <= UINT64_MAX - kPackerHeaderSize - UINT32_MAX;) {
        TPackerHeader h;
        if ((Position() != at && !SeekTo(at)) || !Read(&h, kPackerHeaderSize) || std::memcmp(h.magic, kMagic, 4) != 0)
            break;
        // Chunks with the same name are kept in file order, and Get takes the first usable one.
        index_[std::string(h.name, strnlen(h.name, sizeof(h.name)))].push_back(
            {at, h.type, h.storedSize, h.decompressedSize});
        // The next header follows the stored payload; chunkSize is not consulted.
        at += kPackerHeaderSize + uint64_t{h.storedSize};
    }
}

const std::vector<CPackerDecode::CChunk>* CPackerDecode::Find(std::string_view name) {
    if (!indexed_) BuildIndex();
    const auto it = index_.find(std::string(name));
    // The pointer points into index_ and stays valid until Open, a new offset or a rebuild clears
    // it.
    return it == index_.end() ? nullptr : &it->second;
}

uint64_t CPackerDecode::BytesAfter(uint64_t at) const {
    const uint64_t payload = at + kPackerHeaderSize;
    // Example: a 1000-byte file with a payload starting at 960 gives 40, and a header reaching the
    // end gives 0.
    return length_ > payload ? length_ - payload : 0;
}

bool CPackerDecode::ReadHeader(const CChunk& chunk, TPackerHeader* header) {
    TPackerHeader h;
    // Each lookup reads the header again from the file, leaving the position at the payload's
    // start.
    if (!SeekTo(chunk.at) || !Read(&h, kPackerHeaderSize)) return FileFail(FILE_TRUNCATED);
    std::memcpy(header, &h, sizeof(h));
    return true;
}

bool CPackerDecode::Deliver(const CChunk& chunk, void** data) {
    // Checked before anything is allocated: what the file does not hold, and
    // sizes that would not agree with what is read.
    const uint64_t stored = chunk.storedSize;
    const uint64_t size = chunk.decompressedSize;
    if (stored > BytesAfter(chunk.at)) return FileFail(FILE_TRUNCATED);
    if (chunk.type == 0 && size != stored) return FileFail(FILE_CORRUPT);
    // Type 1 sizes are checked with Fits against the set budget, or the decoder's own when none
    // was set.
    CFileBudget* budget = budget_ ? budget_ : &ownBudget_;
    if (chunk.type == 1 && (size > GetFileLimits().maxChunk || !budget->Fits(size))) return FileFail(FILE_TOO_LARGE);
    // The buffer comes from malloc and passes to the caller on success.
    MallocBytes out(static_cast<uint8_t*>(std::malloc(size)));
    if (!out) return FileFail(FILE_MEMORY);
    if (!SeekTo(chunk.at + kPackerHeaderSize)) return FileFail(FILE_TRUNCATED);
    if (chunk.type == 0) {
        if (!ReadAll(out.get(), size)) return FileFail(FILE_TRUNCATED);
    } else if (!InflateFrom(*this, stored, out.get(), size)) {
        return false;
    }
    *data = out.release();
    return true;
}

bool CPackerDecode::Get(std::string_view name, TPackerHeader* header, void** data) {
    SetFileError(FILE_OK);
    *data = nullptr;
    if (!Handle()) return FileFail(FILE_OPEN);
    const auto* chunks = Find(name);
    if (chunks) {
        for (const CChunk& c : *chunks) {
            if (c.decompressedSize != 0 && c.type > 1) continue;  // a type of its own: the next chunk of the name
            if (!ReadHeader(c, header)) return false;
            // An empty chunk yields its header and a null data pointer.
            return c.decompressedSize == 0 || Deliver(c, data);
        }
    }
    // A missing name and a name with no usable type both count as corrupt.
    return FileFail(FILE_CORRUPT);
}

bool CPackerDecode::Get(std::string_view name, std::string_view newName, CFileSeek& destination) {
    SetFileError(FILE_OK);
    if (newName.size() > kPackerNameMax) return FileFail(FILE_FORMAT);
    if (!Handle()) return FileFail(FILE_OPEN);
    const auto* chunks = Find(name);
    if (!chunks) return FileFail(FILE_CORRUPT);
    // The first chunk of the name is copied whatever its type, with its payload bytes unchanged,
    // so a zlib chunk stays compressed.
    const CChunk& c = chunks->front();
    if (c.storedSize > BytesAfter(c.at)) return FileFail(FILE_TRUNCATED);
    TPackerHeader h;
    if (!ReadHeader(c, &h)) return false;
    std::memset(h.name, 0, sizeof(h.name));
    std::memcpy(h.name, newName.data(), newName.size());
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[kPackerCopyBlock]);
    if (!block) return FileFail(FILE_MEMORY);
    if (!destination.Write(&h, kPackerHeaderSize)) return FileFail(FILE_WRITE);
    readError_ = 0;  // the walk may have ended on a short read
    // ReadHeader left the file at the payload, which is where copying starts.
    if (!ReadAndWrite(destination, *this, block.get(), kPackerCopyBlock, c.storedSize))
        return FileFail(ReadError() ? FILE_TRUNCATED : FILE_WRITE);
    return true;
}

bool CPackerDecode::GetHeader(std::string_view name, TPackerHeader* header) {
    SetFileError(FILE_OK);
    if (!Handle()) return FileFail(FILE_OPEN);
    const auto* chunks = Find(name);
    if (!chunks) return FileFail(FILE_CORRUPT);
    return ReadHeader(chunks->front(), header);
}

bool CPackerDecode::GetDirect(const std::wstring& path, uint64_t offset, std::string_view name, TPackerHeader* header,
                              void** data) {
    // A decoder of its own, indexed for this one lookup; data passes to the caller as with Get.
    CPackerDecode decoder;
    if (!decoder.Open(path)) return FileFail(FILE_OPEN);
    decoder.SetOffset(offset);
    void* payload = nullptr;
    if (!decoder.Get(name, header, &payload)) return false;
    *data = payload;
    return true;
}

}  // namespace neet
