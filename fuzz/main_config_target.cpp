// The application settings: the bytes are a config.xml and a label.xml.
// Whatever they hold, every number comes out within what its users take,
// and what a save writes reads back to the same settings.
#include <fstream>
#include <string>

#include "app/common/main_config.h"
#include "engine/base/text.h"
#include "engine/document/system_settings.h"
#include "fuzz/targets.h"

namespace kvfuzz {

namespace {

// Both ends count: InRange(v, 1, 100) takes 1 and 100 and refuses 0 and 101.
bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

// These are the ranges any loaded settings must land in, whatever the file held; it runs after the
// first load and again after reloading what was saved, so both paths are held to them.
void CheckRanges(const CMainConfig& c, const neet::CMangaSystem& s) {
    FuzzCheck(InRange(c.JpegQuality, 1, 100) && InRange(c.ThumbWidth, 1, 2048), "quality and thumbnail in range");
    FuzzCheck(InRange(c.TransformFilter, 0, 2) && InRange(c.MeshFilter, 0, 2), "filters name a filter");
    FuzzCheck(
        InRange(c.ChildWidth, 1, CMainConfig::kMaxChildSide) && InRange(c.ChildHeight, 1, CMainConfig::kMaxChildSide),
        "child sizes are canvas sides");
    FuzzCheck(InRange(c.LayerPreviewPos, 0, 8) && InRange(c.LayerPreviewPercent, 10, 90), "layer preview in range");
    FuzzCheck(InRange(c.TabletMode, 0, 1) && InRange(c.TailMode, 0, 1), "tablet modes in range");
    FuzzCheck(InRange(s.grid.Unit(), 0, 2) && InRange(s.grid.Subdiv(), 1, 10), "grid unit and subdivisions");
    FuzzCheck(s.frameMarginX >= 0 && s.frameMarginY >= 0 && InRange(s.frameMarginUnit, 0, 1), "frame margins");
    FuzzCheck(InRange(s.viewRotDeg, 1, 180) && InRange(s.TabletAPI(), 0, 2), "rotation step and tablet interface");
    // Only the top byte of each colour is checked: it must be 0xFF, so the colour is opaque
    // whatever alpha the file gave.
    FuzzCheck(
        InRange(s.selectDisplay, 1, 3) && (s.selectColor.value >> 24) == 0xFF && (s.quickMaskColor.value >> 24) == 0xFF,
        "selection display shows something, in opaque colours");
}

// Only these fields are compared; others may differ between the two loads without failing the
// check.
bool SameSettings(const CMainConfig& a, const CMainConfig& b) {
    return a.ChildLeft == b.ChildLeft && a.ChildWidth == b.ChildWidth && a.ChildHeight == b.ChildHeight &&
           a.LastOpenFile == b.LastOpenFile && a.LangIndex == b.LangIndex && a.JpegQuality == b.JpegQuality &&
           a.TransformFilter == b.TransformFilter && a.ThumbFolderName == b.ThumbFolderName &&
           a.LayerName == b.LayerName && a.RecentFont == b.RecentFont && a.PaletteLabel == b.PaletteLabel &&
           a.TabUndo == b.TabUndo && a.LayerPreviewPercent == b.LayerPreviewPercent;
}

}  // namespace

int FuzzMainConfig(const uint8_t* data, size_t size) {
    const std::string input = FuzzWorkDir() + "/settings.xml";
    // One input file feeds both Config and Label below, so the same bytes reach both readers.
    std::ofstream(input, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);

    CMainConfig config;
    config.Config.Open(neet::utf8_to_unicode(input));
    config.Label.Open(neet::utf8_to_unicode(input));
    neet::CMangaSystem system;
    TManagerOptions options;
    // LoadConfig fills system and options as well as config, which is why CheckRanges looks at
    // both.
    config.LoadConfig(&system, &options);
    config.LoadConfigLabel();
    CheckRanges(config, system);

    config.SaveConfig(&system, &options);
    config.SaveConfigLabel();
    // A save and the next start's reading give the same settings back.
    CMainConfig next;
    // next takes copies of Config and Label after the save instead of reading the file again, so
    // the round trip runs on what the save left in those objects.
    next.Config = config.Config;
    next.Label = config.Label;
    neet::CMangaSystem nextSystem;
    TManagerOptions nextOptions;
    next.LoadConfig(&nextSystem, &nextOptions);
    next.LoadConfigLabel();
    CheckRanges(next, nextSystem);
    FuzzCheck(SameSettings(config, next), "saved settings read back as they were");
    // Engine settings are compared only by these four values.
    FuzzCheck(nextSystem.grid.Unit() == system.grid.Unit() && nextSystem.grid.PixelX() == system.grid.PixelX() &&
                  nextSystem.selectDisplay == system.selectDisplay &&
                  nextOptions.multiTouchRotate == options.multiTouchRotate,
              "saved engine settings read back as they were");
    return 0;
}

}  // namespace kvfuzz
