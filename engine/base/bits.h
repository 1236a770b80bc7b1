// 1-bit helpers: mask and bit-count tables, single bits, runs of bits combined
// with a raster operation, word-wise memory fill and copy, and CBitBuffer, a
// growable buffer written and read sequentially by bytes, words or bits.
//
// 1-bit rows keep pixel x in bit (x & 7) of byte x / 8, least significant bit
// first; every function here numbers bits the same way.
#pragma once

#include <cstdint>

namespace neet {

// The constant tables of 1-bit code, one flat array of 32-bit entries.
class CBitFlags {
public:
    static constexpr int kBit = 0;            // 8 entries: 1 << i
    static constexpr int kLowMask = 8;        // 8 entries: (1 << i) - 1
    static constexpr int kHighMask = 16;      // 8 entries: (0xFF << i) & 0xFF
    static constexpr int kRunMask = 24;       // 8 entries: (2 << i) - 1, i + 1 low bits
    static constexpr int kByteCount = 32;     // 256 entries: set bits of a byte
    static constexpr int kNibbleCount = 288;  // 16 entries: set bits of a nibble
    static constexpr int kPairCount = 304;    // 4 entries: set bits of two bits
    static constexpr int kSize = 308;

    CBitFlags();
    const uint32_t* Table() const { return table_; }
    uint32_t operator[](int i) const { return table_[i]; }

private:
    uint32_t table_[kSize];
};

// The process-wide table, built before first use and read-only afterwards.
const uint32_t* BitFlags();

// Raster operation of bit runs: how a source bit v combines into a destination bit d.
enum TRop : int {
    ROP_COPY = 0,    // d = v
    ROP_AND = 1,     // d = d & v
    ROP_OR = 2,      // d = d | v
    ROP_ANDNOT = 3,  // d = d & !v
    ROP_XOR = 4,     // d = d ^ v
};

bool BitGet(const void* data, int i);
void BitPut(void* data, int i, bool value);
// The byte with its bit order reversed (eight 1-bit pixels mirrored).
constexpr uint8_t BitReversed(uint8_t byte) {
    uint32_t v = byte;
    v = ((v & 0xF0) >> 4) | ((v & 0x0F) << 4);
    v = ((v & 0xCC) >> 2) | ((v & 0x33) << 2);
    v = ((v & 0xAA) >> 1) | ((v & 0x55) << 1);
    return static_cast<uint8_t>(v);
}
// Reverses the bit order of the byte in place.
void BitUpsideDown8(uint8_t* byte);

// Combines count bits of src from bit srcBit into dst from bit dstBit; bits
// outside the run are untouched; nothing happens for count <= 0.
void BitCopy(const uint8_t* src, int srcBit, int count, uint8_t* dst, int dstBit, TRop op);
// Combines count bits of dst from bit dstBit with the constant value.
void BitFill(uint8_t* dst, int dstBit, int count, bool value, TRop op);
// One step of the above: at most 8 bits from one source byte (count is cut at
// the end of that byte), written into one destination byte or across two.
// Returns the number of bits done.
int BitCopyBase(const uint8_t* src, int srcBit, int count, uint8_t* dst, int dstBit, TRop op);
int BitFillBase(uint8_t* dst, int dstBit, int count, bool value, TRop op);

// memset / memcpy of length bytes (the areas of NMemCpy must not overlap).
void NMemSet(void* p, int value, uint64_t length);
void NMemCpy(void* dst, const void* src, uint64_t length);

// A growable byte buffer with one read/write position (byte plus bit inside
// the byte). Multi-byte values are little-endian; bits fill each byte from its
// least significant bit. What was written ends at the position reached; reads
// stop at the capacity, and bytes grown but never written read as 0.
//
// Positions and sizes are 64-bit so that no sum of a position and a count can
// wrap; the capacity stays within kMaxCapacity, the int sizes its callers pass.
class CBitBuffer {
public:
    static constexpr int64_t kMaxCapacity = INT32_MAX;
    static constexpr int64_t kMaxBitRun = INT32_MAX;

    explicit CBitBuffer(int step);
    ~CBitBuffer();
    CBitBuffer(const CBitBuffer&) = delete;
    CBitBuffer& operator=(const CBitBuffer&) = delete;

    // Releases the data, rewinds, and clears a previous allocation failure.
    void Free();
    // Makes room for n more bytes at the position.
    bool Touch(int64_t n);

    bool WriteBYTE(uint8_t v);
    bool WriteWORD(uint16_t v);
    bool WriteDWORD(uint32_t v);
    // Counts are 64-bit: a whole stream of any size is copied in one write
    // at a byte boundary. Inside a byte the bytes go bit by bit, at most
    // kMaxBitRun bits: a longer run is refused there.
    bool WriteBufferByte(const void* data, int64_t n);
    bool WriteBufferBit(const void* data, int64_t count);
    bool WriteBit(uint32_t value, int count);
    bool WriteAlignBYTE(bool fill);
    bool WriteAlignWORD(bool fill);
    bool WriteAlignDWORD(bool fill);

    // 0 without moving when the value would reach past the capacity.
    uint8_t ReadBYTE();
    uint16_t ReadWORD();
    uint32_t ReadDWORD();
    // The same limit inside a byte as WriteBufferByte.
    bool ReadBufferByte(void* out, int64_t n);
    bool ReadBufferBit(void* out, int64_t count);
    uint32_t ReadBit(int count);
    int32_t ReadBitS(int count);

    bool SeekByte(int n);
    bool SeekBit(int n);
    // Moves to the next byte when inside one, then forward to the next multiple
    // of n (n > 1). Never past the capacity: such a move is refused and the
    // position stays, so a wild alignment cannot make the next write reserve
    // the gap. Writers pad with WriteAlign* instead.
    bool SeekAlign(int n);
    void SeekSet() { pos_ = bit_ = 0; }

    const uint8_t* Data() const { return data_; }
    uint8_t* Data() { return data_; }
    int64_t Capacity() const { return capacity_; }
    int64_t BytePos() const { return pos_; }
    int BitPos() const { return bit_; }
    bool OutOfMemory() const { return outOfMemory_; }

private:
    bool CanRead(int64_t bits) const;
    void Advance(int64_t bits);
    bool PutBits(uint32_t value, int count);
    uint32_t TakeBits(int count);

    int step_;
    int growth_;
    int64_t capacity_ = 0;
    bool outOfMemory_ = false;
    int64_t pos_ = 0;
    int bit_ = 0;
    uint8_t* data_ = nullptr;
};

}  // namespace neet
