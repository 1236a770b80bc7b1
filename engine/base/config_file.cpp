#include "engine/base/config_file.h"

#include <sys/stat.h>

#include <tinyxml2.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_map>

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

bool CConfigValue::SetStr(const std::string& key, const std::string& utf8) {
    if (utf8.find('\0') != std::string::npos) return false;
    name = key;
    type = kStr;
    str = utf8;
    return true;
}

bool CConfigValue::SetStrSJIS(const std::string& key, const std::string& sjis) { return SetStr(key, sjis_to_utf8(sjis)); }

bool CConfigValue::SetStrW(const std::string& key, const std::wstring& text) { return SetStr(key, unicode_to_utf8(text)); }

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
    std::string Closers(std::string_view text, size_t k) const {
        std::string out;
        for (int e = places[k].open; e >= 0; e = elements[static_cast<size_t>(e)].parent) {
            const OpenElement& o = elements[static_cast<size_t>(e)];
            out += "</";
            out.append(text.substr(o.name, o.length));
            out += '>';
        }
        return out;
    }
};

// Splits the text at tag boundaries as far as the tags nest properly. Only
// what is needed to find the boundaries is recognised: declarations,
// comments, CDATA, start, empty and end tags with quoted attributes.
Cuts FindCuts(std::string_view text) {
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
bool ParseSalvaged(XMLDocument& doc, std::string_view text) {
    const Cuts cuts = FindCuts(text);
    auto tryCut = [&](size_t k) {
        const std::string prefix = std::string(text.substr(0, cuts.places[k].end)) + cuts.Closers(text, k);
        return doc.Parse(prefix.data(), prefix.size()) == tinyxml2::XML_SUCCESS;
    };
    // A file cut off (by a crash, a full disk or the tag budget) is damaged only
    // at its end, and then one parse finds what to keep.
    if (tryCut(cuts.places.size() - 1)) return true;
    size_t lo = 0, hi = cuts.places.size() - 1;  // the answer lies in [lo, hi)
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

// A settings file holds a few hundred values in a few kilobytes. Past either
// budget (twice the largest file the benchmarks open) a file is taken as
// damaged there, so that a hostile one takes at most about 1 GB to read
// rather than gigabytes.
constexpr size_t kMaxTags = size_t{1} << 21;
constexpr uint64_t kMaxBytes = uint64_t{128} << 20;

}  // namespace

bool CConfigFile::Open(const std::wstring& path) {
    struct stat st;
    // Only a file that is not there means "no settings yet". An empty file, a
    // folder or a file that cannot be read is a damaged settings file, and the
    // caller must be able to tell.
    if (::stat(unicode_to_utf8(path).c_str(), &st) != 0) return errno == ENOENT;
    CFileRead file;
    if (!file.Open(path, kMaxBytes)) return false;
    std::string_view text(reinterpret_cast<const char*>(file.Data()), file.Size());
    bool ok = static_cast<uint64_t>(st.st_size) <= kMaxBytes;
    size_t tags = 0;
    for (size_t p = text.find('<'); p != std::string_view::npos; p = text.find('<', p + 1)) {
        if (++tags > kMaxTags) {
            text = text.substr(0, p);
            ok = false;
            break;
        }
    }
    XMLDocument doc;
    if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
        ok = false;
        if (!ParseSalvaged(doc, text)) return false;
    }
    const XMLElement* root = doc.FirstChildElement(root_.c_str());
    if (!root) return ok;
    // Indexes by name, so that merging costs time in the file's size rather
    // than in its size times the store's.
    std::unordered_map<std::string, size_t> folderAt;
    std::vector<std::unordered_map<std::string, size_t>> valueAt(names_.size());
    for (size_t f = 0; f < names_.size(); ++f) {
        folderAt.emplace(names_[f], f);
        for (size_t i = 0; i < folders_[f].size(); ++i) valueAt[f].emplace(folders_[f][i].name, i);
    }
    for (const XMLElement* fe = root->FirstChildElement(); fe; fe = fe->NextSiblingElement()) {
        const auto [folder, newFolder] = folderAt.try_emplace(fe->Name(), names_.size());
        if (newFolder) {
            names_.push_back(fe->Name());
            folders_.emplace_back();
            valueAt.emplace_back();
        }
        std::vector<CConfigValue>& values = folders_[folder->second];
        std::unordered_map<std::string, size_t>& index = valueAt[folder->second];
        for (const XMLElement* ve = fe->FirstChildElement(); ve; ve = ve->NextSiblingElement()) {
            CConfigValue v;
            if (!ReadValue(ve, v)) {
                ok = false;
                continue;
            }
            const auto [at, newValue] = index.try_emplace(v.name, values.size());
            if (newValue) values.push_back(std::move(v));
            else values[at->second] = std::move(v);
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

// An attribute value as the reader gives it back: the markup characters as
// entities, and tab, line feed and carriage return as character references,
// because a parser folds those when they stand in an attribute as they are
// (a CR would come back as LF).
void AppendAttribute(std::string& out, std::string_view value) {
    for (const char c : value) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            case '\t': out += "&#9;"; break;
            case '\n': out += "&#10;"; break;
            case '\r': out += "&#13;"; break;
            default: out += c;
        }
    }
}

// The attributes "type" and "value" of one value element; none for the types
// that live in memory only (bin, or a value never given a type).
void AppendValueAttributes(std::string& out, const CConfigValue& v) {
    const char* type = nullptr;
    std::string number;
    std::string_view text;
    switch (v.type) {
        case CConfigValue::kBool: type = "bool"; number = BoolToString(v.b); text = number; break;
        case CConfigValue::kStr: type = "str"; text = v.str; break;
        case CConfigValue::kNum: type = "num"; number = IntToString(v.num); text = number; break;
        case CConfigValue::kReal: type = "real"; number = RealToString(v.real); text = number; break;
        default: return;
    }
    out += " type=\"";
    out += type;
    out += "\" value=\"";
    AppendAttribute(out, text);
    out += '"';
}

}  // namespace

bool CConfigFile::Save(const std::wstring& path) const {
    if (path.empty() || !IsXmlName(root_)) return false;
    // Printed here rather than by the XML library: the library writes a
    // carriage return inside an attribute as it is, and reading turns it into
    // a line feed. The layout is the library's: four spaces a level, and an
    // element without children closes itself.
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    auto open = [&out](int depth, const std::string& name) {
        out.append(depth * 4, ' ');
        out += '<';
        out += name;
    };
    auto close = [&out, &open](size_t start, size_t childrenAt, int depth, const std::string& name) {
        if (out.size() == childrenAt) {
            out.resize(start);
            open(depth, name);
            out += "/>\n";
        } else {
            out.append(depth * 4, ' ');
            out += "</" + name + ">\n";
        }
    };
    bool allWritten = true;
    const size_t rootAt = out.size();
    open(0, root_);
    out += ">\n";
    const size_t foldersAt = out.size();
    for (size_t f = 0; f < names_.size(); ++f) {
        if (!IsXmlName(names_[f])) {
            allWritten = false;
            continue;
        }
        const size_t folderAt = out.size();
        open(1, names_[f]);
        out += ">\n";
        const size_t valuesAt = out.size();
        for (const CConfigValue& v : folders_[f]) {
            // No XML file can carry a NUL: the setters refuse a text holding
            // one, and one put into the fields directly is left out.
            if (!IsXmlName(v.name) || (v.type == CConfigValue::kStr && v.str.find('\0') != std::string::npos)) {
                allWritten = false;
                continue;
            }
            open(2, v.name);
            AppendValueAttributes(out, v);
            out += "/>\n";
        }
        close(folderAt, valuesAt, 1, names_[f]);
    }
    close(rootAt, foldersAt, 0, root_);
    return NWriteFileReplacing(path, out.data(), out.size()) && allWritten;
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
    CConfigValue v;
    if (v.SetStr(key, utf8)) store.SetValue(folder, v);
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
