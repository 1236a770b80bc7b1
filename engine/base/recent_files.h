// A most-recently-used list of paths kept in the settings store: the main
// window's recent files ("Config"/"MRUFiles0".."15") and recent folders
// ("Config"/"MRUFolders0".."7").
#pragma once

#include <string>
#include <vector>

namespace neet {

class CConfigFile;

class CMRU {
public:
    // Binds the list to its keys: folder/prefix followed by the entry index.
    void Initialize(CConfigFile* settings, int capacity, const std::string& folder, const std::string& prefix);
    // Reads every key up to the capacity; missing keys and repeated paths are
    // skipped, so the list comes out packed and unique.
    bool Open();
    // Writes the entries in use and removes the keys past them, so a path taken
    // off the list stays off after the next start.
    bool Save();
    // Puts a path on top. False for an empty path and for one already listed
    // (which moves to the top instead).
    bool Add(const std::wstring& path);
    // Moves entry n to the top; false when n is out of range.
    bool Top(int n);
    // Takes entry n off the list; nothing when n is out of range.
    void Remove(int n);
    bool Exists(const std::wstring& path) const;

    // The main window reads count and entries to fill its menus.
    CConfigFile* settings = nullptr;
    int capacity = 0;
    std::string folder;
    std::string prefix;
    std::vector<std::wstring> entries;  // capacity slots, 0 .. count - 1 in use
    int count = 0;

private:
    std::string Key(int i) const { return prefix + std::to_string(i); }
};

}  // namespace neet
