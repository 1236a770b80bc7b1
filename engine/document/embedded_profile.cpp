/*
 * Finds the ICC colour profile embedded in a PNG or JPEG file held in memory. For PNG it walks the
 * chunks after the signature to the first non-empty iCCP chunk, then inflates its compressed data.
 * The inflated size is capped at kMaxEmbeddedProfile. For JPEG it walks the marker segments up to
 * the scan and collects APP2 segments that carry the ICC identifier. Those pieces are ordered by
 * sequence number and joined.
 */
#include "engine/document/embedded_profile.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

#include "engine/base/text.h"
#include "engine/base/xml.h"

namespace neet {

namespace {

uint32_t Be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

constexpr size_t kPngSignature = 8;
constexpr uint8_t kPngProfileChunk[4] = {'i', 'C', 'C', 'P'};

constexpr uint16_t kJpegStart = 0xFFD8;
constexpr uint16_t kJpegEnd = 0xFFD9;
constexpr uint16_t kJpegScan = 0xFFDA;
constexpr uint16_t kJpegApp2 = 0xFFE2;
// "ICC_PROFILE\0", then the sequence number and the count of segments.
constexpr char kIccIdentifier[12] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', '\0'};
constexpr size_t kIccHeader = sizeof(kIccIdentifier) + 2;

// The iCCP chunk's data: name, zero, method, compressed profile.
bool InflateProfileChunk(std::span<const uint8_t> data, std::vector<uint8_t>* out) {
    // The profile name ends at the first zero byte, and at least one byte, the method, must follow
    // it.
    const auto zero = std::find(data.begin(), data.end(), uint8_t{0});
    if (zero == data.end() || zero + 1 == data.end()) return false;
    // The method byte sits right after the zero. With the 3-byte name "ICC", the zero is at 3, the
    // method at 4 and the compressed data starts at 5.
    const size_t method = static_cast<size_t>(zero - data.begin()) + 1;
    if (data[method] != 0) return false;
    const std::span<const uint8_t> packed = data.subspan(method + 1);
    // ZlibDecode takes an int length, so larger data is refused before the cast.
    if (packed.size() > size_t(INT_MAX)) return false;
    CStringMerge inflated;
    if (!ZlibDecode(packed.data(), static_cast<int>(packed.size()), inflated, kMaxEmbeddedProfile)) return false;
    out->assign(inflated.Buffer(), inflated.Buffer() + inflated.Length());
    return true;
}

}  // namespace

bool FindPngProfile(std::span<const uint8_t> file, std::vector<uint8_t>* out) {
    if (file.size() < kPngSignature) return false;
    size_t pos = kPngSignature;
    // Each chunk needs 8 header bytes: its length and its type.
    while (file.size() - pos >= 8) {
        // The length is held in 64 bits, so length + 4 below cannot overflow for any 32-bit value.
        const uint64_t length = Be32(&file[pos]);
        const uint8_t* type = &file[pos + 4];
        pos += 8;
        const uint64_t left = file.size() - pos;
        // A zero-length iCCP chunk is passed over like any other chunk.
        if (length != 0 && std::memcmp(type, kPngProfileChunk, 4) == 0) {
            if (length > left) return false;
            return InflateProfileChunk(file.subspan(pos, length), out);
        }
        // The data and the 4-byte checksum.
        if (length + 4 > left) return false;
        pos += length + 4;
    }
    return false;
}

bool FindJpegProfile(std::span<const uint8_t> file, std::vector<uint8_t>* out) {
    if (file.size() < 2 || Be16(file.data()) != kJpegStart) return false;
    struct Piece {
        uint8_t sequence;
        std::span<const uint8_t> data;
    };
    std::vector<Piece> pieces;
    size_t pos = 2;
    while (file.size() - pos >= 4) {
        const uint16_t marker = Be16(&file[pos]);
        // Bytes that are not a marker, the end marker or the start of the scan stop the walk.
        // Pieces found before that point are still used.
        if ((marker >> 8) != 0xFF || marker == kJpegEnd || marker == kJpegScan) break;
        const uint16_t length = Be16(&file[pos + 2]);
        pos += 4;
        // The length counts its own two bytes. A length below 2, or one that runs past the file,
        // stops the walk.
        if (length < 2 || size_t(length - 2) > file.size() - pos) break;
        const std::span<const uint8_t> payload = file.subspan(pos, length - 2);
        pos += payload.size();
        if (marker != kJpegApp2 || payload.size() < kIccHeader ||
            std::memcmp(payload.data(), kIccIdentifier, sizeof(kIccIdentifier)) != 0)
            continue;
        // The byte after the identifier is the sequence number. The following count byte is not
        // read.
        pieces.push_back({payload[sizeof(kIccIdentifier)], payload.subspan(kIccHeader)});
    }
    // The stable sort keeps file order among equal sequence numbers, so the skip below keeps the
    // first of any duplicates.
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const Piece& a, const Piece& b) { return a.sequence < b.sequence; });
    std::vector<uint8_t> joined;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0 && pieces[i].sequence == pieces[i - 1].sequence) continue;
        joined.insert(joined.end(), pieces[i].data.begin(), pieces[i].data.end());
    }
    // With no pieces the answer is false and out is left untouched.
    if (joined.empty()) return false;
    *out = std::move(joined);
    return true;
}

}  // namespace neet
