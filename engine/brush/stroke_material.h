// Tip images: the pictures the bitmap, scatter, pattern and roller brushes
// stamp instead of circles. A tip keeps its colour image and an 8-bit
// coverage map, each with ten halved copies, so that a small dab is drawn
// from a reduced copy instead of sampling the full image sparsely. The brush
// panel owns one holder of up to 32 tips, fills it from the active brush's
// tip file, and every brush that draws with tips points at it.
//
// Threads: the panel replaces tips on the user-interface thread while a
// queued stroke may be drawing with them on the stroke thread. Set and Clear
// take the holder's lock exclusively; a stroke update of a tip brush holds
// ReadLock for the whole update. The read members below take no lock: their
// callers hold the read lock (or are the thread that writes). The in-order
// counter is atomic, so two brushes drawing at once under the read lock each
// get a tip of the cycle.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>

#include "engine/image/image.h"
#include "engine/image/mipmap.h"

namespace neet {

// One tip: the colour image itself (straight alpha) and what is built from it.
class CStrokeMaterial : public CImage32 {
public:
    static constexpr int kLevels = 10;

    // Levels 1..10 of the colour image (level 0 is the tip).
    CMipmap<CImage32, TBpp32> mipmap;
    // The coverage: 255 minus the grey of the tip laid over white, so dark
    // opaque parts cover fully and white or transparent parts not at all.
    CImage8 gray;
    CMipmap<CImage8, TBpp8> grayMipmap;
    // Some pixel has an alpha other than 255.
    bool translucent = false;

    // An empty tip (nothing set), its levels built from the empty image.
    CStrokeMaterial();
    ~CStrokeMaterial() override;
    CStrokeMaterial(const CStrokeMaterial&) = delete;
    CStrokeMaterial& operator=(const CStrokeMaterial&) = delete;

    // The tip becomes a copy of image, with its levels and coverage rebuilt.
    // False, leaving an empty tip, when the memory could not be had.
    bool Set(const CImage32& image);
    // No image was set: the tip has no size and draws nothing.
    bool Empty() const { return empty_; }
    // max(width, height), 0 for an empty tip.
    int Extent() const;

    // Level k of the colour image or of the coverage (0 the full size, 1..10
    // the halved copies); null outside 0..10.
    CImage32* Level(int k) { return mipmap.Level(k); }
    CImage8* GrayLevel(int k) { return grayMipmap.Level(k); }

private:
    void Rebuild();

    bool empty_ = true;
};

// Up to 32 tips, handed out in turn, at random or by index.
class CStrokeMaterialMulti {
public:
    static constexpr int kSlots = 32;

    // Slot 0 holds an empty tip from the start and is never null.
    std::unique_ptr<CStrokeMaterial> sm[kSlots];
    // The in-order choice; never reset, so strokes continue the cycle.
    std::atomic<int32_t> order{0};

    CStrokeMaterialMulti();
    ~CStrokeMaterialMulti();
    CStrokeMaterialMulti(const CStrokeMaterialMulti&) = delete;
    CStrokeMaterialMulti& operator=(const CStrokeMaterialMulti&) = delete;

    // Frees slots 1..31 (slot 0 stays).
    void Clear();
    // A new tip in slot i made from image; an index outside 0..31 is ignored.
    // False when the index is ignored or the tip could not be built.
    bool Set(const CImage32& image, int i);

    // Held by a stroke update that draws with the tips.
    std::shared_lock<std::shared_mutex> ReadLock() const { return std::shared_lock(lock_); }

    CStrokeMaterial* SM() const { return sm[0].get(); }
    // Non-null slots, at least 1.
    int Num() const;
    // Tip i's extent over the largest extent of all tips (that largest taken
    // as at least 1), by which the brushes scale tips of different sizes
    // alike; 1.0 for an index outside 0..31 or an empty slot.
    double GetZ(int i) const;
    // Tip i (0 for an index outside 0..31; slot 0 in place of an empty slot)
    // and its size ratio.
    CStrokeMaterial* SafeSM(int i, double* ratio) const;
    // Tip i modulo Num; a tip by the thread's generator; the next tip in turn.
    CStrokeMaterial* IndexSM(int i, double* ratio) const;
    CStrokeMaterial* RandomSM(double* ratio) const;
    CStrokeMaterial* OrderSM(double* ratio);

private:
    mutable std::shared_mutex lock_;
};

}  // namespace neet
