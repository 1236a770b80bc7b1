/*
 * Checks SaveKVPFast, which builds a new kvp from a document and a previously saved kvp by writing
 * edited layers afresh and taking the stored chunk of each unchanged layer from the previous file,
 * through a working xml file and bin file that are gone afterwards. The tests compare chunks byte
 * for byte between the two files with RawChunk, reopen the new file against the document with
 * OpensAs, and check that each failure leaves the new path, the edit marks and the working files
 * as they were. Each test saves into a fresh temporary folder through Paths.
 */
#include "engine/formats/native/kvp_fast.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/file.h"
#include "engine/base/file_error.h"
#include "engine/base/text.h"
#include "engine/document/engine.h"
#include "engine/document/system_settings.h"
#include "engine/formats/native/kvi_xml.h"
#include "engine/formats/native/kvp_file.h"
#include "engine/formats/pac/pac.h"
#include "tests/support/document_compare.h"
#include "tests/support/kvi_fixture.h"
#include "tests/support/report_clock.h"
#include "tests/support/test_support.h"

namespace neet {
namespace {

// The whole file as a string, so files can be compared with EXPECT_EQ; a file that cannot be
// opened reads as "(missing)".
std::string Bytes(const std::wstring& path) {
    CFileRead f;
    if (!f.Open(path)) return "(missing)";
    return std::string(reinterpret_cast<const char*>(f.Data()), f.Size());
}

// The stored form of a chunk of a kvp file (its header under a fixed name,
// and its payload as it lies in the file); "(none)" when it is not there.
std::string RawChunk(const std::wstring& kvp, const std::string& name) {
    // OpenKVPPrepareMem gives the offset of the packed region, and the decoder is moved there
    // before any chunk is looked up.
    std::vector<uint8_t> xml;
    uint64_t offset = 0, end = 0;
    if (!OpenKVPPrepareMem(kvp, xml, &offset, &end)) return "(unreadable)";
    CPackerDecode decoder;
    if (!decoder.Open(kvp)) return "(unreadable)";
    decoder.SetOffset(offset);
    // The decoder writes a chunk to a file, so the chunk is copied into a temporary file and read
    // back.
    const std::wstring copy = utf8_to_unicode(kvtest::MakeTempDir() + "/chunk");
    CFileSeek out;
    if (!out.OpenWrite(copy)) return "(unwritable)";
    if (!decoder.Get(name, "x", out)) return "(none)";
    out.Close();
    return Bytes(copy);
}

// The paths of one fast save in a folder of its own.
struct Paths {
    // Each Paths makes its own temporary folder, so saves in one test never see another test's
    // files.
    Paths() : dir(kvtest::MakeTempDir()) {}
    std::wstring At(const char* name) const { return utf8_to_unicode(dir + "/" + name); }
    // The previous file; the next three are the working xml, the working bin and the new kvp.
    std::wstring Previous() const { return At("doc.kvp"); }
    std::wstring Xml() const { return At("doc_tmp_tmp_.kvi"); }
    std::wstring Bin() const { return At("doc_tmp_tmp_.kvibin"); }
    std::wstring New() const { return At("doc_tmp_tmp_.kvp"); }
    bool Save(CMangaEngine& doc, CKVISaveFastInfo& info) const {
        return SaveKVPFast(&doc, &info, Previous(), Xml(), Bin(), New());
    }
    std::string dir;
};

// Four top-level raster layers of distinct pixels, 200 × 150.
struct SmallDoc {
    SmallDoc() {
        doc.Initialize(200, 150);
        Add(LayerType32Bpp, 1, 0x10);
        Add(LayerType8Bpp, 2, 0x20);
        Add(LayerType64Bpp, 3, 0x30);
        Add(LayerType32Bpp, 4, 0x40);
        // The active layer and derived data are set once all four layers are added, before any
        // save.
        doc.SetActive(0);
        kvtest::CKviFixture::BuildDerived(doc);
    }
    // Seeds differ per layer so no two layers share pixels, and each kind paints a rectangle of
    // its own place and size.
    CMangaLayer* Add(TLayerType kind, int id, int seed) {
        CMangaLayer* l = doc.layers.add(nullptr);
        l->document = &doc;
        l->kind = kind;
        l->Initialize(doc.width, doc.height);
        l->id = id;
        l->SetName(L"layer" + std::to_wstring(id));
        Paint(*l, seed);
        return l;
    }
    static void Paint(CMangaLayer& l, int seed) {
        switch (l.kind) {
        case LayerType32Bpp:
            kvtest::CKviFixture::Paint(l.image32, 0, 0, 150, 140, [seed](int x, int y) {
                return TBpp32(0xFF000000u | static_cast<uint32_t>(x * seed + y));
            });
            break;
        case LayerType8Bpp:
            kvtest::CKviFixture::Paint(l.image8, 10, 0, 200, 90,
                                       [seed](int x, int y) { return TBpp8(static_cast<uint8_t>(x + y * seed)); });
            break;
        case LayerType64Bpp:
            kvtest::CKviFixture::Paint(l.image64, 0, 20, 130, 150, [seed](int x, int y) {
                return TBpp64(0xFFFF000000000000ull | static_cast<uint64_t>(x * seed) << 16 | static_cast<uint64_t>(y));
            });
            break;
        default: break;
        }
        // 1-bit layers are skipped for the histogram.
        l.OnUpdate();
        if (!l.Is1Bpp()) l.UpdateHistogram();
    }
    // system is declared before doc, so it is constructed before doc is given its address.
    CMangaSystem system;
    CMangaEngine doc{nullptr, &system};
};

::testing::AssertionResult OpensAs(const std::wstring& path, CMangaEngine& expected) {
    // A fresh engine and system, so nothing of the saved document carries into the opened one.
    CMangaSystem system;
    CMangaEngine opened(nullptr, &system);
    CKVIOpenInfo info;
    if (!OpenKVP(&opened, path, nullptr, &info, nullptr)) return ::testing::AssertionFailure() << "does not open";
    // A layer the file names but cannot supply counts as a failure even when opening succeeds.
    if (!info.missingLayers.empty()) return ::testing::AssertionFailure() << "layers missing";
    return kvtest::SameDocument(expected, opened, kvtest::FileRoundTrip());
}

TEST(KvpFast, AfterEditingOneLayerTheOthersAreCopied) {
    kvtest::CKviFixture fixture;
    CMangaEngine& doc = fixture.Doc();
    kvtest::CKviFixture::BuildDerived(doc);
    Paths p;
    // The previous file is a full save; only layer 0 is changed and marked edited after it.
    ASSERT_TRUE(SaveKVP(&doc, p.Previous(), nullptr));
    CMangaLayer* paper = doc.LayerAt(0);
    kvtest::CKviFixture::Paint(paper->image32, 0, 0, 40, 40, [](int, int) { return TBpp32(0xFF0000FFu); });
    paper->OnUpdate();
    paper->UpdateHistogram();
    paper->SetEdited(true);
    CKVISaveFastInfo info;
    ASSERT_TRUE(p.Save(doc, info));
    // A successful fast save clears the edit mark.
    EXPECT_FALSE(paper->IsEdited());
    EXPECT_EQ(info.stepTimes.size(), 4u);
    EXPECT_FALSE(IsFileExists(p.Xml()));
    EXPECT_FALSE(IsFileExists(p.Bin()));
    for (int i = 1; i < doc.layers.Count(); ++i) {
        // Only bitmap and text layers have image chunks to compare; other layers are skipped.
        if (!doc.LayerAt(i)->TypeBitmap() && !doc.LayerAt(i)->IsText()) continue;
        EXPECT_EQ(RawChunk(p.New(), KviLayerChunk(i)), RawChunk(p.Previous(), KviLayerChunk(i))) << i;
    }
    EXPECT_NE(RawChunk(p.New(), KviLayerChunk(0)), RawChunk(p.Previous(), KviLayerChunk(0)));
    // The document is reduced by what a file loses before it is compared with the reopened file.
    kvtest::CKviFixture::ApplyFileLosses(doc);
    EXPECT_TRUE(OpensAs(p.New(), doc));
}

TEST(KvpFast, AnUnchangedLayerMovedFromIndex3To1KeepsItsPayload) {
    SmallDoc small;
    CMangaEngine& doc = small.doc;
    Paths p;
    ASSERT_TRUE(SaveKVP(&doc, p.Previous(), nullptr));
    // insert(1, 3) moves the layer at index 3 to index 1, as the id check below confirms, so old
    // indices 1 and 2 become 2 and 3.
    ASSERT_TRUE(doc.layers.insert(1, 3));
    CKVISaveFastInfo info;
    ASSERT_TRUE(p.Save(doc, info));
    EXPECT_EQ(doc.LayerAt(1)->id, 4);
    // Chunks are named by the new index, but their payload follows the layer: new chunk 1 is old
    // chunk 3.
    EXPECT_EQ(RawChunk(p.New(), KviLayerChunk(1)), RawChunk(p.Previous(), KviLayerChunk(3)));
    EXPECT_EQ(RawChunk(p.New(), KviLayerChunk(3)), RawChunk(p.Previous(), KviLayerChunk(2)));  // the 64-bit one
    EXPECT_TRUE(OpensAs(p.New(), doc));
}

TEST(KvpFast, WithoutAPreviousFileItIsAPlainSave) {
    kvtest::StillWallClock clock{1700000000};
    SmallDoc small;
    Paths p;
    // The revision is reset before each save because saving changes it; with the fixed clock this
    // lets the two files match byte for byte.
    small.doc.revision = 2;
    CKVISaveFastInfo info;
    ASSERT_TRUE(p.Save(small.doc, info));
    small.doc.revision = 2;
    const std::wstring plain = p.At("plain.kvp");
    ASSERT_TRUE(SaveKVP(&small.doc, plain, nullptr));
    EXPECT_EQ(Bytes(p.New()), Bytes(plain));
}

TEST(KvpFast, OntoItsOwnPathItWritesNothing) {
    SmallDoc small;
    Paths p;
    ASSERT_TRUE(SaveKVP(&small.doc, p.Previous(), nullptr));
    const std::string before = Bytes(p.Previous());
    small.doc.LayerAt(0)->SetEdited(true);
    CKVISaveFastInfo info;
    // The new path is the previous path itself.
    EXPECT_FALSE(SaveKVPFast(&small.doc, &info, p.Previous(), p.Xml(), p.Bin(), p.Previous()));
    EXPECT_EQ(Bytes(p.Previous()), before);
    EXPECT_TRUE(small.doc.LayerAt(0)->IsEdited());
    EXPECT_FALSE(IsFileExists(p.Xml()));
}

// A previous file that cannot give an unchanged layer its chunk: false, the
// new path and the marks as they were, no working file left.
TEST(KvpFast, APreviousFileThatCannotGiveAChunkFails) {
    struct Row {
        const char* what;
        std::string (*damage)(const std::string& good);
    };
    // Four ways to spoil the previous file; the third keeps the length but replaces its leading
    // seven bytes.
    const Row rows[] = {
        {"cut short", [](const std::string& good) { return good.substr(0, good.size() / 2); }},
        {"garbage", [](const std::string& good) { return std::string(good.size(), 'x'); }},
        {"another magic", [](const std::string& good) { return "kvipacK" + good.substr(7); }},
        {"empty", [](const std::string&) { return std::string(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SmallDoc small;
        Paths p;
        ASSERT_TRUE(SaveKVP(&small.doc, p.Previous(), nullptr));
        const std::string damaged = row.damage(Bytes(p.Previous()));
        ASSERT_TRUE(NWriteFileReplacing(p.Previous(), damaged.data(), damaged.size()));
        // A placeholder at the new path shows that a failed save does not replace it.
        ASSERT_TRUE(NWriteFileReplacing(p.New(), "old", 3));
        small.doc.LayerAt(0)->SetEdited(true);
        CKVISaveFastInfo info;
        EXPECT_FALSE(p.Save(small.doc, info));
        EXPECT_EQ(Bytes(p.New()), "old");
        EXPECT_TRUE(small.doc.LayerAt(0)->IsEdited());
        EXPECT_FALSE(small.doc.LayerAt(1)->IsEdited());
        EXPECT_FALSE(IsFileExists(p.Xml()));
        EXPECT_FALSE(IsFileExists(p.Bin()));
    }
}

TEST(KvpFast, AnUnchanged64BitLayerWithoutItsChunkFails) {
    SmallDoc small;
    Paths p;
    ASSERT_TRUE(SaveKVP(&small.doc, p.Previous(), nullptr));
    // A layer the previous file never held, and not marked edited: its chunk
    // could come from nowhere, and the full check would not notice.
    small.Add(LayerType64Bpp, 9, 0x50);
    CKVISaveFastInfo info;
    EXPECT_FALSE(p.Save(small.doc, info));
    EXPECT_FALSE(IsFileExists(p.New()));
    // Marked edited, it is written and the save goes through.
    small.doc.LayerAt(4)->SetEdited(true);
    EXPECT_TRUE(p.Save(small.doc, info));
    EXPECT_TRUE(OpensAs(p.New(), small.doc));
}

TEST(KvpFast, ALayerOfAnotherKindUnderTheSameIdIsNotCopied) {
    SmallDoc small;
    Paths p;
    ASSERT_TRUE(SaveKVP(&small.doc, p.Previous(), nullptr));
    // Swapping ids makes each id name a layer of another kind in the previous file, so neither
    // layer's chunk may be copied and the save fails.
    small.doc.LayerAt(0)->id = 2;  // the 8-bit layer's id on a 32-bit layer
    small.doc.LayerAt(1)->id = 1;
    CKVISaveFastInfo info;
    EXPECT_FALSE(p.Save(small.doc, info));
}

}  // namespace
}  // namespace neet
