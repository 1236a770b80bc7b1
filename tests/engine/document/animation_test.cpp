/*
 * Tests for the animation view of a document. Top-level layer entries become frames in
 * bottom-to-top order, and a background switch can set the first frame apart. Only the current
 * frame's layers, plus the background, are visible. Moving the active layer picks the current
 * frame and, when animation is enabled, rebuilds the previous and next onion-skin images and their
 * mip levels. Each test builds a 200 × 150 document through Doc, adds layers by id with an
 * optional parent folder id, and reads results through the document's animation object.
 */
#include "engine/document/animation.h"

#include <gtest/gtest.h>

#include <vector>

#include "document_test_support.h"
#include "engine/document/engine.h"

namespace neet {
namespace {

using kvtest::FillRect;

// Every document here is 200 × 150; Anim hands back the animation object by reference so
// expectations can read and set its fields directly.
struct Doc : kvtest::EngineDoc {
    Doc() { doc.Initialize(200, 150); }
    CMangaEngineAnimation& Anim() { return *doc.animation; }
};

TEST(Animation, FramesAreTheTopLevelEntriesBottomToTop) {
    Doc flat;
    // Three layers with no parent give one frame each, at indices 0, 1 and 2.
    for (int id = 1; id <= 3; ++id) flat.Add(LayerType32Bpp, id);
    EXPECT_EQ(flat.Anim().GetFrameLayerIndex(), (std::vector<int>{0, 1, 2}));

    // A folder at 3 over the layers 1 and 2, above layer 0.
    Doc folded;
    folded.Add(LayerType32Bpp, 1);
    // The third argument is the parent folder id: layers 2 and 3 sit inside folder 4 at indices 1
    // and 2, so they form no frames, and the list is layer 0 plus the folder at index 3.
    folded.Add(LayerType32Bpp, 2, 4);
    folded.Add(LayerType32Bpp, 3, 4);
    folded.Add(LayerTypeFolder, 4);
    EXPECT_EQ(folded.Anim().GetFrameLayerIndex(), (std::vector<int>{0, 3}));

    // With the background switch, the first frame is set apart.
    int background = -7;
    // background starts at -7 so each check can tell that the call wrote it; with the switch on,
    // index 0 is reported through the pointer and removed from the list.
    flat.Anim().background = true;
    EXPECT_EQ(flat.Anim().GetFrameLayerIndex_Raster(&background), (std::vector<int>{1, 2}));
    EXPECT_EQ(background, 0);
    flat.Anim().background = false;
    background = -7;
    // With the switch off the list stays whole, yet the out value is still set to 0, the first
    // frame's index.
    EXPECT_EQ(flat.Anim().GetFrameLayerIndex_Raster(&background), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(background, 0);
    Doc single;
    single.Add(LayerType32Bpp, 1);
    single.Anim().background = true;
    background = -7;
    // A lone frame is not removed even with the switch on: the list keeps {0} and the out value is
    // 0.
    EXPECT_EQ(single.Anim().GetFrameLayerIndex_Raster(&background), (std::vector<int>{0}));
    EXPECT_EQ(background, 0) << "one frame is no background";

    // A layer whose folder is missing (a damaged file) is in no frame.
    Doc damaged;
    damaged.Add(LayerType32Bpp, 1);
    // Parent id 99 names no folder, so index 1 is dropped rather than becoming a frame of its own,
    // leaving {0, 2}.
    damaged.Add(LayerType32Bpp, 2, 99);
    damaged.Add(LayerType32Bpp, 3);
    EXPECT_EQ(damaged.Anim().GetFrameLayerIndex(), (std::vector<int>{0, 2}));
}

// Frames: 0 = layer 0; 1 = folder 3 over layers 1 and 2; 2 = layer 4; 3 = layer 5.
void FourFrames(Doc& d) {
    // Ids 1 to 6 land at indices 0 to 5; mixing 32-, 8- and 1-bit stores lets the onion test check
    // that each depth is drawn.
    d.Add(LayerType32Bpp, 1);
    d.Add(LayerType32Bpp, 2, 4);
    d.Add(LayerType8Bpp, 3, 4);
    d.Add(LayerTypeFolder, 4);
    d.Add(LayerType1Bpp, 5);
    d.Add(LayerType32Bpp, 6);
}

TEST(Animation, OnlyTheCurrentFrameShowsAndTheBackground) {
    Doc d;
    FourFrames(d);
    // Frame 2 is index 4, so index 4 shows in both passes, index 0 shows only when background is
    // on, and the folder, its members and index 5 stay hidden.
    d.Anim().currentFrame = 2;
    for (bool background : {false, true}) {
        d.Anim().background = background;
        for (int i = 0; i < 6; ++i) EXPECT_EQ(d.Anim().LayerVisible(i), i == 4 || (background && i == 0)) << i;
    }
}

TEST(Animation, NextAndPreviousFramesStopAtTheEnds) {
    Doc d;
    FourFrames(d);
    // Each row gives the active layer index and the expected layer index of the next and previous
    // frame, with -1 where there is none; a member (1) and its folder (3) share frame 1.
    struct Row {
        int active, next, prev;
    } const rows[] = {
        {0, 3, -1},                         // the first frame
        {1, 4, 0},                          // a member: its folder's frame
        {3, 4, 0},  {4, 5, 3}, {5, -1, 4},  // the last frame
    };
    for (const Row& r : rows) {
        d.doc.SetActive(r.active);
        EXPECT_EQ(d.Anim().NextIndex(), r.next) << r.active;
        EXPECT_EQ(d.Anim().PrevIndex(), r.prev) << r.active;
    }
    // A single frame has no neighbours, and an empty document with no active layer also answers -1
    // both ways.
    Doc one;
    one.Add(LayerType32Bpp, 1);
    one.doc.SetActive(0);
    EXPECT_EQ(one.Anim().NextIndex(), -1);
    EXPECT_EQ(one.Anim().PrevIndex(), -1);
    Doc none;
    EXPECT_EQ(none.Anim().NextIndex(), -1);
    EXPECT_EQ(none.Anim().PrevIndex(), -1);
}

TEST(Animation, OnionSkinsFollowTheActiveLayer) {
    Doc d;
    FourFrames(d);
    // Frame 0, member index 2 of frame 1, and frame 2 get ink in separate areas, so every onion
    // pixel can be traced to one frame.
    FillRect(d.doc.LayerAt(0)->image32, 10, 10, 20, 20, TBpp32(0xFF000000u));
    FillRect(d.doc.LayerAt(2)->image8, 100, 50, 10, 10, TBpp8(255));
    FillRect(d.doc.LayerAt(4)->image1, 150, 100, 30, 30, TBpp1(1));
    CMangaEngineAnimation& a = d.Anim();

    // Off: the onions are left alone.
    d.doc.SetActive(2);
    // With enabled still false, moving the active layer leaves the previous onion unsized.
    EXPECT_EQ(a.prevOnion.Width(), 0);

    a.enabled = true;
    d.doc.SetActive(2);  // a member of frame 1
    EXPECT_EQ(a.currentFrame, 1);
    // The onions are canvas-sized: frame 0's opaque square reads 255 in the previous onion, the
    // current frame's patch is absent, and frame 2's block reads 255 in the next onion.
    ASSERT_EQ(a.prevOnion.Width(), 200);
    EXPECT_EQ(a.prevOnion.PixelGet(15, 15).value, 255) << "frame 0's black square";
    EXPECT_EQ(a.prevOnion.PixelGet(100, 55).value, 0);
    EXPECT_EQ(a.nextOnion.PixelGet(160, 110).value, 255) << "frame 2's ink";
    EXPECT_EQ(a.nextOnion.PixelGet(15, 15).value, 0);
    // Level 1 halves 200 to 100, so its pixel (10, 10) lies over the square's area around (20, 20)
    // at full size.
    EXPECT_EQ(a.prevOnionMip.Level(1)->Width(), 100);
    EXPECT_EQ(a.prevOnionMip.Level(1)->PixelGet(10, 10).value, 255) << "the levels are built";
    EXPECT_EQ(a.prevOnion.AllocatedTileCount(), 1) << "tiles without coverage stay flat";

    // At frame 0 there is no previous frame: its image is emptied.
    d.doc.SetActive(0);
    EXPECT_EQ(a.currentFrame, 0);
    EXPECT_TRUE(a.prevOnion.AllocatedRect().IsNull());
    EXPECT_TRUE(a.prevOnionMip.Level(1)->AllocatedRect().IsNull());
    EXPECT_GT(a.nextOnion.PixelGet(105, 55).value, 0) << "frame 1: the folder's composite";
    EXPECT_EQ(a.nextOnion.PixelGet(160, 110).value, 0);

    // The last frame has no next one.
    d.doc.SetActive(5);
    EXPECT_EQ(a.prevOnion.PixelGet(160, 110).value, 255);
    EXPECT_TRUE(a.nextOnion.AllocatedRect().IsNull());
}

TEST(Animation, AFrameOverTheBackground) {
    Doc d;
    // A red layer covering the canvas is frame 0, and a blue 10 × 10 square at (50, 50) is frame
    // 1.
    FillRect(d.Add(LayerType32Bpp, 1)->image32, 0, 0, 200, 150, TBpp32(0xFFFF0000u));
    FillRect(d.Add(LayerType32Bpp, 2)->image32, 50, 50, 10, 10, TBpp32(0xFF0000FFu));
    const std::vector<int> frames = d.Anim().GetFrameLayerIndex();
    Tile32 out;
    for (bool background : {true, false}) {
        d.Anim().background = background;
        // Drawing frame position 1 puts the blue square on top; the red frame lies under it only
        // when background is on, otherwise the rest stays 0.
        RasterOnionSkin(&out, &d.doc, frames, 1, 0);
        EXPECT_EQ(out.PixelGet(55, 55).value, 0xFF0000FFu) << background;
        EXPECT_EQ(out.PixelGet(5, 5).value, background ? 0xFFFF0000u : 0u) << background;
    }
    d.Anim().background = true;
    // Position 0 with background on draws the background frame alone, so the square's spot is red
    // too.
    RasterOnionSkin(&out, &d.doc, frames, 0, 0);
    EXPECT_EQ(out.PixelGet(5, 5).value, 0xFFFF0000u) << "the background as its own frame";
    EXPECT_EQ(out.PixelGet(55, 55).value, 0xFFFF0000u);
    // Position 2 is past both frames, so out is left alone and keeps the 3 × 3 size set just
    // before.
    out.Resize(3, 3);
    RasterOnionSkin(&out, &d.doc, frames, 2, 0);
    EXPECT_EQ(out.Width(), 3) << "no frame at that position: nothing drawn";
}

}  // namespace
}  // namespace neet
