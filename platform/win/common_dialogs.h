// The system's folder chooser and colour chooser, as modal dialogs of our own.
// Tests answer them through hooks, as they answer message boxes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/win/handles.h"
#include "platform/win/system_color.h"  // COLORREF, RGB

namespace win {

// --- folder chooser ---

struct FolderDialogRequest {
    HWND owner = 0;
    std::wstring title;
};
// When set, the hook answers instead of a dialog: the chosen folder, or an
// empty string for a cancel. An empty hook brings the dialog back.
using FolderDialogHook = std::function<std::wstring(const FolderDialogRequest&)>;
void SetFolderDialogHook(FolderDialogHook hook);

// Lets the user pick an existing folder; its path (no trailing '/'), or an
// empty string when the user cancels.
std::wstring BrowseForFolderW(HWND owner, const std::wstring& title);

// --- colour chooser ---

constexpr std::uint32_t CC_RGBINIT = 0x1;    // start at rgbResult
constexpr std::uint32_t CC_FULLOPEN = 0x2;   // show the custom-colour part at once
constexpr std::uint32_t CC_ANYCOLOR = 0x100;

struct CHOOSECOLORW {
    HWND hwndOwner = 0;
    COLORREF rgbResult = 0;
    COLORREF* lpCustColors = nullptr;  // 16 custom colours, read and written back
    std::uint32_t Flags = 0;
};

// When set, the hook answers instead of a dialog: true for OK (with
// rgbResult set), false for a cancel. An empty hook brings the dialog back.
using ColorDialogHook = std::function<bool(CHOOSECOLORW&)>;
void SetColorDialogHook(ColorDialogHook hook);

// Lets the user pick a colour. True and rgbResult set on OK; false and
// rgbResult unchanged on cancel. The custom colours the user left are written
// back either way.
bool ChooseColorW(CHOOSECOLORW* cc);

}  // namespace win

namespace win {

// --- save-file chooser ---

struct SaveFileRequest {
    HWND owner = 0;
    // "description|pattern|description|pattern…", as the component library writes it.
    std::wstring filter;
    int filterIndex = 1;  // 1-based; on OK the entry the user left chosen
    // Appended (with a dot) to a name typed without an extension; no dot here.
    std::wstring defaultExt;
    std::wstring fileName;  // proposed; on OK the chosen path
    std::wstring initialDir;
    // Ask before an existing file is chosen.
    bool overwritePrompt = false;
};
// When set, the hook answers instead of a dialog: true for OK with fileName
// (and filterIndex) set, false for a cancel. A name without an extension
// gets the default one, as the dialog would give it.
using SaveFileHook = std::function<bool(SaveFileRequest&)>;
void SetSaveFileHook(SaveFileHook hook);

// Lets the user choose a file to write. True with the request's fileName and
// filterIndex set on OK; false, changing nothing, on cancel.
bool GetSaveFileNameW(SaveFileRequest& request);

// "desc|*.a;*.b|…" as a dialog's name filters, "desc (*.a *.b)" each (the
// patterns not repeated when the description already ends with them).
std::vector<std::wstring> NameFilters(const std::wstring& filter);

}  // namespace win
