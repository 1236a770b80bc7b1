#include "engine/base/config_file.h"

#include <tinyxml2.h>

#include <charconv>
#include <cstdio>
#include <cstring>

#include "engine/base/file.h"
#include "engine/base/text.h"
#include "engine/base/xml.h"

namespace neet {

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

// --- CConfigValue ------------------------------------------------------------------------

void CConfigValue::SetBool(const std::string& key, bool v) {
    name = key;
    type = kBool;
    b = v;
}

void CConfigValue::SetStr(const std::string& key, const std::string& utf8) {
    name = key;
    type = kStr;
    str = utf8;
}

void CConfigValue::SetStrSJIS(const std::string& key, const std::string& sjis) { SetStr(key, sjis_to_utf8(sjis)); }

void CConfigValue::SetStrW(const std::string& key, const std::wstring& text) { SetStr(key, unicode_to_utf8(text)); }

void CConfigValue::SetReal(const std::string& key, double v) {
    name = key;
    type = kReal;
    real = v;
}

void CConfigValue::SetNum(const std::string& key, int v) {
    name = key;
    type = kNum;
    num = v;
}

void CConfigValue::SetBin(const std::string& key, const std::vector<uint8_t>& v) {
    name = key;
    type = kBin;
    bin = v;
}

// --- the tree ------------------------------------------------------------------------------

bool CConfigFile::FolderExists(const std::string& name, size_t* index) const {
    for (size_t i = 0; i < names_.size(); ++i) {
        if (names_[i] == name) {
            if (index) *index = i;
            return true;
        }
    }
    return false;
}

bool CConfigFile::ValueExists(const std::vector<CConfigValue>& values, const std::string& name, size_t* index) {
    for (size_t i = 0; i < values.size(); ++i) {
        if (values[i].name == name) {
            if (index) *index = i;
            return true;
        }
    }
    return false;
}

void CConfigFile::SetFolder(const std::string& name, size_t* index) {
    size_t i = 0;
    if (!FolderExists(name, &i)) {
        names_.push_back(name);
        folders_.emplace_back();
        i = names_.size() - 1;
    }
    if (index) *index = i;
}

bool CConfigFile::GetValue(const std::string& folder, const std::string& key, CConfigValue** out) {
    size_t f = 0, v = 0;
    if (!FolderExists(folder, &f) || !ValueExists(folders_[f], key, &v)) return false;
    if (out) *out = &folders_[f][v];
    return true;
}

bool CConfigFile::SetValue(const std::string& folder, const CConfigValue& value) {
    size_t f = 0, v = 0;
    SetFolder(folder, &f);
    auto& values = folders_[f];
    if (ValueExists(values, value.name, &v)) {
        values[v] = value;
        return false;
    }
    values.push_back(value);
    return true;
}

bool CConfigFile::RemoveValue(const std::string& folder, const std::string& key) {
    size_t f = 0, v = 0;
    if (!FolderExists(folder, &f) || !ValueExists(folders_[f], key, &v)) return false;
    folders_[f].erase(folders_[f].begin() + static_cast<std::ptrdiff_t>(v));
    return true;
}

bool CConfigFile::RemoveFolder(const std::string& name) {
    size_t f = 0;
    if (!FolderExists(name, &f)) return false;
    names_.erase(names_.begin() + static_cast<std::ptrdiff_t>(f));
    folders_.erase(folders_.begin() + static_cast<std::ptrdiff_t>(f));
    return true;
}

// --- reading -------------------------------------------------------------------------------

namespace {

// An element left open at some place in the text: its name (a range of the
// text) and the element it lies in (−1 at the top).
struct OpenElement {
    size_t name;
    size_t length;
    int parent;
};

// A place in the text after a whole tag, and the innermost element still open
// there (−1 when none). The open elements are shared between the places as a
// tree, so a deeply nested damaged file costs memory in its length, not in its
// length times its depth.
struct Cut {
    size_t end;
    int open;
};

struct Cuts {
    std::vector<OpenElement> elements;
    std::vector<Cut> places;

    // The end tags that close every element open at place k.
    std::string Closers(const std::string& text, size_t k) const {
        std::string out;
        for (int e = places[k].open; e >= 0; e = elements[static_cast<size_t>(e)].parent) {
            const OpenElement& o = elements[static_cast<size_t>(e)];
            out += "</";
            out.append(text, o.name, o.length);
            out += '>';
        }
        return out;
    }
};

// Splits the text at tag boundaries as far as the tags nest properly. Only
// what is needed to find the boundaries is recognised: declarations,
// comments, CDATA, start, empty and end tags with quoted attributes.
Cuts FindCuts(const std::string& text) {
    Cuts cuts;
    cuts.places.push_back({0, -1});
    int open = -1;
    size_t i = 0;
    auto closeAfter = [&](size_t from, const char* token) {
        const size_t p = text.find(token, from);
        return p == std::string::npos ? p : p + std::strlen(token);
    };
    for (;;) {
        const size_t lt = text.find('<', i);
        if (lt == std::string::npos) break;
        size_t next = std::string::npos;
        if (text.compare(lt, 2, "<?") == 0) {
            next = closeAfter(lt + 2, "?>");
        } else if (text.compare(lt, 4, "<!--") == 0) {
            next = closeAfter(lt + 4, "-->");
        } else if (text.compare(lt, 9, "<![CDATA[") == 0) {
            next = closeAfter(lt + 9, "]]>");
        } else if (text.compare(lt, 2, "<!") == 0) {
            next = closeAfter(lt + 2, ">");
        } else if (text.compare(lt, 2, "</") == 0) {
            const size_t gt = text.find('>', lt + 2);
            if (gt == std::string::npos) break;
            size_t length = gt - lt - 2;
            while (length > 0 && std::strchr(" \t\r\n", text[lt + 2 + length - 1])) --length;
            if (open < 0) break;
            const OpenElement& top = cuts.elements[static_cast<size_t>(open)];
            if (top.length != length || text.compare(top.name, length, text, lt + 2, length) != 0) break;
            open = top.parent;
            next = gt + 1;
        } else {
            size_t j = lt + 1;
            char quote = 0;
            for (; j < text.size(); ++j) {
                const char c = text[j];
                if (quote) {
                    if (c == quote) quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
            }
            if (j >= text.size()) break;
            const size_t nameEnd = text.find_first_of(" \t\r\n/>", lt + 1);
            if (nameEnd == lt + 1) break;
            if (text[j - 1] != '/') {
                cuts.elements.push_back({lt + 1, nameEnd - lt - 1, open});
                open = static_cast<int>(cuts.elements.size() - 1);
            }
            next = j + 1;
        }
        if (next == std::string::npos) break;
        i = next;
        cuts.places.push_back({i, open});
    }
    return cuts;
}

// Keeps what a damaged or cut-off file holds before the damage: the longest
// prefix made of whole tags that parses once its open elements are closed.
// Parsing a prefix succeeds up to the damage and fails after it, so a binary
// search over the cuts finds it in a few parses.
bool ParseSalvaged(XMLDocument& doc, const std::string& text) {
    const Cuts cuts = FindCuts(text);
    auto tryCut = [&](size_t k) {
        const std::string prefix = text.substr(0, cuts.places[k].end) + cuts.Closers(text, k);
        return doc.Parse(prefix.data(), prefix.size()) == tinyxml2::XML_SUCCESS;
    };
    size_t lo = 0, hi = cuts.places.size();  // the answer lies in [lo, hi)
    bool found = false;
    size_t best = 0;
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (tryCut(mid)) {
            found = true;
            best = mid;
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    if (!found) {
        doc.Clear();
        return false;
    }
    return tryCut(best);
}

// Reads one value element; false when it carries no known type or its number
// does not parse, and then nothing is stored for it, so the caller's default stays.
bool ReadValue(const XMLElement* e, CConfigValue& v) {
    const std::string type = Attribute(e, "type");
    const std::string text = Attribute(e, "value");
    const std::string name = e->Name();
    if (type == "bool") {
        v.SetBool(name, text == "true");
    } else if (type == "str") {
        v.SetStr(name, text);
    } else if (type == "real") {
        double d = 0.0;
        if (!text.empty() && !StringToDouble(text, d)) return false;
        v.SetReal(name, d);
    } else if (type == "num") {
        int n = 0;
        if (!text.empty() && !StringToInt(text, n)) return false;
        v.SetNum(name, n);
    } else {
        return false;
    }
    return true;
}

}  // namespace

bool CConfigFile::Open(const std::wstring& path) {
    CFileRead file;
    if (!file.Open(path)) return true;
    const std::string text(reinterpret_cast<const char*>(file.Data()), file.Size());
    XMLDocument doc;
    bool ok = true;
    if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
        ok = false;
        if (!ParseSalvaged(doc, text)) return false;
    }
    const XMLElement* root = doc.FirstChildElement(root_.c_str());
    if (!root) return ok;
    for (const XMLElement* fe = root->FirstChildElement(); fe; fe = fe->NextSiblingElement()) {
        size_t f = 0;
        SetFolder(fe->Name(), &f);
        const std::string folder = fe->Name();
        for (const XMLElement* ve = fe->FirstChildElement(); ve; ve = ve->NextSiblingElement()) {
            CConfigValue v;
            if (ReadValue(ve, v)) SetValue(folder, v);
            else ok = false;
        }
    }
    return ok;
}

// --- writing -------------------------------------------------------------------------------

namespace {

// An element name the reader will accept back. A name that is not one would
// make the whole rest of the file unreadable, so such a value is not written.
bool IsXmlName(const std::string& s) {
    if (s.empty()) return false;
    auto startChar = [](unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80; };
    if (!startChar(static_cast<unsigned char>(s[0]))) return false;
    for (unsigned char c : s)
        if (!startChar(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.') return false;
    return true;
}

// The shortest text that reads back as the same double.
std::string RealToString(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof(buf), v);
    return std::string(buf, r.ptr);
}

}  // namespace

bool CConfigFile::Save(const std::wstring& path) const {
    if (path.empty() || !IsXmlName(root_)) return false;
    XMLDocument doc;
    doc.InsertEndChild(doc.NewDeclaration());
    XMLElement* root = doc.NewElement(root_.c_str());
    doc.InsertEndChild(root);
    bool allNamed = true;
    for (size_t f = 0; f < names_.size(); ++f) {
        if (!IsXmlName(names_[f])) {
            allNamed = false;
            continue;
        }
        XMLElement* fe = doc.NewElement(names_[f].c_str());
        root->InsertEndChild(fe);
        for (const CConfigValue& v : folders_[f]) {
            if (!IsXmlName(v.name)) {
                allNamed = false;
                continue;
            }
            XMLElement* ve = doc.NewElement(v.name.c_str());
            fe->InsertEndChild(ve);
            switch (v.type) {
                case CConfigValue::kBool:
                    ve->SetAttribute("type", "bool");
                    ve->SetAttribute("value", BoolToString(v.b).c_str());
                    break;
                case CConfigValue::kStr:
                    ve->SetAttribute("type", "str");
                    ve->SetAttribute("value", v.str.c_str());
                    break;
                case CConfigValue::kNum:
                    ve->SetAttribute("type", "num");
                    ve->SetAttribute("value", IntToString(v.num).c_str());
                    break;
                case CConfigValue::kReal:
                    ve->SetAttribute("type", "real");
                    ve->SetAttribute("value", RealToString(v.real).c_str());
                    break;
                default:
                    break;  // bin and untyped values are kept in memory only
            }
        }
    }
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    const size_t size = static_cast<size_t>(printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0);
    return NWriteFileReplacing(path, printer.CStr(), size) && allNamed;
}

// --- free functions ----------------------------------------------------------------------

namespace {

template <class Setter>
void SetWith(CConfigFile& store, const std::string& folder, const std::string& key, Setter set) {
    CConfigValue v;
    set(v, key);
    store.SetValue(folder, v);
}

const CConfigValue* Find(CConfigFile& store, const std::string& folder, const std::string& key, int type) {
    CConfigValue* v = nullptr;
    if (!store.GetValue(folder, key, &v) || v->type != type) return nullptr;
    return v;
}

}  // namespace

void ConfigSetBool(CConfigFile& store, const std::string& folder, const std::string& key, bool v) {
    SetWith(store, folder, key, [&](CConfigValue& c, const std::string& k) { c.SetBool(k, v); });
}

void ConfigSetNum(CConfigFile& store, const std::string& folder, const std::string& key, int v) {
    SetWith(store, folder, key, [&](CConfigValue& c, const std::string& k) { c.SetNum(k, v); });
}

void ConfigSetReal(CConfigFile& store, const std::string& folder, const std::string& key, double v) {
    SetWith(store, folder, key, [&](CConfigValue& c, const std::string& k) { c.SetReal(k, v); });
}

void ConfigSetStr(CConfigFile& store, const std::string& folder, const std::string& key, const std::string& utf8) {
    SetWith(store, folder, key, [&](CConfigValue& c, const std::string& k) { c.SetStr(k, utf8); });
}

void ConfigSetStrSJIS(CConfigFile& store, const std::string& folder, const std::string& key, const std::string& sjis) {
    ConfigSetStr(store, folder, key, sjis_to_utf8(sjis));
}

void ConfigSetStrW(CConfigFile& store, const std::string& folder, const std::string& key, const std::wstring& v) {
    ConfigSetStr(store, folder, key, unicode_to_utf8(v));
}

void ConfigSetStrN(CConfigFile& store, const std::string& folder, const std::string& key, const std::wstring& v) {
    ConfigSetStrW(store, folder, key, v);
}

bool ConfigGetBool(CConfigFile& store, const std::string& folder, const std::string& key, bool& v) {
    const CConfigValue* c = Find(store, folder, key, CConfigValue::kBool);
    if (c) v = c->b;
    return c != nullptr;
}

bool ConfigGetNum(CConfigFile& store, const std::string& folder, const std::string& key, int& v) {
    const CConfigValue* c = Find(store, folder, key, CConfigValue::kNum);
    if (c) v = c->num;
    return c != nullptr;
}

bool ConfigGetReal(CConfigFile& store, const std::string& folder, const std::string& key, double& v) {
    const CConfigValue* c = Find(store, folder, key, CConfigValue::kReal);
    if (c) v = c->real;
    return c != nullptr;
}

bool ConfigGetStr(CConfigFile& store, const std::string& folder, const std::string& key, std::string& utf8) {
    const CConfigValue* c = Find(store, folder, key, CConfigValue::kStr);
    if (c) utf8 = c->str;
    return c != nullptr;
}

bool ConfigGetStrSJIS(CConfigFile& store, const std::string& folder, const std::string& key, std::string& sjis) {
    const CConfigValue* c = Find(store, folder, key, CConfigValue::kStr);
    if (c) sjis = utf8_to_sjis(c->str);
    return c != nullptr;
}

bool ConfigGetStrW(CConfigFile& store, const std::string& folder, const std::string& key, std::wstring& v) {
    const CConfigValue* c = Find(store, folder, key, CConfigValue::kStr);
    if (c) v = utf8_to_unicode(c->str);
    return c != nullptr;
}

bool ConfigGetStrN(CConfigFile& store, const std::string& folder, const std::string& key, std::wstring& v) {
    return ConfigGetStrW(store, folder, key, v);
}

bool ConfigRemoveValue(CConfigFile& store, const std::string& folder, const std::string& key) {
    return store.RemoveValue(folder, key);
}

bool ConfigRemoveFolder(CConfigFile& store, const std::string& folder) { return store.RemoveFolder(folder); }

}  // namespace neet
