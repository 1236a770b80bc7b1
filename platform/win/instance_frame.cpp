/*
 * Turns frames into bytes and cuts them back out of a byte stream. EncodeFrame writes the header
 * fields little-endian and then appends the payload. FrameReader first gathers the 36 header bytes
 * and checks kind and size in ReadHeader, then collects exactly that many payload bytes. A caller
 * feeds bytes, checks state(), and calls Take() after each kFrame.
 */
#include "platform/win/instance_frame.h"

#include <algorithm>
#include <utility>

namespace win::detail {

namespace {

// Least significant byte first; with bytes 4 only the low 32 bits are written.
void Put(std::vector<std::uint8_t>& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::uint64_t Get(const std::uint8_t* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= std::uint64_t(p[i]) << (8 * i);
    return v;
}

// Only kinds 1 to 5 pass.
bool KnownKind(std::uint32_t kind) {
    return kind >= static_cast<std::uint32_t>(FrameKind::kFindWindow) &&
           kind <= static_cast<std::uint32_t>(FrameKind::kReply);
}

}  // namespace

std::vector<std::uint8_t> EncodeFrame(const InstanceFrame& frame) {
    if (frame.payload.size() > kMaxFramePayload) return {};
    std::vector<std::uint8_t> out;
    out.reserve(kFrameHeaderSize + frame.payload.size());
    Put(out, static_cast<std::uint32_t>(frame.kind), 4);
    Put(out, frame.message, 4);
    Put(out, frame.wParam, 8);
    Put(out, static_cast<std::uint64_t>(frame.lParam), 8);
    Put(out, frame.dwData, 8);
    Put(out, frame.payload.size(), 4);
    out.insert(out.end(), frame.payload.begin(), frame.payload.end());
    return out;
}

std::size_t FrameReader::Missing() const {
    if (state_ != State::kNeedMore) return 0;
    // A short header asks only for header bytes, so no read reaches into the payload before its
    // size is known.
    if (header_.size() < kFrameHeaderSize) return kFrameHeaderSize - header_.size();
    return payloadSize_ - frame_.payload.size();
}

std::size_t FrameReader::Feed(const std::uint8_t* data, std::size_t size) {
    std::size_t taken = 0;
    while (state_ == State::kNeedMore && taken < size) {
        // Example: a header giving size 10, fed 40 bytes, takes 36 and reads the header, then
        // takes 4, leaving Missing() at 6.
        const std::size_t n = std::min(Missing(), size - taken);
        if (header_.size() < kFrameHeaderSize) {
            header_.insert(header_.end(), data + taken, data + taken + n);
            taken += n;
            if (header_.size() == kFrameHeaderSize) ReadHeader();
        } else {
            frame_.payload.insert(frame_.payload.end(), data + taken, data + taken + n);
            taken += n;
            if (frame_.payload.size() == payloadSize_) state_ = State::kFrame;
        }
    }
    return taken;
}

void FrameReader::ReadHeader() {
    const std::uint8_t* h = header_.data();
    const auto kind = static_cast<std::uint32_t>(Get(h, 4));
    // The size at offset 32 is checked before any field is kept.
    payloadSize_ = static_cast<std::uint32_t>(Get(h + 32, 4));
    if (!KnownKind(kind) || payloadSize_ > kMaxFramePayload) {
        // Take() leaves kBad as it is, so this state lasts.
        state_ = State::kBad;
        return;
    }
    frame_.kind = static_cast<FrameKind>(kind);
    frame_.message = static_cast<std::uint32_t>(Get(h + 4, 4));
    frame_.wParam = Get(h + 8, 8);
    frame_.lParam = static_cast<std::int64_t>(Get(h + 16, 8));
    frame_.dwData = Get(h + 24, 8);
    frame_.payload.clear();
    frame_.payload.reserve(payloadSize_);
    // With no payload bytes to come, Feed could never end this frame.
    if (payloadSize_ == 0) state_ = State::kFrame;
}

InstanceFrame FrameReader::Take() {
    InstanceFrame frame = std::move(frame_);
    frame_ = InstanceFrame();
    header_.clear();
    payloadSize_ = 0;
    if (state_ == State::kFrame) state_ = State::kNeedMore;
    return frame;
}

}  // namespace win::detail
