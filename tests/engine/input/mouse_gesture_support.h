// What the drag, release and double-click tests share: every command row the
// handler calls set to a recorder, and a canvas whose press state the tests
// set up directly (the press itself is tested with its own handler).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/system.h"
#include "engine/base/tool_state.h"
#include "engine/document/align.h"
#include "engine/document/engine.h"
#include "engine/document/system_settings.h"
#include "engine/input/command_hooks.h"
#include "engine/input/control.h"
#include "engine/input/event.h"
#include "engine/view/view.h"
#include "engine/view/view_command.h"
#include "engine/view/view_info.h"
#include "tests/engine/input/input_support.h"

namespace neet::inputtest {

// One command that reached the table: its row and its arguments as numbers
// (colours as their 32-bit value, flags as 0 or 1, point lists flattened).
struct HookCall {
    // Name of the hook field that ran, exactly as passed to Record, so tests compare it with plain
    // strings such as "EventFillRect".
    std::string row;
    // Values in the order the hook received them; colours are their .value, bools are 1.0 or 0.0,
    // and point lists are flattened with any flags appended after them.
    std::vector<double> args;
};

// Calls in the order they arrive; inline, so every file that includes this header shares one
// vector. SetUp and TearDown both clear it, and tests often clear it again after the drag so only
// the release's calls remain.
inline std::vector<HookCall> gHookCalls;
// What the recording move commits return.
inline constexpr uint32_t kMoveWord = 0x123;

// The row is copied into a std::string and the arguments are moved in; nothing is filtered or
// deduplicated.
inline void Record(const char* row, std::vector<double> args) { gHookCalls.push_back({row, std::move(args)}); }

// Emits x then y for each point in list order, so {(10,10),(50,10)} becomes {10,10,50,10}; an
// empty list gives an empty vector.
inline std::vector<double> Flatten(const TPointList& points) {
    std::vector<double> out;
    for (const auto& p : points) {
        out.push_back(p.x);
        out.push_back(p.y);
    }
    return out;
}

// Overwrites each listed field of CommandHooks() with a recording lambda; fields not assigned here
// keep what the table already holds. Fills and selections return 0, while the three move commits
// return kMoveWord so a test can see the release pass their result through. TearDown's
// ResetCommandHooks puts the table back.
inline void SetRecordingRows() {
    CCommandHooks& h = CommandHooks();
    h.EventFillRect = [](CMangaEvent*, double x, double y, double w, double h, double rw, double rh, TBpp32 c,
                         uint8_t a) -> uint32_t {
        Record("EventFillRect", {x, y, w, h, rw, rh, static_cast<double>(c.value), static_cast<double>(a)});
        return 0;
    };
    h.EventFillFrameRect = [](CMangaEvent*, double x, double y, double w, double h, double rw, double rh, TBpp32 c,
                              uint8_t a) -> uint32_t {
        Record("EventFillFrameRect", {x, y, w, h, rw, rh, static_cast<double>(c.value), static_cast<double>(a)});
        return 0;
    };
    h.EventFillEllipse = [](CMangaEvent*, double x, double y, double w, double h, double rw, double rh, TBpp32 c,
                            uint8_t a) -> uint32_t {
        Record("EventFillEllipse", {x, y, w, h, rw, rh, static_cast<double>(c.value), static_cast<double>(a)});
        return 0;
    };
    // The bucket hook returns nothing, so any word the bucket release returns comes from the
    // release itself.
    h.EventFillBucket = [](CMangaEvent*, int x, int y, TBpp32 c) {
        Record("EventFillBucket", {static_cast<double>(x), static_cast<double>(y), static_cast<double>(c.value)});
    };
    h.EventSelectRect = [](CMangaEvent*, double x, double y, double w, double h, double rw, double rh,
                           int32_t op) -> uint32_t {
        Record("EventSelectRect", {x, y, w, h, rw, rh, static_cast<double>(op)});
        return 0;
    };
    h.EventSelectEllipse = [](CMangaEvent*, double x, double y, double w, double h, double rw, double rh,
                              int32_t op) -> uint32_t {
        Record("EventSelectEllipse", {x, y, w, h, rw, rh, static_cast<double>(op)});
        return 0;
    };
    // The callback argument is dropped; only point, combine op and extend are recorded.
    h.EventSelectWand = [](CMangaEvent*, int x, int y, int32_t op, int extend, TCallbackFunc) -> uint32_t {
        Record("EventSelectWand",
               {static_cast<double>(x), static_cast<double>(y), static_cast<double>(op), static_cast<double>(extend)});
        return 0;
    };
    h.EventSelectMove = [](CMangaEvent*, int dx, int dy) -> uint32_t {
        Record("EventSelectMove", {static_cast<double>(dx), static_cast<double>(dy)});
        return 0;
    };
    // The offset is recorded as given; the move tests expect this row during the drag, not at the
    // release.
    h.EventLayerMove_Moving = [](CMangaEvent*, CVector2<double>& d) -> uint32_t {
        Record("EventLayerMove_Moving", {d.x, d.y});
        return 0;
    };
    // The snap flag is the only argument; the move tests expect it as 1.
    h.EventLayerMove = [](CMangaEvent*, bool snap) -> uint32_t {
        Record("EventLayerMove", {snap ? 1.0 : 0.0});
        return kMoveWord;
    };
    h.EventLayerMovePart = [](CMangaEvent*) -> uint32_t {
        Record("EventLayerMovePart", {});
        return kMoveWord;
    };
    h.EventLayerRotate = [](CMangaEvent*, double cx, double cy) -> uint32_t {
        Record("EventLayerRotate", {cx, cy});
        return kMoveWord;
    };
    h.EventFillGrad = [](CMangaEvent*, int x0, int y0, int x1, int y1, TCallbackFunc) -> uint32_t {
        Record("EventFillGrad",
               {static_cast<double>(x0), static_cast<double>(y0), static_cast<double>(x1), static_cast<double>(y1)});
        return 0;
    };
    h.EventFillGrad2 = [](CMangaEvent*, int x0, int y0, int x1, int y1, TCallbackFunc) -> uint32_t {
        Record("EventFillGrad2",
               {static_cast<double>(x0), static_cast<double>(y0), static_cast<double>(x1), static_cast<double>(y1)});
        return 0;
    };
    // The window handle is dropped; the six coordinates are kept in order.
    h.TransformOp = [](CMangaEvent*, win::HWND, double x, double y, double px, double py, double dx,
                       double dy) -> uint32_t {
        Record("TransformOp", {x, y, px, py, dx, dy});
        return 0;
    };
    h.EventPathRect = [](CMangaEvent*, int x, int y, int w, int h, int mode) -> uint32_t {
        Record("EventPathRect", {static_cast<double>(x), static_cast<double>(y), static_cast<double>(w),
                                 static_cast<double>(h), static_cast<double>(mode)});
        return 0;
    };
    h.EventDivFrame = [](CMangaEvent*, int x0, int y0, int x1, int y1, bool noGap) -> uint32_t {
        Record("EventDivFrame", {static_cast<double>(x0), static_cast<double>(y0), static_cast<double>(x1),
                                 static_cast<double>(y1), noGap ? 1.0 : 0.0});
        return 0;
    };
    // Layout is the flattened points, then closed, then curve; a line from (40,50) to (70,90)
    // records {40,50,70,90,0,1}.
    h.EventFillBrush = [](CMangaEvent*, const TPointList& points, bool closed, bool curve) -> uint32_t {
        std::vector<double> a = Flatten(points);
        a.push_back(closed ? 1.0 : 0.0);
        a.push_back(curve ? 1.0 : 0.0);
        Record("EventFillBrush", a);
        return 0;
    };
    // Polygon, line and frame fills record only their points; colour and alpha are dropped, so
    // tests of these rows cannot check colour.
    h.EventFillPolygon = [](CMangaEvent*, const TPointList& points, TBpp32, uint8_t) -> uint32_t {
        Record("EventFillPolygon", Flatten(points));
        return 0;
    };
    h.EventFillLine = [](CMangaEvent*, const TPointList& points, TBpp32, uint8_t) -> uint32_t {
        Record("EventFillLine", Flatten(points));
        return 0;
    };
    h.EventFillFrame = [](CMangaEvent*, const TPointList& points, TBpp32, uint8_t) -> uint32_t {
        Record("EventFillFrame", Flatten(points));
        return 0;
    };
    h.EventSelectPolygon = [](CMangaEvent*, const TPointList& points, int32_t op) -> uint32_t {
        std::vector<double> a = Flatten(points);
        // The int32 combine op converts implicitly to double and comes last.
        a.push_back(op);
        Record("EventSelectPolygon", a);
        return 0;
    };
    h.EventSelectDeselect = [](CMangaEvent*) -> uint32_t {
        Record("EventSelectDeselect", {});
        return 0;
    };
}

// A 256 × 256 document (unless a fixture sets another size) in a 320 × 240
// view at zoom 1, the test clock, every row recording; the shared tool state
// and settings put back afterwards.
class GestureTest : public ::testing::Test {
public:
    // The clock is set and routed to TestTick before the canvas exists, so anything read from
    // NTick during setup sees gNow.
    void SetUp() override {
        gNow = 1000;
        detail::gTickSource = &TestTick;
        // Shared state is reset before the canvas is built, so initialisation starts from the
        // defaults.
        ResetShared();
        canvas = std::make_unique<QuokkaCanvas>();
        // Reads docWidth and docHeight, which is why a fixture must set them before SetUp runs.
        canvas->Initialize(docWidth, docHeight, 72);
        canvas->OnResize(320, 240);
        // These raw pointers belong to the canvas and dangle once TearDown resets it.
        e = canvas->Event();
        m = e->Mouse();
        core = canvas->Core();
        view = canvas->View();
        // The recorder is cleared and installed only after initialisation, so calls made while
        // building the canvas are never counted.
        gHookCalls.clear();
        SetRecordingRows();
        ViewDrawCommandClear();
    }
    void TearDown() override {
        // The canvas goes first; the shared state, hook table, overlay list and tick source are
        // put back only after it.
        canvas.reset();
        ResetShared();
        ResetCommandHooks();
        ViewDrawCommandClear();
        gHookCalls.clear();
        detail::gTickSource = nullptr;
    }
    // Static so that both SetUp and TearDown can use it; it undoes every shared setting the tests
    // change, including tool, align brush, colours, fill and select flags and the control's own
    // pen.
    static void ResetShared() {
        CMangaSystem* s = AM()->System();
        s->selectPen = false;
        s->rightSpoit = false;
        s->brushSizeShow = false;
        s->dragZoomType = 0;
        s->dragZoomDir = 0;
        s->dragZoomReverse = false;
        MangaTool()->selectCombine = 0;
        MangaTool()->SetBrushPen();
        CMangaAlign* a = AM()->Align();
        a->SetBrush(AlignBrushOff);
        a->setting = false;
        CMangaControl* c = AM()->Control();
        // Other tests lend the control brushes of their own.
        c->SetBrushPen(&c->ownPen);
        c->SetBrushEraser(&c->ownEraser);
        c->brushShape = 0;
        c->transparentColor = false;
        c->InitColor();
        c->fillAlpha = 255;
        c->fillAspect = c->fillCenter = c->fillRound = false;
        c->fillRoundRatio = 1.0;
        c->selectAspect = c->selectCenter = c->selectRound = false;
        c->selectRoundRatio = 1.0;
        c->moveUndo = false;
        c->gradColor = 1;
        c->wandExtend = 0;
        c->dotSize = 1;
        c->stampMode = 0;
        // The pen-size test resizes the control's pen, so its kind, base flag and size are reset
        // here too.
        c->ownPen.SetPen();
        c->ownPen.useBase = false;
        c->ownPen.SetSize(CBrushInfo::kDefaultSize, true);
    }

    // Window point of an image point.
    CVector2<double> Win(double ix, double iy) const {
        CVector2<double> p;
        view->ImageToClient(ix, iy, &p.x, &p.y);
        return p;
    }
    // Inverse of Win: converts a window point to an image point through the same view.
    CVector2<double> Img(double wx, double wy) const {
        CVector2<double> p;
        view->ClientToImage(wx, wy, &p.x, &p.y);
        return p;
    }
    // The state an accepted press leaves, at a window point; the press runs
    // the move handling at its own point.
    void Press(double x, double y, TButtonType b = 1) {
        // Sets the mouse fields directly instead of calling a press handler, so no command row or
        // press logic runs.
        m->button = b;
        m->pressing = true;
        m->SetMouseDown(true, x, y);
        m->SetCurrentCoord(x, y);
        // The drag-zoom origin is truncated to int, so 120.7 is stored as 120.
        m->dragZoomX = static_cast<int32_t>(x);
        m->dragZoomY = static_cast<int32_t>(y);
        // Stamped from NTick, so the time is whatever gNow holds at the moment of the call.
        m->pressTime = NTick();
    }
    // Passes the button that Press stored, so the move sees the same button as the gesture.
    uint32_t Move(double x, double y) { return e->OnMouseMove(0, m->button, x, y, 1.0); }
    // Returns the word from OnMouseUp, which most release tests compare.
    uint32_t Release(double x, double y, TButtonType b = 1) { return e->OnMouseUp(0, b, x, y, 1.0); }
    // Press, one move and the release, between two image points.
    uint32_t DragImage(double x0, double y0, double x1, double y1, TButtonType b = 1) {
        // Converting both points through Win keeps image-space expectations valid at any zoom; the
        // release happens at the move's point.
        const CVector2<double> a = Win(x0, y0), c = Win(x1, y1);
        Press(a.x, a.y, b);
        Move(c.x, c.y);
        return Release(c.x, c.y, b);
    }
    // Returns the first call recorded with that row, or nullptr if there is none.
    static const HookCall* Find(const std::string& row) {
        for (const HookCall& c : gHookCalls)
            if (c.row == row) return &c;
        return nullptr;
    }
    // Each row followed by a space, trailing one included; used as a readable failure message.
    static std::string Rows() {
        std::string s;
        for (const HookCall& c : gHookCalls) s += c.row + " ";
        return s;
    }
    // The black lines of the overlay list (each line has a white companion).
    static std::vector<CViewDrawCommand::Line> BlackLines() {
        // Keeps only lines whose colour is exactly 0xFF000000, which drops the white companion
        // lines.
        std::vector<CViewDrawCommand::Line> out;
        for (const auto& l : ViewDrawCommandCopy().lines)
            if (l.color.value == 0xFF000000u) out.push_back(l);
        return out;
    }

    // The document's size; a fixture may set another before SetUp.
    int docWidth = 256, docHeight = 256;
    // Owns the document; e, m, core and view all point into it.
    std::unique_ptr<QuokkaCanvas> canvas;
    CMangaEvent* e = nullptr;
    CMangaEventMouse* m = nullptr;
    CMangaEngine* core = nullptr;
    CMangaView* view = nullptr;
};

}  // namespace neet::inputtest
