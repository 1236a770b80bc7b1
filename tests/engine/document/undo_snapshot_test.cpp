/*
 * Tests the tile packer and the layer and document snapshots built on it. CTilePacker::Inflate
 * writes the tiles an optional rectangle touches into a word stream: a tile count, then per tile
 * its column, row and a tag, followed by a byte length and padded payload for snappy or raw tiles,
 * the padded colour for flat tiles, and nothing more for empty ones. Deflate replays that stream
 * into another image and can be called again. CMangaLayerPacked and CMangaEnginePacked keep one
 * layer or a set of layers, with their settings, the active index and the selection, and put them
 * back through Deflate.
 */
#include "engine/document/undo_snapshot.h"

#include <gtest/gtest.h>
#include <snappy.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/base/thread.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/layer_overlay.h"
#include "engine/document/select.h"
#include "engine/document/vector_object.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/tile_bytes.h"
#include "tests/engine/document/document_test_support.h"
#include "tests/support/image_test_support.h"

namespace {

using namespace neet;
using kvtest::Pix;
using kvtest::SameTiles;

// The words of a packed stream.
template <class T>
std::vector<uint32_t> Words(const CTilePacker<T>& p) {
    // Length is a byte count; dividing by 4 drops a trailing partial word, and one test checks the
    // length is a whole number of words.
    std::vector<uint32_t> w(static_cast<size_t>(p.Length() / 4));
    std::memcpy(w.data(), p.Data(), w.size() * 4);
    return w;
}

// Every pixel of the tile from a seeded generator: nothing for snappy to find.
template <class T>
void RandomTile(T& img, int col, int row, unsigned seed) {
    // The tile is allocated first so its bytes exist; a fixed seed gives the same bytes on every
    // run, so failures reproduce.
    auto* tile = img.TileAlloc(col, row);
    ASSERT_NE(tile, nullptr);
    std::mt19937 gen(seed);
    uint8_t* p = CTileBytes<T>::Pixels(tile);
    // kRaw is the tile's whole byte size, so every byte is overwritten.
    for (uint64_t i = 0; i < CTileBytes<T>::kRaw; ++i) p[i] = static_cast<uint8_t>(gen());
}

// Tile (0, 0) painted, (1, 0) flat in a non-zero value, (0, 1) allocated but
// of one value, (1, 1) empty: a 256 × 256 image.
template <class T>
void FourKinds(T& img) {
    using P = typename T::PixelType;
    // Two columns and two rows of 128-pixel tiles.
    ASSERT_TRUE(img.Resize(256, 256));
    kvtest::FillRect(img, 0, 0, 128, 128, Pix<P>(3));
    // Points of differing value along the diagonal keep tile (0, 0) from being one colour, so it
    // is packed with a payload.
    for (int x = 0; x < 128; x += 3) PointSet(&img, x, x, Pix<P>(x));
    // The tile is given one colour without allocating pixels.
    img.SetTileColor(1, 0, Pix<P>(1));
    // Allocating first and then filling the whole tile with one value gives real pixels that the
    // packer must still recognise as flat.
    ASSERT_NE(img.TileAlloc(0, 1), nullptr);
    kvtest::FillRect(img, 0, 128, 128, 128, Pix<P>(1));
}

template <class T>
class TilePackerTest : public ::testing::Test {};
using TiledDepths = ::testing::Types<Tile1, Tile8, Tile32, Tile64>;
// Every typed test runs once for each of the four tiled depths.
TYPED_TEST_SUITE(TilePackerTest, TiledDepths);

TYPED_TEST(TilePackerTest, WritesEachTagWithItsBytes) {
    using T = TypeParam;
    using P = typename T::PixelType;
    T img;
    FourKinds(img);
    // Snappy and raw mode must give the same layout apart from the first tile's tag and payload.
    for (int64_t mode : {kPackSnappy, kPackRaw}) {
        CTilePacker<T> p(mode);
        ASSERT_TRUE(p.Inflate(img, nullptr));
        const auto w = Words(p);
        ASSERT_GE(w.size(), 4u);
        EXPECT_EQ(w[0], 4u);
        EXPECT_EQ(w[1], 0u);
        EXPECT_EQ(w[2], 0u);
        EXPECT_EQ(w[3], mode == kPackSnappy ? uint32_t{PackTagSnappy} : uint32_t{PackTagRaw});
        // w[4] is the payload length in bytes; in raw mode it is the tile's full size.
        const uint32_t len = w[4];
        if (mode == kPackRaw) EXPECT_EQ(len, CTileBytes<T>::kRaw);
        // The payload is padded to whole words: a length of 10 bytes takes 3 words, so the next
        // entry would start at word 8.
        size_t at = 5 + (len + 3) / 4;
        // Both one-value tiles are flat entries: colour, then padding.
        const size_t colorWords = (sizeof(P) + 3) / 4;
        // Tiles come in row order, so the two flat entries are (1, 0) and then (0, 1).
        for (int col_row : {1, 2}) {
            ASSERT_LT(at + 2 + colorWords, w.size());
            EXPECT_EQ(w[at], col_row == 1 ? 1u : 0u);
            EXPECT_EQ(w[at + 1], col_row == 1 ? 0u : 1u);
            EXPECT_EQ(w[at + 2], uint32_t{PackTagFlat});
            uint8_t color[8] = {};
            std::memcpy(color, &w[at + 3], colorWords * 4);
            P v{};
            std::memcpy(&v, color, sizeof(P));
            EXPECT_EQ(v.value, Pix<P>(1).value);
            for (size_t k = sizeof(P); k < colorWords * 4; ++k) EXPECT_EQ(color[k], 0) << "padding";
            at += 3 + colorWords;
        }
        // The empty tile: 12 bytes.
        ASSERT_EQ(at + 3, w.size());
        EXPECT_EQ(w[at], 1u);
        EXPECT_EQ(w[at + 1], 1u);
        EXPECT_EQ(w[at + 2], uint32_t{PackTagEmpty});
        EXPECT_EQ(p.Length() % 4, 0);
        // One write into an emptied buffer: the length rounded up to the next step.
        EXPECT_EQ(p.Capacity(), 1024 * (p.Length() / 1024 + 1));
    }
}

TYPED_TEST(TilePackerTest, UnpacksEmptyFlatRandomAndPaintedTiles) {
    using T = TypeParam;
    using P = typename T::PixelType;
    T src;
    FourKinds(src);
    // Growing to 384 × 256 adds a third tile column, so the stream has six entries.
    ASSERT_TRUE(src.Resize(384, 256));
    kvtest::PaintFixture(src, 0, 0, 128, 128);
    kvtest::FillRect(src, 0, 128, 128, 128, Pix<P>(2));  // allocated, one value
    // Tile (2, 1) gets random bytes, which snappy cannot shrink.
    RandomTile(src, 2, 1, 7);
    for (int64_t mode : {kPackSnappy, kPackRaw}) {
        CTilePacker<T> p(mode);
        ASSERT_TRUE(p.Inflate(src, nullptr));
        // Over a target whose every tile holds something else.
        T dst;
        ASSERT_TRUE(dst.Resize(384, 256));
        // Every target tile starts allocated with random bytes, so each entry must overwrite or
        // free what is there.
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c) RandomTile(dst, c, r, static_cast<unsigned>(c + r * 3 + 100));
        ASSERT_TRUE(p.Deflate(dst));
        EXPECT_EQ(dst.Tile(0, 1), nullptr) << "an allocated one-value tile comes back flat";
        EXPECT_EQ(dst.TileColor(0, 1).value, Pix<P>(2).value);
        // The empty entry frees the target tile and sets it to the image's default colour.
        EXPECT_EQ(dst.Tile(1, 1), nullptr);
        EXPECT_EQ(dst.TileColor(1, 1).value, dst.DefaultColor().value);
        EXPECT_TRUE(kvtest::SamePixels(dst, src));
        // The stream stays and unpacks again.
        T again;
        ASSERT_TRUE(again.Resize(384, 256));
        ASSERT_TRUE(p.Deflate(again));
        EXPECT_TRUE(SameTiles(again, dst));
    }
}

// On a 300 × 200 image the grid is 3 columns by 2 rows. Traced: (130, 5, 1 × 1) lies in tile (1,
// 0); (127, 127, 2 × 2) touches the corner of four tiles; no rectangle means all six.
TYPED_TEST(TilePackerTest, PacksOnlyTheTilesTheRectangleTouches) {
    using T = TypeParam;
    T img;
    ASSERT_TRUE(img.Resize(300, 200));
    struct Row {
        NRECT rect;
        bool whole;
        std::vector<std::pair<uint32_t, uint32_t>> tiles;
    };
    const Row rows[] = {
        {NRECT(130, 5, 1, 1), false, {{1, 0}}},
        {NRECT(), true, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}},
        {NRECT(127, 127, 2, 2), false, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        // Beyond the grid: entries all the same, as empty tiles.
        {NRECT(-10, 250, 20, 10),
         false,
         {{static_cast<uint32_t>(-1), 1}, {0, 1}, {static_cast<uint32_t>(-1), 2}, {0, 2}}},
    };
    // The last row, x −10 to 9 and y 250 to 259, touches columns −1 and 0 and rows 1 and 2; column
    // −1 is written as 0xFFFFFFFF, row 2 lies past the grid, and all four entries are empty.
    for (const Row& row : rows) {
        CTilePacker<T> p;
        ASSERT_TRUE(p.Inflate(img, row.whole ? nullptr : &row.rect));
        const auto w = Words(p);
        ASSERT_EQ(w[0], row.tiles.size());
        // A fresh image has only empty tiles, so each entry is three words and the stream is 1 +
        // 3n words.
        ASSERT_EQ(w.size(), 1 + 3 * row.tiles.size());
        for (size_t i = 0; i < row.tiles.size(); ++i) {
            EXPECT_EQ(w[1 + 3 * i], row.tiles[i].first);
            EXPECT_EQ(w[2 + 3 * i], row.tiles[i].second);
            EXPECT_EQ(w[3 + 3 * i], uint32_t{PackTagEmpty});
        }
    }
}

// In snappy mode a tile whose compressed form is longer than its raw bytes is still stored as
// snappy, within kPacked, and unpacks unchanged.
TEST(TilePacker, AnIncompressible64BitTileStillPacksAndComesBack) {
    Tile64 src;
    ASSERT_TRUE(src.Resize(128, 128));
    RandomTile(src, 0, 0, 42);
    CTilePacker<Tile64> p;
    ASSERT_TRUE(p.Inflate(src, nullptr));
    const auto w = Words(p);
    EXPECT_EQ(w[3], uint32_t{PackTagSnappy});
    EXPECT_GT(w[4], CTileBytes<Tile64>::kRaw) << "snappy adds to random data";
    EXPECT_LE(w[4], CTileBytes<Tile64>::kPacked);
    Tile64 dst;
    ASSERT_TRUE(dst.Resize(128, 128));
    ASSERT_TRUE(p.Deflate(dst));
    EXPECT_TRUE(SameTiles(dst, src));
}

// Packing with threads must give the same bytes as packing on one thread. The 10 × 5 tile grid
// cycles through random, flat and empty tiles along each diagonal.
TEST(TilePacker, ThreadsWriteTheBytesOfOneThread) {
    Tile32 img;
    ASSERT_TRUE(img.Resize(1280, 640));
    for (int r = 0; r < img.Rows(); ++r)
        for (int c = 0; c < img.Cols(); ++c) {
            if ((c + r) % 3 == 0) RandomTile(img, c, r, static_cast<unsigned>(c * 31 + r));
            if ((c + r) % 3 == 1) img.SetTileColor(c, r, Pix<TBpp32>(c));
        }
    // The rectangle starts and ends inside tiles, so partly covered edge tiles are included.
    const NRECT rect(100, 50, 1000, 500);
    CTilePacker<Tile32> parallel;
    CTilePacker<Tile32> serial;
    ASSERT_TRUE(NMultiThread());
    ASSERT_TRUE(parallel.Inflate(img, &rect));
    NSetMultiThread(false);
    // The result is stored and threading turned back on before asserting, since a failed ASSERT
    // returns at once and would leave later tests single-threaded.
    const bool ok = serial.Inflate(img, &rect);
    NSetMultiThread(true);
    ASSERT_TRUE(ok);
    ASSERT_EQ(parallel.Length(), serial.Length());
    EXPECT_EQ(std::memcmp(parallel.Data(), serial.Data(), static_cast<size_t>(serial.Length())), 0);
}

// An image that lost columns and rows since the packing keeps the tiles that
// still fit, also those after an entry outside its grid.
TEST(TilePacker, UnpackingIntoAShrunkenImagePassesOverTheEntriesOutside) {
    Tile8 src;
    ASSERT_TRUE(src.Resize(256, 256));
    kvtest::FillRect(src, 0, 0, 256, 256, TBpp8(9));
    PointSet(&src, 5, 133, TBpp8(1));  // tile (0, 1) painted
    CTilePacker<Tile8> p;
    ASSERT_TRUE(p.Inflate(src, nullptr));
    Tile8 dst;
    // One tile column in place of two: entry (1, 0), second in the stream, lies outside, while (0,
    // 1) after it still applies.
    ASSERT_TRUE(dst.Resize(128, 256));
    // Entries outside the grid are passed over without counting as a failure.
    EXPECT_TRUE(p.Deflate(dst));
    EXPECT_EQ(dst.TileColor(0, 0).value, 9);
    EXPECT_EQ(PointGet(&dst, 5, 133).value, 1);
    EXPECT_EQ(PointGet(&dst, 6, 133).value, 9);
}

// Hand-made streams: the entries before the damage are unpacked, nothing
// after it, and nothing is written past a tile.
TEST(TilePacker, DamagedStreamsStopAtTheDamage) {
    constexpr uint64_t kRaw = CTileBytes<Tile8>::kRaw;
    // Compressed from twice a tile's bytes, so it expands past one tile.
    const std::string big(kRaw * 2, 'x');
    std::string tooLong;
    snappy::Compress(big.data(), big.size(), &tooLong);
    // Half a tile's bytes, so it expands short of one.
    const std::string small(kRaw / 2, 'y');
    std::string tooShort;
    snappy::Compress(small.data(), small.size(), &tooShort);
    struct Entry {
        uint32_t col, row, tag;
        std::string payload;  // written after the tag, padded
        bool withLength = true;
    };
    // A flat entry has no length word; its one-byte colour is padded to a word.
    auto flat = [](uint32_t col, uint8_t v) { return Entry{col, 0, PackTagFlat, std::string(1, char(v)), false}; };
    struct Row {
        const char* name;
        uint32_t n;
        std::vector<Entry> entries;
    };
    // In each row entry 0 is good, entry 1 is damaged and entry 2, for column 2, is good; the
    // count row claims 9 entries where one is written. A second entry for tile (0, 0) counts as
    // damage.
    const std::vector<Row> rows = {
        {"snappy tile longer than a tile", 3, {flat(0, 5), {1, 0, PackTagSnappy, tooLong}, flat(2, 6)}},
        {"snappy tile shorter than a tile", 3, {flat(0, 5), {1, 0, PackTagSnappy, tooShort}, flat(2, 6)}},
        {"raw tile of the wrong length", 3, {flat(0, 5), {1, 0, PackTagRaw, std::string(kRaw - 4, 'z')}, flat(2, 6)}},
        {"unknown tag", 3, {flat(0, 5), {1, 0, 7, "", false}, flat(2, 6)}},
        {"tile named twice", 3, {flat(0, 5), flat(0, 7), flat(2, 6)}},
        {"count beyond the stream", 9, {flat(0, 5)}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CTilePacker<Tile8> p;
        // The stream is written straight into the packer's buffer, then the length and packed flag
        // are set by hand, since Deflate refuses a packer that was never packed.
        p.buffer.WriteDWORD(row.n);
        for (const Entry& e : row.entries) {
            p.buffer.WriteDWORD(e.col);
            p.buffer.WriteDWORD(e.row);
            p.buffer.WriteDWORD(e.tag);
            if (e.withLength) p.buffer.WriteDWORD(static_cast<uint32_t>(e.payload.size()));
            p.buffer.WriteBufferByte(e.payload.data(), static_cast<int64_t>(e.payload.size()));
            p.buffer.WriteAlignDWORD(false);
        }
        p.length = p.buffer.BytePos();
        p.packed = true;
        Tile8 dst;
        ASSERT_TRUE(dst.Resize(384, 128));
        // Known colours on tiles 1 and 2 show whether Deflate touched them.
        dst.SetTileColor(1, 0, TBpp8(77));
        dst.SetTileColor(2, 0, TBpp8(78));
        EXPECT_FALSE(p.Deflate(dst));
        EXPECT_EQ(dst.TileColor(0, 0).value, 5) << "the entry before the damage";
        EXPECT_EQ(dst.Tile(1, 0), nullptr);
        EXPECT_EQ(dst.TileColor(1, 0).value, 77) << "the damaged tile is left";
        EXPECT_EQ(dst.TileColor(2, 0).value, 78) << "nothing after the damage";
    }
}

// Without an Inflate the packer holds nothing; Deflate reports failure and the target keeps its
// colour.
TEST(TilePacker, NeverPackedUnpacksNothing) {
    CTilePacker<Tile32> p;
    Tile32 dst;
    ASSERT_TRUE(dst.Resize(128, 128));
    dst.SetTileColor(0, 0, TBpp32(0xFF102030u));
    EXPECT_FALSE(p.Deflate(dst));
    EXPECT_EQ(dst.TileColor(0, 0).value, 0xFF102030u);
}

TEST(TilePacker, WorkMemoryThatCannotBeHadFailsThePacking) {
    Tile32 img;
    ASSERT_TRUE(img.Resize(256, 128));
    RandomTile(img, 0, 0, 1);
    CTilePacker<Tile32> p;
    bool ok;
    {
        // The tile already exists; the limit denies the work memory that packing a random tile
        // needs.
        kvtest::MallocLimit limit(CTileBytes<Tile32>::kRaw * 2);
        ok = p.Inflate(img, nullptr);
    }
    EXPECT_FALSE(ok);
    // A failed Inflate leaves packed false, so a later Deflate refuses rather than unpacking half
    // a stream.
    EXPECT_FALSE(p.packed);
    Tile32 dst;
    ASSERT_TRUE(dst.Resize(256, 128));
    EXPECT_FALSE(p.Deflate(dst));
}

TEST(TilePacker, ATileThatCannotBeAllocatedIsPassedOver) {
    Tile32 src;
    ASSERT_TRUE(src.Resize(256, 128));
    RandomTile(src, 0, 0, 1);
    src.SetTileColor(1, 0, TBpp32(0xFF00FF00u));
    CTilePacker<Tile32> p;
    ASSERT_TRUE(p.Inflate(src, nullptr));
    Tile32 dst;
    ASSERT_TRUE(dst.Resize(256, 128));
    bool ok;
    {
        // With 1024 bytes allowed the random tile cannot be allocated in the target.
        kvtest::MallocLimit limit(1024);
        ok = p.Deflate(dst);
    }
    // Unlike damage, a failed allocation skips only that tile: later entries still apply, but the
    // result is false.
    EXPECT_FALSE(ok);
    EXPECT_EQ(dst.Tile(0, 0), nullptr);
    EXPECT_EQ(dst.TileColor(1, 0).value, 0xFF00FF00u) << "the flat tile after it";
}

// --- layer and document snapshots ---------------------------------------------------------

struct SnapDoc : kvtest::EngineDoc {
    // A 300 × 200 document for the snapshot tests.
    SnapDoc() { doc.Initialize(300, 200); }
};

// A layer of each kind with something in it.
void Fill(CMangaLayer* l) {
    // Text layers keep their pixels in image32, like 32-bit layers; folders get no content, only
    // the settings set below.
    switch (l->kind) {
    case LayerType1Bpp: kvtest::PaintFixture(l->image1, 10, 10, 140, 50); break;
    case LayerType8Bpp: kvtest::PaintFixture(l->image8, 10, 10, 140, 50); break;
    case LayerType32Bpp:
    case LayerTypeText: kvtest::PaintFixture(l->image32, 10, 10, 140, 50); break;
    case LayerType64Bpp: kvtest::PaintFixture(l->image64, 10, 10, 140, 50); break;
    case LayerTypeVector: {
        CMangaVector* v = l->objects.add(nullptr);
        v->SetParent(l->document);
        v->SetRect(5, 6, 70, 80);
        break;
    }
    default: break;
    }
    // The same alpha, name and id on every kind let one set of checks cover all of them.
    l->prop.alpha = 99;
    l->SetName(L"kept");
    l->id = 17;
    l->OnUpdate();
}

TEST(LayerSnapshot, EachKindComesBackWithPixelsAndSettings) {
    // Folders and vector layers have no tile image, so none of the four packed pointers is set for
    // them.
    for (TLayerType kind : {LayerType1Bpp, LayerType8Bpp, LayerType32Bpp, LayerType64Bpp, LayerTypeFolder,
                            LayerTypeVector, LayerTypeText}) {
        SCOPED_TRACE(kind);
        SnapDoc d;
        CMangaLayer* l = d.Add(kind);
        Fill(l);
        CMangaLayerPacked snap;
        ASSERT_TRUE(snap.Inflate(l, &d.doc));
        EXPECT_EQ(snap.packed1 != nullptr, kind == LayerType1Bpp);
        EXPECT_EQ(snap.packed8 != nullptr, kind == LayerType8Bpp);
        EXPECT_EQ(snap.packed32 != nullptr, kind == LayerType32Bpp || kind == LayerTypeText);
        EXPECT_EQ(snap.packed64 != nullptr, kind == LayerType64Bpp);
        // Bitmap and text layers must report a packed size above zero.
        if (l->TypeBitmap() || kind == LayerTypeText) EXPECT_GT(snap.Size(), 0);

        CMangaLayer back;
        back.document = &d.doc;
        // The target starts as a white 64 × 64 32-bit layer, so Deflate must change its kind and
        // size as well as its pixels.
        back.kind = LayerType32Bpp;
        back.Initialize(64, 64);
        kvtest::FillRect(back.image32, 0, 0, 64, 64, TBpp32(0xFFFFFFFFu));
        ASSERT_TRUE(snap.Deflate(&back, &d.doc));
        EXPECT_EQ(back.kind, kind);
        EXPECT_EQ(back.prop.alpha, 99);
        EXPECT_EQ(back.Name(), L"kept");
        EXPECT_EQ(back.id, 17);
        EXPECT_EQ(back.Width(), l->Width());
        EXPECT_EQ(back.Height(), l->Height());
        // The "|| kind !=" form makes the check bind only on the matching kind.
        EXPECT_TRUE(SameTiles(back.image1, l->image1) || kind != LayerType1Bpp);
        EXPECT_TRUE(SameTiles(back.image8, l->image8) || kind != LayerType8Bpp);
        if (kind == LayerType32Bpp || kind == LayerTypeText) EXPECT_TRUE(SameTiles(back.image32, l->image32));
        if (kind == LayerType64Bpp) EXPECT_TRUE(SameTiles(back.image64, l->image64));
        if (kind == LayerTypeVector) {
            ASSERT_EQ(back.objects.Count(), 1);
            EXPECT_EQ(back.objects.Item(0)->rect, NRECT(5, 6, 70, 80));
        }
    }
}

// One 32-bit layer with a frame material and one without.
TEST(LayerSnapshot, MaterialsComeBackAndAreClearedWhenNoneWereKept) {
    SnapDoc d;
    CMangaLayer* l = d.Add(LayerType32Bpp);
    CMangaLayerOverlayProp prop;
    prop.x0 = 3;
    prop.y0 = 4;
    prop.x1 = 50;
    prop.y1 = 60;
    ASSERT_TRUE(l->overlay.AddFrame(prop, true, false));
    CMangaLayerPacked with;
    ASSERT_TRUE(with.Inflate(l, &d.doc));
    ASSERT_NE(with.materials, nullptr);
    CMangaLayer* bare = d.Add(LayerType32Bpp);
    CMangaLayerPacked without;
    ASSERT_TRUE(without.Inflate(bare, &d.doc));
    // A layer without materials keeps no material copy.
    EXPECT_EQ(without.materials, nullptr);

    ASSERT_TRUE(with.Deflate(bare, &d.doc));
    ASSERT_EQ(bare->overlay.list.Count(), 1);
    EXPECT_EQ(bare->overlay.list.Item(0)->x1, 50);
    // Deflating the snapshot without materials empties the list on l rather than leaving the
    // frame.
    ASSERT_TRUE(without.Deflate(l, &d.doc));
    EXPECT_EQ(l->overlay.list.Count(), 0);
}

TEST(LayerSnapshot, WithoutALayerCopyNothingChanges) {
    SnapDoc d;
    CMangaLayer* l = d.Add(LayerType8Bpp);
    Fill(l);
    CMangaLayerPacked empty;
    // A snapshot never inflated refuses to deflate and leaves id 17 in place.
    EXPECT_FALSE(empty.Deflate(l, &d.doc));
    EXPECT_EQ(l->id, 17);
    EXPECT_EQ(empty.Size(), 0);
}

// Three layers of different kinds, layer 1 active, a partial selection.
struct ThreeLayers : SnapDoc {
    // Ids become 1, 2 and 3, the layer count after each Add.
    ThreeLayers() {
        for (TLayerType k : {LayerType8Bpp, LayerType32Bpp, LayerType64Bpp}) {
            CMangaLayer* l = Add(k);
            Fill(l);
            l->id = doc.layers.Count();
        }
        doc.SetActive(1);
        CMangaSelect* sel = doc.ActiveSelect();
        // A 40 × 50 rectangle at (20, 30) in the active layer's mask.
        kvtest::FillRect(sel->mask, 20, 30, 40, 50, TBpp8(255));
        sel->type = SelectTypeRect;
    }
};

TEST(EngineSnapshot, FullSnapshotBringsBackLayersActiveAndSelection) {
    ThreeLayers d;
    CMangaEnginePacked snap;
    ASSERT_TRUE(snap.Inflate(&d.doc));
    EXPECT_EQ(snap.count, 3);
    EXPECT_EQ(snap.active, 1);
    EXPECT_EQ(snap.selectType, SelectTypeRect);
    EXPECT_GT(snap.Size(), 0);

    // The target is 40 × 40 with 1-bit layers, so size, layer count, kinds and ids must all come
    // from the snapshot.
    kvtest::EngineDoc other;
    other.doc.Initialize(40, 40, LayerType1Bpp);
    ASSERT_TRUE(snap.Deflate(&other.doc));
    EXPECT_EQ(other.doc.width, 300);
    EXPECT_EQ(other.doc.height, 200);
    ASSERT_EQ(other.doc.layers.Count(), 3);
    EXPECT_EQ(other.doc.layers.Current(), 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(other.doc.LayerAt(i)->kind, d.doc.LayerAt(i)->kind);
        EXPECT_EQ(other.doc.LayerAt(i)->id, d.doc.LayerAt(i)->id);
    }
    EXPECT_TRUE(SameTiles(other.doc.LayerAt(0)->image8, d.doc.LayerAt(0)->image8));
    EXPECT_TRUE(SameTiles(other.doc.LayerAt(2)->image64, d.doc.LayerAt(2)->image64));
    const CMangaSelect* sel = other.doc.ActiveSelect();
    ASSERT_NE(sel, nullptr);
    EXPECT_EQ(sel->type, SelectTypeRect);
    EXPECT_TRUE(SameTiles(sel->mask, d.doc.ActiveSelect()->mask));
    EXPECT_FALSE(sel->ants.Edges().empty()) << "the outline is rebuilt";
}

TEST(EngineSnapshot, RangeAndListRestoreOnlyTheirLayers) {
    ThreeLayers d;
    CMangaEnginePacked range;
    // Range 1 to 2, a list with 2 before 0, an inverted range that keeps nothing, and a list
    // naming index 7 of a three-layer document.
    ASSERT_TRUE(range.InflateRange(&d.doc, 1, 2));
    CMangaEnginePacked list;
    ASSERT_TRUE(list.InflateIndexed(&d.doc, {2, 0}));
    CMangaEnginePacked none;
    ASSERT_TRUE(none.InflateRange(&d.doc, 2, 1));
    EXPECT_EQ(none.count, 0);
    CMangaEnginePacked outside;
    ASSERT_TRUE(outside.InflateIndexed(&d.doc, {7, 0}));

    // Clears every depth and sets ids 100 to 102, so only restored layers show ids 1 to 3.
    auto blank = [&] {
        for (int i = 0; i < 3; ++i) {
            CMangaLayer* l = d.doc.LayerAt(i);
            l->image8.Clear();
            l->image32.Clear();
            l->image64.Clear();
            l->id = 100 + i;
        }
    };
    auto ids = [&] { return std::vector<int>{d.doc.LayerAt(0)->id, d.doc.LayerAt(1)->id, d.doc.LayerAt(2)->id}; };
    blank();
    ASSERT_TRUE(range.DeflateRange(&d.doc, 1));
    // DeflateRange from 1 restores layers 1 and 2; layer 0 keeps 100.
    EXPECT_EQ(ids(), (std::vector<int>{100, 2, 3}));
    EXPECT_EQ(d.doc.LayerAt(2)->image64.AllocatedTileCount(), 1);
    EXPECT_EQ(d.doc.LayerAt(2)->image64.TileColor(1, 0).value, Pix<TBpp64>(1).value);

    blank();
    ASSERT_TRUE(list.DeflateIndexed(&d.doc, {2, 0}));
    // The list restores layers 2 and 0 and leaves layer 1.
    EXPECT_EQ(ids(), (std::vector<int>{1, 101, 3}));

    blank();
    ASSERT_TRUE(none.DeflateRange(&d.doc, 0));
    EXPECT_EQ(ids(), (std::vector<int>{100, 101, 102}));
    // Index 7 is passed over without failing, and layer 0 is still restored from the second entry.
    ASSERT_TRUE(outside.DeflateIndexed(&d.doc, {7, 0}));
    EXPECT_EQ(ids(), (std::vector<int>{1, 101, 102}));
}

// With no active selection the snapshot still packs and brings back the layer, restoring id 5 over
// 9.
TEST(EngineSnapshot, ADocumentWithoutSelectionComesBack) {
    kvtest::EngineDoc d;
    d.Add(LayerType8Bpp, 5);
    ASSERT_EQ(d.doc.ActiveSelect(), nullptr);
    CMangaEnginePacked snap;
    ASSERT_TRUE(snap.Inflate(&d.doc));
    d.doc.LayerAt(0)->id = 9;
    EXPECT_TRUE(snap.Deflate(&d.doc));
    EXPECT_EQ(d.doc.LayerAt(0)->id, 5);
}

TEST(EngineSnapshot, AnEmptySnapshotChangesNothing) {
    ThreeLayers d;
    CMangaEnginePacked empty;
    // An empty engine snapshot refuses both full and range deflates and leaves the three layers.
    EXPECT_FALSE(empty.Deflate(&d.doc));
    EXPECT_FALSE(empty.DeflateRange(&d.doc, 0));
    EXPECT_EQ(d.doc.layers.Count(), 3);
    EXPECT_EQ(empty.Size(), 0);
}

}  // namespace
