/*
 * Tests the program entry. CreateForms must build all 94 windows of the FormRows table, in table
 * order. A first call to wWinMain runs until the main window closes and keeps the named mutex
 * "kvi_app". A start made while that mutex exists hands its first argument to the running main
 * window with WM_COPYDATA and ends without making a window. HandOverTest plays the running
 * instance: it takes the mutex itself, shows a main window and wraps its WindowProc to record
 * copy-data and system-command messages. FreeForms runs at the end of each test, so the next test
 * sees null window globals.
 */
#include "app/shell/entry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/project/progress_form.h"
#include "app/shell/form_last.h"
#include "app/shell/form_registry.h"
#include "app/shell/main_form.h"
#include "app/shell/stand_ins.h"
#include "engine/base/system.h"
#include "platform/vcl/testing.h"
#include "platform/win/code_page.h"
#include "platform/win/instance.h"
#include "platform/win/message_box.h"
#include "tests/support/test_support.h"

namespace {

// Frees the windows the application created and forgets their globals.
void FreeForms() {
    // Destroying the components frees the windows but not the global pointers to them. Each row's
    // forget resets its global, so later tests and globals checks see nullptr.
    vcl::Application().DestroyComponents();
    for (const TFormRow& row : FormRows()) row.forget();
}

// While CreateForms runs, the creation watcher checks each new form against the table. Every
// global above the form's row must already be set, every global below it must still be null, and
// the form's own row must point at it.
TEST(Entry, CreatesEveryWindowOnceInTheOrderOfTheTable) {
    const std::span<const TFormRow> rows = FormRows();
    ASSERT_EQ(rows.size(), 94u);
    std::vector<std::string> created;
    std::wstring titleAtMain;
    // The watcher runs once per created form. Its index is the number of forms seen so far, so the
    // first call is the main window.
    vcl::testing::WatchFormCreation([&](vcl::TForm& form) {
        const size_t i = created.size();
        created.push_back(form.ClassName());
        // The application title is captured while the main window is created, to show it was
        // already set by then.
        if (i == 0) titleAtMain = vcl::Application().Title();
        ASSERT_LT(i, rows.size());
        // Its OnCreate can rely on every window above it and on none below.
        for (size_t j = 0; j < rows.size(); ++j) {
            if (j < i) EXPECT_NE(rows[j].global(), nullptr) << form.ClassName() << " sees " << rows[j].className;
            if (j > i) EXPECT_EQ(rows[j].global(), nullptr) << form.ClassName() << " sees " << rows[j].className;
        }
        EXPECT_EQ(rows[i].global(), &form);
    });
    // The dialog title is blanked first, so the later check shows that CreateForms sets it.
    neet::NDialog::SetTitle(L"");
    vcl::Application().SetTitle(kProgramTitle);
    CreateForms();
    // The watcher is removed so later window creation in this process is not checked against the
    // table.
    vcl::testing::WatchFormCreation(nullptr);

    ASSERT_EQ(created.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(created[i], rows[i].className) << i + 1;
    EXPECT_EQ(created.front(), "TMainForm");
    // The last two rows of the table are TFormLast and then TFormDevBrush.
    EXPECT_EQ(created[92], "TFormLast");
    EXPECT_EQ(created[93], "TFormDevBrush");
    EXPECT_EQ(titleAtMain, L"kovrin+");
    EXPECT_EQ(vcl::Application().MainForm(), MainForm);
    EXPECT_EQ(MainForm->Caption(), L"kovrin+ (64bit)");
    EXPECT_EQ(neet::NDialog::gDialogTitle, L"kovrin+");
    EXPECT_EQ(FormProgress->ClassName(), "TFormProgress");
    EXPECT_EQ(FormLast->Name(), "FormLast");
    // Every created window is owned by the application, one component per table row.
    EXPECT_EQ(vcl::Application().ComponentCount(), 94);

    // A stand-in is named and captioned for the window it stands for, and
    // answers Cancel when asked to show modally.
    struct Case {
        vcl::TForm* form;
        const char* cls;
        const char* name;
        const wchar_t* caption;
    };
    const Case cases[] = {
        {FormLayer, "TFormLayer", "FormLayer", L"layer panel"},
        {AboutBox3, "TAboutBox3", "AboutBox3", L"second about box"},
        {FormDevBrush, "TFormDevBrush", "FormDevBrush", L"brush stroke test window"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.form->ClassName(), c.cls);
        EXPECT_EQ(c.form->Name(), c.name);
        EXPECT_EQ(c.form->Caption(), c.caption);
        auto* label = static_cast<vcl::TLabel*>(c.form->FindComponent("LabelNotBuilt"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->Caption(), L"not built yet");
        EXPECT_EQ(c.form->ShowModal(), vcl::mrCancel);
        EXPECT_FALSE(c.form->Visible());
    }
    FreeForms();
    EXPECT_EQ(MainForm, nullptr);
    EXPECT_EQ(FormLayer, nullptr);
}

// The callback is queued to run once the message loop is going. It records whether the main window
// is visible and closes it, which ends wWinMain with 0.
TEST(Entry, AFirstStartRunsUntilTheMainWindowCloses) {
    bool shown = false;
    vcl::testing::Later([&] {
        shown = MainForm != nullptr && MainForm->Visible();
        MainForm->Close();
    });
    EXPECT_EQ(wWinMain(0, 0, nullptr, 0), 0);
    EXPECT_TRUE(shown);
    // This process goes on marking a running instance.
    const win::HANDLE again = win::CreateMutexW(nullptr, false, L"kvi_app");
    EXPECT_EQ(win::GetLastError(), win::ERROR_ALREADY_EXISTS);
    win::CloseHandle(again);
    // The windows are freed, but the first start's mutex handle is not closed here.
    FreeForms();
}

// A running first instance: its main window, whose messages are recorded, and
// the mutex held.
class HandOverTest : public ::testing::Test {
protected:
    // Holding the mutex before any start makes each wWinMain in these tests behave as a second
    // instance.
    void SetUp() override {
        mutex_ = win::CreateMutexW(nullptr, false, L"kvi_app");
        vcl::Application().CreateForm(MainForm);
        MainForm->Show();
        // The window's own procedure is kept and called after the recording, so the window still
        // handles every message normally.
        const vcl::TWndMethod own = MainForm->WindowProc;
        MainForm->WindowProc = [this, own](vcl::TMessage& m) {
            if (m.Msg == win::WM_COPYDATA) {
                const auto* data = reinterpret_cast<const win::COPYDATASTRUCT*>(m.LParam);
                tags.push_back(data->dwData);
                sizes.push_back(data->cbData);
                const auto* units = static_cast<const char16_t*>(data->lpData);
                // The payload is read as char16_t units, cbData / 2 of them, with no terminator.
                // For example, "a.b" arrives as 6 bytes and 3 units.
                handed.emplace_back(units, units + data->cbData / 2);
            }
            // Only WM_SYSCOMMAND messages are kept, with both parameters, so the restore test can
            // check the command and its lParam.
            if (m.Msg == win::WM_SYSCOMMAND) restores.emplace_back(m.WParam, m.LParam);
            own(m);
        };
    }
    void TearDown() override {
        FreeForms();
        win::CloseHandle(mutex_);
    }
    static int SecondStart(const std::vector<std::wstring>& args) {
        // SecondInstance runs wWinMain as a separate start with the given argument vector.
        return vcl::testing::SecondInstance(args, [] { return wWinMain(0, 0, nullptr, 0); });
    }

    win::HANDLE mutex_ = 0;
    std::vector<std::uintptr_t> tags;
    std::vector<std::uint32_t> sizes;
    std::vector<std::u16string> handed;
    std::vector<std::pair<win::WPARAM, win::LPARAM>> restores;
};

TEST_F(HandOverTest, TheFirstArgumentGoesToTheRunningWindowWhichComesForward) {
    struct Case {
        const char* name;
        std::vector<std::wstring> args;
        std::vector<std::u16string> handed;
    };
    // A character outside the Basic Multilingual Plane takes two UTF-16 units, so that case also
    // sends 3 units: a surrogate pair plus 'x'. An empty argument or no argument sends nothing.
    const Case cases[] = {
        {"a path of three units", {L"kovrin", L"a.b"}, {u"a.b"}},
        {"outside the Basic Multilingual Plane", {L"kovrin", L"\U0001D11Ex"}, {u"\U0001D11Ex"}},
        {"only the first argument", {L"kovrin", L"one.kvp", L"two.kvp"}, {u"one.kvp"}},
        {"an empty argument", {L"kovrin", L""}, {}},
        {"no argument", {L"kovrin"}, {}},
    };
    // This counter is not reset between cases, because the foreground request count keeps growing
    // across the loop. Every start, even one with nothing to hand over, adds one.
    int raised = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        handed.clear();
        sizes.clear();
        tags.clear();
        // The running window opens what it was handed: these files are not there.
        if (!c.handed.empty()) vcl::testing::ExpectBox(L"File does not exist", win::IDOK);
        EXPECT_EQ(SecondStart(c.args), 0);
        // The running window opens the handed path only when this timer fires. That is why the
        // "file does not exist" answer is queued before the start.
        MainForm->TimerHandOver->Fire();  // the open follows the answer
        EXPECT_EQ(handed, c.handed);
        for (size_t i = 0; i < handed.size(); ++i) {
            EXPECT_EQ(sizes[i], handed[i].size() * 2);  // bytes, surrogates counted, no terminator
            EXPECT_EQ(tags[i], kHandOverTag);
        }
        // Each second start asks exactly once for the running window to come forward.
        EXPECT_EQ(win::detail::ForegroundRequests(MainForm->Handle()), ++raised);
        EXPECT_TRUE(restores.empty());  // it was not minimised
    }
    // Only the main window made in SetUp exists, so no second start created a form.
    EXPECT_EQ(vcl::Application().ComponentCount(), 1);  // the second start made no window
}

// A minimised running window receives one WM_SYSCOMMAND with SC_RESTORE and an lParam of -1, and
// ends in the normal state.
TEST_F(HandOverTest, AMinimisedWindowIsRestored) {
    MainForm->SetWindowState(vcl::wsMinimized);
    ASSERT_EQ(MainForm->WindowState(), vcl::wsMinimized);
    EXPECT_EQ(SecondStart({L"kovrin"}), 0);
    ASSERT_EQ(restores.size(), 1u);
    EXPECT_EQ(restores[0].first, win::SC_RESTORE);
    EXPECT_EQ(restores[0].second, -1);
    EXPECT_EQ(MainForm->WindowState(), vcl::wsNormal);
}

// The second start runs in a temporary folder and names a file relative to it. What the running
// window receives is that folder's absolute path joined with the name. The current folder is put
// back afterwards, so the process's later tests are not affected.
TEST_F(HandOverTest, AFileNamedRelativeToTheStartFolderTravelsAbsolute) {
    const std::string start = kvtest::MakeTempDir();
    // The file exists but holds one byte. The open therefore fails with "failed to read the file"
    // rather than "file does not exist".
    std::ofstream(start + "/page 1.kvp") << "x";
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(start);
    // The running window opens it: not a document it can read.
    vcl::testing::ExpectBox(L"Failed to read the file", win::IDOK);
    const int rc = SecondStart({L"kovrin", L"page 1.kvp"});
    MainForm->TimerHandOver->Fire();  // the open follows the answer
    std::filesystem::current_path(before);
    EXPECT_EQ(rc, 0);
    const std::u16string absolute = win::WideToUtf16(std::wstring(start.begin(), start.end()) + L"/page 1.kvp");
    EXPECT_EQ(handed, std::vector<std::u16string>{absolute});
}

// With the mutex held but no main window, the argument has nowhere to go. The start returns 0 and
// creates no component.
TEST(HandOver, WithoutAMainWindowTheArgumentIsDroppedAndTheStartEnds) {
    const win::HANDLE mutex = win::CreateMutexW(nullptr, false, L"kvi_app");
    EXPECT_EQ(vcl::testing::SecondInstance({L"kovrin", L"/tmp/x.kvp"}, [] { return wWinMain(0, 0, nullptr, 0); }), 0);
    EXPECT_EQ(vcl::Application().ComponentCount(), 0);
    win::CloseHandle(mutex);
}

}  // namespace
