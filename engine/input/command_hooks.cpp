/*
 * The hook table lives in a function-local static; resetting empties every row, then registers
 * again.
 */
#include "engine/input/command_hooks.h"

namespace neet {

CCommandHooks& CommandHooks() {
    static CCommandHooks hooks;
    return hooks;
}

void ResetCommandHooks() {
    CommandHooks() = CCommandHooks{};
    RegisterCommandHooks();
}

}  // namespace neet
