// The layer tree of a document: accessors, the folder queries, the
// compositor's folder and clipping questions, link groups and the repair
// of repeated ids.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "engine/document/engine.h"
#include "tests/engine/document/compositor_test_support.h"

namespace neet {
namespace {

using kvtest::CompositeDoc;

// id, parent, kind, for building tables in a line each.
struct Row {
    int id;
    int parent;
    TLayerType kind = LayerType32Bpp;
};

struct Tree : CompositeDoc {
    explicit Tree(std::initializer_list<Row> rows) : CompositeDoc(16, 16) {
        for (const Row& r : rows) Add(r.kind, r.id, r.parent);
    }
    CMangaLayer* L(int i) { return doc.LayerAt(i); }
};

constexpr TLayerType kFolder = LayerTypeFolder;

TEST(LayerTree, AccessorsAnswerNullOutsideTheirTables) {
    Tree t({{-1, -1}, {5, -1, LayerTypeVector}, {7, -1, kFolder}});
    EXPECT_EQ(t.doc.FindLayerByID(-1), nullptr);  // even with a layer holding id −1
    EXPECT_EQ(t.doc.FindLayerIndexByID(-1), 0);
    EXPECT_EQ(t.doc.FindLayerByID(5), t.L(1));
    EXPECT_EQ(t.doc.FindLayerByID(6), nullptr);
    EXPECT_EQ(t.doc.LayerAt(3), nullptr);
    EXPECT_EQ(t.doc.SelectAt(1), nullptr);
    EXPECT_NE(t.doc.SelectAt(0), nullptr);

    CMangaVector* v = t.L(1)->objects.add(nullptr);
    EXPECT_EQ(t.doc.VectorAt(1, 0), v);
    EXPECT_EQ(t.doc.VectorAt(1, 1), nullptr);
    t.doc.SetActive(1);
    EXPECT_EQ(t.doc.ActiveVectors(), &t.L(1)->objects);
    t.doc.SetActive(0);
    EXPECT_EQ(t.doc.ActiveVectors(), nullptr);

    EXPECT_EQ(t.doc.LayerNumWithoutFolder(), 2);
    EXPECT_EQ(t.doc.MaxLayerID(), 7);
    EXPECT_EQ(Tree({{-3, -1}}).doc.MaxLayerID(), 0);
}

TEST(LayerTree, SetLayerHandsBackTheReplacedLayerAndResetsTheMarks) {
    Tree t({{1, -1}, {2, -1}, {3, -1}});
    t.doc.layers.SetSelected(0, true);
    t.doc.layers.SetSelected(2, true);
    CMangaLayer* old = t.L(1);
    auto fresh = std::make_unique<CMangaLayer>();
    fresh->id = 9;
    std::unique_ptr<CMangaLayer> back = t.doc.SetLayer(1, fresh.get());
    CMangaLayer* placed = fresh.release();
    EXPECT_EQ(back.get(), old);
    EXPECT_EQ(t.L(1), placed);
    EXPECT_EQ(t.doc.layers.SelectedCount(), 1);
    EXPECT_TRUE(t.doc.layers.Selected(t.doc.layers.Current()));

    CMangaLayer outside;
    EXPECT_EQ(t.doc.SetLayer(3, &outside), nullptr);
    EXPECT_EQ(t.doc.layers.Count(), 3);
}

// 0 layer in the inner folder, 1 the inner folder, 2 the outer folder,
// 3 an empty folder, 4 a top-level layer.
Tree Nested() { return Tree({{11, 20}, {20, 30, kFolder}, {30, -1, kFolder}, {40, -1, kFolder}, {50, -1}}); }

TEST(LayerTree, FolderQueriesFollowTheChainOfParents) {
    Tree t = Nested();
    EXPECT_EQ(t.doc.BelongLayerIndex(2), (std::vector<int>{0, 1}));
    EXPECT_TRUE(t.doc.BelongLayerIndex(4).empty());
    int first = -1, last = -1;
    EXPECT_FALSE(t.doc.FolderRange(3, &first, &last));
    EXPECT_FALSE(t.doc.FolderRange(4, &first, &last));
    EXPECT_TRUE(t.doc.FolderRange(2, &first, &last));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 2);

    EXPECT_EQ(t.doc.FolderIndex(0), 1);
    EXPECT_EQ(t.doc.FolderIndex(2), -1);
    EXPECT_TRUE(t.doc.BelongFolder(0, 30));
    EXPECT_TRUE(t.doc.ExistsParent(0, 20));
    EXPECT_FALSE(t.doc.BelongFolder(0, 40));
    EXPECT_FALSE(t.doc.BelongFolder(9, 30));

    EXPECT_EQ(t.doc.GetLevel(0), 2);
    EXPECT_EQ(t.doc.GetLevel(4), 0);
    bool extra = false;
    t.L(0)->SetClipping(true);
    EXPECT_EQ(t.doc.LayerIndent(0, &extra), 2);
    EXPECT_TRUE(extra);
    extra = true;
    EXPECT_EQ(t.doc.LayerIndent(7, &extra), 0);
    EXPECT_TRUE(extra);  // not written outside the table

    // Inherited flags: the layer's own or any folder's above it.
    t.L(2)->SetLocked(true);
    t.L(1)->SetDraft(true);
    t.L(2)->group = 6;
    EXPECT_TRUE(t.doc.LayerLocked(0));
    EXPECT_FALSE(t.doc.LayerLocked(4));
    EXPECT_TRUE(t.doc.LayerDraft(0));
    EXPECT_FALSE(t.doc.LayerDraft(2));
    EXPECT_TRUE(t.doc.LayerLinked(0, 6));
    EXPECT_FALSE(t.doc.LayerLinked(4, 6));

    // The panel shows what no closed folder holds.
    t.L(1)->SetOpenFolder(false);
    EXPECT_FALSE(t.doc.LayerVisibleUI(0));
    EXPECT_TRUE(t.doc.LayerVisibleUI(1));
    std::vector<CMangaLayer*> shown;
    std::vector<int> indices;
    t.doc.UILayerList(shown, indices);
    EXPECT_EQ(indices, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(shown.front(), t.L(1));
}

TEST(LayerTree, AWalkEndsAtAMissingFolderAndAtALoopOfIds) {
    Tree t({{1, 99}, {2, 3, kFolder}, {3, 2, kFolder}});
    EXPECT_EQ(t.doc.GetLevel(0), 0);
    EXPECT_EQ(t.doc.FolderIndex(0), -1);
    EXPECT_LE(t.doc.GetLevel(1), 3);  // ends, whatever the loop
    EXPECT_EQ(t.doc.RootLayerIndex(1), -1);
    bool visible = true;
    int opacity = 255;
    EXPECT_EQ(t.doc.FolderIndexThrough(0, &visible, &opacity, -1), -1);
}

TEST(LayerTree, FolderIndexThroughFoldsPassThroughFoldersUpToTheFirstNormalOne) {
    // 0 the layer, 1 a pass-through folder at 128, 2 a normal folder.
    Tree t({{1, 2}, {2, 3, kFolder}, {3, -1, kFolder}});
    t.L(1)->SetMode(LayerModeThrough);
    t.L(1)->SetAlpha(128);
    t.L(2)->SetAlpha(10);
    const struct {
        bool hidden;
        int skip;
        bool visible;
        int opacity;
    } cases[] = {{false, -1, true, 128}, {true, -1, false, 128}, {true, 1, true, 255}};
    for (const auto& c : cases) {
        t.L(1)->SetVisible(!c.hidden);
        bool visible = true;
        int opacity = 255;
        EXPECT_EQ(t.doc.FolderIndexThrough(0, &visible, &opacity, c.skip), 2);
        EXPECT_EQ(visible, c.visible) << c.skip;
        EXPECT_EQ(opacity, c.opacity) << c.skip;
    }
}

TEST(LayerTree, TheClipBufferIsTheNearestBaseBelowInTheSameFolder) {
    // 0 the base, 1 a member of the clipping folder 2, 3 a clipping layer, 4 their folder.
    Tree t({{1, 10}, {2, 11}, {11, 10, kFolder}, {3, 10}, {10, -1, kFolder}});
    t.L(2)->SetClipping(true);
    t.L(3)->SetClipping(true);
    NRECT* dirty = nullptr;
    int base = 7;
    EXPECT_EQ(t.doc.ClipBuffer(3, &dirty, &base, 4), t.L(0)->ClipBuffer(4));
    EXPECT_EQ(base, 0);
    EXPECT_EQ(dirty, t.L(0)->DirtyRect(4));
    EXPECT_EQ(t.doc.ClipBuffer(0, &dirty, &base, 4), t.L(0)->ClipBuffer(4));  // a base is its own
    EXPECT_EQ(t.doc.ClipBuffer(5, &dirty, &base, 4), nullptr);
    EXPECT_EQ(base, -1);

    EXPECT_TRUE(t.doc.ClipBase(0));                 // the folder above it in its folder clips
    EXPECT_FALSE(t.doc.ClipBase(1));                // nothing above it in folder 11
    EXPECT_FALSE(t.doc.ClipBase(3));                // it clips itself
    EXPECT_EQ(t.doc.MergeClipping(t.L(2), 2), -1);  // layer 3 still belongs to the group
    EXPECT_EQ(t.doc.MergeClipping(t.L(3), 3), 0);

    t.doc.InitFirstFolder(4);
    t.L(0)->SetFirstFolder(false, 4);
    t.L(0)->SetFirstClip(false, 4);
    t.doc.InitFirstFolder(4);
    EXPECT_TRUE(t.L(0)->FirstFolder(4));
    EXPECT_TRUE(t.L(0)->FirstClip(4));
    t.L(0)->SetFirstFolder(false, 5);
    t.doc.InitFirstFolder(4);
    EXPECT_FALSE(t.L(0)->FirstFolder(5));
}

TEST(LayerTree, LinkGroupsFormAndDissolve) {
    Tree t({{1, -1}, {2, -1}, {3, -1}, {4, -1}, {5, -1, kFolder}});
    t.L(2)->group = 0;
    t.L(3)->group = 3;
    t.doc.SetActive(0);
    t.doc.SetGroup(1);
    EXPECT_EQ(t.L(0)->group, 4);
    EXPECT_EQ(t.L(1)->group, 4);
    t.doc.SetGroup(1);  // the pair again: the group is left with one member and dissolves
    EXPECT_EQ(t.L(0)->group, -1);
    EXPECT_EQ(t.L(1)->group, -1);
    // Singletons dissolved too.
    EXPECT_EQ(t.L(2)->group, -1);
    EXPECT_EQ(t.L(3)->group, -1);

    EXPECT_FALSE(t.doc.CanSetGroup(4));  // a folder outside any group
    t.L(4)->group = 9;
    t.L(3)->group = 9;
    EXPECT_TRUE(t.doc.CanSetGroup(4));
    t.doc.SetGroup(4);  // a new group with the active layer; group 9 keeps one member and dissolves
    EXPECT_EQ(t.L(0)->group, 10);
    EXPECT_EQ(t.L(4)->group, 10);
    EXPECT_EQ(t.L(3)->group, -1);
    t.doc.SetGroup(1);  // joins the active layer's group
    EXPECT_EQ(t.L(1)->group, 10);
    t.doc.SetGroup(0);  // the active layer itself: nothing
    EXPECT_EQ(t.L(0)->group, 10);
}

// The restart scan the ids were first repaired with: at the first pair
// (i, j) of equal ids, layer j takes the largest id plus 1 and everything
// whose chain of parent ids meets the repeated value moves to the top level;
// then the scan starts over.
void RestartScan(std::vector<int>& id, std::vector<int>& parent) {
    const int n = static_cast<int>(id.size());
    const auto firstWith = [&](int v) {
        for (int k = 0; k < n; ++k)
            if (id[k] == v) return k;
        return -1;
    };
    for (;;) {
        int i = 0, j = 0;
        bool found = false;
        for (i = 0; i < n && !found; ++i)
            for (j = 0; j < n && !found; ++j) found = i != j && id[i] == id[j];
        if (!found) return;
        --j;
        const int v = id[j];
        id[j] = *std::max_element(id.begin(), id.end()) + 1;
        std::vector<bool> meets(n, false);
        for (int x = 0; x < n; ++x) {
            int p = parent[x];
            for (int step = 0; p != -1 && step <= n && !meets[x]; ++step) {
                meets[x] = p == v;
                const int k = firstWith(p);
                if (k < 0) break;
                p = parent[k];
            }
        }
        for (int x = 0; x < n; ++x)
            if (meets[x]) parent[x] = -1;
    }
}

TEST(LayerTree, SanitizeLayerIDRenumbersRepeatsAndFreesTheirMembers) {
    {
        Tree t({{1, 2}, {2, -1, kFolder}, {2, -1, kFolder}});
        t.doc.SanitizeLayerID();
        EXPECT_EQ(t.L(2)->id, 3);
        EXPECT_EQ(t.L(0)->parentId, -1);
    }
    {
        // Members at any depth leave; a layer under another folder stays.
        Tree t({{1, -1, kFolder}, {5, 2, kFolder}, {2, -1, kFolder}, {6, 5}, {8, 1}, {2, -1, kFolder}});
        t.doc.SanitizeLayerID();
        const int ids[] = {1, 5, 2, 6, 8, 9};
        const int parents[] = {-1, -1, -1, -1, 1, -1};
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(t.L(i)->id, ids[i]) << i;
            EXPECT_EQ(t.L(i)->parentId, parents[i]) << i;
        }
    }

    // Damaged tables: repeated ids, parents that name nothing (or an id a
    // renumbering will hand out), loops of parents.
    std::mt19937 rng(21);
    CompositeDoc d(16, 16);
    CMangaEngine& table = d.doc;
    for (int round = 0; round < 400; ++round) {
        const int n = 1 + static_cast<int>(rng() % 12);
        std::vector<int> id(n), parent(n);
        for (int k = 0; k < n; ++k) {
            id[k] = static_cast<int>(rng() % 7) - 1;
            parent[k] = rng() % 3 == 0 ? -1 : static_cast<int>(rng() % 14) - 1;
        }
        table.layers.clear();
        for (int k = 0; k < n; ++k) {
            CMangaLayer* l = table.layers.add(nullptr);  // ids alone: no pixels needed
            l->id = id[k];
            l->parentId = parent[k];
        }
        RestartScan(id, parent);
        table.SanitizeLayerID();
        for (int k = 0; k < n; ++k) {
            ASSERT_EQ(table.LayerAt(k)->id, id[k]) << "round " << round << " layer " << k;
            ASSERT_EQ(table.LayerAt(k)->parentId, parent[k]) << "round " << round << " layer " << k;
        }
    }
}

}  // namespace
}  // namespace neet
