// The bs_ functions a brush script calls. Each acts on the brush whose
// interpreter runs it (found through the state's allocator record), reads the
// dab inputs the host prepared, and draws through the brush's primitives.
//
// Arguments: a function of n arguments reads argument i at the absolute index
// top - n + i, so surplus leading arguments are ignored and missing leading
// ones read 0 (the last one given always counts). Numbers convert to integers
// by truncation, saturating at the 32-bit range (NaN gives 0). None of them
// raises a Lua error, and nothing C++ escapes them.
#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "engine/base/numeric.h"
#include "engine/base/shape.h"
#include "engine/base/system.h"
#include "engine/brush/brush_script.h"
#include "engine/brush/manga_brush.h"
#include "engine/brush/script/script_context.h"

namespace neet {

namespace {

// The largest 32-bit int, which Int passes to TruncSat as the bound for saturation.
constexpr double kIntLimit = 2147483647.0;

// Indexes count back from the top, so the last argument always counts. With n = 2 and three values
// on the stack, argument 1 reads index 2 and the first value is ignored. With one value given,
// argument 1 reads index 0 and yields 0.0, and argument 2 reads index 1. A value that is not a
// number converts to 0 through lua_tonumber.
double Num(lua_State* L, int n, int i) {
    const int index = lua_gettop(L) - n + i;
    return index >= 1 ? lua_tonumber(L, index) : 0.0;
}

// Takes the same argument position as Num, truncated to int.
int Int(lua_State* L, int n, int i) { return TruncSat(Num(L, n, i), kIntLimit); }

// Channels r, g, b at arguments i … i + 2: the low 8 bits of each, opaque.
TBpp32 Colour(lua_State* L, int n, int i) {
    // The cast and mask keep only the low byte, so -1 gives 255 and 300 gives 44. The alpha byte
    // is always set to 0xFF.
    const uint32_t r = static_cast<uint32_t>(Int(L, n, i)) & 255u;
    const uint32_t g = static_cast<uint32_t>(Int(L, n, i + 1)) & 255u;
    const uint32_t b = static_cast<uint32_t>(Int(L, n, i + 2)) & 255u;
    return TBpp32(0xFF000000u | r << 16 | g << 8 | b);
}

// The same masking as Colour applies, so 256 gives 0 (transparent) and 511 gives 255.
uint8_t Opacity(lua_State* L, int n, int i) { return static_cast<uint8_t>(static_cast<uint32_t>(Int(L, n, i)) & 255u); }

// This block keeps the polygon, the path and the dab inputs from one call to the next, for as long
// as the brush's state lives.
CMangaBrushProgramParam& Program(lua_State* L) { return ScriptBrush(L).program; }

// Returns 3, the number of values pushed, which a lua_CFunction returns as its count of results.
int PushRGB(lua_State* L, TBpp32 c) {
    lua_pushinteger(L, R32(c));
    lua_pushinteger(L, G32(c));
    lua_pushinteger(L, B32(c));
    return 3;
}

// Pushes x, y, width and height. The empty case yields 0, 0, -1, -1, which keeps it apart from a
// single point such as (3, 4), whose width and height are both 0.
int PushRegion(lua_State* L, bool any, double x0, double y0, double x1, double y1) {
    if (!any) {
        x0 = y0 = 0;
        x1 = y1 = -1;
    }
    lua_pushnumber(L, x0);
    lua_pushnumber(L, y0);
    lua_pushnumber(L, x1 - x0);
    lua_pushnumber(L, y1 - y0);
    return 4;
}

// The path may take a segment more.
bool PathRoom(const CBezierPath& path) { return path.X().size() < CBrushScript::kMaxPoints; }

// The polygon flattening of a path has at most this many points.
size_t FlatPoints(const CBezierPath& path) {
    // Starts at 1 for the start point, then each segment adds its subdivision count, and a segment
    // of 0 or less still counts as 1. For example, segments of 8 and 0 give 1 + 8 + 1 = 10.
    size_t n = 1;
    for (int i = 0; i < static_cast<int>(path.X().size()); ++i)
        n += static_cast<size_t>(std::max(path.SubdivNum(i), 1));
    return n;
}

// N starts at 1, so bs_param1 reads slot 0. InitLua fills these slots from the stroke's property
// values.
template <int N>
int Param(lua_State* L) {
    lua_pushinteger(L, Program(L).params[N - 1]);
    return 1;
}

}  // namespace

// ---- the functions, in the order Register installs them ---------------------------

int bs_param1(lua_State* L) { return Param<1>(L); }
int bs_param2(lua_State* L) { return Param<2>(L); }
int bs_param3(lua_State* L) { return Param<3>(L); }
int bs_param4(lua_State* L) { return Param<4>(L); }
int bs_param5(lua_State* L) { return Param<5>(L); }
int bs_param6(lua_State* L) { return Param<6>(L); }
int bs_param7(lua_State* L) { return Param<7>(L); }
int bs_param8(lua_State* L) { return Param<8>(L); }
int bs_param9(lua_State* L) { return Param<9>(L); }
int bs_param10(lua_State* L) { return Param<10>(L); }

// LastProgram only blits the script's rectangle at the end of a stroke when this mode is 1.
int bs_setmode(lua_State* L) {
    ScriptBrush(L).scriptMode = Int(L, 1, 1);
    return 0;
}

int bs_preview(lua_State* L) {
    lua_pushboolean(L, ScriptBrush(L).scriptPreview);
    return 1;
}

// An empty language setting gives "en". Lang returns a copy that it takes under the shared lock.
int bs_lang(lua_State* L) {
    const std::string lang = CBrushScript::Lang();
    lua_pushstring(L, lang.empty() ? "en" : lang.c_str());
    return 1;
}

// The canvas values come from SetProgCanvas, which keeps the angle in [0, 2π).
int bs_canvas_width(lua_State* L) {
    lua_pushnumber(L, Program(L).canvasWidth);
    return 1;
}

int bs_canvas_height(lua_State* L) {
    lua_pushnumber(L, Program(L).canvasHeight);
    return 1;
}

int bs_canvas_dpi(lua_State* L) {
    lua_pushnumber(L, Program(L).canvasDpi);
    return 1;
}

int bs_canvas_angle(lua_State* L) {
    lua_pushnumber(L, Program(L).canvasAngle);
    return 1;
}

// During a dab this is twice the dab radius. In last it is the brush size at full pressure.
int bs_width(lua_State* L) {
    lua_pushnumber(L, Program(L).width);
    return 1;
}

int bs_width_max(lua_State* L) {
    lua_pushnumber(L, Program(L).widthMax);
    return 1;
}

int bs_width_min(lua_State* L) {
    lua_pushnumber(L, Program(L).widthMin);
    return 1;
}

int bs_opaque(lua_State* L) {
    lua_pushnumber(L, Program(L).brushOpacity);
    return 1;
}

// Another name for bs_opaque, with the same result.
int bs_opacity(lua_State* L) { return bs_opaque(L); }

int bs_distance(lua_State* L) {
    lua_pushnumber(L, Distance(Num(L, 2, 1), Num(L, 2, 2)));
    return 1;
}

int bs_grand(lua_State* L) {
    lua_pushnumber(L, Grand(Num(L, 2, 1), Num(L, 2, 2)));
    return 1;
}

// The second script argument is passed first to Atan3.
int bs_atan(lua_State* L) {
    lua_pushnumber(L, Atan3(Num(L, 2, 2), Num(L, 2, 1)));
    return 1;
}

// Rotates the point (x, y) about the origin by a radians. For example, (1, 0) with a = π/2 gives
// about (0, 1).
int bs_rotate(lua_State* L) {
    const double x = Num(L, 3, 1), y = Num(L, 3, 2), a = Num(L, 3, 3);
    const double c = std::cos(a), s = std::sin(a);
    lua_pushnumber(L, x * c - y * s);
    lua_pushnumber(L, x * s + y * c);
    return 2;
}

int bs_ms(lua_State* L) {
    lua_pushinteger(L, static_cast<lua_Integer>(NTick()));
    return 1;
}

int bs_count(lua_State* L) {
    lua_pushinteger(L, CBrushScript::m_count.load());
    return 1;
}

// The pair (-1, -1) marks that no base is set and is returned without the offset applied.
// Otherwise the mask offset is subtracted, so a base of (100, 50) with an offset of (20, 10) gives
// (80, 40).
int bs_base(lua_State* L) {
    const CMangaBrushProgramParam& p = Program(L);
    if (p.baseX == -1.0 && p.baseY == -1.0) {
        lua_pushnumber(L, -1);
        lua_pushnumber(L, -1);
    } else {
        lua_pushnumber(L, p.baseX - p.offsetX);
        lua_pushnumber(L, p.baseY - p.offsetY);
    }
    return 2;
}

// DrawProgram sets this as a unit vector toward a point 0.01 further along the stroke. It is (0,
// 0) when the stroke did not move.
int bs_dir(lua_State* L) {
    lua_pushnumber(L, Program(L).direction.x);
    lua_pushnumber(L, Program(L).direction.y);
    return 2;
}

// DrawProgram sets this to the direction turned a quarter turn, which is close to (-dy, dx).
int bs_normal(lua_State* L) {
    lua_pushnumber(L, Program(L).normal.x);
    lua_pushnumber(L, Program(L).normal.y);
    return 2;
}

int bs_fore(lua_State* L) { return PushRGB(L, Program(L).foreColor); }

int bs_bg(lua_State* L) { return PushRGB(L, Program(L).backColor); }

// The argument is a fraction scaled to 0–255 and masked. For example, 0.5 gives 127, 1.0 gives
// 255, and 1.5 gives 382 & 255 = 126.
int bs_forebg(lua_State* L) {
    const CMangaBrushProgramParam& p = Program(L);
    const int op = TruncSat(Num(L, 1, 1) * 255, kIntLimit) & 255;
    // When op is 0 the foreground has no weight, so the background is returned directly.
    if (op == 0) return PushRGB(L, p.backColor);
    const int a = A32(p.foreColor);
    // The foreground's alpha is scaled by op. With alpha 255 and op 127, w = 127, and red =
    // (127·fR + 128·bR) / 255.
    const int w = op == 255 ? a : a * op / 255;
    const TBpp32 f = p.foreColor, b = p.backColor;
    lua_pushinteger(L, (w * R32(f) + (255 - w) * R32(b)) / 255);
    lua_pushinteger(L, (w * G32(f) + (255 - w) * G32(b)) / 255);
    lua_pushinteger(L, (w * B32(f) + (255 - w) * B32(b)) / 255);
    return 3;
}

// Returns four values: red, green, blue and then alpha.
int bs_pixel_get(lua_State* L) {
    const TBpp32 c = ScriptBrush(L).ProgPixelGet(Int(L, 2, 1), Int(L, 2, 2));
    PushRGB(L, c);
    lua_pushinteger(L, A32(c));
    return 4;
}

int bs_pixel_get_alpha(lua_State* L) {
    lua_pushinteger(L, ScriptBrush(L).ProgPixelGetAlpha(Int(L, 2, 1), Int(L, 2, 2)));
    return 1;
}

int bs_pixel_set(lua_State* L) {
    ScriptBrush(L).ProgPixelSet(Int(L, 6, 1), Int(L, 6, 2), Int(L, 6, 3), Int(L, 6, 4), Int(L, 6, 5), Int(L, 6, 6));
    return 0;
}

// Arguments 1–4 are integers, arguments 5–7 are the colour and argument 8 is the opacity.
int bs_rect(lua_State* L) {
    ScriptBrush(L).ProgRect(Int(L, 8, 1), Int(L, 8, 2), Int(L, 8, 3), Int(L, 8, 4), Colour(L, 8, 5), Opacity(L, 8, 8));
    return 0;
}

// There are nine arguments: x, y, w, h, the angle, three colour channels and the opacity.
int bs_ellipse(lua_State* L) {
    const double x = Num(L, 9, 1), y = Num(L, 9, 2), w = Num(L, 9, 3), h = Num(L, 9, 4), a = Num(L, 9, 5);
    const TBpp32 colour = Colour(L, 9, 6);
    const uint8_t opacity = Opacity(L, 9, 9);
    CMangaBrush& brush = ScriptBrush(L);
    // An equal width and height of up to 2000 draws as a circle of radius w / 2, and the angle is
    // ignored. Larger or unequal sizes go through a polygon built by CShape.
    if (w == h && w <= 2000) {
        brush.ProgCircle(x, y, 0.5 * w, colour, opacity, true, 1.0);
        return 0;
    }
    CShape shape;
    shape.Ellipse(x, y, w, h, a);
    brush.ProgPolygon(shape.vertex, colour, opacity);
    return 0;
}

int bs_air(lua_State* L) {
    // The third argument is halved as a radius. The fourth argument goes last to ProgCircle, and
    // the flag is false here where bs_ellipse passes true.
    ScriptBrush(L).ProgCircle(Num(L, 8, 1), Num(L, 8, 2), Num(L, 8, 3) / 2, Colour(L, 8, 5), Opacity(L, 8, 8), false,
                              Num(L, 8, 4));
    return 0;
}

int bs_polygon(lua_State* L) {
    auto& polygon = Program(L).polygon;
    // Once the polygon reaches kMaxPoints, further points are dropped without notice.
    if (polygon.size() < CBrushScript::kMaxPoints) polygon.emplace_back(Num(L, 2, 1), Num(L, 2, 2));
    return 0;
}

int bs_polygon_move(lua_State* L) {
    const double dx = Num(L, 2, 1), dy = Num(L, 2, 2);
    for (auto& p : Program(L).polygon) {
        p.x += dx;
        p.y += dy;
    }
    return 0;
}

// Moves the mean of the vertices to the origin. For example, (0, 0), (4, 0) and (4, 2) shift by
// (8/3, 2/3). The empty check avoids dividing by zero.
int bs_polygon_move_center(lua_State* L) {
    auto& polygon = Program(L).polygon;
    if (polygon.empty()) return 0;
    double sx = 0, sy = 0;
    for (const auto& p : polygon) {
        sx += p.x;
        sy += p.y;
    }
    sx /= static_cast<double>(polygon.size());
    sy /= static_cast<double>(polygon.size());
    for (auto& p : polygon) {
        p.x -= sx;
        p.y -= sy;
    }
    return 0;
}

// Rotates each vertex about the origin, not about the polygon's centre. Call
// bs_polygon_move_center first to turn the polygon in place.
int bs_polygon_rotate(lua_State* L) {
    const double a = Num(L, 1, 1), c = std::cos(a), s = std::sin(a);
    for (auto& p : Program(L).polygon) {
        const double x = p.x, y = p.y;
        p.x = x * c - y * s;
        p.y = x * s + y * c;
    }
    return 0;
}

// Scales each vertex about the origin.
int bs_polygon_mul(lua_State* L) {
    const double sx = Num(L, 2, 1), sy = Num(L, 2, 2);
    for (auto& p : Program(L).polygon) {
        p.x *= sx;
        p.y *= sy;
    }
    return 0;
}

int bs_polygon_region(lua_State* L) {
    const auto& polygon = Program(L).polygon;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const auto& p = polygon[i];
        // The first vertex sets all four bounds, so the starting zeros never widen the box.
        x0 = i == 0 ? p.x : std::min(x0, p.x);
        y0 = i == 0 ? p.y : std::min(y0, p.y);
        x1 = i == 0 ? p.x : std::max(x1, p.x);
        y1 = i == 0 ? p.y : std::max(y1, p.y);
    }
    return PushRegion(L, !polygon.empty(), x0, y0, x1, y1);
}

int bs_polygon_clear(lua_State* L) {
    Program(L).polygon.clear();
    return 0;
}

// Starting a path clears any path built before and sets its first point.
int bs_bezier_begin(lua_State* L) {
    CBezierPath& path = Program(L).path;
    path.Clear();
    path.SetM(Num(L, 2, 1), Num(L, 2, 2));
    return 0;
}

int bs_bezier_m(lua_State* L) {
    CBezierPath& path = Program(L).path;
    // PathRoom counts segments, not flattened points. bs_fill checks the flattened count
    // separately.
    if (PathRoom(path)) path.AddM(Num(L, 2, 1), Num(L, 2, 2));
    return 0;
}

int bs_bezier_c(lua_State* L) {
    CBezierPath& path = Program(L).path;
    if (PathRoom(path)) path.AddC(Num(L, 6, 1), Num(L, 6, 2), Num(L, 6, 3), Num(L, 6, 4), Num(L, 6, 5), Num(L, 6, 6));
    return 0;
}

int bs_bezier_v(lua_State* L) {
    CBezierPath& path = Program(L).path;
    if (PathRoom(path)) path.AddV(Num(L, 4, 1), Num(L, 4, 2), Num(L, 4, 3), Num(L, 4, 4));
    return 0;
}

int bs_bezier_y(lua_State* L) {
    CBezierPath& path = Program(L).path;
    if (PathRoom(path)) path.AddY(Num(L, 4, 1), Num(L, 4, 2), Num(L, 4, 3), Num(L, 4, 4));
    return 0;
}

int bs_bezier_l(lua_State* L) {
    CBezierPath& path = Program(L).path;
    if (PathRoom(path)) path.AddL(Num(L, 2, 1), Num(L, 2, 2));
    return 0;
}

int bs_bezier_move(lua_State* L) {
    Program(L).path.Move(Num(L, 2, 1), Num(L, 2, 2));
    return 0;
}

int bs_bezier_move_center(lua_State* L) {
    Program(L).path.MoveCenter();
    return 0;
}

int bs_bezier_rotate(lua_State* L) {
    Program(L).path.Rotate(Num(L, 1, 1));
    return 0;
}

int bs_bezier_mul(lua_State* L) {
    Program(L).path.Mul(Num(L, 2, 1), Num(L, 2, 2));
    return 0;
}

// The box starts at the first segment's p0 and widens by all four values of every segment. The
// loop stops at the shorter of the X and Y lists.
int bs_bezier_region(lua_State* L) {
    const CBezierPath& path = Program(L).path;
    const auto& xs = path.X();
    const auto& ys = path.Y();
    const bool any = !xs.empty() && !ys.empty();
    double x0 = any ? xs[0].p0 : 0, y0 = any ? ys[0].p0 : 0, x1 = x0, y1 = y0;
    for (size_t i = 0; i < xs.size() && i < ys.size(); ++i) {
        for (double x : {xs[i].p0, xs[i].p1, xs[i].p2, xs[i].p3}) {
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
        }
        for (double y : {ys[i].p0, ys[i].p1, ys[i].p2, ys[i].p3}) {
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    }
    return PushRegion(L, any, x0, y0, x1, y1);
}

int bs_bezier_clear(lua_State* L) {
    Program(L).path.Clear();
    return 0;
}

// Arguments 1–3 are the colour and argument 4 is the opacity. The polygon is drawn first and then
// the path, both in the same colour.
int bs_fill(lua_State* L) {
    CMangaBrush& brush = ScriptBrush(L);
    CMangaBrushProgramParam& p = brush.program;
    const TBpp32 colour = Colour(L, 4, 1);
    const uint8_t opacity = Opacity(L, 4, 4);
    if (!p.polygon.empty()) {
        brush.ProgPolygon(p.polygon, colour, opacity);
        // Filling uses up the polygon, so the next shape starts empty.
        p.polygon.clear();
    }
    if (!p.path.X().empty()) {
        // This is set before FlatPoints, which reads SubdivNum.
        p.path.SetSubdivQuality(1);
        // Far-flung control points flatten into many points each; a path
        // that would exceed the point cap is not drawn.
        if (FlatPoints(p.path) <= CBrushScript::kMaxPoints) {
            // A path with several parts goes to ProgPolygons as one list per part. Otherwise it
            // goes as a single vertex list.
            if (p.path.ManyParts()) {
                std::vector<std::vector<CVector2<double>>> lists;
                p.path.ExportVertex(lists);
                brush.ProgPolygons(lists, colour, opacity);
            } else {
                std::vector<CVector2<double>> list;
                p.path.ExportVertex(list);
                brush.ProgPolygon(list, colour, opacity);
            }
        }
    }
    // The path is cleared even when it was too large to draw, so it cannot carry over into the
    // next fill.
    p.path.Clear();
    return 0;
}

int bs_setguide(lua_State* L) {
    ScriptBrush(L).scriptGuide = Int(L, 1, 1);
    return 0;
}

namespace {

// A C++ exception (an allocation that failed while drawing) must not cross
// the interpreter's C frames: the call then does nothing more.
template <lua_CFunction F>
int Guarded(lua_State* L) {
    // Returning 0 gives the script no results. Anything the function changed before the throw
    // stays changed.
    try {
        return F(L);
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace

// The Lua global takes the C++ function's own name, and the table entry holds the Guarded wrapper
// around it.
#define KV_SCRIPT_FUNCTION(name) \
    { #name, Guarded < name> }

// Register installs the functions in this order, one global for each entry.
const TScriptFunction kScriptFunctions[] = {
    KV_SCRIPT_FUNCTION(bs_param1),
    KV_SCRIPT_FUNCTION(bs_param2),
    KV_SCRIPT_FUNCTION(bs_param3),
    KV_SCRIPT_FUNCTION(bs_param4),
    KV_SCRIPT_FUNCTION(bs_param5),
    KV_SCRIPT_FUNCTION(bs_param6),
    KV_SCRIPT_FUNCTION(bs_param7),
    KV_SCRIPT_FUNCTION(bs_param8),
    KV_SCRIPT_FUNCTION(bs_param9),
    KV_SCRIPT_FUNCTION(bs_param10),
    KV_SCRIPT_FUNCTION(bs_setmode),
    KV_SCRIPT_FUNCTION(bs_preview),
    KV_SCRIPT_FUNCTION(bs_lang),
    KV_SCRIPT_FUNCTION(bs_canvas_width),
    KV_SCRIPT_FUNCTION(bs_canvas_height),
    KV_SCRIPT_FUNCTION(bs_canvas_dpi),
    KV_SCRIPT_FUNCTION(bs_canvas_angle),
    KV_SCRIPT_FUNCTION(bs_width),
    KV_SCRIPT_FUNCTION(bs_width_max),
    KV_SCRIPT_FUNCTION(bs_width_min),
    KV_SCRIPT_FUNCTION(bs_opaque),
    KV_SCRIPT_FUNCTION(bs_opacity),
    KV_SCRIPT_FUNCTION(bs_distance),
    KV_SCRIPT_FUNCTION(bs_grand),
    KV_SCRIPT_FUNCTION(bs_atan),
    KV_SCRIPT_FUNCTION(bs_rotate),
    KV_SCRIPT_FUNCTION(bs_ms),
    KV_SCRIPT_FUNCTION(bs_count),
    KV_SCRIPT_FUNCTION(bs_base),
    KV_SCRIPT_FUNCTION(bs_dir),
    KV_SCRIPT_FUNCTION(bs_normal),
    KV_SCRIPT_FUNCTION(bs_fore),
    KV_SCRIPT_FUNCTION(bs_bg),
    KV_SCRIPT_FUNCTION(bs_forebg),
    KV_SCRIPT_FUNCTION(bs_pixel_get),
    KV_SCRIPT_FUNCTION(bs_pixel_get_alpha),
    KV_SCRIPT_FUNCTION(bs_pixel_set),
    KV_SCRIPT_FUNCTION(bs_rect),
    KV_SCRIPT_FUNCTION(bs_ellipse),
    KV_SCRIPT_FUNCTION(bs_air),
    KV_SCRIPT_FUNCTION(bs_polygon),
    KV_SCRIPT_FUNCTION(bs_polygon_move),
    KV_SCRIPT_FUNCTION(bs_polygon_move_center),
    KV_SCRIPT_FUNCTION(bs_polygon_rotate),
    KV_SCRIPT_FUNCTION(bs_polygon_mul),
    KV_SCRIPT_FUNCTION(bs_polygon_region),
    KV_SCRIPT_FUNCTION(bs_polygon_clear),
    KV_SCRIPT_FUNCTION(bs_bezier_begin),
    KV_SCRIPT_FUNCTION(bs_bezier_m),
    KV_SCRIPT_FUNCTION(bs_bezier_c),
    KV_SCRIPT_FUNCTION(bs_bezier_v),
    KV_SCRIPT_FUNCTION(bs_bezier_y),
    KV_SCRIPT_FUNCTION(bs_bezier_l),
    KV_SCRIPT_FUNCTION(bs_bezier_move),
    KV_SCRIPT_FUNCTION(bs_bezier_move_center),
    KV_SCRIPT_FUNCTION(bs_bezier_rotate),
    KV_SCRIPT_FUNCTION(bs_bezier_mul),
    KV_SCRIPT_FUNCTION(bs_bezier_region),
    KV_SCRIPT_FUNCTION(bs_bezier_clear),
    KV_SCRIPT_FUNCTION(bs_fill),
    KV_SCRIPT_FUNCTION(bs_setguide),
};

#undef KV_SCRIPT_FUNCTION

// The count is taken from the array's size, so adding an entry needs no other change.
const int kScriptFunctionCount = static_cast<int>(sizeof kScriptFunctions / sizeof kScriptFunctions[0]);

}  // namespace neet
