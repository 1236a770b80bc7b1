// Applying a floating transform: each kind, depth and filter equals the
// resampling entry run on the restored, erased layer from the level the
// mean zoom picks; the refusals; the selection as stencil; a folder of
// every depth; a callback that asks to stop; the undo round trip.
#include "engine/commands/layer_transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/progress.h"
#include "engine/base/thread.h"
#include "engine/commands/manga_act.h"
#include "engine/commands/undo_apply.h"
#include "engine/image/fill.h"
#include "engine/image/image.h"
#include "engine/image/rect_blt.h"
#include "engine/view/floating/view_floating.h"
#include "tests/support/command_fixture.h"
#include "tests/support/report_clock.h"

namespace {

using namespace neet;
using kvtest::CommandDoc;
using kvtest::DocSnapshot;

void Settle(CommandDoc& f) {
    for (int i = 0; i < f.doc.layers.Count(); ++i) f.Layer(i)->UpdateHistogram();
}

TEST(TransformLevel, TheMeanZoomPicksTheHalvingBelowIt) {
    const struct {
        double m;
        int level;
    } rows[] = {{2.0, 0},     {1.0, 0},
                {0.6, 0},     {0.5000001, 0},
                {0.5, 1},     {0.3, 1},
                {0.25, 2},    {0.2, 2},
                {0.0625, 4},  {0.003, 8},
                {0.002, 8},   {std::ldexp(1.0, -9), 9},
                {0.00098, 9}, {std::ldexp(1.0, -10), 0},
                {0.0005, 0},  {0.0, 0},
                {-1.0, 0}};
    for (const auto& r : rows) EXPECT_EQ(TransformLevel(r.m), r.level) << r.m;
}

// A painted block with soft alpha or grey at every depth, over two tiles.
void Paint(CMangaLayer* l) {
    for (int y = 30; y < 170; ++y)
        for (int x = 40; x < 210; ++x) {
            if (l->Is64Bpp())
                PointSet(&l->image64, x, y,
                         Bpp64(static_cast<uint16_t>(0x8000 + x * 100), static_cast<uint16_t>(x * 200), 4000,
                               static_cast<uint16_t>(y * 300)));
            if (l->Is32Bpp()) PointSet(&l->image32, x, y, TBpp32(0xC0000000u | (x << 16) | (y << 8) | 0x40));
            if (l->Is8Bpp()) PointSet(&l->image8, x, y, TBpp8(static_cast<uint8_t>(x + y)));
            if (l->Is1Bpp() && ((x / 3 + y / 5) & 1)) PointSet(&l->image1, x, y, TBpp1(1));
        }
    l->OnUpdate();
}

// A pixel of the layer at a canvas point, 0 outside its store.
uint64_t CanvasPixel(CMangaLayer* l, int x, int y) {
    const int lx = x - l->OfsX(), ly = y - l->OfsY();
    if (l->Is64Bpp()) return l->image64.PixelGet(lx, ly).value;
    if (l->Is32Bpp()) return l->image32.PixelGet(lx, ly).value;
    if (l->Is8Bpp()) return l->image8.PixelGet(lx, ly).value;
    return l->image1.PixelGet(lx, ly).value;
}

template <class Store>
uint64_t CanvasPixel(const Store& s, int ox, int oy, int x, int y) {
    return s.PixelGet(x - ox, y - oy).value;
}

enum Kind { RotZoom, Free, Mesh };

// Shapes the floating transform: turned and zoomed by z, corners pulled, or
// a mesh point dragged.
void Shape(CMangaViewFloating& fl, Kind kind, double z) {
    fl.offsetX = 17.25;
    fl.offsetY = -9.5;
    fl.SetTransformRot(0.4);
    fl.zoomX = z;
    fl.zoomY = z;
    fl.SetTransformCenter(false);
    if (kind == Free) {
        fl.kind = CMangaViewFloating::KindFree;
        fl.StoreTransformV();
        fl.FreeV(2) += CVector2<double>(15, 22);
    }
    if (kind == Mesh) {
        fl.MeshResize(4, 3);
        fl.Mesh(1, 1) += CVector2<double>(9, -6);
    }
}

template <class Store>
Store& StoreOf(CMangaLayer* l) {
    if constexpr (std::is_same_v<Store, Tile64>) return l->image64;
    if constexpr (std::is_same_v<Store, Tile32>) return l->image32;
    if constexpr (std::is_same_v<Store, Tile8>) return l->image8;
    if constexpr (std::is_same_v<Store, Tile1>) return l->image1;
}

template <class Store>
bool Entry(Kind kind, CTexmapInfo& info, Store* dst, Store* src, CMangaViewFloating* fl, double cx, double cy,
           double zx, double zy) {
#define KV_ENTRY(BITS)                                                                                               \
    if constexpr (std::is_same_v<Store, Tile##BITS>) {                                                               \
        if (kind == RotZoom)                                                                                         \
            return CMangaAct::RotZoom##BITS(info, dst, src, cx, cy, fl->TransformRot(), zx, zy, fl->TransformFlip(), \
                                            nullptr);                                                                \
        if (kind == Free) return CMangaAct::FreeTransform##BITS(info, dst, src, fl, nullptr);                        \
        return CMangaAct::Mesh##BITS(info, dst, src, fl, 40, nullptr);                                               \
    }
    KV_ENTRY(64)
    KV_ENTRY(32)
    KV_ENTRY(8)
    KV_ENTRY(1)
#undef KV_ENTRY
    return false;
}

// The expected layer: the layer as it was, the lifted rectangle cleared,
// the entry run from the level the Part's rule picks for the mean zoom.
template <class Store>
void Expected(CommandDoc& f, CMangaLayer* layer, const Store& before, Kind kind, int filter, Tile8* mask, int wantLevel,
              Store* want) {
    CMangaViewFloating& fl = *f.view->floating;
    want->Copy(before);
    const int lx = layer->OfsX(), ly = layer->OfsY();
    const NRECT r = fl.floatingRect;
    CFillInfo<typename Store::PixelType> clear;
    clear.type = kFillCopy;
    clear.color = typename Store::PixelType{};
    if (mask != nullptr) {
        // The selection erases: each pixel loses what the mask selects.
        CBltInfo<typename Store::PixelType> erase;
        erase.type = sizeof(typename Store::PixelType) >= 4 ? TBltType::SubAlpha : TBltType::Sub;
        BltRect(&erase, want, -lx, -ly, mask, 0, 0, mask->Width(), mask->Height());
    } else {
        want->Fill(&clear, r.x - lx, r.y - ly, r.w, r.h);
    }
    CTexmapInfo info;
    info.color = TBpp32(0xFF000000u);
    info.sampling = std::is_same_v<Store, Tile1> ? 0 : filter;
    info.opacity = 255;
    Store* src = nullptr;
    if constexpr (std::is_same_v<Store, Tile64>) src = wantLevel ? fl.pyramid64.Level(wantLevel) : &fl.floating64;
    if constexpr (std::is_same_v<Store, Tile32>) src = wantLevel ? fl.pyramid32.Level(wantLevel) : &fl.floating32;
    if constexpr (std::is_same_v<Store, Tile8>) src = wantLevel ? fl.pyramid8.Level(wantLevel) : &fl.floating8;
    if constexpr (std::is_same_v<Store, Tile1>) src = &fl.floating1;
    if (kind == Free) wantLevel = TransformLevel(fl.FreeZoom());
    if (std::is_same_v<Store, Tile1>) wantLevel = 0;
    if constexpr (std::is_same_v<Store, Tile64>) src = wantLevel ? fl.pyramid64.Level(wantLevel) : &fl.floating64;
    if constexpr (std::is_same_v<Store, Tile32>) src = wantLevel ? fl.pyramid32.Level(wantLevel) : &fl.floating32;
    if constexpr (std::is_same_v<Store, Tile8>) src = wantLevel ? fl.pyramid8.Level(wantLevel) : &fl.floating8;
    const double k = std::ldexp(1.0, wantLevel);
    const double cx = fl.TransformOfsX_Align() + r.x + r.w / 2.0 - lx;
    const double cy = fl.TransformOfsY_Align() + r.y + r.h / 2.0 - ly;
    fl.MoveOffset(-lx, -ly);
    Entry(kind, info, want, src, &fl, cx, cy, fl.zoomX * k, fl.zoomY * k);
    fl.MoveOffset(lx, ly);
}

template <class Store>
void CheckApply(int layerIndex, Kind kind, int filter, double z, int wantLevel, bool selection) {
    CommandDoc f;
    f.Activate(layerIndex);
    CMangaLayer* layer = f.Layer(layerIndex);
    Paint(layer);
    f.doc.UpdateCopy();
    if (selection) f.SoftSelection();
    Store before;
    before.Copy(StoreOf<Store>(layer));
    const int ox = layer->OfsX(), oy = layer->OfsY();
    CMangaViewFloating& fl = *f.view->floating;
    if (kind == Mesh)
        fl.BeginTransformMesh();
    else
        fl.BeginTransform();
    ASSERT_TRUE(fl.TransformMode());
    Shape(fl, kind, z);
    Store want;
    Expected<Store>(f, layer, before, kind, filter, selection ? &f.Select()->mask : nullptr, wantLevel, &want);
    Tile8 maskBefore;
    maskBefore.Copy(f.Select()->mask);

    EXPECT_EQ(EventLayerTransform(f.event.get(), filter, nullptr), 0x123u);
    EXPECT_FALSE(fl.TransformMode());
    ASSERT_EQ(f.undo.count, 1);
    EXPECT_EQ(f.undo.NextUndo()->label, "Layer Transform");
    EXPECT_TRUE(kvtest::SamePixels(f.Select()->mask, maskBefore)) << "the selection is kept";

    for (int y = -150; y < 400; ++y)
        for (int x = -200; x < 450; ++x) {
            const uint64_t got = CanvasPixel(layer, x, y), exp = CanvasPixel(want, ox, oy, x, y);
            if (got != exp) {
                ADD_FAILURE() << "canvas pixel " << x << "," << y << ": got " << got << ", want " << exp;
                return;
            }
        }
}

TEST(EventLayerTransform, EachKindDepthAndFilterEqualsTheEntryFromThePickedLevel) {
    const struct {
        double z;
        int level;
    } zooms[] = {{0.3, 1}, {0.5, 1}, {0.6, 0}, {0.0005, 0}, {1.3, 0}};
    for (const Kind kind : {RotZoom, Free, Mesh})
        for (int filter : {0, 1, 2})
            for (const auto& zl : zooms) {
                // The mesh always reads the full image; the free kind's zoom is
                // that of its corners (the level from it).
                const int level = kind == Mesh ? 0 : zl.level;
                if (kind != RotZoom && zl.z == 0.0005) continue;
                SCOPED_TRACE(testing::Message() << "kind " << kind << " filter " << filter << " zoom " << zl.z);
                CheckApply<Tile64>(CommandDoc::k64, kind, filter, zl.z, level, false);
                CheckApply<Tile32>(CommandDoc::k32, kind, filter, zl.z, level, false);
                CheckApply<Tile32>(CommandDoc::kMoved, kind, filter, zl.z, level, false);
                CheckApply<Tile8>(CommandDoc::k8, kind, filter, zl.z, level, false);
                CheckApply<Tile1>(CommandDoc::k1, kind, filter, zl.z, level, false);
            }
}

// With a soft selection in use the mask erases instead of the rectangle,
// and the selection stays as it was.
TEST(EventLayerTransform, ASelectionErasesThroughItsMask) {
    for (const Kind kind : {RotZoom, Free, Mesh}) {
        SCOPED_TRACE(kind);
        CheckApply<Tile64>(CommandDoc::k64, kind, 2, 0.8, 0, true);
        CheckApply<Tile32>(CommandDoc::k32, kind, 1, 0.8, 0, true);
        CheckApply<Tile32>(CommandDoc::kMoved, kind, 1, 0.3, 1, true);
        CheckApply<Tile8>(CommandDoc::k8, kind, 1, 0.8, 0, true);
        CheckApply<Tile1>(CommandDoc::k1, kind, 2, 0.8, 0, true);
    }
}

// An unchanged rotate-zoom restores the layer, ends the transform and
// records nothing; a hidden or locked layer, or no transform at all, leaves
// everything (the floating transform too) as it was.
TEST(EventLayerTransform, RefusalsReturnZero) {
    const struct {
        const char* name;
        void (*setup)(CommandDoc&);
        bool shaped;
        bool floatingAfter;
    } rows[] = {
        {"unchanged rotate-zoom", [](CommandDoc&) {}, false, false},
        {"hidden layer", [](CommandDoc& f) { f.Layer(CommandDoc::k32)->SetVisible(false); }, true, true},
        {"locked layer", [](CommandDoc& f) { f.Layer(CommandDoc::k32)->SetLocked(true); }, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CommandDoc f;
        Paint(f.Layer(CommandDoc::k32));
        f.doc.UpdateCopy();
        Settle(f);
        const DocSnapshot s0(f.doc);
        CMangaViewFloating& fl = *f.view->floating;
        fl.BeginTransform();
        ASSERT_TRUE(fl.TransformMode());
        if (row.shaped) Shape(fl, RotZoom, 0.7);
        row.setup(f);
        EXPECT_EQ(EventLayerTransform(f.event.get(), 1, nullptr), 0u);
        EXPECT_EQ(f.undo.count, 0);
        EXPECT_EQ(fl.TransformMode(), row.floatingAfter);
        if (!row.floatingAfter) {
            Settle(f);
            EXPECT_TRUE(s0.Same(f.doc)) << "restored";
        }
    }
    CommandDoc f;
    EXPECT_EQ(EventLayerTransform(f.event.get(), 1, nullptr), 0u) << "nothing floating";
    EXPECT_EQ(f.undo.count, 0);
}

int g_reports = 0;
bool AskToStop(CCallbackInfo) {
    ++g_reports;
    return false;
}

// The callback sees the progress but cannot stop the apply: the layer ends
// as it does without a callback, and undo and redo go between the two.
TEST(EventLayerTransform, ACallbackCannotStopItAndOneUndoStepRestores) {
    kvtest::EveryReportPasses reports;
    for (int layerIndex : {CommandDoc::k64, CommandDoc::k32, CommandDoc::k8, CommandDoc::k1}) {
        SCOPED_TRACE(layerIndex);
        auto run = [&](TCallbackFunc cb, CommandDoc& f) {
            f.Activate(layerIndex);
            Paint(f.Layer(layerIndex));
            f.doc.UpdateCopy();
            Settle(f);
            f.view->floating->BeginTransform();
            Shape(*f.view->floating, RotZoom, 1.7);
            return EventLayerTransform(f.event.get(), 2, cb);
        };
        CommandDoc plain;
        ASSERT_EQ(run(nullptr, plain), 0x123u);
        CommandDoc f;
        g_reports = 0;
        ASSERT_EQ(run(&AskToStop, f), 0x123u);
        EXPECT_GT(g_reports, 0) << "the callback saw the progress";
        Settle(plain);
        Settle(f);
        EXPECT_TRUE(DocSnapshot(plain.doc).Same(f.doc)) << "the same result as without a callback";
        const DocSnapshot after(f.doc);
        // The state before the lift: the painted layer.
        CommandDoc painted;
        painted.Activate(layerIndex);
        Paint(painted.Layer(layerIndex));
        Settle(painted);
        int kind = 0;
        UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, &kind);
        Settle(f);
        EXPECT_TRUE(DocSnapshot(painted.doc).Same(f.doc)) << "undo";
        UndoRedoAct(1, 0, &f.doc, f.view.get(), &f.undo, &kind);
        Settle(f);
        EXPECT_TRUE(after.Same(f.doc)) << "redo";
    }
}

// A folder of every depth: members 64, 32, 8 and 1 bits (the 64-bit one
// reaching past the others), a hidden and a locked 32-bit member. A
// whole-pixel move puts every visible, unlocked member's pixels at the new
// place, the others keep theirs, and one undo step gives the whole range back.
TEST(EventLayerTransform, AFolderMovesEveryVisibleUnlockedMemberOfEveryDepth) {
    for (bool parallel : {true, false}) {
        SCOPED_TRACE(parallel ? "parallel" : "serial");
        NSetMultiThread(parallel);
        CommandDoc f;
        CMangaLayer* locked = f.doc.layers.add(5);
        locked->document = &f.doc;
        locked->kind = LayerType32Bpp;
        locked->Initialize(CommandDoc::kWidth, CommandDoc::kHeight);
        locked->id = 6;
        CMangaLayer* folder = f.doc.layers.add(6);
        folder->document = &f.doc;
        folder->kind = LayerTypeFolder;
        folder->Initialize(CommandDoc::kWidth, CommandDoc::kHeight);
        folder->id = 10;
        for (int i = 0; i <= 5; ++i) {
            f.Layer(i)->parentId = 10;
            f.Layer(i)->ResizeThumb();
            Paint(f.Layer(i));
        }
        // The 64-bit member's own pixels far from the others'.
        for (int y = 200; y < 250; ++y)
            for (int x = 250; x < 290; ++x) PointSet(&f.Layer(0)->image64, x, y, Bpp64(0xFFFF, 0x1234, 0, 0x4321));
        f.Layer(0)->OnUpdate();
        f.Layer(CommandDoc::kMoved)->SetVisible(false);
        locked->SetLocked(true);
        f.Activate(6);
        Settle(f);
        const DocSnapshot s0(f.doc);
        std::vector<std::vector<uint64_t>> before(6);
        for (int i = 0; i <= 5; ++i)
            for (int y = -10; y < 280; ++y)
                for (int x = -140; x < 320; ++x) before[i].push_back(CanvasPixel(f.Layer(i), x, y));

        CMangaViewFloating& fl = *f.view->floating;
        fl.BeginTransform();
        ASSERT_TRUE(fl.TransformMode());
        fl.offsetX = 20;
        fl.offsetY = 10;
        EXPECT_EQ(EventLayerTransform(f.event.get(), 0, nullptr), 0x123u);
        ASSERT_EQ(f.undo.count, 1);
        for (int i = 0; i <= 5; ++i) {
            SCOPED_TRACE(i);
            const bool moves = i != CommandDoc::kMoved && i != 5;
            const auto at = [&](int x, int y) {
                if (x < -140 || x >= 320 || y < -10 || y >= 280) return uint64_t{0};
                return before[i][static_cast<size_t>(y + 10) * 460 + (x + 140)];
            };
            // Compared over the canvas, where every member's store lies.
            for (int y = 0; y < CommandDoc::kHeight; ++y)
                for (int x = 0; x < CommandDoc::kWidth; ++x) {
                    const uint64_t want = moves ? at(x - 20, y - 10) : at(x, y);
                    const uint64_t got = CanvasPixel(f.Layer(i), x, y);
                    // The 64-bit texel writer's full opacity is 255 << 8:
                    // the pixel lands, its exact value is that writer's.
                    const bool same = i == 0 ? (got >> 48 != 0) == (want >> 48 != 0) : got == want;
                    if (!same) {
                        ADD_FAILURE() << x << "," << y << ": got " << got << ", want " << want;
                        break;
                    }
                }
        }
        Settle(f);
        const DocSnapshot s1(f.doc);
        int kind = 0;
        UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, &kind);
        Settle(f);
        EXPECT_TRUE(s0.Same(f.doc)) << "undo";
        UndoRedoAct(1, 0, &f.doc, f.view.get(), &f.undo, &kind);
        Settle(f);
        EXPECT_TRUE(s1.Same(f.doc)) << "redo";
    }
    NSetMultiThread(true);
}

// Pixel memory refused during the apply: the undo record's own buffers come
// from the same allocator, and without a record the apply is not made (the
// re-fit of a layer could lose it whole when memory is short): the layer is
// left as it was before the transform, the transform ends as a cancel, 0.
TEST(EventLayerTransform, WithoutItsUndoRecordNothingIsApplied) {
    for (int layer : {CommandDoc::k32, CommandDoc::k1})
        for (bool parallel : {true, false}) {
            SCOPED_TRACE(testing::Message() << "layer " << layer << (parallel ? " parallel" : " serial"));
            NSetMultiThread(parallel);
            CommandDoc f;
            f.Activate(layer);
            Paint(f.Layer(layer));
            f.doc.UpdateCopy();
            Tile32 before32;
            Tile1 before1;
            before32.Copy(f.Layer(layer)->image32);
            before1.Copy(f.Layer(layer)->image1);
            CMangaViewFloating& fl = *f.view->floating;
            fl.BeginTransform();
            fl.offsetX = 60;
            fl.offsetY = 80;
            NImageMallocSetLimit(1000);
            const uint32_t flags = EventLayerTransform(f.event.get(), 1, nullptr);
            NImageMallocSetLimit(0);
            EXPECT_EQ(flags, 0u);
            EXPECT_FALSE(fl.TransformMode());
            EXPECT_EQ(f.undo.count, 0);
            // The pixels are those from before (the reduced copies and
            // thumbnails could not all be rebuilt without memory).
            EXPECT_TRUE(kvtest::SamePixels(f.Layer(layer)->image32, before32));
            EXPECT_TRUE(kvtest::SamePixels(f.Layer(layer)->image1, before1));
        }
    NSetMultiThread(true);
}

// The progress window's cancel is switched off before the resampling starts.
int g_disabled = 0;
TEST(EventLayerTransform, TurnsTheProgressCancelOff) {
    SetDisableCancelProgressCallback([] { ++g_disabled; });
    CommandDoc f;
    Paint(f.Layer(CommandDoc::k32));
    f.doc.UpdateCopy();
    f.view->floating->BeginTransform();
    f.view->floating->offsetX = 5;
    g_disabled = 0;
    EXPECT_EQ(EventLayerTransform(f.event.get(), 1, nullptr), 0x123u);
    EXPECT_EQ(g_disabled, 1);
    SetDisableCancelProgressCallback(nullptr);
}

}  // namespace
