/*
 * Checks the message-box wrapper, the millisecond tick and its running average, nested wait
 * cursors, the display-profile lookup and the platform predicates. The dialog fixture swaps the
 * message box for a hook that records each request and returns answer_. That lets flags, caption,
 * text and owner be compared without a box appearing.
 */
#include "engine/base/system.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/win/color_profile.h"

namespace {

using namespace neet;

// Every box of this file is answered by the hook; none is ever shown.
class NDialogTest : public testing::Test {
protected:
    // The title is global and tests change it with SetTitle, so it is saved first.
    void SetUp() override {
        saved_ = NDialog::gDialogTitle;
        win::SetMessageBoxHook([this](const win::MessageBoxRequest& r) {
            last_ = r;
            return answer_;
        });
    }
    void TearDown() override {
        // The hook captures this fixture, so it is removed before the fixture goes away.
        win::SetMessageBoxHook(nullptr);
        NDialog::gDialogTitle = saved_;
    }
    std::wstring saved_;
    win::MessageBoxRequest last_;
    int answer_ = 0;
};

TEST_F(NDialogTest, ResultCodesForEachButtonSet) {
    // Answers map to the wrapper's own codes: OK 1, Cancel 2, Yes 3, No 4, Retry 5. Anything else,
    // including a failed box's 0, gives 0, and every box is asked to stay topmost.
    struct Case {
        int buttons;
        unsigned mbSet;
        int answer;
        int result;
    } const cases[] = {
        {NDialog::kOK, win::MB_OK, win::IDOK, 1},
        {NDialog::kOKCancel, win::MB_OKCANCEL, win::IDOK, 1},
        {NDialog::kOKCancel, win::MB_OKCANCEL, win::IDCANCEL, 2},
        {NDialog::kYesNo, win::MB_YESNO, win::IDYES, 3},
        {NDialog::kYesNo, win::MB_YESNO, win::IDNO, 4},
        {NDialog::kYesNoCancel, win::MB_YESNOCANCEL, win::IDYES, 3},
        {NDialog::kYesNoCancel, win::MB_YESNOCANCEL, win::IDNO, 4},
        {NDialog::kYesNoCancel, win::MB_YESNOCANCEL, win::IDCANCEL, 2},
        {NDialog::kRetryCancel, win::MB_RETRYCANCEL, win::IDRETRY, 5},
        {NDialog::kRetryCancel, win::MB_RETRYCANCEL, win::IDCANCEL, 2},
        // Answers the sets do not offer, and a failed box, are 0.
        {NDialog::kRetryCancel, win::MB_RETRYCANCEL, win::IDABORT, 0},
        {NDialog::kOK, win::MB_OK, win::IDIGNORE, 0},
        {NDialog::kOK, win::MB_OK, 0, 0},
        // An unknown button set still shows its message, with OK.
        {7, win::MB_OK, win::IDOK, 1},
    };
    for (const Case& c : cases) {
        answer_ = c.answer;
        EXPECT_EQ(NDialog::Show(0, L"text", NDialog::kPlain, c.buttons), c.result)
            << "buttons " << c.buttons << " answer " << c.answer;
        EXPECT_EQ(last_.flags & win::MB_TYPEMASK, c.mbSet);
        EXPECT_TRUE(last_.flags & win::MB_TOPMOST);
    }
}

TEST_F(NDialogTest, IconsAndCaption) {
    struct Case {
        int type;
        unsigned icon;
    } const cases[] = {{NDialog::kPlain, 0},
                       {NDialog::kInformation, win::MB_ICONINFORMATION},
                       {NDialog::kWarning, win::MB_ICONWARNING},
                       {NDialog::kQuestion, win::MB_ICONQUESTION},
                       {9, 0}};
    // The title set here is the caption of every later Show without its own caption, and the
    // unknown type 9 shows no icon.
    NDialog::SetTitle(L"kovrin+");
    for (const Case& c : cases) {
        answer_ = win::IDNO;
        EXPECT_EQ(NDialog::Show(5, L"保存しますか?", c.type, NDialog::kYesNoCancel), 4);
        EXPECT_EQ(last_.flags & win::MB_ICONMASK, c.icon) << c.type;
        EXPECT_EQ(last_.caption, L"kovrin+");
        EXPECT_EQ(last_.text, L"保存しますか?");
        EXPECT_EQ(last_.owner, 5u);
    }
    // The overload taking a caption uses it instead of the global title.
    NDialog::Show(0, L"Own caption", L"text", NDialog::kWarning, NDialog::kOK);
    EXPECT_EQ(last_.caption, L"Own caption");
}

TEST(TickTest, MonotonicMilliseconds) {
    const uint64_t a = NTick();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const uint64_t b = NTick();
    // The lower bound allows a millisecond of slack against the 20 ms sleep, and the upper bound
    // rules out a wrong unit such as microseconds.
    EXPECT_GE(b - a, 19u);
    EXPECT_LT(b - a, 10000u);
}

TEST(TickTest, AverageOfTheLastTen) {
    CAverageTick t;
    EXPECT_EQ(t.ms(), 0u);
    for (int i = 0; i < 2; ++i) {
        t.begin();
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        t.end();
    }
    EXPECT_GE(t.ms(), 59u);
    // Ten near-zero pairs fill the window, pushing out the two 60 ms pairs.
    for (int i = 0; i < 10; ++i) {
        t.begin();
        t.end();
    }
    EXPECT_LT(t.ms(), 6u);  // the two long ones have dropped out
}

TEST(WaitCursorTest, NestedPairsRestore) {
    const win::HCURSOR before = win::GetCursor();
    // BeginWaitCursor returns the cursor it replaced: the outer call gets the original and the
    // inner one gets the wait cursor. Ending the inner pair therefore leaves the wait cursor up
    // until the outer pair ends.
    const win::HCURSOR outer = BeginWaitCursor();
    EXPECT_EQ(outer, before);
    EXPECT_EQ(win::GetCursor(), win::LoadCursorW(win::IDC_WAIT));
    const win::HCURSOR inner = BeginWaitCursor();
    EndWaitCursor(inner);
    EXPECT_EQ(win::GetCursor(), win::LoadCursorW(win::IDC_WAIT));
    EndWaitCursor(outer);
    EXPECT_EQ(win::GetCursor(), before);
}

TEST(DisplayProfileTest, FirstReportedWinsAndNoneKeepsPath) {
    // The path persists between calls, so it is emptied before and after to keep other tests
    // unaffected.
    NSetDisplayProfilePath(L"");
    NSetDisplayProfilePathAuto();  // nothing named on this desktop
    EXPECT_EQ(NDisplayProfilePath(), L"");
    win::SetDisplayProfiles({L"/usr/share/color/icc/a.icc", L"/usr/share/color/icc/b.icc"});
    NSetDisplayProfilePathAuto();
    EXPECT_EQ(NDisplayProfilePath(), L"/usr/share/color/icc/a.icc");
    // A lookup that finds no profile keeps the earlier path instead of clearing it.
    win::SetDisplayProfiles({});
    NSetDisplayProfilePathAuto();
    EXPECT_EQ(NDisplayProfilePath(), L"/usr/share/color/icc/a.icc");
    NSetDisplayProfilePath(L"");
}

TEST(PlatformTest, Predicates) {
    static_assert(IsWin32() && !IsQt() && !IsAndroid() && !IsIOS() && !IsUnity() && !IsWebAssembly());
    EXPECT_FALSE(IsKeydown(0));  // no such key
}

}  // namespace
