// Linear images: one contiguous block of width x height pixels of one type,
// row after row. They are the tiles of the tiled store, the work buffers of
// brushes, filters and resampling, and the base of the display image.
//
// Every linear image answers the same row interface as the tiled images
// (CacheMT, CachePush, CachePop, IsLineColored), as calls that cost nothing, so
// each row-wise template is written once for linear, tiled and display images.
//
// Allocation never throws: a failed allocation leaves a valid 1 x 1 image on
// the inline pixel, Resize returns false and NImageMallocFailed() turns true.
#pragma once

#include <cstdint>

#include "engine/base/pixel.h"
#include "engine/base/rect.h"
#include "engine/image/clip.h"

namespace neet {

template <class T>
struct CBltInfo;
template <class T>
struct CFillInfo;
enum TFillType : int32_t;

// Allocates pixel memory from the C heap (uninitialised; release with
// std::free). Null on failure, which also sets the process-wide flag below.
void* NImageMalloc(unsigned long long bytes);
// True once any pixel allocation has failed; never cleared during the run.
bool NImageMallocFailed();
// Tests only: requests above this many bytes fail as if the heap were
// exhausted; 0 (the default) means no limit.
void NImageMallocSetLimit(unsigned long long bytes);

// The per-pixel operation of CImage32::Filter and CImage8::Filter.
enum TFilterType : int {
    FILTER_AND = 0,
    FILTER_OR = 1,
    FILTER_XOR = 2,
    FILTER_NOT = 3,
    FILTER_OVER_COLOR = 4,  // composite the pixel over the colour
    FILTER_Y_TO_ALPHA = 5,  // darkness becomes alpha of the colour
    FILTER_GREY = 6,
};

class CImageBase {
public:
    CImageBase() = default;
    virtual ~CImageBase() = default;
    virtual bool ConsecutiveMemory() const = 0;

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Stride() const { return stride_; }
    TClipSize ClipSize() const { return {width_, height_}; }

    // Whether the rectangle keeps any pixel after clipping to the image.
    bool FillTest(int x, int y, int w, int h) const;

protected:
    CImageBase(const CImageBase&) = default;
    CImageBase& operator=(const CImageBase&) = delete;

    // The stride is ceil(w * bytesPerPixel) bytes.
    void SetWidthHeight(int w, int h, double bytesPerPixel);

    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t stride_ = 0;
};

// What the five depths share: the pixel block and its allocation, the row
// interface, Copy and the blits between two images of one class. D is the
// image class, T its pixel type; pixel access goes through D::PixelAddress so
// that the 16-, 32- and 64-bit images keep their virtual addressing.
template <class D, class T>
class CImageLinear : public CImageBase {
public:
    using PixelType = T;

    ~CImageLinear() override;
    bool ConsecutiveMemory() const override { return true; }

    // Row interface. The cache number is ignored: a linear image hands out its
    // own rows, and push and pop have nothing to copy.
    T* CacheMT(int /*cache*/, int y) { return Self().PixelAddress(0, y); }
    T* CachePush(int /*cache*/, int y, int /*unused*/) { return Self().PixelAddress(0, y); }
    T* CachePush(T* row, int /*x*/, int /*y*/, int /*w*/) { return row; }
    bool CachePop(const void* /*row*/, int /*x*/, int /*y*/, int /*w*/) { return true; }
    bool IsLineColored(int /*x*/, int /*y*/, int /*w*/) const { return true; }

    // Resizes to the source's size and copies every pixel; false when nothing
    // could be copied.
    bool Copy(const D& src) { return Copy(&src); }
    bool Copy(const D* src);

    // Blits between images of this class with the blend operation of info
    // (forms without info copy). False when clipping leaves nothing.
    bool Blt(const CBltInfo<T>* info, int dx, int dy, const D* src, int sx, int sy, int w, int h);
    bool Blt(const CBltInfo<T>* info, int dx, int dy, const D* src);
    bool Blt(const CBltInfo<T>* info, const D* src, const NRECT* r);
    bool Blt(int dx, int dy, const D* src, int sx, int sy, int w, int h);
    bool Blt(const D* src, const NRECT* r);
    bool Blt(int dx, int dy, const D* src);

    // Whether the image cannot be one colour, judged from its four corners.
    bool NeverFlat() const;

protected:
    CImageLinear() : pixel_(&inline_) {}
    CImageLinear(const CImageLinear&) = delete;

    D& Self() { return static_cast<D&>(*this); }
    const D& Self() const { return static_cast<const D&>(*this); }

    // Releases the heap block (never the inline pixel); the pointer becomes null.
    void FreePixels();
    // Allocates a block for w x h (each raised to at least 1) after the caller
    // has freed the old one. On failure the image becomes 1 x 1 on the inline
    // pixel and the result is false.
    bool AllocatePixels(int w, int h);
    bool SameSizeWithPixels(int w, int h) const { return w == width_ && h == height_ && pixel_ != nullptr; }

    // The address of the first pixel of row y, without a bounds test.
    T* RowNC(int y) const {
        return reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(pixel_) + static_cast<int64_t>(y) * stride_);
    }

    T* pixel_;
    T inline_{};
};

class CImage1 : public CImageLinear<CImage1, TBpp1> {
public:
    static constexpr double kBytesPerPixel = 0.125;
    using Opacity = uint8_t;

    CImage1();
    CImage1(int w, int h);
    CImage1(const CImage1& src);
    ~CImage1() override;

    void Free() { FreePixels(); }
    bool Resize(int w, int h);

    // The byte that holds pixel x of row y (bit x & 7); null outside.
    TBpp1* PixelAddress(int x, int y) const {
        if (static_cast<uint32_t>(x) >= static_cast<uint32_t>(width_) ||
            static_cast<uint32_t>(y) >= static_cast<uint32_t>(height_) || !pixel_)
            return nullptr;
        return RowNC(y) + (x >> 3);
    }
    TBpp1* PixelAddress(int x, int y, int* bit) const {
        if (bit) *bit = x & 7;
        return PixelAddress(x, y);
    }
    TBpp1* PixelAddressY(int y) const { return PixelAddress(0, y); }

    void PixelSet(int x, int y, TBpp1 v) {
        if (TBpp1* p = PixelAddress(x, y)) WriteBit(p, x, v.value & 1);
    }
    void PixelSetNC(int x, int y, TBpp1 v) { WriteBit(RowNC(y) + (x >> 3), x, v.value & 1); }
    void PixelSet(int x, int y, TBpp1 v, Opacity) { PixelSet(x, y, v); }
    void PixelSetDA(int x, int y, TBpp1 v, Opacity o) {
        if (o >= 128) PixelSet(x, y, v);
    }
    void PixelSetAbove(int x, int y, TBpp1 v) {
        if (v.value == 1) PixelSet(x, y, v);
    }
    void PixelSetBelow(int x, int y, TBpp1 v) {
        if (v.value == 0) PixelSet(x, y, v);
    }
    // A whole byte: pixels x & ~7 to x | 7.
    void PixelSet8(int x, int y, TBpp1 byte) {
        if (TBpp1* p = PixelAddress(x, y)) *p = byte;
    }

    TBpp1 PixelGet(int x, int y) const {
        const TBpp1* p = PixelAddress(x, y);
        return TBpp1(p ? static_cast<uint8_t>((p->value >> (x & 7)) & 1) : 0);
    }
    TBpp1 PixelGetZF(int x, int y) const { return PixelGet(x, y); }
    TBpp1 PixelGetLoop(int x, int y) const;
    TBpp1 PixelGet8(int x, int y) const {
        const TBpp1* p = PixelAddress(x, y);
        return p ? *p : TBpp1(0);
    }
    // Coverage 0, 64, 128, 192 or 255 of pixels x and x + 1 of rows y and y + 1.
    TBpp8 PixelGetAverage2x2(int x, int y) const;
    TBpp8 PixelGetAverage2x2NC(int x, int y) const;

    // Byte-wise tests over stride x height bytes, spare bits at row ends included.
    bool IsFlat(TBpp1 v) const;
    bool IsFlat(TBpp1* out) const;
    bool IsFlat() const;
    bool IsNull() const;
    bool IsSame(const CImage1* other) const;
    void ClearColor() {}
    static void ClearColor(TBpp1*) {}

    // Every byte, spare bits too, becomes 0x00 or 0xFF by bit 0 of the value.
    void Fill(TBpp1 v);
    void Fill(bool v) { Fill(TBpp1(v ? 1 : 0)); }
    // Value 1 sets the bits of the rectangle, any other value clears them.
    bool Fill(int x, int y, int w, int h, TBpp1 v);

private:
    static void WriteBit(TBpp1* p, int x, int bit) {
        const uint8_t m = static_cast<uint8_t>(1u << (x & 7));
        p->value = static_cast<uint8_t>(bit ? (p->value | m) : (p->value & ~m));
    }
};

class CImage8 : public CImageLinear<CImage8, TBpp8> {
public:
    static constexpr double kBytesPerPixel = 1.0;
    using Opacity = uint8_t;

    CImage8();
    CImage8(int w, int h);
    CImage8(const CImage8& src);
    ~CImage8() override;

    void Free() { FreePixels(); }
    bool Resize(int w, int h);

    TBpp8* PixelAddress(int x, int y) const {
        if (static_cast<uint32_t>(x) >= static_cast<uint32_t>(width_) ||
            static_cast<uint32_t>(y) >= static_cast<uint32_t>(height_) || !pixel_)
            return nullptr;
        return RowNC(y) + x;
    }

    void PixelSet(int x, int y, TBpp8 v) {
        if (TBpp8* p = PixelAddress(x, y)) *p = v;
    }
    void PixelSetNC(int x, int y, TBpp8 v) { RowNC(y)[x] = v; }
    void PixelSet(int x, int y, TBpp8 v, Opacity o) {
        if (TBpp8* p = PixelAddress(x, y)) Blend(p, v, o);
    }
    void PixelSetDA(int x, int y, TBpp8 v, Opacity o) { PixelSet(x, y, v, o); }
    void PixelSetPA(int x, int y, TBpp8 v, Opacity o) { PixelSet(x, y, v, o); }
    // Keeps the greater (Above) or the smaller (Below) of pixel and value.
    void PixelSetAbove(int x, int y, TBpp8 v) {
        if (TBpp8* p = PixelAddress(x, y); p && v.value >= p->value) *p = v;
    }
    void PixelSetBelow(int x, int y, TBpp8 v) {
        if (TBpp8* p = PixelAddress(x, y); p && p->value >= v.value) *p = v;
    }

    TBpp8 PixelGet(int x, int y) const {
        const TBpp8* p = PixelAddress(x, y);
        return p ? *p : TBpp8(0);
    }
    TBpp8 PixelGetZF(int x, int y) const { return PixelGet(x, y); }
    TBpp8 PixelGetLoop(int x, int y) const;
    TBpp8 PixelGetAverage2x2(int x, int y) const;
    TBpp8 PixelGetAverage2x2NC(int x, int y) const;
    TBpp8 PixelGetAverage2x2Clamp(int x, int y) const;

    bool IsFlat(TBpp8 v) const;
    bool IsFlat(TBpp8* out) const;
    bool IsFlat() const;
    bool IsNull() const { return IsFlat(TBpp8(0)); }
    void ClearColor() {}
    static void ClearColor(TBpp8*) {}

    void Fill(TBpp8 v);
    bool Fill(int x, int y, int w, int h, TBpp8 v);
    bool Fill(int x, int y, int w, int h, TBpp8 v, Opacity o);
    bool Fill(TBpp8 v, Opacity o) { return Fill(0, 0, width_, height_, v, o); }
    bool Fill(CFillInfo<TBpp8>* info, int x, int y, int w, int h);
    bool Fill(CFillInfo<TBpp8>* info) { return Fill(info, 0, 0, width_, height_); }

    // Filter types 0 to 3; other types change nothing and still return true.
    bool Filter(int x, int y, int w, int h, TFilterType type, TBpp8 v);
    bool Filter(TFilterType type, TBpp8 v) { return Filter(0, 0, width_, height_, type, v); }

    // Pixels x0..x1 of row y (either order, both ends included), blended.
    bool DrawXLine(int x0, int x1, int y, TBpp8 v, Opacity o);
    bool DrawXLineAA(double x0, double x1, int y, TBpp8 v, Opacity o);

private:
    static void Blend(TBpp8* p, TBpp8 v, Opacity o) {
        if (o == 255) {
            *p = v;
        } else if (o != 0) {
            p->value = static_cast<uint8_t>((v.value * o + p->value * (255 - o)) / 255);
        }
    }
};

// The 16-, 32- and 64-bit images: every pixel access goes through the virtual
// PixelAddress and PixelAddressNC, so that a derived class (the display image)
// may place its pixels itself and replace Free and Resize.
template <class D, class T>
class CImageVirtual : public CImageLinear<D, T> {
public:
    virtual void Free() { this->FreePixels(); }
    virtual bool Resize(int w, int h);
    virtual T* PixelAddress(int x, int y);
    virtual const T* PixelAddress(int x, int y) const;
    virtual T* PixelAddressNC(int x, int y);
    virtual const T* PixelAddressNC(int x, int y) const;

    void PixelSet(int x, int y, T v) {
        if (T* p = PixelAddress(x, y)) *p = v;
    }
    void PixelSetNC(int x, int y, T v) { *PixelAddressNC(x, y) = v; }
    T PixelGet(int x, int y) const {
        const T* p = PixelAddress(x, y);
        return p ? *p : T(0);
    }
    // The alpha-weighted (16-bit: plain) mean of pixels x, x + 1 of rows y,
    // y + 1; 0 unless all four lie inside.
    T PixelGetAverage2x2(int x, int y) const;
    T PixelGetAverage2x2NC(int x, int y) const;

    bool IsFlat(T v) const;
    bool IsFlat(T* out) const;

protected:
    CImageVirtual() = default;
};

class CImage16 : public CImageVirtual<CImage16, TBpp16> {
public:
    static constexpr double kBytesPerPixel = 2.0;
    using Opacity = uint16_t;
    using CImageVirtual::PixelSet;

    CImage16();
    CImage16(int w, int h);
    CImage16(const CImage16& src);
    ~CImage16() override;

    // The 16-bit blend: (v * o + p * (65535 - o)) >> 16.
    void PixelSet(int x, int y, TBpp16 v, Opacity o);

    void ClearColor() {}
    static void ClearColor(TBpp16*) {}

    void Fill(TBpp16 v);
    bool Fill(int x, int y, int w, int h, TBpp16 v);
    // Blends with the 16-bit single-pixel rule of PixelSet with an opacity.
    bool Fill(int x, int y, int w, int h, TBpp16 v, Opacity o);
    bool Fill(TBpp16 v, Opacity o) { return Fill(0, 0, width_, height_, v, o); }
    bool Fill(CFillInfo<TBpp16>* info, int x, int y, int w, int h);
    bool Fill(CFillInfo<TBpp16>* info) { return Fill(info, 0, 0, width_, height_); }
};

class CImage32 : public CImageVirtual<CImage32, TBpp32> {
public:
    static constexpr double kBytesPerPixel = 4.0;
    using Opacity = uint8_t;
    using CImageVirtual::PixelSet;

    CImage32();
    CImage32(int w, int h);
    CImage32(const CImage32& src);
    // For a derived class that places its pixels itself: allocates nothing,
    // size 0 x 0, no pixel block; the argument is ignored.
    explicit CImage32(void*);
    ~CImage32() override;

    // Blend keeping the destination alpha.
    void PixelSet(int x, int y, TBpp32 v, Opacity o);
    // Paint onto a destination that has alpha.
    void PixelSetDA(int x, int y, TBpp32 v, Opacity o);
    // Blend only where the destination alpha is not 0.
    void PixelSetPA(int x, int y, TBpp32 v, Opacity o);
    void PixelSetAdd(int x, int y, TBpp32 v, Opacity o);

    TBpp32 PixelGetNC(int x, int y) const { return *PixelAddressNC(x, y); }
    // 0 for a pixel of alpha 0, so transparent pixels read alike.
    TBpp32 PixelGetZF(int x, int y) const {
        const TBpp32 p = PixelGet(x, y);
        return p.a ? p : TBpp32(0);
    }
    TBpp32 PixelGetLoop(int x, int y) const;
    int PixelGetY(int x, int y) const { return ARGB2Y(PixelGet(x, y)); }
    TBpp32 PixelGetAverage2x2Clamp(int x, int y) const;
    // Pixels (x, y), (x + 1, y), (x, y + 1), (x + 1, y + 1); outside ones read 0.
    bool PixelGet2x2(int x, int y, TBpp32* p00, TBpp32* p10, TBpp32* p01, TBpp32* p11) const;
    void PixelGet2x2NC(int x, int y, TBpp32* p00, TBpp32* p10, TBpp32* p01, TBpp32* p11) const;

    // Every alpha is 0, whatever the colour channels hold.
    bool IsNull() const;
    bool IsSame(const CImage32* other) const;
    bool IncludeTransparency() const;
    // Pixels of alpha 0 become 0 in every channel.
    void ClearColor();
    static void ClearColor(TBpp32* c) {
        if (c->a == 0) c->value = 0;
    }

    void Fill(TBpp32 v);
    bool Fill(int x, int y, int w, int h, TBpp32 v);
    // Paints onto the destination alpha.
    bool Fill(int x, int y, int w, int h, TBpp32 v, Opacity o);
    bool Fill(TBpp32 v, Opacity o) { return Fill(0, 0, width_, height_, v, o); }
    bool Fill(CFillInfo<TBpp32>* info, int x, int y, int w, int h);
    bool Fill(CFillInfo<TBpp32>* info) { return Fill(info, 0, 0, width_, height_); }
    bool Fill(const NRECT* r, TBpp32 v) { return Fill(r->x, r->y, r->w, r->h, v); }
    bool Fill(const NRECT* r, TBpp32 v, Opacity o) { return Fill(r->x, r->y, r->w, r->h, v, o); }
    // A vertical ramp: row i is c2 blended into c1 at opacity i * 255 / height.
    void Fill(TBpp32 c1, TBpp32 c2);

    // The source rectangle stretched into the destination rectangle, nearest
    // sampling; Copy, Normal or NormalDA by the info's blend operation.
    bool BltStr(const CBltInfo<TBpp32>* info, int x, int y, int w, int h, const CImage32* src, int sx, int sy, int sw,
                int sh);
    bool BltStr(const CBltInfo<TBpp32>* info, int x, int y, int w, int h, const CImage32* src);
    bool BltStr(int x, int y, int w, int h, const CImage32* src);
    bool BltStr(const CImage32* src);

    // Types above 6 change nothing and still return true.
    bool Filter(int x, int y, int w, int h, TFilterType type, TBpp32 c);
    bool Filter(TFilterType type, TBpp32 c) { return Filter(0, 0, width_, height_, type, c); }

    void RevertPremultipliedAlpha();
    void DoPremultipliedAlpha();

    // Clears `all` (only that array), then counts every pixel, alpha not
    // tested, into all and its own channel array, and stores the mean grey
    // level ((R + G + B) / 3 over the pixels) in *mean. In histogram.cpp.
    void GetHistogramAll(uint64_t* all, uint64_t* hR, uint64_t* hG, uint64_t* hB, double* mean) const;

    // size is the period (a power of two); the square at (offsetX, offsetY) is c1.
    bool FillChecker(int x, int y, int w, int h, TBpp32 c1, TBpp32 c2, int size, int offsetX, int offsetY);
    bool FillChecker(TBpp32 c1, TBpp32 c2, int size, int offsetX, int offsetY) {
        return FillChecker(0, 0, width_, height_, c1, c2, size, offsetX, offsetY);
    }
    bool FillChecker(TBpp32 c1, TBpp32 c2, int size) { return FillChecker(c1, c2, size, 0, 0); }
    // Puts a checkerboard or one colour under the image; the result is opaque.
    bool MergeChecker(int x, int y, int w, int h, TBpp32 c1, TBpp32 c2, int size, int offsetX, int offsetY);
    bool MergeChecker(TBpp32 c1, TBpp32 c2, int size, int offsetX, int offsetY) {
        return MergeChecker(0, 0, width_, height_, c1, c2, size, offsetX, offsetY);
    }
    bool MergeChecker(TBpp32 c1, TBpp32 c2, int size) { return MergeChecker(c1, c2, size, 0, 0); }
    bool MergeColor(int x, int y, int w, int h, TBpp32 c);
    bool MergeColor(TBpp32 c) { return MergeColor(0, 0, width_, height_, c); }

    // Spans with both ends included, painted onto the destination alpha.
    bool DrawXLine(int x0, int x1, int y, TBpp32 c, Opacity o);
    bool DrawYLine(int x, int y0, int y1, TBpp32 c, Opacity o);
    bool DrawXLineAA(double x0, double x1, int y, TBpp32 c, Opacity o);
    bool DrawYLineAA(int x, double y0, double y1, TBpp32 c, Opacity o);

    // A circle of spans, one per row whose top edge cuts it, painted onto the
    // destination alpha; antialias gives the span ends their fractions. False
    // for r <= 0 or a circle wholly outside. Defined with the other circles.
    bool FillCircle(double x, double y, double r, TBpp32 c, Opacity o, bool antialias);
};

class CImage64 : public CImageVirtual<CImage64, TBpp64> {
public:
    static constexpr double kBytesPerPixel = 8.0;
    using Opacity = uint16_t;
    using CImageVirtual::PixelSet;

    CImage64();
    CImage64(int w, int h);
    CImage64(const CImage64& src);
    ~CImage64() override;

    void PixelSet(int x, int y, TBpp64 v, Opacity o);
    void PixelSetDA(int x, int y, TBpp64 v, Opacity o);

    void ClearColor();
    static void ClearColor(TBpp64* c) {
        if (c->a == 0) c->value = 0;
    }

    void Fill(TBpp64 v);
    bool Fill(int x, int y, int w, int h, TBpp64 v);
    // Blends keeping the destination alpha.
    bool Fill(int x, int y, int w, int h, TBpp64 v, Opacity o);
    bool Fill(TBpp64 v, Opacity o) { return Fill(0, 0, width_, height_, v, o); }
    bool Fill(CFillInfo<TBpp64>* info, int x, int y, int w, int h);
    bool Fill(CFillInfo<TBpp64>* info) { return Fill(info, 0, 0, width_, height_); }
};

}  // namespace neet
