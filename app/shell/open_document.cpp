// Opening documents into document windows, by the file's extension.

#include <algorithm>
#include <cwctype>
#include <memory>
#include <string>

#include "app/docwindow/doc_window.h"
#include "app/shell/file_kinds.h"
#include "app/shell/main_form.h"
#include "engine/base/file.h"
#include "engine/base/progress.h"
#include "engine/document/color_management.h"
#include "engine/document/engine.h"
#include "engine/formats/image/bmp_file.h"
#include "engine/formats/image/png_file.h"
#include "engine/formats/image/tiff_file.h"
#include "engine/formats/native/kvi_reader.h"
#include "engine/formats/native/kvp_file.h"
#include "engine/image/image.h"
#include "engine/input/canvas.h"
#include "engine/input/manager.h"
#include "engine/view/view.h"
#include "engine/view/view_event.h"
#include "engine/view/view_info.h"
#include "platform/win/message_box.h"
#include "platform/win/pointer.h"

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

// A picture file read into a linear image of the depth it reports (24 → 32
// bits, 8, 1) as a one-layer document; null when it cannot be read.
neet::CMangaEngine* ReadTiff(const std::wstring& path) {
    neet::CImage32 i32;
    neet::CImage8 i8;
    neet::CImage1 i1;
    int dpi = 0, kind = 0;
    if (!neet::OpenTiff(&i32, &i8, &i1, &dpi, &kind, path, nullptr)) return nullptr;
    // Another depth has nothing to show.
    if (kind == 24) return neet::AM()->CreateCore(&i32, nullptr, nullptr, dpi);
    if (kind == 8) return neet::AM()->CreateCore(nullptr, &i8, nullptr, dpi);
    if (kind == 1) return neet::AM()->CreateCore(nullptr, nullptr, &i1, dpi);
    return nullptr;
}

neet::CMangaEngine* ReadBitmap(const std::wstring& path) {
    int bits = 0;
    bool compressed = false, color = false;
    if (!neet::CheckBitmapHeader(path, &bits, &compressed, &color)) return nullptr;
    int dpi = 0;
    if (bits == 24 || (bits == 8 && color)) {
        neet::CImage32 image;
        const bool ok = bits == 24 ? neet::OpenBitmap24(image, path, &dpi, nullptr)
                                   : neet::OpenBitmap8Color(image, path, &dpi, nullptr);
        return ok ? neet::AM()->CreateCore(&image, nullptr, nullptr, dpi) : nullptr;
    }
    if (bits == 8) {
        neet::CImage8 image;
        return neet::OpenBitmap8(image, path, &dpi, nullptr) ? neet::AM()->CreateCore(nullptr, &image, nullptr, dpi)
                                                             : nullptr;
    }
    if (bits == 1) {
        neet::CImage1 image;
        return neet::OpenBitmap1(image, path, &dpi, nullptr) ? neet::AM()->CreateCore(nullptr, nullptr, &image, dpi)
                                                             : nullptr;
    }
    return nullptr;
}

// A kvp or kvi document; a failed read's engine is freed here.
neet::CMangaEngine* ReadNative(const std::wstring& path, bool kvp, const neet::CFontList* fonts) {
    std::unique_ptr<neet::CMangaEngine> core(neet::AM()->CreateCore());
    neet::CKVIOpenInfo info;
    neet::BeforeProgress(false);
    const bool ok = kvp ? neet::OpenKVP(core.get(), path, fonts, &info, neet::MangaCallback())
                        : neet::OpenKVIFile(core.get(), path, fonts, &info, neet::MangaCallback());
    neet::AfterProgress();
    return ok ? core.release() : nullptr;
}

// A picture file read as one 32-bit layer; a JPEG brings its colour profile.
neet::CMangaEngine* ReadPicture(const std::wstring& path, const std::wstring& ext) {
    neet::CImage32 image;
    int dpi = 0;
    if (!LoadImageAuto(&image, path, ext, &dpi, nullptr)) return nullptr;
    neet::CMangaEngine* core = neet::AM()->CreateCore(&image, nullptr, nullptr, dpi);
    if (core != nullptr && core->cms != nullptr && (ext == L".jpg" || ext == L".jpeg"))
        core->cms->OpenProfileJpeg(path);
    return core;
}

// A user name is short; a larger lock file is read only this far.
constexpr std::uint64_t kMaxLockBytes = 4096;

// With locks on, a lock file beside the path names who has it open: going
// on takes it over. False when the user declines.
bool LockQuestion(TMainForm* form, const std::wstring& path) {
    if (!form->Lock.enabled || !neet::IsFileExists(CLockInfo::LockPath(path))) return true;
    neet::CFileRead lock;
    std::string bytes;
    if (lock.Open(CLockInfo::LockPath(path), kMaxLockBytes))
        bytes.assign(reinterpret_cast<const char*>(lock.Data()), static_cast<std::size_t>(lock.Size()));
    const std::wstring text = form->Str(6) + L"\n\n" + CLockInfo::LockUser(bytes);
    return win::MessageBoxW(form->Handle(), text, kProgramTitle, win::MB_OKCANCEL | win::MB_ICONWARNING) == win::IDOK;
}

std::wstring WithExtension(const std::wstring& path, const std::wstring& ext) {
    const std::size_t slash = path.find_last_of(L"/\\");
    const std::size_t dot = path.find_last_of(L'.');
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return path + ext;
    return path.substr(0, dot) + ext;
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
    win::AcceptTouch(child->Handle());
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
    if (!LockQuestion(this, path)) return false;
    if (!neet::AM()->CanCreateData()) return false;
    neet::CMangaEngine* core = nullptr;
    std::wstring documentPath = path;
    if (ext == L".kvi" || ext == L".kvibin") {
        documentPath = WithExtension(path, L".kvi");
        const std::wstring bin = WithExtension(path, L".kvibin");
        if (!neet::IsFileExists(documentPath) || !neet::IsFileExists(bin)) {
            const bool xml = !neet::IsFileExists(documentPath);
            win::MessageBoxW(0, Str(xml ? 42 : 43) + L"\n\n" + (xml ? documentPath : bin), kProgramTitle,
                             win::MB_OK | win::MB_ICONWARNING);
            return false;
        }
        core = ReadNative(documentPath, false, &FontList);
    } else if (ext == L".kvp") {
        core = ReadNative(path, true, &FontList);
    } else if (ext == L".png") {
        core = ReadPng(path);
    } else if (ext == L".tif" || ext == L".tiff") {
        core = ReadTiff(path);
    } else if (ext == L".bmp") {
        core = ReadBitmap(path);
    }
    // Second chance: the file as a single picture (JPEG has no other reader).
    if (core == nullptr && ext != L".psd") core = ReadPicture(path, ext);
    if (core == nullptr) {
        win::MessageBoxW(Handle(), Str(34) + L"\n\n" + path, kProgramTitle, win::MB_OK | win::MB_ICONWARNING);
        return false;
    }
    core->path = documentPath;
    TMDIChild* child = CreateMDIChild(nullptr);
    if (child == nullptr) {
        delete core;
        return false;
    }
    child->SetCore(core);
    InitChild(child);
    if (addRecent) {
        MRUFiles.Add(documentPath);
        MainConfig.LastOpenFile = path;
    }
    if (Lock.enabled) Lock.LockAdd(SettingsFolder_, path);
    return true;
}
