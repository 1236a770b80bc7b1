/*
 * Looks up the engine's interface texts by numeric id in a fixed three-language table and fills in
 * their placeholders. Every lookup goes through Row, which turns an out-of-range id into an empty
 * result. S picks the column from the process-wide locale, falls back to the Japanese text when
 * the chosen column is empty, and then runs SReplace. SReplace reads the three strings that SParam
 * stores, so a caller sets the parameters first and calls S afterwards. The parameters persist
 * until overwritten, so any later lookup with placeholders reuses whatever was set last.
 */
#include "engine/base/message.h"

#include <array>
#include <iterator>

namespace neet {

namespace {

// One table row holds the same message in Japanese, English and Simplified Chinese, each a pointer
// to a static wide literal. The table therefore needs no construction at startup, and S_JPN, S_EN
// and S_CH build a fresh std::wstring from the pointer on every call.
struct Texts {
    const wchar_t* jpn;
    const wchar_t* en;
    const wchar_t* ch;
};

// One row per id. Some ids share a text on purpose (27/90, 29/47, 31/50, and
// 3/124, 4/125 except in Chinese); several Chinese entries stay in English.
constexpr Texts kTable[] = {
    /*   0 */ {L"レイヤー", L"Layer", L"图层"},
    /*   1 */ {L"貼り付け", L"Paste", L"粘贴"},
    /*   2 */ {L"フォルダー", L"Folder", L"文件夹"},
    /*   3 */ {L"マスク", L"Mask", L"Mask"},
    /*   4 */ {L"ステンシル", L"Stencil", L"Stencil"},
    /*   5 */ {L"矩形", L"Rect", L"矩形"},
    /*   6 */ {L"楕円", L"Ellipse", L"椭圆"},
    /*   7 */ {L"多角形", L"Polygon", L"多边形"},
    /*   8 */ {L"ライン", L"Line", L"折线"},
    /*   9 */ {L"フレーム", L"Frame", L"格子"},
    /*  10 */ {L"矩形フレーム", L"Frame Rect", L"矩形格子"},
    /*  11 */ {L"ストローク", L"Stroke", L"笔画"},
    /*  12 */ {L"不透明度を維持しますか？", L"Keep the opacity?", L"保持不透明度吗？"},
    /*  13 */ {L"ウィンドウの位置を初期化しますか？", L"Initialize the window position?", L"初始化窗口位置吗？"},
    /*  14 */ {L"編集中...", L"Editing...", L"编辑中..."},
    /*  15 */ {L"キーが押されています。", L"key is being pressed.", L"键被按下。"},
    /*  16 */ {L"%0のコピー", L"Copy of %0", L"%0 副本"},
    /*  17 */ {L"のコピー", L"Copy of", L"副本"},
    /*  18 */ {L"キャンバスサイズの変更", L"Change Canvas Size", L"更改画布大小"},
    /*  19 */ {L"画像サイズの変更", L"Change Image Size", L"更改图像大小"},
    /*  20 */ {L"レイヤーサイズの拡大縮小", L"Scale Layer Size", L"缩放图层大小"},
    /*  21 */ {L"塗りつぶし", L"Fill", L"填充"},
    /*  22 */ {L"選択", L"Select", L"选择"},
    /*  23 */ {L"矩形 (角丸)", L"Rect (Round)", L"圆角矩形"},
    /*  24 */ {L"バケツ", L"Bucket", L"油漆桶"},
    /*  25 */ {L"画像", L"Image", L"图像"},
    /*  26 */ {L"漫画補助線", L"Comic Guide", L"漫画辅助线"},
    /*  27 */ {L"3Dパース", L"3D Perspective", L"3D 透视"},
    /*  28 */ {L"位置", L"Position", L"位置"},
    /*  29 */ {L"範囲", L"Range", L"范围"},
    /*  30 */ {L"サイズ", L"Size", L"大小"},
    /*  31 */ {L"度", L"deg", L"度"},
    /*  32 */ {L"ドキュメントで使用されているフォントがこのプログラムにありません。編集するとフォントのスタイルが崩れる場合があります。続行しますか？",
               L"The font used in the document does not exist in the program.  If you edit it, the font style may "
               L"corrupt. Do you want to proceed?",
               L"文档中使用的字体在本程序中不存在。如果进行编辑，字体样式可能会损坏。是否继续？"},
    /*  33 */ {L"選択範囲の拡張", L"Expand Selection", L"扩展选区"},
    /*  34 */ {L"選択範囲の縮小", L"Contract Selection", L"收缩选区"},
    /*  35 */ {L"選択範囲にガウスぼかし", L"Gaussian Blur to Selection", L"对选区应用高斯模糊"},
    /*  36 */ {L"選択範囲の縁取り", L"Draw Selection Outline ", L"描绘选区轮廓"},
    /*  37 */ {L"画像領域の拡張", L"Expand Image Area", L"扩展图像区域"},
    /*  38 */ {L"画像領域の縮小", L"Contract Image Area", L"收缩图像区域"},
    /*  39 */ {L"拡張しますか？", L"Proceed to expand?", L"是否扩展？"},
    /*  40 */ {L"切り取られた領域を削除しますか？", L"Delete Cropped Area?", L"Delete Cropped Area?"},
    /*  41 */ {L"幅", L"Width", L"宽度"},
    /*  42 */ {L"頂点", L"Vertex", L"顶点"},
    /*  43 */ {L"テキスト", L"Text", L"文本"},
    /*  44 */ {L"テキスト (AA)", L"Text (AA)", L"文本(AA)"},
    /*  45 */ {L"二値化設定", L"Binarization Setting", L"二值化设置"},
    /*  46 */ {L"移動距離", L"Move Distance", L"移动距离"},
    /*  47 */ {L"範囲", L"Range", L"范围"},
    /*  48 */ {L"距離", L"Distance", L"距离"},
    /*  49 */ {L"角度", L"Angle", L"角度"},
    /*  50 */ {L"度", L"deg", L"度"},
    /*  51 */ {L"統合RGBカラー", L"Merged RGB Color", L"合并 RGB 颜色"},
    /*  52 */ {L"64bppレイヤー RGB/A", L"64bpp Layer RGB/A", L"64bpp 图层 RGB/A"},
    /*  53 */ {L"32bppレイヤー RGB/A", L"32bpp Layer RGB/A", L"32bpp 图层 RGB/A"},
    /*  54 */ {L"8bppレイヤー 濃度", L"8bpp Layer Density", L"8bpp 图层 浓度"},
    /*  55 */ {L"1bppレイヤー 濃度", L"1bpp Layer Density", L"1bpp 图层 浓度"},
    /*  56 */ {L"表示されているピクセルをクリックしてレイヤーを選択", L"Select a layer by clicking on a visible pixel",
               L"单击可见像素以选择图层"},
    /*  57 */ {L"Shiftを押しながらで追加、Ctrlを押しながらで削除",
               L"Add with holding down Shift, Delete with holding down Ctrl", L"按住 Shift 添加，按住 Ctrl 删除"},
    /*  58 */ {L"[回転表示中] ダブルクリックで回転表示を解除。",
               L"[While Displaying the Rotation] Release the rotation display by double-click. ",
               L"[旋转显示中] 双击解除旋转显示。"},
    /*  59 */ {L"ドラッグせずにボタンを離すとブラシサイズをリセット",
               L"Reset the brush size by releasing a button without dragging", L"不拖动直接松开按钮可重置画笔大小"},
    /*  60 */ {L"Shiftキーを押しながらで移動方向を制限。選択範囲内を部分移動、Ctrlキーでコピー。",
               L"Restrict the move direction by holding down the Shift key.  Partial move within the selected area, "
               L"Copy with the Ctrl key.",
               L"按住 Shift 键限制移动方向。在选区内部分移动，按 Ctrl 键复制。"},
    /*  61 */ {L"Enterで確定、Escでキャンセル", L"Press Enter to fix. Press Esc to cancel",
               L"Press Enter to fix. Press Esc to cancel"},
    /*  62 */ {L"Shiftを押しながらで直線、Ctrl+Altを押しながらドラッグでブラシサイズを変更",
               L"Draw a straight line by holding down Shift, Change a brush size by holding down Ctrl, Alt, and drag",
               L"按住 Shift 绘制直线，按住 Ctrl、Alt 并拖动可更改画笔大小"},
    /*  63 */ {L"Alt+クリックで参照元を取得", L"Obtain the reference source by Alt+Click", L"Alt+单击获取参考源"},
    /*  64 */ {L"レイヤーがロックされているため編集できません", L"Cannot edit because the layer is locked",
               L"图层已锁定，无法编辑"},
    /*  65 */ {L"テキストはベクターレイヤーに追加できます。", L"Text can be added to a vector layer.",
               L"文本可添加到矢量图层。"},
    /*  66 */ {L"分割ツールはベクターレイヤーで使用できます。", L"Split tool is available for a vector layer.",
               L"分割工具可用于矢量图层。"},
    /*  67 */ {L"4点クリックで消失点を決定", L"Determine a vanishing point with 4-point click",
               L"单击 4 个点确定消失点"},
    /*  68 */ {L"Ctrl+ドラッグで楕円スナップを作成", L"Create ellipse snap by Ctrl + drag", L"Ctrl+拖动创建椭圆吸附"},
    /*  69 */ {L"Ctrlキーを押しながらで15度ずつ回転。", L"Rotate every 15 degrees by holding down the Ctrl key.",
               L"按住 Ctrl 键每次旋转 15 度。"},
    /*  70 */ {L"Ctrl+ドラッグでスナップの頂点を移動", L"Move snap vertex by Ctrl + drag", L"Ctrl+拖动移动吸附顶点"},
    /*  71 */ {L"[エッジペン] Ctrlキーを押しながらでエッジ付きで描画。",
               L"[Edge Pen] Draw with an edge by holding down the Ctrl key.", L"[边缘笔] 按住 Ctrl 键绘制带边缘的线条。"},
    /*  72 */ {L"[エッジペン] 不透明なブラシでエッジ付きの描画ができます。",
               L"[Edge Pen] Opaque brush enables you to draw with an edge.", L"[边缘笔] 使用不透明画笔可绘制带边缘的线条。"},
    /*  73 */ {L"Ctrl+クリックで基点を設定", L"Ctrl+Click to set base point", L"Ctrl+单击设置基点"},
    /*  74 */ {L"Shiftキーで移動方向を制限", L"Restrict the move direction with the Shift key", L"按 Shift 键限制移动方向"},
    /*  75 */ {L"[保護] 黒で塗られた範囲は保護されます。(Ctrlキーで一時的に無効)",
               L"[Protection] An area filled with black is protected. (Temporarily invalid with the Ctrl key)",
               L"[保护] 黑色填充的区域受保护。(按 Ctrl 键暂时无效)"},
    /*  76 */ {L"Shiftを押しながらで水平/垂直に移動", L"Move Horizontally/Perpendicularly by holding down Shift",
               L"按住 Shift 水平/垂直移动"},
    /*  77 */ {L"Shiftキーで頂点を追加、Ctrlキーで頂点を削除、Ctrl+Alt+左右ドラッグで太さを調整",
               L"Add a vertex with the Shift key, Delete a vertex with the Ctrl key, Adjust a thickness with "
               L"Ctrl+Alt+drag right/left",
               L"按 Shift 键添加顶点，按 Ctrl 键删除顶点，Ctrl+Alt+左右拖动调整粗细"},
    /*  78 */ {L"頂点の間をクリックして頂点を追加", L"Click between vertexes to add a vertex", L"单击顶点之间以添加顶点"},
    /*  79 */ {L"頂点をクリックして削除", L"Click a vertex to delete", L"单击顶点以删除"},
    /*  80 */ {L"ドラッグで線を変形", L"Drag to transform a line", L"拖动以变形线条"},
    /*  81 */ {L"頂点をドラッグして太さを調整", L"Drag a vertex to adjust a thickness ", L"拖动顶点以调整粗细"},
    /*  82 */ {L"回転表示中はオブジェクトを操作できません。",
               L"Cannot to control an object while displaying the rotation.", L"旋转显示时无法操作对象。"},
    /*  83 */ {L"ドラッグで分割、Ctrlキーで間隔なしで分割、Shiftキーで自由角度",
               L"Drag to split, Split without margin with the Ctrl key, Free angle with the Shift key",
               L"拖动以分割，按 Ctrl 键无间距分割，按 Shift 键自由角度"},
    /*  84 */ {L"クリックで拡大、", L"Click to ZoomIn, ", L"单击放大，"},
    /*  85 */ {L"クリックで縮小、", L"Click to ZoomOut, ", L"单击缩小，"},
    /*  86 */ {L"上下ドラッグで拡大/縮小", L"Upper/Lower drag to ZoomIn/Out", L"上下拖动以放大/缩小"},
    /*  87 */ {L"左右ドラッグで拡大/縮小", L"Left/Right drag to ZoomIn/Out", L"左右拖动以放大/缩小"},
    /*  88 */ {L"平行線", L"Parallel", L"平行线"},
    /*  89 */ {L"縦横", L"Crisscross", L"纵横"},
    /*  90 */ {L"3Dパース", L"3D Perspective", L"3D 透视"},
    /*  91 */ {L"放射状", L"Radial", L"放射线"},
    /*  92 */ {L"同心円", L"Circle", L"同心圆"},
    /*  93 */ {L"曲線", L"Curve", L"曲线"},
    /*  94 */ {L"消失点", L"Vanishing Point", L"消失点"},
    /*  95 */ {L"グリッド", L"Grid", L"网格"},
    /*  96 */ {L"ルーラー(cm)", L"Ruler (cm)", L"标尺(cm)"},
    /*  97 */ {L"ルーラー(mm)", L"Ruler (mm)", L"标尺(mm)"},
    /*  98 */ {L"テキストオブジェクトの編集", L"Edit Text Object", L"编辑文本对象"},
    /*  99 */ {L"テキストオブジェクトの追加", L"Add Text Object", L"添加文本对象"},
    /* 100 */ {L"複数のテキストオブジェクトの編集", L"Edit Text Objects", L"编辑多个文本对象"},
    /* 101 */ {L"残り %0 秒", L"Remaining %0 seconds", L"剩余 %0 秒"},
    /* 102 */ {L"%0 秒経過", L"%0 seconds elapsed", L"经过 %0 秒"},
    /* 103 */ {L"通過", L"Through", L"穿透"},
    /* 104 */ {L"通常", L"Normal", L"正常"},
    /* 105 */ {L"乗算", L"Multiply", L"正片叠底"},
    /* 106 */ {L"加算・発光", L"Add/Emission", L"线性减淡/发光"},
    /* 107 */ {L"減算", L"Subtract", L"减去"},
    /* 108 */ {L"反転", L"Invert", L"反相"},
    /* 109 */ {L"除算", L"Divide", L"Divide"},
    /* 110 */ {L"オーバーレイ", L"Overlay", L"叠加"},
    /* 111 */ {L"スクリーン", L"Screen", L"滤色"},
    /* 112 */ {L"比較 (明)", L"Lighten", L"变亮"},
    /* 113 */ {L"比較 (暗)", L"Darken", L"变暗"},
    /* 114 */ {L"差の絶対値", L"Difference", L"差值"},
    /* 115 */ {L"除外", L"Exclusion", L"Exclusion"},
    /* 116 */ {L"覆い焼き", L"Dodge", L"减淡"},
    /* 117 */ {L"焼き込み", L"Burn", L"加深"},
    /* 118 */ {L"ソフトライト", L"Soft Light", L"Soft Light"},
    /* 119 */ {L"ハードライト", L"Hard Light", L"Hard Light"},
    /* 120 */ {L"色相", L"Hue", L"Hue"},
    /* 121 */ {L"彩度", L"Saturation", L"Saturation"},
    /* 122 */ {L"カラー", L"Color", L"Color"},
    /* 123 */ {L"輝度", L"Luminosity", L"Luminosity"},
    /* 124 */ {L"マスク", L"Mask", L"蒙版"},
    /* 125 */ {L"ステンシル", L"Stencil", L"反向蒙版"},
};
// Ties the row count to the id range 0..125 given for TMangaString. Adding or dropping a row
// without updating this check stops the build, so an id can never silently land on another
// message's row.
static_assert(std::size(kTable) == 126, "one row per message id");

// Selects the column S reads: 1 is English and 2 is Chinese. Anything else reads as Japanese,
// including the initial 0 and any other value, since SetSLocale stores values without checking
// them.
int g_locale = 0;
// Values for %0, %1 and %2, indexed by the digit. They start empty, so id 16 "Copy of %0" looked
// up before any SParam call comes out as "Copy of " with a trailing space.
std::array<std::wstring, 3> g_params;

// Maps an id to its row by direct index. Both ends are checked because TMangaString is a plain
// int: -1 and 126 both give nullptr, which every caller turns into an empty string instead of
// reading outside the array.
const Texts* Row(TMangaString id) {
    if (id < 0 || id >= static_cast<int>(std::size(kTable))) return nullptr;
    return &kTable[id];
}

// Only the first occurrence is replaced, so a text holding the same placeholder twice keeps the
// second one literally. A text without the placeholder is left unchanged.
void ReplaceFirst(std::wstring& text, const wchar_t* placeholder, const std::wstring& value) {
    const size_t p = text.find(placeholder);
    // The length 2 matches every placeholder passed in, a percent sign plus one digit, so the
    // whole placeholder goes. For example, "%0 seconds elapsed" with parameter "12" becomes "12
    // seconds elapsed".
    if (p != std::wstring::npos) text.replace(p, 2, value);
}

}  // namespace

// Returns the Japanese column verbatim with its placeholders still in place, because only S calls
// SReplace. An unknown id gives an empty string, which looks the same as an empty entry.
std::wstring S_JPN(TMangaString id) {
    const Texts* r = Row(id);
    return r ? r->jpn : L"";
}

std::wstring S_EN(TMangaString id) {
    const Texts* r = Row(id);
    return r ? r->en : L"";
}

std::wstring S_CH(TMangaString id) {
    const Texts* r = Row(id);
    return r ? r->ch : L"";
}

// Starts from the Japanese text, so that it stays the answer both for locale 0 and whenever the
// chosen column is empty.
std::wstring S(TMangaString id) {
    std::wstring text = S_JPN(id);
    std::wstring other;
    // Locales other than 1 and 2 leave other empty, which the check below treats the same as a
    // missing translation.
    if (g_locale == 1) other = S_EN(id);
    else if (g_locale == 2) other = S_CH(id);
    // The move avoids a second copy. An empty translation keeps the Japanese text; for an unknown
    // id both texts are empty, so the result is empty.
    if (!other.empty()) text = std::move(other);
    // Placeholders are filled after the language is chosen, so each column may put %0 in a
    // different place, as ids 16, 101 and 102 do.
    SReplace(text);
    return text;
}

// Stores the value unchecked. The next S call applies it, and texts that were already returned
// keep their old language.
void SetSLocale(int locale) { g_locale = locale; }

int SLocale() { return g_locale; }

void SParam(int index, const std::wstring& text) {
    // Indices outside 0..2 are dropped silently instead of growing the array, so SReplace can
    // always read all three slots.
    if (index >= 0 && index < static_cast<int>(g_params.size())) g_params[static_cast<size_t>(index)] = text;
}

// Works on any string, not only table texts, using whatever parameters are currently stored. The
// replacements run in order on the growing text, so a "%1" or "%2" that arrives inside parameter 0
// is itself replaced by the later steps.
void SReplace(std::wstring& text) {
    ReplaceFirst(text, L"%0", g_params[0]);
    ReplaceFirst(text, L"%1", g_params[1]);
    ReplaceFirst(text, L"%2", g_params[2]);
}

}  // namespace neet
