/*
 * Checks the message tables that supply the interface's texts in Japanese (0), English (1) and
 * Chinese (2). Each table function maps an id to the text for the language set through
 * neet::SetSLocale, and the Language guard switches that language for one scope and restores it
 * afterwards. kTables gives each table's id range, the ids without text, the count of texts and
 * the ids whose single text answers any language value. One test checks every id against these in
 * the three languages, in other language values and outside the range. The remaining tests pin
 * exact texts, the characters the texts may hold, placeholder filling through neet::SParam and
 * SReplace, the window item lists built by MessageItems, and LookupMessage on a local row table.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "app/messages/brush_messages.h"
#include "app/messages/child_messages.h"
#include "app/messages/dialog_messages.h"
#include "app/messages/filter_messages.h"
#include "app/messages/layer_messages.h"
#include "app/messages/main_messages.h"
#include "app/messages/message_table.h"
#include "app/messages/new_messages.h"
#include "app/messages/object_messages.h"
#include "app/messages/project_messages.h"
#include "app/messages/shortcut_messages.h"
#include "app/messages/tool_messages.h"
#include "engine/base/message.h"
#include "platform/vcl/sysutils.h"

namespace {

// Switches the interface language for the length of a scope.
class Language {
public:
    // The current language is saved before switching and restored by the destructor, so a failed
    // expectation inside a scope never leaves later lookups in another language. Nested guards
    // restore in reverse order.
    explicit Language(int locale) : saved_(neet::SLocale()) { neet::SetSLocale(locale); }
    ~Language() { neet::SetSLocale(saved_); }

private:
    int saved_;
};

// Inclusive at both ends: Range(4, 9) holds six ids, and the result is empty when first > last.
std::set<int> Range(int first, int last) {
    std::set<int> ids;
    for (int id = first; id <= last; ++id) ids.insert(id);
    return ids;
}

// One table's expected shape: lookup is the table function, first and last bound the checked ids,
// and holes lists the ids inside that range that give no text in any language.
struct Table {
    const char* name;
    std::function<std::wstring(int)> lookup;
    int first, last;
    std::set<int> holes;
    // This must equal the range size minus the holes, and both counts are checked.
    int texts;                       // how many ids have a text
    std::set<int> anyLanguage = {};  // ids with one text for every language value
};

// As an example, MainStr covers 4 to 65, 62 ids; minus its 12 holes that leaves 50 texts. GradStr
// has every id as a hole and so 0 texts. Object3DStr has 23 ids with 2 holes, giving 21, and its
// ids 12 to 17 answer any language.
const Table kTables[] = {
    {"MainStr", MainStr, 4, 65, {7, 8, 9, 10, 11, 49, 54, 55, 56, 57, 58, 59}, 50},
    {"ChildStr", ChildStr, 0, 42, {7, 8, 9}, 40},
    {"LayerStr", LayerStr, 0, 9, {}, 10},
    {"LayerPropertyStr", LayerPropertyStr, 0, 5, {}, 6},
    {"LayerHalftoneStr", LayerHalftoneStr, 0, 2, {}, 3},
    {"ControlStr", ControlStr, 0, 26, {17, 18, 19}, 24},
    {"ToolbarStr", ToolbarStr, 0, 25, {}, 26},
    {"PaletteStr", PaletteStr, 0, 0, {}, 1},
    {"AlignStr", AlignStr, 0, 0, {}, 1},
    {"EnvStr", EnvStr, 0, 8, {}, 9},
    {"ColorManagementStr", ColorManagementStr, 0, 15, Range(4, 9), 10},
    {"SelectBorderStr", SelectBorderStr, 0, 2, {}, 3},
    {"TextureNameStr", TextureNameStr, 0, 1, {}, 2},
    {"RasterizeOptionStr", RasterizeOptionStr, 0, 1, {}, 2},
    {"BrushStr", BrushStr, 0, 50, {26, 27, 28, 29, 41, 42, 43, 44, 45, 46, 47, 48, 49}, 38},
    {"BrushControlStr", BrushControlStr, 0, 5, {}, 6},
    {"BrushDesignStr", BrushDesignStr, 0, 15, {}, 16},
    {"ObjectStr", ObjectStr, 0, 5, {}, 6},
    {"Object3DStr", Object3DStr, 0, 22, {18, 19}, 21, Range(12, 17)},
    {"ObjectComicStr", ObjectComicStr, 0, 3, {}, 4},
    {"ObjectTextStr", ObjectTextStr, 0, 2, {}, 3},
    {"ProjectStr", ProjectStr, 0, 4, {}, 5},
    {"NewStr", NewStr, 0, 20, {7, 8, 9, 15, 16, 17, 18, 19}, 13},
    {"NewProjectStr", NewProjectStr, 0, 7, {}, 8},
    {"PrintOutStr", PrintOutStr, 0, 2, {}, 3},
    {"ProjectDeleteStr", ProjectDeleteStr, 0, 2, {}, 3},
    {"ProjectExportStr", ProjectExportStr, 0, 3, {}, 4},
    {"ProjectWebStr", ProjectWebStr, 0, 1, {}, 2},
    {"PSDOptionStr", PSDOptionStr, 0, 1, {}, 2},
    {"FilterBalanceStr", FilterBalanceStr, 0, 2, {}, 3},
    {"FilterLevelStr", FilterLevelStr, 0, 2, {}, 3},
    {"FilterMosaicStr", FilterMosaicStr, 0, 1, {}, 2},
    {"DitherStr", DitherStr, 0, 4, {}, 5},
    {"WagaraStr", WagaraStr, 0, 16, {}, 17},
    {"GradStr", GradStr, 0, 14, Range(0, 14), 0},
    {"ShortcutStr", ShortcutStr, 0, 0, {}, 1},
    {"ShortcutInputStr", ShortcutInputStr, 0, 0, {}, 1},
    {"ShortcutMenuStr", ShortcutMenuStr, 0, 9, {}, 10},
};

TEST(MessageTables, EveryIdHasThreeTextsAndHolesAndOutsidersNone) {
    for (const Table& t : kTables) {
        // SCOPED_TRACE adds the table name to every failure inside the loop.
        SCOPED_TRACE(t.name);
        int texts = 0;
        for (int id = t.first; id <= t.last; ++id) {
            const bool hole = t.holes.count(id) != 0;
            // In each of the three languages, an id gives text exactly when it is not a hole.
            for (int language : {0, 1, 2}) {
                const Language l(language);
                EXPECT_EQ(t.lookup(id).empty(), hole) << "id " << id << " language " << language;
            }
            texts += hole ? 0 : 1;
        }
        EXPECT_EQ(texts, t.last - t.first + 1 - static_cast<int>(t.holes.size()));
        EXPECT_EQ(texts, t.texts);
        // The ids below, above and far past the range give an empty text, also under language
        // values no table has. For MainStr, first − 1 is 3, which lies just below its range.
        for (int language : {0, 1, 2, 3, -1}) {
            const Language l(language);
            for (int id : {-1, t.first - 1, t.last + 1, 1 << 30})
                EXPECT_EQ(t.lookup(id), L"") << "id " << id << " language " << language;
        }
        // No language beyond the three, for any id, but for the few texts
        // that are one word in every language.
        for (int language : {3, -1, 7}) {
            // Under language values other than 0, 1 and 2, only the anyLanguage ids give text;
            // every other id, including non-holes, comes back empty.
            const Language l(language);
            for (int id = t.first; id <= t.last; ++id)
                EXPECT_EQ(t.lookup(id).empty(), t.anyLanguage.count(id) == 0) << id << " language " << language;
        }
        // Each anyLanguage text is read in Japanese and must come back unchanged under 1, 2, 3 and
        // 100.
        for (int id : t.anyLanguage) {
            const Language japanese(0);
            const std::wstring word = t.lookup(id);
            for (int language : {1, 2, 3, 100}) {
                const Language l(language);
                EXPECT_EQ(t.lookup(id), word) << id << " language " << language;
            }
        }
    }
}

TEST(MessageTables, PinnedTexts) {
    struct Case {
        std::function<std::wstring(int)> lookup;
        int id;
        int language;
        std::wstring text;
    };
    const Case cases[] = {
        {MainStr, 47, 1,
         L"In order to update the language setting, the program will be closed.  Please restart the program after "
         L"closing."},
        {MainStr, 6, 1, L"The file is locked by other user. \n Continue?"},
        {MainStr, 21, 1,
         L"Ignore the color information? (memory saving mode)\n\n White will be treated as transparent."},
        {MainStr, 33, 1, L"It is alreay opened. Proceed?"},
        {MainStr, 22, 1, L"Pen Tablet have been initialized"},
        {MainStr, 45, 1, L"File is already exists"},
        {MainStr, 46, 1, L"Failed to save the file"},  // without the Japanese second paragraph
        {MainStr, 46, 0, L"ファイルの保存に失敗しました\n\n(別名で保存できる可能性があります)"},
        {MainStr, 60, 2, L"Color Management could not be done"},  // no Chinese text of its own
        {MainStr, 63, 2, L"Please activate \"CMYK Soft Proof\" from the \"View\" menu and perform CMYK preview"},
        {MainStr, 35, 0, L"プロジェクトの新規作成"},
        {MainStr, 36, 2, L"无法创建在现已存在项目的文件夹"},
        {MainStr, 4, 1, L"Hide Windows Temporary"},
        {MainStr, 4, 2, L"隐藏面板(&T)"},
        {ChildStr, 6, 1, L" (Invert)"},
        {ChildStr, 41, 2, L"Fix Center"},
        {ChildStr, 42, 2, L"Fix Diagonal"},
        {ChildStr, 35, 1, L"Nearest neighbor"},
        {ChildStr, 36, 1, L"Bilinear (Smooth)"},
        {ChildStr, 37, 1, L"Bicubic (Sharp)"},
        {ChildStr, 3, 2, L"未能备份，可能是\n\n- 磁盘空间不足\n- 磁盘禁止写入"},
    };
    // Each case gets its own guard, so one case's language never carries over to the next.
    for (const Case& c : cases) {
        const Language l(c.language);
        EXPECT_EQ(c.lookup(c.id), c.text) << c.id << " in language " << c.language;
    }
}

// A text is a run of Unicode scalar values: no surrogate half, nothing past
// U+10FFFF, no replacement character left by a bad decode of the source, and
// no carriage return (a line break is one line feed).
bool CleanText(const std::wstring& text) {
    // A negative wchar_t converts to a value above 0x10FFFF and is rejected. With a 16-bit
    // wchar_t, any character beyond U+FFFF is stored as a surrogate pair and fails the surrogate
    // check.
    for (const wchar_t c : text) {
        const auto u = static_cast<uint32_t>(c);
        if (u == 0x0D || u == 0xFFFD || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return false;
    }
    return true;
}

TEST(MessageTables, EveryTextIsCleanUnicodeWithoutCarriageReturn) {
    // Besides, of the window tables, only the 3D editor's status-line labels
    // end with a blank, in every language, so that a number can follow.
    std::map<std::string, std::set<int>> trailingBlank;
    // Records, per table, every id whose text ends with a space in any of the three languages.
    for (const Table& t : kTables) {
        SCOPED_TRACE(t.name);
        for (int language : {0, 1, 2}) {
            const Language l(language);
            for (int id = t.first; id <= t.last; ++id) {
                const std::wstring text = t.lookup(id);
                EXPECT_TRUE(CleanText(text)) << "id " << id << " language " << language;
                if (!text.empty() && text.back() == L' ') trailingBlank[t.name].insert(id);
            }
        }
    }
    // MainStr and ChildStr are left out, so only the remaining tables must match the expected map.
    trailingBlank.erase("MainStr");
    trailingBlank.erase("ChildStr");
    const std::map<std::string, std::set<int>> expected = {{"Object3DStr", {4, 5, 6, 10, 11}}};
    EXPECT_EQ(trailingBlank, expected);
    // The map above holds an id if any one language ends with a blank. This loop requires the
    // blank in each language separately.
    for (int language : {0, 1, 2}) {
        const Language l(language);
        for (int id : {4, 5, 6, 10, 11}) EXPECT_EQ(Object3DStr(id).back(), L' ') << id << " language " << language;
    }
}

TEST(MessageTables, RowsWhoseChineseIsTheEnglish) {
    struct Case {
        const char* name;
        std::function<std::wstring(int)> lookup;
        std::set<int> ids;
    };
    // ColorManagementStr's range 0 to 15 minus its holes 4 to 9 leaves ten ids, the same count as
    // its texts in kTables.
    std::set<int> colorManagement = Range(0, 15);
    for (int hole = 4; hole <= 9; ++hole) colorManagement.erase(hole);
    const Case cases[] = {
        {"ControlStr", ControlStr, {14, 15, 16}},
        {"ColorManagementStr", ColorManagementStr, colorManagement},
        {"BrushStr", BrushStr, {24, 25, 50}},
        {"BrushDesignStr", BrushDesignStr, {14, 15}},
        {"NewStr", NewStr, {20}},
        {"WagaraStr", WagaraStr, Range(0, 16)},
        {"FilterLevelStr", FilterLevelStr, {1}},
    };
    // Each id is read under three separate guards. The Chinese text must equal a non-empty English
    // one, and the Japanese must differ from it.
    for (const Case& c : cases) {
        for (int id : c.ids) {
            std::wstring english, chinese, japanese;
            {
                const Language l(1);
                english = c.lookup(id);
            }
            {
                const Language l(2);
                chinese = c.lookup(id);
            }
            {
                const Language l(0);
                japanese = c.lookup(id);
            }
            EXPECT_FALSE(english.empty()) << c.name << " " << id;
            EXPECT_EQ(chinese, english) << c.name << " " << id;
            // Only the level dialog's "RGB" is one word in all three.
            if (std::string(c.name) != "FilterLevelStr") {
                EXPECT_NE(japanese, english) << c.name << " " << id;
            }
        }
    }
}

TEST(MessageTables, TextsKeptAsTheyStand) {
    struct Case {
        std::function<std::wstring(int)> lookup;
        int id;
        int language;
        std::wstring text;
    };
    const Case cases[] = {
        {BrushStr, 15, 1, L"Brush Scrpt (*.bs)|*.bs"},
        {BrushStr, 16, 2, L"画笔图像(*.bmp;*.png;*.jpg;*.kvp)|*.bmp;*.png;*.jpg;*.jpeg;*.kvp"},
        {Object3DStr, 8, 1, L"Cannot to move/rotate."},
        {BrushStr, 13, 0, L"上書きしますか？\n\n"},
        {BrushStr, 13, 1, L"Overwrite the file?\n\n"},
        {BrushStr, 13, 2, L"要替换它吗?\n\n"},
        {BrushStr, 34, 0, L"Osage"},
        {BrushStr, 34, 1, L"Osage"},
        {BrushStr, 5, 1, L"EdgePen"},
        {BrushDesignStr, 4, 1, L"Edge Pen"},
        {BrushDesignStr, 4, 2, L"描边笔"},
        {BrushDesignStr, 14, 2, L"Roller (Ribbon)"},
        {Object3DStr, 4, 1, L"Rotate: "},
        {Object3DStr, 5, 0, L"前後傾き: "},
        {Object3DStr, 6, 2, L"左右倾斜: "},
        {Object3DStr, 10, 1, L"Distance: "},
        {Object3DStr, 11, 0, L"回転角: "},
        {Object3DStr, 13, 3, L"Box"},
        {ControlStr, 9, 1, L"Circle2"},
        {ControlStr, 13, 2, L"前景色～背景色"},
        {ControlStr, 14, 2, L"Fore to Transparent"},
        {AlignStr, 0, 1, L"Snap:"},
        {ProjectStr, 0, 1, L"Proceed to overwrite the file?"},
        {ProjectStr, 1, 1, L"Proceed to overwrite the file?"},
        {ProjectStr, 0, 0, L"ファイルを上書きしてしまいますが、よろしいですか？"},
        {ProjectStr, 1, 0, L"ファイルを上書きしますが、よろしいですか？"},
        {NewStr, 10, 1, L"Pro Manga"},
        {NewProjectStr, 2, 1, L"Pro ( 25.8 x 36.4 cm )"},
        {DitherStr, 1, 1, L"50% Criteria"},
        {WagaraStr, 15, 0, L"紗綾形"},
        {WagaraStr, 16, 2, L"Higaki"},
        {ShortcutStr, 0, 0, L"本当に初期化しますか"},
        {ShortcutStr, 0, 1, L"Are you sure you want to initialize?"},
        {ShortcutStr, 0, 2, L"您确定要初始化吗?"},
        {LayerStr, 0, 1, L"Convert %0 to 1bpp layer?"},
        {LayerStr, 9, 1, L"All Images"},
        {ColorManagementStr, 0, 2, L"Perceptual"},
    };
    // Each case sets its own language before the lookup, as in PinnedTexts.
    for (const Case& c : cases) {
        const Language l(c.language);
        EXPECT_EQ(c.lookup(c.id), c.text) << c.id << " in language " << c.language;
    }
    // The properties dialog's halftone kinds are the halftone dialog's.
    for (int language : {0, 1, 2}) {
        const Language l(language);
        // The same ids looked up in both tables must give equal texts in each language.
        for (int id : kLayerHalftoneTypeItems) EXPECT_EQ(LayerPropertyStr(id), LayerHalftoneStr(id)) << id;
    }
}

// Sets the message parameters for a scope and clears them after it.
class Params {
public:
    // Values go to parameters 0, 1, 2 and onward in the order given.
    explicit Params(std::initializer_list<std::wstring> values) {
        int i = 0;
        for (const std::wstring& v : values) neet::SParam(i++, v);
    }
    // Clears parameters 0 to 2, so an unset parameter in the next case reads as empty.
    ~Params() {
        for (int i = 0; i < 3; ++i) neet::SParam(i, L"");
    }
};

// Only ProjectDeleteStr substitutes the parameters itself. Id 2 has no placeholder and ignores
// them.
TEST(MessageTables, PlaceholdersFilledOnlyWhereTheTableSaysSo) {
    const Language english(1);
    struct Case {
        std::initializer_list<std::wstring> params;
        int id;
        std::wstring text;
    };
    const Case cases[] = {
        {{L"3"}, 0, L"Delete Page (Only p.3)"},
        {{L"3", L"7"}, 1, L"Delete Pages (From p.3 to p.7)"},
        {{L"3", L"7"}, 2, L"Uncreated"},
        {{}, 0, L"Delete Page (Only p.)"},              // an unset parameter becomes empty
        {{L"3"}, 1, L"Delete Pages (From p.3 to p.)"},  // so does parameter 1 left unset
    };
    for (const Case& c : cases) {
        const Params p(c.params);
        EXPECT_EQ(ProjectDeleteStr(c.id), c.text) << c.id;
    }
    // Every other table hands its placeholders back for the caller to fill.
    const Params p({L"Layer %0 copy"});
    // LayerStr hands back "%0" unfilled, and SReplace fills it from parameter 0.
    EXPECT_EQ(LayerStr(4), L"Opacify the transparent area of %0?");
    std::wstring filled = LayerStr(4);
    neet::SReplace(filled);
    // The name goes in once; the "%0" it holds stays.
    EXPECT_EQ(filled, L"Opacify the transparent area of Layer %0 copy?");
    // A percent sign not followed by a parameter digit comes back as it stands.
    EXPECT_EQ(DitherStr(1), L"50% Criteria");
}

TEST(MessageTables, WindowListsKeepTheirItemOrder) {
    struct List {
        const char* name;
        TMessageTable table;
        std::vector<int> ids;
    };
    // Copies a span of constant item ids into a vector so that each List row owns its ids.
    auto ids = [](std::span<const int> s) { return std::vector<int>(s.begin(), s.end()); };
    const List lists[] = {
        {"LayerPropertyHalftoneType", LayerPropertyStr, ids(kLayerPropertyHalftoneTypeItems)},
        {"LayerPropertyEffect", LayerPropertyStr, ids(kLayerPropertyEffectItems)},
        {"LayerHalftoneType", LayerHalftoneStr, ids(kLayerHalftoneTypeItems)},
        {"ControlBrushType", ControlStr, ids(kControlBrushTypeItems)},
        {"ControlStampMode", ControlStr, ids(kControlStampModeItems)},
        {"ControlStampType", ControlStr, ids(kControlStampTypeItems)},
        {"ControlBucketType", ControlStr, ids(kControlBucketTypeItems)},
        {"ControlWandType", ControlStr, ids(kControlWandTypeItems)},
        {"ControlGradColor", ControlStr, ids(kControlGradColorItems)},
        {"ControlGradType", ControlStr, ids(kControlGradTypeItems)},
        {"ControlGradWrap", ControlStr, ids(kControlGradWrapItems)},
        {"SelectBorder", SelectBorderStr, ids(kSelectBorderItems)},
        {"EnvTail", EnvStr, ids(kEnvTailItems)},
        {"EnvDragType", EnvStr, ids(kEnvDragTypeItems)},
        {"EnvDragDir", EnvStr, ids(kEnvDragDirItems)},
        {"RasterizeOptionBpp", RasterizeOptionStr, ids(kRasterizeOptionBppItems)},
        {"ColorManagementIntent", ColorManagementStr, ids(kColorManagementIntentItems)},
        {"ColorManagementRGB", ColorManagementStr, ids(kColorManagementRGBFirstItems)},
        {"ColorManagementCMYK", ColorManagementStr, ids(kColorManagementCMYKFirstItems)},
        {"BrushScriptDefaults", BrushStr, ids(kBrushScriptDefaultNames)},
        {"BrushDesignScript", BrushDesignStr, ids(kBrushDesignScriptTypes)},
        {"BrushDesignPicture", BrushDesignStr, ids(kBrushDesignPictureTypes)},
        {"ObjectComicTemplate", ObjectComicStr, ids(kObjectComicTemplateItems)},
        {"ObjectTextAlign", ObjectTextStr, ids(kObjectTextAlignItems)},
        {"NewLayer", NewStr, ids(kNewLayerItems)},
        {"NewAlpha", NewStr, ids(kNewAlphaItems)},
        {"NewTypeFirst", NewStr, ids(kNewTypeFirstItems)},
        {"NewProjectFeed", NewProjectStr, ids(kNewProjectFeedItems)},
        {"NewProjectType", NewProjectStr, ids(kNewProjectTypeItems)},
        {"NewProjectLayer", NewProjectStr, ids(kNewProjectLayerItems)},
        {"PrintOutPos", PrintOutStr, ids(kPrintOutPosItems)},
        {"ProjectExportAlign", ProjectExportStr, ids(kProjectExportAlignItems)},
        {"ProjectWebBpp", ProjectWebStr, ids(kProjectWebBppItems)},
        {"PSDOptionBpp", PSDOptionStr, ids(kPSDOptionBppItems)},
        {"FilterLevelHist", FilterLevelStr, ids(kFilterLevelHistItems)},
        {"FilterMosaicType", FilterMosaicStr, ids(kFilterMosaicTypeItems)},
        {"DitherStyle", DitherStr, ids(kDitherStyleItems)},
        {"WagaraType", WagaraStr, ids(kWagaraTypeItems)},
        {"ShortcutMenu", ShortcutMenuStr, ids(kShortcutMenuItems)},
    };
    // Every item of every list has a text in each language.
    for (const List& list : lists) {
        for (int language : {0, 1, 2}) {
            const Language l(language);
            // MessageItems returns one text per id, in the ids' order, so its size must match the
            // list.
            const std::vector<std::wstring> items = MessageItems(list.table, list.ids);
            ASSERT_EQ(items.size(), list.ids.size()) << list.name;
            for (size_t i = 0; i < items.size(); ++i)
                EXPECT_FALSE(items[i].empty()) << list.name << " item " << i << " language " << language;
        }
    }

    const Language english(1);
    // The comparisons from here use English.
    const auto gradColor = MessageItems(ControlStr, kControlGradColorItems);
    ASSERT_EQ(gradColor.size(), 4u);
    EXPECT_EQ(gradColor[0], ControlStr(13));
    EXPECT_EQ(gradColor[0], L"Fore to BG");
    // The wand and bucket lists give identical texts item by item.
    EXPECT_EQ(MessageItems(ControlStr, kControlWandTypeItems), MessageItems(ControlStr, kControlBucketTypeItems));
    EXPECT_EQ(MessageItems(ControlStr, kControlGradTypeItems), (std::vector<std::wstring>{L"Linear", L"Circle"}));

    const auto patterns = MessageItems(WagaraStr, kWagaraTypeItems);
    ASSERT_EQ(patterns.size(), 16u);
    EXPECT_EQ(patterns.back(), WagaraStr(15));
    EXPECT_EQ(patterns[7], L"Hound's Tooth");

    const auto categories = MessageItems(ShortcutMenuStr, kShortcutMenuItems);
    ASSERT_EQ(categories.size(), 10u);
    EXPECT_EQ(categories.front(), L"File");
    EXPECT_EQ(categories.back(), L"Brush");

    const auto brushes = MessageItems(BrushStr, kBrushDefaultNames);
    EXPECT_EQ(brushes, (std::vector<std::wstring>{L"Pen", L"Pen (FadeIn/Out)", L"Pencil", L"Airbrush", L"Watercolor",
                                                  L"EdgePen", L"EdgePen 2", L"Blur", L"Smudge", L"Mix", L"Eraser"}));
    EXPECT_EQ(BrushStr(kBrushEraserName), L"Eraser");
    const auto scripts = MessageItems(BrushStr, kBrushScriptDefaultNames);
    EXPECT_EQ(scripts[4], L"Osage");
    EXPECT_EQ(scripts.back(), L"Thorn");

    const auto designOther = MessageItems(BrushDesignStr, kBrushDesignOtherTypes);
    EXPECT_EQ(designOther, (std::vector<std::wstring>{L"Pen", L"Eraser", L"Watercolor", L"Airbrush", L"Edge Pen",
                                                      L"Edge Pen2", L"Blur", L"Smudge", L"Mix"}));
    EXPECT_EQ(MessageItems(BrushDesignStr, kBrushDesignPictureTypes).back(), L"Roller (Ribbon)");

    // In Chinese, the RGB profile items come back in English, in line with
    // RowsWhoseChineseIsTheEnglish.
    const Language chinese(2);
    EXPECT_EQ(MessageItems(ColorManagementStr, kColorManagementRGBFirstItems),
              (std::vector<std::wstring>{L"[ Select RGB Profile ]", L"* Remove Profile"}));
    EXPECT_EQ(NewStr(kNewProfileNoneItem), L"* Do not Color Management");
    for (int i = 0; i < kToolbarToolCount; ++i) EXPECT_FALSE(ToolbarStr(i).empty()) << i;
    // The id at kToolbarToolCount has no text, so that count is one past the last tool id.
    EXPECT_EQ(ToolbarStr(kToolbarToolCount), L"");
    EXPECT_EQ(FilterLevelStr(kFilterLevelGammaLabel), L"伽玛");
    EXPECT_EQ(Object3DStr(kObject3DStageName), L"Stage");
    EXPECT_EQ(Object3DStr(kObject3DStairwayName), L"Stairway");
}

TEST(MessageTables, ARowWithoutLanguageAnswersEveryLanguageValue) {
    // Each row holds an id and then the Japanese, English and Chinese texts. A fifth field holds a
    // text that serves every language value, and it is used when the three are null.
    constexpr TMessageRow kTable[] = {
        {2, L"二", L"two", L"二"},
        {5, nullptr, nullptr, nullptr, L"3D"},
        {9, L"九", L"nine", nullptr},
    };
    // SortedById is checked at compile time against the constexpr table.
    static_assert(SortedById(kTable));
    for (int language : {0, 1, 2, 3, -7}) {
        const Language l(language);
        EXPECT_EQ(LookupMessage(kTable, 5), L"3D") << language;
    }
    const Language chinese(2);
    // Row 9 has no Chinese text, and the lookup gives empty rather than another language. Id 3 is
    // absent and also gives empty.
    EXPECT_EQ(LookupMessage(kTable, 9), L"");  // no fallback to English or Japanese
    EXPECT_EQ(LookupMessage(kTable, 3), L"");
    // The component library's string is the same type: NStr gives what Str gives.
    const vcl::UnicodeString n = LookupMessage(kTable, 2);
    EXPECT_EQ(n, L"二");
}

}  // namespace
