// Gradient maps: a colour table of 65536 entries built from a named list of
// colour stops (a preset of the gradient editor), and painting such a table
// along a linear or circular gradient (CGradParam of gradient.h), optionally
// anti-aliased, onto tiled 32- and 64-bit layers one tile per job.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/pixel.h"
#include "engine/base/rect.h"
#include "engine/image/gradient.h"

namespace neet {

// A colour table; entry i stands for the position i / 65535 along the
// gradient. The map owns its table.
template <class T>
class CGradMap {
public:
    static constexpr int kEntries = 65536;

    CGradMap();
    ~CGradMap();
    CGradMap(const CGradMap&) = delete;
    CGradMap& operator=(const CGradMap&) = delete;

    // Allocates the table when there is none; false when that fails.
    bool Alloc();
    void Free();
    // The plain ramp from opaque black to opaque white.
    bool MakeRamp();
    // Evenly spaced colours; one colour fades out over the table; no colours
    // give the plain ramp.
    bool MakeLinear(const std::vector<T>& colours);

    T* table = nullptr;
    int max;  // the full channel value of T
};

// Where a gradient map is looked up: the geometry of a CGradParam prepared
// once per painting.
struct CGradMapIterator {
    double startX = 0, startY = 0, endX = 0, endY = 0;
    double len2 = 0, len = 0, invLen = 0;
    double ax = 0, ay = 0, a0 = 0;

    // False when the start equals the end.
    bool Set(const CGradParam* param);
    // The table index of a point, for the shape and wrap of param. An unknown
    // shape gives 0, an unknown wrap clamps.
    int Index(const CGradParam* param, double x, double y) const;
};

// A named preset of colour stops.
class CGradMapMaker32 {
public:
    struct Anchor {
        int32_t kind = 2;  // 0 the fore colour, 1 the back colour, 2 its own colour
        double opacity = 1.0;
        TBpp32 color{0xFF000000u};
        int32_t curve = 1;  // 0 constant, 1 linear, 2 cosine ease, 3 rational ease
        double position = 0.0;
    };

    CGradMapMaker32() = default;

    // Sets name, shape and wrap and removes every anchor; the hue stays.
    void Init(const std::wstring& name, TGradationType type, TGradationWrap wrap);
    void SetName(const std::wstring& n) { name_ = n; }
    const std::wstring& GetName() const { return name_; }
    void SetType(TGradationType t) { type_ = t; }
    TGradationType GetType() const { return type_; }
    void SetWrap(TGradationWrap w) { wrap_ = w; }
    TGradationWrap GetWrap() const { return wrap_; }
    void SetHue(int h) { hue_ = h; }
    int GetHue() const { return hue_; }

    void AddAnchor(const Anchor& a) { anchors_.push_back(a); }
    void AddAnchor(int kind, double opacity, int curve, double position);
    void AddAnchor(TBpp32 color, double opacity, int curve, double position);
    // Inserts a stop halfway between anchor index and index + 1; nothing when
    // either does not exist.
    void AddAnchor(int index, TBpp32 fore, TBpp32 back);
    Anchor* GetAnchor(int index);
    const Anchor* GetAnchor(int index) const;
    void RemoveAnchor(int index);
    int AnchorCount() const { return static_cast<int>(anchors_.size()); }

    // Builds the map's table from the stops with the current fore and back
    // colours; false when the table cannot be allocated.
    bool Make(CGradMap<TBpp32>* map, TBpp32 fore, TBpp32 back) const;

private:
    std::vector<Anchor> anchors_;
    std::wstring name_;
    TGradationType type_ = GRAD_LINEAR;
    TGradationWrap wrap_ = GRAD_WRAP_CLAMP;
    int hue_ = 0;
};

// The anti-aliased colour of pixel (x, y): the corner colour where the table
// hardly changes over the pixel, otherwise the alpha-weighted mean of 10 x 10
// samples.
template <class T>
T GetGradMapColorAA(const CGradParam* param, const CGradMapIterator* it, const T* table, int x, int y);

// Paints the map over the tiles of the rectangle (instances: tiled 32- and
// 64-bit images with a tiled 8-bit mask, which acts as a stencil). With
// protect alpha only the image's allocated part is visited. A map without a
// table gets the plain ramp first. False when the start equals the end or the
// progress callback cancelled the run.
template <class TImage, class TMask>
bool DrawGradMapTile(TImage& image, TMask* mask, const NRECT* rect, int maskX, int maskY, const CGradParam* param,
                     CGradMap<typename TImage::PixelType>* map, bool (*callback)(CCallbackInfo));

}  // namespace neet
