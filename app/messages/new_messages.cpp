/*
 * Holds two sorted text tables: one for the new-canvas dialog and one for the colour-management
 * window. NewStr and ColorManagementStr look them up by id through LookupMessage. The dialogs
 * build their lists from the id arrays in new_messages.h, so each group of rows sits in its own id
 * range.
 */
#include "app/messages/new_messages.h"

#include "app/messages/message_table.h"

namespace {

// Ids jump from 6 to 10 and from 14 to 20, so the ids in between return an empty string. Ids 0 to
// 3 are the layer kinds and 4 and 5 are the background choices. Ids 10 to 14 are the first items
// of the type box, and 20 is the profile boxes' second item.
constexpr TMessageRow kNewStr[] = {
    {0, L"1bpp (モノクロ)", L"1bpp (Monochrome)", L"1bpp (黑白)"},
    {1, L"8bpp (グレースケール)", L"8bpp (Grayscale)", L"8bpp (灰度)"},
    {2, L"32bpp (カラー)", L"32bpp (Color)", L"32bpp (彩色)"},
    {3, L"Vector", L"Vector", L"矢量"},
    {4, L"透明", L"Transparent", L"透明"},
    {5, L"カラー指定", L"Color", L"指定色"},
    {6, L"テンプレートフォルダに置いたkvp形式のファイルを元に、新規作成します",
     L"Create new from the .kvp file in the template folder", L"以放置于模板文件夹的 kvp 格式文件为原本，新建图像"},
    {10, L"投稿漫画 ( 25.8 x 36.4 cm )", L"Pro Manga", L"投稿漫画 ( 25.8 x 36.4 cm )"},
    {11, L"同人漫画 ( 21.0 x 29.8 cm )", L"Doujin Manga", L"同人漫画 ( 21.0 x 29.8 cm )"},
    {12, L"投稿漫画 (見開き)", L"Pro Manga (2-Page Spread)", L"投稿漫画 (跨页)"},
    {13, L"同人漫画 (見開き)", L"Doujin Manga (2-Page Spread)", L"同人漫画 (跨页)"},
    {14, L"はがき ( 10.0 x 14.8 cm )", L"Japanese Letter", L"明信片 ( 10.0 x 14.8 cm )"},
    {20, L"* カラーマネジメントしない", L"* Do not Color Management", L"* Do not Color Management"},
};
static_assert(SortedById(kNewStr));

// Ids 0 to 3 are the rendering-intent list. The RGB profile box starts with 10 and then 12, and
// the CMYK box starts with 11 and then 12, so row 12 appears in both boxes. Rows 13 to 15 are
// warnings and belong to no list.
constexpr TMessageRow kColorManagementStr[] = {
    {0, L"知覚的", L"Perceptual", L"Perceptual"},
    {1, L"彩度", L"Saturation", L"Saturation"},
    {2, L"相対的な色域を維持", L"Relative Colorimetric", L"Relative Colorimetric"},
    {3, L"絶対的な色域を維持", L"Absolute Colorimetric", L"Absolute Colorimetric"},
    {10, L"[ RGBプロファイルを選択 ]", L"[ Select RGB Profile ]", L"[ Select RGB Profile ]"},
    {11, L"[ CMYKプロファイルを選択 ]", L"[ Select CMYK Profile ]", L"[ Select CMYK Profile ]"},
    {12, L"* プロファイルを破棄", L"* Remove Profile", L"* Remove Profile"},
    {13, L"ICCプロファイルが RGBカラースペース ではありません", L"ICC Profile is not RGB Color Space",
     L"ICC Profile is not RGB Color Space"},
    {14, L"ICCプロファイルが CMYKカラースペース ではありません", L"ICC Profile is not CMYK Color Space",
     L"ICC Profile is not CMYK Color Space"},
    {15, L"ディスプレイの色調整を行い、ディスプレイにICCプロファイルを結びつける必要があります",
     L"It is necessary to adjust the color of the display and link the ICC profile to the display",
     L"It is necessary to adjust the color of the display and link the ICC profile to the display"},
};
static_assert(SortedById(kColorManagementStr));

}  // namespace

std::wstring NewStr(int id) { return LookupMessage(kNewStr, id); }
std::wstring ColorManagementStr(int id) { return LookupMessage(kColorManagementStr, id); }
