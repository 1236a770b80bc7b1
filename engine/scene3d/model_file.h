// 3D model files: OBJ and MQO text read into a vertex list and a face list,
// and the OBJ writer.
//
// Both readers take the text up to the end of the file or its first NUL
// byte, split it into lines at line feeds (a line's trailing carriage return
// is dropped, so CR LF files read like LF files) and each line into tokens at
// spaces only; a run of spaces makes no empty token. Numbers are a whole
// token each (an optional sign, no other characters), independent of the
// process locale. The readers append to the lists they are given (callers
// pass empty ones) and keep the model's coordinates as the file has them.
//
// Model files come from anywhere: a reader never reads a token a line does
// not have, and refuses a model of more than kMaxModelElements vertices or
// faces (or of `limit`, for callers that want less) before it can exhaust
// memory. What a refused read appended stays in the lists; callers discard
// them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/scene3d/mesh3d.h"

namespace neet {

// 2^22 vertices or faces: several times the largest model the editor shows
// at a usable speed, and about 300 MB of vertex records.
inline constexpr int kMaxModelElements = 1 << 22;

// OBJ: "v x y z" appends a vertex (further numbers ignored); "f" with three
// or four corners appends a face when every corner's vertex index (the part
// before the first '/', counted from 1) names a vertex read so far. Every
// other line is ignored, and so is a face of any other corner count, one
// with a relative, forward, non-numeric or out-of-int index.
// True when the text was read (also without a single vertex); false for a
// "v" line without three finite numbers and for a model over the cap.
bool ReadObj(std::string_view text, CVertices3D* v, CMesh3D* f, int limit = kMaxModelElements);
// ReadObj of a file; false also when it is missing, empty or unreadable.
bool OpenObj(const std::wstring& path, CVertices3D* v, CMesh3D* f);
// Writes the lists as OBJ with CR LF line ends: a header, the vertices and
// their normals (six significant digits), one group and the faces, each
// corner as "i//i". The file is replaced only once it is complete; false
// when it cannot be written.
bool SaveObj(const std::wstring& path, const CVertices3D* v, const CMesh3D* f);

// MQO: tabs and carriage returns are removed from every line first. Lines of
// three numbers inside a "vertex" chunk are vertices; lines of at least four
// tokens inside a "face" chunk whose first token is 3 or 4 are faces, each
// corner the digits of its token (V(12 is 12) plus the number of vertices
// read before the end of the previous face chunk, so the objects of a file
// merge into one model. Every face is turned over at the end (the format
// winds the other way). False for a vertex line that is not three finite
// numbers, a face line with a non-numeric count or fewer corners than it
// says, a corner that names no vertex read so far, and a model over the cap.
bool ReadMqo(std::string_view text, CVertices3D* v, CMesh3D* f, int limit = kMaxModelElements);
bool OpenMqo(const std::wstring& path, CVertices3D* v, CMesh3D* f);

// The characters of s that are the digits 0 to 9, in order.
std::string getNumberPart(const std::string& s);
// s without its tab, line feed and carriage return characters.
std::string removeTab(const std::string& s);

}  // namespace neet
