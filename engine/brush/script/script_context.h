// The bookkeeping of one script interpreter state, shared by the host and the
// bs_ functions of this folder (the only folder that includes the Lua headers).
//
// Every state is made by the host with its own allocator, whose user data is
// this record: the memory the state holds against its cap, the deadline of
// the host call running now, and the brush the state belongs to. The bs_
// functions and the count hook reach it through lua_getallocf, so they find
// their brush without any process-wide current brush.
#pragma once

#include <lua.hpp>

#include <cstddef>
#include <cstdint>

namespace neet {

class CMangaBrush;

struct CScriptContext {
    CMangaBrush* brush = nullptr;
    size_t used = 0;        // bytes the state holds
    size_t limit = 0;       // bytes it may hold
    uint64_t deadline = 0;  // NTick of the end of the current host call
    bool timedOut = false;  // the current call ran past its deadline
    bool outOfMemory = false;
};

// The record of a state made by the host.
inline CScriptContext* ScriptContext(lua_State* L) {
    void* ud = nullptr;
    lua_getallocf(L, &ud);
    return static_cast<CScriptContext*>(ud);
}

// The brush whose state runs the calling function (never null in a host state).
inline CMangaBrush& ScriptBrush(lua_State* L) { return *ScriptContext(L)->brush; }

// The bs_ functions in the order Register installs them.
struct TScriptFunction {
    const char* name;
    lua_CFunction fn;
};
extern const TScriptFunction kScriptFunctions[];
extern const int kScriptFunctionCount;

}  // namespace neet
