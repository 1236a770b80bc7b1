// The lock list: the bytes are a lock.xml. Whatever it holds, reading it
// never fails, what we write reads back the same, and releasing every lock
// deletes no file whose name lacks ".lock" (the harness keeps the listed
// names inside its own folder, so a run touches nothing else).
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/common/lock_info.h"
#include "engine/base/text.h"
#include "fuzz/targets.h"

namespace kvfuzz {

int FuzzLockList(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    const std::string work = FuzzWorkDir() + "/locks/";
    fs::create_directories(work);
    const std::wstring folder = neet::utf8_to_unicode(work);
    std::ofstream(work + "lock.xml", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), size);

    std::vector<std::wstring> first;
    CLockInfo::GetLockList(folder, first);
    // What we write reads back, and a second round changes nothing.
    std::vector<std::wstring> second, third;
    FuzzCheck(CLockInfo::SaveLockList(folder, first), "the list is written");
    CLockInfo::GetLockList(folder, second);
    FuzzCheck(second.size() == first.size(), "every entry reads back");
    CLockInfo::SaveLockList(folder, second);
    CLockInfo::GetLockList(folder, third);
    FuzzCheck(third == second, "a written list reads back as it was");

    // Only names inside this folder: the fuzzer never reaches other files.
    std::vector<std::wstring> inside;
    for (const std::wstring& entry : second)
        if (entry.find(L"..") == std::wstring::npos && entry.find(L'/') == std::wstring::npos)
            inside.push_back(folder + entry);
    const std::vector<std::string> keep = {"keep", "keep.txt", "lock.xml.bak"};
    for (const std::string& name : keep) std::ofstream(work + name) << "x";
    for (const std::wstring& entry : inside) std::ofstream(neet::unicode_to_utf8(entry)) << "x";
    FuzzCheck(CLockInfo::SaveLockList(folder, inside), "the harness list is written");
    CLockInfo().LockReleaseAll(folder);
    FuzzCheck(!fs::exists(work + "lock.xml"), "the list is gone");
    for (const std::wstring& entry : inside) {
        const bool gone = !fs::exists(neet::unicode_to_utf8(entry));
        FuzzCheck(gone == (entry.find(L".lock") != std::wstring::npos) || entry == folder + L"lock.xml",
                  "exactly the listed .lock names are deleted");
    }
    for (const std::string& name : keep)
        FuzzCheck(fs::exists(work + name) || (name.find(".lock") != std::string::npos), "unlisted files stay");
    fs::remove_all(work);
    return 0;
}

}  // namespace kvfuzz
