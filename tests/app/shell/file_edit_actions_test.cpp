// The File and Edit commands of the main window, its shared command routines
// and the recent files, on real document windows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/common/panel_calls.h"
#include "app/docwindow/doc_window.h"
#include "app/project/new_form.h"
#include "app/shell/form_last.h"
#include "app/shell/main_form.h"
#include "engine/base/message.h"
#include "engine/base/text.h"
#include "engine/document/align.h"
#include "engine/document/color_management.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/undo.h"
#include "engine/formats/native/kvp_file.h"
#include "engine/input/canvas.h"
#include "engine/input/control.h"
#include "engine/input/event.h"
#include "engine/input/manager.h"
#include "engine/view/view.h"
#include "platform/vcl/testing.h"
#include "platform/win/keyboard.h"
#include "platform/win/message_box.h"
#include "platform/win/system_metrics.h"
#include "platform/win/testing.h"
#include "tests/support/icc_profiles.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// A function-local static log lets the captureless panel hooks record their calls. The fixture
// clears it at each setup.
std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

// A main window that records the lock releases (locks themselves are not
// built, so a release is otherwise invisible).
class TLockRecordingMainForm : public TMainForm {
public:
    using TMainForm::TMainForm;
    // Each released path is recorded before the normal release runs, so tests can check which lock
    // was let go.
    void LockRelease(const std::wstring& path) override {
        released.push_back(path);
        TMainForm::LockRelease(path);
    }
    std::vector<std::wstring> released;
};

class FileEditTest : public ::testing::Test {
protected:
    // Each test gets its own temporary config folder through XDG_CONFIG_HOME, so saved settings
    // and recent lists start empty.
    void SetUp() override {
        home_ = kvtest::MakeTempDir();
        setenv("XDG_CONFIG_HOME", home_.c_str(), 1);
        neet::SetSLocale(1);
        Log().clear();
        TPanelCalls& p = PanelCalls();
        // The undo-panel entry is the marker of the command epilogue. The navigator entries show
        // the navigator was refreshed or resized.
        p.FormUndo_UpdateControl = [] { Log().push_back("undo panel"); };
        p.FormNavi_UpdateControl = [] { Log().push_back("navigator"); };
        p.FormNavi_DoResize = [](bool) { Log().push_back("navigator resize"); };
        vcl::TApplication& app = vcl::Application();
        app.CreateForm(MainForm, [&app] { return new TLockRecordingMainForm(&app); });
        app.CreateForm(FormNew);
        app.CreateForm(FormLast);
        // The log is cleared again after the forms are made, so entries from window creation do
        // not count as command effects.
        Log().clear();
    }
    // TearDown frees every window, resets the globals, restores the shared config folder and
    // replaces all panel hooks with a default set.
    void TearDown() override {
        vcl::Application().DestroyComponents();
        MainForm = nullptr;
        FormNew = nullptr;
        FormLast = nullptr;
        setenv("XDG_CONFIG_HOME", kvtest::ConfigHome().c_str(), 1);
        PanelCalls() = TPanelCalls();
        neet::SetSLocale(0);
    }
    TLockRecordingMainForm* Main() { return static_cast<TLockRecordingMainForm*>(MainForm); }
    // The document is created through the main window and must succeed. The log is cleared so that
    // only the test's own commands are counted.
    TMDIChild* NewCanvas(int kind = 2, int width = 64, int height = 48) {
        EXPECT_TRUE(MainForm->CreateDocument(width, height, 300, kind, true, 0xFFFFFFFFu, -1));
        Log().clear();
        return MainForm->ActiveChild();
    }
    static neet::CMangaEngine* Core(TMDIChild* child) { return child->DocCanvas()->Core(); }
    // The pixel is read from the 32-bit image of the active layer, so it is meaningful only on
    // 32-bit canvases.
    static std::uint32_t Pixel(TMDIChild* child, int x, int y) {
        return Core(child)->ActiveLayer()->image32.PixelGet(x, y).value;
    }
    std::wstring Dir() const { return neet::utf8_to_unicode(home_); }
    // The log is searched linearly for an exact entry, so any occurrence counts, whatever its
    // position.
    bool Logged(const std::string& entry) const {
        for (const std::string& e : Log())
            if (e == entry) return true;
        return false;
    }
    std::string home_;
};

// --- the actions ------------------------------------------------------------------------

TEST_F(FileEditTest, EveryFileAndEditActionIsMadeAndOnlyThoseWithACommandAreEnabled) {
    struct Row {
        vcl::TAction* action;
        vcl::TActionList* list;
        vcl::TMenuItem* item;
        bool enabled;
    };
    TMainForm& f = *MainForm;
    const Row rows[] = {
        {f.ActionFileNew, f.ActionListFile, f.FileNewItem, true},
        {f.ActionFileSave, f.ActionListFile, f.FileSaveItem, true},
        {f.ActionFileTabletStd, f.ActionListFile, f.FileTabletMode0Item, true},
        {f.ActionFileQuit, f.ActionListFile, f.FileQuitItem, true},
        {f.ActionFileProject, f.ActionListFile, f.FileNewProjectItem, true},
        {f.ActionFilePrint, f.ActionListFile, f.FilePrintItem, true},
        {f.ActionFilePrintSettings, f.ActionListFile, f.FilePrintSetItem, true},
        {f.ActionFileShortcut, f.ActionListFile, f.FileShortcutItem, true},
        {f.ActionEditUndo, f.ActionListEdit, f.EditUndoItem, true},
        {f.ActionEditCopyMerged, f.ActionListEdit, f.EditCopyCombinedItem, true},
        {f.ActionEditDeleteDraft, f.ActionListEdit, f.EditDraftDeleteItem, true},
        {f.ActionEditCrop, f.ActionListEdit, f.EditCropItem, true},
        {f.ActionEditRotateLeft, f.ActionListEdit, f.EditRotateLeftItem, true},
        {f.ActionEditLayerMerge, f.ActionListEdit, f.EditLayerMergeItem, true},
    };
    // For each pair, the action must belong to its list, the menu item must be bound to the
    // action, both captions must match, and both must be enabled as listed.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.item->Name());
        EXPECT_EQ(r.action->ActionList(), r.list);
        EXPECT_EQ(r.item->Action(), r.action);
        EXPECT_EQ(r.action->Caption(), r.item->Caption());
        EXPECT_EQ(r.action->Enabled(), r.enabled);
        EXPECT_EQ(r.item->Enabled(), r.enabled);
    }
    EXPECT_EQ(f.ActionListFile->ActionCount(), 29);
    EXPECT_EQ(f.ActionListEdit->ActionCount(), 20);
    EXPECT_EQ(f.ActionFileTabletApiWintab->Caption(), L"Wintab (Wacom)");
}

// With no window, every action still reports that it executed and none opens a window. Of these
// actions, only Fill and Fill Pattern reach the epilogue that refreshes the undo panel.
TEST_F(FileEditTest, WithoutAWindowOnlyFillAndFillPatternRunTheEpilogue) {
    struct Row {
        vcl::TAction* action;
        bool epilogue;
    };
    TMainForm& f = *MainForm;
    const Row rows[] = {
        {f.ActionFileSave, false},   {f.ActionFileSaveAs, false},      {f.ActionFileClose, false},
        {f.ActionEditUndo, false},   {f.ActionEditRedo, false},        {f.ActionEditCut, false},
        {f.ActionEditCopy, false},   {f.ActionEditPaste, false},       {f.ActionEditCopyMerged, false},
        {f.ActionEditClear, false},  {f.ActionEditDeleteDraft, false}, {f.ActionEditFill, true},
        {f.ActionEditFillPat, true},
    };
    for (const Row& r : rows) {
        Log().clear();
        EXPECT_TRUE(r.action->Execute());
        EXPECT_EQ(Logged("undo panel"), r.epilogue) << r.action->Name();
        EXPECT_EQ(MainForm->MDIChildCount(), 0);
    }
}

// Fill paints opaque black, undo and redo toggle it, and Clear empties the pixel again.
TEST_F(FileEditTest, FillUndoAndRedoRunFromTheMenusOnTheActiveCanvas) {
    TMDIChild* child = NewCanvas();
    EXPECT_EQ(Pixel(child, 5, 5), 0u);
    MainForm->EditFillItem->Click();
    EXPECT_EQ(Pixel(child, 5, 5), 0xFF000000u);
    EXPECT_TRUE(Logged("undo panel") && Logged("navigator"));
    MainForm->EditUndoItem->Click();
    EXPECT_EQ(Pixel(child, 5, 5), 0u);
    MainForm->EditRedoItem->Click();
    EXPECT_EQ(Pixel(child, 5, 5), 0xFF000000u);
    MainForm->EditClearItem->Click();
    EXPECT_EQ(Pixel(child, 5, 5), 0u);

    // Space is the temporary hand tool: undo is refused while it is held.
    ASSERT_TRUE(win::testing::KeyDown(win::VK_SPACE));
    MainForm->EditUndoItem->Click();
    win::testing::KeyUp(win::VK_SPACE);
    EXPECT_EQ(Pixel(child, 5, 5), 0u);
    MainForm->EditUndoItem->Click();
    EXPECT_EQ(Pixel(child, 5, 5), 0xFF000000u);
}

TEST_F(FileEditTest, SaveGoesThroughTheDialogForUntitledAndInPlaceOtherwise) {
    std::vector<std::wstring> calls;
    bool result = false, handled = false;
    // Both save hooks log their call and report the test-chosen result and handled flag. The flag
    // tells the main window whether the user was already told or the save was cancelled.
    MainForm->SaveCanvasDialog = [&](TMDIChild*, const std::wstring& folder, bool& h) {
        calls.push_back(L"dialog " + folder);
        h = handled;
        return result;
    };
    MainForm->SaveCanvasPath = [&](TMDIChild*, const std::wstring& path, bool& h, bool recent) {
        calls.push_back(L"path " + path + (recent ? L" recent" : L""));
        h = handled;
        return result;
    };
    TMDIChild* child = NewCanvas();
    MainForm->ActionFileSave->Execute();
    // An untitled document goes to the dialog with an empty folder.
    EXPECT_EQ(calls, std::vector<std::wstring>{L"dialog "});

    // A path whose file is gone is saved in place.
    struct Row {
        const char* what;
        bool result, handled;
        bool box;
    };
    const Row rows[] = {
        {"saved", true, false, false},
        {"failed, unsaid", false, false, true},
        {"failed, already said or cancelled", false, true, false},
    };
    // The path points into a folder that does not exist, yet the save still goes in place through
    // the path routine.
    Core(child)->path = Dir() + L"/gone/page.kvp";
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        calls.clear();
        result = r.result;
        handled = r.handled;
        // The failure box appears only when the save failed and the routine did not mark it
        // handled.
        if (r.box) vcl::testing::ExpectBox(L"Failed to save the file", win::IDOK);
        MainForm->FileSaveItem->Click();
        EXPECT_EQ(calls, std::vector<std::wstring>{L"path " + Dir() + L"/gone/page.kvp recent"});
    }
    // A page of the open project is not added to the recent files.
    MainForm->ProjectManaged = [](TMDIChild*) { return true; };
    calls.clear();
    result = true;
    MainForm->ActionFileSave->Execute();
    EXPECT_EQ(calls, std::vector<std::wstring>{L"path " + Dir() + L"/gone/page.kvp"});
    // Save As always asks.
    calls.clear();
    MainForm->ActionFileSaveAs->Execute();
    EXPECT_EQ(calls, std::vector<std::wstring>{L"dialog "});

    // Unset save routines refuse: the failure is reported.
    MainForm->SaveCanvasPath = nullptr;
    vcl::testing::ExpectBox(L"Failed to save the file", win::IDOK);
    MainForm->ActionFileSave->Execute();
}

TEST_F(FileEditTest, TheTabletMappingIsStoredBeforeTheReset) {
    // The tablet mode is stored in the main window's config: the primary mapping stores 1 and the
    // standard mapping stores 0. The high-quality action flips its flag.
    MainForm->MainConfig.TabletMode = 0;
    MainForm->ActionFileTabletPrimary->Execute();
    EXPECT_EQ(MainForm->MainConfig.TabletMode, 1);
    MainForm->ActionFileTabletStd->Execute();
    EXPECT_EQ(MainForm->MainConfig.TabletMode, 0);
    const bool hq = MainForm->MainConfig.TabletHQ;
    MainForm->ActionFileTabletHigh->Execute();
    EXPECT_EQ(MainForm->MainConfig.TabletHQ, !hq);
    // The mouse-coordinate switch is the shared control's, which the pen input reads.
    const bool mouse = MainForm->MouseCoordinates();
    MainForm->ActionFileTabletMouse->Execute();
    // The mouse-coordinate action flips the flag in the shared control, which the main window
    // reports back.
    EXPECT_EQ(neet::AM()->Control()->mouseOnly, !mouse);
    EXPECT_EQ(MainForm->MouseCoordinates(), !mouse);
    // Opening the File menu refreshes its check marks, so the mouse item shows the new state.
    MainForm->FileItemClick(nullptr);
    EXPECT_EQ(MainForm->FileTabletMouseItem->Checked(), !mouse);
    // The action is run a second time to put the shared control back for later tests.
    MainForm->ActionFileTabletMouse->Execute();
}

// --- New ----------------------------------------------------------------------------------

TEST_F(FileEditTest, NewMakesTheCanvasTheDialogDescribes) {
    struct Row {
        const char* what;
        std::wstring width, dpi;
        int layer;
        int result;
        bool made;
        int pixels;
        neet::TLayerType kind;
    };
    // Widths round half up, and a value beyond any int is held at the canvas bound of 32760. Layer
    // indexes 0 to 3 give 1-bit, 8-bit, 32-bit and vector layers. Cancel, or a text that is not a
    // number in width or dpi, makes no canvas.
    const Row rows[] = {
        {"100.5 rounds up", L"100.5", L"300", 2, vcl::mrOk, true, 101, neet::LayerType32Bpp},
        {"100.49 rounds down", L"100.49", L"300", 2, vcl::mrOk, true, 100, neet::LayerType32Bpp},
        {"beyond any int: the canvas bound", L"1e12", L"300", 2, vcl::mrOk, true, 32760, neet::LayerType32Bpp},
        {"1 bit", L"80", L"300", 0, vcl::mrOk, true, 80, neet::LayerType1Bpp},
        {"8 bits", L"80", L"300", 1, vcl::mrOk, true, 80, neet::LayerType8Bpp},
        {"vector", L"80", L"300", 3, vcl::mrOk, true, 80, neet::LayerTypeVector},
        {"cancel", L"80", L"300", 2, vcl::mrCancel, false, 0, neet::LayerType32Bpp},
        {"dpi not a number", L"80", L"3x0", 2, vcl::mrOk, false, 0, neet::LayerType32Bpp},
        {"width not a number", L"8o", L"300", 2, vcl::mrOk, false, 0, neet::LayerType32Bpp},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const int before = MainForm->MDIChildCount();
        // The queued callback fills in the New dialog when it is shown modally and then closes it
        // with the row's result.
        vcl::testing::ExpectModal("TFormNew", [&](vcl::TForm& form) {
            auto& dialog = static_cast<TFormNew&>(form);
            dialog.ComboBoxDpi->SetText(r.dpi);
            // Each text is followed by its key-up handler, as typing would cause, so the dialog
            // reads the value.
            dialog.EditHeight->SetText(L"60");
            dialog.EditHeightKeyUp(nullptr);
            dialog.EditWidth->SetText(r.width);
            dialog.EditWidthKeyUp(nullptr);
            dialog.ComboBoxLayer->SetItemIndex(r.layer);
            dialog.SetModalResult(r.result);
        });
        Log().clear();
        MainForm->FileNewItem->Click();
        // The epilogue runs after Cancel too.
        EXPECT_TRUE(Logged("undo panel"));
        ASSERT_EQ(MainForm->MDIChildCount(), before + (r.made ? 1 : 0));
        if (!r.made) continue;
        neet::CMangaEngine* core = Core(MainForm->ActiveChild());
        EXPECT_EQ(core->width, r.pixels);
        EXPECT_EQ(core->height, 60);
        // The dpi text of a made canvas is a number, so parsing it gives the expected dpi.
        EXPECT_EQ(core->dpi, std::stoi(neet::unicode_to_utf8(r.dpi)));
        EXPECT_EQ(core->ActiveLayer()->kind, r.kind);
        EXPECT_EQ(core->path, L"Untitled");
    }
    // Each made canvas left its size in the recent styles, the last on top.
    ASSERT_FALSE(FormNew->Styles.styles.empty());
    // The last row that made a canvas was the 80-pixel vector one, so its size is the newest
    // style.
    EXPECT_EQ(StyleLine(FormNew->Styles.styles[0]), L"80 pixel * 60 pixel (300 dpi)");
}

TEST_F(FileEditTest, NewWithAPaperSizeAndAColouredBackground) {
    vcl::testing::ExpectModal("TFormNew", [](vcl::TForm& form) {
        auto& dialog = static_cast<TFormNew&>(form);
        dialog.ComboBoxDpi->SetText(L"100");
        dialog.ComboBoxType->SetItemIndex(2);
        dialog.ComboBoxTypeSelect(nullptr);
        dialog.ComboBoxAlpha->SetItemIndex(1);
        dialog.BgColor = 0xFF336699u;
        dialog.SetModalResult(vcl::mrOk);
    });
    MainForm->ActionFileNew->Execute();
    ASSERT_EQ(MainForm->MDIChildCount(), 1);
    neet::CMangaEngine* core = Core(MainForm->ActiveChild());
    // 51.6 × 36.4 cm at 100 dpi.
    EXPECT_EQ(core->width, 2031);
    EXPECT_EQ(core->height, 1433);
    // The alpha choice used here leaves the checkerboard off, and the chosen colour becomes the
    // document background.
    EXPECT_FALSE(core->checkerBG);
    EXPECT_EQ(core->bgColor.value, 0xFF336699u);
}

// The profiles chosen in the dialog go into the new document; a path whose
// file is gone is skipped.
TEST_F(FileEditTest, NewAppliesTheChosenProfiles) {
    const std::string rgb = home_ + "/rgb.icc";
    const std::vector<std::uint8_t> bytes = kvtest::LinearRGBProfile();
    // A linear RGB profile is written into the temporary folder. The CMYK path names a file that
    // does not exist.
    std::ofstream(rgb, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    vcl::testing::ExpectModal("TFormNew", [&](vcl::TForm& form) {
        auto& dialog = static_cast<TFormNew&>(form);
        dialog.RGBProfile = neet::utf8_to_unicode(rgb);
        dialog.CMYKProfile = L"/nonexistent/cmyk.icc";
        dialog.EditWidth->SetText(L"40");
        dialog.EditWidthKeyUp(nullptr);
        dialog.SetModalResult(vcl::mrOk);
    });
    MainForm->ActionFileNew->Execute();
    ASSERT_EQ(MainForm->MDIChildCount(), 1);
    neet::CMangaEngine* core = Core(MainForm->ActiveChild());
    EXPECT_TRUE(core->cms->HasProfileRGB());
    EXPECT_EQ(core->cms->ProfileNameRGB(), "Linear RGB");
    EXPECT_FALSE(core->cms->HasProfileCMYK());
    // The dialog's profile paths are cleared so they are not carried into anything that reads
    // FormNew later.
    FormNew->RGBProfile.clear();
    FormNew->CMYKProfile.clear();
}

TEST_F(FileEditTest, NewFromATemplateIsUntitledAndReleasesTheTemplatesLock) {
    // The template is saved as a real document in the template folder, so the New dialog lists it.
    const std::wstring templ = MainForm->TemplateFolder + L"page.kvp";
    {
        std::unique_ptr<neet::CMangaEngine> doc(neet::AM()->CreateCore(64, 48, neet::LayerType32Bpp, 300));
        ASSERT_TRUE(neet::SaveKVP(doc.get(), templ, nullptr));
    }
    vcl::testing::ExpectModal("TFormNew", [](vcl::TForm& form) {
        auto& dialog = static_cast<TFormNew&>(form);
        dialog.PageControl->ChoosePage(1);
        // On the template page, OK stays disabled until a template is chosen. Choosing one shows
        // its size in the status.
        EXPECT_FALSE(dialog.BitBtnOk->Enabled());
        ASSERT_EQ(dialog.ListBoxTemplate->Items().Count(), 1);
        dialog.ListBoxTemplate->Choose(0);
        EXPECT_TRUE(dialog.BitBtnOk->Enabled());
        EXPECT_EQ(dialog.StatusCaption(), L"64 * 48 pixel");
        dialog.SetModalResult(vcl::mrOk);
    });
    MainForm->ActionFileNew->Execute();
    ASSERT_EQ(MainForm->MDIChildCount(), 1);
    neet::CMangaEngine* core = Core(MainForm->ActiveChild());
    // A document made from a template is untitled, has a zero creation time, releases the
    // template's lock and is not added to the recent files.
    EXPECT_EQ(core->path, L"Untitled");
    EXPECT_EQ(core->createTime, 0);
    EXPECT_EQ(Main()->released, std::vector<std::wstring>{templ});
    // Not one of the recent files.
    EXPECT_EQ(MainForm->MRUFiles.count, 0);
    // The dialog is put back on its first page.
    FormNew->PageControl->ChoosePage(0);
}

// --- command routines ----------------------------------------------------------------------

TEST_F(FileEditTest, CutOnALockedLayerIsRefusedWithAMessage) {
    TMDIChild* child = NewCanvas();
    // A locked active layer makes Cut show a message and return before the epilogue.
    Core(child)->ActiveLayer()->SetLocked(true);
    vcl::testing::ExpectBox(L"Cannot edit because the layer is locked", win::IDOK);
    MainForm->DoCut();
    // No epilogue after the refusal.
    EXPECT_FALSE(Logged("undo panel"));
}

TEST_F(FileEditTest, PasteAsksTheWindowAndTheNavigatorToResize) {
    NewCanvas();
    // Paste resizes the navigator, which the navigator-resize entry shows.
    MainForm->DoPaste();
    EXPECT_TRUE(Logged("navigator resize"));
}

TEST_F(FileEditTest, FilterMonoChangesOnlyThirtyTwoBitLayers) {
    TMDIChild* grey = NewCanvas(1);
    // On the canvas made with kind 1, the filter adds no undo step: the undo availability is the
    // same before and after.
    const bool couldUndo = grey->DocCanvas()->CanUndo();
    MainForm->FilterMono(0);
    EXPECT_EQ(grey->DocCanvas()->CanUndo(), couldUndo);

    TMDIChild* colour = NewCanvas(2);
    // The colour canvas is filled red and made mono. All three channels must come out equal and
    // not zero.
    neet::AM()->Control()->SetColor(neet::TBpp32(0xFFFF0000u));
    MainForm->ActionEditFill->Execute();
    MainForm->FilterMono(1);
    const std::uint32_t p = Pixel(colour, 3, 3);
    EXPECT_EQ((p >> 16) & 0xFF, p & 0xFF);
    EXPECT_EQ((p >> 8) & 0xFF, p & 0xFF);
    EXPECT_NE(p & 0xFF, 0u);
    // The shared control's colours are reset so later tests start from the defaults.
    neet::AM()->Control()->InitColor();
}

TEST_F(FileEditTest, ZoomToAFactorAndFitTheCanvasToTheWindow) {
    TMDIChild* child = NewCanvas(2, 2000, 1500);
    // The window is set to a 400 × 300 client area, far smaller than the 2000 × 1500 canvas.
    child->SetBounds(0, 0, 400, 300);
    const neet::CMangaViewInfo* info = child->DocCanvas()->View()->info.get();
    MainForm->SetZoom(4.0);
    EXPECT_DOUBLE_EQ(info->Zoom(), 4.0);
    EXPECT_TRUE(Logged("undo panel"));
    // The whole 2000 x 1500 canvas fits into the window.
    MainForm->DoZoom(2);
    // The fit zoom must keep both sides inside the client area and stay above 0.05. Zoom command 0
    // then gives a larger zoom than the fit.
    const double fit = info->Zoom();
    EXPECT_GT(fit, 0.05);
    EXPECT_LE(2000 * fit, child->ClientWidth());
    EXPECT_LE(1500 * fit, child->ClientHeight());
    MainForm->DoZoom(0);
    EXPECT_GT(info->Zoom(), fit);
}

TEST_F(FileEditTest, SelectionsFromTheActiveLayerAndTheForegroundColour) {
    neet::CMangaControl* c = neet::AM()->Control();
    struct Row {
        int kind;
        std::uint32_t fore;
        bool selected;
    };
    // The layer is filled with blue everywhere.
    const Row rows[] = {{0, 0xFF000000u, true},
                        {1, 0xFF000000u, true},
                        {2, 0xFF0000FFu, true},
                        {2, 0xFFFF0000u, false},
                        {3, 0xFF0000FFu, false}};
    // Each row fills a new 32-bit canvas with opaque blue, then sets the row's foreground and runs
    // the row's selection kind. Kinds 0 and 1 select regardless of colour. Kind 2 selects only
    // with a blue foreground. Kind 3 selects nothing on this layer. Every kind runs the epilogue.
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.kind << " " << std::hex << r.fore);
        TMDIChild* child = NewCanvas(2);
        c->SetColor(neet::TBpp32(0xFF0000FFu));
        MainForm->ActionEditFill->Execute();
        Log().clear();
        c->SetColor(neet::TBpp32(r.fore));
        MainForm->DoSelect2(r.kind);
        EXPECT_EQ(Core(child)->ActiveSelect()->HasPixels(), r.selected);
        EXPECT_TRUE(Logged("undo panel"));
    }
    c->InitColor();
}

TEST_F(FileEditTest, ColourCommands) {
    neet::CMangaControl* c = neet::AM()->Control();
    struct Row {
        int kind;
        std::uint32_t fore, back;
        bool transparentBefore, transparentAfter;
    };
    // Every row starts from foreground A0B0C0 and background 102030. Kind 0 gives black on white
    // and kind 1 swaps the two colours. Kinds 2 to 5 keep the colours: 2 clears the transparent
    // flag, 3 sets it, 4 toggles it, and 5 leaves a set flag set.
    const Row rows[] = {
        {0, 0xFF000000u, 0xFFFFFFFFu, false, false}, {1, 0xFF102030u, 0xFFA0B0C0u, false, false},
        {2, 0xFFA0B0C0u, 0xFF102030u, true, false},  {3, 0xFFA0B0C0u, 0xFF102030u, false, true},
        {4, 0xFFA0B0C0u, 0xFF102030u, true, false},  {4, 0xFFA0B0C0u, 0xFF102030u, false, true},
        {5, 0xFFA0B0C0u, 0xFF102030u, true, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        c->SetColor(neet::TBpp32(0xFFA0B0C0u));
        c->SetColorBG(neet::TBpp32(0xFF102030u));
        c->transparentColor = r.transparentBefore;
        MainForm->DoColor(r.kind);
        EXPECT_EQ(c->Color().value, r.fore);
        EXPECT_EQ(c->ColorBG().value, r.back);
        EXPECT_EQ(c->transparentColor, r.transparentAfter);
    }
    // The shared control's colours and transparent flag are reset for later tests.
    c->InitColor();
    c->transparentColor = false;
}

TEST_F(FileEditTest, SnapSlotsAreNewestFirstTenAtMostAndMarkTheDocument) {
    TMDIChild* child = NewCanvas();
    int n = 0;
    // The name hook checks the default name offered and answers with a numbered slot name, so the
    // order of saved slots can be traced.
    PanelCalls().FormName_Ask = [&n](std::wstring& name) {
        EXPECT_EQ(name, L"No Settings");
        name = L"slot" + std::to_wstring(n++);
        return true;
    };
    EXPECT_FALSE(child->Modified());
    // Eleven saves keep ten slots, newest first. slot10 ends at the front, slot1 at the back, and
    // slot0 is gone.
    for (int i = 0; i < 11; ++i) MainForm->SaveSnap();
    const auto& snaps = Core(child)->snaps;
    ASSERT_EQ(snaps.size(), 10u);
    EXPECT_EQ(snaps.front().name, L"slot10");
    EXPECT_EQ(snaps.back().name, L"slot1");
    // Saved with the document, so closing must ask.
    EXPECT_TRUE(child->Modified());

    struct Row {
        int index;
        std::wstring front, second;
    };
    // Loading index 3 (slot7) moves it to the front, and loading index 0 then changes nothing.
    // Indexes 10 and -1 are out of range and leave the list as it is. Index 9, the oldest entry
    // slot1, moves to the front ahead of slot7.
    const Row rows[] = {{3, L"slot7", L"slot10"},
                        {0, L"slot7", L"slot10"},
                        {10, L"slot7", L"slot10"},
                        {-1, L"slot7", L"slot10"},
                        {9, L"slot1", L"slot7"}};
    for (const Row& r : rows) {
        MainForm->LoadSnap(r.index);
        EXPECT_EQ(snaps[0].name, r.front) << r.index;
        EXPECT_EQ(snaps[1].name, r.second) << r.index;
        EXPECT_EQ(snaps.size(), 10u);
    }
    // Cancel saves nothing.
    PanelCalls().FormName_Ask = nullptr;
    MainForm->SaveSnap();
    EXPECT_EQ(snaps[0].name, L"slot1");
}

TEST_F(FileEditTest, TheBackgroundChangesLeaveOneUndoRecordEach) {
    TMDIChild* child = NewCanvas();
    neet::CMangaEngine* core = Core(child);
    core->bgColor = neet::TBpp32(0xFF112233u);
    struct Row {
        const char* what;
        bool ok;
        std::uint32_t after;
    };
    const Row rows[] = {{"cancel puts the old colour back", false, 0xFF112233u},
                        {"OK keeps the chosen colour", true, 0xFF445566u}};
    // The hook changes the colour as the dialog would. Cancel must restore 0xFF112233 and record
    // no step. OK keeps the new colour with one undo step, and that step's undo goes back to
    // 0xFF112233.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The dialog changes the document's colour while the user picks.
        PanelCalls().FormBgColor_Choose = [&r](neet::CMangaEngine* doc) {
            doc->bgColor = neet::TBpp32(0xFF445566u);
            return r.ok;
        };
        MainForm->DoBGColor();
        EXPECT_EQ(core->bgColor.value, r.after);
        EXPECT_EQ(child->DocCanvas()->CanUndo(), r.ok);
    }
    MainForm->ActionEditUndo->Execute();
    EXPECT_EQ(core->bgColor.value, 0xFF112233u);

    const bool checker = core->checkerBG;
    // Toggling the transparent background also records a step, which undo reverts.
    MainForm->DoTransBG();
    EXPECT_EQ(core->checkerBG, !checker);
    MainForm->ActionEditUndo->Execute();
    EXPECT_EQ(core->checkerBG, checker);
}

TEST_F(FileEditTest, ParallelTwiceStartsThenEndsPlacingItsDirection) {
    neet::CMangaAlign* align = neet::AM()->Align();
    align->setting = false;
    NewCanvas();
    // Choosing parallel a first time starts placing its direction. Choosing it again keeps the
    // parallel brush and ends the placing.
    MainForm->DoSnapBrush(1);
    EXPECT_EQ(align->Brush(), neet::AlignBrushParallel);
    EXPECT_TRUE(align->setting);
    MainForm->DoSnapBrush(1);
    EXPECT_EQ(align->Brush(), neet::AlignBrushParallel);
    EXPECT_FALSE(align->setting);
    MainForm->DoSnapShape(2);
    EXPECT_EQ(align->Shape(), neet::AlignShapeRulerCm);
    // Shape 9 leaves the ruler shape in place.
    MainForm->DoSnapShape(9);
    EXPECT_EQ(align->Shape(), neet::AlignShapeRulerCm);
    // Both snap settings are returned to 0 because the align object is shared across tests.
    MainForm->DoSnapBrush(0);
    MainForm->DoSnapShape(0);
}

TEST_F(FileEditTest, MaxTopKeepsToolWindowsBelowTheMenuBar) {
    MainForm->SetBounds(0, 0, 800, 600);
    // The least top is the caption, menu and border heights plus 8. A larger request is returned
    // unchanged.
    const int least = win::GetSystemMetrics(win::SM_CYCAPTION) + win::GetSystemMetrics(win::SM_CYMENU) +
                      win::GetSystemMetrics(win::SM_CYBORDER) + 8;
    EXPECT_EQ(MainForm->MaxTop(0), least);
    EXPECT_EQ(MainForm->MaxTop(least + 50), least + 50);
}

// --- recent files -------------------------------------------------------------------------

TEST_F(FileEditTest, RecentFilesMoveToTheTopAndKeepSixteen) {
    neet::CMRU& files = MainForm->MRUFiles;
    // Adding /w/A.kvp again moves it to the top instead of adding a second entry. The folder list
    // keeps /w and /v once each, newest first.
    for (const wchar_t* p : {L"/w/A.kvp", L"/w/B.kvp", L"/v/C.kvp", L"/w/A.kvp"}) MainForm->AddRecent(p);
    EXPECT_EQ(std::vector<std::wstring>(files.entries.begin(), files.entries.begin() + files.count),
              (std::vector<std::wstring>{L"/w/A.kvp", L"/v/C.kvp", L"/w/B.kvp"}));
    EXPECT_EQ(std::vector<std::wstring>(MainForm->MRUFolders.entries.begin(),
                                        MainForm->MRUFolders.entries.begin() + MainForm->MRUFolders.count),
              (std::vector<std::wstring>{L"/w", L"/v"}));
    MainForm->AddRecent(L"/Work/x.kvp");
    MainForm->AddRecent(L"/work/x.kvp");
    // /Work/x.kvp and /work/x.kvp are kept as two entries, so five files are listed.
    EXPECT_EQ(files.count, 5);
    // Twelve more files make seventeen distinct ones, so the list stays at 16 and the oldest,
    // /w/B.kvp, is dropped. One more file then pushes out /v/C.kvp, leaving /w/A.kvp last.
    for (int i = 0; i < 12; ++i) MainForm->AddRecent(L"/n/" + std::to_wstring(i) + L".png");
    ASSERT_EQ(files.count, 16);
    EXPECT_EQ(files.entries[0], L"/n/11.png");
    // The 17th distinct file dropped the oldest.
    EXPECT_EQ(files.entries[15], L"/v/C.kvp");
    MainForm->AddRecent(L"/n/last.png");
    EXPECT_EQ(files.count, 16);
    EXPECT_EQ(files.entries[15], L"/w/A.kvp");

    // Opening the File menu builds the reopen captions from the lists.
    MainForm->FileItem->Opening();
    struct Row {
        int index;
        std::wstring prefix;
    };
    // The first nine entries take the accelerators 1 to 9 and the tenth takes 0. Later entries
    // take letters, q for index 10 through y for index 15.
    const Row rows[] = {{0, L"&1  "}, {8, L"&9  "}, {9, L"&0  "}, {10, L"&q  "}, {15, L"&y  "}};
    for (const Row& r : rows) {
        EXPECT_EQ(MainForm->ReOpenItems[r.index]->Caption(), r.prefix + files.entries[r.index]);
        EXPECT_TRUE(MainForm->ReOpenItems[r.index]->Visible());
    }
    // The folders: /n, /work, /Work, /v, /w.
    EXPECT_EQ(MainForm->ReOpenFolders[1]->Caption(), L"&2  /work");
    EXPECT_EQ(MainForm->ReSaveFolders[2]->Caption(), L"&3  /Work");
    // Five folders are recorded, so the fifth folder item is visible and the sixth is hidden.
    EXPECT_TRUE(MainForm->ReOpenFolders[4]->Visible());
    EXPECT_FALSE(MainForm->ReOpenFolders[5]->Visible());
}

TEST_F(FileEditTest, ReopeningARecentEntry) {
    const std::wstring missing = Dir() + L"/missing.png";
    // All three paths lie in the test folder, so they add only one recent folder.
    for (const std::wstring& p : {missing, Dir() + L"/brush.bs", Dir() + L"/pair.kvibin"}) MainForm->AddRecent(p);
    // Newest first: kvibin, bs, png.
    vcl::testing::ExpectBox(L"Unsupported filename extension", win::IDOK);
    EXPECT_FALSE(MainForm->OpenMRUFile(0));
    vcl::testing::ExpectBox(L"Unsupported filename extension", win::IDOK);
    EXPECT_FALSE(MainForm->OpenMRUFile(1));
    vcl::testing::ExpectBox(L"File does not exist", win::IDOK);
    EXPECT_FALSE(MainForm->OpenMRUFile(2));
    // Entries are never removed.
    EXPECT_EQ(MainForm->MRUFiles.count, 3);
    // Indexes outside the listed entries, or past the one folder, return false.
    for (int bad : {-1, 3, 16}) EXPECT_FALSE(MainForm->OpenMRUFile(bad)) << bad;
    for (int bad : {-1, 1, 8}) EXPECT_FALSE(MainForm->OpenMRUFolder(bad)) << bad;

    std::vector<std::wstring> folders;
    // The open dialog starts in the recent folder, and returning no file makes the call fail.
    vcl::testing::ExpectOpenFile({}, 0, [&](const vcl::TOpenPictureDialog& d) { folders.push_back(d.InitialDir); });
    EXPECT_FALSE(MainForm->OpenMRUFolder(0));  // the dialog cancelled
    EXPECT_EQ(folders, std::vector<std::wstring>{Dir()});
    // Saving into a folder needs a window.
    MainForm->SaveCanvasDialog = [&](TMDIChild*, const std::wstring& folder, bool&) {
        folders.push_back(L"save " + folder);
        return true;
    };
    // Before a canvas exists, saving into a recent folder fails. With one, the save dialog opens
    // in that folder. Index 1 fails because there is only one folder.
    EXPECT_FALSE(MainForm->SaveMRUFolder(0));
    NewCanvas();
    EXPECT_TRUE(MainForm->SaveMRUFolder(0));
    EXPECT_EQ(folders.back(), L"save " + Dir());
    EXPECT_FALSE(MainForm->SaveMRUFolder(1));
}

}  // namespace
