// The main window: the frame of every document window, with the status bar,
// the three timers, the settings folder and its settings files, the text
// lookups and the refresh of the tool windows by update word.
//
// Start-up: FormCreate makes the settings folder and reads the settings;
// TFormLast's creation (next to last of all windows) places the windows,
// starts the timers and marks start-up complete; the first activation opens
// the file named on the command line. Closing asks every document window
// first (a refusal ends the close with nothing written), closes them, and
// only then writes the settings.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/common/main_config.h"
#include "app/common/shell_windows.h"
#include "app/shell/file_edit_actions.h"
#include "app/shell/main_menu.h"
#include "app/shortcuts/shortcut_table.h"
#include "engine/base/recent_files.h"
#include "engine/base/tablet.h"
#include "engine/base/tool_state.h"
#include "engine/document/system_settings.h"
#include "engine/image/text_render.h"
#include "platform/vcl/common_controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/menus.h"
#include "platform/vcl/sysutils.h"
#include "platform/vcl/timer.h"

namespace neet {
class CImage32;
class CMangaEngine;
class CMangaLayer;
enum TLayerType : int32_t;
class QuokkaData;
class QuokkaEventThread;
}  // namespace neet
class TMDIChild;

// The program's title: the application's, the main window's caption and the
// caption of the engine's message boxes.
inline constexpr const wchar_t* kProgramTitle = L"kovrin+";

// The longest path, in UTF-16 units, that a second start or a drop hands
// over: the file system's limit.
inline constexpr std::uint32_t kMaxHandOverPath = 4095;

// The update-flag word's bits, each naming what to refresh.
enum TUpdateFlag : std::int32_t {
    UPDATE_LAYER = 0x1,
    UPDATE_OBJECT = 0x2,
    UPDATE_BRUSH_SIZE = 0x4,
    UPDATE_COLOR = 0x8,
    UPDATE_NAVI = 0x10,
    UPDATE_NAVI_SIZE = 0x20,
    UPDATE_ALIGN = 0x40,
    UPDATE_OBJECT_SIZE = 0x80,
    UPDATE_VIEW = 0x100,
    UPDATE_VIEW_SIZE = 0x200,
    UPDATE_BRUSH = 0x400,
    UPDATE_LAYER_SIZE = 0x800,
    UPDATE_SPOIT = 0x1000,
    UPDATE_TOOLBAR = 0x10000,
    UPDATE_TOOL = 0x20000,
    UPDATE_CONTROL = 0x80000,
    UPDATE_LAYER_ACTIVE = 0x100000,
    UPDATE_SCROLLBAR = 0x200000,
    UPDATE_LAYER_PREVIEW = 0x400000,
};

// Created first, so the application's main window. Its class name is the one
// a second start looks for.
class TMainForm : public vcl::TForm, public IMainWindow {
public:
    explicit TMainForm(vcl::TComponent* owner);
    ~TMainForm() override;

    vcl::TMainMenu* MainMenu;
#define KV_MENU_MEMBER(name, parent, caption) vcl::TMenuItem* name = nullptr;
    KV_MAIN_MENU(KV_MENU_MEMBER)
#undef KV_MENU_MEMBER
    vcl::TActionList *ActionListFile, *ActionListEdit, *ActionListSelect, *ActionListFilter, *ActionListView,
        *ActionListSnap, *ActionListColor, *ActionListTool, *ActionListWindow, *ActionListEtc;
    // Tab: hides and shows the tool windows (ChangeTabState).
    vcl::TAction* ActionWindowTab;
    // Opens the settings folder in the desktop's file manager.
    vcl::TAction* ActionHelpFolder;
    vcl::TStatusBar* StatusBar;
    vcl::TTimer* TimerWatch;
    vcl::TTimer* TimerScroll;
    vcl::TTimer* TimerAnt;
    // Opens the paths second starts handed over, after their messages.
    vcl::TTimer* TimerHandOver;
    std::vector<std::wstring> HandedOver;

    // --- members, in the order they are made ---
    neet::CTabletPC PointerInput;
    bool PointerPenDown = false;
    neet::CMRU MRUFiles;    // 16 recent files, "Config"/"MRUFiles0" …
    std::array<vcl::TMenuItem*, 16> ReOpenItems{};
    neet::CMRU MRUFolders;  // 8 recent folders, "Config"/"MRUFolders0" …
    std::array<vcl::TMenuItem*, 8> ReOpenFolders{};
    std::array<vcl::TMenuItem*, 8> ReSaveFolders{};
    std::array<vcl::TMenuItem*, 5> WindowListItems{};
    bool EraserByTail = false;
    bool FirstActivation = true;
    int LastFilter = 0;
    int DevViewMode = 0;
    std::wstring SettingsFolder_;  // the settings folder, ending in '/'
    std::wstring TemplateFolder, AutoSaveFolder, AutoSaveBackupFolder, IccProfileFolder;
    neet::CFontList FontList;  // the installed fonts, listed once at start
    CLockInfo Lock;
    CMainConfig MainConfig;
    bool ToolWindowsShown = true;
    // The document window the watch timer last refreshed for; a marker at
    // start, so that the first tick refreshes.
    IDocumentWindow* WatchedChild = nullptr;
    std::array<vcl::TMenuItem*, 10> SnapItems{};
    // The document manager's shared system settings and pen tablet reader:
    // the very objects the canvases read, so that a menu toggle shows at
    // once and the settings written at close are the ones in use.
    neet::CMangaSystem& SystemSettings;
    neet::CTablet& Tablet;
    // Whether the document manager has a free document slot; until it
    // exists, unset answers false, so nothing is opened.
    std::function<bool()> CanCreateData;
    // shortcut.xml: reading it into the shortcut table and binding the table
    // to the actions (called only when the file exists), and writing it at
    // close. Set by the shortcut table; unset, an existing file is left alone.
    std::function<void(const std::wstring& path)> ShortcutLoad;
    std::function<void(const std::wstring& path)> ShortcutSave;
    // --- command keys (shortcut_actions.cpp) ---
    // The table of command keys, built after the settings object.
    CKovrinShortcut Shortcut;
    // Sets the two hooks above to the table's reading and writing; a file
    // that cannot be written is reported and the close goes on.
    void BindShortcutTable();
    CKovrinShortcut& ShortcutTable() override { return Shortcut; }
    vcl::TComponent* FindComponent(const std::string& name) const override { return vcl::TForm::FindComponent(name); }
    // --- end of command keys ---
    // Translates the menus and windows on the first activation when the
    // language is not Japanese; set by the translation tables.
    std::function<void()> MenuTranslate;

    // --- start-up and shutdown ---
    void FormCreate(vcl::TObject* Sender);
    void FormActivate(vcl::TObject* Sender);
    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action);
    // The settings of the main window itself: placement, mouse coordinates,
    // file locks; then the locks left behind, the shortcuts, the tablet.
    void LoadConfig();
    void SaveConfig();
    // Sets the interface language from LangIndex.
    void SetLanguage();
    // Tells the user the program closes for the new language, and closes it.
    void ExitLanguage();
    // The finishing steps of start-up, run by TFormLast's creation.
    void FinishStartup();

    // --- messages ---
    void Dispatch(vcl::TMessage& message) override;
    void WMCOPYDATA(vcl::TMessage& message);
    void WMDROPFILES(vcl::TMessage& message);

    // --- refresh (the update word) ---
    void FormUpdate(std::int32_t flags) override;
    void RefreshAll();
    bool EndFloating() override;
    void EndFloatingLayerMove();
    void EndFloatingLayerMove(IDocumentWindow* window) override;
    void CancelFloatingLayerMove() override;
    bool EndTransform();
    void ChangeTabState();
    void CheckLayerUpdate(IDocumentWindow* window);
    void UpdateOtherView(IDocumentWindow* window) override;

    // --- File and Edit commands, command routines, recent files ---------------------------
    // (file_actions.cpp, edit_actions.cpp, recent_files.cpp)
#define KV_ACTION_MEMBER(action, list, item) vcl::TAction* action = nullptr;
#define KV_ACTION_HANDLER(action, list, item) void action##Execute(vcl::TObject* Sender);
#define KV_ACTION_MEMBER_NONE(action, list, item)
    KV_FILE_EDIT_ACTIONS(KV_ACTION_MEMBER, KV_ACTION_MEMBER, KV_ACTION_MEMBER)
    KV_FILE_EDIT_ACTIONS(KV_ACTION_HANDLER, KV_ACTION_MEMBER_NONE, KV_ACTION_MEMBER_NONE)
#undef KV_ACTION_MEMBER_NONE
#undef KV_ACTION_HANDLER
#undef KV_ACTION_MEMBER
    // The active document window when it holds a document; else null.
    TMDIChild* ActiveChild();
    // Makes the File and Edit actions and binds them to their menu items.
    void CreateFileEditActions();
    // The common menu epilogue: the window's key state cleared and its view
    // refreshed, then the navigator's and undo panel's controls.
    void AfterSelectMenu();
    // The save routines of the document window, reached through these hooks
    // (BindChildSteps sets them): the save-as dialog (folder
    // empty: the document's own), and the save to a path; handled is set
    // when the routine met a cancel or showed its own message. Unset, a save
    // refuses (false, handled clear).
    std::function<bool(TMDIChild* child, const std::wstring& folder, bool& handled)> SaveCanvasDialog;
    std::function<bool(TMDIChild* child, const std::wstring& path, bool& handled, bool addRecent)> SaveCanvasPath;
    // Whether the window's document is a page of the open project; unset: no.
    std::function<bool(TMDIChild* child)> ProjectManaged;
    // A new blank document window: w × h at dpi (600 for 0 or less), first
    // layer of kind (0, 1, 2 or 5), an opaque background of colour when
    // asked, and comic template 0 … 3 (any other value none) on a vector layer
    // "Background" under the first layer, which stays active; false when no
    // window could be made.
    bool CreateDocument(int width, int height, int dpi, int kind, bool opaque, std::uint32_t background,
                        int comicTemplate);
    // Adds a file to the recent files and its folder to the recent folders.
    void AddRecent(const std::wstring& path);
    // The recent-file, recent-folder and save-into-folder items' captions
    // and visibility from the lists (the File menu's opening handler).
    void ShowRecentItems();
    bool OpenMRUFile(int index);
    bool OpenMRUFolder(int index);
    bool SaveMRUFolder(int index);
    // Undo (0) or redo (1) one step of the active document.
    void UndoRedo(int mode);
    void DoCut();
    void DoCopy();
    void DoPaste();
    // 0 initialise, 1 swap, 2 fore/background, 3 transparent, 4 toggle.
    void DoColor(int kind);
    // 0 brightness, 1 RGB average; 32-bit layers only.
    void FilterMono(int kind);
    // 0 select all, 1 deselect, 2 invert.
    void DoSelect(int kind);
    // 0 zoom in, 1 zoom out (about the centre), 2 fit the canvas to the window.
    void DoZoom(int kind);
    // The active window's zoom set to the factor, about its centre.
    void SetZoom(double zoom);
    // Selection from the active layer (0), added to the selection (1), or of
    // the foreground colour (2).
    void DoSelect2(int kind);
    // 0 flip, 1 rotation 0, 2 no rotation or flip, 3 rotate left, 4 right.
    void SetView(int kind);
    // Select > Transform (0) and Mesh Transform (1): begins the floating
    // transform of the active layer or its selected part, or, while one is
    // open, ends it (asking whether to apply it). Nothing while the window
    // is busy.
    void DoTransform(int kind);
    // Lifts the pixels into the view's floating transform (0 rotate and
    // zoom, 1 mesh) and shows the strip for it, loaded from the settings.
    void BeginTransform(int kind);
    // Brush snap kinds 0 to 7, shape snap kinds 0 to 3. With a window, off
    // and parallel go through its ruler: parallel starts placing the
    // direction from the pointer (a second choice ends the placing).
    void DoSnapBrush(int kind);
    void DoSnapShape(int kind);
    // The current brush along the curve snap's points.
    void DrawCurveSnap(bool fade);
    // The document's transparent background on or off, one undo record.
    void DoTransBG();
    // The background-colour dialog; OK leaves one undo record.
    void DoBGColor();
    // The larger of top and the lowest top edge a tool window may take.
    int MaxTop(int top);
    // The snap slots of the active document, newest first, ten at most.
    void LoadSnap(int index);
    void SaveSnap();

    // --- autosave and recovery (autosave.cpp) ---
    // On a drawing tick: when the active window is idle (no button, no
    // modifier or Space held, no transform, not busy), one slice for it.
    void AutoSave();
    // One slice: layer steps for about 100 ms, then the report; a finished
    // run is joined into its kvp and backed up.
    void AutoSave(TMDIChild* child);
    // The kvi, kvibin, path-file and kvp paths of a document id (its folder
    // made when missing).
    void AutoSavePath(const std::string& id, std::wstring& kvi, std::wstring& bin, std::wstring& pathFile,
                      std::wstring& kvp);
    // Copies the id's kvp into the backup folder; past five backups the
    // oldest other one goes.
    void AutoSaveBackup(const std::string& id);
    // Removes the run's pair; with all every file and the folder too. True
    // when no folder is left.
    bool AutoSaveClean(const std::string& id, bool all);
    // Offers every folder a crash left behind, once, at the first activation.
    void AutoSaveRecover();

    // Opens the settings folder in the desktop's file manager.
    void ActionHelpFolderExecute(vcl::TObject* Sender);

    // --- pen, touch and keys from the message hook (pen_messages.cpp) ---
    // The hook: Space for the 3D editor, Alt+Space and Alt to the canvas,
    // then the pointer, Wintab and debug handlers; none of these takes the
    // message from its normal road.
    void AppMessage(win::MSG& msg, bool& handled);
    void AppRestore(vcl::TObject* Sender);
    void AppDeactivate(vcl::TObject* Sender);
    void ProcessTabletPCMessage(IDocumentWindow* w, const win::MSG& msg);
    void ProcessWintabMessage(IDocumentWindow* w, const win::MSG& msg);
    void ProcessDebugMessage(const win::MSG& msg);
    // The current Wintab sample in the window's client coordinates (the
    // client origin estimated from the frame and caption sizes).
    void GetWintabCoord(win::HWND wnd, double* x, double* y, double* pressure, double* altitude);
    // Reopens the Wintab context; false during a brush stroke.
    bool ResetTablet();
    // Switches the pen service's press-and-hold, feedback and flicks off for the window.
    void DisableFlick(win::HWND wnd);
    void OnWheneverKeydown(std::uint16_t key);
    void OnWheneverKeyup(std::uint16_t key);
    // The active window's input thread is working through queued events.
    bool EventThreadProcessing();
    bool AppMessageDebug = false;         // input messages go to the debug log
    std::uint32_t CancelledPointers = 0;  // pointer messages Wintab overrode
    // A pen sample for the document window's pen roads: (window, x, y,
    // pressure, 1.0, pointer id) and (window, x, y, pressure, altitude) in
    // client coordinates. BindChildSteps sets them; unset, nothing is drawn.
    std::function<void(IDocumentWindow*, double, double, double, double, int)> ChildTabletPC;
    std::function<void(IDocumentWindow*, double, double, double, double)> ChildWintab;
    // When the document window last recorded a key (NTick ms); unset, 0.
    std::function<std::uint64_t(IDocumentWindow*)> ChildKeyTime;
    // The window's input thread (with the input-queue option); unset, none.
    std::function<neet::QuokkaEventThread*(IDocumentWindow*)> ChildEventThread;
    // The tool the user had before the pen's eraser end switched.
    neet::CMangaTool TailSavedTool;

    // --- timers and status bar (main_timers.cpp) ---
    void TimerWatchTimer(vcl::TObject* Sender);
    void TimerScrollTimer(vcl::TObject* Sender);
    void TimerAntTimer(vcl::TObject* Sender);
    // A double click on the frame's empty area: the Open dialog in the
    // folder of the last opened file.
    void FormDblClick(vcl::TObject* Sender);
    // The idle autosave the ant timer starts; unset, none.
    std::function<void()> AutoSaveTick;
    // The Open dialog (open_dialog.cpp): true when the last chosen file opened.
    bool OpenProjectDialog(const std::wstring& initialDir);
    void TimerHandOverTimer(vcl::TObject* Sender);

    // --- what the other windows ask ---
    IDocumentWindow* AC() override;
    IDocumentWindow* ACI() override;
    std::wstring Str(int id) override;
    vcl::UnicodeString NStr(int id) { return Str(id); }
    void SetInfoStatus(const std::string& text) override;
    void SetHintStatus(const std::string& text) override;
    void ClearStatus() override;
    void LockRelease(const std::wstring& path) override;
    bool AutoSaveClean(int documentId) override;
    bool OpenProject(const std::wstring& path, bool addRecent, bool asNew) override;
    // A document window for the document (a new slot when data is null),
    // shown; null when none could be made.
    TMDIChild* CreateMDIChild(neet::QuokkaData* data);
    // Chooses a new window's zoom (fit when the canvas is larger than the
    // window, else 100 %), centres the view and marks the window usable.
    void InitChild(TMDIChild* child);
    // Finishes a window opened from a file: first zoom, refresh, the recent
    // lists (when asked) and the document's path.
    void AfterOpenProject(TMDIChild* child, const std::wstring& path, bool addRecent);
    // A window for an engine made elsewhere; null (the engine freed) when
    // none could be made.
    TMDIChild* AfterCreateNewChild(neet::CMangaEngine* core);
    // Whether some window shows the document of that path (a kvi pair's data
    // file counts as its kvi).
    bool AlreadyOpened(std::wstring path);
    // Warns about the fonts the document's text uses that are not installed
    // (when "FontCaution" is on); LackFont answers whether any is missing.
    void FontCaution(neet::CMangaEngine* core);
    bool LackFont(neet::CMangaEngine* core);
    // Opens a vector layer file into a new window (the window stays even
    // when the reader fails).
    bool OpenVectorFile(const std::wstring& path, bool addRecent);
    // Taking a file's lock after it opened, and the picture reader that is
    // the second chance of a file no reader of its extension took. Set by
    // the lock list and the picture readers; unset, no lock is taken and
    // there is no second chance.
    std::function<bool(const std::wstring& settingsFolder, const std::wstring& path)> LockAdd;
    std::function<bool(const std::wstring& path, neet::CImage32* image, int* dpi)> LoadImageAuto;
    // Sets the two above to the lock list and the picture readers, the save
    // hooks to the document window's saving and the pen hooks to its pen roads.
    void BindChildSteps();
    CMainConfig& Config() override { return MainConfig; }
    CLockInfo& LockInfo() override { return Lock; }
    const std::wstring& SettingsFolder() const override { return SettingsFolder_; }
    bool StartupDone() const override { return startupDone_; }
    bool ProgressShown() override;
    bool SaveKVPFast() override;
    bool PenInContact() override { return PointerPenDown; }
    bool MouseCoordinates() override;
    bool MultiTouchEmulation() override;
    bool DebugStrokeLogTicked() override { return DebugStrokeLog; }
    void DocumentSaved(const std::wstring& path, bool addToRecent) override;
    // Refreshes the caption of every document window.
    void UpdateAllChildCaption();
    bool IsKovrin() const { return true; }
    bool IsSteam() const { return false; }
    bool IsThirdEdition() const { return false; }
    // The test of a document window: set up and not closing.
    static bool Usable(IDocumentWindow* window);

    // --- menu state, the remaining menu commands (menu_state.cpp,
    // menu_actions.cpp, document_commands.cpp) ---
    // The opening handlers of the ten top menus: each sets, for that moment,
    // which of its items are enabled, ticked, shown and how some read.
    void FileItemClick(vcl::TObject* Sender);
    void EditItemClick(vcl::TObject* Sender);
    void SelectItemClick(vcl::TObject* Sender);
    void FilterItemClick(vcl::TObject* Sender);
    void ViewItemClick(vcl::TObject* Sender);
    void SnapItemClick(vcl::TObject* Sender);
    void ColorItemClick(vcl::TObject* Sender);
    void ToolItemClick(vcl::TObject* Sender);
    void WindowItemClick(vcl::TObject* Sender);
    void HelpItemClick(vcl::TObject* Sender);
    // Brings document window i (from the top) forward, restored.
    void ActivateChild(int index);
    // The actions of the Select, Filter, View, Snap, Color, Tool and Window
    // lists, bound to their items, and the opening handlers to the top menus.
    void CreateMenuActions();
    // The action of a name; null when there is none.
    vcl::TAction* FindAction(const std::string& name) const;
    // Document commands of the Edit, Select and Filter menus: a dialog step
    // (the form, shown modally) and an apply step with the values.
    void EditMergeAll();
    void FilterCloudExecute(int kind);
    // Image Size: the dialog, then the new size (pixels, rounded and
    // clamped) and the resolution's text (not a number: 600).
    void EditResample();
    void ApplyResample(double width, double height, const std::wstring& dpiText);
    // Canvas Size: the dialog, then the size, the anchor cell (row × 3 +
    // column) and whether the pixels outside go.
    void EditResize();
    void ApplyResize(double width, double height, int anchor, bool deleteOutside);
    // Crop to the selection's box; the answer only says whether the pixels
    // outside go.
    void EditTrim();
    // Grid Settings: the dialog, always followed by a refresh of the view.
    // It opens on GridPage (0 pixels, 1 centimetres; -1, no page, for a grid
    // kept in inches) and on OK hands ApplyGridSet the page selected as it
    // closed, that page's two spacing texts, the subdivision list's index
    // (pixels only) and the emphasis unit. Texts that do not convert leave
    // that page's settings; the emphasis unit is always taken.
    void GridSet();
    static int GridPage(const neet::CMangaGrid& grid);
    void ApplyGridSet(int page, const std::wstring& width, const std::wstring& height, int subdivIndex, int emphasis);
    // The selection family: the dialog, then the values.
    void SelectExtend();
    void SelectShrink();
    void SelectBlur();
    void SelectFillBorder();
    void ApplySelectExtend(bool grow, int radius, bool round);
    void ApplySelectBlur(int radius);
    void ApplySelectFillBorder(int placement, int width, bool round);
    // The selection to its bounding rectangle; from the pixels of a layer
    // (the index, -1 for none), replacing or added; of the foreground colour.
    void SelectRectize();
    void SelectImportLayer(int layer, bool add);
    void SelectForeColor();
    // The active layer's index in the active document; -1 without a layer.
    int ActiveLayerIndex();
    // The centre of the layer's first painted tile, row by row; (0, 0) for
    // none and for layers without pixels of their own.
    static void GetTopLeftPos(const neet::CMangaLayer* layer, int* x, int* y);
    // A typed canvas side in pixels: rounded, then kept within 1 … 32760.
    static int CanvasSide(double pixels);
    // Runs the filter of a last-filter id without storing it.
    void RunFilter(int id);
    // Which of the 26 tool items (Tool menu order) is the current tool.
    static int CurrentToolIndex();
    // Makes tool index (Tool menu order) current, unless the window is busy;
    // a chosen (not automatic) tool is also kept as the saved tool.
    void SetActiveTool(int index, bool automatic = false);
    int ActiveToolIndex = -1;
    neet::CMangaTool SavedTool;
    // Adds a layer of the kind (neet::TLayerAddType) to the active document,
    // as the layer panel's add commands do; the panel's rows run it until
    // the panel sets them.
    void AddLayer(int type);
    // The selection colour dialog's OK: the tint outside the selection and
    // the quick mask's colour, each opacity (a track bar position) truncated
    // and kept within 16 … 240.
    void ApplySelectColorSettings(neet::TBpp32 selectColor, double selectAlpha, neet::TBpp32 quickMaskColor,
                                  double quickMaskAlpha);
    // The layer preview dialog's OK: its place list's item (column by column)
    // and the size in percent (10 … 90).
    void ApplyLayerPreviewSettings(int item, int percent);
    // The active document's display colour transform applied to a swatch.
    void ApplyCMS(neet::CImage32* image);
    // After the window's colour management changed, under the wait cursor:
    // the whole view redrawn, the colour and tool-option views, the palette.
    void AfterCMSMenu(TMDIChild* child);
    // Applies the developer view mode to the manager and every window.
    void UpdateViewMode();
    // Whether the view draws through its tile cache (the developer's GPU
    // view); the scroll and hand logs read it.
    bool ViewModeGPU();
    std::vector<vcl::TAction*> MenuActions;
    // The check marks of the items that keep their own state.
    bool DebugStrokeLog = false;

private:
    bool startupDone_ = false;
    bool wintabStroke_ = false;  // a Wintab stroke started inside the client area
};

extern TMainForm* MainForm;

// One autosave slice: what the last step answered and how many layer (or
// final) steps ran, with their log line.
struct TAutoSaveSlice {
    int code = 3;
    int steps = 0;
    std::wstring log;
};
// The layer steps of one slice stop once they took this long together.
inline constexpr std::uint64_t kAutoSaveSliceMs = 100;
// Runs step until a run begins or ends, nothing is due, a step fails, or the
// layer steps took kAutoSaveSliceMs; layer names the step about to run.
TAutoSaveSlice AutoSaveSlice(const std::function<int()>& step, const std::function<int()>& layer);

// The accelerator prefix of recent file i in the File menu ("&1  " … "&9  ",
// then "&0  ", "&q  " … "&y  ").
std::wstring RecentFilePrefix(int i);

// The engine message of id as a component-library string.
vcl::UnicodeString SS(int id);

// The interface language (0 Japanese, 1 English, 2 Simplified Chinese) that
// LangIndex chooses for a user of language id userLang; current when the
// choice leaves it as it is.
int LanguageFor(int langIndex, std::uint16_t userLang, int current);

// The engine's progress hooks: the progress window's reset and showing,
// hiding, and the Cancel button's disabling.
void BeforeProgressFunc(bool cancellable);
void AfterProgressFunc();
void DisableCancelProgressFunc();

// Starts a new group in the debug log (an empty line) when the message kind
// differs from the one logged last, and records it.
void UpdateLastMsg(std::uint32_t message);
