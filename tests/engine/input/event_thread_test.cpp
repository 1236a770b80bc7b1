// The input thread: which queued events reach the canvas, the polled words,
// and that a queued stroke draws what a direct one draws.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/document/engine.h"
#include "engine/input/canvas.h"
#include "engine/input/event.h"
#include "engine/input/event_thread.h"
#include "tests/engine/input/input_support.h"

namespace neet::inputtest {
namespace {

// A dispatcher that records what reaches it and may say a stroke is drawn.
class LogEvent : public CMangaEvent {
public:
    using CMangaEvent::CMangaEvent;
    // Each override returns its own bit (1, 2 or 4), so the thread's OR-ed update word shows which
    // kinds of event ran.
    uint32_t OnMouseDown(win::HWND, TButtonType, double x, double, double) override {
        Log("press", x);
        return 0x1;
    }
    uint32_t OnMouseMove(win::HWND, TButtonType, double x, double, double) override {
        Log("move", x);
        return 0x2;
    }
    uint32_t OnMouseUp(win::HWND, TButtonType, double x, double, double) override {
        Log("release", x);
        return 0x4;
    }
    // Reports the flag the test sets; the thread reads it to decide whether moves are thinned.
    bool Brushing() const override { return stroke; }
    // Both the input thread and the test thread touch the log, so entries are added under logLock,
    // with x truncated to an int and the calling thread's id.
    void Log(const char* what, double x) {
        std::lock_guard guard(logLock);
        log.push_back(std::string(what) + " " + std::to_string(static_cast<int>(x)));
        threads.push_back(std::this_thread::get_id());
    }
    std::mutex logLock;
    std::vector<std::string> log;
    std::vector<std::thread::id> threads;
    bool stroke = false;
};

// Waits for the thread to drain a gesture; the thread polls every 5 ms.
void WaitDone(QuokkaEventThread& t) {
    // Up to 4000 polls of 1 ms, about four seconds, before the test fails.
    for (int i = 0; i < 4000 && !t.Done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(t.Done());
}

class EventThreadTest : public ::testing::Test {
public:
    void SetUp() override {
        // The canvas builds its dispatcher through this factory, so the test keeps a raw pointer
        // to the LogEvent that the canvas owns.
        canvas = std::make_unique<QuokkaCanvas>(nullptr,
                                                [this](CMangaView* v, CMangaUndo* u, CMangaControl* c, CTablet* t) {
                                                    auto e = std::make_unique<LogEvent>(v, u, c, t);
                                                    event = e.get();
                                                    return e;
                                                });
        canvas->Initialize(64, 64, 72);
        canvas->OnResize(64, 64);
        // Attached only after the canvas is sized, so queued events meet a ready document.
        thread.Set(canvas.get());
    }
    std::unique_ptr<QuokkaCanvas> canvas;
    LogEvent* event = nullptr;
    // Declared after the canvas: stopped and joined before it goes.
    QuokkaEventThread thread;
};

// With no press, each move is dispatched inside Push on the caller's thread, and nothing is left
// processing.
TEST_F(EventThreadTest, HoverMovesRunAtOnceOnThePushingThread) {
    thread.Push(QuokkaEventThread::EventMove, 5, 5, 0, -1, QuokkaCanvas::TouchMouseLeft);
    thread.Push(QuokkaEventThread::EventMove, 6, 5, 0, -1, QuokkaCanvas::TouchMouseLeft);
    EXPECT_FALSE(thread.Processing());
    ASSERT_EQ(event->log, (std::vector<std::string>{"move 5", "move 6"}));
    EXPECT_EQ(event->threads[0], std::this_thread::get_id());
    EXPECT_EQ(event->threads[1], std::this_thread::get_id());
}

// Outside a stroke, only moves 1 and 4 reach the dispatcher. During a stroke all four do and none
// count as skipped.
TEST_F(EventThreadTest, MovesOutsideAStrokeAreThinnedToTheFirstAndLast) {
    struct Case {
        bool stroke;
        std::vector<std::string> dispatched;
        int skipped;
    };
    const Case cases[] = {
        {false, {"press 0", "move 1", "move 4", "release 5"}, 3},
        {true, {"press 0", "move 1", "move 2", "move 3", "move 4", "release 5"}, 0},
    };
    // The skip counter accumulates across gestures, so each case checks only its own rise.
    int skipBefore = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stroke);
        event->stroke = c.stroke;
        event->log.clear();
        event->threads.clear();
        {
            // The document held: the thread stops at the press until the
            // whole gesture is queued.
            CMangaCoreLock hold(canvas->Core());
            thread.Push(QuokkaEventThread::EventPress, 0, 0, 1, -1, QuokkaCanvas::TouchMouseLeft);
            for (int i = 1; i <= 4; ++i)
                thread.Push(QuokkaEventThread::EventMove, i, 0, 1, -1, QuokkaCanvas::TouchMouseLeft);
            thread.Push(QuokkaEventThread::EventRelease, 5, 0, 1, -1, QuokkaCanvas::TouchMouseLeft);
            EXPECT_TRUE(thread.Processing());
            EXPECT_FALSE(thread.MouseDown());
        }
        WaitDone(thread);
        EXPECT_FALSE(thread.Processing());
        EXPECT_EQ(thread.QueueIndex(), 0);
        // The log is read under its lock, matching how the thread writes it.
        std::lock_guard guard(event->logLock);
        EXPECT_EQ(event->log, c.dispatched);
        for (std::thread::id id : event->threads) EXPECT_NE(id, std::this_thread::get_id());
        // 0x1 | 0x2 | 0x4 = 0x7.
        EXPECT_EQ(thread.MangaUpdate(), 0x7u) << "the OR of the press's, moves' and release's words";
        EXPECT_EQ(thread.Stroked(), c.stroke);
        EXPECT_EQ(thread.SkipMoveCount(), skipBefore + c.skipped);
        skipBefore = thread.SkipMoveCount();
        // Re-arms Done so the next gesture's WaitDone waits again.
        thread.SetDone(false);
    }
}

}  // namespace
}  // namespace neet::inputtest

namespace neet::inputtest {
namespace {

// Polls the log size under its lock for about four seconds and fails the test if fewer than n
// entries appear.
void WaitLogged(LogEvent* e, size_t n) {
    for (int i = 0; i < 4000; ++i) {
        {
            std::lock_guard guard(e->logLock);
            if (e->log.size() >= n) return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    FAIL() << "the thread dispatched nothing";
}

TEST_F(EventThreadTest, TheDocumentStaysLockedFromAQueuedPressToItsRelease) {
    CMangaEngine* core = canvas->Core();
    thread.Push(QuokkaEventThread::EventPress, 0, 0, 1, -1, QuokkaCanvas::TouchMouseLeft);
    WaitLogged(event, 1);
    // Once the press is dispatched, the input thread holds the document lock until the release.
    EXPECT_FALSE(core->TryLock()) << "mid-gesture the UI thread must not get it";
    thread.Push(QuokkaEventThread::EventRelease, 1, 0, 1, -1, QuokkaCanvas::TouchMouseLeft);
    WaitDone(thread);
    ASSERT_TRUE(core->TryLock());
    core->Unlock();
}

TEST(EventThreadEnd, DestructionMidGestureCancelsAndUnlocks) {
    LogEvent* event = nullptr;
    QuokkaCanvas canvas(nullptr, [&event](CMangaView* v, CMangaUndo* u, CMangaControl* c, CTablet* t) {
        auto e = std::make_unique<LogEvent>(v, u, c, t);
        event = e.get();
        return e;
    });
    canvas.Initialize(64, 64, 72);
    {
        // The inner scope destroys the thread while the press is still held. The destructor sends
        // a release at the press's x = 3, clears the touches and frees the document lock.
        QuokkaEventThread thread;
        thread.Set(&canvas);
        thread.Push(QuokkaEventThread::EventPress, 3, 0, 1, -1, QuokkaCanvas::TouchMouseLeft);
        WaitLogged(event, 1);
    }
    // The dispatcher belongs to the canvas, which is still alive, so its log can be read here.
    std::lock_guard guard(event->logLock);
    EXPECT_EQ(event->log, (std::vector<std::string>{"press 3", "release 3"}));
    EXPECT_EQ(canvas.GetTouchCount(), 0);
    ASSERT_TRUE(canvas.Core()->TryLock());
    canvas.Core()->Unlock();
}

}  // namespace
}  // namespace neet::inputtest
