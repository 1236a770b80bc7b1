/*
 * Holds the project windows' sorted text tables. Most public functions return LookupMessage's text
 * unchanged. ProjectDeleteStr is the exception: it also passes its text through neet::SReplace, so
 * the page numbers are filled in before the caller sees it. The new-project, export, web-export
 * and PSD tables supply the combo-box items, with the ids listed in project_messages.h.
 */
#include "app/messages/project_messages.h"

#include "app/messages/message_table.h"
#include "engine/base/message.h"

namespace {

// Rows 0 and 1 differ in Japanese but share the same English and Chinese text, so the two ids stay
// separate only for Japanese.
constexpr TMessageRow kProjectStr[] = {
    {0, L"ファイルを上書きしてしまいますが、よろしいですか？", L"Proceed to overwrite the file?", L"确定要覆盖文件吗?"},
    {1, L"ファイルを上書きしますが、よろしいですか？", L"Proceed to overwrite the file?", L"确定要覆盖文件吗?"},
    {2, L"プリンタが取得できませんでした", L"The printer could not be obtained.", L"无法获取打印机"},
    {3, L"プロジェクト設定", L"Project Settings", L"项目设置"},
    {4, L"プロジェクトから外しますが、宜しいですか？", L"Proceed to remove from the project?",
     L"确定要从项目中移除吗?"},
};
static_assert(SortedById(kProjectStr));

constexpr TMessageRow kNewProjectStr[] = {
    {0, L"右とじ (日本の漫画)", L"Right Side (Bind)", L"右侧装订(日本漫画)"},
    {1, L"左とじ (海外漫画)", L"Left Side (Bind)", L"左侧装订(中美漫画)"},
    {2, L"投稿漫画 ( 25.8 x 36.4 cm )", L"Pro ( 25.8 x 36.4 cm )", L"投稿漫画 ( 25.8 x 36.4 cm )"},
    {3, L"同人漫画 ( 21.0 x 29.8 cm )", L"Doujin ( 21.0 x 29.8 cm )", L"同人漫画 ( 21.0 x 29.8 cm )"},
    {4, L"1bpp (モノクロ)", L"1bpp (Monochrome)", L"1bpp (黑白)"},
    {5, L"8bpp (グレースケール)", L"8bpp (Grayscale)", L"8bpp (灰度)"},
    {6, L"32bpp (カラー)", L"32bpp (Color)", L"32bpp (彩色)"},
    {7, L"Vector", L"Vector", L"矢量"},
};
static_assert(SortedById(kNewProjectStr));

// Row 0 uses only %0, row 1 uses %0 and %1, and row 2 has no placeholder, so SReplace leaves row 2
// unchanged.
constexpr TMessageRow kProjectDeleteStr[] = {
    {0, L"削除対象 (%0p のみ)", L"Delete Page (Only p.%0)", L"删除页 (仅 %0p)"},
    {1, L"削除対象 (%0p から %1p まで)", L"Delete Pages (From p.%0 to p.%1)", L"删除页 (从 %0p 到 %1p)"},
    {2, L"未作成", L"Uncreated", L"未创建"},
};
static_assert(SortedById(kProjectDeleteStr));

constexpr TMessageRow kProjectExportStr[] = {
    {0, L"中央", L"Center", L"中心"},
    {1, L"外側", L"Outside", L"外侧"},
    {2, L"内側", L"Inside", L"内侧"},
    {3, L"隠しノンブル", L"Hidden", L"隐蔽页码"},
};
static_assert(SortedById(kProjectExportStr));

// Unlike kPSDOptionStr and kNewProjectStr, this list puts 32bpp first, so index 0 of the web box
// means colour.
constexpr TMessageRow kProjectWebStr[] = {
    {0, L"32bpp (カラー)", L"32bpp (Color)", L"32bpp (彩色)"},
    {1, L"8bpp (グレースケール)", L"8bpp (Grayscale)", L"8bpp (灰度)"},
};
static_assert(SortedById(kProjectWebStr));

constexpr TMessageRow kPSDOptionStr[] = {
    {0, L"24/32 bpp (カラー)", L"24/32 bpp (Color)", L"24/32 bpp (彩色)"},
    {1, L"8 bpp (グレースケール)", L"8 bpp (Grayscale)", L"8 bpp (灰度)"},
};
static_assert(SortedById(kPSDOptionStr));

}  // namespace

std::wstring ProjectStr(int id) { return LookupMessage(kProjectStr, id); }
std::wstring NewProjectStr(int id) { return LookupMessage(kNewProjectStr, id); }
std::wstring ProjectExportStr(int id) { return LookupMessage(kProjectExportStr, id); }
std::wstring ProjectWebStr(int id) { return LookupMessage(kProjectWebStr, id); }
std::wstring PSDOptionStr(int id) { return LookupMessage(kPSDOptionStr, id); }

// The lookup comes first and the replacement second, so the placeholders are filled in the
// language's own wording. With the first page set to 3 and the last to 5, id 1 in English comes
// back as "Delete Pages (From p.3 to p.5)". An id without a row reaches SReplace as an empty
// string.
std::wstring ProjectDeleteStr(int id) {
    std::wstring text = LookupMessage(kProjectDeleteStr, id);
    neet::SReplace(text);
    return text;
}
