/*
 * Keeps lock.xml in step with the lock files on disk. LockAdd and LockRelease each read the whole
 * list, change it in memory, write or delete the lock file in the same step and save the list
 * back. GetLockList and SaveLockList are the only code here that touches lock.xml. WriteLockFile
 * and LockUser convert a user name to and from UTF-16 little-endian bytes.
 */
#include "app/common/lock_info.h"

#include <tinyxml2.h>

#include <algorithm>

#include "engine/base/file.h"
#include "engine/base/text.h"
#include "platform/win/code_page.h"

namespace {

constexpr const wchar_t* kListName = L"lock.xml";
constexpr const wchar_t* kUntitled = L"Untitled";

std::wstring ListPath(const std::wstring& settingsFolder) { return settingsFolder + kListName; }

// Appends the file in 4096-byte chunks until fread returns 0; false only when the file cannot be
// opened.
bool ReadWhole(const std::wstring& path, std::string& bytes) {
    FILE* f = neet::NFOpen(path, L"rb");
    if (f == nullptr) return false;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    std::fclose(f);
    return true;
}

// Creates or truncates the lock file with the name; a failure is silent.
void WriteLockFile(const std::wstring& lockPath, const std::wstring& user) {
    FILE* f = neet::NFOpen(lockPath, L"wb");
    if (f == nullptr) return;
    const std::u16string units = win::WideToUtf16(user);
    std::string bytes;
    bytes.reserve(units.size() * 2);
    // Low byte first: u'A' (0x0041) becomes the bytes 0x41, 0x00.
    for (char16_t u : units) {
        bytes.push_back(static_cast<char>(u & 0xFF));
        bytes.push_back(static_cast<char>(u >> 8));
    }
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// Matches ".lock" anywhere in the entry, not only at its end; the release functions delete only
// entries that pass this test.
bool IsLockName(const std::wstring& entry) { return entry.find(L".lock") != std::wstring::npos; }

}  // namespace

std::wstring CLockInfo::LockUser(const std::string& bytes) {
    std::u16string units(bytes.size() / 2, u'\0');
    // bytes[2i] is the low byte and bytes[2i+1] the high one, so 0x41, 0x00 gives u'A'.
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                         (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    return win::Utf16ToWide(units.data(), units.size());
}

void CLockInfo::GetLockList(const std::wstring& settingsFolder, std::vector<std::wstring>& list) {
    std::string bytes;
    if (!ReadWhole(ListPath(settingsFolder), bytes)) return;
    tinyxml2::XMLDocument doc;
    // A list that does not parse counts as empty, so the next LockAdd or LockRelease saves over
    // it.
    if (doc.Parse(bytes.data(), bytes.size()) != tinyxml2::XML_SUCCESS) return;
    const tinyxml2::XMLElement* root = doc.FirstChildElement("Files");
    if (root == nullptr) return;
    for (const tinyxml2::XMLElement* e = root->FirstChildElement("File"); e != nullptr;
         e = e->NextSiblingElement("File")) {
        const char* name = e->Attribute("name");
        // Attributes are stored as UTF-8 and converted back to wide strings here.
        list.push_back(name != nullptr ? neet::utf8_to_unicode(name) : std::wstring());
    }
}

bool CLockInfo::SaveLockList(const std::wstring& settingsFolder, const std::vector<std::wstring>& list) {
    tinyxml2::XMLDocument doc;
    doc.InsertEndChild(doc.NewDeclaration("xml version=\"1.0\" encoding=\"UTF-8\""));
    tinyxml2::XMLElement* root = doc.NewElement("Files");
    doc.InsertEndChild(root);
    for (const std::wstring& entry : list) {
        tinyxml2::XMLElement* e = doc.NewElement("File");
        e->SetAttribute("name", neet::unicode_to_utf8(entry).c_str());
        root->InsertEndChild(e);
    }
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    // The printer's size counts the terminating NUL.
    const std::size_t size = printer.CStrSize() > 0 ? static_cast<std::size_t>(printer.CStrSize()) - 1 : 0;
    return neet::NWriteFileReplacing(ListPath(settingsFolder), printer.CStr(), size);
}

void CLockInfo::LockAdd(const std::wstring& settingsFolder, const std::wstring& path) {
    // The comparison is exact, so only the path "Untitled" itself is skipped.
    if (!enabled || path == kUntitled) return;
    const std::wstring lockPath = LockPath(path);
    std::vector<std::wstring> list;
    GetLockList(settingsFolder, list);
    // A path already listed keeps its lock file unwritten, but the list is saved either way.
    if (std::find(list.begin(), list.end(), lockPath) == list.end()) {
        list.push_back(lockPath);
        WriteLockFile(lockPath, userName);
    }
    SaveLockList(settingsFolder, list);
}

bool CLockInfo::LockRelease(const std::wstring& settingsFolder, const std::wstring& path) {
    if (!enabled || path == kUntitled) return false;
    const std::wstring lockPath = LockPath(path);
    std::vector<std::wstring> list;
    GetLockList(settingsFolder, list);
    // Searches from the back so the newest of any duplicate entries goes; std::next(last).base()
    // is the forward iterator of that same element.
    const auto last = std::find(list.rbegin(), list.rend(), lockPath);
    if (last != list.rend()) {
        // The file is deleted before its entry is unlisted; the removal's result is not checked.
        if (IsLockName(*last)) neet::NRemoveFile(*last);
        list.erase(std::next(last).base());
    }
    return SaveLockList(settingsFolder, list);
}

bool CLockInfo::LockReleaseAll(const std::wstring& settingsFolder) {
    std::vector<std::wstring> list;
    GetLockList(settingsFolder, list);
    for (const std::wstring& entry : list)
        if (IsLockName(entry)) neet::NRemoveFile(entry);
    // Checking existence afterwards makes the result true also when lock.xml never existed.
    neet::NRemoveFile(ListPath(settingsFolder));
    return !neet::IsFileExists(ListPath(settingsFolder));
}
