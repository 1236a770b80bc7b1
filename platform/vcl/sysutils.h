// The run-time library's strings and command line.
#pragma once

#include <string>
#include <vector>

namespace vcl {

// The component library's string; one character per code point here, so a
// form's NStr gives the same characters as its Str.
using UnicodeString = std::wstring;

// Hands the command line to the run-time library; main calls it first. The
// folder the program starts in is taken at the same time.
void SetCommandLine(int argc, char** argv);

// How many arguments follow the program's name.
int ParamCount();
// Argument index: 0 is the program's full path, 1 the first argument. An
// argument that names an existing file relative to the folder the program
// started in comes back absolute, so it still names that file after the
// program changes its current folder (the main window moves to the program's
// own). Empty past the last argument.
UnicodeString ParamStr(int index);

// The program's executable, a full path (the application's ExeName).
UnicodeString ExeName();
// Makes the folder the current directory; false when it cannot be entered.
bool SetCurrentDir(const UnicodeString& folder);

namespace detail {
// The argc and argv main passed (for the Qt application); 0 and null before.
int CommandLineArgc();
char** CommandLineArgv();
// Gives the calling thread a command line of its own (args[0] standing for
// the program), read against startFolder; tests run a second start on a
// thread this way. Empty args give the thread the process's command line back.
void SetThreadCommandLine(std::vector<std::wstring> args, std::string startFolder);
}  // namespace detail

}  // namespace vcl
