// Scan conversion of polygons: the edge table, the fill options, the even-odd
// and non-zero fill templates and the single-row fills into 32-bit images.
//
// A polygon is a list of vertices closed from the last back to the first.
// Several outlines put into one edge table fill together under one rule,
// which is how shapes with holes are drawn. Crossings with a scan line are
// counted half-open (an edge holds its upper end and not its lower one), so a
// vertex lying exactly on a scan line is met once where the outline passes
// on, and twice or never at a peak.
//
// The fill templates are instantiated in polygon.cpp for the images the
// engine fills; other image types include polygon_impl.h.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/pixel.h"
#include "engine/base/rect.h"
#include "engine/base/vector2.h"
#include "engine/image/image_fwd.h"

namespace neet {

// Options of a fill, and the rectangle the fills made with it touched.
struct CPolygonInfo {
    // Oversampling magnification, 1 to 4: an oversampled row has 4 × osaaMag
    // sub-rows.
    int32_t osaaMag = 1;
    // Span ends get fractional coverage instead of being rounded to pixels.
    bool antiAlias = false;
    // Rows are oversampled through an 8-bit coverage buffer.
    bool osaa = false;
    // Only ever widened by the fills; the caller resets it with SetNull.
    NRECT dirty;

    int OSAA_Mag() const { return osaaMag; }
    void SetOSAA_Mag(int m) { osaaMag = m <= 0 ? 1 : (m > 4 ? 4 : m); }
};

// The edges of one or more closed outlines. Edges point at the caller's
// vertices, which must stay in place while the table refers to them.
class CPolySides {
public:
    struct TPolySide {
        const CVector2<double>* from = nullptr;
        const CVector2<double>* to = nullptr;
        double dxdy = 0.0;    // x step per unit of y; 0 for a horizontal edge
        bool xMajor = false;  // |dx| > |dy|
        bool down = false;    // to.y > from.y: runs down the image
    };

    void Clear() { sides_.clear(); }
    int Count() const { return static_cast<int>(sides_.size()); }
    const TPolySide& Side(int i) const { return sides_[i]; }

    // Appends the edge from a to b; its derived fields stay 0 until
    // CalcSideInfo runs. False when the table cannot grow.
    bool Add(const CVector2<double>* a, const CVector2<double>* b);
    void CalcSideInfo();
    // Appends to band every edge whose vertical extent meets [y, y + h];
    // false when band cannot grow.
    bool AddInside(CPolySides& band, double y, double h) const;
    // Where edge i crosses the scan line at y, which is moved down by a fixed
    // 0.00123456789 so that vertices on whole, half and quarter pixels are
    // never met. Horizontal edges never cross. Needs CalcSideInfo.
    bool FindIntersection(int i, double y, double* x) const;

    void Get(const CVector2<double>** a, const CVector2<double>** b, double* dxdy, int i) const;
    void Get(const CVector2<double>** a, const CVector2<double>** b, bool* down, int i) const;

private:
    std::vector<TPolySide> sides_;
};

// Even-odd fill of one closed outline. False, nothing drawn, for fewer than 3
// vertices, a non-finite vertex, an outline wholly above or below the image,
// or when the edge table or the working storage cannot be allocated.
template <class T>
bool FillPolygon(CPolygonInfo* info, T* image, const std::vector<CVector2<double>>& vertices,
                 typename T::PixelType colour, unsigned char opacity);
// Even-odd fill of the rows firstRow to lastRow (both included) from an edge
// table; only the edges' ends are read. False, nothing drawn, when the working
// storage cannot be allocated.
template <class T>
bool FillPolygon(CPolygonInfo* info, T* image, const CPolySides& edges, typename T::PixelType colour,
                 unsigned char opacity, int firstRow, int lastRow);

// Even-odd fill of several outlines at once: their edges go into one table,
// so where outlines overlap they cut holes. Outlines of fewer than 3 vertices
// are left out; false, nothing drawn, when none is left, a vertex is not
// finite, or everything lies above or below the image.
template <class T>
bool FillPolygon(CPolygonInfo* info, T* image, const std::vector<std::vector<CVector2<double>>>& outlines,
                 typename T::PixelType colour, unsigned char opacity);

// The same two forms with the non-zero winding rule.
template <class T>
bool FillPolygonNZ(CPolygonInfo* info, T* image, const std::vector<CVector2<double>>& vertices,
                   typename T::PixelType colour, unsigned char opacity);
template <class T>
bool FillPolygonNZ(CPolygonInfo* info, T* image, const CPolySides& edges, typename T::PixelType colour,
                   unsigned char opacity, int firstRow, int lastRow);

// Fills of one row of a 32-bit image from a prepared edge table (CalcSideInfo
// done), for callers that walk the rows themselves. The scan lines lie at the
// middle of the row (Fill, FillNZ) or at four sub-rows (FillOS, FillNZOS).
// The coverage image must be at least as wide as the image and 1 (FillNZ) or
// 4 rows high and all 0; it is left all 0. A row outside the image, too small
// a coverage image, an odd number of crossings on a scan line, or crossing
// lists that cannot be allocated draw nothing.
// Of the options only antiAlias and dirty are used.
class CPolygonMisc {
public:
    static void Fill(CPolygonInfo* info, const CPolySides& edges, CImage32* image, int row, TBpp32 colour,
                     unsigned char opacity);
    static void FillNZ(CPolygonInfo* info, const CPolySides& edges, CImage32* image, CImage8& coverage, int row,
                       TBpp32 colour, unsigned char opacity);
    static void FillOS(CPolygonInfo* info, const CPolySides& edges, CImage32* image, CImage8& coverage, int row,
                       TBpp32 colour, unsigned char opacity);
    static void FillNZOS(CPolygonInfo* info, const CPolySides& edges, CImage32* image, CImage8& coverage, int row,
                         TBpp32 colour, unsigned char opacity);
};

}  // namespace neet
