#include "app/shell/entry.h"

#include <string>

#include "app/shell/form_registry.h"
#include "app/shell/main_form.h"
#include "engine/input/command_hooks.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/sysutils.h"
#include "platform/win/code_page.h"
#include "platform/win/instance.h"
#include "platform/win/messages.h"

namespace {

// A second start: the running main window gets the first argument (a file
// to open, which it opens before this returns) and comes to the front,
// restored when minimised. Nothing is shown here, and without a main window
// (the first instance is still starting) the argument is dropped.
int HandOver() {
    const win::HWND wnd = win::FindWindowW(win::kMainWindowClass, nullptr);
    if (wnd == 0) return 0;
    const std::u16string path = win::WideToUtf16(vcl::ParamStr(1));
    if (!path.empty()) {
        win::COPYDATASTRUCT data;
        data.dwData = kHandOverTag;
        data.cbData = static_cast<std::uint32_t>(path.size() * sizeof(char16_t));
        data.lpData = path.data();
        win::SendMessageW(wnd, win::WM_COPYDATA, 0, reinterpret_cast<win::LPARAM>(&data));
    }
    win::SetForegroundWindow(wnd);
    const auto owner = static_cast<win::HWND>(win::GetWindowLongPtrW(wnd, win::GWLP_HWNDPARENT));
    const win::HWND restore = owner != 0 ? owner : wnd;
    if (win::IsIconic(restore)) win::SendMessageW(restore, win::WM_SYSCOMMAND, win::SC_RESTORE, -1);
    return 0;
}

}  // namespace

int wWinMain(win::HINSTANCE, win::HINSTANCE, wchar_t*, int) {
    // The mutex marks this instance until the process ends: its handle is
    // never closed. Failing to make it for another reason starts normally.
    const win::HANDLE mutex = win::CreateMutexW(nullptr, false, L"kvi_app");
    if (win::GetLastError() == win::ERROR_ALREADY_EXISTS) return HandOver();

    vcl::TApplication& app = vcl::Application();
    app.Initialize();
    app.SetTitle(kProgramTitle);
    neet::RegisterCommandHooks();
    CreateForms();
    app.Run();
    win::ReleaseMutex(mutex);
    return 0;
}
