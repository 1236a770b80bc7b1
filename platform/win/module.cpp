/*
 * Keeps a registry of pseudo-modules keyed by lower-cased name, guarded by a single mutex and
 * created on first use with the two built-in modules. Each module has a handle fixed at its first
 * definition, a definition made of exports and an availability rule, and a load count.
 * LoadLibraryW asks the rule and then counts a load. GetProcAddress and GetModuleHandleW answer
 * only while the count is above zero, and FreeLibrary takes one load back.
 */
#include "platform/win/module.h"

#include <QString>

#include <mutex>
#include <unordered_map>
#include <utility>

#include "platform/win/pointer.h"
#include "platform/win/wintab.h"

namespace win {

namespace {

// loads counts LoadLibraryW successes not yet matched by FreeLibrary.
struct Module {
    HMODULE handle = 0;
    ModuleDefinition definition;
    int loads = 0;
};

struct Registry {
    std::mutex mutex;
    std::unordered_map<std::wstring, Module> byName;  // lower-case names
    // Handles start at 1, so 0 keeps meaning no module.
    HMODULE next = 1;

    Registry() {
        Add(L"wintab32.dll", WintabModule());
        Add(L"user32.dll", PointerModule());
    }
    // A redefinition keeps the existing handle. For example, wintab32.dll gets 1 and user32.dll
    // gets 2, and redefining wintab32.dll keeps 1 while replacing its exports.
    Module& Add(const std::wstring& key, ModuleDefinition def) {
        Module& m = byName[key];
        if (m.handle == 0) m.handle = next++;
        m.definition = std::move(def);
        return m;
    }
    // A linear scan; handles are unique because each comes from next++.
    Module* Find(HMODULE h) {
        for (auto& [name, m] : byName)
            if (m.handle == h) return &m;
        return nullptr;
    }
};

Registry& Modules() {
    static Registry registry;
    return registry;
}

std::wstring Key(const wchar_t* name) {
    return name == nullptr ? std::wstring() : QString::fromWCharArray(name).toLower().toStdWString();
}

}  // namespace

ModuleDefinition DefineModule(const std::wstring& name, ModuleDefinition definition) {
    Registry& r = Modules();
    std::lock_guard lock(r.mutex);
    const std::wstring key = Key(name.c_str());
    ModuleDefinition former;
    // The old definition is moved out before Add overwrites it, so the caller can restore it
    // later.
    if (auto it = r.byName.find(key); it != r.byName.end()) former = std::move(it->second.definition);
    r.Add(key, std::move(definition));
    return former;
}

HMODULE LoadLibraryW(const wchar_t* name) {
    Registry& r = Modules();
    std::function<bool()> available;
    {
        std::lock_guard lock(r.mutex);
        auto it = r.byName.find(Key(name));
        if (it == r.byName.end()) return 0;
        available = it->second.definition.available;
    }
    // Asked outside the lock: the rule may look at the desktop.
    if (available && !available()) return 0;
    std::lock_guard lock(r.mutex);
    // The lookup is repeated instead of reusing the first iterator, because a DefineModule between
    // the two locks may have rehashed the map.
    auto it = r.byName.find(Key(name));
    if (it == r.byName.end()) return 0;
    ++it->second.loads;
    return it->second.handle;
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
    if (name == nullptr) return nullptr;
    Registry& r = Modules();
    std::lock_guard lock(r.mutex);
    Module* m = r.Find(module);
    // A known handle whose loads are all freed hands out no exports.
    if (m == nullptr || m->loads == 0) return nullptr;
    for (const ModuleExport& e : m->definition.exports)
        if (e.name == name) return e.proc;
    return nullptr;
}

bool FreeLibrary(HMODULE module) {
    Registry& r = Modules();
    std::lock_guard lock(r.mutex);
    Module* m = r.Find(module);
    // The count never drops below zero; a surplus free is refused.
    if (m == nullptr || m->loads == 0) return false;
    --m->loads;
    return true;
}

HMODULE GetModuleHandleW(const wchar_t* name) {
    Registry& r = Modules();
    std::lock_guard lock(r.mutex);
    auto it = r.byName.find(Key(name));
    return it != r.byName.end() && it->second.loads > 0 ? it->second.handle : 0;
}

}  // namespace win
