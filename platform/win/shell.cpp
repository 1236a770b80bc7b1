/*
 * Answers the shell queries on a Unix desktop: the application-data folder from XDG_CONFIG_HOME or
 * HOME, file opening through QDesktopServices, and the language id and decimal separator from Qt's
 * system locale. Three function-local statics hold test overrides, set by the detail functions and
 * checked first by the queries; an empty function, 0 or an empty string means no override.
 */
#include "platform/win/shell.h"

#include <QDesktopServices>
#include <QLocale>
#include <QUrl>
#include <cstdlib>

#include "platform/win/code_page.h"

namespace win {

namespace {

std::function<void(const std::wstring&, const std::wstring&)>& Recorder() {
    static std::function<void(const std::wstring&, const std::wstring&)> recorder;
    return recorder;
}

std::uint16_t& LangOverride() {
    static std::uint16_t id = 0;
    return id;
}

std::wstring& SeparatorOverride() {
    static std::wstring separator;
    return separator;
}

// Environment bytes are read as UTF-8, not in the locale's code page.
std::wstring FromLocal(const char* s) { return CodePageToWide(CP_UTF8, s); }

}  // namespace

HRESULT SHGetFolderPathW(HWND, int csidl, HANDLE, std::uint32_t, std::wstring& path) {
    path.clear();
    if (csidl != CSIDL_APPDATA) return E_FAIL;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') {
        path = FromLocal(config);
    } else {
        // A relative or unset XDG_CONFIG_HOME falls back here: HOME "/home/u/" loses its slash and
        // gives "/home/u/.config"; HOME "/" becomes empty and gives "/.config". The loop after
        // keeps a lone "/" from XDG_CONFIG_HOME.
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/') return E_FAIL;
        path = FromLocal(home);
        while (!path.empty() && path.back() == L'/') path.pop_back();
        path += L"/.config";
    }
    while (path.size() > 1 && path.back() == L'/') path.pop_back();
    return S_OK;
}

std::intptr_t ShellExecuteW(HWND, const wchar_t* verb, const wchar_t* file, const wchar_t*, const wchar_t*, int) {
    constexpr std::intptr_t kNotFound = 2, kDone = 42;
    // The verb must be exactly "open"; a null argument or another verb answers 2 without reaching
    // the recorder.
    if (verb == nullptr || file == nullptr || std::wstring(verb) != L"open") return kNotFound;
    if (Recorder()) {
        Recorder()(verb, file);
        return kDone;
    }
    // The wide path goes through UTF-8 into a file URL.
    const QString local = QString::fromStdString(WideToCodePage(CP_UTF8, file));
    return QDesktopServices::openUrl(QUrl::fromLocalFile(local)) ? kDone : kNotFound;
}

std::uint16_t GetUserDefaultLangID() {
    if (LangOverride() != 0) return LangOverride();
    const QLocale locale = QLocale::system();
    switch (locale.language()) {
    case QLocale::Japanese: return 1041;
    case QLocale::Chinese:
        // Traditional script splits into Hong Kong (3076) and the rest (1028); otherwise Singapore
        // gives 4100 and the rest 2052, so zh_Hant_TW gives 1028.
        if (locale.script() == QLocale::TraditionalChineseScript) {
            if (locale.territory() == QLocale::HongKong) return 3076;
            return 1028;
        }
        if (locale.territory() == QLocale::Singapore) return 4100;
        return 2052;
    case QLocale::English: return 1033;
    case QLocale::German: return 1031;
    case QLocale::French: return 1036;
    case QLocale::Korean: return 1042;
    case QLocale::Russian: return 1049;
    case QLocale::Spanish: return 3082;
    case QLocale::Italian: return 1040;
    default: return 1033;
    }
}

std::wstring GetUserDecimalSeparator() {
    if (!SeparatorOverride().empty()) return SeparatorOverride();
    const std::wstring separator = QLocale::system().decimalPoint().toStdWString();
    // A locale with an empty decimal point still answers ".".
    return separator.empty() ? L"." : separator;
}

namespace detail {
void SetShellRecorder(std::function<void(const std::wstring&, const std::wstring&)> recorder) {
    Recorder() = std::move(recorder);
}
void SetUserLangID(std::uint16_t id) { LangOverride() = id; }
void SetUserDecimalSeparator(const std::wstring& separator) { SeparatorOverride() = separator; }
}  // namespace detail

}  // namespace win
