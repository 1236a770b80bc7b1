// The bit buffer: the bytes are a program of writes, reads and seeks, run on
// a CBitBuffer and on a plain model of its bits side by side. Every result,
// every position and every bit read must match the model, and the position
// never passes the capacity.
#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "engine/base/bits.h"
#include "fuzz/targets.h"

namespace kvfuzz {

namespace {

// Reads the program's operands; past the end every operand is 0.
class Input {
public:
    Input(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
    bool More() const { return p_ < end_; }
    uint8_t Byte() { return p_ < end_ ? *p_++ : 0; }
    // Bytes are taken least significant first, so operand bytes 01 02 03 04 give 0x04030201; near
    // the end the missing bytes read as 0.
    uint32_t Word() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t{Byte()} << (8 * i);
        return v;
    }
    // Mostly small counts, now and then one far out of range.
    int Count(int small) {
        // The top three bits pick the kind: 0 to 31 give 0 down to -31, 32 to 63 give INT_MAX or
        // INT_MIN by the low bit, 64 to 95 give a power of two from 2^30 down to 2 (b = 64 shifts
        // by 5, giving 2^26), and 96 and up give 0 to `small`.
        const uint8_t b = Byte();
        switch (b >> 5) {
            case 0: return -static_cast<int>(b & 31);
            case 1: return b & 1 ? INT_MAX : INT_MIN;
            case 2: return (INT_MAX >> (1 + b % 30)) + 1;
            default: return b % (small + 1);
        }
    }

private:
    const uint8_t* p_;
    const uint8_t* end_;
};

// The bits the buffer should hold: grown bytes are 0, writes set bits.
struct Model {
    // One bit per buffer bit, least significant first in each byte, the same order `bitOf` uses.
    std::vector<uint8_t> bytes;

    // Only ever enlarges, so a freed buffer needs a fresh model rather than a Grow.
    void Grow(int64_t capacity) {
        if (static_cast<int64_t>(bytes.size()) < capacity) bytes.resize(static_cast<size_t>(capacity), 0);
    }
    // Bit i is bit i & 7 of byte i >> 3; i = 11 is bit 3 of byte 1.
    bool Get(int64_t i) const { return (bytes[static_cast<size_t>(i >> 3)] >> (i & 7)) & 1; }
    void Put(int64_t i, bool v) {
        uint8_t& b = bytes[static_cast<size_t>(i >> 3)];
        b = static_cast<uint8_t>(v ? b | (1u << (i & 7)) : b & ~(1u << (i & 7)));
    }
};

constexpr int kSource = 64;  // bytes of source data a block write may take

}  // namespace

int FuzzBitBuffer(const uint8_t* data, size_t size) {
    Input in(data, size);
    // The first byte gives the constructor a value from 1 to 32; every later byte is an operation
    // or its operand.
    neet::CBitBuffer buf(1 + in.Byte() % 32);
    Model m;
    uint8_t src[kSource];
    uint8_t out[kSource];
    // The absolute bit position; byte 3, bit 5 is position 29.
    auto where = [&] { return buf.BytePos() * 8 + buf.BitPos(); };
    // A write of `bits` bits from `bitsOf` either fails and leaves everything,
    // or moves the position by that much and sets exactly those bits.
    auto wrote = [&](bool ok, int64_t before, int64_t bits, auto bitsOf) {
        // Capacity counts bytes, and a write may have grown the buffer, so the model is enlarged
        // before Put indexes into it.
        m.Grow(buf.Capacity());
        if (!ok) {
            FuzzCheck(where() == before, "a refused write does not move");
            return;
        }
        FuzzCheck(where() == before + bits, "a write moves by its bits");
        for (int64_t i = 0; i < bits; ++i) m.Put(before + i, bitsOf(i));
    };
    auto read = [&](bool ok, int64_t before, int64_t bits, auto bitsOf) {
        // A read needs a buffer with bytes and its whole range under Capacity() * 8; with capacity
        // 2, a read of 8 bits from position 10 would end at 18 past 16 and must be refused.
        const bool fits = buf.Capacity() > 0 && before + bits <= buf.Capacity() * 8;
        // A read of zero bits counts as a failure.
        FuzzCheck(ok == (bits > 0 && fits), "a read succeeds exactly when its bits are there");
        if (!ok) {
            FuzzCheck(where() == before, "a refused read does not move");
            return;
        }
        FuzzCheck(where() == before + bits, "a read moves by its bits");
        for (int64_t i = 0; i < bits; ++i) FuzzCheck(bitsOf(i) == m.Get(before + i), "a read gives the bits written");
    };
    auto bitOf = [](const void* p, int64_t i) { return (static_cast<const uint8_t*>(p)[i >> 3] >> (i & 7)) & 1; };

    // Each pass takes one operation byte and its operands until the input runs out; operands past
    // the end are 0.
    while (in.More()) {
        const int64_t before = where();
        const uint8_t op = in.Byte();
        // Only the low four bits choose the operation.
        switch (op % 16) {
            case 0: {  // WriteBit
                const uint32_t v = in.Word();
                const int count = in.Count(32);
                const bool ok = buf.WriteBit(v, count);
                // Count(32) yields negatives, the int extremes and large powers of two, so both
                // sides of the 1 to 32 range are tried.
                FuzzCheck(ok == (count >= 1 && count <= 32), "WriteBit takes 1 to 32 bits");
                wrote(ok, before, ok ? count : 0, [&](int64_t i) { return (v >> i) & 1; });
                break;
            }
            case 1: case 2: case 3: {  // WriteBYTE, WriteWORD, WriteDWORD
                const uint32_t v = in.Word();
                const int bytes = op % 16 == 1 ? 1 : op % 16 == 2 ? 2 : 4;
                const bool ok = bytes == 1   ? buf.WriteBYTE(static_cast<uint8_t>(v))
                                : bytes == 2 ? buf.WriteWORD(static_cast<uint16_t>(v))
                                             : buf.WriteDWORD(v);
                // Word writes have no invalid count, so they must always succeed, growing the
                // buffer as needed.
                FuzzCheck(ok, "a word write succeeds");
                // The model takes v's bits from the lowest up, so a WORD write must store v's low
                // 16 bits in that order.
                wrote(ok, before, bytes * 8, [&](int64_t i) { return (v >> i) & 1; });
                break;
            }
            case 4: {  // WriteBufferByte
                for (uint8_t& b : src) b = in.Byte();
                int n = in.Count(kSource);
                // A count beyond the source is taken only where it must be refused.
                if (n > kSource && (buf.BitPos() == 0 || n <= INT_MAX / 8)) n = kSource;
                const bool ok = buf.WriteBufferByte(src, n);
                // Zero and negative counts succeed and write nothing, so the expected bit count is
                // 0 for them.
                FuzzCheck(ok == (n <= kSource), "WriteBufferByte takes what fits an int in bits");
                wrote(ok, before, ok && n > 0 ? int64_t{n} * 8 : 0, [&](int64_t i) { return bitOf(src, i); });
                break;
            }
            case 5: {  // WriteBufferBit
                for (uint8_t& b : src) b = in.Byte();
                // Only the top is clamped; zero and negative counts stay and must be refused.
                const int count = std::min(in.Count(kSource * 8), kSource * 8);
                const bool ok = buf.WriteBufferBit(src, count);
                FuzzCheck(ok == (count > 0), "WriteBufferBit takes a positive count");
                wrote(ok, before, ok ? count : 0, [&](int64_t i) { return bitOf(src, i); });
                break;
            }
            case 6: case 7: case 8: {  // WriteAlignBYTE, WriteAlignWORD, WriteAlignDWORD
                const bool fill = in.Byte() & 1;
                const int unit = op % 16 == 6 ? 1 : op % 16 == 7 ? 2 : 4;
                const bool ok = unit == 1 ? buf.WriteAlignBYTE(fill) : unit == 2 ? buf.WriteAlignWORD(fill) : buf.WriteAlignDWORD(fill);
                FuzzCheck(ok, "an alignment write succeeds");
                // Rounds up to the next multiple of 8 * unit bits: from position 13 with unit 2
                // the target is 16, so three fill bits are written; an aligned position writes
                // none.
                const int64_t target = (before + 8 * unit - 1) / (8 * unit) * (8 * unit);
                wrote(ok, before, target - before, [&](int64_t) { return fill; });
                break;
            }
            case 9: case 10: {  // ReadBit, ReadBitS
                const int count = in.Count(32);
                const bool valid = count >= 1 && count <= 32;
                const bool fits = buf.Capacity() > 0 && before + count <= buf.Capacity() * 8;
                // The signed result is cast back so its bits can be compared with the model.
                const uint32_t v = op % 16 == 9 ? buf.ReadBit(count) : static_cast<uint32_t>(buf.ReadBitS(count));
                read(valid && fits, before, valid && fits ? count : 0, [&](int64_t i) { return (v >> i) & 1; });
                // Every bit above the count must copy bit count - 1: reading 4 bits 1010 gives
                // 0xFFFFFFFA, whose top 28 bits are all set; count 32 is skipped because a 32-bit
                // shift is undefined.
                if (valid && fits && op % 16 == 10 && count < 32)
                    FuzzCheck((v >> (count - 1)) & 1 ? (v >> count) == (~0u >> count) : (v >> count) == 0,
                              "ReadBitS extends the sign");
                break;
            }
            case 11: {  // ReadBYTE, ReadWORD, ReadDWORD
                // Picks 1, 2 or 4 bytes.
                const int bytes = 1 << (in.Byte() % 3);
                const bool fits = buf.Capacity() > 0 && before + bytes * 8 <= buf.Capacity() * 8;
                const uint32_t v = bytes == 1 ? buf.ReadBYTE() : bytes == 2 ? buf.ReadWORD() : buf.ReadDWORD();
                // The word reads report no failure, so a refusal is seen only as 0 and an unmoved
                // position.
                if (!fits) FuzzCheck(v == 0, "a word read past the capacity gives 0");
                read(fits, before, fits ? bytes * 8 : 0, [&](int64_t i) { return (v >> i) & 1; });
                break;
            }
            case 12: {  // ReadBufferByte, ReadBufferBit
                // Cleared so that the bits compared come only from this read.
                std::memset(out, 0, sizeof(out));
                if (in.Byte() & 1) {
                    int n = in.Count(kSource);
                    // Unlike the write, the bit position plays no part: an oversized count is kept
                    // only when n * 8 overflows an int.
                    if (n > kSource && n <= INT_MAX / 8) n = kSource;  // more than `out` holds only where refused
                    const bool ok = buf.ReadBufferByte(out, n);
                    // Counts of zero or below give 0 bits, which read() then requires to be
                    // refused.
                    read(ok, before, n > 0 ? int64_t{n} * 8 : 0, [&](int64_t i) { return bitOf(out, i); });
                } else {
                    const int count = std::min(in.Count(kSource * 8), kSource * 8);
                    const bool ok = buf.ReadBufferBit(out, count);
                    read(ok, before, count, [&](int64_t i) { return bitOf(out, i); });
                }
                break;
            }
            case 13: {  // SeekByte, SeekBit
                const bool bits = in.Byte() & 1;
                // A signed byte times 37 or 5 gives bit seeks of -4736 to 4699 and byte seeks of
                // -640 to 635.
                int n = static_cast<int8_t>(in.Byte());
                n *= bits ? 37 : 5;
                const bool ok = bits ? buf.SeekBit(n) : buf.SeekByte(n);
                // Forward seeks past the end must grow the buffer, since the checks after the
                // switch keep the position within the capacity.
                FuzzCheck(ok, "a small seek succeeds");
                m.Grow(buf.Capacity());
                int64_t expect = before + (bits ? n : int64_t{n} * 8);
                // A byte seek keeps the bit offset but clamps to 0 when it would land before byte
                // 0; a bit seek clamps the same way.
                if (!bits && n < 0 && before / 8 + n < 0) expect = 0;
                if (bits && expect < 0) expect = 0;
                FuzzCheck(where() == expect, "a seek lands where it should");
                break;
            }
            case 14: {  // SeekAlign
                const int n = in.Count(64);
                const bool ok = buf.SeekAlign(n);
                int64_t target = before;
                // A positive n rounds up to a whole byte and then to a multiple of n bytes: from
                // bit 13 with n = 3 that is byte 2, then byte 3, so bit 24; n of 0 or less stays
                // put.
                if (n > 0) {
                    target = (before + 7) / 8;
                    if (n > 1) target = (target + n - 1) / n * n;
                    target *= 8;
                }
                // SeekAlign does not grow the buffer; a target past the capacity is refused and
                // leaves the position.
                FuzzCheck(ok == (target <= buf.Capacity() * 8), "SeekAlign stops at the capacity");
                FuzzCheck(where() == (ok ? target : before), "SeekAlign lands where it should");
                break;
            }
            default:  // 15: rewind, now and then free
                if (in.Byte() % 8 == 0) {
                    buf.Free();
                    // Grow never shrinks, so the model is replaced along with the freed buffer.
                    m = Model{};
                } else {
                    buf.SeekSet();
                }
                FuzzCheck(where() == 0, "a rewind goes to the start");
                break;
        }
        // These hold after every operation, refused or not.
        FuzzCheck(buf.BitPos() >= 0 && buf.BitPos() < 8, "the bit stays inside its byte");
        FuzzCheck(where() <= buf.Capacity() * 8, "the position never passes the capacity");
        FuzzCheck(buf.Capacity() <= neet::CBitBuffer::kMaxCapacity, "the capacity stays bounded");
        FuzzCheck(!buf.OutOfMemory(), "small programs never run out of memory");
    }
    return 0;
}

}  // namespace kvfuzz
