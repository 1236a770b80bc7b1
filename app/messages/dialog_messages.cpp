/*
 * Holds the texts of three dialogs and answers each getter with LookupMessage over that dialog's
 * own table. The header's item lists choose rows from these tables by id.
 */
#include "app/messages/dialog_messages.h"

#include "app/messages/message_table.h"

namespace {

// Ids 0 to 2 are status lines; 3 to 8 are combo-box items, taken in pairs by the header's lists.
constexpr TMessageRow kEnvStr[] = {
    {0, L"フォルダ名が不適切です", L"The folder name is inappropriate.", L"不当的文件夹名称"},
    {1, L"フォルダを作成し、そこに保存します", L"Create a folder to save a file.", L"将保存于新建的文件夹内"},
    {2, L"ファイル名_t.png として保存します", L"Save a file as filename_t.png.", L"以文件名_t.png 保存"},
    {3, L"現在のブラシ設定のまま消しゴムモード", L"Eraser (Use current brush setting)",
     L"用当前的画笔设置切换到橡皮擦模式"},
    {4, L"一時的に消しゴムツールに切り替える", L"Switch to the Eraser Tool", L"暂时切换到橡皮擦工具"},
    {5, L"固定ズーム", L"Constant Zoom", L"固定缩放"},
    {6, L"スムーズズーム", L"Smooth Zoom", L"平滑缩放"},
    {7, L"上下にドラッグ", L"Up/Down Drag", L"上下拖动"},
    {8, L"左右にドラッグ", L"Left/Right Drag", L"左右拖动"},
};
static_assert(SortedById(kEnvStr));

constexpr TMessageRow kRasterizeOptionStr[] = {
    {0, L"32bpp (カラー)", L"32bpp (Color)", L"32bpp (彩色)"},
    {1, L"8bpp (グレースケール)", L"8bpp (Grayscale)", L"8bpp (灰度)"},
};
static_assert(SortedById(kRasterizeOptionStr));

// Id 0 is a warning. Only 1 and 2 appear among the header's position items.
constexpr TMessageRow kPrintOutStr[] = {
    {0, L"プリンタが取得できませんでした", L"Cannot get printer", L"无法获取打印机"},
    {1, L"左上", L"Upper Left", L"左上"},
    {2, L"中央", L"Center", L"中心"},
};
static_assert(SortedById(kPrintOutStr));

}  // namespace

// Each getter returns its own copy of the text.
std::wstring EnvStr(int id) { return LookupMessage(kEnvStr, id); }
std::wstring RasterizeOptionStr(int id) { return LookupMessage(kRasterizeOptionStr, id); }
std::wstring PrintOutStr(int id) { return LookupMessage(kPrintOutStr, id); }
