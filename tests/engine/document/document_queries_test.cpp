/*
 * Checks the engine's whole-document queries on small documents built for each case. They cover
 * the colour depth a document needs, and whether it holds coloured, clipping, masking, vector or
 * halftone layers. They also cover pixels outside the canvas, used fonts, object and comic
 * template counts, freeing and rebuilding layer levels, and screens redrawn after a resolution
 * change. Doc gives a 300 × 200 engine, and its helpers add layers or vector objects with a colour
 * and a visibility. Table-driven tests build a new Doc for every row, so rows share no layers.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "compositor_test_support.h"
#include "document_test_support.h"
#include "engine/document/engine.h"
#include "engine/image/halftone.h"

namespace neet {
namespace {

// Layer takes each id from NextLayerID, so every added layer gets its own id.
struct Doc : kvtest::EngineDoc {
    Doc() { doc.Initialize(300, 200); }
    CMangaLayer* Layer(TLayerType kind, uint32_t color = 0xFF000000u, bool visible = true) {
        CMangaLayer* l = Add(kind, doc.NextLayerID());
        l->SetColor(TBpp32(color));
        l->SetVisible(visible);
        return l;
    }
    // Only the type, colour and visibility are set, and the object's shape stays at its default.
    static CMangaVector* Object(CMangaLayer* l, int type, uint32_t color = 0xFF000000u, bool visible = true) {
        CMangaVector* v = l->objects.add(nullptr);
        v->prop.type = type;
        v->prop.color = TBpp32(color);
        v->prop.visible = visible;
        return v;
    }
};

// UsedColor answers 8 or 32, and only visible layers count. A 32- or 64-bit layer forces 32. For
// 1- and 8-bit layers, black and white keep 8 but black off by blue 1 gives 32. Text and folder
// layers decide nothing. A vector layer forces 32 through a visible red object or any image
// object.
TEST(DocumentQueries, UsedColorAsksTheVisibleLayersOnly) {
    struct Row {
        const char* name;
        void (*build)(Doc&);
        int want;
    } const rows[] = {
        {"black 8-bit layers and a hidden 32-bit one",
         [](Doc& d) {
             d.Layer(LayerType8Bpp);
             d.Layer(LayerType8Bpp, 0xFFFFFFFFu);
             d.Layer(LayerType32Bpp, 0xFF000000u, false);
         },
         8},
        {"a visible 32-bit layer", [](Doc& d) { d.Layer(LayerType32Bpp); }, 32},
        {"a visible 64-bit layer", [](Doc& d) { d.Layer(LayerType64Bpp); }, 32},
        {"a hidden 64-bit layer", [](Doc& d) { d.Layer(LayerType64Bpp, 0xFF000000u, false); }, 8},
        {"a 1-bit layer off black by blue 1", [](Doc& d) { d.Layer(LayerType1Bpp, 0xFF000001u); }, 32},
        {"a red text layer and a folder decide nothing",
         [](Doc& d) {
             d.Layer(LayerTypeText, 0xFFFF0000u);
             d.Layer(LayerTypeFolder, 0xFFFF0000u);
         },
         8},
        {"a black rectangle and a hidden red one",
         [](Doc& d) {
             CMangaLayer* v = d.Layer(LayerTypeVector);
             Doc::Object(v, VectorRect);
             Doc::Object(v, VectorRect, 0xFFFF0000u, false);
         },
         8},
        {"the red one shown",
         [](Doc& d) {
             CMangaLayer* v = d.Layer(LayerTypeVector);
             Doc::Object(v, VectorRect);
             Doc::Object(v, VectorRect, 0xFFFF0000u);
         },
         32},
        {"a black image object", [](Doc& d) { Doc::Object(d.Layer(LayerTypeVector), VectorImage); }, 32},
        {"a red object on a hidden layer",
         [](Doc& d) { Doc::Object(d.Layer(LayerTypeVector, 0xFF000000u, false), VectorRect, 0xFFFF0000u); }, 8},
    };
    for (const Row& r : rows) {
        Doc d;
        r.build(d);
        EXPECT_EQ(d.doc.UsedColor(), r.want) << r.name;
    }
}

// An empty document answers no to every question. IncludeColoredLayer ignores a 32-bit layer's
// colour setting, and a layer's visibility.
TEST(DocumentQueries, IncludeQuestions) {
    Doc d;
    EXPECT_FALSE(d.doc.IncludeColoredLayer() || d.doc.IncludeClip() || d.doc.IncludeMask() ||
                 d.doc.IncludeVectorLayer() || d.doc.IncludeHalftone());
    d.Layer(LayerType1Bpp);
    d.Layer(LayerType8Bpp, 0xFFFFFFFFu);
    d.Layer(LayerType32Bpp, 0xFF0000FFu);  // the colour of a 32-bit layer is not its pixels
    EXPECT_FALSE(d.doc.IncludeColoredLayer());
    d.Layer(LayerType1Bpp, 0xFF000001u, false);
    EXPECT_TRUE(d.doc.IncludeColoredLayer()) << "off black by blue 1, hidden or not";

    // Clipping and masking are asked separately, so a clipping layer alone does not make
    // IncludeMask true.
    d.Layer(LayerType32Bpp)->SetClipping(true);
    EXPECT_TRUE(d.doc.IncludeClip());
    EXPECT_FALSE(d.doc.IncludeMask());
    d.Layer(LayerType8Bpp)->SetMasking(true);
    EXPECT_TRUE(d.doc.IncludeMask());
    EXPECT_FALSE(d.doc.IncludeHalftone());
    // Setting a screen type is enough for IncludeHalftone: no pixels or UpdateHalftone are needed.
    d.Layer(LayerType8Bpp)->SetHalftone(HALFTONE_XLINE, 60, true);
    EXPECT_TRUE(d.doc.IncludeHalftone());
    EXPECT_FALSE(d.doc.IncludeVectorLayer());
    d.Layer(LayerTypeVector);
    EXPECT_TRUE(d.doc.IncludeVectorLayer());
}

// Any nonzero offset of a 32- or 1-bit layer counts, even one pixel either way. In these rows, the
// offsets of folder, vector and text layers are ignored.
TEST(DocumentQueries, OutsideCanvasPixelsOfRasterLayersOnly) {
    struct Row {
        const char* name;
        TLayerType kind;
        int dx, dy;
        bool want;
    } const rows[] = {
        {"a 32-bit layer in place", LayerType32Bpp, 0, 0, false},
        {"moved by one pixel", LayerType32Bpp, 1, 0, true},
        {"a 1-bit layer moved up", LayerType1Bpp, 0, -1, true},
        {"a folder's offset", LayerTypeFolder, 5, 5, false},
        {"a vector layer's offset", LayerTypeVector, 5, 5, false},
        {"a text layer's offset", LayerTypeText, 5, 5, false},
    };
    for (const Row& r : rows) {
        Doc d;
        CMangaLayer* l = d.Layer(r.kind);
        l->SetOffset(r.dx, r.dy);
        EXPECT_EQ(d.doc.HasOutsideCanvasPixel(), r.want) << r.name;
    }
    // The 5 × 5 painted block is moved 10 pixels left, fully past the canvas edge.
    Doc d;
    CMangaLayer* l = d.Layer(LayerType8Bpp);
    kvtest::FillRect(l->image8, 0, 0, 5, 5, TBpp8(255));
    l->Move(-10, 0);  // the store keeps what left the canvas
    ASSERT_NE(l->OfsX(), 0);
    EXPECT_TRUE(d.doc.HasOutsideCanvasPixel());
}

// Layer a holds a visible and a hidden Sans text object and a cut comic object. Hidden layer b
// holds a sans text object, a cut comic object and a rectangle. UsedFonts reads hidden objects and
// hidden layers alike. ComicTemplateNum counts the comics on both layers, while
// VisibleVectorObjectNum counts only a's two visible objects.
TEST(DocumentQueries, ObjectsFontsAndCutMarks) {
    Doc d;
    CMangaLayer* a = d.Layer(LayerTypeVector);
    Doc::Object(a, VectorText)->balloon.SetFont(L"Sans", 0);
    Doc::Object(a, VectorText, 0xFF000000u, false)->balloon.SetFont(L"Sans", 0);
    Doc::Object(a, VectorComic)->cut = true;
    CMangaLayer* b = d.Layer(LayerTypeVector, 0xFF000000u, false);
    Doc::Object(b, VectorText)->balloon.SetFont(L"sans", 0);
    Doc::Object(b, VectorComic)->cut = true;
    Doc::Object(b, VectorRect);

    std::vector<std::wstring> fonts;
    d.doc.UsedFonts(fonts);
    EXPECT_EQ(fonts, (std::vector<std::wstring>{L"Sans", L"sans"})) << "once each, case-sensitive";
    fonts = {L"sans", L"Serif"};
    d.doc.UsedFonts(fonts);
    // A list passed in keeps its entries and order. Only Sans is appended, since case-sensitive
    // matching finds no equal entry for it.
    EXPECT_EQ(fonts, (std::vector<std::wstring>{L"sans", L"Serif", L"Sans"}));

    EXPECT_EQ(d.doc.VisibleVectorObjectNum(), 2) << "visible objects of visible layers";
    EXPECT_EQ(d.doc.ComicTemplateNum(), 2);
    d.doc.InitCutState();
    // InitCutState clears the cut flag of the comic object on each layer, the hidden one included.
    EXPECT_FALSE(a->objects.Item(2)->cut || b->objects.Item(1)->cut);
}

// Rebuilding from pixels, freeing every level and rebuilding again must give level tiles equal to
// the first build for all three layers. Freeing must drop every level tile while the stores stay.
TEST(DocumentQueries, FreedLevelsComeBackAsTheyWere) {
    Doc d;
    CMangaLayer* l32 = d.Layer(LayerType32Bpp);
    kvtest::Paint(l32->image32, 0, 0, 300, 200, 1);
    CMangaLayer* l8 = d.Layer(LayerType8Bpp);
    kvtest::Paint(l8->image8, 20, 10, 200, 150, 2);
    l8->SetHalftone(HALFTONE_CIRCLE, 60, true);
    CMangaLayer* l1 = d.Layer(LayerType1Bpp);
    kvtest::Paint(l1->image1, 0, 0, 300, 200, 3);
    d.doc.RevertLayerMipmap();  // every layer's levels built from its pixels

    // The levels as they are: the 32-, 8- and 1-bit chains of all layers
    // (the 8-bit layer's screen has a 1-bit chain too).
    const auto chains = [&] {
        std::vector<const Tile32*> c32;
        std::vector<const Tile8*> c8;
        for (CMangaLayer* l : {l32, l8, l1})
            for (int k = 1; k <= CMangaLayer::Mip32::kLevels; ++k) {
                c32.push_back(l->mip32.Level(k));
                c8.push_back(l->mip8.Level(k));
                c8.push_back(l->mip1.Level(k));
            }
        return std::make_pair(c32, c8);
    };
    const auto [c32, c8] = chains();
    std::vector<std::unique_ptr<Tile32>> before32;
    std::vector<std::unique_ptr<Tile8>> before8;
    // The painted count sums allocated tiles over every level. It keeps the later all-freed checks
    // from passing on chains that were empty from the start.
    int painted = 0;
    for (const Tile32* t : c32) {
        before32.push_back(std::make_unique<Tile32>());
        before32.back()->Copy(*t);
        painted += t->AllocatedTileCount();
    }
    for (const Tile8* t : c8) {
        before8.push_back(std::make_unique<Tile8>());
        before8.back()->Copy(*t);
        painted += t->AllocatedTileCount();
    }
    ASSERT_GT(painted, 0);
    ASSERT_GT(l8->mip1.Level(1)->AllocatedTileCount(), 0) << "the screen has levels";

    d.doc.FreeLayerMipmap();
    for (const Tile32* t : c32) EXPECT_TRUE(t->AllocatedRect().IsNull());
    for (const Tile8* t : c8) EXPECT_TRUE(t->AllocatedRect().IsNull());
    EXPECT_EQ(l32->image32.AllocatedTileCount(), 6) << "the stores stay";

    d.doc.RevertLayerMipmap();
    for (size_t i = 0; i < c32.size(); ++i) EXPECT_TRUE(kvtest::SameTiles(*c32[i], *before32[i])) << "32-bit " << i;
    for (size_t i = 0; i < c8.size(); ++i) EXPECT_TRUE(kvtest::SameTiles(*c8[i], *before8[i])) << "8-bit " << i;
}

// AfterDpiChanged runs after SetDpi to get the screen rebuilt. Halving the resolution makes the
// cell narrower, while the screen type stays circle.
TEST(DocumentQueries, AResolutionChangeRebuildsTheScreens) {
    Doc d;
    CMangaLayer* l = d.Layer(LayerType8Bpp);
    l->SetHalftone(HALFTONE_CIRCLE, 60, true);
    kvtest::FillRect(l->image8, 0, 0, 50, 50, TBpp8(128));
    l->UpdateHalftone();
    const int cell = l->halftone.CellWidth();
    const int64_t before = l->image1.AllocatedBytes();
    d.doc.SetDpi(d.doc.Dpi() / 2);
    d.doc.AfterDpiChanged();
    EXPECT_EQ(l->HalftoneType(), HALFTONE_CIRCLE);
    EXPECT_LT(l->halftone.CellWidth(), cell);
    EXPECT_EQ(l->image1.AllocatedBytes(), before) << "the screen is drawn again over the same pixels";
}

}  // namespace
}  // namespace neet
