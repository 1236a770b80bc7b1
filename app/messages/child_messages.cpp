/*
 * Holds the document window's single text table and answers ChildStr through LookupMessage. Ids 0
 * to 6 are the render, save, backup, close and mirror texts. Ids 10 to 29 are the canvas menu's
 * snap and panel-division captions, and 30 to 42 belong to the transform and mesh strips.
 */
#include "app/messages/child_messages.h"

#include "app/messages/message_table.h"

namespace {

// Ids 7 to 9 have no text.
constexpr TMessageRow kChildStr[] = {
    {0, L"ラスタライズ用のメモリが足りません", L"Insufficient memory to rasterize.", L"内存不足以处理栅格化"},
    {1, L"このファイル形式は上書き保存できません", L"This file format cannot be overwritten.",
     L"无法覆盖保存该文件格式"},
    {2, L"レイヤー統合状態で保存されますがよろしいですか？", L"Proceed to save a file with merged layers condition?",
     L"确定要在保存之前合并图层吗?"},
    {3,
     L"バックアップに失敗しました\n\n- ディスク容量が不足している\n- "
     L"ディスクが書き込み禁止になっている\n\n可能性があります",
     L"Failed to backup.\n\nDisk capacity may be insufficient, or a disk may be write-protected.",
     L"未能备份，可能是\n\n- 磁盘空间不足\n- 磁盘禁止写入"},
    {4,
     L"保存に失敗しました\n\n- ディスク容量が不足している\n- ディスクが書き込み禁止になっている\n- "
     L"ファイル名が不正である\n\n可能性があります",
     L"Failed to save.\n\nDisk capacity may be insufficient, a disk may be write-protected, or a file name may be "
     L"improper.",
     L"未能保存，可能是\n\n- 磁盘空间不足\n- 磁盘禁止写入\n- 文件名错误"},
    {5, L"閉じる前に保存しますか？", L"Save before closing?", L"要在关闭之前保存吗?"},
    {6, L" (反転)", L" (Invert)", L" (翻转)"},
    {10, L"スナップしない", L"Snap Off", L"关闭对齐"},
    {11, L"平行にスナップ", L"Parallel Snap", L"对齐到平行"},
    {12, L"縦横にスナップ", L"Crisscross Snap", L"对齐到纵横"},
    {13, L"消失点スナップ", L"Vanishing Point Snap", L"对齐到消失点"},
    {14, L"放射状にスナップ", L"Radial Snap", L"对齐到放射线"},
    {15, L"同心円にスナップ", L"Circle Snap", L"对齐到同心圆"},
    {16, L"曲線にスナップ", L"Curve Snap", L"对齐到曲线"},
    {17, L"3Dパースにスナップ", L"3D Snap", L"对齐到 3D 透视"},
    {18, L"スナップの方向を指定", L"Snap Direction", L"指定对齐方向"},
    {19, L"スナップの中心をここに設定", L"Set Snap Center", L"设置对齐的中心点"},
    {20, L"スナップしない", L"Snap Off", L"关闭对齐"},
    {21, L"グリッドでスナップ", L"Grid Snap", L"对齐到网格"},
    {22, L"ルーラーでスナップ (cm)", L"Ruler Snap (cm)", L"对齐到标尺(cm)"},
    {23, L"ルーラーでスナップ (mm)", L"Ruler Snap (mm)", L"对齐到标尺(mm)"},
    {24, L"曲線スナップの回転中心をここに設定", L"Set Center of Curve Snap", L"将曲线尺的旋转中心设置于此"},
    {25, L"曲線スナップの回転中心を解除", L"Clear Center of Curve Snap", L"解除曲线尺的旋转中心"},
    {26, L"曲線スナップの全長を固定", L"Fix Length of Curve Snap", L"固定曲线尺的长度"},
    {27, L"コマを横に分割", L"Divide Frame Row", L"横向分割格子"},
    {28, L"コマを縦に分割", L"Divide Frame Column", L"纵向分割格子"},
    {29, L"コマを分割...", L"Divide Frame...", L"分割格子..."},
    {30, L"選択領域の回転・拡縮・移動 (頂点をCtrl ドラッグで自由変形)",
     L"Transform Image (Apply Free Transform by moving a vertex while holding down the Ctrl key.)",
     L"旋转、缩放和移动选区图像(按住 Ctrl 并拖动顶点可自由变换)"},
    {31, L"パース補正", L"Perspective", L"修正透视"},
    {32, L"フィルタリング", L"Filtering", L"筛选"},
    {33, L"適用", L"Apply", L"应用"},
    {34, L"キャンセル", L"Cancel", L"取消"},
    {35, L"ニアレストネイバー", L"Nearest neighbor", L"最邻近"},
    {36, L"バイリニア (滑らか)", L"Bilinear (Smooth)", L"两次线性 (平滑)"},
    {37, L"バイキュービック (シャープ)", L"Bicubic (Sharp)", L"两次立方 (锐利)"},
    {38, L"縦分割", L"Column", L"纵分割"},
    {39, L"横分割", L"Row", L"横分割"},
    {40, L"移動と回転のロック", L"Locking Movement and Rotation", L"锁定移动和旋转"},
    {41, L"中央を固定", L"Fix Center", L"Fix Center"},
    {42, L"対角を固定", L"Fix Diagonal", L"Fix Diagonal"},
};
// The build stops unless SortedById accepts the table, so any row later given an id from 7 to 9
// must sit between 6 and 10.
static_assert(SortedById(kChildStr));

}  // namespace

// Ids 10 and 20 carry the same text in every language. A caller must keep the id from its own
// group, not swap one for the other.
std::wstring ChildStr(int id) { return LookupMessage(kChildStr, id); }
