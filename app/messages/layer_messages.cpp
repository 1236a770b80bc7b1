/*
 * Holds the layer windows' three text tables as constexpr rows sorted by id. Each public function
 * answers through LookupMessage, which searches the table by id and returns the column for the
 * current language. The static_asserts reject an unsorted table at compile time, because the
 * lookup's search only works on rising ids.
 */
#include "app/messages/layer_messages.h"

#include "app/messages/message_table.h"

namespace {

// Rows 0, 1 and 3 to 6 carry the placeholder "%0", which stays in the returned text. Ids run 0 to
// 9 with no holes, so any other id returns an empty string.
constexpr TMessageRow kLayerStr[] = {
    {0, L"%0 を 1bppレイヤーに変換しますか？", L"Convert %0 to 1bpp layer?", L"确定要将 %0 转换为 1bpp 图层吗?"},
    {1, L"%0 を 8bppレイヤーに変換しますか？", L"Convert %0 to 8bpp layer?", L"确定要将 %0 转换为 8bpp 图层吗?"},
    {2, L"レイヤーカラーを透明度に適用しますか？", L"Apply the layer color to the opacity level?",
     L"确定要将透明度应用到图层颜色吗?"},
    {3, L"%0 を 32bppレイヤーに変換しますか？", L"Convert %0 to 32bpp layer?", L"确定要将 %0 转换为 32bpp 图层吗?"},
    {4, L"%0 の透過部分を不透明化しますか？", L"Opacify the transparent area of %0?",
     L"确定要将 %0 的透明区域不透明化吗?"},
    {5, L"%0 を前景色で主線に変換 (輝度->透明度化) しますか？",
     L"Convert %0 into the foreground color as a main line (brightness->opacity)?",
     L"确定要用前景色将 %0 转换为墨线(亮度->透明度)吗?"},
    {6, L"%0 のハーフトーンを定着させますか？", L"Stabilize the halftone of %0?", L"确定要将网点应用到 %0 吗?"},
    {7, L"レイヤーを削除しますが、よろしいですか？", L"Proceed to delete the layer?", L"确定要删除下列图层吗?"},
    {8, L"このレイヤー位置には追加できません", L"Cannot add to this layer position", L"无法添加到该图层位置"},
    {9, L"全ての画像", L"All Images", L"所有图片"},
};
static_assert(SortedById(kLayerStr));

constexpr TMessageRow kLayerPropertyStr[] = {
    {0, L"網点", L"Dot", L"网点"},
    {1, L"横ライン", L"Row Line", L"横线"},
    {2, L"縦ライン", L"Column Line", L"竖线"},
    {3, L"なし", L"Disabled", L"禁用"},
    {4, L"水彩境界", L"WaterColor Edge", L"水彩边界"},
    {5, L"水彩境界 (濁り)", L"WaterColor Edge (Dull)", L"水彩边界 (浑浊)"},
};
static_assert(SortedById(kLayerPropertyStr));

// Repeats the first three rows of kLayerPropertyStr under the same ids, so the halftone dialog's
// list {0, 1, 2} and the properties dialog's halftone list show the same words.
constexpr TMessageRow kLayerHalftoneStr[] = {
    {0, L"網点", L"Dot", L"网点"},
    {1, L"横ライン", L"Row Line", L"横线"},
    {2, L"縦ライン", L"Column Line", L"竖线"},
};
static_assert(SortedById(kLayerHalftoneStr));
}  // namespace

std::wstring LayerStr(int id) { return LookupMessage(kLayerStr, id); }
std::wstring LayerPropertyStr(int id) { return LookupMessage(kLayerPropertyStr, id); }
std::wstring LayerHalftoneStr(int id) { return LookupMessage(kLayerHalftoneStr, id); }
