#include "engine/input/command_hooks.h"

namespace neet {

void RegisterCommandHooks() {}

}  // namespace neet
