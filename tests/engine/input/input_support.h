// What the input tests share: a clock the tests turn, a dispatcher that
// records what the canvas passes on, and a canvas over a 256 × 256 document
// in a 320 × 240 view.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/system.h"
#include "engine/document/engine.h"
#include "engine/input/canvas.h"
#include "engine/input/event.h"
#include "engine/input/manager.h"
#include "engine/view/view.h"
#include "engine/view/view_info.h"

namespace neet::inputtest {

// The test clock: SetUp resets it to 1000 and installs TestTick as detail::gTickSource, so the
// engine reads gNow instead of real time. Adding 150 to gNow between two calls makes exactly 150
// ticks pass between them.
inline uint64_t gNow = 1000;
inline uint64_t TestTick() { return gNow; }

// One entry in the log. The defaulted equality lets a test compare whole logs with EXPECT_EQ, and
// the operator<< below prints a failing entry as what(button, x, y).
struct Call {
    std::string what;
    int button = 0;
    double x = 0, y = 0;
    bool operator==(const Call&) const = default;
};

inline std::ostream& operator<<(std::ostream& o, const Call& c) {
    return o << c.what << "(" << c.button << ", " << c.x << ", " << c.y << ")";
}

// The mouse and wheel handlers only append to the shared log. Each returns a distinct word (0x10
// down, 0x20 move, 0x40 up, 0 for the wheel), so a test can tell which handler the canvas reached
// from its return value alone.
class RecordingEvent : public CMangaEvent {
public:
    RecordingEvent(CMangaView* v, CMangaUndo* u, CMangaControl* c, CTablet* t, std::vector<Call>* log)
        : CMangaEvent(v, u, c, t), log_(log) {}
    uint32_t OnMouseDown(win::HWND, TButtonType b, double x, double y, double) override {
        log_->push_back({"down", b, x, y});
        return 0x10;
    }
    uint32_t OnMouseMove(win::HWND, TButtonType b, double x, double y, double) override {
        log_->push_back({"move", b, x, y});
        return 0x20;
    }
    uint32_t OnMouseUp(win::HWND, TButtonType b, double x, double y, double) override {
        log_->push_back({"up", b, x, y});
        return 0x40;
    }
    uint32_t OnWheelUp(win::HWND) override {
        log_->push_back({"wheel up"});
        return 0;
    }
    uint32_t OnWheelDown(win::HWND) override {
        log_->push_back({"wheel down"});
        return 0;
    }
    // The cancel is logged and brushing is cleared before the base class runs, so Brushing()
    // already answers false inside the base cancel.
    uint32_t OnCancelBrush(win::HWND wnd) override {
        log_->push_back({"cancel"});
        brushing = false;
        return CMangaEvent::OnCancelBrush(wnd);
    }
    bool Brushing() const override { return brushing; }

    // Tests set this to fake a stroke in progress; only OnCancelBrush clears it.
    bool brushing = false;

private:
    // Not owned. It points at the fixture's log, which is declared before canvas and so outlives
    // the event the canvas owns.
    std::vector<Call>* log_;
};

// The clock and the shared options are put back after every test.
class CanvasFixture : public ::testing::Test {
protected:
    void SetUp() override {
        gNow = 1000;
        detail::gTickSource = &TestTick;
        AM()->SetSingleTouchPaint(true);
        AM()->SetMultiTouchRotate(false);
        AM()->SetMipmapTest(false);
        AM()->SetMipmapTestMode(0);
        AM()->SetViewMode(0);
        // The canvas calls this factory to build its event and owns the result. recorder keeps
        // only a raw pointer to it, which dangles once canvas is reset.
        canvas = std::make_unique<QuokkaCanvas>(nullptr,
                                                [this](CMangaView* v, CMangaUndo* u, CMangaControl* c, CTablet* t) {
                                                    auto e = std::make_unique<RecordingEvent>(v, u, c, t, &log);
                                                    recorder = e.get();
                                                    return e;
                                                });
        canvas->Initialize(256, 256, 72);
        canvas->OnResize(320, 240);
        // Dirty regions from Initialize and OnResize are dropped, so a test sees only what its own
        // calls mark.
        canvas->View()->Dirty().Clear();
    }
    // The canvas is destroyed first, while the test clock is still installed. The shared options
    // are then put back, because AM() outlives every test.
    void TearDown() override {
        canvas.reset();
        detail::gTickSource = nullptr;
        AM()->SetSingleTouchPaint(false);
        AM()->SetMultiTouchRotate(false);
        AM()->SetMipmapTest(false);
        AM()->SetViewMode(0);
    }

    std::vector<Call> log;
    RecordingEvent* recorder = nullptr;
    std::unique_ptr<QuokkaCanvas> canvas;
};

}  // namespace neet::inputtest
