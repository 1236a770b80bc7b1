/*
 * Moves settings between the settings trees and where the program uses them. LoadConfig reads each
 * key of "MainWindow" into a CMainConfig field, the engine's shared CMangaSystem or the manager
 * options, and SaveConfig writes the same keys back from the same places. TReader and TWriter bind
 * one tree and folder to overloads chosen by the variable's type, so each key's stored type
 * follows the variable it goes into. A read sets a default first, then takes the file's value,
 * then applies any range check. The palette labels take the same path through the Label tree.
 */
#include "app/common/main_config.h"

#include <algorithm>
#include <cstdint>

#include "engine/base/utility.h"
#include "engine/document/system_settings.h"

// Page order: entry i is both the key and the default of PaletteLabel[i].
const std::array<const char*, CMainConfig::kPaletteLabels> kPaletteLabelKeys = {"__", "A", "B", "C", "D", "E"};
const std::array<const wchar_t*, CMainConfig::kPaletteLabels> kPaletteLabelDefaults = {L"--", L"A", L"B",
                                                                                       L"C",  L"D", L"E"};

// DefaultLayerName(3) gives "Undefined 3".
std::wstring DefaultLayerName(int n) { return L"Undefined " + std::to_wstring(n); }

namespace {

// kTabKeys[i] names the flag TabFlags() returns at index i, so both lists must keep the same
// order.
constexpr const char* kTabKeys[CMainConfig::kTabFlags] = {"TabNavi",         "TabLayer", "TabObject",  "TabBrush",
                                                          "TabBrushControl", "TabColor", "TabPalette", "TabToolbar",
                                                          "TabControl",      "TabAlign", "TabProject", "TabUndo"};

// One folder of one tree, read with each key's default already in place.
struct TReader {
    neet::CConfigFile& tree;
    const char* folder;

    // Each Get reports whether the key was read; the header's rule that a missing key keeps the
    // default rests on v being left alone when it is not.
    bool Get(const std::string& key, bool& v) const { return neet::ConfigGetBool(tree, folder, key, v); }
    bool Get(const std::string& key, int& v) const { return neet::ConfigGetNum(tree, folder, key, v); }
    bool Get(const std::string& key, double& v) const { return neet::ConfigGetReal(tree, folder, key, v); }
    bool Get(const std::string& key, std::wstring& v) const { return neet::ConfigGetStrN(tree, folder, key, v); }
    // Sets the default, then reads.
    template <class T, class D>
    bool Read(const std::string& key, T& v, const D& byDefault) const {
        v = byDefault;
        return Get(key, v);
    }
    // Reads a number and clamps what was read into lo..hi.
    bool Clamped(const std::string& key, int& v, int byDefault, int lo, int hi) const {
        // A missing key leaves the default unclamped; a stored JpegQuality of 150 becomes 100, and
        // 0 becomes 1.
        v = byDefault;
        if (!Get(key, v)) return false;
        v = std::clamp(v, lo, hi);
        return true;
    }
};

struct TWriter {
    neet::CConfigFile& tree;
    const char* folder;

    void Set(const std::string& key, bool v) const { neet::ConfigSetBool(tree, folder, key, v); }
    void Set(const std::string& key, int v) const { neet::ConfigSetNum(tree, folder, key, v); }
    void Set(const std::string& key, double v) const { neet::ConfigSetReal(tree, folder, key, v); }
    void Set(const std::string& key, const std::wstring& v) const { neet::ConfigSetStrN(tree, folder, key, v); }
    // Deleted because a string literal would otherwise pick the bool overload (pointer to bool is
    // a standard conversion, to wstring a user-defined one); wrap literals in std::wstring.
    void Set(const std::string& key, const wchar_t* v) const = delete;
};

// Numbered("LayerName", 3) gives "LayerName3".
std::string Numbered(const char* prefix, int n) { return prefix + std::to_string(n); }

// A colour pixel as the signed number a "num" value holds, and back.
int ColorToNum(neet::TBpp32 c) { return static_cast<int32_t>(c.value); }
// ColorToNum reads c.value as signed, so 0xFF0000FF is stored as -16776961. OpaqueFromNum forces
// the top byte to 0xFF, so -16776961 and 255 both give back 0xFF0000FF.
neet::TBpp32 OpaqueFromNum(int v) { return neet::TBpp32(static_cast<uint32_t>(v) | 0xFF000000u); }

}  // namespace

CMainConfig::CMainConfig() = default;

// The pointers point into this object and are valid only while it lives.
std::array<bool*, CMainConfig::kTabFlags> CMainConfig::TabFlags() {
    return {&TabNavi,    &TabLayer,   &TabObject,  &TabBrush, &TabBrushControl, &TabColor,
            &TabPalette, &TabToolbar, &TabControl, &TabAlign, &TabProject,      &TabUndo};
}

// system and options are dereferenced without a check, so both must be non-null.
void CMainConfig::LoadConfig(neet::CMangaSystem* system, TManagerOptions* options) {
    const TReader r{Config, kFolder};
    neet::CMangaSystem& sys = *system;
    neet::CMangaGrid& grid = sys.grid;
    int n = 0;
    bool b = false;
    double d = 0;

    // The child placement keeps what the constructor (or an earlier run) set.
    r.Get("ChildLeft", ChildLeft);
    // ChildLeft and ChildTop are not range-checked; only a stored width clears NeedInitWindowPos,
    // so a file with a height but no width still has the placement computed.
    r.Get("ChildTop", ChildTop);
    if (r.Get("ChildWidth", ChildWidth)) {
        ChildWidth = std::clamp(ChildWidth, 1, kMaxChildSide);
        NeedInitWindowPos = false;
    }
    if (r.Get("ChildHeight", ChildHeight)) ChildHeight = std::clamp(ChildHeight, 1, kMaxChildSide);

    r.Get("RulerShow", sys.rulerShow);
    r.Get("BrushsizeShow", sys.brushSizeShow);
    r.Get("SkipGrid", sys.skipGrid);
    r.Get("LayerPreview", sys.layerPreview);
    // The thumbnails follow the interface's magnification, once per run.
    sys.SetLayerThumb(static_cast<int>(sys.LayerThumb() * neet::UIMag()));
    r.Read("FitZoom", sys.fitZoom, true);

    if (r.Get("PixelGridUnit", n)) grid.SetPixelGridUnit(n);
    if (r.Get("PixelGrid", b)) grid.SetPixelGrid(b);
    // The grid shows only when the file says so.
    grid.SetEnabled(false);
    // The grid was switched off just before, so a missing "GridShow" leaves it off whatever it
    // was.
    if (r.Get("GridShow", b)) grid.SetEnabled(b);
    // Each spacing setter also sets its unit, so without "GridUnit" the
    // unit is that of the last spacing found.
    if (r.Get("GridPixelX", n)) grid.SetGridPixel(n, grid.PixelY());
    // Each pair keeps the other axis: with "GridPixelX" 20 and "GridPixelY" 30, the second call
    // passes PixelX() already 20.
    if (r.Get("GridPixelY", n)) grid.SetGridPixel(grid.PixelX(), n);
    if (r.Get("GridCmX", d)) grid.SetGridCm(d, grid.CmY());
    if (r.Get("GridCmY", d)) grid.SetGridCm(grid.CmX(), d);
    // Out-of-range units are clamped: 5 becomes 2, -1 becomes 0.
    if (r.Get("GridUnit", n)) grid.SetUnit(static_cast<neet::TMangaGrid>(std::clamp(n, 0, 2)));
    if (r.Get("GridSubdiv", n)) grid.SetSubdiv(n);

    // Both off never happens through the menus; a file saying so keeps the mode.
    bool ants = true, tint = true;
    // Bit 1 is the ants and bit 2 the tint, so both true gives 3.
    r.Get("SelectAnts", ants);
    r.Get("SelectColor", tint);
    if (ants || tint) sys.selectDisplay = (ants ? 1 : 0) | (tint ? 2 : 0);
    // Only the low byte is kept: 300 becomes 44.
    if (r.Get("SelectColorAlpha", n)) sys.selectColorAlpha = static_cast<uint8_t>(n & 0xFF);
    if (r.Get("SelectColorValue", n)) sys.selectColor = OpaqueFromNum(n);
    if (r.Get("QuickMaskAlpha", n)) sys.quickMaskAlpha = static_cast<uint8_t>(n & 0xFF);
    if (r.Get("QuickMaskColor", n)) sys.quickMaskColor = OpaqueFromNum(n);

    r.Read("LastOpenIndex", LastOpenIndex, 0);
    r.Read("LastOpenFile", LastOpenFile, L"");
    r.Read("LastSaveFile", LastSaveFile, L"");
    r.Read("LangIndex", LangIndex, 0);
    // Clamped applies its default before the read, like Read.
    r.Clamped("JpegQuality", JpegQuality, 80, 1, 100);
    // 0 is nearest neighbour, a choice of its own.
    r.Clamped("TransformFilter", TransformFilter, 2, 0, 2);
    r.Clamped("MeshFilter", MeshFilter, 2, 0, 2);
    r.Read("TransformCenter", TransformCenter, true);
    r.Read("ThumbSave", ThumbSave, false);
    r.Read("ThumbFolder", ThumbFolder, true);
    r.Read("ThumbFolderName", ThumbFolderName, L"_thumb_");
    r.Clamped("ThumbWidth", ThumbWidth, 256, 1, 2048);
    r.Read("TextSave", TextSave, false);
    r.Read("AutoBackup", AutoBackup, false);
    r.Read("AutoBackupFolderName", AutoBackupFolderName, L"_backup_");
    // A missing "LayerName1" gives "Undefined 1".
    for (int i = 0; i < kLayerNames; ++i) r.Read(Numbered("LayerName", i + 1), LayerName[i], DefaultLayerName(i + 1));
    // Get, not Read: a missing font key leaves whatever the entry already held.
    for (int i = 0; i < kRecentFonts; ++i) r.Get(Numbered("RecentFont", i + 1), RecentFont[i]);

    // The API number is passed on unchecked; SetTabletAPI receives it as stored.
    if (r.Get("TabletAPI", n)) sys.SetTabletAPI(n);
    r.Clamped("TabletMode", TabletMode, 0, 0, 1);
    r.Clamped("TailMode", TailMode, 0, 0, 1);
    r.Read("TabletHQ", TabletHQ, true);
    r.Get("SensitiveStylus", sys.sensitiveStylus);
    // Negative margins become 0.
    if (r.Get("FrameMarginX", n)) sys.frameMarginX = std::max(n, 0);
    if (r.Get("FrameMarginY", n)) sys.frameMarginY = std::max(n, 0);
    if (r.Get("FrameMarginUnit", n)) sys.frameMarginUnit = std::clamp(n, 0, 1);
    r.Read("NaviHQ", NaviHQ, true);
    r.Read("DisplayFullPath", DisplayFullPath, false);
    r.Read("AutoSave", AutoSave, true);
    r.Read("FontCaution", FontCaution, true);
    r.Clamped("LayerPreviewPos", LayerPreviewPos, 0, 0, 8);
    r.Clamped("LayerPreviewPercent", LayerPreviewPercent, 50, 10, 90);
    // A stored 0 becomes 1, and 360 becomes 180.
    if (r.Get("ViewRotDeg", n)) sys.viewRotDeg = std::clamp(n, 1, 180);
    r.Get("ZoomCenter", sys.zoomCenter);
    sys.dragZoomType = 1;
    // The default of 1 is set first, so a stored 2 or a missing key leaves 1.
    if (r.Get("DragZoomType", n) && (n == 0 || n == 1)) sys.dragZoomType = n;
    // Only 1 is applied; a stored 0 leaves whatever sys.dragZoomType's partner field already held.
    if (r.Get("DragZoomDir", n) && n == 1) sys.dragZoomDir = 1;
    r.Read("RightSpoit", sys.rightSpoit, false);
    r.Get("MultiTouchRotate", options->multiTouchRotate);
    r.Get("UndoLayerVisible", sys.undoLayerVisible);
    const std::array<bool*, kTabFlags> tabs = TabFlags();
    // Every tab flag defaults to true when its key is missing.
    for (size_t i = 0; i < tabs.size(); ++i) r.Read(kTabKeys[i], *tabs[i], true);
    r.Read("UseMonitorProfile", UseMonitorProfile, true);
}

// Uses the same key names as LoadConfig and writes values as held, with no clamping; system and
// options must be non-null.
void CMainConfig::SaveConfig(const neet::CMangaSystem* system, const TManagerOptions* options) {
    const TWriter w{Config, kFolder};
    const neet::CMangaSystem& sys = *system;
    const neet::CMangaGrid& grid = sys.grid;

    w.Set("ChildLeft", ChildLeft);
    w.Set("ChildTop", ChildTop);
    w.Set("ChildWidth", ChildWidth);
    w.Set("ChildHeight", ChildHeight);
    w.Set("GridShow", grid.Enabled());
    w.Set("PixelGridUnit", grid.PixelGridUnit());
    w.Set("PixelGrid", grid.PixelGrid());
    w.Set("GridPixelX", grid.PixelX());
    w.Set("GridPixelY", grid.PixelY());
    w.Set("GridCmX", grid.CmX());
    w.Set("GridCmY", grid.CmY());
    w.Set("GridUnit", static_cast<int>(grid.Unit()));
    w.Set("GridSubdiv", grid.Subdiv());
    w.Set("RulerShow", sys.rulerShow);
    w.Set("BrushsizeShow", sys.brushSizeShow);
    w.Set("SkipGrid", sys.skipGrid);
    w.Set("FitZoom", sys.fitZoom);
    w.Set("LayerPreview", sys.layerPreview);
    // selectDisplay is split back into the two booleans that LoadConfig recombines.
    w.Set("SelectAnts", (sys.selectDisplay & 1) != 0);
    w.Set("SelectColor", (sys.selectDisplay & 2) != 0);
    w.Set("SelectColorAlpha", static_cast<int>(sys.selectColorAlpha));
    // Stored as the signed number ColorToNum gives; the top byte is dropped again on load.
    w.Set("SelectColorValue", ColorToNum(sys.selectColor));
    w.Set("QuickMaskAlpha", static_cast<int>(sys.quickMaskAlpha));
    w.Set("QuickMaskColor", ColorToNum(sys.quickMaskColor));
    w.Set("LastOpenIndex", LastOpenIndex);
    w.Set("TabletAPI", sys.TabletAPI());
    w.Set("TabletMode", TabletMode);
    w.Set("TailMode", TailMode);
    w.Set("TabletHQ", TabletHQ);
    w.Set("SensitiveStylus", sys.sensitiveStylus);
    w.Set("FrameMarginX", sys.frameMarginX);
    w.Set("FrameMarginY", sys.frameMarginY);
    w.Set("FrameMarginUnit", sys.frameMarginUnit);
    w.Set("LangIndex", LangIndex);
    w.Set("JpegQuality", JpegQuality);
    w.Set("TransformFilter", TransformFilter);
    w.Set("MeshFilter", MeshFilter);
    w.Set("TransformCenter", TransformCenter);
    w.Set("ThumbSave", ThumbSave);
    w.Set("ThumbFolder", ThumbFolder);
    w.Set("ThumbFolderName", ThumbFolderName);
    w.Set("ThumbWidth", ThumbWidth);
    w.Set("TextSave", TextSave);
    w.Set("AutoBackup", AutoBackup);
    w.Set("AutoBackupFolderName", AutoBackupFolderName);
    w.Set("NaviHQ", NaviHQ);
    w.Set("DisplayFullPath", DisplayFullPath);
    w.Set("AutoSave", AutoSave);
    w.Set("FontCaution", FontCaution);
    w.Set("LayerPreviewPos", LayerPreviewPos);
    w.Set("LayerPreviewPercent", LayerPreviewPercent);
    w.Set("ViewRotDeg", sys.viewRotDeg);
    w.Set("ZoomCenter", sys.zoomCenter);
    w.Set("DragZoomType", sys.dragZoomType);
    w.Set("DragZoomDir", sys.dragZoomDir);
    w.Set("RightSpoit", sys.rightSpoit);
    w.Set("MultiTouchRotate", options->multiTouchRotate);
    w.Set("UndoLayerVisible", sys.undoLayerVisible);
    w.Set("LastOpenFile", LastOpenFile);
    w.Set("LastSaveFile", LastSaveFile);
    const std::array<bool*, kTabFlags> tabs = TabFlags();
    // Same pairing of kTabKeys[i] with tabs[i] as on load.
    for (size_t i = 0; i < tabs.size(); ++i) w.Set(kTabKeys[i], *tabs[i]);
    for (int i = 0; i < kLayerNames; ++i) w.Set(Numbered("LayerName", i + 1), LayerName[i]);
    for (int i = 0; i < kRecentFonts; ++i) w.Set(Numbered("RecentFont", i + 1), RecentFont[i]);
    w.Set("UseMonitorProfile", UseMonitorProfile);
}

void CMainConfig::LoadConfigLabel() {
    const TReader r{Label, kLabelFolder};
    // Each page whose key is missing gets its own default, such as "--" for page 0.
    for (int i = 0; i < kPaletteLabels; ++i) r.Read(kPaletteLabelKeys[i], PaletteLabel[i], kPaletteLabelDefaults[i]);
}

void CMainConfig::SaveConfigLabel() {
    const TWriter w{Label, kLabelFolder};
    for (int i = 0; i < kPaletteLabels; ++i) w.Set(kPaletteLabelKeys[i], PaletteLabel[i]);
}
