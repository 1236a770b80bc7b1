// The input thread of one document window: the window pushes the press,
// moves and release of a gesture that may draw a brush stroke, and this
// thread hands them to the canvas one by one, so drawing never holds up the
// window. Moves while nothing is pressed and the queue is empty run at once
// on the pushing thread. Of a run of queued moves outside a stroke only the
// first and last are dispatched; during a stroke every move is.
//
// Threads: Push and the polls run on the UI thread; the dispatch, the
// canvas's handlers and the stroke driver run on the input thread. The
// queue and its index are guarded by one mutex, held only for short reads
// and changes, never during a canvas call; the polled words are atomics.
// The canvas's own locks serialise its calls from the two threads. From a
// queued press to its release this thread keeps the document locked; the
// UI thread, which pushes that release, must only try the lock meanwhile.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/input/canvas.h"

namespace neet {

class CMangaCore;

class QuokkaEventThread {
public:
    enum EventType : int32_t { EventPress = 0, EventMove = 1, EventRelease = 2 };
    struct MouseEvent {
        EventType type = EventMove;
        double x = 0, y = 0, pressure = 0;
        int32_t id = -1;
        QuokkaCanvas::TouchType kind = QuokkaCanvas::TouchMouseLeft;
    };
    // The idle loop's look at the queue.
    static constexpr int kIdleSleepMs = 5;

    QuokkaEventThread() = default;
    // Stops the thread: an open gesture is cancelled (its stroke leaves the
    // layer as it was), then the thread is joined.
    ~QuokkaEventThread();
    QuokkaEventThread(const QuokkaEventThread&) = delete;
    QuokkaEventThread& operator=(const QuokkaEventThread&) = delete;

    void Set(QuokkaCanvas* c) { canvas = c; }
    // Queues one event; the first push starts the thread.
    void Push(EventType type, double x, double y, double pressure, int id, QuokkaCanvas::TouchType kind);
    // The queue holds records, dispatched or not, until a drained gesture resets it.
    bool Processing();
    int64_t QueueIndex();
    int32_t SkipMoveCount() const { return skipCount.load(); }
    uint32_t MangaUpdate() const { return updateWord.load(); }
    bool Stroked() const { return stroked.load(); }
    bool Brushing() const { return brushing.load(); }
    bool MouseDown() const { return mouseDown.load(); }
    bool Done() const { return done.load(); }
    void SetDone(bool v) { done = v; }
    void LockThread() { lock.lock(); }
    void UnlockThread() { lock.unlock(); }
    void StartThread();
    // Resets the counters and flags (the queue itself stays).
    void Init();
    // Asks the thread to stop; events pushed after it are not dispatched.
    void Terminate();

private:
    void Execute();
    void Dispatch(const MouseEvent& ev);
    // Unlocks the document a queued press locked.
    void ReleaseDocument();

    QuokkaCanvas* canvas = nullptr;
    std::atomic<bool> notStarted{true};
    std::atomic<bool> done{false};
    std::atomic<uint32_t> updateWord{0};
    std::atomic<bool> stroked{false};
    std::atomic<bool> brushing{false};
    std::atomic<bool> mouseDown{false};
    std::atomic<int32_t> skipCount{0};
    std::vector<MouseEvent> queue;
    int64_t queueIndex = 0;
    std::vector<int32_t> downIds;  // the contacts pushed down and not yet up
    std::mutex lock;
    std::atomic<bool> terminated{false};
    // A press was dispatched and its release not yet.
    bool gestureOpen = false;
    MouseEvent lastPress;
    CMangaCore* heldCore = nullptr;  // locked by this thread from press to release
    std::thread worker;
};

}  // namespace neet
