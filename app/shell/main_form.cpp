/*
 * Implements the main MDI frame. The constructor builds the menu from the KV_MAIN_MENU list, the
 * action lists, a two-panel status bar and four disabled timers, then wires the create, activate
 * and close events. FormCreate installs the application hooks, resolves the settings folder under
 * the user's application data, opens config.xml and label.xml and loads the settings.
 * FinishStartup later enables three timers, and the first FormActivate opens the command-line file
 * and runs AutoSaveRecover. FormClose stops the timers, lets each panel save, writes the settings
 * files and releases locks; refresh requests arrive as a bit word that FormUpdate maps through an
 * ordered table.
 */
#include "app/shell/main_form.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "app/common/panel_calls.h"
#include "app/docwindow/file_kinds.h"
#include "app/messages/main_messages.h"
#include "app/project/progress_form.h"
#include "app/shell/cursors.h"
#include "app/shell/entry.h"
#include "app/shortcuts/form_shortcut.h"
#include "engine/base/file.h"
#include "engine/base/message.h"
#include "engine/base/progress.h"
#include "engine/base/system.h"
#include "engine/base/utility.h"
#include "engine/image/memory_image.h"
#include "engine/input/control.h"
#include "engine/input/manager.h"
#include "platform/vcl/sysutils.h"
#include "platform/win/code_page.h"
#include "platform/win/dib.h"
#include "platform/win/drop_files.h"
#include "platform/win/instance.h"
#include "platform/win/keyboard.h"
#include "platform/win/shell.h"
#include "platform/win/system_metrics.h"

TMainForm* MainForm = nullptr;

namespace {

// WatchedChild's value at start: no window has this address.
IDocumentWindow* WatchMarker() {
    // A function-local static has one fixed address for the whole run, so every call returns the
    // same marker.
    static char marker;
    return reinterpret_cast<IDocumentWindow*>(&marker);
}

constexpr const char* kMainFolder = CMainConfig::kFolder;

// Appends '/' so that a file name can be joined on directly, e.g. appData + L"/kovrin++" becomes a
// folder path ending in '/'.
std::wstring Folder(const std::wstring& path) { return path + L"/"; }

// dynamic_cast yields null for null and for any form that is not a document window, such as a tool
// window, so callers only test for null.
IDocumentWindow* AsDocument(vcl::TForm* form) { return dynamic_cast<IDocumentWindow*>(form); }

}  // namespace

TMainForm::TMainForm(vcl::TComponent* owner)
    : vcl::TForm(owner), SystemSettings(*neet::AM()->System()), Tablet(*neet::AM()->Tablet()) {
    SetClassName("TMainForm");
    SetName("MainForm");
    // fsMDIForm makes this the frame that hosts the document windows as MDI children.
    SetFormStyle(vcl::fsMDIForm);
    SetBounds(80, 60, 1280, 800);

    // The menu bar first: it is the top strip of the client area.
    MainMenu = new vcl::TMainMenu(this);
    MainMenu->SetName("MainMenu");
    SetMenu(MainMenu);
    {
        vcl::TMenuItem* const Top = MainMenu->Items();
        auto item = [this](vcl::TMenuItem* parent, const char* name, const wchar_t* caption) {
            auto* i = new vcl::TMenuItem(this);
            i->SetName(name);
            i->SetCaption(caption);
            // What the opening handlers fill starts hidden.
            if (caption[0] == L'\0' || std::wstring(caption) == L"-") i->SetVisible(false);
            parent->Add(i);
            return i;
        };
// Each entry sets the member of that name and gives the item the same name; item() adds to its
// parent at once, so a parent must come earlier in KV_MAIN_MENU than its children.
#define KV_MENU_ITEM(name, parent, caption) name = item(parent, #name, caption);
        KV_MAIN_MENU(KV_MENU_ITEM)
#undef KV_MENU_ITEM
        // Shown only by the developer's switch.
        HelpDevItem->SetVisible(false);
        HelpDebugViewItem->SetVisible(false);
    }
    BindChildSteps();
    // The ant timer's idle autosave goes through this hook; it is set before any timer can be
    // enabled.
    AutoSaveTick = [this] { AutoSave(); };
    auto list = [this](const char* name) {
        auto* l = new vcl::TActionList(this);
        l->SetName(name);
        return l;
    };
    ActionListFile = list("ActionListFile");
    ActionListEdit = list("ActionListEdit");
    ActionListSelect = list("ActionListSelect");
    ActionListFilter = list("ActionListFilter");
    ActionListView = list("ActionListView");
    ActionListSnap = list("ActionListSnap");
    ActionListColor = list("ActionListColor");
    ActionListTool = list("ActionListTool");
    ActionListWindow = list("ActionListWindow");
    ActionListEtc = list("ActionListEtc");
    ActionWindowTab = new vcl::TAction(this);
    ActionWindowTab->SetName("ActionWindowTab");
    ActionWindowTab->SetActionList(ActionListWindow);
    ActionWindowTab->SetShortCut(win::VK_TAB);
    ActionWindowTab->OnExecute = [this](vcl::TObject*) { ChangeTabState(); };
    ActionHelpFolder = new vcl::TAction(this);
    ActionHelpFolder->SetName("ActionHelpFolder");
    ActionHelpFolder->SetActionList(ActionListEtc);
    // The caption is copied from the menu item before the item is linked to the action, so the
    // item keeps its text once the action drives it.
    ActionHelpFolder->SetCaption(HelpFolderItem->Caption());
    ActionHelpFolder->OnExecute = [this](vcl::TObject* sender) { ActionHelpFolderExecute(sender); };
    HelpFolderItem->SetAction(ActionHelpFolder);
    CreateFileEditActions();
    CreateMenuActions();
    // Command keys: the table's file hooks; the keys are bound in LoadConfig.
    BindShortcutTable();

    // Panel 0 (250 wide) is the info text and panel 1 (200 wide) the hint text; SetInfoStatus and
    // SetHintStatus address them by index, so the AddPanel order matters.
    StatusBar = vcl::New<vcl::TStatusBar>(this, "StatusBar", {0, 750, 1272, 19});
    StatusBar->SetAlign(vcl::alBottom);
    StatusBar->AddPanel()->SetWidth(250);
    StatusBar->AddPanel()->SetWidth(200);

    // Disabled until start-up is complete.
    auto timer = [this](const char* name, unsigned interval, void (TMainForm::*handler)(vcl::TObject*)) {
        auto* t = new vcl::TTimer(this);
        t->SetName(name);
        t->SetEnabled(false);
        t->SetInterval(interval);
        t->OnTimer = [this, handler](vcl::TObject* sender) { (this->*handler)(sender); };
        return t;
    };
    TimerWatch = timer("TimerWatch", 50, &TMainForm::TimerWatchTimer);
    TimerScroll = timer("TimerScroll", 100, &TMainForm::TimerScrollTimer);
    TimerAnt = timer("TimerAnt", 200, &TMainForm::TimerAntTimer);
    // An interval of 1 makes TimerHandOver a near-immediate one-shot: it fires on the next timer
    // message after WMCOPYDATA returns and disables itself.
    TimerHandOver = timer("TimerHandOver", 1, &TMainForm::TimerHandOverTimer);

    SetCaption(std::wstring(kProgramTitle) + L" (64bit)");
    // The program's own files lie beside it.
    vcl::SetCurrentDir(neet::GetFileFolder(vcl::ExeName()));

    OnCreate = [this](vcl::TObject* sender) { FormCreate(sender); };
    OnActivate = [this](vcl::TObject* sender) { FormActivate(sender); };
    OnClose = [this](vcl::TObject* sender, vcl::TCloseAction& action) { FormClose(sender, action); };
}

TMainForm::~TMainForm() {
    // The application hooks capture this form, so they are cleared only while it is still the
    // registered main window.
    if (::MainWindow() == this) {
        SetMainWindow(nullptr);
        vcl::TApplication& app = vcl::Application();
        app.OnMessage = nullptr;
        app.OnRestore = nullptr;
        app.OnDeactivate = nullptr;
    }
    // The timers' handlers call into this form; they go before its members.
    DestroyComponents();
}

// --- start-up -----------------------------------------------------------------------------

void TMainForm::FormCreate(vcl::TObject*) {
    SetMainWindow(this);
    // The manager is asked again on each call rather than once here.
    CanCreateData = [] { return neet::AM()->CanCreateData(); };
    vcl::TApplication& app = vcl::Application();
    app.OnMessage = [this](win::MSG& msg, bool& handled) { AppMessage(msg, handled); };
    app.OnRestore = [this](vcl::TObject* sender) { AppRestore(sender); };
    app.OnDeactivate = [this](vcl::TObject* sender) { AppDeactivate(sender); };
    RegistOpenPicturePreiew();
    // Without a "ClientArea" component the frame's double-click stays unbound.
    if (auto* client = dynamic_cast<vcl::TControl*>(FindComponent("ClientArea")))
        client->OnDblClick = [this](vcl::TObject* sender) { FormDblClick(sender); };
    neet::NDialog::SetTitle(kProgramTitle);
    // The device context is only needed to enumerate fonts and is released immediately.
    const win::HDC dc = win::GetDC(Handle());
    FontList.ListUpFonts(dc, true);
    win::ReleaseDC(Handle(), dc);
    std::srand(static_cast<unsigned>(neet::NTick()));
    // Makes WM_DROPFILES arrive, which Dispatch routes to WMDROPFILES.
    win::DragAcceptFiles(Handle(), true);

    std::wstring appData;
    if (win::SHGetFolderPathW(Handle(), win::CSIDL_APPDATA, 0, 0, appData) != win::S_OK) {
        // Goes on with empty paths: the files are looked for beside the program
        // until the loop ends.
        vcl::Application().Terminate();
        SettingsFolder_.clear();
    } else {
        SettingsFolder_ = Folder(appData + L"/kovrin++");
        neet::NCreateDir(SettingsFolder_);
    }
    // Holding Shift at start opens the settings folder in the file manager before any settings
    // file is read.
    if (neet::IsKeydown(win::VK_SHIFT)) ActionHelpFolder->Execute();

    // Both files are written back to these same paths in FormClose.
    MainConfig.ConfigPath = SettingsFolder_ + L"config.xml";
    MainConfig.Config.Open(MainConfig.ConfigPath);
    MainConfig.LabelPath = SettingsFolder_ + L"label.xml";
    MainConfig.Label.Open(MainConfig.LabelPath);

    // The two arrays pair by index: for i = 1, ".../autosave" is created if missing and
    // AutoSaveFolder becomes ".../autosave/". They must stay equal in length and order.
    std::wstring* const folders[] = {&TemplateFolder, &AutoSaveFolder, &AutoSaveBackupFolder, &IccProfileFolder};
    const wchar_t* const names[] = {L"template", L"autosave", L"autosave_backup", L"icc_profile"};
    for (size_t i = 0; i < std::size(names); ++i) {
        const std::wstring path = SettingsFolder_ + names[i];
        if (!neet::IsFolderExists(path)) neet::NCreateDir(path);
        *folders[i] = Folder(path);
    }

    // Takes the first 16 children of the recent-file submenu and the first 8 of each folder
    // submenu, so KV_MAIN_MENU must give them at least that many. ReOpenFolders and ReSaveFolders
    // share size 8, so one loop fills both.
    for (size_t i = 0; i < ReOpenItems.size(); ++i) ReOpenItems[i] = FileRecentFileItem->Items(static_cast<int>(i));
    for (size_t i = 0; i < ReOpenFolders.size(); ++i) {
        ReOpenFolders[i] = FileRecentFolderItem->Items(static_cast<int>(i));
        ReSaveFolders[i] = FileSaveAsFolderItem->Items(static_cast<int>(i));
    }
    WindowListItems = {MDIChildItem0, MDIChildItem1, MDIChildItem2, MDIChildItem3, MDIChildItem4};
    SnapItems = {Snap0Item, Snap1Item, Snap2Item, Snap3Item, Snap4Item,
                 Snap5Item, Snap6Item, Snap7Item, Snap8Item, Snap9Item};
    WatchedChild = WatchMarker();
    // The lists are initialised after config.xml is opened, because Open reads them from that tree
    // under "Config".
    MRUFiles.Initialize(&MainConfig.Config, 16, "Config", "MRUFiles");
    MRUFiles.Open();
    MRUFolders.Initialize(&MainConfig.Config, 8, "Config", "MRUFolders");
    MRUFolders.Open();

    neet::QuokkaManager* manager = neet::AM();
    manager->Control()->lowLatencyBrush = true;
    manager->SetSingleTouchPaint(true);
    manager->SetMultiTouchRotate(true);

    LoadCursors();
    Tablet.Initialize(Handle(), 0, true);
    // The options round-trip multi-touch rotation: the manager's current value goes in, LoadConfig
    // may replace it from the settings, and the result goes back. For example, a true manager
    // value with a stored false ends as false.
    TManagerOptions options{manager->GetMultiTouchRotate()};
    MainConfig.LoadConfig(&SystemSettings, &options);
    manager->SetMultiTouchRotate(options.multiTouchRotate);
    MainConfig.LoadConfigLabel();
    // Runs after MainConfig.LoadConfig because it reads TabletMode and TabletHQ from MainConfig.
    LoadConfig();
    // With no tablet opened, message 23 goes to the info panel and the tablet menu item is
    // disabled.
    if (!Tablet.opened) {
        SetInfoStatus(win::WideToCodePage(win::CP_UTF8, Str(23)));
        FileTabletItem->SetEnabled(false);
    }

    // Runs after the settings are loaded, since it reads LangIndex.
    SetLanguage();
    PointerInput.Init();
    PointerPenDown = false;

    // The engine reports progress through these hooks, which drive FormProgress (defined at the
    // end of this file).
    neet::SetBeforeProgressCallback(BeforeProgressFunc);
    neet::SetAfterProgressCallback(AfterProgressFunc);
    neet::SetDisableCancelProgressCallback(DisableCancelProgressFunc);
    neet::SetMangaCallback(KviProgress);
}

void TMainForm::LoadConfig() {
    neet::CConfigFile& tree = MainConfig.Config;
    int n = 0;
    // Starts from the current bounds; each stored value that is found replaces one of them.
    int left = Left(), top = Top(), width = Width(), height = Height();
    if (neet::ConfigGetNum(tree, kMainFolder, "Left", n)) left = n;
    if (neet::ConfigGetNum(tree, kMainFolder, "Top", n)) top = n;
    int state = 0;
    // A missing WindowState is what marks a first start.
    if (!neet::ConfigGetNum(tree, kMainFolder, "WindowState", state)) {
        // A first start fills the screen's free area.
        SetBounds(0, 0, win::GetSystemMetrics(win::SM_CXFULLSCREEN), win::GetSystemMetrics(win::SM_CYFULLSCREEN));
    } else if (state == 0) {
        SetWindowState(vcl::wsNormal);
        if (neet::ConfigGetNum(tree, kMainFolder, "Width", n)) width = n;
        if (neet::ConfigGetNum(tree, kMainFolder, "Height", n)) height = n;
        SetBounds(left, top, width, height);
    } else {
        SetBounds(left, top, width, height);
        if (state == 1) SetWindowState(vcl::wsMaximized);
    }
    // Read straight into the shared control option that MouseCoordinates returns.
    neet::ConfigGetBool(tree, kMainFolder, "MouseCoordinates", neet::AM()->Control()->mouseOnly);
    neet::ConfigGetBool(tree, kMainFolder, "FileLock", Lock.enabled);
    neet::ConfigGetStrW(tree, kMainFolder, "FileLockUser", Lock.userName);
    // Runs after the lock settings are read, releasing locks left in the settings folder.
    Lock.LockReleaseAll(SettingsFolder_);
    const std::wstring shortcuts = SettingsFolder_ + L"shortcut.xml";
    if (ShortcutLoad && neet::IsFileExists(shortcuts)) ShortcutLoad(shortcuts);
    // Command keys: bound whether or not a file was read.
    TFormShortcut::Apply();
    Tablet.Reset(Handle(), MainConfig.TabletMode, MainConfig.TabletHQ);
    EraserByTail = false;
}

// The pen's positions come from the mouse: the shared control's option,
// which the stylus input reads too.
bool TMainForm::MouseCoordinates() { return neet::AM()->Control()->mouseOnly; }

void TMainForm::SaveConfig() {
    neet::CConfigFile& tree = MainConfig.Config;
    neet::ConfigSetNum(tree, kMainFolder, "Left", Left());
    neet::ConfigSetNum(tree, kMainFolder, "Top", Top());
    const vcl::TWindowState state = WindowState();
    // While minimised, size and state are not written, so the next start uses the values last
    // saved from a normal or maximised window.
    if (state != vcl::wsMinimized) {
        neet::ConfigSetNum(tree, kMainFolder, "Width", Width());
        neet::ConfigSetNum(tree, kMainFolder, "Height", Height());
        neet::ConfigSetNum(tree, kMainFolder, "WindowState", state == vcl::wsMaximized ? 1 : 0);
    }
    neet::ConfigSetBool(tree, kMainFolder, "MouseCoordinates", neet::AM()->Control()->mouseOnly);
    // With ShortcutSave unset, no shortcut file is written.
    if (ShortcutSave) ShortcutSave(SettingsFolder_ + L"shortcut.xml");
    neet::ConfigSetBool(tree, kMainFolder, "FileLock", Lock.enabled);
    neet::ConfigSetStrW(tree, kMainFolder, "FileLockUser", Lock.userName);
}

int LanguageFor(int langIndex, std::uint16_t userLang, int current) {
    // Index 0 follows the user's language: LanguageFor(0, 2052, 0) returns 2, LanguageFor(0, 1041,
    // 1) returns 1 because current is kept, and any unlisted id returns 1. Indexes 2 and 3 force 1
    // and 2, while index 1 or any other keeps current.
    switch (langIndex) {
    case 0:
        if (userLang == 1028 || userLang == 2052 || userLang == 3076 || userLang == 4100) return 2;
        if (userLang == 1041) return current;
        return 1;
    case 2: return 1;
    case 3: return 2;
    default: return current;
    }
}

void TMainForm::SetLanguage() {
    neet::SetSLocale(LanguageFor(MainConfig.LangIndex, win::GetUserDefaultLangID(), neet::SLocale()));
}

void TMainForm::ExitLanguage() {
    // Close runs FormClose, so the settings are still written before exit.
    neet::NDialog::Show(Handle(), Str(47), neet::NDialog::kInformation, neet::NDialog::kOK);
    Close();
}

void TMainForm::FinishStartup() {
    neet::CDisplayList displays;
    displays.ListUpDisplay();
    // Asks only when the window's centre is on no display, e.g. Left 3000, Width 1280 gives x 3640
    // beyond a single 1920-wide screen. Yes resets the window to the screen's full free area.
    if (!displays.IsInsideDisplay(Left() + Width() / 2, Top() + Height() / 2) &&
        neet::NDialog::Show(Handle(), neet::S(13), neet::NDialog::kInformation, neet::NDialog::kYesNo) ==
            neet::NDialog::kResultYes) {
        SetWindowState(vcl::wsNormal);
        SetBounds(0, 0, win::GetSystemMetrics(win::SM_CXFULLSCREEN), win::GetSystemMetrics(win::SM_CYFULLSCREEN));
    }
    TPanelCalls& p = PanelCalls();
    PanelCall(p.FormBrush_SetCurrentBrush);
    PanelCall(p.FormBrush_UpdateControl);
    PanelCall(p.FormToolbar_SetActiveTool, 0, false);
    if (!Tablet.opened) PanelCall(p.FormControl_DisablePressure);
    PanelCall(p.FormPalette_UpdateCombo);
    // The child placement is computed by the document window once it
    // exists; until then NeedInitWindowPos stays as read.
    TimerWatch->SetEnabled(true);
    TimerScroll->SetEnabled(true);
    TimerAnt->SetEnabled(true);
    PanelCall(p.FormControl_StartTimer);
    // Set last, so StartupDone() answers true only once the timers are running.
    startupDone_ = true;
}

void TMainForm::FormActivate(vcl::TObject*) {
    // Each FirstActivation step runs once, because the flag is cleared at the end; translation is
    // skipped for locale 0.
    if (FirstActivation && neet::SLocale() != 0 && MenuTranslate) MenuTranslate();
    if (FirstActivation && vcl::ParamCount() >= 1) {
        const std::wstring path = vcl::ParamStr(1);
        // Only the first argument is used, and only when it names an existing file that is not a
        // folder.
        if (neet::IsFileExists(path) && !neet::IsFolderExists(path)) OpenProject(path, true, false);
    }
    // Recovery is offered after the command-line file has been opened.
    if (FirstActivation) AutoSaveRecover();
    FirstActivation = false;
}

// --- shutdown -----------------------------------------------------------------------------

void TMainForm::FormClose(vcl::TObject*, vcl::TCloseAction&) {
    // Stopping the timers first keeps their handlers from running while panels and settings are
    // saved.
    TimerWatch->SetEnabled(false);
    TimerAnt->SetEnabled(false);
    TimerScroll->SetEnabled(false);

    TPanelCalls& p = PanelCalls();
    // The panels save before the main settings and the settings files are written below.
    for (const auto* save :
         {&p.FormUndo_SaveConfig, &p.FormNavi_SaveConfig, &p.FormLayer_SaveConfig, &p.FormProject_SaveConfig,
          &p.FormObject_SaveConfig, &p.FormObjectText_SaveConfig, &p.FormBrush_SaveConfig, &p.FormBrush_SaveBrushFile,
          &p.FormBrush_SaveBrushSizeFile, &p.FormBrushControl_SaveConfig, &p.FormAlign_SaveConfig,
          &p.FormControl_SaveConfig, &p.FormColor_SaveConfig, &p.FormPalette_SaveConfig, &p.FormToolbar_SaveConfig,
          &p.FormNew_SaveConfig, &p.FormPSDOption_SaveConfig, &p.FormProjectWeb_SaveConfig})
        PanelCall(*save);

    SaveConfig();
    // Mirrors FormCreate: the manager's multi-touch rotation goes out through the options.
    const TManagerOptions options{neet::AM()->GetMultiTouchRotate()};
    MainConfig.SaveConfig(&SystemSettings, &options);
    MainConfig.SaveConfigLabel();
    MRUFiles.Save();
    MRUFolders.Save();
    // A settings file that cannot be written keeps what it held; nothing is said.
    MainConfig.Config.Save(MainConfig.ConfigPath);
    MainConfig.Label.Save(MainConfig.LabelPath);
    // Locks are released only after everything has been saved.
    Lock.LockReleaseAll(SettingsFolder_);

    // Names that no longer resolve to a form are skipped.
    for (const char* name : {"FormNavi", "FormLayer", "FormObject", "FormObjectText", "FormBrush", "FormBrushControl",
                             "FormAlign", "FormColor", "FormPalette", "FormToolbar", "FormControl", "FormNew"})
        if (auto* form = dynamic_cast<vcl::TForm*>(vcl::Application().FindComponent(name))) form->Hide();
    // A maximised document window is restored to normal before the frame closes.
    if (vcl::TForm* child = ActiveMDIChild(); child != nullptr && child->WindowState() == vcl::wsMaximized)
        child->SetWindowState(vcl::wsNormal);
}

// --- messages -----------------------------------------------------------------------------

void TMainForm::Dispatch(vcl::TMessage& message) {
    // These two messages are handled here and never reach the base Dispatch.
    if (message.Msg == win::WM_COPYDATA) {
        WMCOPYDATA(message);
        return;
    }
    if (message.Msg == win::WM_DROPFILES) {
        WMDROPFILES(message);
        return;
    }
    vcl::TForm::Dispatch(message);
}

void TMainForm::WMCOPYDATA(vcl::TMessage& message) {
    const auto* data = reinterpret_cast<const win::COPYDATASTRUCT*>(message.LParam);
    // Copy-data messages without the hand-over tag are ignored.
    if (data == nullptr || data->dwData != kHandOverTag) return;
    // Whole UTF-16 units of a path the file system can take; anything else
    // is no path a second start sends.
    if (data->cbData % 2 != 0 || data->cbData / 2 > kMaxHandOverPath) return;
    // A nonzero size with no data is rejected. Otherwise the size maps to units: cbData 10 gives 5
    // units, while 8192 gives 4096 units and was already refused above.
    if (data->cbData > 0 && data->lpData == nullptr) return;
    const auto* units = static_cast<const char16_t*>(data->lpData);
    // Opened once the message is answered: a question or an error box of the
    // open must not keep the second start waiting.
    HandedOver.push_back(win::Utf16ToWide(units, data->cbData / 2));
    TimerHandOver->SetEnabled(true);
}

void TMainForm::TimerHandOverTimer(vcl::TObject*) {
    // Disabled first, so each enable yields exactly one run.
    TimerHandOver->SetEnabled(false);
    std::vector<std::wstring> paths;
    // Swapping empties HandedOver before any open runs, so paths that arrive during an open (e.g.
    // while its dialog is up) gather in the fresh list for the next tick instead of being opened
    // twice.
    paths.swap(HandedOver);
    for (const std::wstring& path : paths) OpenProject(path, true, false);
}

void TMainForm::WMDROPFILES(vcl::TMessage& message) {
    const auto drop = static_cast<win::HDROP>(message.WParam);
    // Index 0xFFFFFFFF asks DragQueryFileW for the number of dropped files.
    const std::uint32_t count = win::DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0);
    for (std::uint32_t i = 0; i < count; ++i) {
        // The loop stops at the first file for which no document can be created; later files are
        // not opened.
        if (!PanelCall(CanCreateData)) break;
        // A longer path than the file system takes is no file to open.
        const std::uint32_t length = win::DragQueryFileW(drop, i, nullptr, 0);
        if (length > kMaxHandOverPath) continue;
        // The buffer holds up to 4095 units plus the terminator; n is the copied length without
        // it.
        std::u16string buffer(kMaxHandOverPath + 1, u'\0');
        const std::uint32_t n = win::DragQueryFileW(drop, i, buffer.data(), kMaxHandOverPath + 1);
        OpenProject(win::Utf16ToWide(buffer.data(), n), true, false);
    }
    // Reached after a break too, so the drop handle is always released.
    win::DragFinish(drop);
}

// --- refresh ------------------------------------------------------------------------------

bool TMainForm::Usable(IDocumentWindow* window) {
    // AC returns any active document window; ACI passes it only when it is initialised and not
    // being freed.
    return window != nullptr && window->Initialised() && !window->Freed();
}

IDocumentWindow* TMainForm::AC() { return AsDocument(ActiveMDIChild()); }

IDocumentWindow* TMainForm::ACI() {
    IDocumentWindow* child = AC();
    return Usable(child) ? child : nullptr;
}

namespace {

// One refresh of the update word: its bit, and what it runs.
struct TRefresh {
    // A single TUpdateFlag bit selects this entry.
    std::int32_t bit;
    bool needsWindow;  // only with an active document window
    // run receives the active document window, which is null only for entries with needsWindow
    // false.
    void (*run)(TMainForm& form, IDocumentWindow* child);
};

// The order matters: a document window's own view first, the layer list's
// scroll to the active row before its redraw, the tool selection last.
constexpr TRefresh kRefreshes[] = {
    {UPDATE_BRUSH, false,
     [](TMainForm&, IDocumentWindow*) {
         // The brush panel's resize and redraw run under the wait cursor, which is restored
         // afterwards.
         const win::HCURSOR previous = neet::BeginWaitCursor();
         PanelCall(PanelCalls().FormBrush_FormResize);
         PanelCall(PanelCalls().FormBrush_UpdateView);
         neet::EndWaitCursor(previous);
     }},
    {UPDATE_BRUSH_SIZE, false,
     [](TMainForm&, IDocumentWindow*) { PanelCall(PanelCalls().FormBrushControl_UpdateSize); }},
    {UPDATE_VIEW, true, [](TMainForm&, IDocumentWindow* c) { c->UpdateView(); }},
    {UPDATE_VIEW_SIZE, true, [](TMainForm&, IDocumentWindow* c) { c->FormResize(); }},
    {UPDATE_SCROLLBAR, true, [](TMainForm&, IDocumentWindow* c) { c->UpdateScrollBars(); }},
    {UPDATE_LAYER_PREVIEW, true,
     [](TMainForm& f, IDocumentWindow* c) {
         // The preview takes the layer panel's chosen layer together with the position and size
         // percent held in MainConfig.
         c->DisplayLayerPreview(PanelCall(PanelCalls().FormLayer_PreviewLayer), f.MainConfig.LayerPreviewPos,
                                f.MainConfig.LayerPreviewPercent);
     }},
    {UPDATE_LAYER_ACTIVE, true,
     [](TMainForm&, IDocumentWindow*) {
         PanelCall(PanelCalls().FormLayer_ShowActiveTop);
         PanelCall(PanelCalls().FormLayer_UpdateControl);
     }},
    {UPDATE_COLOR, false, [](TMainForm&, IDocumentWindow*) { PanelCall(PanelCalls().FormColor_UpdateView); }},
    {UPDATE_SPOIT, false, [](TMainForm&, IDocumentWindow*) { PanelCall(PanelCalls().FormColor_OnSpoit); }},
    {UPDATE_LAYER, false,
     [](TMainForm&, IDocumentWindow*) {
         PanelCall(PanelCalls().FormLayer_UpdateView);
         PanelCall(PanelCalls().FormLayer_UpdateControl);
     }},
    {UPDATE_LAYER_SIZE, false,
     [](TMainForm&, IDocumentWindow*) {
         PanelCall(PanelCalls().FormLayer_FormResize);
         PanelCall(PanelCalls().FormLayer_UpdateControl);
     }},
    {UPDATE_OBJECT, false, [](TMainForm&, IDocumentWindow*) { PanelCall(PanelCalls().FormObject_UpdateView); }},
    {UPDATE_OBJECT_SIZE, false, [](TMainForm&, IDocumentWindow*) { PanelCall(PanelCalls().FormObject_FormResize); }},
    {UPDATE_NAVI, false, [](TMainForm&, IDocumentWindow*) { PanelCall(PanelCalls().FormNavi_UpdateView); }},
    {UPDATE_NAVI_SIZE, false, [](TMainForm&, IDocumentWindow*) { PanelCall(PanelCalls().FormNavi_DoResize, true); }},
    {UPDATE_ALIGN, false, [](TMainForm&, IDocumentWindow*) { PanelCall(PanelCalls().FormAlign_UpdateControl); }},
    {UPDATE_CONTROL, false, [](TMainForm&, IDocumentWindow*) { PanelCall(PanelCalls().FormControl_UpdateView); }},
    {UPDATE_TOOLBAR, false,
     [](TMainForm&, IDocumentWindow*) {
         PanelCall(PanelCalls().FormToolbar_UpdateView);
         PanelCall(PanelCalls().FormControl_UpdateView);
     }},
    {UPDATE_TOOL, false,
     [](TMainForm&, IDocumentWindow*) {
         PanelCall(PanelCalls().FormToolbar_SelectCurrentTool);
         PanelCall(PanelCalls().FormBrush_ChangeMode);
     }},
};

}  // namespace

void TMainForm::FormUpdate(std::int32_t flags) {
    // A zero word returns before the active window is even looked up.
    if (flags == 0) return;
    IDocumentWindow* child = AC();
    for (const TRefresh& r : kRefreshes) {
        if ((flags & r.bit) == 0) continue;
        // With no active document, window entries are skipped while panel entries still run: 0x101
        // (view and layer) refreshes only the layer panel. Bits outside the table are ignored, and
        // UPDATE_CONTROL plus UPDATE_TOOLBAR call FormControl_UpdateView twice.
        if (r.needsWindow && child == nullptr) continue;
        r.run(*this, child);
    }
}

void TMainForm::RefreshAll() {
    // Does nothing unless the active document window is usable.
    IDocumentWindow* child = ACI();
    if (child == nullptr) return;
    child->DoResize(false);
    PanelCall(PanelCalls().FormNavi_FormResize);
    PanelCall(PanelCalls().FormLayer_FormResize);
    PanelCall(PanelCalls().FormObject_FormResize);
    PanelCall(PanelCalls().FormUndo_UpdateControl);
}

void TMainForm::EndFloatingLayerMove() { EndFloatingLayerMove(AC()); }

void TMainForm::EndFloatingLayerMove(IDocumentWindow* window) {
    if (window == nullptr) return;
    // LayerMoveDone answers an update word, which FormUpdate then turns into refreshes.
    FormUpdate(window->LayerMoveDone());
    PanelCall(PanelCalls().FormUndo_UpdateControl);
    PanelCall(PanelCalls().FormControl_EnableDisable);
}

void TMainForm::CancelFloatingLayerMove() {
    IDocumentWindow* child = ACI();
    if (child == nullptr) return;
    FormUpdate(child->LayerMoveCancel());
    PanelCall(PanelCalls().FormUndo_UpdateControl);
    PanelCall(PanelCalls().FormControl_EnableDisable);
}

bool TMainForm::EndFloating() {
    IDocumentWindow* child = ACI();
    // True means there was nothing to end; false passes on a cancel from EndTransform.
    if (child == nullptr) return true;
    child->EndAnchorOperation();
    EndFloatingLayerMove(child);
    return EndTransform();
}

bool TMainForm::EndTransform() {
    IDocumentWindow* child = AC();
    // Returns true when there is no transform open to end.
    if (child == nullptr || !child->TransformMode()) return true;
    // A transform that is not enabled is cancelled without asking.
    if (!child->TransformEnabled()) {
        child->CancelTransform();
        return true;
    }
    // Yes applies and No cancels, both returning true; Cancel or closing the box returns false and
    // leaves the transform open.
    switch (neet::NDialog::Show(Handle(), Str(28), neet::NDialog::kInformation, neet::NDialog::kYesNoCancel)) {
    case neet::NDialog::kResultYes: child->ApplyTransform(); return true;
    case neet::NDialog::kResultNo: child->CancelTransform(); return true;
    default: return false;
    }
}

void TMainForm::ChangeTabState() {
    const win::HCURSOR previous = neet::BeginWaitCursor();
    // The tool windows in the Tab order, each with its hide flag; the project
    // window takes part only while a project is open.
    struct TToolWindow {
        const char* name;
        bool CMainConfig::*flag;
    };
    static constexpr TToolWindow kWindows[] = {
        {"FormNavi", &CMainConfig::TabNavi},
        {"FormLayer", &CMainConfig::TabLayer},
        {"FormObject", &CMainConfig::TabObject},
        {"FormBrush", &CMainConfig::TabBrush},
        {"FormBrushControl", &CMainConfig::TabBrushControl},
        {"FormColor", &CMainConfig::TabColor},
        {"FormPalette", &CMainConfig::TabPalette},
        {"FormToolbar", &CMainConfig::TabToolbar},
        {"FormControl", &CMainConfig::TabControl},
        {"FormAlign", &CMainConfig::TabAlign},
        {"FormUndo", &CMainConfig::TabUndo},
        {"FormProject", &CMainConfig::TabProject},
    };
    // Read once, before the loop.
    const bool projectOpen = PanelCall(PanelCalls().FormProject_Opened);
    for (const TToolWindow& w : kWindows) {
        auto* form = dynamic_cast<vcl::TForm*>(vcl::Application().FindComponent(w.name));
        if (form == nullptr) continue;
        const bool project = std::string(w.name) == "FormProject";
        if (project && !projectOpen) continue;
        // While shown, Tab hides each window whose Tab flag is set; the next Tab restores each
        // window's remembered visibility. The state flips at the end, so presses alternate.
        if (ToolWindowsShown) {
            if (MainConfig.*w.flag) form->Hide();
        } else {
            // Each window's own remembered visibility (its settings' "Visible").
            form->SetVisible(PanelCall(PanelCalls().ToolWindow_Remembered, std::string(w.name)));
        }
    }
    neet::EndWaitCursor(previous);
    // Focus returns to the frame after tool windows have been shown or hidden.
    win::SetForegroundWindow(Handle());
    ToolWindowsShown = !ToolWindowsShown;
}

void TMainForm::CheckLayerUpdate(IDocumentWindow*) {
    // The layer's histogram and edit time come with the document windows.
}

void TMainForm::UpdateOtherView(IDocumentWindow* window) {
    if (window == nullptr) return;
    for (int i = 0; i < MDIChildCount(); ++i) {
        IDocumentWindow* other = AsDocument(MDIChildren(i));
        // Only other windows on the same non-null canvas (other views of one document) are marked
        // dirty; the window itself and windows without a canvas never match.
        if (other != nullptr && other != window && other->DocCanvas() != nullptr &&
            other->DocCanvas() == window->DocCanvas())
            other->UpdateViewDirty();
    }
}

void TMainForm::ActionHelpFolderExecute(vcl::TObject*) {
    win::ShellExecuteW(Handle(), L"open", SettingsFolder_.c_str(), nullptr, nullptr, win::SW_SHOWNORMAL);
}

// --- timers -------------------------------------------------------------------------------

// The hook and the timers live in pen_messages.cpp and main_timers.cpp.

// --- services -----------------------------------------------------------------------------

std::wstring TMainForm::Str(int id) { return MainStr(id); }

vcl::UnicodeString SS(int id) { return neet::S(id); }

void TMainForm::SetInfoStatus(const std::string& text) {
    const std::wstring wide = win::CodePageToWide(win::CP_UTF8, text);
    // The panel is updated only when the converted UTF-8 text differs, so repeating the same text
    // does nothing.
    if (StatusBar->Panels(0)->Text() != wide) StatusBar->Panels(0)->SetText(wide);
}

void TMainForm::SetHintStatus(const std::string& text) {
    const std::wstring wide = win::CodePageToWide(win::CP_UTF8, text);
    if (StatusBar->Panels(1)->Text() != wide) StatusBar->Panels(1)->SetText(wide);
}

void TMainForm::ClearStatus() {
    SetInfoStatus("");
    SetHintStatus("");
}

void TMainForm::LockRelease(const std::wstring& path) {
    // Nothing is released while file locking is off.
    if (Lock.enabled) Lock.LockRelease(SettingsFolder_, path);
}

// Null checks cover calls made before these forms exist.
bool TMainForm::ProgressShown() { return FormProgress != nullptr && FormProgress->Visible(); }

bool TMainForm::MultiTouchEmulation() { return HelpDevMultiTouchEmu != nullptr && HelpDevMultiTouchEmu->Checked(); }

// --- progress hooks -----------------------------------------------------------------------

void BeforeProgressFunc(bool cancellable) {
    // Before FormProgress exists, every progress hook does nothing.
    if (FormProgress == nullptr) return;
    FormProgress->Initialize();
    FormProgress->BitBtnCancel->SetEnabled(cancellable);
    // A cancellable run never shows the window here; a non-cancellable one shows it unless
    // neet::KeyDownOnProgress() answers true.
    if (!cancellable && !neet::KeyDownOnProgress()) FormProgress->Show();
}

void AfterProgressFunc() {
    if (FormProgress != nullptr) FormProgress->Hide();
}

void DisableCancelProgressFunc() {
    if (FormProgress == nullptr || !FormProgress->Visible()) return;
    FormProgress->BitBtnCancel->SetEnabled(false);
    // Pumps messages so the disabled Cancel button shows its new state during the busy work.
    vcl::Application().ProcessMessages();
}
