// One instance per user: the named mutex whose existence marks a running
// instance, and the calls by which a second start finds the running main
// window, hands it its file and brings it to the front.
//
// A named mutex is an exclusive flock on "<name>.lock" in the instance
// folder; the kernel drops the lock when the process ends, as the named
// mutex goes with the last handle. The first main window (a window given
// the class kMainWindowClass) listens on a local socket in the same folder;
// a second process reaches it through FindWindowW, and SendMessageW,
// SetForegroundWindow and IsIconic on the handle FindWindowW gave go over
// that socket as frames (instance_frame.h) and wait for the answer.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/handles.h"

namespace win {

constexpr std::uint32_t ERROR_SUCCESS = 0;
constexpr std::uint32_t ERROR_ACCESS_DENIED = 5;
constexpr std::uint32_t ERROR_INVALID_HANDLE = 6;
constexpr std::uint32_t ERROR_INVALID_NAME = 123;
constexpr std::uint32_t ERROR_ALREADY_EXISTS = 183;
constexpr std::uint32_t ERROR_NOT_OWNER = 288;

// The calling thread's last error, as the calls below leave it.
std::uint32_t GetLastError();
void SetLastError(std::uint32_t error);

// Creates the mutex, or opens it when it exists: then the handle is still
// returned and GetLastError gives ERROR_ALREADY_EXISTS. A process keeps a
// mutex existing while it holds a handle to it, whether or not it owns it.
// The name may hold letters, digits, '_', '-' and '.' (ERROR_INVALID_NAME
// otherwise); null makes a mutex of this process alone. 0 on failure, with
// ERROR_ACCESS_DENIED when the instance folder cannot be had. attributes
// are not used.
HANDLE CreateMutexW(const void* attributes, bool initialOwner, const wchar_t* name);
// Gives up ownership; false (ERROR_NOT_OWNER) when the caller does not own
// the mutex. The mutex goes on existing until its handle is closed.
bool ReleaseMutex(HANDLE mutex);
// Closes a mutex handle; the last handle of a name ends that mutex.
bool CloseHandle(HANDLE handle);

// The class of the program's main window, by which a second start finds it.
inline constexpr const wchar_t* kMainWindowClass = L"TMainForm";
// Names a window's class. The first window of this process named
// kMainWindowClass starts listening for second starts, until it goes.
void SetWindowClass(HWND wnd, const std::wstring& className);

// The running instance's main window when its class is className; 0 when no
// instance listens or it reports another class. Windows of this process are
// not searched, and a window name other than null matches nothing.
HWND FindWindowW(const wchar_t* className, const wchar_t* windowName);
// Raises and activates the window; for the running instance's window, after
// it has done so. False for an unknown window.
bool SetForegroundWindow(HWND wnd);
// Whether the window is minimised.
bool IsIconic(HWND wnd);

constexpr int GWLP_HWNDPARENT = -8;
// GWLP_HWNDPARENT: the window's owner. Top-level windows here have none: 0.
std::intptr_t GetWindowLongPtrW(HWND wnd, int index);

// The per-user folder of the lock files and the socket, mode 0700:
// $XDG_RUNTIME_DIR/kovrin, else ${TMPDIR:-/tmp}/kovrin-<uid>. Made when
// missing; empty when it cannot be made, is no folder, or is not the user's
// own and private.
std::string InstanceFolder();

namespace detail {
// How often SetForegroundWindow has raised a window of this process.
int ForegroundRequests(HWND wnd);
// Ends the connections FindWindowW opened: a call waiting on one returns.
void WakeRemoteWindows();
// Closes those connections; their handles then answer nothing. No call may
// be waiting on one.
void CloseRemoteWindows();
}  // namespace detail

}  // namespace win
