/*
 * Checks the bit helpers against fixed values and against a bit-by-bit reference, then drives
 * CBitBuffer through growth, bit and byte writes and reads, alignment, seeking and refused calls.
 * Most buffer tests follow one pattern: write from the start, rewind with SeekSet, read back, and
 * compare both values and the BytePos/BitPos pair. Refusal cases also check that position and
 * capacity are left as they were, so a later write lands where it would have.
 */
#include "engine/base/bits.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>

namespace {

using namespace neet;

TEST(BitFlagsTest, Tables) {
    // Each check reads the table at an offset named by a CBitFlags constant. The numbers follow
    // from the index: 127 is the seven low bits, 254 is bits one to seven, 0xF7 has seven set bits
    // and 0xB has three.
    const uint32_t* t = BitFlags();
    EXPECT_EQ(t[0], 1u);
    EXPECT_EQ(t[7], 128u);
    EXPECT_EQ(t[CBitFlags::kLowMask + 7], 127u);
    EXPECT_EQ(t[CBitFlags::kHighMask + 1], 254u);
    EXPECT_EQ(t[CBitFlags::kRunMask + 7], 255u);
    EXPECT_EQ(t[CBitFlags::kByteCount + 0xF7], 7u);
    EXPECT_EQ(t[CBitFlags::kNibbleCount + 0xB], 3u);
    EXPECT_EQ(t[304], 0u);
    EXPECT_EQ(t[305], 1u);
    EXPECT_EQ(t[306], 1u);
    EXPECT_EQ(t[307], 2u);
}

TEST(BitsTest, SingleBitsAndReversal) {
    const uint8_t d[2] = {0x00, 0x02};
    // Bits count from the low bit of each byte. Bit 9 is bit 1 of d[1], which 0x02 sets; bit 8 is
    // its clear bit 0.
    EXPECT_TRUE(BitGet(d, 9));
    EXPECT_FALSE(BitGet(d, 8));
    uint8_t z = 0;
    BitPut(&z, 0, true);
    EXPECT_EQ(z, 0x01);
    BitPut(&z, 0, false);
    EXPECT_EQ(z, 0x00);
    struct Case {
        uint8_t in, out;
    } const cases[] = {{0x01, 0x80}, {0xF0, 0x0F}, {0xA5, 0xA5}, {0x12, 0x48}};
    // Each pair is a mirror of the bit order: 0x12 is 00010010, backwards 01001000, which is 0x48.
    // 0xA5 is its own mirror.
    for (const Case& c : cases) {
        uint8_t b = c.in;
        BitUpsideDown8(&b);
        EXPECT_EQ(b, c.out);
    }
}

// Reference: bit by bit, the plain meaning of a raster operation.
bool Apply(bool d, bool v, TRop op) {
    switch (op) {
    case ROP_COPY: return v;
    case ROP_AND: return d && v;
    case ROP_OR: return d || v;
    case ROP_ANDNOT: return d && !v;
    case ROP_XOR: return d != v;
    }
    return d;
}

TEST(BitsTest, FixedCases) {
    uint8_t dst[2] = {0, 0};
    const uint8_t src[2] = {0xFF, 0xFF};
    // Three source bits land at destination bits 7, 8 and 9. That is the top bit of dst[0] (0x80)
    // and the two low bits of dst[1] (0x03).
    BitCopy(src, 6, 3, dst, 7, ROP_COPY);
    EXPECT_EQ(dst[0], 0x80);
    EXPECT_EQ(dst[1], 0x03);

    uint8_t f[3] = {0, 0, 0};
    // Ten bits from bit 4 cover bits 4 to 13: the top four of f[0] (0xF0) and the low six of f[1]
    // (0x3F). f[2] is not touched.
    BitFill(f, 4, 10, true, ROP_COPY);
    EXPECT_EQ(f[0], 0xF0);
    EXPECT_EQ(f[1], 0x3F);
    EXPECT_EQ(f[2], 0x00);
    BitFill(f, 4, 10, true, ROP_XOR);
    BitFill(f, 4, 10, true, ROP_XOR);
    EXPECT_EQ(f[0], 0xF0);
    EXPECT_EQ(f[1], 0x3F);
    // A zero count and a negative count must both leave f unchanged.
    BitCopy(src, 0, 0, f, 0, ROP_COPY);
    BitFill(f, 0, -3, false, ROP_COPY);
    EXPECT_EQ(f[0], 0xF0);
}

// Every offset, length and operation against the bit-by-bit reference: bits
// outside the run must stay untouched.
TEST(BitsTest, CopyAndFillMatchReference) {
    // The six-byte buffers hold the longest run, bit 7 plus 32 bits, ending at bit 39. The bytes
    // past the run are compared too.
    const uint8_t src[6] = {0xB5, 0x3C, 0xE1, 0x7F, 0x02, 0x99};
    const uint8_t base[6] = {0x5A, 0xC3, 0x0F, 0xF0, 0x66, 0x81};
    const TRop ops[] = {ROP_COPY, ROP_AND, ROP_OR, ROP_ANDNOT, ROP_XOR};
    for (TRop op : ops)
        for (int sb = 0; sb < 8; ++sb)
            for (int db = 0; db < 8; ++db)
                for (int count = 0; count <= 32; ++count) {
                    uint8_t got[6], want[6];
                    std::copy(base, base + 6, got);
                    std::copy(base, base + 6, want);
                    BitCopy(src, sb, count, got, db, op);
                    // want gets the reference result bit by bit, only inside the run, so any stray
                    // write outside it makes got differ.
                    for (int k = 0; k < count; ++k)
                        BitPut(want, db + k, Apply(BitGet(want, db + k), BitGet(src, sb + k), op));
                    ASSERT_TRUE(std::equal(got, got + 6, want))
                        << "copy op " << op << " sb " << sb << " db " << db << " n " << count;

                    // The fill value follows the parity of sb, so every op, offset and count is
                    // tried with both true and false.
                    const bool v = (sb & 1) != 0;
                    std::copy(base, base + 6, got);
                    std::copy(base, base + 6, want);
                    BitFill(got, db, count, v, op);
                    for (int k = 0; k < count; ++k) BitPut(want, db + k, Apply(BitGet(want, db + k), v, op));
                    ASSERT_TRUE(std::equal(got, got + 6, want))
                        << "fill op " << op << " v " << v << " db " << db << " n " << count;
                }
}

TEST(BitsTest, MemSetAndCopyExactLength) {
    // The guard byte at index 0 and the bytes past len must keep 0xEE, so neither call may write
    // beyond its count. A length of 0 writes nothing.
    for (int len : {13, 16, 12, 1, 0}) {
        std::vector<uint8_t> b(24, 0xEE);
        NMemSet(b.data() + 1, 0x1A7, static_cast<uint64_t>(len));  // the low byte counts
        for (int i = 0; i < 24; ++i) EXPECT_EQ(b[i], (i >= 1 && i <= len) ? 0xA7 : 0xEE) << len << " " << i;
        std::vector<uint8_t> c(24, 0);
        NMemCpy(c.data(), b.data() + 1, static_cast<uint64_t>(len));
        for (int i = 0; i < 24; ++i) EXPECT_EQ(c[i], i < len ? 0xA7 : 0) << len;
    }
}

TEST(BitBufferTest, GrowsByStepAndStoresLittleEndian) {
    // The first write reserves 16 bytes. After 4 + 40 = 44 bytes the capacity is 64.
    CBitBuffer buf(16);
    ASSERT_TRUE(buf.WriteDWORD(0x11223344));
    EXPECT_EQ(buf.Capacity(), 16);
    EXPECT_EQ(buf.BytePos(), 4);
    EXPECT_EQ(buf.Data()[0], 0x44);
    EXPECT_EQ(buf.Data()[3], 0x11);
    const std::vector<uint8_t> forty(40, 7);
    ASSERT_TRUE(buf.WriteBufferByte(forty.data(), 40));
    EXPECT_EQ(buf.Capacity(), 64);
    // A zero-length write with a null pointer succeeds. A zero-length read is refused instead, as
    // ReadsStopAtCapacity shows.
    EXPECT_TRUE(buf.WriteBufferByte(nullptr, 0));
    ASSERT_TRUE(buf.WriteWORD(0xBEEF));
    buf.SeekSet();
    EXPECT_EQ(buf.ReadDWORD(), 0x11223344u);
    std::vector<uint8_t> back(40);
    ASSERT_TRUE(buf.ReadBufferByte(back.data(), 40));
    EXPECT_EQ(back, forty);
    EXPECT_EQ(buf.ReadWORD(), 0xBEEF);
}

TEST(BitBufferTest, BitsAndAlignment) {
    CBitBuffer buf(8);
    // Value 5 in three bits is 101, placed from the low end. Zero padding to the byte boundary
    // gives 0x05.
    buf.WriteBit(5, 3);
    buf.WriteAlignBYTE(false);
    EXPECT_EQ(buf.BytePos(), 1);
    EXPECT_EQ(buf.Data()[0], 0x05);
    buf.WriteBit(1, 1);
    buf.WriteAlignBYTE(true);
    EXPECT_EQ(buf.Data()[1], 0xFF);
    // A 0 bit and then one-padding make byte 2 11111110 (0xFE). DWORD alignment then fills byte 3
    // with ones and moves to position 4.
    buf.WriteBit(0, 1);
    buf.WriteAlignDWORD(true);
    EXPECT_EQ(buf.BytePos(), 4);
    EXPECT_EQ(buf.Data()[2], 0xFE);
    EXPECT_EQ(buf.Data()[3], 0xFF);
    EXPECT_FALSE(buf.WriteBit(1, 0));

    buf.SeekSet();
    // Read as signed, the three bits 101 give 5 - 8 = -3.
    EXPECT_EQ(buf.ReadBitS(3), -3);
    buf.SeekSet();
    EXPECT_EQ(buf.ReadBit(3), 5u);
}

TEST(BitBufferTest, ReadsInsideAByteMoveByBits) {
    CBitBuffer buf(16);
    // From the low end these bytes form nibbles 0 to B. A read that starts four bits in therefore
    // sees nibbles 1 to 8 and returns 0x87654321.
    for (uint8_t b : {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA}) buf.WriteBYTE(b);
    buf.SeekSet();
    buf.SeekBit(4);
    EXPECT_EQ(buf.ReadDWORD(), 0x87654321u);
    EXPECT_EQ(buf.BytePos(), 4);
    EXPECT_EQ(buf.BitPos(), 4);
    uint8_t two[2];
    // Moving 32 bits back returns to bit 4. Each byte read from there straddles two bytes, and the
    // read ends at byte 2, bit 4.
    buf.SeekBit(-32);
    ASSERT_TRUE(buf.ReadBufferByte(two, 2));
    EXPECT_EQ(two[0], 0x21);
    EXPECT_EQ(two[1], 0x43);
    EXPECT_EQ(buf.BytePos(), 2);
    EXPECT_EQ(buf.BitPos(), 4);

    // Writing inside a byte goes bit by bit too.
    CBitBuffer w(4);
    w.WriteBit(0xF, 4);
    w.WriteWORD(0xABCD);
    w.SeekSet();
    EXPECT_EQ(w.ReadBit(4), 0xFu);
    EXPECT_EQ(w.ReadWORD(), 0xABCD);
}

TEST(BitBufferTest, ReadsStopAtCapacity) {
    CBitBuffer empty(16);
    EXPECT_EQ(empty.ReadBYTE(), 0);
    uint8_t out[4];
    EXPECT_FALSE(empty.ReadBufferByte(out, 1));

    CBitBuffer buf(4);
    buf.WriteWORD(0x1234);  // capacity 4
    buf.SeekSet();
    buf.SeekByte(3);
    EXPECT_EQ(buf.Capacity(), 4);
    EXPECT_EQ(buf.ReadWORD(), 0);  // would pass the capacity
    EXPECT_EQ(buf.BytePos(), 3);   // and does not move
    // Nine bits from byte 3 would need byte 4, past the capacity of 4.
    EXPECT_FALSE(buf.ReadBufferBit(out, 9));
    EXPECT_FALSE(buf.ReadBufferByte(out, 0));
    EXPECT_EQ(buf.BytePos(), 3);
}

// Grown memory that nobody wrote reads as zero, never as leftovers.
TEST(BitBufferTest, UnwrittenBytesReadAsZero) {
    // Fresh buffers are made each round. The 0xCC filler in all would also show any byte the read
    // failed to overwrite.
    for (int round = 0; round < 4; ++round) {
        CBitBuffer buf(4096);
        buf.WriteBYTE(1);
        buf.SeekAlign(64);  // skips 63 bytes nobody writes
        buf.WriteBYTE(2);
        buf.SeekSet();
        std::vector<uint8_t> all(static_cast<size_t>(buf.Capacity()), 0xCC);
        ASSERT_TRUE(buf.ReadBufferByte(all.data(), buf.Capacity()));
        EXPECT_EQ(all[0], 1);
        EXPECT_EQ(all[64], 2);
        for (size_t i = 1; i < all.size(); ++i) {
            if (i != 64) {
                ASSERT_EQ(all[i], 0) << i;
            }
        }
    }
}

// Sizes are 64-bit: a count past 32 bits is refused for what it is, not
// cut to its low word.
TEST(BitBufferTest, CountsBeyond32BitsAreNotTruncated) {
    CBitBuffer buf(16);
    EXPECT_FALSE(buf.Touch(int64_t{1} << 32));
    buf.Free();
    const uint8_t byte = 1;
    // Cut to its low word, 2^32 + 1 is a one-byte write that fits, so it must be refused for its
    // full size. Free clears what the failure left.
    EXPECT_FALSE(buf.WriteBufferByte(&byte, (int64_t{1} << 32) + 1));
    buf.Free();
    ASSERT_TRUE(buf.WriteBYTE(7));
    buf.SeekSet();
    uint8_t out[2] = {};
    // The buffer holds the byte 7, so a count cut to 1 would have copied it into out[0].
    EXPECT_FALSE(buf.ReadBufferByte(out, (int64_t{1} << 32) + 1));
    EXPECT_EQ(out[0], 0) << "nothing read";
}

TEST(BitBufferTest, FailedGrowthStopsWritesUntilFree) {
    CBitBuffer buf(16);
    ASSERT_TRUE(buf.WriteBYTE(9));
    EXPECT_FALSE(buf.Touch(INT_MAX - 4));  // cannot be had
    // Failed growth sets OutOfMemory, and writes are refused from then on, while data already
    // written still reads back.
    EXPECT_TRUE(buf.OutOfMemory());
    EXPECT_FALSE(buf.WriteBYTE(1));
    buf.SeekSet();
    EXPECT_EQ(buf.ReadBYTE(), 9);  // what was written stays readable
    // Free clears the flag and the memory. The next write reserves 16 bytes again.
    buf.Free();
    EXPECT_FALSE(buf.OutOfMemory());
    EXPECT_EQ(buf.Capacity(), 0);
    EXPECT_TRUE(buf.WriteBYTE(3));
    EXPECT_EQ(buf.Capacity(), 16);
}

TEST(BitBufferTest, Seeks) {
    CBitBuffer buf(16);
    buf.WriteBYTE(1);
    buf.WriteBYTE(2);
    buf.WriteBit(1, 3);
    EXPECT_EQ(buf.BytePos(), 2);
    buf.SeekByte(-10);
    EXPECT_EQ(buf.BytePos(), 0);
    EXPECT_EQ(buf.BitPos(), 0);
    buf.SeekBit(11);
    EXPECT_EQ(buf.BytePos(), 1);
    EXPECT_EQ(buf.BitPos(), 3);
    buf.SeekBit(-100);
    EXPECT_EQ(buf.BytePos(), 0);
    EXPECT_EQ(buf.BitPos(), 0);
    buf.SeekBit(3);
    // SeekAlign rounds a partial byte up to the next multiple of the given byte count. Aligning to
    // 0 does not move.
    buf.SeekAlign(1);
    EXPECT_EQ(buf.BytePos(), 1);
    EXPECT_EQ(buf.BitPos(), 0);
    buf.SeekAlign(4);
    EXPECT_EQ(buf.BytePos(), 4);
    buf.SeekAlign(0);
    EXPECT_EQ(buf.BytePos(), 4);
    // Unlike SeekAlign, a forward SeekByte grows the buffer to cover byte 104.
    ASSERT_TRUE(buf.SeekByte(100));  // forwards makes room
    EXPECT_GE(buf.Capacity(), 104);
}

// Counts and alignments far past the buffer: no position may wrap, a wild
// alignment may not make the next write reserve the gap, and a byte count
// whose bits overflow an int may not turn into a short transfer.
TEST(BitBufferTest, HostileCountsAndAlignmentsAreRefused) {
    constexpr int kBig = (1 << 29) + 1;  // bytes; times 8 wraps an int to 8
    uint8_t scratch[16] = {};
    struct Case {
        const char* what;
        int bitsBefore;  // written before, from the start
        std::function<bool(CBitBuffer&)> op;
        bool result;
        int64_t pos;
        int bit;
    };
    // Each case places the position by writing zero bits, makes one call, and states the result
    // and the byte and bit position afterwards.
    const Case cases[] = {
        {"SeekAlign(INT_MAX) at byte 1", 8, [](CBitBuffer& b) { return b.SeekAlign(INT_MAX); }, false, 1, 0},
        {"SeekAlign(INT_MAX) at bit 3", 3, [](CBitBuffer& b) { return b.SeekAlign(INT_MAX); }, false, 0, 3},
        {"SeekAlign(1 << 30)", 8, [](CBitBuffer& b) { return b.SeekAlign(1 << 30); }, false, 1, 0},
        {"SeekAlign(16) to the capacity", 8, [](CBitBuffer& b) { return b.SeekAlign(16); }, true, 16, 0},
        {"SeekAlign(32) past it", 8, [](CBitBuffer& b) { return b.SeekAlign(32); }, false, 1, 0},
        {"WriteBufferByte 2^29 + 1 at bit 1", 1, [&](CBitBuffer& b) { return b.WriteBufferByte(scratch, kBig); }, false,
         0, 1},
        {"ReadBufferByte 2^29 + 1 at bit 1", 1, [&](CBitBuffer& b) { return b.ReadBufferByte(scratch, kBig); }, false,
         0, 1},
        {"WriteBufferByte 3 at bit 1", 1, [&](CBitBuffer& b) { return b.WriteBufferByte(scratch, 3); }, true, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CBitBuffer buf(16);
        ASSERT_TRUE(buf.WriteBit(0, c.bitsBefore));
        EXPECT_EQ(c.op(buf), c.result);
        EXPECT_EQ(buf.BytePos(), c.pos);
        EXPECT_EQ(buf.BitPos(), c.bit);
        if (!c.result) {
            // Refused without a trace: the next write lands where it would have.
            EXPECT_TRUE(buf.WriteBYTE(0xA5));
            // A capacity still at 16 shows that the refused call reserved nothing.
            EXPECT_EQ(buf.Capacity(), 16);
        }
    }
}

// Whole-byte moves keep the bit inside the byte; only a move that would pass
// the start is stopped there, at bit 0.
TEST(BitBufferTest, SeekByteBackwardsKeepsTheBitUnlessStopped) {
    struct Case {
        int n, pos, bit;
    } const cases[] = {{-1, 2, 4}, {-3, 0, 4}, {-4, 0, 0}, {-10, 0, 0}};
    for (const Case& c : cases) {
        CBitBuffer buf(16);
        buf.WriteDWORD(0);
        buf.SeekSet();
        buf.SeekBit(3 * 8 + 4);
        EXPECT_TRUE(buf.SeekByte(c.n));
        EXPECT_EQ(buf.BytePos(), c.pos) << c.n;
        EXPECT_EQ(buf.BitPos(), c.bit) << c.n;
    }
}

}  // namespace
