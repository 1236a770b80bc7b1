// Libraries loaded at run time by name. Here they are pseudo-modules: tables
// of our own functions under the names the program asks for ("wintab32.dll",
// "user32.dll"), each with a rule saying whether it can load on this desktop.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/win/handles.h"

namespace win {

// A module keeps its handle for the whole run. Callers cast an export to its
// own function type.
using FARPROC = void (*)();

struct ModuleExport {
    std::string name;
    FARPROC proc = nullptr;
};

struct ModuleDefinition {
    std::vector<ModuleExport> exports;
    // Asked at each load; an unset rule means the module always loads.
    std::function<bool()> available;
};

// Defines (or redefines) the module of this name (compared without regard to
// case) and returns its former definition, empty when there was none.
ModuleDefinition DefineModule(const std::wstring& name, ModuleDefinition definition);

// Loads a module and counts the load; 0 when it is unknown or cannot load now.
HMODULE LoadLibraryW(const wchar_t* name);
// The address of an export; null when the module or the export is unknown.
FARPROC GetProcAddress(HMODULE module, const char* name);
// Takes back one load; false for a module that is not loaded.
bool FreeLibrary(HMODULE module);
// The handle of a module that is loaded now; 0 when it is not.
HMODULE GetModuleHandleW(const wchar_t* name);

}  // namespace win
