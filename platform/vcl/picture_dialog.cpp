/*
 * Stores 24-bit bitmaps, keeps a process-wide registry of picture factories keyed by lowercase
 * file extension, turns the library's filter strings into Qt name filters, and runs the
 * open-picture dialog. Execute clears the previous results and then does one of two things: it
 * hands the dialog to the script set through detail::SetOpenDialogScript, or it shows a Qt-drawn
 * QFileDialog. That dialog gets a preview pane, which loads the current file through
 * TPicture::Load. The registry and the script are function-local statics that every dialog shares.
 */
#include "platform/vcl/picture_dialog.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>

#include <algorithm>
#include <cwctype>

#include "platform/win/code_page.h"

namespace vcl {

bool UseLatestCommonDialogs = true;

// Negative sizes become 0, and the buffer is refilled with zeros at three bytes per pixel, so
// earlier pixels are lost; SetSize(4, 2) gives 24 bytes.
void TBitmap::SetSize(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    // Width is cast to size_t before multiplying, so the product is not computed in int.
    bits_.assign(static_cast<std::size_t>(width_) * height_ * 3, 0);
}

// Rows are packed with no padding, so row y starts at byte y * width * 3; with width 4, row 2
// starts at byte 24.
std::uint8_t* TBitmap::ScanLine(int y) {
    if (y < 0 || y >= height_) return nullptr;
    return bits_.data() + static_cast<std::size_t>(y) * width_ * 3;
}

// The const overload reuses the non-const one, which only computes a pointer and writes nothing.
const std::uint8_t* TBitmap::ScanLine(int y) const { return const_cast<TBitmap*>(this)->ScanLine(y); }

void TBitmap::LoadFromFile(const UnicodeString&) {}

namespace {

struct Format {
    std::wstring extension;
    std::wstring description;
    TPicture::Factory factory;
};

// A function-local static, so the registry exists on first use whatever the order of static
// initialisation.
std::vector<Format>& Formats() {
    static std::vector<Format> formats;
    return formats;
}

// Lowercases each character with towlower, so extensions compare without regard to case.
std::wstring Lower(std::wstring s) {
    std::transform(s.begin(), s.end(), s.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return s;
}

// Empty until a test installs a script; Execute tests it for being set.
std::function<bool(TOpenPictureDialog&)>& Script() {
    static std::function<bool(TOpenPictureDialog&)> script;
    return script;
}

QString Q(const std::wstring& s) { return QString::fromStdWString(s); }

// Keeps empty pieces: "a||b" gives "a", "", "b", and a string with no separator gives one part.
std::vector<std::wstring> Split(const std::wstring& s, wchar_t sep) {
    std::vector<std::wstring> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = s.find(sep, start);
        parts.push_back(s.substr(start, at == std::wstring::npos ? std::wstring::npos : at - start));
        if (at == std::wstring::npos) return parts;
        start = at + 1;
    }
}

}  // namespace

// Appends even when the extension is already registered. Load searches from the back, so the
// newest entry wins. The extension is stored lowercase to match Load's lowercased lookup.
void TPicture::RegisterFileFormat(const std::wstring& extension, const std::wstring& description, Factory factory) {
    Formats().push_back(Format{Lower(extension), description, std::move(factory)});
}

void TPicture::UnregisterAll() { Formats().clear(); }

std::unique_ptr<TBitmap> TPicture::Load(const std::wstring& fileName) {
    // The extension counts only when the last dot follows the last '/': "photo.JPG" gives "jpg",
    // while "dir.v/file" has none and yields null.
    const std::size_t dot = fileName.find_last_of(L'.');
    const std::size_t slash = fileName.find_last_of(L'/');
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return nullptr;
    const std::wstring ext = Lower(fileName.substr(dot + 1));
    const std::vector<Format>& formats = Formats();
    for (auto it = formats.rbegin(); it != formats.rend(); ++it) {
        if (it->extension != ext) continue;
        std::unique_ptr<TBitmap> picture = it->factory();
        picture->LoadFromFile(fileName);
        return picture;
    }
    return nullptr;
}

// Reads the parts in pairs (description, patterns) and drops an odd trailing part.
// "Bitmaps|*.bmp;*.dib" becomes "Bitmaps (*.bmp *.dib)", while "All (*.*)|*.*" stays "All (*.*)"
// because the description already ends with its suffix.
std::wstring QtFilter(const std::wstring& filter) {
    const std::vector<std::wstring> parts = Split(filter, L'|');
    std::wstring out;
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::wstring patterns = parts[i + 1];
        std::replace(patterns.begin(), patterns.end(), L';', L' ');
        const std::wstring suffix = L"(" + patterns + L")";
        const std::wstring& desc = parts[i];
        if (!out.empty()) out += L";;";
        const bool carries = desc.size() >= suffix.size() &&
                             desc.compare(desc.size() - suffix.size(), suffix.size(), suffix) == 0;
        out += carries ? desc : desc + L" " + suffix;
    }
    return out;
}

bool TOpenPictureDialog::Execute() {
    // Cleared first, so Cancel, or OK with no file, leaves both empty.
    Files.clear();
    FileName.clear();
    // With a script the dialog never opens; the script fills the results, and its return value is
    // Execute's.
    if (Script()) return Script()(*this);
    // The system's own caption when the caller gives none.
    QFileDialog dialog(nullptr, Title.empty() ? QStringLiteral("Open") : Q(Title));
    // The preview is added to the dialog's own grid layout, which only the Qt-drawn dialog
    // provides.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode((Options & ofAllowMultiSelect) ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    const QStringList filters = Q(QtFilter(Filter)).split(QStringLiteral(";;"));
    dialog.setNameFilters(filters);
    // FilterIndex counts from 1; a value out of range leaves Qt's first filter selected.
    if (FilterIndex >= 1 && FilterIndex <= filters.size()) dialog.selectNameFilter(filters[FilterIndex - 1]);
    if (!InitialDir.empty()) dialog.setDirectory(Q(InitialDir));
    // The preview pane: the picture class of the file's extension draws it.
    auto* preview = new QLabel;
    preview->setFixedSize(200, 200);
    preview->setAlignment(Qt::AlignCenter);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(preview, 0, grid->columnCount(), -1, 1);
    // With preview as the context object, the connection ends when the label is destroyed.
    QObject::connect(&dialog, &QFileDialog::currentChanged, preview, [preview](const QString& path) {
        std::unique_ptr<TBitmap> picture = TPicture::Load(path.toStdWString());
        // Null comes back when no format is registered for the extension; an empty picture also
        // clears the pane.
        if (picture == nullptr || picture->Width() == 0 || picture->Height() == 0) {
            preview->clear();
            return;
        }
        // Wraps the bitmap's rows without copying. The stride width * 3 matches ScanLine's
        // packing, and Format_BGR888 matches its blue-green-red order. scaled() copies the data
        // before picture is destroyed.
        const QImage image(picture->ScanLine(0), picture->Width(), picture->Height(), picture->Width() * 3,
                           QImage::Format_BGR888);
        preview->setPixmap(QPixmap::fromImage(image.scaled(200, 200, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    });
    if (dialog.exec() != QDialog::Accepted) return false;
    for (const QString& f : dialog.selectedFiles()) Files.push_back(f.toStdWString());
    // Stores the chosen filter back as a 1-based index; a filter not found in the list (-1) leaves
    // FilterIndex unchanged.
    const int index = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
    if (index >= 0) FilterIndex = index + 1;
    // OK with no selected file still counts as a failure.
    if (Files.empty()) return false;
    FileName = Files.front();
    return true;
}

namespace detail {
void SetOpenDialogScript(std::function<bool(TOpenPictureDialog&)> script) { Script() = std::move(script); }
}  // namespace detail

}  // namespace vcl
