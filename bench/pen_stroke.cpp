// A pen stroke through the whole input road: pen samples sent through a
// paint window (the tablet's packets, then the mouse events made from the
// pen), the stroke driver, the layer's refresh, the view's redraw and the
// window's repaint. A 4000 × 4000 32-bit document in a 2560 × 1440 window.
//
// BM_MouseRoad: 1,000 samples at radius 300 (the mouse road: a brush above
// 100 pixels), 0.1 r apart in image coordinates on a zig-zag, about a dab
// each; range(0) = zoom in percent (100, 25). Reported: dabs/s from the
// first event to the last repaint (goal: 500 or more), the latency of one
// sample from its event to the window (median and 99th percentile), and the
// driver's stages per dab: render (slot 0), layer refresh (1), view redraw
// (2). BM_EngineOnly runs the brush engine's own loop (UpdateAll and the fast
// mipmap update) over the same stroke, for comparison. BM_RawRoad: 10,000
// samples at radius 10 on the raw road (tablet packets).
//
// BM_QueuedRoad: the mouse road's stroke at 100 % pushed through the input
// thread, a sample every millisecond, while this (the UI) thread repaints
// the window on a 50 ms watch: dabs/s from the first push to the drained
// queue, and the latency of a sample from its push to the first repaint
// after its dispatch. BM_FastHover: 400 hover moves pushed as fast as they
// come right after a queued stroke's release, while the thread still draws:
// the deepest queue seen, the moves skipped, and the time until drained. The
// pause at the direction decision of a 2,000-point parallel stroke is
// BM_SnapDecision2000 in input_thread.cpp.
//
// BM_WindowMouseRoad and BM_WindowRawRoad run the same strokes through a real
// document window in a main window: mouse messages (or tablet packets between
// a press and a release) → the window's road → canvas → view → the window's
// repaint into its backing image.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/docwindow/doc_window.h"
#include "app/shell/form_last.h"
#include "app/shell/main_form.h"
#include "engine/base/bench_timer.h"
#include "engine/brush/manga_brush.h"
#include "engine/document/density.h"
#include "engine/document/undo.h"
#include "engine/image/mipmap.h"
#include "engine/input/canvas.h"
#include "engine/input/event_thread.h"
#include "engine/input/manager.h"
#include "engine/view/view.h"
#include "engine/view/view_event.h"
#include "engine/view/view_info.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/testing.h"
#include "tests/support/canvas_host.h"

namespace {

using namespace neet;
using Clock = std::chrono::steady_clock;

constexpr int kDoc = 4000, kViewW = 2560, kViewH = 1440;

int64_t g_dabs = 0;

void CountingPen(CMangaBrush& brush, CMangaBrushParam& param, int, double, bool& placed) {
    brush.DrawPen(param, placed);
    if (placed) ++g_dabs;
}

// The zig-zag in image coordinates: across a band of the canvas and back,
// slowly downwards, samples `step` apart.
std::vector<CVector2<double>> ZigZag(int count, double step, double x0, double x1, double y0) {
    std::vector<CVector2<double>> points;
    double x = x0, y = y0, dir = 1;
    for (int i = 0; i < count; ++i) {
        points.emplace_back(x, y);
        x += dir * step;
        if (x > x1 || x < x0) {
            dir = -dir;
            x += 2 * dir * step;
            y += step;
        }
    }
    return points;
}

struct Setup {
    kvtest::CanvasHost host{kDoc, kDoc, kViewW, kViewH};
    CBrushInfo pen;

    Setup(double radius, double zoom) {
        pen.type = BRUSH_PEN;
        pen.pressWidth = false;
        pen.SetSize(2 * radius, true);
        host.event()->control->SetBrushPen(&pen);
        host.event()->control->SetColor(TBpp32(0xFF204080u));
        host.event()->Brush()->Renderer()->SetRenderer(BRUSH_PEN, CountingPen);
        host.view()->event->OnZoom(host.wnd, zoom);
        host.view()->UpdateView(host.wnd);
        host.Repaint();
    }
    ~Setup() {
        CMangaControl* own = host.event()->control;
        own->SetBrushPen(&own->ownPen);
        own->SetInfo(&own->ownPen);
    }
    Setup(const Setup&) = delete;
    Setup& operator=(const Setup&) = delete;
    // The image point under the window's centre.
    CVector2<double> Centre() const {
        CVector2<double> c;
        host.view()->ClientToImage(kViewW / 2.0, kViewH / 2.0, &c.x, &c.y);
        return c;
    }
    // The image points as the window points the pen gives.
    std::vector<CVector2<double>> ToWindow(const std::vector<CVector2<double>>& image) const {
        std::vector<CVector2<double>> out;
        for (const auto& p : image) {
            CVector2<double> w;
            host.view()->ImageToClient(p.x, p.y, &w.x, &w.y);
            out.push_back(w);
        }
        return out;
    }
};

double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
}

// The whole road for one stroke of the given samples; latency per sample in ms.
void RunStroke(benchmark::State& state, Setup& s, const std::vector<CVector2<double>>& window) {
    std::vector<double> latency;
    double seconds = 0;
    int64_t dabs = 0;
    MangaBench()->ClearBrush();
    for (auto _ : state) {
        g_dabs = 0;
        latency.clear();
        const auto start = Clock::now();
        for (const auto& p : window) {
            const auto t0 = Clock::now();
            s.host.Pen(p.x, p.y, 0.8);
            latency.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
        s.host.Pen(window.back().x, window.back().y, 0.0);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        dabs += g_dabs;
        win::testing::PenLeave();
        state.PauseTiming();
        s.host.event()->undo->Clear();
        state.ResumeTiming();
    }
    const double d = std::max<double>(static_cast<double>(dabs), 1.0);
    state.counters["dabs/s"] = static_cast<double>(dabs) / seconds;
    state.counters["dabs/stroke"] = static_cast<double>(dabs) / static_cast<double>(state.iterations());
    state.counters["latency_median_ms"] = Percentile(latency, 0.5);
    state.counters["latency_p99_ms"] = Percentile(latency, 0.99);
    state.counters["render_ms/dab"] = MangaBench()->Ms(0) / d;
    state.counters["refresh_ms/dab"] = MangaBench()->Ms(1) / d;
    state.counters["view_ms/dab"] = MangaBench()->Ms(2) / d;
}

void BM_MouseRoad(benchmark::State& state) {
    const double zoom = static_cast<double>(state.range(0)) / 100.0;
    Setup s(300, zoom);
    const CVector2<double> c = s.Centre();
    const auto image = ZigZag(1000, 30.0, c.x - 1000, c.x + 1000, c.y - 300);
    RunStroke(state, s, s.ToWindow(image));
}

void BM_RawRoad(benchmark::State& state) {
    Setup s(10, 1.0);
    const CVector2<double> c = s.Centre();
    const auto image = ZigZag(10000, 1.0, c.x - 750, c.x + 750, c.y - 10);
    RunStroke(state, s, s.ToWindow(image));
}

// The brush engine alone over the same stroke: UpdateAll per sample and the
// fast mipmap update of what it wrote.
void BM_EngineOnly(benchmark::State& state) {
    const double r = 300;
    Tile32 image, copy;
    image.Resize(kDoc, kDoc);
    copy.Copy(image);
    CMipmapTile<CImage32, CImage32> mipmap;
    mipmap.SetBase(&image);
    mipmap.Resize();
    mipmap.Update();
    CMangaDensity density;
    density.ResizeDensity(kDoc, kDoc);
    CBrushInfo info;
    info.pressWidth = false;
    info.SetSize(2 * r, true);
    CBrushStroke stroke;
    stroke.SetInfo(&info);
    CMangaBrushUpdateInfo update;
    update.size = 2 * r;
    update.color = TBpp32(0xFF204080u);
    CMangaBrush brush;
    brush.SetType(BRUSH_PEN);
    brush.SetRenderer(BRUSH_PEN, CountingPen);
    brush.Set32(&image, &copy, &density, nullptr);
    const auto samples = ZigZag(1000, 0.1 * r, kDoc / 2 - 1000, kDoc / 2 + 1000, kDoc / 2 - 300);
    int64_t dabs = 0;
    double seconds = 0;
    for (auto _ : state) {
        g_dabs = 0;
        stroke.Clear();
        density.ClearDensity();
        const auto start = Clock::now();
        for (const auto& s : samples) {
            CStrokePoint p(s.x, s.y, 0.8, 0.0, 0);
            const int before = stroke.Count();
            stroke.Add(p);
            NRECT out;
            brush.UpdateAll(&stroke, &update, before, true, &out);
            if (!out.IsNull()) UpdateMipmapFast(&mipmap, out.x, out.y, out.w, out.h, brush.LastWritten());
        }
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        dabs += g_dabs;
    }
    state.counters["dabs/s"] = static_cast<double>(dabs) / seconds;
    state.counters["dabs/stroke"] = static_cast<double>(dabs) / static_cast<double>(state.iterations());
}

using Thread = QuokkaEventThread;

void PushSample(Thread& t, Thread::EventType type, const CVector2<double>& p, double pressure) {
    t.Push(type, p.x, p.y, pressure, -1, QuokkaCanvas::TouchMouseLeft);
}

// A queued stroke from this thread: the samples pushed a millisecond apart,
// the window repainted every 50 ms, each sample's latency taken at the first
// repaint after the thread took it.
void BM_QueuedRoad(benchmark::State& state) {
    Setup s(300, 1.0);
    const CVector2<double> c = s.Centre();
    const auto window = s.ToWindow(ZigZag(1000, 30.0, c.x - 1000, c.x + 1000, c.y - 300));
    const auto watch = std::chrono::milliseconds(50);
    std::vector<double> latency;
    std::vector<Clock::time_point> pushed(window.size() + 1);
    double seconds = 0;
    int64_t dabs = 0;
    for (auto _ : state) {
        Thread thread;
        thread.Set(s.host.canvas.get());
        g_dabs = 0;
        latency.clear();
        size_t seen = 0;  // samples whose latency is taken
        Clock::time_point lastRepaint = Clock::now();
        const auto repaint = [&](bool drained) {
            s.host.Repaint();
            lastRepaint = Clock::now();
            const size_t taken = drained ? pushed.size() : static_cast<size_t>(thread.QueueIndex());
            for (; seen < taken && seen < window.size(); ++seen)
                latency.push_back(std::chrono::duration<double, std::milli>(lastRepaint - pushed[seen]).count());
        };
        const auto start = Clock::now();
        for (size_t i = 0; i < window.size(); ++i) {
            pushed[i] = Clock::now();
            PushSample(thread, i == 0 ? Thread::EventPress : Thread::EventMove, window[i], 0.8);
            std::this_thread::sleep_until(start + std::chrono::milliseconds(i + 1));
            if (Clock::now() - lastRepaint >= watch) repaint(false);
        }
        pushed.back() = Clock::now();
        PushSample(thread, Thread::EventRelease, window.back(), 0.0);
        while (!thread.Done()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (Clock::now() - lastRepaint >= watch) repaint(false);
        }
        repaint(true);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        dabs += g_dabs;
        state.PauseTiming();
        s.host.event()->undo->Clear();
        state.ResumeTiming();
    }
    state.counters["dabs/s"] = static_cast<double>(dabs) / seconds;
    state.counters["dabs/stroke"] = static_cast<double>(dabs) / static_cast<double>(state.iterations());
    state.counters["latency_median_ms"] = Percentile(latency, 0.5);
    state.counters["latency_p99_ms"] = Percentile(latency, 0.99);
}

// Hover moves right behind a queued stroke: while the queue still holds the
// stroke they are queued too, and the thread keeps only the first and last
// of the run.
void BM_FastHover(benchmark::State& state) {
    Setup s(300, 1.0);
    const CVector2<double> c = s.Centre();
    const auto window = s.ToWindow(ZigZag(300, 30.0, c.x - 1000, c.x + 1000, c.y - 300));
    constexpr int kHover = 400;
    int64_t deepest = 0, skipped = 0;
    double drainMs = 0;
    for (auto _ : state) {
        Thread thread;
        thread.Set(s.host.canvas.get());
        for (size_t i = 0; i < window.size(); ++i)
            PushSample(thread, i == 0 ? Thread::EventPress : Thread::EventMove, window[i], 0.8);
        PushSample(thread, Thread::EventRelease, window.back(), 0.0);
        int64_t count = static_cast<int64_t>(window.size()) + 1;
        for (int i = 0; i < kHover; ++i) {
            PushSample(thread, Thread::EventMove, {100.0 + i, 100.0 + (i % 7)}, 0.0);
            ++count;
            if (thread.Processing()) deepest = std::max(deepest, count - thread.QueueIndex());
        }
        const auto pushedAll = Clock::now();
        while (!thread.Done()) std::this_thread::sleep_for(std::chrono::microseconds(200));
        drainMs += std::chrono::duration<double, std::milli>(Clock::now() - pushedAll).count();
        skipped += thread.SkipMoveCount();
        state.PauseTiming();
        s.host.Repaint();
        s.host.event()->undo->Clear();
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["deepest_queue"] = static_cast<double>(deepest);
    state.counters["hover_skipped/run"] = static_cast<double>(skipped) / n;
    state.counters["drain_after_hover_ms"] = drainMs / n;
}

// A main window with one document window of the given canvas size over a
// kDoc × kDoc page; the settings go to a fresh folder.
struct WindowSetup {
    TMDIChild* child = nullptr;
    CBrushInfo pen;

    WindowSetup(double radius, double zoom) {
        char folder[] = "/tmp/kv-bench-XXXXXX";
        if (mkdtemp(folder) != nullptr) setenv("XDG_CONFIG_HOME", folder, 1);
        vcl::TApplication& app = vcl::Application();
        app.CreateForm(MainForm, [&app] { return new TMainForm(&app); });
        app.CreateForm(FormLast);
        MainForm->SetBounds(0, 0, kViewW + 200, kViewH + 300);
        vcl::testing::Activate(*MainForm);
        child = MainForm->AfterCreateNewChild(AM()->CreateCore(kDoc, kDoc, LayerType32Bpp, 350));
        if (child == nullptr) return;
        const int frameW = child->Width() - child->ClientWidth(), frameH = child->Height() - child->ClientHeight();
        child->SetBounds(0, 0, kViewW + child->ScrollBarY->Width() + frameW,
                         kViewH + child->ScrollBarX->Height() + child->StatusBar->Height() + frameH);
        vcl::Application().ProcessMessages();
        pen.type = BRUSH_PEN;
        pen.pressWidth = false;
        pen.SetSize(2 * radius, true);
        CMangaEvent* ev = child->DocCanvas()->Event();
        ev->control->SetBrushPen(&pen);
        ev->control->SetColor(TBpp32(0xFF204080u));
        ev->Brush()->Renderer()->SetRenderer(BRUSH_PEN, CountingPen);
        child->Zoom(zoom);
        child->UpdateView();
    }
    ~WindowSetup() {
        if (child != nullptr) {
            CMangaControl* own = child->DocCanvas()->Event()->control;
            own->SetBrushPen(&own->ownPen);
            own->SetInfo(&own->ownPen);
        }
        vcl::Application().DestroyComponents();
        MainForm = nullptr;
        FormLast = nullptr;
    }
    WindowSetup(const WindowSetup&) = delete;
    WindowSetup& operator=(const WindowSetup&) = delete;
    std::vector<CVector2<double>> Stroke(int count, double step, double half, double dy) const {
        CMangaView* view = child->DocCanvas()->View();
        CVector2<double> c;
        view->ClientToImage(kViewW / 2.0, kViewH / 2.0, &c.x, &c.y);
        std::vector<CVector2<double>> out;
        for (const auto& p : ZigZag(count, step, c.x - half, c.x + half, c.y - dy)) {
            CVector2<double> w;
            view->ImageToClient(p.x, p.y, &w.x, &w.y);
            out.push_back(w);
        }
        return out;
    }
};

// One stroke per iteration through the window: raw sends tablet packets
// between the pen's press and release, else mouse moves.
void RunWindowStroke(benchmark::State& state, WindowSetup& s, const std::vector<CVector2<double>>& window, bool raw) {
    if (s.child == nullptr) {
        state.SkipWithError("no document window");
        return;
    }
    std::vector<double> latency;
    double seconds = 0;
    int64_t dabs = 0;
    const auto at = [](double v) { return static_cast<int>(std::lround(v)); };
    for (auto _ : state) {
        g_dabs = 0;
        latency.clear();
        const auto start = Clock::now();
        vcl::testing::MouseDown(s.child, vcl::mbLeft, at(window.front().x), at(window.front().y));
        for (const auto& p : window) {
            const auto t0 = Clock::now();
            if (raw)
                s.child->OnWintab(p.x, p.y, 0.8, 1.0);
            else
                vcl::testing::MouseMove(s.child, at(p.x), at(p.y), vcl::TShiftState(vcl::ssLeft));
            latency.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
        if (raw) s.child->OnWintab(window.back().x, window.back().y, 0.0, 1.0);
        vcl::testing::MouseUp(s.child, vcl::mbLeft, at(window.back().x), at(window.back().y));
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        dabs += g_dabs;
        state.PauseTiming();
        s.child->DocCanvas()->Data()->Undo()->Clear();
        state.ResumeTiming();
    }
    state.counters["dabs/s"] = static_cast<double>(dabs) / seconds;
    state.counters["dabs/stroke"] = static_cast<double>(dabs) / static_cast<double>(state.iterations());
    state.counters["latency_median_ms"] = Percentile(latency, 0.5);
    state.counters["latency_p99_ms"] = Percentile(latency, 0.99);
}

void BM_WindowMouseRoad(benchmark::State& state) {
    WindowSetup s(300, static_cast<double>(state.range(0)) / 100.0);
    RunWindowStroke(state, s, s.child != nullptr ? s.Stroke(1000, 30.0, 1000, 300) : std::vector<CVector2<double>>{},
                    false);
}

void BM_WindowRawRoad(benchmark::State& state) {
    WindowSetup s(10, 1.0);
    neet::CTablet* tablet = AM()->Tablet();
    const bool opened = tablet->opened, inContext = tablet->inContext;
    tablet->opened = tablet->inContext = true;  // the pen over the tablet
    RunWindowStroke(state, s, s.child != nullptr ? s.Stroke(10000, 1.0, 750, 10) : std::vector<CVector2<double>>{},
                    true);
    tablet->opened = opened;
    tablet->inContext = inContext;
}

BENCHMARK(BM_MouseRoad)->Arg(100)->Arg(25)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_EngineOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_RawRoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_QueuedRoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_FastHover)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_WindowMouseRoad)->Arg(100)->Arg(25)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_WindowRawRoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    vcl::testing::Enable([](const std::string& fault) { std::fprintf(stderr, "%s\n", fault.c_str()); });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
