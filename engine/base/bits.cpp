/*
 * Supplies the 1-bit helpers and the bit buffer. Runs of bits are copied or filled in steps of at
 * most one byte, each step combined into the destination through a raster operation under a mask.
 * CBitBuffer keeps one position, pos_ bytes plus bit_ bits, shared by reads, writes and seeks;
 * writes and forward seeks reserve space through Touch, which grows the block with realloc and
 * zero-fills it, while reads are checked against the capacity by CanRead. A failed allocation
 * blocks every later Touch until Free.
 */
#include "engine/base/bits.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace neet {

// Mask rows cover shifts 0 to 7; e.g. i = 3 gives bit 8, low mask 7, high mask 0xF8 and run mask
// 15.
CBitFlags::CBitFlags() {
    for (int i = 0; i < 8; ++i) {
        table_[kBit + i] = 1u << i;
        table_[kLowMask + i] = (1u << i) - 1;
        table_[kHighMask + i] = (0xFFu << i) & 0xFF;
        table_[kRunMask + i] = (2u << i) - 1;
    }
    for (uint32_t v = 0; v < 256; ++v) table_[kByteCount + v] = std::popcount(v);
    for (uint32_t v = 0; v < 16; ++v) table_[kNibbleCount + v] = std::popcount(v);
    for (uint32_t v = 0; v < 4; ++v) table_[kPairCount + v] = std::popcount(v);
}

const uint32_t* BitFlags() {
    // Function-local static, initialised once on the first call as the language guarantees.
    static const CBitFlags flags;
    return flags.Table();
}

// Bit i is bit i & 7 of byte i >> 3; e.g. i = 10 reads bit 2 of byte 1.
bool BitGet(const void* data, int i) { return (static_cast<const uint8_t*>(data)[i >> 3] >> (i & 7)) & 1; }

void BitPut(void* data, int i, bool value) {
    uint8_t& b = static_cast<uint8_t*>(data)[i >> 3];
    const uint8_t m = static_cast<uint8_t>(1u << (i & 7));
    b = value ? (b | m) : (b & ~m);
}

void BitUpsideDown8(uint8_t* byte) { *byte = BitReversed(*byte); }

namespace {

// Applies op to the bits of d selected by mask; s holds the source bits in place.
inline uint8_t Combine(uint8_t d, uint32_t s, uint32_t mask, TRop op) {
    // Masking s first limits every operation to the selected bits; AND keeps the others by or-ing
    // ~mask into the source.
    s &= mask;
    switch (op) {
    case ROP_COPY: return static_cast<uint8_t>((d & ~mask) | s);
    case ROP_AND: return static_cast<uint8_t>(d & (s | ~mask));
    case ROP_OR: return static_cast<uint8_t>(d | s);
    case ROP_ANDNOT: return static_cast<uint8_t>(d & ~s);
    case ROP_XOR: return static_cast<uint8_t>(d ^ s);
    }
    return d;
}

// Writes n (<= 8) bits held in the low bits of bits at bit dstBit of dst.
inline void PutRun(uint8_t* dst, int dstBit, uint32_t bits, int n, TRop op) {
    uint8_t* d = dst + (dstBit >> 3);
    const int off = dstBit & 7;
    // n <= 8 and off <= 7 keep the mask within 15 bits, two bytes; e.g. off 5, n 6 gives 0x7E0,
    // three bits in d[0] and three in d[1].
    const uint32_t mask = ((1u << n) - 1) << off;
    const uint32_t v = bits << off;
    d[0] = Combine(d[0], v, mask & 0xFF, op);
    // The second byte is written only when the run crosses the byte boundary.
    if (off + n > 8) d[1] = Combine(d[1], v >> 8, mask >> 8, op);
}

}  // namespace

int BitCopyBase(const uint8_t* src, int srcBit, int count, uint8_t* dst, int dstBit, TRop op) {
    const int sOff = srcBit & 7;
    // Cut at the end of the source byte so one byte read supplies the whole step; e.g. srcBit 13
    // (offset 5) with count 10 takes 3 bits.
    const int n = std::min({count, 8, 8 - sOff});
    if (n <= 0) return 0;
    // Bits above n in the shifted byte are dropped by PutRun's mask.
    PutRun(dst, dstBit, static_cast<uint32_t>(src[srcBit >> 3]) >> sOff, n, op);
    return n;
}

int BitFillBase(uint8_t* dst, int dstBit, int count, bool value, TRop op) {
    const int n = std::min(count, 8);
    if (n <= 0) return 0;
    PutRun(dst, dstBit, value ? 0xFFu : 0u, n, op);
    return n;
}

void BitCopy(const uint8_t* src, int srcBit, int count, uint8_t* dst, int dstBit, TRop op) {
    // Each step takes what is left of one source byte, so the source is never
    // read past the run's last byte.
    for (int k = 0; k < count;) k += BitCopyBase(src, srcBit + k, count - k, dst, dstBit + k, op);
}

void BitFill(uint8_t* dst, int dstBit, int count, bool value, TRop op) {
    // Steps end on destination byte boundaries so that each touches one byte.
    for (int k = 0; k < count;) {
        // e.g. dstBit 3, count 20 runs as steps of 5, 8 and 7 bits.
        const int room = 8 - ((dstBit + k) & 7);
        k += BitFillBase(dst, dstBit + k, std::min(count - k, room), value, op);
    }
}

// The C library already picks the widest stores for the length.
void NMemSet(void* p, int value, uint64_t length) { std::memset(p, value, length); }
void NMemCpy(void* dst, const void* src, uint64_t length) { std::memcpy(dst, src, length); }

// ---------------------------------------------------------------------------

CBitBuffer::CBitBuffer(int step) : step_(std::max(step, 1)), growth_(step_) {}

CBitBuffer::~CBitBuffer() { std::free(data_); }

void CBitBuffer::Free() {
    std::free(data_);
    data_ = nullptr;
    capacity_ = pos_ = bit_ = 0;
    growth_ = step_;
    // A buffer that is freed starts over, so an earlier failure must not make
    // every later write fail.
    outOfMemory_ = false;
}

bool CBitBuffer::Touch(int64_t n) {
    if (outOfMemory_) return false;
    if (n < 0) return false;
    const int extra = bit_ != 0 ? 1 : 0;
    // A partly filled byte counts as one more needed byte.
    const int64_t need = pos_ + n + extra;
    if (need <= capacity_) return true;
    int64_t g = growth_;
    // Growth is growth_ or a multiple large enough for the request; e.g. growth 16, capacity 16,
    // pos 10, n 40: need 50, g = 16 * 3 = 48, cap 64.
    if (n + extra >= g) g = g * (n / g + 1);
    const int64_t cap = std::max(capacity_ + g, need);
    // Going past the cap blocks writing just as a failed realloc does.
    if (cap > kMaxCapacity) {
        outOfMemory_ = true;
        return false;
    }
    auto* p = static_cast<uint8_t*>(std::realloc(data_, static_cast<size_t>(cap)));
    if (p == nullptr) {
        // The old block stays valid and readable; only writing stops.
        outOfMemory_ = true;
        return false;
    }
    // Grown bytes are cleared: a reader must never see memory nobody wrote.
    std::memset(p + capacity_, 0, static_cast<size_t>(cap - capacity_));
    data_ = p;
    capacity_ = cap;
    return true;
}

// Checked in bits, so a read starting mid-byte is bounded exactly; with no block nothing can be
// read.
bool CBitBuffer::CanRead(int64_t bits) const { return data_ != nullptr && pos_ * 8 + bit_ + bits <= capacity_ * 8; }

// Works on the absolute bit offset so carries reach pos_; e.g. pos 2, bit 6, +5 gives offset 27:
// pos 3, bit 3.
void CBitBuffer::Advance(int64_t bits) {
    const int64_t at = pos_ * 8 + bit_ + bits;
    pos_ = at >> 3;
    bit_ = static_cast<int>(at & 7);
}

bool CBitBuffer::PutBits(uint32_t value, int count) {
    // count / 8 + 2 bytes covers a run of up to 32 bits that starts mid-byte and spills into one
    // more byte.
    if (!Touch(count / 8 + 2)) return false;
    for (int i = 0; i < count; ++i) {
        BitPut(data_ + pos_, bit_, (value >> i) & 1);
        Advance(1);
    }
    return true;
}

// Unchecked; callers test CanRead first. Bits are gathered least significant first, matching
// PutBits.
uint32_t CBitBuffer::TakeBits(int count) {
    uint32_t v = 0;
    for (int i = 0; i < count; ++i) {
        if (BitGet(data_ + pos_, bit_)) v |= 1u << i;
        Advance(1);
    }
    return v;
}

bool CBitBuffer::WriteBYTE(uint8_t v) { return WriteBufferByte(&v, 1); }

bool CBitBuffer::WriteWORD(uint16_t v) {
    const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    return WriteBufferByte(b, 2);
}

bool CBitBuffer::WriteDWORD(uint32_t v) {
    const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                          static_cast<uint8_t>(v >> 24)};
    return WriteBufferByte(b, 4);
}

bool CBitBuffer::WriteBufferByte(const void* data, int64_t n) {
    if (n <= 0) return true;
    // Mid-byte, the bytes can only go in bit by bit.
    if (bit_ != 0) return n <= kMaxBitRun / 8 && WriteBufferBit(data, n * 8);
    if (!Touch(n)) return false;
    std::memcpy(data_ + pos_, data, static_cast<size_t>(n));
    pos_ += n;
    return true;
}

bool CBitBuffer::WriteBufferBit(const void* data, int64_t count) {
    if (count <= 0) return false;
    if (!Touch(count / 8 + 2)) return false;
    const auto* src = static_cast<const uint8_t*>(data);
    for (int64_t i = 0; i < count; ++i) {
        // Source bits are read LSB first too; e.g. a byte written at bit_ 3 fills bits 3 to 7 of
        // one byte and 0 to 2 of the next.
        BitPut(data_ + pos_, bit_, BitGet(src + (i >> 3), static_cast<int>(i & 7)));
        Advance(1);
    }
    return true;
}

bool CBitBuffer::WriteBit(uint32_t value, int count) {
    // At most 32 because value holds the bits.
    if (count <= 0 || count > 32) return false;
    return PutBits(value, count);
}

bool CBitBuffer::WriteAlignBYTE(bool fill) {
    if (bit_ == 0) return true;
    // Fills the rest of the current byte; e.g. bit_ 5 writes 3 bits, leaving the position aligned.
    return PutBits(fill ? 0xFFu : 0u, 8 - bit_);
}

bool CBitBuffer::WriteAlignWORD(bool fill) {
    if (!WriteAlignBYTE(fill)) return false;
    while (pos_ % 2 != 0)
        if (!WriteBYTE(fill ? 0xFF : 0x00)) return false;
    return true;
}

bool CBitBuffer::WriteAlignDWORD(bool fill) {
    if (!WriteAlignBYTE(fill)) return false;
    while (pos_ % 4 != 0)
        if (!WriteBYTE(fill ? 0xFF : 0x00)) return false;
    return true;
}

uint8_t CBitBuffer::ReadBYTE() {
    uint8_t v = 0;
    // A refused read also yields 0, the same as a stored zero.
    return ReadBufferByte(&v, 1) ? v : 0;
}

uint16_t CBitBuffer::ReadWORD() {
    uint8_t b[2];
    if (!ReadBufferByte(b, 2)) return 0;
    return static_cast<uint16_t>(b[0] | b[1] << 8);
}

uint32_t CBitBuffer::ReadDWORD() {
    uint8_t b[4];
    if (!ReadBufferByte(b, 4)) return 0;
    return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
}

bool CBitBuffer::ReadBufferByte(void* out, int64_t n) {
    // n is capped so that n * 8 cannot overflow before CanRead.
    if (n <= 0 || n > INT64_MAX / 8 || !CanRead(n * 8)) return false;
    if (bit_ != 0) return n <= kMaxBitRun / 8 && ReadBufferBit(out, n * 8);
    std::memcpy(out, data_ + pos_, static_cast<size_t>(n));
    pos_ += n;
    return true;
}

bool CBitBuffer::ReadBufferBit(void* out, int64_t count) {
    if (count <= 0 || !CanRead(count)) return false;
    auto* dst = static_cast<uint8_t*>(out);
    for (int64_t i = 0; i < count; ++i) {
        BitPut(dst + (i >> 3), static_cast<int>(i & 7), BitGet(data_ + pos_, bit_));
        Advance(1);
    }
    return true;
}

uint32_t CBitBuffer::ReadBit(int count) {
    if (count <= 0 || count > 32 || !CanRead(count)) return 0;
    return TakeBits(count);
}

int32_t CBitBuffer::ReadBitS(int count) {
    if (count <= 0 || count > 32 || !CanRead(count)) return 0;
    uint32_t v = TakeBits(count);
    // Sign extension; e.g. count 4 reading 0b1010 gives -6. At 32 bits the cast alone does it.
    if (count < 32 && (v >> (count - 1)) & 1) v |= ~0u << count;
    return static_cast<int32_t>(v);
}

// Backward moves always succeed and stop at the start; forward moves reserve the bytes through
// Touch, so seeking ahead can grow the buffer.
bool CBitBuffer::SeekByte(int n) {
    if (n < 0) {
        // Landing exactly on byte 0 keeps the bit like any other whole-byte move.
        if (pos_ + n < 0) {
            pos_ = bit_ = 0;
        } else {
            pos_ += n;
        }
        return true;
    }
    if (!Touch(n)) return false;
    pos_ += n;
    return true;
}

bool CBitBuffer::SeekBit(int n) {
    if (n < 0) {
        const int64_t at = pos_ * 8 + bit_ + n;
        // at <= 0 includes landing exactly on bit 0, so Advance is only reached with a positive
        // total.
        if (at <= 0) {
            pos_ = bit_ = 0;
        } else {
            Advance(n);
        }
        return true;
    }
    if (!Touch(n / 8 + 2)) return false;
    Advance(n);
    return true;
}

bool CBitBuffer::SeekAlign(int n) {
    if (n <= 0) return true;
    int64_t at = pos_ + (bit_ != 0 ? 1 : 0);
    // e.g. pos 5, bit 3, n 4: at becomes 6, then rounds up to 8.
    if (n > 1) at = (at + n - 1) / n * n;
    if (at > capacity_) return false;
    pos_ = at;
    bit_ = 0;
    return true;
}

}  // namespace neet
