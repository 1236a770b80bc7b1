// The scene of a 3D vector object inside its "S" element: the placement and
// the renderer's switches as attributes, then "ObjectCount" (the per-kind
// counters), "Camera" (the view) and "Objects" with one "Object" per 3D
// object, an imported mesh with its "Vertices" and "Mesh" inline.
#pragma once

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}  // namespace tinyxml2

namespace neet {

class CMangaVector;

// Sets "type" "3d", "x", "y", "w", "h", "culling", "shadowing" on the
// element and appends the three children. An object without a scene list
// writes zero counters and an empty "Objects".
void Save3DScene(tinyxml2::XMLDocument& doc, tinyxml2::XMLElement* element, const CMangaVector& object);

}  // namespace neet
