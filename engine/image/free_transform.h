// Transform geometry: the textured quads that carry a source rectangle onto
// its moved, turned and zoomed place, onto four free corners (bilinear or in
// perspective), or through a warped mesh of control points. The templates
// take the destination and source image types only so that each pair names
// its own instance (and CFreeTransformAuto::Blt its texture mapper); the
// geometry is written once, in the non-template bases below, and drawn by the
// texture mapper of texmap.h.
//
// A cell list is a std::vector of CTexmapVertex, one quad per element, each
// with its corners in the order top-left, top-right, bottom-right,
// bottom-left of its source cell. Every export appends its cells row by row,
// left to right, and never clears the list, so one list can gather several.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/vector2.h"
#include "engine/image/texmap.h"

namespace neet {

class CLine;

// A rectangle moved, turned and zoomed, optionally mirrored left to right.
// The caller sets the fields directly before Export.
struct CRotZoomGeometry {
    double ofsX = 0;  // where the rectangle's centre lands in the destination
    double ofsY = 0;
    double rot = 0;  // radians; positive turns clockwise on screen (y down)
    double zoomX = 1;
    double zoomY = 1;
    bool flip = false;  // mirror left to right: the left corners take the right source column

    // Adds the four destination corners of the source rectangle (x0, y0, w, h)
    // to out, top-left, top-right, bottom-right, bottom-left of the source:
    // scaled about the source centre, turned, and centred on (ofsX, ofsY).
    // Corners beyond the four that out holds are dropped.
    void Export(double x0, double y0, double w, double h, CTexmapVertex& out) const;
};

// The four-corner transform cut into div × div cells by bilinear
// interpolation between the corners of a corner record (four vertices,
// top-left, top-right, bottom-right, bottom-left of the source rectangle).
struct CFreeTransformGeometry {
    int32_t div = 10;  // cells along each side

    // Appends div × div cells (nothing for div < 1 or a record without four
    // corners). Each grid point is computed afresh for every cell that shares
    // it, by the same formula, so neighbouring cells meet exactly.
    void Export(const CTexmapVertex& corners, std::vector<CTexmapVertex>& cells) const;
    // Grid point (column, row), 0 .. div each way: destination and source
    // interpolated bilinearly, (0, 0) the first corner and (div, div) the
    // third. Writes nothing for div < 1 or a record without four corners.
    void SubDivMesh(const CTexmapVertex* corners, int column, int row, double* x, double* y, double* u,
                    double* v) const;
};

// The four-corner transform in perspective: a grid of 2^depth × 2^depth
// cells whose points lie where the projective mapping of the source
// rectangle onto the destination quadrilateral puts them. The grid is built
// level by level, each cell split at its perspective centre and at the
// perspective midpoints of its edges (found through the vanishing points of
// its opposite edges), while the source grid halves evenly.
struct CFreeTransformPerspGeometry {
    int32_t depth = 6;  // 0 or below: one cell

    // Deeper grids are refused: 2^12 cells a side is already far finer than
    // any layer needs, and the point arrays grow fourfold per level.
    static constexpr int32_t kMaxDepth = 12;

    // Appends the cells and returns true; returns false, appending nothing,
    // when the destination corners are not convex, depth is above kMaxDepth,
    // or a pair of construction lines does not cross. The caller then falls
    // back to the bilinear grid.
    bool Export(const CTexmapVertex& corners, std::vector<CTexmapVertex>& cells) const;
    // The destination corners as a closed polygon turn only one way (either
    // way: a mirrored quadrilateral passes). Zero turns are ignored, so three
    // corners on a line pass here and make Export fail later; four corners
    // with no turn at all, or a record without four corners, fail.
    static bool IsConvex(const CTexmapVertex* corners);
    // Splits the cell centred on grid point (cx, cy) with half size h (grids
    // stored row by row, stride points a row): the source grid at the plain
    // midpoints, the destination grid through SubDivMesh. False when
    // SubDivMesh fails or the cell lies outside either grid.
    static bool Interpolate(std::vector<CVector2<double>>& dst, std::vector<CVector2<double>>& src, int stride, int cx,
                            int cy, int h);
    // The perspective centre and edge midpoints of the convex quadrilateral
    // tl, tr, bl, br, written in the order c, t, b, l, r. False as soon as two
    // construction lines do not cross; the points found before stay written.
    static bool SubDivMesh(const CVector2<double>* tl, const CVector2<double>* tr, const CVector2<double>* bl,
                           const CVector2<double>* br, CVector2<double>* c, CVector2<double>* t, CVector2<double>* b,
                           CVector2<double>* l, CVector2<double>* r);
    // A line within 0.05 degrees of vertical is made exactly vertical (its
    // first x set to its second), so that the crossing takes the exact
    // vertical rule instead of a huge slope. Each of a and b on its own.
    static void AvoidCollapse(CLine& a, CLine& b);
};

// The mesh warp: a control grid of points ([row][column], each with its
// destination and source position) turned into a smooth surface by bicubic
// Catmull-Rom patches, div × div cells per control cell. The source
// positions of each control cell's corners span an axis-aligned rectangle
// that its cells divide evenly.
struct CFreeTransformMeshGeometry {
    using ControlGrid = std::vector<std::vector<TTexmapVertex>>;
    // The destination points of one control cell, (div + 1) × (div + 1), [row][column].
    using WorkGrid = std::vector<std::vector<CVector2<double>>>;

    int32_t div = 40;  // cells along each side of a control cell

    // Appends (rows − 1) × (columns − 1) × div² cells, control cell by
    // control cell. Appends nothing for div < 1, a grid without rows, or a
    // grid whose rows are empty or not all of one length.
    void Export(const ControlGrid& grid, std::vector<CTexmapVertex>& cells) const;
    // Fills the work grid of control cell (c, r) (sizing it first) from the
    // 4 × 4 control points around it; nothing for div < 1.
    void CreateMesh(WorkGrid& work, const ControlGrid& grid, int c, int r) const;
    // Appends the div² cells of control cell (c, r) from its work grid;
    // nothing for div < 1, a cell outside the grid or a work grid too small.
    void CreateTexMapVertex(const WorkGrid& work, const ControlGrid& grid, int c, int r,
                            std::vector<CTexmapVertex>& cells) const;
    // The destination of control point (column, row), continued linearly one
    // step beyond the border: outside an edge, the inner neighbour mirrored
    // through the border point; outside a corner, both corrections. (0, 0)
    // for an empty grid or row; a correction without a neighbour is left out.
    static CVector2<double> V(const ControlGrid& grid, int column, int row);
};

// Both four-corner grids behind one choice: the perspective grid when the
// flag is set and it can be made, the bilinear grid otherwise.
struct CFreeTransformAutoGeometry {
    CFreeTransformGeometry bilinear;
    CFreeTransformPerspGeometry persp;
    bool perspective = true;  // as the transform panel's check box starts

    // Appends the chosen grid's cells; true when they are the perspective ones.
    bool Export(const CTexmapVertex& corners, std::vector<CTexmapVertex>& cells) const;
};

// One instance per destination and source pair. CRotZoomTransform: CImage32
// from tiles of 64, 32, 8 and 1 bits (previews), and 32-bit tiles from 32-bit
// tiles (layers, materials). The free and mesh transforms: tiles of 64, 32, 8
// and 1 bits onto tiles of their own depth (layers), and CImage32 from each
// (previews).
template <class D, class S>
struct CRotZoomTransform : CRotZoomGeometry {};
template <class D, class S>
struct CFreeTransform : CFreeTransformGeometry {};
template <class D, class S>
struct CFreeTransformPersp : CFreeTransformPerspGeometry {};
template <class D, class S>
struct CFreeTransformMesh : CFreeTransformMeshGeometry {};

template <class D, class S>
struct CFreeTransformAuto : CFreeTransformAutoGeometry {
    // Exports the cells of the corner record and maps them one after the
    // other with TexmapOld, no mask, on the calling thread. False when
    // nothing was mapped (a null argument, or no cells).
    bool Blt(const CTexmapInfo* info, D* dst, S* src, const CTexmapVertex& corners) const;
};

}  // namespace neet
