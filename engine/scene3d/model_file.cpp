#include "engine/scene3d/model_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/base/file.h"
#include "engine/base/text.h"

namespace neet {

namespace {

// The first tokens of a line and how many the line has; no reader looks
// past the sixth.
struct Tokens {
    static constexpr int kKept = 6;
    std::string_view item[kKept];
    int count = 0;
};

Tokens Split(std::string_view line) {
    Tokens t;
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ') {
            ++i;
            continue;
        }
        const size_t end = std::min(line.find(' ', i), line.size());
        if (t.count < Tokens::kKept) t.item[t.count] = line.substr(i, end - i);
        ++t.count;
        i = end;
    }
    return t;
}

// Calls take(line) for every line of the text before its first NUL, without
// the line feed and a carriage return before it, until take returns false.
template <class Take>
bool ForEachLine(std::string_view text, Take&& take) {
    text = text.substr(0, text.find('\0'));
    while (!text.empty()) {
        const size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!take(line)) return false;
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return true;
}

// Tokens first … first + 2 as a finite point, appended to v; false when they
// are not or the model is full.
bool AddVertex(const Tokens& t, int first, CVertices3D* v, int limit) {
    double p[3];
    for (int k = 0; k < 3; ++k)
        if (!StringToDouble(t.item[first + k], p[k]) || !std::isfinite(p[k])) return false;
    if (v->Num() >= limit) return false;
    v->Add(p[0], p[1], p[2]);
    return true;
}

bool AddFace(const int64_t* idx, int corners, CMesh3D* f, int limit) {
    if (f->Num() >= limit) return false;
    const int a = static_cast<int>(idx[0]), b = static_cast<int>(idx[1]), c = static_cast<int>(idx[2]);
    if (corners == 3)
        f->Add(a, b, c);
    else
        f->Add(a, b, c, static_cast<int>(idx[3]));
    return true;
}

bool Names(int64_t index, const CVertices3D* v) { return index >= 0 && index < v->Num(); }

// An OBJ face line of three or four corners. True, nothing added, for a
// corner that names no vertex read so far; false only when the model is full.
bool ObjFace(const Tokens& t, const CVertices3D* v, CMesh3D* f, int limit) {
    const int corners = t.count - 1;
    int64_t idx[4];
    for (int k = 0; k < corners; ++k) {
        const std::string_view token = t.item[k + 1];
        const std::string_view number = token.substr(0, token.find('/'));
        int n = 0;
        if (!number.empty() && !StringToInt(number, n)) return true;
        idx[k] = static_cast<int64_t>(n) - 1;  // OBJ counts from 1
        if (!Names(idx[k], v)) return true;
    }
    return AddFace(idx, corners, f, limit);
}

// An MQO face line: the corner count, then that many corner tokens.
bool MqoFace(const Tokens& t, int offset, const CVertices3D* v, CMesh3D* f, int limit) {
    int corners = 0;
    if (!StringToInt(t.item[0], corners)) return false;
    if (corners != 3 && corners != 4) return true;
    if (t.count < corners + 1) return false;
    int64_t idx[4];
    for (int k = 0; k < corners; ++k) {
        const std::string digits = getNumberPart(std::string(t.item[k + 1]));
        int n = 0;
        if (!digits.empty() && !StringToInt(digits, n)) return false;
        idx[k] = static_cast<int64_t>(n) + offset;
        if (!Names(idx[k], v)) return false;
    }
    return AddFace(idx, corners, f, limit);
}

}  // namespace

bool ReadObj(std::string_view text, CVertices3D* v, CMesh3D* f, int limit) {
    if (v == nullptr || f == nullptr) return false;
    return ForEachLine(text, [&](std::string_view line) {
        const Tokens t = Split(line);
        if (t.count == 0) return true;
        if (t.item[0] == "v") return t.count >= 4 && AddVertex(t, 1, v, limit);
        if (t.item[0] == "f" && (t.count == 4 || t.count == 5)) return ObjFace(t, v, f, limit);
        return true;
    });
}

bool ReadMqo(std::string_view text, CVertices3D* v, CMesh3D* f, int limit) {
    if (v == nullptr || f == nullptr) return false;
    bool inVertex = false, inFace = false;
    int offset = 0;
    std::string clean;
    const bool read = ForEachLine(text, [&](std::string_view line) {
        // Removing tabs before splitting gives the tokens that splitting and
        // then removing them from each token would: neither adds a space.
        clean.clear();
        for (char c : line)
            if (c != '\t' && c != '\r') clean += c;
        const Tokens t = Split(clean);
        if (t.count == 0) return true;
        if (inVertex && t.count == 3 && !AddVertex(t, 0, v, limit)) return false;
        if (inFace && t.count >= 4 && !MqoFace(t, offset, v, f, limit)) return false;
        // The chunk header itself is never data: the flags change after it.
        const std::string_view head = t.item[0];
        if (head == "vertex") {
            inVertex = true;
        } else if (head == "face") {
            inFace = true;
        } else if (head == "}") {
            if (inFace) offset = v->Num();
            inVertex = inFace = false;
        }
        return true;
    });
    if (!read) return false;
    f->Inverse();
    return true;
}

namespace {

bool OpenWith(bool (*reader)(std::string_view, CVertices3D*, CMesh3D*, int), const std::wstring& path, CVertices3D* v,
              CMesh3D* f) {
    CFileRead file;
    if (!file.Open(path)) return false;
    return reader(std::string_view(reinterpret_cast<const char*>(file.Data()), file.Size()), v, f, kMaxModelElements);
}

}  // namespace

bool OpenObj(const std::wstring& path, CVertices3D* v, CMesh3D* f) { return OpenWith(ReadObj, path, v, f); }

bool OpenMqo(const std::wstring& path, CVertices3D* v, CMesh3D* f) { return OpenWith(ReadMqo, path, v, f); }

bool SaveObj(const std::wstring& path, const CVertices3D* v, const CMesh3D* f) {
    if (v == nullptr || f == nullptr) return false;
    std::string text = "# exported by open_obj\r\no \r\n";
    auto point = [&](const char* head, const CVector3& p) {
        text += head;
        text += DoubleToString(p.x) + ' ' + DoubleToString(p.y) + ' ' + DoubleToString(p.z) + "\r\n";
    };
    for (int i = 0; i < v->Num(); ++i) point("v ", v->Vertex(i)->pos);
    for (int i = 0; i < v->Num(); ++i) point("vn ", v->Vertex(i)->normal);
    text += "g Mesh-0\r\n";
    for (int i = 0; i < f->Num(); ++i) {
        const CFace3D& face = *f->Face(i);
        text += "f ";
        for (int k = 0; k < std::clamp(face.num, 0, 4); ++k) {
            // 64 bits: an index from a damaged file may be INT_MAX.
            const std::string n = std::to_string(static_cast<int64_t>(face.Index(k)) + 1);
            text += (k > 0 ? " " : "") + n + "//" + n;
        }
        text += "\r\n";
    }
    return NWriteFileReplacing(path, text.data(), text.size());
}

std::string getNumberPart(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c >= '0' && c <= '9') out += c;
    return out;
}

std::string removeTab(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != '\t' && c != '\n' && c != '\r') out += c;
    return out;
}

}  // namespace neet
