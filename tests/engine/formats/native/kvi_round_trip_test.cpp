// The test-support fixture saved as a kvi pair and opened again: everything
// the format keeps comes back; the rows below name what it does not keep.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/file.h"
#include "engine/base/text.h"
#include "engine/document/engine.h"
#include "engine/document/layer_store.h"
#include "engine/document/system_settings.h"
#include "engine/formats/native/kvi_reader.h"
#include "engine/formats/native/kvi_save.h"
#include "engine/formats/pac/layer_binary.h"
#include "engine/formats/vector/vector_layer_save.h"
#include "engine/formats/vector/vector_reader.h"
#include "tests/support/document_compare.h"
#include "tests/support/kvi_fixture.h"
#include "tests/support/test_support.h"

namespace neet {
namespace {

// The fixture with its derived images built, as an open builds them, saved.
class KviRoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        CMangaEngine& doc = fixture_.Doc();
        kvtest::CKviFixture::BuildDerived(doc);
        path_ = ToUnicodeString(kvtest::MakeTempDir() + "/fixture.kvi");
        CKVISaveInfo info;
        ASSERT_TRUE(SaveKVI(&doc, path_, &info));
    }
    // What the reader does with a layer off the tile grid, and what the
    // format does not keep, applied to the fixture.
    void ExpectedLosses() { kvtest::CKviFixture::ApplyFileLosses(fixture_.Doc()); }
    bool Open(CMangaEngine& into, CKVIOpenInfo& info) { return OpenKVIFile(&into, path_, nullptr, &info, nullptr); }

    kvtest::CKviFixture fixture_;
    std::wstring path_;
    CMangaSystem system_;
};

TEST_F(KviRoundTrip, EverythingTheFormatKeepsComesBack) {
    CMangaEngine opened(nullptr, &system_);
    CKVIOpenInfo info;
    ASSERT_TRUE(Open(opened, info));
    EXPECT_TRUE(info.missingLayers.empty());
    EXPECT_EQ(info.layerNames.size(), static_cast<size_t>(fixture_.Doc().layers.Count()));
    ExpectedLosses();
    EXPECT_TRUE(kvtest::SameDocument(fixture_.Doc(), opened, kvtest::FileRoundTrip()));
}

TEST_F(KviRoundTrip, WhatTheFormatDoesNotKeep) {
    CMangaEngine opened(nullptr, &system_);
    CKVIOpenInfo info;
    ASSERT_TRUE(Open(opened, info));
    // One empty selection, whatever the document had.
    EXPECT_EQ(opened.selectNum, 1);
    const CMangaLayer* paper = opened.LayerAt(0);
    ASSERT_GE(paper->overlay.list.Count(), 1);
    EXPECT_EQ(paper->overlay.list.Item(0)->x, 10.0);  // centre 10.9 is written whole
    const CMangaLayer* objects = nullptr;
    for (int i = 0; i < opened.layers.Count(); ++i)
        if (opened.LayerAt(i)->IsVector()) objects = opened.LayerAt(i);
    ASSERT_NE(objects, nullptr);
    for (int j = 0; j < objects->objects.Count(); ++j) {
        const CMangaVector& v = *objects->objects.Item(j);
        switch (v.prop.type) {
        case VectorPolygon: EXPECT_EQ(v.vertices[2].x, 12.062); break;  // compact reals keep 3 decimals
        case VectorText: EXPECT_EQ(v.prop.name, L"first"); break;       // a text is named by its first line
        case VectorLine:
            EXPECT_FALSE(v.prop.round);
            EXPECT_EQ(v.prop.roundRate, 0.5);
            break;
        case Vector3D: EXPECT_EQ(v.objects3D->Item(1)->px, 1234.57); break;  // six significant digits
        default: break;
        }
    }
}

TEST_F(KviRoundTrip, ImportUpdateByIdSkipHiddenAndNoPixels) {
    const int fileLayers = fixture_.Doc().layers.Count();
    {
        CMangaEngine doc(nullptr, &system_);
        doc.Initialize(64, 64, LayerType32Bpp);
        doc.LayerAt(0)->id = 40;
        CKVIOpenInfo info;
        info.importMode = true;
        ASSERT_TRUE(Open(doc, info));
        ASSERT_EQ(doc.layers.Count(), 1 + fileLayers);
        EXPECT_EQ(doc.width, 64);
        // Ids moved past the document's largest (40).
        for (int i = 1; i < doc.layers.Count(); ++i)
            EXPECT_EQ(doc.LayerAt(i)->id, fixture_.Doc().LayerAt(i - 1)->id + 41) << i;
    }
    {
        CMangaEngine doc(nullptr, &system_);
        CKVIOpenInfo plain;
        ASSERT_TRUE(Open(doc, plain));
        for (int i = 0; i < doc.layers.Count(); ++i) doc.LayerAt(i)->SetName(L"old");
        CKVIOpenInfo info;
        info.updateByID = true;
        ASSERT_TRUE(Open(doc, info));
        EXPECT_EQ(doc.layers.Count(), fileLayers);
        for (int i = 0; i < doc.layers.Count(); ++i) EXPECT_NE(doc.LayerAt(i)->Name(), L"old") << i;
    }
    {
        CMangaEngine doc(nullptr, &system_);
        CKVIOpenInfo info;
        info.readPixels = false;
        ASSERT_TRUE(Open(doc, info));
        EXPECT_TRUE(info.missingLayers.empty());
        EXPECT_EQ(doc.LayerAt(0)->image32.PixelGet(1, 1).value, 0u);
        EXPECT_EQ(doc.layers.Count(), fileLayers);
    }
}

TEST(RvlRoundTrip, AVectorLayerFileReadsBack) {
    kvtest::CKviFixture fixture;
    CMangaEngine& doc = fixture.Doc();
    CMangaLayer* layer = nullptr;
    for (int i = 0; i < doc.layers.Count(); ++i)
        if (doc.LayerAt(i)->IsVector()) layer = doc.LayerAt(i);
    ASSERT_NE(layer, nullptr);
    const std::wstring path = ToUnicodeString(kvtest::MakeTempDir() + "/objects.rvl");
    ASSERT_TRUE(SaveVectorLayer(doc.width, doc.height, layer, path, false));
    CMangaLayer read;
    read.document = &doc;
    read.kind = LayerTypeVector;
    read.Initialize(doc.width, doc.height);
    ASSERT_TRUE(OpenVectorLayer(&read, path, nullptr, nullptr));
    ASSERT_EQ(read.objects.Count(), layer->objects.Count());
    for (int j = 0; j < layer->objects.Count(); ++j) {
        const CMangaVector& a = *layer->objects.Item(j);
        const CMangaVector& b = *read.objects.Item(j);
        // An rvl file holds no pixels: images stay without a kind.
        if (a.prop.type == VectorImage) {
            EXPECT_EQ(b.prop.type, VectorNone) << j;
            continue;
        }
        EXPECT_EQ(a.prop.type, b.prop.type) << j;
        if (a.prop.type == VectorRect || a.prop.type == VectorEllipse || a.prop.type == Vector3D) {
            EXPECT_EQ(a.rect.x, b.rect.x) << j;
        }
    }
}

}  // namespace
}  // namespace neet
