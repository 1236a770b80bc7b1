// The preferences dialog: what the program keeps for saving (thumbnails,
// text side files, backups, autosave), the palette group names, the layer
// name suggestions, frame margins, file locks and the view and pen options.
// It only edits its controls; TMainForm::ActionFileEnvExecute fills them and
// copies them back on OK.
#pragma once

#include <array>
#include <string>

#include "platform/vcl/buttons.h"
#include "platform/vcl/common_controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/standard_controls.h"
#include "platform/vcl/up_down.h"

class TFormEnv : public vcl::TForm {
public:
    explicit TFormEnv(vcl::TComponent* owner);

    // "Save"
    vcl::TLabel* GroupBoxThumb;
    vcl::TCheckBox *CheckBoxThumb, *CheckBoxThumbFolder;
    vcl::TLabel* LabelFolder;
    vcl::TEdit* EditFolderThumb;
    vcl::TLabel *LabelLong, *LabelPixel;
    vcl::TComboBox* ComboBoxLong;
    vcl::TLabel* GroupBoxText;
    vcl::TCheckBox* CheckBoxText;
    vcl::TLabel* GroupBoxBackup;
    vcl::TCheckBox* CheckBoxBackup;
    vcl::TLabel* LabelFolderBackup;
    vcl::TEdit* EditFolderBackup;
    vcl::TLabel* GroupBoxAutoSave;
    vcl::TCheckBox* CheckBoxAutoSave;
    // "Group Name": "__", "A" … "E"
    vcl::TLabel* LabelPalette;
    std::array<vcl::TLabel*, 6> LabelBrush{};
    std::array<vcl::TEdit*, 6> EditPalette{};
    vcl::TButton* ButtonLabelInit;
    // "Layer"
    vcl::TLabel* GroupBoxLayer;
    std::array<vcl::TEdit*, 14> EditLayer{};
    // "Other"
    vcl::TLabel *LabelFrame, *LabelLeftRight, *LabelUpDown, *LabelUnit;
    vcl::TEdit *EditFrameMarginX, *EditFrameMarginY;
    vcl::TUpDown *UpDownFrameMarginX, *UpDownFrameMarginY;
    vcl::TComboBox* ComboBoxFrameMarginUnit;
    vcl::TCheckBox *CheckBoxSkipGrid, *CheckBoxNavi, *CheckBoxFullPath, *CheckBoxLock;
    vcl::TLabel* LabelLockUser;
    vcl::TEdit* EditLockUser;
    vcl::TCheckBox* CheckBoxFontCaution;
    // "Other 2"
    vcl::TLabel *LabelTail, *LabelRotDeg, *LabelDeg, *LabelDragZoom;
    vcl::TComboBox *ComboBoxTail, *ComboBoxRotDeg, *ComboBoxDragType, *ComboBoxDragDir;
    vcl::TCheckBox *CheckBoxRightSpoit, *CheckBoxMultiTouchRot, *CheckBoxLayerUndo;

    vcl::TBitBtn *BitBtnOk, *BitBtnCancel;
    vcl::TStatusBar* StatusBar;

    void FormCreate(vcl::TObject* Sender);
    // Enables the controls that depend on others and checks the two folder
    // names: a bad one, while its folder option is on, disables OK.
    void UpdateControl();
    void CheckBoxThumbFolderClick(vcl::TObject* Sender);
    void ButtonLabelInitClick(vcl::TObject* Sender);
    std::wstring Str(int id);
};

extern TFormEnv* FormEnv;

// ViewRotDeg and the rotation list: 15 → 3, 30 → 2, 45 → 1, else 0; back
// 0 → 90, 1 → 45, 2 → 30, 3 → 15, any other index → -1 (keep).
int ViewRotDegToIndex(int degrees);
int ViewRotIndexToDeg(int index);
