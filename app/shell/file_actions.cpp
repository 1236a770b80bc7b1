// The File menu's actions: making them and binding them to their items, the
// common menu epilogue, and the handlers of the File list.

#include <algorithm>
#include <cmath>
#include <string>

#include "app/common/panel_calls.h"
#include "app/docwindow/doc_window.h"
#include "app/project/new_form.h"
#include "app/shell/main_form.h"
#include "engine/base/file.h"
#include "engine/base/system.h"
#include "engine/base/utility.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/undo.h"
#include "engine/document/vector_object.h"
#include "engine/formats/vector/comic_template.h"
#include "engine/input/canvas.h"
#include "engine/input/control.h"
#include "engine/input/event.h"
#include "engine/input/manager.h"
#include "platform/vcl/print_dialog.h"
#include "platform/win/code_page.h"

namespace {

// Captions of the actions bound to no item of this menu bar.
const wchar_t* UnboundCaption(const std::string& name) {
    // Any other name gets an empty caption.
    if (name == "ActionFileTabletApiBoth") return L"Wintab + TabletPC";
    if (name == "ActionFileTabletApiWintab") return L"Wintab (Wacom)";
    if (name == "ActionFileTabletApiWin32") return L"TabletPC (Microsoft)";
    return L"";
}

// Half away from zero: 100.5 → 101, 100.49 → 100. A size no int holds (typed
// in cm at a huge resolution) stays at the int's end, for the canvas bound to
// take it down.
int RoundHalfAway(double v) {
    // NaN becomes 0. The clamp keeps the cast from overflowing, so 3e9 becomes 2147483647.
    if (std::isnan(v)) return 0;
    return static_cast<int>(std::clamp(std::round(v), -2147483648.0, 2147483647.0));
}

}  // namespace

void TMainForm::CreateFileEditActions() {
    vcl::TMenuItem* const None = nullptr;
    auto make = [this](vcl::TAction*& slot, const char* name, vcl::TActionList* list, vcl::TMenuItem* item,
                       vcl::TNotifyEvent handler, const wchar_t* caption) {
        // Each action is owned by this form and joins the given list.
        slot = new vcl::TAction(this);
        slot->SetName(name);
        slot->SetActionList(list);
        // The caption comes from the bound item if there is one, else from the given caption, else
        // from UnboundCaption by name.
        slot->SetCaption(item != nullptr ? item->Caption() : caption != nullptr ? caption : UnboundCaption(name));
        slot->OnExecute = std::move(handler);
        // An action without a handler is disabled, and with it its item.
        if (!slot->OnExecute) slot->SetEnabled(false);
        if (item != nullptr) item->SetAction(slot);
    };
// KV_MAKE_H binds the member called the action's name plus Execute. KV_MAKE_W makes it without a
// handler, so it starts disabled. KV_MAKE_C gives it no item and no handler, only a caption.
#define KV_MAKE_H(action, list, item) \
    make(                             \
        action, #action, list, item, [this](vcl::TObject* s) { action##Execute(s); }, nullptr);
#define KV_MAKE_W(action, list, item) make(action, #action, list, item, nullptr, nullptr);
#define KV_MAKE_C(action, list, caption) make(action, #action, list, None, nullptr, caption);
    // The list macro expands to one make call per File and Edit action, through the three forms
    // above.
    KV_FILE_EDIT_ACTIONS(KV_MAKE_H, KV_MAKE_W, KV_MAKE_C)
#undef KV_MAKE_C
#undef KV_MAKE_W
#undef KV_MAKE_H
    (void)None;
    FileItem->OnClick = [this](vcl::TObject* sender) { FileItemClick(sender); };
    // Sixteen recent-file items each capture their own index by value, so item i opens entry i.
    for (size_t i = 0; i < 16; ++i)
        FileRecentFileItem->Items(static_cast<int>(i))->OnClick = [this, i](vcl::TObject*) {
            OpenMRUFile(static_cast<int>(i));
        };
    // Eight recent-folder items and eight save-as-folder items are bound together by index.
    for (size_t i = 0; i < 8; ++i) {
        FileRecentFolderItem->Items(static_cast<int>(i))->OnClick = [this, i](vcl::TObject*) {
            OpenMRUFolder(static_cast<int>(i));
        };
        FileSaveAsFolderItem->Items(static_cast<int>(i))->OnClick = [this, i](vcl::TObject*) {
            SaveMRUFolder(static_cast<int>(i));
        };
    }
}

TMDIChild* TMainForm::ActiveChild() {
    // This returns null unless the active child also has a canvas and a core. Callers may then use
    // DocCanvas()->Core() after a single null check.
    auto* child = dynamic_cast<TMDIChild*>(ActiveMDIChild());
    if (child == nullptr || child->DocCanvas() == nullptr || child->DocCanvas()->Core() == nullptr) return nullptr;
    return child;
}

void TMainForm::AfterSelectMenu() {
    // Before startup is done, the epilogue does nothing at all.
    if (!startupDone_) return;
    if (TMDIChild* child = ActiveChild()) {
        // The event's key state is cleared before the window is resized.
        if (neet::CMangaEvent* event = child->DocCanvas()->Event()) event->ClearKeyState(child->Handle());
        child->FormResize();
    }
    PanelCall(PanelCalls().FormNavi_UpdateControl);
    PanelCall(PanelCalls().FormUndo_UpdateControl);
}

bool TMainForm::CreateDocument(int width, int height, int dpi, int kind, bool opaque, std::uint32_t background,
                               int comicTemplate) {
    // If the engine refuses new data, no window is made.
    if (!neet::AM()->CanCreateData()) return false;
    neet::ForceResolution(width, height);
    TMDIChild* child = CreateMDIChild(nullptr);
    if (child == nullptr || child->DocCanvas() == nullptr || child->DocCanvas()->Core() == nullptr) return false;
    neet::CMangaEngine* core = child->DocCanvas()->Core();
    // kind is cast to TLayerType for the first layer. The File > New list passes 0, 1, 2 or 5.
    core->Initialize(width, height, static_cast<neet::TLayerType>(kind));
    core->SetDpi(dpi);
    if (opaque) {
        core->checkerBG = false;
        // The background is forced opaque: 0x00336699 becomes 0xFF336699, and the checker is
        // turned off.
        core->bgColor = neet::TBpp32(background | 0xFF000000u);
    }
    // Only template values 0 to 3 add a comic page. The -1 of no selected type skips this.
    if (comicTemplate >= 0 && comicTemplate <= 3) {
        int index = 0;
        if (neet::CMangaLayer* layer = core->AddLayerVector(&index, false)) {
            layer->prop.name = Str(31);
            if (neet::CMangaVector* page = core->AddVector(layer, 0)) {
                page->SetParent(core);
                page->SetComic(Str(14 + comicTemplate));
                neet::TComicTemplate t;
                // Even values use the pro template and odd values the doujin one. Values 2 and 3
                // are the open variants, so 3 gives the open doujin page.
                if (comicTemplate % 2 == 0)
                    neet::InitComicTemplatePro(&t);
                else
                    neet::InitComicTemplateDoujin(&t);
                t.open = comicTemplate >= 2;
                page->prop.innerWidth = t.innerWidth;
                page->prop.innerHeight = t.innerHeight;
                page->prop.outerWidth = t.outerWidth;
                page->prop.outerHeight = t.outerHeight;
                page->prop.cutSize = t.cutSize;
                page->prop.open = t.open;
                page->prop.openOffset = t.openOffset;
                page->ResizeThumb();
                page->UpdateThumb();
            }
        }
    }
    // The comic page lies under the first drawing layer, which is active.
    if (core->layers.Count() >= 2) {
        core->layers.insert(0, core->layers.Current());
        core->SetActive(1);
    }
    // The undo history is cleared, so none of the setup steps can be undone.
    if (neet::CMangaUndo* undo = child->DocCanvas()->Data()->Undo()) undo->Clear();
    InitChild(child);
    child->FormResize();
    return true;
}

// --- the File list ------------------------------------------------------------------------

void TMainForm::ActionFileNewExecute(vcl::TObject*) {
    if (!startupDone_ || FormNew == nullptr) return;
    FormNew->UpdateStyle();
    // The dialog opens with no document type chosen and the delete button disabled.
    FormNew->ComboBoxType->SetItemIndex(-1);
    FormNew->ButtonDelete->SetEnabled(false);
    if (FormNew->ShowModal() == vcl::mrOk) {
        if (FormNew->SizePageShown()) {
            double w = 0, h = 0;
            int dpi = 0;
            // A text that is not a number makes nothing, silently.
            if (FormNew->PixelSize(w, h) && FormNew->Resolution(dpi)) {
                // The layer combo's items 0 to 3 map to types 0, 1, 2 and 5. Any other index gives
                // 2.
                static constexpr int kKinds[] = {0, 1, 2, 5};
                const int layer = FormNew->ComboBoxLayer->ItemIndex();
                const int kind = layer >= 0 && layer < 4 ? kKinds[layer] : 2;
                // The resolution is added to the dialog's styles before the document is made.
                FormNew->AddStyle(dpi);
                if (CreateDocument(RoundHalfAway(w), RoundHalfAway(h), dpi, kind,
                                   FormNew->ComboBoxAlpha->ItemIndex() == 1, FormNew->BgColor,
                                   FormNew->ComboBoxType->ItemIndex()))
                    FormNew->ApplyProfile(ActiveChild());
            }
        } else {
            const std::wstring path = FormNew->TemplateFilename();
            // An empty template path or a failed open leaves things as they are.
            if (!path.empty() && OpenProject(path, false, false)) {
                if (TMDIChild* child = ActiveChild()) {
                    neet::CMangaEngine* core = child->DocCanvas()->Core();
                    // The template's own file is no longer the document's:
                    // its lock goes with its name.
                    LockRelease(core->path);
                    core->path = L"Untitled";
                    // The creation time is reset along with the name.
                    core->createTime = 0;
                    child->UpdateCaption();
                }
            }
        }
    }
    AfterSelectMenu();
}

void TMainForm::ActionFileOpenExecute(vcl::TObject*) {
    // The open dialog starts in the folder of the last opened file.
    OpenProjectDialog(neet::GetFileFolder(MainConfig.LastOpenFile));
    AfterSelectMenu();
}

void TMainForm::ActionFileCloseExecute(vcl::TObject*) {
    // Close goes through the child's own close handling, so an unsaved document can still ask
    // first.
    if (vcl::TForm* child = ActiveMDIChild()) child->Close();
}

void TMainForm::ActionFileSaveExecute(vcl::TObject*) {
    TMDIChild* child = ActiveChild();
    if (child == nullptr) return;
    const std::wstring path = child->DocCanvas()->Core()->path;
    bool handled = false;
    // A document still named Untitled goes to the save dialog instead of being saved in place.
    if (path == L"Untitled") {
        PanelCall(SaveCanvasDialog, child, std::wstring(), handled);
        AfterSelectMenu();
        return;
    }
    // A path whose file is gone is saved in place all the same.
    const bool ok = PanelCall(SaveCanvasPath, child, path, handled, !PanelCall(ProjectManaged, child));
    AfterSelectMenu();
    // The warning shows only when the save failed and nothing had already handled the failure.
    if (!ok && !handled) neet::NDialog::Show(Handle(), Str(46), neet::NDialog::kWarning, neet::NDialog::kOK);
}

void TMainForm::ActionFileSaveAsExecute(vcl::TObject*) {
    TMDIChild* child = ActiveChild();
    if (child == nullptr) return;
    bool handled = false;
    PanelCall(SaveCanvasDialog, child, std::wstring(), handled);
    AfterSelectMenu();
}

void TMainForm::ActionFilePrintSettingsExecute(vcl::TObject*) {
    {
        // The dialog is scoped so it is destroyed before the epilogue runs.
        vcl::TPrintDialog dialog(this);
        dialog.Execute();
    }
    AfterSelectMenu();
}

// The three choices set tablet API 0, 1 and 2. None of them resets the tablet.
void TMainForm::ActionFileTabletApiBothExecute(vcl::TObject*) { SystemSettings.SetTabletAPI(0); }
void TMainForm::ActionFileTabletApiWintabExecute(vcl::TObject*) { SystemSettings.SetTabletAPI(1); }
void TMainForm::ActionFileTabletApiWin32Execute(vcl::TObject*) { SystemSettings.SetTabletAPI(2); }

void TMainForm::ActionFileTabletInitExecute(vcl::TObject*) {
    // The tablet reopens with the stored mode and quality. The status message shows only when it
    // opened.
    Tablet.Reset(Handle(), MainConfig.TabletMode, MainConfig.TabletHQ);
    if (Tablet.opened) SetInfoStatus(win::WideToCodePage(win::CP_UTF8, Str(22)));
}

// The mapping is stored before the reset, so the reset uses it.
void TMainForm::ActionFileTabletStdExecute(vcl::TObject* sender) {
    // Mode 0 is chosen here and mode 1 by the primary action below.
    MainConfig.TabletMode = 0;
    ActionFileTabletInitExecute(sender);
    AfterSelectMenu();
}

void TMainForm::ActionFileTabletPrimaryExecute(vcl::TObject* sender) {
    MainConfig.TabletMode = 1;
    ActionFileTabletInitExecute(sender);
    AfterSelectMenu();
}

void TMainForm::ActionFileTabletHighExecute(vcl::TObject* sender) {
    // Quality is toggled, then the tablet is reset to use it.
    MainConfig.TabletHQ = !MainConfig.TabletHQ;
    ActionFileTabletInitExecute(sender);
    AfterSelectMenu();
}

void TMainForm::ActionFileTabletSensitiveExecute(vcl::TObject*) {
    // This only toggles the flag. There is no reset and no menu epilogue.
    SystemSettings.sensitiveStylus = !SystemSettings.sensitiveStylus;
}

void TMainForm::ActionFileTabletMouseExecute(vcl::TObject*) {
    neet::CMangaControl* control = neet::AM()->Control();
    // This toggles mouse-only input on the shared control.
    control->mouseOnly = !control->mouseOnly;
    AfterSelectMenu();
}

// Closing the main form ends the message loop and, with it, the program.
void TMainForm::ActionFileQuitExecute(vcl::TObject*) { Close(); }
