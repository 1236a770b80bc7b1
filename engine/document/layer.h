// One layer of a document: its kind, its property record, its pixels in tiled
// stores of all four depths (only the one of its kind is used) with a 10-level
// mipmap chain each, derived images (watercolour edge, halftone screen,
// thumbnails, navigator image, histograms), vector objects, text, materials,
// and 12 sets of per-worker scratch buffers for the compositor.
//
// The derived data follows the pixels through the update notifications
// (OnUpdate after any change, OnUpdateBrush after each dab of a stroke,
// OnUpdateBrushClose when it ends): mipmaps, the watercolour-edge image of a
// 32-bit layer, the halftone screen of an 8-bit layer, thumbnails and
// histograms. The store may be larger than the canvas and start left of or
// above it (ofsX, ofsY), so that pixels moved off the canvas can be moved back.
//
// Bodies: layer.cpp (record, copying, sizes), layer_halftone.cpp (screen),
// wc_edge.cpp (edge effect), layer_update.cpp (updates, thumbnails,
// histograms, buffers), layer_geometry.cpp (moves, trims, resampling,
// rotation).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/class_array.h"
#include "engine/base/pixel.h"
#include "engine/base/rect.h"
#include "engine/base/thread.h"
#include "engine/document/layer_overlay.h"
#include "engine/document/text_balloon.h"
#include "engine/document/vector_object.h"
#include "engine/image/halftone.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/mipmap.h"

namespace neet {

class CMangaCore;
class CChangedRows;
enum class TBltType : int32_t;  // engine/image/blt.h

enum TLayerType : int32_t {
    LayerType1Bpp = 0,    // painted bits take the layer colour
    LayerType8Bpp = 1,    // coverage of the layer colour; may carry a halftone screen
    LayerType32Bpp = 2,   // ARGB, straight alpha
    LayerType64Bpp = 3,   // 16 bits per channel
    LayerTypeFolder = 4,  // no pixels; its size is the canvas
    LayerTypeVector = 5,  // vector objects and a stored size
    LayerTypeText = 6,    // the 32-bit store holds the rendered text
};

// Blend modes; the comments are the names the document files use.
enum TLayerMode : int32_t {
    LayerModeThrough = 0,  // "through": a folder passes its members straight down
    LayerModeNormal = 1,   // "normal"
    LayerModeMul = 2,      // "mul"
    LayerModeAdd = 3,      // "add"
    LayerModeSub = 4,      // "sub"
    LayerModeInverse = 5,  // "inverse"
    LayerModeDiv = 6,      // "div"
    LayerModeOverlay = 7,  // "overlay"
    LayerModeScreen = 8,   // "screen"
    LayerModeLight = 9,    // "light"
    LayerModeDark = 10,    // "dark"
    LayerModeDiff = 11,    // "diff"
    LayerModeExclusion = 12,  // "exclusion"
    LayerModeDodge = 13,      // "dodge"
    LayerModeBurn = 14,       // "burn"
    LayerModeSoftlight = 15,  // "softlight"
    LayerModeHardlight = 16,  // "hardlight"
    LayerModeHue = 17,        // "hue"
    LayerModeSaturation = 18, // "saturation"
    LayerModeColor = 19,      // "color"
    LayerModeLuminosity = 20, // "luminosity"
};
inline constexpr int kLayerModeCount = 21;

// Anti-aliasing of vector and text content: "each" object's own, "on", "off".
enum TLayerAA : int32_t {
    LayerAAEach = 0,
    LayerAAOn = 1,
    LayerAAOff = 2,
};

// The properties the property dialog and the undo history copy out and write
// back whole.
struct CMangaLayerProp {
    enum TEffectType : int32_t {
        EffectNone = 0,
        EffectWcEdge = 1,   // "wcEdge"
        EffectWcEdge2 = 2,  // "wcEdge2", dull
    };
    static constexpr int32_t kWcPixelMin = 1;
    static constexpr int32_t kWcPixelMax = 10;

    bool EffectTypeWc() const { return effectType == EffectWcEdge || effectType == EffectWcEdge2; }

    TLayerMode mode = LayerModeNormal;
    bool visible = true;
    uint8_t alpha = 255;
    TBpp32 color{0xFF000000u};  // paint colour of 1- and 8-bit layers
    bool draft = false;         // left out of the composite unless drafts are asked for
    bool locked = false;
    bool clipping = false;      // clips onto the base layer below
    bool protectAlpha = false;
    int32_t ofsX = 0;           // canvas position of the store's top-left pixel
    int32_t ofsY = 0;
    double movingX = 0;         // displacement of a move in progress
    double movingY = 0;
    bool masking = false;       // a mask of the base layer below
    int32_t maskingType = 0;    // 0 mask, 1 stencil
    TEffectType effectType = EffectNone;
    int32_t effectWcPixel = 3;    // watercolour edge width, 1 … 10
    int32_t effectWcAlpha = 255;  // watercolour edge strength, 0 … 255
    THalftoneType halftoneType = HALFTONE_NONE;
    int32_t halftoneLine = 60;    // lines per inch, at least 5
    int32_t halftoneDensityType = 0;  // 1 "fixed"
    int32_t halftoneDensityValue = 10;
    TLayerAA aa = LayerAAEach;
    std::wstring name;
};

class CMangaLayer {
public:
    static constexpr int kSlots = 12;  // compositor workers
    static constexpr int kHistograms = 4;

    using Mip64 = CMipmapTile<CImage64, CImage64>;
    using Mip32 = CMipmapTile<CImage32, CImage32>;
    using Mip8 = CMipmapTile<CImage8, CImage8>;
    using Mip1 = CMipmapTile<CImage8, CImage1>;

    CMangaLayer();
    ~CMangaLayer();
    CMangaLayer(const CMangaLayer&) = delete;
    CMangaLayer& operator=(const CMangaLayer&) = delete;

    // This layer takes src's settings, without pixels: properties, kind,
    // ids, stored size (src's Width × Height), edit state, the screen cells
    // of an 8-bit layer, the vector objects and their marks, the text and the
    // thumbnails.
    void CopyProp(const CMangaLayer* src, CMangaCore* doc);
    // CopyProp, then the pixels of src's kind with every mipmap level (the
    // text layer's image too) and the materials. The halftone screen and the
    // watercolour edge are rebuilt from the copied pixels, then the histograms.
    void Copy(const CMangaLayer* src, CMangaCore* doc);
    // Sizes every store (freeing all tiles), the chains, the effect buffers
    // and the materials' image to w × h.
    void Initialize(int w, int h);
    // The stored size becomes w × h; all four stores are resized to it,
    // whatever the kind, then the effect buffers.
    void InitializeOnMove(int w, int h);
    // The effect buffers to the stored size.
    void ResizeWcBuffer();

    // --- halftone screen of an 8-bit layer ---

    // 8-bit layers only: stores the type and the ruling (at least 5 lines)
    // and builds the screen's cells at the document's resolution; type 0
    // clears the cells. With resize the screen store takes image8's size. No
    // screen pixel is drawn here.
    void SetHalftone(THalftoneType type, int lines, bool resize);
    // The stored type and ruling again (after a resolution change or undo).
    void SetHalftone();
    // 8-bit layers: empties the screen and its levels, then rebuilds them
    // over the painted part of image8 when a type is set.
    void UpdateHalftone();
    // 8-bit layers with a screen: rebuilds the screen and its levels over the
    // rectangle (whole tiles).
    void UpdateHalftone(int x, int y, int w, int h);
    void UpdateHalftone(const NRECT& r);
    // The rebuild itself on any grey store and screen of one size.
    static void UpdateHalftone(CHalftoneData& data, Tile1& screen, Tile8& grey, int x, int y, int w, int h,
                               int offsetX, int offsetY);
    // One screen tile: the job the screen worker runs for each tile.
    static void UpdateHalftone_Tile(CHalftoneData& data, CHalftoneScreen& screen, CImage8* grey, TBpp8 flat,
                                    int column, int row, int offsetX, int offsetY);
    // The pattern's phase for a store at that offset.
    static void GetHalftoneOffset(const CHalftoneData& data, int offsetX, int offsetY, int* px, int* py);

    // --- watercolour edge of a 32-bit layer ---

    // Rebuilds the effect image: in full for null, else inside the rectangle
    // (layer coordinates). Without an effect (or on a layer that cannot carry
    // one) the effect buffers are emptied.
    void UpdateWcEdge(const NRECT* rect);

    // --- edit state ---

    // A change: edited, time-stamped, a new edit id, histograms and the
    // layer list due for a refresh.
    void Edit();
    void SetEdited(bool v) { edited = v; }
    bool IsEdited() const { return edited; }
    uint64_t EditID() const { return editId; }
    uint64_t EditTime() const { return editTime; }
    bool NeedHistUpdate() const { return histUpdate; }
    // Answers once per edit: true, then false until the next Edit.
    bool NeedLayerViewUpdate();

    // --- update notifications (rectangles in layer coordinates) ---

    // After a change to the whole layer: mipmaps, effect, thumbnails, screen
    // (a vector layer: its navigator image and thumbnail).
    void OnUpdate();
    // After a change inside a rectangle, widened to whole tiles.
    void OnUpdate(int x, int y, int w, int h);
    void OnUpdate(const NRECT& r);
    // After each dab of a brush stroke: mipmaps and effect, nothing else. The
    // stroke refreshes the screen itself and the thumbnails when it closes.
    void OnUpdateBrush(int x, int y, int w, int h);
    void OnUpdateBrush(const NRECT& r);
    // The same, told which pixels inside r the brush wrote
    // (CMangaBrush::LastWritten; null: all of r): 32- and 8-bit levels are
    // then brought down under those only, to the same pixels.
    void OnUpdateBrush(const NRECT& r, const CChangedRows* written);
    // When the stroke ends: the thumbnails inside the rectangle.
    void OnUpdateBrushClose(int x, int y, int w, int h);
    void OnUpdateBrushClose(const NRECT& r);
    // After the layer was emptied.
    void OnUpdateClear();

    // --- thumbnails, navigator image, histograms ---

    // Sizes the three thumbnails to the layer's shape inside a square of the
    // system's layer thumbnail side.
    void ResizeThumb();
    void UpdateThumb();
    void UpdateThumb(CImage64* t64, CImage32* t32, CImage8* t8);
    // The part of the thumbnails under a layer rectangle, from level 2 of
    // the chain when the thumbnail is smaller than that level.
    void UpdateThumb(CImage64* t64, CImage32* t32, CImage8* t8, int x, int y, int w, int h);
    void UpdateThumb(int x, int y, int w, int h);
    void ClearThumb();
    void UpdateThumbClear() { ClearThumb(); }
    // Vector layers: the objects drawn into the navigator image (or img),
    // which is then scaled into thumb32.
    void UpdateNavi();
    void UpdateNavi(CImage32* img);
    void UpdateNaviClear();
    // Counts the pixels of a 32-bit or 8-bit layer, from the first mipmap
    // level whose next level fits 768 × 768.
    void UpdateHistogram();

    // --- vector objects ---

    // Every visible object of a vector layer, in list order, scaled from the
    // canvas onto dst; dst is not cleared first.
    void RenderObjects(CImage32* dst);
    // The same into an empty tiled dst, in bands of kVectorBand canvas rows
    // so that the scratch stays small whatever the canvas height; progress
    // once per band (answers not heeded). Flat tiles are freed.
    void RenderObjects(Tile32* dst, TCallbackFunc callback);
    static constexpr int kVectorBand = 256;

    // The objects ever added (kept with the document; deleting does not lower it).
    void SetVectorCount(int n) { vectorCount = n; }
    int VectorCount() const { return vectorCount; }
    int IncVectorCount() { return ++vectorCount; }

    // Queries of a vector layer (false or 0 for any other kind).
    bool VectorVisible() const;
    bool HasTextObject() const;
    // Whether every selected object has one type, which goes to *type;
    // true with *type untouched when nothing is selected.
    bool SelectedVectorType(int* type) const;
    // Where a new object goes: above the highest mark when two or more are
    // set, else above the current object (0 in an empty list).
    int VectorAddIndex() const;
    // The mean region centre of the selected (or listed) objects that may
    // turn, and their number; (0, 0) and 0 when there is none.
    int VectorCenter(double* x, double* y) const;
    int VectorCenter(const std::vector<int>& indices, double* x, double* y) const;

    // Marks exactly the listed objects (indices outside are skipped).
    void VectorSelect(const std::vector<int>& indices);
    // Deletes the selected objects, or the listed ones that belong to this
    // layer.
    void VectorDelete();
    void VectorDelete(const std::vector<CMangaVector*>& list);
    // Turns the selected objects by angle about (cx, cy); each keeps the sum
    // of its turns in pendingRotation.
    void AddRoting(double angle, double cx, double cy);

    // --- kind conversion and buffers ---

    // A 32-bit layer of one colour becomes a 1-bit (all opaque) or 8-bit
    // layer; an 8-bit layer of only 0 and 255 a 1-bit one. True when converted.
    bool OptimizeType();
    bool OptimizeType32();
    bool OptimizeType8();
    // Frees every tile of the store of that depth and clears its chain.
    void ClearBuffer(TLayerType t);
    // ClearBuffer of the three depths a raster layer does not use.
    void ClearUnusedBuffer();
    // A raster layer with a tile that is allocated or flat in a non-zero value.
    bool SomeTileColored() const;
    // The tight box of a raster layer's painted pixels (store coordinates);
    // a text layer's placed text; otherwise null.
    NRECT AllocatedRect() const;
    // A 1-, 8- or 32-bit layer drawn into out as black with its coverage as
    // alpha (colour kept for 32 bits), cropped to the painted box with trim.
    // False, out untouched, when there is nothing to take.
    bool GetMultiBrushImage(CImage32* out, bool trim);
    // Bytes held by the layer's pixels, levels, effect, objects, materials and
    // compositor buffers.
    int64_t Size() const;
    // Kilobytes of the store, its levels and the materials, for the layer list.
    int64_t SizeView() const;

    // --- geometry ---

    void SetMoving(double x, double y) {
        prop.movingX = x;
        prop.movingY = y;
    }
    void AddMoving(double dx, double dy) {
        prop.movingX += dx;
        prop.movingY += dy;
    }
    // The displacement of a move in progress; with the document's move-shift
    // on, the smaller axis reads 0.
    double MovingX() const;
    double MovingY() const;
    // Both offsets are multiples of the tile edge.
    bool IsOffsetAligned() const;
    // Where content covering canvas rectangle v lands after a move: its
    // position in the new store, the new (tile-aligned, never positive)
    // offsets and the new store size, which covers the canvas and the
    // content. newW and newH come in as the canvas size.
    static void GetMoveParam(const NRECT& v, int* dstX, int* dstY, int* newOfsX, int* newOfsY, int* newW, int* newH);
    // Moves a raster layer's pixels by (dx, dy) canvas pixels and normalises
    // the store; a text layer moves its text. Move(0, 0) only normalises.
    void Move(int dx, int dy);
    // Follows a size change made by the document: stored size, effect
    // buffers, the chain (and screen cells), thumbnails, OnUpdate.
    void AfterResize(int w, int h);
    // After opening: normalises a layer whose store is not the canvas.
    void AdjustSize(int w, int h);
    // The canvas becomes r of the old one. clip drops what falls outside;
    // otherwise the store keeps it.
    void Trim(const NRECT& r, bool clip);
    // Scales the layer by (sx, sy); exact for a whole-document resample,
    // otherwise the store never shrinks. False, nothing changed, for a factor
    // that is not a positive finite number.
    bool Resample(double sx, double sy, bool exact, TCallbackFunc callback);
    void ResampleVector(double sx, double sy, bool selectedOnly, bool keepCorner);
    // Turns a raster layer about the centre of its store (radians); quarter
    // and half turns never anti-alias.
    void Rotate(double angle, bool aa, TCallbackFunc callback);
    bool Movable() const;
    bool Rotable() const;

    CMangaLayerProp* Prop() { return &prop; }
    const CMangaLayerProp* Prop() const { return &prop; }
    // Writes every property, the name included. Nothing is recomputed;
    // out-of-range edge settings are clamped as their setters clamp them.
    void SetPropW(const CMangaLayerProp& p);

    TLayerMode Mode() const { return prop.mode; }
    void SetMode(TLayerMode v) { prop.mode = v; }
    bool Visible() const { return prop.visible; }
    void SetVisible(bool v) { prop.visible = v; }
    uint8_t Alpha() const { return prop.alpha; }
    void SetAlpha(uint8_t v) { prop.alpha = v; }
    TBpp32 Color() const { return prop.color; }
    void SetColor(TBpp32 v) { prop.color = v; }
    bool Draft() const { return prop.draft; }
    void SetDraft(bool v) { prop.draft = v; }
    bool Locked() const { return prop.locked; }
    void SetLocked(bool v) { prop.locked = v; }
    bool Clipping() const { return prop.clipping; }
    void SetClipping(bool v) { prop.clipping = v; }
    bool ProtectAlpha() const { return prop.protectAlpha; }
    void SetProtectAlpha(bool v) { prop.protectAlpha = v; }
    bool Masking() const { return prop.masking; }
    void SetMasking(bool v) { prop.masking = v; }
    int MaskingType() const { return prop.maskingType; }
    void SetMaskingType(int v) { prop.maskingType = v; }
    CMangaLayerProp::TEffectType EffectType() const { return prop.effectType; }
    void SetEffectType(CMangaLayerProp::TEffectType v) { prop.effectType = v; }
    int EffectWcPixel() const { return prop.effectWcPixel; }
    void SetEffectWcPixel(int v);
    int EffectWcAlpha() const { return prop.effectWcAlpha; }
    // Clamped to 0 … 255: the edge's darkening opacity is 8 bits.
    void SetEffectWcAlpha(int v);
    THalftoneType HalftoneType() const { return prop.halftoneType; }
    int HalftoneLine() const { return prop.halftoneLine; }
    TLayerAA AA() const { return prop.aa; }
    void SetAA(TLayerAA v) { prop.aa = v; }
    const std::wstring& Name() const { return prop.name; }
    void SetName(const std::wstring& v) { prop.name = v; }
    int OfsX() const { return prop.ofsX; }
    int OfsY() const { return prop.ofsY; }
    void SetOffset(int x, int y) {
        prop.ofsX = x;
        prop.ofsY = y;
    }
    bool OpenFolder() const { return folderOpen; }
    void SetOpenFolder(bool v) { folderOpen = v; }

    bool ClippingOrMasking() const { return prop.clipping || prop.masking; }
    bool EffectTypeWc() const { return prop.EffectTypeWc(); }
    // Where the compositor starts a clipping group: a pass-through folder
    // (even a clipping one), or any layer that neither clips nor masks.
    bool Base() const { return (kind == LayerTypeFolder && prop.mode == LayerModeThrough) || !ClippingOrMasking(); }
    // The blend onto what lies below, and onto the base of a clipping group;
    // a mode outside 0 … 20 acts as normal.
    TBltType MergeOp() const;
    TBltType ClipOp() const;

    bool Is1Bpp() const { return kind == LayerType1Bpp; }
    bool Is8Bpp() const { return kind == LayerType8Bpp; }
    bool Is32Bpp() const { return kind == LayerType32Bpp; }
    bool Is64Bpp() const { return kind == LayerType64Bpp; }
    bool IsFolder() const { return kind == LayerTypeFolder; }
    bool IsVector() const { return kind == LayerTypeVector; }
    bool IsText() const { return kind == LayerTypeText; }
    bool TypeBitmap() const { return kind >= LayerType1Bpp && kind <= LayerType64Bpp; }
    bool TypeLayerColor() const { return kind == LayerType1Bpp || kind == LayerType8Bpp; }
    bool TypeHalftone() const { return kind == LayerType8Bpp; }
    bool TypeEffect() const { return kind == LayerType32Bpp; }
    bool Type32() const { return kind == LayerType32Bpp || kind == LayerTypeText; }
    bool TypeARGB() const { return kind == LayerType32Bpp || kind == LayerType64Bpp; }
    bool TypeVector() const { return kind == LayerTypeVector; }

    // The store's size for raster and text layers, the canvas for a folder,
    // the stored size otherwise.
    int Width() const;
    int Height() const;
    void SwapWidthHeight();

    // Level 0 the store, 1 … 10 its mipmap levels, null otherwise; with an
    // effect the 32-bit view shows the effect image.
    Tile32* Img32View(int level);
    Tile64* Img64View(int level);

    // Compositor scratch of worker `slot`: below 0 means slot 0; above 11
    // gives null, or slot 0 for the flags.
    CImage32* FolderBuffer(int slot);
    CImage32* ClipBuffer(int slot);
    NRECT* DirtyRect(int slot);
    bool FirstFolder(int slot) const { return firstFolder[FlagSlot(slot)]; }
    void SetFirstFolder(bool v, int slot) { firstFolder[FlagSlot(slot)] = v; }
    bool FirstClip(int slot) const { return firstClip[FlagSlot(slot)]; }
    void SetFirstClip(bool v, int slot) { firstClip[FlagSlot(slot)] = v; }

    CMangaCore* document = nullptr;  // not owned
    TLayerType kind = LayerType32Bpp;
    CMangaLayerProp prop;
    int32_t id = 0;         // unique in the document
    int32_t group = -1;     // link group, -1 none
    int32_t parentId = -1;  // the folder holding the layer, -1 at top level
    bool folderOpen = true;
    bool firstFolder[kSlots] = {};
    bool firstClip[kSlots] = {};
    Tile64 image64;
    Tile32 image32;  // also the text layer's rendered text
    Tile8 image8;
    Tile1 image1;  // also the halftone screen of an 8-bit layer
    class_array_sel<CMangaVector, 1024> objects;
    CMangaLayerOverlay overlay;
    Mip64 mip64;
    Mip32 mip32;
    Mip8 mip8;
    Mip1 mip1;
    Tile8 edgeMap;      // watercolour-edge strength
    Tile8 edgeWork;     // edge map of a partial update
    Tile32 effectImage; // image32 with the edge applied
    Mip32 effectMip;
    CImage64 thumb64;
    CImage32 thumb32;
    CImage8 thumb8;
    CImage32 naviImage;  // vector objects at the navigator's size
    CTextBalloon textBalloon;
    int32_t textOffsetX = 0;
    int32_t textOffsetY = 0;
    int32_t vectorCount = 0;  // objects ever added to a vector layer
    CHalftoneData halftone;
    int32_t storedWidth = 1;
    int32_t storedHeight = 1;
    uint64_t histograms[kHistograms][256] = {};
    bool edited = false;
    uint64_t editTime = 0;  // tick of the last edit
    uint64_t editId = 0;
    bool histUpdate = false;
    bool layerViewUpdate = false;
    CImage32 vectorCache;  // the objects at the view's scale
    CImage32 folderBuffer[kSlots];
    CImage32 clipBuffer[kSlots];
    NRECT dirtyRect[kSlots];
    int32_t objectScroll = 0;

private:
    static int FlagSlot(int slot) { return slot >= 0 && slot < kSlots ? slot : 0; }
    void SetChainBases();
    // The canvas size: the document's, or the layer's own without one.
    int CanvasWidth() const;
    int CanvasHeight() const;
    int Dpi() const;
    void UpdateChain();
    void UpdateChain(const NRECT& r);
    // Move without the refresh: true when pixels were moved (the caller
    // then refreshes), false when there was nothing to move.
    bool MoveStore(int dx, int dy);
};

// A text layer's text drawn again from the balloon at the document's
// resolution; the second form takes an image already drawn (the balloon is
// not read). The text keeps its top-left corner (the text offset) and grows
// right and down. False, the layer unchanged, when the text cannot be drawn.
bool UpdateText(CMangaLayer* layer, const CTextBalloon* balloon);
bool UpdateText(CMangaLayer* layer, const CTextBalloon* balloon, const CImage32* img);

}  // namespace neet
