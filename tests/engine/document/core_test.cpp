/*
 * Checks CMangaCore's starting values and bookkeeping, and the CMangaDensity stores it owns. The
 * tests cover how SetDpi treats a non-positive resolution, the edit flag and edit-id count, and
 * what Copy takes from another core and what it leaves. They also cover key sampling against the
 * platform's test keyboard, the preview cache round trip, and which Clear call frees which density
 * store. Each test builds its own core, mostly with null align and system pointers, so no test
 * leans on another's state.
 */
#include "engine/document/core.h"

#include <gtest/gtest.h>

#include <functional>

#include "document_test_support.h"
#include "engine/document/density.h"
#include "platform/win/keyboard.h"
#include "platform/win/testing.h"

namespace neet {
namespace {

// Pins every default of a fresh core. The align and system pointers are arbitrary distinct values
// that the test only compares, to show the constructor stores them as given.
TEST(CMangaCore, ANewDocument) {
    auto* align = reinterpret_cast<CMangaAlign*>(0x10);
    auto* system = reinterpret_cast<CMangaSystem*>(0x20);
    CMangaCore c(align, system);
    EXPECT_EQ(c.align, align);
    EXPECT_EQ(c.system, system);
    EXPECT_EQ(c.width, 10);
    EXPECT_EQ(c.height, 10);
    EXPECT_EQ(c.Dpi(), 600);
    EXPECT_TRUE(c.checkerBG);
    EXPECT_EQ(c.bgColor.value, 0xFFFFFFFFu);
    EXPECT_EQ(c.previewScale, 0.25);
    EXPECT_EQ(c.path, L"Untitled");
    EXPECT_FALSE(c.IsEdit());
    EXPECT_EQ(c.EditID(), 0u);
    EXPECT_EQ(c.createTime, 0);
    EXPECT_EQ(c.revision, 0);
    ASSERT_NE(c.preview, nullptr);
    ASSERT_NE(c.previewScaled, nullptr);
    EXPECT_EQ(c.preview->Width(), CImage32().Width());  // empty
    EXPECT_TRUE(c.guides.empty());
    EXPECT_FALSE(c.ShiftKeyDown() || c.CtrlKeyDown() || c.MoveShift());
    const CMangaComicGuide& g = c.comicGuide;
    EXPECT_FALSE(g.visible || g.enabled || g.spread);
    EXPECT_EQ(g.nuritashi, 0.3);
    EXPECT_EQ(g.innerWidth, 5.0);
    EXPECT_EQ(g.innerHeight, 5.0);
    EXPECT_EQ(g.outerWidth, 10.0);
    EXPECT_EQ(g.outerHeight, 10.0);
    EXPECT_EQ(g.spineWidth, 0.0);
}

// Zero and negative inputs are stored as 600, the same value a new core reports. Any positive
// value, even 1, is kept as it is.
TEST(CMangaCore, SetDpiStoresTheDefaultForNoResolution) {
    struct Case {
        int in, stored;
    } const cases[] = {{0, 600}, {-5, 600}, {1, 1}, {350, 350}};
    for (const Case& c : cases) {
        CMangaCore core(nullptr, nullptr);
        core.SetDpi(c.in);
        EXPECT_EQ(core.Dpi(), c.stored) << c.in;
    }
}

// Save clears the flag that Edit set. Starting from a fresh core's id of 0, two pushes and one pop
// leave 1.
TEST(CMangaCore, EditStateAndEditIds) {
    CMangaCore c(nullptr, nullptr);
    c.Edit();
    EXPECT_TRUE(c.IsEdit());
    c.Save();
    EXPECT_FALSE(c.IsEdit());
    c.PushEditID();
    c.PushEditID();
    c.PopEditID();
    EXPECT_EQ(c.EditID(), 1u);
    c.SetMoveShift(true);
    EXPECT_TRUE(c.MoveShift());
}

// Copy takes the document content: path, guides, comic guide, edit state, times, size, resolution
// and background. It keeps the destination's own align pointer, previews, preview scale, copy
// buffers and key state. Each such source field is set unlike the destination's, so every
// expectation shows which side won.
TEST(CMangaCore, CopyTakesTheDocumentButLeavesPreviewsBuffersAndKeysAlone) {
    CMangaCore src(reinterpret_cast<CMangaAlign*>(0x10), nullptr);
    src.path = L"/home/a/page.kvp";
    src.guides = {{0, 12.5}, {1, 300.0}};
    src.comicGuide.enabled = true;
    src.comicGuide.spineWidth = 1.5;
    src.edited = true;
    src.editId = 9;
    src.createTime = 1700000000;
    src.revision = 4;
    src.width = 800;
    src.height = 600;
    src.dpi = 350;
    src.checkerBG = false;
    src.bgColor = TBpp32(0xFF123456u);
    src.preview->Resize(3, 3);
    src.copy32.Resize(800, 600);
    src.shiftDown = true;

    CMangaCore dst(nullptr, nullptr);
    dst.preview->Resize(7, 5);
    dst.previewScaled->Resize(2, 2);
    dst.previewScale = 0.5;
    dst.copy8.Resize(40, 40);
    // A tile is allocated here so the later Tile(0, 0) check shows that the buffer's pixels
    // survive Copy, not only its width.
    ASSERT_NE(dst.copy8.TileAlloc(0, 0), nullptr);
    dst.Copy(&src);
    EXPECT_EQ(dst.path, src.path);
    ASSERT_EQ(dst.guides.size(), 2u);
    EXPECT_EQ(dst.guides[1].dir, 1);
    EXPECT_EQ(dst.guides[1].pos, 300.0);
    EXPECT_TRUE(dst.comicGuide.enabled);
    EXPECT_EQ(dst.comicGuide.spineWidth, 1.5);
    EXPECT_TRUE(dst.IsEdit());
    EXPECT_EQ(dst.EditID(), 9u);
    EXPECT_EQ(dst.createTime, 1700000000);
    EXPECT_EQ(dst.revision, 4);
    EXPECT_EQ(dst.width, 800);
    EXPECT_EQ(dst.height, 600);
    EXPECT_EQ(dst.Dpi(), 350);
    EXPECT_FALSE(dst.checkerBG);
    EXPECT_EQ(dst.bgColor.value, 0xFF123456u);
    // Not the document's: shared pointers, previews, buffers, keys.
    EXPECT_EQ(dst.align, nullptr);
    EXPECT_EQ(dst.preview->Width(), 7);
    EXPECT_EQ(dst.previewScaled->Width(), 2);
    EXPECT_EQ(dst.previewScale, 0.5);
    EXPECT_EQ(dst.copy8.Width(), 40);
    EXPECT_NE(dst.copy8.Tile(0, 0), nullptr);
    // The source's copy32 was sized 800 wide, so a width of 0 shows it was not taken.
    EXPECT_EQ(dst.copy32.Width(), 0);
    EXPECT_FALSE(dst.ShiftKeyDown());
}

// Each case presses a key on the test keyboard and samples it. A second sample after the release
// must show both flags down.
TEST(CMangaCore, UpdateKeyStateSamplesShiftAndCtrl) {
    struct Case {
        int held;  // 0: none
        bool shift, ctrl;
    } const cases[] = {{win::VK_SHIFT, true, false}, {win::VK_CONTROL, false, true}, {0, false, false}};
    for (const Case& c : cases) {
        CMangaCore core(nullptr, nullptr);
        if (c.held != 0) {
            ASSERT_TRUE(win::testing::KeyDown(c.held));
        }
        core.UpdateKeyState();
        // The key is released before any expectation, so a failing check cannot leave it held for
        // the next case or test.
        if (c.held != 0) win::testing::KeyUp(c.held);
        EXPECT_EQ(core.ShiftKeyDown(), c.shift) << c.held;
        EXPECT_EQ(core.CtrlKeyDown(), c.ctrl) << c.held;
        // A sample stays until the next one.
        core.UpdateKeyState();
        EXPECT_FALSE(core.ShiftKeyDown() || core.CtrlKeyDown());
    }
}

// StorePreviewCache hands out both previews and the scale and returns true. After the core's own
// preview and scale are changed, RestorePreviewCache puts the stored ones back.
TEST(CMangaCore, PreviewCacheRoundTrip) {
    CMangaCore c(nullptr, nullptr);
    c.preview->Resize(4, 3);
    c.preview->Fill(TBpp32(0xFF0000FFu));
    c.previewScaled->Resize(8, 6);
    c.previewScaled->Fill(TBpp32(0xFF00FF00u));
    c.previewScale = 0.125;
    CImage32 a, b;
    double scale = 0;
    EXPECT_TRUE(c.StorePreviewCache(a, b, scale));
    EXPECT_EQ(a.Width(), 4);
    // Pixel (7, 5) is the last one of the 8 × 6 scaled preview, so the whole fill came across.
    EXPECT_EQ(b.PixelGet(7, 5).value, 0xFF00FF00u);
    EXPECT_EQ(scale, 0.125);
    c.preview->Resize(1, 1);
    c.previewScale = 1;
    c.RestorePreviewCache(a, b, scale);
    EXPECT_EQ(c.preview->Width(), 4);
    EXPECT_EQ(c.preview->PixelGet(3, 2).value, 0xFF0000FFu);
    EXPECT_EQ(c.previewScale, 0.125);
}

// Resizing only sets sizes: Size() stays 0 until a tile is allocated.
TEST(CMangaDensity, ResizeClearAndSize) {
    CMangaDensity d;
    d.ResizeDensity(300, 200);
    d.ResizeGauss(300, 200);
    EXPECT_EQ(d.color64.Width(), 300);
    EXPECT_EQ(d.edgeB.Height(), 200);
    EXPECT_EQ(d.gauss32.Width(), 300);
    EXPECT_EQ(d.Size(), 0);
    struct Case {
        const char* name;
        std::function<bool(CMangaDensity&)> alloc;
        int64_t bytes;
        bool freedByDensity, freedByGauss, freedByEdge;
    };
    // Each case allocates one tile and expects Size() to grow by that store's bytes per tile. The
    // 16-bit store is twice the 8-bit one, 32-bit four times and 64-bit eight times.
    const Case cases[] = {
        {"density8", [](CMangaDensity& x) { return x.density8.TileAlloc(0, 0) != nullptr; }, 16384, true, false, false},
        {"density16", [](CMangaDensity& x) { return x.density16.TileAlloc(0, 0) != nullptr; }, 32768, true, false, false},
        {"color32", [](CMangaDensity& x) { return x.color32.TileAlloc(0, 0) != nullptr; }, 65536, true, false, false},
        {"color64", [](CMangaDensity& x) { return x.color64.TileAlloc(0, 0) != nullptr; }, 131072, true, false, false},
        {"edgeA", [](CMangaDensity& x) { return x.edgeA.TileAlloc(0, 0) != nullptr; }, 16384, true, false, true},
        {"edgeB", [](CMangaDensity& x) { return x.edgeB.TileAlloc(1, 1) != nullptr; }, 16384, true, false, true},
        {"gauss32", [](CMangaDensity& x) { return x.gauss32.TileAlloc(0, 0) != nullptr; }, 65536, false, true, false},
        {"gauss8", [](CMangaDensity& x) { return x.gauss8.TileAlloc(0, 0) != nullptr; }, 16384, false, true, false},
    };
    for (const Case& c : cases) {
        // Each store meets each of the three Clear calls in turn. ClearDensity frees the density,
        // colour and edge stores, ClearGauss the gauss ones, and ClearEdge only edgeA and edgeB.
        for (int clear = 0; clear < 3; ++clear) {
            ASSERT_TRUE(c.alloc(d)) << c.name;
            EXPECT_EQ(d.Size(), c.bytes) << c.name;
            const bool freed = clear == 0 ? c.freedByDensity : clear == 1 ? c.freedByGauss : c.freedByEdge;
            if (clear == 0) d.ClearDensity();
            if (clear == 1) d.ClearGauss();
            if (clear == 2) d.ClearEdge();
            EXPECT_EQ(d.Size(), freed ? 0 : c.bytes) << c.name << " clear " << clear;
            // Both broad clears run after every check, so the next round and the next case start
            // from Size() 0 whatever the tested clear left.
            d.ClearDensity();
            d.ClearGauss();
        }
    }
    // On a core, ClearBrushTmp frees both the density and the gauss stores of its density member.
    CMangaCore core(nullptr, nullptr);
    core.density.ResizeDensity(10, 10);
    core.density.ResizeGauss(10, 10);
    ASSERT_NE(core.density.color32.TileAlloc(0, 0), nullptr);
    ASSERT_NE(core.density.gauss8.TileAlloc(0, 0), nullptr);
    core.ClearBrushTmp();
    EXPECT_EQ(core.density.Size(), 0);
}

}  // namespace
}  // namespace neet
