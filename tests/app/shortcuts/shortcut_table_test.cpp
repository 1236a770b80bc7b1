// The table of command keys, shortcut.xml and the key names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "app/shortcuts/shortcut_table.h"
#include "engine/base/numeric.h"
#include "engine/base/text.h"
#include "platform/vcl/menus.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// One row per command, in the order CKovrinShortcut builds its list; the tests below treat it as
// the expected table and compare each row with the real table and with kShortcutRows.
struct Row {
    // One-based place of the command, so row 1 is checked against table.list[0] and
    // kShortcutRows[0].
    int position;
    // Serves as both the expected id and the expected default display name, since an untranslated
    // table reports its id as its name.
    const wchar_t* id;
    // Must equal the kShortcutCategories entry that ShortcutCategoryIndex picks for this id; the
    // pattern's own category field stays empty.
    const wchar_t* category;
    // Empty where the command has no default binding.
    const wchar_t* text;  // the default key as text
    // Zero exactly where the text is empty; the high bits carry the modifiers, as the rows show:
    // Ctrl+N is 0x404E and Ctrl+Shift+N is 0x604E.
    vcl::TShortCut code;  // what it binds to
    // Expected action name at the same place in kShortcutRows; all 141 must be distinct.
    const char* action;
};

// Every command written out: place, id, category, default, code, action.
constexpr Row kRows[] = {
    {1, L"FileNew", L"File", L"Ctrl+N", 0x404E, "ActionFileNew"},
    {2, L"FileNewProject", L"File", L"", 0x0000, "ActionFileProject"},
    {3, L"FileNewClip", L"File", L"Ctrl+Shift+N", 0x604E, "ActionFileClipboard"},
    {4, L"FileOpen", L"File", L"Ctrl+O", 0x404F, "ActionFileOpen"},
    {5, L"FileSave", L"File", L"Ctrl+S", 0x4053, "ActionFileSave"},
    {6, L"FileSaveAs", L"File", L"Ctrl+Shift+S", 0x6053, "ActionFileSaveAs"},
    {7, L"FileClose", L"File", L"Ctrl+W", 0x4057, "ActionFileClose"},
    {8, L"FileRasterNew", L"File", L"", 0x0000, "ActionFileRasterizeNew"},
    {9, L"FileRasterClip", L"File", L"", 0x0000, "ActionFileRasterizeClip"},
    {10, L"FilePrint", L"File", L"Ctrl+P", 0x4050, "ActionFilePrint"},
    {11, L"FileEnv", L"File", L"Ctrl+K", 0x404B, "ActionFileEnv"},
    {12, L"EditUndo", L"Edit", L"Ctrl+Z", 0x405A, "ActionEditUndo"},
    {13, L"EditRedo", L"Edit", L"Ctrl+Y", 0x4059, "ActionEditRedo"},
    {14, L"EditCut", L"Edit", L"Ctrl+X", 0x4058, "ActionEditCut"},
    {15, L"EditCopy", L"Edit", L"Ctrl+C", 0x4043, "ActionEditCopy"},
    {16, L"EditPaste", L"Edit", L"Ctrl+V", 0x4056, "ActionEditPaste"},
    {17, L"EditFill", L"Edit", L"Ins", 0x002D, "ActionEditFill"},
    {18, L"EditFillPat", L"Edit", L"Shift+Ins", 0x202D, "ActionEditFillPat"},
    {19, L"EditClear", L"Edit", L"Del", 0x002E, "ActionEditClear"},
    {20, L"EditCrop", L"Edit", L"", 0x0000, "ActionEditCrop"},
    {21, L"EditResolution", L"Edit", L"Ctrl+Alt+I", 0xC049, "ActionEditResample"},
    {22, L"EditResize", L"Edit", L"Ctrl+Alt+C", 0xC043, "ActionEditResize"},
    {23, L"EditRotLeft", L"Edit", L"", 0x0000, "ActionEditRotateLeft"},
    {24, L"EditRotRight", L"Edit", L"", 0x0000, "ActionEditRotateRight"},
    {25, L"EditRot180", L"Edit", L"", 0x0000, "ActionEditRotate180"},
    {26, L"EditRotMirror", L"Edit", L"", 0x0000, "ActionEditRotateMirror"},
    {27, L"EditRotUpside", L"Edit", L"", 0x0000, "ActionEditRotateUpside"},
    {28, L"EditLayerMerge", L"Edit", L"", 0x0000, "ActionEditLayerMerge"},
    {29, L"EditDeleteDraft", L"Edit", L"", 0x0000, "ActionEditDeleteDraft"},
    {30, L"SelectAll", L"Select", L"Ctrl+A", 0x4041, "ActionSelectAll"},
    {31, L"SelectDeselect", L"Select", L"Ctrl+D", 0x4044, "ActionSelectClear"},
    {32, L"SelectInverse", L"Select", L"Ctrl+Shift+I", 0x6049, "ActionSelectInverse"},
    {33, L"SelectExpand", L"Select", L"", 0x0000, "ActionSelectExpand"},
    {34, L"SelectContract", L"Select", L"", 0x0000, "ActionSelectContract"},
    {35, L"SelectGauss", L"Select", L"", 0x0000, "ActionSelectGauss"},
    {36, L"SelectRectize", L"Select", L"", 0x0000, "ActionSelectRect"},
    {37, L"SelectTransform", L"Select", L"Ctrl+T", 0x4054, "ActionSelectTransform"},
    {38, L"SelectMesh", L"Select", L"Ctrl+Shift+T", 0x6054, "ActionSelectMesh"},
    {39, L"SelectDrawBorder", L"Select", L"Ctrl+B", 0x4042, "ActionSelectBorder"},
    {40, L"FilterLast", L"Filter", L"Ctrl+F", 0x4046, "ActionFilterRetry"},
    {41, L"FilterColorLevel", L"Filter", L"Ctrl+L", 0x404C, "ActionFilterColorLevel"},
    {42, L"FilterColorTone", L"Filter", L"", 0x0000, "ActionFilterColorTonecurve"},
    {43, L"FilterColorChannel", L"Filter", L"", 0x0000, "ActionFilterColorChannelAmp"},
    {44, L"FilterColorARGB", L"Filter", L"", 0x0000, "ActionFilterColorChannelOp"},
    {45, L"FilterColorHue", L"Filter", L"Ctrl+U", 0x4055, "ActionFilterColorHSV"},
    {46, L"FilterColorBalance", L"Filter", L"", 0x0000, "ActionFilterColorBalance"},
    {47, L"FilterColorMonoY", L"Filter", L"", 0x0000, "ActionFilterColorMonoY"},
    {48, L"FilterColorMonoRGB", L"Filter", L"", 0x0000, "ActionFilterColorMonoRGB"},
    {49, L"FilterColorPoster", L"Filter", L"", 0x0000, "ActionFilterColorPoster"},
    {50, L"FilterBlurGauss", L"Filter", L"", 0x0000, "ActionFilterBlurGauss"},
    {51, L"FilterBlurMotion", L"Filter", L"", 0x0000, "ActionFilterBlurMotion"},
    {52, L"FilterBlurRadial", L"Filter", L"", 0x0000, "ActionFilterBlurRadial"},
    {53, L"FilterPixelMosaic", L"Filter", L"", 0x0000, "ActionFilterPixelMosaic"},
    {54, L"FilterPixelNoise", L"Filter", L"", 0x0000, "ActionFilterPixelNoise"},
    {55, L"FilterDrawConcent", L"Filter", L"", 0x0000, "ActionFilterDrawConcent"},
    {56, L"FilterDrawRyusen", L"Filter", L"", 0x0000, "ActionFilterDrawRyusen"},
    {57, L"FilterDrawUni", L"Filter", L"", 0x0000, "ActionFilterDrawUni"},
    {58, L"FilterDrawCloud", L"Filter", L"", 0x0000, "ActionFilterDrawCloud"},
    {59, L"FilterDrawSand", L"Filter", L"", 0x0000, "ActionFilterDrawSand"},
    {60, L"ViewZoomIn", L"View", L"Ctrl+;", 0x40BB, "ActionViewZoomIn"},
    {61, L"ViewZoomOut", L"View", L"Ctrl+-", 0x40BD, "ActionViewZoomOut"},
    {62, L"ViewZoomAdjust", L"View", L"Ctrl+0", 0x4030, "ActionViewFit"},
    {63, L"ViewZoom100", L"View", L"", 0x0000, "ActionViewConst100"},
    {64, L"ViewLeft", L"View", L"Left", 0x0025, "ActionViewLeft"},
    {65, L"ViewFlipInit", L"View", L"Up", 0x0026, "ActionViewFlipInit"},
    {66, L"ViewRight", L"View", L"Right", 0x0027, "ActionViewRight"},
    {67, L"ViewFlip", L"View", L"Down", 0x0028, "ActionViewFlip"},
    {68, L"ViewRuler", L"View", L"", 0x0000, "ActionViewRuler"},
    {69, L"ViewGrid", L"View", L"Ctrl+G", 0x4047, "ActionViewGrid"},
    {70, L"ViewPixelGrid", L"View", L"", 0x0000, "ActionViewPixelGrid"},
    {71, L"ViewTransparentBG", L"View", L"", 0x0000, "ActionViewTransBG"},
    {72, L"ViewBGColor", L"View", L"", 0x0000, "ActionViewBGColor"},
    {73, L"ViewOnion", L"View", L"", 0x0000, "ActionViewOnion"},
    {74, L"SnapOff", L"Snap", L"1", 0x0031, "ActionSnapOff"},
    {75, L"SnapParallel", L"Snap", L"2", 0x0032, "ActionSnapBrushPara"},
    {76, L"SnapCrisscross", L"Snap", L"3", 0x0033, "ActionSnapBrushXY"},
    {77, L"SnapFour", L"Snap", L"4", 0x0034, "ActionSnapBrushVanish"},
    {78, L"SnapRadial", L"Snap", L"5", 0x0035, "ActionSnapBrushRadial"},
    {79, L"SnapCircle", L"Snap", L"6", 0x0036, "ActionSnapBrushCircle"},
    {80, L"SnapCurve", L"Snap", L"7", 0x0037, "ActionSnapBrushCurve"},
    {81, L"Snap3D", L"Snap", L"8", 0x0038, "ActionSnapBrush3D"},
    {82, L"SnapGrid", L"Snap", L"F1", 0x0070, "ActionSnapShapeGrid"},
    {83, L"SnapCm", L"Snap", L"F2", 0x0071, "ActionSnapShapeCm"},
    {84, L"SnapMm", L"Snap", L"F3", 0x0072, "ActionSnapShapeMm"},
    {85, L"SnapDraw", L"Snap", L"", 0x0000, "ActionSnapDraw"},
    {86, L"SnapDrawIri", L"Snap", L"", 0x0000, "ActionSnapDrawIri"},
    {87, L"SnapSave", L"Snap", L"", 0x0000, "ActionSnapSave"},
    {88, L"ColorInit", L"Color", L"D", 0x0044, "ActionColorInit"},
    {89, L"ColorSwap", L"Color", L"X", 0x0058, "ActionColorSwap"},
    {90, L"ColorForeBG", L"Color", L"", 0x0000, "ActionColorForeBg"},
    {91, L"ColorTrans", L"Color", L"", 0x0000, "ActionColorTrans"},
    {92, L"ColorToggle", L"Color", L"", 0x0000, "ActionColorToggle"},
    {93, L"ToolBrush", L"Tool", L"B", 0x0042, "ActionToolBrush"},
    {94, L"ToolEraser", L"Tool", L"E", 0x0045, "ActionToolEraser"},
    {95, L"ToolDotBrush", L"Tool", L"Shift+B", 0x2042, "ActionToolDot"},
    {96, L"ToolStamp", L"Tool", L"", 0x0000, "ActionToolStamp"},
    {97, L"ToolFillRect", L"Tool", L"N", 0x004E, "ActionToolFillRect"},
    {98, L"ToolFillEllipse", L"Tool", L"", 0x0000, "ActionToolFillEllipse"},
    {99, L"ToolFillPolygon", L"Tool", L"", 0x0000, "ActionToolFillPolygon"},
    {100, L"ToolFillLine", L"Tool", L"", 0x0000, "ActionToolLine"},
    {101, L"ToolFillFrame", L"Tool", L"", 0x0000, "ActionToolFrame"},
    {102, L"ToolFillFrameRect", L"Tool", L"", 0x0000, "ActionToolFrameRect"},
    {103, L"ToolObject", L"Tool", L"O", 0x004F, "ActionToolObject"},
    {104, L"ToolDivide", L"Tool", L"Shift+O", 0x204F, "ActionToolDivide"},
    {105, L"ToolBucket", L"Tool", L"G", 0x0047, "ActionToolBucket"},
    {106, L"ToolGradient", L"Tool", L"Shift+G", 0x2047, "ActionToolGrad"},
    {107, L"ToolText", L"Tool", L"T", 0x0054, "ActionToolText"},
    {108, L"ToolMove", L"Tool", L"V", 0x0056, "ActionToolMove"},
    {109, L"ToolSelectRect", L"Tool", L"M", 0x004D, "ActionToolSelectRect"},
    {110, L"ToolSelectEllipse", L"Tool", L"", 0x0000, "ActionToolSelectEllipse"},
    {111, L"ToolSelectPolygon", L"Tool", L"", 0x0000, "ActionToolSelectPolygon"},
    {112, L"ToolLasso", L"Tool", L"L", 0x004C, "ActionToolSelectLasso"},
    {113, L"ToolWand", L"Tool", L"W", 0x0057, "ActionToolSelectMagic"},
    {114, L"ToolSelectPen", L"Tool", L"S", 0x0053, "ActionToolSelectPen"},
    {115, L"ToolSpoit", L"Tool", L"I", 0x0049, "ActionToolSpoit"},
    {116, L"ToolRuler", L"Tool", L"", 0x0000, "ActionToolRuler"},
    {117, L"ToolHand", L"Tool", L"H", 0x0048, "ActionToolHandMove"},
    {118, L"ToolHandRot", L"Tool", L"R", 0x0052, "ActionToolHandRot"},
    {119, L"LayerAdd1", L"Layer", L"Ctrl+Shift+1", 0x6031, "ActionLayerAdd1"},
    {120, L"LayerAdd8", L"Layer", L"Ctrl+Shift+2", 0x6032, "ActionLayerAdd8"},
    {121, L"LayerAdd32", L"Layer", L"Ctrl+Shift+3", 0x6033, "ActionLayerAdd32"},
    {122, L"LayerAddVector", L"Layer", L"Ctrl+Shift+4", 0x6034, "ActionLayerAddVector"},
    {123, L"LayerAddFolder", L"Layer", L"Ctrl+Shift+5", 0x6035, "ActionLayerAddFolder"},
    {124, L"LayerAddMask", L"Layer", L"", 0x0000, "ActionLayerAddMask"},
    {125, L"LayerAddStencil", L"Layer", L"", 0x0000, "ActionLayerAddStencil"},
    {126, L"LayerDup", L"Layer", L"", 0x0000, "ActionLayerDup"},
    {127, L"LayerRaster", L"Layer", L"", 0x0000, "ActionLayerRaster"},
    {128, L"LayerMask", L"Layer", L"", 0x0000, "ActionLayerMask"},
    {129, L"LayerMaskInv", L"Layer", L"", 0x0000, "ActionLayerMaskInv"},
    {130, L"LayerMergeDown", L"Layer", L"", 0x0000, "ActionLayerMergeDown"},
    {131, L"LayerMergeFolder", L"Layer", L"", 0x0000, "ActionLayerMergeFolder"},
    {132, L"LayerFore2Layer", L"Layer", L"", 0x0000, "ActionLayerFore2Layer"},
    {133, L"LayerLayer2Fore", L"Layer", L"", 0x0000, "ActionLayerLayer2Fore"},
    {134, L"LayerProtectAlpha", L"Layer", L"", 0x0000, "ActionLayerProtectAlpha"},
    {135, L"LayerClipping", L"Layer", L"", 0x0000, "ActionLayerClipping"},
    {136, L"LayerLock", L"Layer", L"", 0x0000, "ActionLayerLock"},
    {137, L"LayerProperty", L"Layer", L"", 0x0000, "ActionLayerProp"},
    {138, L"BrushPrev", L"Brush", L"[", 0x00DB, "ActionBrushPrev"},
    {139, L"BrushNext", L"Brush", L"]", 0x00DD, "ActionBrushNext"},
    {140, L"BrushSizeLarge", L"Brush", L"@", 0x00C0, "ActionBrushLarge"},
    {141, L"BrushSizeSmall", L"Brush", L":", 0x00BA, "ActionBrushSmall"},
};

// Turns a UTF-8 path into the wide string that Open and Save take.
std::wstring W(const char* s) { return neet::utf8_to_unicode(s); }

// The file the defaults give, written out as TinyXML-2 prints it.
std::string Golden() {
    // Must match the declaration Save prints byte for byte, because the golden test compares whole
    // files.
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Shortcut>\n";
    for (const Row& r : kRows) {
        // Unbound commands write no Action element, just as Save omits an empty key.
        if (r.code == 0) continue;
        std::string text = neet::unicode_to_utf8(r.text);
        // Strips a leading "w+" from text and reports whether it did. A text that is only "w+" is
        // left alone, so the modifier then stays as the key.
        auto word = [&text](const std::string& w) {
            // rfind with position 0 is a starts-with test.
            if (text.rfind(w + "+", 0) != 0 || text.size() == w.size() + 1) return false;
            text.erase(0, w.size() + 1);
            return true;
        };
        // The order Ctrl, Shift, Alt matters, because the default texts list modifiers in that
        // order. For "Ctrl+Alt+I", Ctrl is stripped, Shift is not found and Alt is stripped,
        // leaving key "I" with ctrl=true, shift=false and alt=true.
        const bool ctrl = word("Ctrl"), shift = word("Shift"), alt = word("Alt");
        auto b = [](bool v) { return v ? "true" : "false"; };
        // Four-space indent, attribute order id, key, ctrl, shift, alt, and a self-closing tag:
        // any change here must match a change in Save.
        s += "    <Action id=\"" + neet::unicode_to_utf8(r.id) + "\" key=\"" + text + "\" ctrl=\"" + b(ctrl) +
             "\" shift=\"" + b(shift) + "\" alt=\"" + b(alt) + "\"/>\n";
    }
    // Save ends the file with a newline after the closing tag.
    return s + "</Shortcut>\n";
}

// Gives each file test its own temporary directory, so tests never see each other's shortcut.xml.
class ShortcutFileTest : public ::testing::Test {
protected:
    // Runs before the test body, so dir_ exists before Path or Write use it.
    void SetUp() override { dir_ = kvtest::MakeTempDir(); }
    // Defaults to shortcut.xml. Other names, such as missing.xml or a directory, test the Absent
    // and Unreadable outcomes.
    std::wstring Path(const std::string& name = "shortcut.xml") const { return W((fs::path(dir_) / name).c_str()); }
    // Writes the bytes raw, with no newline translation, overwriting any earlier file. The
    // temporary stream is destroyed, and so flushed and closed, at the end of its statement,
    // before the path is returned and opened.
    std::wstring Write(const std::string& bytes) const {
        std::ofstream(fs::path(dir_) / "shortcut.xml", std::ios::binary) << bytes;
        return Path();
    }
    // Narrow path of the temporary directory; it is joined with fs::path wherever a file is made.
    std::string dir_;
};

}  // namespace

// Every row is checked against the default table: place, id, name, category, default text both
// ways, the parsed code and the action name.
TEST(ShortcutTableTest, EveryCommandHasItsPlaceCategoryDefaultAndAction) {
    const CKovrinShortcut table;
    // Both sizes are asserted first so the position-based indexing below cannot go out of range.
    ASSERT_EQ(table.list.size(), std::size(kRows));
    ASSERT_EQ(kShortcutRows.size(), std::size(kRows));
    for (const Row& r : kRows) {
        // Labels any failure with the command id, since 141 rows share one loop.
        SCOPED_TRACE(neet::unicode_to_utf8(r.id));
        const CShortcutPattern& p = table.list[static_cast<size_t>(r.position - 1)];
        EXPECT_EQ(p.id, r.id);
        EXPECT_EQ(p.name, r.id);
        // The category member stays empty until Translate sets a display category; the category
        // itself is derived from the id.
        EXPECT_TRUE(p.category.empty());
        EXPECT_EQ(kShortcutCategories[static_cast<size_t>(ShortcutCategoryIndex(p.id))], std::wstring(r.category));
        // GetShortcut by id and Text on the pattern must agree with each other and with the row.
        EXPECT_EQ(table.GetShortcut(r.id), r.text);
        EXPECT_EQ(p.Text(), r.text);
        // Checks that the default text really parses to the row's code; empty text gives zero.
        EXPECT_EQ(vcl::TextToShortCut(r.text), r.code);
        EXPECT_STREQ(kShortcutRows[static_cast<size_t>(r.position - 1)].action, r.action);
    }
}

// Category counts, lookup order and uniqueness of keys and actions are checked on the default
// table.
TEST(ShortcutTableTest, CategoriesAndDefaultsHoldTogether) {
    const CKovrinShortcut table;
    // Counts in kShortcutCategories order, read off the blocks of kRows: File is rows 1–11 (11),
    // Edit 12–29 (18), Select 30–39 (10), Filter 40–59 (20), View 60–73 (14), Snap 74–87 (14),
    // Color 88–92 (5), Tool 93–118 (26), Layer 119–137 (19) and Brush 138–141 (4). Together they
    // make 141.
    const int counts[] = {11, 18, 10, 20, 14, 14, 5, 26, 19, 4};
    for (size_t c = 0; c < kShortcutCategories.size(); ++c) {
        std::vector<CShortcutPattern> found;
        // A fresh vector each time, so a count cannot include an earlier category's results.
        table.GetCategory(found, kShortcutCategories[c]);
        EXPECT_EQ(static_cast<int>(found.size()), counts[c]) << c;
    }
    // "File" as a prefix catches no Filter id; the Tool ids come in order.
    std::vector<CShortcutPattern> file, tool;
    table.GetCategory(file, L"File");
    for (const CShortcutPattern& p : file) EXPECT_FALSE(p.id.starts_with(L"Filter"));
    table.GetCategory(tool, L"Tool");
    // Rows 93 to 118 give 26 Tool commands. Checking the first and last shows GetCategory keeps
    // table order.
    ASSERT_EQ(tool.size(), 26u);
    EXPECT_EQ(tool.front().id, L"ToolBrush");
    EXPECT_EQ(tool.back().id, L"ToolHandRot");
    // Filter is the fourth category, so its index is 3.
    EXPECT_EQ(ShortcutCategoryIndex(L"FilterLast"), 3);
    std::vector<CShortcutPattern> none;
    // An empty category name matches no command rather than every command.
    table.GetCategory(none, L"");
    EXPECT_TRUE(none.empty());
    // 74 keys, no two alike, and 141 distinct actions.
    std::set<std::wstring> keys;
    std::set<std::string> actions;
    // The key set holds only bound commands, so its size of 74 shows that no two defaults share a
    // key text.
    for (const CShortcutPattern& p : table.list)
        if (!p.key.empty()) keys.insert(p.Text());
    // Collects the action names so the set size can show they are all distinct.
    for (const TShortcutRow& r : kShortcutRows) actions.insert(r.action);
    EXPECT_EQ(keys.size(), 74u);
    EXPECT_EQ(actions.size(), 141u);
}

// Duplicate lookup, edits on unknown ids, Translate surviving SetDefault, and AddString joining
// are checked here.
TEST(ShortcutTableTest, LookupsEditsAndDuplicates) {
    CKovrinShortcut table;
    // A duplicate is found by key and flags only, the command itself included.
    CShortcutPattern found;
    // The match uses key and ctrl, shift and alt only, so a pattern copied from EditCopy finds
    // EditCopy itself; the caller must skip that case. found receives the matching pattern.
    EXPECT_TRUE(table.IsDuplicate(CShortcutPattern(L"EditCopy", true, false, false, L"C"), found));
    EXPECT_EQ(found.id, L"EditCopy");
    // Ctrl+Alt+C is row 22, EditResize, whatever id the probe carries.
    EXPECT_TRUE(table.IsDuplicate(CShortcutPattern(L"Other", true, false, true, L"C"), found));
    EXPECT_EQ(found.id, L"EditResize");
    // Ctrl+Shift+Alt+C is bound nowhere. The sentinel shows that found is left as it was when no
    // match exists.
    found = CShortcutPattern(L"untouched");
    EXPECT_FALSE(table.IsDuplicate(CShortcutPattern(L"x", true, true, true, L"C"), found));
    EXPECT_EQ(found.id, L"untouched");
    // Unknown ids change nothing and read empty.
    const std::vector<CShortcutPattern> before = table.list;
    const CShortcutPattern unknown(L"NoSuchCommand", true, false, false, L"Q");
    table.Overwrite(&unknown);
    table.Translate(L"NoSuchCommand", L"n", L"c");
    table.Delete(unknown);
    EXPECT_EQ(table.GetShortcut(L"NoSuchCommand"), L"");
    // An unbound command reads empty just like an unknown id, so GetShortcut alone cannot tell
    // them apart.
    EXPECT_EQ(table.GetShortcut(L"FileNewProject"), L"");
    EXPECT_EQ(table.list.size(), before.size());
    // Display names survive a reset; Delete clears the key.
    table.Translate(L"FileNew", L"New", L"File menu");
    table.Delete(CShortcutPattern(L"FileNew"));
    EXPECT_EQ(table.GetShortcut(L"FileNew"), L"");
    table.SetDefault();
    EXPECT_EQ(table.list[0].name, L"New");
    EXPECT_EQ(table.list[0].category, L"File menu");
    EXPECT_EQ(table.GetShortcut(L"FileNew"), L"Ctrl+N");
    std::wstring s;
    // AddString puts "+" before each new part once the string is non-empty, even when the part is
    // empty. So "Ctrl" then "" gives "Ctrl+", which is the text of a ctrl-flagged empty key.
    CKovrinShortcut::AddString(s, L"Ctrl");
    CKovrinShortcut::AddString(s, L"");
    EXPECT_EQ(s, L"Ctrl+");
}

// Save must write exactly Golden(), Open must read it back, and no truncated copy of it may change
// a default table.
TEST_F(ShortcutFileTest, TheDefaultsWriteTheGoldenFileAndReadItBack) {
    CKovrinShortcut table;
    // Save returns true when the file was written.
    ASSERT_TRUE(table.Save(Path()));
    std::ifstream in(fs::path(dir_) / "shortcut.xml", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, Golden());
    CKovrinShortcut read;
    // Clearing every key first shows that the keys read back come from the file, not from the
    // defaults.
    read.ClearKey();
    EXPECT_EQ(read.Open(Path()), TShortcutFileStatus::Read);
    // SaveBytes yields what Save would write, without touching the disk.
    EXPECT_EQ(read.SaveBytes(), Golden());
    // A file cut anywhere is either refused whole or complete: the table
    // stays the defaults.
    const std::string golden = Golden();
    // Every prefix of 0 to size−1 bytes is tried on a fresh default table. The longest prefix
    // lacks only the final newline and still parses, yet it gives the same keys, so SaveBytes
    // equals golden in every case.
    for (size_t n = 0; n < golden.size(); ++n) {
        CKovrinShortcut cut;
        cut.OpenBytes(golden.data(), n);
        ASSERT_EQ(cut.SaveBytes(), golden) << n;
    }
}

// Twenty randomized tables must survive Save, Open and Save again unchanged.
TEST_F(ShortcutFileTest, RandomTablesRoundTrip) {
    // The fixed seed repeats the same tables on every run, so a failure can be reproduced.
    neet::NSrand(80);
    const wchar_t* keys[] = {L"A", L"Z", L"0", L"F12", L"BkSp", L"Del", L";", L"\\", L"@", L"]"};
    // Each round starts from a fresh default table and rewrites every command.
    for (int round = 0; round < 20; ++round) {
        CKovrinShortcut table;
        for (CShortcutPattern& p : table.list) {
            const int r = neet::NRand();
            // Low two bits zero (one value in four) leave the key empty; otherwise the bits from 2
            // up pick one of the ten keys.
            p.key = (r & 3) == 0 ? std::wstring() : keys[(r >> 2) % std::size(keys)];
            // Bits 8, 9 and 10 set the modifiers, each converted to bool.
            p.ctrl = r & 0x100, p.shift = r & 0x200, p.alt = r & 0x400;
            // An empty key is not saved, so a modifier on it would read back as "" instead of
            // "Ctrl+". Clearing the modifiers keeps the comparison below valid.
            if (p.key.empty()) p.ctrl = p.shift = p.alt = false;
        }
        ASSERT_TRUE(table.Save(Path()));
        CKovrinShortcut read;
        ASSERT_EQ(read.Open(Path()), TShortcutFileStatus::Read);
        // Comparing by index relies on Open keeping the list in table order.
        for (size_t i = 0; i < table.list.size(); ++i) ASSERT_EQ(read.list[i].Text(), table.list[i].Text()) << i;
        EXPECT_EQ(read.SaveBytes(), table.SaveBytes());
    }
}

// Each case writes a file, opens it, checks the status and one key, and then checks that what was
// read re-saves and re-reads identically.
TEST_F(ShortcutFileTest, OpenTakesWhatTheFileSaysAndRefusesTheRest) {
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // Builds one Action element with shift and alt fixed at false; ctrl is passed raw so cases can
    // try spellings other than "true".
    auto action = [](const char* id, const char* key, const char* ctrl) {
        return std::string("<Action id=\"") + id + "\" key=\"" + key + "\" ctrl=\"" + ctrl +
               "\" shift=\"false\" alt=\"false\"/>";
    };
    // In the cases, "True", "1" and " true" all yield plain "Z", so only the exact word true sets
    // ctrl. The 1 MiB case pads head plus the 11 bytes of "<Shortcut/>" with spaces up to
    // kMaxFileSize + 1 bytes, one past the limit.
    struct Case {
        const char* what;
        std::string bytes;
        // Read means the keys came from the file; the other statuses leave the defaults.
        TShortcutFileStatus status;
        const wchar_t* id;  // a command to look at
        // Expected GetShortcut text for that command after Open.
        const wchar_t* text;
    } const cases[] = {
        {"empty file", "", TShortcutFileStatus::Unreadable, L"EditUndo", L"Ctrl+Z"},
        {"not XML", "hello", TShortcutFileStatus::Unreadable, L"EditUndo", L"Ctrl+Z"},
        {"another root", head + "<Shortcuts/>", TShortcutFileStatus::NoRoot, L"EditUndo", L"Ctrl+Z"},
        {"empty root", head + "<Shortcut/>", TShortcutFileStatus::Read, L"EditUndo", L""},
        {"byte order mark", "\xEF\xBB\xBF" + head + "<Shortcut>" + action("EditUndo", "F5", "false") + "</Shortcut>",
         TShortcutFileStatus::Read, L"EditUndo", L"F5"},
        {"True", "<Shortcut>" + action("EditUndo", "Z", "True") + "</Shortcut>", TShortcutFileStatus::Read, L"EditUndo",
         L"Z"},
        {"1", "<Shortcut>" + action("EditUndo", "Z", "1") + "</Shortcut>", TShortcutFileStatus::Read, L"EditUndo",
         L"Z"},
        {"space", "<Shortcut>" + action("EditUndo", "Z", " true") + "</Shortcut>", TShortcutFileStatus::Read,
         L"EditUndo", L"Z"},
        {"twice: the later wins",
         "<Shortcut>" + action("EditUndo", "Q", "true") + action("EditUndo", "W", "false") + "</Shortcut>",
         TShortcutFileStatus::Read, L"EditUndo", L"W"},
        {"unknown and missing ids drop",
         "<Shortcut>" + action("Nope", "Q", "true") + "<Action key=\"E\"/>" + action("EditRedo", "R", "true") +
             "</Shortcut>",
         TShortcutFileStatus::Read, L"EditRedo", L"Ctrl+R"},
        {"empty key with ctrl", "<Shortcut>" + action("EditUndo", "", "true") + "</Shortcut>",
         TShortcutFileStatus::Read, L"EditUndo", L"Ctrl+"},
        {"lower case", "<Shortcut>" + action("EditUndo", "z", "true") + "</Shortcut>", TShortcutFileStatus::Read,
         L"EditUndo", L"Ctrl+z"},
        {"not ASCII", "<Shortcut>" + action("EditUndo", "\xC3\xA9", "true") + "</Shortcut>", TShortcutFileStatus::Read,
         L"EditUndo", L"Ctrl+\u00E9"},
        {"1 MiB + 1", head + "<Shortcut/>" + std::string(CKovrinShortcut::kMaxFileSize + 1 - head.size() - 11, ' '),
         TShortcutFileStatus::Unreadable, L"EditUndo", L"Ctrl+Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh default table per case, so a refused file can be seen to keep Ctrl+Z and Ctrl+N.
        CKovrinShortcut table;
        EXPECT_EQ(table.Open(Write(c.bytes)), c.status);
        EXPECT_EQ(table.GetShortcut(c.id), c.text);
        // Read files replace every other key; refused ones keep the defaults.
        EXPECT_EQ(table.GetShortcut(L"FileNew"), c.status == TShortcutFileStatus::Read ? L"" : L"Ctrl+N");
        // What was read is written back, less an empty key; a second read gives the same bytes.
        const std::string saved = table.SaveBytes();
        CKovrinShortcut again;
        again.OpenBytes(saved.data(), saved.size());
        EXPECT_EQ(again.SaveBytes(), saved);
    }
    CKovrinShortcut table;
    // A missing file is Absent, not Unreadable, so callers can tell first use from a bad file.
    EXPECT_EQ(table.Open(Path("missing.xml")), TShortcutFileStatus::Absent);
    fs::create_directory(fs::path(dir_) / "folder.xml");
    // A directory cannot be read as a file; the table then keeps its defaults, as the next check
    // shows.
    EXPECT_EQ(table.Open(Path("folder.xml")), TShortcutFileStatus::Unreadable);
    EXPECT_EQ(table.GetShortcut(L"EditUndo"), L"Ctrl+Z");
    // An empty key is not written; a non-ASCII key round-trips but binds nothing.
    table.Open(
        Write("<Shortcut>" + action("EditUndo", "", "true") + action("EditRedo", "\xC3\xA9", "true") + "</Shortcut>"));
    // EditUndo's ctrl flag is dropped along with its empty key; no element mentions the command at
    // all.
    EXPECT_EQ(table.SaveBytes().find("EditUndo"), std::string::npos);
    // The é key is written back as its UTF-8 bytes.
    EXPECT_NE(table.SaveBytes().find("key=\"\xC3\xA9\""), std::string::npos);
    // Neither "Ctrl+é" nor "Ctrl+" parses to a shortcut, so both commands stay unbound in
    // practice.
    EXPECT_EQ(vcl::TextToShortCut(table.GetShortcut(L"EditRedo")), 0);
    EXPECT_EQ(vcl::TextToShortCut(table.GetShortcut(L"EditUndo")), 0);
    // A save that cannot be written says so and leaves the old file whole.
    EXPECT_FALSE(table.Save(Path("folder.xml")));
    EXPECT_TRUE(fs::is_directory(fs::path(dir_) / "folder.xml"));
}
