// The frames a second start sends to the running instance over its socket:
// the bytes after the first are the stream, which the first cuts into pieces
// of 1 to 64 bytes as a socket might deliver it. Every frame the reader cuts
// out must be exactly the bytes it took, its payload within the limit; a
// refused stream takes nothing more.
#include <algorithm>
#include <vector>

#include "fuzz/targets.h"
#include "platform/win/instance_frame.h"

namespace kvfuzz {

int FuzzInstanceFrame(const uint8_t* data, size_t size) {
    using win::detail::FrameReader;
    if (size == 0) return -1;
    const size_t piece = 1 + data[0] % 64;
    const uint8_t* stream = data + 1;
    const size_t length = size - 1;
    FrameReader reader;
    size_t at = 0;
    size_t frameStart = 0;
    while (at < length) {
        const size_t offered = std::min(piece, length - at);
        const size_t taken = reader.Feed(stream + at, offered);
        FuzzCheck(taken <= offered, "the reader takes no more than it is given");
        at += taken;
        if (reader.state() == FrameReader::State::kBad) {
            FuzzCheck(reader.Feed(stream + at, length - at) == 0, "a refused stream takes nothing more");
            return 0;
        }
        if (reader.state() == FrameReader::State::kFrame) {
            const win::detail::InstanceFrame frame = reader.Take();
            FuzzCheck(frame.payload.size() <= win::detail::kMaxFramePayload, "the payload stays within the limit");
            const std::vector<uint8_t> again = win::detail::EncodeFrame(frame);
            FuzzCheck(again.size() == at - frameStart && std::equal(again.begin(), again.end(), stream + frameStart),
                      "a frame is exactly the bytes it was read from");
            frameStart = at;
            continue;
        }
        FuzzCheck(taken == offered, "a reader that needs more takes all it is given");
        FuzzCheck(reader.Missing() > 0, "a reader that needs more says how much");
    }
    return 0;
}

}  // namespace kvfuzz
