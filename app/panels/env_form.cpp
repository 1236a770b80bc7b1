/*
 * Builds the environment-settings dialog in code. The controls of five pages sit side by side,
 * each page offset by a multiple of kPageWidth, and every caption is chosen per language through
 * LanguageText. The constructor only creates, places and wires the controls; FormCreate then fills
 * three two-item boxes from EnvStr and calls UpdateControl once. UpdateControl derives the folder
 * controls' enabled states, the OK button's state and the status-bar warning from the thumbnail
 * and backup checkboxes and their folder names, and every related event calls it. Two free
 * functions convert between a view-rotation angle and its box index through kRotDegrees.
 */
#include "app/panels/env_form.h"

#include "app/common/main_config.h"
#include "app/messages/dialog_messages.h"
#include "app/messages/message_table.h"
#include "engine/base/file.h"
#include "engine/base/message.h"

TFormEnv* FormEnv = nullptr;

namespace {

// Every control's left edge is page * kPageWidth plus its place on that page. For example, an edit
// at left 80 on page 3 lands at 3 * 323 + 80 = 1049.
constexpr int kPageWidth = 323;
// This order is the order of ComboBoxRotDeg's items, so index i in the box is kRotDegrees[i]
// degrees.
constexpr std::array<int, 4> kRotDegrees = {90, 45, 30, 15};

// Forwards to LanguageText, so a locale other than 0 or 2 shows the English caption instead of an
// empty one.
const wchar_t* Cap(const wchar_t* japanese, const wchar_t* english, const wchar_t* chinese) {
    return LanguageText(japanese, english, chinese);
}

}  // namespace

// The loop starts at 1, so 90 and any angle not in the list both give index 0. For example, 30
// gives 2, and 20 gives 0, the 90-degree item.
int ViewRotDegToIndex(int degrees) {
    for (int i = 1; i < static_cast<int>(kRotDegrees.size()); ++i)
        if (kRotDegrees[i] == degrees) return i;
    return 0;
}

// This is the reverse mapping: 3 gives 15, while 4 or -1 gives -1 because they are out of range.
int ViewRotIndexToDeg(int index) {
    return index >= 0 && index < static_cast<int>(kRotDegrees.size()) ? kRotDegrees[index] : -1;
}

TFormEnv::TFormEnv(vcl::TComponent* owner) : vcl::TForm(owner) {
    SetClassName("TFormEnv");
    SetName("FormEnv");
    SetCaption(Cap(L"環境設定", L"Environment Settings", L"首选项"));
    SetBorderStyle(vcl::bsDialog);
    SetPosition(vcl::poScreenCenter);
    // The five pages side by side until the page control exists.
    SetClientWidth(kPageWidth * 5);
    // The height equals the status bar's top of 358 plus its height of 19.
    SetClientHeight(377);

    // The width 300 - left keeps every label's right edge 300 pixels into its page, however far
    // the label is indented.
    auto label = [this](const char* name, int page, int left, int top, const wchar_t* caption) {
        vcl::TLabel* l = vcl::New<vcl::TLabel>(this, name, {page * kPageWidth + left, top, 300 - left, 13});
        l->SetCaption(caption);
        return l;
    };
    auto check = [this](const char* name, int page, int top, const wchar_t* caption) {
        vcl::TCheckBox* c = vcl::New<vcl::TCheckBox>(this, name, {page * kPageWidth + 8, top, 300, 17});
        c->SetCaption(caption);
        return c;
    };
    auto edit = [this](const char* name, int page, int left, int top, int width, const wchar_t* text) {
        vcl::TEdit* e = vcl::New<vcl::TEdit>(this, name, {page * kPageWidth + left, top, width, 21});
        e->SetText(text);
        return e;
    };
    // Only boxes made through this helper become drop-down lists. ComboBoxLong is created directly
    // below, so this style is not set for it.
    auto list = [this](const char* name, int page, int left, int top, int width) {
        vcl::TComboBox* c = vcl::New<vcl::TComboBox>(this, name, {page * kPageWidth + left, top, width, 21});
        c->SetStyle(vcl::csDropDownList);
        return c;
    };

    // Page 0, "Save".
    GroupBoxThumb = label("GroupBoxThumb", 0, 8, 8,
                          Cap(L"自動サムネイル生成 (kvp/kvi 形式保存時)", L"Auto Save Thumbnail (when save kvp/kvi)",
                              L"自动生成缩略图(以 kvp/kvi 格式保存时)"));
    CheckBoxThumb = check("CheckBoxThumb", 0, 28,
                          Cap(L"サムネイルを自動生成する", L"Save Thumbnail Auto", L"自动生成缩略图"));
    CheckBoxThumbFolder = check("CheckBoxThumbFolder", 0, 50,
                                Cap(L"フォルダを作成し保存", L"Create Folder", L"保存到新建文件夹"));
    // This box starts checked, so from the start UpdateControl checks the thumbnail folder name
    // and can disable OK.
    CheckBoxThumbFolder->SetChecked(true);
    LabelFolder = label("LabelFolder", 0, 24, 76, Cap(L"フォルダ名", L"Folder Name", L"文件夹名称"));
    EditFolderThumb = edit("EditFolderThumb", 0, 120, 72, 120, L"_thumb_");
    LabelLong = label("LabelLong", 0, 24, 102, Cap(L"縦横の最大", L"Max Width/Height", L"最大宽高"));
    ComboBoxLong = vcl::New<vcl::TComboBox>(this, "ComboBoxLong", {120, 98, 80, 21});
    // The four sizes are added from largest to smallest, and no item index is set here.
    for (const wchar_t* item : {L"1024", L"512", L"256", L"128"}) ComboBoxLong->Items().Add(item);
    LabelPixel = label("LabelPixel", 0, 208, 102, L"pixel");
    GroupBoxText = label("GroupBoxText", 0, 8, 132,
                         Cap(L"テキストの自動保存 (kvp/kvi形式保存時)", L"Auto Save Text (when save kvp/kvi)",
                             L"自动保存文本( 以kvp/kvi 格式保存时)"));
    CheckBoxText = check(
        "CheckBoxText", 0, 152,
        Cap(L"テキストオブジェクトの文字列をファイル保存", L"Save Text Auto", L"将文字对象保存为文本文件"));
    GroupBoxBackup = label("GroupBoxBackup", 0, 8, 182,
                           Cap(L"自動バックアップ (kvp/kvi 形式保存時)", L"Auto Backup (when save kvp/kvi)",
                               L"自动备份( 以kvp/kvi 格式保存时)"));
    CheckBoxBackup = check("CheckBoxBackup", 0, 202,
                           Cap(L"上書き前にバックアップを作る", L"Create Backup File at Save", L"保存时创建备份"));
    LabelFolderBackup = label("LabelFolderBackup", 0, 24, 228, Cap(L"フォルダ名", L"Folder Name", L"文件夹名称"));
    EditFolderBackup = edit("EditFolderBackup", 0, 120, 224, 120, L"_backup_");
    GroupBoxAutoSave = label("GroupBoxAutoSave", 0, 8, 258, Cap(L"オートセーブ", L"Auto Save", L"自动保存"));
    CheckBoxAutoSave = check("CheckBoxAutoSave", 0, 278,
                             Cap(L"オートセーブ機能を有効にする", L"Enable Auto Save Function", L"启用自动保存功能"));

    // Page 1, "Group Name".
    LabelPalette = label("LabelPalette", 1, 8, 8, Cap(L"パレット", L"Palette", L"调色板"));
    // There are six rows 26 pixels apart, with each label 4 pixels below its edit's top. A label
    // and its edit share the suffix kPaletteLabelKeys[i]. The label shows the default name, and
    // the edit starts empty.
    for (int i = 0; i < 6; ++i) {
        const std::string suffix = kPaletteLabelKeys[i];
        LabelBrush[i] = label(("LabelBrush" + suffix).c_str(), 1, 16, 32 + i * 26, kPaletteLabelDefaults[i]);
        EditPalette[i] = edit(("EditPalette" + suffix).c_str(), 1, 48, 28 + i * 26, 200, L"");
    }
    // The left edge kPageWidth + 48 puts the button on page 1, under the palette edits' left edge
    // of 48.
    ButtonLabelInit = vcl::New<vcl::TButton>(this, "ButtonLabelInit", {kPageWidth + 48, 192, 90, 25});
    ButtonLabelInit->SetCaption(Cap(L"初期化", L"Initialize", L"初始化"));
    ButtonLabelInit->OnClick = [this](vcl::TObject* sender) { ButtonLabelInitClick(sender); };

    // Page 2, "Layer".
    GroupBoxLayer = label("GroupBoxLayer", 2, 8, 8,
                          Cap(L"レイヤー名の候補", L"Layer Name Suggestion", L"候选图层名称"));
    // There are fourteen edits in two columns of seven. i / 7 picks the column, 150 pixels apart,
    // and i % 7 picks the row. For example, i = 9 gives column 1, row 2, at page left 166 and top
    // 80, with the name EditLayer10.
    for (int i = 0; i < 14; ++i)
        EditLayer[i] = edit(("EditLayer" + std::to_string(i + 1)).c_str(), 2, 16 + (i / 7) * 150, 28 + (i % 7) * 26,
                            140, L"");

    // Page 3, "Other".
    LabelFrame = label("LabelFrame", 3, 8, 8,
                       Cap(L"枠線オブジェクトの間隔 (フレーム分割)", L"Interval of Frame Rect Object (Divide Tool)",
                           L"框线对象的间距(分割格子)"));
    LabelLeftRight = label("LabelLeftRight", 3, 16, 32, Cap(L"左右", L"Left/Light", L"左右"));
    EditFrameMarginX = edit("EditFrameMarginX", 3, 80, 28, 50, L"2");
    UpDownFrameMarginX = vcl::New<vcl::TUpDown>(this, "UpDownFrameMarginX", {3 * kPageWidth + 130, 28, 17, 21});
    LabelUpDown = label("LabelUpDown", 3, 16, 58, Cap(L"上下", L"Up/Down", L"上下"));
    EditFrameMarginY = edit("EditFrameMarginY", 3, 80, 54, 50, L"6");
    UpDownFrameMarginY = vcl::New<vcl::TUpDown>(this, "UpDownFrameMarginY", {3 * kPageWidth + 130, 54, 17, 21});
    // Both margins are limited to 0 to 100 in the up-down controls.
    for (vcl::TUpDown* u : {UpDownFrameMarginX, UpDownFrameMarginY}) {
        u->SetMin(0);
        u->SetMax(100);
    }
    // Each edit shows its up-down's number; a typed one is what OK keeps and
    // what the arrows step from.
    UpDownFrameMarginX->SetAssociate(EditFrameMarginX);
    UpDownFrameMarginY->SetAssociate(EditFrameMarginY);
    // These starting positions match the edits' initial texts of 2 and 6, so the associated edit
    // does not jump when linked.
    UpDownFrameMarginX->SetPosition(2);
    UpDownFrameMarginY->SetPosition(6);
    LabelUnit = label("LabelUnit", 3, 16, 84, Cap(L"単位", L"Unit", L"单位"));
    ComboBoxFrameMarginUnit = list("ComboBoxFrameMarginUnit", 3, 80, 80, 90);
    ComboBoxFrameMarginUnit->Items().Add(L"mm");
    ComboBoxFrameMarginUnit->Items().Add(L"pixel");
    ComboBoxFrameMarginUnit->SetItemIndex(0);
    CheckBoxSkipGrid = check(
        "CheckBoxSkipGrid", 3, 110,
        Cap(L"ブラシスナップ中はグリッドを表示しない", L"Hide Grid while using  Brush Snap", L"画笔对齐时隐藏网格"));
    CheckBoxNavi = check("CheckBoxNavi", 3, 134,
                         Cap(L"ナビゲータを常に高品質表示 (高負荷)", L"High quality navigator (High load)",
                             L"高品质显示导航器(高负荷)"));
    CheckBoxFullPath = check("CheckBoxFullPath", 3, 158,
                             Cap(L"フルパスを表示する (キャンバスウィンドウ)", L"Display Full Path (Canvas Window)",
                                 L"显示完整路径 (画布窗口)"));
    CheckBoxLock = check("CheckBoxLock", 3, 182,
                         Cap(L"ファイルのロック機構を有効にする", L"Enable file lock system", L"启用文件锁定功能"));
    LabelLockUser = label("LabelLockUser", 3, 24, 210, Cap(L"ロックユーザー名", L"Lock user name", L"锁定用户名"));
    EditLockUser = edit("EditLockUser", 3, 140, 206, 150, L"");
    CheckBoxFontCaution = check(
        "CheckBoxFontCaution", 3, 236,
        Cap(L"存在しないフォントを使用時の警告 (KVPファイル)", L"Warning when using fonts that do not exist (KVP File)",
            L"Warning when using fonts that do not exist (KVP File)"));

    // Page 4, "Other 2".
    LabelTail = label("LabelTail", 4, 8, 12, Cap(L"テールスイッチ", L"Tail Switch", L"尾部开关"));
    ComboBoxTail = list("ComboBoxTail", 4, 120, 8, 190);
    LabelRotDeg = label("LabelRotDeg", 4, 8, 40, Cap(L"表示の回転角度", L"Rotation Angle (View)", L"视图旋转角度增量"));
    ComboBoxRotDeg = list("ComboBoxRotDeg", 4, 120, 36, 60);
    // Adds the angles in kRotDegrees order, which keeps the two conversion functions above in step
    // with the items.
    for (int deg : kRotDegrees) ComboBoxRotDeg->Items().Add(std::to_wstring(deg));
    LabelDeg = label("LabelDeg", 4, 188, 40, Cap(L"度", L"deg", L"度"));
    LabelDragZoom = label("LabelDragZoom", 4, 8, 68, Cap(L"ドラッグズーム", L"Drag Zoom", L"拖动缩放"));
    ComboBoxDragType = list("ComboBoxDragType", 4, 120, 64, 190);
    ComboBoxDragDir = list("ComboBoxDragDir", 4, 120, 90, 190);
    CheckBoxRightSpoit = check("CheckBoxRightSpoit", 4, 120,
                               Cap(L"右ボタンでのスポイト", L"Right Button Eyedropper", L"按右键切换到吸管"));
    CheckBoxMultiTouchRot = check(
        "CheckBoxMultiTouchRot", 4, 144,
        Cap(L"マルチタッチ時の回転操作", L"Rotation operation during multi-touch", L"多点触控时的旋转操作"));
    CheckBoxLayerUndo = check("CheckBoxLayerUndo", 4, 168,
                              Cap(L"レイヤーの表示・非表示を取り消し対象にする",
                                  L"Make layer display operations Undo/Redo as well", L"使图层显示操作也撤消/重做"));

    // The buttons are right-aligned. OK covers 1425 to 1510 and Cancel covers 1519 to 1604,
    // leaving 11 pixels before the 1615-pixel edge.
    BitBtnOk = vcl::New<vcl::TBitBtn>(this, "BitBtnOk", {kPageWidth * 5 - 190, 320, 85, 25});
    BitBtnOk->SetKind(vcl::bkOK);
    BitBtnCancel = vcl::New<vcl::TBitBtn>(this, "BitBtnCancel", {kPageWidth * 5 - 96, 320, 85, 25});
    BitBtnCancel->SetKind(vcl::bkCancel);
    // Only Cancel gets a language caption; OK keeps the caption that its bkOK kind gives it.
    BitBtnCancel->SetCaption(LanguageText(L"キャンセル", L"Cancel", L"取消"));
    StatusBar = vcl::New<vcl::TStatusBar>(this, "StatusBar", {0, 358, kPageWidth * 5, 19});
    StatusBar->SetSimplePanel(true);

    // The thumbnail and backup checkboxes and both folder edits rerun UpdateControl, so OK and the
    // status line follow every keystroke and click.
    CheckBoxThumb->OnClick = [this](vcl::TObject*) { UpdateControl(); };
    CheckBoxBackup->OnClick = [this](vcl::TObject*) { UpdateControl(); };
    CheckBoxThumbFolder->OnClick = [this](vcl::TObject* sender) { CheckBoxThumbFolderClick(sender); };
    EditFolderThumb->OnChange = [this](vcl::TObject*) { UpdateControl(); };
    EditFolderBackup->OnChange = [this](vcl::TObject*) { UpdateControl(); };
    // The three two-item boxes stay empty until this handler runs, because only FormCreate fills
    // them.
    OnCreate = [this](vcl::TObject* sender) { FormCreate(sender); };
}

// Every text of the dialog's own table goes through here. The ids read in this file are 0 to 8.
std::wstring TFormEnv::Str(int id) { return EnvStr(id); }

void TFormEnv::FormCreate(vcl::TObject*) {
    // Clearing first means a second call does not add items again. Each box gets ids first and
    // first + 1 with the first selected, so ComboBoxDragDir gets 7 and 8, showing 7.
    auto fill = [this](vcl::TComboBox* box, int first) {
        box->Items().Clear();
        box->Items().Add(Str(first));
        box->Items().Add(Str(first + 1));
        box->SetItemIndex(0);
    };
    fill(ComboBoxTail, 3);
    fill(ComboBoxDragType, 5);
    fill(ComboBoxDragDir, 7);
    // Runs after the defaults are set, so the thumbnail controls start disabled, because
    // CheckBoxThumb is unchecked, while the thumbnail folder name is still checked.
    UpdateControl();
}

void TFormEnv::UpdateControl() {
    const bool thumb = CheckBoxThumb->Checked();
    CheckBoxThumbFolder->SetEnabled(thumb);
    ComboBoxLong->SetEnabled(thumb);
    EditFolderThumb->SetEnabled(thumb && CheckBoxThumbFolder->Checked());
    // The thumbnail folder name is checked whenever its box is ticked, even while CheckBoxThumb is
    // off and the edit is disabled. A bad name then disables OK and shows Str(0), and a good name
    // clears the status line.
    if (CheckBoxThumbFolder->Checked()) {
        const bool good = neet::IsGoodFilename(EditFolderThumb->Text());
        BitBtnOk->SetEnabled(good);
        StatusBar->SetSimpleText(good ? std::wstring() : Str(0));
    } else {
        StatusBar->SetSimpleText(L"");
        BitBtnOk->SetEnabled(true);
    }
    // The backup folder's name counts only while backups are on: an unused
    // name must not lock the dialog.
    EditFolderBackup->SetEnabled(CheckBoxBackup->Checked());
    // The backup name is tested only when OK is still enabled, so a bad thumbnail name is never
    // overridden. Either bad name alone keeps OK disabled.
    if (BitBtnOk->Enabled() && CheckBoxBackup->Checked())
        BitBtnOk->SetEnabled(neet::IsGoodFilename(EditFolderBackup->Text()));
}

void TFormEnv::CheckBoxThumbFolderClick(vcl::TObject*) {
    UpdateControl();
    // Runs after UpdateControl, so Str(1) or Str(2) replaces any Str(0) warning just set. The next
    // UpdateControl call, such as the next keystroke, brings the warning back.
    StatusBar->SetSimpleText(Str(CheckBoxThumbFolder->Checked() ? 1 : 2));
}

void TFormEnv::ButtonLabelInitClick(vcl::TObject*) {
    // Restores the six palette edits to the same default names their labels show. Controls on the
    // other pages are left as they are.
    for (int i = 0; i < 6; ++i) EditPalette[i]->SetText(kPaletteLabelDefaults[i]);
}
