// The PAC chunk container: a flat run of named chunks of bytes, each a
// 132-byte header and its payload, stored as it is (type 0) or as one zlib
// stream (type 1). It carries everything of a document that is not XML: the
// kvibin file beside a kvi document, the second half of a kvp file, the
// autosave's tiles, the brush export. There is no directory: a chunk is found
// by walking the headers from the container's start.
//
// Header fields are unsigned 32-bit little-endian, so one chunk holds less
// than 4 GiB (a writer refuses a bigger one unwritten), while a container and
// every position in it are 64-bit and may pass 4 GiB.
//
// Containers come from anywhere: the decoder checks every size a header
// declares against the bytes the file holds and against FileLimits before it
// allocates, and a result is false with its FileError.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/file.h"
#include "engine/base/file_error.h"

namespace neet {

// One chunk header as it lies in the file (132 bytes, no padding).
struct TPackerHeader {
    uint8_t magic[4];           // 'P', 'A', 'C', ' '
    uint32_t chunkSize;         // stored size + 132; written, never checked
    uint32_t type;              // 0 stored, 1 one zlib stream
    uint32_t storedSize;        // payload bytes after the header
    uint32_t decompressedSize;  // payload bytes after decompression
    uint8_t reserved[48];
    char name[64];  // NUL-padded; a name has at most 63 characters
};
static_assert(sizeof(TPackerHeader) == 132);

inline constexpr uint32_t kPackerHeaderSize = 132;
inline constexpr size_t kPackerNameMax = 63;
// The block in which payloads are copied between files.
inline constexpr int kPackerCopyBlock = 65536;

// Writes a container from the first byte of a new file, beside its target
// (CFileReplace): the target is replaced only by a Save that succeeds.
class CPackerEncode : public CFileReplace {
public:
    bool Open(const std::wstring& path) { return CFileReplace::Open(path); }
    // Appends one whole chunk of type 0 or 1. False, writing nothing, for a
    // name of 64 or more characters, a type of 2 or more, a payload whose
    // chunk would not fit the 32-bit header, or memory that cannot be had
    // for the compression. Write errors show in Save.
    bool AddData(const void* data, uint64_t length, std::string_view name, uint32_t type);
    // Starts a streamed chunk: stores the position of its header in *start
    // and writes a placeholder of zeros; the caller writes the payload
    // through the file object returned.
    CFileSeek& BeginAddData(uint64_t* start);
    // Writes the header of the streamed chunk over its placeholder and comes
    // back to the end. False for a refused name or a payload of 4 GiB − 132
    // or more; the placeholder then stays zero, so a lookup stops there, and
    // the caller abandons the file.
    bool EndAddData(uint64_t start, uint64_t length, std::string_view name);
    // Closes the file; true when every write since Open succeeded and the
    // file took its target's place.
    bool Save() { return Commit(); }

    // The magic, type, zero reserved bytes and the NUL-padded name; the size
    // fields are left as they were. False, filling no name, for a name of
    // 64 or more characters.
    static bool InitHeader(TPackerHeader* header, std::string_view name, uint32_t type);
};

// Reads a container, also one that starts at an offset inside a larger file
// (a kvp file keeps it behind its XML). The first lookup walks the headers
// once and remembers where each name's chunks lie; every later lookup of any
// name goes straight there.
class CPackerDecode : public CFileSeek {
public:
    // Measures the file, then opens it for reading.
    bool Open(const std::wstring& path);
    // Where the container starts in the file.
    void SetOffset(uint64_t offset);
    // The whole file's size as measured by Open.
    uint64_t Length() const { return length_; }
    // The budget the payloads must fit (not spent: the caller frees them);
    // null gives the decoder a budget of its own from FileLimits.
    void SetBudget(CFileBudget* budget) { budget_ = budget; }

    // The decompressed payload of the first chunk of that name, in *data
    // (malloc'ed, freed by the caller; null for a size of 0 and after a
    // failure), and its header. A chunk of an unknown type is passed over for
    // the next one of that name.
    bool Get(std::string_view name, TPackerHeader* header, void** data);
    // Copies the first chunk of that name, header and stored payload, to the
    // destination's position under newName; nothing is decompressed, and
    // nothing is written when the chunk cannot be copied whole.
    bool Get(std::string_view name, std::string_view newName, CFileSeek& destination);
    bool GetHeader(std::string_view name, TPackerHeader* header);
    // Get from the container at offset in the file at path, read by a private
    // decoder. Leaves *data untouched when no chunk is found.
    static bool GetDirect(const std::wstring& path, uint64_t offset, std::string_view name, TPackerHeader* header,
                          void** data);

private:
    // What the walk read of one header; the rest is read again on delivery.
    struct CChunk {
        uint64_t at;  // the header's position in the file
        uint32_t type;
        uint32_t storedSize;
        uint32_t decompressedSize;
    };
    // The chunks of that name in file order; null when there is none.
    const std::vector<CChunk>* Find(std::string_view name);
    void BuildIndex();
    // The payload bytes that follow a header at `at` in the file.
    uint64_t BytesAfter(uint64_t at) const;
    bool ReadHeader(const CChunk& chunk, TPackerHeader* header);
    bool Deliver(const CChunk& chunk, void** data);

    uint64_t offset_ = 0;
    uint64_t length_ = 0;
    CFileBudget* budget_ = nullptr;
    CFileBudget ownBudget_;
    bool indexed_ = false;
    std::unordered_map<std::string, std::vector<CChunk>> index_;
};

}  // namespace neet
