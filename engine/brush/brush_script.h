// What every script brush of the program shares. The script host (its
// interpreter, functions and primitives, engine/brush/script/) lives beside the
// brush that runs it; the per-stroke script state (drawing mode, guide value,
// preview flags) is a member of that brush, and each interpreter state is made
// per stroke on the thread that draws it, so two brushes on two threads never
// share it. Only the script folder, the language code, the stroke count and
// the time limit are shared by the whole program.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

struct lua_State;

namespace neet {

class CBrushInfo;
class CMangaBrush;

class CBrushScript {
public:
    // Script-brush strokes begun since the program started; never reset. The
    // stroke start of a brush on any thread adds 1, so it is atomic.
    static std::atomic<int32_t> m_count;

    // The script folder (with a trailing '/'), where a bare file name is
    // looked up, and the language code scripts read ("ja", "en", "zh"). The
    // brush panel sets both before the brush list loads; any thread reads them.
    static void SetRoot(const std::wstring& root);
    static std::wstring Root();
    static void SetLang(const std::string& lang);
    static std::string Lang();
    // The settings folder's "brush_script/": the application-data folder +
    // "kovrin++/brush_script/"; empty when the user has no such folder.
    static std::wstring DefaultRoot();
    // The language code of an interface language: 1 "en", 2 "zh", else "ja".
    static std::string LangCode(int locale);

    // How long one call into a script may run (the chunk, main, last, each
    // paramN, default_size, use_base), in milliseconds; 1000 unless a test
    // changes it. Values below 1 give 1.
    static void SetTimeLimit(int ms);
    static int TimeLimit();
    // The memory one interpreter state may hold.
    static constexpr size_t kMemoryLimit = size_t{256} << 20;
    // Points a script's polygon and path may hold; more are ignored.
    static constexpr size_t kMaxPoints = size_t{1} << 20;

    // Drawing mode and guide back to 0 for a freshly loaded script.
    static void Init(CMangaBrush* brush);
    // Installs the bs_ functions as globals of the state, in table order.
    static void Register(lua_State* L);
    // Rebuilds the parameter slots of a script brush (type 9) from its script's
    // param1 … param10, use_base and, with setDefaults, default_size. Returns
    // the error text of the last load (empty when the script loads).
    static std::string SetParam(CBrushInfo* info, bool setDefaults);
};

}  // namespace neet
