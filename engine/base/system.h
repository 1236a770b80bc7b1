// The small questions the engine asks the operating system: platform, key
// state, the millisecond tick, the wait cursor, the message box every message
// reaches the user through (NDialog), and the display's colour profile path.
// All of it is called on the user-interface thread, except NTick and
// IsKeydown (any thread: the input thread asks for held keys). From another
// thread the wait cursor is posted to the UI thread, and a message box is not
// shown: it answers cancel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/cursor.h"
#include "platform/win/message_box.h"

namespace neet {

// This build follows the desktop design throughout.
constexpr bool IsWin32() { return true; }
constexpr bool IsQt() { return false; }
constexpr bool IsAndroid() { return false; }
constexpr bool IsIOS() { return false; }
constexpr bool IsUnity() { return false; }
constexpr bool IsWebAssembly() { return false; }

// Modifier keys by virtual-key code.
enum TModifierKey : uint16_t {
    MODKEY_SHIFT = 16,
    MODKEY_CONTROL = 17,
    MODKEY_ALT = 18,
};

// True while the key is held down (a toggled Caps Lock alone does not count).
bool IsKeydown(uint16_t vk);
bool ModifierKeydown(TModifierKey key);
// Key events the engine could be told about; the platform tracks keys itself.
inline void KeyEventClear() {}
inline void KeyEventDown(uint16_t) {}
inline void KeyEventUp(uint16_t) {}

// Milliseconds of a monotonic 64-bit clock: time stamps, time limits and
// durations throughout the engine. It does not wrap.
uint64_t NTick();
namespace detail {
// The clock NTick reads when set. Tests set it (and reset it to null) so that
// throttles and time stamps of input handling follow their own clock.
extern uint64_t (*gTickSource)();
}  // namespace detail

// The mean of the last 10 measured durations.
class CAverageTick {
public:
    void begin();
    void end();
    // Integer mean in milliseconds; 0 before any measurement.
    uint64_t ms() const;

private:
    std::vector<uint64_t> list_;
    uint64_t start_ = 0;
};

// Shows the wait cursor and returns the cursor to give back to EndWaitCursor.
win::HCURSOR BeginWaitCursor();
void EndWaitCursor(win::HCURSOR previous);

// The topmost message box of the engine's and the windows' messages.
class NDialog {
public:
    enum Type : int { kPlain = 0, kInformation = 1, kWarning = 2, kQuestion = 3 };
    enum Button : int { kOK = 0, kOKCancel = 1, kYesNo = 2, kYesNoCancel = 3, kRetryCancel = 4 };
    enum Result : int { kNone = 0, kResultOK = 1, kResultCancel = 2, kResultYes = 3, kResultNo = 4, kResultRetry = 5 };

    // The default caption, empty at start; the main window sets the program's title.
    static std::wstring gDialogTitle;
    static void SetTitle(const std::wstring& title) { gDialogTitle = title; }

    // Shows the box and returns a Result; an empty caption means the default
    // one. An unknown type shows no icon; an unknown button set shows OK.
    static int Show(win::HWND owner, const std::wstring& caption, const std::wstring& text, int type,
                    int buttons);
    static int Show(win::HWND owner, const std::wstring& text, int type, int buttons) {
        return Show(owner, std::wstring(), text, type, buttons);
    }
};

// The full path of the display's ICC profile; empty when none is known.
extern std::wstring g_displayProfilePath;
void NSetDisplayProfilePath(const std::wstring& path);
// Takes the first display profile the system reports; keeps the path as it
// was when the system reports none.
void NSetDisplayProfilePathAuto();
std::wstring NDisplayProfilePath();
// The enumeration callback of NSetDisplayProfilePathAuto: stores the path and
// stops the enumeration.
int MyEnumICC(const wchar_t* path, std::intptr_t data);

}  // namespace neet
