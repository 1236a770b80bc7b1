/*
 * Exercises the document window end to end through the main form: opening each supported file kind
 * and refusing the others, captions and status panels, document ids and cascade positions, mouse
 * contacts and wheel zoom, the save-before-closing question, and the release of a shared
 * document's slot. Each test opens through MainForm->OpenProject and reads state back through
 * Child(n)->DocCanvas(), whose Core, View and Data give the engine document, its view and the
 * shared data. Message boxes and pop-ups are answered in advance with vcl::testing::ExpectBox or
 * ExpectPopup. Each Close is followed by Application().ProcessMessages() so the close has taken
 * effect before the window count is checked.
 */
#include "app/docwindow/doc_window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/common/panel_calls.h"
#include "app/shell/form_last.h"
#include "app/shell/main_form.h"
#include "engine/base/message.h"
#include "engine/base/text.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/undo.h"
#include "engine/formats/image/png_file.h"
#include "engine/formats/image/tiff_file.h"
#include "engine/formats/native/kvi_save.h"
#include "engine/formats/native/kvp_file.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/input/canvas.h"
#include "engine/input/manager.h"
#include "engine/view/view.h"
#include "engine/view/view_info.h"
#include "platform/vcl/testing.h"
#include "platform/win/message_box.h"
#include "tests/app/docwindow/doc_window_fixture.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// A grey PNG without a palette, written through libpng's 8-bit grey writer.
bool SavePng8Linear(const std::wstring& path, neet::CImage8* image) {
    neet::Tile8 tiles;
    tiles.Resize(image->Width(), image->Height());
    // The result is SavePng8's success flag, so a failed write stops the grey-layer test at its
    // ASSERT.
    return SavePng8(path, &tiles, nullptr);
}

TEST_F(DocWindowTest, APngOpensIntoAWindowNamedByItsFileAndSize) {
    const std::wstring path = WhitePng("page.png", 400, 300);
    ASSERT_TRUE(MainForm->OpenProject(path, true, false));
    // The count is asserted before Child(0) is used, so a failed open cannot pass on a stale
    // window.
    ASSERT_EQ(MainForm->MDIChildCount(), 1);
    TMDIChild* child = Child(0);
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(child->Initialised());
    EXPECT_EQ(MainForm->ACI(), child);
    // Smaller than the window: it stays at 100 %.
    EXPECT_EQ(child->Caption(), L"page.png ( 100% )");
    EXPECT_EQ(child->StatusBar->Panels(0)->Text(), L"100%");
    // Panel 1 shows the width and height with " * " between them; panel 2 is not checked here.
    EXPECT_EQ(child->StatusBar->Panels(1)->Text(), L"400 * 300 pixel");
    const int dpi = child->DocCanvas()->Core()->Dpi();
    // The expected text is built from the core's own dpi, so a core at 300 expects "300dpi"
    // whatever default the engine picks.
    EXPECT_EQ(child->StatusBar->Panels(3)->Text(), std::to_wstring(dpi) + L"dpi");
}

TEST_F(DocWindowTest, AFileThatCannotBeReadLeavesNoWindowAndSaysSo) {
    struct Row {
        const char* name;
        std::wstring path;
        std::wstring message;
    };
    const std::wstring dir = neet::utf8_to_unicode(home_);
    // Each file has content that does not match its extension, so only the reader for that kind
    // can reject it.
    std::ofstream(fs::path(home_) / "broken.png") << "not a png at all";
    std::ofstream(fs::path(home_) / "page.gif") << "GIF89a";
    std::ofstream(fs::path(home_) / "page.kvps") << "x";
    // The missing file's box names only the file name, the broken PNG's box adds the full path
    // after a blank line, and the other two show the bare message.
    const Row rows[] = {
        {"missing", dir + L"/missing.png", L"missing.png\n\nFile does not exist"},
        {"not a PNG inside", dir + L"/broken.png", L"Failed to read the file\n\n" + dir + L"/broken.png"},
        {"a kind that opens nothing", dir + L"/page.gif", L"Failed to read the file"},
        {"projects are not built", dir + L"/page.kvps", L"Failed to read the file"},
    };
    for (const Row& row : rows) {
        // The answer is registered before the call, so the box raised inside OpenProject is
        // dismissed with OK without a user.
        vcl::testing::ExpectBox(row.message, win::IDOK);
        EXPECT_FALSE(MainForm->OpenProject(row.path, true, false)) << row.name;
        // A count of 0 after each row also shows that no earlier row left a window behind.
        EXPECT_EQ(MainForm->MDIChildCount(), 0) << row.name;
    }
}

TEST_F(DocWindowTest, TheExtensionIsReadWhateverItsCase) {
    const std::wstring path = WhitePng("PAGE.PNG", 40, 30);
    EXPECT_TRUE(MainForm->OpenProject(path, false, false));
    EXPECT_EQ(MainForm->MDIChildCount(), 1);
}

TEST_F(DocWindowTest, DocumentsAndPicturesOpenByTheirExtension) {
    const std::wstring dir = neet::utf8_to_unicode(home_);
    {
        std::unique_ptr<neet::CMangaEngine> doc(neet::AM()->CreateCore(64, 48, neet::LayerType32Bpp, 300));
        ASSERT_TRUE(neet::SaveKVP(doc.get(), dir + L"/page.kvp", nullptr));
        ASSERT_TRUE(neet::SaveKVI(doc.get(), dir + L"/pair.kvi", nullptr));
        neet::Tile32 tiles;
        tiles.Resize(70, 50);
        ASSERT_TRUE(neet::SaveTiff24(&tiles, 150, dir + L"/scan.tif", nullptr));
    }
    struct Row {
        const char* name;
        std::wstring path;
        int width, height;
        std::wstring documentPath;
    };
    const Row rows[] = {
        {"kvp", dir + L"/page.kvp", 64, 48, dir + L"/page.kvp"},
        {"kvi", dir + L"/pair.kvi", 64, 48, dir + L"/pair.kvi"},
        {"the kvi pair's data file names the kvi", dir + L"/pair.kvibin", 64, 48, dir + L"/pair.kvi"},
        {"24-bit TIFF", dir + L"/scan.tif", 70, 50, dir + L"/scan.tif"},
    };
    // Child(0) is the window just opened; the zoom test reads its second, small page through
    // Child(0) and gets 1.0.
    for (const Row& row : rows) {
        // The pair's data file names the kvi already open.
        if (row.path.ends_with(L".kvibin")) vcl::testing::ExpectBox(L"It is alreay opened. Proceed?", win::IDOK);
        ASSERT_TRUE(MainForm->OpenProject(row.path, false, false)) << row.name;
        neet::CMangaEngine* core = Child(0)->DocCanvas()->Core();
        EXPECT_EQ(core->width, row.width) << row.name;
        EXPECT_EQ(core->height, row.height) << row.name;
        // For the .kvibin row, the document path is that of the .kvi, not the data file that was
        // named.
        EXPECT_EQ(core->path, row.documentPath) << row.name;
    }
}

TEST_F(DocWindowTest, AKviWithoutItsPartnerOrABrokenDocumentLeavesNoWindow) {
    const std::wstring dir = neet::utf8_to_unicode(home_);
    std::ofstream(fs::path(home_) / "lone.kvi") << "<Kovrin/>";
    std::ofstream(fs::path(home_) / "orphan.kvibin") << "x";
    std::ofstream(fs::path(home_) / "broken.kvp") << "not a document";
    struct Row {
        const char* name;
        std::wstring path;
        std::wstring message;
    };
    // Each box names the missing partner: lone.kvi reports lone.kvibin and orphan.kvibin reports
    // orphan.kvi.
    const Row rows[] = {
        {"kvi without data", dir + L"/lone.kvi", L"BINARY part not found\n\n" + dir + L"/lone.kvibin"},
        {"data without kvi", dir + L"/orphan.kvibin", L"XML part not found\n\n" + dir + L"/orphan.kvi"},
        {"broken kvp", dir + L"/broken.kvp", L"Failed to read the file"},
    };
    for (const Row& row : rows) {
        vcl::testing::ExpectBox(row.message, win::IDOK);
        EXPECT_FALSE(MainForm->OpenProject(row.path, false, false)) << row.name;
        EXPECT_EQ(MainForm->MDIChildCount(), 0) << row.name;
    }
}

TEST_F(DocWindowTest, ABrushScriptIsNoDocument) {
    std::ofstream(fs::path(home_) / "tip.bs") << "-- script";
    // No box is expected here: a brush script is declined without the failure message the other
    // kinds show.
    EXPECT_FALSE(MainForm->OpenProject(neet::utf8_to_unicode(home_) + L"/tip.bs", true, false));
    EXPECT_EQ(MainForm->MDIChildCount(), 0);
}

TEST_F(DocWindowTest, AGreyPngOpensOnAnEightBitLayer) {
    neet::CImage8 grey;
    grey.Resize(20, 10);
    const std::wstring path = neet::utf8_to_unicode((fs::path(home_) / "grey.png").string());
    // The PNG is written with libpng's grey writer, so the reader sees a grey file and not a
    // palette or RGB file.
    ASSERT_TRUE(SavePng8Linear(path, &grey));
    ASSERT_TRUE(MainForm->OpenProject(path, false, false));
    neet::CMangaEngine* core = Child(0)->DocCanvas()->Core();
    ASSERT_NE(core->ActiveLayer(), nullptr);
    EXPECT_EQ(core->ActiveLayer()->kind, neet::LayerType8Bpp);
}

TEST_F(DocWindowTest, TheFirstZoomFitsALargePageOneStepSmaller) {
    MainForm->SystemSettings.fitZoom = true;
    // Fit-to-window is switched on before the open, since the first zoom is chosen when the window
    // is made.
    ASSERT_TRUE(MainForm->OpenProject(WhitePng("big.png", 2000, 3000), false, false));
    const double zoom = Child(0)->DocCanvas()->View()->info->Zoom();
    // 550 / 3000 is about 0.183; the first zoom on a 2000 × 3000 page must lie strictly between 0
    // and that.
    EXPECT_LT(zoom, 550.0 / 3000.0);
    EXPECT_GT(zoom, 0.0);
    ASSERT_TRUE(MainForm->OpenProject(WhitePng("small.png", 400, 300), false, false));
    // A 400 × 300 page is smaller than the window, so it opens at exactly 100 % even with fit on.
    EXPECT_EQ(Child(0)->DocCanvas()->View()->info->Zoom(), 1.0);
}

TEST_F(DocWindowTest, DocumentsMadeInOneSecondGetIdsOfTheirOwn) {
    const std::wstring autosave = neet::utf8_to_unicode(home_) + L"/autosave/";
    const std::int64_t now = 4000000000LL;  // later than any id given so far
    // The first request with an unused time returns that time itself.
    const std::int64_t first = NextDocumentId(now, autosave);
    EXPECT_EQ(first, now);
    // The same time asked again gets the next integer, so documents made in one second stay
    // distinct.
    EXPECT_EQ(NextDocumentId(now, autosave), now + 1);
    // A clock that went back still gives a new id.
    EXPECT_EQ(NextDocumentId(now - 10, autosave), now + 2);
    // An id whose autosave folder is there (by its low 32 bits) is skipped.
    fs::create_directories(fs::path(home_) / "autosave" /
                           std::to_string(static_cast<std::int32_t>((now + 3) & 0xFFFFFFFF)));
    // The last id handed out was now + 2, so now + 3 is refused only because of the folder, and
    // the call returns now + 4.
    EXPECT_EQ(NextDocumentId(now + 3, autosave), now + 4);
}

TEST_F(DocWindowTest, TwoOpensGiveTwoDocumentIds) {
    ASSERT_TRUE(MainForm->OpenProject(WhitePng("a.png", 40, 30), false, false));
    ASSERT_TRUE(MainForm->OpenProject(WhitePng("b.png", 40, 30), false, false));
    EXPECT_NE(Child(0)->AutoSaveID(), Child(1)->AutoSaveID());
}

TEST_F(DocWindowTest, WindowsCascadeInThreePlaces) {
    // The cascade step is taken from the second place rather than fixed, and it must be positive.
    const int step = CascadePlace(1).X;
    EXPECT_GT(step, 0);
    const int expected[] = {0, step, 2 * step, 0, step, 2 * step};
    // Places repeat every three windows: n = 0 and 3 give 0, n = 1 and 4 give one step, n = 2 and
    // 5 give two steps, with X and Y equal.
    for (int n = 0; n < 6; ++n) {
        EXPECT_EQ(CascadePlace(n).X, expected[n]) << n;
        EXPECT_EQ(CascadePlace(n).Y, expected[n]) << n;
    }
}

TEST_F(DocWindowTest, TwoWindowsOnOneDocumentAreNumberedUntilOneCloses) {
    ASSERT_TRUE(MainForm->OpenProject(WhitePng("a.png", 40, 30), false, false));
    TMDIChild* first = Child(0);
    // A second window on the same data, not a second open of the file.
    TMDIChild* second = MainForm->CreateMDIChild(first->DocCanvas()->Data());
    ASSERT_NE(second, nullptr);
    MainForm->InitChild(second);
    // The first window's caption was set before the second existed, so it is refreshed before the
    // numbers are checked.
    first->UpdateCaption();
    EXPECT_EQ(first->Caption(), L"a.png ( 100% ) #1");
    EXPECT_EQ(second->Caption(), L"a.png ( 100% ) #2");
    second->Close();
    vcl::Application().ProcessMessages();
    ASSERT_EQ(MainForm->MDIChildCount(), 1);
    // After the close, the caption is refreshed again and loses its "#1", since only one window
    // shows the document.
    first->UpdateCaption();
    EXPECT_EQ(first->Caption(), L"a.png ( 100% )");
}

TEST_F(DocWindowTest, TheMouseIsContactMinusOneOfTheCanvasWhileAButtonIsDown) {
    ASSERT_TRUE(MainForm->OpenProject(WhitePng("a.png", 400, 300), false, false));
    TMDIChild* child = Child(0);
    neet::QuokkaCanvas* canvas = child->DocCanvas();
    vcl::testing::MouseMove(child, 50, 60);
    // A move with no button held makes no contact.
    EXPECT_EQ(canvas->GetTouchCount(), 0);
    vcl::testing::MouseDown(child, vcl::mbLeft, 50, 60);
    ASSERT_EQ(canvas->GetTouchCount(), 1);
    EXPECT_EQ(canvas->GetTouch(0).id, -1);
    EXPECT_EQ(canvas->GetTouch(0).kind, neet::QuokkaCanvas::TouchMouseLeft);
    // While a contact is held, editing is disabled, and it is enabled again once the button is
    // released.
    EXPECT_TRUE(child->EditDisabled());
    // A second button while one is down is not a second contact.
    vcl::testing::MouseDown(child, vcl::mbRight, 55, 60, vcl::TShiftState(vcl::ssLeft));
    EXPECT_EQ(canvas->GetTouchCount(), 1);
    vcl::testing::MouseMove(child, 80, 90, vcl::TShiftState(vcl::ssLeft));
    // The contact follows the mouse, so its x is the new position, 80.
    EXPECT_EQ(canvas->GetTouch(0).x, 80);
    vcl::testing::MouseUp(child, vcl::mbLeft, 80, 90);
    EXPECT_EQ(canvas->GetTouchCount(), 0);
    EXPECT_FALSE(child->EditDisabled());
    vcl::testing::MouseDown(child, vcl::mbRight, 10, 10);
    ASSERT_EQ(canvas->GetTouchCount(), 1);
    EXPECT_EQ(canvas->GetTouch(0).kind, neet::QuokkaCanvas::TouchMouseRight);
    // The click opens the brush's snap menu, dismissed here.
    vcl::testing::ExpectPopup(child->PopupMenuBrush, nullptr);
    vcl::testing::MouseUp(child, vcl::mbRight, 10, 10);
    EXPECT_EQ(canvas->GetTouchCount(), 0);
}

// The wheel zooms one step: turned towards the user in, away out. Over the
// canvas the image point under the mouse stays where it is; over the status
// bar (outside the canvas) the view's centre does. A held button refuses it.
TEST_F(DocWindowTest, TheWheelZoomsAboutTheMouseOverTheCanvasElseAboutTheCentre) {
    struct Row {
        const char* name;
        int delta;
        bool inside;
        bool busy;
    };
    const Row rows[] = {
        {"towards the user over the canvas", -120, true, false},
        {"away over the canvas", 120, true, false},
        {"towards the user outside the canvas", -120, false, false},
        {"away outside the canvas", 120, false, false},
        {"while a button is held", -120, true, true},
    };
    for (const Row& row : rows) {
        ASSERT_TRUE(MainForm->OpenProject(WhitePng("w.png", 400, 300), false, false)) << row.name;
        TMDIChild* child = Child(0);
        neet::CMangaView* view = child->DocCanvas()->View();
        const double zoom = view->info->Zoom();
        ASSERT_EQ(zoom, 1.0) << row.name;
        // Inside: over the page's point (100, 80), off its centre.
        double ix = 0, iy = 0;
        view->ImageToClient(100, 80, &ix, &iy);
        // Outside: a third of the way across and 4 pixels below the canvas, which is over the
        // status bar.
        const int x = row.inside ? static_cast<int>(ix) : child->CanvasWidth() / 3;
        const int y = row.inside ? static_cast<int>(iy) : child->CanvasHeight() + 4;
        // The point that must stay put is the mouse position inside the canvas and the view centre
        // outside it.
        const double fx = row.inside ? x : view->ClientWidth() / 2.0;
        const double fy = row.inside ? y : view->ClientHeight() / 2.0;
        double px = 0, py = 0;
        // The image point under that client point is recorded before the turn and read again after
        // it.
        view->ClientToImage(fx, fy, &px, &py);
        // A held right button makes the window busy; its release raises the brush pop-up, which is
        // dismissed before MouseUp.
        if (row.busy) vcl::testing::MouseDown(child, vcl::mbRight, 5, 5);
        vcl::testing::Wheel(child, x, y, row.delta);
        if (row.busy) {
            EXPECT_EQ(view->info->Zoom(), zoom) << row.name;
            vcl::testing::ExpectPopup(child->PopupMenuBrush, nullptr);
            vcl::testing::MouseUp(child, vcl::mbRight, 5, 5);
        } else {
            if (row.delta < 0)
                EXPECT_GT(view->info->Zoom(), zoom) << row.name;
            else
                EXPECT_LT(view->info->Zoom(), zoom) << row.name;
            double qx = 0, qy = 0;
            view->ClientToImage(fx, fy, &qx, &qy);
            // A tolerance of one image pixel allows for the mouse position being cut to int.
            EXPECT_NEAR(qx, px, 1.0) << row.name;
            EXPECT_NEAR(qy, py, 1.0) << row.name;
            EXPECT_NE(child->Caption().find(L"%"), std::wstring::npos) << row.name;
        }
        // Each row closes its window, so the next row starts again from a fresh window at 100 %.
        child->Close();
        vcl::Application().ProcessMessages();
        ASSERT_EQ(MainForm->MDIChildCount(), 0) << row.name;
    }
}

// Marks the document changed since the last save, as a recorded step does.
void Edit(TMDIChild* child, int unsaved, bool edited) {
    neet::CMangaEngine* core = child->DocCanvas()->Core();
    // The history's unsaved counter is set directly: 0 means no steps since the save, 1 one step
    // after it, and -1 saved and then one step undone.
    child->DocCanvas()->Data()->Undo()->unsaved = unsaved;
    if (edited)
        core->Edit();
    else
        core->Save();
}

// Taken together, the rows show that the question comes only when the edited flag is set with a
// nonzero unsaved counter, or when ChangedOutsideUndo is set.
TEST_F(DocWindowTest, OnlyAModifiedDocumentAsksBeforeClosing) {
    struct Row {
        const char* name;
        int unsaved;
        bool edited;
        bool outside;
        // The fields are the row's name, the unsaved counter, the edited flag, the outside flag,
        // the box answer and whether the window is gone afterwards.
        int answer;  // 0: no question
        bool closes;
    };
    const Row rows[] = {
        {"only opened", 0, false, false, 0, true},
        {"every step undone again", 0, true, false, 0, true},
        {"edited flag without a step", 1, false, false, 0, true},
        {"one step, No", 1, true, false, win::IDNO, true},
        {"saved then one undone, No", -1, true, false, win::IDNO, true},
        {"changed outside the history, No", 0, false, true, win::IDNO, true},
        {"one step, Cancel", 1, true, false, win::IDCANCEL, false},
        {"one step, Yes: saved in place, it closes", 1, true, false, win::IDYES, true},
    };
    for (const Row& row : rows) {
        ASSERT_TRUE(MainForm->OpenProject(WhitePng("a.png", 40, 30), false, false)) << row.name;
        TMDIChild* child = Child(0);
        Edit(child, row.unsaved, row.edited);
        child->ChangedOutsideUndo = row.outside;
        // Rows that expect no question register no answer, so any box they raise goes unanswered
        // by the test.
        if (row.answer != 0) vcl::testing::ExpectBox(L"Save before closing?", row.answer);
        child->Close();
        vcl::Application().ProcessMessages();
        EXPECT_EQ(MainForm->MDIChildCount(), row.closes ? 0 : 1) << row.name;
        // After Cancel the window stays open; it is marked clean and closed again so that the next
        // row starts with none.
        if (!row.closes) {
            Edit(child, 0, false);
            child->ChangedOutsideUndo = false;
            child->Close();
            vcl::Application().ProcessMessages();
        }
        ASSERT_EQ(MainForm->MDIChildCount(), 0) << row.name;
    }
}

TEST_F(DocWindowTest, ABusyWindowRefusesToCloseWithoutAsking) {
    ASSERT_TRUE(MainForm->OpenProject(WhitePng("a.png", 40, 30), false, false));
    TMDIChild* child = Child(0);
    Edit(child, 1, true);
    // A held left button makes the window busy, so Close is refused without any question, even
    // though the document is modified.
    vcl::testing::MouseDown(child, vcl::mbLeft, 5, 5);
    child->Close();
    vcl::Application().ProcessMessages();
    EXPECT_EQ(MainForm->MDIChildCount(), 1);
    // Releasing the button and marking the document saved leave the window closable without a
    // question.
    vcl::testing::MouseUp(child, vcl::mbLeft, 5, 5);
    Edit(child, 0, false);
}

TEST_F(DocWindowTest, TheLastWindowOfADocumentFreesItsSlot) {
    // A free data slot must be available before the open, or the last check would prove nothing.
    const int before = neet::AM()->CanCreateData() ? 1 : 0;
    ASSERT_EQ(before, 1);
    ASSERT_TRUE(MainForm->OpenProject(WhitePng("a.png", 40, 30), false, false));
    neet::QuokkaData* data = Child(0)->DocCanvas()->Data();
    TMDIChild* second = MainForm->CreateMDIChild(data);
    MainForm->InitChild(second);
    // Two windows on one data object give a reference count of 2; closing one takes it to 1.
    EXPECT_EQ(neet::AM()->ReferenceCount(data), 2);
    second->Close();
    vcl::Application().ProcessMessages();
    EXPECT_EQ(neet::AM()->ReferenceCount(data), 1);
    Child(0)->Close();
    vcl::Application().ProcessMessages();
    // Only the pointers are compared and never dereferenced: after the last close no slot still
    // holds this data.
    for (neet::QuokkaData* slot : neet::AM()->dataSlots) EXPECT_NE(slot, data);
}

}  // namespace
