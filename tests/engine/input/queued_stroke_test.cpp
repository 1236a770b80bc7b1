// Real pen strokes through the input thread, in a paint window that the test
// (the UI thread) keeps repainting: the queued stroke draws what the direct
// one draws, the document stays the input thread's until the release, a
// finger cancels the stroke on the input thread, and a thread destroyed
// mid-stroke leaves the layer as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "engine/base/tool_state.h"
#include "engine/brush/brush_info.h"
#include "engine/document/undo.h"
#include "engine/image/point_access.h"
#include "engine/input/event_thread.h"
#include "tests/support/canvas_host.h"

namespace neet {
namespace {

using Clock = std::chrono::steady_clock;

// One document window with a patterned 32-bit layer.
struct Doc {
    Doc() {
        int index = 0;
        layer = host.core()->AddLayer32(&index, false, false);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                if ((x / 24 + y / 24) % 2 == 0) PointSet(&layer->image32, x, y, TBpp32(0xFF3070B0u));
        host.core()->UpdateCopy();
        host.view()->UpdateView(host.wnd);
        host.Repaint();
        before.Copy(layer->image32);
    }
    bool Same(const Tile32& other) const {
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                if (layer->image32.PixelGet(x, y).value != other.PixelGet(x, y).value) return false;
        return true;
    }
    bool Untouched() const { return Same(before); }
    bool Recorded() const { return host.event()->undo->CanUndo(); }

    kvtest::CanvasHost host{256, 256, 320, 240};
    CMangaLayer* layer = nullptr;
    Tile32 before;
};

// The stroke's samples: a zig-zag of 30 points with rising pressure.
CVector2<double> Sample(int i) { return {40.0 + i * 7.25, 60.0 + (i % 2 == 0 ? 0.0 : 9.5) + i * 2.0}; }
double Pressure(int i) { return 0.3 + i * 0.02; }
constexpr int kSamples = 30;

void Push(QuokkaEventThread& t, QuokkaEventThread::EventType type, CVector2<double> p, double pressure, int id = -1,
          QuokkaCanvas::TouchType kind = QuokkaCanvas::TouchMouseLeft) {
    t.Push(type, p.x, p.y, pressure, id, kind);
}

// Repaints the window (as the UI thread does on its timer) until the
// condition holds; false after two seconds.
template <typename F>
bool RepaintUntil(Doc& d, F done) {
    const auto end = Clock::now() + std::chrono::seconds(2);
    while (!done()) {
        if (Clock::now() > end) return false;
        d.host.Repaint();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class QueuedStrokeTest : public ::testing::Test {
public:
    void SetUp() override {
        pen.type = BRUSH_PEN;
        pen.size = pen.R = 10.0;
        CMangaControl* control = AM()->Control();
        control->SetBrushPen(&pen);
        control->SetColor(TBpp32(0xFFC02010u));
        control->penPressure = true;
        MangaTool()->SetBrushPen();
    }
    void TearDown() override {
        CMangaControl* own = AM()->Control();
        own->SetBrushPen(&own->ownPen);
        own->SetInfo(&own->ownPen);
    }
    // Press and the first `moves` samples pushed; returns once the input
    // thread is drawing the stroke.
    static bool StartStroke(Doc& d, QuokkaEventThread& t, int moves) {
        Push(t, QuokkaEventThread::EventPress, Sample(0), Pressure(0));
        for (int i = 1; i <= moves; ++i) Push(t, QuokkaEventThread::EventMove, Sample(i), Pressure(i));
        return RepaintUntil(d, [&] { return t.Stroked(); });
    }
    CBrushInfo pen;
};

// The same samples drawn directly and through the queue give the same layer
// pixel for pixel and one record each. Meanwhile the UI thread repaints and
// cannot take the document, which it gets back once the release is drawn.
TEST_F(QueuedStrokeTest, AQueuedStrokeDrawsTheDirectOnesPixels) {
    Doc direct;
    ASSERT_TRUE(direct.host.event()->control == AM()->Control());
    QuokkaCanvas* c = direct.host.canvas.get();
    c->OnTouchPress(Sample(0).x, Sample(0).y, Pressure(0), -1, QuokkaCanvas::TouchMouseLeft);
    for (int i = 1; i < kSamples; ++i) c->OnTouchMove(Sample(i).x, Sample(i).y, Pressure(i), -1);
    c->OnTouchRelease(Sample(kSamples - 1).x, Sample(kSamples - 1).y, 0.0, -1);
    ASSERT_FALSE(direct.Untouched());
    ASSERT_TRUE(direct.Recorded());

    Doc queued;
    QuokkaEventThread thread;
    thread.Set(queued.host.canvas.get());
    ASSERT_TRUE(StartStroke(queued, thread, kSamples / 2));
    EXPECT_FALSE(queued.host.core()->TryLock()) << "mid-stroke the document is the input thread's";
    for (int i = kSamples / 2 + 1; i < kSamples; ++i)
        Push(thread, QuokkaEventThread::EventMove, Sample(i), Pressure(i));
    Push(thread, QuokkaEventThread::EventRelease, Sample(kSamples - 1), 0.0);
    ASSERT_TRUE(RepaintUntil(queued, [&] { return thread.Done(); }));
    EXPECT_EQ(thread.SkipMoveCount(), 0) << "a stroke's moves are all drawn";
    ASSERT_TRUE(queued.host.core()->TryLock());
    queued.host.core()->Unlock();
    EXPECT_TRUE(queued.Same(direct.layer->image32));
    EXPECT_TRUE(queued.Recorded());
}

// A finger put down mid-stroke cancels it on the input thread: the layer is
// as before and nothing is recorded. The UI thread pushes the finger and the
// rest of the gesture without waiting for the document; the pen's moves
// after the finger's release still go through the queue.
TEST_F(QueuedStrokeTest, AFingerMidStrokeRestoresTheLayerAndRecordsNothing) {
    Doc d;
    QuokkaEventThread thread;
    thread.Set(d.host.canvas.get());
    ASSERT_TRUE(StartStroke(d, thread, 10));
    ASSERT_FALSE(d.host.core()->TryLock());
    Push(thread, QuokkaEventThread::EventPress, Sample(10), 1.0, 0, QuokkaCanvas::TouchFinger);
    Push(thread, QuokkaEventThread::EventRelease, Sample(10), 1.0, 0, QuokkaCanvas::TouchFinger);
    EXPECT_TRUE(thread.MouseDown()) << "the pen is still down";
    Push(thread, QuokkaEventThread::EventMove, Sample(11), Pressure(11));
    EXPECT_TRUE(thread.Processing()) << "the pen's move waits in the queue, not on the document";
    Push(thread, QuokkaEventThread::EventRelease, Sample(12), 0.0);
    // The pointer hovers on while the thread catches up: queued behind the
    // gesture or, once it is drained, run here at once.
    for (int i = 0; i < 20; ++i) Push(thread, QuokkaEventThread::EventMove, Sample(i), 0.0);
    ASSERT_TRUE(RepaintUntil(d, [&] { return thread.Done(); }));
    EXPECT_TRUE(d.Untouched());
    EXPECT_FALSE(d.Recorded());
    EXPECT_EQ(d.host.canvas->GetTouchCount(), 0);
    ASSERT_TRUE(d.host.core()->TryLock());
    d.host.core()->Unlock();
}

// Destroying the thread mid-stroke cancels the stroke and hands the document
// back.
TEST_F(QueuedStrokeTest, DestructionMidStrokeRestoresTheLayer) {
    Doc d;
    {
        QuokkaEventThread thread;
        thread.Set(d.host.canvas.get());
        ASSERT_TRUE(StartStroke(d, thread, 12));
        // All 13 events taken; the layer is the input thread's, so the
        // test reads it only once the thread is gone.
        ASSERT_TRUE(RepaintUntil(d, [&] { return thread.QueueIndex() >= 13; }));
    }
    EXPECT_TRUE(d.Untouched());
    EXPECT_FALSE(d.Recorded());
    EXPECT_EQ(d.host.canvas->GetTouchCount(), 0);
    ASSERT_TRUE(d.host.core()->TryLock());
    d.host.core()->Unlock();
}

}  // namespace
}  // namespace neet
