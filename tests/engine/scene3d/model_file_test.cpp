/*
 * Tests the OBJ and MQO readers, the OBJ saver and the string helpers against literal texts. Each
 * table case hands a string to ReadObj or ReadMqo with an empty vertex list and mesh, then
 * compares the result flag with every stored position and corner index. The cases cover
 * well-formed texts, hostile lines, element caps, opening files from disk, and saving, including a
 * save made under a shrunken file-size limit. Files go into temporary folders, and their paths are
 * passed as wide strings converted from UTF-8.
 */
#include "engine/scene3d/model_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/base/text.h"
#include "tests/engine/scene3d/scene3d_expect.h"
#include "tests/support/test_support.h"

namespace {

using kvtest::ExpectSameVec;
using kvtest::V3;
using neet::CMesh3D;
using neet::CVertices3D;

struct Face {
    std::vector<int> corners;
};

struct Model {
    CVertices3D v;
    CMesh3D f;
};

using Reader = bool (*)(std::string_view, CVertices3D*, CMesh3D*, int);

// Models are compared even when ok is false, because a reader that fails keeps what it read before
// the bad line.
struct Case {
    const char* name;
    std::string text;
    bool ok;
    std::vector<V3> vertices;
    std::vector<std::vector<int>> faces;
};

// ASSERT on the counts stops before indexing beyond the expected vectors; positions and indices
// are compared exactly.
void ExpectModel(const Model& m, const std::vector<V3>& vertices, const std::vector<std::vector<int>>& faces) {
    ASSERT_EQ(m.v.Num(), static_cast<int>(vertices.size()));
    for (int i = 0; i < m.v.Num(); ++i) ExpectSameVec(m.v.Vertex(i)->pos, vertices[i]);
    ASSERT_EQ(m.f.Num(), static_cast<int>(faces.size()));
    for (int i = 0; i < m.f.Num(); ++i) {
        const neet::CFace3D& f = *m.f.Face(i);
        ASSERT_EQ(f.num, static_cast<int>(faces[i].size())) << "face " << i;
        for (int k = 0; k < f.num; ++k) EXPECT_EQ(f.Index(k), faces[i][k]) << "face " << i << " corner " << k;
    }
}

void RunTable(Reader read, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model m;
        // Reads with the library's element cap; only the cap test passes smaller limits.
        EXPECT_EQ(read(c.text, &m.v, &m.f, neet::kMaxModelElements), c.ok);
        ExpectModel(m, c.vertices, c.faces);
    }
}

// Turns each LF into CR LF, so one text checks both line endings.
std::string WithCrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Writes the bytes unchanged into a fresh temporary folder and returns the full path.
std::string WriteFile(const std::string& name, const std::string& bytes) {
    const std::string path = kvtest::MakeTempDir() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// A text with NUL bytes, as the literal has it.
template <size_t N>
std::string Bytes(const char (&s)[N]) {
    // N - 1 drops only the terminator the literal adds, so embedded NUL bytes stay in the string.
    return std::string(s, N - 1);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Each "v x y z\n" line is 8 bytes, so kTriangle.substr(0, 24) is the three vertex lines without
// the face.
const std::string kTriangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
const std::string kFour = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";
const std::vector<V3> kTriangleVertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
const std::vector<V3> kFourVertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

TEST(ObjFile, ReadsVerticesAndTrianglesAndQuadrilaterals) {
    // OBJ indices are 1-based and stored 0-based. Parts after a slash and values after the three
    // coordinates are ignored. A face that names a vertex not yet defined, uses negative indices,
    // or has other than three or four corners adds nothing, and the read still returns true. Text
    // after a NUL is not read, and a tab-separated text reads as empty.
    RunTable(
        neet::ReadObj,
        {
            {"triangle", kTriangle, true, kTriangleVertices, {{0, 1, 2}}},
            {"CR LF", WithCrLf(kTriangle), true, kTriangleVertices, {{0, 1, 2}}},
            {"texture and normal indices", kFour + "f 1/5/7 2/6/8 3/7/9 4/8/10\n", true, kFourVertices, {{0, 1, 2, 3}}},
            {"vertex colour after the position", "v 1 2 3 0.5 0.25 1\n", true, {{1, 2, 3}}, {}},
            {"signs and exponents", "v +1.5 -2e2 .25\n", true, {{1.5, -200, 0.25}}, {}},
            {"other lines and runs of spaces",
             "# c\nvn 0 0 1\nvt 0 0\no a\ng b\nusemtl m\ns 1\n\nv  1   2 3  \n",
             true,
             {{1, 2, 3}},
             {}},
            {"five and two corners",
             kFour + "v 2 2 2\nf 1 2 3 4 5\nf 1 2\n",
             true,
             {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 2, 2}},
             {}},
            {"a vertex defined later",
             "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 9\nf 1 2 4\nv 1 1 1\n",
             true,
             {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}},
             {}},
            {"relative indices", kTriangle.substr(0, 24) + "f -1 -2 -3\n", true, kTriangleVertices, {}},
            {"face before the vertices", "f 1 2 3\n" + kTriangle.substr(0, 24), true, kTriangleVertices, {}},
            {"tabs between the fields", "v\t0\t0\t0\nv\t1\t0\t0\nv\t0\t1\t0\nf\t1\t2\t3\n", true, {}, {}},
            {"text after a NUL", Bytes("v 0 0 0\nv 1 0 0\nv 0 1 0\n\0f 1 2 3\n"), true, kTriangleVertices, {}},
            {"empty text", "", true, {}, {}},
        });
}

TEST(ObjFile, HostileLinesNeverReadAMissingToken) {
    // A short or non-numeric vertex line, or a coordinate that is NaN, infinite or overflows,
    // fails the read and keeps only the earlier vertices. A bad face index only drops its own
    // face, and the read goes on to the next line.
    const std::string tri = kTriangle.substr(0, 24);
    RunTable(
        neet::ReadObj,
        {
            {"short vertex line", "v 0 0 0\nv 1 2\nv 3 3 3\n", false, {{0, 0, 0}}, {}},
            {"lone v", "v\n", false, {}, {}},
            {"word for a number", "v 1 2 x\n", false, {}, {}},
            {"number with a tail", "v 1 2 3z\n", false, {}, {}},
            {"NaN", "v nan 0 0\n", false, {}, {}},
            {"infinity", "v 0 inf 0\n", false, {}, {}},
            {"beyond double", "v 0 0 1e999\n", false, {}, {}},
            {"40-digit index", tri + "f 1234567890123456789012345678901234567890 2 3\n", true, kTriangleVertices, {}},
            {"index just beyond int", tri + "f 1 2 2147483648\n", true, kTriangleVertices, {}},
            {"most negative int", tri + "f -2147483648 2 3\n", true, kTriangleVertices, {}},
            {"word for an index", tri + "f 1 2 x\nf 1 2 3\n", true, kTriangleVertices, {{0, 1, 2}}},
            {"empty vertex part", tri + "f /1 /2 /3\n", true, kTriangleVertices, {}},
            {"lone f and slashes", tri + "f\nf / / /\n///\n", true, kTriangleVertices, {}},
            {"only a carriage return", "\r\n\r\r\n", true, {}, {}},
            {"NUL first", Bytes("\0v 1 2 3\n"), true, {}, {}},
        });
}

TEST(MqoFile, MergesObjectsAndTurnsEveryFaceOver) {
    const std::string head =
        "Metasequoia Document\nFormat Text Ver 1.0\n\nScene {\n\tpos 0 0 1500\n}\nMaterial 1 {\n"
        "\t\"mat1\" col(1 1 1 1)\n}\n";
    const std::string one =
        "Object \"a\" {\n\tdepth 0\n\tvertex 3 {\n\t\t0 0 0\n\t\t1 0 0\n\t\t0 1 0\n\t}\n"
        "\tface 1 {\n\t\t3 V(0 1 2) M(0) UV(0 0 1 0 0 1)\n\t}\n}\n";
    const std::string quad =
        "Object \"q\" {\n\tvertex 4 {\n\t\t0 0 0\n\t\t1 0 0\n\t\t1 1 0\n\t\t0 1 0\n\t}\n"
        "\tface 1 {\n\t\t4 V(0 1 2 3)\n\t}\n}\n";
    const std::string second =
        "Object \"b\" {\n\tvertex 3 {\n\t\t5 0 0\n\t\t6 0 0\n\t\t5 1 0\n\t}\n"
        "\tface 1 {\n\t\t3 V(0 1 2) M(0)\n\t}\n}\n";
    // Objects are appended into one list, and each object's corners are offset by the vertices
    // before it: the second object's V(0 1 2) becomes 4, 5, 6. Corner order is reversed, so 0 1 2
    // is stored as 2 1 0 and 0 1 2 3 as 0 3 2 1. Faces of two or five corners are skipped, and a
    // NUL ends the text.
    RunTable(neet::ReadMqo,
             {
                 {"one triangle", head + one + "Eof\n", true, kTriangleVertices, {{2, 1, 0}}},
                 {"CR LF and tabs", WithCrLf(head + one + "Eof\n"), true, kTriangleVertices, {{2, 1, 0}}},
                 {"quadrilateral", quad, true, kFourVertices, {{0, 3, 2, 1}}},
                 {"two objects",
                  quad + second,
                  true,
                  {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {5, 0, 0}, {6, 0, 0}, {5, 1, 0}},
                  {{0, 3, 2, 1}, {6, 5, 4}}},
                 {"other corner counts",
                  "vertex 3 {\n0 0 0\n1 0 0\n0 1 0\n}\nface 2 {\n2 V(0 1)\n5 V(0 1 2 0 1)\n}\n",
                  true,
                  kTriangleVertices,
                  {}},
                 {"vertex lines outside a chunk", "0 0 0\nface 1 {\n}\n", true, {}, {}},
                 {"text after a NUL",
                  Bytes("vertex 3 {\n0 0 0\n1 0 0\n0 1 0\n}\nface 1 {\n\0003 V(0 1 2)\n}\n"),
                  true,
                  kTriangleVertices,
                  {}},
                 {"empty text", "", true, {}, {}},
             });
}

TEST(MqoFile, HostileLinesEndTheReadWithFalse) {
    const std::string verts = "vertex 3 {\n0 0 0\n1 0 0\n0 1 0\n}\nface 1 {\n";
    // A corner beyond the vertices, a vertex that is not numeric or not finite, a non-numeric
    // count, fewer corners than the count, or an overflowing corner all fail the read. A corner
    // with no digits at all reads as 0.
    RunTable(neet::ReadMqo,
             {
                 {"corner beyond the vertices", verts + "3 V(0 1 7)\n}\n", false, kTriangleVertices, {}},
                 {"vertex that is not numeric", "vertex 2 {\n0 0 0\na b c\n}\n", false, {{0, 0, 0}}, {}},
                 {"NaN vertex", "vertex 1 {\nnan 0 0\n}\n", false, {}, {}},
                 {"count that is not numeric", verts + "x V(0 1 2) M(0)\n}\n", false, kTriangleVertices, {}},
                 {"four corners named, three given", verts + "4 V(0 1 2)\n}\n", false, kTriangleVertices, {}},
                 {"40-digit corner",
                  verts + "3 V(1234567890123456789012345678901234567890 1 2)\n}\n",
                  false,
                  kTriangleVertices,
                  {}},
                 {"corner without digits", verts + "3 V(x 1 2)\n}\n", true, kTriangleVertices, {{2, 1, 0}}},
                 {"short lines", "vertex\nface\n}\n{\n", true, {}, {}},
             });
}

TEST(ModelFile, StringHelpers) {
    // getNumberPart keeps only digits, so the sign and decimal point are lost: "-3.5" gives "35".
    EXPECT_EQ(neet::getNumberPart("V(12"), "12");
    EXPECT_EQ(neet::getNumberPart("-3.5"), "35");
    EXPECT_EQ(neet::getNumberPart("M()"), "");
    // removeTab strips the tab and CR LF around "a" but keeps a space between words.
    EXPECT_EQ(neet::removeTab("\ta\r\n"), "a");
    EXPECT_EQ(neet::removeTab("a b"), "a b");
}

// Both openers refuse an empty file and a missing one, and in either case nothing lands in the
// model.
TEST(ModelFile, OpenReadsFilesAndRefusesMissingAndEmptyOnes) {
    const std::wstring obj = neet::utf8_to_unicode(WriteFile("m.obj", WithCrLf(kTriangle)));
    const std::wstring mqo = neet::utf8_to_unicode(WriteFile("m.mqo",
                                                             "vertex 3 {\n0 0 0\n1 0 0\n0 1 0\n}\n"
                                                             "face 1 {\n3 V(0 1 2)\n}\n"));
    const std::wstring empty = neet::utf8_to_unicode(WriteFile("e.obj", ""));
    Model a, b;
    ASSERT_TRUE(neet::OpenObj(obj, &a.v, &a.f));
    ExpectModel(a, kTriangleVertices, {{0, 1, 2}});
    ASSERT_TRUE(neet::OpenMqo(mqo, &b.v, &b.f));
    ExpectModel(b, kTriangleVertices, {{2, 1, 0}});
    for (auto open : {neet::OpenObj, neet::OpenMqo}) {
        Model m;
        EXPECT_FALSE(open(empty, &m.v, &m.f));
        EXPECT_FALSE(open(empty + L".missing", &m.v, &m.f));
        EXPECT_EQ(m.v.Num() + m.f.Num(), 0);
    }
}

TEST(ModelFile, RefusesModelsAboveTheCap) {
    struct CapCase {
        const char* name;
        Reader read;
        std::string text;
        int limit;
        bool ok;
        int vertices, faces;
    };
    const std::string mqo =
        "vertex 3 {\n0 0 0\n1 0 0\n0 1 0\n}\nface 4 {\n3 V(0 1 2)\n3 V(0 1 2)\n3 V(0 1 2)\n3 V(0 1 2)\n}\n";
    // The limit caps vertices and faces separately. Reading stops when the next element would
    // exceed it, keeping what came before: with cap 2, three vertices keep 2 and no faces, and
    // with cap 3, four faces keep 3.
    const CapCase cases[] = {
        {"OBJ at the cap", neet::ReadObj, kTriangle, 3, true, 3, 1},
        {"OBJ vertices above", neet::ReadObj, kTriangle, 2, false, 2, 0},
        {"OBJ faces above", neet::ReadObj, kTriangle + "f 1 2 3\nf 1 2 3\nf 1 2 3\n", 3, false, 3, 3},
        {"MQO at the cap", neet::ReadMqo, mqo, 4, true, 3, 4},
        {"MQO vertices above", neet::ReadMqo, mqo, 2, false, 2, 0},
        {"MQO faces above", neet::ReadMqo, mqo, 3, false, 3, 3},
    };
    for (const CapCase& c : cases) {
        SCOPED_TRACE(c.name);
        Model m;
        EXPECT_EQ(c.read(c.text, &m.v, &m.f, c.limit), c.ok);
        EXPECT_EQ(m.v.Num(), c.vertices);
        EXPECT_EQ(m.f.Num(), c.faces);
    }
}

TEST(ObjFile, SaveWritesTheHeaderCrLfAndSixDigits) {
    Model m;
    for (const V3& p : kTriangleVertices) m.v.Add(p.x, p.y, p.z, 0, 0, 0, neet::TBpp32(0xFF000000), 0, 0);
    m.f.Add(0, 1, 2);
    const std::string path = kvtest::MakeTempDir() + "/t.obj";
    ASSERT_TRUE(neet::SaveObj(neet::utf8_to_unicode(path), &m.v, &m.f));
    // The expected output has a header, an empty object name, positions, one normal line per
    // vertex and a group line. Each face corner refers to the normal of the same index. Every line
    // ends in CR LF.
    EXPECT_EQ(ReadFile(path),
              "# exported by open_obj\r\no \r\nv 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nvn 0 0 0\r\nvn 0 0 0\r\nvn 0 0 0\r\n"
              "g Mesh-0\r\nf 1//1 2//2 3//3\r\n");

    // Six significant digits, quadrilaterals, and what the reader makes of it.
    Model q;
    // Positions are written with six significant digits, so 1234567 appears as 1.23457e+06 and
    // reads back as 1234570.
    q.v.Add(1234567.0, 0.5, 1e-7);
    for (const V3& p : kTriangleVertices) q.v.Add(p.x, p.y, p.z);
    q.f.Add(0, 1, 2, 3);
    ASSERT_TRUE(neet::SaveObj(neet::utf8_to_unicode(path), &q.v, &q.f));
    const std::string text = ReadFile(path);
    EXPECT_NE(text.find("\r\nv 1.23457e+06 0.5 1e-07\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nf 1//1 2//2 3//3 4//4\r\n"), std::string::npos);
    Model back;
    ASSERT_TRUE(neet::ReadObj(text, &back.v, &back.f));
    ExpectModel(back, {{1234570.0, 0.5, 1e-7}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2, 3}});
}

TEST(ObjFile, SaveReportsAFailedWriteAndKeepsTheOldFile) {
    const std::string dir = kvtest::MakeTempDir();
    Model m;
    // 2000 vertices make enough text for a 4096-byte file-size limit to cut the write short.
    for (int i = 0; i < 2000; ++i) m.v.Add(i, i, i);
    EXPECT_FALSE(neet::SaveObj(neet::utf8_to_unicode(dir + "/missing/t.obj"), &m.v, &m.f));
    // A path inside a missing folder fails, and so does a path that is a folder; the folder itself
    // is left in place.
    EXPECT_FALSE(neet::SaveObj(neet::utf8_to_unicode(dir), &m.v, &m.f));  // a folder
    EXPECT_TRUE(std::filesystem::is_directory(dir));

    // A disk that fills up: the file-size limit makes the writes fail.
    const std::string path = dir + "/t.obj";
    std::ofstream(path, std::ios::binary) << "old";
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ is ignored while the limit holds, so the oversize write returns an error instead of
    // ending the process. The limit and the handler are restored before any check.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved_ok = neet::SaveObj(neet::utf8_to_unicode(path), &m.v, &m.f);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(saved_ok);
    // The old content must survive a failed save.
    EXPECT_EQ(ReadFile(path), "old");
}

}  // namespace
