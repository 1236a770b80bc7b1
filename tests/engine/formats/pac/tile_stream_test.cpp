/*
 * Tests the tile stream codec in both directions. GetPackedTile2 writes an image's tiles as a
 * count, a tile edge and records (x, y, method, length, data), each padded to a multiple of 4
 * bytes, compressed with zlib (method 0) or snappy (method 1). ExtractPackedTile2 reads such a
 * stream into an image already resized to the right size and sets FileError when it refuses.
 * Helpers either build streams by hand (Put32, Record, Stream, Snappy, Zlib) or produce them by
 * packing through a temporary file (Pack), and Make fills a 300 × 200 image with one of five
 * fixtures. NSetMultiThread is a global switch, so the tests that change it end with it on.
 */
#include "engine/formats/pac/tile_stream.h"

#include <gtest/gtest.h>
#include <snappy.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/base/bits.h"
#include "engine/base/file.h"
#include "engine/base/text.h"
#include "engine/base/thread.h"
#include "engine/image/image_tile.h"
#include "tests/support/filter_reference.h"
#include "tests/support/image_test_support.h"
#include "tests/support/test_support.h"

namespace neet {
namespace {

using kvtest::Pix;
using kvtest::SamePixels;
using kvtest::SameTileKinds;

// Appends v lowest byte first: Put32(s, 0x01020304) adds bytes 04 03 02 01; the char cast keeps
// only the low 8 bits of each shift.
void Put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>(v >> (8 * i));
}
// Copies 4 bytes at offset at into a word; memcpy avoids an unaligned read, and on a little-endian
// host it mirrors Put32. The caller keeps at + 4 within s.
uint32_t Get32(const std::string& s, size_t at) {
    uint32_t v;
    std::memcpy(&v, s.data() + at, 4);
    return v;
}

// Raw bytes of a tile of the depth: rows of 128 pixels.
template <class TImage>
constexpr size_t kRaw = TImage::kSegmentBytes* kTileEdge;

// A record of a hand-made stream, padded to 4.
std::string Record(uint32_t x, uint32_t y, uint32_t method, const std::string& data) {
    // The record head is four 32-bit words (x, y, method, data length), so data starts 16 bytes
    // after the record.
    std::string s;
    Put32(s, x);
    Put32(s, y);
    Put32(s, method);
    Put32(s, static_cast<uint32_t>(data.size()));
    s += data;
    // Pads to the next multiple of 4: 5 data bytes get 3 zeros, and 8 get none because the outer %
    // 4 turns 4 into 0.
    s.append((4 - data.size() % 4) % 4, '\0');
    return s;
}
// The stream head is the record count n and then the tile edge t. n is written as given even if
// the records say otherwise, which the refusal cases rely on.
std::string Stream(uint32_t n, uint32_t t, const std::string& records) {
    std::string s;
    Put32(s, n);
    Put32(s, t);
    return s + records;
}
std::string Snappy(const std::string& raw) {
    std::string out;
    snappy::Compress(raw.data(), raw.size(), &out);
    return out;
}
// compressBound gives the worst-case size, so the buffer always fits; n goes in as the capacity
// and comes back as the real length, hence the resize.
std::string Zlib(const std::string& raw) {
    uLongf n = compressBound(static_cast<uLong>(raw.size()));
    std::string out(n, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(raw.data()), raw.size());
    out.resize(n);
    return out;
}

// The tile stream of the image as bytes (written to a file and read back).
template <class TImage>
std::string Pack(TImage& image, bool zlib, bool* ok = nullptr) {
    // GetPackedTile2 writes to a CFileSeek, so the stream goes through a real file in a temporary
    // directory and is read back as bytes.
    const std::wstring path = utf8_to_unicode(kvtest::MakeTempDir()) + L"/stream";
    CFileSeek f;
    EXPECT_TRUE(f.OpenWrite(path));
    // With ok the caller checks the result itself, since some tests expect failure; without it, a
    // failed pack is a test failure.
    const bool packed = GetPackedTile2(image, f, zlib);
    if (ok)
        *ok = packed;
    else
        EXPECT_TRUE(packed);
    // Closed before the file is reopened, so the reader sees everything written.
    f.Close();
    std::ifstream in(unicode_to_utf8(path), std::ios::binary);
    // istreambuf_iterator reads raw bytes, zeros included, up to the end of the file.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Returns ExtractPackedTile2's result for the whole buffer with an optional byte budget;
// FileError() then holds the reason.
template <class TImage>
bool Unpack(TImage& image, const std::string& bytes, CFileBudget* budget = nullptr) {
    return ExtractPackedTile2(image, bytes.data(), bytes.size(), budget);
}

// The image contents the round-trip test packs; kFixtures lists all five so a loop covers each.
enum class Fixture { kEmpty, kFlat, kOnes, kRandom, kPainted };
const Fixture kFixtures[] = {Fixture::kEmpty, Fixture::kFlat, Fixture::kOnes, Fixture::kRandom, Fixture::kPainted};

// 300 × 200: three columns of tiles, the last two partly outside, two rows.
template <class TImage>
void Make(TImage& image, Fixture kind) {
    using P = typename TImage::PixelType;
    // With 128-pixel tiles, 300 × 200 gives Cols() = 3 (ceil 300/128) and Rows() = 2 (ceil
    // 200/128), so the last column and the last row reach past the image.
    ASSERT_TRUE(image.Resize(300, 200));
    // Seeded by the fixture's index, so each fixture gives the same pixels on every run and for
    // both compressors.
    std::mt19937_64 rng(static_cast<unsigned>(kind));
    switch (kind) {
    case Fixture::kEmpty: break;
    case Fixture::kFlat:  // a fill that left every tile flat, one tile at 0
        for (int row = 0; row < image.Rows(); ++row)
            for (int col = 0; col < image.Cols(); ++col)
                image.SetTileColor(col, row, col == 1 && row == 1 ? P{} : Pix<P>(3));
        break;
    case Fixture::kOnes:  // 1-bit ink everywhere; the other depths their all-ones value
        for (int row = 0; row < image.Rows(); ++row)
            for (int col = 0; col < image.Cols(); ++col) {
                P v;
                // Setting every byte to 0xFF sets every bit whatever P's layout; 1-bit images use
                // P(1) instead.
                std::memset(&v, 0xFF, sizeof(v));
                if constexpr (TImage::kOneBit) v = P(1);
                image.SetTileColor(col, row, v);
            }
        break;
    case Fixture::kRandom:
        for (int y = 0; y < image.Height(); ++y)
            for (int x = 0; x < image.Width(); ++x) {
                P v;
                const uint64_t r = rng();
                // Takes the low sizeof(P) bytes of one 64-bit draw per pixel; 1-bit images keep
                // only the lowest bit.
                std::memcpy(&v, &r, sizeof(v));
                if constexpr (TImage::kOneBit) v = P(r & 1);
                PointSet(&image, x, y, v);
            }
        break;
    case Fixture::kPainted:  // strokes over a flat colour in part of the grid
        image.SetTileColor(2, 1, Pix<P>(5));
        for (int i = 0; i < 2000; ++i) {
            // Strokes fall in x 20..219 and y 10..129, so they touch tiles (0, 0), (1, 0), (0, 1)
            // and (1, 1). Their values i % 9 + 1 run from 1 to 9 and are never zero.
            const int x = 20 + static_cast<int>(rng() % 200), y = 10 + static_cast<int>(rng() % 120);
            PointSet(&image, x, y, Pix<P>(i % 9 + 1));
        }
        break;
    }
    // As a save leaves the store: one-value tiles flat, transparent pixels colourless.
    for (int row = 0; row < image.Rows(); ++row)
        for (int col = 0; col < image.Cols(); ++col) image.OptimizeTile(col, row, true);
}

// Empty typed fixture: every TYPED_TEST below runs once for each of the four image types in
// TileImages.
template <class TImage>
class TileStreamTest : public ::testing::Test {};
using TileImages = ::testing::Types<Tile64, Tile32, Tile8, Tile1>;
TYPED_TEST_SUITE(TileStreamTest, TileImages);

TYPED_TEST(TileStreamTest, PackedTilesUnpackToTheSameImage) {
    for (Fixture kind : kFixtures) {
        for (bool zlib : {true, false}) {
            // Labels failures with the fixture index and compressor, since each type runs ten
            // combinations.
            SCOPED_TRACE(::testing::Message() << "fixture " << static_cast<int>(kind) << (zlib ? " zlib" : " snappy"));
            TypeParam src, dst;
            Make(src, kind);
            const std::string bytes = Pack(src, zlib);
            // The stream holds no image size, so the target is resized to the source's size before
            // unpacking.
            ASSERT_TRUE(dst.Resize(300, 200));
            ASSERT_TRUE(Unpack(dst, bytes));
            EXPECT_EQ(FileError(), FILE_OK);
            EXPECT_TRUE(SamePixels(dst, src));
            EXPECT_TRUE(SameTileKinds(dst, src)) << "flat tiles come back flat";
            // Records: grid order, each at a multiple of 4 and its padding zero.
            ASSERT_GE(bytes.size(), 4u);
            const uint32_t n = Get32(bytes, 0);
            if (kind == Fixture::kEmpty) {
                // An image with nothing to write packs to just a zero count, without even the
                // tile-edge word.
                EXPECT_EQ(bytes, std::string(4, '\0'));
            } else
                EXPECT_EQ(Get32(bytes, 4), 128u);
            size_t at = 8;
            int64_t previous = -1;
            // Walks the records with the head layout from Record, checking each one against the
            // writer's rules.
            for (uint32_t i = 0; i < n; ++i) {
                const uint32_t x = Get32(bytes, at), y = Get32(bytes, at + 4), length = Get32(bytes, at + 12);
                // The method word is 0 for zlib and 1 for snappy.
                EXPECT_EQ(Get32(bytes, at + 8), zlib ? 0u : 1u);
                // y * 3 + x is the tile's index in row-major order of the 3-column grid, so a
                // strictly rising key means grid order with no repeats: (2, 0) is 2 and (0, 1) is
                // 3.
                EXPECT_GT(int64_t{y} * 3 + x, previous);
                previous = int64_t{y} * 3 + x;
                // The bytes from the end of the data up to the next multiple of 4 must be zero.
                for (size_t pad = at + 16 + length; pad % 4 != 0; ++pad) EXPECT_EQ(bytes[pad], '\0');
                // Adding 3 and masking rounds up to a multiple of 4: a record at 8 with 13 data
                // bytes ends at 37, so the next starts at 40.
                at = (at + 16 + length + 3) & ~size_t{3};
            }
            // For n = 0 the walk stays at 8 while the stream is only 4 bytes long, hence the
            // guard; otherwise the last record must end exactly at the end.
            if (n > 0) {
                EXPECT_EQ(at, bytes.size());
            }
        }
    }
}

TYPED_TEST(TileStreamTest, FlatTilesOfZeroAreLeftOutAndOthersWrittenFull) {
    using P = typename TypeParam::PixelType;
    TypeParam image;
    ASSERT_TRUE(image.Resize(300, 200));
    // Tile (1, 0) is flat at a non-zero value, tile (2, 1) is allocated by one pixel, and every
    // other tile stays flat at zero.
    image.SetTileColor(1, 0, Pix<P>(1));
    PointSet(&image, 260, 150, Pix<P>(1));  // allocates tile (2, 1)
    const std::string bytes = Pack(image, false);
    // Only the two non-zero tiles are written.
    ASSERT_EQ(Get32(bytes, 0), 2u);
    // The first record, at offset 8, is tile (1, 0): x is 1 and y is 0.
    EXPECT_EQ(Get32(bytes, 8), 1u);
    EXPECT_EQ(Get32(bytes, 12), 0u);
    std::string raw(kRaw<TypeParam>, '\0');
    // The data starts at 24 (the 8-byte stream head plus the 16-byte record head), with its length
    // at 20; snappy must expand it to exactly one raw tile.
    ASSERT_TRUE(snappy::RawUncompress(bytes.data() + 24, Get32(bytes, 20), raw.data()));
    std::string full(kRaw<TypeParam>, '\0');
    if constexpr (TypeParam::kOneBit) {
        full.assign(full.size(), '\xFF');  // a flat 1 sets every bit
    } else {
        // For multi-byte pixels, the expected raw tile repeats Pix(1) in every pixel slot.
        for (size_t i = 0; i < full.size(); i += sizeof(P)) {
            const P v = Pix<P>(1);
            std::memcpy(full.data() + i, &v, sizeof(P));
        }
    }
    // A flat tile is written as a full raw tile, not as its single colour.
    EXPECT_EQ(raw, full);
    // The second record starts where the first one's data ends, rounded up to a multiple of 4.
    const size_t second = (24 + Get32(bytes, 20) + 3) & ~size_t{3};
    // The second record is tile (2, 1).
    EXPECT_EQ(Get32(bytes, second), 2u);
    EXPECT_EQ(Get32(bytes, second + 4), 1u);
}

TYPED_TEST(TileStreamTest, SerialAndThreadedPackingWriteTheSameBytes) {
    TypeParam image;
    ASSERT_TRUE(image.Resize(1100, 700));  // several rounds of jobs at 64 and 32 bits
    std::mt19937 rng(7);
    for (int i = 0; i < 40000; ++i)
        PointSet(&image, rng() % 1100, rng() % 700, Pix<typename TypeParam::PixelType>(static_cast<int>(rng() % 50)));
    for (bool zlib : {true, false}) {
        // Packing must give the same bytes with threading off and on, so threaded jobs keep the
        // serial record order. The last pass leaves threading on.
        NSetMultiThread(false);
        const std::string serial = Pack(image, zlib);
        NSetMultiThread(true);
        EXPECT_EQ(Pack(image, zlib), serial) << (zlib ? "zlib" : "snappy");
    }
}

TYPED_TEST(TileStreamTest, BlocksOfAnotherSizeAreCopiedIntoTheTiles) {
    using P = typename TypeParam::PixelType;
    // Blocks of 64 in a 300 × 256 image: (3, 0) is the right half of tile
    // (1, 0), (4, 2) lies in tile (2, 1), four fill tile (0, 1), (9, 9) is
    // outside the image and (2, 0) of an unknown method; every tile is
    // optimised afterwards.
    auto block = [](int v) {
        // One 64 × 64 block: a 1-bit row is 64 / 8 = 8 bytes, giving 512 bytes in all; other
        // depths take 64 · 64 · sizeof(P).
        const size_t bytes = TypeParam::kOneBit ? 64 / 8 * 64 : 64 * 64 * sizeof(P);
        std::string raw(bytes, '\0');
        if constexpr (TypeParam::kOneBit) {
            raw.assign(bytes, v ? '\xFF' : '\0');
        } else {
            for (size_t i = 0; i < bytes; i += sizeof(P)) {
                const P p = Pix<P>(v);
                std::memcpy(raw.data() + i, &p, sizeof(P));
            }
        }
        return raw;
    };
    // One compressed block is reused by every snappy record.
    const std::string ink = Snappy(block(1));
    // The stream's tile edge is 64 while the image's tiles are 128, so block (bx, by) covers
    // pixels from bx · 64 and by · 64. The count of 8 matches the eight records, and the unknown
    // method 7 does not make the call fail.
    const std::string s = Stream(8, 64,
                                 Record(3, 0, 1, ink) + Record(4, 2, 0, Zlib(block(1))) + Record(9, 9, 1, ink) +
                                     Record(0, 2, 1, ink) + Record(1, 2, 1, ink) + Record(0, 3, 1, ink) +
                                     Record(1, 3, 1, ink) + Record(2, 0, 7, "?"));
    TypeParam image;
    // Height 256 makes tile row 1 a full 128 rows, so the four blocks at (0..1, 2..3) cover tile
    // (0, 1) entirely.
    ASSERT_TRUE(image.Resize(300, 256));
    ASSERT_TRUE(Unpack(image, s));
    const P color = TypeParam::kOneBit ? P(1) : Pix<P>(1);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 300; ++x) {
            // The three inked regions: block (3, 0), block (4, 2) clipped at x = 300, and the four
            // blocks of tile (0, 1).
            const bool inside = (x >= 192 && x < 256 && y < 64) || (x >= 256 && y >= 128 && y < 192) ||
                                (x < 128 && y >= 128);
            ASSERT_EQ(PointGet(&image, x, y).value, inside ? color.value : P{}.value) << x << ", " << y;
        }
    EXPECT_EQ(image.Tile(0, 1), nullptr) << "four blocks of ink make tile (0, 1) flat again";
    EXPECT_EQ(image.TileColor(0, 1).value, color.value);
    // Only the two partly inked tiles stay allocated.
    EXPECT_EQ(image.AllocatedTileCount(), 2) << "tiles (1, 0) and (2, 1) are partly ink";
}

TYPED_TEST(TileStreamTest, HostileStreamsAreRefusedWithTheirReason) {
    using P = typename TypeParam::PixelType;
    std::string ink(kRaw<TypeParam>, '\0');
    // Every third byte is 0x5A and the rest are zero, so the raw tile does not hold a single
    // value.
    for (size_t i = 0; i < ink.size(); i += 3) ink[i] = '\x5A';
    const std::string good = Snappy(ink);
    // A snappy block declaring 1 GiB: its length as a varint, then one literal.
    const std::string claim = std::string("\x80\x80\x80\x80\x04", 5) + std::string("\x00z", 2);
    // A valid record at (0, 0) whose raw tile is all 0x11 bytes.
    const std::string flat = Record(0, 0, 1, Snappy(std::string(kRaw<TypeParam>, '\x11')));
    std::string once;
    // 9999 copies of the flat record and then the good one, all at (0, 0): repeats of one
    // coordinate are accepted and leave a single tile allocated.
    for (int i = 0; i < 9999; ++i) once += flat;
    once += Record(0, 0, 1, good);
    // Each case gives the expected result, error and allocated-tile count. Under 4 bytes is
    // truncated. A zero count may carry trailing bytes. A non-zero count also needs the 4-byte
    // edge, so 5 to 7 bytes are truncated. Edges 0, 4097 and 2^31 are refused. Methods other than
    // 0 and 1 are passed over. A record refused mid-stream keeps the tiles decoded before it.
    struct Case {
        const char* what;
        std::string bytes;
        bool ok;
        TFileError error;
        int tiles;  // allocated afterwards
    } cases[] = {
        {"1 byte", std::string(1, '\1'), false, FILE_TRUNCATED, 0},
        {"2 bytes", std::string(2, '\1'), false, FILE_TRUNCATED, 0},
        {"3 bytes", std::string(3, '\1'), false, FILE_TRUNCATED, 0},
        {"4 bytes of n = 0", std::string(4, '\0'), true, FILE_OK, 0},
        {"5 bytes of n = 0", std::string(5, '\0'), true, FILE_OK, 0},
        {"5 bytes of n = 1", std::string("\1\0\0\0\x80", 5), false, FILE_TRUNCATED, 0},
        {"6 bytes of n = 1", std::string("\1\0\0\0\x80\0", 6), false, FILE_TRUNCATED, 0},
        {"7 bytes of n = 1", std::string("\1\0\0\0\x80\0\0", 7), false, FILE_TRUNCATED, 0},
        {"n = 2^32 - 1 in 12 bytes", Stream(UINT32_MAX, 128, std::string(4, '\0')), false, FILE_CORRUPT, 0},
        {"t = 0", Stream(1, 0, Record(0, 0, 1, good)), false, FILE_CORRUPT, 0},
        {"t = 4097", Stream(1, 4097, Record(0, 0, 1, good)), false, FILE_CORRUPT, 0},
        {"t = 2^31", Stream(1, 1u << 31, Record(0, 0, 1, good)), false, FILE_CORRUPT, 0},
        {"x = 2^32 - 1", Stream(2, 128, Record(0, 0, 1, good) + Record(UINT32_MAX, 0, 1, good)), false, FILE_CORRUPT,
         1},
        {"row -1", Stream(1, 128, Record(0, UINT32_MAX, 1, good)), false, FILE_CORRUPT, 0},
        {"length past the end", Stream(2, 128, Record(1, 0, 1, good) + Record(0, 0, 1, good).substr(0, 30)), false,
         FILE_TRUNCATED, 1},
        {"a head cut short", Stream(2, 128, Record(1, 0, 1, good) + std::string(8, '\0')), false, FILE_TRUNCATED, 1},
        {"method 2 leaves the tile", Stream(1, 128, Record(0, 0, 2, good)), true, FILE_OK, 0},
        {"snappy claiming 1 GiB", Stream(1, 128, Record(0, 0, 1, claim)), false, FILE_CORRUPT, 0},
        {"zlib past the raw tile", Stream(1, 128, Record(0, 0, 0, Zlib(ink + "x"))), false, FILE_CORRUPT, 0},
        {"zlib of length 0 (a failed save's tile)", Stream(1, 128, Record(0, 0, 0, "")), false, FILE_CORRUPT, 0},
        {"one tile 10,000 times", Stream(10000, 128, once), true, FILE_OK, 1},
        {"the tile before a damaged one stays",
         Stream(3, 128, Record(0, 0, 1, good) + Record(1, 0, 0, "garbage") + Record(2, 0, 1, good)), false,
         FILE_CORRUPT, 1},
    };
    // Every case runs threaded and serial, with the same result, error and tile count expected
    // from both.
    for (const Case& c : cases) {
        for (bool multi : {true, false}) {
            NSetMultiThread(multi);
            // A fresh image per run keeps tile counts from carrying over between runs.
            TypeParam image;
            ASSERT_TRUE(image.Resize(300, 200));
            EXPECT_EQ(Unpack(image, c.bytes), c.ok) << c.what;
            EXPECT_EQ(FileError(), c.error) << c.what;
            EXPECT_EQ(image.AllocatedTileCount(), c.tiles) << c.what;
        }
    }
    // Leaves threading on for the tests after this one.
    NSetMultiThread(true);
    // The damaged record: the tile before it decoded, its own and the one
    // after it untouched.
    TypeParam image;
    ASSERT_TRUE(image.Resize(300, 200));
    // The last case again; its result is checked in the loop above.
    Unpack(image, cases[std::size(cases) - 1].bytes);
    // Tile (0, 0) is decoded, the garbage zlib record leaves (1, 0) unallocated, and (2, 0), after
    // the damage, keeps the zero colour.
    EXPECT_NE(image.Tile(0, 0), nullptr);
    EXPECT_EQ(image.Tile(1, 0), nullptr);
    EXPECT_EQ(image.Tile(2, 0), nullptr);
    EXPECT_EQ(image.TileColor(2, 0), P{});
}

TYPED_TEST(TileStreamTest, TheBudgetCountsTiles) {
    TypeParam src;
    Make(src, Fixture::kRandom);  // six allocated tiles
    const std::string bytes = Pack(src, false);
    TypeParam image;
    ASSERT_TRUE(image.Resize(300, 200));
    // Each decoded tile costs kRaw bytes, so 4 · kRaw + 1 lets four tiles through and leaves 1
    // byte, too little for the fifth.
    CFileBudget budget(kRaw<TypeParam> * 4 + 1);
    EXPECT_FALSE(Unpack(image, bytes, &budget));
    EXPECT_EQ(FileError(), FILE_TOO_LARGE);
    EXPECT_EQ(image.AllocatedTileCount(), 4) << "the tiles the budget took are read";
    EXPECT_EQ(budget.Left(), 1u);
    // Tiles 0..3 in grid order are (i % 3, i / 3): (0, 0), (1, 0), (2, 0) and (0, 1); the top-left
    // pixel of each is compared.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(image.PixelGet(i % 3 * 128, i / 3 * 128).value, src.PixelGet(i % 3 * 128, i / 3 * 128).value);
}

TYPED_TEST(TileStreamTest, RowStreamsCarryWholeTileRows) {
    using P = typename TypeParam::PixelType;
    TypeParam src;
    // 100 × 300 gives one tile column and three tile rows (ceil 300/128 = 3).
    ASSERT_TRUE(src.Resize(100, 300));
    PointSet(&src, 5, 140, Pix<P>(1));  // tile row 1 only
    CBitBuffer buffer(1 << 20);
    ASSERT_TRUE(GetPackedTile(src, buffer));
    // A row record always carries 128 pixels even though the image is 100 wide: 128 / 8 = 16 bytes
    // at 1 bit, or 128 · sizeof(P).
    const uint64_t r = TypeParam::kOneBit ? 16 : 128 * sizeof(P);  // 100 pixels travel as 128
    // Only tile row 1 is written: 128 records, each a 4-byte row index plus r bytes; with 4-byte
    // pixels that is 128 · 516 = 66048 bytes.
    ASSERT_EQ(static_cast<uint64_t>(buffer.BytePos()), 128 * (4 + r));
    std::string bytes(reinterpret_cast<const char*>(buffer.Data()), static_cast<size_t>(buffer.BytePos()));
    // The first record is row 128 and the last, at 127 · (4 + r), is row 255, so the rows come in
    // order.
    EXPECT_EQ(Get32(bytes, 0), 128u);
    EXPECT_EQ(Get32(bytes, 127 * (4 + r)), 255u);

    TypeParam dst;
    ASSERT_TRUE(dst.Resize(100, 300));
    std::string stray;
    Put32(stray, UINT32_MAX);  // row -1: passed over
    stray.append(r, '\x7F');
    // The stray record in front is skipped, and the rest still decodes to the source.
    EXPECT_TRUE(ExtractPackedTile(dst, (stray + bytes).data(), stray.size() + bytes.size()));
    EXPECT_TRUE(SamePixels(dst, src));
    EXPECT_TRUE(SameTileKinds(dst, src));
    // A cut record is refused after the whole ones before it were applied.
    TypeParam cut;
    ASSERT_TRUE(cut.Resize(100, 300));
    // 13 whole records (rows 128..140) and 3 bytes of the 14th; row 140 holds the point, so its
    // pixel must already be set when the cut is refused.
    const size_t upTo = 13 * (4 + r) + 3;  // rows 128 .. 140 whole
    EXPECT_FALSE(ExtractPackedTile(cut, bytes.data(), upTo));
    EXPECT_EQ(FileError(), FILE_TRUNCATED);
    EXPECT_EQ(PointGet(&cut, 5, 140).value, Pix<P>(1).value);
}

}  // namespace
}  // namespace neet
