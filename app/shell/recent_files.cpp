// The recent files and folders: adding to them, their File-menu items, and
// reopening a file, opening the Open dialog in a folder and saving into one.

#include <algorithm>
#include <cwctype>
#include <string>

#include "app/common/panel_calls.h"
#include "app/docwindow/doc_window.h"
#include "app/shell/main_form.h"
#include "engine/base/file.h"
#include "engine/base/system.h"

namespace {

// The file's folder without its closing '/', except for the root itself.
std::wstring FolderOf(const std::wstring& path) {
    // GetFileFolder's answer loses a trailing '/' only when it is longer than one character, so
    // "/docs/" becomes "/docs" while "/" stays as it is.
    std::wstring folder = neet::GetFileFolder(path);
    if (folder.size() > 1 && folder.back() == L'/') folder.pop_back();
    return folder;
}

// The kinds a recent file may have to be opened again.
bool LoadableExtension(const std::wstring& ext) {
    // The match is exact and includes the dot, so the caller must lower-case the extension first:
    // ".PNG" only matches after OpenMRUFile lowers it.
    static const wchar_t* const kLoadable[] = {L".jpg", L".jpeg", L".png", L".tif",  L".tiff", L".bmp",
                                               L".rvl", L".kvp",  L".kvi", L".kvps", L".psd"};
    return std::any_of(std::begin(kLoadable), std::end(kLoadable), [&](const wchar_t* e) { return ext == e; });
}

}  // namespace

// The accelerator of recent file i: 1 to 9, then 0, q, w, e, r, t, y.
std::wstring RecentFilePrefix(int i) {
    // Example: i = 0 gives "&1  ", i = 8 gives "&9  ", i = 10 gives kLater[1], so "&q  ". From i =
    // 16 on there is no prefix.
    static constexpr wchar_t kLater[] = L"0qwerty";
    if (i < 9) return L"&" + std::to_wstring(i + 1) + L"  ";
    if (i < 16) return std::wstring(L"&") + kLater[i - 9] + L"  ";
    return L"";
}

void TMainForm::AddRecent(const std::wstring& path) {
    // Each added file also records its folder, so the folder list follows the file list.
    MRUFiles.Add(path);
    MRUFolders.Add(FolderOf(path));
}

void TMainForm::ShowRecentItems() {
    // Every slot is hidden first, so that a slot beyond the current counts keeps no stale caption
    // from an earlier call. ReSaveFolders is indexed like ReOpenFolders and must have at least as
    // many items.
    for (vcl::TMenuItem* item : ReOpenItems) item->SetVisible(false);
    for (size_t i = 0; i < ReOpenFolders.size(); ++i) {
        ReOpenFolders[i]->SetVisible(false);
        ReSaveFolders[i]->SetVisible(false);
    }
    // Only min(count, number of menu items) entries are shown.
    for (int i = 0; i < MRUFiles.count && i < static_cast<int>(ReOpenItems.size()); ++i) {
        ReOpenItems[static_cast<size_t>(i)]->SetCaption(RecentFilePrefix(i) + MRUFiles.entries[static_cast<size_t>(i)]);
        ReOpenItems[static_cast<size_t>(i)]->SetVisible(true);
    }
    for (int i = 0; i < MRUFolders.count && i < static_cast<int>(ReOpenFolders.size()); ++i) {
        // Folder accelerators are always digits counted from 1, unlike the file prefixes.
        const std::wstring caption = L"&" + std::to_wstring(i + 1) + L"  " + MRUFolders.entries[static_cast<size_t>(i)];
        // The Reopen and Save-into items of one folder share the same caption.
        for (vcl::TMenuItem* item : {ReOpenFolders[static_cast<size_t>(i)], ReSaveFolders[static_cast<size_t>(i)]}) {
            item->SetCaption(caption);
            item->SetVisible(true);
        }
    }
    // Without CanCreateData both recent submenus are disabled, whatever the counts. The
    // Save-into-folder item is only ever disabled here, never enabled.
    const bool slot = PanelCall(CanCreateData);
    FileRecentFileItem->SetEnabled(MRUFiles.count > 0 && slot);
    FileRecentFolderItem->SetEnabled(MRUFolders.count > 0 && slot);
    if (MRUFolders.count == 0) FileSaveAsFolderItem->SetEnabled(false);
}

bool TMainForm::OpenMRUFile(int index) {
    // An index outside the list returns false before AfterSelectMenu.
    if (index < 0 || index >= MRUFiles.count) return false;
    const std::wstring path = MRUFiles.entries[static_cast<size_t>(index)];
    std::wstring ext = neet::GetFileExt(path);
    // Lower-casing lets ".TIFF" match ".tiff".
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    bool result = false;
    if (LoadableExtension(ext))
        result = OpenProject(path, true, false);
    else
        neet::NDialog::Show(Handle(), Str(20), neet::NDialog::kInformation, neet::NDialog::kOK);
    // This runs after the open attempt in both branches.
    AfterSelectMenu();
    return result;
}

bool TMainForm::OpenMRUFolder(int index) {
    if (index < 0 || index >= MRUFolders.count) return false;
    // Here AfterSelectMenu runs before the dialog opens, unlike in OpenMRUFile.
    AfterSelectMenu();
    return OpenProjectDialog(MRUFolders.entries[static_cast<size_t>(index)]);
}

bool TMainForm::SaveMRUFolder(int index) {
    if (index < 0 || index >= MRUFolders.count) return false;
    TMDIChild* child = ActiveChild();
    // Without an active document window this returns false before AfterSelectMenu.
    if (child == nullptr) return false;
    AfterSelectMenu();
    // handled is passed to SaveCanvasDialog, but its value is not read afterwards.
    bool handled = false;
    return PanelCall(SaveCanvasDialog, child, MRUFolders.entries[static_cast<size_t>(index)], handled);
}
