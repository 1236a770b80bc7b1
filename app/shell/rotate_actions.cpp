/*
 * Turns the active document's canvas or its active layer. Each public command finds the active
 * window's dispatcher through ActiveEvent, then calls a document-level step. That step holds a
 * progress scope and the document lock, pushes a layer undo record where it has one, changes the
 * pixels and calls UpdateCopy. A window-level refresh follows only on success: FormUpdate with the
 * update word, or AfterLayerTurn. A layer turn rotates the store, the thumbnail and the level
 * chain of the layer's own depth.
 */
#include "app/shell/rotate_actions.h"

#include <numbers>

#include "app/common/panel_calls.h"
#include "app/docwindow/doc_window.h"
#include "app/shell/main_form.h"
#include "app/shell/stand_ins.h"
#include "engine/base/progress.h"
#include "engine/commands/manga_act.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/undo.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/rotate90.h"
#include "engine/input/canvas.h"
#include "engine/input/event.h"

namespace {

constexpr const char* kLayerRotateLabel = "Layer (Rotate)";

// A quarter or half turn of a tiled store, in place.
template <class Tiles>
void TurnStore(Tiles& store, int type) {
    // work is scratch space for the turn. A type other than the three turns leaves the store
    // untouched.
    Tiles work;
    switch (type) {
    case LayerRotRight: neet::RotRightTile(store, work, nullptr); break;
    case LayerRotLeft: neet::RotLeftTile(store, work, nullptr); break;
    case LayerRot180: neet::Rot180Tile(store, work, nullptr); break;
    default: break;
    }
}

// This does the same as TurnStore for the untiled thumbnail.
template <class Image>
void TurnThumb(Image& thumb, int type) {
    Image work;
    switch (type) {
    case LayerRotRight: neet::RotRight(thumb, work, nullptr); break;
    case LayerRotLeft: neet::RotLeft(thumb, work, nullptr); break;
    case LayerRot180: neet::Rot180(thumb, work, nullptr); break;
    default: break;
    }
}

// The store, the thumbnail and the level chain of one depth: a quarter turn
// sizes the chain anew from the turned store, a half turn keeps its sizes.
template <class Tiles, class Thumb, class Chain>
void TurnLayerDepth(neet::CMangaLayer* layer, Tiles& store, Thumb& thumb, Chain& chain, int type) {
    TurnStore(store, type);
    TurnThumb(thumb, type);
    // Move(0, 0) runs after both turns and before the chain is sized or updated.
    layer->Move(0, 0);
    // A quarter turn swaps width and height, so only then must the chain be sized again. Example:
    // 800×600 becomes 600×800, while a half turn keeps 800×600.
    if (type != LayerRot180) chain.Resize();
    chain.Update();
}

// The document window's and tool windows' refreshes after a layer turn.
void AfterLayerTurn(IDocumentWindow* window, neet::CMangaEngine* doc) {
    // The document window is resized first and the document is marked edited; then the navigator,
    // layer and undo panels refresh.
    window->FormResize();
    doc->Edit();
    PanelCall(PanelCalls().FormNavi_FormResize);
    PanelCall(PanelCalls().FormLayer_FormResize);
    PanelCall(PanelCalls().FormUndo_UpdateControl);
}

// The active, usable document window's dispatcher; null without one.
neet::CMangaEvent* ActiveEvent(IDocumentWindow** window) {
    *window = MainForm != nullptr ? MainForm->AC() : nullptr;
    // *window holds AC()'s answer even when the result is null because that window has no canvas.
    if (*window == nullptr || (*window)->DocCanvas() == nullptr) return nullptr;
    return (*window)->DocCanvas()->Event();
}

}  // namespace

double RotationAngle(double degrees, bool clockwise) {
    // Example: 90 degrees gives π/2, which becomes −π/2 when clockwise.
    const double angle = degrees / 360.0 * 2.0 * std::numbers::pi;
    return clockwise ? -angle : angle;
}

std::int32_t RotateCanvas(neet::CMangaEvent* event, neet::TCanvasRotateType type) {
    // Answering 0 makes Rotate skip FormUpdate.
    if (event == nullptr || event->Core() == nullptr) return 0;
    neet::CProgressScope progress(false);
    {
        // The inner block releases the lock before the update word is returned; the progress scope
        // outlives it.
        neet::CMangaCoreLock lock(event->Core());
        neet::EventRotate(event, type, neet::MangaCallback());
    }
    return kRotateCanvasUpdate;
}

bool RotateLayerTurn(neet::CMangaEvent* event, int type) {
    neet::CMangaEngine* doc = event != nullptr ? event->Core() : nullptr;
    neet::CMangaLayer* layer = doc != nullptr ? doc->ActiveLayer() : nullptr;
    // A vector layer or a missing undo store returns false with no record.
    if (layer == nullptr || event->Undo() == nullptr || layer->IsVector()) return false;
    neet::CProgressScope progress(false);
    neet::CMangaCoreLock lock(doc);
    // The record is pushed before the type is checked. A type outside 0..2 still records, changes
    // no pixels and returns true.
    event->Undo()->PushUndoLayer(layer, neet::CMangaAct::UndoLayerIndex(doc), kLayerRotateLabel);
    if (type >= LayerRotRight && type <= LayerRot180) {
        if (layer->Is32Bpp()) {
            TurnLayerDepth(layer, layer->image32, layer->thumb32, layer->mip32, type);
        } else if (layer->Is8Bpp()) {
            TurnLayerDepth(layer, layer->image8, layer->thumb8, layer->mip8, type);
            layer->SetHalftone();
            layer->UpdateHalftone();
        } else if (layer->Is1Bpp()) {
            // A 1-bit layer turns its 8-bit thumbnail together with its 1-bit store and chain.
            TurnLayerDepth(layer, layer->image1, layer->thumb8, layer->mip1, type);
        }
        // 64-bit, folder and text layers keep their pixels: the record stays.
    }
    // UpdateCopy runs while the lock is still held, after every recorded change.
    doc->UpdateCopy();
    return true;
}

bool RotateLayerAngle(neet::CMangaEvent* event, double angle, bool highQuality) {
    neet::CMangaEngine* doc = event != nullptr ? event->Core() : nullptr;
    neet::CMangaLayer* layer = doc != nullptr ? doc->ActiveLayer() : nullptr;
    // Unlike RotateLayerTurn, this does not refuse vector layers.
    if (layer == nullptr || event->Undo() == nullptr) return false;
    neet::CProgressScope progress(false);
    neet::CMangaCoreLock lock(doc);
    event->Undo()->PushUndoLayer(layer, neet::CMangaAct::UndoLayerIndex(doc), kLayerRotateLabel);
    layer->Rotate(angle, highQuality, neet::MangaCallback());
    doc->UpdateCopy();
    return true;
}

void Rotate(neet::TCanvasRotateType type) {
    IDocumentWindow* window = nullptr;
    neet::CMangaEvent* event = ActiveEvent(&window);
    if (event == nullptr) return;
    const std::int32_t flags = RotateCanvas(event, type);
    // A zero word means nothing turned, so the main window is not refreshed.
    if (flags != 0) MainForm->FormUpdate(flags);
}

void RotateLayer(int type) {
    IDocumentWindow* window = nullptr;
    neet::CMangaEvent* event = ActiveEvent(&window);
    if (event == nullptr) return;
    // The windows refresh only when a record was pushed.
    if (RotateLayerTurn(event, type)) AfterLayerTurn(window, event->Core());
}

void RotateLayerRad() {
    IDocumentWindow* window = nullptr;
    if (ActiveEvent(&window) == nullptr) return;
    // The angle dialog is not built yet: its stand-in answers Cancel, so
    // nothing turns and nothing is recorded.
    if (FormRot == nullptr || FormRot->ShowModal() != vcl::mrOk) return;
}

void RotateLayerRad(double angle) {
    IDocumentWindow* window = nullptr;
    neet::CMangaEvent* event = ActiveEvent(&window);
    if (event == nullptr) return;
    // The dialog-free turn always asks for the lower quality.
    if (RotateLayerAngle(event, angle, false)) AfterLayerTurn(window, event->Core());
}
