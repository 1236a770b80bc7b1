// The chunk container's decoder: the bytes are a container file (a memory
// file under its /proc path, as a document on disk), looked up by the names
// documents use and by the first header's own name, into memory and into
// another file.
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/base/file_error.h"
#include "engine/base/text.h"
#include "engine/formats/pac/pac.h"
#include "fuzz/targets.h"

namespace kvfuzz {

namespace {

void Lookup(neet::CPackerDecode& d, const std::string& name, const CMemoryFile& copy) {
    neet::TPackerHeader h{};
    void* data = nullptr;
    const bool got = d.Get(name, &h, &data);
    FuzzCheck(got == (neet::FileError() == neet::FILE_OK), "a result with its reason");
    FuzzCheck(got || data == nullptr, "nothing is left to the caller after a failure");
    if (got) {
        FuzzCheck(std::memcmp(h.magic, "PAC ", 4) == 0, "a delivered chunk has the magic");
        FuzzCheck((data == nullptr) == (h.decompressedSize == 0), "a payload exactly when the size is not 0");
        FuzzCheck(h.type <= 1 || h.decompressedSize == 0, "only types 0 and 1 deliver a payload");
        // Every byte of the payload is there to read.
        uint8_t sum = 0;
        for (uint32_t i = 0; i < h.decompressedSize; ++i) sum ^= static_cast<const uint8_t*>(data)[i];
        volatile uint8_t sink = sum;
        (void)sink;
    }
    std::free(data);

    neet::CFileSeek out;
    FuzzCheck(out.OpenWrite(copy.Path()), "the copy's file opens");
    const bool copied = d.Get(name, "renamed", out);
    out.Close();
    neet::TPackerHeader first{};
    if (copied) {
        FuzzCheck(d.GetHeader(name, &first), "a copied chunk has a header");
        FuzzCheck(copy.Size() == static_cast<off_t>(132 + uint64_t{first.storedSize}),
                  "a copy is the header and the stored payload, whole");
    } else {
        FuzzCheck(copy.Size() == 0 || neet::FileError() == neet::FILE_WRITE, "a refused copy writes nothing");
    }
}

}  // namespace

int FuzzPacDecode(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return -1;
    neet::SetFileLimits({uint64_t{64} << 20, uint64_t{4} << 20, 0});
    CMemoryFile file(data, size);
    neet::CPackerDecode d;
    FuzzCheck(d.Open(file.Path()), "the container opens");
    FuzzCheck(d.Length() == size, "its length is measured");
    std::string own = size >= 132 ? std::string(reinterpret_cast<const char*>(data) + 68, 64) : "";
    own.resize(strnlen(own.c_str(), 64));
    for (const std::string& name : {std::string("thumb"), std::string("layer0img"), own}) {
        CMemoryFile copy(nullptr, 0);
        Lookup(d, name, copy);
    }
    // The same answers from an offset inside the file.
    if (size > 7) {
        d.SetOffset(data[0] % 8);
        CMemoryFile copy(nullptr, 0);
        Lookup(d, own, copy);
    }
    neet::SetFileLimits({});
    return 0;
}

}  // namespace kvfuzz
