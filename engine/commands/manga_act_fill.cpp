// The masked colour fill core: a colour laid through an 8-bit coverage mask
// (the shape, 0 outside, the fill's opacity inside) and the selection in use
// onto the active layer, for the shape fills, the bucket and the line filters.
#include <algorithm>
#include <cstdint>

#include "engine/commands/manga_act.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/select.h"
#include "engine/document/undo.h"
#include "engine/image/blt.h"
#include "engine/image/halftone.h"
#include "engine/image/image_tile.h"
#include "engine/image/point_access.h"
#include "engine/image/rect_blt.h"

namespace neet {

namespace {

// An undo rectangle without area saves nothing: a shape beside the selection
// or a mask covering nothing pushes no empty step into the history.
template <class Tile>
void PushFillUndo(CMangaUndo* undo, Tile& store, const NRECT& r, int layer, const std::string& label) {
    // The null check sits here rather than in the callers, so a null undo skips only the record
    // and the fill still runs.
    if (undo == nullptr || r.w <= 0 || r.h <= 0) return;
    undo->PushUndoRect(store, &r, layer, label);
}

// Steps shared by every depth: rectangles, undo record, the blit with or
// without the selection, the written tiles made flat where they can be.
template <class Tile>
NRECT FillStore(Tile& (*storeOf)(CMangaLayer&), CBltInfo<typename Tile::PixelType>& info, Tile8* mask,
                CMangaEngine* doc, CMangaUndo* undo, const std::string& label) {
    CMangaLayer* layer = CMangaAct::ActiveLayer(doc);
    // Without an active layer or a mask, the function returns an empty rectangle, pushes no undo
    // record and leaves the layer unchanged.
    if (layer == nullptr || mask == nullptr) return NRECT();
    CMangaSelect* select = CMangaAct::SelectInUse(doc);
    NRECT maskRect, undoRect;
    CMangaAct::GetFillRect(layer, select, mask, &maskRect, &undoRect);
    Tile& store = storeOf(*layer);
    // The undo record is pushed before the blit, so it saves the pixels as they were before the
    // fill.
    PushFillUndo(undo, store, undoRect, CMangaAct::UndoLayerIndex(doc), label);
    // The blit runs at the channel maximum of the pixel type, so partial coverage comes only from
    // the mask values.
    info.opacity = static_cast<TOpacity<typename Tile::PixelType>>(ChannelMax(typename Tile::PixelType{}));
    info.cacheIndex = -1;
    // dx and dy move the mask rectangle into layer coordinates. For example, a mask at canvas x
    // 100 on a layer with offset 30 writes at layer x 70.
    const int dx = maskRect.x - layer->OfsX();
    const int dy = maskRect.y - layer->OfsY();
    if (maskRect.w > 0 && maskRect.h > 0) {
        if (select != nullptr) {
            // The selection mask is read at the same canvas positions as the coverage mask, so the
            // selection cuts the fill pixel by pixel, while undoRect only bounds it.
            BltRectMask(&info, &store, dx, dy, mask, maskRect.x, maskRect.y, maskRect.w, maskRect.h, &select->mask);
        } else {
            BltRect(&info, &store, dx, dy, mask, maskRect.x, maskRect.y, maskRect.w, maskRect.h);
        }
        const NRECT written(dx, dy, maskRect.w, maskRect.h);
        // Only the written rectangle is optimised, not the whole store.
        store.Optimize(&written);
    }
    // The undo rectangle is returned rather than the written one. The caller's LayerEdit then
    // covers exactly the saved area.
    return undoRect;
}

// These accessors let the one FillStore template pick the layer's store for each depth.
Tile64& Store64(CMangaLayer& l) { return l.image64; }
Tile32& Store32(CMangaLayer& l) { return l.image32; }
Tile8& Store8(CMangaLayer& l) { return l.image8; }
Tile1& Store1(CMangaLayer& l) { return l.image1; }

// Set for a dark colour (grey level 127 or less), clear for a light one.
bool SetsBits(TBpp32 color) { return ARGB2Y(color) <= 127; }

}  // namespace

void CMangaAct::GetFillRect(const CMangaLayer* layer, const CMangaSelect* select, const Tile8* mask, NRECT* maskRect,
                            NRECT* undoRect) {
    *maskRect = mask != nullptr ? mask->AllocatedRect() : NRECT();
    // A null layer counts as offset 0, so undoRect then equals maskRect.
    const int ox = layer != nullptr ? layer->OfsX() : 0;
    const int oy = layer != nullptr ? layer->OfsY() : 0;
    *undoRect = NRECT(maskRect->x - ox, maskRect->y - oy, maskRect->w, maskRect->h);
    if (!InUse(select)) return;
    NRECT sel = select->mask.AllocatedRect();
    // The selection's allocated area is moved into layer coordinates, the same space as undoRect.
    sel.x -= ox;
    sel.y -= oy;
    // undoRect is copied first so the output of GetAnd is not also one of its inputs. For example,
    // a shape of (156, 0, 128, 128) and a selection of (0, 0, 200, 50) give (156, 0, 44, 50).
    const NRECT shape = *undoRect;
    undoRect->GetAnd(&shape, &sel);
}

NRECT CMangaAct::Fill64_(TBpp32 color, Tile8* mask, CMangaEngine* doc, CMangaUndo* undo, std::string label) {
    const CMangaLayer* layer = ActiveLayer(doc);
    CBltInfo<TBpp64> info;
    info.color = Bpp64(color);
    if (color.value == 0) {
        info.type = TBltType::SubAlpha;
    } else {
        // A null layer falls through to NormalDA.
        info.type = layer != nullptr && layer->ProtectAlpha() ? TBltType::Normal : TBltType::NormalDA;
    }
    return FillStore<Tile64>(Store64, info, mask, doc, undo, label);
}

NRECT CMangaAct::Fill32_(TBpp32 color, Tile8* mask, CMangaEngine* doc, CMangaUndo* undo, std::string label) {
    const CMangaLayer* layer = ActiveLayer(doc);
    CBltInfo<TBpp32> info;
    // The same blend choice as Fill64_, but the colour is used as given, with no Bpp64 conversion.
    info.color = color;
    if (color.value == 0) {
        info.type = TBltType::SubAlpha;
    } else {
        info.type = layer != nullptr && layer->ProtectAlpha() ? TBltType::Normal : TBltType::NormalDA;
    }
    return FillStore<Tile32>(Store32, info, mask, doc, undo, label);
}

NRECT CMangaAct::Fill8_(TBpp32 color, Tile8* mask, CMangaEngine* doc, CMangaUndo* undo, std::string label) {
    CBltInfo<TBpp8> info;
    if (color.value == 0) {
        // Colour 0 subtracts through the mask instead of laying a density.
        info.type = TBltType::Sub;
        info.color = TBpp8(0);
    } else {
        info.type = TBltType::Color;
        // For example, RGB (30, 60, 90) has a mean of 60 and gives a density of 195.
        info.color = TBpp8(static_cast<uint8_t>(255 - ARGB2Y2(color)));
    }
    return FillStore<Tile8>(Store8, info, mask, doc, undo, label);
}

NRECT CMangaAct::Fill1_(TBpp32 color, Tile8* mask, CMangaEngine* doc, CMangaUndo* undo, std::string label) {
    CBltInfo<TBpp1> info;
    // Only a dark, non-zero colour takes Or. Colour 0 and light colours both take Sub and clear
    // bits.
    info.type = color.value != 0 && SetsBits(color) ? TBltType::Or : TBltType::Sub;
    return FillStore<Tile1>(Store1, info, mask, doc, undo, label);
}

NRECT CMangaAct::Fill1HT_(TBpp32 color, Tile8* mask, int lines, int dpi, CMangaEngine* doc, CMangaUndo* undo,
                          std::string label) {
    CMangaLayer* layer = ActiveLayer(doc);
    if (layer == nullptr || mask == nullptr) return NRECT();
    CMangaSelect* select = SelectInUse(doc);
    NRECT maskRect, undoRect;
    GetFillRect(layer, select, mask, &maskRect, &undoRect);

    Tile1 dots;
    // The dots are drawn into a temporary image the size of the mask. If that image or the screen
    // cannot be made, the function returns before any undo record and leaves the layer unchanged.
    if (!dots.Resize(mask->Width(), mask->Height())) return NRECT();
    CHalftoneData screen;
    if (!screen.Create(HALFTONE_CIRCLE, lines, dpi)) return NRECT();
    // The screen is computed over the whole mask, not only over maskRect.
    CMangaLayer::UpdateHalftone(screen, dots, *mask, 0, 0, mask->Width(), mask->Height(), layer->OfsX(), layer->OfsY());

    Tile1& store = layer->image1;
    // The undo record is pushed only after both allocations have succeeded.
    PushFillUndo(undo, store, undoRect, UndoLayerIndex(doc), label);
    // Colour 0 has grey level 0 and sets dots: a screen has no transparent case.
    const bool set = SetsBits(color);
    const int ox = layer->OfsX(), oy = layer->OfsY();
    if (maskRect.w > 0 && maskRect.h > 0) {
        if (select != nullptr) {
            // Every dot writes this one value, so a light colour clears the bits under the dots.
            const TBpp1 value(static_cast<uint8_t>(set ? 1 : 0));
            for (int y = maskRect.y; y < maskRect.y + maskRect.h; ++y) {
                for (int x = maskRect.x; x < maskRect.x + maskRect.w; ++x) {
                    if (PointGet(&dots, x, y).value == 0) continue;
                    // A dot is kept only where the selection mask exists and is 128 or more. This
                    // is a hard cut, not a blend.
                    if (!PointInside(&select->mask, x, y) || select->mask.PixelGet(x, y).value < 128) continue;
                    // The shift into layer coordinates is done in 64 bits, so a large offset
                    // cannot overflow int.
                    PointSet(&store, static_cast<int64_t>(x) - ox, static_cast<int64_t>(y) - oy, value);
                }
            }
        } else {
            CBltInfo<TBpp1> info;
            info.type = set ? TBltType::Or : TBltType::Sub;
            // Without a selection, the dot image is blitted at layer coordinates, and only its set
            // pixels set or clear bits.
            store.Blt(&info, maskRect.x - ox, maskRect.y - oy, &dots, maskRect.x, maskRect.y, maskRect.w, maskRect.h);
        }
        const NRECT written(maskRect.x - ox, maskRect.y - oy, maskRect.w, maskRect.h);
        store.Optimize(&written);
    }
    return undoRect;
}

void CMangaAct::ApplyWithMask1(NRECT& rect, Tile1& src, Tile1& dst, Tile8& mask, int maskX, int maskY) {
    for (int y = rect.y; y < rect.y + rect.h; ++y) {
        for (int x = rect.x; x < rect.x + rect.w; ++x) {
            // The mask is read at the dst position plus the shift. For example, rect x 10 with
            // maskX 5 reads mask x 15.
            const int64_t mx = static_cast<int64_t>(x) + maskX, my = static_cast<int64_t>(y) + maskY;
            if (!PointInside(&mask, mx, my)) continue;
            // Mask values below 128 leave the bit as it is, and 128 or more copies the src bit.
            if (mask.PixelGet(static_cast<int>(mx), static_cast<int>(my)).value < 128) continue;
            PointSet(&dst, x, y, PointGet(&src, x, y));
        }
    }
}

void CMangaAct::ApplyWithMask8(NRECT& rect, Tile8& src, Tile8& dst, Tile8& mask, int maskX, int maskY) {
    for (int y = rect.y; y < rect.y + rect.h; ++y) {
        for (int x = rect.x; x < rect.x + rect.w; ++x) {
            const int64_t mx = static_cast<int64_t>(x) + maskX, my = static_cast<int64_t>(y) + maskY;
            if (!PointInside(&mask, mx, my)) continue;
            const uint32_t m = mask.PixelGet(static_cast<int>(mx), static_cast<int>(my)).value;
            // A zero mask skips the write entirely, so a flat dst tile is not touched there.
            if (m == 0 || !PointInside(&dst, x, y)) continue;
            const uint32_t v = PointGet(&src, x, y).value;
            const uint32_t old = dst.PixelGet(x, y).value;
            // For example, src 200, old 100 and mask 128 give (25600 + 12700) / 255 = 150 after
            // truncation. The largest sum, 65025, fits easily in 32 bits.
            PointSet(&dst, x, y, TBpp8(static_cast<uint8_t>((v * m + old * (255 - m)) / 255)));
        }
    }
}

}  // namespace neet
