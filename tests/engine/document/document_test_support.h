// Helpers of the document tests: a document to stack layers in, small painted
// stores and a tile-for-tile comparison of tiled images.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// One layer of a table written bottom to top: kind, id, parentId, the open
// flag of a folder, name (null: not compared).
struct LayerRow {
    neet::TLayerType kind;
    int id;
    int parent = -1;
    bool open = true;
    const wchar_t* name = nullptr;
};

// The document's layers become the rows; layer `active` is current and the
// marked ones are selected (only the active one when marks is empty).
inline void BuildTable(EngineDoc& d, const std::vector<LayerRow>& rows, int active, std::vector<int> marks = {}) {
    for (const LayerRow& r : rows) {
        neet::CMangaLayer* l = d.Add(r.kind, r.id, r.parent);
        l->SetOpenFolder(r.open);
        if (r.name != nullptr) l->SetName(r.name);
        if (r.kind == neet::LayerTypeFolder) l->SetMode(neet::LayerModeThrough);
    }
    if (marks.empty()) marks.push_back(active);
    d.doc.layers.entries.SetCurrent(active);
    d.doc.layers.marks.SetCurrent(active);
    d.doc.layers.ClearSelected();
    for (int m : marks) d.doc.layers.SetSelected(m, true);
}

// What a layer table must always be: ids unique, every parentId naming a
// folder (or -1), and each folder's members, at any depth, directly below it.
inline ::testing::AssertionResult FolderTreeIntact(const neet::CMangaEngine& doc) {
    const int n = doc.layers.Count();
    auto indexOf = [&](int id) {
        for (int i = 0; i < n; ++i)
            if (doc.LayerAt(i)->id == id) return i;
        return -1;
    };
    for (int i = 0; i < n; ++i) {
        const neet::CMangaLayer* l = doc.LayerAt(i);
        if (indexOf(l->id) != i) return ::testing::AssertionFailure() << "id " << l->id << " repeats at " << i;
        if (l->parentId == -1) continue;
        const int p = indexOf(l->parentId);
        if (p < 0 || !doc.LayerAt(p)->IsFolder())
            return ::testing::AssertionFailure() << "layer " << i << " names " << l->parentId << ", no folder";
    }
    for (int f = 0; f < n; ++f) {
        if (!doc.LayerAt(f)->IsFolder()) continue;
        std::vector<bool> member(n, false);
        int count = 0;
        for (int i = 0; i < n; ++i) {
            // Parent ids name folders (checked above), and a chain has at
            // most n steps.
            int pid = doc.LayerAt(i)->parentId;
            for (int step = 0; pid != -1 && step < n; ++step) {
                if (pid == doc.LayerAt(f)->id) {
                    member[i] = true;
                    ++count;
                    break;
                }
                pid = doc.LayerAt(indexOf(pid))->parentId;
            }
        }
        for (int i = f - count; i < f; ++i)
            if (i < 0 || !member[i])
                return ::testing::AssertionFailure() << "folder at " << f << ": its " << count
                                                     << " members are not directly below it";
    }
    return ::testing::AssertionSuccess();
}

// The table equals the rows (names where given).
inline ::testing::AssertionResult TableIs(const neet::CMangaEngine& doc, const std::vector<LayerRow>& rows) {
    if (doc.layers.Count() != static_cast<int>(rows.size()))
        return ::testing::AssertionFailure() << doc.layers.Count() << " layers, " << rows.size() << " expected";
    for (size_t i = 0; i < rows.size(); ++i) {
        const neet::CMangaLayer* l = doc.LayerAt(static_cast<int>(i));
        const LayerRow& r = rows[i];
        if (l->kind != r.kind || l->id != r.id || l->parentId != r.parent || l->OpenFolder() != r.open ||
            (r.name != nullptr && l->Name() != r.name)) {
            std::string name(l->Name().begin(), l->Name().end());
            return ::testing::AssertionFailure() << "layer " << i << ": kind " << l->kind << " id " << l->id
                                                 << " parent " << l->parentId << " open " << l->OpenFolder()
                                                 << " name " << name;
        }
    }
    return ::testing::AssertionSuccess();
}

// The indices whose mark is set.
inline std::vector<int> Marks(const neet::CMangaEngine& doc) {
    std::vector<int> out;
    for (int i = 0; i < doc.layers.Count(); ++i)
        if (doc.layers.Selected(i)) out.push_back(i);
    return out;
}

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
