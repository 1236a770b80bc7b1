/*
 * Builds the drawable forms of a tip image and holds the tips a brush picks from. Set copies an
 * image into the tip, falling back to a transparent 1×1 tip when memory fails. Once the pixels are
 * in place, Rebuild derives the halved colour copies, the coverage map with its copies, and the
 * translucent flag. CStrokeMaterialMulti keeps tips in fixed slots with slot 0 always filled: Set
 * and Clear swap slots under the exclusive lock, and the pickers map every request onto a filled
 * slot.
 */
#include "engine/brush/stroke_material.h"

#include <algorithm>

#include "engine/base/numeric.h"
#include "engine/image/blend_pixel.h"

namespace neet {

// ---- CStrokeMaterial ------------------------------------------------------------

CStrokeMaterial::CStrokeMaterial() {
    CImage32::Fill(TBpp32(0u));
    Rebuild();
}

CStrokeMaterial::~CStrokeMaterial() = default;

bool CStrokeMaterial::Set(const CImage32& image) {
    // Rebuild only ever sets the flag, so it is reset here first.
    translucent = false;
    empty_ = !CImage32::Resize(image.Width(), image.Height()) || !gray.Resize(image.Width(), image.Height());
    if (empty_) {
        CImage32::Resize(1, 1);
        CImage32::Fill(TBpp32(0u));
        gray.Resize(1, 1);
    } else {
        CImage32::Blt(0, 0, &image);
    }
    Rebuild();
    return !empty_;
}

void CStrokeMaterial::Rebuild() {
    mipmap.SetBase(this);
    mipmap.Resize();
    // Each level is built from the one before it, so the loop must run upward.
    for (int k = 0; k < kLevels; ++k) mipmap.CreateMipmap(mipmap.Level(k + 1), mipmap.Level(k));

    gray.Resize(Width(), Height());
    for (int y = 0; y < Height(); ++y) {
        for (int x = 0; x < Width(); ++x) {
            const TBpp32 c = PixelGet(x, y);
            if (c.a != 255) translucent = true;
            TBpp32 paper(0xFFFFFFFFu);
            neet::PixelSetDA(&paper, &c, 255);
            gray.PixelSetNC(x, y, TBpp8(static_cast<uint8_t>(255 - ARGB2Y(paper))));
        }
    }
    // An empty tip has no pixel that could make it translucent.
    if (empty_) translucent = false;
    grayMipmap.SetBase(&gray);
    grayMipmap.Resize();
    for (int k = 0; k < kLevels; ++k) grayMipmap.CreateMipmap(grayMipmap.Level(k + 1), grayMipmap.Level(k));
}

int CStrokeMaterial::Extent() const { return empty_ ? 0 : std::max(Width(), Height()); }

// ---- CStrokeMaterialMulti -------------------------------------------------------------

CStrokeMaterialMulti::CStrokeMaterialMulti() { sm[0] = std::make_unique<CStrokeMaterial>(); }

CStrokeMaterialMulti::~CStrokeMaterialMulti() = default;

void CStrokeMaterialMulti::Clear() {
    std::unique_lock hold(lock_);
    // Slot 0 stays, so SafeSM always has a tip to fall back to.
    for (int i = 1; i < kSlots; ++i) sm[i].reset();
}

bool CStrokeMaterialMulti::Set(const CImage32& image, int i) {
    if (i < 0 || i >= kSlots) return false;
    // Built outside the lock: a stroke keeps drawing while the tip is made.
    auto tip = std::make_unique<CStrokeMaterial>();
    const bool built = tip->Set(image);
    std::unique_lock hold(lock_);
    // The replaced tip is freed here under the exclusive lock, so no stroke holding ReadLock is
    // still drawing from it.
    sm[i] = std::move(tip);
    return built;
}

int CStrokeMaterialMulti::Num() const {
    int n = 0;
    // Slot 0 is never null, so the count is at least 1 and the pickers' modulo never divides by
    // zero.
    for (const auto& s : sm) n += s != nullptr;
    return n;
}

double CStrokeMaterialMulti::GetZ(int i) const {
    if (i < 0 || i >= kSlots || sm[i] == nullptr) return 1.0;
    int largest = 1;
    for (const auto& s : sm)
        if (s != nullptr) largest = std::max(largest, s->Extent());
    // Example: extents 100 and 50 give 0.5 for the smaller tip; an empty tip in a filled slot
    // gives 0.
    return static_cast<double>(sm[i]->Extent()) / largest;
}

CStrokeMaterial* CStrokeMaterialMulti::SafeSM(int i, double* ratio) const {
    if (i < 0 || i >= kSlots) i = 0;
    if (sm[i] == nullptr) i = 0;
    *ratio = GetZ(i);
    return sm[i].get();
}

// The modulo counts filled slots, not positions: with slots 0, 1 and 5 filled, Num is 3, and index
// 2 lands on an empty slot and falls back to slot 0.
CStrokeMaterial* CStrokeMaterialMulti::IndexSM(int i, double* ratio) const { return SafeSM(IMod(i, Num()), ratio); }

CStrokeMaterial* CStrokeMaterialMulti::RandomSM(double* ratio) const { return SafeSM(NRand() % Num(), ratio); }

CStrokeMaterial* CStrokeMaterialMulti::OrderSM(double* ratio) {
    // Relaxed order suffices, since all that matters is that each caller gets its own counter
    // value.
    return SafeSM(IMod(order.fetch_add(1, std::memory_order_relaxed), Num()), ratio);
}

}  // namespace neet
