/*
 * Builds, copies and sizes a document layer and answers questions about how it is drawn. The
 * constructor ties each mip chain to its level-0 store. Copy runs CopyProp first, so the kind it
 * then switches on is the source's, then sizes the stores and copies pixels and levels. Blend
 * modes map to a pair of blit types through one table, and the view getters choose between plain
 * and effect images per mip level. Per-slot scratch buffers for folders and clipping are handed
 * out by index.
 */
#include "engine/document/layer.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "engine/document/core.h"
#include "engine/image/blt.h"

namespace neet {

namespace {

// How a layer of each mode is drawn: onto what lies below it (the "DA" blends
// build the destination's alpha) and onto the base of its clipping group (the
// plain blends keep the base's alpha, so a clipping layer paints only where
// its base has pixels). Pass-through draws like normal outside a folder.
struct TModeOps {
    TBltType merge;
    TBltType clip;
};
// Indexed by the mode value, so the rows must stay in the enum's order.
constexpr TModeOps kModeOps[kLayerModeCount] = {
    {TBltType::NormalDA, TBltType::Normal},           // through
    {TBltType::NormalDA, TBltType::Normal},           // normal
    {TBltType::MulDA, TBltType::Mul},                 // mul
    {TBltType::AddDA, TBltType::Add},                 // add
    {TBltType::SubDA, TBltType::Sub},                 // sub
    {TBltType::InverseDA, TBltType::Inverse},         // inverse
    {TBltType::DivDA, TBltType::Div},                 // div
    {TBltType::OverlayDA, TBltType::Overlay},         // overlay
    {TBltType::ScreenDA, TBltType::Screen},           // screen
    {TBltType::LightDA, TBltType::Light},             // light
    {TBltType::DarkDA, TBltType::Dark},               // dark
    {TBltType::DiffDA, TBltType::Diff},               // diff
    {TBltType::ExclusionDA, TBltType::Exclusion},     // exclusion
    {TBltType::DodgeDA, TBltType::Dodge},             // dodge
    {TBltType::BurnDA, TBltType::Burn},               // burn
    {TBltType::SoftlightDA, TBltType::Softlight},     // softlight
    {TBltType::HardlightDA, TBltType::Hardlight},     // hardlight
    {TBltType::HslHueDA, TBltType::HslHue},           // hue
    {TBltType::HslSaturationDA, TBltType::HslSaturation},  // saturation
    {TBltType::HslColorDA, TBltType::HslColor},       // color
    {TBltType::HslLuminosityDA, TBltType::HslLuminosity},  // luminosity
};

// A mode outside the table, such as -1 or kLayerModeCount, draws with normal's pair, NormalDA and
// Normal.
const TModeOps& ModeOps(TLayerMode mode) {
    return mode >= 0 && mode < kLayerModeCount ? kModeOps[mode] : kModeOps[LayerModeNormal];
}

// The watercolour edge width is bounded by the prop's own limits, and its alpha by the byte range
// 0..255.
int ClampWcPixel(int v) { return std::clamp(v, CMangaLayerProp::kWcPixelMin, CMangaLayerProp::kWcPixelMax); }
int ClampWcAlpha(int v) { return std::clamp(v, 0, 255); }

// A store made equal to src's, then its chain's levels to src's levels.
template <class Store, class Chain>
void CopyStoreAndLevels(Store& store, Chain& chain, const Store& srcStore, const Chain& srcChain) {
    // The levels are copied as they are, not rebuilt from the copied store.
    store.Copy(srcStore);
    chain.Copy(srcChain);
}

}  // namespace

CMangaLayer::CMangaLayer() {
    // The screen worker of the image core renders every screen tile through
    // the layer's own tile job from the first layer on.
    static std::once_flag hooked;
    // call_once sets the static hook a single time, even when layers are built on several threads
    // at once.
    std::call_once(hooked, [] { CUpdateHalftoneThread::SetRenderTile(&CMangaLayer::UpdateHalftone_Tile); });
    SetChainBases();
    // Transparent until a view renders the objects into it: the view draws
    // the cache as it stands.
    vectorCache.Fill(TBpp32(0));
}

CMangaLayer::~CMangaLayer() = default;

// Each chain is given the address of this layer's own store, and its levels are derived from that
// store.
void CMangaLayer::SetChainBases() {
    mip64.SetBase(&image64);
    mip32.SetBase(&image32);
    mip8.SetBase(&image8);
    mip1.SetBase(&image1);
    effectMip.SetBase(&effectImage);
    // The stores are empty, so every level starts 1 × 1.
    mip64.Resize();
    mip32.Resize();
    mip8.Resize();
    mip1.Resize();
    effectMip.Resize();
}

// The whole prop is taken first, then the two effect values are clamped again, so a prop read from
// a file cannot carry out-of-range values.
void CMangaLayer::SetPropW(const CMangaLayerProp& p) {
    prop = p;
    prop.effectWcPixel = ClampWcPixel(p.effectWcPixel);
    prop.effectWcAlpha = ClampWcAlpha(p.effectWcAlpha);
}

void CMangaLayer::SetEffectWcPixel(int v) { prop.effectWcPixel = ClampWcPixel(v); }

void CMangaLayer::SetEffectWcAlpha(int v) { prop.effectWcAlpha = ClampWcAlpha(v); }

void CMangaLayer::CopyProp(const CMangaLayer* src, CMangaCore* doc) {
    // The document is rebound even when there is nothing to copy, so CopyProp(nullptr, doc) only
    // moves the layer to doc.
    document = doc;
    if (src == nullptr || src == this) return;
    SetPropW(src->prop);
    kind = src->kind;
    id = src->id;
    group = src->group;
    parentId = src->parentId;
    folderOpen = src->folderOpen;
    objectScroll = src->objectScroll;
    // The source's sizes are stored, and Width and Height return them for layer kinds that have no
    // pixel store of their own.
    storedWidth = src->Width();
    storedHeight = src->Height();
    edited = src->edited;
    editId = src->editId;
    editTime = src->editTime;
    if (kind == LayerTypeVector) {
        objects.clear();
        for (int i = 0; i < src->objects.Count(); ++i) {
            CMangaVector* v = objects.add(i);
            if (v != nullptr) v->Copy(src->objects.Item(i), doc);
        }
        // Selection flags are applied only once every object exists, and select_adjust runs after
        // each flag.
        for (int i = 0; i < objects.Count(); ++i) {
            objects.SetSelected(i, src->objects.Selected(i));
            objects.select_adjust();
        }
    } else if (kind == LayerTypeText) {
        textBalloon.Copy(&src->textBalloon);
        textOffsetX = src->textOffsetX;
        textOffsetY = src->textOffsetY;
    } else if (kind == LayerType8Bpp) {
        SetHalftone(src->prop.halftoneType, src->prop.halftoneLine, true);
    }
    thumb64.Copy(&src->thumb64);
    thumb32.Copy(&src->thumb32);
    thumb8.Copy(&src->thumb8);
}

void CMangaLayer::Copy(const CMangaLayer* src, CMangaCore* doc) {
    // CopyProp sets kind from src, so TypeBitmap and the switch below both follow the source's
    // kind.
    CopyProp(src, doc);
    if (src == nullptr || src == this) return;
    if (TypeBitmap()) {
        // Every store and chain is resized to the source's size before copying, so store and
        // levels stay in step.
        InitializeOnMove(src->Width(), src->Height());
        overlay.Resize(src->Width(), src->Height());
        switch (kind) {
            case LayerType64Bpp: CopyStoreAndLevels(image64, mip64, src->image64, src->mip64); break;
            case LayerType32Bpp: CopyStoreAndLevels(image32, mip32, src->image32, src->mip32); break;
            case LayerType8Bpp: CopyStoreAndLevels(image8, mip8, src->image8, src->mip8); break;
            // Every bitmap kind other than 64, 32 and 8 bpp is copied as 1 bpp.
            default: CopyStoreAndLevels(image1, mip1, src->image1, src->mip1); break;
        }
        // The derived images are rebuilt from the copied pixels rather than
        // copied, so that they follow this document's resolution.
        if (kind == LayerType32Bpp && prop.effectType != CMangaLayerProp::EffectNone) UpdateWcEdge(nullptr);
        if (kind == LayerType8Bpp) {
            SetHalftone(prop.halftoneType, prop.halftoneLine, true);
            UpdateHalftone();
        }
    } else if (kind == LayerTypeText) {
        CopyStoreAndLevels(image32, mip32, src->image32, src->mip32);
    }
    // Without a source overlay, a bitmap layer keeps the empty overlay resized above.
    if (src->overlay.Exists()) overlay.Copy(&src->overlay);
    // Runs last, after every pixel store has been filled.
    UpdateHistogram();
}

void CMangaLayer::Initialize(int w, int h) {
    // Unlike InitializeOnMove, this also resizes the overlay.
    InitializeOnMove(w, h);
    overlay.Resize(w, h);
}

void CMangaLayer::InitializeOnMove(int w, int h) {
    storedWidth = w;
    // All four depths are resized whatever the kind. The chains are resized after their stores,
    // and ResizeWcBuffer reads the sizes stored here.
    storedHeight = h;
    image1.Resize(w, h);
    image8.Resize(w, h);
    image32.Resize(w, h);
    image64.Resize(w, h);
    mip1.Resize();
    mip8.Resize();
    mip32.Resize();
    mip64.Resize();
    ResizeWcBuffer();
}

void CMangaLayer::ResizeWcBuffer() {
    edgeMap.Resize(storedWidth, storedHeight);
    edgeWork.Resize(storedWidth, storedHeight);
    effectImage.Resize(storedWidth, storedHeight);
    effectMip.Resize();
}

// A layer with no document reports its own size, and the default resolution for Dpi.
int CMangaLayer::CanvasWidth() const { return document != nullptr ? document->width : Width(); }

int CMangaLayer::CanvasHeight() const { return document != nullptr ? document->height : Height(); }

int CMangaLayer::Dpi() const { return document != nullptr ? document->Dpi() : CMangaCore::kDefaultDpi; }

TBltType CMangaLayer::MergeOp() const { return ModeOps(prop.mode).merge; }

TBltType CMangaLayer::ClipOp() const { return ModeOps(prop.mode).clip; }

int CMangaLayer::Width() const {
    switch (kind) {
        case LayerType1Bpp: return image1.Width();
        case LayerType8Bpp: return image8.Width();
        case LayerType32Bpp:
        case LayerTypeText: return image32.Width();
        case LayerType64Bpp: return image64.Width();
        // A folder follows the canvas and falls back to its stored size only when it has no
        // document.
        case LayerTypeFolder: return document != nullptr ? document->width : storedWidth;
        default: return storedWidth;
    }
}

int CMangaLayer::Height() const {
    switch (kind) {
        case LayerType1Bpp: return image1.Height();
        case LayerType8Bpp: return image8.Height();
        case LayerType32Bpp:
        case LayerTypeText: return image32.Height();
        case LayerType64Bpp: return image64.Height();
        case LayerTypeFolder: return document != nullptr ? document->height : storedHeight;
        default: return storedHeight;
    }
}

// Only the stored sizes are swapped, so layers whose size comes from a pixel store or the canvas
// report the same size afterwards.
void CMangaLayer::SwapWidthHeight() { std::swap(storedWidth, storedHeight); }

Tile32* CMangaLayer::Img32View(int level) {
    const bool effect = prop.effectType != CMangaLayerProp::EffectNone;
    // With an effect active, the effect image and its chain stand in for image32. For example,
    // level 3 with EffectNone returns mip32.Level(3), and any level past kLevels returns null.
    if (level == 0) return effect ? &effectImage : &image32;
    if (level < 1 || level > Mip32::kLevels) return nullptr;
    return effect ? effectMip.Level(level) : mip32.Level(level);
}

Tile64* CMangaLayer::Img64View(int level) {
    if (level == 0) return &image64;
    if (level < 1 || level > Mip64::kLevels) return nullptr;
    return mip64.Level(level);
}

CImage32* CMangaLayer::FolderBuffer(int slot) {
    // A negative slot is treated as slot 0. For example, -2 returns folderBuffer[0], while kSlots
    // or more returns null.
    if (slot >= kSlots) return nullptr;
    return &folderBuffer[std::max(slot, 0)];
}

CImage32* CMangaLayer::ClipBuffer(int slot) {
    if (slot >= kSlots) return nullptr;
    return &clipBuffer[std::max(slot, 0)];
}

NRECT* CMangaLayer::DirtyRect(int slot) {
    if (slot >= kSlots) return nullptr;
    return &dirtyRect[std::max(slot, 0)];
}

}  // namespace neet
