/*
 * Checks which layer kinds and save settings make SaveKVILayerBinary write a chunk, and of which
 * type. Each chunk must read back through the extractor that matches its bin type, with the same
 * pixels and tile kinds. Every case is written into one container before any is read back.
 */
#include "engine/formats/pac/layer_binary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/base/bits.h"
#include "engine/base/text.h"
#include "engine/document/layer.h"
#include "engine/document/layer_store.h"
#include "engine/formats/pac/pac.h"
#include "engine/formats/pac/tile_stream.h"
#include "engine/image/image_tile.h"
#include "tests/support/filter_reference.h"
#include "tests/support/image_test_support.h"
#include "tests/support/test_support.h"

namespace neet {
namespace {

// A layer of the kind with a few painted pixels in its store (a text layer's
// in its 32-bit tiles).
void Paint(CMangaLayer& layer, TLayerType kind) {
    // The kind is set before Initialize, which sizes the stores at 300 by 200.
    layer.kind = kind;
    layer.Initialize(300, 200);
    // The generic lambda takes the pixel type from the store, so one body paints any store; its
    // second argument is unused. The 50 points at (5i, 3i) reach at most (245, 147), inside the
    // layer.
    auto paint = [](auto& store, auto&) {
        using P = typename std::remove_reference_t<decltype(store)>::PixelType;
        for (int i = 0; i < 50; ++i) PointSet(&store, i * 5, i * 3, kvtest::Pix<P>(i + 1));
    };
    // Text layers keep their pixels in the 32-bit tiles, so they are painted there directly rather
    // than through WithKindStore.
    if (kind == LayerTypeText)
        paint(layer.image32, layer.mip32);
    else
        WithKindStore(layer, paint);
}

TEST(LayerBinary, EachKindWritesItsChunkOrNone) {
    const std::wstring path = utf8_to_unicode(kvtest::MakeTempDir()) + L"/layers.kvibin";
    struct Case {
        TLayerType kind;
        int binType;
        CKVISaveInfo info;
        bool edited;
        uint32_t type;  // of the chunk; 9: no chunk
    };
    CKVISaveInfo snappy(false, nullptr), noLayers, onlyEdited;
    noLayers.writeLayers = false;
    onlyEdited.onlyEdited = true;
    // Bin type 2 writes a type 0 chunk for every pixel kind, text included. Bin type 1 writes type
    // 1 but nothing for text. Folders, vectors and bin type 3 write nothing. writeLayers off
    // writes nothing even for an edited layer, and onlyEdited lets only edited layers through.
    const Case cases[] = {
        {LayerType64Bpp, 2, {}, false, 0},         {LayerType32Bpp, 2, snappy, false, 0},
        {LayerType8Bpp, 2, {}, false, 0},          {LayerType1Bpp, 2, {}, false, 0},
        {LayerTypeText, 2, {}, false, 0},          {LayerType32Bpp, 1, {}, false, 1},
        {LayerType1Bpp, 1, {}, false, 1},          {LayerTypeText, 1, {}, false, 9},
        {LayerTypeFolder, 2, {}, false, 9},        {LayerTypeVector, 2, {}, false, 9},
        {LayerType32Bpp, 3, {}, false, 9},         {LayerType32Bpp, 2, noLayers, true, 9},
        {LayerType32Bpp, 2, onlyEdited, false, 9}, {LayerType8Bpp, 2, onlyEdited, true, 0},
    };
    // The layers live until everything is read back, since each check compares against its
    // original.
    CMangaLayer layers[std::size(cases)];
    CPackerEncode enc;
    ASSERT_TRUE(enc.Open(path));
    for (size_t i = 0; i < std::size(cases); ++i) {
        Paint(layers[i], cases[i].kind);
        // The edited flag decides whether the onlyEdited setting lets the layer through.
        layers[i].SetEdited(cases[i].edited);
        EXPECT_TRUE(
            SaveKVILayerBinary(enc, cases[i].binType, "layer" + std::to_string(i) + "img", layers[i], cases[i].info))
            << i;
    }
    ASSERT_TRUE(enc.Save());

    CPackerDecode dec;
    ASSERT_TRUE(dec.Open(path));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        TPackerHeader h{};
        void* data = nullptr;
        // Chunk names carry the case index, so each case finds only its own chunk.
        const bool found = dec.Get("layer" + std::to_string(i) + "img", &h, &data);
        // A table type of 9 means no chunk; the save call still returned true in those cases.
        ASSERT_EQ(found, c.type != 9);
        if (!found) continue;
        EXPECT_EQ(h.type, c.type);
        CMangaLayer back;
        back.kind = c.kind;
        back.Initialize(300, 200);
        auto check = [&](auto& store, const auto& original) {
            // Bin type 2 chunks are read with ExtractPackedTile2 and the others with
            // ExtractPackedTile, each taking the decompressed size from the header.
            const bool read = c.binType == 2 ? ExtractPackedTile2(store, data, h.decompressedSize)
                                             : ExtractPackedTile(store, data, h.decompressedSize);
            EXPECT_TRUE(read);
            EXPECT_TRUE(kvtest::SamePixels(store, original));
            EXPECT_TRUE(kvtest::SameTileKinds(store, original));
        };
        switch (c.kind) {
        case LayerType64Bpp: check(back.image64, layers[i].image64); break;
        case LayerType8Bpp: check(back.image8, layers[i].image8); break;
        case LayerType1Bpp: check(back.image1, layers[i].image1); break;
        // Text and 32-bit layers both compare image32.
        default: check(back.image32, layers[i].image32); break;
        }
        // The payload handed back by Get is released with std::free.
        std::free(data);
    }
}

}  // namespace
}  // namespace neet
