// shortcut.xml: one "Action" element per command that has a key, under the
// root "Shortcut". The file is read as untrusted input: a regular file of at
// most kMaxFileSize bytes, siblings walked one after another.
#include <tinyxml2.h>

#include <cstdio>

#include "app/shortcuts/shortcut_table.h"
#include "engine/base/file.h"
#include "engine/base/text.h"

namespace {

std::string AttributeText(const tinyxml2::XMLElement* e, const char* name) {
    const char* value = e->Attribute(name);
    return value != nullptr ? value : std::string();
}

// Only exactly "true" sets a flag.
bool Flag(const tinyxml2::XMLElement* e, const char* name) { return AttributeText(e, name) == "true"; }

}  // namespace

std::string CKovrinShortcut::SaveBytes() const {
    tinyxml2::XMLDocument doc;
    doc.InsertEndChild(doc.NewDeclaration());
    tinyxml2::XMLElement* root = doc.NewElement("Shortcut");
    doc.InsertEndChild(root);
    for (const CShortcutPattern& p : list) {
        if (p.key.empty()) continue;
        tinyxml2::XMLElement* e = doc.NewElement("Action");
        e->SetAttribute("id", neet::unicode_to_utf8(p.id).c_str());
        e->SetAttribute("key", neet::unicode_to_utf8(p.key).c_str());
        e->SetAttribute("ctrl", p.ctrl ? "true" : "false");
        e->SetAttribute("shift", p.shift ? "true" : "false");
        e->SetAttribute("alt", p.alt ? "true" : "false");
        root->InsertEndChild(e);
    }
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    // The printer's size counts the terminating NUL.
    const int size = printer.CStrSize();
    return size > 0 ? std::string(printer.CStr(), static_cast<std::size_t>(size) - 1) : std::string();
}

bool CKovrinShortcut::Save(const std::wstring& path) const {
    const std::string bytes = SaveBytes();
    return neet::NWriteFileReplacing(path, bytes.data(), bytes.size());
}

TShortcutFileStatus CKovrinShortcut::Open(const std::wstring& path) {
    if (!neet::IsFileExists(path)) return TShortcutFileStatus::Absent;
    // GetFileSize answers 0 for a folder or anything else that is no regular
    // file; an empty regular file has no root either.
    const std::uint64_t size = neet::GetFileSize(path);
    if (size == 0 || size > kMaxFileSize) return TShortcutFileStatus::Unreadable;
    FILE* f = neet::NFOpen(path, L"rb");
    if (f == nullptr) return TShortcutFileStatus::Unreadable;
    std::string bytes(static_cast<std::size_t>(size) + 1, '\0');
    // One byte more than announced tells a file that grew meanwhile.
    const std::size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    if (n == 0 || n > kMaxFileSize) return TShortcutFileStatus::Unreadable;
    return OpenBytes(bytes.data(), n);
}

TShortcutFileStatus CKovrinShortcut::OpenBytes(const char* data, std::size_t size) {
    if (size > kMaxFileSize) return TShortcutFileStatus::Unreadable;
    tinyxml2::XMLDocument doc;
    if (size == 0 || doc.Parse(data, size) != tinyxml2::XML_SUCCESS) return TShortcutFileStatus::Unreadable;
    const tinyxml2::XMLElement* root = doc.FirstChildElement("Shortcut");
    if (root == nullptr) return TShortcutFileStatus::NoRoot;
    // From here the file replaces the defaults: a command without an
    // "Action" has no key.
    ClearKey();
    for (const tinyxml2::XMLElement* e = root->FirstChildElement("Action"); e != nullptr;
         e = e->NextSiblingElement("Action")) {
        const std::wstring id = neet::utf8_to_unicode(AttributeText(e, "id"));
        if (id.empty()) continue;
        const CShortcutPattern pattern(id, Flag(e, "ctrl"), Flag(e, "shift"), Flag(e, "alt"),
                                       neet::utf8_to_unicode(AttributeText(e, "key")));
        Overwrite(&pattern);
    }
    return TShortcutFileStatus::Read;
}
