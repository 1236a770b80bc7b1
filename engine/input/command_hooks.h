// The table through which input handling reaches the edit commands, which sit
// above it: one function pointer per command, filled once at start-up by
// RegisterCommandHooks. A row left empty makes its caller change nothing.
#pragma once

namespace neet {

// Fills the table with the edit commands; the program calls it before it
// creates its windows. No command is built yet, so no row is filled.
void RegisterCommandHooks();

}  // namespace neet
