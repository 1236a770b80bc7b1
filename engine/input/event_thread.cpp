#include "engine/input/event_thread.h"

#include <algorithm>
#include <chrono>

#include "engine/document/core.h"
#include "engine/document/engine.h"
#include "engine/input/event.h"

namespace neet {

QuokkaEventThread::~QuokkaEventThread() {
    Terminate();
    if (worker.joinable()) worker.join();
}

void QuokkaEventThread::Terminate() { terminated = true; }

void QuokkaEventThread::StartThread() {
    if (worker.joinable()) return;
    worker = std::thread([this] { Execute(); });
}

void QuokkaEventThread::Init() {
    canvas = nullptr;
    {
        std::lock_guard guard(lock);
        queueIndex = 0;
        downIds.clear();
    }
    notStarted = true;
    done = false;
    skipCount = 0;
    mouseDown = false;
    stroked = false;
    brushing = false;
    updateWord = 0;
}

bool QuokkaEventThread::Processing() {
    std::lock_guard guard(lock);
    return !queue.empty();
}

int64_t QuokkaEventThread::QueueIndex() {
    std::lock_guard guard(lock);
    return queueIndex;
}

void QuokkaEventThread::Push(EventType type, double x, double y, double pressure, int id,
                             QuokkaCanvas::TouchType kind) {
    if (terminated) return;
    if (notStarted.exchange(false)) StartThread();
    {
        // The input thread empties and resets the queue: its emptiness is
        // asked under the lock.
        std::unique_lock guard(lock);
        // A finger's release while the pen stays down leaves the gesture
        // open: the pen's later moves still go through the queue, since run
        // here they would wait for the document the input thread holds.
        const auto held = std::find(downIds.begin(), downIds.end(), id);
        if (type == EventPress && held == downIds.end()) downIds.push_back(id);
        if (type == EventRelease && held != downIds.end()) downIds.erase(held);
        if (type != EventMove) mouseDown = !downIds.empty();
        if (type != EventMove || mouseDown || !queue.empty()) {
            queue.push_back({type, x, y, pressure, id, kind});
            return;
        }
    }
    if (canvas != nullptr) canvas->OnTouchMove(x, y, pressure, id);
}

void QuokkaEventThread::Dispatch(const MouseEvent& ev) {
    if (canvas == nullptr) return;
    switch (ev.type) {
    case EventPress:
        updateWord = 0;
        // The document stays locked until the gesture's release: the UI
        // thread's readers only try it, and never wait for a stroke.
        if (heldCore == nullptr) {
            heldCore = canvas->Core();
            if (heldCore != nullptr) heldCore->Lock();
        }
        updateWord |= canvas->OnTouchPress(ev.x, ev.y, ev.pressure, ev.id, ev.kind);
        stroked = false;
        gestureOpen = true;
        lastPress = ev;
        break;
    case EventMove: updateWord |= canvas->OnTouchMove(ev.x, ev.y, ev.pressure, ev.id); break;
    case EventRelease:
        updateWord |= canvas->OnTouchRelease(ev.x, ev.y, ev.pressure, ev.id);
        // Another contact still down keeps the gesture (and the document).
        gestureOpen = canvas->GetTouchCount() > 0;
        break;
    }
    if (!gestureOpen) ReleaseDocument();
    brushing = canvas->Event()->Brushing();
    if (brushing) stroked = true;
}

void QuokkaEventThread::Execute() {
    while (!terminated) {
        MouseEvent ev;
        bool waiting = false;
        {
            std::lock_guard guard(lock);
            if (queueIndex < static_cast<int64_t>(queue.size())) {
                waiting = true;
                ev = queue[static_cast<size_t>(queueIndex)];
                // Outside a stroke the moves between the first and the last
                // of a run are dropped.
                if (ev.type == EventMove && canvas != nullptr && !canvas->Event()->Brushing()) {
                    int64_t last = queueIndex;
                    while (last + 1 < static_cast<int64_t>(queue.size()) &&
                           queue[static_cast<size_t>(last + 1)].type == EventMove)
                        ++last;
                    if (last > queueIndex) {
                        skipCount += static_cast<int32_t>(last - queueIndex);
                        queueIndex = last - 1;
                    }
                }
                ++queueIndex;
            }
        }
        if (!waiting) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kIdleSleepMs));
            continue;
        }
        Dispatch(ev);
        std::lock_guard guard(lock);
        if (!mouseDown && queueIndex >= static_cast<int64_t>(queue.size())) {
            queue.clear();
            queueIndex = 0;
            done = true;
        }
    }
    // A gesture left open is cancelled: its stroke leaves the layer as it was.
    if (gestureOpen && canvas != nullptr) {
        {
            CMangaCoreLock documentLock(canvas->Core());
            canvas->Event()->OnCancelBrush(0);
        }
        canvas->OnTouchRelease(lastPress.x, lastPress.y, 0.0, lastPress.id);
        gestureOpen = false;
    }
    ReleaseDocument();
}

void QuokkaEventThread::ReleaseDocument() {
    if (heldCore != nullptr) heldCore->Unlock();
    heldCore = nullptr;
}

}  // namespace neet
