// The previews of the floating pixels in the view's layer drawing: the
// moved part at its rounded offset, and the transformed image (rotate-zoom,
// four free corners or mesh), both in place of the current layer's step and
// shown even while that layer is hidden. They read the floating object
// only; band workers run them at once on their own images.
#pragma once

#include "engine/base/pixel.h"
#include "engine/base/rect.h"
#include "engine/base/vector2.h"
#include "engine/image/blt.h"
#include "engine/image/image.h"

namespace neet {

class CMangaLayer;
class CMangaViewFloating;

// What the layer drawing hands a preview of the current layer.
struct CFloatingDrawStep {
    CMangaLayer* layer = nullptr;
    int kind = 0;                // as the layer is drawn: a screened 8-bit layer counts as 1-bit
    int type = 0;                // merge type: 0 plain, 1 clipped, 2 masked, 3 group base
    CImage32* target = nullptr;  // where a plain layer goes
    CImage32* clip = nullptr;    // the group's clip buffer
    NRECT* clipDirty = nullptr;  // the group's dirty rectangle
    CBltInfo<TBpp32> merge;      // the layer's own record
    CBltInfo<TBpp32> typed;      // the record of its merge type
    NRECT rect;                  // the drawn part of the document
    int level = 0;
    double scale = 1.0;
    int yOffset = 0;
    int sampling = 0;  // of the transform's texture mapping
    bool moveShift = false;
    CImage32* scratch = nullptr;  // the worker's own image for what is blended as a whole
};

// The floating image of the kind at the level, as 32-bit tiles, 64-bit
// tiles, or 8-bit coverage for the 8- and 1-bit kinds.
void DrawMovePartPreview(const CMangaViewFloating& floating, const CFloatingDrawStep& step);
void DrawTransformPreview(const CMangaViewFloating& floating, const CFloatingDrawStep& step);

// The source points a transform takes from a w × h floating image, shared by
// the preview and by the apply so that both pull the same pixels. Free
// corner i (top-left, top-right, bottom-right, bottom-left) takes a corner
// of the source rectangle, the left and right columns swapped when the
// image is mirrored. Mesh point (column, row) of a columns × rows grid takes
// column × (w / (columns − 1)), (h / (rows − 1)) × row; it needs at least two
// points each way.
void FreeVertexSource(int corner, bool flip, int w, int h, double* u, double* v);
void MeshVertexSource(int column, int row, int columns, int rows, int w, int h, double* u, double* v);
// The floating's mesh point (column, row) read in place (the grid the view
// and the apply read is never resized while they run); (0, 0) outside it.
CVector2<double> MeshPointAt(const CMangaViewFloating& floating, int column, int row);

}  // namespace neet
