// The application's settings: the fields every window reads and changes
// directly, kept in the folder "MainWindow" of config.xml, and the six
// palette labels kept in label.xml. Both files stay open as settings trees
// for the whole run; the main window reads them once at start-up and writes
// them once at a normal close, so keys nothing here knows go back to disk
// unchanged. User-interface thread only.
#pragma once

#include <array>
#include <string>

#include "app/common/lock_info.h"
#include "engine/base/config_file.h"

namespace neet {
class CMangaSystem;
}

// What config.xml keeps of the document manager's own options, carried
// between the file and the manager at start-up and at close; the manager
// holds the one copy in use.
struct TManagerOptions {
    bool multiTouchRotate = false;  // "MultiTouchRotate": two fingers also rotate the view
};

class CMainConfig {
public:
    static constexpr const char* kFolder = "MainWindow";
    static constexpr const char* kLabelFolder = "Palette";
    static constexpr int kLayerNames = 14;
    static constexpr int kRecentFonts = 10;
    static constexpr int kPaletteLabels = 6;
    static constexpr int kTabFlags = 12;
    // The child-window size limits of every canvas side.
    static constexpr int kMaxChildSide = 32760;

    CMainConfig();

    // Reads every key of "MainWindow": the fields, and the engine's shared
    // settings into system and options. A missing key, or one stored with
    // another type, keeps the default; out-of-range numbers are clamped to
    // what their users can take.
    void LoadConfig(neet::CMangaSystem* system, TManagerOptions* options);
    // Writes every key, in its fixed order, into the tree (not to disk).
    void SaveConfig(const neet::CMangaSystem* system, const TManagerOptions* options);
    // The six palette labels of label.xml, folder "Palette".
    void LoadConfigLabel();
    void SaveConfigLabel();

    // Set from construction until a stored "ChildWidth" is read: start-up
    // then computes the child placement from the main window.
    bool NeedInitWindowPos = true;
    std::wstring ConfigPath;
    neet::CConfigFile Config;
    std::wstring LabelPath;
    neet::CConfigFile Label;

    int LastOpenIndex = 0;
    std::wstring LastOpenFile;
    std::wstring LastSaveFile;
    int LangIndex = 0;  // 0 automatic, 1 Japanese, 2 English, 3 Simplified Chinese
    int JpegQuality = 80;
    int TransformFilter = 2;  // 0 nearest neighbour, 1 bilinear, 2 bicubic
    int MeshFilter = 2;
    bool TransformCenter = true;
    bool ThumbSave = false;
    bool ThumbFolder = true;
    std::wstring ThumbFolderName = L"_thumb_";
    int ThumbWidth = 256;
    bool TextSave = false;
    bool AutoBackup = false;
    std::wstring AutoBackupFolderName = L"_backup_";
    bool NaviHQ = true;
    bool DisplayFullPath = false;
    bool AutoSave = true;
    bool FontCaution = true;
    // Pages "--", "A" … "E".
    std::array<std::wstring, kPaletteLabels> PaletteLabel;
    // "LayerName1" … "LayerName14".
    std::array<std::wstring, kLayerNames> LayerName;
    int LayerPreviewPos = 0;
    int LayerPreviewPercent = 50;
    // Whether the Tab command hides each tool window.
    bool TabNavi = true, TabLayer = true, TabObject = true, TabBrush = true, TabBrushControl = true, TabColor = true,
         TabPalette = true, TabToolbar = true, TabControl = true, TabAlign = true, TabProject = true, TabUndo = true;
    // The twelve flags above in that order: navigator, layer, object, brush,
    // brush control, colour, palette, tool palette, tool options, snap,
    // project, undo.
    std::array<bool*, kTabFlags> TabFlags();
    int TabletMode = 0;  // 0 standard, 1 primary display
    int TailMode = 0;    // 0 eraser with the brush's settings, 1 the eraser tool
    bool TabletHQ = true;
    bool UseMonitorProfile = true;
    // "RecentFont1" … "RecentFont10", newest first.
    std::array<std::wstring, kRecentFonts> RecentFont;
    int ChildLeft = 0, ChildTop = 0, ChildWidth = 550, ChildHeight = 550;
};

// The default text of a layer-name key (n from 1): "Undefined n".
std::wstring DefaultLayerName(int n);
// The palette labels' keys and their defaults, in page order.
extern const std::array<const char*, CMainConfig::kPaletteLabels> kPaletteLabelKeys;
extern const std::array<const wchar_t*, CMainConfig::kPaletteLabels> kPaletteLabelDefaults;
