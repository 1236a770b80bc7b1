// Pictures and the open-picture dialog of the component library: TBitmap (a
// 24-bit picture with its scan lines), the registry of picture classes by
// file extension (TPicture::RegisterFileFormat) that fills the dialog's
// preview pane, and TOpenPictureDialog over a non-native file dialog.
//
// Filters keep the library's form "desc|*.a;*.b|…" and become Qt's
// "desc (*.a *.b);;…" (no second pattern list when the description already
// ends with it); FilterIndex counts from 1. In test mode the dialog never
// opens: it takes the answer vcl::testing::ExpectOpenFile gave.
// User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/component.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/sysutils.h"

namespace vcl {

enum TPixelFormat { pfDevice, pf24bit, pf32bit };

class TBitmap {
public:
    TBitmap() = default;
    virtual ~TBitmap() = default;
    int Width() const { return width_; }
    int Height() const { return height_; }
    TPixelFormat PixelFormat() const { return format_; }
    void SetPixelFormat(TPixelFormat f) { format_ = f; }
    // Resizes the picture; every pixel black.
    void SetSize(int width, int height);
    // Row y: blue, green, red per pixel; null outside the picture.
    std::uint8_t* ScanLine(int y);
    const std::uint8_t* ScanLine(int y) const;
    // Reads a picture file; the base class reads nothing.
    virtual void LoadFromFile(const UnicodeString& fileName);

private:
    int width_ = 0, height_ = 0;
    TPixelFormat format_ = pf24bit;
    std::vector<std::uint8_t> bits_;
};

class TPicture {
public:
    using Factory = std::function<std::unique_ptr<TBitmap>()>;
    // Registers the class for files of the extension (without its dot, any
    // case); a later registration for the same extension takes precedence.
    static void RegisterFileFormat(const std::wstring& extension, const std::wstring& description, Factory factory);
    template <class T>
    static void RegisterFileFormat(const std::wstring& extension, const std::wstring& description) {
        RegisterFileFormat(extension, description, [] { return std::unique_ptr<TBitmap>(new T); });
    }
    static void UnregisterAll();
    // The picture of a file by its extension, loaded; null when no class is
    // registered for it.
    static std::unique_ptr<TBitmap> Load(const std::wstring& fileName);
};

// Switches the library's dialogs to the classic style; ours have one style.
extern bool UseLatestCommonDialogs;

class TOpenPictureDialog : public TComponent {
public:
    explicit TOpenPictureDialog(TComponent* owner) : TComponent(owner) {}
    UnicodeString Filter;
    int FilterIndex = 1;
    UnicodeString InitialDir;
    UnicodeString Title;
    unsigned Options = ofFileMustExist;
    // After Execute: the first chosen file, and all of them in order.
    UnicodeString FileName;
    std::vector<UnicodeString> Files;
    // True when the user chose at least one file.
    bool Execute();
};

// The library filter in Qt's form.
std::wstring QtFilter(const std::wstring& filter);

namespace detail {
// Test mode: answers the dialog instead of a person (true for OK).
void SetOpenDialogScript(std::function<bool(TOpenPictureDialog&)> script);
}  // namespace detail

}  // namespace vcl
