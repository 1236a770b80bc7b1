// Autosave pacing, its folders and backups, and the recovery offer at start.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/common/panel_calls.h"
#include "app/docwindow/doc_window.h"
#include "app/project/new_form.h"
#include "app/shell/form_last.h"
#include "app/shell/main_form.h"
#include "engine/base/message.h"
#include "engine/base/system.h"
#include "engine/base/text.h"
#include "engine/document/engine.h"
#include "engine/formats/native/autosave.h"
#include "engine/formats/native/kvi_save.h"
#include "engine/formats/native/kvp_file.h"
#include "engine/input/canvas.h"
#include "engine/input/manager.h"
#include "platform/vcl/testing.h"
#include "platform/win/keyboard.h"
#include "platform/win/message_box.h"
#include "platform/win/testing.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Fake time in milliseconds, read through FakeNow; SetUp starts it at 1000000 and the tests add to
// it.
std::uint64_t gNow = 0;
std::uint64_t FakeNow() { return gNow; }

class AutoSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = kvtest::MakeTempDir();
        // Points the configuration at a fresh temporary folder, so the settings, autosave and
        // autosave_backup folders live under home_.
        setenv("XDG_CONFIG_HOME", home_.c_str(), 1);
        neet::SetSLocale(1);
        gNow = 1000000;
        // Routes the engine's tick reads to the fake clock; TearDown removes the hook before the
        // windows are destroyed.
        neet::detail::gTickSource = FakeNow;
    }
    void TearDown() override {
        neet::detail::gTickSource = nullptr;
        vcl::Application().DestroyComponents();
        MainForm = nullptr;
        FormNew = nullptr;
        FormLast = nullptr;
        // Restores the shared configuration folder for later tests.
        setenv("XDG_CONFIG_HOME", kvtest::ConfigHome().c_str(), 1);
        PanelCalls() = TPanelCalls();
        neet::SetSLocale(0);
    }
    void Start() {
        vcl::TApplication& app = vcl::Application();
        app.CreateForm(MainForm, [&app] { return new TMainForm(&app); });
        app.CreateForm(FormLast);
    }
    TMDIChild* EditedCanvas() {
        EXPECT_TRUE(MainForm->CreateDocument(64, 48, 300, 2, false, 0xFFFFFFFFu, -1));
        TMDIChild* child = MainForm->ActiveChild();
        // The fill marks the document as changed, which is what autosave waits for.
        MainForm->ActionEditFill->Execute();
        return child;
    }
    fs::path Settings() const { return fs::path(home_) / "kovrin++"; }
    // Each window's copy goes into a folder named after its AutoSaveID.
    fs::path Folder(TMDIChild* child) const { return Settings() / "autosave" / child->AutoSaveID(); }
    // Ticks until the run of the window is complete; how many it took.
    int RunToEnd(TMDIChild* child) {
        // A run may span many ticks; it counts as finished once auto_save.kvp exists. The function
        // returns -1 if that has not happened after 99 ticks.
        for (int ticks = 1; ticks < 100; ++ticks) {
            MainForm->AutoSave();
            if (fs::exists(Folder(child) / "auto_save.kvp")) return ticks;
        }
        return -1;
    }
    // A document folder as a crash after a complete run leaves it.
    fs::path CrashedFolder(const std::string& id, const std::wstring& documentPath, int width) {
        const fs::path folder = Settings() / "autosave" / id;
        fs::create_directories(folder);
        // The document's width varies between tests so a test can tell which copy was recovered.
        std::unique_ptr<neet::CMangaEngine> doc(neet::AM()->CreateCore(width, 48, neet::LayerType32Bpp, 300));
        EXPECT_TRUE(neet::SaveKVP(doc.get(), neet::utf8_to_unicode((folder / "auto_save.kvp").string()), nullptr));
        neet::CMangaAutoSave saver;
        // ProcessDone records documentPath in auto_save_path.xml. Together with auto_save.kvp,
        // this is the pair a finished run leaves.
        saver.ProcessDone(neet::utf8_to_unicode((folder / "auto_save_path.xml").string()), documentPath);
        return folder;
    }
    std::string home_;
};

TEST_F(AutoSaveTest, ASliceWritesLayersForAboutATenthOfASecond) {
    // Twelve layers of 40 ms each, then the XML.
    int layer = 0;
    // Each step costs 40 ms of fake time; the first 12 steps write a layer and the next reports
    // kDone.
    auto step = [&] {
        gNow += 40;
        return layer < 12 ? (++layer, neet::CMangaAutoSave::kLayer) : neet::CMangaAutoSave::kDone;
    };
    std::vector<int> steps;
    for (int tick = 0; tick < 5; ++tick) {
        // Worked slices: three 40 ms layers make 120 ms, just past a tenth of a second, so each
        // slice takes 3 steps. The 12 layers take four ticks, and the fifth tick takes only the
        // kDone step. The log names each layer index with its time.
        const TAutoSaveSlice slice = AutoSaveSlice(step, [&] { return layer; });
        steps.push_back(slice.steps);
        if (tick == 0) EXPECT_EQ(slice.log, L"0 : 40 [ms], 1 : 40 [ms], 2 : 40 [ms], ");
    }
    EXPECT_EQ(steps, (std::vector<int>{3, 3, 3, 3, 1}));

    struct Row {
        int code, steps;
    };
    // Any code other than kLayer ends a slice at once and is passed through. kDone counts as one
    // step; the other codes count as none.
    const Row rows[] = {{neet::CMangaAutoSave::kBegan, 0},
                        {neet::CMangaAutoSave::kNothing, 0},
                        {neet::CMangaAutoSave::kFailed, 0},
                        {neet::CMangaAutoSave::kDone, 1}};
    for (const Row& r : rows) {
        const TAutoSaveSlice slice = AutoSaveSlice([&] { return r.code; }, [] { return 0; });
        EXPECT_EQ(slice.code, r.code);
        EXPECT_EQ(slice.steps, r.steps);
    }
}

TEST_F(AutoSaveTest, AnEditedDocumentIsCopiedAMinuteAfterTheChangeAndNeverRightAfterAClick) {
    Start();
    TMDIChild* child = EditedCanvas();
    MainForm->AutoSave();  // sees the change: the minute begins
    // One millisecond short of a minute after the change was seen, nothing has been written yet.
    gNow += 59999;
    MainForm->AutoSave();
    EXPECT_FALSE(fs::exists(Folder(child)));

    // A click on the canvas a moment earlier postpones it by 5 s.
    gNow += 1;
    vcl::testing::MouseDown(child, vcl::mbLeft, 10, 10);
    vcl::testing::MouseUp(child, vcl::mbLeft, 10, 10);
    // The click came at the minute mark, so 4999 ms later the 5 s delay still holds.
    gNow += 4999;
    MainForm->AutoSave();
    EXPECT_FALSE(fs::exists(Folder(child)));
    gNow += 1;

    // Held keys and a held button postpone every step.
    for (std::uint16_t key : {win::VK_SHIFT, win::VK_SPACE}) {
        ASSERT_TRUE(win::testing::KeyDown(key));
        MainForm->AutoSave();
        win::testing::KeyUp(key);
        EXPECT_FALSE(fs::exists(Folder(child))) << key;
    }
    vcl::testing::MouseDown(child, vcl::mbLeft, 10, 10);
    MainForm->AutoSave();
    EXPECT_FALSE(fs::exists(Folder(child)));
    vcl::testing::MouseUp(child, vcl::mbLeft, 10, 10);
    // With everything released, 5 s more clears the click's delay.
    gNow += 5000;

    // More than one tick shows the copy is spread over several slices rather than written at once.
    EXPECT_GT(RunToEnd(child), 1);
    const fs::path folder = Folder(child);
    EXPECT_TRUE(fs::exists(folder / "auto_save_path.xml"));
    // An unsaved document is recorded under the name Untitled.
    EXPECT_EQ(neet::CMangaAutoSave::Fullpath(neet::utf8_to_unicode((folder / "auto_save_path.xml").string())),
              L"Untitled");
    EXPECT_TRUE(fs::exists(Settings() / "autosave_backup" / (child->AutoSaveID() + ".kvp")));
    EXPECT_EQ(MainForm->StatusBar->Panels(0)->Text(), L"Auto Save Done");

    // Closing the last window without saving removes the folder.
    vcl::testing::ExpectBox(L"Save before closing?", win::IDNO);
    child->Close();
    vcl::Application().ProcessMessages();
    EXPECT_FALSE(fs::exists(folder));
    // The backup stays.
    EXPECT_EQ(std::distance(fs::directory_iterator(Settings() / "autosave_backup"), fs::directory_iterator()), 1);
}

TEST_F(AutoSaveTest, TheBackupsKeepTheFiveNewestCopiesAndNeverTheOneJustMade) {
    Start();
    const fs::path backups = Settings() / "autosave_backup";
    const auto now = fs::file_time_type::clock::now();
    // Named by ids, but the largest id is the oldest copy; one name is no id.
    const char* names[] = {"500.kvp", "400.kvp", "300.kvp", "notes.kvp", "200.kvp"};
    for (int i = 0; i < 5; ++i) {
        std::ofstream(backups / names[i]) << "old";
        // Each file's age is 10 - i hours, so 500.kvp (10 h) is the oldest. notes.kvp is 7 h old
        // and 200.kvp, at 6 h, is the newest.
        fs::last_write_time(backups / names[i], now - std::chrono::hours(10 - i));
    }
    fs::create_directories(Settings() / "autosave" / "100");
    std::ofstream(Settings() / "autosave" / "100" / "auto_save.kvp") << "copy";
    // This backup makes six files. Only the oldest, 500.kvp, is removed; notes.kvp stays because
    // it is not yet the oldest.
    MainForm->AutoSaveBackup("100");
    EXPECT_FALSE(fs::exists(backups / "500.kvp"));
    EXPECT_TRUE(fs::exists(backups / "100.kvp"));
    EXPECT_TRUE(fs::exists(backups / "notes.kvp"));
    EXPECT_EQ(std::distance(fs::directory_iterator(backups), fs::directory_iterator()), 5);
    // Again: the oldest of the others, a name that is no number too.
    fs::create_directories(Settings() / "autosave" / "50");
    std::ofstream(Settings() / "autosave" / "50" / "auto_save.kvp") << "copy";
    // Now 400.kvp, at 9 h, is the oldest of the files besides the new copy, so it is the one
    // removed.
    MainForm->AutoSaveBackup("50");
    EXPECT_FALSE(fs::exists(backups / "400.kvp"));
    EXPECT_TRUE(fs::exists(backups / "50.kvp"));
}

TEST_F(AutoSaveTest, FoldersLeftByACrashAreOfferedAtTheFirstActivation) {
    const fs::path autosave = Settings() / "autosave";
    const fs::path recovered = CrashedFolder("1700000001", L"/w/page.kvp", 64);
    const fs::path declined = CrashedFolder("1700000002", L"Untitled", 64);
    // The folder holds only a partial .kvibin and no finished pair, so it is removed rather than
    // offered.
    fs::create_directories(autosave / "1700000003");  // a crash in the first run
    std::ofstream(autosave / "1700000003" / "auto_save.kvibin") << "partial";
    // Its name is not numeric, so recovery leaves it alone.
    fs::create_directories(autosave / "notes");  // not ours
    fs::create_directories(Settings() / "autosave_backup");
    std::ofstream(Settings() / "autosave_backup" / "1700000002.kvp") << "backup";

    Start();
    // Answers are queued in the order the offers are expected: yes for /w/page.kvp, no for the
    // untitled copy.
    vcl::testing::ExpectBox(L"Recover Auto Saved Image?\n\n/w/page.kvp", win::IDYES);
    vcl::testing::ExpectBox(L"Recover Auto Saved Image?\n\nUntitled", win::IDNO);
    // The offer comes on the first activation, not at creation.
    MainForm->FormActivate(nullptr);

    ASSERT_EQ(MainForm->MDIChildCount(), 1);
    TMDIChild* child = MainForm->ActiveChild();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->DocCanvas()->Core()->path, L"/w/page.kvp");
    EXPECT_EQ(child->AutoSaveID(), "1700000001");
    // A recovered document counts as changed, so closing it asks to save.
    EXPECT_TRUE(child->ChangedOutsideUndo);
    EXPECT_TRUE(child->Modified());
    // Not a file the user opened.
    EXPECT_EQ(MainForm->MRUFiles.count, 0);
    EXPECT_TRUE(fs::exists(recovered));
    // A declined folder is deleted, but its backup in autosave_backup is kept.
    EXPECT_FALSE(fs::exists(declined));
    EXPECT_TRUE(fs::exists(Settings() / "autosave_backup" / "1700000002.kvp"));
    EXPECT_FALSE(fs::exists(autosave / "1700000003"));
    EXPECT_TRUE(fs::exists(autosave / "notes"));

    // Closing asks; then the folder goes.
    vcl::testing::ExpectBox(L"Save before closing?", win::IDNO);
    child->Close();
    vcl::Application().ProcessMessages();
    EXPECT_FALSE(fs::exists(recovered));
}

TEST_F(AutoSaveTest, AFailedJoinRecoversTheNewerPair) {
    const fs::path folder = CrashedFolder("1700000005", L"/w/late.kvp", 64);
    {
        // A later run finished its pair, but its join failed.
        std::unique_ptr<neet::CMangaEngine> doc(neet::AM()->CreateCore(80, 48, neet::LayerType32Bpp, 300));
        // The .kvi is 80 wide against the .kvp's 64. The .kvp is then aged an hour, so the .kvi is
        // the newer file and a width of 80 shows it was the one recovered.
        ASSERT_TRUE(neet::SaveKVI(doc.get(), neet::utf8_to_unicode((folder / "auto_save.kvi").string()), nullptr));
        fs::last_write_time(folder / "auto_save.kvp", fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
    Start();
    vcl::testing::ExpectBox(L"/w/late.kvp", win::IDYES);
    MainForm->FormActivate(nullptr);
    ASSERT_NE(MainForm->ActiveChild(), nullptr);
    EXPECT_EQ(MainForm->ActiveChild()->DocCanvas()->Core()->width, 80);
    EXPECT_EQ(MainForm->ActiveChild()->DocCanvas()->Core()->path, L"/w/late.kvp");
}

}  // namespace
