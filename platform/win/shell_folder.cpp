#include "platform/win/shell_folder.h"

#include <cstdlib>

#include <QString>

namespace win {

namespace {

// An absolute path from the environment, without trailing slashes; empty when
// the variable is unset, empty or relative (the XDG rule: ignore it then).
QString AbsoluteFromEnv(const char* name) {
    const char* v = std::getenv(name);
    if (v == nullptr || v[0] != '/') return {};
    QString s = QString::fromLocal8Bit(v);
    while (s.size() > 1 && s.endsWith(u'/')) s.chop(1);
    return s;
}

}  // namespace

HRESULT SHGetFolderPathW(HWND, int csidl, void*, uint32_t, std::wstring* path) {
    if (path == nullptr) return E_FAIL;
    path->clear();
    if (csidl != CSIDL_APPDATA) return E_FAIL;
    QString folder = AbsoluteFromEnv("XDG_CONFIG_HOME");
    if (folder.isEmpty()) {
        const QString home = AbsoluteFromEnv("HOME");
        if (home.isEmpty()) return E_FAIL;
        folder = home == "/" ? QStringLiteral("/.config") : home + QStringLiteral("/.config");
    }
    *path = folder.toStdWString();
    return S_OK;
}

}  // namespace win
