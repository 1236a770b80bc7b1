/*
 * SetCursor with the loaded wait cursor becomes Qt's application override cursor. Setting it twice
 * returns it without stacking, restoring the previous one removes the override, and an unknown
 * cursor id loads as 0.
 */
#include "platform/win/cursor.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>

namespace {

TEST(CursorTest, WaitCursorOverridesUntilSetBack) {
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    const win::HCURSOR wait = win::LoadCursorW(win::IDC_WAIT);
    const win::HCURSOR prev = win::SetCursor(wait);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Setting it again does not stack a second override.
    EXPECT_EQ(win::SetCursor(wait), wait);
    EXPECT_EQ(win::SetCursor(prev), wait);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(win::LoadCursorW(12345), 0u);
}

}  // namespace
