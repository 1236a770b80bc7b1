#include "engine/base/folder_enum.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/base/file.h"
#include "engine/base/text.h"
#include "platform/win/common_dialogs.h"

namespace neet {

namespace fs = std::filesystem;

namespace {

fs::path FsPath(const std::wstring& folder) { return fs::path(unicode_to_utf8(folder)); }

std::wstring NameOf(const fs::directory_entry& e) { return utf8_to_unicode(e.path().filename().string()); }

// Calls visit for each entry of the folder in the order the file system gives.
template <class Visit>
void ForEachEntry(const std::wstring& folder, Visit visit) {
    std::error_code ec;
    fs::directory_iterator it(FsPath(folder), ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) visit(*it);
}

// A folder, and not a link to one.
bool IsRealFolder(const fs::directory_entry& e) {
    std::error_code ec;
    return e.is_directory(ec) && !e.is_symlink(ec);
}

std::wstring At(const std::vector<std::wstring>& list, int n) {
    return n >= 0 && static_cast<size_t>(n) < list.size() ? list[static_cast<size_t>(n)] : std::wstring();
}

// The system's fixed title of the folder chooser: "Choose a folder".
constexpr const wchar_t* kFolderDialogTitle = L"フォルダを選択してください";

}  // namespace

std::wstring AddFolderDelimiter(const std::wstring& path) {
    if (!path.empty() && path.back() == L'/') return path;
    return path + L'/';
}

std::wstring CFolderDialog::GetPath(win::HWND owner) {
    const std::wstring path = win::BrowseForFolderW(owner, kFolderDialogTitle);
    return path.empty() ? path : AddFolderDelimiter(path);
}

bool CFileEnum::ExtractOk(const std::wstring& ext) const {
    return extract.empty() || std::find(extract.begin(), extract.end(), ext) != extract.end();
}

void CFileEnum::ListUp(const std::wstring& folder, bool recursive) {
    ForEachEntry(folder, [&](const fs::directory_entry& e) {
        std::error_code ec;
        const std::wstring name = NameOf(e);
        if (e.is_directory(ec)) {
            if (recursive && IsRealFolder(e)) ListUp(folder + name + L'/', true);
            return;
        }
        std::wstring ext = GetFileExt(name);
        ToLower(ext);
        if (ExtractOk(ext)) files.push_back(folder + name);
    });
}

std::wstring CFileEnum::Filename(int n) const { return At(files, n); }

void CFolderEnum::ListUp(const std::wstring& folder) {
    ForEachEntry(folder, [&](const fs::directory_entry& e) {
        std::error_code ec;
        if (e.is_directory(ec)) folders.push_back(folder + NameOf(e));
    });
}

std::wstring CFolderEnum::Folder(int n) const { return At(folders, n); }

bool ColorDialog(win::HWND owner, uint32_t flags, uint32_t* colour) {
    // One table for the whole run, black at first, so the user's custom
    // colours are there again the next time.
    static win::COLORREF custom[16] = {};
    if (colour == nullptr) return false;
    win::CHOOSECOLORW cc;
    cc.hwndOwner = owner;
    cc.rgbResult = *colour & 0x00FFFFFFu;
    cc.lpCustColors = custom;
    cc.Flags = flags | win::CC_RGBINIT;
    if (!win::ChooseColorW(&cc)) return false;
    *colour = cc.rgbResult;
    return true;
}

}  // namespace neet
