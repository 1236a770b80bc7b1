/*
 * Builds 65536-entry colour tables for gradient maps and paints them along a linear or circular
 * gradient. A CGradMap owns a malloc'd table, which MakeRamp, MakeLinear or CGradMapMaker32::Make
 * fills. Make resolves each stop's kind, opacity, position and curve against the fore and back
 * colours given at build time. CGradMapIterator::Set turns a CGradParam into projection
 * coefficients and a length once. Index then maps any point to a raw step, 0 at the start and
 * 65535 at the end, and wraps it. DrawGradMapTile prepares the iterator and table, then runs one
 * CDrawGradMapThread job per tile; every job reads the same iterator and table, so both must be
 * complete before the jobs start.
 */
#include "engine/image/gradient_map.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <numbers>
#include <type_traits>

#include "engine/base/numeric.h"
#include "engine/base/thread.h"
#include "engine/image/blend_pixel.h"
#include "engine/image/color_model.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/tile_jobs.h"

namespace neet {

namespace {

// The opacity argument of PixelSet: 16-bit for 8-byte pixels, 8-bit for the rest.
template <class T>
using OpacityOf = std::conditional_t<sizeof(T) == 8, uint16_t, uint8_t>;

// A double position to a whole table step; far-away points saturate instead
// of overflowing the conversion.
inline int64_t TableStep(double v) { return TruncSat64(v, 4.0e18); }

}  // namespace

// --- the table ---

template <class T>
CGradMap<T>::CGradMap() : max(ChannelMax(T{})) {}

template <class T>
CGradMap<T>::~CGradMap() {
    Free();
}

template <class T>
bool CGradMap<T>::Alloc() {
    // An existing table is reused as it is, contents included; only a missing one is allocated.
    if (!table) table = static_cast<T*>(std::malloc(sizeof(T) * kEntries));
    return table != nullptr;
}

template <class T>
void CGradMap<T>::Free() {
    std::free(table);
    table = nullptr;
}

template <class T>
bool CGradMap<T>::MakeRamp() {
    Free();
    if (!Alloc()) return false;
    T black, white;
    SetDefaultFillColor(black);  // opaque black
    // Every bit of the value is set, so each channel, alpha included, is at its maximum.
    white.value = ~decltype(white.value){0};
    // Entry i lays white over black at opacity trunc(i / 65536 * max); with max 255, entry 32768
    // gets 127 and the last entry 254.
    for (int i = 0; i < kEntries; ++i) {
        T c = black;
        PixelSet(&c, &white, static_cast<OpacityOf<T>>(static_cast<int>(i * (1.0 / 65536) * max)));
        table[i] = c;
    }
    return true;
}

template <class T>
bool CGradMap<T>::MakeLinear(const std::vector<T>& colours) {
    const int n = static_cast<int>(colours.size());
    if (n == 0) return MakeRamp();
    Free();
    if (!Alloc()) return false;
    for (int i = 0; i < kEntries; ++i) {
        T c;
        if (n == 1) {
            c = colours[0];
            // A single colour keeps its RGB while its alpha falls from max - 1 at entry 0 to 0 at
            // the last entry; with max 255, entry 32768 gets 254 - 127 = 127.
            c.a = static_cast<decltype(c.a)>(max - 1 - static_cast<int>(i * (1.0 / 65536) * max));
        } else {
            // pos stays below n - 1, so k + 1 is always a valid colour; with three colours, entry
            // 32768 gives pos 1.0, k 1 and pure colours[1].
            const double pos = (n - 1) * (i * (1.0 / 65536));
            const int k = static_cast<int>(pos);
            c = colours[k];
            PixelSet(&c, &colours[k + 1], static_cast<OpacityOf<T>>(static_cast<int>((pos - k) * max)));
            // With two or more colours every entry is opaque, whatever the colours' own alpha.
            c.a = static_cast<decltype(c.a)>(max);
        }
        table[i] = c;
    }
    return true;
}

template class CGradMap<TBpp32>;
template class CGradMap<TBpp64>;

// --- geometry ---

bool CGradMapIterator::Set(const CGradParam* param) {
    startX = param->startX;
    startY = param->startY;
    endX = param->endX;
    endY = param->endY;
    const double dx = endX - startX, dy = endY - startY;
    len2 = dy * dy + dx * dx;
    // A zero-length gradient would divide by zero below, so Set reports failure and leaves the
    // coefficients unset.
    if (len2 == 0.0) return false;
    len = std::sqrt(len2);
    invLen = 1.0 / len;
    const double theta = std::atan2(dy, dx);
    // ax, ay and a0 reduce to dx / len2, dy / len2 and -(startX dx + startY dy) / len2. So ax x +
    // ay y + a0 is the projection of (x, y) onto the gradient, 0 at the start and 1 at the end.
    // With start (100, 100) and end (200, 150), the end point gives (10000 + 2500) / 12500 = 1.
    ax = std::cos(theta) * invLen;
    ay = std::sin(theta) * invLen;
    a0 = (startY * std::sin(-theta) - std::cos(theta) * startX) * invLen;
    return true;
}

namespace {

// The wrap applied to a whole table step; an unknown wrap clamps, so that no
// look-up leaves the table.
template <int W>
inline int WrapIndexT(int64_t l) {
    if constexpr (W == GRAD_WRAP_REPEAT) {
        // Masking the two's-complement value wraps negatives as well: -1 becomes 65535.
        return static_cast<int>(l & 65535);
    } else if constexpr (W == GRAD_WRAP_MIRROR) {
        // Mirror is symmetric about 0. For t = 65546 the period is 1 (odd) and i is 10, so the
        // step on the way back is 65525.
        const int64_t t = l < 0 ? -l : l;
        const int i = static_cast<int>(t & 65535);
        // On the way back (odd periods) the step is 65535 - i, that is i ^ 65535.
        return i ^ (-static_cast<int>((t >> 16) & 1) & 65535);
    } else {
        return static_cast<int>(std::clamp<int64_t>(l, 0, 65535));
    }
}

inline int WrapIndex(int64_t l, TGradationWrap wrap) {
    switch (wrap) {
    case GRAD_WRAP_REPEAT: return WrapIndexT<GRAD_WRAP_REPEAT>(l);
    case GRAD_WRAP_MIRROR: return WrapIndexT<GRAD_WRAP_MIRROR>(l);
    default: return WrapIndexT<GRAD_WRAP_CLAMP>(l);
    }
}

inline int64_t LinearStep(double t) { return TableStep(t * 65535.0); }
// The distance from the start over the radius: a point on the rim (distance len) lands on 65535,
// the start itself on 0.
inline int64_t CircleStep(double d2, double len) { return d2 == 0.0 ? 0 : TableStep(std::sqrt(d2) * 65535.0 / len); }

}  // namespace

int CGradMapIterator::Index(const CGradParam* param, double x, double y) const {
    int64_t l = 0;
    if (param->type == GRAD_CIRCLE) {
        const double fx = x - startX, fy = y - startY;
        l = CircleStep(fx * fx + fy * fy, len);
    } else if (param->type == GRAD_LINEAR) {
        l = LinearStep((ax * x + ay * y) + a0);
    }
    return WrapIndex(l, param->wrap);
}

// --- presets ---

void CGradMapMaker32::Init(const std::wstring& name, TGradationType type, TGradationWrap wrap) {
    name_ = name;
    type_ = type;
    wrap_ = wrap;
    anchors_.clear();
}

void CGradMapMaker32::AddAnchor(int kind, double opacity, int curve, double position) {
    Anchor a;
    a.kind = kind;
    a.opacity = opacity;
    // The colour is only a placeholder; Make replaces it with the fore or back colour for kind 0
    // or 1.
    a.color = TBpp32(0xFF000000u);
    a.curve = curve;
    a.position = position;
    anchors_.push_back(a);
}

void CGradMapMaker32::AddAnchor(TBpp32 color, double opacity, int curve, double position) {
    Anchor a;
    a.kind = 2;
    a.opacity = opacity;
    a.color = color;
    a.curve = curve;
    a.position = position;
    anchors_.push_back(a);
}

void CGradMapMaker32::AddAnchor(int index, TBpp32 fore, TBpp32 back) {
    if (index < 0 || index + 1 >= AnchorCount()) return;
    const Anchor& a = anchors_[index];
    const Anchor& b = anchors_[index + 1];
    // The new stop gets the resolved colours averaged channel by channel (255 and 0 give 127) and
    // kind 2. It therefore keeps that colour even when the fore and back colours change later.
    auto resolve = [&](const Anchor& x) { return x.kind == 0 ? fore : x.kind == 1 ? back : x.color; };
    const TBpp32 ca = resolve(a), cb = resolve(b);
    Anchor n;
    n.kind = 2;
    n.opacity = (a.opacity + b.opacity) * 0.5;
    n.color = Bpp32(static_cast<uint8_t>((ca.a + cb.a) >> 1), static_cast<uint8_t>((ca.r + cb.r) >> 1),
                    static_cast<uint8_t>((ca.g + cb.g) >> 1), static_cast<uint8_t>((ca.b + cb.b) >> 1));
    n.curve = a.curve;
    n.position = (a.position + b.position) * 0.5;
    anchors_.insert(anchors_.begin() + index + 1, n);
}

CGradMapMaker32::Anchor* CGradMapMaker32::GetAnchor(int index) {
    return index >= 0 && index < AnchorCount() ? &anchors_[index] : nullptr;
}

const CGradMapMaker32::Anchor* CGradMapMaker32::GetAnchor(int index) const {
    return index >= 0 && index < AnchorCount() ? &anchors_[index] : nullptr;
}

void CGradMapMaker32::RemoveAnchor(int index) {
    if (index >= 0 && index < AnchorCount()) anchors_.erase(anchors_.begin() + index);
}

namespace {

uint8_t AlphaOf(double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0)); }

// Turns the hue of an entry round the hue circle; any shift, also a negative
// one or several turns, lands in 0..360.
void ShiftHue(TBpp32& c, int shift) {
    double h, s, v;
    RGB2HSV(c, h, s, v);
    // fmod keeps the sign of its first argument: hue 30 shifted by -400 gives -10, which becomes
    // 350.
    h = std::fmod(h + shift, 360.0);
    if (h < 0) h += 360.0;
    // Adding 360 to a tiny negative remainder can round to exactly 360.0.
    if (h >= 360.0) h -= 360.0;
    HSV2RGB(h, s, v, c);
}

}  // namespace

bool CGradMapMaker32::Make(CGradMap<TBpp32>* map, TBpp32 fore, TBpp32 back) const {
    if (!map) return false;
    if (anchors_.size() < 2) return map->MakeRamp();
    if (!map->Alloc()) return false;
    TBpp32* table = map->table;
    constexpr int kLast = CGradMap<TBpp32>::kEntries - 1;

    // The fore and back alphas are dropped; the stop's opacity supplies the alpha instead.
    fore.value &= 0x00FFFFFFu;
    back.value &= 0x00FFFFFFu;
    const size_t n = anchors_.size();
    std::vector<TBpp32> colour(n);
    std::vector<int> index(n);
    for (size_t i = 0; i < n; ++i) {
        const Anchor& a = anchors_[i];
        TBpp32 c = a.color;
        // Own colours scale their alpha by the opacity, and fore and back stops get alpha opacity
        // * 255. Any other kind keeps its stored colour unchanged.
        if (a.kind == 2)
            c.a = AlphaOf(a.color.a * a.opacity);
        else if (a.kind == 1 || a.kind == 0)
            c = TBpp32((a.kind == 1 ? back.value : fore.value) | uint32_t{AlphaOf(a.opacity * 255)} << 24);
        colour[i] = c;
        // Stops outside 0..1 are pinned to the ends of the table.
        const double p = std::isnan(a.position) ? 0.0 : std::clamp(a.position, 0.0, 1.0);
        // Truncated: position 0.5 gives entry 32767.
        index[i] = static_cast<int>(p * 65535);
    }
    auto shifted = [&](TBpp32 c) {
        if (hue_ != 0) ShiftHue(c, hue_);
        return c;
    };

    // The entry after the last one written, and the stop whose colour it is.
    int end = -1;
    size_t endStop = n - 1;
    for (size_t k = 0; k + 1 < n; ++k) {
        const int m = index[k], o = index[k + 1];
        // Only pairs whose second stop lies after the first make a segment; equal or descending
        // positions are skipped, so two stops at one position give a hard step.
        if (o <= m) continue;
        const Anchor& a = anchors_[k];
        const TBpp32 ca = colour[k], cb = colour[k + 1];
        const int span = o - m;
        for (int j = 0; j < span; ++j) {
            double u = 0.0;
            // Curve 0 leaves u at 0, so the whole span takes the first stop's colour; curves other
            // than 2 and 3 stay linear in j / span.
            if (a.curve != 0) {
                u = static_cast<double>(j) / span;
                if (a.curve == 3) {
                    // At u = 0.25 the rational ease gives 0.0625 / 0.625 = 0.1, and the cosine
                    // ease gives (1 - cos(pi / 4)) / 2, about 0.146.
                    const double v = (1 - u) * (1 - u) + u * u;
                    u = u * u / v;
                } else if (a.curve == 2) {
                    u = (1 - std::cos(u * std::numbers::pi)) * 0.5;
                }
            }
            auto mix = [u](int x, int y) { return static_cast<uint8_t>(x + static_cast<int>((y - x) * u)); };
            const TBpp32 e = Bpp32(mix(ca.a, cb.a), mix(ca.r, cb.r), mix(ca.g, cb.g), mix(ca.b, cb.b));
            // The entry at o is not written here; the next segment or the tail fills it. Every
            // entry written gets the hue shift.
            table[m + j] = shifted(e);
        }
        // The tail starts at o of the last segment in stop order, which is not necessarily the
        // highest position.
        end = o;
        endStop = k + 1;
    }
    // Before the first stop its colour extends; from the end of the last
    // segment on, the colour of the stop that ends it (so the last entries
    // reach the end colour). Stops that make no segment at all give a step
    // from the first stop's colour to the last one's at the first stop.
    const TBpp32 head = shifted(colour[0]);
    // Head and tail are written after the segments, so with stops out of order they overwrite
    // segment entries below index[0] or from end on.
    for (int i = 0; i < index[0]; ++i) table[i] = head;
    if (end < 0) end = index[0];
    const TBpp32 tail = shifted(colour[endStop]);
    for (int i = end; i <= kLast; ++i) table[i] = tail;
    return true;
}

// --- look-ups ---

namespace {

// The table steps of the 10 x 10 samples of pixel (x, y), row by row. Each
// coordinate's own term is computed once per column or row of samples, by the
// same operations as Index, so every sample lands on the step Index gives it.
template <int W>
void SampleIndices(const CGradParam* param, const CGradMapIterator* it, double x, double y, int* index) {
    double u[10], v[10];
    if (param->type == GRAD_LINEAR) {
        for (int i = 0; i < 10; ++i) {
            // Column and row terms are kept apart and added in the order Index uses, so the sample
            // at offset 0 matches Index exactly.
            u[i] = it->ax * (x + 0.1 * i);
            v[i] = it->ay * (y + 0.1 * i);
        }
        for (int b = 0; b < 10; ++b)
            for (int a = 0; a < 10; ++a) index[a + 10 * b] = WrapIndexT<W>(LinearStep((u[a] + v[b]) + it->a0));
    } else if (param->type == GRAD_CIRCLE) {
        for (int i = 0; i < 10; ++i) {
            const double dx = (x + 0.1 * i) - it->startX, dy = (y + 0.1 * i) - it->startY;
            u[i] = dx * dx;
            v[i] = dy * dy;
        }
        for (int b = 0; b < 10; ++b)
            for (int a = 0; a < 10; ++a) index[a + 10 * b] = WrapIndexT<W>(CircleStep(u[a] + v[b], it->len));
    } else {
        std::fill(index, index + 100, WrapIndexT<W>(0));
    }
}

}  // namespace

template <class T>
T GetGradMapColorAA(const CGradParam* param, const CGradMapIterator* it, const T* table, int x, int y) {
    const double fx = x, fy = y;
    const T c0 = table[it->Index(param, fx, fy)];
    const T c1 = table[it->Index(param, fx + 1, fy)];
    const T c2 = table[it->Index(param, fx, fy + 1)];
    const T c3 = table[it->Index(param, fx + 1, fy + 1)];
    auto spread = [](int a, int b, int c, int d) { return std::abs(b - a) + std::abs(c - a) + std::abs(d - a); };
    // Each channel's spread is the summed distance of the other three corners from c0. Alphas 100,
    // 110, 105 and 100 give 15, which is within 16, so the corner colour is returned without
    // sampling.
    if (spread(c0.a, c1.a, c2.a, c3.a) <= 16 && spread(c0.r, c1.r, c2.r, c3.r) <= 16 &&
        spread(c0.g, c1.g, c2.g, c3.g) <= 16 && spread(c0.b, c1.b, c2.b, c3.b) <= 16)
        return c0;
    int index[100];
    switch (param->wrap) {
    case GRAD_WRAP_REPEAT: SampleIndices<GRAD_WRAP_REPEAT>(param, it, fx, fy, index); break;
    case GRAD_WRAP_MIRROR: SampleIndices<GRAD_WRAP_MIRROR>(param, it, fx, fy, index); break;
    default: SampleIndices<GRAD_WRAP_CLAMP>(param, it, fx, fy, index); break;
    }
    CAlphaSum<T> sum;
    for (int i : index) sum.Add(table[i]);
    return sum.Mean(std::size(index));
}

template TBpp32 GetGradMapColorAA<TBpp32>(const CGradParam*, const CGradMapIterator*, const TBpp32*, int, int);
template TBpp64 GetGradMapColorAA<TBpp64>(const CGradParam*, const CGradMapIterator*, const TBpp64*, int, int);

// --- painting ---

// One 128 x 128 tile of a gradient-map painting.
template <class TImage, class TMask>
struct CDrawGradMapThread {
    using T = typename TImage::PixelType;
    using Tile = typename TImage::TileType;

    struct Param {
        CTileJob<Tile> at;
        const T* table;
        TMask* mask;
        int maskX;
        int maskY;
        const CGradParam* param;
        const CGradMapIterator* it;
    };

    static void Func(const Param& p) {
        // Every painted pixel uses full opacity: the mask only decides whether a pixel is painted,
        // never how strongly.
        const auto full = static_cast<typename Tile::Opacity>(ChannelMax(T{}));
        const bool aa = p.param->antiAlias;
        const bool protect = p.param->protectAlpha;
        for (int ly = 0; ly < kTileEdge; ++ly) {
            const int y = p.at.y + ly;
            for (int lx = 0; lx < kTileEdge; ++lx) {
                const int x = p.at.x + lx;
                // x and y are image coordinates, and the mask is read at that point shifted by
                // maskX and maskY. A zero value leaves the pixel as it was.
                if (p.mask && p.mask->PixelGet(x + p.maskX, y + p.maskY).value == 0) continue;
                const T c = aa ? GetGradMapColorAA(p.param, p.it, p.table, x, y) : p.table[p.it->Index(p.param, x, y)];
                // Protect alpha selects PixelSet; otherwise PixelSetDA is used.
                if (protect)
                    p.at.tile->PixelSet(lx, ly, c, full);
                else
                    p.at.tile->PixelSetDA(lx, ly, c, full);
            }
        }
    }
};

template <class TImage, class TMask>
bool DrawGradMapTile(TImage& image, TMask* mask, const NRECT* rect, int maskX, int maskY, const CGradParam* param,
                     CGradMap<typename TImage::PixelType>* map, bool (*callback)(CCallbackInfo)) {
    using T = typename TImage::PixelType;
    using Thread = CDrawGradMapThread<TImage, TMask>;
    if (!param || !rect || !map) return false;
    CGradMapIterator it;
    // Every job holds the addresses of it and possibly of ramp, which are locals, so they must
    // stay alive until RunTileJobs has finished the jobs.
    if (!it.Set(param)) return false;
    // A map that was never built paints the plain ramp rather than nothing.
    CGradMap<T> ramp;
    const T* table = map->table;
    if (!table) {
        if (!ramp.MakeRamp()) return false;
        table = ramp.table;
    }

    std::vector<typename Thread::Param> params;
    for (const auto& t : AllocTileJobs(image, rect, param->protectAlpha))
        params.push_back({t, table, mask, maskX, maskY, param, &it});
    return RunTileJobs<typename Thread::Param, &Thread::Func>(params, callback);
}

template bool DrawGradMapTile<Tile32, Tile8>(Tile32&, Tile8*, const NRECT*, int, int, const CGradParam*,
                                             CGradMap<TBpp32>*, bool (*)(CCallbackInfo));
template bool DrawGradMapTile<Tile64, Tile8>(Tile64&, Tile8*, const NRECT*, int, int, const CGradParam*,
                                             CGradMap<TBpp64>*, bool (*)(CCallbackInfo));

}  // namespace neet
