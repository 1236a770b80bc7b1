/*
 * Keeps a scene's object list consistent across copying, duplicating, deleting and selection, and
 * adds standard primitives. Selection goes through SelectOnly, which sets the active index and
 * then leaves only that object's flag set. Deleting the default camera hands the role to the first
 * camera still in the list. The creators share one helper that appends, builds, recolours and
 * grounds the new object.
 */
#include "engine/scene3d/object3d_list.h"

namespace neet {

void CObjects3DList::Clear() {
    clear();
    ClearPrimitiveCount();
}

void CObjects3DList::ClearPrimitiveCount() {
    countCamera = countBox = countPlane = countRoof = countStairway = 0;
}

void CObjects3DList::SelectOnly(int i) {
    entries.SetCurrent(i);
    marks.SetCurrent(i);
    // All flags are cleared before i is set, so i ends as the only selected object.
    ClearSelected();
    SetSelected(i, true);
    select_adjust();
}

void CObjects3DList::Copy(const CObjects3DList* src) {
    // A self-copy must return before Clear, which would empty the source too.
    if (src == this) return;
    Clear();
    if (src == nullptr) return;
    countCamera = src->countCamera;
    countBox = src->countBox;
    countPlane = src->countPlane;
    countRoof = src->countRoof;
    countStairway = src->countStairway;
    for (int i = 0; i < src->Count(); ++i) {
        CObject3D* o = add(nullptr);
        // The list is full, so the rest of src is dropped.
        if (o == nullptr) break;
        o->Copy(src->Item(i));
    }
    // src's active object is selected only when its index names an item here, which it may not if
    // copying stopped early.
    if (src->Count() > 0 && Item(src->Current()) != nullptr) SelectOnly(src->Current());
}

CObject3D* CObjects3DList::Duplicate(int* index) {
    // The copy goes just after the active object; an empty list takes it at 0.
    const int target = Count() > 0 ? Current() + 1 : 0;
    const CObject3D* active = Item(Current());
    CObject3D* o = add(target);
    if (o == nullptr || active == nullptr) return o;
    o->Copy(active);
    if (index != nullptr) *index = target;
    return o;
}

void CObjects3DList::DeleteActive() {
    const int a = Count() > 0 ? Current() : -1;
    // This is read before the erase, since erasing shifts the indices.
    const bool wasDefault = a >= 0 && a == DefaultCameraIndex();
    const bool erased = erase(a);
    select_adjust();
    if (!erased || !wasDefault) return;
    // Example: deleting the default camera at 2 from cameras at 2 and 5 makes the camera now at 4
    // the default.
    for (int i = 0; i < Count(); ++i) {
        if (Item(i)->kind == P3D_CAMERA) {
            SetDefaultCamera(i);
            return;
        }
    }
}

int CObjects3DList::DefaultCameraIndex() const {
    for (int i = 0; i < Count(); ++i)
        if (Item(i)->kind == P3D_CAMERA && Item(i)->defaultCamera) return i;
    return -1;
}

void CObjects3DList::SetDefaultCamera(int i) {
    for (int k = 0; k < Count(); ++k)
        if (Item(k)->kind == P3D_CAMERA) Item(k)->defaultCamera = k == i;
}

int CObjects3DList::ObjectNum(TPrimitive3D k) const {
    int n = 0;
    for (int i = 0; i < Count(); ++i) n += Item(i)->kind == k ? 1 : 0;
    return n;
}

void CObjects3DList::AfterEdit() {
    const CObject3D* active = Item(Current());
    if (active != nullptr && active->kind == P3D_CAMERA) SelectOnly(0);
}

int CObjects3DList::StageIndex() const {
    for (int i = 0; i < Count(); ++i)
        if (Item(i)->IsStage()) return i;
    return -1;
}

// ---- creators ----

namespace {

// Appends through Add, builds the primitive, takes the colour opaque and
// stands it on the ground.
template <class Build>
CObject3D* SceneAdd(CObjects3DList* list, TBpp32 c, Build build) {
    int index = 0;
    CObject3D* o = list->Add(&index);
    if (o == nullptr) return nullptr;
    build(o);
    // Only the alpha byte is forced: 0x0080FF00 becomes 0xFF80FF00.
    o->color = TBpp32(c.value | 0xFF000000u);
    // Grounding needs the faces the build just made, so it comes last.
    o->SetBottom(0);
    return o;
}

}  // namespace

CObject3D* SceneAddBox(CObjects3DList* list, TBpp32 c) {
    return SceneAdd(list, c, [](CObject3D* o) { o->SetBox(100, 100, 100); });
}

CObject3D* SceneAddPlane(CObjects3DList* list, TBpp32 c) {
    return SceneAdd(list, c, [](CObject3D* o) { o->SetPlaneXZ(200, 200, 1, 1); });
}

CObject3D* SceneAddRoof(CObjects3DList* list, TBpp32 c) {
    return SceneAdd(list, c, [](CObject3D* o) { o->SetRoof(100, 20, 30, 0.5); });
}

CObject3D* SceneAddStairway(CObjects3DList* list, TBpp32 c) {
    return SceneAdd(list, c, [](CObject3D* o) { o->SetStairway(100, 20, 20, 5); });
}

}  // namespace neet
