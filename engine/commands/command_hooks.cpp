// The edit commands put into the table input handling calls them through.
// Each command issue adds its rows here; rows without a command stay empty.
#include "engine/input/command_hooks.h"

#include "engine/commands/bucket.h"
#include "engine/commands/fill_commands.h"
#include "engine/commands/layer_stack.h"
#include "engine/commands/gradient_fill.h"
#include "engine/commands/transform_handles.h"
#include "engine/commands/clipboard_commands.h"
#include "engine/commands/select_commands.h"
#include "engine/commands/layer_rotate.h"
#include "engine/commands/frame_division.h"
#include "engine/commands/manga_act.h"
#include "engine/commands/material.h"
#include "engine/commands/undo_apply.h"
#include "engine/input/event.h"

namespace neet {

// Fills the table that input handling calls through, so it must run before any command is
// dispatched; rows it does not set stay empty.
void RegisterCommandHooks() {
    CommandHooks().UndoRedoAct = &UndoRedoAct;
    CommandHooks().EventFillBucket = &EventFillBucket;
    // The fill, layer-move, select and comic rows are set by their own registration functions.
    RegisterFillHooks();
    RegisterLayerMoveHooks();
    CommandHooks().OnTransform = &OnTransform;
    // The transform handler takes the event's mouse state, not the event; the wrapper always
    // returns 0.
    CommandHooks().TransformOp = [](CMangaEvent* e, win::HWND wnd, double x, double y, double prevX, double prevY,
                                    double dx, double dy) -> uint32_t {
        TransformOp(e->Mouse(), wnd, x, y, prevX, prevY, dx, dy);
        return 0;
    };
    // The gradient fills return nothing, so these wrappers fit them to the table's uint32_t form
    // and always give 0.
    CommandHooks().EventFillGrad = [](CMangaEvent* e, int x0, int y0, int x1, int y1, TCallbackFunc cb) -> uint32_t {
        EventFillGrad(e, x0, y0, x1, y1, cb);
        return 0;
    };
    CommandHooks().EventFillGrad2 = [](CMangaEvent* e, int x0, int y0, int x1, int y1, TCallbackFunc cb) -> uint32_t {
        EventFillGrad2(e, x0, y0, x1, y1, cb);
        return 0;
    };
    // EventCut is stored directly because it already returns its own flags: 0x121 or 0.
    CommandHooks().EventCut = &EventCut;
    // EventCopy returns nothing, so the row always gives 0.
    CommandHooks().EventCopy = [](CMangaEvent* e) -> uint32_t {
        EventCopy(e);
        return 0;
    };
    RegisterSelectHooks();
    CommandHooks().EventLayerRotate = &EventLayerRotate;
    RegisterComicHooks();
    CommandHooks().EventUpperMaterial = &EventUpperMaterial;
    CommandHooks().EventLowerMaterial = &EventLowerMaterial;
    CommandHooks().EventDeleteMaterial = &EventDeleteMaterial;
    // Forwards the event, layer and object unchanged, with no result.
    CommandHooks().VectorEdit = [](CMangaEvent* e, CMangaLayer* layer, CMangaVector* object) {
        CMangaAct::VectorEdit(e, layer, object);
    };
}

}  // namespace neet
