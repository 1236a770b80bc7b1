// The frames in which a second start talks to the running instance over its
// local socket: a request (find the main window, send it a message, bring it
// to the front, ask whether it is minimised) and the reply to each.
//
// A frame is a 36-byte header, little-endian, and a payload:
//   u32 kind, u32 message, u64 wParam, i64 lParam, u64 dwData, u32 size,
//   then size bytes (the class name of a find, the data of WM_COPYDATA, the
//   class name the running instance reports).
// Whatever arrives on the socket is read as hostile: an unknown kind or a
// payload over kMaxFramePayload makes the reader refuse for good, and the
// connection is closed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace win::detail {

enum class FrameKind : std::uint32_t {
    kFindWindow = 1,     // payload: the class name asked for, UTF-16LE
    kSendMessage = 2,    // message, wParam, lParam; WM_COPYDATA: dwData and the data
    kSetForeground = 3,  // bring the main window to the front
    kIsIconic = 4,       // is the main window minimised
    kReply = 5,          // lParam: the result; a find's payload: the class name found
};

inline constexpr std::size_t kFrameHeaderSize = 36;
inline constexpr std::uint32_t kMaxFramePayload = 64 * 1024;

struct InstanceFrame {
    FrameKind kind = FrameKind::kReply;
    std::uint32_t message = 0;
    std::uint64_t wParam = 0;
    std::int64_t lParam = 0;
    std::uint64_t dwData = 0;
    std::vector<std::uint8_t> payload;
};

// The bytes of a frame; empty when its payload is over the limit.
std::vector<std::uint8_t> EncodeFrame(const InstanceFrame& frame);

// Takes a byte stream in pieces of any size and cuts frames out of it.
class FrameReader {
public:
    enum class State { kNeedMore, kFrame, kBad };

    // Takes bytes up to the end of the frame being read, never past it, and
    // returns how many it took. After kFrame, Take() hands the frame over
    // and reading goes on; after kBad nothing more is taken.
    std::size_t Feed(const std::uint8_t* data, std::size_t size);
    State state() const { return state_; }
    // How many bytes the frame being read still lacks (0 unless kNeedMore).
    std::size_t Missing() const;
    // The frame read; the reader then waits for the next one.
    InstanceFrame Take();

private:
    void ReadHeader();

    State state_ = State::kNeedMore;
    std::vector<std::uint8_t> header_;
    InstanceFrame frame_;
    std::uint32_t payloadSize_ = 0;
};

}  // namespace win::detail
