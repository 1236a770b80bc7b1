// The settings store: a tree of named folders holding named, typed values, kept
// in small XML files (config.xml, label.xml). Folder and key names are the
// callers' choice; the store knows none of them.
//
// Callers read with their default already in the variable: a getter that finds
// no value of the asked kind returns false and leaves the variable untouched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace neet {

class CConfigValue {
public:
    enum Type : int { kNone = 0, kBool = 1, kStr = 2, kReal = 3, kNum = 4, kBin = 5 };

    // Each setter sets the name and the type and stores its value; the fields of
    // the other types keep what they held. A text holding a NUL is refused (false,
    // nothing changes): no XML file can carry one, so it could never be saved.
    void SetBool(const std::string& key, bool v);
    bool SetStr(const std::string& key, const std::string& utf8);
    bool SetStrSJIS(const std::string& key, const std::string& sjis);
    bool SetStrW(const std::string& key, const std::wstring& text);
    void SetReal(const std::string& key, double v);
    void SetNum(const std::string& key, int v);
    void SetBin(const std::string& key, const std::vector<uint8_t>& v);
    void Copy(const CConfigValue& other) { *this = other; }

    std::string name;
    int type = kNone;
    bool b = false;
    std::string str;  // UTF-8
    double real = 0.0;
    int32_t num = 0;
    std::vector<uint8_t> bin;  // kept in memory only; never written to a file
};

class CConfigFile {
public:
    CConfigFile() = default;

    // The root element name used by Open and Save ("Config" by default).
    void SetRootStr(const std::string& root) { root_ = root; }
    const std::string& RootStr() const { return root_; }

    bool FolderExists(const std::string& name, size_t* index) const;
    static bool ValueExists(const std::vector<CConfigValue>& values, const std::string& name, size_t* index);
    // Finds or creates the folder.
    void SetFolder(const std::string& name, size_t* index);
    // A pointer into the tree, valid until that folder changes.
    bool GetValue(const std::string& folder, const std::string& key, CConfigValue** out);
    // Overwrites a value of the same name in place (returns false) or appends a
    // copy at the end of the folder (returns true), creating the folder if needed.
    bool SetValue(const std::string& folder, const CConfigValue& v);
    bool RemoveValue(const std::string& folder, const std::string& key);
    bool RemoveFolder(const std::string& name);

    // Merges a file into the tree; nothing already in it is removed. A missing
    // file changes nothing and returns true. False when the path is no
    // readable, non-empty file (the tree is then unchanged), when some value
    // element could not be read (unknown type, a number that is not one), or
    // when the file was damaged, in which case everything readable before the
    // damage is still merged. A file counts as damaged past 128 MiB or some two
    // million tags. Time and memory grow linearly with the file.
    bool Open(const std::wstring& path);
    // Writes the whole tree to a temporary file beside the file path names (links
    // followed, so a linked config.xml stays a link) and renames it over that
    // file, so a failure never leaves a truncated file; a successful save also
    // removes what killed saves of the same file left behind. Every value reads
    // back exactly as it is, except NaN payloads: a NaN comes back as the
    // default quiet NaN of its sign. False when anything failed or some folder
    // or value could not be written (a name that is no XML name).
    bool Save(const std::wstring& path) const;

    // The folders in creation order, and the values of one folder.
    const std::vector<std::string>& FolderNames() const { return names_; }
    const std::vector<CConfigValue>& FolderValues(size_t index) const { return folders_[index]; }

private:
    std::string root_ = "Config";
    std::vector<std::string> names_;
    std::vector<std::vector<CConfigValue>> folders_;
};

void ConfigSetBool(CConfigFile& store, const std::string& folder, const std::string& key, bool v);
void ConfigSetNum(CConfigFile& store, const std::string& folder, const std::string& key, int v);
void ConfigSetReal(CConfigFile& store, const std::string& folder, const std::string& key, double v);
// The text setters refuse a text holding a NUL, as CConfigValue::SetStr does:
// the key keeps what it held.
void ConfigSetStr(CConfigFile& store, const std::string& folder, const std::string& key, const std::string& utf8);
void ConfigSetStrSJIS(CConfigFile& store, const std::string& folder, const std::string& key, const std::string& sjis);
void ConfigSetStrW(CConfigFile& store, const std::string& folder, const std::string& key, const std::wstring& v);
void ConfigSetStrN(CConfigFile& store, const std::string& folder, const std::string& key, const std::wstring& v);

bool ConfigGetBool(CConfigFile& store, const std::string& folder, const std::string& key, bool& v);
bool ConfigGetNum(CConfigFile& store, const std::string& folder, const std::string& key, int& v);
bool ConfigGetReal(CConfigFile& store, const std::string& folder, const std::string& key, double& v);
bool ConfigGetStr(CConfigFile& store, const std::string& folder, const std::string& key, std::string& utf8);
bool ConfigGetStrSJIS(CConfigFile& store, const std::string& folder, const std::string& key, std::string& sjis);
bool ConfigGetStrW(CConfigFile& store, const std::string& folder, const std::string& key, std::wstring& v);
bool ConfigGetStrN(CConfigFile& store, const std::string& folder, const std::string& key, std::wstring& v);

bool ConfigRemoveValue(CConfigFile& store, const std::string& folder, const std::string& key);
bool ConfigRemoveFolder(CConfigFile& store, const std::string& folder);

}  // namespace neet
