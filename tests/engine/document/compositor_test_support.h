// The compositor tests' document and their slow reference: every pixel of a
// composite worked out from the layer tree itself (the members of each
// folder, the clipping groups among them, pass-through folders folding their
// opacity and visibility into their members), one kernel call per pixel and
// layer, without the compositor's slices, buffers or tables.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "engine/document/engine.h"
#include "engine/document/system_settings.h"
#include "engine/document/vector_object.h"
#include "engine/image/blend_pixel.h"
#include "engine/image/blt.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/point_access.h"

namespace kvtest {

// A varied but repeatable value for every pixel and seed.
inline uint32_t Hash(int x, int y, int seed) {
    uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^
                 static_cast<uint32_t>(seed) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return h ^ (h >> 15);
}

// Opacity steps that cover the blends' special cases: empty, faint, half, opaque.
inline uint32_t HashAlpha(uint32_t h) {
    static constexpr uint32_t kSteps[] = {0, 40, 128, 200, 255, 255};
    return kSteps[(h >> 24) % 6];
}

// Paints store rectangle (x, y, w, h) with the seed's pattern.
inline void Paint(neet::Tile32& s, int x, int y, int w, int h, int seed) {
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx) {
            const uint32_t v = Hash(xx, yy, seed), a = HashAlpha(v);
            neet::PointSet(&s, xx, yy, neet::TBpp32(a == 0 ? 0 : a << 24 | (v & 0xFFFFFFu)));
        }
}
inline void Paint(neet::Tile8& s, int x, int y, int w, int h, int seed) {
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx)
            neet::PointSet(&s, xx, yy, neet::TBpp8(static_cast<uint8_t>(HashAlpha(Hash(xx, yy, seed)))));
}
inline void Paint(neet::Tile1& s, int x, int y, int w, int h, int seed) {
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx)
            neet::PointSet(&s, xx, yy, neet::TBpp1(static_cast<uint8_t>(Hash(xx, yy, seed) >> 31)));
}
inline void Paint(neet::Tile64& s, int x, int y, int w, int h, int seed) {
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx) {
            const uint32_t v = Hash(xx, yy, seed), a = HashAlpha(v);
            const uint64_t rgb = uint64_t{v & 0xFFFFu} << 32 | uint64_t{v >> 16} << 16 | (v * 7u & 0xFFFFu);
            neet::PointSet(&s, xx, yy, neet::TBpp64(a == 0 ? 0 : uint64_t{a * 257} << 48 | rgb));
        }
}

// A document with its own system settings.
struct CompositeDoc {
    neet::CMangaSystem system;
    neet::CMangaEngine doc{nullptr, &system};

    explicit CompositeDoc(int w, int h) { doc.Initialize(w, h); }

    // A layer of the kind on top of the table, its stores sized to the canvas.
    neet::CMangaLayer* Add(neet::TLayerType kind, int id, int parent = -1) {
        neet::CMangaLayer* l = doc.layers.add(nullptr);
        l->document = &doc;
        l->kind = kind;
        l->Initialize(doc.width, doc.height);
        l->id = id;
        l->parentId = parent;
        return l;
    }
};

// The ids of the fixture's folders and of its layers that tests reach for.
enum FixtureId : int {
    kFolderNormal = 10,     // normal, opacity 128
    kFolderThrough = 20,    // pass-through, opacity 128
    kLayerGroupBase = 106,  // opens the clipping group, opacity 128
    kLayerHalftone = 110,   // 8-bit with a circle screen
    kLayer64 = 111,         // multiply
    kLayerText = 112,
    kLayerDraft = 113,
    kLayerVector = 114,
};

// About 300 × 260, so that slices and tiles cut through every feature:
//   0 a 32-bit layer whose store starts a tile left of the canvas
//   1, 2 a screen-mode 32-bit and a red 8-bit layer in the normal folder 3 (opacity 128)
//   4 a 32-bit layer at 128 in the pass-through folder 5 (opacity 128)
//   6 … 9 a group: a base at 128, an additive clipping layer, an 8-bit mask
//     at 200 and a 1-bit stencil
//   10 an 8-bit layer with a halftone screen, 11 a 64-bit layer in multiply,
//   12 a text layer placed by its text offset, 13 a draft layer, 14 a vector layer
//   holding a box
// and two overlay images, the second off tile column 0.
struct CompositeFixture : CompositeDoc {
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 260;

    CompositeFixture() : CompositeDoc(kWidth, kHeight) {
        using namespace neet;
        CMangaLayer* l = Add(LayerType32Bpp, 100);
        l->image32.Resize(kWidth + kTileEdge, kHeight);
        l->SetOffset(-kTileEdge, 0);
        Paint(l->image32, 100, 5, 300, 250, 1);

        l = Add(LayerType32Bpp, 101, kFolderNormal);
        l->SetMode(LayerModeScreen);
        Paint(l->image32, 40, 100, 200, 100, 2);
        l = Add(LayerType8Bpp, 102, kFolderNormal);
        l->SetColor(TBpp32(0xFFC02030u));
        Paint(l->image8, 100, 20, 150, 200, 3);
        l = Add(LayerTypeFolder, kFolderNormal);
        l->SetAlpha(128);

        l = Add(LayerType32Bpp, 104, kFolderThrough);
        l->SetAlpha(128);
        Paint(l->image32, 0, 120, 300, 20, 4);
        l = Add(LayerTypeFolder, kFolderThrough);
        l->SetMode(LayerModeThrough);
        l->SetAlpha(128);

        l = Add(LayerType32Bpp, kLayerGroupBase);
        l->SetAlpha(128);
        Paint(l->image32, 120, 60, 150, 150, 6);
        l = Add(LayerType32Bpp, 107);
        l->SetMode(LayerModeAdd);
        l->SetClipping(true);
        Paint(l->image32, 100, 100, 200, 100, 7);
        l = Add(LayerType8Bpp, 108);
        l->SetMasking(true);
        l->SetAlpha(200);
        Paint(l->image8, 130, 70, 40, 190, 8);
        l = Add(LayerType1Bpp, 109);
        l->SetMasking(true);
        l->SetMaskingType(1);
        Paint(l->image1, 110, 50, 170, 170, 9);

        l = Add(LayerType8Bpp, kLayerHalftone);
        l->SetColor(TBpp32(0xFF2040E0u));
        Paint(l->image8, 0, 190, 300, 70, 10);
        l->SetHalftone(HALFTONE_CIRCLE, 42, true);
        l->UpdateHalftone();

        l = Add(LayerType64Bpp, kLayer64);
        l->SetMode(LayerModeMul);
        Paint(l->image64, 50, 0, 100, 260, 11);

        l = Add(LayerTypeText, kLayerText);
        l->image32.Resize(90, 30);
        Paint(l->image32, 0, 0, 90, 30, 12);
        l->textOffsetX = 150;
        l->textOffsetY = 110;

        l = Add(LayerType32Bpp, kLayerDraft);
        l->SetDraft(true);
        Paint(l->image32, 0, 0, 300, 260, 13);

        // A box across a slice edge and tile columns, laid onto the scratch's alpha.
        l = Add(LayerTypeVector, kLayerVector);
        CMangaVector* box = l->objects.add(nullptr);
        box->SetParent(&doc);
        box->SetRect(60, 100, 170, 70);
        box->prop.color = TBpp32(0xFF3070B0u);
        box->prop.alpha = 200;

        for (const auto [x, y, w, h, seed] : {std::array{20, 30, 40, 20, 14}, std::array{150, 140, 60, 50, 15}}) {
            CImage32 image;
            image.Resize(w, h);
            COverlayImage* o = doc.overlay->AddOverlay(&image);
            Paint(o->image, 0, 0, w, h, seed);
            o->SetOfs(x, y);
        }
    }
};

// The reference composite of one pixel under the options.
class CompositeReference {
public:
    CompositeReference(const neet::CMangaEngine& doc, const neet::CRasterizeOption& option)
        : doc_(doc), option_(option) {
        for (int i = 0; i < doc.layers.Count(); ++i) {
            const neet::CMangaLayer* l = doc.layers.Item(i);
            if (l->id == option.limitLayerId && limit_ == nullptr) limit_ = l;
            members_[l->parentId].push_back(l);
        }
    }

    neet::TBpp32 Pixel(int x, int y) const {
        using namespace neet;
        TBpp32 acc = option_.bgColor;
        Scope(-1, acc, x, y, Context());
        for (int k = 0; k < doc_.overlay->OverlayNum(); ++k) {
            const COverlayImage* o = doc_.overlay->Overlay(k);
            if (Inside(o->image, x - o->x, y - o->y))
                Blend(acc, Record(TBltType::NormalDA, 255, kBlack), o->image.PixelGet(x - o->x, y - o->y));
        }
        return acc;
    }

    // The whole canvas.
    neet::CImage32 Image() const {
        neet::CImage32 out;
        out.Resize(doc_.width, doc_.height);
        for (int y = 0; y < doc_.height; ++y)
            for (int x = 0; x < doc_.width; ++x) out.PixelSet(x, y, Pixel(x, y));
        return out;
    }

private:
    static constexpr neet::TBpp32 kBlack{0xFF000000u};

    // What a layer inherits from the folders above it.
    struct Context {
        // The pass-through folders up to the first normal one, outermost first.
        std::array<const neet::CMangaLayer*, 4> through{};
        int throughCount = 0;
        bool draftAbove = false;
        bool underLimit = false;
        int frame = -1;
    };

    static neet::CBltInfo<neet::TBpp32> Record(neet::TBltType type, int opacity, neet::TBpp32 color) {
        neet::CBltInfo<neet::TBpp32> info;
        info.type = type;
        info.opacity = static_cast<uint8_t>(opacity);
        info.color = color;
        return info;
    }
    template <class S>
    static void Blend(neet::TBpp32& dst, neet::CBltInfo<neet::TBpp32> info, S src) {
        neet::Blt(&info, &src, 0, &dst, 0, 1);
    }
    // A 64-bit pixel: its own kernels where the pair has them, else narrowed.
    static void Blend(neet::TBpp32& dst, neet::CBltInfo<neet::TBpp32> info, neet::TBpp64 src) {
        using neet::TBltType;
        if (info.type == TBltType::Normal || info.type == TBltType::NormalDA || info.type == TBltType::SubAlpha)
            neet::Blt(&info, &src, 0, &dst, 0, 1);
        else
            Blend(dst, info, neet::Bpp32(src));
    }
    template <class Img>
    static bool Inside(const Img& img, int x, int y) {
        return x >= 0 && y >= 0 && x < img.Width() && y < img.Height();
    }

    bool Clipping(const neet::CMangaLayer& l) const { return &l != limit_ && l.Clipping(); }
    bool Masking(const neet::CMangaLayer& l) const { return &l != limit_ && l.Masking(); }
    bool Draft(const neet::CMangaLayer& l) const { return &l != limit_ && l.Draft(); }
    bool ClipOrMask(const neet::CMangaLayer& l) const { return Clipping(l) || Masking(l); }
    bool Limited() const { return option_.limitLayerId != -1; }

    neet::TBpp32 Color(const neet::CMangaLayer& l) const {
        neet::TBpp32 c = l.Color();
        if (option_.ignoredColor) c = neet::TBpp32(neet::ARGB2Y(c) < 128 ? 0xFF000000u : 0xFFFFFFFFu);
        if (option_.blackColor) c = kBlack;
        return c;
    }
    int Opacity(const neet::CMangaLayer& l, const Context& c) const {
        int o = l.Alpha();
        for (int k = c.throughCount - 1; k >= 0; --k) o = o * c.through[k]->Alpha() / 255;
        return o;
    }
    bool Shown(const neet::CMangaLayer& l, const Context& c) const {
        bool shown = l.Visible();
        for (int k = 0; k < c.throughCount; ++k) shown = shown && c.through[k]->Visible();
        bool draftOK = option_.includeDraft || !(Draft(l) || c.draftAbove);
        if (Limited() && !l.IsFolder() && !c.underLimit) shown = false;
        const auto& a = *doc_.animation;
        if (!Limited() && a.enabled && c.frame != a.currentFrame && !(a.background && c.frame == 0)) shown = false;
        if (Limited() && option_.rasterOnly) {
            if (!(l.Is1Bpp() || l.Is8Bpp() || l.Is32Bpp() || l.IsFolder())) shown = false;
            draftOK = true;
        }
        return shown && draftOK;
    }

    const std::vector<const neet::CMangaLayer*>& Members(int parent) const {
        static const std::vector<const neet::CMangaLayer*> kNone;
        const auto it = members_.find(parent);
        return it == members_.end() ? kNone : it->second;
    }
    Context Enter(const neet::CMangaLayer& folder, Context c, bool through) const {
        if (!through)
            c.throughCount = 0;
        else if (c.throughCount < static_cast<int>(c.through.size()))
            c.through[c.throughCount++] = &folder;
        c.draftAbove = c.draftAbove || Draft(folder);
        c.underLimit = c.underLimit || folder.id == option_.limitLayerId;
        return c;
    }

    // The members of a folder (−1: the document) composited onto acc: each
    // base with the clipping and masking layers right above it.
    void Scope(int parent, neet::TBpp32& acc, int x, int y, const Context& outer) const {
        using namespace neet;
        const auto& m = Members(parent);
        // At the top level each entry is a frame of its own.
        const auto at = [&](size_t k) {
            Context c = outer;
            if (parent == -1) c.frame = static_cast<int>(k);
            return c;
        };
        size_t k = 0;
        while (k < m.size()) {
            const CMangaLayer& b = *m[k];
            if (ClipOrMask(b)) {  // no base in this folder
                ++k;
                continue;
            }
            size_t end = k + 1;
            while (end < m.size() && ClipOrMask(*m[end])) ++end;
            const Context cb = at(k);
            if (b.IsFolder() && b.Mode() == LayerModeThrough) {
                // Its members go straight into acc; a layer clipping onto it finds nothing.
                Scope(b.id, acc, x, y, Enter(b, cb, true));
            } else if (end == k + 1) {
                if (Shown(b, cb)) Draw(b, acc, Record(b.MergeOp(), Opacity(b, cb), Color(b)), x, y, cb);
            } else {
                TBpp32 group(0);
                if (Shown(b, cb)) Draw(b, group, Record(TBltType::NormalDA, Opacity(b, cb), Color(b)), x, y, cb);
                for (size_t j = k + 1; j < end; ++j) {
                    const CMangaLayer& c = *m[j];
                    const Context cc = at(j);
                    if (!Shown(c, cc)) continue;
                    const auto info = Masking(c)
                                          ? Record(c.MaskingType() == 1 ? TBltType::SubAlpha_I : TBltType::SubAlpha,
                                                   Opacity(c, cc), kBlack)
                                          : Record(c.ClipOp(), Opacity(c, cc), Color(c));
                    Draw(c, group, info, x, y, cc);
                }
                Blend(acc, Record(b.MergeOp(), 255, kBlack), group);
            }
            k = end;
        }
    }

    // One layer's own pixel at canvas (x, y) blended into `into`; nothing
    // where its store does not reach.
    void Draw(const neet::CMangaLayer& l, neet::TBpp32& into, neet::CBltInfo<neet::TBpp32> info, int x, int y,
              const Context& c) const {
        using namespace neet;
        auto& layer = const_cast<CMangaLayer&>(l);
        const int sx = x - l.OfsX(), sy = y - l.OfsY();
        switch (l.kind) {
        case LayerTypeFolder: {
            if (Members(l.id).empty()) return;  // no member reached it
            TBpp32 buffer(0);
            Scope(l.id, buffer, x, y, Enter(l, c, false));
            Blend(into, info, buffer);
            return;
        }
        case LayerType64Bpp:
            if (Inside(l.image64, sx, sy)) Blend(into, info, l.image64.PixelGet(sx, sy));
            return;
        case LayerTypeText:
            if (option_.hideText) return;
            if (Inside(l.image32, sx - l.textOffsetX, sy - l.textOffsetY))
                Blend(into, info, l.image32.PixelGet(sx - l.textOffsetX, sy - l.textOffsetY));
            return;
        case LayerType32Bpp:
            if (Inside(*layer.Img32View(0), sx, sy)) Blend(into, info, layer.Img32View(0)->PixelGet(sx, sy));
            return;
        case LayerType8Bpp:
            if (l.HalftoneType() == HALFTONE_NONE || option_.halftoneGray) {
                if (Inside(l.image8, sx, sy)) Blend(into, info, l.image8.PixelGet(sx, sy));
                return;
            }
            [[fallthrough]];
        case LayerType1Bpp:
            if (Inside(l.image1, sx, sy)) Blend(into, info, l.image1.PixelGet(sx, sy));
            return;
        case LayerTypeVector: {
            // The objects are plain boxes, each filled onto the scratch's alpha.
            TBpp32 scratch(0);
            for (int k = 0; k < l.objects.Count(); ++k) {
                const CMangaVector* v = l.objects.Item(k);
                if (!v->prop.visible || !v->rect.Inside(x, y)) continue;
                const TBpp32 c((static_cast<uint32_t>(v->prop.alpha) << 24) | (v->prop.color.value & 0xFFFFFFu));
                PixelSetDA(&scratch, &c, 255);
            }
            Blend(into, info, scratch);
            return;
        }
        default: return;
        }
    }

    const neet::CMangaEngine& doc_;
    neet::CRasterizeOption option_;
    const neet::CMangaLayer* limit_ = nullptr;
    std::map<int, std::vector<const neet::CMangaLayer*>> members_;  // by parent id, in table order
};

}  // namespace kvtest
