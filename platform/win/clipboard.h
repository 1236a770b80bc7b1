// The clipboard, over the desktop's clipboard.
//
// OpenClipboard starts a session and CloseClipboard commits what the session
// set as one offer to the desktop. A session that sets data without calling
// EmptyClipboard first starts from what the clipboard holds, so a format can be
// added beside the others. SetClipboardData takes the block: the clipboard owns
// it from then on. GetClipboardData hands out a block that stays valid until
// CloseClipboard and belongs to the clipboard.
//
// Formats, and what other programs see of them:
// - CF_DIB: a packed bitmap (header, table, rows). Our bytes travel unchanged
//   under kDibMimeType, and other programs get the picture (PNG or an image),
//   encoded only when one asks. A picture another program copied reads as a
//   bottom-up 32-bit CF_DIB with a 40-byte header.
// - CF_DIF: the program's private block, under kNeetMimeType only.
// - CF_TEXT, CF_OEMTEXT: zero-terminated narrow text in code page 932; others
//   see (and give) UTF-8 text/plain.
// - CF_UNICODETEXT: zero-terminated wide text (wchar_t, one code point each).
// User-interface thread, with an application object.
#pragma once

#include "platform/win/dib.h"
#include "platform/win/global_memory.h"

namespace win {

constexpr unsigned CF_TEXT = 1;
constexpr unsigned CF_DIF = 5;
constexpr unsigned CF_OEMTEXT = 7;
constexpr unsigned CF_DIB = 8;
constexpr unsigned CF_UNICODETEXT = 13;

constexpr const char* kDibMimeType = "application/x-kovrin-dib";
constexpr const char* kNeetMimeType = "application/x-kovrin-neet";

// The largest picture of another program that is read (32-bit bytes).
constexpr std::size_t kMaxClipboardImageBytes = std::size_t(1) << 30;

// False when a session is already open, off the user-interface thread, or
// without an application object. The owner window is not used.
bool OpenClipboard(HWND owner);
// Commits the session; false when none is open.
bool CloseClipboard();
// The session's offer becomes empty; false when no session is open.
bool EmptyClipboard();
// data for format; the block belongs to the clipboard. 0 when no session is
// open, the format is unknown or the block cannot be read (the caller keeps it).
HGLOBAL SetClipboardData(unsigned format, HGLOBAL data);
// A block of the format's bytes; 0 when no session is open or the clipboard
// does not hold the format.
HGLOBAL GetClipboardData(unsigned format);
// Whether the clipboard (or the open session's offer) holds the format.
bool IsClipboardFormatAvailable(unsigned format);

}  // namespace win
