#include "platform/win/color_profile.h"

#include <mutex>
#include <utility>

namespace win {

namespace {

std::mutex gMutex;
std::vector<std::wstring> gProfiles;

}  // namespace

int EnumICMProfilesW(HDC, ICMENUMPROCW proc, std::intptr_t data) {
    std::vector<std::wstring> profiles;
    {
        std::lock_guard lock(gMutex);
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

}  // namespace win
