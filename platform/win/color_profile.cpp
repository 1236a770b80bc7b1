/*
 * Keeps the display profile list and the colour folder in globals guarded by one mutex. Setters
 * replace them under the lock, and readers copy them out under the lock before any further work,
 * so the callback and the file-system check run without holding it.
 */
#include "platform/win/color_profile.h"

#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>

namespace win {

namespace {

std::mutex gMutex;
std::vector<std::wstring> gProfiles;
const wchar_t* const kSharedColorDirectory = L"/usr/share/color/icc";
std::wstring gColorDirectory = kSharedColorDirectory;

}  // namespace

int EnumICMProfilesW(HDC, ICMENUMPROCW proc, std::intptr_t data) {
    std::vector<std::wstring> profiles;
    {
        std::lock_guard lock(gMutex);
        // Copying first means proc runs unlocked and may itself call SetDisplayProfiles without
        // deadlocking on gMutex.
        profiles = gProfiles;
    }
    int last = -1;
    for (const std::wstring& p : profiles) {
        last = proc(p.c_str(), data);
        if (last == 0) break;
    }
    return last;
}

void SetDisplayProfiles(std::vector<std::wstring> paths) {
    std::lock_guard lock(gMutex);
    gProfiles = std::move(paths);
}

bool GetColorDirectoryW(const wchar_t* machineName, wchar_t* buffer, uint32_t* size) {
    if (machineName != nullptr || size == nullptr) return false;
    std::wstring dir;
    {
        std::lock_guard lock(gMutex);
        dir = gColorDirectory;
    }
    std::error_code ec;
    if (dir.empty() || !std::filesystem::is_directory(std::filesystem::path(dir), ec)) return false;
    // Bytes including the terminator, for example 21 × sizeof(wchar_t) for the 20 characters of
    // the shared folder.
    const uint64_t needed = (dir.size() + 1) * sizeof(wchar_t);
    const bool fits = buffer != nullptr && needed <= *size;
    *size = static_cast<uint32_t>(needed);
    if (!fits) return false;
    std::memcpy(buffer, dir.c_str(), needed);
    return true;
}

void SetColorDirectory(std::wstring path) {
    std::lock_guard lock(gMutex);
    gColorDirectory = path.empty() ? std::wstring(kSharedColorDirectory) : std::move(path);
}

}  // namespace win
