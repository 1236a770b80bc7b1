// The objects of one 3D scene: at most 1024 in list order, one active object,
// a selection flag per object, at most one default camera and one stage.
//
// The table's own operations (add, erase, insert, select_adjust, clear) are
// the ones the object list, the editor and the files call directly: erase and
// insert move an object together with its selection flag, so flag i always
// belongs to object i, and clear keeps the active index.
#pragma once

#include "engine/base/class_array.h"
#include "engine/scene3d/object3d.h"

namespace neet {

class CObjects3DList : public class_array_sel<CObject3D, 1024> {
public:
    // Objects made so far of each kind; the editor numbers new objects' names
    // with them and the files store them.
    int countCamera = 0;
    int countBox = 0;
    int countPlane = 0;
    int countRoof = 0;
    int countStairway = 0;

    // clear, every flag gone, counters 0.
    void Clear();
    void ClearPrimitiveCount();
    // Deep copy of src's objects and counters; src's active object becomes the
    // active and only selected one. A null src leaves an empty list.
    void Copy(const CObjects3DList* src);
    // Appends a default object, the active and only selected one; null when
    // full.
    CObject3D* Add(int* index) { return add(index); }
    // A copy of the active object inserted after it, made active and the only
    // selected one, its position written to *index. With no valid active
    // object a default object is inserted instead and *index is not written.
    // Null when full.
    CObject3D* Duplicate(int* index);
    // Deletes the active object with its flag; when it was the default camera,
    // the first camera left becomes the default.
    void DeleteActive();
    // The first camera marked default, or −1.
    int DefaultCameraIndex() const;
    // Makes camera i the only default camera; any other i leaves none.
    void SetDefaultCamera(int i);
    int ObjectNum(TPrimitive3D k) const;
    // A camera is never left active after editing: object 0 takes over.
    void AfterEdit();
    // The first plane marked as the stage, or −1.
    int StageIndex() const;
    // Makes object i the active and only selected one.
    void SelectOnly(int i);
};

// The creators of the editor's new objects: one primitive of a standard size
// in the colour c made opaque, standing on y = 0, the active and only
// selected object. No name, no counter. Null when the list is full.
CObject3D* SceneAddBox(CObjects3DList* list, TBpp32 c);
CObject3D* SceneAddPlane(CObjects3DList* list, TBpp32 c);
CObject3D* SceneAddRoof(CObjects3DList* list, TBpp32 c);
CObject3D* SceneAddStairway(CObjects3DList* list, TBpp32 c);

}  // namespace neet
