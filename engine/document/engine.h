// One open document: the document base (core.h) with its layer table, up to
// 16 selection masks, the composite caches and the five companions that
// animate, cache, composite, overlay and colour-manage it. New canvases,
// opened and imported images, copies, and the whole-canvas changes (resize by
// an anchor, trim, resample, rotate, mirror and flip) go through it.
//
// Every layer and selection points back at the document that created it.
// The table's current index is the active layer; changing it refreshes the
// copy buffers, the snapshot of the active layer and selection that the brush
// paints against and that cancelling restores.
//
// Bodies: engine.cpp (construction, copying, initialisation, the active
// layer), layer_tree.cpp (tree queries, link groups, ids), engine_cache.cpp
// (copy buffers, caches, previews), engine_pixel.cpp (what lies at a canvas
// point), engine_add.cpp (adding layers), engine_merge.cpp (duplicating,
// removing, merging), engine_rules.cpp (which layer commands apply),
// engine_geometry.cpp (whole-canvas changes).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/class_array.h"
#include "engine/base/rect.h"
#include "engine/base/thread.h"
#include "engine/document/align.h"
#include "engine/document/animation.h"
#include "engine/document/color_management.h"
#include "engine/document/compositor.h"
#include "engine/document/core.h"
#include "engine/document/layer.h"
#include "engine/document/merged_cache.h"
#include "engine/document/overlay_image.h"
#include "engine/document/select.h"

namespace neet {

class CMangaEngine : public CMangaCore {
public:
    static constexpr int kMaxLayers = 1024;
    static constexpr int kMaxSelects = 16;

    // The anchors of Resize: where the old canvas stays in the new one.
    enum TAnchor : int32_t {
        AnchorTopLeft = 0,
        AnchorTop = 1,
        AnchorTopRight = 2,
        AnchorLeft = 3,
        AnchorCenter = 4,
        AnchorRight = 5,
        AnchorBottomLeft = 6,
        AnchorBottom = 7,
        AnchorBottomRight = 8,
    };

    // The kinds of Rotate. The rotate command numbers its choices otherwise
    // and maps them onto these.
    enum TRotate : int32_t {
        RotateRight = 0,  // 90° clockwise
        RotateLeft = 1,
        RotateMirror = 2,  // left to right
        RotateUpsideDown = 3,
        Rotate180 = 4,
    };

    // An empty document of 10 × 10 without layer or selection; one of the
    // Initialize forms (or a file reader) makes it usable.
    CMangaEngine(CMangaAlign* align, CMangaSystem* system);
    ~CMangaEngine();

    // The core and the canvas size of src, and as many empty layers and
    // selections as it has, bound to this document; no pixels or properties
    // (the undo history's packers fill them in). The last selection is active.
    void CopyProp(const CMangaEngine* src);
    // CopyProp, then every layer, selection and overlay image, and src's
    // active layer. Snap records, animation state and colour management are
    // not copied.
    void Copy(const CMangaEngine* src);

    // --- initialisation ---

    // A canvas of w × h without layers, with one empty selection.
    void Initialize(int w, int h);
    // The same with one layer of the kind, named "Layer1" (in the interface
    // language), made active.
    void Initialize(int w, int h, TLayerType kind);
    // A canvas of the image's size with one layer of the image's depth
    // holding its pixels.
    void Initialize(const Tile64* image);
    void Initialize(const Tile32* image);
    void Initialize(const Tile8* image);
    void Initialize(const Tile1* image);
    void Initialize(const CImage32* image);
    void Initialize(const CImage8* image);
    void Initialize(const CImage1* image);
    // After a layer's pixels came from an image: its levels, thumbnails and
    // histogram, and the copy buffers.
    void AfterInitializeFromImage(CMangaLayer* layer);
    // 1 for an empty table, else the largest layer id plus 1.
    int NextLayerID() const;
    // The canvas becomes w × h (each clamped to 1 … 32760): caches, copy and
    // work buffers and the scaled preview follow; layers and selections do not.
    void OnResize(int w, int h);
    // After a layer's store changed size: the work buffers and the layer's levels.
    void OnLayerResize(CMangaLayer* layer);

    // --- the tables ---

    // Null outside the table.
    CMangaLayer* LayerAt(int i) const { return layers.Item(i); }
    // The active layer; null with an empty table.
    CMangaLayer* ActiveLayer() const { return layers.Item(layers.Current()); }
    // Null outside the selection table.
    CMangaSelect* SelectAt(int i) const { return i >= 0 && i < selectNum ? selects[i].get() : nullptr; }
    CMangaSelect* ActiveSelect() const { return SelectAt(selectActive); }
    // The table index of the first layer with that id, or −1.
    int FindLayerIndexByID(int id) const;

    // --- the active layer ---

    // Makes layer i (clamped into the table) the active and only marked one.
    void SetActive(int i);
    // The first layer with that id becomes active; nothing when there is none.
    void SetActiveByID(int id);
    // Refreshes the copy buffers and work buffers for layer i and tells the
    // animation which frame is current (with the onion skins of its neighbours
    // while animation mode is on). With an empty table the copy buffers
    // are only emptied.
    void AfterSetActive(int i);
    // Every layer counts as saved (after a save).
    void ClearLayerEdited();

    // --- adding layers ---
    //
    // A new layer goes above the active one; with intoFolder (the interactive
    // commands) it goes into the active open folder, or beside the active
    // layer in its folder. It takes the largest id plus 1, a default name
    // ("Layer7" for id 6, in the interface language) and becomes the active
    // and only selected layer; *index receives its table index. Null, and
    // nothing changed, when the table is full.

    CMangaLayer* AddLayer1(int* index, bool intoFolder);
    // maskKind 0 a plain layer, 1 a mask ("Mask…"), 2 a stencil ("Stencil…").
    CMangaLayer* AddLayer8(int* index, bool intoFolder, int maskKind);
    // below: at the active layer's own index instead of above it.
    CMangaLayer* AddLayer32(int* index, bool intoFolder, bool below);
    CMangaLayer* AddLayer64(int* index, bool intoFolder, bool below);
    // A pass-through folder ("Folder…"); an empty open folder that is active
    // gets it beside, not inside.
    CMangaLayer* AddLayerFolder(int* index, bool intoFolder);
    CMangaLayer* AddLayerVector(int* index, bool intoFolder);
    CMangaLayer* AddLayerText(int* index, bool intoFolder);
    // Where a new layer goes: *index, and the folder it joins (null at the
    // top level, or without intoFolder). *inFolder tells that it joins one;
    // *below comes back set when the index is the active one's own.
    CMangaLayer* GetAddLayerPosition(bool* inFolder, bool* below, bool skipEmptyFolder, bool intoFolder,
                                     int* index);
    // Sets up a new raster layer already put at *index: canvas size, id, the
    // kind of the depth code (1, 8, 32 or 64), thumbnail, default name and
    // mask kind; makes it active, and puts it into folder (opening the
    // folders above it) when one is given.
    void AddLayerInit(int depth, int maskKind, CMangaLayer* folder, CMangaLayer* layer, int* index);
    // A layer at the index holding copies of the given images (32, 8 then
    // 1 bits: the last given decides the kind) at their own size. Not made
    // active through AfterSetActive. Nothing without an image or room.
    void AddLayerImage(int index, const Tile32* i32, const Tile8* i8, const Tile1* i1);
    // The opaque background layer "BG" of the colour at the bottom, for
    // writers of files that have no background of their own.
    CMangaLayer* AddLayerForPSD(TBpp32 color);
    // A copy of src (its id too) directly above the index.
    CMangaLayer* AddLayer(int index, const CMangaLayer* src);
    // A new object at the index of a vector layer's object table; null for
    // any other layer or a full table.
    CMangaVector* AddVector(CMangaLayer* layer, int index);
    // Asked before adding: whether the new layer joins the clipping group or
    // mask above the active layer (nothing when a folder is active) ...
    void GetAddLayerProp(bool* clipping, bool* mask, bool* stencil) const;
    // ... and applied to it afterwards.
    void ApplyAddLayerProp(CMangaLayer* layer, bool clipping, bool mask, bool stencil);
    // Opens every folder above the layer at the index.
    void OpenBelongFolder(int index);

    // --- duplicating, removing and merging layers ---

    // The selected layers and every member of a selected folder, ascending.
    std::vector<int> AffectedLayerIndex() const;
    // A copy of the active layer above it ("Copy of …"), made active;
    // *index receives its place. A folder with members is copied whole, with
    // fresh ids, into the block above it and the copied folder left active:
    // null then, *index untouched. Null when it does not fit.
    CMangaLayer* DuplicateLayer(int* index);
    // The active layer is no folder, or an empty one: DuplicateLayer
    // returns the copy.
    bool CanSimpleDuplicate() const;
    // Copies of the affected layers in one block above the highest of them,
    // folders keeping their members; nothing when they do not fit.
    void DuplicateLayerSelected();
    // Removes the layer at i, a folder with its members; the active index
    // keeps its number.
    void RemoveLayer(int i);
    // Removes the affected layers, unless they are all of them.
    void RemoveLayerSelected();
    bool CanMergeDownLayer() const;
    // Blends the active layer (or the one at i) into the layer below by its
    // blend mode, opacity, clipping or mask, removes it and makes the lower
    // one active.
    void MergeDownLayer();
    void MergeDownLayer(int i);
    bool CanMergeFolder() const;
    // Flattens the active folder into a 32-bit layer in its place, with its
    // name, folder, blend mode (pass-through becomes normal), clipping and
    // masking.
    void MergeFolder();

    // --- capability rules: whether a command applies now ---

    bool CanAddLayer() const;
    bool CanCombineInFolder() const;
    bool CanAddKVP() const;
    bool CanRasterLayer() const;
    bool CanDuplicateLayer() const;
    bool CanRemoveLayer() const;
    bool CanFillLayer() const;
    bool CanBrushLayer() const;
    bool CanClearLayer() const;
    bool CanTransformLayer() const;
    bool CanLayerToSelect() const;
    bool HasTransformPixel(const CMangaLayer* layer) const;
    bool CanLayerUpper() const;
    bool CanLayerLower() const;
    // Dropping the dragged layer at the target index; *out comes back
    // cleared when the drop goes outside the dragged block (or one place up).
    bool CanLayerInsert(int target, int dragged, bool* out) const;
    bool CanClippingLayer(int index) const;
    bool CanMaskLayer(int index) const;
    bool CanMaterialUpper() const;
    bool CanMaterialLower() const;
    bool CanAddText(int index) const;
    // What the transform of the active folder works on: the box of the
    // painted tiles (or pixels, with detail) of its visible, unlocked 1-, 8-
    // and 32-bit members in canvas coordinates; empty otherwise.
    NRECT FolderRect(bool detail) const;

    // --- the layer tree (layer_tree.cpp) ---
    //
    // Folders are flat in the table: a layer names its folder by parentId and
    // a folder's members lie directly below it. A layer's parent is the first
    // layer whose id is its parentId; a parentId naming no layer ends every
    // walk up as the top level would, and so does a walk longer than the table
    // (a loop of ids, which only a damaged file holds).

    // The vector object j of layer i; null when either names nothing.
    CMangaVector* VectorAt(int i, int j) const;
    // The active layer's objects when it is a vector layer, else null.
    class_array_sel<CMangaVector, 1024>* ActiveVectors() const;
    // The first layer with that id; null for −1 or when there is none.
    CMangaLayer* FindLayerByID(int id) const;
    // Puts layer at index i and hands back the layer it replaces, which the
    // caller owns from then on (the undo history keeps it); every mark is
    // cleared and the selection adjusted. Outside the table nothing changes
    // and null comes back (the caller keeps layer).
    [[nodiscard]] std::unique_ptr<CMangaLayer> SetLayer(int i, CMangaLayer* layer);
    int LayerNumWithoutFolder() const;
    // The largest id, at least 0.
    int MaxLayerID() const;

    // Every member of folder i at any depth, ascending; empty for a layer
    // that is not a folder.
    std::vector<int> BelongLayerIndex(int i) const;
    // A folder's range in the table: its lowest member and itself. False for
    // a layer that is not a folder or a folder without members.
    bool FolderRange(int i, int* first, int* last) const;
    // The table index of the folder holding layer i; −1 at the top level or
    // when that folder is missing.
    int FolderIndex(int i) const { return ParentIndex(i); }
    // Whether a folder with that id holds layer i at any depth; false outside
    // the table.
    bool BelongFolder(int i, int folderId) const;
    bool ExistsParent(int i, int folderId) const { return BelongFolder(i, folderId); }
    // The number of folders holding layer i.
    int GetLevel(int i) const;
    // GetLevel for the layer panel, with *extra set to whether the layer
    // clips or masks; 0 outside the table (*extra not written).
    int LayerIndent(int i, bool* extra) const;
    // Every folder holding layer i is open in the layer panel.
    bool LayerVisibleUI(int i) const;
    // Appends, bottom to top, the layers the panel shows (no closed folder
    // above them) with their table indices.
    void UILayerList(std::vector<CMangaLayer*>& shown, std::vector<int>& indices) const;
    // The layer or a folder holding it is locked, a draft, in link group g.
    bool LayerLocked(int i) const;
    bool LayerDraft(int i) const;
    bool LayerLinked(int i, int group) const;
    // The folder whose buffer layer i is composited into: the first folder
    // above it that is not pass-through, or −1 for the document itself. Each
    // pass-through folder passed on the way (but the one at skip) multiplies
    // *opacity by its own (truncating) and clears *visible when hidden.
    int FolderIndexThrough(int i, bool* visible, int* opacity, int skip) const;

    // The base of layer i for the compositor: the layer at i, or the nearest
    // below it in the same folder, that CMangaLayer::Base accepts. Its clip
    // buffer of the slot comes back, with its dirty rectangle and index; null
    // (and −1) when there is none.
    CImage32* ClipBuffer(int i, NRECT** dirty, int* base, int slot) const;
    // Layer i opens a clipping group: it neither clips nor masks, and the next
    // layer above it in its folder is no base.
    bool ClipBase(int i) const;
    // Every layer's folder and clip buffers of the slot count as not yet
    // cleared in this slice.
    void InitFirstFolder(int slot);
    // The table index of the layer's top-level ancestor (i itself at the top
    // level); −1 when a folder on the way is missing.
    int RootLayerIndex(int i) const;
    // The layer and every folder above it are visible.
    bool LayerVisible(int i) const;
    // The base of a clipping or masking layer: the nearest layer below it in
    // the same folder that neither clips nor masks. −1 with *found true when
    // i names no clipping or masking layer; −1 with *found false when it has
    // no base.
    int ClipBaseIndex(int i, bool* found) const;
    // For a clipping or masking layer that is the topmost member of its
    // group, the group's base index (−1 when it has none); −1 for any other
    // layer. The compositor merges a group into its base there.
    int MergeClipping(const CMangaLayer* layer, int i) const;

    // Link groups: layers with one group value move together.
    // The active layer and layer i exist and neither is a folder outside a group.
    bool CanSetGroup(int i) const;
    // Links the active layer with layer i, or unlinks layer i when both share
    // a group already; a group left with one member dissolves.
    void SetGroup(int i);
    // Gives a fresh id to every layer whose id repeats one below it, and moves
    // the members of a folder whose id repeated to the top level (which of the
    // two folders they were in can no longer be told). Run after loading.
    void SanitizeLayerID();

    // Opaque black for a colour darker than the middle grey, else opaque
    // white: layer colours under the compositor's ignoredColor option.
    static TBpp32 IgnoredColor(TBpp32 c) { return ARGB2Y(c) < 128 ? TBpp32(0xFF000000u) : TBpp32(0xFFFFFFFFu); }

    // --- whole-canvas geometry (progress may be null) ---

    // Where a canvas of w × h placed by the anchor lies in the current one.
    // An unknown anchor leaves *x and *y as they are.
    bool TrimOffset(int w, int h, int anchor, int* x, int* y) const;
    // Trim to w × h placed by the anchor.
    bool Resize(int w, int h, int anchor, bool clip, TCallbackFunc progress);
    // The canvas becomes the rectangle of the current one (which may reach
    // beyond it); layers, selections and guides follow. With clip, layers
    // drop what falls outside. False for a null rectangle.
    bool Trim(const NRECT* rect, bool clip, TCallbackFunc progress);
    // Scales the canvas, every layer, selection and guide to w × h.
    bool Resample(int w, int h, TCallbackFunc progress);
    // Turns, mirrors or flips the canvas with every layer and selection by a
    // TRotate kind. Guides and snap records stay. False for an unknown kind.
    bool Rotate(int kind, TCallbackFunc progress);

    // --- layer depth (layer_convert.cpp; progress may be null) ---
    //
    // A conversion rewrites the layer's store in the new depth, frees the
    // others, refreshes the copy buffers, levels, thumbnails and derived
    // images, and keeps everything else of the layer. It always runs to the
    // end: the callback's answers are not heeded. `busy` is set meanwhile.
    // Into the kind the layer has already: nothing (false). A vector layer is
    // drawn into pixels first and loses its objects; folders, and text into
    // anything but 32 bits, are refused (false, nothing changed).

    bool ConvertLayerTo1bpp(CMangaLayer* layer, TCallbackFunc progress);
    // With useColor, a 1-bit layer's ink becomes its colour's darkness in
    // black (the colour becomes opaque black).
    bool ConvertLayerTo8bpp(CMangaLayer* layer, bool useColor, TCallbackFunc progress);
    bool ConvertLayerTo32bpp(CMangaLayer* layer, TCallbackFunc progress);
    bool ConvertLayerTo64bpp(CMangaLayer* layer, TCallbackFunc progress);
    // The active 32-bit layer made opaque on white. False for another kind.
    bool ConvertLayerDisableAlpha(TCallbackFunc progress);
    // The active 32-bit layer becomes line art of one colour: dark pixels
    // opaque, light ones transparent. False for another kind.
    bool ConvertLayerBright(TBpp32 color, TCallbackFunc progress);
    // The active 8-bit layer's screen baked into its pixels (0 or 255 where
    // the screen showed them) and switched off. False for another kind.
    bool ConvertFixHalftone(TCallbackFunc progress);
    // Every layer but folders to 32 bits.
    void ForceColorLayer();
    // For a grey export: 8-bit layers lose their screens, 1-bit layers become
    // 8-bit, vector layers 32-bit.
    void ForceGrayLayer();

    // --- document-wide queries and upkeep (document_queries.cpp) ---
    //
    // "Visible" is the layer's own flag; its folders are not asked.

    bool IncludeClip() const;
    bool IncludeMask() const;
    bool IncludeVectorLayer() const;
    // An 8-bit layer with a screen.
    bool IncludeHalftone() const;
    // A 1- or 8-bit layer whose colour is neither exactly opaque black nor white.
    bool IncludeColoredLayer() const;
    // A raster layer moved off the canvas's origin or of another size.
    bool HasOutsideCanvasPixel() const;
    // 32 when a visible layer shows colour (a 32- or 64-bit layer, a coloured
    // 1- or 8-bit layer, a coloured or image object), else 8: what an export
    // offers first.
    int UsedColor() const;
    // Visible objects of the visible vector layers.
    int VisibleVectorObjectNum() const;
    // Comic page templates in every vector layer.
    int ComicTemplateNum() const;
    // Appends each text object's face that fonts does not hold yet
    // (case-sensitive).
    void UsedFonts(std::vector<std::wstring>& fonts) const;
    // Bytes the document holds: previews, brush work buffers, copy buffers,
    // the colour cache, layers, selections and the merged image.
    int64_t Size() const;
    // After the resolution changed: every screen and text object again.
    void AfterDpiChanged();
    // After the thumbnail size changed.
    void ResizeLayerThumb();
    // Frees every mipmap level (not the stores) to save memory while the
    // document is not shown; RevertLayerMipmap rebuilds them.
    void FreeLayerMipmap();
    void RevertLayerMipmap();
    // No object is marked as cut any more.
    void InitCutState();

    // --- copy buffers and caches ---

    // Frees the cached composite rows and tiles.
    void ClearCache();
    // The copy buffer of the active layer's depth becomes a copy of its
    // store; the others are emptied. The brush's soft-edge images follow the
    // layer's size.
    void UpdateCopy();
    // After an edit inside the rectangle (store coordinates): the store's
    // tiles that meet it are copied again (the whole store when it is the
    // whole store), and the brush's soft-edge images are emptied.
    void UpdateCopy(int x, int y, int w, int h);
    // The selection's copy buffer becomes a copy of the active mask.
    void UpdateCopySelect();
    // The pixels of the rectangle of the active mask copied again (the whole
    // mask when it is the whole mask).
    void UpdateCopySelect(int x, int y, int w, int h);
    // Cancelling: the rectangle of the active layer's store, or of the
    // active mask, is restored pixel for pixel from its copy buffer and its
    // derived images rebuilt there. Nothing for null.
    void UnsyncCopy(const NRECT* r);
    void UnsyncCopySelect(const NRECT* r);
    // The composite colour at a canvas point (transparent background, 8-bit
    // layers by their grey), from a cache of composited tiles that edits do
    // not refresh: call ClearCache before a series of reads. 0 outside.
    TBpp32 PixelGet(int x, int y);
    // Composite row y (width pixels), from a cache of rows composited 64 at
    // a time; with masked, the selection's edge shows as a change of colour
    // in the rows it composites (null without a selection). Null outside the
    // canvas; a transparent spare row when a row cannot be had.
    TBpp32* CacheLine(int y, bool masked);
    // The navigator's preview becomes w × h; the scaled canvas preview (and
    // every vector layer's navigator image, redrawn) takes the smallest of
    // 1/32, 1/16 … 1 of the canvas that is not narrower than w.
    void ResizePreview(int w, int h);

    // --- pixel queries ---

    // The colour at a canvas point over opaque white, read straight from the
    // layer stores without compositing: raster layers only, each by its own
    // blend mode and opacity; folders, clipping and objects are not
    // considered. Outside the canvas, the background (0 with the
    // checkerboard) as it is.
    TBpp32 PixelGetB(int x, int y) const;
    // The composited pixel of the colour picker, over opaque white: black
    // turns every layer colour black, skipDraft leaves draft layers out.
    TBpp32 PixelGetDetail(int x, int y, bool black, bool skipDraft);
    // The reference colour of the bucket fill and magic wand, as composited
    // on the document's background (which may be transparent).
    TBpp32 PixelGetBucket(int x, int y);
    // The same with layer colours as black or white and an opaque white
    // background.
    TBpp32 PixelGetBucketProtect(int x, int y);
    // Appends to out, top layer first, every visible layer that shows a
    // pixel at the canvas point (a clipping layer only where its base does);
    // mask layers, layers of opacity 0 and, with skipDraft, draft layers are
    // left out. Whether out holds anything.
    bool PixelGetExist(int x, int y, bool skipDraft, std::vector<int>& out) const;
    // image becomes dst's size, each pixel the PixelGetB colour of the
    // matching point of src.
    void GetOverlay3D(const NRECT& src, const NRECT& dst, CImage32& image) const;
    // Blends src into dst by the blend mode's pixel rule onto destination
    // alpha; pass-through and unknown modes leave dst as it is.
    static void PixelSet(TLayerMode mode, TBpp32* dst, const TBpp32* src, uint8_t opacity);

    bool busy = false;         // a whole-canvas change or depth conversion is running: do not render
    int32_t layerScrollY = 0;  // the layer window's scroll position for this document
    class_array_sel<CMangaLayer, kMaxLayers> layers;  // index 0 the bottom; folders above their members
    int32_t selectNum = 0;
    std::unique_ptr<CMangaSelect> selects[kMaxSelects];
    int32_t selectActive = 0;
    Tile32 pixelCache;                                 // composite tiles, filled one at a time by the colour reads
    std::vector<std::unique_ptr<TBpp32[]>> lineCache;  // one composite row per canvas row, or null
    std::unique_ptr<TBpp32[]> lineFallback;            // width pixels, for a row that cannot be cached
    std::unique_ptr<CMangaEngineAnimation> animation;
    std::unique_ptr<CMangaEngineMerged> merged;
    std::unique_ptr<CMangaEngineRaster> raster;
    std::unique_ptr<CMangaEngineOverlay> overlay;
    std::unique_ptr<CMangaEngineCMS> cms;
    std::vector<CSnapData> snaps;  // brush snaps saved with the document

private:
    // Deletes every selection; then AddSelect appends one bound to this
    // document and makes it active (null when 16 exist).
    void ClearSelects();
    CMangaSelect* AddSelect();
    int ParentIndex(int i) const;
    // Puts a default layer at the computed place of a new layer (null when
    // the table is full), with *folder the folder it joins and *index its
    // table index.
    CMangaLayer* InsertNewLayer(bool skipEmptyFolder, bool intoFolder, bool below, CMangaLayer** folder,
                                int* index);
    // The raster adds, which differ only in depth, mask kind and below.
    CMangaLayer* AddRasterLayer(int depth, int maskKind, bool intoFolder, bool below, int* index);
    // The folder, vector and text adds.
    CMangaLayer* AddNewLayer(TLayerType kind, int* index, bool intoFolder);
    // A new layer's first set-up: document, canvas size, fresh id, kind,
    // thumbnail.
    void InitNewLayer(CMangaLayer* layer, TLayerType kind);
    // A new layer's last: its folder, active, the folders above it open.
    void FinishNewLayer(CMangaLayer* layer, CMangaLayer* folder, int index);
    // Whether the layer at i is a folder holding at least one layer.
    bool HasMembers(int i) const;
    // Pixel x of canvas row y composited with the option; 0 outside.
    TBpp32 CompositePixel(int x, int y, const CRasterizeOption& option);
    // The spare row, emptied, for a row that cannot be cached.
    TBpp32* FallbackLine();
    // Whether the layer's own pixel (materials aside) at the canvas point is
    // painted; a vector layer draws row y of its objects to tell.
    bool LayerShowsPixel(const CMangaLayer* layer, int x, int y) const;
    // Calls f with the index of each folder holding layer i, nearest first,
    // until f answers true; true when it did.
    template <class F>
    bool AnyFolderAbove(int i, F f) const;
    // Initialize with the image's size and depth, then its pixels into the
    // layer: a tiled image tile for tile, a linear one blitted.
    template <class Image>
    void InitializeFrom(const Image* image, TLayerType kind);
};

}  // namespace neet
