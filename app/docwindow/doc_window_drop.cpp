// Image files dropped on a document window, or added from the layer panel:
// each becomes a layer of the document (an image object on a vector layer)
// with an undo step; a kvp file's layers are imported.

#include <algorithm>
#include <cwctype>
#include <string>

#include "app/docwindow/doc_window.h"
#include "app/docwindow/file_kinds.h"
#include "app/messages/layer_messages.h"
#include "engine/base/file.h"
#include "engine/base/progress.h"
#include "engine/base/system.h"
#include "engine/commands/layer_add.h"
#include "engine/document/engine.h"
#include "engine/document/undo.h"
#include "engine/formats/image/bmp_file.h"
#include "engine/formats/image/jpeg_file.h"
#include "engine/formats/image/png_file.h"
#include "engine/formats/image/tiff_file.h"
#include "engine/formats/native/kvi_reader.h"
#include "engine/formats/native/kvp_file.h"
#include "engine/image/image.h"
#include "engine/input/canvas.h"
#include "engine/input/manager.h"
#include "platform/win/code_page.h"
#include "platform/win/drop_files.h"
#include "platform/win/message_box.h"
#include "platform/win/messages.h"

namespace {

// Turns dropped or added files into new content of the open document. WMDROPFILES ends any
// floating layer move, reads every dropped path within the length limit and passes each one to
// AddLayerFile. AddLayerFile sends a .kvp file to the native reader behind one undo record, and
// any other path to AddImage. The extension is lower-cased first, so ".PNG" and ".png" match.
// OpenImage picks a decoder by that extension, fills one of three image buffers and reports its
// depth in kind, which chooses the buffer given to EventLayerAdd. Both routes end with the main
// window's refresh and a view update.
std::wstring LowerExt(const std::wstring& path) {
    std::wstring ext = neet::GetFileExt(path);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return ext;
}

// The longest path a drop hands over, in UTF-16 units.
constexpr std::uint32_t kMaxDropPath = 4095;

// The refresh after a layer was added: navigator, object list, view and the
// layer window.
constexpr std::int32_t kAddedLayerUpdate = 0x9A0;

}  // namespace

// Only the drop message is taken here; every other message goes on to the form's own dispatch.
void TMDIChild::Dispatch(vcl::TMessage& message) {
    if (message.Msg == win::WM_DROPFILES) {
        WMDROPFILES(message);
        return;
    }
    vcl::TForm::Dispatch(message);
}

void TMDIChild::WMDROPFILES(vcl::TMessage& message) {
    const auto drop = static_cast<win::HDROP>(message.WParam);
    if (IMainWindow* main = MainWindow()) {
        // An unfinished floating layer move is ended before any file is read.
        main->EndFloatingLayerMove(main->AC());
        // The user keeps a floating transform: the drop is dropped.
        if (!main->EndFloating()) {
            // DragFinish runs on this exit too, so the drop handle is released even when the drop
            // is refused.
            win::DragFinish(drop);
            return;
        }
    }
    // An index of 0xFFFFFFFF makes DragQueryFileW return the number of dropped files instead of a
    // path.
    const std::uint32_t count = win::DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Asked for its length first, so a path is read whole.
        const std::uint32_t length = win::DragQueryFileW(drop, i, nullptr, 0);
        // An empty or over-long path is skipped on its own; the rest of the drop is still read.
        if (length == 0 || length > kMaxDropPath) continue;
        // One unit more for the terminating null, which the returned length leaves out: a 20-unit
        // path gets a 21-unit buffer and n comes back 20.
        std::u16string buffer(length + 1, u'\0');
        const std::uint32_t n = win::DragQueryFileW(drop, i, buffer.data(), length + 1);
        AddLayerFile(win::Utf16ToWide(buffer.data(), n));
    }
    win::DragFinish(drop);
}

// Sets kind to the depth that was read (1, 8, 24 or 32), or 0 when nothing could be read, and
// returns whether anything was; each reader fills the buffer matching its depth.
bool TMDIChild::OpenImage(const std::wstring& path, neet::CImage32* i32, neet::CImage8* i8, neet::CImage1* i1,
                          int& kind) {
    kind = 0;
    const std::wstring ext = LowerExt(path);
    int dpi = 600;
    if (ext == L".tif" || ext == L".tiff") {
        neet::BeforeProgress(false);
        int read = 0;
        // A TIFF read at any depth other than 1, 8 or 24 leaves kind 0, so the generic loader
        // below tries it.
        if (neet::OpenTiff(i32, i8, i1, &dpi, &read, path, neet::MangaCallback()) &&
            (read == 1 || read == 8 || read == 24))
            kind = read;
        neet::AfterProgress();
    } else if (ext == L".png") {
        CPngDecoder decoder;
        if (decoder.OpenFile(path)) {
            neet::BeforeProgress(false);
            // An 8-bit PNG that is not palette-indexed (PNG colour type 3) goes into i8; palette
            // images and every other depth are decoded to 32 bits.
            if (decoder.bpp == 8 && decoder.colorType != 3) {
                if (DecodePng8(&decoder, i8, neet::MangaCallback())) kind = 8;
            } else if (DecodePng32(&decoder, i32, neet::MangaCallback())) {
                kind = 32;
            }
            neet::AfterProgress();
        }
    } else if (ext == L".bmp") {
        int bits = 0;
        bool compressed = false, color = false;
        // A header that cannot be read, or a depth not listed below, leaves kind 0 for the generic
        // loader.
        if (neet::CheckBitmapHeader(path, &bits, &compressed, &color)) {
            neet::BeforeProgress(false);
            const neet::TCallbackFunc progress = neet::MangaCallback();
            // An 8-bit colour bitmap is expanded into i32 and reported as 32; only an 8-bit bitmap
            // without colour uses i8.
            if (bits == 24 && neet::OpenBitmap24(*i32, path, &dpi, progress))
                kind = 24;
            else if (bits == 8 && color && neet::OpenBitmap8Color(*i32, path, &dpi, progress))
                kind = 32;
            else if (bits == 8 && !color && neet::OpenBitmap8(*i8, path, &dpi, progress))
                kind = 8;
            else if (bits == 1 && neet::OpenBitmap1(*i1, path, &dpi, progress))
                kind = 1;
            neet::AfterProgress();
        }
    }
    // An extension with no branch above, such as .jpg, and any branch that failed fall to the
    // generic loader; a .psd path is never loaded here.
    if (kind == 0 && ext != L".psd") {
        const win::HCURSOR previous = neet::BeginWaitCursor();
        if (LoadImageAuto(i32, path, ext, &dpi, nullptr)) kind = 32;
        neet::EndWaitCursor(previous);
    }
    return kind != 0;
}

void TMDIChild::AddImage(const std::wstring& path) {
    if (canvas_ == nullptr || canvas_->Event() == nullptr) return;
    neet::CImage32 i32;
    neet::CImage8 i8;
    neet::CImage1 i1;
    int kind = 0;
    if (!OpenImage(path, &i32, &i8, &i1, kind)) return;
    neet::CMangaEvent* event = canvas_->Event();
    // Kinds 24 and 32 both add the 32-bit buffer.
    if (kind == 1)
        neet::EventLayerAdd(event, &i1, "Add 1bpp Image");
    else if (kind == 8)
        neet::EventLayerAdd(event, &i8, "Add 8bpp Image");
    else
        neet::EventLayerAdd(event, &i32, "Add 32bpp Image");
    if (IMainWindow* main = MainWindow()) main->FormUpdate(kAddedLayerUpdate);
    UpdateView();
}

void TMDIChild::AddLayerFile(const std::wstring& path) {
    if (canvas_ == nullptr || canvas_->Core() == nullptr) return;
    // Any extension but .kvp, in any letter case, is treated as an image for AddImage.
    if (LowerExt(path) != L".kvp") {
        AddImage(path);
        return;
    }
    neet::CMangaEngine* core = canvas_->Core();
    // When the engine refuses a kvp import, the user only gets an information box and nothing
    // changes.
    if (!core->CanAddKVP()) {
        win::MessageBoxW(Handle(), LayerStr(8), L"kovrin+", win::MB_OK | win::MB_ICONINFORMATION);
        return;
    }
    const win::HCURSOR previous = neet::BeginWaitCursor();
    // The record stays whatever the reader managed: what it added is undone
    // with it.
    if (neet::CMangaUndo* undo = canvas_->Data()->Undo()) undo->PushUndoCore(*core, "Import Layers");
    neet::CKVIOpenInfo info;
    info.importMode = true;
    neet::OpenKVP(core, path, nullptr, &info, nullptr);
    neet::EndWaitCursor(previous);
    if (IMainWindow* main = MainWindow()) main->FormUpdate(kAddedLayerUpdate);
    UpdateView();
}
