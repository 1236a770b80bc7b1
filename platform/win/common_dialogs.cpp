/*
 * Shows the folder, colour and save-file choosers as modal Qt widget dialogs parented to the
 * owner's window. Each chooser first checks its hook, which answers instead of a dialog and is
 * what tests set. Without a hook, it needs a QApplication and otherwise returns as for a cancel.
 * Handles convert to widgets through WindowWidget, colours through COLORREF byte order, and filter
 * strings through NameFilters.
 */
#include "platform/win/common_dialogs.h"

#include <QApplication>
#include <QColor>
#include <QColorDialog>
#include <QFileDialog>
#include <QWidget>
#include <utility>

#include "platform/win/dib.h"  // WindowWidget

namespace win {

namespace {

// Function-local statics, built on first use, so a hook may be set before any other code of this
// file runs.
FolderDialogHook& FolderHook() {
    static FolderDialogHook hook;
    return hook;
}

ColorDialogHook& ColorHook() {
    static ColorDialogHook hook;
    return hook;
}

// With only a QCoreApplication, or none, the cast gives null and every chooser answers as
// cancelled.
bool CanShowDialogs() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

// The owner's window, or the active one when the owner is unknown.
QWidget* DialogParent(HWND owner) {
    auto* parent = static_cast<QWidget*>(WindowWidget(owner));
    return parent != nullptr ? parent->window() : QApplication::activeWindow();
}

// COLORREF keeps red in the low byte, then green, then blue: 0x00336699 gives red 0x99, green
// 0x66, blue 0x33.
QColor FromColorRef(COLORREF c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

COLORREF ToColorRef(const QColor& c) {
    return RGB(std::uint8_t(c.red()), std::uint8_t(c.green()), std::uint8_t(c.blue()));
}

constexpr int kCustomColors = 16;

}  // namespace

void SetFolderDialogHook(FolderDialogHook hook) { FolderHook() = std::move(hook); }

std::wstring BrowseForFolderW(HWND owner, const std::wstring& title) {
    // The hook is asked before CanShowDialogs, so it answers even without a QApplication.
    if (FolderHook()) return FolderHook()(FolderDialogRequest{owner, title});
    if (!CanShowDialogs()) return std::wstring();
    // Our own dialog, not the desktop's: it behaves the same everywhere.
    QFileDialog dialog(DialogParent(owner), QString::fromStdWString(title));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::wstring();
    return dialog.selectedFiles().constFirst().toStdWString();
}

void SetColorDialogHook(ColorDialogHook hook) { ColorHook() = std::move(hook); }

bool ChooseColorW(CHOOSECOLORW* cc) {
    if (cc == nullptr) return false;
    if (ColorHook()) {
        // The hook works on a copy, so a hook that edits its argument and then cancels leaves cc
        // untouched.
        CHOOSECOLORW answer = *cc;
        if (!ColorHook()(answer)) return false;
        *cc = answer;
        return true;
    }
    if (!CanShowDialogs()) return false;
    // The dialog's custom colours are shared by every colour dialog of the
    // run; the caller's table is what they start from and what they become.
    if (cc->lpCustColors != nullptr)
        for (int i = 0; i < kCustomColors; ++i) QColorDialog::setCustomColor(i, FromColorRef(cc->lpCustColors[i]));
    QColorDialog dialog(DialogParent(cc->hwndOwner));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (cc->Flags & CC_RGBINIT) dialog.setCurrentColor(FromColorRef(cc->rgbResult));
    const bool ok = dialog.exec() == QDialog::Accepted;
    // Written back whether or not the user pressed OK; lpCustColors must hold kCustomColors
    // entries.
    if (cc->lpCustColors != nullptr)
        for (int i = 0; i < kCustomColors; ++i) cc->lpCustColors[i] = ToColorRef(QColorDialog::customColor(i));
    if (ok) cc->rgbResult = ToColorRef(dialog.selectedColor());
    return ok;
}

}  // namespace win

namespace win {

namespace {

SaveFileHook& SaveHook() {
    static SaveFileHook hook;
    return hook;
}

// Empty pieces are kept: "a||b" gives "a", "", "b", a trailing bar gives an empty last piece, and
// an empty string gives one empty piece.
std::vector<std::wstring> SplitBars(const std::wstring& text) {
    std::vector<std::wstring> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t bar = text.find(L'|', start);
        parts.push_back(text.substr(start, bar == std::wstring::npos ? std::wstring::npos : bar - start));
        if (bar == std::wstring::npos) break;
        start = bar + 1;
    }
    return parts;
}

bool HasExtension(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L'/');
    const std::size_t dot = path.find_last_of(L'.');
    // The dot must come at least two characters after the last slash, so "/tmp/.rc" has no
    // extension, and neither has "a.b/c".
    return dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash + 1);
}

}  // namespace

std::vector<std::wstring> NameFilters(const std::wstring& filter) {
    const std::vector<std::wstring> parts = SplitBars(filter);
    std::vector<std::wstring> out;
    // Pieces pair up as description and patterns; an odd last piece is dropped.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::wstring patterns = parts[i + 1];
        for (wchar_t& c : patterns)
            if (c == L';') c = L' ';
        const std::wstring tail = L"(" + patterns + L")";
        const std::wstring& desc = parts[i];
        // "Text (*.txt)|*.txt" stays "Text (*.txt)", while "Images|*.png;*.jpg" becomes "Images
        // (*.png *.jpg)".
        const bool ends = desc.size() >= tail.size() && desc.compare(desc.size() - tail.size(), tail.size(), tail) == 0;
        out.push_back(ends ? desc : desc + L" " + tail);
    }
    return out;
}

void SetSaveFileHook(SaveFileHook hook) { SaveHook() = std::move(hook); }

bool GetSaveFileNameW(SaveFileRequest& request) {
    if (SaveHook()) {
        SaveFileRequest answer = request;
        // An OK from the hook with an empty name counts as a cancel, and the request stays
        // unchanged.
        if (!SaveHook()(answer) || answer.fileName.empty()) return false;
        // Mirrors the dialog's setDefaultSuffix: "notes" with defaultExt "txt" becomes
        // "notes.txt".
        if (!answer.defaultExt.empty() && !HasExtension(answer.fileName)) answer.fileName += L"." + answer.defaultExt;
        request = answer;
        return true;
    }
    if (!CanShowDialogs()) return false;
    QFileDialog dialog(DialogParent(request.owner));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    QFileDialog::Options options = QFileDialog::DontUseNativeDialog;
    if (!request.overwritePrompt) options |= QFileDialog::DontConfirmOverwrite;
    dialog.setOptions(options);
    QStringList filters;
    for (const std::wstring& f : NameFilters(request.filter)) filters << QString::fromStdWString(f);
    dialog.setNameFilters(filters);
    // An index outside 1…count leaves the dialog's own initial filter selected.
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        dialog.selectNameFilter(filters[request.filterIndex - 1]);
    if (!request.defaultExt.empty()) dialog.setDefaultSuffix(QString::fromStdWString(request.defaultExt));
    if (!request.initialDir.empty()) dialog.setDirectory(QString::fromStdWString(request.initialDir));
    if (!request.fileName.empty()) dialog.selectFile(QString::fromStdWString(request.fileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    request.fileName = dialog.selectedFiles().constFirst().toStdWString();
    // indexOf gives -1 when the chosen filter is not in the list, and filterIndex then keeps its
    // old value.
    const int chosen = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
    if (chosen >= 0) request.filterIndex = chosen + 1;
    return true;
}

}  // namespace win
