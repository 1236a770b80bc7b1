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

FolderDialogHook& FolderHook() {
    static FolderDialogHook hook;
    return hook;
}

ColorDialogHook& ColorHook() {
    static ColorDialogHook hook;
    return hook;
}

bool CanShowDialogs() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

// The owner's window, or the active one when the owner is unknown.
QWidget* DialogParent(HWND owner) {
    auto* parent = static_cast<QWidget*>(WindowWidget(owner));
    return parent != nullptr ? parent->window() : QApplication::activeWindow();
}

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
    if (cc->lpCustColors != nullptr)
        for (int i = 0; i < kCustomColors; ++i) cc->lpCustColors[i] = ToColorRef(QColorDialog::customColor(i));
    if (ok) cc->rgbResult = ToColorRef(dialog.selectedColor());
    return ok;
}

}  // namespace win
