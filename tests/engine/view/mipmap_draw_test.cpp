/*
 * Tests the reduced-scale drawing of a document: the zoom picked for a target size, the view
 * cache, whole-document drawing at full, power-of-two and other scales, thumbnails, previews of
 * one layer and the on-screen preview box. Each test builds a small composite document, either
 * directly with CompositeDoc or through Fixture, which hides the overlays and the draft layer. It
 * draws the document with the function under test, then builds a reference by another route. That
 * route is a rasterization, the view's own canvas drawing, an area-average stretch, or a second
 * document holding only the target layer. The two are compared with Differ, whose empty result
 * means a match.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/document/compositor.h"
#include "engine/document/engine.h"
#include "engine/document/overlay_image.h"
#include "engine/document/system_settings.h"
#include "engine/image/resample.h"
#include "engine/view/mipmap_draw.h"
#include "engine/view/view.h"
#include "engine/view/view_draw.h"
#include "tests/engine/document/compositor_test_support.h"

namespace neet {
namespace {

using kvtest::CompositeDoc;

// Returns an empty string when both images have the same size and every channel of every pixel
// differs by at most tolerance. Otherwise it describes the size mismatch or the first differing
// pixel, scanning row by row, so a failing EXPECT_EQ against "" shows where. With tolerance 1, red
// values 10 and 11 match; 10 and 12 do not.
std::string Differ(const CImage32& a, const CImage32& b, int tolerance = 0) {
    // Sizes are compared first so the loop below only reads coordinates that exist in both images.
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return "sizes " + std::to_string(a.Width()) + "x" + std::to_string(a.Height()) + " and " +
               std::to_string(b.Width()) + "x" + std::to_string(b.Height());
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            const TBpp32 p = a.PixelGet(x, y), q = b.PixelGet(x, y);
            if (std::abs(p.r - q.r) > tolerance || std::abs(p.g - q.g) > tolerance || std::abs(p.b - q.b) > tolerance ||
                std::abs(p.a - q.a) > tolerance)
                return "at " + std::to_string(x) + "," + std::to_string(y);
        }
    return "";
}

// Each row gives a canvas cw × ch, a target w × h, the zoom GetSuitableMipmapZoom should pick and
// the zoom GetViewCache reports. In the rows with area, the fitting zoom is the largest power of
// two not above the target-to-canvas ratio, capped at 1: 300 / 4000 = 0.075 gives 1/16. The
// suitable zoom is twice that, again capped at 1, so 1/16 gives 1/8.
TEST(MipmapDraw, SuitableZoomAndViewCacheScale) {
    struct Row {
        int cw, ch, w, h;
        double suitable, fitting;
    };
    const Row rows[] = {
        {4000, 3000, 300, 300, 1.0 / 8, 1.0 / 16},
        {300, 260, 5000, 5000, 1.0, 1.0},
        {300, 260, 150, 130, 1.0, 0.5},
        {1000, 1000, 1, 1000, 1.0 / 512, 1.0 / 1024},
        // Targets without area: at once, nothing drawn.
        {300, 260, 0, 0, kNoMipmapZoom, kNoMipmapZoom},
        {300, 260, -1, 5, kNoMipmapZoom, kNoMipmapZoom},
        {300, 260, 5, -1, kNoMipmapZoom, kNoMipmapZoom},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.w) + "x" + std::to_string(row.h));
        CompositeDoc d(row.cw, row.ch);
        CMangaView view(&d.doc);
        EXPECT_EQ(GetSuitableMipmapZoom(&view, row.w, row.h), row.suitable);
        // The marker colour shows whether GetViewCache wrote to dest at all.
        CImage32 dest(7, 7);
        dest.Fill(TBpp32(0xFF010203u));
        double zoom = -1;
        GetViewCache(&view, dest, row.w, row.h, &zoom);
        EXPECT_EQ(zoom, row.fitting);
        // When the canvas at the reported zoom is under 2 pixels on a side, dest must stay as
        // filled. For the 1000 × 1000 canvas at 1/1024, 1000 / 1024 truncates to 0.
        if (TruncSat(row.cw * zoom) < 2 || TruncSat(row.ch * zoom) < 2) {
            EXPECT_EQ(dest.Width(), 7);
            EXPECT_EQ(dest.PixelGet(3, 3).value, 0xFF010203u);
        } else {
            // Otherwise dest takes the scaled canvas size: 4000 / 16 gives a width of 250.
            EXPECT_EQ(dest.Width(), TruncSat(row.cw * zoom));
            // An empty transparent document shows light grey.
            EXPECT_EQ(dest.PixelGet(1, 1).value, 0xFFF0F0F0u);
        }
    }
}

// The fixture without what these drawings leave out (the document's
// overlays, the draft layer) and with its screen shown grey.
struct Fixture : kvtest::CompositeFixture {
    CMangaView view{&doc};
    Fixture() {
        doc.overlay->ClearOverlay();
        for (int i = 0; i < doc.layers.Count(); ++i)
            if (doc.layers.Item(i)->id == kvtest::kLayerDraft) doc.layers.Item(i)->SetVisible(false);
        // Every layer is updated after the loop above, so the hidden draft layer is included.
        for (int i = 0; i < doc.layers.Count(); ++i) doc.layers.Item(i)->OnUpdate();
    }
    // Makes an image of the document size times scale, truncated, and draws the whole document
    // into it over bg.
    CImage32 Mip(double scale, TBpp32 bg) {
        CImage32 out(TruncSat(doc.width * scale), TruncSat(doc.height * scale));
        DrawMipmap(&view, &out, scale, bg);
        return out;
    }
};

// At scale 1 the mipmap drawing must match a full rasterization within 1 per channel.
TEST(MipmapDraw, WholeSizeEqualsTheCompositeOverTheBackground) {
    for (const bool transparent : {true, false}) {
        SCOPED_TRACE(transparent);
        Fixture f;
        f.doc.checkerBG = transparent;
        f.doc.bgColor = TBpp32(0xFFE0D0C0u);
        // With the checker background on, the colour passed to the drawing differs from the
        // document's bgColor. The reference is then merged onto that same colour, so the test
        // shows the drawing uses its argument.
        const TBpp32 bg = transparent ? TBpp32(0xFF405060u) : f.doc.bgColor;
        CRasterizeOption option;
        option.SetBGColor(&f.doc);
        option.halftoneGray = true;
        CImage32 reference(f.doc.width, f.doc.height);
        ASSERT_TRUE(f.doc.raster->Rasterize(&reference, option, nullptr));
        if (transparent) reference.MergeColor(bg);
        EXPECT_EQ(Differ(f.Mip(1.0, bg), reference, 1), "");
    }
}

// At 0.5^k each layer is read from its level one to one: the view's own
// drawing of the whole canvas at that level, without screens and vectors,
// draws the same.
TEST(MipmapDraw, ReducedScalesReadTheLevelImages) {
    // Levels 1 to 3 give scales 1/2, 1/4 and 1/8, which are compared exactly, with no tolerance.
    for (const int level : {1, 2, 3}) {
        SCOPED_TRACE(level);
        Fixture f;
        f.doc.checkerBG = false;
        for (int i = 0; i < f.doc.layers.Count(); ++i) {
            CMangaLayer* l = f.doc.layers.Item(i);
            if (l->id == kvtest::kLayerVector) f.doc.layers.Item(i)->SetVisible(false);
            if (l->id == kvtest::kLayerHalftone) l->SetHalftone(HALFTONE_NONE, 42, true);
        }
        // Level 3 gives 1.0 / 8 = 0.125.
        const double s = 1.0 / (1 << level);
        CImage32 reference(TruncSat(f.doc.width * s), TruncSat(f.doc.height * s));
        f.view.draw->DrawCanvas(&reference, NRECT(0, 0, f.doc.width, f.doc.height), level, s, true, -1, 0);
        EXPECT_EQ(Differ(f.Mip(s, f.doc.bgColor), reference), "");
    }
}

// 0.3 is not a power of two, so only vector layers are expected in the drawing.
TEST(MipmapDraw, OtherScalesDrawOnlyVectors) {
    Fixture f;
    f.doc.checkerBG = false;
    f.doc.bgColor = TBpp32(0xFFFFFFFFu);
    const CImage32 with = f.Mip(0.3, TBpp32(0xFFFFFFFFu));
    // The vector box at (60, 100) shows; raster layers (layer 0 covers
    // (100, 5) onwards) do not.
    EXPECT_NE(with.PixelGet(TruncSat(65 * 0.3), TruncSat(105 * 0.3)).value, 0xFFFFFFFFu);
    EXPECT_EQ(with.PixelGet(TruncSat(280 * 0.3), TruncSat(20 * 0.3)).value, 0xFFFFFFFFu);
}

// DrawThumbnail must leave the preview state that ResizePreview(90, 70) set unchanged. Its output
// must equal the mipmap drawing at the scale ResizePreview picks for the thumbnail size,
// area-averaged into the thumbnail.
TEST(MipmapDraw, ThumbnailIsTheAreaStretchOfTheMipmapDrawing) {
    for (const NPOS size : {NPOS{64, 40}, NPOS{256, 256}, NPOS{300, 260}}) {
        SCOPED_TRACE(size.x);
        Fixture f;
        f.doc.ResizePreview(90, 70);
        const double keptScale = f.doc.previewScale;
        const int keptW = f.doc.previewScaled->Width();
        CImage32 thumb(size.x, size.y);
        DrawThumbnail(&f.doc, &thumb);
        EXPECT_EQ(f.doc.previewScale, keptScale);
        EXPECT_EQ(f.doc.previewScaled->Width(), keptW);
        EXPECT_EQ(f.doc.preview->Width(), 90);
        // The reference: the scale ResizePreview picks for that width.
        f.doc.ResizePreview(size.x, size.y);
        const double s = f.doc.previewScale;
        const CImage32 drawn = f.Mip(s, TBpp32(0xFFFFFFFFu));
        CImage32 expect(size.x, size.y);
        Stretch32(&expect, &drawn, 0, 0, size.x, size.y, StretchAreaAverage, nullptr);
        EXPECT_EQ(Differ(thumb, expect), "");
    }
}

// A layer or folder drawn alone equals the whole drawing with everything
// else hidden; its own flags are as before afterwards.
TEST(MipmapDraw, LayerPreviewsShowTheLayerAlone) {
    struct Row {
        const char* name;
        int id;
        int alpha;  // the opacity it is drawn with: a pass-through folder's folds in
    };
    // A row with alpha -1 keeps the layer's own opacity in the reference.
    for (const Row row : {Row{"hidden layer in a pass-through folder", 104, 64}, Row{"clipping layer", 107, -1},
                          Row{"stencil", 109, -1}, Row{"normal folder", kvtest::kFolderNormal, -1},
                          Row{"member of a folder", 101, -1}}) {
        SCOPED_TRACE(row.name);
        Fixture f;
        f.doc.checkerBG = true;
        int index = -1;
        for (int i = 0; i < f.doc.layers.Count(); ++i)
            if (f.doc.layers.Item(i)->id == row.id) index = i;
        ASSERT_GE(index, 0);
        CMangaLayer* target = f.doc.layers.Item(index);
        // The target is hidden first, so a match shows the preview draws it regardless of its
        // visibility.
        target->SetVisible(false);
        const bool clipping = target->Clipping(), masking = target->Masking();
        const TBpp32 bg(0xFFFFFFFFu);
        CImage32 alone(150, 130);
        DrawMipmapLayer(&f.view, &alone, index, 0.5, bg);
        EXPECT_FALSE(target->Visible());
        EXPECT_EQ(target->Clipping(), clipping);
        EXPECT_EQ(target->Masking(), masking);

        // The reference: only the target (and a folder's members) shown, at
        // the top level, unclipped.
        CompositeDoc ref(f.doc.width, f.doc.height);
        ref.doc.checkerBG = true;
        const bool folder = target->IsFolder();
        for (int i = 0; i < f.doc.layers.Count(); ++i) {
            CMangaLayer* l = f.doc.layers.Item(i);
            const bool member = folder && l->parentId == row.id;
            if (i != index && !member) continue;
            // The reference holds the target at the top level and, for a folder, its members under
            // the same id.
            CMangaLayer* c = ref.Add(l->kind, l->id, member ? row.id : -1);
            c->Copy(l, &ref.doc);
            // These are set after Copy, so the reference's values win over whatever Copy brings.
            c->parentId = member ? row.id : -1;
            c->SetVisible(true);
            // Members keep their own clipping and masking; the target itself is drawn unclipped.
            c->SetClipping(member && l->Clipping());
            c->SetMasking(member && l->Masking());
            if (i == index && row.alpha >= 0) c->SetAlpha(static_cast<uint8_t>(row.alpha));
            c->OnUpdate();
        }
        CMangaView refView(&ref.doc);
        CImage32 expect(150, 130);
        DrawMipmap(&refView, &expect, 0.5, bg);
        EXPECT_EQ(Differ(alone, expect), "");
    }
}

// A folder inside a normal folder is previewed straight into the picture.
TEST(MipmapDraw, NestedFolderPreviewShowsItsMembers) {
    CompositeDoc d(300, 260);
    d.doc.checkerBG = true;
    // Layer 1 sits in folder 50, which sits in folder 60. Index 1 below is the inner folder.
    CMangaLayer* a = d.Add(LayerType32Bpp, 1, 50);
    kvtest::Paint(a->image32, 10, 10, 200, 200, 4);
    a->OnUpdate();
    CMangaLayer* inner = d.Add(LayerTypeFolder, 50, 60);
    CMangaLayer* outer = d.Add(LayerTypeFolder, 60);
    outer->SetAlpha(100);
    inner->SetAlpha(255);
    CMangaView view(&d.doc);
    CImage32 alone(300, 260);
    // The outer folder's opacity of 100 must not reach the preview, which equals layer 1 alone at
    // the top level.
    DrawMipmapLayer(&view, &alone, 1, 1.0, TBpp32(0xFFFFFFFFu));
    CompositeDoc r(300, 260);
    r.doc.checkerBG = true;
    CMangaLayer* b = r.Add(LayerType32Bpp, 1);
    b->Copy(a, &r.doc);
    b->parentId = -1;
    b->OnUpdate();
    CMangaView refView(&r.doc);
    CImage32 expect(300, 260);
    DrawMipmap(&refView, &expect, 1.0, TBpp32(0xFFFFFFFFu));
    EXPECT_EQ(Differ(alone, expect), "");
    // Drawing the preview leaves the outer folder's opacity as it was.
    EXPECT_EQ(outer->Alpha(), 100);
}

TEST(MipmapDraw, LayerPreviewBoxSizeAndPlace) {
    struct Row {
        int percent, position;
    };
    // A 300 × 260 canvas in a 400 × 300 window; 5 % is taken as 10 %, 250
    // as 100 %.
    const Row rows[] = {{5, 0}, {250, 4}, {50, 8}, {50, 4}, {30, 2}};
    // The percent is clamped to [10, 100] of the window. At 50 % the canvas is fitted into 200 ×
    // 150. Position 0 puts the box 10 pixels from the top left, 8 puts it 10 pixels from the
    // bottom right, and 4 centres it on (200, 150).
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.percent) + " at " + std::to_string(row.position));
        CompositeDoc d(300, 260);
        CMangaLayer* l = d.Add(LayerType32Bpp, 1);
        kvtest::Paint(l->image32, 0, 0, 300, 260, 3);
        l->OnUpdate();
        CMangaView view(&d.doc);
        view.ResizeView(400, 300);
        view.UpdateView(0);
        // The dirty area is cleared so that afterwards it reflects only what DisplayLayerPreview
        // marked.
        view.Dirty().Clear();
        NRECT fit;
        FitRect(400 * std::clamp(row.percent, 10, 100) / 100, 300 * std::clamp(row.percent, 10, 100) / 100, 300, 260,
                &fit);
        DisplayLayerPreview(0, &view, 0, row.position, row.percent);
        EXPECT_EQ(view.Dirty().Rect(), NRECT(0, 0, 400, 300));
        // The box is where the cache differs from the clean view image.
        NRECT changed;
        // The bounding box of every pixel where the cache differs from the view image is taken as
        // the drawn box.
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x)
                if (view.ViewCache()->PixelGet(x, y).value != view.View()->PixelGet(x, y).value)
                    changed.Add(NPOS{x, y}.x, y);
        EXPECT_EQ(changed.w, fit.w);
        EXPECT_EQ(changed.h, fit.h);
        if (row.position == 8) {
            EXPECT_EQ(changed.x + changed.w, 390);
            EXPECT_EQ(changed.y + changed.h, 290);
        }
        if (row.position == 4) {
            EXPECT_EQ(changed.x, 200 - fit.w / 2);
            EXPECT_EQ(changed.y, 150 - fit.h / 2);
        }
        if (row.position == 0) {
            EXPECT_EQ(changed.x, 10);
            EXPECT_EQ(changed.y, 10);
        }
    }
    // A document with no layers, so index 5 names none.
    CompositeDoc d(300, 260);
    CMangaView view(&d.doc);
    view.ResizeView(40, 30);
    DisplayLayerPreview(0, &view, 5, 0, 50);  // no such layer: nothing shown
    EXPECT_EQ(view.Dirty().Size(), 0u);
}

}  // namespace
}  // namespace neet
