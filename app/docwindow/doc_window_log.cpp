// The stroke and scroll logs. After each brush stroke, how long its drawing
// phases took (and, with the developer's "Debug Stroke Log" ticked, every
// point of the stroke), written to the debug log while that window shows.
// The timing slots are cleared after every stroke, written or not, so each
// report covers one stroke.

#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include "app/common/panel_calls.h"
#include "app/common/shell_windows.h"
#include "app/docwindow/doc_window.h"
#include "engine/base/bench_timer.h"
#include "engine/base/text.h"
#include "engine/brush/stroke.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/input/canvas.h"
#include "engine/input/event.h"
#include "engine/input/event_state.h"
#include "engine/input/manager.h"
#include "engine/view/scroll_cache.h"
#include "engine/view/tile_cache.h"
#include "engine/view/view.h"
#include "platform/win/shell.h"

namespace {

// Fixed-point text with the user's decimal separator; the digits never
// depend on the process locale.
std::string Fixed(double v, int decimals, const std::string& separator) {
    char buffer[400];  // the largest double with four decimals fits
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals);
    if (r.ec != std::errc()) return std::string();
    std::string text(buffer, r.ptr);
    const std::size_t point = text.find('.');
    if (point != std::string::npos) text.replace(point, 1, separator);
    return text;
}

// "name value (share %)" items of line 1.
std::string Share(const char* name, int value, int total) {
    const int share = total != 0 ? static_cast<int>(static_cast<double>(value) / total * 100.0) : 0;
    return std::string(name) + std::to_string(value) + " (" + std::to_string(share) + " %)";
}

std::string Items(const char* const* names, int first, int count) {
    std::string line;
    for (int i = 0; i < count; ++i) {
        if (i > 0) line += ", ";
        line += names[i] + std::to_string(neet::MangaBench()->Ms(first + i));
    }
    return line;
}

void Push(const std::string& line) { PanelCall(PanelCalls().FormDebugLog_PushString, neet::utf8_to_unicode(line)); }

// A caption line, then one line per point (times from the first point's),
// the points as one run of the log.
void PushPoints(const char* caption, const std::vector<neet::CStrokePoint>& points) {
    Push("");
    Push(caption);
    PanelCall(PanelCalls().FormDebugLog_PushStringBegin);
    const std::uint64_t t0 = points.empty() ? 0 : points.front().tick;
    for (std::size_t i = 0; i < points.size(); ++i) Push(StrokeLogStr(static_cast<int>(i), points[i], t0));
    PanelCall(PanelCalls().FormDebugLog_PushStringEnd);
}

}  // namespace

std::string StrokeLogStr(int index, const neet::CStrokePoint& point, std::uint64_t t0) {
    const std::string separator = neet::unicode_to_utf8(win::GetUserDecimalSeparator());
    return std::to_string(index) + ":  X " + Fixed(point.x, 2, separator) + "  Y " + Fixed(point.y, 2, separator) +
           "  P " + Fixed(point.pressure, 4, separator) + "  [" +
           std::to_string(static_cast<std::int32_t>(point.tick - t0)) + " ms]";
}

void TMDIChild::StrokeDebugLog(bool show) {
    neet::CMangaBench* bench = neet::MangaBench();
    if (show && PanelCall(PanelCalls().FormDebugLog_Visible)) {
        const int d = bench->Ms(0), m = bench->Ms(1), v = bench->Ms(2), h = bench->Ms(3);
        const int t = d + m + v + h;
        const neet::CMangaLayer* layer = canvas_ != nullptr && canvas_->Core() != nullptr
                                             ? canvas_->Core()->ActiveLayer()
                                             : nullptr;
        const bool effect = layer != nullptr && layer->EffectType() > 0;
        if (d != 0)
            Push(Share("draw ", d, t) + ", " + Share(effect ? "mm+wc " : "mm ", m, t) + ", " + Share("view ", v, t) +
                 ", " + Share("ht ", h, t));
        static const char* const kBrush[] = {"draw:draw ", "draw:blt ", "draw:ave "};
        Push(Items(kBrush, 20, 3));
        static const char* const kEdge[] = {"wc:get ", "wc:ext ", "wc:cpy ", "wc:apl ", "wc:upd "};
        if (effect) Push(Items(kEdge, 30, 5));
        const neet::CMangaEventBrush* brush =
            canvas_ != nullptr && canvas_->Event() != nullptr ? canvas_->Event()->Brush() : nullptr;
        IMainWindow* main = MainWindow();
        if (brush != nullptr && main != nullptr && main->DebugStrokeLogTicked()) {
            PushPoints("Raw Stroke:", brush->RawStroke());
            PushPoints("Draw Stroke:", brush->DrawStroke());
        }
        Push("");
    }
    bench->ClearBrush();
    bench->ClearMB();
    bench->ClearWCE();
}

void TMDIChild::ScrollDebugLog(bool flag) {
    if (!flag || !PanelCall(PanelCalls().FormDebugLog_Visible)) return;
    if (canvas_ == nullptr || canvas_->View() == nullptr) return;
    const neet::CMangaView* view = canvas_->View();
    std::string text;
    // The tile-cache mode of the view settings is the GPU-style one.
    if (neet::AM() != nullptr && neet::AM()->GetViewMode() == 2 && view->tileCache != nullptr) {
        const neet::CMangaViewGPU& cache = *view->tileCache;
        double pixels = 0;
        for (const auto& slot : cache.slots)
            if (slot.image != nullptr) pixels += static_cast<double>(slot.image->Width()) * slot.image->Height();
        const double maximum = static_cast<double>(cache.SlotCount()) * 65536.0;
        text = "<New Mode> GC: " + std::to_string(cache.hitRate) + " % , " +
               std::to_string(static_cast<std::int64_t>(pixels / 1000 / 1000)) + "/" +
               std::to_string(static_cast<std::int64_t>(maximum / 1000 / 1000)) + " [MB]";
    } else {
        const neet::CMangaViewSC& cache = view->scrollCache;
        std::int64_t pixels = 0;
        int used = 0;
        for (const auto& entry : cache.entries)
            if (entry.image != nullptr) {
                ++used;
                pixels += std::int64_t{entry.image->Width()} * entry.image->Height();
            }
        text = "<Current Mode> SC: " + std::to_string(cache.hitRate) + " % , " + std::to_string(pixels / 1048576) +
               " [MB] , " + std::to_string(used) + "/" + std::to_string(cache.EntryCount()) + " [units]";
    }
    PanelCall(PanelCalls().FormDebugLog_UpdateLabel, 0, neet::utf8_to_unicode(text));
}
