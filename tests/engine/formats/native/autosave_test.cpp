/*
 * Tests the autosave controller with a clock the tests set by hand. Each fixture builds a document
 * with three 32-bit layers and its own undo history, a temporary folder for the autosave files,
 * and a saver that reads time from gNow. A test edits the document, calls Due once to arm the
 * saver, moves gNow forward, then calls Step until a run ends. The tests check the waits before a
 * run, the chunk order one run writes, a restart after an edit in mid-run, undoing back to the
 * saved edit id, a final failure, the path XML, and merging the files into a kvp that opens as the
 * document.
 */
#include "engine/formats/native/autosave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/file.h"
#include "engine/base/text.h"
#include "engine/document/engine.h"
#include "engine/document/system_settings.h"
#include "engine/document/undo.h"
#include "engine/formats/native/kvi_reader.h"
#include "engine/formats/native/kvp_file.h"
#include "engine/formats/pac/pac.h"
#include "tests/support/document_compare.h"
#include "tests/support/kvi_fixture.h"
#include "tests/support/test_support.h"

namespace neet {
namespace {

// The clock the tests move.
uint64_t gNow = 0;
// The saver is built with this function, so moving gNow is all a test needs to do to pass time;
// nothing sleeps.
uint64_t Tick() { return gNow; }

using A = CMangaAutoSave;

// One document's autosave folder.
struct Folder {
    // Each Folder makes its own temporary directory, so no two tests share autosave files.
    Folder() : dir(kvtest::MakeTempDir()) {}
    // The directory and the name are joined as UTF-8 and then converted to the wide string the
    // saver's paths use.
    std::wstring At(const char* name) const { return utf8_to_unicode(dir + "/" + name); }
    std::wstring Kvi() const { return At("auto_save.kvi"); }
    std::wstring Kvibin() const { return At("auto_save.kvibin"); }
    std::wstring PathFile() const { return At("auto_save_path.xml"); }
    std::wstring Kvp() const { return At("auto_save.kvp"); }
    std::string dir;
};

// Three 32-bit layers, with an undo history of its own.
struct Doc {
    Doc() {
        // Together with the two AddLayer32 calls this gives the three layers, so a full run has
        // three kLayer steps.
        doc.Initialize(160, 130, LayerType32Bpp);
        int index = 0;
        doc.AddLayer32(&index, false, false);
        doc.AddLayer32(&index, false, false);
        for (int i = 0; i < doc.layers.Count(); ++i)
            kvtest::CKviFixture::Paint(doc.LayerAt(i)->image32, 0, 0, 100 + i, 90, [i](int x, int y) {
                // Each layer gets its own opaque pattern (x·(i+3)+y over a 100+i by 90 block), so
                // the layers' images differ.
                return TBpp32(0xFF000000u | static_cast<uint32_t>(x * (i + 3) + y));
            });
        kvtest::CKviFixture::BuildDerived(doc);
    }
    // A recorded edit: the undo history moves the edit id.
    void Edit() {
        // The undo record goes in before the edit mark; UndoBackIsNotDueWhile128EditsAre pops this
        // record to return to the saved edit id.
        undo.PushUndoLayerProp(0, doc.LayerAt(0)->prop, "Prop");
        doc.Edit();
    }
    CMangaSystem system;
    // Members are built in declaration order, so system exists before doc takes its address, and
    // doc exists before undo.
    CMangaEngine doc{nullptr, &system};
    CMangaUndo undo{&doc};
};

class AutoSave : public ::testing::Test {
protected:
    // The clock starts before the object is made.
    struct ClockStart {
        ClockStart() { gNow = 1000000; }
    };
    // One Process call on the fixture's document, writing to the folder's kvi and kvibin paths.
    int Step() { return saver_.Process(&d_.doc, &d_.undo, f_.Kvi(), f_.Kvibin(), false); }
    bool Due() { return saver_.NeedProcess(&d_.doc, &d_.undo); }
    // Steps until a run ends (or fails); the codes seen.
    std::vector<int> Run() {
        std::vector<int> codes;
        // code starts at -1 so the first Step always runs; the cap of 64 codes ends the loop even
        // if a run never finishes.
        for (int code = -1; code != A::kDone && code != A::kFailed && code != A::kNothing && codes.size() < 64;) {
            code = Step();
            codes.push_back(code);
        }
        return codes;
    }
    std::vector<std::string> ChunkNames() {
        CFileRead file;
        std::vector<std::string> names;
        if (!file.Open(f_.Kvibin())) return names;
        // The kvibin is read as records laid end to end: a header, then storedSize bytes of data.
        // The walk stops when fewer bytes than a header remain.
        for (uint64_t at = 0; at + kPackerHeaderSize <= file.Size();) {
            TPackerHeader h;
            std::memcpy(&h, file.Data() + at, sizeof(h));
            // The name field need not end in a NUL, so strnlen keeps the read inside the field.
            names.emplace_back(h.name, strnlen(h.name, sizeof(h.name)));
            at += kPackerHeaderSize + h.storedSize;
        }
        return names;
    }

    // start_ is declared first, so gNow is back at 1,000,000 before d_, f_ and saver_ are built,
    // whatever time an earlier test left behind.
    ClockStart start_;
    Doc d_;
    Folder f_;
    A saver_{Tick};
};

TEST_F(AutoSave, TheWaitsBeforeARun) {
    EXPECT_FALSE(Due());  // a new document: the edit id is the saved one, 0
    d_.Edit();
    EXPECT_FALSE(Due());  // arms
    // The wait counts from the arming call: 59,999 ticks later it is not due, at 60,000 it is.
    gNow += 59999;
    EXPECT_FALSE(Due());
    gNow += 1;
    EXPECT_TRUE(Due());
    // Postponement starts a shorter wait of 5,000 ticks counted from the current time.
    saver_.Postponement();
    gNow += 4999;
    EXPECT_FALSE(Due());
    gNow += 1;
    EXPECT_TRUE(Due());
    // Changed but saved by the user: no run.
    d_.doc.Save();
    EXPECT_FALSE(Due());
    EXPECT_EQ(Step(), A::kNothing);
}

TEST_F(AutoSave, ThreeLayersTakeFiveSteps) {
    // Both values are set by hand so the test can show that an autosave run leaves them alone.
    d_.doc.revision = 7;
    d_.doc.createTime = 0;
    d_.Edit();
    // The return value is ignored; this call only arms the saver.
    Due();
    gNow += 60000;
    // One kBegan, one kLayer for each of the three layers, then kDone: five codes in all.
    EXPECT_EQ(Run(), (std::vector<int>{A::kBegan, A::kLayer, A::kLayer, A::kLayer, A::kDone}));
    const std::vector<std::string> names = ChunkNames();
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 4),
              (std::vector<std::string>{"layer0img", "layer1img", "layer2img", "thumb"}));
    EXPECT_TRUE(IsFileExists(f_.Kvi()));
    EXPECT_FALSE(IsFileExists(f_.Kvi() + L".new"));
    // No save of the user's: the counter and the creation time stay.
    EXPECT_EQ(d_.doc.revision, 7);
    EXPECT_EQ(d_.doc.createTime, 0);
    EXPECT_EQ(saver_.savedPosition, d_.doc.EditID());
    EXPECT_FALSE(saver_.armed);
    EXPECT_EQ(saver_.layerIndex, -1);
    // Done: nothing more until the next edit.
    gNow += 100000;
    EXPECT_EQ(Step(), A::kNothing);
}

// An edit made after the first layer step makes the next step begin again at layer 0. The kvibin
// then holds layer0img only once, so no chunk from the broken-off run is kept.
TEST_F(AutoSave, AnEditBetweenStepsStartsAfresh) {
    d_.Edit();
    Due();
    gNow += 60000;
    EXPECT_EQ(Step(), A::kBegan);
    EXPECT_EQ(Step(), A::kLayer);
    d_.Edit();
    EXPECT_EQ(Step(), A::kBegan);
    EXPECT_EQ(saver_.layerIndex, 0);
    EXPECT_EQ(Run(), (std::vector<int>{A::kLayer, A::kLayer, A::kLayer, A::kDone}));
    const std::vector<std::string> names = ChunkNames();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "layer0img");
    EXPECT_EQ(std::count(names.begin(), names.end(), "layer0img"), 1);
}

// After a finished run, a new edit makes the saver due again. Popping that edit's undo brings the
// edit id back to the saved one, and the saver is then no longer due.
TEST_F(AutoSave, UndoBackIsNotDueWhile128EditsAre) {
    d_.Edit();
    Due();
    gNow += 60000;
    ASSERT_EQ(Run().back(), A::kDone);
    const uint64_t saved = d_.doc.EditID();
    d_.Edit();
    gNow += 60000;
    Due();
    gNow += 60000;
    EXPECT_TRUE(Due());
    ASSERT_NE(d_.undo.PopUndo(d_.doc), nullptr);
    EXPECT_EQ(d_.doc.EditID(), saved);
    EXPECT_FALSE(Due());
    // 128 edits fill the ring once over; the edit id is not a ring index.
    d_.undo.PopRedo();
    // The redo brings back one edit and these add 127, so the id stands 128 past the saved one.
    for (int i = 0; i < 127; ++i) d_.Edit();
    gNow += 60000;
    EXPECT_TRUE(Due());
}

// Pointing the kvi and kvibin into a directory that does not exist makes the first step fail.
// After that, later edits and waits never make the saver due, even though the fixture's own paths
// are fine.
TEST_F(AutoSave, AFailureIsFinal) {
    Folder missing;
    const std::wstring nowhere = missing.At("no/such/auto_save.kvibin");
    d_.Edit();
    Due();
    gNow += 60000;
    EXPECT_EQ(saver_.Process(&d_.doc, &d_.undo, missing.At("no/such/auto_save.kvi"), nowhere, false), A::kFailed);
    EXPECT_TRUE(saver_.failed);
    gNow += 600000;
    d_.Edit();
    EXPECT_FALSE(Due());
    EXPECT_EQ(Step(), A::kNothing);
}

TEST_F(AutoSave, ARunDeletesTheOldXmlWhenItBegins) {
    d_.Edit();
    Due();
    gNow += 60000;
    ASSERT_EQ(Run().back(), A::kDone);
    ASSERT_TRUE(IsFileExists(f_.Kvi()));
    d_.Edit();
    gNow += 60000;
    Due();
    gNow += 60000;
    EXPECT_EQ(Step(), A::kBegan);
    // The earlier run's kvi is gone as soon as the new run's first step returns.
    EXPECT_FALSE(IsFileExists(f_.Kvi()));
}

// A path with non-ASCII characters and a space reads back unchanged. A wrong root, a cut-off file,
// an empty file or a missing file read as "Untitled". A Kovrin root with no path attribute reads
// as an empty string.
TEST(AutoSavePath, ThePathFileReadsBackOrSaysUntitled) {
    Folder f;
    A saver;
    saver.ProcessDone(f.PathFile(), L"/home/ユーザー/page 1.kvp");
    EXPECT_EQ(A::Fullpath(f.PathFile()), L"/home/ユーザー/page 1.kvp");
    const struct {
        const char* what;
        std::string bytes;
        std::wstring path;
    } rows[] = {
        {"no root element", "<?xml version=\"1.0\"?><Other path=\"/x\"/>", L"Untitled"},
        {"damaged", "<Kovrin path=\"/x\"", L"Untitled"},
        {"empty", "", L"Untitled"},
        {"no path attribute", "<Kovrin/>", L""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row overwrites the path file with its bytes before it is read.
        ASSERT_TRUE(NWriteFileReplacing(f.PathFile(), row.bytes.data(), row.bytes.size()));
        EXPECT_EQ(A::Fullpath(f.PathFile()), row.path);
    }
    EXPECT_EQ(A::Fullpath(f.At("none.xml")), L"Untitled");
}

TEST(AutoSaveRecovery, ACompletedRunOpensAsTheDocument) {
    // This test has no fixture, so it sets the clock itself.
    gNow = 5000000;
    kvtest::CKviFixture fixture;
    CMangaEngine& doc = fixture.Doc();
    kvtest::CKviFixture::BuildDerived(doc);
    CMangaUndo undo(&doc);
    Folder f;
    A saver(Tick);
    undo.PushUndoLayerProp(0, doc.LayerAt(0)->prop, "Prop");
    doc.Edit();
    saver.NeedProcess(&doc, &undo);
    gNow += 60000;
    int code = -1;
    while (code != A::kDone && code != A::kFailed) code = saver.Process(&doc, &undo, f.Kvi(), f.Kvibin(), false);
    ASSERT_EQ(code, A::kDone);
    saver.ProcessDone(f.PathFile(), L"/work/page.kvp");
    // Merge joins the kvi and the kvibin into one kvp, which must pass the strict check and open
    // with no missing layers.
    saver.Merge(f.Kvi(), f.Kvibin(), f.Kvp());
    EXPECT_TRUE(IsValidKVPFileStrict(f.Kvp()));
    EXPECT_EQ(A::Fullpath(f.PathFile()), L"/work/page.kvp");
    CMangaSystem system;
    CMangaEngine opened(nullptr, &system);
    CKVIOpenInfo info;
    ASSERT_TRUE(OpenKVP(&opened, f.Kvp(), nullptr, &info, nullptr));
    EXPECT_TRUE(info.missingLayers.empty());
    // The file has a creation time; the document still has none.
    EXPECT_EQ(doc.createTime, 0);
    EXPECT_NE(opened.createTime, 0);
    EXPECT_EQ(opened.revision, doc.revision);
    // The creation time is copied over so the comparison does not fail on the one difference the
    // test has already checked.
    doc.createTime = opened.createTime;
    kvtest::CKviFixture::ApplyFileLosses(doc);
    EXPECT_TRUE(kvtest::SameDocument(doc, opened, kvtest::FileRoundTrip()));
}

}  // namespace
}  // namespace neet
