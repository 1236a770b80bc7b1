// Helpers of the document tests: a document to stack layers in, small painted
// stores and a tile-for-tile comparison of tiled images.
#pragma once

#include <gtest/gtest.h>

#include "engine/document/core.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/system_settings.h"
#include "engine/image/image_tile.h"
#include "engine/image/point_access.h"
#include "tests/support/image_test_support.h"

namespace kvtest {

// A w × h document at the default resolution with default system settings.
struct TestDoc {
    TestDoc(int w, int h) {
        core.width = w;
        core.height = h;
    }
    // The layer joins the document as a kind sized to the canvas.
    void Add(neet::CMangaLayer& layer, neet::TLayerType kind) {
        layer.document = &core;
        layer.kind = kind;
        layer.Initialize(core.width, core.height);
        layer.ResizeThumb();
    }

    neet::CMangaSystem system;
    neet::CMangaCore core{nullptr, &system};
};

// A document (10 × 10 until initialised) whose layers a test stacks itself.
struct EngineDoc {
    // A layer of the kind sized to the canvas, on top of the table.
    neet::CMangaLayer* Add(neet::TLayerType kind, int id = 0, int parent = -1) {
        neet::CMangaLayer* l = doc.layers.add(nullptr);
        l->document = &doc;
        l->kind = kind;
        l->Initialize(doc.width, doc.height);
        l->ResizeThumb();
        l->id = id;
        l->parentId = parent;
        return l;
    }

    neet::CMangaSystem system;
    neet::CMangaEngine doc{nullptr, &system};
};

// Fills the rectangle of a tiled image with one value.
template <class Img>
void FillRect(Img& img, int x, int y, int w, int h, typename Img::PixelType v) {
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx) neet::PointSet(&img, xx, yy, v);
}

// Paints a pattern into the rectangle and makes tile (1, 0) flat in a
// non-zero value, so that copies must carry pixels, flat colours and empty
// tiles alike.
template <class Img>
void PaintFixture(Img& img, int x, int y, int w, int h) {
    using T = typename Img::PixelType;
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx) neet::PointSet(&img, xx, yy, Pix<T>(xx + yy * 7));
    img.SetTileColor(1, 0, Pix<T>(1));
}

// Equal size, the same tiles allocated, the same flat colours, every pixel equal.
template <class Img>
::testing::AssertionResult SameTiles(const Img& a, const Img& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return ::testing::AssertionFailure() << "size " << a.Width() << "x" << a.Height() << " vs " << b.Width()
                                             << "x" << b.Height();
    for (int r = 0; r < a.Rows(); ++r) {
        for (int c = 0; c < a.Cols(); ++c) {
            if ((a.Tile(c, r) == nullptr) != (b.Tile(c, r) == nullptr))
                return ::testing::AssertionFailure() << "tile " << c << "," << r << " allocated in one only";
            if (a.Tile(c, r) == nullptr && !(a.TileColor(c, r) == b.TileColor(c, r)))
                return ::testing::AssertionFailure() << "flat colour of tile " << c << "," << r;
        }
    }
    return SamePixels(a, b);
}

// The store and its ten levels equal.
template <class Img, class Chain>
::testing::AssertionResult SameStoreAndLevels(const Img& a, const Chain& ma, const Img& b, const Chain& mb) {
    if (auto r = SameTiles(a, b); !r) return r << " (store)";
    for (int k = 1; k <= Chain::kLevels; ++k)
        if (auto r = SameTiles(*ma.Level(k), *mb.Level(k)); !r) return r << " (level " << k << ")";
    return ::testing::AssertionSuccess();
}

}  // namespace kvtest
