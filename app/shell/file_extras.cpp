// The File menu's document commands that no ordinary save makes: a project,
// a document from the clipboard's picture, a CMYK PSD export and the
// animation frames as numbered PNG files; and the binding of this group's
// menu items (rasterize, print, rotate, Settings) to their handlers.
#include <cstdio>
#include <string>
#include <vector>

#include "app/docwindow/doc_window.h"
#include "app/messages/main_messages.h"
#include "app/shell/main_form.h"
#include "app/shell/rasterize_print.h"
#include "app/shell/rotate_actions.h"
#include "app/shell/stand_ins.h"
#include "engine/base/file.h"
#include "engine/base/folder_enum.h"
#include "engine/base/message.h"
#include "engine/base/system.h"
#include "engine/document/animation.h"
#include "engine/document/color_management.h"
#include "engine/document/compositor.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/formats/image/png_file.h"
#include "engine/image/blt.h"
#include "engine/image/clipboard.h"
#include "engine/image/image.h"
#include "engine/image/rect_blt.h"
#include "engine/input/canvas.h"
#include "platform/win/clipboard.h"
#include "platform/win/dib_section.h"

namespace {

neet::CMangaEngine* ActiveCore() {
    IDocumentWindow* window = MainForm != nullptr ? MainForm->AC() : nullptr;
    return window != nullptr && window->DocCanvas() != nullptr ? window->DocCanvas()->Core() : nullptr;
}

void Warn(const std::wstring& text) {
    neet::NDialog::Show(MainForm->Handle(), text, neet::NDialog::kWarning, neet::NDialog::kOK);
}

// Frame k's file name: the number padded to three digits, ".png".
std::wstring FrameName(int k) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%03d.png", k);
    return std::wstring(buf, buf + std::char_traits<char>::length(buf));
}

std::vector<std::wstring> FramePaths(const std::wstring& folder, int frames) {
    std::vector<std::wstring> paths;
    for (int k = 0; k < frames; ++k) paths.push_back(folder + FrameName(k));
    return paths;
}

// The bits per pixel of the clipboard's bitmap; 0 without one. A 24-bit
// picture is read into 32 bits opaque, so only a real 32-bit one can carry
// an opacity worth asking about.
int ClipboardBitCount() {
    int bits = 0;
    if (!win::OpenClipboard(0)) return 0;
    const win::HGLOBAL mem = win::GetClipboardData(win::CF_DIB);
    if (mem != 0 && win::GlobalSize(mem) >= sizeof(win::BITMAPINFOHEADER)) {
        if (const auto* header = static_cast<const win::BITMAPINFOHEADER*>(win::GlobalLock(mem))) {
            bits = header->biBitCount;
            win::GlobalUnlock(mem);
        }
    }
    win::CloseClipboard();
    return bits;
}

}  // namespace

void TMainForm::ActionFileProjectExecute(vcl::TObject*) {
    // The project dialog is not built yet: its stand-in answers Cancel.
    if (FormNewProject == nullptr || FormNewProject->ShowModal() != vcl::mrOk) return;
}

void TMainForm::ActionFileClipboardExecute(vcl::TObject*) {
    neet::CImage32 i32;
    neet::CImage8 i8;
    neet::CImage1 i1;
    int depth = 0;
    if (!neet::GetClipImage(&i32, &i8, &i1, &depth) || (depth != 1 && depth != 8 && depth != 32)) {
        Warn(MainStr(19));
        return;
    }
    if (depth == 32 && ClipboardBitCount() == 32 && !neet::IsLocalClippedBitmap() &&
        neet::NDialog::Show(Handle(), neet::S(12), neet::NDialog::kInformation, neet::NDialog::kYesNo) !=
            neet::NDialog::kResultYes)
        i32.Filter(neet::FILTER_OR, neet::TBpp32(0xFF000000u));
    neet::Tile32 t32;
    neet::Tile8 t8;
    neet::Tile1 t1;
    if (depth == 32) t32.Copy(i32);
    if (depth == 8) t8.Copy(i8);
    if (depth == 1) t1.Copy(i1);
    TMDIChild* child = NewChildFromImage(depth == 32 ? &t32 : nullptr, depth == 8 ? &t8 : nullptr,
                                         depth == 1 ? &t1 : nullptr, SystemSettings.copyDpi);
    if (child == nullptr) return;
    if (neet::CMangaLayer* layer = child->DocCanvas()->Core()->ActiveLayer()) layer->SetName(MainStr(18));
    RefreshAll();
}

void TMainForm::ActionFileRasterCMYKExecute(vcl::TObject*) {
    neet::CMangaEngine* doc = ActiveCore();
    if (doc == nullptr) return;
    neet::CMangaEngineCMS* cms = doc->cms.get();
    if (cms == nullptr || !cms->Enabled() || !cms->CMYKSoftProof() || !cms->CanTransformCMYK()) {
        Warn(MainStr(63));
        return;
    }
    // The PSD writer comes with the PSD format.
    Warn(L"PSD files cannot be saved yet.");
}

void TMainForm::ActionFileSerialExecute(vcl::TObject*) {
    neet::CMangaEngine* doc = ActiveCore();
    if (doc == nullptr || doc->raster == nullptr || doc->animation == nullptr) return;
    const std::wstring folder = neet::CFolderDialog().GetPath(Handle());
    if (folder.empty()) return;
    const std::vector<int> frames = doc->animation->GetFrameLayerIndex();
    const std::vector<std::wstring> paths = FramePaths(folder, static_cast<int>(frames.size()));
    // Every name is checked before anything is written.
    for (const std::wstring& path : paths) {
        if (neet::IsFileExists(path)) {
            Warn(MainStr(45) + L"\n\n" + path);
            return;
        }
    }
    const win::HCURSOR cursor = neet::BeginWaitCursor();
    const bool opaque = !doc->checkerBG;
    for (std::size_t k = 0; k < frames.size(); ++k) {
        neet::Tile32 folderImage;
        folderImage.Resize(doc->width, doc->height);
        doc->raster->RasterizeFolder(&folderImage, doc->LayerAt(frames[k]));
        neet::Tile32 frame;
        frame.Resize(doc->width, doc->height);
        if (opaque) {
            // Over the background: the frame comes out opaque, empty tiles too.
            for (int r = 0; r * neet::kTileEdge < doc->height; ++r)
                for (int c = 0; c * neet::kTileEdge < doc->width; ++c) frame.SetTileColor(c, r, doc->bgColor);
            neet::CBltInfo<neet::TBpp32> over;
            over.type = neet::TBltType::Normal;
            neet::BltRect(&over, &frame, 0, 0, &folderImage, 0, 0, doc->width, doc->height);
        } else {
            frame.Swap(folderImage);
        }
        // A frame that cannot be written stops the export and says where.
        if (!SavePng32(paths[k], &frame, nullptr, nullptr)) {
            neet::EndWaitCursor(cursor);
            Warn(MainStr(46) + L"\n\n" + paths[k]);
            return;
        }
    }
    neet::EndWaitCursor(cursor);
}

// The rasterize, print and rotate actions run their commands.
void TMainForm::ActionFileRasterizeNewExecute(vcl::TObject*) { RenderNew(); }
void TMainForm::ActionFileRasterizeClipExecute(vcl::TObject*) { RenderCopy(); }
void TMainForm::ActionFilePrintExecute(vcl::TObject*) { PrintDocument(); }
void TMainForm::ActionEditRotateRightExecute(vcl::TObject*) { Rotate(neet::CanvasRotRight); }
void TMainForm::ActionEditRotateLeftExecute(vcl::TObject*) { Rotate(neet::CanvasRotLeft); }
void TMainForm::ActionEditRotate180Execute(vcl::TObject*) { Rotate(neet::CanvasRot180); }
void TMainForm::ActionEditRotateMirrorExecute(vcl::TObject*) { Rotate(neet::CanvasRotMirror); }
void TMainForm::ActionEditRotateUpsideExecute(vcl::TObject*) { Rotate(neet::CanvasRotUpsideDown); }
