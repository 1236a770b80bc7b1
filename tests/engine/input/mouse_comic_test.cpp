// The comic tools through the pointer: a split drag cuts the frame under it
// and a path click picks the object under it, with the commands in the
// table.
#include <gtest/gtest.h>

#include "engine/document/layer.h"
#include "engine/document/system_settings.h"
#include "engine/document/vector_object.h"
#include "tests/engine/input/mouse_gesture_support.h"

namespace neet::inputtest {
namespace {

using ComicToolTest = GestureTest;

CMangaLayer* VectorWithFrame(CMangaEngine* core) {
    int index = -1;
    CMangaLayer* l = core->AddLayerVector(&index, true);
    if (l == nullptr) return nullptr;
    core->SetActive(index);
    CMangaVector* v = l->objects.add(static_cast<int*>(nullptr));
    v->SetParent(core);
    v->SetFrameRect(20, 20, 200, 200, 1);
    return l;
}

TEST_F(ComicToolTest, ASplitDragCutsTheFrameItCrosses) {
    ResetCommandHooks();
    // Pixel margins for this test only (the settings are shared).
    struct Margins {
        Margins() {
            AM()->System()->frameMarginUnit = 1;
            AM()->System()->frameMarginY = 17;  // a = 9, b = 8
        }
        ~Margins() {
            AM()->System()->frameMarginUnit = 0;
            AM()->System()->frameMarginY = 6;
        }
    } margins;
    CMangaLayer* l = VectorWithFrame(core);
    ASSERT_NE(l, nullptr);
    MangaTool()->SetDiv();
    DragImage(5, 120, 250, 120);
    ASSERT_EQ(l->objects.Count(), 2);
    const NRECT top = l->objects[0]->rect, bottom = l->objects[1]->rect;
    EXPECT_EQ(top.y + top.h, 111);
    EXPECT_EQ(bottom.y, 128);
    EXPECT_EQ(bottom.y + bottom.h, 220);
}

TEST_F(ComicToolTest, APathClickPicksTheObjectUnderIt) {
    ResetCommandHooks();
    CMangaLayer* l = VectorWithFrame(core);
    ASSERT_NE(l, nullptr);
    CMangaVector* other = l->objects.add(static_cast<int*>(nullptr));
    other->SetRect(230, 230, 20, 20);
    ASSERT_EQ(l->objects.Current(), 1);
    MangaTool()->SetPath();
    DragImage(100, 100, 100, 100);
    EXPECT_EQ(l->objects.Current(), 0);
    EXPECT_TRUE(l->objects.Selected(0));
    EXPECT_FALSE(l->objects.Selected(1));
}

}  // namespace
}  // namespace neet::inputtest
