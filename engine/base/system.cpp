/*
 * Wraps the Windows calls behind key state, the tick clock, the wait cursor, the message box and
 * the display profile path. NTick reads detail::gTickSource when it is set, and otherwise the
 * system's 64-bit tick. CAverageTick keeps a sliding window of the durations measured between its
 * begin and end calls. NDialog translates its own type, button and result codes to and from the
 * message box's flags.
 */
#include "engine/base/system.h"

#include <numeric>

#include "platform/win/color_profile.h"
#include "platform/win/keyboard.h"
#include "platform/win/system_info.h"

namespace neet {

// Only the high bit, meaning held down, counts; the low toggle bit is ignored.
bool IsKeydown(uint16_t vk) { return (win::GetKeyState(vk) & 0x8000) != 0; }

bool ModifierKeydown(TModifierKey key) { return IsKeydown(static_cast<uint16_t>(key)); }

namespace detail {
uint64_t (*gTickSource)() = nullptr;
}

uint64_t NTick() { return detail::gTickSource != nullptr ? detail::gTickSource() : win::GetTickCount64(); }

void CAverageTick::begin() { start_ = NTick(); }

void CAverageTick::end() {
    // Measures from the last begin; start_ is not reset, so a second end counts from the same
    // begin.
    list_.push_back(NTick() - start_);
    // Once there are 11 entries the oldest is dropped, keeping the last 10.
    if (list_.size() > 10) list_.erase(list_.begin());
}

uint64_t CAverageTick::ms() const {
    if (list_.empty()) return 0;
    // Integer division truncates: durations 3 and 4 give 3.
    return std::accumulate(list_.begin(), list_.end(), uint64_t{0}) / list_.size();
}

win::HCURSOR BeginWaitCursor() { return win::SetCursor(win::LoadCursorW(win::IDC_WAIT)); }

void EndWaitCursor(win::HCURSOR previous) { win::SetCursor(previous); }

std::wstring NDialog::gDialogTitle;

int NDialog::Show(win::HWND owner, const std::wstring& caption, const std::wstring& text, int type,
                  int buttons) {
    unsigned flags = win::MB_TOPMOST;
    switch (type) {
        case kInformation: flags |= win::MB_ICONINFORMATION; break;
        case kWarning: flags |= win::MB_ICONWARNING; break;
        case kQuestion: flags |= win::MB_ICONQUESTION; break;
        default: break;
    }
    switch (buttons) {
        case kOKCancel: flags |= win::MB_OKCANCEL; break;
        case kYesNo: flags |= win::MB_YESNO; break;
        case kYesNoCancel: flags |= win::MB_YESNOCANCEL; break;
        case kRetryCancel: flags |= win::MB_RETRYCANCEL; break;
        default: flags |= win::MB_OK; break;
    }
    const int answer = win::MessageBoxW(owner, text, caption.empty() ? gDialogTitle : caption, flags);
    // Any answer not listed, such as abort or ignore, maps to kNone.
    switch (answer) {
        case win::IDOK: return kResultOK;
        case win::IDCANCEL: return kResultCancel;
        case win::IDYES: return kResultYes;
        case win::IDNO: return kResultNo;
        case win::IDRETRY: return kResultRetry;
        default: return kNone;
    }
}

std::wstring g_displayProfilePath;

void NSetDisplayProfilePath(const std::wstring& path) { g_displayProfilePath = path; }

int MyEnumICC(const wchar_t* path, std::intptr_t) {
    // A null path is stored as empty. Returning 0 ends the enumeration after the first profile.
    g_displayProfilePath = path != nullptr ? path : L"";
    return 0;
}

void NSetDisplayProfilePathAuto() { win::EnumICMProfilesW(0, &MyEnumICC, 0); }

std::wstring NDisplayProfilePath() { return g_displayProfilePath; }

}  // namespace neet
