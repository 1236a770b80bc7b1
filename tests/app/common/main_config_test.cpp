/*
 * Tests CMainConfig. LoadConfig reads the "MainWindow" keys of its Config tree into itself, an
 * engine CMangaSystem and TManagerOptions, clamping or replacing values it cannot use. SaveConfig
 * writes them back in a fixed key order, and LoadConfigLabel and SaveConfigLabel handle the
 * palette labels in the Label tree. Most tests fill the tree directly; the round trip saves to a
 * temporary file and opens it again. TLoaded reproduces start-up: options are set, the tree is
 * filled, then LoadConfig runs.
 */
#include "app/common/main_config.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/utility.h"
#include "engine/document/system_settings.h"
#include "tests/support/test_support.h"

namespace {

// What a settings file holds, put straight into the tree as Open would.
using TFill = std::function<void(neet::CConfigFile& tree)>;

// Each helper stores a typed value; one case shows a number stored under a bool key is ignored.
void Num(neet::CConfigFile& t, const char* key, int v) { neet::ConfigSetNum(t, "MainWindow", key, v); }
void Bool(neet::CConfigFile& t, const char* key, bool v) { neet::ConfigSetBool(t, "MainWindow", key, v); }
void Real(neet::CConfigFile& t, const char* key, double v) { neet::ConfigSetReal(t, "MainWindow", key, v); }

// A start-up's reading: the settings of a fresh run after the file's keys.
struct TLoaded {
    CMainConfig config;
    neet::CMangaSystem system;
    TManagerOptions options;

    // A null fill leaves the tree empty, so every setting takes its default.
    explicit TLoaded(const TFill& fill) {
        options.multiTouchRotate = true;  // the creation handler switches it on before reading
        if (fill) fill(config.Config);
        config.LoadConfig(&system, &options);
    }
};

// Collects value names from every folder with that name, in stored order; an absent folder gives
// an empty list.
std::vector<std::string> Keys(const neet::CConfigFile& tree, const std::string& folder) {
    std::vector<std::string> keys;
    for (size_t f = 0; f < tree.FolderNames().size(); ++f)
        if (tree.FolderNames()[f] == folder)
            for (const neet::CConfigValue& v : tree.FolderValues(f)) keys.push_back(v.name);
    return keys;
}

// Layer names default to "Undefined 1" through "Undefined 14", and all ten recent fonts are empty.
TEST(MainConfig, WithoutAFileEverySettingTakesItsDefault) {
    const TLoaded l(nullptr);
    const CMainConfig& c = l.config;
    const neet::CMangaSystem& s = l.system;
    EXPECT_TRUE(c.NeedInitWindowPos);
    EXPECT_EQ(c.ChildWidth, 550);
    EXPECT_EQ(c.ChildHeight, 550);
    EXPECT_EQ(c.JpegQuality, 80);
    EXPECT_EQ(c.TransformFilter, 2);
    EXPECT_EQ(c.MeshFilter, 2);
    EXPECT_EQ(c.ThumbFolderName, L"_thumb_");
    EXPECT_EQ(c.AutoBackupFolderName, L"_backup_");
    EXPECT_EQ(c.ThumbWidth, 256);
    EXPECT_EQ(c.LayerName[0], L"Undefined 1");
    EXPECT_EQ(c.LayerName[13], L"Undefined 14");
    EXPECT_EQ(c.RecentFont[9], L"");
    EXPECT_EQ(c.LayerPreviewPercent, 50);
    EXPECT_TRUE(c.TabUndo && c.TabNavi && c.TabletHQ && c.UseMonitorProfile && c.AutoSave && c.FontCaution);
    EXPECT_FALSE(c.ThumbSave || c.TextSave || c.AutoBackup || c.DisplayFullPath);
    // The engine's side.
    EXPECT_TRUE(s.rulerShow);
    EXPECT_FALSE(s.brushSizeShow || s.skipGrid || s.layerPreview || s.sensitiveStylus || s.zoomCenter || s.rightSpoit);
    EXPECT_FALSE(s.grid.Enabled());
    EXPECT_EQ(s.grid.Unit(), neet::GRID_CM);
    EXPECT_EQ(s.grid.PixelX(), 100);
    EXPECT_DOUBLE_EQ(s.grid.CmY(), 1.0);
    EXPECT_EQ(s.grid.Subdiv(), 1);
    EXPECT_TRUE(s.grid.PixelGrid());
    EXPECT_EQ(s.grid.PixelGridUnit(), 8);
    EXPECT_EQ(s.selectDisplay, 3);
    EXPECT_EQ(s.selectColor.value, 0xFF0000FFu);
    EXPECT_EQ(s.quickMaskColor.value, 0xFFFF0000u);
    EXPECT_EQ(s.selectColorAlpha, 96);
    EXPECT_EQ(s.TabletAPI(), 0);
    EXPECT_EQ(s.frameMarginX, 2);
    EXPECT_EQ(s.frameMarginY, 6);
    EXPECT_TRUE(s.fitZoom);
    EXPECT_EQ(s.dragZoomType, 1);
    EXPECT_EQ(s.dragZoomDir, 0);
    EXPECT_EQ(s.viewRotDeg, 30);
    EXPECT_TRUE(s.undoLayerVisible);
    // This stays true only because no file key overrode the value set before loading.
    EXPECT_TRUE(l.options.multiTouchRotate);
    // 36 at interface magnification 1.0; the magnification test shows it scaling.
    EXPECT_EQ(s.LayerThumb(), 36);
}

// what labels the case through SCOPED_TRACE; fill writes the keys and check inspects the result.
struct TLoadCase {
    const char* what;
    TFill fill;
    std::function<void(const TLoaded& l)> check;
};

// Each case starts from an empty tree plus its own keys and checks only what it names. Most
// out-of-range numbers go to the nearest bound: TabletMode 5 gives 1, -2 gives 0, TailMode 3 gives
// 1, GridUnit 7 gives inch, -4 gives pixel, and TabletAPI 5 gives 2.
TEST(MainConfig, LoadingTakesWhatTheFileSaysWithinWhatItsUsersCanTake) {
    const TLoadCase cases[] = {
        {"ChildWidth alone marks the child placement as stored", [](auto& t) { Num(t, "ChildWidth", 700); },
         [](const TLoaded& l) {
             // ChildWidth alone clears NeedInitWindowPos, while ChildHeight alone does not. The
             // height keeps its default of 550.
             EXPECT_FALSE(l.config.NeedInitWindowPos);
             EXPECT_EQ(l.config.ChildWidth, 700);
             EXPECT_EQ(l.config.ChildHeight, 550);
         }},
        {"ChildHeight alone leaves the placement to be computed", [](auto& t) { Num(t, "ChildHeight", 700); },
         [](const TLoaded& l) { EXPECT_TRUE(l.config.NeedInitWindowPos); }},
        {"child sizes outside a canvas side", [](auto& t) { Num(t, "ChildWidth", 0), Num(t, "ChildHeight", 40000); },
         [](const TLoaded& l) {
             // Child sizes are clamped to 1..32760.
             EXPECT_EQ(l.config.ChildWidth, 1);
             EXPECT_EQ(l.config.ChildHeight, 32760);
         }},
        {"TabletMode 5", [](auto& t) { Num(t, "TabletMode", 5); },
         [](const TLoaded& l) { EXPECT_EQ(l.config.TabletMode, 1); }},
        {"TabletMode -2", [](auto& t) { Num(t, "TabletMode", -2); },
         [](const TLoaded& l) { EXPECT_EQ(l.config.TabletMode, 0); }},
        {"a bool stored as a num keeps the default", [](auto& t) { Num(t, "ThumbSave", 1); },
         [](const TLoaded& l) { EXPECT_FALSE(l.config.ThumbSave); }},
        {"nearest neighbour survives", [](auto& t) { Num(t, "TransformFilter", 0), Num(t, "MeshFilter", 0); },
         [](const TLoaded& l) {
             // 0 is a valid filter, so it is kept rather than replaced by the default of 2.
             EXPECT_EQ(l.config.TransformFilter, 0);
             EXPECT_EQ(l.config.MeshFilter, 0);
         }},
        {"filters past the list", [](auto& t) { Num(t, "TransformFilter", 7), Num(t, "MeshFilter", -1); },
         [](const TLoaded& l) {
             // Filters are clamped, not reset: 7 becomes 2 and -1 becomes 0.
             EXPECT_EQ(l.config.TransformFilter, 2);
             EXPECT_EQ(l.config.MeshFilter, 0);
         }},
        {"bilinear stays", [](auto& t) { Num(t, "TransformFilter", 1); },
         [](const TLoaded& l) { EXPECT_EQ(l.config.TransformFilter, 1); }},
        {"JPEG quality and thumbnail width below their range",
         [](auto& t) { Num(t, "JpegQuality", 0), Num(t, "ThumbWidth", -5); },
         [](const TLoaded& l) {
             // JPEG quality has the range 1..100 and thumbnail width 1..2048.
             EXPECT_EQ(l.config.JpegQuality, 1);
             EXPECT_EQ(l.config.ThumbWidth, 1);
         }},
        {"JPEG quality and thumbnail width above their range",
         [](auto& t) { Num(t, "JpegQuality", 101), Num(t, "ThumbWidth", 100000); },
         [](const TLoaded& l) {
             EXPECT_EQ(l.config.JpegQuality, 100);
             EXPECT_EQ(l.config.ThumbWidth, 2048);
         }},
        {"layer preview position and size",
         [](auto& t) { Num(t, "LayerPreviewPos", 9), Num(t, "LayerPreviewPercent", 5); },
         [](const TLoaded& l) {
             // Position is clamped to 0..8 and percentage to 10..90: 9 becomes 8 and 5 becomes 10.
             EXPECT_EQ(l.config.LayerPreviewPos, 8);
             EXPECT_EQ(l.config.LayerPreviewPercent, 10);
         }},
        {"layer preview below and above",
         [](auto& t) { Num(t, "LayerPreviewPos", -1), Num(t, "LayerPreviewPercent", 95); },
         [](const TLoaded& l) {
             // -1 becomes 0 and 95 becomes 90.
             EXPECT_EQ(l.config.LayerPreviewPos, 0);
             EXPECT_EQ(l.config.LayerPreviewPercent, 90);
         }},
        {"tail mode", [](auto& t) { Num(t, "TailMode", 3); },
         [](const TLoaded& l) { EXPECT_EQ(l.config.TailMode, 1); }},
        {"frame margins and their unit",
         [](auto& t) { Num(t, "FrameMarginX", -3), Num(t, "FrameMarginY", -1), Num(t, "FrameMarginUnit", 4); },
         [](const TLoaded& l) {
             // Negative margins become 0, and unit 4 becomes 1.
             EXPECT_EQ(l.system.frameMarginX, 0);
             EXPECT_EQ(l.system.frameMarginY, 0);
             // View rotation steps are clamped to 1..180: 0 gives 1 and 400 gives 180.
             EXPECT_EQ(l.system.frameMarginUnit, 1);
         }},
        {"view rotation step 0", [](auto& t) { Num(t, "ViewRotDeg", 0); },
         [](const TLoaded& l) { EXPECT_EQ(l.system.viewRotDeg, 1); }},
        {"view rotation step 400", [](auto& t) { Num(t, "ViewRotDeg", 400); },
         [](const TLoaded& l) { EXPECT_EQ(l.system.viewRotDeg, 180); }},
        {"a missing layer name",
         [](auto& t) {
             // Keys are numbered from 1 and stored at index 0 upward; the absent LayerName2 and
             // LayerName3 keep their defaults.
             neet::ConfigSetStrN(t, "MainWindow", "LayerName1", L"Line art");
             neet::ConfigSetStrN(t, "MainWindow", "LayerName4", L"Colour");
         },
         [](const TLoaded& l) {
             EXPECT_EQ(l.config.LayerName[0], L"Line art");
             EXPECT_EQ(l.config.LayerName[2], L"Undefined 3");
             EXPECT_EQ(l.config.LayerName[3], L"Colour");
         }},
        {"grid in pixels, clamped", [](auto& t) { Num(t, "GridPixelX", 2), Num(t, "GridPixelY", 2000); },
         [](const TLoaded& l) {
             // A pixel grid key sets the pixel unit. Pixel sizes are clamped to 5..1000, so 2
             // gives 5 and 2000 gives 1000.
             EXPECT_EQ(l.system.grid.Unit(), neet::GRID_PIXEL);
             EXPECT_EQ(l.system.grid.PixelX(), 5);
             EXPECT_EQ(l.system.grid.PixelY(), 1000);
         }},
        {"grid in centimetres after pixels", [](auto& t) { Num(t, "GridPixelX", 50), Real(t, "GridCmY", 200.0); },
         [](const TLoaded& l) {
             // With a centimetre key also present the unit ends as centimetres, PixelX keeps 50,
             // and 200 cm is clamped to 100.
             EXPECT_EQ(l.system.grid.Unit(), neet::GRID_CM);
             EXPECT_EQ(l.system.grid.PixelX(), 50);
             EXPECT_DOUBLE_EQ(l.system.grid.CmY(), 100.0);
         }},
        {"grid unit stored last wins", [](auto& t) { Num(t, "GridPixelX", 50), Num(t, "GridUnit", 2); },
         [](const TLoaded& l) { EXPECT_EQ(l.system.grid.Unit(), neet::GRID_INCH); }},
        {"grid unit past the list", [](auto& t) { Num(t, "GridUnit", 7); },
         [](const TLoaded& l) { EXPECT_EQ(l.system.grid.Unit(), neet::GRID_INCH); }},
        {"grid unit below the list", [](auto& t) { Num(t, "GridUnit", -4); },
         [](const TLoaded& l) { EXPECT_EQ(l.system.grid.Unit(), neet::GRID_PIXEL); }},
        {"grid shown and subdivided", [](auto& t) { Bool(t, "GridShow", true), Num(t, "GridSubdiv", 40); },
         [](const TLoaded& l) {
             // GridSubdiv 40 is clamped to 10. For selection display, ants alone gives 1, tint
             // alone gives 2, and turning both off falls back to ants.
             EXPECT_TRUE(l.system.grid.Enabled());
             EXPECT_EQ(l.system.grid.Subdiv(), 10);
         }},
        {"both selection displays off keep ants",
         [](auto& t) { Bool(t, "SelectAnts", false), Bool(t, "SelectColor", false); },
         [](const TLoaded& l) { EXPECT_EQ(l.system.selectDisplay, 1); }},
        {"ants only", [](auto& t) { Bool(t, "SelectColor", false); },
         [](const TLoaded& l) { EXPECT_EQ(l.system.selectDisplay, 1); }},
        {"tint only", [](auto& t) { Bool(t, "SelectAnts", false); },
         [](const TLoaded& l) { EXPECT_EQ(l.system.selectDisplay, 2); }},
        {"colours become opaque, opacities keep their low byte",
         [](auto& t) {
             // Stored colours gain an opaque top byte. Opacities keep only their low byte: 300 &
             // 0xFF is 44 and -1 becomes 255.
             Num(t, "SelectColorValue", 0x00123456), Num(t, "QuickMaskColor", 0x00ABCDEF);
             Num(t, "SelectColorAlpha", 300), Num(t, "QuickMaskAlpha", -1);
         },
         [](const TLoaded& l) {
             EXPECT_EQ(l.system.selectColor.value, 0xFF123456u);
             EXPECT_EQ(l.system.quickMaskColor.value, 0xFFABCDEFu);
             EXPECT_EQ(l.system.selectColorAlpha, 44);
             EXPECT_EQ(l.system.quickMaskAlpha, 255);
         }},
        {"constant drag zoom across", [](auto& t) { Num(t, "DragZoomType", 0), Num(t, "DragZoomDir", 1); },
         [](const TLoaded& l) {
             // 0 and 1 are both accepted values.
             EXPECT_EQ(l.system.dragZoomType, 0);
             EXPECT_EQ(l.system.dragZoomDir, 1);
         }},
        {"drag zoom values it does not know", [](auto& t) { Num(t, "DragZoomType", 5), Num(t, "DragZoomDir", 2); },
         [](const TLoaded& l) {
             // Unknown drag-zoom values are reset to the defaults 1 and 0 rather than clamped; a
             // direction of 2 gives 0, not 1.
             EXPECT_EQ(l.system.dragZoomType, 1);
             EXPECT_EQ(l.system.dragZoomDir, 0);
         }},
        {"tablet interface past the list", [](auto& t) { Num(t, "TabletAPI", 5); },
         [](const TLoaded& l) { EXPECT_EQ(l.system.TabletAPI(), 2); }},
        {"fit zoom, right-button pick and rotation stored off",
         [](auto& t) { Bool(t, "FitZoom", false), Bool(t, "RightSpoit", true), Bool(t, "MultiTouchRotate", false); },
         [](const TLoaded& l) {
             // A stored false overrides the true set on the options before loading.
             EXPECT_FALSE(l.system.fitZoom);
             EXPECT_TRUE(l.system.rightSpoit);
             EXPECT_FALSE(l.options.multiTouchRotate);
         }},
        {"a Tab flag", [](auto& t) { Bool(t, "TabColor", false); },
         [](const TLoaded& l) {
             // One Tab key changes only its own flag.
             EXPECT_FALSE(l.config.TabColor);
             EXPECT_TRUE(l.config.TabPalette);
         }},
    };
    for (const TLoadCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh TLoaded, so no case sees another's keys.
        const TLoaded l(c.fill);
        c.check(l);
    }
}

TEST(MainConfig, TheLayerThumbnailFollowsTheInterfaceMagnification) {
    // The thumbnail size is fixed when loading: 36 * 1.5 = 54. The magnification is restored right
    // after loading so that later tests see 1.0.
    neet::SetUIMag(1.5);
    const TLoaded l(nullptr);
    neet::SetUIMag(1.0);
    EXPECT_EQ(l.system.LayerThumb(), 54);
}

// The writer's fixed sequence, which a new file lists in this order.
const std::vector<std::string>& WriterSequence() {
    // Built once on first call: 72 named keys, then LayerName1 to LayerName14, RecentFont1 to
    // RecentFont10 and UseMonitorProfile, 97 in all.
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> k = {"ChildLeft",        "ChildTop",        "ChildWidth",
                                      "ChildHeight",      "GridShow",        "PixelGridUnit",
                                      "PixelGrid",        "GridPixelX",      "GridPixelY",
                                      "GridCmX",          "GridCmY",         "GridUnit",
                                      "GridSubdiv",       "RulerShow",       "BrushsizeShow",
                                      "SkipGrid",         "FitZoom",         "LayerPreview",
                                      "SelectAnts",       "SelectColor",     "SelectColorAlpha",
                                      "SelectColorValue", "QuickMaskAlpha",  "QuickMaskColor",
                                      "LastOpenIndex",    "TabletAPI",       "TabletMode",
                                      "TailMode",         "TabletHQ",        "SensitiveStylus",
                                      "FrameMarginX",     "FrameMarginY",    "FrameMarginUnit",
                                      "LangIndex",        "JpegQuality",     "TransformFilter",
                                      "MeshFilter",       "TransformCenter", "ThumbSave",
                                      "ThumbFolder",      "ThumbFolderName", "ThumbWidth",
                                      "TextSave",         "AutoBackup",      "AutoBackupFolderName",
                                      "NaviHQ",           "DisplayFullPath", "AutoSave",
                                      "FontCaution",      "LayerPreviewPos", "LayerPreviewPercent",
                                      "ViewRotDeg",       "ZoomCenter",      "DragZoomType",
                                      "DragZoomDir",      "RightSpoit",      "MultiTouchRotate",
                                      "UndoLayerVisible", "LastOpenFile",    "LastSaveFile",
                                      "TabNavi",          "TabLayer",        "TabObject",
                                      "TabBrush",         "TabBrushControl", "TabColor",
                                      "TabPalette",       "TabToolbar",      "TabControl",
                                      "TabAlign",         "TabProject",      "TabUndo"};
        // LayerName1 to LayerName14 correspond to LayerName[0] to LayerName[13].
        for (int i = 1; i <= 14; ++i) k.push_back("LayerName" + std::to_string(i));
        for (int i = 1; i <= 10; ++i) k.push_back("RecentFont" + std::to_string(i));
        k.push_back("UseMonitorProfile");
        return k;
    }();
    return keys;
}

TEST(MainConfig, SavingWritesEveryKeyInItsOrderAndKeepsTheFilesOwn) {
    TLoaded fresh(nullptr);
    fresh.config.SaveConfig(&fresh.system, &fresh.options);
    // A tree that starts empty lists exactly the writer's sequence.
    EXPECT_EQ(Keys(fresh.config.Config, "MainWindow"), WriterSequence());

    // A file of an earlier run: its keys keep their places, an unread key its value.
    TLoaded old([](neet::CConfigFile& t) {
        neet::ConfigSetStrN(t, "MainWindow", "SomethingOld", L"kept");
        Num(t, "JpegQuality", 90);
        Num(t, "Left", 12);
        neet::ConfigSetStrN(t, "BrushWindow", "Current", L"pen");
    });
    // Keys already present keep their places and missing ones are appended. The size is the
    // sequence plus 2 because SomethingOld and Left are not in it, while JpegQuality is.
    old.config.SaveConfig(&old.system, &old.options);
    const std::vector<std::string> keys = Keys(old.config.Config, "MainWindow");
    ASSERT_EQ(keys.size(), WriterSequence().size() + 2);
    EXPECT_EQ(keys[0], "SomethingOld");
    EXPECT_EQ(keys[1], "JpegQuality");
    EXPECT_EQ(keys[2], "Left");
    std::wstring kept;
    EXPECT_TRUE(neet::ConfigGetStrN(old.config.Config, "MainWindow", "SomethingOld", kept));
    EXPECT_EQ(kept, L"kept");
    // Other folders come through the save untouched.
    EXPECT_EQ(Keys(old.config.Config, "BrushWindow"), std::vector<std::string>{"Current"});
}

TEST(MainConfig, WhatIsSavedComesBackAtTheNextStart) {
    TLoaded first(nullptr);
    CMainConfig& c = first.config;
    neet::CMangaSystem& s = first.system;
    c.ChildLeft = 10, c.ChildTop = 20, c.ChildWidth = 640, c.ChildHeight = 480;
    c.LastOpenFile = L"/home/artist/page 1.kvp";
    c.LangIndex = 2, c.JpegQuality = 95, c.TransformFilter = 0, c.MeshFilter = 1;
    // A non-ASCII folder name must survive the file round trip.
    c.ThumbFolderName = L"サムネイル";
    c.LayerName[6] = L"ink";
    c.RecentFont[0] = L"Noto Sans CJK JP";
    c.TabBrush = false, c.TabletMode = 1, c.TailMode = 1, c.UseMonitorProfile = false;
    c.LayerPreviewPos = 8, c.LayerPreviewPercent = 90;
    s.grid.SetEnabled(true);
    s.grid.SetGridCm(2.5, 0.5);
    s.grid.SetGridPixel(64, 32);
    s.grid.SetUnit(neet::GRID_INCH);
    s.grid.SetSubdiv(4);
    s.selectDisplay = 2;
    s.selectColor = neet::TBpp32(0xFF00FF00u);
    s.quickMaskAlpha = 200;
    s.SetTabletAPI(1);
    s.fitZoom = false, s.dragZoomType = 0, s.dragZoomDir = 1, s.viewRotDeg = 15, s.rightSpoit = true;
    first.options.multiTouchRotate = false;
    c.SaveConfig(&s, &first.options);
    const std::string folder = kvtest::MakeTempDir();
    const std::wstring path = std::wstring(folder.begin(), folder.end()) + L"/config.xml";
    ASSERT_TRUE(c.Config.Save(path));

    // The next start's tree is opened from the saved file before LoadConfig reads it.
    TLoaded next([&](neet::CConfigFile& t) { ASSERT_TRUE(t.Open(path)); });
    const CMainConfig& n = next.config;
    const neet::CMangaSystem& ns = next.system;
    // False because ChildWidth was saved.
    EXPECT_FALSE(n.NeedInitWindowPos);
    EXPECT_EQ(n.ChildLeft, 10);
    EXPECT_EQ(n.ChildHeight, 480);
    EXPECT_EQ(n.LastOpenFile, c.LastOpenFile);
    EXPECT_EQ(n.LangIndex, 2);
    EXPECT_EQ(n.JpegQuality, 95);
    EXPECT_EQ(n.TransformFilter, 0);
    EXPECT_EQ(n.MeshFilter, 1);
    EXPECT_EQ(n.ThumbFolderName, L"サムネイル");
    EXPECT_EQ(n.LayerName[6], L"ink");
    EXPECT_EQ(n.RecentFont[0], L"Noto Sans CJK JP");
    EXPECT_FALSE(n.TabBrush);
    EXPECT_EQ(n.TabletMode, 1);
    EXPECT_EQ(n.TailMode, 1);
    EXPECT_FALSE(n.UseMonitorProfile);
    EXPECT_EQ(n.LayerPreviewPos, 8);
    EXPECT_TRUE(ns.grid.Enabled());
    EXPECT_EQ(ns.grid.Unit(), neet::GRID_INCH);
    EXPECT_DOUBLE_EQ(ns.grid.CmX(), 2.5);
    EXPECT_EQ(ns.grid.PixelY(), 32);
    EXPECT_EQ(ns.grid.Subdiv(), 4);
    EXPECT_EQ(ns.selectDisplay, 2);
    EXPECT_EQ(ns.selectColor.value, 0xFF00FF00u);
    EXPECT_EQ(ns.quickMaskAlpha, 200);
    EXPECT_EQ(ns.TabletAPI(), 1);
    EXPECT_FALSE(ns.fitZoom);
    EXPECT_EQ(ns.dragZoomType, 0);
    EXPECT_EQ(ns.dragZoomDir, 1);
    EXPECT_EQ(ns.viewRotDeg, 15);
    EXPECT_TRUE(ns.rightSpoit);
    EXPECT_FALSE(next.options.multiTouchRotate);
}

// The first page's label is read from the key "__" and defaults to "--"; the other five pages
// default to their own letter. An empty string is kept as a label, while a number stored under B
// and a "--" key are ignored.
TEST(MainConfig, PaletteLabels) {
    struct Case {
        const char* what;
        TFill fill;
        std::vector<std::wstring> labels;
    };
    const Case cases[] = {
        {"no label.xml", nullptr, {L"--", L"A", L"B", L"C", L"D", L"E"}},
        {"an empty label, a label of another type, and the page's name as a key",
         [](neet::CConfigFile& t) {
             neet::ConfigSetStrN(t, "Palette", "A", L"");
             neet::ConfigSetNum(t, "Palette", "B", 3);
             neet::ConfigSetStrN(t, "Palette", "--", L"ignored");
             neet::ConfigSetStrN(t, "Palette", "E", L"肌");
         },
         {L"--", L"", L"B", L"C", L"D", L"肌"}},
        {"the first page's own key",
         [](neet::CConfigFile& t) { neet::ConfigSetStrN(t, "Palette", "__", L"Skin"); },
         {L"Skin", L"A", L"B", L"C", L"D", L"E"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMainConfig config;
        // A null fill leaves the Label tree empty, so every label takes its default.
        if (c.fill) c.fill(config.Label);
        config.LoadConfigLabel();
        EXPECT_EQ(std::vector<std::wstring>(config.PaletteLabel.begin(), config.PaletteLabel.end()), c.labels);
    }

    CMainConfig fresh;
    fresh.LoadConfigLabel();
    fresh.SaveConfigLabel();
    // Saving writes the six keys in page order, and the Label tree holds no folder besides
    // Palette.
    EXPECT_EQ(Keys(fresh.Label, "Palette"), (std::vector<std::string>{"__", "A", "B", "C", "D", "E"}));
    EXPECT_EQ(fresh.Label.FolderNames(), std::vector<std::string>{"Palette"});
}

}  // namespace
