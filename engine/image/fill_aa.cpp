// The two passes of the fill-edge anti-aliasing and their ramp writers.
#include "engine/image/fill_aa.h"

#include "engine/image/blt.h"
#include "engine/image/image_tile.h"

namespace neet {
namespace {

// One ramp value: pixel j of a run of n pixels of the kind.
int RampValue(int kind, int j, int n) {
    const int b = n + 2, m = n / 2;
    auto r = [b](int k) { return 255 * (k + 1) / b; };
    switch (kind) {
    case 0: return r(j);
    case 1: return j < m ? 2 * r(j) : 255 - 2 * r(j - m);
    case 2: return 255 - r(j);
    default: return j < m ? 255 - 2 * r(j) : 2 * r(j - m);
    }
}

// Lays the value 255 at opacity v over work pixel (x, y).
template <class Image>
void Cover(Image& work, int x, int y, int v) {
    if (x < 0 || y < 0 || x >= work.Width() || y >= work.Height()) return;
    typename Image::PixelType flat;
    auto* p = work.PixelAddress(x, y, &flat);
    if (p == nullptr) {
        if (flat.value == 255) return;
        work.TileAlloc(x >> kTileShift, y >> kTileShift);
        p = work.PixelAddress(x, y, &flat);
        if (p == nullptr) return;
    }
    p->value = static_cast<uint8_t>((255 * v + p->value * (255 - v)) / 255);
}

// Whether the cursor sits at the start of a tile that is flat and not empty.
template <class Image>
bool FullTileAt(const Image* mask, int along, int col, int row) {
    return along >= 0 && (along & kTileMask) == 0 && mask->Tile(col, row) == nullptr &&
           mask->TileColor(col, row).value != 0;
}

// The shared pass: `across` is the row (column) being scanned, the cursor
// runs along it. M(a, c) reads the mask at cursor a on line c; the step
// neighbours are on lines c + 1 (blocks A, B) and c − 1 (C, D) for the rows,
// and the same for columns with the ends of the neighbour read one step back.
template <class Image, bool kRows>
void Pass(const NRECT* rect, Image* mask, Image& work) {
    auto M = [mask](int a, int c) {
        return static_cast<int>(kRows ? mask->PixelGet(a, c).value : mask->PixelGet(c, a).value);
    };
    const int lineFirst = kRows ? rect->y : rect->x, lineCount = kRows ? rect->h : rect->w;
    const int start = kRows ? rect->x : rect->y, end = start + (kRows ? rect->w : rect->h);
    if (lineCount < 1) return;
    for (int c = lineFirst; c < lineFirst + lineCount; ++c) {
        int a = start;
        while (a < end) {
            const bool skip = kRows ? FullTileAt(mask, a, a >> kTileShift, c >> kTileShift)
                                    : FullTileAt(mask, a, c >> kTileShift, a >> kTileShift);
            if (skip) {
                a += kTileEdge;
                continue;
            }
            if (M(a, c) != 0) {
                ++a;
                continue;
            }
            int carry = 0;
            bool fired = false;
            // Scans the run from the cursor with neighbour line n; rising
            // ends with a filled pixel (kind 0) or a bump (1), otherwise the
            // run ends falling (2) or as a notch (3).
            auto run = [&](int n, bool rising) {
                int i = 1, kind = 0, cv = 0;
                for (;; ++i) {
                    cv = M(a + i, c);
                    const int d = M(a + i, n);
                    if (cv == 0 && d == 255) continue;
                    if (cv == 255) {
                        kind = rising ? 0 : 3;
                        break;
                    }
                    if (cv == 0 && d == 0) {
                        kind = rising ? 1 : 2;
                        break;
                    }
                }
                if (kRows) {
                    CFilterAA<Image>::FilterAAInterpolateX(work, kind, a, c, i);
                } else {
                    CFilterAA<Image>::FilterAAInterpolateY(work, kind, c, a, i);
                }
                carry = cv;
            };
            if (M(a - 1, c + 1) == 0 && M(a, c + 1) == 255) {
                run(c + 1, true);
                fired = true;
            }
            if (carry == 0 && M(a - 1, c + 1) == 255 && M(a, c + 1) == 255) {
                run(c + 1, false);
                fired = true;
            }
            if (carry == 0 && M(a - 1, c - 1) == 0 && M(a, c - 1) == 255) {
                run(c - 1, true);
                fired = true;
            }
            if (carry == 0 && M(a - 1, c - 1) == 255 && M(a, c - 1) == 255) {
                run(c - 1, false);
                continue;
            }
            if (!fired) ++a;
        }
    }
}

}  // namespace

template <class Image>
void CFilterAA<Image>::FilterAA_X(const NRECT* rect, Image* mask, Image& work) {
    Pass<Image, true>(rect, mask, work);
}

template <class Image>
void CFilterAA<Image>::FilterAA_Y(const NRECT* rect, Image* mask, Image& work) {
    Pass<Image, false>(rect, mask, work);
}

template <class Image>
void CFilterAA<Image>::FilterAAInterpolateX(Image& work, int kind, int& x, int y, int n) {
    for (int j = 0; j < n; ++j) Cover(work, x + j, y, RampValue(kind, j, n));
    x += n;
}

template <class Image>
void CFilterAA<Image>::FilterAAInterpolateY(Image& work, int kind, int x, int& y, int n) {
    for (int j = 0; j < n; ++j) Cover(work, x, y + j, RampValue(kind, j, n));
    y += n;
}

template class CFilterAA<Tile8>;

bool FilterAA(Tile8* mask, const NRECT* rect) {
    Tile8 work;
    work.Resize(mask->Width(), mask->Height());
    for (int row = 0; row < mask->Rows(); ++row)
        for (int col = 0; col < mask->Cols(); ++col) mask->OptimizeTile(col, row, true);
    CFilterAA<Tile8>::FilterAA_X(rect, mask, work);
    CFilterAA<Tile8>::FilterAA_Y(rect, mask, work);
    CBltInfo<TBpp8> info;
    info.type = TBltType::Or;
    mask->Blt(&info, 0, 0, &work, 0, 0, mask->Width(), mask->Height());
    return true;
}

}  // namespace neet
