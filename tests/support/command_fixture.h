// What the tests of the edit commands share: a document with a layer of each
// depth, a headless view and an undo history (CommandDoc), and a snapshot of a
// document that answers with the first difference (DocSnapshot).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/tool_state.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/select.h"
#include "engine/document/system_settings.h"
#include "engine/document/undo.h"
#include "engine/image/image_tile.h"
#include "engine/image/point_access.h"
#include "engine/input/control.h"
#include "engine/input/event.h"
#include "engine/view/view.h"
#include "tests/support/document_compare.h"

namespace kvtest {

// A 300 × 260 document: layers of 64, 32, 8 and 1 bits (indices 0 to 3) and a
// second 32-bit layer moved to (−128, 0) (index 4), the 32-bit layer active;
// one empty selection; a view without a window, whose changes are read back
// from the document's merged-image dirty rectangle; an undo history; the
// tool state; the window's dispatcher over them.
struct CommandDoc {
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 260;
    enum : int { k64 = 0, k32 = 1, k8 = 2, k1 = 3, kMoved = 4 };

    CommandDoc() {
        doc.Initialize(kWidth, kHeight);
        for (neet::TLayerType kind : {neet::LayerType64Bpp, neet::LayerType32Bpp, neet::LayerType8Bpp,
                                      neet::LayerType1Bpp, neet::LayerType32Bpp}) {
            neet::CMangaLayer* l = doc.layers.add(nullptr);
            l->document = &doc;
            l->kind = kind;
            l->Initialize(kWidth, kHeight);
            l->ResizeThumb();
            l->UpdateHistogram();
            l->id = doc.layers.Count();
        }
        Layer(kMoved)->prop.ofsX = -128;
        Activate(k32);
        view = std::make_unique<neet::CMangaView>(&doc);
        event = std::make_unique<neet::CMangaEvent>(view.get(), &undo, &control, nullptr);
        ClearDirty();
    }

    neet::CMangaLayer* Layer(int i) const { return doc.LayerAt(i); }
    neet::CMangaSelect* Select() const { return doc.ActiveSelect(); }
    void Activate(int i) {
        doc.layers.entries.SetCurrent(i);
        doc.layers.marks.SetCurrent(i);
        doc.layers.ClearSelected();
        doc.layers.SetSelected(i, true);
        doc.UpdateCopy();
    }

    // The canvas rectangle the view was told of since ClearDirty (null: none).
    neet::NRECT Dirty() const { return *doc.merged->DirtyRect(); }
    void ClearDirty() { doc.merged->DirtyRect()->SetNull(); }

    // A soft selection: a disc of radius 90 around (150, 130), 255 at its
    // centre falling to 0 at its rim.
    void SoftSelection() {
        neet::Tile8& m = Select()->mask;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const double r = std::hypot(x - 150.0, y - 130.0);
                const int v = static_cast<int>(std::lround(255.0 * std::max(0.0, 1.0 - r / 90.0)));
                if (v > 0) neet::PointSet(&m, x, y, neet::TBpp8(static_cast<uint8_t>(v)));
            }
        Select()->type = neet::SelectTypeShape;
    }
    // A selection of whole tiles only: tile (1, 0) flat 255, the rest flat 0.
    void TileSelection() {
        Select()->mask.SetTileColor(1, 0, neet::TBpp8(255));
        Select()->type = neet::SelectTypeRect;
    }
    // Every tile flat 255.
    void SelectAll() {
        neet::Tile8& m = Select()->mask;
        for (int r = 0; r < m.Rows(); ++r)
            for (int c = 0; c < m.Cols(); ++c) m.SetTileColor(c, r, neet::TBpp8(255));
        Select()->type = neet::SelectTypeAll;
    }

    neet::CMangaSystem system;
    neet::CMangaEngine doc{nullptr, &system};
    std::unique_ptr<neet::CMangaView> view;
    neet::CMangaUndo undo{&doc};
    neet::CMangaTool tool;  // the shared tool state the commands read
    neet::CMangaControl control;
    // The dispatcher of the document's window, which commands take.
    std::unique_ptr<neet::CMangaEvent> event;
};

// A copy of a document at one moment: its data and layers in table order
// (properties, ids, parents, stores tile by tile with their levels, vector
// objects, materials and the image they are drawn into), the marks and the
// active index of the layers, of each layer's objects and of its materials,
// and every selection's mask and type.
class DocSnapshot {
public:
    explicit DocSnapshot(const neet::CMangaEngine& doc) {
        copy_.Copy(&doc);
        for (int i = 0; i < doc.layers.Count(); ++i) {
            marks_.push_back(doc.layers.Selected(i));
            tables_.push_back(Tables(*doc.LayerAt(i)));
        }
        for (int i = 0; i < doc.selectNum; ++i) types_.push_back(doc.SelectAt(i)->type);
        selectActive_ = doc.selectActive;
    }

    // Whether doc is still as it was; else the first difference, named. The
    // options forgive reals that went there and back through a turn.
    ::testing::AssertionResult Same(const neet::CMangaEngine& doc, const CompareOptions& o = {}) const {
        ::testing::AssertionResult r = SameDocument(copy_, doc, o);
        if (!r) return r;
        for (int i = 0; i < doc.layers.Count() && i < static_cast<int>(marks_.size()); ++i)
            if (doc.layers.Selected(i) != marks_[i])
                return ::testing::AssertionFailure() << "mark of layer " << i << " changed";
        for (int i = 0; i < doc.layers.Count() && i < static_cast<int>(tables_.size()); ++i) {
            const TTables now = Tables(*doc.LayerAt(i));
            if (now.objects != tables_[i].objects)
                return ::testing::AssertionFailure() << "layer " << i << ": object marks or current object changed";
            if (now.materials != tables_[i].materials)
                return ::testing::AssertionFailure() << "layer " << i << ": material marks or current material changed";
            const neet::CMangaLayerOverlay &was = copy_.LayerAt(i)->overlay, &is = doc.LayerAt(i)->overlay;
            if (was.Exists() || is.Exists()) {
                ::testing::AssertionResult o = SamePixels(was.overlay, is.overlay);
                if (!o) return ::testing::AssertionFailure() << "layer " << i << " materials drawn: " << o.message();
            }
        }
        if (doc.selectNum != copy_.selectNum) return ::testing::AssertionFailure() << "selection count changed";
        if (doc.selectActive != selectActive_) return ::testing::AssertionFailure() << "active selection changed";
        for (int i = 0; i < doc.selectNum; ++i) {
            if (doc.SelectAt(i)->type != types_[i])
                return ::testing::AssertionFailure() << "selection " << i << ": type changed";
            ::testing::AssertionResult m = SamePixels(copy_.SelectAt(i)->mask, doc.SelectAt(i)->mask);
            if (!m) return ::testing::AssertionFailure() << "selection " << i << " mask: " << m.message();
        }
        return ::testing::AssertionSuccess();
    }

private:
    // A table's marks followed by its current index (left out when empty).
    struct TTables {
        std::vector<int> objects;
        std::vector<int> materials;
    };
    template <class Table>
    static std::vector<int> MarksAndCurrent(const Table& t) {
        std::vector<int> out;
        for (int i = 0; i < t.Count(); ++i) out.push_back(t.Selected(i) ? 1 : 0);
        if (t.Count() > 0) out.push_back(t.Current());
        return out;
    }
    static TTables Tables(const neet::CMangaLayer& l) {
        return {MarksAndCurrent(l.objects), MarksAndCurrent(l.overlay.list)};
    }

    neet::CMangaSystem system_;
    neet::CMangaEngine copy_{nullptr, &system_};
    std::vector<bool> marks_;
    std::vector<TTables> tables_;
    std::vector<neet::TSelectType> types_;
    int selectActive_ = 0;
};

}  // namespace kvtest
