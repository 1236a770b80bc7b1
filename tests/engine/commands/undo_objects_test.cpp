// Undo and redo of vector objects and layer materials: each record kind goes
// back and forth between its two states with its marks, and the records
// whose indices no longer fit change nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/commands/manga_act.h"
#include "engine/commands/undo_apply.h"
#include "engine/document/layer_overlay.h"
#include "engine/document/vector_object.h"
#include "tests/support/command_fixture.h"

namespace {

using namespace neet;
using kvtest::CommandDoc;
using kvtest::DocSnapshot;
using Pt = CVector2<double>;

// Every row reaches the populated vector layer through this index, and so do Object and
// VectorLayer, so Populate must leave that layer at position 5.
constexpr int kVector = 5;  // the vector layer the fixture adds on top
// A turn there and back leaves vertices a rounding error away.
constexpr kvtest::CompareOptions kTurned{1e-9, 0, true};

// Refreshes every layer's histogram before each snapshot or comparison, so the states on both
// sides of an undo are compared after the same refresh.
void Settle(CommandDoc& f) {
    for (int i = 0; i < f.doc.layers.Count(); ++i) f.Layer(i)->UpdateHistogram();
}

CMangaLayer* VectorLayer(CommandDoc& f) { return f.Layer(kVector); }
CMangaVector* Object(CommandDoc& f, int i) { return VectorLayer(f)->objects.Item(i); }
CMangaLayerOverlay& Materials(CommandDoc& f) { return f.Layer(CommandDoc::k32)->overlay; }

// Each object kind the commands make, distinct enough to tell apart.
void MakeRect(CMangaVector* v) { v->SetRect(20, 30, 60, 40); }
void MakePolygon(CMangaVector* v) { v->SetPolygon({Pt(100, 20), Pt(180, 40), Pt(150, 120)}, false, 1.0); }
void MakeLine(CMangaVector* v) { v->SetLine({Pt(10, 200), Pt(120, 180), Pt(250, 240)}, false, 1.0, 3); }
void MakeEllipse(CMangaVector* v) { v->SetEllipse(200, 100, 70, 50); }

// A 40 × 30 image with a gradient, for image objects and materials.
void MakeImage(Tile32& t) {
    t.Resize(40, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            PointSet(&t, x, y, TBpp32(0xFF000000u | static_cast<uint32_t>(x * 6) << 16 | static_cast<uint32_t>(y * 8)));
}

// Inserts a new object at position at and shapes it. It is then given an opaque colour from its
// position: for example, at = 2 gives 0x203040 · 3 = 0x6090C0. Finally its thumbnail is rebuilt.
// Objects at different positions therefore differ in colour as well as in shape.
CMangaVector* AddObject(CommandDoc& f, int at, void (*make)(CMangaVector*)) {
    CMangaVector* v = VectorLayer(f)->objects.add(at);
    v->SetParent(&f.doc);
    make(v);
    v->prop.color = TBpp32(0xFF000000u | static_cast<uint32_t>(0x203040 * (at + 1)));
    v->ResizeThumb();
    v->UpdateThumb();
    return v;
}

// The fixture with a vector layer on top holding a rectangle, a polygon, a
// line and an image (object 1 current and alone marked), and three materials
// on the 32-bit layer: a frame rectangle, an image turned and scaled, and a
// frame polygon (the polygon current and alone marked, as the last add
// leaves it).
void Populate(CommandDoc& f) {
    // The vector layer gets the fixture's canvas size and id 40, and is then filled through
    // AddObject at positions 0 to 3.
    CMangaLayer* l = f.doc.layers.add(nullptr);
    l->document = &f.doc;
    l->kind = LayerTypeVector;
    l->Initialize(CommandDoc::kWidth, CommandDoc::kHeight);
    l->id = 40;
    AddObject(f, 0, MakeRect);
    AddObject(f, 1, MakePolygon);
    AddObject(f, 2, MakeLine);
    // The fourth object starts as a rectangle and becomes an image object through SetImg32, offset
    // to (150, 150).
    CMangaVector* img = AddObject(f, 3, MakeRect);
    Tile32 t;
    MakeImage(t);
    img->SetImg32(&t, VectorImage);
    img->SetOffset(150, 150);
    l->VectorSelect({1});
    l->objects.entries.SetCurrent(1);
    // The layer's thumbnail and update run once, after all four objects exist.
    l->ResizeThumb();
    l->OnUpdate();

    CMangaLayerOverlayProp rect;
    rect.x0 = 10;
    rect.y0 = 12;
    rect.x1 = 90;
    rect.y1 = 70;
    rect.fw = 3;
    rect.color = TBpp32(0xFF0000FFu);
    // The frame rectangle runs from (10, 12) to (90, 70), with frame width 3, and it is material
    // 0.
    Materials(f).AddFrame(rect, true, false);
    CMangaLayerOverlayProp image;
    image.x = 150;
    image.y = 100;
    image.mulx = 1.5;
    image.muly = 0.75;
    image.rot = 0.3;
    // Material 1 is the gradient image at (150, 100), scaled 1.5 by 0.75 and turned 0.3.
    Materials(f).AddImg(t, image, false);
    CMangaLayerOverlayProp poly;
    poly.points = {Pt(200, 20), Pt(280, 30), Pt(260, 110), Pt(190, 90)};
    poly.fw = 2;
    poly.color = TBpp32(0xFF00A000u);
    Materials(f).AddFrame(poly, false, true);
}

// Makes material i the current and only marked one, as a click on it does.
void PickMaterial(CommandDoc& f, int i) {
    auto& list = Materials(f).list;
    list.entries.SetCurrent(i);
    list.ClearSelected();
    list.SetSelected(i, true);
    list.select_adjust();
}

void PickObject(CommandDoc& f, int i) {
    VectorLayer(f)->VectorSelect({i});
    VectorLayer(f)->objects.entries.SetCurrent(i);
}

// One case of the table. name labels the trace, and kind and flags are what UndoRedoAct must
// report. change must leave exactly one record. setup, when given, runs before the stack is
// cleared and the first snapshot is taken, so its marks belong to the starting state.
struct Row {
    const char* name;
    TUndoType kind;
    uint32_t flags;
    std::function<void(CommandDoc&)> change;
    std::function<void(CommandDoc&)> setup = nullptr;
};

const std::vector<Row>& Rows() {
    // The table is built on the first call and shared by every later call.
    static const std::vector<Row> rows{
        {"object reshaped", UndoVector, 0x80A1,
         [](CommandDoc& f) {
             // The record is pushed before the edit, so it holds the object's old shape. The edit
             // then changes the vertices, the closing flag and the line width.
             f.undo.PushUndoVector(Object(f, 1), kVector, 1, "Edit");
             Object(f, 1)->SetPolygon({Pt(5, 5), Pt(60, 9), Pt(30, 80), Pt(2, 40)}, true, 0.5);
             Object(f, 1)->prop.lineWidth = 9;
             VectorLayer(f)->OnUpdate();
         }},
        {"image object replaced", UndoVector, 0x80A1,
         [](CommandDoc& f) {
             // A 20 × 20 tile with one white pixel replaces the 40 × 30 gradient, so both the size
             // and the pixels differ after the change.
             f.undo.PushUndoVector(Object(f, 3), kVector, 3, "Edit");
             Tile32 t;
             t.Resize(20, 20);
             PointSet(&t, 3, 4, TBpp32(0xFFFFFFFFu));
             Object(f, 3)->SetImg32(&t, VectorImage);
             VectorLayer(f)->OnUpdate();
         }},
        {"object added in the middle", UndoVectorAdd, 0x8081,
         [](CommandDoc& f) {
             // The add comes before the push here, the reverse of an edit record. Inserting at 2
             // pushes the line to position 3.
             AddObject(f, 2, MakeEllipse);
             VectorLayer(f)->OnUpdate();
             f.undo.PushUndoVectorAdd(kVector, 2, "Ellipse");
         },
         [](CommandDoc& f) { PickObject(f, 1); }},
        {"object added at the end", UndoVectorAdd, 0x8081,
         [](CommandDoc& f) {
             // Position 4 equals the count of four, so the ellipse lands after the image object.
             AddObject(f, 4, MakeEllipse);
             VectorLayer(f)->OnUpdate();
             f.undo.PushUndoVectorAdd(kVector, 4, "Ellipse");
         },
         [](CommandDoc& f) { PickObject(f, 3); }},
        {"object deleted", UndoVectorDelete, 0x8081,
         [](CommandDoc& f) {
             // The delete is recorded before the erase. Afterwards the marks move to object 1, so
             // the undo must also bring back the marks that setup put on object 2.
             f.undo.PushUndoVectorDelete(Object(f, 2), kVector, 2, "Delete");
             VectorLayer(f)->objects.erase(2);
             PickObject(f, 1);
             VectorLayer(f)->OnUpdate();
         },
         [](CommandDoc& f) { PickObject(f, 2); }},
        {"first object deleted", UndoVectorDelete, 0x8081,
         [](CommandDoc& f) {
             // Nothing is re-picked after erasing object 0, unlike the middle delete.
             f.undo.PushUndoVectorDelete(Object(f, 0), kVector, 0, "Delete");
             VectorLayer(f)->objects.erase(0);
             VectorLayer(f)->OnUpdate();
         },
         [](CommandDoc& f) { PickObject(f, 0); }},
        {"object properties", UndoVectorProp, 0x80A1,
         [](CommandDoc& f) {
             // The properties are pushed before five of their fields change at once, so a partial
             // restore would leave a difference.
             f.undo.PushUndoVectorProp(Object(f, 0)->prop, kVector, 0, "Properties");
             CMangaVectorProp& p = Object(f, 0)->prop;
             p.color = TBpp32(0xFF12AB34u);
             p.alpha = 40;
             p.visible = false;
             p.round = true;
             p.name = L"renamed";
             VectorLayer(f)->OnUpdate();
         }},
        {"object raised", UndoVectorInsert, 0x80A1,
         [](CommandDoc& f) {
             // The object record takes its two indices in the same order as the list's insert
             // call, (3, 0).
             f.undo.PushUndoVectorInsert(kVector, 3, 0, "Order");
             VectorLayer(f)->objects.insert(3, 0);
             PickObject(f, 3);
             VectorLayer(f)->OnUpdate();
         },
         [](CommandDoc& f) { PickObject(f, 0); }},
        {"object lowered", UndoVectorInsert, 0x80A1,
         [](CommandDoc& f) {
             f.undo.PushUndoVectorInsert(kVector, 0, 2, "Order");
             VectorLayer(f)->objects.insert(0, 2);
             PickObject(f, 0);
             VectorLayer(f)->OnUpdate();
         },
         [](CommandDoc& f) { PickObject(f, 2); }},
        // The command moves by whole pixels; the record's fractions are
        // dropped, so the undo moves by (−2, 1).
        {"objects moved by (2.7, -1.2)", UndoVectorMoves, 0x80A1,
         [](CommandDoc& f) {
             // Only the three objects that setup selected move. Object 2 stays put and must still
             // be in place after the undo.
             f.undo.PushUndoVectorMoves(VectorLayer(f), kVector, 2.7, -1.2, "Move");
             for (int i : {0, 1, 3}) Object(f, i)->MoveOffset(2, -1);
             VectorLayer(f)->OnUpdate();
         },
         [](CommandDoc& f) {
             VectorLayer(f)->VectorSelect({0, 1, 3});
         }},
        {"objects turned", UndoVectorRotates, 0x80A1,
         [](CommandDoc& f) {
             // A turn of 0.6 around (120, 90) is applied to objects 1 and 2, which setup selected.
             // This row is the reason the comparisons use the kTurned tolerance.
             f.undo.PushUndoVectorRotates(VectorLayer(f), kVector, 0.6, 120, 90, "Rotate");
             for (int i : {1, 2}) Object(f, i)->AddRoting(0.6, 120, 90);
             VectorLayer(f)->OnUpdate();
         },
         [](CommandDoc& f) {
             VectorLayer(f)->VectorSelect({1, 2});
         }},
        {"image material added", UndoMatAdd, 0x21,
         [](CommandDoc& f) {
             Tile32 t;
             MakeImage(t);
             // The white corner pixel makes this image differ from the gradient material that
             // Populate added.
             PointSet(&t, 0, 0, TBpp32(0xFFFFFFFFu));
             CMangaLayerOverlayProp p;
             p.x = 40;
             p.y = 200;
             p.rot = -0.4;
             Materials(f).AddImg(t, p, true);
             // The material is added before it is recorded, and the push gets the image tile.
             // Frame adds pass nullptr instead.
             f.undo.PushUndoMatAdd(f.Layer(CommandDoc::k32), CommandDoc::k32, &t, "Material");
         }},
        {"frame rectangle added", UndoMatAdd, 0x21,
         [](CommandDoc& f) {
             CMangaLayerOverlayProp p;
             p.x0 = 30;
             p.y0 = 140;
             p.x1 = 130;
             p.y1 = 250;
             p.fw = 5;
             p.color = TBpp32(0xFFAA0000u);
             Materials(f).AddFrame(p, true, true);
             f.undo.PushUndoMatAdd(f.Layer(CommandDoc::k32), CommandDoc::k32, nullptr, "Frame");
         }},
        {"frame polygon added", UndoMatAdd, 0x21,
         [](CommandDoc& f) {
             CMangaLayerOverlayProp p;
             p.points = {Pt(150, 150), Pt(290, 160), Pt(220, 250)};
             p.fw = 4;
             p.color = TBpp32(0xFF0000AAu);
             Materials(f).AddFrame(p, false, true);
             f.undo.PushUndoMatAdd(f.Layer(CommandDoc::k32), CommandDoc::k32, nullptr, "Frame");
         }},
        {"frame rectangle deleted", UndoMatDelete, 0x21,
         [](CommandDoc& f) {
             // The delete push takes no index. Each delete row therefore makes the erased material
             // the current one first: by setup in the first two rows, and by Populate's last add
             // for the polygon.
             f.undo.PushUndoMatDelete(f.Layer(CommandDoc::k32), CommandDoc::k32, "Delete");
             Materials(f).list.erase(0);
             Materials(f).Update();
         },
         [](CommandDoc& f) { PickMaterial(f, 0); }},
        {"image material deleted", UndoMatDelete, 0x21,
         [](CommandDoc& f) {
             f.undo.PushUndoMatDelete(f.Layer(CommandDoc::k32), CommandDoc::k32, "Delete");
             Materials(f).list.erase(1);
             Materials(f).Update();
         },
         [](CommandDoc& f) { PickMaterial(f, 1); }},
        {"frame polygon deleted", UndoMatDelete, 0x21,
         [](CommandDoc& f) {
             f.undo.PushUndoMatDelete(f.Layer(CommandDoc::k32), CommandDoc::k32, "Delete");
             Materials(f).list.erase(2);
             Materials(f).Update();
         }},
        {"image material placed", UndoMatMove, 0x20,
         [](CommandDoc& f) {
             f.undo.PushUndoMatMove(f.Layer(CommandDoc::k32), CommandDoc::k32, "Place");
             Materials(f).list.Item(1)->SetImagePos(60, 70, 0.5, 2.0, 1.1);
             Materials(f).Update();
         },
         [](CommandDoc& f) { PickMaterial(f, 1); }},
        {"frame rectangle placed", UndoMatMove, 0x20,
         [](CommandDoc& f) {
             f.undo.PushUndoMatMove(f.Layer(CommandDoc::k32), CommandDoc::k32, "Place");
             // The colour changes along with the position, so the place record must restore both.
             Materials(f).list.Item(0)->SetFrameRectPos(5, 6, 200, 150, 7);
             Materials(f).list.Item(0)->color = TBpp32(0xFF445566u);
             Materials(f).Update();
         },
         [](CommandDoc& f) { PickMaterial(f, 0); }},
        {"frame polygon placed", UndoMatMove, 0x20,
         [](CommandDoc& f) {
             f.undo.PushUndoMatMove(f.Layer(CommandDoc::k32), CommandDoc::k32, "Place");
             Materials(f).list.Item(2)->SetFramePolyPos({Pt(10, 10), Pt(90, 200), Pt(40, 250)}, 6);
             Materials(f).list.Item(2)->color = TBpp32(0xFF777777u);
             Materials(f).Update();
         }},
        {"material raised", UndoMatInsert, 0x21,
         [](CommandDoc& f) {
             // The material record takes its indices in the reverse order of the list's insert
             // call, (0, 2) against insert(2, 0), unlike the object record.
             f.undo.PushUndoMatInsert(f.Layer(CommandDoc::k32), CommandDoc::k32, 0, 2, "Order");
             Materials(f).list.insert(2, 0);
             PickMaterial(f, 2);
             Materials(f).Update();
         },
         [](CommandDoc& f) { PickMaterial(f, 0); }},
        {"material lowered", UndoMatInsert, 0x21,
         [](CommandDoc& f) {
             f.undo.PushUndoMatInsert(f.Layer(CommandDoc::k32), CommandDoc::k32, 2, 1, "Order");
             Materials(f).list.insert(1, 2);
             PickMaterial(f, 1);
             Materials(f).Update();
         }},
    };
    return rows;
}

TEST(UndoObjects, EveryKindGoesBackAndForthBetweenItsTwoStates) {
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.name);
        CommandDoc f;
        Populate(f);
        if (row.setup) row.setup(f);
        // The stack is cleared after setup, so that only the change's own record is counted and
        // undone.
        f.undo.Clear();
        Settle(f);
        const DocSnapshot s0(f.doc);
        row.change(f);
        ASSERT_EQ(f.undo.count, 1);
        Settle(f);
        const DocSnapshot s1(f.doc);
        // Guards against a change that leaves the document as it was, which would let the undo
        // check pass without doing anything.
        ASSERT_FALSE(s0.Same(f.doc)) << "the change changed nothing";
        int kind = 0;
        EXPECT_EQ(UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, &kind), row.flags);
        EXPECT_EQ(kind, row.kind);
        // The flags returned by UndoRedoAct must also match the flags UndoFlags gives for the kind
        // on its own.
        EXPECT_EQ(UndoFlags(row.kind), row.flags);
        Settle(f);
        EXPECT_TRUE(s0.Same(f.doc, kTurned)) << "undo";
        EXPECT_EQ(UndoRedoAct(1, 0, &f.doc, f.view.get(), &f.undo, &kind), row.flags);
        EXPECT_EQ(kind, row.kind);
        Settle(f);
        EXPECT_TRUE(s1.Same(f.doc, kTurned)) << "redo";
        // The second undo shows that the redo left the record ready to be undone again.
        EXPECT_EQ(UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, &kind), row.flags);
        Settle(f);
        EXPECT_TRUE(s0.Same(f.doc, kTurned)) << "second undo";
    }
}

// The move record keeps the fractions the drag reported, but objects move by
// whole pixels: the undo goes back by the truncated offsets, not rounded ones.
TEST(UndoObjects, AMoveRecordGoesBackByItsWholePixels) {
    CommandDoc f;
    Populate(f);
    VectorLayer(f)->VectorSelect({0, 1});
    f.undo.Clear();
    // Nothing is moved before the undo. The undo alone shifts the objects, by the truncated
    // offsets 2 and −1, and not by the rounded 3 and −1.
    f.undo.PushUndoVectorMoves(VectorLayer(f), kVector, 2.7, -1.2, "Move");
    const NRECT box = Object(f, 0)->rect;
    const Pt first = Object(f, 1)->vertices[0];
    // A null kind pointer is accepted here.
    UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, nullptr);
    EXPECT_EQ(Object(f, 0)->rect.x, box.x - 2);
    EXPECT_EQ(Object(f, 0)->rect.y, box.y + 1);
    EXPECT_EQ(Object(f, 1)->vertices[0].x, first.x - 2);
    EXPECT_EQ(Object(f, 1)->vertices[0].y, first.y + 1);
}

// Records whose layer, object or material no longer exists, or whose layer
// holds no objects, restore nothing; the kind's flags still come back.
TEST(UndoObjects, RecordsOutsideTheTablesChangeNothing) {
    // The fixture holds objects 0 to 3 and materials 0 to 2, so 4, 6, 7, 8, 9, and 3 and 5 all
    // fall past the end, and the layers 17 and 30 do not exist.
    const Row rows[] = {
        {"object past the end", UndoVector, 0x80A1,
         [](CommandDoc& f) { f.undo.PushUndoVector(Object(f, 0), kVector, 4, "Edit"); }},
        {"object on a raster layer", UndoVector, 0x80A1,
         [](CommandDoc& f) { f.undo.PushUndoVector(Object(f, 0), CommandDoc::k32, 0, "Edit"); }},
        {"object on a missing layer", UndoVectorProp, 0x80A1,
         [](CommandDoc& f) { f.undo.PushUndoVectorProp(Object(f, 0)->prop, 17, 0, "Properties"); }},
        {"added object gone", UndoVectorAdd, 0x8081,
         [](CommandDoc& f) { f.undo.PushUndoVectorAdd(kVector, 9, "Add"); }},
        {"deleted object past the end", UndoVectorDelete, 0x8081,
         [](CommandDoc& f) { f.undo.PushUndoVectorDelete(Object(f, 0), kVector, 6, "Delete"); }},
        {"object order outside", UndoVectorInsert, 0x80A1,
         [](CommandDoc& f) { f.undo.PushUndoVectorInsert(kVector, 7, 0, "Order"); }},
        {"moves of objects gone", UndoVectorMoves, 0x80A1,
         [](CommandDoc& f) {
             f.undo.PushUndoVectorMoves(VectorLayer(f), kVector, 5, 5, "Move");
             // The record just pushed sits at Slot(head − 1). Its listA is overwritten with one
             // index past the end and one below zero.
             f.undo.undo[CMangaUndo::Slot(f.undo.head - 1)].listA = {8, -2};
         }},
        {"added material gone", UndoMatAdd, 0x21,
         [](CommandDoc& f) {
             f.undo.PushUndoMatAdd(f.Layer(CommandDoc::k32), CommandDoc::k32, nullptr, "Material");
             f.undo.undo[CMangaUndo::Slot(f.undo.head - 1)].b = 3;
         }},
        {"deleted material past the end", UndoMatDelete, 0x21,
         [](CommandDoc& f) {
             f.undo.PushUndoMatDelete(f.Layer(CommandDoc::k32), CommandDoc::k32, "Delete");
             f.undo.undo[CMangaUndo::Slot(f.undo.head - 1)].b = 5;
         }},
        {"placement of a material gone", UndoMatMove, 0x20,
         [](CommandDoc& f) {
             f.undo.PushUndoMatMove(f.Layer(CommandDoc::k32), CommandDoc::k32, "Place");
             f.undo.undo[CMangaUndo::Slot(f.undo.head - 1)].b = 3;
             // d0 is overwritten along with b.
             f.undo.undo[CMangaUndo::Slot(f.undo.head - 1)].d0 = 999;
         }},
        {"material order outside", UndoMatInsert, 0x21,
         [](CommandDoc& f) { f.undo.PushUndoMatInsert(f.Layer(CommandDoc::k32), CommandDoc::k32, 1, 3, "Order"); }},
        {"materials of a missing layer", UndoMatMove, 0x20,
         [](CommandDoc& f) { f.undo.PushUndoMatMove(f.Layer(CommandDoc::k32), 30, "Place"); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CommandDoc f;
        Populate(f);
        f.undo.Clear();
        // The change only pushes a record and edits nothing, so the snapshot taken after it is the
        // state the undo must keep.
        row.change(f);
        Settle(f);
        const DocSnapshot s0(f.doc);
        int kind = 0;
        EXPECT_EQ(UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, &kind), row.flags);
        EXPECT_EQ(kind, row.kind);
        Settle(f);
        // No tolerance is needed, because nothing may move at all.
        EXPECT_TRUE(s0.Same(f.doc));
    }
}

// Putting an object back into a full table restores nothing and leaves the
// marks as they were, instead of copying into an object that was never made.
TEST(UndoObjects, PuttingAnObjectBackIntoAFullTableChangesNothing) {
    CommandDoc f;
    Populate(f);
    f.undo.Clear();
    // The polygon is recorded, erased, and its slot then filled, together with every free slot, by
    // 1 × 1 rectangles until the table is full.
    f.undo.PushUndoVectorDelete(Object(f, 1), kVector, 1, "Delete");
    auto& objects = VectorLayer(f)->objects;
    objects.erase(1);
    while (!objects.entries.Full()) {
        CMangaVector* v = objects.add(nullptr);
        v->SetParent(&f.doc);
        v->SetRect(1, 1, 2, 2);
    }
    // Marks on objects 5 and 9 are set after the fill, so it can be checked that the failed
    // restore left them alone.
    VectorLayer(f)->VectorSelect({5, 9});
    const int current = objects.Current();
    int kind = 0;
    EXPECT_EQ(UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, &kind), 0x8081u);
    EXPECT_EQ(kind, UndoVectorDelete);
    // A full table holds 1024 objects, and the undo must not change that count.
    EXPECT_EQ(objects.Count(), 1024);
    EXPECT_EQ(objects.Current(), current);
    EXPECT_EQ(objects.SelectedCount(), 2);
    EXPECT_TRUE(objects.Selected(5) && objects.Selected(9));
    // The polygon that was deleted did not come back over another object.
    for (int i = 0; i < objects.Count(); ++i) ASSERT_NE(objects.Item(i)->prop.type, VectorPolygon) << i;
}

}  // namespace
