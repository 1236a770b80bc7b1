/*
 * Holds the brush windows' three text tables as rows of an id followed by Japanese, English and
 * Chinese text. Each getter passes its own table to LookupMessage. Ids need not be contiguous:
 * kBrushStr skips 26 to 29 and 41 to 49, and the header's name lists point into these ids. A
 * static_assert under each table stops the build unless SortedById accepts it, so a new row must
 * go in id order.
 */
#include "app/messages/brush_messages.h"

#include "app/messages/message_table.h"

namespace {

// Ids 0 to 8 are the default brush names, 9 to 25 are messages, captions and file-dialog filters,
// 30 to 40 name the script brushes, and 50 names the mix brush. In a filter, the part after '|' is
// the match list and can differ from the label: row 16 also matches *.jpeg.
constexpr TMessageRow kBrushStr[] = {
    {0, L"ペン", L"Pen", L"钢笔"},
    {1, L"入り抜きペン", L"Pen (FadeIn/Out)", L"钢笔(出入锋)"},
    {2, L"鉛筆", L"Pencil", L"铅笔"},
    {3, L"エアブラシ", L"Airbrush", L"喷枪"},
    {4, L"水彩", L"Watercolor", L"水彩"},
    {5, L"ふちペン", L"EdgePen", L"描边笔"},
    {6, L"ぼかし", L"Blur", L"模糊"},
    {7, L"指先", L"Smudge", L"涂抹"},
    {8, L"消しゴム", L"Eraser", L"橡皮擦"},
    {9, L"広範囲に貼り付けますが、よろしいですか？", L"Proceed to paste in a large range?",
     L"确定要粘贴到这么大的范围吗?"},
    {10, L"ブラシを削除しますか？", L"Proceed to delete the brush?", L"确定要删除下列画笔吗?"},
    {11, L"移動先に同名のファイルが存在しています", L"The same file name exists.", L"移动目标位置已经存在同名文件"},
    {12, L"正しく動作しないスクリプトです", L"The script does not perform properly.", L"不能正常执行的脚本"},
    {13, L"上書きしますか？\n\n", L"Overwrite the file?\n\n", L"要替换它吗?\n\n"},
    {14, L"ファイル名が重複しています", L"The file name exists.", L"存在重名文件"},
    {15, L"ブラシスクリプト (*.bs)|*.bs", L"Brush Scrpt (*.bs)|*.bs", L"画笔脚本(*.bs)|*.bs"},
    {16, L"ブラシ画像 (*.bmp;*.png;*.jpg;*.kvp)|*.bmp;*.png;*.jpg;*.jpeg;*.kvp",
     L"Brush Image (*.bmp;*.png;*.jpg;*.kvp)|*.bmp;*.png;*.jpg;*.jpeg;*.kvp",
     L"画笔图像(*.bmp;*.png;*.jpg;*.kvp)|*.bmp;*.png;*.jpg;*.jpeg;*.kvp"},
    {17, L"ブラシ", L"Brush", L"画笔"},
    {18, L"パターン", L"Pattern", L"图案"},
    {19, L"ファイル名が重複しているため、追加できません", L"Because the file name is duplicated, it can not be added",
     L"无法添加，因为有重名文件"},
    {20, L"非対応のファイル形式です", L"Unsupported file format.", L"不支持的文件格式"},
    {21, L"パターンを削除しますか？", L"Delete the pattern?", L"确定要删除下列图案吗?"},
    {22, L"パターン形式", L"Pattern Format", L"图案格式"},
    {23, L"グループ", L"Group", L"组"},
    {24, L"画像サイズが大きすぎます", L"Image size is too large", L"Image size is too large"},
    {25, L"ブラシ形式", L"Brush Format", L"Brush Format"},
    {30, L"備中鍬", L"Bichu", L"钉耙"},
    {31, L"もこもこ", L"Fluffy", L"蓬松"},
    {32, L"カケアミ", L"Kakeami", L"手排线"},
    {33, L"マーカー", L"Marker", L"记号笔"},
    {34, L"Osage", L"Osage", L"双马尾"},
    {35, L"水玉", L"Polka dot", L"水珠"},
    {36, L"海藻", L"Seaweed", L"海藻"},
    {37, L"回転対称", L"Symmetry Rot", L"旋转对称"},
    {38, L"回転対称2", L"Symmetry Rot 2", L"旋转对称 2"},
    {39, L"左右対称", L"Symmetry", L"左右对称"},
    {40, L"とげ", L"Thorn", L"刺"},
    {50, L"色混ぜ", L"Mix", L"Mix"},
};
static_assert(SortedById(kBrushStr));

// The brush control window's ids 0 to 5, with no gaps.
constexpr TMessageRow kBrushControlStr[] = {
    {0, L"サイズをリセットしました", L"Size has been reset", L"已经重设大小"},
    {1, L"クリックでサイズのリセット", L"Click to reset size", L"单击以重置大小"},
    {2, L"直径", L"Diameter", L"直径"},
    {3, L"最小径", L"Min Width", L"最小直径"},
    {4, L"不透明度", L"Opacity", L"不透明度"},
    {5, L"クリック＆ホールドでサイズ一覧の表示", L"Click and Hold to show size list", L"单击以显示大小列表"},
};
static_assert(SortedById(kBrushControlStr));

// The ids here number the same brushes differently from kBrushStr: the eraser is 1 here but 8
// there. An id is valid only with its own getter.
constexpr TMessageRow kBrushDesignStr[] = {
    {0, L"ペン", L"Pen", L"钢笔"},
    {1, L"消しゴム", L"Eraser", L"橡皮擦"},
    {2, L"水彩", L"Watercolor", L"水彩"},
    {3, L"エアブラシ", L"Airbrush", L"喷枪"},
    {4, L"ふちペン", L"Edge Pen", L"描边笔"},
    {5, L"ぼかし", L"Blur", L"模糊"},
    {6, L"指先", L"Smudge", L"涂抹"},
    {7, L"ブラシスクリプト", L"Brush Script", L"画笔脚本"},
    {8, L"ビットマップ", L"Bitmap", L"位图"},
    {9, L"散布", L"Scatter", L"散布"},
    {10, L"散布水彩", L"Scatter Watercolor", L"散布水彩"},
    {11, L"ファイルが存在しません", L"File not found", L"文件不存在"},
    {12, L"ビットマップ水彩", L"Bitmap Watercolor", L"位图水彩"},
    {13, L"パターン", L"Pattern", L"图案"},
    {14, L"ローラー (リボン)", L"Roller (Ribbon)", L"Roller (Ribbon)"},
    {15, L"色混ぜ", L"Mix", L"Mix"},
};
static_assert(SortedById(kBrushDesignStr));

}  // namespace

// Each getter returns a new std::wstring by value.
std::wstring BrushStr(int id) { return LookupMessage(kBrushStr, id); }
std::wstring BrushControlStr(int id) { return LookupMessage(kBrushControlStr, id); }
std::wstring BrushDesignStr(int id) { return LookupMessage(kBrushDesignStr, id); }
