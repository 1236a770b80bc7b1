/*
 * Holds four sorted text tables: the vector object window's texts, the 3D object editor's texts,
 * and the items of the comic-guide and text-alignment boxes. Each public function answers through
 * LookupMessage. Most rows give one text per language, but the 3D table's object names use the
 * language-independent column. Because LookupMessage returns that column before it reads the
 * locale, those names appear for every locale value.
 */
#include "app/messages/object_messages.h"

#include "app/messages/message_table.h"

namespace {

constexpr TMessageRow kObjectStr[] = {
    {0, L"レイヤー情報", L"Layer Information", L"图层信息"},
    {1, L"レイヤー情報 (Bitmap)", L"Layer Information (Bitmap)", L"图层信息(位图)"},
    {2, L"レイヤー情報 (Vector)", L"Layer Information (Vector)", L"图层信息(矢量)"},
    {3, L"拡大縮小", L"Stretch", L"缩放"},
    {4, L"拡大縮小 (位置固定)", L"Stretch (Fixed Pos)", L"缩放(固定位置)"},
    {5, L"ファイルの読み込みに失敗しました", L"Failed to open file", L"未能读取文件"},
};
static_assert(SortedById(kObjectStr));

// Rows 4 to 6, 10 and 11 end in ": ", leaving room for the caller to append a value. Rows 12 to 17
// fill only the language-independent column, so the same English word comes back whatever the
// language. The header says the editor follows each name with a running number, for example the
// name from row 13 followed by 2. Ids 18 and 19 have no row and return an empty string.
constexpr TMessageRow kObject3DStr[] = {
    {0, L"[オブジェクト選択] クリックで操作対象を選択", L"[Select Object] Select to click an object",
     L"[选择对象] 单击以选择操作的对象"},
    {1, L"[オブジェクトの移動] アクティブなオブジェクトを操作", L"[Move Object] Move an active object",
     L"[移动对象] 移动当前的对象"},
    {2, L"[オブジェクトの回転] 画面内バーをドラッグで回転角を指定 (右クリックで0度に)",
     L"[Rotate Object] Specify a rotation degree by drag a bar in the screen (Right-click to make 0 degree)",
     L"[旋转对象] 拖动屏幕内的栏以指定旋转角度(右键单击为 0 度)"},
    {3, L"非対応のフォーマットです", L"Unsupported file format.", L"不支持的格式"},
    {4, L"回転: ", L"Rotate: ", L"旋转: "},
    {5, L"前後傾き: ", L"Back/Forth Tilt: ", L"前后倾斜: "},
    {6, L"左右傾き: ", L"Left/Right Tilt: ", L"左右倾斜: "},
    {7, L"(右クリックでリセット)", L"(Right-click to reset)", L"(右键单击重置)"},
    {8, L"移動・回転させられません", L"Cannot to move/rotate.", L"无法移动/旋转"},
    {9, L"ステージは移動・回転させられません", L"Cannot move/rotate the stage", L"无法移动/旋转舞台"},
    {10, L"距離: ", L"Distance: ", L"距离: "},
    {11, L"回転角: ", L"Rotate Angle: ", L"旋转角度: "},
    {12, nullptr, nullptr, nullptr, L"Stage"},
    {13, nullptr, nullptr, nullptr, L"Box"},
    {14, nullptr, nullptr, nullptr, L"Plane"},
    {15, nullptr, nullptr, nullptr, L"Camera"},
    {16, nullptr, nullptr, nullptr, L"Roof"},
    {17, nullptr, nullptr, nullptr, L"Stairway"},
    {20, L"カメラ操作: Space+ドラッグで回転, Space+右ドラッグで移動, Space+Ctrl+上下ドラッグで前後",
     L"Camera Op: Space+Drag to Rotate, Space+RightDrag to Move, Space+Ctrl+Up/Down Drag to Zoom",
     L"摄影机操作: 空格+拖动以旋转，空格+右键拖动以移动，空格+Ctrl+上下拖动以缩放"},
    {21, L"オブジェクト操作: ドラッグで水平に移動, 右ドラッグで上下に移動",
     L"Object Op: Drag to move horizontal, RightDrag to move vertical",
     L"对象操作: 拖动以水平移动，右键拖动以上下移动"},
    {22, L"編集を適用せずに終了しますか？", L"Do you want to exit without applying the editing?",
     L"确定要放弃编辑内容并退出吗?"},
};
static_assert(SortedById(kObject3DStr));

// Ids 0 to 3 are the comic-guide template box in kObjectComicTemplateItems order, so a selected
// index equals its id.
constexpr TMessageRow kObjectComicStr[] = {
    {0, L"投稿用", L"Pro Manga", L"投稿漫画"},
    {1, L"同人誌用", L"Doujin Manga", L"同人志漫画"},
    {2, L"投稿用 (見開き)", L"Pro Manga (2-Page Spread)", L"投稿漫画(跨页)"},
    {3, L"同人誌用 (見開き)", L"Doujin Manga (2-Page Spread)", L"同人志漫画(跨页)"},
};
static_assert(SortedById(kObjectComicStr));

// The alignment box lists ids 0, 1 and 2, so index 0 is left alignment and index 2 is right
// alignment.
constexpr TMessageRow kObjectTextStr[] = {
    {0, L"左揃え", L"Left", L"左对齐"},
    {1, L"中央揃え", L"Center", L"居中对齐"},
    {2, L"右揃え", L"Right", L"右对齐"},
};
static_assert(SortedById(kObjectTextStr));

}  // namespace

std::wstring ObjectStr(int id) { return LookupMessage(kObjectStr, id); }
std::wstring Object3DStr(int id) { return LookupMessage(kObject3DStr, id); }
std::wstring ObjectComicStr(int id) { return LookupMessage(kObjectComicStr, id); }
std::wstring ObjectTextStr(int id) { return LookupMessage(kObjectTextStr, id); }
