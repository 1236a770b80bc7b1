// Advisory file locks: while a document is open, the file "<path>.lock"
// beside it holds the name of the user who has it open (UTF-16 little-endian,
// no byte-order mark, no terminator), so that whoever opens the file next is
// told. The lock files this instance wrote are listed in lock.xml in the
// settings folder, so that they are removed when their documents close, at
// shutdown, and at the next start after a crash. Nothing here reports to the
// user; a lock or list that cannot be written is simply not there.
// User-interface thread only.
#pragma once

#include <string>
#include <vector>

class CLockInfo {
public:
    // The switch "FileLock" and the name "FileLockUser".
    bool enabled = false;
    std::wstring userName = L"UserName";

    // Appends the "name" attribute of each "File" element of lock.xml (a
    // missing attribute gives an empty entry); appends nothing when the file
    // is missing or does not parse.
    static void GetLockList(const std::wstring& settingsFolder, std::vector<std::wstring>& list);
    // Replaces lock.xml with the list (written aside, then renamed over it);
    // false, the old file kept, when it cannot be written.
    static bool SaveLockList(const std::wstring& settingsFolder, const std::vector<std::wstring>& list);
    // Takes the lock of path: lists "<path>.lock" and writes it with the user
    // name unless it is listed already. Nothing when off or for "Untitled".
    void LockAdd(const std::wstring& settingsFolder, const std::wstring& path);
    // Releases the lock of path: deletes the last listed entry equal to
    // "<path>.lock" and unlists it. False when off or for "Untitled".
    bool LockRelease(const std::wstring& settingsFolder, const std::wstring& path);
    // Whatever the switch: deletes every listed file whose name holds ".lock"
    // (no other file, whatever lock.xml says), then lock.xml itself. True
    // when lock.xml is gone.
    bool LockReleaseAll(const std::wstring& settingsFolder);

    // The lock file of a document path.
    static std::wstring LockPath(const std::wstring& path) { return path + L".lock"; }
    // The text a lock file holds: its bytes as UTF-16 little-endian units
    // (an odd last byte is dropped).
    static std::wstring LockUser(const std::string& bytes);
};
