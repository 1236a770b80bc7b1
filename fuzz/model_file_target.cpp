// The model readers: the bytes as an OBJ file and as an MQO file. Whatever a
// read kept, accepted or not, is a model the renderer can take: finite
// vertices, faces of three or four corners that name them, no more of
// either than the cap. An accepted model written as OBJ reads back with the
// same faces.
#include <cmath>
#include <string>
#include <string_view>

#include "engine/base/text.h"
#include "engine/scene3d/model_file.h"
#include "fuzz/targets.h"

namespace kvfuzz {

namespace {

// Small, so that inputs of a few kilobytes reach the cap.
constexpr int kLimit = 256;

void CheckModel(const neet::CVertices3D& v, const neet::CMesh3D& f) {
    FuzzCheck(v.Num() <= kLimit && f.Num() <= kLimit, "the cap holds");
    for (int i = 0; i < v.Num(); ++i) {
        const neet::CVector3& p = v.Vertex(i)->pos;
        FuzzCheck(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z), "vertices are finite");
    }
    for (int i = 0; i < f.Num(); ++i) {
        const neet::CFace3D& face = *f.Face(i);
        FuzzCheck((face.num == 3 || face.num == 4) && face.CornersIn(&v, face.num), "faces name their vertices");
    }
}

void CheckWrittenObj(const neet::CVertices3D& v, const neet::CMesh3D& f) {
    const std::wstring path = neet::utf8_to_unicode(FuzzWorkDir() + "/model.obj");
    FuzzCheck(neet::SaveObj(path, &v, &f), "an OBJ file is written");
    neet::CVertices3D v2;
    neet::CMesh3D f2;
    FuzzCheck(neet::OpenObj(path, &v2, &f2), "a written OBJ file reads");
    FuzzCheck(v2.Num() == v.Num() && f2.Num() == f.Num(), "a written OBJ file keeps its counts");
    for (int i = 0; i < f.Num(); ++i) {
        const neet::CFace3D &a = *f.Face(i), &b = *f2.Face(i);
        bool same = a.num == b.num;
        for (int k = 0; same && k < a.num; ++k) same = a.Index(k) == b.Index(k);
        FuzzCheck(same, "a written OBJ file keeps its faces");
    }
}

int Fuzz(bool (*read)(std::string_view, neet::CVertices3D*, neet::CMesh3D*, int), const uint8_t* data, size_t size) {
    neet::CVertices3D v;
    neet::CMesh3D f;
    const bool ok = read(std::string_view(reinterpret_cast<const char*>(data), size), &v, &f, kLimit);
    CheckModel(v, f);
    if (ok) CheckWrittenObj(v, f);
    return 0;
}

}  // namespace

int FuzzObj(const uint8_t* data, size_t size) { return Fuzz(neet::ReadObj, data, size); }

int FuzzMqo(const uint8_t* data, size_t size) { return Fuzz(neet::ReadMqo, data, size); }

}  // namespace kvfuzz
