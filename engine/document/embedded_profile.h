// The ICC profile a PNG or JPEG file carries, found by walking the file's
// bytes: the iCCP chunk of a PNG, the "ICC_PROFILE" APP2 segments of a JPEG.
// Opening an image with a profile gives the document that profile as its RGB
// working space.
//
// The bytes are untrusted: every length is checked against the buffer before
// it is used, and an inflated profile is limited in size.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace neet {

// The largest profile an iCCP chunk may inflate to. Real profiles are at most
// a few megabytes; the limit keeps a crafted chunk from exhausting memory.
inline constexpr uint64_t kMaxEmbeddedProfile = 32u << 20;

// The profile of the first iCCP chunk of a PNG, inflated into *out. False,
// *out untouched, when there is none before the end, the chunk reaches past
// the end, its name has no terminator and method byte, the method is not 0
// (deflate) or the data does not inflate within the limit. Reading stops at
// the first iCCP chunk whatever it holds.
bool FindPngProfile(std::span<const uint8_t> file, std::vector<uint8_t>* out);

// The profile of a JPEG: the payloads of the APP2 segments that start with
// "ICC_PROFILE\0", a sequence number and a count, joined in the order of
// their sequence numbers (a repeated number keeps its first segment). Other
// APP2 segments are skipped. The walk stops at the start of the scan, at the
// end of the image, at a byte that is no marker and at a segment reaching
// past the end. False, *out untouched, when no profile data was found.
bool FindJpegProfile(std::span<const uint8_t> file, std::vector<uint8_t>* out);

}  // namespace neet
