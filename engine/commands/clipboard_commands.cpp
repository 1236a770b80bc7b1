// The clipboard commands: the image each puts on or takes from the clipboard,
// the copy record, and the cut's removal with undo.
#include "engine/commands/clipboard_commands.h"

#include <string>
#include <type_traits>

#include "engine/base/message.h"
#include "engine/base/system.h"
#include "engine/commands/layer_add.h"
#include "engine/commands/manga_act.h"
#include "engine/document/compositor.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/select.h"
#include "engine/document/system_settings.h"
#include "engine/document/undo.h"
#include "engine/image/blt.h"
#include "engine/image/clipboard.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/rect_blt.h"
#include "engine/input/event.h"

namespace neet {

namespace {

constexpr TMangaString kKeepOpacity = 12;
constexpr uint32_t kCutFlags = 0x121;
constexpr uint32_t kPasteFlags = 0x9A0;

class CWaitCursor {
public:
    CWaitCursor() : previous_(BeginWaitCursor()) {}
    ~CWaitCursor() { EndWaitCursor(previous_); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

private:
    win::HCURSOR previous_;
};

CMangaEngine* DocOf(CMangaEvent* event) { return event != nullptr ? event->Core() : nullptr; }

// Records where the copy lies and which document it came from; the
// resolution only for a copy (a cut leaves it).
void RecordCopy(CMangaEngine* doc, int x, int y, bool dpi) {
    CMangaSystem* system = doc->system;
    if (system == nullptr) return;
    system->copyX = x;
    system->copyY = y;
    system->copySource = static_cast<const void*>(doc);
    if (dpi) system->SetCopyDpi(doc->Dpi());
}

// The erasing blend of a mask's complement for each depth: what lies outside
// the selection goes, soft edges are scaled by the mask.
template <class Tile>
TBltType OutsideOp() {
    return std::is_same_v<Tile, Tile32> ? TBltType::SubAlpha_I : TBltType::Sub_I;
}
// The erasing blend of the mask itself.
template <class Tile>
TBltType InsideOp() {
    return std::is_same_v<Tile, Tile32> ? TBltType::SubAlpha : TBltType::Sub;
}

// src (canvas-placed at (srcX, srcY)) cropped to the selection's box r and
// cleared outside the selection, in out.
template <class Tile>
bool CropToSelection(Tile& out, Tile& src, int srcX, int srcY, Tile8& mask, const NRECT& r) {
    if (!out.Resize(r.w, r.h)) return false;
    CBltInfo<typename Tile::PixelType> copy;
    copy.type = TBltType::Copy;
    BltRect(&copy, &out, srcX - r.x, srcY - r.y, &src, 0, 0, src.Width(), src.Height());
    CBltInfo<typename Tile::PixelType> cut;
    cut.type = OutsideOp<Tile>();
    BltRect(&cut, &out, 0, 0, &mask, r.x, r.y, r.w, r.h);
    return true;
}

template <class Tile>
bool CopyCropped(Tile& src, int srcX, int srcY, Tile8& mask, const NRECT& r) {
    Tile out;
    return CropToSelection(out, src, srcX, srcY, mask, r) && SetClipboard(&out);
}

// A layer's own pixels without a selection: a layer moved left or up loses
// the empty margin before its first pixels.
template <class Tile>
void CopyWhole(Tile& src, const CMangaLayer* layer) {
    if (layer->OfsX() >= 0 && layer->OfsY() >= 0) {
        SetClipboard(&src);
        return;
    }
    NRECT b = src.AllocatedRectDetail();
    if (b.IsNull()) b.Set(0, 0, 0, 0);
    Tile out;
    if (!out.Resize(src.Width() - b.x, src.Height() - b.y)) return;
    CBltInfo<typename Tile::PixelType> info;
    info.type = TBltType::Or;
    BltRect(&info, &out, -b.x, -b.y, &src, 0, 0, src.Width(), src.Height());
    SetClipboard(&out);
}

// The selected pixels of a layer's store to the clipboard, then removed from
// it under one undo record. False, nothing changed, when the clipboard could
// not be set.
template <class Tile>
bool CutStore(CMangaEvent* event, CMangaLayer* layer, Tile& store, Tile8& mask, const NRECT& r, const NRECT& rl,
              int index) {
    Tile out;
    if (!CropToSelection(out, store, layer->OfsX(), layer->OfsY(), mask, r) || !SetClipboard(&out)) return false;
    event->Undo()->PushUndoRect(store, &rl, index, "Cut");
    CBltInfo<typename Tile::PixelType> info;
    info.type = InsideOp<Tile>();
    BltRect(&info, &store, rl.x, rl.y, &mask, r.x, r.y, r.w, r.h);
    layer->Edit();
    return true;
}

}  // namespace

void EventCopy(CMangaEvent* event) {
    CMangaEngine* doc = DocOf(event);
    if (doc == nullptr) return;
    CWaitCursor wait;
    CMangaLayer* layer = CMangaAct::ActiveLayer(doc);
    CMangaSelect* select = CMangaAct::SelectInUse(doc);
    const NRECT r = select != nullptr ? select->mask.AllocatedRectDetail() : NRECT();
    int x = 0, y = 0;
    if (layer == nullptr) {
        // Nothing to copy.
    } else if (layer->IsText()) {
        SetClipboard(&layer->image32);
    } else if (layer->IsFolder()) {
        Tile32 img;
        img.Resize(doc->width, doc->height);
        doc->raster->RasterizeFolder(&img, layer);
        if (select != nullptr) {
            CopyCropped(img, 0, 0, select->mask, r);
            x = r.x;
            y = r.y;
        } else {
            SetClipboard(&img);
        }
    } else if (layer->Is32Bpp() || layer->Is8Bpp() || layer->Is1Bpp()) {
        auto copy = [&](auto& store) {
            if (select != nullptr) {
                x = r.x;
                y = r.y;
                CopyCropped(store, layer->OfsX(), layer->OfsY(), select->mask, r);
            } else {
                CopyWhole(store, layer);
            }
        };
        if (layer->Is32Bpp())
            copy(layer->image32);
        else if (layer->Is8Bpp())
            copy(layer->image8);
        else
            copy(layer->image1);
    }
    RecordCopy(doc, x, y, true);
}

void EventCopyCombined(CMangaEvent* event) {
    CMangaEngine* doc = DocOf(event);
    if (doc == nullptr) return;
    CWaitCursor wait;
    CRasterizeOption option;
    option.ignoredColor = false;
    option.halftoneGray = false;
    option.bgColor = TBpp32(0u);
    CMangaSelect* select = CMangaAct::SelectInUse(doc);
    Tile32 img;
    img.Resize(doc->width, doc->height);
    int x = 0, y = 0;
    if (select != nullptr) {
        const NRECT r = select->mask.AllocatedRectDetail();
        doc->raster->Rasterize(&img, option, r.y, r.h, nullptr);
        CopyCropped(img, 0, 0, select->mask, r);
        x = r.x;
        y = r.y;
    } else {
        doc->raster->Rasterize(&img, option);
        SetClipboard(&img);
    }
    RecordCopy(doc, x, y, true);
}

uint32_t EventCut(CMangaEvent* event) {
    CMangaEngine* doc = DocOf(event);
    CMangaLayer* layer = CMangaAct::ActiveLayer(doc);
    CMangaSelect* select = CMangaAct::SelectInUse(doc);
    if (layer == nullptr || select == nullptr) return 0;
    CWaitCursor wait;
    const NRECT r = select->mask.AllocatedRectDetail();
    NRECT rl = r;
    rl.Move(-layer->OfsX(), -layer->OfsY());
    const int index = CMangaAct::UndoLayerIndex(doc);
    bool done = true;
    if (layer->Is32Bpp())
        done = CutStore(event, layer, layer->image32, select->mask, r, rl, index);
    else if (layer->Is8Bpp())
        done = CutStore(event, layer, layer->image8, select->mask, r, rl, index);
    else if (layer->Is1Bpp())
        done = CutStore(event, layer, layer->image1, select->mask, r, rl, index);
    // A cut whose copy could not be put on the clipboard would lose the
    // pixels: it changes nothing instead.
    if (!done) return 0;
    RecordCopy(doc, r.x, r.y, false);
    if (!layer->TypeBitmap()) return 0;
    CMangaAct::LayerEdit(event->View(), layer, rl);
    return kCutFlags;
}

uint32_t EventPaste(CMangaEvent* event, win::HWND owner) {
    CImage32 image32;
    CImage8 image8;
    CImage1 image1;
    int depth = 0;
    if (!GetClipImage(&image32, &image8, &image1, &depth)) return 0;
    if (depth == 1) {
        EventLayerAdd(event, &image1, "Paste (1bpp)");
    } else if (depth == 8) {
        EventLayerAdd(event, &image8, "Paste (8bpp)");
    } else {
        if (!IsLocalClippedBitmap() &&
            NDialog::Show(owner, S(kKeepOpacity), NDialog::kInformation, NDialog::kYesNo) != NDialog::kResultYes)
            image32.Filter(FILTER_OR, TBpp32(0xFF000000u));
        EventLayerAdd(event, &image32, "Paste (32bpp)");
    }
    return kPasteFlags;
}

}  // namespace neet
