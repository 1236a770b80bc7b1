// Opening documents into document windows, by the file's extension.

#include <algorithm>
#include <cwctype>
#include <memory>
#include <string>
#include <vector>

#include "app/docwindow/doc_window.h"
#include "app/docwindow/file_kinds.h"
#include "app/shell/main_form.h"
#include "engine/base/file.h"
#include "engine/base/progress.h"
#include "engine/base/system.h"
#include "engine/document/color_management.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/undo.h"
#include "engine/document/vector_object.h"
#include "engine/formats/image/bmp_file.h"
#include "engine/formats/image/png_file.h"
#include "engine/formats/image/tiff_file.h"
#include "engine/formats/native/kvi_reader.h"
#include "engine/formats/native/kvp_file.h"
#include "engine/formats/vector/comic_template.h"
#include "engine/formats/vector/vector_reader.h"
#include "engine/image/image.h"
#include "engine/image/text_render.h"
#include "engine/input/canvas.h"
#include "engine/input/manager.h"
#include "engine/view/view.h"
#include "engine/view/view_event.h"
#include "engine/view/view_info.h"
#include "platform/win/message_box.h"
#include "platform/win/pointer.h"

namespace {

// The resolution of a picture that names none.
constexpr int kOpenDpi = 600;

// Gives the lowercased extension with its dot, or an empty string. "x.PNG" gives ".png", while
// "C:\a.b\file" gives "" because the last dot lies before the last separator.
std::wstring LowerExtension(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"/\\");
    const std::size_t dot = path.find_last_of(L'.');
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return L"";
    std::wstring ext = path.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return ext;
}

// A PNG as a one-layer document at 600 dpi (grey without a palette on an
// 8-bit layer, every other kind on a 32-bit one), with what the decoder
// produced once the header opened; null when the header does not open or
// nothing came of it.
neet::CMangaEngine* ReadPng(const std::wstring& path, bool* opened) {
    CPngDecoder decoder;
    *opened = decoder.OpenFile(path);
    if (!*opened) return nullptr;
    // The progress bracket wraps only the decoding, not the engine creation's profile step.
    neet::BeforeProgress(false);
    neet::CMangaEngine* core = nullptr;
    // An 8-bit grey PNG without a palette (colour type 3 is the palette type in PNG) goes on an
    // 8-bit layer. A palette image or any other depth is expanded to 32 bits.
    if (decoder.bpp == 8 && decoder.colorType != 3) {
        neet::CImage8 grey;
        DecodePng8(&decoder, &grey, nullptr);
        // A zero width or height leaves core null, so no document is created from an empty decode.
        if (grey.Width() > 0 && grey.Height() > 0) core = neet::AM()->CreateCore(nullptr, &grey, nullptr, kOpenDpi);
    } else {
        neet::CImage32 image;
        DecodePng32(&decoder, &image, nullptr);
        if (image.Width() > 0 && image.Height() > 0) core = neet::AM()->CreateCore(&image, nullptr, nullptr, kOpenDpi);
    }
    neet::AfterProgress();
    // The embedded colour profile is read from the file again once the engine exists.
    if (core != nullptr && core->cms != nullptr) core->cms->OpenProfilePNG(path);
    return core;
}

// A picture file read into a linear image of the depth it reports (24 → 32
// bits, 8, 1) as a one-layer document; null when it cannot be read.
neet::CMangaEngine* ReadTiff(const std::wstring& path) {
    neet::CImage32 i32;
    neet::CImage8 i8;
    neet::CImage1 i1;
    int dpi = 0, kind = 0;
    // OpenTiff fills only one of the three images and reports which one through kind.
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
    // A 24-bit file and an 8-bit colour-palette file both go on a 32-bit layer; 8-bit grey goes on
    // an 8-bit layer and 1-bit on a 1-bit layer.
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
    // Any other depth opens nothing.
    return nullptr;
}

// A kvp or kvi document; a failed read's engine is freed here.
neet::CMangaEngine* ReadNative(const std::wstring& path, bool kvp, const neet::CFontList* fonts,
                               neet::CKVIOpenInfo& info) {
    // The unique_ptr frees the engine when the read fails; release hands it to the caller only on
    // success.
    std::unique_ptr<neet::CMangaEngine> core(neet::AM()->CreateCore());
    if (core == nullptr) return nullptr;
    neet::BeforeProgress(false);
    const bool ok = kvp ? neet::OpenKVP(core.get(), path, fonts, &info, neet::MangaCallback())
                        : neet::OpenKVIFile(core.get(), path, fonts, &info, neet::MangaCallback());
    neet::AfterProgress();
    return ok ? core.release() : nullptr;
}

// A user name is short; a larger lock file is read only this far.
constexpr std::uint64_t kMaxLockBytes = 4096;

// A lock file beside the path names who has it open: going on takes it over.
// False when the user declines.
bool LockQuestion(TMainForm* form, const std::wstring& path) {
    // Without a lock file beside the document, opening goes ahead without asking.
    if (!neet::IsFileExists(CLockInfo::LockPath(path))) return true;
    neet::CFileRead lock;
    std::string bytes;
    // If the lock file cannot be opened, bytes stays empty and LockUser receives an empty string.
    if (lock.Open(CLockInfo::LockPath(path), kMaxLockBytes))
        bytes.assign(reinterpret_cast<const char*>(lock.Data()), static_cast<std::size_t>(lock.Size()));
    const std::wstring text = form->Str(6) + L"\n\n" + CLockInfo::LockUser(bytes);
    return win::MessageBoxW(form->Handle(), text, kProgramTitle, win::MB_OKCANCEL | win::MB_ICONWARNING) == win::IDOK;
}

std::wstring WithExtension(const std::wstring& path, const std::wstring& ext) {
    // The last extension is replaced, or one is appended when there is none. "a.kvibin" with
    // ".kvi" gives "a.kvi", and "dir.v\file" gives "dir.v\file.kvi".
    const std::size_t slash = path.find_last_of(L"/\\");
    const std::size_t dot = path.find_last_of(L'.');
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return path + ext;
    return path.substr(0, dot) + ext;
}

}  // namespace

TMDIChild* TMainForm::CreateMDIChild(neet::QuokkaData* data) {
    // Only a window without data is refused when the engine cannot create a document; a window
    // given data skips that test.
    if (data == nullptr && !neet::AM()->CanCreateData()) return nullptr;
    auto* child = new TMDIChild(this, data);
    // AfterConstruction runs before Show, so the window is fully built when it first appears.
    child->AfterConstruction();
    child->Show();
    return child;
}

void TMainForm::InitChild(TMDIChild* child) {
    neet::QuokkaCanvas* canvas = child->DocCanvas();
    if (canvas == nullptr || canvas->Core() == nullptr) return;
    // The window is marked initialised only once a canvas and an engine exist.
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
    DisableFlick(child->Handle());
    child->UpdateView();
    // Every document window's caption is rebuilt, not only the new one's.
    for (int i = 0; i < MDIChildCount(); ++i)
        if (auto* other = dynamic_cast<TMDIChild*>(MDIChildren(i))) other->UpdateCaption();
}

TMDIChild* TMainForm::AfterCreateNewChild(neet::CMangaEngine* core) {
    // Takes ownership of core: a null core gives null, and a core whose window cannot be created
    // is deleted here.
    if (core == nullptr) return nullptr;
    TMDIChild* child = CreateMDIChild(nullptr);
    if (child == nullptr) {
        delete core;
        return nullptr;
    }
    child->SetCore(core);
    InitChild(child);
    return child;
}

void TMainForm::AfterOpenProject(TMDIChild* child, const std::wstring& path, bool addRecent) {
    if (child == nullptr || child->DocCanvas() == nullptr || child->DocCanvas()->Core() == nullptr) return;
    // The path first, so that the captions InitChild rebuilds name the file.
    child->DocCanvas()->Core()->path = path;
    InitChild(child);
    // RefreshAll runs after InitChild, once the path and view are in place.
    RefreshAll();
    if (addRecent) AddRecent(path);
}

bool TMainForm::AlreadyOpened(std::wstring path) {
    // A .kvibin path is compared as its .kvi, the path that opening a kvi pair stores. The match
    // is exact, so case and separator differences count as different files.
    if (LowerExtension(path) == L".kvibin") path = WithExtension(path, L".kvi");
    for (int i = 0; i < MDIChildCount(); ++i) {
        auto* child = dynamic_cast<TMDIChild*>(MDIChildren(i));
        if (child != nullptr && child->DocCanvas() != nullptr && child->DocCanvas()->Core() != nullptr &&
            child->DocCanvas()->Core()->path == path)
            return true;
    }
    return false;
}

namespace {
std::vector<std::wstring> MissingFonts(const neet::CMangaEngine* core, const neet::CFontList& installed) {
    std::vector<std::wstring> used, missing;
    // A null engine gives an empty list; each used name missing from the installed list is
    // reported, duplicates included.
    if (core != nullptr) core->UsedFonts(used);
    for (const std::wstring& name : used)
        if (!installed.FontExists(name, nullptr)) missing.push_back(name);
    return missing;
}
}  // namespace

void TMainForm::FontCaution(neet::CMangaEngine* core) {
    // With the caution setting off, or nothing missing, no message appears.
    if (!MainConfig.FontCaution) return;
    const std::vector<std::wstring> missing = MissingFonts(core, FontList);
    if (missing.empty()) return;
    std::wstring text = Str(30) + L"\n\n";
    for (const std::wstring& name : missing) text += name + L"\n";
    win::MessageBoxW(0, text, kProgramTitle, win::MB_OK | win::MB_ICONWARNING);
}

// Ignores the caution setting and only tells whether any used font is missing.
bool TMainForm::LackFont(neet::CMangaEngine* core) { return !MissingFonts(core, FontList).empty(); }

bool TMainForm::OpenProject(const std::wstring& path, bool addRecent, bool) {
    // A missing file is reported here and returns at once; the third parameter is never read.
    if (!neet::IsFileExists(path)) {
        win::MessageBoxW(Handle(), path + L"\n\n" + Str(32), kProgramTitle, win::MB_OK | win::MB_ICONWARNING);
        return false;
    }
    const std::wstring ext = LowerExtension(path);
    // Brush scripts belong to the brush panel, which is not built yet.
    if (ext == L".bs") return false;

    // With locks on, another user's lock asks; with them off, a second copy does.
    if (Lock.enabled) {
        if (!LockQuestion(this, path)) return false;
    } else if (AlreadyOpened(path)) {
        if (win::MessageBoxW(Handle(), path + L"\n\n" + Str(33), kProgramTitle,
                             win::MB_OKCANCEL | win::MB_ICONINFORMATION) != win::IDOK)
            return false;
    }

    bool ok = false;
    // A kvp opens through ReadNative. Once the window exists, the font caution shows first, then
    // any layers the reader could not restore, joined with ", ".
    if (ext == L".kvp") {
        neet::CKVIOpenInfo info;
        if (neet::CMangaEngine* core = ReadNative(path, true, &FontList, info)) {
            TMDIChild* child = AfterCreateNewChild(core);
            ok = child != nullptr;
            if (ok) {
                AfterOpenProject(child, path, addRecent);
                FontCaution(core);
                if (!info.missingLayers.empty()) {
                    std::wstring text = Str(65) + L"\n\n";
                    for (const std::wstring& name : info.missingLayers) text += name + L", ";
                    win::MessageBoxW(0, text, kProgramTitle, win::MB_OK | win::MB_ICONWARNING);
                }
            }
        }
    } else if (ext == L".kvi" || ext == L".kvibin") {
        // Either half of a kvi pair opens the pair. Both files must exist; the message names the
        // .kvi if it is missing, otherwise the .kvibin. The document path recorded is the .kvi
        // one.
        const std::wstring kvi = WithExtension(path, L".kvi");
        const std::wstring bin = WithExtension(path, L".kvibin");
        if (!neet::IsFileExists(kvi) || !neet::IsFileExists(bin)) {
            const bool xml = !neet::IsFileExists(kvi);
            win::MessageBoxW(0, Str(xml ? 42 : 43) + L"\n\n" + (xml ? kvi : bin), kProgramTitle,
                             win::MB_OK | win::MB_ICONWARNING);
            return false;
        }
        neet::CKVIOpenInfo info;
        if (neet::CMangaEngine* core = ReadNative(kvi, false, &FontList, info)) {
            TMDIChild* child = AfterCreateNewChild(core);
            ok = child != nullptr;
            if (ok) {
                AfterOpenProject(child, kvi, addRecent);
                FontCaution(core);
            }
        }
    } else if (ext == L".rvl") {
        // The vector reader builds and registers its own window.
        ok = OpenVectorFile(path, addRecent);
    } else if (ext == L".png") {
        bool opened = false;
        // ok depends only on whether a window was created; the opened flag is not consulted here.
        TMDIChild* child = AfterCreateNewChild(ReadPng(path, &opened));
        ok = child != nullptr;
        if (ok) AfterOpenProject(child, path, addRecent);
    } else if (ext == L".tif" || ext == L".tiff") {
        TMDIChild* child = AfterCreateNewChild(ReadTiff(path));
        ok = child != nullptr;
        if (ok) AfterOpenProject(child, path, addRecent);
    } else if (ext == L".bmp") {
        TMDIChild* child = AfterCreateNewChild(ReadBitmap(path));
        ok = child != nullptr;
        if (ok) AfterOpenProject(child, path, addRecent);
    } else if (ext == L".kvps") {
        // Projects are not built: the open fails, but the file enters the
        // recent lists as any project would.
        if (addRecent) AddRecent(path);
    }

    // A second chance as a plain picture; a layered image file gets none.
    if (!ok && ext != L".psd" && LoadImageAuto) {
        neet::CImage32 image;
        int dpi = 0;
        const win::HCURSOR previous = neet::BeginWaitCursor();
        const bool read = LoadImageAuto(path, &image, &dpi);
        neet::EndWaitCursor(previous);
        if (read) {
            TMDIChild* child = AfterCreateNewChild(neet::AM()->CreateCore(&image, nullptr, nullptr, dpi));
            ok = child != nullptr;
            if (ok) {
                neet::CMangaEngine* core = child->DocCanvas()->Core();
                // Only a JPEG has its embedded colour profile read, and only once the window
                // exists.
                if ((ext == L".jpg" || ext == L".jpeg") && core->cms != nullptr) core->cms->OpenProfileJpeg(path);
                AfterOpenProject(child, path, addRecent);
            }
        }
    }

    // Every failure that reaches here gets the same message; the .bs and missing kvi pair cases
    // returned earlier.
    if (!ok) {
        win::MessageBoxW(Handle(), Str(34) + L"\n\n" + path, kProgramTitle, win::MB_OK | win::MB_ICONWARNING);
        return false;
    }
    if (addRecent) MainConfig.LastOpenFile = path;
    // A lock is recorded only after a successful open and only when the LockAdd step is set.
    if (Lock.enabled && LockAdd) LockAdd(SettingsFolder_, path);
    return true;
}

void TMainForm::BindChildSteps() {
    // The steps OpenProject and the save paths call through are set here; LockAdd always reports
    // success.
    LockAdd = [this](const std::wstring& settingsFolder, const std::wstring& path) {
        Lock.LockAdd(settingsFolder, path);
        return true;
    };
    LoadImageAuto = [](const std::wstring& path, neet::CImage32* image, int* dpi) {
        // The extension is lowercased before being passed on, as OpenProject does for its own
        // choice.
        return ::LoadImageAuto(image, path, LowerExtension(path), dpi, nullptr);
    };
    // The window's own save dialogs tell the user why a save failed.
    SaveCanvasDialog = [](TMDIChild* child, const std::wstring& folder, bool& handled) {
        // handled is always set, so the caller leaves the reporting to the window. An empty folder
        // means a plain save.
        handled = true;
        return folder.empty() ? child->SaveCanvas() : child->SaveCanvasFolder(folder);
    };
    SaveCanvasPath = [](TMDIChild* child, const std::wstring& path, bool& handled, bool addRecent) {
        return child->SaveCanvas(path, handled, addRecent);
    };
    // The pen messages reach the document window's own pen roads.
    ChildTabletPC = [](IDocumentWindow* w, double x, double y, double pressure, double altitude, int id) {
        // The pen, key-time and event-thread steps ignore any window that is not a TMDIChild,
        // giving 0 or null for the last two.
        if (auto* child = dynamic_cast<TMDIChild*>(w)) child->OnTabletPC(x, y, pressure, altitude, id);
    };
    ChildWintab = [](IDocumentWindow* w, double x, double y, double pressure, double altitude) {
        if (auto* child = dynamic_cast<TMDIChild*>(w)) child->OnWintab(x, y, pressure, altitude);
    };
    ChildKeyTime = [](IDocumentWindow* w) -> std::uint64_t {
        auto* child = dynamic_cast<TMDIChild*>(w);
        return child != nullptr ? child->KeyTime : 0;
    };
    ChildEventThread = [](IDocumentWindow* w) -> neet::QuokkaEventThread* {
        auto* child = dynamic_cast<TMDIChild*>(w);
        return child != nullptr ? child->EventThread() : nullptr;
    };
}

// A vector layer file opens into a document of its layer's size; the window
// stays whatever the reader says, showing what it read.
bool TMainForm::OpenVectorFile(const std::wstring& path, bool addRecent) {
    const win::HCURSOR previous = neet::BeginWaitCursor();
    // The engine starts at 10 by 10 as a vector layer at 300 dpi and is resized below to what the
    // reader produced.
    std::unique_ptr<neet::CMangaEngine> core(neet::AM()->CreateCore(10, 10, neet::LayerTypeVector, 300));
    // Ownership passes into AfterCreateNewChild, which deletes the engine if no window results.
    TMDIChild* child = core != nullptr ? AfterCreateNewChild(core.release()) : nullptr;
    if (child == nullptr) {
        neet::EndWaitCursor(previous);
        return false;
    }
    neet::CMangaEngine* doc = child->DocCanvas()->Core();
    if (neet::CMangaLayer* layer = doc->ActiveLayer()) {
        // Objects are cleared first, so only what the file holds remains on the layer.
        layer->objects.clear();
        neet::BeforeProgress(false);
        neet::OpenVectorLayer(layer, path, &FontList, neet::MangaCallback());
        neet::AfterProgress();
        // The document takes the layer's size, at least 1 by 1, so an empty read still leaves a
        // valid page.
        doc->Resize(std::max(layer->Width(), 1), std::max(layer->Height(), 1), 0, true, nullptr);
    }
    doc->path = path;
    // Undo is cleared so the load and resize cannot be undone.
    if (neet::CMangaUndo* undo = child->DocCanvas()->Data()->Undo()) undo->Clear();
    AfterOpenProject(child, path, addRecent);
    // The wait cursor ends on both the failure path and the success path.
    neet::EndWaitCursor(previous);
    return true;
}
