// One undo or redo on a document: pop a record (the history captures its redo
// twin first), put the document back by the record's kind, refresh the view
// (only the touched part for pixel records) and return the update-flag word
// the main window refreshes its panels by.
#pragma once

#include <cstdint>

#include "platform/win/handles.h"

namespace neet {

class CMangaEngine;
class CMangaUndo;
class CMangaView;
struct TUndoData;

// mode 0 undoes, 1 redoes; any other mode applies nothing but refreshes the
// view. *kind (when given) receives −1, then the applied record's kind.
// Returns the update flags, 0 when nothing was applied. Runs on the UI thread
// holding the document lock, so it never interleaves with a stroke's
// write-back. A view holding a floating transform or part move makes it
// change nothing and return 0.
uint32_t UndoRedoAct(int mode, win::HWND wnd, CMangaEngine* doc, CMangaView* view, CMangaUndo* undo, int* kind);

// The update flags a record kind returns; 0 for a number that names no kind.
uint32_t UndoFlags(int kind);

// Applies one record to the document (redo: the record is a twin going
// forward). Answers whether the kind is one this program applies yet.
bool ApplyUndoRecord(const TUndoData& rec, bool redo, win::HWND wnd, CMangaEngine* doc, CMangaView* view);

}  // namespace neet
