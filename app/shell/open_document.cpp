// Opening documents into document windows, by the file's extension.

#include <algorithm>
#include <cwctype>
#include <string>

#include "app/docwindow/doc_window.h"
#include "app/shell/main_form.h"
#include "engine/base/file.h"
#include "engine/document/engine.h"
#include "engine/formats/image/png_file.h"
#include "engine/image/image.h"
#include "engine/input/canvas.h"
#include "engine/input/manager.h"
#include "engine/view/view.h"
#include "engine/view/view_event.h"
#include "engine/view/view_info.h"
#include "platform/win/message_box.h"

namespace {

std::wstring LowerExtension(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"/\\");
    const std::size_t dot = path.find_last_of(L'.');
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return L"";
    std::wstring ext = path.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return ext;
}

// A PNG as a one-layer document (grey without a palette on an 8-bit layer,
// every other kind on a 32-bit one); null when it cannot be read.
neet::CMangaEngine* ReadPng(const std::wstring& path) {
    CPngDecoder decoder;
    if (!decoder.OpenFile(path)) return nullptr;
    if (decoder.bpp == 8 && decoder.colorType != 3) {
        neet::CImage8 grey;
        if (!DecodePng8(&decoder, &grey, nullptr)) return nullptr;
        return neet::AM()->CreateCore(nullptr, &grey, nullptr, decoder.resolution);
    }
    neet::CImage32 image;
    if (!DecodePng32(&decoder, &image, nullptr)) return nullptr;
    return neet::AM()->CreateCore(&image, nullptr, nullptr, decoder.resolution);
}

}  // namespace

TMDIChild* TMainForm::CreateMDIChild(neet::QuokkaData* data) {
    if (data == nullptr && !neet::AM()->CanCreateData()) return nullptr;
    auto* child = new TMDIChild(this, data);
    child->AfterConstruction();
    child->Show();
    return child;
}

void TMainForm::InitChild(TMDIChild* child) {
    neet::QuokkaCanvas* canvas = child->DocCanvas();
    if (canvas == nullptr || canvas->Core() == nullptr) return;
    child->SetInitialised(true);
    canvas->OnResize(child->CanvasWidth(), child->CanvasHeight());
    neet::CMangaView* view = canvas->View();
    const neet::CMangaEngine* core = canvas->Core();
    if (SystemSettings.fitZoom && core->width > 0 && core->height > 0) {
        // Fitted into the default window size, then one step smaller so that
        // the page has room around it; a page that fits stays at 100 %.
        const double scale = std::min(static_cast<double>(MainConfig.ChildWidth) / core->width,
                                      static_cast<double>(MainConfig.ChildHeight) / core->height);
        if (scale < 1.0) {
            view->info->SetZoom(scale);
            view->info->ZoomOut();
        }
    }
    view->SetViewCenter();
    child->UpdateView();
    for (int i = 0; i < MDIChildCount(); ++i)
        if (auto* other = dynamic_cast<TMDIChild*>(MDIChildren(i))) other->UpdateCaption();
}

bool TMainForm::OpenProject(const std::wstring& path, bool addRecent, bool) {
    if (!neet::IsFileExists(path)) {
        win::MessageBoxW(Handle(), path + L"\n\n" + Str(32), kProgramTitle, win::MB_OK | win::MB_ICONWARNING);
        return false;
    }
    const std::wstring ext = LowerExtension(path);
    // Brush scripts belong to the brush panel, which is not built yet.
    if (ext == L".bs") return false;
    if (!neet::AM()->CanCreateData()) return false;
    neet::CMangaEngine* core = nullptr;
    if (ext == L".png") core = ReadPng(path);
    if (core == nullptr) {
        win::MessageBoxW(Handle(), Str(34) + L"\n\n" + path, kProgramTitle, win::MB_OK | win::MB_ICONWARNING);
        return false;
    }
    core->path = path;
    TMDIChild* child = CreateMDIChild(nullptr);
    if (child == nullptr) {
        delete core;
        return false;
    }
    child->SetCore(core);
    InitChild(child);
    if (addRecent) {
        MRUFiles.Add(path);
        MainConfig.LastOpenFile = path;
    }
    return true;
}
