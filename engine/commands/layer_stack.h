// The commands of the layer stack: reordering layers and folder blocks by a
// drag or one step at a time, duplicating and removing them, the property
// toggles and values, merging, and moving layers or a lifted part by the move
// tool, a typed distance or an alignment. Each change leaves one undo entry
// and marks the document edited.
//
// Every reordering is made on the selection marks first and then, with the
// same arguments, on the layers, so the two tables never disagree. Commands
// that show the wait cursor pair it with a scope guard on every path. Each
// command holds the document lock, so a stroke written back on the input
// thread never meets a half-changed table.
//
// Bodies: layer_order.cpp (drag, one-step moves, duplicate, remove),
// layer_property.cpp (clipping, protect alpha, lock, opacity, blend,
// visibility record), layer_merge.cpp (merge all, down, folder, combine in a
// folder), layer_move.cpp (the move tool's pending moves and their commit,
// part moves, typed and aligned moves).
#pragma once

#include <cstdint>

#include "engine/base/rect.h"
#include "engine/base/system.h"
#include "engine/base/vector2.h"
#include "engine/document/layer.h"

namespace neet {

class CMangaEngine;
class CMangaEvent;
class CMangaUndo;
class CMangaView;

// Shows the wait cursor for the scope's duration.
class CWaitCursorScope {
public:
    CWaitCursorScope() : previous_(BeginWaitCursor()) {}
    ~CWaitCursorScope() { EndWaitCursor(previous_); }
    CWaitCursorScope(const CWaitCursorScope&) = delete;
    CWaitCursorScope& operator=(const CWaitCursorScope&) = delete;

private:
    win::HCURSOR previous_;
};

// --- reordering, duplicating, removing ---

// Drops the dragged layer (or, with several marks, every marked layer and the
// members of marked folders) so that it lies directly below the layer that
// was at `drop` (the top for drop = the layer count); targetFolder names the
// folder whose row took the drop, −1 for none. Returns 0x920, also when the
// drop changed nothing.
uint32_t EventLayerInsert(CMangaView* view, CMangaUndo* undo, int drop, int dragged, int targetFolder);
void EventLayerInsert_One(CMangaView* view, CMangaUndo* undo, int drop, int dragged, int targetFolder);
void EventLayerInsert_Many(CMangaView* view, CMangaUndo* undo, int drop, int targetFolder);
// The active layer one step up or down, stepping into and out of folders.
void EventLayerInsertUpper(CMangaView* view, CMangaUndo* undo);
void EventLayerInsertLower(CMangaView* view, CMangaUndo* undo);
// A copy of the active layer, or of the marked layers, above the original.
void EventLayerDuplicate(CMangaEvent* e);
void EventLayerDuplicate_One(CMangaEvent* e);
void EventLayerDuplicate_Many(CMangaEvent* e);
// Deletes the active layer (a folder with its members) or the marked ones.
void EventLayerRemove(CMangaEvent* e);
void EventLayerRemove_One(CMangaEvent* e);
void EventLayerRemove_Many(CMangaEvent* e);

// --- properties ---
//
// With exactly one mark the active layer changes under the one-layer label;
// otherwise every marked layer gets the same value under the label with "2"
// appended (the toggles take the negation of the active layer's flag).

void EventLayerClipping(CMangaEvent* e);
void EventLayerProtectAlpha(CMangaEvent* e);
void EventLayerLocked(CMangaEvent* e);
// The opacity's low 8 bits: 300 becomes 44, −5 becomes 251.
void EventLayerAlpha(CMangaEvent* e, int opacity);
// The active layer only, whatever is marked.
void EventLayerBlend(CMangaEvent* e, TLayerMode mode);
// Records every layer's visibility before the panel changes it.
void EventBeforeChangeLayerVisible(CMangaEngine* doc, CMangaUndo* undo);

// --- merging ---

// The options of merging everything.
struct CLayerMergeInfo {
    bool keepHidden = false;  // hidden layers (and folders holding one) stay as they are
    bool keepText = false;    // text stays out of the merged image and in its layers
    bool background = false;  // the background colour goes into the merged layer
};

// Everything into one 32-bit layer over the document's background.
void EventLayerMergeAll(CMangaEvent* e);
// Everything that does not stay by the options into one layer at the bottom.
void EventLayerMergeAll(CMangaEvent* e, const CLayerMergeInfo* info);
void EventLayerMergeDown(CMangaEvent* e);
void EventLayerMergeFolder(CMangaEvent* e);
// The marked layers into a new folder above the topmost of them.
void EventLayerCombineInFolder(CMangaEvent* e);

// --- moving ---

// Adds the distance to the pending move of every layer that moves with the
// active one.
void EventLayerMove_Moving(CMangaEvent* e, const CVector2<double>& distance);
// Commits the pending moves (each axis rounded half up): 0x123 after a move,
// 0x100 when the active layer's distance rounds to (0, 0) (the pending moves
// are then left to the caller), 0 when the active layer may not move.
uint32_t EventLayerMoveMove(CMangaEvent* e, bool snap);
// EventLayerMoveMove, then every pending move cleared.
uint32_t EventLayerMove(CMangaEvent* e, bool snap);
// Commits the view's lifted part: 0x123, or 0 when the active layer is
// hidden, locked or a vector layer.
uint32_t EventLayerMovePart(CMangaEvent* e);
void EventLayerMoveOffset(CMangaEvent* e, int dx, int dy);
// Aligns the active layer's content to one of nine canvas places (codes
// 0 … 8 from the top left by rows; any other code is 0).
void EventLayerMoveAlign(CMangaEvent* e, int code);
// Adds to x and y the target place of content for codes 1 … 8.
void EventLayerMoveAlign_Align(const CMangaEngine* doc, const NRECT& content, int& x, int& y, int code);
bool CanLayerMoveAlign(CMangaEvent* e);
// Every pending move back to (0, 0).
void EventLayerMoveReset(CMangaEvent* e);
void EventLayerScroll(CMangaEvent* e, int dx, int dy);

// Puts the move tool's commands into the command table.
void RegisterLayerMoveHooks();

}  // namespace neet
