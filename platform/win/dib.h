// Window handles, device contexts and 32-bit device-independent bitmaps.
//
// Handles are small ids from one counter, never reused during a run; 0 is "none".
// A window keeps a persistent backing image: copying pixels to a window's device
// context writes into that image and asks for a repaint, and the window's paint
// event only copies the backing image to the screen. A bitmap's pixels are plain
// memory that the engine draws into directly: top-down rows of width × 4 bytes,
// each pixel B, G, R, A. Reading a window's device context grabs the window's
// pixels as they are shown.
//
// Windows, device contexts and grabbing belong to the user-interface thread;
// BitBlt from a bitmap into a window may come from another thread as well.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/win/handles.h"
#include "platform/win/messages.h"

namespace win {

// The only raster operation: copy the source.
constexpr std::uint32_t SRCCOPY = 0x00CC0020u;

constexpr int SW_HIDE = 0;
constexpr int SW_SHOW = 5;

// A new top-level window of the given client size, hidden, that shows its backing
// image. Returns 0 when no window can be made (no application object).
HWND CreatePaintWindow(int width, int height);
// Gives an existing platform widget (a QWidget*) a handle and a backing image of
// its size; the widget then paints from that image. The same widget gets its
// existing handle back.
HWND RegisterWindow(void* widget);
// Gives a native control (a QWidget* that paints itself) a handle without a
// backing image: copies into it draw nothing. The same widget gets its
// existing handle back.
HWND RegisterControl(void* widget);
// The handle of the widget, or of its nearest ancestor that has one; 0 when none.
HWND FindWindowOf(void* widget);
// Forgets the handle; a window made by CreatePaintWindow is destroyed too.
bool DestroyWindow(HWND wnd);
bool IsWindow(HWND wnd);
bool ShowWindow(HWND wnd, int cmd);
// The platform widget behind a handle, for other platform code; null when none.
void* WindowWidget(HWND wnd);
// Client size of the window; false (sizes untouched) for an unknown handle.
bool GetClientSize(HWND wnd, int* width, int* height);

// The window's own message procedure: SendMessageW and the paint cycle call
// it. A window without one takes no messages (SendMessageW answers 0) and is
// never erased or asked to paint: its backing image simply persists.
using WindowProcedure = std::function<void(TMessage& message)>;
void SetWindowProcedure(HWND wnd, WindowProcedure proc);
// Runs the procedure on the message; false when the window has none (or is
// unknown, or this is not the user-interface thread).
bool CallWindowProcedure(HWND wnd, TMessage& message);

// The paint cycle of a window with a procedure. Parts of its client area
// become invalid when it first shows, when it is resized (all of it) and by
// InvalidateRect. When such a part is to be shown, it is filled with the
// window's colour, WM_PAINT goes to the procedure (whose drawing goes to the
// backing image), and the part is valid again; everything else shows the
// backing image as it is. Drawing into a window while its WM_PAINT runs asks
// for no further repaint.
// rect null: the whole client area. The invalid part is always erased.
bool InvalidateRect(HWND wnd, const RECT* rect, bool erase);
// Paints the invalid part now, before returning (nothing when none is).
bool UpdateWindow(HWND wnd);

// The non-client frame around a top-level window's client area, as our fixed
// model has it (the window manager's real frame is not known): the outer
// window rectangle is the client rectangle grown by these insets.
void SetWindowFrame(HWND wnd, const RECT& insets);
// The window's outer rectangle on the screen: its client area in screen
// coordinates grown by its frame. False (rect untouched) for an unknown window.
bool GetWindowRect(HWND wnd, RECT* rect);

// True when an application object runs and the caller is not on its thread.
// What belongs to the user-interface thread asserts the opposite.
bool OffUiThread();

// The device context of a window's client area; 0 for an unknown window.
// A window's context is the user-interface thread's (a debug assertion).
// GetDC(0) is the screen's context: it answers device and font questions and
// is the context that compatible memory contexts are made for.
HDC GetDC(HWND wnd);
int ReleaseDC(HWND wnd, HDC dc);
// A memory device context; it shows the bitmap selected into it. dc is unused.
HDC CreateCompatibleDC(HDC dc);
bool DeleteDC(HDC dc);
// Selects a bitmap (or 0 for none) into a memory context, or a font
// (gdi_text.h) into any context; returns the bitmap or font it held before, 0
// when it held none or the call failed.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj);
// Releases a bitmap and its pixels (contexts that held it then show nothing),
// or a font; stock fonts stay.
bool DeleteObject(HGDIOBJ obj);

// A top-down 32-bit bitmap of width × height pixels. *bits receives the address
// of its pixels (uninitialised), null on failure, when 0 is returned. dc is unused.
// dib_section.h makes sections of other depths from a BITMAPINFO.
HBITMAP CreateDIBSection(HDC dc, int width, int height, void** bits);

// Copies the w × h rectangle at (sx, sy) of src to (dx, dy) of dst, clipped to
// both. Bitmaps take part when they have 32 bits per pixel (either row order);
// other depths make the call fail. A window shows colour channels only (its pixels are opaque); a bitmap
// keeps all four bytes. Read from a window, the pixels are those the window
// shows, and parts outside its client area read as 0. Returns non-zero when
// both contexts exist and rop is SRCCOPY, even when clipping leaves nothing.
int BitBlt(HDC dst, int dx, int dy, int w, int h, HDC src, int sx, int sy, std::uint32_t rop);

}  // namespace win
