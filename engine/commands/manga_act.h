// CMangaAct: what every edit command shares. The notifications tell a layer,
// the document's copy buffers, the view and the edit state that pixels,
// a selection or vector objects changed; undo and redo and the line filters
// call them too. The targets (active layer, undo layer index, active
// selection, selection in use) are looked up the same way by every command.
// The masked colour fill core lays a colour through a coverage mask and the
// selection in use onto the active layer (manga_act_fill.cpp).
//
// A command's frame: lock test, optional lock (CCommandLock), targets and
// refusal checks, undo record, work, tile optimisation, one notification,
// unlock, result. Commands never touch the windows.
#pragma once

#include <string>
#include <vector>

#include "engine/base/pixel.h"
#include "engine/base/rect.h"
#include "engine/base/thread.h"
#include "engine/image/image_fwd.h"
#include "engine/image/texmap.h"

namespace neet {

class CMangaEngine;
class CMangaEvent;
class CMangaLayer;
class CMangaSelect;
class CMangaUndo;
class CMangaVector;
class CMangaView;
class CMangaViewFloating;

// Holds the event lock for a long command. The lock is taken by one exchange,
// so two threads starting commands at once never both run: the one that
// finds it set holds nothing and must return at once. The lock is freed on
// every path out of the scope that took it.
class CCommandLock {
public:
    // Takes the dispatcher's event lock in one step (test and set together,
    // since a queued release runs commands on the input thread).
    CCommandLock();
    ~CCommandLock();
    CCommandLock(const CCommandLock&) = delete;
    CCommandLock& operator=(const CCommandLock&) = delete;
    // False when another command held the lock: change nothing, return.
    bool Held() const { return held_; }

private:
    bool held_;
};

class CMangaAct {
public:
    CMangaAct() = delete;

    // --- targets ---

    // The layer at the active index when it lies in the table; null otherwise.
    static CMangaLayer* ActiveLayer(const CMangaEngine* doc);
    // The layer index undo records carry: the active index, −1 for an empty table.
    static int UndoLayerIndex(const CMangaEngine* doc);
    // The selection at the active selection index, or null.
    static CMangaSelect* ActiveSelect(const CMangaEngine* doc);
    // Whether a selection restricts a pixel edit: some tile of its mask holds
    // a non-zero value, allocated or flat. A select-all mask (flat 255 tiles
    // only) is in use and restricts nothing by its values.
    static bool InUse(const CMangaSelect* select);
    // The active selection when it is in use, else null.
    static CMangaSelect* SelectInUse(const CMangaEngine* doc);

    // --- notifications (rectangles are x, y, width, height) ---

    // Pixels of a layer changed inside a rectangle of layer coordinates: the
    // layer's derived images there, the active layer's copy buffer, the view
    // at the canvas rectangle, and the document and the layer edited.
    static void LayerEdit(CMangaView* view, CMangaLayer* layer, int x, int y, int w, int h);
    static void LayerEdit(CMangaView* view, CMangaLayer* layer, const NRECT& r);
    // The whole layer changed (its thumbnails sized and cleared first).
    static void LayerEdit(CMangaView* view, CMangaLayer* layer);
    // As the whole-layer form; the copy buffer only when copy is true.
    static void LayerEdit(CMangaView* view, CMangaLayer* layer, bool copy);
    // The layer was emptied.
    static void LayerEditClear(CMangaView* view, CMangaLayer* layer);
    // A selection's mask changed inside a canvas rectangle; uniform tiles are
    // made flat first. Selections never mark the document edited.
    static void SelectEdit(CMangaView* view, CMangaSelect* select, int x, int y, int w, int h);
    // A new mask made inside the rectangle.
    static void SelectEditNew(CMangaView* view, CMangaSelect* select, int x, int y, int w, int h);
    static void SelectEditClear(CMangaView* view, CMangaSelect* select);
    static void SelectEditFill(CMangaView* view, CMangaSelect* select);
    // Vector objects of a layer changed (object may be null): the view's
    // vector caches of the active layer (all layers for an empty table), the
    // object's thumbnail, the layer's navigator image, the whole view or the
    // canvas rectangle as given (no layer offset), the document edited. The
    // view is the dispatcher's (object editing works through the dispatcher).
    static void VectorEdit(CMangaEvent* event, CMangaLayer* layer, CMangaVector* object);
    static void VectorEdit(CMangaEvent* event, CMangaLayer* layer, CMangaVector* object, int x, int y, int w, int h);

    // --- masked colour fill core ---

    // The rectangle of the coverage mask to read (canvas coordinates) and the
    // rectangle to save for undo and return (layer coordinates, cut to the
    // selection in use).
    static void GetFillRect(const CMangaLayer* layer, const CMangaSelect* select, const Tile8* mask, NRECT* maskRect,
                            NRECT* undoRect);
    // The colour through the coverage mask and the selection in use onto the
    // active layer's store of that depth; each pushes the undo record of the
    // rectangle it changes (none when that rectangle has no area) and returns
    // it. They do not notify: the caller calls LayerEdit with the result.
    // Colour 0 erases. Nothing happens without an active layer.
    static NRECT Fill64_(TBpp32 color, Tile8* mask, CMangaEngine* doc, CMangaUndo* undo, std::string label);
    static NRECT Fill32_(TBpp32 color, Tile8* mask, CMangaEngine* doc, CMangaUndo* undo, std::string label);
    // Density 255 − (R + G + B) / 3.
    static NRECT Fill8_(TBpp32 color, Tile8* mask, CMangaEngine* doc, CMangaUndo* undo, std::string label);
    // Sets bits for a grey level of 127 or less, clears them above.
    static NRECT Fill1_(TBpp32 color, Tile8* mask, CMangaEngine* doc, CMangaUndo* undo, std::string label);
    // The coverage turned into round dots by a screen of that ruling at that
    // resolution, set (grey level ≤ 127, colour 0 too) or cleared.
    static NRECT Fill1HT_(TBpp32 color, Tile8* mask, int lines, int dpi, CMangaEngine* doc, CMangaUndo* undo,
                          std::string label);

    // Writes src into dst over the rectangle through a mask read at the
    // position plus (maskX, maskY): 1-bit where the mask is 128 or more,
    // 8-bit blended by the mask value. Outside src reads 0; positions outside
    // the mask or dst are skipped; flat tiles stay flat where nothing differs.
    static void ApplyWithMask1(NRECT& rect, Tile1& src, Tile1& dst, Tile8& mask, int maskX, int maskY);
    static void ApplyWithMask8(NRECT& rect, Tile8& src, Tile8& dst, Tile8& mask, int maskX, int maskY);

    // --- resampling a floating transform into a layer (manga_act_transform.cpp) ---

    // The floating's free corners (layer coordinates) as a corner record over
    // a w × h source, and its mesh points as a control grid [row][column];
    // the source points follow the preview's rule. The grid stays empty for
    // a mesh of fewer than two points on an axis; both empty without a
    // floating.
    static void GetFreeVertex(CTexmapVertex& out, const CMangaViewFloating* floating, int w, int h);
    static void GetMeshVertex(std::vector<std::vector<TTexmapVertex>>& out, const CMangaViewFloating* floating, int w,
                              int h);
    // Draw src, rotated and zoomed about its centre placed at (ofsX, ofsY),
    // pulled to the floating's four corners (perspective cells when its
    // option is on and the corners allow), or warped through its mesh with
    // div cells a control cell, into dst of the same depth. With
    // multithreading on the cells go through a tile-parallel job list that
    // reports to the callback; otherwise they are mapped in list order on
    // this thread and the callback is never called. Pixels outside every cell
    // keep their value; no undo record is pushed. True when every cell was
    // drawn; false for refused input (a null image or floating, src equal to
    // dst, a source without area, a mesh under two points on an axis), when
    // the callback stopped the run or a tile could not be made (tiles of
    // tasks not run stay as they were), or when a cell was too far out to
    // queue.
    static bool RotZoom64(CTexmapInfo& info, Tile64* dst, Tile64* src, double ofsX, double ofsY, double rot,
                          double zoomX, double zoomY, bool flip, TCallbackFunc callback);
    static bool RotZoom32(CTexmapInfo& info, Tile32* dst, Tile32* src, double ofsX, double ofsY, double rot,
                          double zoomX, double zoomY, bool flip, TCallbackFunc callback);
    static bool RotZoom8(CTexmapInfo& info, Tile8* dst, Tile8* src, double ofsX, double ofsY, double rot, double zoomX,
                         double zoomY, bool flip, TCallbackFunc callback);
    static bool RotZoom1(CTexmapInfo& info, Tile1* dst, Tile1* src, double ofsX, double ofsY, double rot, double zoomX,
                         double zoomY, bool flip, TCallbackFunc callback);
    static bool FreeTransform64(CTexmapInfo& info, Tile64* dst, Tile64* src, const CMangaViewFloating* floating,
                                TCallbackFunc callback);
    static bool FreeTransform32(CTexmapInfo& info, Tile32* dst, Tile32* src, const CMangaViewFloating* floating,
                                TCallbackFunc callback);
    static bool FreeTransform8(CTexmapInfo& info, Tile8* dst, Tile8* src, const CMangaViewFloating* floating,
                               TCallbackFunc callback);
    static bool FreeTransform1(CTexmapInfo& info, Tile1* dst, Tile1* src, const CMangaViewFloating* floating,
                               TCallbackFunc callback);
    static bool Mesh64(CTexmapInfo& info, Tile64* dst, Tile64* src, const CMangaViewFloating* floating, int div,
                       TCallbackFunc callback);
    static bool Mesh32(CTexmapInfo& info, Tile32* dst, Tile32* src, const CMangaViewFloating* floating, int div,
                       TCallbackFunc callback);
    static bool Mesh8(CTexmapInfo& info, Tile8* dst, Tile8* src, const CMangaViewFloating* floating, int div,
                      TCallbackFunc callback);
    static bool Mesh1(CTexmapInfo& info, Tile1* dst, Tile1* src, const CMangaViewFloating* floating, int div,
                      TCallbackFunc callback);
};

}  // namespace neet
