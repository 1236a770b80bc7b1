/*
 * Implements the linear images declared in image.h: the shared allocator and its sticky failure
 * flag, the pixel block kept by CImageLinear, Copy and the blits, and the per-depth pixel reads, 2
 * x 2 averages and whole-image tests. Each Resize keeps the block only when the size matches and a
 * block exists; otherwise it frees the block, then calls AllocatePixels. AllocatePixels goes
 * through NImageMalloc, and on failure it parks the image on its inline 1 x 1 pixel, so later
 * calls still find a pixel. Blt clips once, then runs one kernel row by row; when source and
 * destination are the same image, it first copies the source rectangle. The template members are
 * explicitly instantiated here for each depth.
 */
#include "engine/image/image.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/base/numeric.h"
#include "engine/image/blend_pixel.h"
#include "engine/image/blt.h"

namespace neet {

namespace {

// One flag for the whole run: set by any failed pixel allocation, never cleared.
std::atomic<bool> gMallocFailed{false};
// The test limit in bytes; 0 disables the test. It is read with relaxed order on every allocation
// because it is a plain setting and guards no other memory.
std::atomic<unsigned long long> gMallocLimit{0};

void SetMallocFailed() { gMallocFailed.store(true, std::memory_order_relaxed); }

// Casting to unsigned turns a negative coordinate into a huge value, so one comparison per axis
// rejects both sides: x = -1 becomes 4294967295, which is not below w.
bool Inside(int x, int y, int w, int h) {
    return static_cast<uint32_t>(x) < static_cast<uint32_t>(w) && static_cast<uint32_t>(y) < static_cast<uint32_t>(h);
}

// Whether any pixel of the image satisfies pred; false for an image without pixels.
template <class Img, class Pred>
bool AnyPixel(const Img& img, Pred pred) {
    // Indexes the block as width x height consecutive pixels starting at (0, 0). The count is
    // 64-bit so that the product cannot overflow int.
    const auto* p = img.PixelAddress(0, 0);
    if (!p) return false;
    const int64_t n = int64_t{img.Width()} * img.Height();
    for (int64_t i = 0; i < n; ++i)
        if (pred(p[i])) return true;
    return false;
}

// Pixels of alpha 0 become 0 in every channel, so that equal-looking
// transparent pixels compare equal.
template <class Img>
void ClearTransparent(Img& img) {
    auto* p = img.PixelAddress(0, 0);
    if (!p) return;
    const int64_t n = int64_t{img.Width()} * img.Height();
    for (int64_t i = 0; i < n; ++i)
        if (p[i].a == 0) p[i].value = 0;
}

// The 2 x 2 average at (x, y) is defined only when its right and bottom
// neighbours exist; 64-bit arithmetic keeps x + 1 from wrapping.
bool Average2x2Inside(int x, int y, int w, int h) {
    // Example: x = INT_MAX and w = INT_MAX give x + 1 = 2^31 in 64 bits, which is not below w, so
    // the result is false instead of a wrapped negative.
    return x >= 0 && y >= 0 && int64_t{x} + 1 < w && int64_t{y} + 1 < h;
}

}  // namespace

void* NImageMalloc(unsigned long long bytes) {
    const unsigned long long limit = gMallocLimit.load(std::memory_order_relaxed);
    void* p = nullptr;
    // A request above SIZE_MAX cannot be passed to malloc, so it fails like a refused one. Every
    // null result, refused or not, sets the flag.
    if ((limit == 0 || bytes <= limit) && bytes <= SIZE_MAX) p = std::malloc(static_cast<size_t>(bytes));
    if (!p) SetMallocFailed();
    return p;
}

bool NImageMallocFailed() { return gMallocFailed.load(std::memory_order_relaxed); }

void NImageMallocSetLimit(unsigned long long bytes) { gMallocLimit.store(bytes, std::memory_order_relaxed); }

// --- CImageBase ---

void CImageBase::SetWidthHeight(int w, int h, double bytesPerPixel) {
    width_ = w;
    height_ = h;
    // Rounding up gives a 9-pixel 1-bit row ceil(1.125) = 2 bytes; the 7 bits after pixel 8 belong
    // to no pixel.
    stride_ = static_cast<int32_t>(std::ceil(w * bytesPerPixel));
}

bool CImageBase::FillTest(int x, int y, int w, int h) const {
    // The rectangle is clipped in a local copy; only whether anything remains is returned.
    TClipFillInfo c{x, y, w, h};
    return ClipFillInfo(ClipSize(), &c);
}

// --- CImageLinear ---

template <class D, class T>
CImageLinear<D, T>::~CImageLinear() {
    FreePixels();
}

template <class D, class T>
void CImageLinear<D, T>::FreePixels() {
    // The inline pixel lives inside the object and is never freed. The null pointer makes
    // SameSizeWithPixels false, so the next Resize allocates even at the same size.
    if (pixel_ && pixel_ != &inline_) std::free(pixel_);
    pixel_ = nullptr;
}

template <class D, class T>
bool CImageLinear<D, T>::AllocatePixels(int w, int h) {
    // Sizes of 0 or below become 1: Resize(0, 5) yields a 1 x 5 image.
    w = std::max(w, 1);
    h = std::max(h, 1);
    const double bpp = D::kBytesPerPixel;
    // Sizes in 64 bits: the image addresses rows as y * stride and pixels as
    // 32-bit counts, so a size whose pixel count (bytes for the 1-bit image)
    // reaches 2^31, or whose stride does not fit 31 bits, is refused like an
    // exhausted heap instead of getting a block shorter than the image.
    const int64_t stride = static_cast<int64_t>(std::ceil(w * bpp));
    // For the 1-bit image the limit applies to bytes (stride * h), for the others to pixels.
    // Example: a 65536 x 32768 32-bit image has count 2^31 and is refused.
    const int64_t count = bpp < 1.0 ? stride * h : int64_t{w} * h;
    void* block = nullptr;
    if (count < (int64_t{1} << 31) && stride <= INT32_MAX)
        block = NImageMalloc(static_cast<unsigned long long>(stride) * static_cast<unsigned long long>(h));
    else
        SetMallocFailed();
    if (!block) {
        // The caller has already freed the old block, so falling back to the inline pixel loses
        // nothing. The stride becomes ceil(bpp), e.g. 4 for 32-bit.
        pixel_ = &inline_;
        SetWidthHeight(1, 1, bpp);
        return false;
    }
    pixel_ = static_cast<T*>(block);
    SetWidthHeight(w, h, bpp);
    return true;
}

template <class D, class T>
bool CImageLinear<D, T>::Copy(const D* src) {
    if (!src) return false;
    // Copying onto itself has nothing to do. Returning here also skips the Resize and the row
    // loop.
    if (src == this) return true;
    D& self = Self();
    // Self() reaches the concrete class's Resize, or a derived class's override for the virtual
    // depths. On failure the image is left 1 x 1.
    self.Resize(src->Width(), src->Height());
    // Sizes differ only after a failed Resize; the blit then copies what fits at the origin, e.g.
    // the top-left pixel into the 1 x 1 fallback.
    if (width_ != src->width_ || height_ != src->height_) return Blt(0, 0, src);  // what fits after a failure
    // Same size: a plain copy of whole rows, so that the spare bits at the ends
    // of 1-bit rows come along too and the copy compares equal byte for byte.
    for (int y = 0; y < height_; ++y) {
        T* d = self.PixelAddress(0, y);
        const T* s = src->PixelAddress(0, y);
        if (d && s) std::memcpy(d, s, static_cast<size_t>(stride_));
    }
    return true;
}

template <class D, class T>
bool CImageLinear<D, T>::Blt(const CBltInfo<T>* info, int dx, int dy, const D* src, int sx, int sy, int w, int h) {
    if (!info || !src) return false;
    TClipBltInfo c;
    SetClipBltInfo(&c, sx, sy, w, h, dx, dy);
    // After clipping against both sizes, c holds the rectangle that the code below uses.
    if (!ClipBltInfo(src->ClipSize(), ClipSize(), &c)) return false;
    D& self = Self();
    if (src == &self) {
        // Within one image the rows written may be rows still to be read, so
        // the source rectangle is read from a copy.
        D part(c.w, c.h);
        // If the temporary's allocation fell back to 1 x 1, the blit gives up rather than copy a
        // wrong region. The inner call's source is then a different image, so it does not come
        // back here.
        if (part.Width() != c.w || part.Height() != c.h) return false;
        part.Blt(0, 0, src, c.sx, c.sy, c.w, c.h);
        return Blt(info, c.dx, c.dy, &part, 0, 0, c.w, c.h);
    }
    // The kernel is chosen once from info for the whole blit; the null pointer only selects the
    // overload by pixel type.
    const auto kernel = GetBltFunc(info, static_cast<const T*>(nullptr));
    for (int i = 0; i < c.h; ++i) {
        // Rows are fetched one at a time through PixelAddress, so the virtual addressing of the
        // 16-, 32- and 64-bit images applies.
        const T* srow = src->PixelAddress(0, c.sy + i);
        T* drow = self.PixelAddress(0, c.dy + i);
        neet::Blt(info, kernel, srow, c.sx, drow, c.dx, c.w);
    }
    return true;
}

template <class D, class T>
bool CImageLinear<D, T>::Blt(const CBltInfo<T>* info, int dx, int dy, const D* src) {
    if (!src) return false;
    return Blt(info, dx, dy, src, 0, 0, src->Width(), src->Height());
}

template <class D, class T>
bool CImageLinear<D, T>::Blt(const CBltInfo<T>* info, const D* src, const NRECT* r) {
    if (!r) return false;
    // The same rectangle is used in both images: source and destination start at (r->x, r->y).
    return Blt(info, r->x, r->y, src, r->x, r->y, r->w, r->h);
}

template <class D, class T>
bool CImageLinear<D, T>::Blt(int dx, int dy, const D* src, int sx, int sy, int w, int h) {
    // A default-constructed info selects the plain copy of the forms without info.
    const CBltInfo<T> info;
    return Blt(&info, dx, dy, src, sx, sy, w, h);
}

template <class D, class T>
bool CImageLinear<D, T>::Blt(const D* src, const NRECT* r) {
    const CBltInfo<T> info;
    return Blt(&info, src, r);
}

template <class D, class T>
bool CImageLinear<D, T>::Blt(int dx, int dy, const D* src) {
    const CBltInfo<T> info;
    return Blt(&info, dx, dy, src);
}

template <class D, class T>
bool CImageLinear<D, T>::NeverFlat() const {
    // Below 2 x 2 the answer is false. False only means the corners could not rule out one colour,
    // not that the image is flat.
    if (width_ < 2 || height_ < 2) return false;
    const D& s = Self();
    const int r = width_ - 1, b = height_ - 1;
    // If either diagonal pair of corners differs, the image holds at least two colours.
    return !(s.PixelGet(0, 0) == s.PixelGet(r, b)) || !(s.PixelGet(r, 0) == s.PixelGet(0, b));
}

// The template members defined in this file exist only for these five pairs.
template class CImageLinear<CImage1, TBpp1>;
template class CImageLinear<CImage8, TBpp8>;
template class CImageLinear<CImage16, TBpp16>;
template class CImageLinear<CImage32, TBpp32>;
template class CImageLinear<CImage64, TBpp64>;

template <class D, class T>
bool CImageVirtual<D, T>::Resize(int w, int h) {
    if (this->SameSizeWithPixels(w, h)) return true;
    Free();
    return this->AllocatePixels(w, h);
}

template <class D, class T>
T* CImageVirtual<D, T>::PixelAddress(int x, int y) {
    // Null outside the image or without a block, so PixelGet reads 0 and PixelSet writes nothing.
    return Inside(x, y, this->width_, this->height_) && this->pixel_ ? this->RowNC(y) + x : nullptr;
}

template <class D, class T>
const T* CImageVirtual<D, T>::PixelAddress(int x, int y) const {
    return Inside(x, y, this->width_, this->height_) && this->pixel_ ? this->RowNC(y) + x : nullptr;
}

template <class D, class T>
T* CImageVirtual<D, T>::PixelAddressNC(int x, int y) {
    // No bounds test: the caller guarantees that (x, y) lies inside and that a block exists.
    return this->RowNC(y) + x;
}

template <class D, class T>
const T* CImageVirtual<D, T>::PixelAddressNC(int x, int y) const {
    return this->RowNC(y) + x;
}

template <class D, class T>
T CImageVirtual<D, T>::PixelGetAverage2x2(int x, int y) const {
    // Unlike the 1-bit version, a window that is only partly inside gives 0, not a partial mean.
    return Average2x2Inside(x, y, this->width_, this->height_) ? PixelGetAverage2x2NC(x, y) : T(0);
}

template <class D, class T>
T CImageVirtual<D, T>::PixelGetAverage2x2NC(int x, int y) const {
    return neet::PixelGetAverage2x2(PixelAddressNC(x, y), this->width_);
}

template <class D, class T>
bool CImageVirtual<D, T>::IsFlat(T v) const {
    // Compares the whole packed value, so transparent pixels with different colour channels count
    // as different.
    return PixelAddress(0, 0) && !AnyPixel(*this, [v](T p) { return p.value != v.value; });
}

template <class D, class T>
bool CImageVirtual<D, T>::IsFlat(T* out) const {
    *out = PixelGet(0, 0);
    return IsFlat(*out);
}

template class CImageVirtual<CImage16, TBpp16>;
template class CImageVirtual<CImage32, TBpp32>;
template class CImageVirtual<CImage64, TBpp64>;

// --- construction ---
// Constructors call their own class's Resize: a 1 x 1 image by default; a copy
// takes the source's size and pixels.

CImage1::CImage1() { Resize(1, 1); }
CImage1::CImage1(int w, int h) { Resize(w, h); }
CImage1::CImage1(const CImage1& src) : CImageLinear() { Copy(&src); }
CImage1::~CImage1() = default;

CImage8::CImage8() { Resize(1, 1); }
CImage8::CImage8(int w, int h) { Resize(w, h); }
CImage8::CImage8(const CImage8& src) : CImageLinear() { Copy(&src); }
CImage8::~CImage8() = default;

// The qualified call binds to this class's Resize without virtual dispatch.
CImage16::CImage16() { CImage16::Resize(1, 1); }
CImage16::CImage16(int w, int h) { CImage16::Resize(w, h); }
CImage16::CImage16(const CImage16& src) : CImageVirtual() { Copy(&src); }
CImage16::~CImage16() = default;

CImage32::CImage32() { CImage32::Resize(1, 1); }
CImage32::CImage32(int w, int h) { CImage32::Resize(w, h); }
CImage32::CImage32(const CImage32& src) : CImageVirtual() { Copy(&src); }
// With pixel_ null and size 0 x 0, every PixelAddress is null until the derived class sets up its
// pixels.
CImage32::CImage32(void*) { pixel_ = nullptr; }
CImage32::~CImage32() = default;

CImage64::CImage64() { CImage64::Resize(1, 1); }
CImage64::CImage64(int w, int h) { CImage64::Resize(w, h); }
CImage64::CImage64(const CImage64& src) : CImageVirtual() { Copy(&src); }
CImage64::~CImage64() = default;

// Resize keeps the pixels only for the same size with a block present: after
// Free the pointer is null, and a same-size Resize must allocate again.
bool CImage1::Resize(int w, int h) {
    if (SameSizeWithPixels(w, h)) return true;
    FreePixels();
    return AllocatePixels(w, h);
}

bool CImage8::Resize(int w, int h) {
    if (SameSizeWithPixels(w, h)) return true;
    FreePixels();
    return AllocatePixels(w, h);
}

// --- CImage1 ---

TBpp1 CImage1::PixelGetLoop(int x, int y) const {
    x = IMod(x, width_);
    y = IMod(y, height_);
    // Pixels are stored low bit first: x = 10 lives in byte 1, bit 2.
    return TBpp1(static_cast<uint8_t>((RowNC(y)[x >> 3].value >> (x & 7)) & 1));
}

namespace {

// Pixels x and x + 1 are read from the byte that holds x (callers pass even x),
// so at an odd width the spare bit beyond the last pixel takes part.
TBpp8 Average1(uint8_t a, uint8_t b, int x) {
    // A byte that is all clear or all set settles the result without counting.
    if (a == 0 && b == 0) return TBpp8(0);
    if (a == 255 && b == 255) return TBpp8(255);
    const int shift = x & 7;
    const int n = std::popcount(static_cast<unsigned>((a >> shift) & 3)) +
                  std::popcount(static_cast<unsigned>((b >> shift) & 3));
    // n counts the set pixels among 4, from 0 to 4; 4 * 64 = 256 is clamped to 255. Example: the
    // top row has 1 and 0 and the bottom row 1 and 1, so n = 3 gives 192.
    return TBpp8(static_cast<uint8_t>(std::min(64 * n, 255)));
}

}  // namespace

TBpp8 CImage1::PixelGetAverage2x2(int x, int y) const {
    const bool column = static_cast<uint32_t>(x) < static_cast<uint32_t>(width_) && pixel_;
    // Rows outside read as a clear byte, so edge windows give partial coverage: y = -1 counts only
    // row 0, and y = height - 1 counts only the last row.
    const uint8_t a = column && Inside(0, y, 1, height_) ? RowNC(y)[x >> 3].value : 0;
    const uint8_t b = column && y >= -1 && int64_t{y} + 1 < height_ ? RowNC(y + 1)[x >> 3].value : 0;
    return Average1(a, b, x);
}

TBpp8 CImage1::PixelGetAverage2x2NC(int x, int y) const {
    return Average1(RowNC(y)[x >> 3].value, RowNC(y + 1)[x >> 3].value, x);
}

bool CImage1::IsFlat(TBpp1 v) const {
    if (!pixel_) return false;
    const uint8_t byte = (v.value & 1) ? 0xFF : 0x00;
    const auto* p = reinterpret_cast<const uint8_t*>(pixel_);
    // Counts whole bytes, spare bits included. A width-9 image whose pixels are all 1 but whose
    // spare bits are 0 is not flat.
    const int64_t n = int64_t{stride_} * height_;
    for (int64_t i = 0; i < n; ++i)
        if (p[i] != byte) return false;
    return true;
}

bool CImage1::IsFlat(TBpp1* out) const {
    *out = PixelGet(0, 0);
    return IsFlat(*out);
}

bool CImage1::IsFlat() const { return IsFlat(PixelGet(0, 0)); }

bool CImage1::IsNull() const { return IsFlat(TBpp1(0)); }

bool CImage1::IsSame(const CImage1* other) const {
    if (!other || other->width_ != width_ || other->height_ != height_) return false;
    // When either image lacks a block, they are equal only if both lack one.
    if (!pixel_ || !other->pixel_) return pixel_ == other->pixel_;
    // The bytes are compared raw, so equal pixels with different spare bits compare unequal.
    return std::memcmp(pixel_, other->pixel_, static_cast<size_t>(int64_t{stride_} * height_)) == 0;
}

// --- CImage8 ---

TBpp8 CImage8::PixelGetLoop(int x, int y) const { return RowNC(IMod(y, height_))[IMod(x, width_)]; }

TBpp8 CImage8::PixelGetAverage2x2(int x, int y) const {
    return Average2x2Inside(x, y, width_, height_) ? PixelGetAverage2x2NC(x, y) : TBpp8(0);
}

TBpp8 CImage8::PixelGetAverage2x2NC(int x, int y) const { return neet::PixelGetAverage2x2(RowNC(y) + x, width_); }

TBpp8 CImage8::PixelGetAverage2x2Clamp(int x, int y) const {
    // Negative coordinates give 0. Past the right or bottom edge the value clamps to the last
    // column or row: with width 4, x = 10 reads column 3 as a single pixel.
    if (x < 0 || y < 0) return TBpp8(0);
    const bool right = int64_t{x} + 1 < width_, below = int64_t{y} + 1 < height_;
    if (right && below) return PixelGetAverage2x2NC(x, y);
    return PixelGet(right ? x : width_ - 1, below ? y : height_ - 1);
}

bool CImage8::IsFlat(TBpp8 v) const {
    return PixelAddress(0, 0) && !AnyPixel(*this, [v](TBpp8 p) { return p.value != v.value; });
}

bool CImage8::IsFlat(TBpp8* out) const {
    *out = PixelGet(0, 0);
    return IsFlat(*out);
}

bool CImage8::IsFlat() const { return IsFlat(PixelGet(0, 0)); }

// --- CImage16 ---

void CImage16::PixelSet(int x, int y, TBpp16 v, Opacity o) {
    if (TBpp16* p = PixelAddress(x, y)) neet::PixelSet(p, &v, o);
}

// --- CImage32 ---

void CImage32::PixelSet(int x, int y, TBpp32 v, Opacity o) {
    if (TBpp32* p = PixelAddress(x, y)) neet::PixelSet(p, &v, o);
}

void CImage32::PixelSetDA(int x, int y, TBpp32 v, Opacity o) {
    TBpp32* p = PixelAddress(x, y);
    if (!p) return;
    if (p->a != 0) {
        // An opaque value at full opacity simply replaces the pixel.
        if (v.a == 255 && o == 255)
            *p = v;
        else if (p->a == 255)
            neet::PixelSet(p, &v, o);  // an opaque destination stays opaque
        else
            neet::PixelSetDA(p, &v, o);
        return;
    }
    *p = v;
    // A fully transparent destination takes the colour as given, with its alpha scaled by o. (t +
    // 1 + ((t + 1) >> 8)) >> 8 approximates t / 255: alpha 255 at o = 128 gives t = 32640, then
    // (32641 + 127) >> 8 = 128.
    if (o != 255) {
        const uint32_t t = uint32_t{v.a} * o;
        p->a = static_cast<uint8_t>((t + 1 + ((t + 1) >> 8)) >> 8);
    }
}

void CImage32::PixelSetPA(int x, int y, TBpp32 v, Opacity o) {
    TBpp32* p = PixelAddress(x, y);
    // Pixels of alpha 0 stay untouched, so paint lands only where something already is.
    if (p && p->a != 0) neet::PixelSet(p, &v, o);
}

void CImage32::PixelSetAdd(int x, int y, TBpp32 v, Opacity o) {
    if (TBpp32* p = PixelAddress(x, y)) neet::PixelSetAdd(p, &v, o);
}

// Both coordinates are wrapped with IMod, then read without a test, so a block must exist.
TBpp32 CImage32::PixelGetLoop(int x, int y) const { return *PixelAddressNC(IMod(x, width_), IMod(y, height_)); }

TBpp32 CImage32::PixelGetAverage2x2Clamp(int x, int y) const {
    if (x < 0 || y < 0) return TBpp32(0);
    const bool right = int64_t{x} + 1 < width_, below = int64_t{y} + 1 < height_;
    if (right && below) return PixelGetAverage2x2NC(x, y);
    return PixelGet(right ? x : width_ - 1, below ? y : height_ - 1);
}

bool CImage32::PixelGet2x2(int x, int y, TBpp32* p00, TBpp32* p10, TBpp32* p01, TBpp32* p11) const {
    // Rejects only windows that cannot overlap the image. x = -1 is accepted, and its left column
    // reads 0 through PixelGet.
    if (x >= width_ || y >= height_ || x < -1 || y < -1) return false;
    // x < width holds here, so x + 1 cannot overflow.
    if (x >= 0 && y >= 0 && x + 1 < width_ && y + 1 < height_) {
        PixelGet2x2NC(x, y, p00, p10, p01, p11);
        return true;
    }
    *p00 = PixelGet(x, y);
    *p10 = PixelGet(x + 1, y);
    *p01 = PixelGet(x, y + 1);
    *p11 = PixelGet(x + 1, y + 1);
    return true;
}

void CImage32::PixelGet2x2NC(int x, int y, TBpp32* p00, TBpp32* p10, TBpp32* p01, TBpp32* p11) const {
    // Each row is addressed separately through the virtual call, so rows need not be adjacent in
    // memory.
    const TBpp32* a = PixelAddressNC(x, y);
    const TBpp32* b = PixelAddressNC(x, y + 1);
    *p00 = a[0];
    *p10 = a[1];
    *p01 = b[0];
    *p11 = b[1];
}

bool CImage32::IsNull() const {
    // Needs a block; the colour channels are ignored.
    return PixelAddress(0, 0) && !AnyPixel(*this, [](TBpp32 p) { return p.a != 0; });
}

bool CImage32::IsSame(const CImage32* other) const {
    if (!other || other->width_ != width_ || other->height_ != height_) return false;
    for (int y = 0; y < height_; ++y) {
        const TBpp32* a = PixelAddress(0, y);
        const TBpp32* b = other->PixelAddress(0, y);
        // A missing row ends the test: the images are equal only if both lack it.
        if (!a || !b) return a == b;
        // The bytes are compared raw, including the colours of transparent pixels; ClearColor on
        // both images first makes those compare equal.
        if (std::memcmp(a, b, sizeof(TBpp32) * static_cast<size_t>(width_)) != 0) return false;
    }
    return true;
}

bool CImage32::IncludeTransparency() const {
    // False for an image without a block.
    return AnyPixel(*this, [](TBpp32 p) { return p.a != 255; });
}

void CImage32::ClearColor() { ClearTransparent(*this); }

// --- CImage64 ---

void CImage64::PixelSet(int x, int y, TBpp64 v, Opacity o) {
    if (TBpp64* p = PixelAddress(x, y)) neet::PixelSet(p, &v, o);
}

void CImage64::PixelSetDA(int x, int y, TBpp64 v, Opacity o) {
    if (TBpp64* p = PixelAddress(x, y)) neet::PixelSetDA(p, &v, o);
}

void CImage64::ClearColor() { ClearTransparent(*this); }

}  // namespace neet
