/*
 * Checks the progress bracket. BeforeProgress and AfterProgress call the registered hooks and show
 * the wait cursor between them, DisableCancelProgress calls its own hook, and MangaCallback
 * returns the registered callback. Pairs nest, and only the outermost AfterProgress puts the arrow
 * back. KeyDownOnProgress reports whether Shift or Ctrl was held when BeforeProgress ran, and each
 * hook may be left unset.
 */
#include "engine/base/progress.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/win/cursor.h"
#include "platform/win/keyboard.h"
#include "platform/win/testing.h"

namespace {

using namespace neet;

// What the recording hooks saw, in order: "B1" / "B0" start with the flag,
// "A" end, "D" cancel greyed out.
std::string gLog;
void Before(bool flag) { gLog += flag ? "B1 " : "B0 "; }
void After() { gLog += "A "; }
void DisableCancel() { gLog += "D "; }
bool Callback(CCallbackInfo) { return true; }

class ProgressTest : public testing::Test {
protected:
    void SetUp() override {
        gLog.clear();
        // Requiring the arrow at the start means a wait cursor left over by an earlier test fails
        // here instead of passing a later check by chance.
        ASSERT_EQ(win::GetCursor(), win::LoadCursorW(win::IDC_ARROW));
    }
    void TearDown() override {
        SetBeforeProgressCallback(nullptr);
        SetAfterProgressCallback(nullptr);
        SetDisableCancelProgressCallback(nullptr);
        SetMangaCallback(nullptr);
        win::SetCursor(win::LoadCursorW(win::IDC_ARROW));
    }
    void Register() {
        SetBeforeProgressCallback(&Before);
        SetAfterProgressCallback(&After);
        SetDisableCancelProgressCallback(&DisableCancel);
        SetMangaCallback(&Callback);
    }
    static bool Waiting() { return win::GetCursor() == win::LoadCursorW(win::IDC_WAIT); }
};

TEST_F(ProgressTest, HooksRunWithTheFlagAndTheWaitCursorComesAndGoes) {
    Register();
    EXPECT_EQ(MangaCallback(), &Callback);
    BeforeProgress(false);
    EXPECT_TRUE(Waiting());
    DisableCancelProgress();
    AfterProgress();
    EXPECT_FALSE(Waiting());
    BeforeProgress(true);
    AfterProgress();
    EXPECT_EQ(gLog, "B0 D A B1 A ");
}

TEST_F(ProgressTest, NestedPairsKeepTheWaitCursorUntilTheOutermostEnds) {
    Register();
    BeforeProgress(false);
    BeforeProgress(true);
    AfterProgress();
    EXPECT_TRUE(Waiting());
    AfterProgress();
    EXPECT_FALSE(Waiting());
    EXPECT_EQ(gLog, "B0 B1 A A ");
}

TEST_F(ProgressTest, WithoutHooksOnlyTheCursorChanges) {
    EXPECT_EQ(MangaCallback(), nullptr);
    BeforeProgress(false);
    EXPECT_TRUE(Waiting());
    DisableCancelProgress();
    AfterProgress();
    EXPECT_FALSE(Waiting());
    EXPECT_EQ(gLog, "");
}

TEST_F(ProgressTest, AnUnpairedEndLeavesTheCursorAlone) {
    Register();
    win::SetCursor(win::LoadCursorW(win::IDC_WAIT));
    // An AfterProgress with no open BeforeProgress still calls its hook but does not restore the
    // arrow.
    AfterProgress();
    EXPECT_TRUE(Waiting());
    EXPECT_EQ(gLog, "A ");
}

TEST_F(ProgressTest, KeyDownOnProgressRecordsShiftOrCtrlAtTheStart) {
    struct Case {
        int vk;  // 0: no key held
        bool recorded;
    } const cases[] = {{0, false}, {win::VK_SHIFT, true}, {win::VK_CONTROL, true},
                       {win::VK_MENU, false}, {'S', false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vk);
        // The key is released before the check, so only a record taken by BeforeProgress can make
        // the answer true. Alt and a letter key do not count.
        if (c.vk != 0) win::testing::KeyDown(c.vk);
        BeforeProgress(false);
        if (c.vk != 0) win::testing::KeyUp(c.vk);
        // The record belongs to the start, not to the keys of now.
        EXPECT_EQ(KeyDownOnProgress(), c.recorded);
        AfterProgress();
        // AfterProgress leaves the record unchanged.
        EXPECT_EQ(KeyDownOnProgress(), c.recorded);
    }
}

}  // namespace
