#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/document/engine.h"
#include "engine/document/system_settings.h"
#include "engine/image/resample.h"
#include "engine/view/navigator.h"
#include "engine/view/view.h"
#include "platform/win/keyboard.h"
#include "platform/win/testing.h"
#include "tests/engine/document/compositor_test_support.h"
#include "tests/support/image_test_support.h"

namespace neet {
namespace {

using kvtest::CompositeDoc;

// Records what the navigator asks of the dispatcher.
struct Recorder : INaviEvents {
    std::vector<std::string> calls;
    void OnNaviMouseMove(win::HWND, double x, double y) override {
        calls.push_back("move " + std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y)));
    }
    void OnNaviMouseUp(win::HWND) override { calls.push_back("up"); }
    void OnNaviZoom(win::HWND, int x, int y, int delta) override {
        calls.push_back("zoom " + std::to_string(x) + "," + std::to_string(y) + " by " + std::to_string(delta));
    }
};

// A painted 2000 × 1000 page in a 400 × 300 view, its navigator 200 × 150
// under a 30-pixel strip.
struct Navi : CompositeDoc {
    CMangaView view{&doc};
    CMangaNavigator navi;
    CMangaLayer* layer;

    Navi() : CompositeDoc(2000, 1000) {
        layer = Add(LayerType32Bpp, 1);
        kvtest::Paint(layer->image32, 0, 0, 2000, 1000, 7);
        layer->OnUpdate();
        view.ResizeView(400, 300);
        navi.Initialize(30);
        navi.OnResize(&view, 200, 150, false, 1, false);
    }
};

TEST(CMangaNavigator, PictureAndPreviewSizes) {
    Navi n;
    EXPECT_EQ(n.navi.Image()->Width(), 200);
    EXPECT_EQ(n.navi.Image()->Height(), 120);
    EXPECT_EQ(n.doc.preview->Width(), 200);
    EXPECT_EQ(n.doc.preview->Height(), 100);
    int x = -1, y = -1;
    n.navi.NaviImgPos(&n.view, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 10);
    // Navigator points map onto the document and back.
    double px = 0, py = 0;
    n.navi.ClientToImage(&n.view, 100, 60, &px, &py);
    EXPECT_DOUBLE_EQ(px, 1000);
    EXPECT_DOUBLE_EQ(py, 500);
    // Without a view: the whole window and no mapping.
    CMangaNavigator empty;
    empty.Initialize(30);
    empty.OnResize(nullptr, 200, 150, false, 0, false);
    EXPECT_EQ(empty.Image()->Height(), 150);
    empty.ClientToImage(nullptr, 100, 60, &px, &py);
    EXPECT_EQ(px, 0);
    empty.UpdateView(0, nullptr);
    EXPECT_EQ(empty.Image()->PixelGet(5, 5).value, 0xFF808080u);
}

// The frame marks what the window shows; a fully visible canvas is framed
// whole.
TEST(CMangaNavigator, FrameAroundTheShownPart) {
    const auto redBox = [](const CImage32& image) {
        NRECT box;
        for (int y = 0; y < image.Height(); ++y)
            for (int x = 0; x < image.Width(); ++x)
                if (image.PixelGet(x, y).value == 0xFFFF0000u) box.Add(NPOS{x, y}.x, y);
        return box;
    };
    Navi n;
    n.view.ResizeView(400, 200);
    n.view.info->zoom = 0.2;  // the window shows the whole canvas, exactly
    n.view.SetViewCenter();
    n.navi.UpdateView(0, &n.view);
    EXPECT_EQ(redBox(*n.navi.Image()), NRECT(0, 10, 200, 100));
    n.view.ResizeView(400, 300);
    // At zoom 1 the 400 × 300 window is a 40 × 30 box about the centre.
    n.view.info->zoom = 1.0;
    n.view.SetViewCenter(1000, 500);
    n.navi.UpdateView(0, &n.view);
    EXPECT_EQ(redBox(*n.navi.Image()), NRECT(80, 45, 40, 30));
    // Turned, the quadrilateral is drawn, still about the centre.
    n.view.info->SetRot(0.5);
    n.navi.UpdateView(0, &n.view);
    const NRECT turned = redBox(*n.navi.Image());
    EXPECT_FALSE(turned.IsNull());
    EXPECT_NEAR(turned.x + turned.w / 2.0, 100, 2);
    EXPECT_NEAR(turned.y + turned.h / 2.0, 60, 2);
}

TEST(CMangaNavigator, ReductionByAreaUpToTheLimit) {
    struct Row {
        int w, h;
        bool hq, area;
    };
    CImage32 source(700, 650);
    for (int y = 0; y < 650; ++y)
        for (int x = 0; x < 700; ++x) *source.PixelAddressNC(x, y) = TBpp32(kvtest::Hash(x, y, 3) | 0xFF000000u);
    for (const Row row : {Row{320, 320, false, true}, Row{321, 320, false, false}, Row{321, 320, true, true}}) {
        SCOPED_TRACE(std::to_string(row.w) + (row.hq ? " hq" : ""));
        CImage32 got(row.w, row.h), want(row.w, row.h);
        CMangaNavigator::Draw(&got, &source, row.hq);
        if (row.area)
            Stretch32(&want, &source, 0, 0, row.w, row.h, StretchAreaAverage, nullptr);
        else
            want.BltStr(0, 0, row.w, row.h, &source);
        EXPECT_TRUE(kvtest::SamePixels(got, want));
    }
}

TEST(CMangaNavigator, RebuildsOnlyWhenSomethingChanged) {
    Navi n;
    CImage32 before;
    before.Copy(n.doc.preview.get());
    kvtest::Paint(n.layer->image32, 0, 0, 2000, 1000, 99);
    n.layer->OnUpdate();
    n.navi.OnResize(&n.view, 200, 150, false, 1, false);  // same view, scale, stamp
    EXPECT_TRUE(kvtest::SamePixels(*n.doc.preview, before));
    n.navi.OnResize(&n.view, 200, 150, false, 1, true);  // forced
    EXPECT_FALSE(kvtest::SamePixels(*n.doc.preview, before));
    CImage32 forced;
    forced.Copy(n.doc.preview.get());
    kvtest::Paint(n.layer->image32, 0, 0, 2000, 1000, 5);
    n.layer->OnUpdate();
    n.navi.OnResize(&n.view, 200, 150, false, 2, false);  // a new stamp
    EXPECT_FALSE(kvtest::SamePixels(*n.doc.preview, forced));
    EXPECT_TRUE(n.doc.merged->DirtyRect()->IsNull());
}

TEST(CMangaNavigator, DragsPanAndCtrlSpaceZooms) {
    Navi n;
    n.view.SetViewCenter(600, 400);
    Recorder rec;
    // Left drag: each point becomes the document point under it.
    n.navi.OnMouseDown(0, 0, &n.view, &rec, 100, 90, CMangaNavigator::kButtonLeft);
    n.navi.OnMouseMove(0, 0, &n.view, &rec, 50, 40, CMangaNavigator::kButtonLeft);
    n.navi.OnMouseUp(0, 0, &n.view, &rec, 50, 40, CMangaNavigator::kButtonLeft);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"move 1000,500", "move 500,0", "up"}));
    EXPECT_FALSE(n.navi.Dragging());
    // Another button zooms about the view centre at the press, by the
    // vertical distance moved (horizontal with the option).
    rec.calls.clear();
    n.navi.OnMouseDown(0, 0, &n.view, &rec, 100, 90, 2);
    n.navi.OnMouseMove(0, 0, &n.view, &rec, 110, 80, 2);
    n.system.dragZoomDir = 1;
    n.navi.OnMouseMove(0, 0, &n.view, &rec, 104, 70, 2);
    n.navi.OnMouseUp(0, 0, &n.view, &rec, 104, 70, 2);
    EXPECT_EQ(rec.calls,
              (std::vector<std::string>{"zoom 600,400 by 0", "zoom 600,400 by 10", "zoom 600,400 by 6", "up"}));
    n.system.dragZoomDir = 0;
    // The left button with Ctrl and Space held zooms too.
    rec.calls.clear();
    ASSERT_TRUE(win::testing::KeyDown(win::VK_CONTROL));
    ASSERT_TRUE(win::testing::KeyDown(win::VK_SPACE));
    n.navi.OnMouseDown(0, 0, &n.view, &rec, 100, 90, CMangaNavigator::kButtonLeft);
    n.navi.OnMouseMove(0, 0, &n.view, &rec, 100, 95, CMangaNavigator::kButtonLeft);
    win::testing::KeyUp(win::VK_SPACE);
    win::testing::KeyUp(win::VK_CONTROL);
    n.navi.OnMouseMove(0, 0, &n.view, &rec, 100, 60, CMangaNavigator::kButtonLeft);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"zoom 600,400 by 0", "zoom 600,400 by -5", "move 1000,200"}));
    // No dispatcher: only the mouse is tracked.
    CMangaNavigator quiet;
    quiet.OnMouseDown(0, 0, &n.view, nullptr, 3, 4, 1);
    quiet.OnMouseMove(0, 0, &n.view, nullptr, 5, 6, 1);
    EXPECT_TRUE(quiet.Dragging());
    EXPECT_EQ(quiet.mouseX, 5);
}

}  // namespace
}  // namespace neet
