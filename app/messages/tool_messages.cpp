/*
 * Holds the tool windows' sorted text tables: tool-option items, tool names, single captions for
 * the palette and snap windows, selection-border items and pattern-name status lines. Each public
 * function answers by id through LookupMessage. The tool options window builds its boxes from the
 * id arrays in tool_messages.h, so a box's item index maps to an id through its array, not
 * directly.
 */
#include "app/messages/tool_messages.h"

#include "app/messages/message_table.h"

namespace {

// Ids 0 to 16 are option items and ids 20 to 26 are brush shapes, so item i of the brush-type box
// is id 20 + i; for example, item 3 is the polygon. Rows 5 and 6 serve both the bucket box and the
// wand box. The gradient colour box is 13 to 16, and its wrap box is 10 to 12.
constexpr TMessageRow kControlStr[] = {
    {0, L"コピー", L"Copy", L"仿制图章"},
    {1, L"パターン", L"Pattern", L"图案图章"},
    {2, L"ソリッド", L"Solid", L"硬边"},
    {3, L"なめらか", L"Soft", L"柔和"},
    {4, L"ディザ合成", L"Dither", L"仿色"},
    {5, L"統合画像", L"Merged", L"拼合图像"},
    {6, L"アクティブレイヤー", L"Active Layer", L"当前图层"},
    {7, L"線形", L"Linear", L"线性"},
    {8, L"円形", L"Circle", L"径向"},
    {9, L"円形２", L"Circle2", L"径向 2"},
    {10, L"クランプ", L"Clamp", L"固定"},
    {11, L"繰り返し", L"Repeat", L"重复"},
    {12, L"ミラー", L"Mirror", L"镜像"},
    {13, L"前景～背景", L"Fore to BG", L"前景色～背景色"},
    {14, L"前景～透明", L"Fore to Transparent", L"Fore to Transparent"},
    {15, L"透明～前景", L"Transparent to Fore", L"Transparent to Fore"},
    {16, L"カスタム", L"Custom", L"Custom"},
    {20, L"フリーハンド", L"Freehand", L"手绘"},
    {21, L"直線", L"Line", L"直线"},
    {22, L"折れ線", L"Polyline", L"折线"},
    {23, L"多角形", L"Polygon", L"多边形"},
    {24, L"矩形", L"Rectangle", L"矩形"},
    {25, L"楕円", L"Ellipse", L"椭圆"},
    {26, L"曲線", L"Curve", L"曲线"},
};
static_assert(SortedById(kControlStr));

// Ids 0 to 25 have no holes and there are 26 rows, matching kToolbarToolCount. Tool n's name is
// therefore row n.
constexpr TMessageRow kToolbarStr[] = {
    {0, L"ブラシ", L"Brush", L"画笔"},
    {1, L"消しゴム", L"Eraser", L"橡皮擦"},
    {2, L"ドットブラシ", L"Dot", L"点线"},
    {3, L"スタンプ", L"Stamp", L"图章"},
    {4, L"矩形描画", L"Fill Rect", L"矩形填充"},
    {5, L"楕円描画", L"Fill Ellipse", L"椭圆填充"},
    {6, L"多角形描画", L"Fill Polygon", L"多边形填充"},
    {7, L"ライン描画", L"Fill Line", L"折线"},
    {8, L"フレーム描画", L"Fill Frame", L"格子"},
    {9, L"矩形フレーム描画", L"Fill Frame Rect", L"矩形格子"},
    {10, L"オブジェクト操作", L"Object", L"对象操作"},
    {11, L"フレーム分割", L"Divide Frame", L"分割格子"},
    {12, L"塗りつぶし", L"Bucket", L"填充"},
    {13, L"グラデーション", L"Gradient", L"渐变"},
    {14, L"テキスト", L"Text", L"文本"},
    {15, L"移動", L"Move", L"移动"},
    {16, L"矩形選択", L"Select Rect", L"矩形选框"},
    {17, L"楕円選択", L"Select Ellipse", L"椭圆选框"},
    {18, L"多角形選択", L"Select Polygon", L"多边形选框"},
    {19, L"投げなわ選択", L"Lasso", L"套索"},
    {20, L"自動選択", L"Select Auto", L"魔棒"},
    {21, L"選択ペン", L"Select Pen", L"选择笔"},
    {22, L"スポイト", L"Eyedropper", L"吸管"},
    {23, L"定規", L"Ruler", L"标尺"},
    {24, L"手のひら", L"Hand", L"抓手"},
    {25, L"手のひら (回転)", L"Hand (Rotation)", L"抓手(旋转)"},
};
static_assert(SortedById(kToolbarStr));

constexpr TMessageRow kPaletteStr[] = {
    {0, L"パレット", L"Palette", L"调色板"},
};
static_assert(SortedById(kPaletteStr));

constexpr TMessageRow kAlignStr[] = {
    {0, L"スナップ:", L"Snap:", L"对齐:"},
};
static_assert(SortedById(kAlignStr));

// The dialog's box lists 0, 1 and 2 in that order, so the index equals the id.
constexpr TMessageRow kSelectBorderStr[] = {
    {0, L"内側", L"Inside", L"内侧"},
    {1, L"外側", L"Outside", L"外侧"},
    {2, L"境界線上", L"Boundary Line", L"边界线上"},
};
static_assert(SortedById(kSelectBorderStr));

// Neither row contains a placeholder, so the SReplace pass the dialog applies leaves them as they
// are.
constexpr TMessageRow kTextureNameStr[] = {
    {0, L"不正なファイル名です", L"Invalid file name", L"无效的文件名"},
    {1, L"ファイル名が重複しています", L"The file name exists", L"存在重名文件"},
};
static_assert(SortedById(kTextureNameStr));

}  // namespace

std::wstring ControlStr(int id) { return LookupMessage(kControlStr, id); }
std::wstring ToolbarStr(int id) { return LookupMessage(kToolbarStr, id); }
std::wstring PaletteStr(int id) { return LookupMessage(kPaletteStr, id); }
std::wstring AlignStr(int id) { return LookupMessage(kAlignStr, id); }
std::wstring SelectBorderStr(int id) { return LookupMessage(kSelectBorderStr, id); }
std::wstring TextureNameStr(int id) { return LookupMessage(kTextureNameStr, id); }
