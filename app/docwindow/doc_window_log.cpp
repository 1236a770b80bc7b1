// The stroke log: after each brush stroke, how long its drawing phases took,
// written to the debug log while that window shows. The timing slots are
// cleared after every stroke, written or not, so each report covers one
// stroke.

#include <cstdint>
#include <cstdio>
#include <string>

#include "app/common/panel_calls.h"
#include "app/docwindow/doc_window.h"
#include "engine/base/bench_timer.h"
#include "engine/base/text.h"
#include "engine/brush/stroke.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/input/canvas.h"

namespace {

// Fixed-point text in the C library's locale, whose decimal separator is the user's.
std::string Fixed(double v, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    return buffer;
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

}  // namespace

std::string StrokeLogStr(int index, const neet::CStrokePoint& point, std::uint64_t t0) {
    return std::to_string(index) + ":  X " + Fixed(point.x, 2) + "  Y " + Fixed(point.y, 2) + "  P " +
           Fixed(point.pressure, 4) + "  [" + std::to_string(static_cast<std::int32_t>(point.tick - t0)) + " ms]";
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
        Push("");
    }
    bench->ClearBrush();
    bench->ClearMB();
    bench->ClearWCE();
}
