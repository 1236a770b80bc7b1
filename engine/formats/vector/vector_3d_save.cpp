/*
 * Writes a 3D vector object's scene under its "S" element. Save3DScene sets the placement and
 * render switches, then appends the per-kind counters and the view camera in the same attribute
 * set camera objects use. It then appends one element per scene object, each built by
 * NewObjectElement. Imported meshes go through AppendMesh, which writes vertices before faces so
 * face indices refer to vertex positions in list order. A missing scene list is written as an
 * empty one rather than skipped.
 */
#include "engine/formats/vector/vector_3d_save.h"

#include <tinyxml2.h>

#include "engine/base/xml.h"
#include "engine/document/vector_object.h"
#include "engine/formats/vector/vector_xml_values.h"
#include "engine/scene3d/object3d_list.h"

namespace neet {

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

namespace {

// The words match what the reader compares "type" against. A kind outside these six gets no "type"
// attribute, but its element still carries the pose and common attributes.
const char* PrimitiveWord(TPrimitive3D kind) {
    switch (kind) {
    case P3D_CAMERA: return "camera";
    case P3D_BOX: return "box";
    case P3D_PLANE: return "plane_xz";
    case P3D_ROOF: return "roof";
    case P3D_STAIRWAY: return "stairway";
    case P3D_OBJ: return "obj";
    default: return nullptr;
    }
}

void SetXYZ(XMLElement* e, double x, double y, double z) {
    SetVectorReal(e, "x", x);
    SetVectorReal(e, "y", y);
    SetVectorReal(e, "z", z);
}

// Aim, distance, turns and view angle: the view camera and a stored one.
void SetCamera(XMLElement* e, const TPrimitive3DCamera& c) {
    SetVectorReal(e, "ax", c.ax);
    SetVectorReal(e, "ay", c.ay);
    SetVectorReal(e, "az", c.az);
    SetVectorReal(e, "distance", c.distance);
    SetVectorReal(e, "rx", c.rx);
    SetVectorReal(e, "ry", c.ry);
    SetVectorReal(e, "rz", c.rz);
    SetVectorReal(e, "angle", c.angle);
}

void AppendMesh(XMLDocument& doc, XMLElement* object, const CObject3D& o) {
    // Vertices go into one child and faces into another, both appended after the object's
    // attributes. A face's indices are positions in the vertex list written here.
    XMLElement* vertices = doc.NewElement("Vertices");
    for (int i = 0; i < o.vertices.Num(); ++i) {
        const CVertex3D* v = o.vertices.Vertex(i);
        XMLElement* e = doc.NewElement("Vertex");
        SetXYZ(e, v->pos.x, v->pos.y, v->pos.z);
        vertices->InsertEndChild(e);
    }
    object->InsertEndChild(vertices);
    XMLElement* mesh = doc.NewElement("Mesh");
    for (int i = 0; i < o.faces.Num(); ++i) {
        const CFace3D* f = o.faces.Face(i);
        XMLElement* e = doc.NewElement("Face");
        SetVectorInt(e, "num", f->num);
        SetVectorInt(e, "idx0", f->idx0);
        SetVectorInt(e, "idx1", f->idx1);
        SetVectorInt(e, "idx2", f->idx2);
        // A fourth index is written only for quads; the reader reads "idx3" only when "num" is 4.
        if (f->num == 4) SetVectorInt(e, "idx3", f->idx3);
        mesh->InsertEndChild(e);
    }
    object->InsertEndChild(mesh);
}

XMLElement* NewObjectElement(XMLDocument& doc, const CObject3D& o) {
    XMLElement* e = doc.NewElement("Object");
    if (const char* word = PrimitiveWord(o.kind)) e->SetAttribute("type", word);
    // A plane writes only "x" and "z"; the reader rebuilds it from those two.
    switch (o.kind) {
    case P3D_CAMERA:
        SetCamera(e, o.camera);
        SetVectorBool(e, "defaultCamera", o.defaultCamera);
        break;
    case P3D_BOX: SetXYZ(e, o.box.x, o.box.y, o.box.z); break;
    case P3D_PLANE:
        SetVectorReal(e, "x", o.plane.x);
        SetVectorReal(e, "z", o.plane.z);
        SetVectorBool(e, "stage", o.stage);
        break;
    case P3D_ROOF:
        SetXYZ(e, o.roof.x, o.roof.y, o.roof.z);
        SetVectorReal(e, "m", o.roof.m);
        break;
    case P3D_STAIRWAY:
        SetXYZ(e, o.stairway.x, o.stairway.y, o.stairway.z);
        SetVectorInt(e, "n", o.stairway.n);
        break;
    case P3D_OBJ:
        SetXYZ(e, o.size.x, o.size.y, o.size.z);
        AppendMesh(doc, e, o);
        break;
    default: break;
    }
    // A camera gets no pose or subdivision attributes: its placement lives in the camera values
    // written above.
    if (o.kind != P3D_CAMERA) {
        SetVectorReal(e, "px", o.px);
        SetVectorReal(e, "py", o.py);
        SetVectorReal(e, "pz", o.pz);
        SetVectorReal(e, "rx", o.rx);
        SetVectorReal(e, "ry", o.ry);
        SetVectorReal(e, "rz", o.rz);
        SetVectorInt(e, "divlong", o.divlong);
        SetVectorInt(e, "divshort", o.divshort);
    }
    // Name, visibility, colour and billboard are written for every kind, the camera included.
    SetAttributeNstring(e, "name", o.name);
    SetVectorBool(e, "visible", o.visible);
    SetVectorColor(e, "color", o.color);
    SetVectorBool(e, "billboard", o.billboard);
    return e;
}

}  // namespace

void Save3DScene(XMLDocument& doc, XMLElement* s, const CMangaVector& v) {
    // The rect goes out as integers; the reader reads these four as reals and converts them back
    // with TruncSat.
    s->SetAttribute("type", "3d");
    SetVectorInt(s, "x", v.rect.x);
    SetVectorInt(s, "y", v.rect.y);
    SetVectorInt(s, "w", v.rect.w);
    SetVectorInt(s, "h", v.rect.h);
    SetVectorBool(s, "culling", v.scene.culling);
    SetVectorBool(s, "shadowing", v.scene.shadow);

    const CObjects3DList* list = v.objects3D.get();
    XMLElement* counts = doc.NewElement("ObjectCount");
    SetVectorInt(counts, "camera", list ? list->countCamera : 0);
    SetVectorInt(counts, "box", list ? list->countBox : 0);
    SetVectorInt(counts, "plane", list ? list->countPlane : 0);
    SetVectorInt(counts, "roof", list ? list->countRoof : 0);
    SetVectorInt(counts, "stairway", list ? list->countStairway : 0);
    s->InsertEndChild(counts);

    const CCamera3D& view = v.scene;
    XMLElement* camera = doc.NewElement("Camera");
    // The braces fill the camera struct by position: aim x, y, z, then distance, the three turns
    // and the angle, the same order SetCamera writes.
    SetCamera(camera, {view.aim.x, view.aim.y, view.aim.z, view.distance, view.rx, view.ry, view.rz, view.angle});
    s->InsertEndChild(camera);

    XMLElement* objects = doc.NewElement("Objects");
    // Objects are written in list order, which is the order the reader adds them back.
    for (int i = 0; list && i < list->Count(); ++i) objects->InsertEndChild(NewObjectElement(doc, *list->Item(i)));
    s->InsertEndChild(objects);
}

}  // namespace neet
