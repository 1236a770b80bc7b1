// Folder paths, the folder and colour choosers, and listing the files and
// subfolders of a folder: canvas templates, a project's pages, colour
// profiles, brush textures, the autosave folders to recover.
//
// Folder paths end with '/'; AddFolderDelimiter makes them so.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/handles.h"

namespace neet {

// The path with a '/' appended unless it ends with one; "" gives "/".
std::wstring AddFolderDelimiter(const std::wstring& path);

class CFolderDialog {
public:
    // Lets the user choose a folder: its path ending with '/', or an empty
    // string when the user cancels.
    std::wstring GetPath(win::HWND owner);
};

// Files of a folder, optionally of its subfolders too, filtered by extension.
class CFileEnum {
public:
    // Appends folder + name of every matching file, in the order the file
    // system lists them; with recursive, a subfolder's files come where the
    // subfolder is met. folder must end with '/'. A folder that is missing or
    // unreadable adds nothing. Links to folders are not followed, so a link
    // back to a parent cannot make the walk endless.
    void ListUp(const std::wstring& folder, bool recursive);
    // Extensions are lower case with their dot (".png").
    void ExtractAdd(const std::wstring& ext) { extract.push_back(ext); }
    void ExtractClear() { extract.clear(); }
    // True when the filter is empty or holds ext exactly.
    bool ExtractOk(const std::wstring& ext) const;
    void Clear() { files.clear(); }
    // File n; empty when n is out of range.
    std::wstring Filename(int n) const;

    std::vector<std::wstring> files;
    std::vector<std::wstring> extract;
};

// Subfolders of a folder (full paths without a trailing '/').
class CFolderEnum {
public:
    // Appends every subfolder of folder, which must end with '/'.
    void ListUp(const std::wstring& folder);
    void Clear() { folders.clear(); }
    // Folder n; empty when n is out of range.
    std::wstring Folder(int n) const;

    std::vector<std::wstring> folders;
};

// Shows the colour chooser starting at *colour (0x00BBGGRR; the top byte is
// ignored). True and the chosen colour on OK; false and *colour unchanged on
// cancel. The 16 custom colours the user sets stay for the rest of the run.
bool ColorDialog(win::HWND owner, uint32_t flags, uint32_t* colour);

}  // namespace neet
