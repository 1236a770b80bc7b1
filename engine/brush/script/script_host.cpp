// The script host: a sandboxed interpreter per stroke, the script file's
// loading, and the calls of the script's entry points (main per dab, last at
// the end of a stroke, param1 … param10, default_size and use_base when the
// brush panel asks what a script offers).
//
// Scripts come from files anyone may hand the program, so a state never gets
// io, os or package, nor the debug functions beyond traceback, nor bytecode
// loading (a crafted chunk crashes the virtual machine). Every call into the
// script runs under a deadline that a count hook checks; once past it the hook
// fires on every instruction, so neither pcall nor a coroutine can keep the
// script alive. The C functions the hook cannot interrupt are guarded by the
// size of what they are asked to do. A call that ran out of time or memory
// ends the stroke's script: nothing of it draws until the next stroke.
//
// Lua reports errors with longjmp, which skips C++ destructors: every call
// into the state that can raise runs inside lua_cpcall from a function whose
// frame owns nothing, and results are copied into the caller's record there.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>

#include "engine/base/file.h"
#include "engine/base/numeric.h"
#include "engine/base/system.h"
#include "engine/base/text.h"
#include "engine/brush/brush_script.h"
#include "engine/brush/manga_brush.h"
#include "engine/brush/script/script_context.h"
#include "engine/image/image_tile.h"
#include "platform/win/shell.h"

namespace neet {

namespace {

// ---- what the whole program shares -----------------------------------------------

std::mutex gShared;
std::wstring gRoot;
std::string gLang;
std::atomic<int> gTimeLimit{1000};

constexpr int kHookInstructions = 1000;
constexpr char kTimeLimitText[] = "script stopped: time limit";
constexpr char kMemoryLimitText[] = "script stopped: memory limit";
// The first byte of a precompiled chunk, as lua_load tells text from binary.
constexpr char kBinaryMark = '\x1b';
// Scripts are small text files; a longer file is not read whole.
constexpr uint64_t kMaxScriptBytes = uint64_t{16} << 20;
// The backtracking bound of a pattern call and the quantifiers a pattern may
// hold (each one is a level of C recursion in the matcher).
constexpr double kPatternSteps = 1e8;
constexpr int kMaxQuantifiers = 150;

// ---- the state's allocator and time budget ---------------------------------------------

void* CountingAlloc(void* ud, void* ptr, size_t osize, size_t nsize) {
    auto* c = static_cast<CScriptContext*>(ud);
    if (ptr == nullptr) osize = 0;
    if (nsize == 0) {
        std::free(ptr);
        c->used -= osize;
        return nullptr;
    }
    if (nsize > osize && nsize - osize > c->limit - c->used) {
        c->outOfMemory = true;
        return nullptr;
    }
    void* p = std::realloc(ptr, nsize);
    if (p == nullptr) {
        if (nsize > osize) {
            c->outOfMemory = true;
            return nullptr;
        }
        p = ptr;  // a shrink that failed keeps the larger block, which still serves
    }
    c->used = c->used - osize + nsize;
    return p;
}

void BudgetHook(lua_State* L, lua_Debug*) {
    CScriptContext* c = ScriptContext(L);
    if (!c->timedOut && NTick() < c->deadline) return;
    c->timedOut = true;
    // From now on every instruction of this thread raises again, so a pcall
    // that caught the error cannot go on running.
    lua_sethook(L, BudgetHook, LUA_MASKCOUNT, 1);
    luaL_error(L, "%s", kTimeLimitText);
}

// ---- the guarded library functions ------------------------------------------------------

// Saturating number to int (NaN 0): the library's own checks cast out-of-range
// doubles, which is undefined.
int ArgInt(lua_State* L, int i) { return TruncSat(luaL_checknumber(L, i), 2147483647.0); }

int SandboxRandom(lua_State* L) {
    const double r = static_cast<double>(NRand() % 32767) / 32767.0;
    switch (lua_gettop(L)) {
    case 0: lua_pushnumber(L, r); break;
    case 1: {
        const int u = ArgInt(L, 1);
        luaL_argcheck(L, 1 <= u, 1, "interval is empty");
        lua_pushnumber(L, std::floor(r * u) + 1);
        break;
    }
    case 2: {
        const double l = ArgInt(L, 1), u = ArgInt(L, 2);
        luaL_argcheck(L, l <= u, 2, "interval is empty");
        lua_pushnumber(L, std::floor(r * (u - l + 1)) + l);
        break;
    }
    default: return luaL_error(L, "wrong number of arguments");
    }
    return 1;
}

int SandboxRandomSeed(lua_State* L) {
    NSrand(static_cast<uint32_t>(ArgInt(L, 1)));
    return 0;
}

// Calls the original library function (upvalue 1) with the arguments as given.
int CallOriginal(lua_State* L) {
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

int GuardedRep(lua_State* L) {
    size_t len = 0;
    luaL_checklstring(L, 1, &len);
    const double n = luaL_checknumber(L, 2);
    if (len == 0 || !(n >= 1)) {
        lua_settop(L, 0);
        lua_pushliteral(L, "");
        return 1;
    }
    if (std::floor(n) * static_cast<double>(len) > static_cast<double>(CBrushScript::kMemoryLimit))
        return luaL_error(L, "string.rep: the result would exceed the script memory");
    return CallOriginal(L);
}

// The pattern functions backtrack: a subject of length n and a pattern of q
// quantifiers may take (n + 1)^(q + 1) steps, all inside one C call.
int GuardedPattern(lua_State* L) {
    size_t n = 0, plen = 0;
    luaL_checklstring(L, 1, &n);
    const char* p = luaL_checklstring(L, 2, &plen);
    const bool plainFind = lua_toboolean(L, lua_upvalueindex(2)) && lua_toboolean(L, 4);
    if (!plainFind) {
        int q = 0;
        for (size_t i = 0; i < plen; ++i) {
            if (p[i] == '%')
                ++i;
            else if (p[i] == '*' || p[i] == '+' || p[i] == '-' || p[i] == '?')
                ++q;
        }
        if (q > kMaxQuantifiers || (q + 1) * std::log10(static_cast<double>(n) + 1) > std::log10(kPatternSteps))
            return luaL_error(L, "pattern too costly for a subject of %d bytes",
                              static_cast<int>(std::min<size_t>(n, 2147483647)));
    }
    return CallOriginal(L);
}

// An error raised by the hook unwinds with hooks off, and the interpreter
// calls the error handler of an xpcall on the way: a script's handler would
// run unbounded. Past the deadline the handler is skipped and the message
// passes on unchanged.
int GuardedHandler(lua_State* L) {
    if (ScriptContext(L)->timedOut) return 1;
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
}

int SandboxXpcall(lua_State* L) {
    luaL_checkany(L, 2);
    lua_settop(L, 2);
    lua_pushcclosure(L, GuardedHandler, 1);
    return CallOriginal(L);
}

// Text chunks only, for loadstring(s [, name]) and load(reader [, name]).
int LoadText(lua_State* L, const char* s, size_t len, const char* name) {
    if (len > 0 && s[0] == kBinaryMark) {
        lua_pushnil(L);
        lua_pushliteral(L, "binary chunks are not loaded");
        return 2;
    }
    if (luaL_loadbuffer(L, s, len, name) != 0) {
        lua_pushnil(L);
        lua_insert(L, -2);
        return 2;
    }
    return 1;
}

int SandboxLoadString(lua_State* L) {
    size_t len = 0;
    const char* s = luaL_checklstring(L, 1, &len);
    const char* name = luaL_optstring(L, 2, s);
    return LoadText(L, s, len, name);
}

int SandboxLoad(lua_State* L) {
    luaL_checktype(L, 1, LUA_TFUNCTION);
    const char* name = luaL_optstring(L, 2, "=(load)");
    lua_settop(L, 2);
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    for (;;) {
        lua_pushvalue(L, 1);
        lua_call(L, 0, 1);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            break;
        }
        if (!lua_isstring(L, -1)) return luaL_error(L, "reader function must return a string");
        if (lua_objlen(L, -1) == 0) {
            lua_pop(L, 1);
            break;
        }
        luaL_addvalue(&b);
    }
    luaL_pushresult(&b);
    size_t len = 0;
    const char* s = lua_tolstring(L, -1, &len);
    return LoadText(L, s, len, name);
}

void SetField(lua_State* L, int table, const char* name, lua_CFunction fn) {
    lua_pushcfunction(L, fn);
    lua_setfield(L, table, name);
}

// Replaces string[name] by guard with the original as upvalue 1.
void Guard(lua_State* L, int strings, const char* name, lua_CFunction guard, bool find) {
    lua_getfield(L, strings, name);
    lua_pushboolean(L, find);
    lua_pushcclosure(L, guard, 2);
    lua_setfield(L, strings, name);
}

void OpenLibrary(lua_State* L, lua_CFunction open, const char* name) {
    lua_pushcfunction(L, open);
    lua_pushstring(L, name);
    lua_call(L, 1, 0);
}

// The sandbox: base (with coroutine), math, string, table and a debug table
// holding only traceback; then the bs_ functions.
int SetUpSandbox(lua_State* L) {
    OpenLibrary(L, luaopen_base, "");
    OpenLibrary(L, luaopen_math, LUA_MATHLIBNAME);
    OpenLibrary(L, luaopen_string, LUA_STRLIBNAME);
    OpenLibrary(L, luaopen_table, LUA_TABLIBNAME);
    OpenLibrary(L, luaopen_debug, LUA_DBLIBNAME);
    lua_settop(L, 0);

    // dofile and loadfile read files; newproxy makes userdata whose __gc runs
    // with the hook off.
    for (const char* name : {"dofile", "loadfile", "newproxy"}) {
        lua_pushnil(L);
        lua_setfield(L, LUA_GLOBALSINDEX, name);
    }
    SetField(L, LUA_GLOBALSINDEX, "loadstring", SandboxLoadString);
    SetField(L, LUA_GLOBALSINDEX, "load", SandboxLoad);
    lua_getfield(L, LUA_GLOBALSINDEX, "xpcall");
    lua_pushcclosure(L, SandboxXpcall, 1);
    lua_setfield(L, LUA_GLOBALSINDEX, "xpcall");

    lua_getfield(L, LUA_GLOBALSINDEX, LUA_DBLIBNAME);
    lua_newtable(L);
    lua_getfield(L, 1, "traceback");
    lua_setfield(L, 2, "traceback");
    lua_setfield(L, LUA_GLOBALSINDEX, LUA_DBLIBNAME);
    lua_settop(L, 0);

    lua_getfield(L, LUA_GLOBALSINDEX, LUA_MATHLIBNAME);
    SetField(L, 1, "random", SandboxRandom);
    SetField(L, 1, "randomseed", SandboxRandomSeed);
    lua_settop(L, 0);

    lua_getfield(L, LUA_GLOBALSINDEX, LUA_STRLIBNAME);
    Guard(L, 1, "rep", GuardedRep, false);
    Guard(L, 1, "find", GuardedPattern, true);
    for (const char* name : {"match", "gmatch", "gsub"}) Guard(L, 1, name, GuardedPattern, false);
    lua_settop(L, 0);

    CBrushScript::Register(L);
    return 0;
}

// ---- calls into a state -----------------------------------------------------------

// One host call: the chunk, or a global function with number arguments.
struct CHostCall {
    const char* chunk = nullptr;  // the script text, or null to call `name`
    size_t chunkSize = 0;
    const char* name = nullptr;
    int nargs = 0;
    double args[3] = {};
    int nresults = 0;
    bool onlyFunction = false;  // skip quietly when the global is no function
    // Results.
    bool skipped = false;
    std::string text;  // result 1 as a string (empty when neither string nor number)
    double numbers[4] = {};
    bool boolean = false;
};

int RunHostCall(lua_State* L) {
    auto* call = static_cast<CHostCall*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    if (call->chunk != nullptr) {
        if (luaL_loadbuffer(L, call->chunk, call->chunkSize, call->chunk) != 0) return lua_error(L);
        lua_call(L, 0, 0);
        return 0;
    }
    lua_getfield(L, LUA_GLOBALSINDEX, call->name);
    if (call->onlyFunction && !lua_isfunction(L, -1)) {
        call->skipped = true;
        return 0;
    }
    for (int i = 0; i < call->nargs; ++i) lua_pushnumber(L, call->args[i]);
    lua_call(L, call->nargs, call->nresults);
    // Nothing below raises: no conversion allocates.
    for (int i = 1; i <= call->nresults && i <= 4; ++i) call->numbers[i - 1] = lua_tonumber(L, i);
    if (call->nresults > 0) {
        call->boolean = lua_toboolean(L, 1) != 0;
        if (lua_type(L, 1) == LUA_TSTRING) {
            size_t len = 0;
            const char* s = lua_tolstring(L, 1, &len);
            call->text.assign(s, len);
        } else if (lua_type(L, 1) == LUA_TNUMBER) {
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "%.14g", lua_tonumber(L, 1));
            call->text = buffer;
        }
    }
    return 0;
}

// The error object on the top of the stack as text, without converting it in
// the state (which could need memory the state no longer has).
std::string ErrorObject(lua_State* L) {
    switch (lua_type(L, -1)) {
    case LUA_TSTRING: {
        size_t len = 0;
        const char* s = lua_tolstring(L, -1, &len);
        return std::string(s, len);
    }
    case LUA_TNUMBER: {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.14g", lua_tonumber(L, -1));
        return buffer;
    }
    default: return std::string("(error object is a ") + lua_typename(L, lua_type(L, -1)) + " value)";
    }
}

}  // namespace

// ---- CBrushScript --------------------------------------------------------------------

void CBrushScript::SetRoot(const std::wstring& root) {
    std::lock_guard<std::mutex> lock(gShared);
    gRoot = root;
}

std::wstring CBrushScript::Root() {
    std::lock_guard<std::mutex> lock(gShared);
    return gRoot;
}

void CBrushScript::SetLang(const std::string& lang) {
    std::lock_guard<std::mutex> lock(gShared);
    gLang = lang;
}

std::string CBrushScript::Lang() {
    std::lock_guard<std::mutex> lock(gShared);
    return gLang;
}

std::wstring CBrushScript::DefaultRoot() {
    std::wstring folder;
    if (win::SHGetFolderPathW(0, win::CSIDL_APPDATA, 0, 0, folder) != win::S_OK) return {};
    return folder + L"/kovrin++/brush_script/";
}

std::string CBrushScript::LangCode(int locale) { return locale == 1 ? "en" : locale == 2 ? "zh" : "ja"; }

void CBrushScript::SetTimeLimit(int ms) { gTimeLimit = std::max(ms, 1); }

int CBrushScript::TimeLimit() { return gTimeLimit; }

void CBrushScript::Init(CMangaBrush* brush) {
    if (brush == nullptr) return;
    brush->scriptMode = 0;
    brush->scriptGuide = 0;
}

void CBrushScript::Register(lua_State* L) {
    for (int i = 0; i < kScriptFunctionCount; ++i) {
        lua_pushcclosure(L, kScriptFunctions[i].fn, 0);
        lua_setfield(L, LUA_GLOBALSINDEX, kScriptFunctions[i].name);
    }
}

std::string CBrushScript::SetParam(CBrushInfo* info, bool setDefaults) {
    if (info == nullptr || info->type != BRUSH_PROGRAM) return {};
    CBrushProperty& prop = info->prop;
    prop.count = 0;
    CBrushStroke stroke;
    stroke.SetInfo(info);
    CMangaBrush brush;
    std::string result;
    // Slot i holds param(i + 1) whether or not the slots before it are
    // named, so that bs_paramN and the stored values stay on their slot; the
    // count reaches the highest named slot and the gaps stay unnamed.
    for (int i = 0; i < CBrushProperty::kSlots; ++i) {
        std::wstring name;
        int minimum = 0, maximum = 0, value = 0;
        if (brush.GetProgramParam(&stroke, i, &name, &minimum, &maximum, &value)) {
            prop.name[i] = name;
            prop.min[i] = minimum;
            prop.max[i] = maximum;
            if (setDefaults) prop.value[i] = value;
            prop.count = i + 1;
        } else {
            prop.name[i].clear();
        }
        result = brush.program.errorText;
    }
    prop.ForceValue();
    info->useBase = false;
    bool useBase = false;
    if (brush.GetProgramMark(&stroke, &useBase)) info->useBase = useBase;
    if (setDefaults) {
        double size = 10.0, ratio = 0.0;
        brush.GetProgramDefault(&stroke, &size, &ratio);
        size = std::isnan(size) ? 10.0 : std::clamp(size, CBrushInfo::kMinSize, CBrushInfo::kMaxSize);
        ratio = std::isnan(ratio) ? 0.0 : std::clamp(ratio, 0.0, 1.0);
        info->size = info->R = size;
        info->minR = ratio;
    }
    return result;
}

// ---- CMangaBrush: the host side ----------------------------------------------------

namespace {

// Runs one call with a fresh deadline. On failure the brush's errorText takes
// the message, and a call that ran out of time or memory stops the stroke's
// script.
bool Call(CMangaBrush& brush, CHostCall& call) {
    lua_State* L = brush.lua;
    CScriptContext* c = brush.luaContext;
    if (L == nullptr || c == nullptr) return false;
    c->deadline = NTick() + static_cast<uint64_t>(CBrushScript::TimeLimit());
    c->timedOut = false;
    c->outOfMemory = false;
    lua_sethook(L, BudgetHook, LUA_MASKCOUNT, kHookInstructions);
    const int status = lua_cpcall(L, RunHostCall, &call);
    lua_sethook(L, nullptr, 0, 0);
    if (status == 0) {
        lua_settop(L, 0);
        return true;
    }
    std::string text = ErrorObject(L);
    lua_settop(L, 0);
    if (c->timedOut) {
        if (text.find(kTimeLimitText) == std::string::npos) text = kTimeLimitText;
        brush.scriptStopped = true;
    } else if (status == LUA_ERRMEM) {
        text = kMemoryLimitText;
        brush.scriptStopped = true;
    }
    brush.program.errorText = text;
    return false;
}

// The script file's path: a bare name lies in the script folder.
std::wstring ScriptPath(const std::wstring& name) {
    const std::wstring root = CBrushScript::Root();
    if (!root.empty() && name.find_first_of(L"\\/") == std::wstring::npos) return root + name;
    return name;
}

template <class TI>
void SizeDirty(CDirtyRect& dirty, const CImageTile<TI>* layer) {
    if (layer != nullptr) dirty.Resize(layer->Width(), layer->Height(), kTileEdge);
}

}  // namespace

void CMangaBrush::FreeLua() {
    if (lua != nullptr) lua_close(lua);
    lua = nullptr;
    delete luaContext;
    luaContext = nullptr;
    luaLoaded = false;
    program.scratch32.reset();
    program.scratch8.reset();
    program.scratch1.reset();
}

void CMangaBrush::InitLua(CBrushStroke* stroke) {
    FreeLua();
    CBrushScript::Init(this);
    luaMouseEvent = false;
    program.width = 1.0;
    program.widthMax = 1.0;
    program.widthMin = 0.5;
    program.brushOpacity = 1.0;
    const CBrushInfo* info = stroke != nullptr ? stroke->info : nullptr;
    for (int i = 0; i < CBrushProperty::kSlots; ++i) program.params[i] = info != nullptr ? info->prop.value[i] : 0;
    // The scratch images are made by the primitive that first needs one.
    switch (depth) {
    case 32: SizeDirty(scriptDirty, buffer32.layer); break;
    case 8: SizeDirty(scriptDirty, buffer8.layer); break;
    case 1: SizeDirty(scriptDirty, buffer1.layer); break;
    default: break;
    }
    program.errorText.clear();

    luaContext = new CScriptContext;
    luaContext->brush = this;
    luaContext->limit = CBrushScript::kMemoryLimit;
    lua = lua_newstate(CountingAlloc, luaContext);
    if (lua == nullptr) {
        delete luaContext;
        luaContext = nullptr;
        program.errorText = kMemoryLimitText;
        return;
    }
    if (lua_cpcall(lua, SetUpSandbox, nullptr) != 0) {
        program.errorText = ErrorObject(lua);
        lua_settop(lua, 0);
        return;
    }

    const std::wstring name = info != nullptr ? info->scriptFile : std::wstring();
    if (name.empty()) return;
    const std::wstring path = ScriptPath(name);
    CFileRead file;
    std::string text;
    if (file.Open(path, kMaxScriptBytes)) {
        text.assign(reinterpret_cast<const char*>(file.Data()), static_cast<size_t>(file.Size()));
    } else {
        std::error_code ec;
        const std::filesystem::path p(unicode_to_utf8(path));
        // An empty file is an empty script; anything else unreadable is an error.
        if (!std::filesystem::is_regular_file(p, ec) || std::filesystem::file_size(p, ec) != 0 || ec) {
            program.errorText = "cannot read the script \"" + unicode_to_utf8(path) + "\"";
            return;
        }
    }
    if (!text.empty() && text[0] == kBinaryMark) {
        program.errorText = "\"" + unicode_to_utf8(path) + "\" is a precompiled chunk; only script text is loaded";
        return;
    }
    CHostCall call;
    call.chunk = text.c_str();
    call.chunkSize = text.size();
    luaLoaded = Call(*this, call);
}

bool CMangaBrush::CheckProgram(CBrushStroke* stroke) {
    InitLua(stroke);
    bool ok = false;
    if (luaLoaded) {
        CHostCall call;
        call.name = "main";
        call.nargs = 3;
        call.args[2] = 1.0;
        call.nresults = 1;
        ok = Call(*this, call);
    }
    FreeLua();
    return ok;
}

namespace {

// A description call: the script loaded into a fresh state, the call run
// when it loaded, the state freed. A missing or failing description function
// is normal, so the error text stays the load's.
bool Describe(CMangaBrush& brush, CBrushStroke* stroke, CHostCall& call) {
    brush.InitLua(stroke);
    bool ok = false;
    if (brush.luaLoaded) {
        const std::string kept = brush.program.errorText;
        ok = Call(brush, call);
        brush.program.errorText = kept;
    }
    brush.FreeLua();
    return ok;
}

}  // namespace

bool CMangaBrush::GetProgramParam(CBrushStroke* stroke, int index, std::wstring* name, int* minimum, int* maximum,
                                  int* value) {
    if (index < 0 || index >= CBrushProperty::kSlots) return false;
    const std::string global = "param" + std::to_string(index + 1);
    CHostCall call;
    call.name = global.c_str();
    call.nresults = 4;
    if (!Describe(*this, stroke, call)) return false;
    int lo = TruncSat(call.numbers[1], 2147483647.0), hi = TruncSat(call.numbers[2], 2147483647.0);
    if (hi < lo) std::swap(lo, hi);
    if (name != nullptr) *name = utf8_to_unicode(call.text);
    if (minimum != nullptr) *minimum = std::max(lo, 0);
    if (maximum != nullptr) *maximum = std::min(hi, 100);
    if (value != nullptr) *value = TruncSat(call.numbers[3], 2147483647.0);
    return true;
}

bool CMangaBrush::GetProgramMark(CBrushStroke* stroke, bool* useBase) {
    CHostCall call;
    call.name = "use_base";
    call.nresults = 1;
    const bool ok = Describe(*this, stroke, call);
    if (ok && useBase != nullptr) *useBase = call.boolean;
    return ok;
}

bool CMangaBrush::GetProgramDefault(CBrushStroke* stroke, double* size, double* ratio) {
    CHostCall call;
    call.name = "default_size";
    call.nresults = 2;
    if (Describe(*this, stroke, call)) {
        if (size != nullptr) *size = call.numbers[0];
        if (ratio != nullptr) *ratio = call.numbers[1];
    }
    return false;
}

void CMangaBrush::SetProgCanvas(int width, int height, int dpi, double angle) {
    program.canvasWidth = width;
    program.canvasHeight = height;
    program.canvasDpi = dpi;
    constexpr double kTurn = 6.283185307179586;
    double a = std::isfinite(angle) ? std::fmod(angle, kTurn) : 0.0;
    if (a < 0) a += kTurn;
    if (!(a < kTurn)) a = 0.0;  // -tiny + 2 pi rounds to 2 pi
    program.canvasAngle = a;
}

void CMangaBrush::DrawProgram(CMangaBrushParam* param, int index, double t, bool& drawn) {
    if (scriptStopped || param == nullptr || param->stroke == nullptr || param->info == nullptr) return;
    CBrushStroke* stroke = param->stroke;
    const CBrushInfo* info = stroke->info;
    if (info == nullptr) return;
    const double f = t - std::trunc(t);
    double x = 0, y = 0, p = 0, length = 0;
    stroke->GetInterpolate(index, f, &x, &y, &p, &length);

    if (firstPut) InitLua(stroke);
    if (!luaLoaded) return;

    const double t2 = t + 0.01;
    const double f2 = t2 - std::trunc(t2);
    double x2 = 0, y2 = 0, p2 = 0;
    stroke->GetInterpolate(f > f2 ? index + 1 : index, f2, &x2, &y2, &p2, &length);
    double dx = x2 - x, dy = y2 - y;
    const double len = std::sqrt(dx * dx + dy * dy);
    if (len != 0) {
        dx /= len;
        dy /= len;
    }
    constexpr double c = 6.123233995736766e-17;  // the double cosine of a quarter turn
    program.direction = CVector2<double>(dx, dy);
    program.normal = CVector2<double>(dx * c - dy, dy * c + dx);
    program.foreColor = param->info->color;
    program.backColor = param->info->bgColor;
    luaAA = param->info->AA;
    program.brushOpacity = info->alpha;
    program.offsetX = maskOffsetX;
    program.offsetY = maskOffsetY;
    program.width = param->radius * 2;
    program.widthMax = param->maxRadius * 2;
    program.widthMin = param->minRadius * 2;

    luaRect.SetNull();
    drawn = true;
    CHostCall call;
    call.name = "main";
    call.nargs = 3;
    call.args[0] = x;
    call.args[1] = y;
    call.args[2] = p;
    call.nresults = 1;
    Call(*this, call);  // an error in main is kept and the stroke goes on
    if (firstPut && luaRect.IsNull()) luaRect = NRECT(TruncSat(x), TruncSat(y), 1, 1);
    param->Update(&luaRect);
}

void CMangaBrush::LastProgram(CBrushStroke* stroke, CMangaBrushUpdateInfo* info, double x, double y, double pressure) {
    if (scriptStopped || stroke == nullptr || stroke->info == nullptr) return;
    if (firstPut) InitLua(stroke);
    const CBrushInfo* brush = stroke->info;
    program.width = program.widthMax = brush->Size(1.0);
    program.widthMin = brush->Size(0.0);
    program.brushOpacity = brush->alpha;
    if (!luaLoaded) return;
    CHostCall call;
    call.name = "last";
    call.nargs = 3;
    call.args[0] = x;
    call.args[1] = y;
    call.args[2] = pressure;
    call.nresults = 1;
    call.onlyFunction = true;
    Call(*this, call);
    if (call.skipped || scriptStopped) return;
    if (scriptMode != 1 || luaRect.IsNull()) return;
    switch (depth) {
    case 64:
        if (info != nullptr) UpdateBlt64(stroke->info, info, &luaRect);
        break;
    case 32:
        if (info != nullptr) UpdateBlt32(stroke->info, info, &luaRect);
        break;
    case 8:
        if (info != nullptr) UpdateBlt8(stroke->info, info, &luaRect);
        break;
    case 1: UpdateBlt1(stroke->info, &luaRect); break;
    default: break;
    }
}

}  // namespace neet
