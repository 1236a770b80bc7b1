// Saving a document window's document: the save dialog, the dispatcher by
// extension, the native writers, the flat image exports and what a
// successful save changes.

#include <algorithm>
#include <cstdint>
#include <cwctype>
#include <mutex>
#include <string>

#include "app/common/main_config.h"
#include "app/common/panel_calls.h"
#include "app/docwindow/doc_window.h"
#include "app/docwindow/file_kinds.h"
#include "engine/formats/native/autosave.h"
#include "app/docwindow/form_export.h"
#include "app/messages/child_messages.h"
#include "engine/base/file.h"
#include "engine/base/progress.h"
#include "engine/base/system.h"
#include "engine/base/text.h"
#include "engine/base/utility.h"
#include "engine/document/color_management.h"
#include "engine/document/compositor.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/undo.h"
#include "engine/formats/image/bmp_file.h"
#include "engine/formats/image/jpeg_file.h"
#include "engine/formats/image/png_file.h"
#include "engine/formats/image/tiff_file.h"
#include "engine/formats/native/kvi_save.h"
#include "engine/formats/native/kvp_fast.h"
#include "engine/formats/native/kvp_file.h"
#include "engine/formats/pac/layer_binary.h"
#include "engine/image/blt.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/input/canvas.h"
#include "engine/input/manager.h"
#include "engine/view/view.h"
#include "platform/vcl/dialogs.h"
#include "platform/win/message_box.h"

namespace {

constexpr const wchar_t* kTitle = L"kovrin+";

// Lowercases each character with towlower, so ".KVP" and ".Kvp" both become ".kvp"; every
// extension test below compares against lowercase literals and relies on this.
std::wstring Lower(std::wstring s) {
    std::transform(s.begin(), s.end(), s.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return s;
}

// The folder of a path without its closing '/' (empty when it has none).
std::wstring ExtractFileDir(const std::wstring& path) {
    std::wstring folder = neet::GetFileFolder(path);
    // The size check keeps a lone "/" intact, while "a/b/" becomes "a/b".
    if (folder.size() > 1 && folder.back() == L'/') folder.pop_back();
    return folder;
}

void Warn(win::HWND owner, const std::wstring& text) {
    win::MessageBoxW(owner, text, kTitle, win::MB_OK | win::MB_ICONWARNING);
}

// The debug log's timing entry around a write.
class TLogTiming {
public:
    // The start tick is read at construction, so the reported time covers everything from the
    // object's creation to End.
    explicit TLogTiming(const wchar_t* label) : label_(label), start_(neet::NTick()) {}
    void End(bool blankLine) {
        // Nothing is logged unless the debug log panel is visible.
        if (!PanelCall(PanelCalls().FormDebugLog_Visible)) return;
        // An entry reads like "SaveKVP: 120 ms"; the optional empty string adds a blank line after
        // the entry.
        PanelCall(PanelCalls().FormDebugLog_PushString,
                  std::wstring(label_) + std::to_wstring(neet::NTick() - start_) + L" ms");
        if (blankLine) PanelCall(PanelCalls().FormDebugLog_PushString, std::wstring());
    }

private:
    // Not owned; every caller passes a string literal, which outlives the object.
    const wchar_t* label_;
    std::uint64_t start_;
};

// The layer's store on a canvas-sized image: whole tiles when the offset
// falls on the tile grid, else the pixels blitted at the offset.
template <class Tile>
void PlaceOnCanvas(const Tile& store, int ofsX, int ofsY, int width, int height, Tile* out) {
    out->Free();
    out->Resize(width, height);
    constexpr int kEdge = neet::kTileEdge;
    // An offset that is a whole multiple of the tile edge, negative ones included, lets tiles be
    // copied as they are: an offset of (2*kEdge, kEdge) gives dc 2 and dr 1, so store tile (0,0)
    // lands in out tile (2,1).
    if (ofsX % kEdge == 0 && ofsY % kEdge == 0) {
        const int dc = ofsX / kEdge, dr = ofsY / kEdge;
        for (int r = 0; r < store.Rows(); ++r)
            for (int c = 0; c < store.Cols(); ++c) {
                const int col = c + dc, row = r + dr;
                // Tiles that fall left of, above, or beyond the canvas are skipped, so the parts
                // of the layer outside the page are cut off.
                if (col < 0 || row < 0 || col >= out->Cols() || row >= out->Rows()) continue;
                out->CopyTile(col, row, store, c, r);
            }
        return;
    }
    // Any other offset blits the whole store at (ofsX, ofsY); the const_cast is there only because
    // Blt takes a non-const source.
    neet::CBltInfo<typename Tile::PixelType> copy;
    out->Blt(&copy, ofsX, ofsY, const_cast<Tile*>(&store), 0, 0, store.Width(), store.Height());
}

// True only when the layer sits at the origin and its store has exactly the canvas size; then the
// store can be written as it is, without a trimmed copy.
template <class Tile>
bool CoversCanvas(const neet::CMangaLayer* layer, const Tile& store, const neet::CMangaEngine* core) {
    return layer->OfsX() == 0 && layer->OfsY() == 0 && store.Width() == core->width && store.Height() == core->height;
}

}  // namespace

// --- the dialog and the path ---

bool TMDIChild::SaveCanvas() {
    neet::CMangaEngine* core = canvas_ != nullptr ? canvas_->Core() : nullptr;
    if (core == nullptr) return false;
    // An untitled document passes an empty folder, so the dialog falls back to the folder of the
    // last saved file.
    return SaveCanvasFolder(core->path == L"Untitled" ? std::wstring() : ExtractFileDir(core->path));
}

bool TMDIChild::SaveCanvasFolder(const std::wstring& folder) {
    neet::CMangaEngine* core = canvas_ != nullptr ? canvas_->Core() : nullptr;
    IMainWindow* main = MainWindow();
    if (core == nullptr) return false;
    vcl::TSaveDialog dialog(this);
    // The filter entries are 1-based in this order: kvp, kvi, PSD, PNG, BMP, JPEG, TIFF.
    // FilterIndex below must follow the same order.
    dialog.Filter = std::wstring(kTitle) + L" (*.kvp)|*.kvp|" + kTitle +
                    L" (*.kvi+.kvibin)|*.kvi|PSD (*.psd)|*.psd|PNG (*.png)|*.png|BMP (*.bmp)|*.bmp|JPEG "
                    L"(*.jpg)|*.jpg|TIFF (*.tif)|*.tif";
    dialog.DefaultExt = L".kvp";
    dialog.Options = vcl::ofOverwritePrompt;
    if (core->path == L"Untitled") {
        dialog.FileName = L"Untitled";
    } else {
        // The name is shown without its extension; the chosen filter decides the type.
        dialog.FileName = neet::ChangeFileExt(neet::GetFileName(core->path), L"");
        const std::wstring ext = Lower(neet::GetFileExt(core->path));
        // Maps the current extension to its filter entry, so a .jpeg file preselects JPEG (6) and
        // any unknown extension keeps 1, the kvp entry.
        int index = 1;
        if (ext == L".tif" || ext == L".tiff")
            index = 7;
        else if (ext == L".jpg" || ext == L".jpeg")
            index = 6;
        else if (ext == L".bmp")
            index = 5;
        else if (ext == L".png")
            index = 4;
        else if (ext == L".psd")
            index = 3;
        else if (ext == L".kvi")
            index = 2;
        dialog.FilterIndex = index;
    }
    // The folder is chosen in this order: the given folder, then the folder of the last saved
    // file, then none.
    dialog.InitialDir = !folder.empty()   ? folder
                        : main != nullptr ? ExtractFileDir(main->Config().LastSaveFile)
                                          : std::wstring();
    if (!dialog.Execute()) return false;
    const std::wstring name = dialog.FileName;
    // SaveCanvasExt sets handled when the user has already been told or has cancelled, so the
    // generic warning shows only for failures nobody reported.
    bool handled = false;
    if (SaveCanvasExt(name, Lower(neet::GetFileExt(name)), handled, true)) {
        // The remembered path changes only after a successful save.
        if (main != nullptr) main->Config().LastSaveFile = name;
        return true;
    }
    if (!handled) Warn(Handle(), ChildStr(4));
    return false;
}

bool TMDIChild::SaveCanvas(const std::wstring& path, bool& handled, bool addToRecent) {
    const std::wstring ext = Lower(neet::GetFileExt(path));
    // Only extensions accepted by IsSavableExt reach the dispatcher; any other extension gets a
    // warning here.
    if (IsSavableExt(ext)) return SaveCanvasExt(path, ext, handled, addToRecent);
    Warn(Handle(), ChildStr(1));
    return false;
}

bool TMDIChild::ProjectManaged() { return false; }

bool TMDIChild::CheckDriveAlive(const std::wstring& path) {
    // Only paths beginning with "//" are probed; any other path is taken as reachable.
    if (path.rfind(L"//", 0) != 0) return true;
    // The probe is written in the target's own folder to test write access there, and its name
    // comes from the tick count.
    const std::wstring probe = ExtractFileDir(path) + L"/" + std::to_wstring(neet::NTick()) + L".tmp";
    const win::HCURSOR previous = neet::BeginWaitCursor();
    FILE* f = neet::NFOpen(probe, L"wb");
    bool alive = false;
    if (f != nullptr) {
        std::fclose(f);
        neet::NRemoveFile(probe);
        // The target counts as reachable only when the probe could be created, and the probe is
        // removed right away.
        alive = true;
    }
    neet::EndWaitCursor(previous);
    return alive;
}

// --- the dispatcher ---

bool TMDIChild::SaveCanvasExt(const std::wstring& path, const std::wstring& ext, bool& handled, bool addToRecent) {
    // handled is reset first, so a caller's earlier value never suppresses a warning.
    handled = false;
    neet::CMangaEngine* core = canvas_ != nullptr ? canvas_->Core() : nullptr;
    // A document without an active layer is refused here, because the flat writers below read that
    // layer without checking it.
    if (core == nullptr || core->ActiveLayer() == nullptr) return false;
    // The document stays as it is while it is written; a window's input
    // thread waits.
    struct TDocumentLock {
        neet::CMangaEngine* core;
        // The destructor releases the lock, so every return below, early or not, unlocks the
        // document.
        explicit TDocumentLock(neet::CMangaEngine* c) : core(c) { core->Lock(); }
        ~TDocumentLock() { core->Unlock(); }
    } documentLock(core);
    if (canvas_->View() != nullptr) canvas_->View()->scrollCache.ClearScrollCache();

    if (!CheckDriveAlive(path)) {
        Warn(Handle(), L"Access Failed\n\n" + ExtractFileDir(path));
        // The failure has already been shown with its folder, so handled keeps the caller from
        // warning again.
        handled = true;
        return false;
    }
    IMainWindow* main = MainWindow();
    if (main != nullptr) main->LockRelease(core->path);

    bool ok = false;
    // SaveLayerDepth returns -1 when the direct single-layer path does not apply, and otherwise 1
    // or 0 for whether its write succeeded. Only -1 moves on to the other writers, so a one-layer
    // 8bpp document saved as .png never reaches SaveRendered.
    const int layerDepth = SaveLayerDepth(path, ext);
    if (layerDepth >= 0) {
        ok = layerDepth == 1;
    } else if (ext == L".kvi" || ext == L".kvp") {
        ok = SaveNative(path, ext);
    } else if (ext == L".psd") {
        // The PSD writer is not built yet; nothing is written.
        Warn(Handle(), L"PSD files cannot be saved yet.");
        handled = true;
        return false;
    } else {
        ok = SaveRendered(path, ext, handled);
    }
    // On failure the document keeps its old path and its unsaved state.
    if (!ok) return false;
    Saved(path, addToRecent);
    return true;
}

void TMDIChild::Saved(const std::wstring& path, bool addToRecent) {
    neet::CMangaEngine* core = canvas_->Core();
    // The document takes the new path, so after a Save As the plain SaveCanvas opens its dialog in
    // the new file's folder.
    core->path = path;
    if (neet::CMangaUndo* undo = canvas_->Data()->Undo()) undo->OnSaved();
    core->Save();
    if (IMainWindow* main = MainWindow()) main->DocumentSaved(path, addToRecent);
    ChangedOutsideUndo = false;
    // A saved document needs no autosave until it changes again.
    if (AutoSaver != nullptr) AutoSaver->OnSaved();
    if (IMainWindow* main = MainWindow())
        main->AutoSaveClean(static_cast<std::int32_t>(canvas_->Data()->id & 0xFFFFFFFF));
}

bool TMDIChild::SaveNative(const std::wstring& path, const std::wstring& ext) {
    neet::CMangaEngine* core = canvas_->Core();
    // One progress callback drives every writer below. BeforeProgress and AfterProgress bracket
    // them with no return in between, so progress always ends.
    const neet::TCallbackFunc progress = neet::MangaCallback();
    neet::BeforeProgress(false);
    // The backup copies the file still on disk before it is overwritten. Its result is not
    // checked, so a failed backup warns but the save goes on.
    BackupAuto(path, ext);
    bool ok = false;
    if (ext == L".kvi") {
        TLogTiming timing(L"SaveKVI: ");
        neet::CKVISaveInfo info(progress);
        ok = neet::SaveKVI(core, path, &info);
        timing.End(false);
    } else {
        int viewW = 0, viewH = 0;
        neet::CMangaView* view = canvas_->View();
        // The values reported here are handed back to ArrangeHeapAfterSave once the write is done,
        // whatever its outcome.
        if (view != nullptr) view->ArrangeHeapBeforeSave(&viewW, &viewH);
        IMainWindow* main = MainWindow();
        if (main != nullptr && main->SaveKVPFast()) {
            TLogTiming timing(L"SaveKVP Fast: ");
            // The working files lie beside the target, so the finished file
            // takes its place by a rename on the same file system.
            const std::wstring base = neet::GetFileFolder(path) + L"_tmp_tmp_";
            neet::CKVISaveFastInfo info;
            info.callback = progress;
            const std::wstring tmpKvp = base + L".kvp";
            // Writes the kvi and kvibin working files and builds the kvp in tmpKvp; only the
            // rename turns it into path.
            ok = neet::SaveKVPFast(core, &info, path, base + L".kvi", base + L".kvibin", tmpKvp);
            if (ok) ok = std::rename(neet::unicode_to_utf8(tmpKvp).c_str(), neet::unicode_to_utf8(path).c_str()) == 0;
            // On any failure the working kvp is deleted, so no partial copy stays beside the
            // target.
            if (!ok) neet::NRemoveFile(tmpKvp);
            timing.End(true);
        } else {
            TLogTiming timing(L"SaveKVP: ");
            neet::CKVISaveInfo info(progress);
            ok = neet::SaveKVP(core, path, &info);
            timing.End(true);
        }
        if (view != nullptr) view->ArrangeHeapAfterSave(viewW, viewH);
    }
    if (ok) {
        // The side files follow only a successful write, so they match the document as saved.
        SaveThumbAuto(path);
        SaveTextAuto(path);
    }
    neet::AfterProgress();
    return ok;
}

// --- flat images ---

void TMDIChild::TrimLayer32(neet::Tile32* out) {
    neet::CMangaEngine* core = canvas_->Core();
    const neet::CMangaLayer* layer = core->ActiveLayer();
    // Gives the active layer's 32bpp store as a canvas-sized image; the 8bpp and 1bpp variants
    // below do the same at their own depth.
    PlaceOnCanvas(layer->image32, layer->OfsX(), layer->OfsY(), core->width, core->height, out);
}

void TMDIChild::TrimLayer8(neet::Tile8* out) {
    neet::CMangaEngine* core = canvas_->Core();
    const neet::CMangaLayer* layer = core->ActiveLayer();
    PlaceOnCanvas(layer->image8, layer->OfsX(), layer->OfsY(), core->width, core->height, out);
}

void TMDIChild::TrimLayer1(neet::Tile1* out) {
    neet::CMangaEngine* core = canvas_->Core();
    const neet::CMangaLayer* layer = core->ActiveLayer();
    PlaceOnCanvas(layer->image1, layer->OfsX(), layer->OfsY(), core->width, core->height, out);
}

int TMDIChild::SaveLayerDepth(const std::wstring& path, const std::wstring& ext) {
    neet::CMangaEngine* core = canvas_->Core();
    // .tiff is accepted as well as .tif.
    const bool bmp = ext == L".bmp", tif = ext == L".tif" || ext == L".tiff", png = ext == L".png";
    if (!bmp && !tif && !png) return -1;
    // This path applies only to a single-layer document with checkerBG set; anything else must be
    // composited and goes to SaveRendered.
    if (core->layers.Count() != 1 || !core->checkerBG) return -1;
    // An active display colour transform means the pixels must pass through the rasterizer, so
    // this path is left.
    if (core->cms != nullptr && core->cms->Enabled() && core->cms->CanTransformDisp()) return -1;
    neet::CMangaLayer* layer = core->ActiveLayer();
    // 1bpp and 8bpp layers can go to all three formats, but a 32bpp layer only to BMP or TIFF; a
    // 32bpp PNG is rendered instead.
    if (!layer->Is1Bpp() && !layer->Is8Bpp() && !(layer->Is32Bpp() && !png)) return -1;
    const int dpi = core->Dpi();
    const neet::TCallbackFunc progress = neet::MangaCallback();
    bool ok = false;
    neet::BeforeProgress(false);
    if (layer->Is32Bpp()) {
        neet::Tile32 trimmed;
        neet::Tile32* image = &layer->image32;
        // The store is written as it is when it covers the canvas; otherwise a trimmed,
        // canvas-sized copy is written.
        if (!CoversCanvas(layer, layer->image32, core)) {
            TrimLayer32(&trimmed);
            image = &trimmed;
        }
        // The 32bpp store is written by 24-bit writers.
        ok = bmp ? neet::SaveBitmap24(image, path, dpi, progress) : neet::SaveTiff24(image, dpi, path, progress);
    } else if (layer->Is8Bpp()) {
        neet::Tile8 trimmed;
        neet::Tile8* image = &layer->image8;
        if (!CoversCanvas(layer, layer->image8, core)) {
            TrimLayer8(&trimmed);
            image = &trimmed;
        }
        ok = bmp   ? neet::SaveBitmap8(image, path, dpi, progress)
             : tif ? neet::SaveTiff8(image, dpi, path, progress)
                   : SavePng8(path, image, progress);
    } else {
        neet::Tile1 trimmed;
        neet::Tile1* image = &layer->image1;
        if (!CoversCanvas(layer, layer->image1, core)) {
            TrimLayer1(&trimmed);
            image = &trimmed;
        }
        ok = bmp   ? neet::SaveBitmap1(image, path, dpi, progress)
             : tif ? neet::SaveTiff1(image, dpi, path, progress)
                   : SavePng1(path, image, progress);
    }
    neet::AfterProgress();
    // Once a write was attempted the result is 1 or 0, never -1.
    return ok ? 1 : 0;
}

bool TMDIChild::ExportDialog(int& width, int& height, bool allowAlpha, bool& alpha, int& quality) {
    const neet::CMangaEngine* core = canvas_->Core();
    width = core->width;
    height = core->height;
    // The export size starts from the canvas, and ForceResolution may change it.
    neet::ForceResolution(width, height);
    // Without the form only a plain export succeeds: one with no JPEG quality and no alpha choice.
    if (FormExport == nullptr) return quality == 0 && !allowAlpha;
    FormExport->CheckBoxAlpha->SetChecked(alpha);
    FormExport->CheckBoxAlpha->SetEnabled(allowAlpha);
    // A nonzero quality marks a JPEG export; 0 means the format has no quality setting.
    const bool jpeg = quality != 0;
    FormExport->LabelJpeg->SetEnabled(jpeg);
    FormExport->LabelJpegValue->SetEnabled(jpeg);
    FormExport->TrackBarJpeg->SetEnabled(jpeg);
    if (jpeg) {
        FormExport->TrackBarJpeg->SetPosition(quality);
        FormExport->UpdateCaption();
    }
    // The form appears only when there is something to choose, so a BMP or TIFF export skips it.
    if (!jpeg && !allowAlpha) return true;
    if (FormExport->ShowModal() != vcl::mrOk) return false;
    alpha = FormExport->CheckBoxAlpha->Checked();
    // Alpha is always read back from the form, but quality only for JPEG.
    if (jpeg) quality = FormExport->TrackBarJpeg->Position();
    return true;
}

namespace {

neet::CRasterizeOption ExportOption(const neet::CMangaEngine* core, bool alpha) {
    neet::CRasterizeOption option;
    // With alpha the background is all zero and uncovered pixels stay transparent; otherwise the
    // document's background colour fills them.
    option.bgColor = alpha ? neet::TBpp32(0u) : core->bgColor;
    option.colorManage = true;
    return option;
}

}  // namespace

bool TMDIChild::RenderImage(neet::CImage32* image, bool allowAlpha, bool& alpha, int& quality) {
    int w = 0, h = 0;
    if (!ExportDialog(w, h, allowAlpha, alpha, quality)) return false;
    neet::CMangaEngine* core = canvas_->Core();
    const win::HCURSOR previous = neet::BeginWaitCursor();
    const bool sized = image->Resize(w, h);
    neet::EndWaitCursor(previous);
    // A failed resize is reported with the size the image would have needed.
    if (!sized) {
        // The cast to 64 bits comes before the multiply so large pages do not overflow int: 30000
        // x 30000 x 4 is 3.6e9 bytes, shown as 3433 MB.
        const std::int64_t mb = static_cast<std::int64_t>(w) * h * 4 / 1048576;
        Warn(Handle(), ChildStr(0) + L"\n\n" + std::to_wstring(mb) + L" MB");
        return false;
    }
    neet::BeforeProgress(false);
    core->raster->Rasterize(image, ExportOption(core, alpha), neet::MangaCallback());
    neet::AfterProgress();
    return true;
}

bool TMDIChild::RenderImage(neet::Tile32* image, bool allowAlpha, bool& alpha, int& quality) {
    int w = 0, h = 0;
    if (!ExportDialog(w, h, allowAlpha, alpha, quality)) return false;
    neet::CMangaEngine* core = canvas_->Core();
    image->Resize(w, h);
    neet::BeforeProgress(false);
    // Rasterizes rows 0 up to the canvas height into the tiled image.
    core->raster->Rasterize(image, ExportOption(core, alpha), 0, core->height, neet::MangaCallback());
    neet::AfterProgress();
    return true;
}

bool TMDIChild::SaveRendered(const std::wstring& path, const std::wstring& ext, bool& handled) {
    neet::CMangaEngine* core = canvas_->Core();
    const bool png = ext == L".png", jpeg = ext == L".jpg" || ext == L".jpeg";
    // Alpha is offered only for PNG with checkerBG set, and it starts checked when offered.
    bool allowAlpha = png && core->checkerBG;
    bool alpha = allowAlpha;
    IMainWindow* main = MainWindow();
    // Quality 0 tells ExportDialog that the export is not JPEG; without a main window, JPEG starts
    // at 80.
    int quality = jpeg ? (main != nullptr ? main->Config().JpegQuality : 80) : 0;
    if (core->layers.Count() == 1) {
        const neet::CMangaLayer* layer = core->ActiveLayer();
        // A single layer that is not 32bpp has no alpha to keep, so alpha starts off while the
        // choice may stay enabled.
        if (!layer->Is32Bpp()) {
            alpha = false;
        } else if (!layer->image32.HasTransparentPixel()) {
            allowAlpha = false;
            alpha = false;
        }
    } else {
        // With any layer count but one, the export goes on only after OK; Cancel counts as
        // handled, so no further warning appears.
        const int answer = win::MessageBoxW(Handle(), ChildStr(2), kTitle, win::MB_OKCANCEL | win::MB_ICONINFORMATION);
        if (answer != win::IDOK) {
            handled = true;
            return false;
        }
    }
    if (jpeg) {
        neet::CImage32 image;
        // A cancelled dialog or a failed resize counts as handled, because the user has already
        // been asked or warned.
        if (!RenderImage(&image, allowAlpha, alpha, quality)) {
            handled = true;
            return false;
        }
        const win::HCURSOR previous = neet::BeginWaitCursor();
        // JPEG stores no alpha, so the image is flattened onto a fixed colour before it is
        // written.
        image.Filter(neet::FILTER_OVER_COLOR, neet::TBpp32(0xFFFFFFFFu));
        const bool ok = neet::SaveJpeg(&image, path, quality);
        neet::EndWaitCursor(previous);
        // The chosen quality becomes the new default only after a successful write.
        if (ok && main != nullptr) main->Config().JpegQuality = quality;
        return ok;
    }
    neet::Tile32 image;
    if (!RenderImage(&image, allowAlpha, alpha, quality)) {
        handled = true;
        return false;
    }
    const int dpi = core->Dpi();
    const neet::TCallbackFunc progress = neet::MangaCallback();
    bool ok = false;
    neet::BeforeProgress(false);
    if (ext == L".bmp")
        ok = neet::SaveBitmap24(&image, path, dpi, progress);
    else if (ext == L".tif" || ext == L".tiff")
        ok = neet::SaveTiff24(&image, dpi, path, progress);
    else if (png)
        ok = alpha ? SavePng32(path, &image, nullptr, progress) : SavePng24(path, &image, nullptr, progress);
    neet::AfterProgress();
    return ok;
}
