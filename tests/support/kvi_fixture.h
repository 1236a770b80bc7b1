// A small document that holds everything a kvi file can carry, for the
// writer's and the reader's tests: 300 × 200 at 350 dpi, a layer of every
// kind (1, 8, 32 and 64 bits, folder, vector, text), a folder nested in a
// pass-through folder, a clipping group with a mask and a stencil, halftone
// and watercolour-edge layers, a moved layer, every vector object kind
// (images at 32, 8 and 1 bits, text, comic, a 3D scene with each primitive
// and an imported mesh), the three material kinds, a snap guide of each
// kind, ruler guides, RGB and CMYK profiles and a comic guide.
//
// Everything is set directly (no font or renderer is involved), so the
// document is the same on every machine. The vector layer is at index 11,
// the text layer on top at 12.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>

#include "engine/document/color_management.h"
#include "engine/document/engine.h"
#include "engine/document/system_settings.h"
#include "engine/document/vector_object.h"
#include "engine/image/image_tile.h"
#include "engine/scene3d/object3d_list.h"
#include "tests/support/icc_profiles.h"

namespace kvtest {

// Builds one fixed document in its constructor. The two static helpers prepare a document for
// comparison with a copy read back: BuildDerived fills the images an open would build, and
// ApplyFileLosses applies what saving and reading change.
class CKviFixture {
public:
    // The document size, used by Build for Initialize and for full-size painting.
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 200;

    // system_ is declared before doc_, so it is constructed first and its address is valid when
    // handed to the engine; doc_ is also destroyed before it.
    CKviFixture() : doc_(std::make_unique<neet::CMangaEngine>(nullptr, &system_)) { Build(); }
    neet::CMangaEngine& Doc() { return *doc_; }

    // The derived images an open builds (levels, thumbnails, histograms), so
    // that a document compares equal to itself read back from a file.
    static void BuildDerived(neet::CMangaEngine& doc) {
        // Goes over every layer in table order; histograms are rebuilt only for bitmap layers that
        // are not 1-bit.
        for (int i = 0; i < doc.layers.Count(); ++i) {
            neet::CMangaLayer* l = doc.LayerAt(i);
            l->ResizeThumb();
            l->OnUpdate();
            if (l->TypeBitmap() && !l->Is1Bpp()) l->UpdateHistogram();
        }
    }
    // What the reader does with a layer off the tile grid, and what the
    // format does not keep, applied to a document that was saved.
    static void ApplyFileLosses(neet::CMangaEngine& doc) {
        using namespace neet;
        for (int i = 0; i < doc.layers.Count(); ++i) {
            CMangaLayer* l = doc.LayerAt(i);
            // A layer whose offset is off the tile grid is moved to (0, 0) and its derived images
            // are rebuilt, as the reader does.
            if (!l->IsOffsetAligned()) {
                l->Move(0, 0);
                l->OnUpdate();
                l->UpdateHistogram();
            }
            if (l->IsVector()) {
                for (int j = 0; j < l->objects.Count(); ++j) {
                    CMangaVector* v = l->objects.Item(j);
                    // A text object's name becomes its balloon's first line, a line loses its
                    // rounding and its round rate returns to 0.5, and a framed rectangle loses its
                    // rounding.
                    if (v->prop.type == VectorText) v->prop.name = v->balloon.FirstLine();
                    if (v->prop.type == VectorLine) v->prop.round = false, v->prop.roundRate = 0.5;
                    if (v->prop.type == VectorFrameRect) v->prop.round = false;
                }
            }
            for (int j = 0; j < l->overlay.list.Count(); ++j) {
                CMangaLayerOverlayData* m = l->overlay.list.Item(j);
                // The cast truncates overlay positions toward zero: the placed image's x of 10.9
                // becomes 10, and a value of -2.5 would become -2.
                m->x = static_cast<int>(m->x);
                m->y = static_cast<int>(m->y);
            }
        }
    }

    // A distinct, deterministic pixel pattern over part of a store.
    template <class Store, class F>
    static void Paint(Store& store, int x0, int y0, int x1, int y1, F f) {
        // Covers the half-open rectangle [x0, x1) × [y0, y1), clipped to the store's size; x >>
        // kTileShift picks the tile and x & kTileMask the pixel inside it, and a tile that cannot
        // be allocated leaves its pixels unset.
        for (int y = y0; y < y1 && y < store.Height(); ++y)
            for (int x = x0; x < x1 && x < store.Width(); ++x)
                if (auto* tile = store.TileAlloc(x >> neet::kTileShift, y >> neet::kTileShift))
                    tile->PixelSetNC(x & neet::kTileMask, y & neet::kTileMask, f(x, y));
    }

private:
    // Appends a layer to the end of the table and sets it up at the document's size, so the
    // document must be initialised first; parent is a folder's id, or -1 at the top level.
    neet::CMangaLayer* Add(neet::TLayerType kind, int id, int parent, const wchar_t* name) {
        neet::CMangaEngine& doc = *doc_;
        neet::CMangaLayer* l = doc.layers.add(nullptr);
        l->document = &doc;
        l->kind = kind;
        l->Initialize(doc.width, doc.height);
        l->id = id;
        l->parentId = parent;
        l->SetName(name);
        return l;
    }

    void Build() {
        using namespace neet;
        CMangaEngine& doc = *doc_;
        // Must come before every Add, which sizes each layer from doc.width and doc.height.
        doc.Initialize(kWidth, kHeight);
        doc.SetDpi(350);
        doc.checkerBG = false;
        doc.bgColor = TBpp32(0xFFF0E8D0u);
        doc.revision = 4;

        // Layers land in the table in call order: paper at index 0 through moved at 10, the
        // objects layer at 11 and text at 12. Reordering these calls changes every index.
        CMangaLayer* paper = Add(LayerType32Bpp, 1, -1, L"paper");
        Paint(paper->image32, 0, 0, kWidth, kHeight, [](int x, int y) {
            return TBpp32(0xFF000000u | static_cast<uint32_t>((x * 7) & 255) << 16 |
                          static_cast<uint32_t>((y * 5) & 255) << 8 | 0x40u);
        });
        AddMaterials(*paper);

        // A folder's members lie below it in the table.
        CMangaLayer* deep = Add(LayerType64Bpp, 3, 2, L"glow");
        Paint(deep->image64, 10, 10, 140, 60, [](int x, int y) {
            // Each coordinate is scaled and masked to 16 bits, so x = 139 gives 41700 and y = 59
            // gives 29500 in their fields.
            return TBpp64(0xFFFF000000000000ull | static_cast<uint64_t>(x * 300 & 0xFFFF) << 32 |
                          static_cast<uint64_t>(y * 500 & 0xFFFF) << 16 | 0x1234u);
        });
        CMangaLayer* tone = Add(LayerType8Bpp, 5, 4, L"tone");
        tone->SetColor(TBpp32(0xFF203040u));
        tone->SetHalftone(HALFTONE_CIRCLE, 60, true);
        // The value is x itself; x stays below 200, so the uint8_t never wraps.
        Paint(tone->image8, 0, 100, 200, 200, [](int x, int) { return TBpp8(static_cast<uint8_t>(x)); });
        CMangaLayer* ink = Add(LayerType1Bpp, 6, 4, L"ink");
        ink->SetColor(TBpp32(0xFF0000FFu));
        // (x ^ y) & 1 makes a checkerboard over the top 30 rows: (0, 0) is 0, while (1, 0) and (0,
        // 1) are 1.
        Paint(ink->image1, 0, 0, kWidth, 30, [](int x, int y) { return TBpp1(static_cast<uint8_t>((x ^ y) & 1)); });
        CMangaLayer* through = Add(LayerTypeFolder, 4, 2, L"through");
        through->SetMode(LayerModeThrough);
        CMangaLayer* folder = Add(LayerTypeFolder, 2, -1, L"folder");
        folder->SetOpenFolder(false);

        // base, mask, stencil and clip are all top-level; mask and stencil differ only in their
        // masking type (0 and 1), and the stencil is left unpainted.
        CMangaLayer* base = Add(LayerType32Bpp, 7, -1, L"base");
        base->SetEffectType(CMangaLayerProp::EffectWcEdge);
        base->SetEffectWcPixel(3);
        base->SetEffectWcAlpha(128);
        Paint(base->image32, 50, 50, 250, 150, [](int, int) { return TBpp32(0xFF80C0FFu); });
        CMangaLayer* mask = Add(LayerType8Bpp, 8, -1, L"mask");
        mask->SetMasking(true);
        mask->SetMaskingType(0);
        Paint(mask->image8, 60, 60, 120, 120, [](int, int) { return TBpp8(200); });
        CMangaLayer* stencil = Add(LayerType8Bpp, 9, -1, L"stencil");
        stencil->SetMasking(true);
        stencil->SetMaskingType(1);
        CMangaLayer* clip = Add(LayerType32Bpp, 10, -1, L"clip");
        clip->SetClipping(true);
        clip->SetAlpha(200);
        clip->SetMode(LayerModeMul);
        // y stays below 200, so OR-ing it in changes only the low byte and leaves the upper bytes
        // of 0x80FF0000 intact.
        Paint(clip->image32, 0, 0, 150, 200, [](int, int y) { return TBpp32(0x80FF0000u | static_cast<uint32_t>(y)); });

        CMangaLayer* moved = Add(LayerType32Bpp, 11, -1, L"moved");
        // If this offset is off the tile grid, ApplyFileLosses moves the layer back to (0, 0) when
        // comparing with a read-back copy.
        moved->SetOffset(37, -20);
        Paint(moved->image32, 0, 0, 64, 64,
              [](int x, int y) { return TBpp32(0xFF00FF00u | static_cast<uint32_t>(x + y)); });

        CMangaLayer* vec = Add(LayerTypeVector, 12, -1, L"objects");
        vec->vectorCount = 17;
        vec->SetAA(LayerAAOn);
        AddObjects(*vec);

        CMangaLayer* text = Add(LayerTypeText, 13, -1, L"text");
        // Balloon lines are set directly and the image is painted by hand, so no font is rendered;
        // the painted strip starts at the text offset (12, 34).
        text->textBalloon.SetFont(L"Sans", 0);
        text->textBalloon.AddLine(L"こんにちは");
        text->textBalloon.AddLine(L"second line");
        text->textBalloon.textColor = TBpp32(0xFF102030u);
        text->textOffsetX = 12;
        text->textOffsetY = 34;
        Paint(text->image32, 12, 34, 80, 60, [](int x, int) { return TBpp32(0xFF000000u | static_cast<uint32_t>(x)); });
        doc.SetActive(6);

        CSnapData para;
        para.name = L"para";
        para.kind = CSnapData::KindParallel;
        para.angle = 0.25;
        CSnapData radial;
        radial.name = L"radial";
        radial.kind = CSnapData::KindRadial;
        radial.centerX = 100, radial.centerY = 50;
        // Copied from radial, so circle keeps the centre (100, 50) and differs only in name and
        // kind.
        CSnapData circle = radial;
        circle.name = L"circle";
        circle.kind = CSnapData::KindCircle;
        CSnapData curve;
        curve.name = L"curve";
        curve.kind = CSnapData::KindCurve;
        // Three points with fractional coordinates, and the curve is closed.
        curve.curve = {{1.5, 2}, {30, 40.25}, {100, 7}};
        curve.closed = true;
        CSnapData vanish;
        vanish.name = L"vanish";
        vanish.kind = CSnapData::KindVanish;
        vanish.setPoints[0] = {0, 0}, vanish.setPoints[1] = {100, 50};
        vanish.setPoints[2] = {300, 0}, vanish.setPoints[3] = {200, 50};
        vanish.setCount = 4;
        // The five guides are stored in this order: para, radial, circle, curve, vanish.
        doc.snaps = {para, radial, circle, curve, vanish};
        doc.guides = {{0, 120.5}, {1, 64}};

        // The profiles' creation dates are cleared, so that every run writes
        // the same bytes.
        const auto undated = [](std::vector<uint8_t> bytes) {
            // Bytes 24 to 35 of an ICC profile header hold its creation date and time. A buffer
            // shorter than 36 bytes is returned unchanged. The lambda takes its argument by value,
            // so it clears its own copy.
            if (bytes.size() >= 36) std::fill(bytes.begin() + 24, bytes.begin() + 36, 0);
            return bytes;
        };
        const std::vector<uint8_t> rgb = undated(SRGBProfile());
        const std::vector<uint8_t> cmyk = undated(CMYKProfile());
        // Both profiles are opened from the cleared copies, with their sizes narrowed to uint32_t,
        // before colour management is enabled.
        doc.cms->OpenProfileRGB(rgb.data(), static_cast<uint32_t>(rgb.size()));
        doc.cms->OpenProfileCMYK(cmyk.data(), static_cast<uint32_t>(cmyk.size()));
        doc.cms->SetEnabled(true);

        doc.comicGuide.enabled = true;
        doc.comicGuide.visible = true;
        doc.comicGuide.spread = true;
        doc.comicGuide.spineWidth = 0.5;
    }

    // Three overlay materials for the paper layer: an image placed at the fractional x 10.9, which
    // ApplyFileLosses truncates, a rectangular frame, and a three-point polygon frame.
    static void AddMaterials(neet::CMangaLayer& layer) {
        using namespace neet;
        CImage32 picture(20, 10);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x)
                picture.PixelSet(x, y, TBpp32(0xFF000000u | static_cast<uint32_t>(x * 12 + y)));
        CMangaLayerOverlayProp placed;
        placed.x = 10.9, placed.y = 20, placed.mulx = 1.5, placed.muly = 0.5, placed.rot = 0.25;
        layer.overlay.AddImg(picture, placed, false);
        CMangaLayerOverlayProp rect;
        rect.x0 = 5, rect.y0 = 6.5, rect.x1 = 150, rect.y1 = 90, rect.fw = 3, rect.color = TBpp32(0xFF112233u);
        layer.overlay.AddFrame(rect, true, false);
        CMangaLayerOverlayProp poly;
        poly.points = {{10, 10}, {100, 12.5}, {60, 80}};
        poly.fw = 2, poly.color = TBpp32(0xFFABCDEFu);
        layer.overlay.AddFrame(poly, false, true);
    }

    static void AddObjects(neet::CMangaLayer& layer) {
        using namespace neet;
        // Each object joins the layer and takes the layer's document as its parent, so
        // layer.document must already be set, as Add does.
        const auto add = [&layer]() {
            CMangaVector* v = layer.objects.add(nullptr);
            v->SetParent(layer.document);
            return v;
        };
        CMangaVector* rect = add();
        rect->SetRect(10, 20, 30, 40);
        // A rectangle keeps its rounding through ApplyFileLosses, which clears rounding only on
        // lines and framed rectangles.
        rect->prop.round = true;
        rect->prop.roundRate = 0.5;
        rect->rot = 0.5;
        rect->prop.color = TBpp32(0x80FF8000u);
        CMangaVector* poly = add();
        poly->SetPolygon({{1, 2}, {12.5, 12}, {12.0625, 30}}, true, 1.0);
        poly->prop.oddEven = true;
        poly->prop.name = L"ポリゴン";
        CMangaVector* ellipse = add();
        ellipse->SetEllipse(5, 6, 70, 80);
        ellipse->rot = -1.25;
        // A colour that is entirely zero, alpha included.
        ellipse->prop.color = TBpp32(0x00000000u);
        CMangaVector* frame = add();
        // 1.0 / 3 has no exact binary form, so this point's y is a repeating fraction.
        frame->SetFrame({{0, 0}, {100, 0}, {50, 1.0 / 3}}, 4);
        CMangaVector* frect = add();
        frect->SetFrameRect(150, 100, -40, 30, 2);
        // ApplyFileLosses clears this rounding again before comparison.
        frect->prop.round = true;

        Tile32 t32;
        // Each tile store is resized before Paint, which clips to that size; values here reach 39
        // * 5 + 19 = 214.
        t32.Resize(40, 20);
        CKviFixture::Paint(t32, 0, 0, 40, 20,
                           [](int x, int y) { return TBpp32(0xFF000000u | static_cast<uint32_t>(x * 5 + y)); });
        CMangaVector* img32 = add();
        img32->SetImg32(&t32, VectorImage);
        img32->SetOffset(7, 9);
        img32->prop.dpi = 300;
        img32->prop.zoomx = 0.5;
        img32->prop.zoomy = 1.0 / 3;
        img32->prop.repeatx = 2;
        Tile8 t8;
        t8.Resize(16, 16);
        // x * 16 + y over 16 × 16 gives every byte value from 0 to 255 exactly once.
        CKviFixture::Paint(t8, 0, 0, 16, 16, [](int x, int y) { return TBpp8(static_cast<uint8_t>(x * 16 + y)); });
        CMangaVector* img8 = add();
        img8->SetImg8(&t8, VectorImage);
        Tile1 t1;
        t1.Resize(70, 3);
        // Only columns 0, 3, 6 and so on up to 69 are set: 24 of the 70.
        CKviFixture::Paint(t1, 0, 0, 70, 3, [](int x, int) { return TBpp1(static_cast<uint8_t>(x % 3 == 0)); });
        CMangaVector* img1 = add();
        img1->SetImg1(&t1, VectorImage);

        // If this object's type is VectorText, ApplyFileLosses renames it "first", its balloon's
        // first line. Its image is painted by hand, not rendered.
        CMangaVector* text = add();
        text->SetText(L"balloon");
        text->balloon.SetFont(L"Serif", 0);
        text->balloon.AddLine(L"first");
        text->balloon.AddLine(L"二行目");
        text->balloon.edgePixel = 2;
        Tile32 rendered;
        rendered.Resize(30, 12);
        CKviFixture::Paint(rendered, 0, 0, 30, 12,
                           [](int x, int) { return TBpp32(0xFF000000u | static_cast<uint32_t>(x)); });
        text->SetImg32(&rendered, VectorText);
        text->SetOffset(200, 150);

        CMangaVector* stroke = add();
        stroke->SetStroke({{1, 2, 0.5}, {3.25, 4, 1}}, 3, 0.75, true);
        stroke->prop.alpha = 128;
        CMangaVector* plain = add();
        plain->SetStroke({{5, 5, 0}}, 1, 0, true);
        CMangaVector* line = add();
        // Whatever rounding this line has, ApplyFileLosses clears it and sets roundRate back to
        // 0.5.
        line->SetLine({{0, 0}, {10, 10}}, true, 2.0, 5);
        CMangaVector* empty = add();
        // A line with no points at all.
        empty->SetLine({}, false, 1.0, 1);
        CMangaVector* comic = add();
        comic->SetComic(L"page");
        comic->prop.open = true;
        comic->prop.openOffset = 0.25;

        CMangaVector* scene = add();
        scene->Set3D(L"scene");
        scene->SetOffset(20, 30);
        scene->scene.culling = true;
        scene->scene.shadow = false;
        CObjects3DList* list = scene->objects3D.get();
        list->countBox = 1, list->countCamera = 1, list->countPlane = 1, list->countRoof = 1, list->countStairway = 2;
        int at = 0;
        // The camera object takes its settings from view, with a distance of 750.
        CCamera3D view;
        view.distance = 750;
        CObject3D* camera = list->Add(&at);
        camera->SetCamera(&view);
        camera->defaultCamera = true;
        camera->name = L"camera1";
        CObject3D* box = list->Add(&at);
        box->SetBox(100, 50, 25);
        // Coordinates with many significant digits, plus a tiny one (0.00001).
        box->px = 1234.5678, box->py = 0.00001, box->rz = 0.5;
        box->color = TBpp32(0x80123456u);
        box->name = L"box1";
        CObject3D* plane = list->Add(&at);
        plane->SetPlaneXZ(500, 400, 1, 1);
        plane->stage = true;
        CObject3D* roof = list->Add(&at);
        roof->SetRoof(100, 60, 80, 0.5);
        roof->billboard = true;
        CObject3D* stairs = list->Add(&at);
        stairs->SetStairway(100, 20, 30, 5);
        stairs->visible = false;
        stairs->divlong = 3, stairs->divshort = 2;
        // Four vertices; the faces are a triangle and a quad, both using only indices 0 to 3.
        CVertices3D vertices;
        vertices.Add(0, 0, 0);
        vertices.Add(10, 0, 0);
        vertices.Add(10, 10, 0);
        vertices.Add(0, 10, 1.5);
        CMesh3D faces;
        faces.Add(0, 1, 2);
        faces.Add(0, 1, 2, 3);
        CObject3D* mesh = list->Add(&at);
        mesh->SetObj(&vertices, &faces, 100, 100, 15);
        mesh->name = L"mesh";
        list->Add(&at);  // an object of no kind
    }

    // Must stay declared before doc_, which is built with its address.
    neet::CMangaSystem system_;
    std::unique_ptr<neet::CMangaEngine> doc_;
};

}  // namespace kvtest
