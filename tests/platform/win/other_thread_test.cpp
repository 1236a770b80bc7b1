// What the platform does when the input thread reaches it: widgets stay on
// the UI thread.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <thread>

#include "platform/win/cursor.h"
#include "platform/win/keyboard.h"
#include "platform/win/message_box.h"
#include "platform/win/testing.h"

namespace {

TEST(OtherThread, AMessageBoxIsNotShownAndAnswersCancel) {
    int answer = -1;
    // The call runs off the UI thread, where no widget may be made, so no box opens and the answer
    // is IDCANCEL.
    std::thread t([&answer] { answer = win::MessageBoxW(0, L"text", L"caption", win::MB_OKCANCEL); });
    t.join();
    EXPECT_EQ(answer, win::IDCANCEL);
}

TEST(OtherThread, TheWaitCursorIsPostedToTheUIThread) {
    win::HCURSOR before = 0;
    // SetCursor returns the previous cursor, kept here so it can be restored.
    std::thread t([&before] { before = win::SetCursor(win::IDC_WAIT); });
    t.join();
    // GetCursor already reports the wait cursor, but the override cursor only appears once
    // processEvents runs what was posted to the UI thread.
    EXPECT_EQ(win::GetCursor(), win::IDC_WAIT);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "not yet: the UI thread has not run";
    QCoreApplication::processEvents();
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Restoring from the UI thread removes the override at once, without waiting for
    // processEvents.
    win::SetCursor(before);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(OtherThread, HeldKeysCanBeAskedFromAnyThread) {
    ASSERT_TRUE(win::testing::KeyDown('Q'));
    bool down = false;
    std::thread t([&down] { down = (win::GetKeyState('Q') & 0x8000) != 0; });
    t.join();
    // The key is released before the check so it never stays held for later tests.
    win::testing::KeyUp('Q');
    EXPECT_TRUE(down);
}

}  // namespace
