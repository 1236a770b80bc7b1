/*
 * Every entry point reaches the same lock and the same two lists through one function-local
 * static, created on first call. Each appender takes the lock once for a whole shape and routes
 * every line through AddLine, which adds the black line and then its white companion. Take holds
 * the lock across drawing, saving and clearing, so no append can land between those steps.
 */
#include "engine/view/view_command.h"

#include <algorithm>
#include <cstdlib>

#include "engine/base/numeric.h"

namespace neet {

namespace {

// The two process-wide lists and their lock.
struct CCommandLists {
    std::mutex lock;
    CViewDrawCommand current;
    CViewDrawCommand saved;
};

CCommandLists& Lists() {
    static CCommandLists lists;
    return lists;
}

// Appends under a lock the caller holds.
void AddLine(CViewDrawCommand& list, int x0, int y0, int x1, int y1) {
    list.lines.push_back({x0, y0, x1, y1, CViewDraw::kBlack});
    // The companion's side is picked by slope. For (0,0)-(10,3), |dx| 10 > |dy| 3, so the white
    // line is (0,1)-(10,4). For (0,0)-(3,3) the tie falls to the else branch, so the white line is
    // shifted in x instead.
    if (std::abs(x0 - x1) > std::abs(y0 - y1))
        list.lines.push_back({x0, y0 + 1, x1, y1 + 1, CViewDraw::kWhite});
    else
        list.lines.push_back({x0 + 1, y0, x1 + 1, y1, CViewDraw::kWhite});
}

}  // namespace

CViewDrawCommand& ViewDrawCommand() { return Lists().current; }
std::mutex& ViewDrawCommandLock() { return Lists().lock; }

CViewDrawCommand ViewDrawCommandCopy() {
    const std::lock_guard<std::mutex> guard(Lists().lock);
    return Lists().current;
}

void ViewDrawCommandClear() {
    const std::lock_guard<std::mutex> guard(Lists().lock);
    Lists().current.Clear();
}

void ViewDrawCommandPush() {
    CCommandLists& l = Lists();
    const std::lock_guard<std::mutex> guard(l.lock);
    l.saved = l.current;
}

void ViewDrawCommandPop() {
    CCommandLists& l = Lists();
    const std::lock_guard<std::mutex> guard(l.lock);
    l.current = l.saved;
}

std::size_t ViewDrawCommandTake(const std::function<void(const CViewDrawCommand&)>& draw) {
    CCommandLists& l = Lists();
    const std::lock_guard<std::mutex> guard(l.lock);
    // The count is taken before draw runs and before the clear, so it matches what draw was given.
    // Pixels are left out of it.
    const std::size_t drawn = l.current.lines.size() + l.current.ellipses.size();
    if (draw) draw(l.current);
    // Saving before clearing lets ViewDrawCommandPop restore exactly the list that was just drawn.
    l.saved = l.current;
    l.current.Clear();
    return drawn;
}

void CViewDraw::Pixel(int x, int y, TBpp32 color) {
    CCommandLists& l = Lists();
    const std::lock_guard<std::mutex> guard(l.lock);
    l.current.pixels.push_back({x, y, color});
}

void CViewDraw::Line(int x0, int y0, int x1, int y1) {
    CCommandLists& l = Lists();
    const std::lock_guard<std::mutex> guard(l.lock);
    AddLine(l.current, x0, y0, x1, y1);
}

void CViewDraw::Rect(int x, int y, int w, int h) {
    CCommandLists& l = Lists();
    const std::lock_guard<std::mutex> guard(l.lock);
    AddLine(l.current, x, y, x + w, y);
    AddLine(l.current, x, y + h, x + w, y + h);
    AddLine(l.current, x, y, x, y + h);
    AddLine(l.current, x + w, y, x + w, y + h);
}

void CViewDraw::Ellipse(int x0, int y0, int x1, int y1) {
    // The corners are put in order first, so (10,5)-(2,8) becomes left 2, top 5, right 10, bottom
    // 8. A box of zero width or height adds nothing.
    const int left = std::min(x0, x1), right = std::max(x0, x1);
    const int top = std::min(y0, y1), bottom = std::max(y0, y1);
    if (right - left < 1 || bottom - top < 1) return;
    CCommandLists& l = Lists();
    const std::lock_guard<std::mutex> guard(l.lock);
    l.current.ellipses.push_back({left, top, right, bottom, kWhite});
    // The black copy is shifted by (1,1), so it reaches one pixel past the ordered box on the
    // right and bottom.
    l.current.ellipses.push_back({left + 1, top + 1, right + 1, bottom + 1, kBlack});
}

void CViewDraw::Polygon(const std::vector<CVector2<double>>& points) {
    if (points.size() < 2) return;
    CCommandLists& l = Lists();
    const std::lock_guard<std::mutex> guard(l.lock);
    // The shifted pass runs before the unshifted one. Each pass still goes through AddLine, so
    // every segment yields four lines in all.
    for (const int shift : {1, 0}) {
        for (std::size_t i = 0; i + 1 < points.size(); ++i) {
            const CVector2<double>& a = points[i];
            const CVector2<double>& b = points[i + 1];
            AddLine(l.current, TruncSat(a.x) + shift, TruncSat(a.y) + shift, TruncSat(b.x) + shift,
                    TruncSat(b.y) + shift);
        }
    }
}

}  // namespace neet
