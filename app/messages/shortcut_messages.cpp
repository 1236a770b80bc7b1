/*
 * Holds the shortcut editor's three small sorted tables and answers each by id through
 * LookupMessage. Any id other than 0 in the first two tables returns an empty string.
 */
#include "app/messages/shortcut_messages.h"

#include "app/messages/message_table.h"

namespace {

constexpr TMessageRow kShortcutStr[] = {
    {0, L"本当に初期化しますか", L"Are you sure you want to initialize?", L"您确定要初始化吗?"},
};
static_assert(SortedById(kShortcutStr));

constexpr TMessageRow kShortcutInputStr[] = {
    {0, L"キーが重複しています", L"Key is duplicated.", L"按键有重复"},
};
static_assert(SortedById(kShortcutInputStr));

// Ids 0 to 9 have no holes, so kShortcutMenuItems turns category n into list row n and the index
// needs no mapping.
constexpr TMessageRow kShortcutMenuStr[] = {
    {0, L"ファイル", L"File", L"文件"},   {1, L"編集", L"Edit", L"编辑"},   {2, L"選択範囲", L"Select", L"选择"},
    {3, L"フィルタ", L"Filter", L"滤镜"}, {4, L"表示", L"View", L"视图"},   {5, L"スナップ", L"Snap", L"对齐"},
    {6, L"カラー", L"Color", L"颜色"},    {7, L"ツール", L"Tool", L"工具"}, {8, L"レイヤー", L"Layer", L"图层"},
    {9, L"ブラシ", L"Brush", L"画笔"},
};
static_assert(SortedById(kShortcutMenuStr));

}  // namespace

std::wstring ShortcutStr(int id) { return LookupMessage(kShortcutStr, id); }
std::wstring ShortcutInputStr(int id) { return LookupMessage(kShortcutInputStr, id); }
std::wstring ShortcutMenuStr(int id) { return LookupMessage(kShortcutMenuStr, id); }
