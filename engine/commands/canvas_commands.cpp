// The canvas commands of the Image menu.
#include "engine/commands/canvas_commands.h"

#include <string>

#include "engine/base/system.h"
#include "engine/commands/manga_act.h"
#include "engine/document/compositor.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/select.h"
#include "engine/document/system_settings.h"
#include "engine/document/undo.h"
#include "engine/image/blt.h"
#include "engine/image/rect_blt.h"
#include "engine/input/event.h"

namespace neet {

namespace {

// Gives null for a null event, so each command tests only the result; a non-null document also
// means the event itself is non-null for the later event->Undo() calls.
CMangaEngine* DocOf(CMangaEvent* event) { return event != nullptr ? event->Core() : nullptr; }

// The wait cursor for the scope of a command.
class CWaitScope {
public:
    // The cursor in place before the command is kept and put back by the destructor, so every
    // return path restores it, early returns included; copying is deleted because a copy would
    // restore it twice.
    CWaitScope() : previous_(BeginWaitCursor()) {}
    ~CWaitScope() { EndWaitCursor(previous_); }
    CWaitScope(const CWaitScope&) = delete;
    CWaitScope& operator=(const CWaitScope&) = delete;

private:
    win::HCURSOR previous_;
};

// One row of kRotateRows, which EventRotate indexes by the TCanvasRotateType value, so the rows
// must stay in that enum's order: value 3 gives "Rotate (Mirror)", UndoRotMirror and RotateMirror.
struct TRotateRow {
    const char* label;
    TUndoRotType undo;
    CMangaEngine::TRotate code;
};

// By TCanvasRotateType: the undo label, the code the record keeps and the
// document's own code, whose numbering differs.
constexpr TRotateRow kRotateRows[] = {
    {"Rotate (Right)", UndoRotRight, CMangaEngine::RotateRight},
    {"Rotate (Left)", UndoRotLeft, CMangaEngine::RotateLeft},
    {"Rotate (180deg)", UndoRot180, CMangaEngine::Rotate180},
    {"Rotate (Mirror)", UndoRotMirror, CMangaEngine::RotateMirror},
    {"Rotate (Upside Down)", UndoRotUpsideDown, CMangaEngine::RotateUpsideDown},
};

}  // namespace

void EventTrim(CMangaEvent* event, bool deleteCropped, TCallbackFunc progress) {
    CMangaEngine* doc = DocOf(event);
    if (doc == nullptr || event->Undo() == nullptr) return;
    CCommandLock lock;
    // While the lock is held elsewhere the command returns before any record is pushed.
    if (!lock.Held()) return;
    CMangaSelect* select = CMangaAct::ActiveSelect(doc);
    if (select == nullptr) return;
    // A mask whose stored tiles hold only zeros has no box: cropping to it
    // would leave a canvas without area, so the command refuses.
    const NRECT crop = select->mask.AllocatedRectDetail();
    if (crop.IsNull() || crop.w <= 0 || crop.h <= 0) return;

    // The whole-document record is pushed before anything changes, so undo brings back the
    // uncropped canvas and the rectangle selection cleared next.
    event->Undo()->PushUndoCore(*doc, "Trimming");
    if (select->type == SelectTypeRect) select->Clear();
    doc->Trim(&crop, deleteCropped, progress);
    doc->Edit();
}

void EventRotate(CMangaEvent* event, TCanvasRotateType type, TCallbackFunc progress) {
    CMangaEngine* doc = DocOf(event);
    if (doc == nullptr) return;
    CWaitScope wait;
    const int i = static_cast<int>(type);
    // A value outside 0..4, or no undo stack, skips both the record and the turn; the Edit below
    // still runs.
    if (i >= 0 && i < static_cast<int>(std::size(kRotateRows)) && event->Undo() != nullptr) {
        const TRotateRow& row = kRotateRows[i];
        event->Undo()->PushUndoRotate(UndoRotate, row.undo, row.label);
        doc->Rotate(row.code, progress);
    }
    doc->Edit();
}

void EventDraftDelete(CMangaEvent* event) {
    CMangaEngine* doc = DocOf(event);
    if (doc == nullptr || event->Undo() == nullptr) return;
    CWaitScope wait;
    event->Undo()->PushUndoCore(*doc, "Delete Draft");
    CMangaSystem* system = doc->system;
    // The ants setting is saved and switched off while layers are removed; at the end it is on if
    // it was on before or was turned on meanwhile.
    const bool ants = system != nullptr && system->antsEnabled;
    if (system != nullptr) system->antsEnabled = false;
    // Each pass rescans from index 0, since a removal shifts the indices of the layers after it.
    for (;;) {
        int found = -1;
        for (int i = 0; i < doc->layers.Count(); ++i) {
            const CMangaLayer* l = doc->LayerAt(i);
            if (l != nullptr && l->Draft()) {
                found = i;
                break;
            }
        }
        if (found < 0) break;
        const int before = doc->layers.Count();
        doc->RemoveLayer(found);
        if (doc->layers.Count() >= before) break;  // a layer that cannot go would loop for ever
    }
    doc->Edit();
    // The last index is the top of the stack.
    doc->SetActive(doc->layers.Count() - 1);
    if (system != nullptr) system->antsEnabled = ants || system->antsEnabled;
}

bool CanDraftDelete(CMangaEvent* event) {
    const CMangaEngine* doc = DocOf(event);
    if (doc == nullptr) return false;
    bool draft = false, plain = false;
    for (int i = 0; i < doc->layers.Count(); ++i) {
        const CMangaLayer* l = doc->LayerAt(i);
        if (l == nullptr) continue;
        (l->Draft() ? draft : plain) = true;
    }
    // A document of drafts only gives false, as does one with no draft.
    return draft && plain;
}

void EventRasterize(CMangaEvent* event, CRasterizeInfo* info) {
    CMangaEngine* doc = DocOf(event);
    if (doc == nullptr || info == nullptr || doc->raster == nullptr) return;
    CRasterizeOption option;
    option.ignoredColor = info->ignoredColor;
    option.hideText = info->hideText;
    option.halftoneGray = info->halftoneGray;
    option.SetBGColor(doc);

    const CMangaSelect* select = CMangaAct::SelectInUse(doc);
    const NRECT r = select != nullptr ? select->mask.AllocatedRectDetail() : NRECT();
    // Only a selection whose mask has a box with area crops the result; otherwise the whole canvas
    // is composited.
    if (select != nullptr && !r.IsNull() && r.w > 0 && r.h > 0) {
        Tile32 whole;
        whole.Resize(doc->width, doc->height);
        // Only the rows r.y to r.y + r.h of the canvas-sized image are composited; the box is then
        // copied to image32 at (0, 0).
        doc->raster->Rasterize(&whole, option, r.y, r.h, nullptr);
        info->image32.Resize(r.w, r.h);
        CBltInfo<TBpp32> copy;
        copy.type = TBltType::Copy;
        BltRect(&copy, &info->image32, 0, 0, &whole, r.x, r.y, r.w, r.h);
        CBltInfo<TBpp32> cut;
        cut.type = TBltType::SubAlpha_I;
        Tile8* mask = const_cast<Tile8*>(&select->mask);
        // Lowers the alpha of each pixel by the mask's complement, so pixels outside the selection
        // become transparent and soft edges are scaled.
        BltRect(&cut, &info->image32, 0, 0, mask, r.x, r.y, r.w, r.h);
    } else {
        info->image32.Resize(doc->width, doc->height);
        doc->raster->Rasterize(&info->image32, option);
    }

    const int w = info->image32.Width(), h = info->image32.Height();
    // Depth 1 narrows to 8 bits and depth 0 to 1 bit, then image32 is emptied so that only the
    // asked image holds pixels; any other depth keeps the 32-bit result.
    if (info->depth == 1) {
        info->image8.Resize(w, h);
        CBltInfo<TBpp8> down;
        down.type = TBltType::NormalDA;
        BltRect(&down, &info->image8, 0, 0, &info->image32, 0, 0, w, h);
        info->image32.Clear();
    } else if (info->depth == 0) {
        info->image1.Resize(w, h);
        CBltInfo<TBpp1> down;
        down.type = TBltType::Normal;
        BltRect(&down, &info->image1, 0, 0, &info->image32, 0, 0, w, h);
        info->image32.Clear();
    }
}

void EventRasterizeFinalize(CMangaEvent* event, CMangaEngine* other) {
    const CMangaEngine* doc = DocOf(event);
    if (doc == nullptr || other == nullptr) return;
    // The other document takes this one's resolution and guide, and its copy of the guide is then
    // hidden.
    other->SetDpi(doc->Dpi());
    other->comicGuide = doc->comicGuide;
    other->comicGuide.visible = false;
}

}  // namespace neet
