/*
 * Tests the progress dialog and the KviProgress report function. They cover the dialog's fixed
 * layout, and how percent, step and count reports move the bar and write the status text. They
 * also cover that the window appears only once more than a second has passed, how a cancel lasts
 * until the next Initialize, Shift held at the start, and reports from another thread. The fixture
 * creates FormProgress in English and calls Initialize before each test. Tests advance clock_ to
 * set the elapsed time that reports see.
 */
#include "app/project/progress_form.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>

#include "engine/base/message.h"
#include "engine/base/progress.h"
#include "platform/vcl/testing.h"
#include "platform/win/keyboard.h"
#include "platform/win/testing.h"
#include "tests/support/report_clock.h"

namespace {

// A report carrying only a percentage.
neet::CCallbackInfo Percent(double p) {
    neet::CCallbackInfo i;
    i.SetPercent(p);
    return i;
}
// A report of step i out of n; for example (3, 10) expects a bar of 30.
neet::CCallbackInfo Step(int i, int n) {
    neet::CCallbackInfo c;
    c.SetStep(i, n);
    return c;
}
// A report carrying only a count, which cycles the bar rather than filling it.
neet::CCallbackInfo Count(int n) {
    neet::CCallbackInfo c;
    c.SetCount(n);
    return c;
}

// The window as the program creates it, in English, with a clock the test moves.
class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        neet::SetSLocale(1);
        vcl::Application().CreateForm(FormProgress);
        // Initialize begins a new operation; the cancel test shows it also clears a cancel left
        // from the last one.
        FormProgress->Initialize();
    }
    void TearDown() override {
        vcl::Application().DestroyComponents();
        FormProgress = nullptr;
        neet::SetSLocale(0);
    }
    std::wstring Text() const { return FormProgress->StatusBar->SimpleText(); }
    int Bar() const { return FormProgress->ProgressBar->Position(); }

    // Tests advance this clock to set the elapsed time; nothing else moves it.
    kvtest::StillReportClock clock_;
};

TEST_F(ProgressTest, IsTheDialogItIsDescribedAs) {
    TFormProgress& f = *FormProgress;
    EXPECT_EQ(f.Caption(), L"処理中です...");
    EXPECT_EQ(f.ClientWidth(), 319);
    EXPECT_EQ(f.ClientHeight(), 56);
    EXPECT_EQ(f.BorderStyle(), vcl::bsDialog);
    EXPECT_EQ(f.BorderIcons(), 0u);
    EXPECT_EQ(f.FormStyle(), vcl::fsStayOnTop);
    EXPECT_EQ(f.BitBtnCancel->Caption(), L"中断");
    EXPECT_TRUE(f.StatusBar->SimplePanel());
    // The status bar sits at the bottom of the 56-pixel client area, so its top is 56 - 19 = 37.
    EXPECT_EQ(f.StatusBar->Top(), 56 - 19);
    EXPECT_FALSE(f.Visible());
}

TEST_F(ProgressTest, ReportsMoveTheBarAndWriteTheStatusOnceShown) {
    struct Case {
        const char* name;
        // This value is absolute, so the loop advances the clock by the difference from the
        // previous case; the cases must therefore be in rising order.
        std::uint64_t after;  // ms since the start
        neet::CCallbackInfo info;
        bool shown;
        int bar;
        std::wstring text;
    };
    // The cases run in sequence against one window, so a case's expectations depend on the earlier
    // ones. For example, the window, once shown at 1001 ms, stays visible. Worked values: 45.2
    // shows 45, 99.7 shows 99, and a count of 250 puts the bar at 50. Step(3, 0) is read as 3 of
    // 1, giving a full bar. A percent of 1e300 fills the bar but prints 1073741824.
    const Case cases[] = {
        {"900 ms: still hidden, the bar moves, no text", 900, Percent(40), false, 40, L""},
        {"just past a second: shown", 1001, Percent(45.2), true, 45, L"45 % (1 seconds elapsed)"},
        {"percentage", 3400, Percent(45.2), true, 45, L"45 % (3 seconds elapsed)"},
        {"99.7 is truncated", 3400, Percent(99.7), true, 99, L"99 % (3 seconds elapsed)"},
        {"exactly 0 empties the text", 3400, Percent(0), true, 0, L""},
        {"step", 5000, Step(3, 10), true, 30, L"3/10 (5 seconds elapsed)"},
        {"3 of 0 is 3 of 1", 5000, Step(3, 0), true, 100, L"3/1 (5 seconds elapsed)"},
        {"count cycles the bar", 12000, Count(250), true, 50, L"12 seconds elapsed"},
        {"not a number counts as 0", 12000, Percent(std::nan("")), true, 0, L"0 % (12 seconds elapsed)"},
        {"far past 100", 12000, Percent(1e300), true, 100, L"1073741824 % (12 seconds elapsed)"},
    };
    std::uint64_t now = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clock_.Advance(c.after - now);
        now = c.after;
        // True means the operation was not cancelled.
        EXPECT_TRUE(KviProgress(c.info));
        EXPECT_EQ(FormProgress->Visible(), c.shown);
        EXPECT_EQ(Bar(), c.bar);
        EXPECT_EQ(Text(), c.text);
    }
    // Another kind leaves the bar and writes an empty text.
    neet::CCallbackInfo odd = Count(7);
    // Kind 9 matches none of the percent, step or count kinds.
    odd.kind = 9;
    EXPECT_TRUE(KviProgress(odd));
    EXPECT_EQ(Bar(), 100);
    EXPECT_EQ(Text(), L"");
}

TEST_F(ProgressTest, CancelTakesEffectAtTheNextReportAndHoldsUntilTheNextStart) {
    clock_.Advance(1500);
    ASSERT_TRUE(KviProgress(Percent(10)));
    ASSERT_TRUE(FormProgress->Visible());
    // The click arrives while a report lets the windows handle their events.
    vcl::testing::Later([] { vcl::testing::Click(FormProgress->BitBtnCancel); });
    EXPECT_TRUE(KviProgress(Percent(20)));
    EXPECT_FALSE(KviProgress(Percent(30)));
    EXPECT_EQ(Bar(), 20);                   // nothing is updated once cancelled
    // Hiding the window does not clear the cancel; the next report still returns false.
    FormProgress->Hide();                   // the operation ends
    EXPECT_FALSE(KviProgress(Percent(0)));  // left over from before
    FormProgress->Initialize();
    EXPECT_TRUE(KviProgress(Percent(0)));
}

TEST_F(ProgressTest, StartedWithShiftHeldItNeverShows) {
    // Shift only needs to be down when BeforeProgress(true) reads it; it is released before any
    // report.
    win::testing::KeyDown(win::VK_SHIFT);
    neet::BeforeProgress(true);
    win::testing::KeyUp(win::VK_SHIFT);
    FormProgress->Initialize();
    clock_.Advance(5000);
    EXPECT_TRUE(KviProgress(Percent(50)));
    EXPECT_FALSE(FormProgress->Visible());
    EXPECT_EQ(Bar(), 50);
    EXPECT_EQ(Text(), L"");
    // This pairs with the BeforeProgress call above.
    neet::AfterProgress();
}

TEST_F(ProgressTest, AReportFromAnotherThreadOnlyReadsTheCancel) {
    clock_.Advance(5000);
    bool first = false, second = true;
    // Although 5 s have passed, a report from a thread other than the one that created the window
    // shows nothing and leaves the bar at 0. It still returns true because nothing was cancelled.
    std::thread([&] { first = KviProgress(Percent(50)); }).join();
    EXPECT_TRUE(first);
    EXPECT_FALSE(FormProgress->Visible());
    EXPECT_EQ(Bar(), 0);
    // A cancel clicked on the main thread is still seen by the next report from another thread.
    FormProgress->BitBtnCancelClick(nullptr);
    std::thread([&] { second = KviProgress(Percent(60)); }).join();
    EXPECT_FALSE(second);
}

}  // namespace
