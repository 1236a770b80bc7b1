/*
 * Tests the main form's file actions: making a document from a clipboard picture, exporting every
 * layer as a numbered PNG frame into a folder picked through a hooked folder dialog, and the
 * preferences dialog. Each test queues the answers for any expected message box or modal form
 * first, then runs a MainForm action and checks the new document, the files on disk or the saved
 * settings. The fixture creates FormEnv before each test and clears the folder hook and FormEnv
 * afterwards, so no hook or form carries over. Table-driven tests free each window they open, so
 * the next row's checks see only its own document.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/docwindow/doc_window.h"
#include "app/panels/env_form.h"
#include "engine/base/text.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/formats/image/png_file.h"
#include "engine/image/clipboard.h"
#include "engine/image/image.h"
#include "engine/input/manager.h"
#include "platform/win/common_dialogs.h"
#include "platform/win/message_box.h"
#include "tests/app/shell/document_fixture.h"
#include "tests/support/clipboard_support.h"

namespace {

namespace fs = std::filesystem;

class FileExtrasTest : public kvtest::ShellDocumentTest {
protected:
    void SetUp() override {
        ShellDocumentTest::SetUp();
        // Each test gets a freshly created preferences form, which TearDown nulls again.
        vcl::Application().CreateForm(FormEnv);
    }
    void TearDown() override {
        // Without this reset, a later test's folder dialog would still answer with this test's
        // folder.
        win::SetFolderDialogHook(nullptr);
        FormEnv = nullptr;
        ShellDocumentTest::TearDown();
    }
    // Relies on a newly opened document becoming the active MDI child; gives null when no child is
    // open.
    TMDIChild* Newest() {
        return MainForm->MDIChildCount() > 0 ? dynamic_cast<TMDIChild*>(MainForm->ActiveMDIChild()) : nullptr;
    }
    // create_directories also succeeds when the folder already exists, so calling this twice with
    // one name is harmless.
    std::string Folder(const std::string& name) {
        const fs::path dir = fs::path(home_) / name;
        fs::create_directories(dir);
        return dir.string();
    }
    void ChooseFolder(const std::string& folder) {
        // The hook ignores the request and always returns the UTF-16 form of the folder, so the
        // export runs without user input.
        win::SetFolderDialogHook([folder](const win::FolderDialogRequest&) { return neet::utf8_to_unicode(folder); });
    }
};

// A 2 × 1 bitmap of the depth, bottom-up, pixels half transparent in 32 bits.
std::vector<uint8_t> TwoPixels(int bits) {
    // A 24-bit row of 2 pixels is 6 bytes, padded with two zeros to the 4-byte row size; in the
    // 32-bit row, the fourth byte of each pixel is the 0x80 alpha.
    if (bits == 24) return kvtest::Dib(2, 1, 24, win::BI_RGB, {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0, 0});
    return kvtest::Dib(2, 1, 32, win::BI_RGB, {0x10, 0x20, 0x30, 0x80, 0x40, 0x50, 0x60, 0x80});
}

TEST_F(FileExtrasTest, ADocumentFromTheClipboardAsksAboutOpacityOnlyForForeign32BitPictures) {
    struct Row {
        const char* name;
        int source;  // 24 or 32 foreign bitmaps, 1 our own copy
        int answer;  // the opacity question's answer, 0 for none
        std::uint8_t alpha;
    };
    // 24-bit pictures carry no alpha and open opaque without a question; a foreign 32-bit picture
    // asks, where No forces 255 and Yes keeps 0x80; a copy placed through neet::SetClipboard keeps
    // its 0x80 alpha without asking.
    const Row rows[] = {
        {"24-bit", 24, 0, 255},
        {"foreign 32-bit, No", 32, win::IDNO, 255},
        {"foreign 32-bit, Yes", 32, win::IDYES, 0x80},
        {"our own copy", 1, 0, 0x80},
    };
    for (const Row& row : rows) {
        if (row.source == 1) {
            neet::Tile32 own;
            own.Resize(2, 1);
            // Fills both pixels of row 0 with a value whose alpha is the 0x80 the row expects.
            own.DrawXLine(0, 1, 0, neet::TBpp32(0x80302010u), 255);
            ASSERT_TRUE(neet::SetClipboard(&own));
        } else {
            const auto bytes = TwoPixels(row.source);
            kvtest::PutRaw(win::CF_DIB, bytes.data(), bytes.size());
        }
        // The box appears modally inside the action, so its answer must be queued beforehand; rows
        // with answer 0 expect no box at all.
        if (row.answer != 0) vcl::testing::ExpectBox(L"Keep the opacity?", row.answer);
        MainForm->ActionFileClipboardExecute(MainForm);
        TMDIChild* child = Newest();
        ASSERT_NE(child, nullptr) << row.name;
        neet::CMangaEngine* doc = Doc(child);
        // A clipboard document takes its DPI from the copyDpi setting, not from the bitmap.
        EXPECT_EQ(doc->Dpi(), MainForm->SystemSettings.copyDpi) << row.name;
        EXPECT_EQ(doc->ActiveLayer()->Prop()->name, L"From Clipboard") << row.name;
        EXPECT_EQ(doc->ActiveLayer()->image32.PixelGet(0, 0).a, row.alpha) << row.name;
        // Freeing the window lets Newest find the next row's document and not this one.
        child->Free();
    }
}

// An empty clipboard shows the unsupported-mode box and opens no window.
TEST_F(FileExtrasTest, NoPictureOnTheClipboardIsAnUnsupportedMode) {
    neet::SetClipboardEmpty();
    vcl::testing::ExpectBox(L"Unsupported color mode", win::IDOK);
    MainForm->ActionFileClipboardExecute(MainForm);
    EXPECT_EQ(MainForm->MDIChildCount(), 0);
}

// Frame names are the layer index padded to at least three digits: with 1001 layers, layer 1000 is
// "1000.png", and neither "1001.png" nor "0000.png" appears. A clash is found before anything is
// written, so with 005.png present not even 000–004 are created.
TEST_F(FileExtrasTest, FramesAreNumberedFromZeroAndAllNamesAreCheckedFirst) {
    struct Row {
        const char* name;
        int layers;
        const char* existing;  // a file already in the folder, or null
        std::vector<std::string> written, absent;
    };
    const Row rows[] = {
        {"one layer", 1, nullptr, {"000.png"}, {"001.png"}},
        {"1001 layers", 1001, nullptr, {"000.png", "099.png", "100.png", "1000.png"}, {"1001.png", "0000.png"}},
        {"005.png exists", 8, "005.png", {}, {"000.png", "004.png", "006.png"}},
    };
    // Each row gets its own folder, so files left by an earlier row cannot cause a clash.
    int n = 0;
    for (const Row& row : rows) {
        TMDIChild* child = Open(16, 16, neet::LayerType32Bpp);
        ASSERT_NE(child, nullptr);
        // Counting from 1 assumes the opened document already has one layer, as the "one layer"
        // row shows.
        for (int i = 1; i < row.layers; ++i) {
            int index = 0;
            ASSERT_NE(Doc(child)->AddLayer32(&index, false, false), nullptr) << i;
        }
        const std::string folder = Folder("frames" + std::to_string(n++));
        if (row.existing != nullptr) {
            std::ofstream(fs::path(folder) / row.existing) << "x";
            // The box joins the folder and the clashing name with "/".
            vcl::testing::ExpectBox(L"File is already exists\n\n" + neet::utf8_to_unicode(folder) + L"/" +
                                        neet::utf8_to_unicode(row.existing),
                                    win::IDOK);
        }
        ChooseFolder(folder);
        MainForm->ActionFileSerialExecute(MainForm);
        for (const std::string& f : row.written) EXPECT_TRUE(fs::exists(fs::path(folder) / f)) << row.name << f;
        for (const std::string& f : row.absent) EXPECT_FALSE(fs::exists(fs::path(folder) / f)) << row.name << f;
        child->Free();
    }
}

TEST_F(FileExtrasTest, AFrameThatCannotBeWrittenStopsTheExportWithItsPath) {
    TMDIChild* child = Open(16, 16, neet::LayerType32Bpp);
    ASSERT_NE(child, nullptr);
    // The folder is never created, so writing the first frame fails and the box names its full
    // path.
    const std::string missing = (fs::path(home_) / "no" / "such").string();
    ChooseFolder(missing);
    vcl::testing::ExpectBox(neet::utf8_to_unicode(missing) + L"/000.png", win::IDOK);
    MainForm->ActionFileSerialExecute(MainForm);
}

TEST_F(FileExtrasTest, FramesAreOpaqueOverAnOpaqueBackground) {
    // With checkerBG on, the background is transparent and the blank pixel's alpha is 0; with it
    // off, frames are composited over the white bgColor and come out at 255.
    for (bool transparent : {true, false}) {
        TMDIChild* child = Open(16, 16, neet::LayerType32Bpp);
        ASSERT_NE(child, nullptr);
        Doc(child)->checkerBG = transparent;
        Doc(child)->bgColor = neet::TBpp32(0xFFFFFFFFu);
        const std::string folder = Folder(transparent ? "clear" : "opaque");
        ChooseFolder(folder);
        MainForm->ActionFileSerialExecute(MainForm);
        CPngDecoder decoder;
        ASSERT_TRUE(decoder.OpenFile(neet::utf8_to_unicode((fs::path(folder) / "000.png").string())));
        neet::CImage32 image;
        ASSERT_TRUE(DecodePng32(&decoder, &image, nullptr));
        EXPECT_EQ(image.Width(), 16);
        EXPECT_EQ(image.PixelGet(7, 7).a, transparent ? 0 : 255);
        child->Free();
    }
}

// OK clamps the width into 1…2048 (4096 saves 2048, 0 saves 1), and text that is no number leaves
// 300; Cancel keeps every setting, including the rotation option.
TEST_F(FileExtrasTest, PreferencesClampTheThumbnailWidthAndKeepEverythingOnCancel) {
    struct Row {
        const char* name;
        const wchar_t* width;
        bool ok;
        int thumbWidth;
        bool textSave;
    };
    const Row rows[] = {
        {"too wide", L"4096", true, 2048, true},
        {"zero", L"0", true, 1, true},
        {"not a number", L"abc", true, 300, true},
        {"cancel", L"512", false, 300, false},
    };
    for (const Row& row : rows) {
        // Reset on every row, because earlier rows that end with OK change these values.
        MainForm->MainConfig.ThumbWidth = 300;
        MainForm->MainConfig.TextSave = false;
        MainForm->Lock.userName = L"before";
        // Two-finger rotation is the document manager's option, which the canvases read.
        neet::AM()->SetMultiTouchRotate(true);
        bool rotationShown = false;
        std::wstring shown;
        // The callback runs once the form is shown modally: it records the values loaded from the
        // settings, then edits them.
        vcl::testing::ExpectModal("TFormEnv", [&](vcl::TForm& form) {
            auto& env = static_cast<TFormEnv&>(form);
            shown = env.ComboBoxLong->Text();
            rotationShown = env.CheckBoxMultiTouchRot->Checked();
            env.CheckBoxMultiTouchRot->SetChecked(false);
            env.ComboBoxLong->SetText(row.width);
            env.CheckBoxText->SetChecked(true);
            env.EditLockUser->SetText(L"typed");
            form.SetModalResult(row.ok ? vcl::mrOk : vcl::mrCancel);
        });
        MainForm->ActionFileEnvExecute(MainForm);
        EXPECT_EQ(shown, L"300") << row.name;
        EXPECT_EQ(MainForm->MainConfig.ThumbWidth, row.thumbWidth) << row.name;
        EXPECT_EQ(MainForm->MainConfig.TextSave, row.textSave) << row.name;
        EXPECT_EQ(MainForm->Lock.userName, row.ok ? L"typed" : L"before") << row.name;
        EXPECT_TRUE(rotationShown) << row.name;
        // OK saves the unchecked box as false; Cancel leaves the true set above, hence !row.ok.
        EXPECT_EQ(neet::AM()->GetMultiTouchRotate(), !row.ok) << row.name;
    }
}

TEST_F(FileExtrasTest, PreferencesLockTheFileLockWithADocumentAndMapTheViewRotation) {
    struct Row {
        bool window;
        int storedDeg;
        const wchar_t* shownDeg;
        int savedDeg;
    };
    // With no window open, a stored 60° is shown and saved as 90, while 15° and 45° come back
    // unchanged; an open window disables all three lock controls.
    for (const Row& row : {Row{false, 60, L"90", 90}, Row{true, 15, L"15", 15}, Row{false, 45, L"45", 45}}) {
        TMDIChild* child = row.window ? Open(32, 32, neet::LayerType32Bpp) : nullptr;
        MainForm->SystemSettings.viewRotDeg = row.storedDeg;
        MainForm->Lock.enabled = true;
        // Starts at the opposite of the expected value, so if the callback never runs the check
        // fails.
        bool lockEnabled = !row.window;
        std::wstring deg;
        vcl::testing::ExpectModal("TFormEnv", [&](vcl::TForm& form) {
            auto& env = static_cast<TFormEnv&>(form);
            lockEnabled = env.CheckBoxLock->Enabled() && env.EditLockUser->Enabled() && env.LabelLockUser->Enabled();
            deg = env.ComboBoxRotDeg->Text();
            form.SetModalResult(vcl::mrOk);
        });
        MainForm->ActionFileEnvExecute(MainForm);
        EXPECT_EQ(lockEnabled, !row.window);
        EXPECT_EQ(deg, row.shownDeg);
        EXPECT_EQ(MainForm->SystemSettings.viewRotDeg, row.savedDeg);
        // The disabled lock controls still write the lock setting back on OK without changing it.
        EXPECT_TRUE(MainForm->Lock.enabled) << "copied back unchanged";
        if (child != nullptr) child->Free();
    }
}

// The frame margins' edits are bound to their up-downs: OK keeps a typed
// margin, and the arrows step from it (within 0 … 100).
TEST_F(FileExtrasTest, PreferencesKeepTypedFrameMarginsAndStepFromThem) {
    struct Row {
        const wchar_t* typed;
        int steps;  // arrow clicks, + up, - down
        int saved;
    };
    // 17 up twice saves 19 and down once 16; 0 down stays 0; 250 saves 100; after "abc", one step
    // up saves 3, counting from the loaded 2.
    const Row rows[] = {{L"17", 0, 17}, {L"17", 2, 19},   {L"17", -1, 16},
                        {L"0", -1, 0},  {L"250", 0, 100}, {L"abc", 1, 3}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.typed, r.typed + std::wcslen(r.typed)) + " " + std::to_string(r.steps));
        MainForm->SystemSettings.frameMarginX = 2;
        MainForm->SystemSettings.frameMarginY = 6;
        std::wstring shown;
        vcl::testing::ExpectModal("TFormEnv", [&](vcl::TForm& form) {
            auto& env = static_cast<TFormEnv&>(form);
            shown = env.EditFrameMarginX->Text();
            env.EditFrameMarginX->SetText(r.typed);
            for (int i = 0; i < std::abs(r.steps); ++i) {
                // A click near the top of the up-down steps up, one near the bottom steps down.
                const int y = r.steps > 0 ? 2 : env.UpDownFrameMarginX->Height() - 2;
                vcl::testing::MouseDown(env.UpDownFrameMarginX, vcl::mbLeft, 5, y);
                vcl::testing::MouseUp(env.UpDownFrameMarginX, vcl::mbLeft, 5, y);
            }
            form.SetModalResult(vcl::mrOk);
        });
        MainForm->ActionFileEnvExecute(MainForm);
        EXPECT_EQ(shown, L"2");
        EXPECT_EQ(MainForm->SystemSettings.frameMarginX, r.saved);
        // Only the X margin's controls are touched, so Y must keep its 6.
        EXPECT_EQ(MainForm->SystemSettings.frameMarginY, 6);
    }
}

// Ticking full path and pressing OK must put the document's path into the open window's caption
// right away.
TEST_F(FileExtrasTest, ShowingTheFullPathChangesTheActiveCaptionAtOnce) {
    TMDIChild* child = Open(32, 32, neet::LayerType32Bpp);
    ASSERT_NE(child, nullptr);
    Doc(child)->path = L"/work/pages/page.kvp";
    MainForm->MainConfig.DisplayFullPath = false;
    vcl::testing::ExpectModal("TFormEnv", [](vcl::TForm& form) {
        static_cast<TFormEnv&>(form).CheckBoxFullPath->SetChecked(true);
        form.SetModalResult(vcl::mrOk);
    });
    MainForm->ActionFileEnvExecute(MainForm);
    // The wide caption is narrowed character by character only so that a failure message can show
    // it.
    EXPECT_NE(child->Caption().find(L"/work/pages/page.kvp"), std::wstring::npos)
        << std::string(child->Caption().begin(), child->Caption().end());
}

// The thumbnail folder name is checked only while both thumbnail boxes are on: "a/b" then disables
// OK and shows a status message. A backup name of "a:b" disables OK while backup is on, but leaves
// the status bar empty; with backup off it is ignored.
TEST(TFormEnvTest, FolderNamesThatAreNotFileNamesDisableOk) {
    vcl::TApplication& app = vcl::Application();
    app.CreateForm(FormEnv);
    struct Row {
        bool thumb, thumbFolder, backup;
        const wchar_t *thumbName, *backupName;
        bool ok;
        bool status;
    };
    const Row rows[] = {
        {true, true, false, L"_thumb_", L"", true, false},      {true, true, false, L"a/b", L"_backup_", false, true},
        {true, false, false, L"a/b", L"_backup_", true, false}, {false, false, true, L"x", L"a:b", false, false},
        {false, false, false, L"x", L"a:b", true, false},
    };
    for (const Row& row : rows) {
        FormEnv->CheckBoxThumb->SetChecked(row.thumb);
        FormEnv->CheckBoxThumbFolder->SetChecked(row.thumbFolder);
        FormEnv->CheckBoxBackup->SetChecked(row.backup);
        FormEnv->EditFolderThumb->SetText(row.thumbName);
        FormEnv->EditFolderBackup->SetText(row.backupName);
        // The setters above do not re-check the form, so UpdateControl is called to recompute OK,
        // the status bar and the thumbnail edit's state.
        FormEnv->UpdateControl();
        EXPECT_EQ(FormEnv->BitBtnOk->Enabled(), row.ok);
        EXPECT_EQ(!FormEnv->StatusBar->SimpleText().empty(), row.status);
        EXPECT_EQ(FormEnv->EditFolderThumb->Enabled(), row.thumb && row.thumbFolder);
    }
    // Resetting the labels restores the palette defaults, e.g. "--" in the first entry and "E" in
    // the sixth.
    FormEnv->ButtonLabelInitClick(nullptr);
    EXPECT_EQ(FormEnv->EditPalette[0]->Text(), L"--");
    EXPECT_EQ(FormEnv->EditPalette[5]->Text(), L"E");
    // The form is destroyed with the application's components, so the global is nulled to keep
    // later tests from reaching it.
    app.DestroyComponents();
    FormEnv = nullptr;
}

}  // namespace
