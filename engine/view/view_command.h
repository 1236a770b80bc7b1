// The overlay draw commands: the rubber band of a shape tool (line,
// rectangle, ellipse, polygon, curve) described as pixels, lines and ellipses
// in window coordinates, which the canvas host draws straight onto the window
// with pens instead of rendering the document. Every shape is a black line
// with a white companion one pixel beside it, so it shows on any background.
//
// There is one current list and one saved copy in the process. The host draws
// the current list, saves it and empties it in one locked step (Take); the
// marching-ants timer brings the saved copy back (ViewDrawCommandPop) so that
// the rubber band survives the redraw of the selection outline.
//
// Threads: the input queue thread appends while the user-interface thread
// draws and empties, so one lock owned by the lists guards every append (a
// whole shape at a time), every push, pop and take.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "engine/base/pixel.h"
#include "engine/base/vector2.h"

namespace neet {

// One command list.
struct CViewDrawCommand {
    struct Pixel {
        int32_t x = 0, y = 0;
        TBpp32 color{0u};
        bool operator==(const Pixel&) const = default;
    };
    struct Line {
        int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        TBpp32 color{0u};
        bool operator==(const Line&) const = default;
    };
    // The corners of the ellipse's bounding box.
    struct Ellipse {
        int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        TBpp32 color{0u};
        bool operator==(const Ellipse&) const = default;
    };

    bool Empty() const { return pixels.empty() && lines.empty() && ellipses.empty(); }
    void Clear() {
        pixels.clear();
        lines.clear();
        ellipses.clear();
    }
    bool operator==(const CViewDrawCommand&) const = default;

    std::vector<Pixel> pixels;
    std::vector<Line> lines;
    std::vector<Ellipse> ellipses;
};

// The current list. Read or change it only under ViewDrawCommandLock; the
// functions below take the lock themselves.
CViewDrawCommand& ViewDrawCommand();
std::mutex& ViewDrawCommandLock();
// A copy of the current list, taken under the lock.
CViewDrawCommand ViewDrawCommandCopy();
// Empties the current list.
void ViewDrawCommandClear();
// The saved copy becomes a copy of the current list.
void ViewDrawCommandPush();
// The current list becomes a copy of the saved one.
void ViewDrawCommandPop();
// The canvas host's step, under the lock as one: draw gets the current list,
// then it is saved (as by ViewDrawCommandPush) and emptied. Returns the
// number of line and ellipse commands it held (pixels are not drawn by the
// host). A null draw still saves and empties.
std::size_t ViewDrawCommandTake(const std::function<void(const CViewDrawCommand&)>& draw);

// Appending commands to the current list, window coordinates.
class CViewDraw {
public:
    static constexpr TBpp32 kBlack{0xFF000000u};
    static constexpr TBpp32 kWhite{0xFFFFFFFFu};

    static void Pixel(int x, int y, TBpp32 color);
    // A black line and its white companion: one pixel lower for a line
    // flatter than steep, one pixel to the right otherwise (45° included).
    static void Line(int x0, int y0, int x1, int y1);
    // The four edges as lines: top, bottom, left, right.
    static void Rect(int x, int y, int w, int h);
    // The box with its corners ordered: a white ellipse, then a black one
    // shifted by (1, 1). Nothing when the box is under one pixel wide or high.
    static void Ellipse(int x0, int y0, int x1, int y1);
    // An open polyline (coordinates truncated toward zero): every segment
    // shifted by (1, 1) first, then every segment in place, each as a line
    // pair. Nothing for fewer than two points.
    static void Polygon(const std::vector<CVector2<double>>& points);
};

}  // namespace neet
