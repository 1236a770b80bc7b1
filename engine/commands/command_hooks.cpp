// The edit commands put into the table input handling calls them through.
// Each command issue adds its rows here; until then every row stays empty.
#include "engine/input/command_hooks.h"

namespace neet {

void RegisterCommandHooks() {}

}  // namespace neet
