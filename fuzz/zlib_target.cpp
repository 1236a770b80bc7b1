// The zlib wrappers: the bytes (after two bytes of output capacity) are a
// compressed stream for both decoders, which must agree and stay inside their
// bounds, and the whole input must survive compressing and decompressing.
#include <zlib.h>

#include <cstring>
#include <vector>

#include "engine/base/text.h"
#include "engine/base/xml.h"
#include "fuzz/targets.h"

namespace kvfuzz {

int FuzzZlib(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return -1;  // keeps a run quick; the wrappers take int sizes
    const int n = static_cast<int>(size);
    if (size >= 2) {
        const int capacity = data[0] | data[1] << 8;
        const uint8_t* stream = data + 2;
        const int streamLen = n - 2;
        // Slack past the capacity shows a decoder that writes beyond it.
        std::vector<uint8_t> fixed(static_cast<size_t>(capacity) + 64, 0xA5);
        int fixedLen = -1;
        const bool fixedOk = neet::ZlibDecode(stream, streamLen, fixed.data(), &fixedLen, capacity);
        FuzzCheck(fixedOk ? fixedLen >= 0 && fixedLen <= capacity : fixedLen == 0, "the fixed decoder's length");
        for (size_t i = static_cast<size_t>(capacity); i < fixed.size(); ++i)
            FuzzCheck(fixed[i] == 0xA5, "the fixed decoder stays inside its capacity");

        constexpr uint64_t kCap = 1u << 20;
        neet::CStringMerge grown;
        grown.Add("keep");
        const bool grownOk = neet::ZlibDecode(stream, streamLen, grown, kCap);
        if (!grownOk) {
            FuzzCheck(grown.Length() == 4 && std::memcmp(grown.Buffer(), "keep", 5) == 0,
                      "a failed growing decode leaves the buffer as it was");
        } else {
            FuzzCheck(grown.Length() - 4 <= kCap, "the growing decoder keeps its cap");
        }
        // Both decoders read one stream the same way wherever both can hold it.
        const uint64_t produced = grownOk ? grown.Length() - 4 : 0;
        if (fixedOk) {
            FuzzCheck(grownOk && produced == static_cast<uint64_t>(fixedLen) &&
                          std::memcmp(grown.Buffer() + 4, fixed.data(), produced) == 0,
                      "the decoders agree");
        } else if (grownOk) {
            FuzzCheck(produced > static_cast<uint64_t>(capacity), "the fixed decoder fails only for want of room");
        }
    }

    std::vector<uint8_t> packed(compressBound(static_cast<uLong>(size)));
    int packedLen = 0;
    FuzzCheck(neet::ZlibEncode(data, n, packed.data(), &packedLen, static_cast<int>(packed.size())),
              "compressing into the bound succeeds");
    std::vector<uint8_t> back(size + 1);
    int backLen = 0;
    FuzzCheck(neet::ZlibDecode(packed.data(), packedLen, back.data(), &backLen, static_cast<int>(back.size())) &&
                  backLen == n && (size == 0 || std::memcmp(back.data(), data, size) == 0),
              "what was compressed comes back");
    return 0;
}

}  // namespace kvfuzz
