/*
 * Keeps the command line that main hands over once, with the folder the program started in, and
 * answers ParamCount, ParamStr and ExeName from it. The process's copy sits behind a mutex. A
 * thread may hold its own copy, which then wins over the process's. Readers take a copy, so no
 * lock is held while arguments are converted or resolved against the start folder.
 */
#include "platform/vcl/sysutils.h"

#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/win/code_page.h"

namespace vcl {

namespace {

struct CommandLine {
    std::vector<std::string> args;  // UTF-8, as the system gave them
    std::string startFolder;
};

struct ProcessCommandLine {
    std::mutex lock;
    CommandLine line;
    int argc = 0;
    char** argv = nullptr;
};

ProcessCommandLine& Process() {
    // Allocated and never freed, so the mutex and line are never destroyed and stay usable from
    // callers running during static destruction.
    static ProcessCommandLine* p = new ProcessCommandLine;
    return *p;
}

// Set only through SetThreadCommandLine; when present, Current returns it without touching the
// process lock.
thread_local std::optional<CommandLine> tThreadLine;

CommandLine Current() {
    if (tThreadLine) return *tThreadLine;
    ProcessCommandLine& p = Process();
    std::lock_guard lock(p.lock);
    // Returned by value so callers work on a snapshot after the lock is released.
    return p.line;
}

std::string WorkingFolder() {
    std::error_code ec;
    const std::filesystem::path cwd = std::filesystem::current_path(ec);
    // Empty on failure, which AgainstStartFolder treats as having no start folder.
    return ec ? std::string() : cwd.string();
}

std::wstring Wide(const std::string& utf8) { return win::CodePageToWide(win::CP_UTF8, utf8); }

// The path made absolute against the start folder when it names an existing
// file there; otherwise as typed.
std::string AgainstStartFolder(std::string arg, const std::string& startFolder) {
    // Empty, absolute or unanchored arguments come back unchanged.
    if (arg.empty() || arg[0] == '/' || startFolder.empty()) return arg;
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::path(startFolder) / arg, ec)) return arg;
    while (arg.size() > 2 && arg.compare(0, 2, "./") == 0) arg.erase(0, 2);
    return startFolder + (startFolder.back() == '/' ? "" : "/") + arg;
}

}  // namespace

void SetCommandLine(int argc, char** argv) {
    ProcessCommandLine& p = Process();
    std::lock_guard lock(p.lock);
    p.argc = argc;
    p.argv = argv;
    // The arguments are copied as given, while the raw argc and argv are kept as-is for the Qt
    // application.
    p.line.args.assign(argv, argv + argc);
    p.line.startFolder = WorkingFolder();
    // The program's own path, as the system knows it, not as it was typed.
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    // When the link cannot be read, args[0] stays as typed.
    if (!ec && !p.line.args.empty()) p.line.args[0] = self.string();
}

int ParamCount() {
    const CommandLine line = Current();
    // Counts only what follows args[0]; no arguments at all gives 0.
    return line.args.empty() ? 0 : static_cast<int>(line.args.size()) - 1;
}

UnicodeString ParamStr(int index) {
    const CommandLine line = Current();
    if (index < 0 || index >= static_cast<int>(line.args.size())) return {};
    // Index 0 is never resolved against the start folder.
    if (index == 0) return Wide(line.args[0]);
    return Wide(AgainstStartFolder(line.args[static_cast<size_t>(index)], line.startFolder));
}

UnicodeString ExeName() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    // Falls back to ParamStr(0), so the calling thread's own line is used when it has one.
    return error ? ParamStr(0) : Wide(exe.string());
}

bool SetCurrentDir(const UnicodeString& folder) {
    std::error_code error;
    std::filesystem::current_path(std::filesystem::path(win::WideToCodePage(win::CP_UTF8, folder)), error);
    return !error;
}

namespace detail {

int CommandLineArgc() {
    std::lock_guard lock(Process().lock);
    return Process().argc;
}

char** CommandLineArgv() {
    std::lock_guard lock(Process().lock);
    return Process().argv;
}

void SetThreadCommandLine(std::vector<std::wstring> args, std::string startFolder) {
    // An empty list drops the thread's override.
    if (args.empty()) {
        tThreadLine.reset();
        return;
    }
    CommandLine line;
    // Stored as UTF-8 like the process line, so ParamStr converts it back to wide the same way.
    // args[0] is kept as given.
    for (const std::wstring& a : args) line.args.push_back(win::WideToCodePage(win::CP_UTF8, a));
    line.startFolder = std::move(startFolder);
    tThreadLine = std::move(line);
}

}  // namespace detail

}  // namespace vcl
