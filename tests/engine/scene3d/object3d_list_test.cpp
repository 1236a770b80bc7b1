/*
 * Tests the scene object list: its ordered entries, a per-object selection flag kept in marks, the
 * active index, the default camera and the primitive counters. Fill builds a list from words, and
 * Describe renders a list back as one line. Each table case is therefore a starting list, one
 * operation with its return value, and the expected line afterwards. Further tests cover counting
 * by kind, the stage object, deep copy, the scene creator functions and the 1024-object limit.
 */
#include "engine/scene3d/object3d_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

using neet::CObject3D;
using neet::CObjects3DList;
using neet::TBpp32;

// Fills a list from words: a name alone is a box; "@name" a camera, "@name!"
// the default camera. The last object ends active and alone selected.
void Fill(CObjects3DList& list, const std::vector<std::string>& words) {
    for (const std::string& w : words) {
        CObject3D* o = list.Add(nullptr);
        ASSERT_NE(o, nullptr);
        std::string name = w;
        if (name.front() == '@') {
            // A default-constructed camera supplies the settings.
            const neet::CCamera3D cam;
            o->SetCamera(&cam);
            if (name.back() == '!') {
                o->defaultCamera = true;
                name.pop_back();
            }
        } else {
            o->SetBox(10, 10, 10);
        }
        // Copies the narrow name into the wide name, one character per byte.
        o->name.assign(name.begin(), name.end());
    }
}

// The list in one line: names in order, "!" a default camera, "*" a set
// flag, [ ] around the active object, and the active index when it names
// no object. Checks that each object has its flag.
std::string Describe(const CObjects3DList& list) {
    // marks must hold one flag per entry, so every operation below is checked to keep the two in
    // step.
    EXPECT_EQ(list.marks.Count(), list.Count());
    std::string s;
    for (int i = 0; i < list.Count(); ++i) {
        const CObject3D* o = list.Item(i);
        std::string w(o->name.begin(), o->name.end());
        if (o->defaultCamera) w += "!";
        if (list.Selected(i)) w += "*";
        if (i == list.Current()) w = "[" + w + "]";
        s += (s.empty() ? "" : " ") + w;
    }
    // After clear the active index can name no object, and Item then returns null.
    if (list.Item(list.Current()) == nullptr)
        s += (s.empty() ? "" : " ") + std::string("(active ") + std::to_string(list.Current()) + ")";
    return s;
}

TEST(CObjects3DList, Operations) {
    struct Case {
        const char* name;
        std::vector<std::string> objects;
        std::function<int(CObjects3DList&)> op;  // its result, or 0
        int result;
        std::string after;
    };
    // insert(0, 2) moves the object at 2 to position 0 and returns 1. The flag moves with the
    // object, and the destination becomes active. So after insert(2, 0) a is active at the end
    // while c keeps its flag. Equal or out-of-range indices return 0. Erasing below the active
    // object shifts it down. Erasing the active last object makes its predecessor active and
    // flagged.
    const Case cases[] = {
        {"add makes the new object active and alone selected", {"a", "b", "c"},
         [](CObjects3DList&) { return 0; }, 0, "a b [c*]"},
        {"insert moves an object with its flag", {"a", "b", "c"},
         [](CObjects3DList& l) { return int(l.insert(0, 2)); }, 1, "[c*] a b"},
        {"insert forward", {"a", "b", "c"},
         [](CObjects3DList& l) { return int(l.insert(2, 0)); }, 1, "b c* [a]"},
        {"insert onto itself", {"a", "b", "c"},
         [](CObjects3DList& l) { return int(l.insert(1, 1)); }, 0, "a b [c*]"},
        {"insert past the end", {"a", "b", "c"},
         [](CObjects3DList& l) { return int(l.insert(3, 0)); }, 0, "a b [c*]"},
        {"erase below the active object", {"a", "b", "c"},
         [](CObjects3DList& l) { return int(l.erase(0)); }, 1, "b [c*]"},
        {"erase the active last object", {"a", "b", "c"},
         [](CObjects3DList& l) { return int(l.erase(2)); }, 1, "a [b*]"},
        {"erase out of range", {"a", "b"},
         [](CObjects3DList& l) { return int(l.erase(2)) + int(l.erase(-1)); }, 0, "a [b*]"},
        {"select_adjust: the highest flag wins", {"a", "b", "c", "d"},
         [](CObjects3DList& l) {
             l.ClearSelected();
             l.SetSelected(1, true);
             l.SetSelected(3, true);
             l.entries.SetCurrent(0);
             // select_adjust moves the active index to the highest-index flagged object.
             l.select_adjust();
             return 0;
         },
         0, "a b* c [d*]"},
        {"select_adjust: no flag selects the active object", {"a", "b", "c"},
         [](CObjects3DList& l) {
             l.ClearSelected();
             l.entries.SetCurrent(1);
             // With no flag set, select_adjust flags the active object.
             l.select_adjust();
             return 0;
         },
         0, "a [b*] c"},
        {"clear keeps the active index", {"a", "b", "c"},
         [](CObjects3DList& l) {
             // clear empties the entries but keeps the active index at 2.
             l.clear();
             return 0;
         },
         0, "(active 2)"},
        {"duplicate the active object in the middle", {"a", "b", "c", "d", "e"},
         [](CObjects3DList& l) {
             l.SelectOnly(2);
             int index = -1;
             // Duplicate inserts a copy just after the active object, makes the copy active and
             // alone selected, and writes its index.
             l.Duplicate(&index);
             return index;
         },
         3, "a b c [c*] d e"},
        {"duplicate the last object", {"a", "b"},
         [](CObjects3DList& l) {
             int index = -1;
             l.Duplicate(&index);
             return index;
         },
         2, "a b [b*]"},
        {"duplicate on an empty list makes a default object", {},
         [](CObjects3DList& l) {
             int index = -1;
             // On an empty list a default object is still made, and the index reported is -1.
             return l.Duplicate(&index) != nullptr ? index : -9;
         },
         -1, "[*]"},
        {"delete the active object", {"a", "b", "c"},
         [](CObjects3DList& l) {
             l.SelectOnly(1);
             // The object after the deleted one becomes active and alone selected.
             l.DeleteActive();
             return 0;
         },
         0, "a [c*]"},
        {"delete the only object", {"a"},
         [](CObjects3DList& l) {
             l.DeleteActive();
             return l.Current();
         },
         0, "(active 0)"},
        {"delete on an empty list", {},
         [](CObjects3DList& l) {
             l.DeleteActive();
             return l.Count();
         },
         0, "(active 0)"},
        {"delete the default camera: the first camera left takes over",
         {"a", "@c1", "@c2!", "b", "@c3"},
         [](CObjects3DList& l) {
             l.SelectOnly(2);
             // Deleting the default camera hands the default to the first camera left, here @c1 at
             // index 1; with no camera left, the index is -1.
             l.DeleteActive();
             return l.DefaultCameraIndex();
         },
         1, "a @c1! [b*] @c3"},
        {"delete another object: the default stays", {"@c1", "@c2!", "b"},
         [](CObjects3DList& l) {
             l.SelectOnly(0);
             l.DeleteActive();
             return l.DefaultCameraIndex();
         },
         0, "[@c2!*] b"},
        {"delete the default camera, the only camera", {"a", "@c!"},
         [](CObjects3DList& l) {
             l.DeleteActive();
             return l.DefaultCameraIndex();
         },
         -1, "[a*]"},
        {"after editing a camera object 0 is active", {"a", "b", "@c"},
         [](CObjects3DList& l) {
             // When the active object is a camera, AfterEdit makes object 0 active and alone
             // selected; when it is a box, the active object and flags stay as they were.
             l.AfterEdit();
             return 0;
         },
         0, "[a*] b @c"},
        {"after editing a box nothing changes", {"@c", "a", "b"},
         [](CObjects3DList& l) {
             l.SetSelected(0, true);
             l.AfterEdit();
             return 0;
         },
         0, "@c* a [b*]"},
        {"default camera -1 clears every camera", {"@c1!", "a", "@c2"},
         [](CObjects3DList& l) {
             // Passing -1 or the index of a non-camera clears the default flag on every camera; a
             // camera index makes that camera the only default.
             l.SetDefaultCamera(-1);
             return l.DefaultCameraIndex();
         },
         -1, "@c1 a [@c2*]"},
        {"default camera on a box clears every camera", {"@c1!", "a", "@c2"},
         [](CObjects3DList& l) {
             l.SetDefaultCamera(1);
             return l.DefaultCameraIndex();
         },
         -1, "@c1 a [@c2*]"},
        {"one default camera", {"@c1!", "a", "@c2"},
         [](CObjects3DList& l) {
             l.SetDefaultCamera(2);
             return l.DefaultCameraIndex();
         },
         2, "@c1 a [@c2!*]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CObjects3DList list;
        Fill(list, c.objects);
        EXPECT_EQ(c.op(list), c.result);
        EXPECT_EQ(Describe(list), c.after);
    }
}

TEST(CObjects3DList, CountsAndStage) {
    CObjects3DList list;
    Fill(list, {"a", "@c", "b"});
    // ObjectNum counts objects of one kind.
    EXPECT_EQ(list.ObjectNum(neet::P3D_BOX), 2);
    EXPECT_EQ(list.ObjectNum(neet::P3D_CAMERA), 1);
    EXPECT_EQ(list.ObjectNum(neet::P3D_ROOF), 0);
    EXPECT_EQ(list.StageIndex(), -1);
    // SceneAddPlane does not set stage. StageIndex finds the plane once its stage is set and
    // ignores a box whose stage is set.
    CObject3D* plane = neet::SceneAddPlane(&list, TBpp32(0));
    EXPECT_EQ(list.StageIndex(), -1);
    plane->stage = true;
    EXPECT_EQ(list.StageIndex(), 3);
    list.Item(0)->stage = true;  // a box is never the stage
    EXPECT_EQ(list.StageIndex(), 3);

    list.countBox = 4;
    list.countStairway = 2;
    // ClearPrimitiveCount zeros the per-kind counters. Clear also zeros countCamera and empties
    // both the entries and marks.
    list.ClearPrimitiveCount();
    EXPECT_EQ(list.countBox + list.countStairway, 0);
    list.countCamera = 1;
    list.Clear();
    EXPECT_EQ(list.countCamera, 0);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.marks.Count(), 0);
}

TEST(CObjects3DList, CopyIsDeepAndSelectsTheActiveObject) {
    CObjects3DList src;
    Fill(src, {"a", "b", "c"});
    src.countBox = 3;
    src.countRoof = 7;
    src.SetSelected(0, true);
    src.entries.SetCurrent(1);
    src.SetSelected(1, true);
    neet::CVertices3D v;
    neet::CMesh3D f;
    v.Add(0, 0, 0);
    v.Add(1, 1, 1);
    f.Add(0, 1, 1);
    src.Item(2)->SetObj(&v, &f, 1, 1, 1);

    CObjects3DList copy;
    Fill(copy, {"x", "y"});
    copy.countPlane = 9;
    // Copy replaces the target's objects and counters with src's, so countPlane 9 becomes 0. Each
    // object's data is duplicated, so later edits to either list stay apart. Flags are not copied:
    // only the active object ends up flagged.
    copy.Copy(&src);
    EXPECT_EQ(Describe(copy), "a [b*] c");  // src's other flags are not copied
    EXPECT_EQ(copy.countBox, 3);
    EXPECT_EQ(copy.countRoof, 7);
    EXPECT_EQ(copy.countPlane, 0);
    EXPECT_EQ(copy.Item(2)->vertices.Num(), 2);

    copy.Item(0)->SetBox(1, 2, 3);
    copy.Item(0)->name = L"changed";
    copy.Item(2)->vertices.Clear();
    EXPECT_EQ(src.Item(0)->box.x, 10);
    EXPECT_EQ(src.Item(0)->name, L"a");
    EXPECT_EQ(src.Item(2)->vertices.Num(), 2);

    // Copying a list onto itself keeps its three objects; copying from null empties the list and
    // its counters.
    copy.Copy(&copy);
    EXPECT_EQ(copy.Count(), 3);
    copy.Copy(nullptr);
    EXPECT_EQ(copy.Count(), 0);
    EXPECT_EQ(copy.countBox, 0);
}

TEST(CObjects3DList, CreatorsStandOnTheGround) {
    struct Case {
        const char* name;
        CObject3D* (*create)(CObjects3DList*, TBpp32);
        neet::TPrimitive3D kind;
        int vertices;
    };
    const Case cases[] = {
        {"box", neet::SceneAddBox, neet::P3D_BOX, 8},
        {"plane", neet::SceneAddPlane, neet::P3D_PLANE, 4},
        {"roof", neet::SceneAddRoof, neet::P3D_ROOF, 6},
        {"stairway", neet::SceneAddStairway, neet::P3D_STAIRWAY, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CObjects3DList list;
        Fill(list, {"a"});
        // Each creator appends the new object, makes it active and alone selected, and sets the
        // colour's top byte to 0xFF while keeping the rest. It places the object at py 0, leaves
        // its name empty and does not change the primitive counters.
        CObject3D* o = c.create(&list, TBpp32(0x20123456));
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(list.Item(1), o);
        EXPECT_EQ(list.Current(), 1);
        EXPECT_TRUE(list.Selected(1));
        EXPECT_FALSE(list.Selected(0));
        EXPECT_EQ(o->kind, c.kind);
        EXPECT_EQ(o->color, TBpp32(0xFF123456));
        EXPECT_EQ(o->py, 0);
        EXPECT_EQ(o->vertices.Num(), c.vertices);
        EXPECT_TRUE(o->name.empty());
        EXPECT_EQ(list.countBox + list.countPlane + list.countRoof + list.countStairway, 0);
    }
    CObjects3DList list;
    // A new box measures 100 on each side.
    const CObject3D* box = neet::SceneAddBox(&list, TBpp32(0));
    EXPECT_EQ(box->box.x, 100);
    EXPECT_EQ(box->box.y, 100);
    EXPECT_EQ(box->box.z, 100);
}

TEST(CObjects3DList, FullListAddsNothing) {
    CObjects3DList list;
    // 1024 objects fill the list. The flags and active index are then set by hand.
    for (int i = 0; i < 1024; ++i) ASSERT_NE(list.Add(nullptr), nullptr);
    list.SetSelected(3, true);
    list.SetSelected(1023, false);
    list.entries.SetCurrent(5);

    int index = -1;
    // On a full list Duplicate returns null and leaves the index, count and active object alone,
    // but it still makes the active object alone selected.
    EXPECT_EQ(list.Duplicate(&index), nullptr);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(list.Count(), 1024);
    EXPECT_EQ(list.Current(), 5);
    EXPECT_EQ(list.SelectedCount(), 1);  // only the selection changes
    EXPECT_TRUE(list.Selected(5));

    // Add and the creator functions also return null once the list is full.
    EXPECT_EQ(list.Add(&index), nullptr);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(neet::SceneAddBox(&list, TBpp32(0)), nullptr);
    EXPECT_EQ(neet::SceneAddStairway(&list, TBpp32(0)), nullptr);
    EXPECT_EQ(list.Count(), 1024);

    CObjects3DList copy;
    // Copying a full list keeps all 1024 objects and the active index.
    copy.Copy(&list);
    EXPECT_EQ(copy.Count(), 1024);
    EXPECT_EQ(copy.Current(), 5);
}

}  // namespace
