// File > Settings...: the preferences dialog filled from the settings, and
// on OK the settings taken back from it.
#include <algorithm>
#include <string>

#include "app/common/panel_calls.h"
#include "app/docwindow/doc_window.h"
#include "app/panels/env_form.h"
#include "app/shell/main_form.h"
#include "engine/base/text.h"
#include "engine/input/manager.h"

// Nothing happens before startup is done or when the dialog form does not exist.
void TMainForm::ActionFileEnvExecute(vcl::TObject*) {
    if (!StartupDone() || FormEnv == nullptr) return;
    TFormEnv* f = FormEnv;
    CMainConfig& c = MainConfig;
    neet::CMangaSystem& s = SystemSettings;
    f->CheckBoxThumb->SetChecked(c.ThumbSave);
    f->CheckBoxThumbFolder->SetChecked(c.ThumbFolder);
    f->EditFolderThumb->SetText(c.ThumbFolderName);
    f->ComboBoxLong->SetText(std::to_wstring(c.ThumbWidth));
    f->CheckBoxText->SetChecked(c.TextSave);
    // UpdateControl is called once after the thumbnail fields are set and again after the backup,
    // auto-save and font boxes.
    f->UpdateControl();
    f->CheckBoxBackup->SetChecked(c.AutoBackup);
    f->EditFolderBackup->SetText(c.AutoBackupFolderName);
    f->CheckBoxAutoSave->SetChecked(c.AutoSave);
    f->CheckBoxFontCaution->SetChecked(c.FontCaution);
    f->UpdateControl();
    f->ComboBoxTail->SetItemIndex(c.TailMode);
    f->UpDownFrameMarginX->SetPosition(s.frameMarginX);
    f->UpDownFrameMarginY->SetPosition(s.frameMarginY);
    f->ComboBoxFrameMarginUnit->SetItemIndex(s.frameMarginUnit);
    f->CheckBoxSkipGrid->SetChecked(s.skipGrid);
    // The lock settings change only with every document closed.
    const bool noDocument = MDIChildCount() == 0;
    f->CheckBoxLock->SetEnabled(noDocument);
    f->EditLockUser->SetEnabled(noDocument);
    f->LabelLockUser->SetEnabled(noDocument);
    f->CheckBoxLock->SetChecked(Lock.enabled);
    f->EditLockUser->SetText(Lock.userName);
    f->CheckBoxNavi->SetChecked(c.NaviHQ);
    f->CheckBoxFullPath->SetChecked(c.DisplayFullPath);
    // The palette and layer name fields are filled by index, CMainConfig's counts of each.
    for (int i = 0; i < CMainConfig::kPaletteLabels; ++i) f->EditPalette[i]->SetText(c.PaletteLabel[i]);
    for (int i = 0; i < CMainConfig::kLayerNames; ++i) f->EditLayer[i]->SetText(c.LayerName[i]);
    // The stored degrees are shown as a combo index through ViewRotDegToIndex.
    f->ComboBoxRotDeg->SetItemIndex(ViewRotDegToIndex(s.viewRotDeg));
    f->ComboBoxDragType->SetItemIndex(s.dragZoomType);
    f->ComboBoxDragDir->SetItemIndex(s.dragZoomDir);
    f->CheckBoxRightSpoit->SetChecked(s.rightSpoit);
    f->CheckBoxMultiTouchRot->SetChecked(neet::AM()->GetMultiTouchRotate());
    f->CheckBoxLayerUndo->SetChecked(s.undoLayerVisible);

    // Any result but OK leaves every setting as it was.
    if (f->ShowModal() != vcl::mrOk) return;

    c.ThumbSave = f->CheckBoxThumb->Checked();
    c.ThumbFolder = f->CheckBoxThumbFolder->Checked();
    c.ThumbFolderName = f->EditFolderThumb->Text();
    c.TextSave = f->CheckBoxText->Checked();
    c.AutoBackup = f->CheckBoxBackup->Checked();
    c.AutoBackupFolderName = f->EditFolderBackup->Text();
    c.AutoSave = f->CheckBoxAutoSave->Checked();
    c.FontCaution = f->CheckBoxFontCaution->Checked();
    c.TailMode = f->ComboBoxTail->ItemIndex();
    // The lock fields are read back even when they were disabled. In that case they still hold the
    // values filled in above.
    Lock.enabled = f->CheckBoxLock->Checked();
    Lock.userName = f->EditLockUser->Text();
    c.NaviHQ = f->CheckBoxNavi->Checked();
    c.DisplayFullPath = f->CheckBoxFullPath->Checked();
    s.frameMarginX = f->UpDownFrameMarginX->Position();
    s.frameMarginY = f->UpDownFrameMarginY->Position();
    s.frameMarginUnit = f->ComboBoxFrameMarginUnit->ItemIndex();
    s.skipGrid = f->CheckBoxSkipGrid->Checked();
    // The index is turned back into degrees, and a result of 0 or less keeps the old step.
    if (const int deg = ViewRotIndexToDeg(f->ComboBoxRotDeg->ItemIndex()); deg > 0) s.viewRotDeg = deg;
    s.dragZoomType = f->ComboBoxDragType->ItemIndex();
    s.dragZoomDir = f->ComboBoxDragDir->ItemIndex();
    s.rightSpoit = f->CheckBoxRightSpoit->Checked();
    neet::AM()->SetMultiTouchRotate(f->CheckBoxMultiTouchRot->Checked());
    s.undoLayerVisible = f->CheckBoxLayerUndo->Checked();
    // A width that is not a number keeps the old one.
    if (int width = 0; neet::StringToInt(f->ComboBoxLong->Text(), width)) c.ThumbWidth = std::clamp(width, 1, 2048);

    // Only an active document window is refreshed and has its caption and navigator updated.
    if (IDocumentWindow* window = AC()) {
        window->UpdateView();
        // The caption may now show the full path.
        if (auto* child = dynamic_cast<TMDIChild*>(window)) child->UpdateCaption();
        PanelCall(PanelCalls().FormNavi_FormResize);
    }
    PanelCall(PanelCalls().FormToolbar_SelectCurrentTool);
    // The palette labels are stored just before the palette combo refreshes. The layer names are
    // stored last.
    for (int i = 0; i < CMainConfig::kPaletteLabels; ++i) c.PaletteLabel[i] = f->EditPalette[i]->Text();
    PanelCall(PanelCalls().FormPalette_UpdateCombo);
    for (int i = 0; i < CMainConfig::kLayerNames; ++i) c.LayerName[i] = f->EditLayer[i]->Text();
}
