#include <gtest/gtest.h>

#include <vector>

#include "app/docwindow/doc_window.h"
#include "engine/document/engine.h"
#include "engine/document/system_settings.h"
#include "engine/document/undo.h"
#include "engine/input/canvas.h"
#include "engine/input/event_thread.h"
#include "engine/input/manager.h"
#include "platform/vcl/testing.h"
#include "platform/win/message_box.h"
#include "tests/app/docwindow/doc_window_fixture.h"

namespace {

// Two windows on one modified document: closing either asks, since each
// shows the document's own state; the other keeps the document.
TEST_F(DocWindowTest, EachOfTwoWindowsOnAModifiedDocumentAsksBeforeClosing) {
    ASSERT_TRUE(MainForm->OpenProject(WhitePng("two.png", 40, 30), false, false));
    TMDIChild* first = Child(0);
    neet::QuokkaData* data = first->DocCanvas()->Data();
    TMDIChild* second = MainForm->CreateMDIChild(data);
    MainForm->InitChild(second);
    data->Undo()->unsaved = 1;
    first->DocCanvas()->Core()->Edit();
    vcl::testing::ExpectBox(L"Save before closing?", win::IDNO);
    first->Close();
    vcl::Application().ProcessMessages();
    ASSERT_EQ(MainForm->MDIChildCount(), 1);
    EXPECT_EQ(neet::AM()->ReferenceCount(data), 1);
    EXPECT_TRUE(second->Modified());
    vcl::testing::ExpectBox(L"Save before closing?", win::IDNO);
    second->Close();
    vcl::Application().ProcessMessages();
    EXPECT_EQ(MainForm->MDIChildCount(), 0);
}

// With every document slot taken no window is made, the engine read for it
// is freed and the open says it failed.
TEST_F(DocWindowTest, WithEverySlotTakenAnOpenMakesNoWindow) {
    const std::wstring path = WhitePng("full.png", 40, 30);
    std::vector<neet::QuokkaData*> taken;
    while (neet::AM()->CanCreateData()) taken.push_back(neet::AM()->CreateData());
    vcl::testing::ExpectBox(L"Failed to read the file", win::IDOK);
    EXPECT_FALSE(MainForm->OpenProject(path, false, false));
    EXPECT_EQ(MainForm->MDIChildCount(), 0);
    for (neet::QuokkaData* d : taken) neet::AM()->FreeData(d);
    EXPECT_TRUE(MainForm->OpenProject(path, false, false));
}

// A window goes with its input thread ended first: one that never started,
// and one in the middle of a queued gesture (its stroke dropped).
TEST_F(DocWindowTest, AWindowEndsItsInputThreadBeforeItsCanvas) {
    neet::CMangaSystem* sys = neet::AM()->System();
    const bool queue = sys->inputQueue;
    sys->inputQueue = true;
    for (const bool started : {false, true}) {
        ASSERT_TRUE(MainForm->OpenProject(WhitePng("t.png", 200, 200), false, false)) << started;
        TMDIChild* child = Child(0);
        if (started) {
            child->EventThread()->Push(neet::QuokkaEventThread::EventPress, 50, 50, 0.8, -1,
                                       neet::QuokkaCanvas::TouchMouseLeft);
            child->EventThread()->Push(neet::QuokkaEventThread::EventMove, 60, 50, 0.8, -1,
                                       neet::QuokkaCanvas::TouchMouseLeft);
            // Busy: the close is refused while the gesture is queued.
            child->Close();
            vcl::Application().ProcessMessages();
            EXPECT_EQ(MainForm->MDIChildCount(), 1);
        }
        child->FreeAC();
        EXPECT_TRUE(child->Freed());
        EXPECT_EQ(child->EventThread(), nullptr);
        EXPECT_EQ(child->DocCanvas(), nullptr);
        delete child;
        vcl::Application().ProcessMessages();
        EXPECT_EQ(MainForm->MDIChildCount(), 0) << started;
    }
    sys->inputQueue = queue;
}

}  // namespace
