// The Open dialog of the main window: every readable kind, several files at
// once, the filter last used.

#include "app/docwindow/file_kinds.h"
#include "app/shell/main_form.h"
#include "platform/win/code_page.h"

bool TMainForm::OpenProjectDialog(const std::wstring& initialDir) {
    vcl::TOpenPictureDialog dialog(this);
    dialog.Filter = win::CodePageToWide(win::CP_UTF8, OpenImageFilter());
    dialog.Options |= vcl::ofAllowMultiSelect;
    dialog.FilterIndex = MainConfig.LastOpenIndex;
    if (!initialDir.empty()) dialog.InitialDir = initialDir;
    if (!dialog.Execute()) return false;
    bool opened = false;
    for (const std::wstring& file : dialog.Files) opened = OpenProject(file, true, false);
    if (!opened) return false;
    MainConfig.LastOpenIndex = dialog.FilterIndex;
    return true;
}
