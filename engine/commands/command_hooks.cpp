// The edit commands put into the table input handling calls them through.
// Each command issue adds its rows here; rows without a command stay empty.
#include "engine/input/command_hooks.h"

#include "engine/commands/bucket.h"
#include "engine/commands/fill_commands.h"
#include "engine/commands/layer_stack.h"
#include "engine/commands/undo_apply.h"

namespace neet {

void RegisterCommandHooks() {
    CommandHooks().UndoRedoAct = &UndoRedoAct;
    CommandHooks().EventFillBucket = &EventFillBucket;
    RegisterFillHooks();
    RegisterLayerMoveHooks();
}

}  // namespace neet
