// Comparing two documents field by field, for round trips through the
// document files: the document's own data, every layer's properties, stores
// with their ten levels and histograms, vector objects with their images,
// balloons and 3D scenes, and materials. Each answer names the first
// difference it found.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/layer_overlay.h"
#include "engine/document/layer_store.h"
#include "engine/document/vector_object.h"
#include "tests/support/image_test_support.h"

namespace kvtest {

// What a comparison forgives: reals the files round (compact reals keep three
// decimals, general reals six significant digits) differ by at most
// max(absReal, relReal × |value|).
struct CompareOptions {
    // Both tolerances are zero by default, so a default comparison demands exact reals. The
    // allowance scales with the first document's value: with FileRoundTrip, a value of 1000 may
    // drift by max(0.0006, 0.006) = 0.006, and a value of 2 by max(0.0006, 0.000012) = 0.0006.
    double absReal = 0;
    double relReal = 0;
    // When false, Layer, Vector and Material compare only properties and geometry; no image, level
    // or histogram is read.
    bool pixels = true;  // stores, levels, histograms and object images
};

// The tolerances of a round trip through a kvi pair.
inline CompareOptions FileRoundTrip() { return {0.0006, 0.000006, true}; }

namespace detail {

using ::testing::AssertionFailure;
using ::testing::AssertionResult;
using ::testing::AssertionSuccess;

// Collects differences; the first one is the answer.
class CDiff {
public:
    // Only a reference to the options is kept, so the CompareOptions must outlive this CDiff;
    // SameLayer and SameDocument keep theirs alive through the call.
    explicit CDiff(const CompareOptions& o) : o_(o) {}
    template <class T>
    void Eq(const char* what, const T& a, const T& b) {
        // Only operator== is used and only the name is reported, so a failure here does not say
        // which values differed.
        if (!(a == b)) Fail(what);
    }
    void Real(const char* what, double a, double b) {
        // Exact equality is tried first, so equal infinities pass even though their difference is
        // not a number. A NaN on either side fails. The bound uses |a| only, so swapping the
        // documents can change the verdict near the edge: a = 2.5, b = 2.5004 under FileRoundTrip
        // differ by 0.0004 ≤ 0.0006 and pass.
        if (a == b || std::fabs(a - b) <= std::max(o_.absReal, o_.relReal * std::fabs(a))) return;
        // std::to_string prints six decimals, so two values that differ beyond the sixth decimal
        // can print the same in this message.
        Fail(what + (" " + std::to_string(a) + " vs " + std::to_string(b)));
    }
    void Check(const char* what, const AssertionResult& r) {
        // A nested result is kept by prefixing its own message with what, so the first pixel
        // difference inside a store becomes this comparison's answer.
        if (!r) Fail(std::string(what) + ": " + r.message());
    }
    void Fail(const std::string& what) {
        // Later differences are dropped, but every check still runs. The prefix is taken at
        // failure time, so it must already name the layer or object being compared.
        if (first_.empty()) first_ = prefix_ + what;
    }
    // The prefix is replaced, not extended; nested callers read GetPrefix first, build on it, and
    // put it back afterwards.
    void Prefix(const std::string& p) { prefix_ = p; }
    const std::string& GetPrefix() const { return prefix_; }
    const CompareOptions& Options() const { return o_; }
    AssertionResult Result() const { return first_.empty() ? AssertionSuccess() : AssertionFailure() << first_; }

private:
    const CompareOptions& o_;
    std::string prefix_;
    std::string first_;
};

template <class Img>
AssertionResult SameImage(const Img& a, const Img& b) {
    return SamePixels(a, b);
}

template <class Img, class Chain>
void Store(CDiff& d, const char* what, const Img& a, const Chain& ma, const Img& b, const Chain& mb) {
    d.Check(what, SamePixels(a, b));
    // Levels are numbered 1 to Chain::kLevels, after the base image. When either side lacks a
    // level, only the presence is compared: a level 3 on one side and none on the other fails as
    // what, without a level number.
    for (int k = 1; k <= Chain::kLevels; ++k) {
        if (ma.Level(k) == nullptr || mb.Level(k) == nullptr) {
            d.Eq(what, ma.Level(k) == nullptr, mb.Level(k) == nullptr);
            continue;
        }
        d.Check((std::string(what) + " level " + std::to_string(k)).c_str(), SamePixels(*ma.Level(k), *mb.Level(k)));
    }
}

inline void Points(CDiff& d, const char* what, const std::vector<neet::CVector2<double>>& a,
                   const std::vector<neet::CVector2<double>>& b) {
    d.Eq(what, a.size(), b.size());
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        d.Real(what, a[i].x, b[i].x);
        d.Real(what, a[i].y, b[i].y);
    }
}

inline void Balloon(CDiff& d, const neet::CTextBalloon& a, const neet::CTextBalloon& b) {
    d.Eq("font", a.faceName, b.faceName);
    d.Eq("bold", a.bold, b.bold);
    d.Eq("italic", a.italic, b.italic);
    d.Eq("strike", a.strike, b.strike);
    d.Eq("under", a.under, b.under);
    d.Eq("column", a.column, b.column);
    d.Eq("unit", a.unit, b.unit);
    d.Real("size", a.charSize, b.charSize);
    d.Real("char margin", a.charMargin, b.charMargin);
    d.Real("line margin", a.lineMargin, b.lineMargin);
    d.Eq("align", a.align, b.align);
    d.Eq("anti-alias", a.antiAlias, b.antiAlias);
    d.Eq("text colour", a.textColor.value, b.textColor.value);
    d.Eq("edge width", a.edgePixel, b.edgePixel);
    // The edge colour counts only when a's edge width is nonzero, and then only its low 24 bits,
    // so its top byte never differs. If b's width differs, the edge width check above has already
    // failed.
    if (a.edgePixel != 0) d.Eq("edge colour", a.edgeColor.value & 0xFFFFFFu, b.edgeColor.value & 0xFFFFFFu);
    d.Real("rotation", a.rotRad, b.rotRad);
    d.Eq("lines", a.lines, b.lines);
}

inline void Camera(CDiff& d, const neet::CCamera3D& a, const neet::CCamera3D& b) {
    d.Real("aim x", a.aim.x, b.aim.x);
    d.Real("aim y", a.aim.y, b.aim.y);
    d.Real("aim z", a.aim.z, b.aim.z);
    d.Real("distance", a.distance, b.distance);
    d.Real("rx", a.rx, b.rx);
    d.Real("ry", a.ry, b.ry);
    d.Real("rz", a.rz, b.rz);
    d.Real("angle", a.angle, b.angle);
}

inline void Object3D(CDiff& d, const neet::CObject3D& a, const neet::CObject3D& b) {
    d.Eq("kind", a.kind, b.kind);
    d.Eq("name", a.name, b.name);
    d.Eq("visible", a.visible, b.visible);
    d.Eq("billboard", a.billboard, b.billboard);
    // The top byte is forced to 0xFF on both sides, so only the low 24 bits of the colour are
    // compared.
    d.Eq("colour", a.color.value | 0xFF000000u, b.color.value | 0xFF000000u);
    // A camera has only its own view values and default flag compared; its placement, sizes,
    // vertices and faces are skipped by the early return.
    if (a.kind == neet::P3D_CAMERA) {
        const neet::TPrimitive3DCamera &ca = a.camera, &cb = b.camera;
        // Each braced list holds pairs of one type, deduced from the first std::pair, so every
        // pair in a list must name fields of that type.
        for (auto [x, y] : {std::pair{ca.ax, cb.ax},
                            {ca.ay, cb.ay},
                            {ca.az, cb.az},
                            {ca.distance, cb.distance},
                            {ca.rx, cb.rx},
                            {ca.ry, cb.ry},
                            {ca.rz, cb.rz},
                            {ca.angle, cb.angle}})
            d.Real("camera", x, y);
        d.Eq("default camera", a.defaultCamera, b.defaultCamera);
        return;
    }
    for (auto [x, y] : {std::pair{a.px, b.px}, {a.py, b.py}, {a.pz, b.pz}, {a.rx, b.rx}, {a.ry, b.ry}, {a.rz, b.rz}})
        d.Real("placement", x, y);
    d.Eq("divisions", a.divlong, b.divlong);
    d.Eq("divisions", a.divshort, b.divshort);
    d.Eq("stage", a.stage, b.stage);
    for (auto [x, y] : {std::pair{a.box.x, b.box.x},
                        {a.box.y, b.box.y},
                        {a.box.z, b.box.z},
                        {a.plane.x, b.plane.x},
                        {a.plane.z, b.plane.z},
                        {a.roof.x, b.roof.x},
                        {a.roof.y, b.roof.y},
                        {a.roof.z, b.roof.z},
                        {a.roof.m, b.roof.m},
                        {a.stairway.x, b.stairway.x},
                        {a.stairway.y, b.stairway.y},
                        {a.stairway.z, b.stairway.z},
                        {a.size.x, b.size.x},
                        {a.size.y, b.size.y},
                        {a.size.z, b.size.z}})
        d.Real("sizes", x, y);
    d.Eq("steps", a.stairway.n, b.stairway.n);
    d.Eq("vertices", a.vertices.Num(), b.vertices.Num());
    d.Eq("faces", a.faces.Num(), b.faces.Num());
    // These non-const aliases are only read below; nothing in this loop writes through them.
    auto& va = const_cast<neet::CVertices3D&>(a.vertices);
    auto& vb = const_cast<neet::CVertices3D&>(b.vertices);
    for (int i = 0; i < std::min(va.Num(), vb.Num()); ++i) {
        d.Real("vertex x", va.Vertex(i)->pos.x, vb.Vertex(i)->pos.x);
        d.Real("vertex y", va.Vertex(i)->pos.y, vb.Vertex(i)->pos.y);
        d.Real("vertex z", va.Vertex(i)->pos.z, vb.Vertex(i)->pos.z);
    }
    auto& fa = const_cast<neet::CMesh3D&>(a.faces);
    auto& fb = const_cast<neet::CMesh3D&>(b.faces);
    for (int i = 0; i < std::min(fa.Num(), fb.Num()); ++i) {
        const neet::CFace3D &x = *fa.Face(i), &y = *fb.Face(i);
        // The fourth index counts only for quads: a triangle holding a leftover idx3 of 7 still
        // equals a triangle holding 0, because both become {3, i0, i1, i2, 0}.
        d.Eq("face", std::vector<int>{x.num, x.idx0, x.idx1, x.idx2, x.num == 4 ? x.idx3 : 0},
             std::vector<int>{y.num, y.idx0, y.idx1, y.idx2, y.num == 4 ? y.idx3 : 0});
    }
}

inline void Vector(CDiff& d, const neet::CMangaVector& a, const neet::CMangaVector& b) {
    const neet::CMangaVectorProp &p = a.prop, &q = b.prop;
    d.Eq("kind", p.type, q.type);
    d.Eq("visible", p.visible, q.visible);
    d.Eq("name", p.name, q.name);
    d.Eq("colour", p.color.value | 0xFF000000u, q.color.value | 0xFF000000u);
    d.Eq("opacity", p.alpha, q.alpha);
    d.Eq("anti-alias", p.aa, q.aa);
    d.Eq("even-odd", p.oddEven, q.oddEven);
    d.Eq("line width", p.lineWidth, q.lineWidth);
    d.Eq("round", p.round, q.round);
    d.Real("round rate", p.roundRate, q.roundRate);
    d.Real("m", p.m, q.m);
    d.Eq("stroke flag", p.strokeFlag, q.strokeFlag);
    d.Eq("dpi", p.dpi, q.dpi);
    d.Real("zoom x", p.zoomx, q.zoomx);
    d.Real("zoom y", p.zoomy, q.zoomy);
    d.Eq("repeat x", p.repeatx, q.repeatx);
    d.Eq("repeat y", p.repeaty, q.repeaty);
    // The comic template sizes and spread are compared only for comic objects, judged by a's kind;
    // a kind mismatch has already been reported.
    if (p.type == neet::VectorComic) {
        for (auto [x, y] : {std::pair{p.innerWidth, q.innerWidth},
                            {p.innerHeight, q.innerHeight},
                            {p.outerWidth, q.outerWidth},
                            {p.outerHeight, q.outerHeight},
                            {p.cutSize, q.cutSize},
                            {p.openOffset, q.openOffset}})
            d.Real("template", x, y);
        d.Eq("spread", p.open, q.open);
    }
    d.Eq("box", std::vector<int>{a.rect.x, a.rect.y, a.rect.w, a.rect.h},
         std::vector<int>{b.rect.x, b.rect.y, b.rect.w, b.rect.h});
    d.Real("rotation", a.rot, b.rot);
    Points(d, "vertices", a.vertices, b.vertices);
    d.Eq("stroke points", a.strokePoints.size(), b.strokePoints.size());
    for (size_t i = 0; i < std::min(a.strokePoints.size(), b.strokePoints.size()); ++i) {
        d.Real("stroke x", a.strokePoints[i].x, b.strokePoints[i].x);
        d.Real("stroke y", a.strokePoints[i].y, b.strokePoints[i].y);
        d.Real("stroke p", a.strokePoints[i].p, b.strokePoints[i].p);
    }
    // The image is compared only when the depths match and pixels are on; a depth other than 32, 8
    // or 1 compares no image.
    if (p.type == neet::VectorImage || p.type == neet::VectorText) {
        d.Eq("depth", a.bpp, b.bpp);
        if (d.Options().pixels && a.bpp == b.bpp) {
            if (a.bpp == 32) Store(d, "image", a.image32, a.mip32, b.image32, b.mip32);
            if (a.bpp == 8) Store(d, "image", a.image8, a.mip8, b.image8, b.mip8);
            if (a.bpp == 1) Store(d, "image", a.image1, a.mip1, b.image1, b.mip1);
        }
    }
    if (p.type == neet::VectorText) Balloon(d, a.balloon, b.balloon);
    if (p.type == neet::Vector3D) {
        // Presence of the scene lists is compared here; when either is missing the return below
        // skips the objects, so that mismatch stays the only answer for them.
        d.Eq("scene", a.objects3D != nullptr, b.objects3D != nullptr);
        d.Eq("culling", a.scene.culling, b.scene.culling);
        d.Eq("shadow", a.scene.shadow, b.scene.shadow);
        Camera(d, a.scene, b.scene);
        if (a.objects3D == nullptr || b.objects3D == nullptr) return;
        const neet::CObjects3DList &la = *a.objects3D, &lb = *b.objects3D;
        // The five per-kind counters are compared as one vector, so a failure names them together,
        // not one of them.
        d.Eq("counters", std::vector<int>{la.countCamera, la.countBox, la.countPlane, la.countRoof, la.countStairway},
             std::vector<int>{lb.countCamera, lb.countBox, lb.countPlane, lb.countRoof, lb.countStairway});
        d.Eq("3D objects", la.Count(), lb.Count());
        for (int i = 0; i < std::min(la.Count(), lb.Count()); ++i) Object3D(d, *la.Item(i), *lb.Item(i));
    }
}

inline void Material(CDiff& d, const neet::CMangaLayerOverlayData& a, const neet::CMangaLayerOverlayData& b) {
    d.Eq("kind", a.kind, b.kind);
    for (auto [x, y] : {std::pair{a.x, b.x},
                        {a.y, b.y},
                        {a.mulx, b.mulx},
                        {a.muly, b.muly},
                        {a.rot, b.rot},
                        {a.x0, b.x0},
                        {a.y0, b.y0},
                        {a.x1, b.x1},
                        {a.y1, b.y1}})
        d.Real("placement", x, y);
    Points(d, "points", a.points, b.points);
    d.Eq("frame colour", a.color.value, b.color.value);
    d.Eq("frame width", a.fw, b.fw);
    // The drawn image of a material is the only part skipped when pixels are off.
    if (d.Options().pixels) d.Check("image", SamePixels(a.image, b.image));
}

inline void Layer(CDiff& d, const neet::CMangaLayer& a, const neet::CMangaLayer& b) {
    // Later checks branch on a's kind alone; if kinds differ, this is the difference reported,
    // since it comes first.
    d.Eq("kind", a.kind, b.kind);
    d.Eq("id", a.id, b.id);
    d.Eq("parent", a.parentId, b.parentId);
    d.Eq("group", a.group, b.group);
    d.Eq("name", a.Name(), b.Name());
    d.Eq("mode", a.Mode(), b.Mode());
    d.Eq("opacity", a.Alpha(), b.Alpha());
    d.Eq("visible", a.Visible(), b.Visible());
    d.Eq("protect alpha", a.ProtectAlpha(), b.ProtectAlpha());
    d.Eq("locked", a.Locked(), b.Locked());
    d.Eq("clipping", a.Clipping(), b.Clipping());
    d.Eq("masking", a.Masking(), b.Masking());
    d.Eq("masking type", a.MaskingType(), b.MaskingType());
    d.Eq("draft", a.Draft(), b.Draft());
    d.Eq("anti-alias", a.AA(), b.AA());
    d.Eq("offset x", a.OfsX(), b.OfsX());
    d.Eq("offset y", a.OfsY(), b.OfsY());
    d.Eq("width", a.Width(), b.Width());
    d.Eq("height", a.Height(), b.Height());
    if (a.TypeLayerColor()) d.Eq("colour", a.Color().value, b.Color().value);
    if (a.Is8Bpp()) {
        d.Eq("halftone", a.HalftoneType(), b.HalftoneType());
        // Halftone lines count only when a halftone is set, and the density value only in density
        // mode 1; otherwise whatever they hold is ignored.
        if (a.HalftoneType() != neet::HALFTONE_NONE) d.Eq("halftone lines", a.HalftoneLine(), b.HalftoneLine());
        d.Eq("density mode", a.prop.halftoneDensityType, b.prop.halftoneDensityType);
        if (a.prop.halftoneDensityType == 1) d.Eq("density", a.prop.halftoneDensityValue, b.prop.halftoneDensityValue);
    }
    if (a.Is32Bpp()) {
        d.Eq("effect", a.EffectType(), b.EffectType());
        if (a.EffectTypeWc()) {
            d.Eq("edge width", a.EffectWcPixel(), b.EffectWcPixel());
            d.Eq("edge opacity", a.EffectWcAlpha(), b.EffectWcAlpha());
        }
    }
    if (a.IsFolder()) d.Eq("open", a.OpenFolder(), b.OpenFolder());
    if (a.IsText()) {
        d.Eq("text offset x", a.textOffsetX, b.textOffsetX);
        d.Eq("text offset y", a.textOffsetY, b.textOffsetY);
        Balloon(d, a.textBalloon, b.textBalloon);
    }
    if (d.Options().pixels) {
        // WithKindStore passes each layer's store and level chain. The if constexpr compares them
        // only when both stores have the same type; different store types compare nothing here.
        neet::WithKindStore(const_cast<neet::CMangaLayer&>(a), [&](auto& sa, auto& ma) {
            neet::WithKindStore(const_cast<neet::CMangaLayer&>(b), [&](auto& sb, auto& mb) {
                if constexpr (std::is_same_v<decltype(sa), decltype(sb)>) Store(d, "store", sa, ma, sb, mb);
            });
        });
        if (a.IsText()) Store(d, "text image", a.image32, a.mip32, b.image32, b.mip32);
        // Histograms are compared for every bitmap layer except 1-bit ones: kHistograms channels
        // of 256 bins each, and any differing bin fails as "histogram".
        if (!a.Is1Bpp() && a.TypeBitmap())
            for (int c = 0; c < neet::CMangaLayer::kHistograms; ++c)
                for (int v = 0; v < 256; ++v) d.Eq("histogram", a.histograms[c][v], b.histograms[c][v]);
    }
    // The caller's prefix, such as "layer 2: ", is saved so each object or material is reported as
    // "layer 2: object 0: ..." and the prefix is restored afterwards.
    const std::string base = d.GetPrefix();
    if (a.IsVector()) {
        d.Eq("object counter", a.VectorCount(), b.VectorCount());
        d.Eq("objects", a.objects.Count(), b.objects.Count());
        for (int i = 0; i < std::min(a.objects.Count(), b.objects.Count()); ++i) {
            d.Prefix(base + "object " + std::to_string(i) + ": ");
            Vector(d, *a.objects.Item(i), *b.objects.Item(i));
        }
        d.Prefix(base);
    }
    // Materials are compared on every layer, whatever its kind, pairing them by index up to the
    // shorter list.
    d.Eq("materials", a.overlay.list.Count(), b.overlay.list.Count());
    for (int i = 0; i < std::min(a.overlay.list.Count(), b.overlay.list.Count()); ++i) {
        d.Prefix(base + "material " + std::to_string(i) + ": ");
        Material(d, *a.overlay.list.Item(i), *b.overlay.list.Item(i));
    }
    d.Prefix(base);
}

}  // namespace detail

// Two layers, their pixels, objects and materials.
inline ::testing::AssertionResult SameLayer(const neet::CMangaLayer& a, const neet::CMangaLayer& b,
                                            const CompareOptions& o = {}) {
    // A fresh CDiff with an empty prefix, so differences are named without a layer number.
    detail::CDiff d(o);
    detail::Layer(d, a, b);
    return d.Result();
}

// Two documents: their own data, then every layer in table order.
inline ::testing::AssertionResult SameDocument(const neet::CMangaEngine& a, const neet::CMangaEngine& b,
                                               const CompareOptions& o = {}) {
    detail::CDiff d(o);
    d.Eq("width", a.width, b.width);
    d.Eq("height", a.height, b.height);
    d.Eq("dpi", a.Dpi(), b.Dpi());
    d.Eq("checkerboard", a.checkerBG, b.checkerBG);
    // Only the low 24 bits of the background colour are compared; its top byte may differ freely.
    d.Eq("background", a.bgColor.value & 0xFFFFFFu, b.bgColor.value & 0xFFFFFFu);
    d.Eq("created", a.createTime, b.createTime);
    d.Eq("revision", a.revision, b.revision);
    d.Eq("snaps", a.snaps.size(), b.snaps.size());
    for (size_t i = 0; i < std::min(a.snaps.size(), b.snaps.size()); ++i) {
        const neet::CSnapData &x = a.snaps[i], &y = b.snaps[i];
        // Each snap's differences carry its index; the prefix is cleared after the loop so the
        // guides are reported unprefixed.
        d.Prefix("snap " + std::to_string(i) + ": ");
        d.Eq("name", x.name, y.name);
        d.Eq("kind", x.kind, y.kind);
        d.Real("angle", x.angle, y.angle);
        d.Eq("centre", std::pair{x.centerX, x.centerY}, std::pair{y.centerX, y.centerY});
        d.Eq("ellipse", x.closed, y.closed);
        detail::Points(d, "curve", x.curve, y.curve);
        d.Eq("points", x.setCount, y.setCount);
        // The vanishing points are taken as a fixed range of four, so all four are compared
        // whatever setCount says.
        detail::Points(d, "vanishing points", {x.setPoints, x.setPoints + 4}, {y.setPoints, y.setPoints + 4});
    }
    d.Prefix("");
    d.Eq("guides", a.guides.size(), b.guides.size());
    for (size_t i = 0; i < std::min(a.guides.size(), b.guides.size()); ++i) {
        d.Eq("guide direction", a.guides[i].dir, b.guides[i].dir);
        d.Real("guide", a.guides[i].pos, b.guides[i].pos);
    }
    const neet::CMangaComicGuide &g = a.comicGuide, &h = b.comicGuide;
    d.Eq("comic guide", std::vector<bool>{g.enabled, g.visible, g.spread},
         std::vector<bool>{h.enabled, h.visible, h.spread});
    for (auto [x, y] : {std::pair{g.nuritashi, h.nuritashi},
                        {g.innerWidth, h.innerWidth},
                        {g.innerHeight, h.innerHeight},
                        {g.outerWidth, h.outerWidth},
                        {g.outerHeight, h.outerHeight},
                        {g.spineWidth, h.spineWidth}})
        d.Real("comic guide", x, y);
    // Both documents must have their colour management object set; it is dereferenced without a
    // check.
    d.Eq("colour management", a.cms->Enabled(), b.cms->Enabled());
    d.Eq("soft proof", a.cms->CMYKSoftProof(), b.cms->CMYKSoftProof());
    d.Eq("black point", a.cms->BlackPoint(), b.cms->BlackPoint());
    d.Eq("intent", a.cms->Intent(), b.cms->Intent());
    d.Eq("RGB profile", a.cms->ProfileDataRGB(), b.cms->ProfileDataRGB());
    d.Eq("CMYK profile", a.cms->ProfileDataCMYK(), b.cms->ProfileDataCMYK());
    d.Eq("layers", a.layers.Count(), b.layers.Count());
    d.Eq("active", a.layers.Current(), b.layers.Current());
    for (int i = 0; i < std::min(a.layers.Count(), b.layers.Count()); ++i) {
        // Each layer's index becomes the prefix that Layer saves as its base for nested objects
        // and materials.
        d.Prefix("layer " + std::to_string(i) + ": ");
        detail::Layer(d, *a.layers.Item(i), *b.layers.Item(i));
    }
    // The first difference found across the document, snaps, guides and layers, in that order, or
    // success when none was found.
    return d.Result();
}

}  // namespace kvtest
