/*
 * Checks the main window's start-up, its settings folder and files, its menus and keys, its close
 * sequence and the messages and drops that open files, using a subclass whose project opening only
 * records paths. Each test points XDG_CONFIG_HOME at a fresh temporary folder, so every settings
 * file is made, read and written there. Start creates the main window through the application and,
 * when finishing, the form that completes start-up. Close runs the shutdown that writes
 * config.xml, label.xml and shortcut.xml, and Free destroys every component so the next Start
 * begins fresh. Fake document windows and recording panel hooks all append to one shared log, so a
 * test can compare the exact order of the shell's calls.
 */
#include "app/shell/main_form.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/common/panel_calls.h"
#include "app/shell/cursors.h"
#include "app/shell/entry.h"
#include "app/shell/form_last.h"
#include "engine/base/message.h"
#include "engine/base/text.h"
#include "platform/vcl/screen.h"
#include "platform/vcl/testing.h"
#include "platform/win/code_page.h"
#include "platform/win/cursor.h"
#include "platform/win/drop_files.h"
#include "platform/win/keyboard.h"
#include "platform/win/message_box.h"
#include "platform/win/messages.h"
#include "platform/win/shell.h"
#include "platform/win/system_metrics.h"
#include "platform/win/testing.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// A function-local static, so every fake window and recorder appends to the same list; SetUp
// empties it, and tests empty it again just before the call they measure.
std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

// A main window whose file opening, not built yet, only records the path.
class TRecordingMainForm : public TMainForm {
public:
    using TMainForm::TMainForm;
    // Records the path and reports success without loading anything, so the hand-over and drop
    // tests can count opens; both flag arguments are ignored.
    bool OpenProject(const std::wstring& path, bool, bool) override {
        opened.push_back(path);
        return true;
    }
    // The paths in the order they were asked for; tests clear it between cases.
    std::vector<std::wstring> opened;
};

// A document window as the shell sees it; what the shell asks is logged.
class TFakeDocument : public vcl::TForm, public IDocumentWindow {
public:
    // The MDI child style makes the form count among the main window's children, which is what
    // MDIChildCount and the close tests see.
    TFakeDocument(vcl::TComponent* owner, std::string name) : vcl::TForm(owner), name_(std::move(name)) {
        SetFormStyle(vcl::fsMDIChild);
    }
    vcl::TForm* Form() override { return this; }
    neet::QuokkaCanvas* DocCanvas() override { return nullptr; }
    bool Initialised() const override { return true; }
    bool Freed() const override { return false; }
    bool EditDisabled() override { return false; }
    // Each view hook logs "name.Method", so FormUpdate cases can compare exact sequences such as
    // "doc.UpdateView" followed by "doc.FormResize".
    void UpdateView() override { Log().push_back(name_ + ".UpdateView"); }
    void UpdateViewDirty() override { Log().push_back(name_ + ".UpdateViewDirty"); }
    void FormResize() override { Log().push_back(name_ + ".FormResize"); }
    void DoResize(bool) override { Log().push_back(name_ + ".DoResize"); }
    void UpdateScrollBars() override { Log().push_back(name_ + ".UpdateScrollBars"); }
    void DisplayLayerPreview(int, int, int) override { Log().push_back(name_ + ".DisplayLayerPreview"); }
    bool TransformMode() override { return transformMode; }
    bool TransformEnabled() override { return transformEnabled; }
    void CancelTransform() override { Log().push_back(name_ + ".CancelTransform"); }
    void ApplyTransform() override { Log().push_back(name_ + ".ApplyTransform"); }
    std::int32_t LayerMoveDone() override { return 0; }
    std::int32_t LayerMoveCancel() override { return 0; }
    void EndAnchorOperation() override {}

    // Set by the tests to steer EndTransform down each branch; both start off.
    bool transformMode = false;
    bool transformEnabled = false;

private:
    // Prefixes every log entry, which tells "lower" from "upper" in the close tests.
    std::string name_;
};

// A panel row that logs its name (a query answers false).
template <class Signature>
struct TRecorder;
// The partial specialisation splits a function type into its return type and arguments. Make
// returns a function that ignores its arguments, logs the row's name and returns a
// value-initialised R, which is false for a bool query and nothing for a void one.
template <class R, class... A>
struct TRecorder<R(A...)> {
    static std::function<R(A...)> Make(const char* name) {
        return [name](A...) {
            Log().push_back(name);
            return R();
        };
    }
};

// KV_PANEL_CALLS expands KV_RECORD_ROW once per row, so every hook in TPanelCalls is replaced by a
// recorder named after its field. FormNavi_DoResize is then replaced again so the log also shows
// whether its argument was true. TearDown restores a default TPanelCalls.
void RecordPanelCalls() {
    TPanelCalls& p = PanelCalls();
#define KV_RECORD_ROW(name, signature) p.name = TRecorder<signature>::Make(#name);
    KV_PANEL_CALLS(KV_RECORD_ROW)
#undef KV_RECORD_ROW
    p.FormNavi_DoResize = [](bool all) { Log().push_back(all ? "FormNavi_DoResize(true)" : "FormNavi_DoResize"); };
}

// Reads the whole file in binary, so the byte-for-byte comparisons of settings files hold; a file
// that cannot be opened yields an empty string.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class MainFormTest : public ::testing::Test {
protected:
    // The temporary folder becomes the config home, so the settings folder resolves inside it. The
    // locale is set to 1 so each test starts from a known interface language.
    void SetUp() override {
        home_ = kvtest::MakeTempDir();
        setenv("XDG_CONFIG_HOME", home_.c_str(), 1);
        Log().clear();
        neet::SetSLocale(1);
    }
    // Free runs first, while XDG_CONFIG_HOME still points at the temporary folder. Then the real
    // config home, the default panel hooks, user language 0 and locale 0 are restored, so no test
    // inherits another's state.
    void TearDown() override {
        Free();
        setenv("XDG_CONFIG_HOME", kvtest::ConfigHome().c_str(), 1);
        PanelCalls() = TPanelCalls();
        win::detail::SetUserLangID(0);
        neet::SetSLocale(0);
    }
    // A start: the main window, and with finish the window that completes
    // start-up.
    TRecordingMainForm* Start(bool finish = true) {
        // The factory makes the global MainForm a TRecordingMainForm, which is what makes the
        // static_cast below valid.
        vcl::TApplication& app = vcl::Application();
        app.CreateForm(MainForm, [&app] { return new TRecordingMainForm(&app); });
        // Without the finishing form, a test can inspect the window before start-up completes, as
        // the placement and Shift tests do.
        if (finish) app.CreateForm(FormLast);
        return static_cast<TRecordingMainForm*>(MainForm);
    }
    // Destroys every form the application owns, including fakes created with it as owner, and
    // nulls both globals so the next CreateForm builds new ones.
    void Free() {
        vcl::Application().DestroyComponents();
        MainForm = nullptr;
        FormLast = nullptr;
    }
    // A start and a polite close.
    void Run() {
        Start()->Close();
        Free();
    }
    // Every settings file lives in this subfolder of the temporary home.
    fs::path Settings() const { return fs::path(home_) / "kovrin++"; }
    // Wraps the given keys in Config and MainWindow elements, so a case only states its own keys.
    // The folder is created first because no start has made it yet. The temporary stream is
    // flushed and closed at the end of its statement, before Start reads the file.
    void WriteConfig(const std::string& mainWindowKeys) {
        fs::create_directories(Settings());
        std::ofstream(Settings() / "config.xml")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Config>\n<MainWindow>\n"
            << mainWindowKeys << "</MainWindow>\n</Config>\n";
    }

    std::string home_;
};

TEST_F(MainFormTest, AFirstStartMakesTheSettingsFolderAndAClosePutsTheSettingsInIt) {
    TRecordingMainForm* form = Start();
    EXPECT_EQ(form->Caption(), L"kovrin+ (64bit)");
    // The empty name checks the settings folder itself; the other four are its subfolders.
    for (const char* sub : {"", "template", "autosave", "autosave_backup", "icc_profile"})
        EXPECT_TRUE(fs::is_directory(Settings() / sub)) << sub;
    // SettingsFolder ends in a slash, and AutoSaveBackupFolder is built by appending to it.
    EXPECT_EQ(form->SettingsFolder(), neet::utf8_to_unicode(Settings().string()) + L"/");
    EXPECT_EQ(form->AutoSaveBackupFolder, form->SettingsFolder() + L"autosave_backup/");
    EXPECT_TRUE(form->StartupDone());
    EXPECT_TRUE(form->TimerWatch->Enabled() && form->TimerScroll->Enabled() && form->TimerAnt->Enabled());
    // No file and no "WindowState": the screen's free area, from the corner.
    EXPECT_EQ(form->Left(), 0);
    EXPECT_EQ(form->Top(), 0);
    EXPECT_EQ(form->Width(), win::GetSystemMetrics(win::SM_CXFULLSCREEN));
    EXPECT_EQ(form->Height(), win::GetSystemMetrics(win::SM_CYFULLSCREEN));
    // Nothing reaches the disk before the close.
    EXPECT_FALSE(fs::exists(Settings() / "config.xml"));
    // Close is what disables the watch timer and, as the next lines show, writes the files.
    form->Close();
    EXPECT_FALSE(form->TimerWatch->Enabled());
    Free();

    const std::string config = ReadFile(Settings() / "config.xml");
    for (const char* key : {"<Left ", "<WindowState ", "FileLockUser", "ChildLeft", "GridCmY", "UseMonitorProfile",
                            "LayerName14", "RecentFont10", "MultiTouchRotate"})
        EXPECT_NE(config.find(key), std::string::npos) << key;
    const std::string label = ReadFile(Settings() / "label.xml");
    // Each search starts at the previous key's position, so the six keys must appear in this
    // order.
    size_t at = 0;
    for (const char* key : {"<__ ", "<A ", "<B ", "<C ", "<D ", "<E "}) {
        const size_t found = label.find(key, at);
        ASSERT_NE(found, std::string::npos) << key;
        at = found;
    }

    // A second start finds everything and changes nothing.
    Run();
    // A second start and close must rewrite both files byte for byte.
    EXPECT_EQ(ReadFile(Settings() / "config.xml"), config);
    EXPECT_EQ(ReadFile(Settings() / "label.xml"), label);
}

TEST_F(MainFormTest, ShortcutsXmlIsLeftAloneUntilTheShortcutTableTakesIt) {
    fs::create_directories(Settings());
    // The file uses Key rows, unlike the Action rows the table writes, so any rewrite would change
    // its bytes.
    const std::string bytes = "<?xml version=\"1.0\"?><Shortcut><Key id=\"3\" value=\"8275\"/></Shortcut>\n";
    std::ofstream(Settings() / "shortcut.xml") << bytes;
    // Without the table's hooks the file is left alone.
    {
        vcl::TApplication& app = vcl::Application();
        app.CreateForm(MainForm, [&] {
            auto* form = new TRecordingMainForm(&app);
            // With both hooks null, nothing reads or writes shortcuts, and the file keeps its
            // bytes through a full close.
            form->ShortcutLoad = nullptr;
            form->ShortcutSave = nullptr;
            return form;
        });
        MainForm->Close();
        Free();
    }
    EXPECT_EQ(ReadFile(Settings() / "shortcut.xml"), bytes);

    // With the table's hooks set: read at start (the file exists), written at close.
    std::vector<std::string> calls;
    vcl::TApplication& app = vcl::Application();
    app.CreateForm(MainForm, [&] {
        auto* form = new TRecordingMainForm(&app);
        form->ShortcutLoad = [&](const std::wstring& path) { calls.push_back("load " + neet::unicode_to_utf8(path)); };
        form->ShortcutSave = [&](const std::wstring& path) { calls.push_back("save " + neet::unicode_to_utf8(path)); };
        return form;
    });
    MainForm->Close();
    const std::string path = (Settings() / "shortcut.xml").string();
    // Load runs at start because the file exists, and save runs at close; both get the same path.
    EXPECT_EQ(calls, (std::vector<std::string>{"load " + path, "save " + path}));
}

TEST_F(MainFormTest, TheKeysComeFromShortcutXmlAndGoBackAtClose) {
    // No file: the defaults are bound and written at the close.
    TRecordingMainForm* form = Start();
    // The default Undo binding; the file written at close lists it as key Z with ctrl.
    EXPECT_EQ(form->ActionEditUndo->ShortCut(), 0x405A);
    form->Close();
    Free();
    const std::string defaults = ReadFile(Settings() / "shortcut.xml");
    EXPECT_NE(defaults.find("<Action id=\"EditUndo\" key=\"Z\" ctrl=\"true\" shift=\"false\" alt=\"false\"/>"),
              std::string::npos);

    // Only Undo on F5: Ctrl+Z binds nothing, and the close keeps that one Action.
    const std::string one =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Shortcut>\n    <Action id=\"EditUndo\" "
        "key=\"F5\" ctrl=\"false\" shift=\"false\" alt=\"false\"/>\n</Shortcut>\n";
    // The file is replaced by one holding a single row, on F5.
    std::ofstream(Settings() / "shortcut.xml", std::ios::trunc) << one;
    form = Start();
    // Only the file's row is bound: FileNew, which has no row, gets 0, while the Tab action keeps
    // VK_TAB although the file has no row for it.
    EXPECT_EQ(form->ActionEditUndo->ShortCut(), 0x74);
    EXPECT_EQ(form->ActionFileNew->ShortCut(), 0);
    EXPECT_EQ(form->ActionWindowTab->ShortCut(), win::VK_TAB);
    form->Close();
    Free();
    // The close writes back only what was loaded, so the one-row file is unchanged.
    EXPECT_EQ(ReadFile(Settings() / "shortcut.xml"), one);

    // A folder in the file's place: the defaults at start, and at the close
    // the failure is reported with the path; the close goes on.
    fs::remove(Settings() / "shortcut.xml");
    // A directory at the file's path makes the load fall back to the defaults and makes the save
    // fail.
    fs::create_directory(Settings() / "shortcut.xml");
    form = Start();
    EXPECT_EQ(form->ActionFileNew->ShortCut(), 0x404E);
    // The box must be registered before Close; it is answered IDOK, and config.xml is still
    // written after it.
    vcl::testing::ExpectBox(
        L"Failed to save the file\n\n" + neet::utf8_to_unicode((Settings() / "shortcut.xml").string()), win::IDOK);
    form->Close();
    Free();
    EXPECT_TRUE(fs::is_directory(Settings() / "shortcut.xml"));
    EXPECT_TRUE(fs::exists(Settings() / "config.xml"));
}

TEST_F(MainFormTest, ShiftAtStartOpensTheSettingsFolder) {
    // Shift is held while the window is built and released right after. It yields exactly one
    // "open" of the settings folder.
    ASSERT_TRUE(win::testing::KeyDown(win::VK_SHIFT));
    TRecordingMainForm* form = Start(false);
    win::testing::KeyUp(win::VK_SHIFT);
    const auto calls = vcl::testing::ShellExecuted();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, L"open");
    EXPECT_EQ(calls[0].second, form->SettingsFolder());
    Free();
    // The count stays at one, so a start without Shift opens nothing.
    Start(false);
    EXPECT_EQ(vcl::testing::ShellExecuted().size(), 1u);
}

// Cases: state 0 applies the written bounds. No state ignores them and fills the free area from
// the corner. The unknown state 2 takes Left and Top but keeps the 1280 × 800 size the window is
// made with.
TEST_F(MainFormTest, ThePlacementComesFromTheFile) {
    struct Case {
        const char* what;
        std::string keys;
        int left, top, width, height;
        vcl::TWindowState state;
    };
    const int fullW = win::GetSystemMetrics(win::SM_CXFULLSCREEN);
    const int fullH = win::GetSystemMetrics(win::SM_CYFULLSCREEN);
    const Case cases[] = {
        {"normal", R"(<Left type="num" value="30"/><Top type="num" value="40"/><Width type="num" value="700"/>
<Height type="num" value="500"/><WindowState type="num" value="0"/>)",
         30, 40, 700, 500, vcl::wsNormal},
        {"no state fills the free area",
         R"(<Left type="num" value="30"/><Top type="num" value="40"/><Width type="num" value="700"/>)", 0, 0, fullW,
         fullH, vcl::wsNormal},
        {"an unknown state keeps the size as made",
         R"(<Left type="num" value="30"/><Top type="num" value="40"/><Width type="num" value="700"/>
<WindowState type="num" value="2"/>)",
         30, 40, 1280, 800, vcl::wsNormal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteConfig(c.keys);
        TRecordingMainForm* form = Start(false);
        EXPECT_EQ(form->Left(), c.left);
        EXPECT_EQ(form->Top(), c.top);
        EXPECT_EQ(form->Width(), c.width);
        EXPECT_EQ(form->Height(), c.height);
        EXPECT_EQ(form->WindowState(), c.state);
        Free();
    }
}

TEST_F(MainFormTest, ClosingMinimisedKeepsTheSizeAsRead) {
    WriteConfig(R"(<Left type="num" value="30"/><Top type="num" value="40"/><Width type="num" value="700"/>
<Height type="num" value="500"/><WindowState type="num" value="0"/>)");
    TRecordingMainForm* form = Start();
    // After reading 30, 40, 700 × 500, the window is moved and resized, then minimised before the
    // close.
    form->SetBounds(60, 70, 900, 600);
    form->SetWindowState(vcl::wsMinimized);
    form->Close();
    Free();
    // The saved file is read back with the engine's own config reader, so values are compared as
    // numbers, not text.
    neet::CConfigFile tree;
    ASSERT_TRUE(tree.Open(neet::utf8_to_unicode((Settings() / "config.xml").string())));
    int left = 0, width = 0, state = -1;
    EXPECT_TRUE(neet::ConfigGetNum(tree, "MainWindow", "Left", left));
    EXPECT_TRUE(neet::ConfigGetNum(tree, "MainWindow", "Width", width));
    EXPECT_TRUE(neet::ConfigGetNum(tree, "MainWindow", "WindowState", state));
    // The minimised close saves the new Left of 60 but the read Width of 700 and state 0, not the
    // 900 set before minimising.
    EXPECT_EQ(left, 60);
    EXPECT_EQ(width, 700);
    EXPECT_EQ(state, 0);
}

TEST_F(MainFormTest, AWindowOffEveryMonitorIsOfferedItsPlaceBack) {
    const std::string off = R"(<Left type="num" value="50000"/><Top type="num" value="50000"/>
<Width type="num" value="700"/><Height type="num" value="500"/><WindowState type="num" value="0"/>
<LangIndex type="num" value="2"/>)";
    struct Case {
        int answer;
        int left;
    };
    // At 50000, 50000 the window is on no monitor. No keeps the read Left; Yes moves it to 0 and
    // gives it the full-screen width.
    for (const Case c : {Case{win::IDNO, 50000}, Case{win::IDYES, 0}}) {
        WriteConfig(off);
        vcl::testing::ExpectBox(L"Initialize the window position?", c.answer);
        TRecordingMainForm* form = Start();
        EXPECT_EQ(form->Left(), c.left);
        if (c.answer == win::IDYES) {
            EXPECT_EQ(form->Width(), win::GetSystemMetrics(win::SM_CXFULLSCREEN));
        }
        Free();
    }
}

// With LangIndex 0 the user's language id decides: 2052, 1028, 3076 and 4100 give 2, 1033 and 1031
// give 1, and 1041 keeps the current language. Index 2 gives 1 and index 3 gives 2 whatever the
// user, while 1, 4 and -1 give kCurrent in these rows.
TEST(MainFormLanguage, LangIndexChoosesTheInterfaceLanguage) {
    struct Case {
        int langIndex;
        std::uint16_t user;
        int language;
    };
    // Passed as the language at start, so rows expecting kCurrent show that nothing changed.
    constexpr int kCurrent = 0;  // Japanese, the language at start
    const Case cases[] = {
        {0, 2052, 2}, {0, 1028, 2},        {0, 3076, 2}, {0, 4100, 2}, {0, 1041, kCurrent}, {0, 1033, 1},
        {0, 1031, 1}, {1, 1033, kCurrent}, {2, 1041, 1}, {3, 1041, 2}, {4, 1033, kCurrent}, {-1, 2052, kCurrent},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LanguageFor(c.langIndex, c.user, kCurrent), c.language) << c.langIndex << " " << c.user;
}

TEST_F(MainFormTest, AStartTakesTheLanguageOfTheUser) {
    // Each round resets the locale to 0 before the start; 2052 ends at 2 and 1041 at 0, matching
    // the LanguageFor rows for index 0.
    for (const auto& [user, language] : {std::pair<std::uint16_t, int>{2052, 2}, {1041, 0}}) {
        neet::SetSLocale(0);
        win::detail::SetUserLangID(user);
        Start(false);
        EXPECT_EQ(neet::SLocale(), language) << user;
        Free();
    }
}

TEST_F(MainFormTest, FormUpdateRefreshesTheToolWindowsOfTheWordInItsOrder) {
    struct Case {
        std::int32_t flags;
        bool window;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {0, true, {}},
        {0x300, false, {}},
        {0x300, true, {"doc.UpdateView", "doc.FormResize"}},
        {0x21, false, {"FormLayer_UpdateView", "FormLayer_UpdateControl", "FormNavi_DoResize(true)"}},
        {0x100001,
         true,
         {"FormLayer_ShowActiveTop", "FormLayer_UpdateControl", "FormLayer_UpdateView", "FormLayer_UpdateControl"}},
        {0x100001, false, {"FormLayer_UpdateView", "FormLayer_UpdateControl"}},
        {0x2000 | 0x4000 | 0x8000 | 0x40000 | 0x800000 | static_cast<std::int32_t>(0x80000000u), true, {}},
        {0x20000 | 0x10000 | 0x400,
         false,
         {"FormBrush_FormResize", "FormBrush_UpdateView", "FormToolbar_UpdateView", "FormControl_UpdateView",
          "FormToolbar_SelectCurrentTool", "FormBrush_ChangeMode"}},
        {0x1000 | 0x8 | 0x4, false, {"FormBrushControl_UpdateSize", "FormColor_UpdateView", "FormColor_OnSpoit"}},
    };
    // The recorders are installed after start-up, so only FormUpdate's own calls are logged.
    TRecordingMainForm* form = Start(false);
    RecordPanelCalls();
    for (const Case& c : cases) {
        // A fake document exists only while its case runs. It is freed afterwards, so a case
        // without a window really has none. For example, 0x300 logs nothing without a window but
        // doc.UpdateView then doc.FormResize with one, and 0x100001 adds FormLayer_ShowActiveTop
        // and an extra FormLayer_UpdateControl first only when a window exists.
        TFakeDocument* doc = c.window ? new TFakeDocument(&vcl::Application(), "doc") : nullptr;
        Log().clear();
        form->FormUpdate(c.flags);
        EXPECT_EQ(Log(), c.calls) << std::hex << c.flags << (c.window ? " with a window" : " without");
        if (doc != nullptr) doc->Free();
    }
}

TEST_F(MainFormTest, EndTransformAsksWhetherToApply) {
    struct Case {
        bool enabled;
        int answer;  // 0: no question
        bool result;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {true, win::IDYES, true, {"doc.ApplyTransform"}},
        {true, win::IDNO, true, {"doc.CancelTransform"}},
        {true, win::IDCANCEL, false, {}},
        {false, 0, true, {"doc.CancelTransform"}},
    };
    TRecordingMainForm* form = Start(false);
    auto* doc = new TFakeDocument(&vcl::Application(), "doc");
    doc->transformMode = true;
    for (const Case& c : cases) {
        doc->transformEnabled = c.enabled;
        // A box is expected only where the case asks a question. Yes applies and No cancels, both
        // returning true; Cancel does neither and returns false; a disabled transform is cancelled
        // without asking.
        if (c.answer != 0) vcl::testing::ExpectBox(L"Apply Transform?", c.answer);
        Log().clear();
        EXPECT_EQ(form->EndTransform(), c.result);
        EXPECT_EQ(Log(), c.calls);
    }
    doc->transformMode = false;
    // Outside transform mode, EndTransform returns true.
    EXPECT_TRUE(form->EndTransform());
}

TEST_F(MainFormTest, TabHidesTheFlaggedToolWindowsAndShowsTheRememberedOnes) {
    TRecordingMainForm* form = Start(false);
    std::map<std::string, vcl::TForm*> windows;
    // Plain forms given the names the shell looks for, all shown at first.
    for (const char* name : {"FormNavi", "FormLayer", "FormBrush"}) {
        auto* w = new vcl::TForm(&vcl::Application());
        w->SetName(name);
        w->Show();
        windows[name] = w;
    }
    // TabFlags hands out pointers, so every flag is cleared in place before Layer and Brush are
    // set; FormNavi is never hidden.
    for (bool* flag : form->MainConfig.TabFlags()) *flag = false;
    form->MainConfig.TabLayer = form->MainConfig.TabBrush = true;
    // The user closed the brush window before; the layer window went by Tab only.
    PanelCalls().ToolWindow_Remembered = [](const std::string& name) { return name != "FormBrush"; };

    // The first toggle hides only flagged windows. The second shows a flagged window only if
    // ToolWindow_Remembered says so, which is why FormBrush stays hidden.
    form->ChangeTabState();
    EXPECT_FALSE(form->ToolWindowsShown);
    EXPECT_TRUE(windows["FormNavi"]->Visible());
    EXPECT_FALSE(windows["FormLayer"]->Visible());
    EXPECT_FALSE(windows["FormBrush"]->Visible());
    form->ChangeTabState();
    EXPECT_TRUE(form->ToolWindowsShown);
    EXPECT_TRUE(windows["FormNavi"]->Visible());
    EXPECT_TRUE(windows["FormLayer"]->Visible());
    EXPECT_FALSE(windows["FormBrush"]->Visible());
}

// Two document windows whose closing is logged; the upper one may refuse.
struct TClosingDocuments {
    TFakeDocument* lower;
    TFakeDocument* upper;
    bool upperRefuses = false;

    // Upper is created after lower, and the close tests expect upper to be asked and closed first.
    explicit TClosingDocuments(TMainForm* form) {
        lower = new TFakeDocument(&vcl::Application(), "lower");
        upper = new TFakeDocument(&vcl::Application(), "upper");
        for (TFakeDocument* d : {lower, upper}) {
            const std::string name = d == lower ? "lower" : "upper";
            // Capturing this lets upperRefuses be read at query time, so a test can set it after
            // construction.
            d->OnCloseQuery = [this, name, d](vcl::TObject*, bool& canClose) {
                Log().push_back(name + ".CloseQuery");
                if (d == upper && upperRefuses) canClose = false;
            };
            // Closing a document puts it on the recent list, as a save would.
            d->OnClose = [name, form](vcl::TObject*, vcl::TCloseAction&) {
                Log().push_back(name + ".Close");
                // Because upper closes first, lower's path is added last and becomes the newest
                // entry, MRUFiles0, with upper's as MRUFiles1.
                static_cast<TMainForm*>(form)->MRUFiles.Add(L"/work/" + neet::utf8_to_unicode(name) + L".kvp");
            };
        }
    }
};

TEST_F(MainFormTest, TheMenuBarHoldsTheTenMenusAndTheKeysReachTheActions) {
    TRecordingMainForm* form = Start();
    std::vector<std::wstring> tops;
    for (int i = 0; i < form->MainMenu->Items()->Count(); ++i)
        tops.push_back(form->MainMenu->Items()->Items(i)->Caption());
    EXPECT_EQ(tops, (std::vector<std::wstring>{L"&File", L"&Edit", L"&Select", L"Fil&ter", L"&View", L"S&nap",
                                               L"&Color", L"&Tool", L"&Window", L"&Help"}));
    EXPECT_EQ(form->FileTabletItem->Parent(), form->FileItem);
    EXPECT_EQ(form->FileTabletMouseItem->Parent(), form->FileTabletItem);
    EXPECT_EQ(form->FileTabletMouseItem->Caption(), L"Use Mouse Coordinate");
    EXPECT_EQ(form->ReOpenItems[15], form->ReOpenItem15);
    EXPECT_EQ(form->SnapItems[9], form->Snap9Item);
    // The first recent-file item is hidden on a start with no saved settings.
    EXPECT_FALSE(form->ReOpenItem0->Visible());
    // No pen tablet here: the status bar says so and the tablet menu is off.
    EXPECT_FALSE(form->FileTabletItem->Enabled());
    EXPECT_EQ(form->StatusBar->Panels(0)->Text(), L"Pen Tablet is not connected (wintab32.dll)");

    // Tab reaches the main window's action, which hides the tool windows.
    vcl::testing::Activate(*form);
    // Tab, sent after activating the main window, reaches its Tab action, which toggles the tool
    // windows off.
    vcl::testing::Key(win::VK_TAB);
    EXPECT_FALSE(form->ToolWindowsShown);
    // The settings-folder item opens the folder.
    form->HelpFolderItem->Click();
    // Exactly one call, since this start had no Shift held.
    ASSERT_EQ(vcl::testing::ShellExecuted().size(), 1u);
    EXPECT_EQ(vcl::testing::ShellExecuted()[0].second, form->SettingsFolder());
}

TEST_F(MainFormTest, ADocumentsRefusalEndsTheCloseWithNothingWritten) {
    TRecordingMainForm* form = Start();
    TClosingDocuments docs(form);
    docs.upperRefuses = true;
    form->Close();
    // Only upper is queried: its refusal ends the close before lower is asked. The lines below
    // check that nothing was written, the timers still run, both windows remain and the
    // application goes on.
    EXPECT_EQ(Log(), (std::vector<std::string>{"upper.CloseQuery"}));
    EXPECT_FALSE(fs::exists(Settings() / "config.xml"));
    EXPECT_TRUE(form->TimerWatch->Enabled() && form->TimerAnt->Enabled() && form->TimerScroll->Enabled());
    EXPECT_EQ(form->MDIChildCount(), 2);
    EXPECT_FALSE(vcl::Application().Terminated());
}

TEST_F(MainFormTest, TheDocumentsCloseBeforeTheSettingsAreWritten) {
    TRecordingMainForm* form = Start();
    TClosingDocuments docs(form);
    form->Close();
    // Both windows are queried before either closes, upper first each time; only then are the
    // settings, with the recent list, written.
    EXPECT_EQ(Log(), (std::vector<std::string>{"upper.CloseQuery", "lower.CloseQuery", "upper.Close", "lower.Close"}));
    EXPECT_EQ(form->MDIChildCount(), 0);
    EXPECT_TRUE(vcl::Application().Terminated());
    Free();
    neet::CConfigFile tree;
    ASSERT_TRUE(tree.Open(neet::utf8_to_unicode((Settings() / "config.xml").string())));
    std::wstring newest, older;
    EXPECT_TRUE(neet::ConfigGetStrN(tree, "Config", "MRUFiles0", newest));
    EXPECT_TRUE(neet::ConfigGetStrN(tree, "Config", "MRUFiles1", older));
    EXPECT_EQ(newest, L"/work/lower.kvp");
    EXPECT_EQ(older, L"/work/upper.kvp");
}

TEST_F(MainFormTest, ASecondStartsPathIsOpenedWhenItIsOne) {
    struct Case {
        const char* what;
        std::uintptr_t tag;
        std::u16string payload;
        std::uint32_t extraByte;
        bool opened;
    };
    // A payload of exactly kMaxHandOverPath units is accepted, and one unit more is refused.
    const std::u16string longest(kMaxHandOverPath, u'a');
    const Case cases[] = {
        {"a path", kHandOverTag, u"/home/artist/ページ.kvp", 0, true},
        {"another tag", 0x48064807, u"/home/artist/page.kvp", 0, false},
        {"the longest path", kHandOverTag, longest, 0, true},
        {"one unit longer", kHandOverTag, longest + u"a", 0, false},
        {"an odd byte count", kHandOverTag, u"/home/artist/page.kvp", 1, false},
    };
    TRecordingMainForm* form = Start(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        form->opened.clear();
        // The terminator sits past cbData, which covers only the payload's code units.
        std::u16string buffer = c.payload + u'\0';
        win::COPYDATASTRUCT data;
        data.dwData = c.tag;
        // Two bytes per UTF-16 unit: the 21-unit page path gives 42 bytes, and the extra byte
        // makes 43, an odd count that is refused.
        data.cbData = static_cast<std::uint32_t>(c.payload.size() * 2 + c.extraByte);
        data.lpData = buffer.data();
        win::SendMessageW(form->Handle(), win::WM_COPYDATA, 0, reinterpret_cast<win::LPARAM>(&data));
        // The open waits until the message is answered.
        EXPECT_TRUE(form->opened.empty());
        // Firing the timer by hand is what runs the deferred open.
        form->TimerHandOver->Fire();
        ASSERT_EQ(form->opened.size(), c.opened ? 1u : 0u);
        if (c.opened) {
            // The recorded wide path is converted back to UTF-16 and must match the payload unit
            // for unit.
            EXPECT_EQ(win::WideToUtf16(form->opened[0]), c.payload);
        }
    }
}

TEST_F(MainFormTest, DroppedFilesOpenWhileDocumentSlotsAreFree) {
    TRecordingMainForm* form = Start(false);
    int free = 3;  // the too long path takes its slot check too
    // Each slot check decrements: /a.kvp sees 3 and opens, the too-long path sees 2 and is
    // rejected for length, /b.png sees 1 and opens, and /c.psd sees 0 and is refused.
    form->CanCreateData = [&free] { return free-- > 0; };
    const std::wstring tooLong(kMaxHandOverPath + 1, L'b');
    ASSERT_TRUE(win::DropFiles(form->Handle(), {L"/a.kvp", tooLong, L"/b.png", L"/c.psd"}));
    EXPECT_EQ(form->opened, (std::vector<std::wstring>{L"/a.kvp", L"/b.png"}));
    // No drop handle is left open, whether the files opened or not.
    EXPECT_EQ(win::OpenDrops(), 0);

    form->opened.clear();
    // With no slot check at all, nothing opens, but the drop is still released.
    form->CanCreateData = nullptr;  // no document manager yet: nothing opens
    ASSERT_TRUE(win::DropFiles(form->Handle(), {L"/a.kvp"}));
    EXPECT_TRUE(form->opened.empty());
    EXPECT_EQ(win::OpenDrops(), 0);
}

}  // namespace

namespace {

TEST(Cursors, EverySlotHoldsItsOwnImageWithItsHotSpot) {
    // Fills the screen's cursor slots, one per row, at each row's index.
    LoadCursors();
    std::set<std::vector<std::uint8_t>> images;
    for (const TCursorRow& row : CursorRows()) {
        SCOPED_TRACE(row.name);
        const win::HCURSOR cursor = vcl::Screen().Cursors(row.index);
        int hotX = -1, hotY = -1, width = 0, height = 0;
        // Each slot must hold a 32 × 32 cursor with its row's hot spot.
        ASSERT_TRUE(win::GetCursorInfo(cursor, &hotX, &hotY, &width, &height));
        EXPECT_EQ(hotX, row.hotX);
        EXPECT_EQ(hotY, row.hotY);
        EXPECT_EQ(width, 32);
        EXPECT_EQ(height, 32);
        const TCursorPlanes planes = CursorImage(row);
        // The AND plane's bytes followed by the XOR plane's form one image; the set collapses
        // equal images, so a size below the row count means two cursors share a picture.
        std::vector<std::uint8_t> image(planes.andPlane, planes.andPlane + sizeof planes.andPlane);
        image.insert(image.end(), planes.xorPlane, planes.xorPlane + sizeof planes.xorPlane);
        images.insert(image);
    }
    EXPECT_EQ(images.size(), CursorRows().size()) << "two cursors look alike";
    EXPECT_EQ(CursorRows().front().index, 5);
    EXPECT_EQ(CursorRows().back().index, 66);
    // Indices 7 and 59 lie between the first row's 5 and the last row's 66 yet have no row, so
    // their slots stay empty.
    for (int unassigned : {7, 59}) EXPECT_EQ(vcl::Screen().Cursors(unassigned), 0u) << unassigned;
}

}  // namespace
