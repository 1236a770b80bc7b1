// Driving forms in tests (linked into test programs only). Every test
// program's main calls Enable, so that no dialog ever waits for a person:
// a modal form runs the script the test gave for its class instead of a
// loop, and a message box takes the answer the test gave; either one without
// a script is a fault of the test and answers Cancel. Scripts a test leaves
// unused are faults too, reported by TearDown at the end of each test.
//
// The injectors send real Qt events, so the whole road from the window
// system through the message core to the handlers runs; after each one, the
// innermost modal form gets the close check its loop would run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/menus.h"
#include "platform/vcl/picture_dialog.h"
#include "platform/vcl/print_dialog.h"
#include "platform/win/common_dialogs.h"
#include "platform/win/handles.h"
#include "platform/win/testing.h"

namespace vcl::testing {

// Test mode on; faults go to fail (the test main hands over its failure report).
void Enable(std::function<void(const std::string& fault)> fail);
// Reports every script left unused and forgets them, and forgets a watcher.
void TearDown();

// The next ShowModal of a form of that class runs script (after OnShow and
// OnActivate); the script sets ModalResult, clicks a button or presses a
// key, and the form then ends as its loop would end it.
void ExpectModal(const std::string& className, std::function<void(TForm& form)> script);
// The next message box, which must contain textPart, answers answer (IDOK …).
void ExpectBox(const std::wstring& textPart, int answer);

// The next open-picture dialog answers: the files (none: Cancel), with the
// filter the user left chosen (0 keeps the dialog's own). check, when set,
// sees the dialog as its caller set it up.
void ExpectOpenFile(std::vector<std::wstring> files, int filterIndex = 0,
                    std::function<void(const TOpenPictureDialog&)> check = nullptr);

// The next pop-up of menu chooses item (one of its items, at any depth),
// or is dismissed when item is null. A pop-up of another menu, or one
// without an answer, is a fault of the test and chooses nothing.
void ExpectPopup(TPopupMenu* menu, TMenuItem* item);

// The next save-file dialog runs script instead: it sees the request
// (filters, index, proposed name, folder) and answers like the user, true
// with fileName (and filterIndex) set for OK, false for a cancel.
void ExpectSaveFile(std::function<bool(win::SaveFileRequest& request)> script);

// The next print dialog runs script instead: it sees the printer, file and
// copies the dialog would show and answers like the user, true with the
// choice changed as wanted for OK, false for a cancel.
void ExpectPrintDialog(std::function<bool(TPrintChoice& choice)> script);

// What ShellExecuteW was asked since the test began, (verb, file) each; in
// test mode nothing reaches the desktop.
std::vector<std::pair<std::wstring, std::wstring>> ShellExecuted();

// Shows the form and makes it the active window, as a click on it would
// (nothing activates a window where no window manager runs).
void Activate(TForm& form);

// Clicks the control with the left button at its centre.
void Click(TControl* control);
// Presses and releases a key (a virtual-key code) with the shift keys held,
// on the focused control of the innermost modal form (or that form itself),
// else on the focused control of the application.
void Key(std::uint16_t vk, TShiftState shift = TShiftState());
// The same with a physical key: the Qt key, the native scan code and the
// text the window system reports (X11 on a US or a Japanese keyboard, say),
// so the key goes through the mapping by place as a user's key does.
using TKeyPress = win::testing::KeyPress;
void Key(const TKeyPress& key, TShiftState shift = TShiftState());

// Runs action the next time the application handles its events, as input
// arriving while the program is busy would (ProcessMessages runs it).
void Later(std::function<void()> action);

// Mouse input to a control at a point of its client area, as Qt delivers
// it: a press, a move (buttons held as given), a release; DblClick sends the
// second press of a double click (Qt's double-click event) and its release;
// Wheel sends delta (120 a notch, positive away from the user).
void MouseDown(TControl* control, TMouseButton button, int x, int y, TShiftState shift = TShiftState());
void MouseMove(TControl* control, int x, int y, TShiftState shift = TShiftState());
void MouseUp(TControl* control, TMouseButton button, int x, int y, TShiftState shift = TShiftState());
void DblClick(TControl* control, int x, int y);
void Wheel(TControl* control, int x, int y, int delta, TShiftState shift = TShiftState());

// A window's backing image over its client area: what it shows, 0xAARRGGBB
// with A = 0xFF.
struct TSurface {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels;
    std::uint32_t Pixel(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
};
TSurface Surface(win::HWND wnd);

// Runs entry (a program's entry point) on a thread of its own with the
// command line args (args[0] the program), as a second start of the program
// would run, while this thread handles window events, so that the running
// instance's side answers it. Returns the entry's result; -1, with a fault,
// when it has not returned within ten seconds.
int SecondInstance(const std::vector<std::wstring>& args, std::function<int()> entry);

// Called for every form created from now on, before its OnCreate; null stops it.
void WatchFormCreation(std::function<void(TForm& form)> watcher);

}  // namespace vcl::testing
