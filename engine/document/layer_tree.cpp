// The layer tree of a document: folders, depth, inherited flags, the
// compositor's folder and clipping-group questions, link groups and ids.
#include <algorithm>
#include <unordered_map>
#include <utility>

#include "engine/document/engine.h"

namespace neet {

// --- walking up ---

int CMangaEngine::ParentIndex(int i) const {
    const CMangaLayer* layer = layers.Item(i);
    if (layer == nullptr || layer->parentId == -1) return -1;
    return FindLayerIndexByID(layer->parentId);
}

// A chain can hold each layer once, so a longer walk can only be a loop of
// parent ids in a damaged file, which counts as a missing folder.
template <class F>
bool CMangaEngine::AnyFolderAbove(int i, F f) const {
    int cur = ParentIndex(i);
    for (int step = 0; cur >= 0 && step < layers.Count(); ++step) {
        if (f(cur)) return true;
        cur = ParentIndex(cur);
    }
    return false;
}

int CMangaEngine::RootLayerIndex(int i) const {
    int cur = i;
    for (int step = 0; step <= layers.Count(); ++step) {
        const CMangaLayer* layer = layers.Item(cur);
        if (layer == nullptr) return -1;
        if (layer->parentId == -1) return cur;
        cur = ParentIndex(cur);
    }
    return -1;
}

bool CMangaEngine::LayerVisible(int i) const {
    int cur = i;
    for (int step = 0; step <= layers.Count(); ++step) {
        const CMangaLayer* layer = layers.Item(cur);
        if (layer == nullptr || !layer->Visible()) return false;
        if (layer->parentId == -1) return true;
        cur = ParentIndex(cur);
    }
    return false;
}

// --- accessors ---

CMangaVector* CMangaEngine::VectorAt(int i, int j) const {
    const CMangaLayer* layer = layers.Item(i);
    return layer != nullptr ? layer->objects.Item(j) : nullptr;
}

class_array_sel<CMangaVector, 1024>* CMangaEngine::ActiveVectors() const {
    CMangaLayer* layer = ActiveLayer();
    return layer != nullptr && layer->IsVector() ? &layer->objects : nullptr;
}

CMangaLayer* CMangaEngine::FindLayerByID(int id) const {
    return id == -1 ? nullptr : layers.Item(FindLayerIndexByID(id));
}

int CMangaEngine::FindLayerIndexByID(int id) const {
    for (int i = 0; i < layers.Count(); ++i)
        if (layers.Item(i)->id == id) return i;
    return -1;
}

std::unique_ptr<CMangaLayer> CMangaEngine::SetLayer(int i, CMangaLayer* layer) {
    if (!layers.entries.InRange(i)) return nullptr;
    std::unique_ptr<CMangaLayer> old(layers.entries.replace(i, layer));
    layers.ClearSelected();
    layers.select_adjust();
    return old;
}

int CMangaEngine::LayerNumWithoutFolder() const {
    int n = 0;
    for (int i = 0; i < layers.Count(); ++i) n += layers.Item(i)->IsFolder() ? 0 : 1;
    return n;
}

int CMangaEngine::MaxLayerID() const {
    int largest = 0;
    for (int i = 0; i < layers.Count(); ++i) largest = std::max(largest, layers.Item(i)->id);
    return largest;
}

// --- tree queries ---

std::vector<int> CMangaEngine::BelongLayerIndex(int i) const {
    std::vector<int> members;
    const CMangaLayer* folder = layers.Item(i);
    if (folder == nullptr || !folder->IsFolder()) return members;
    for (int j = 0; j < layers.Count(); ++j)
        if (BelongFolder(j, folder->id)) members.push_back(j);
    return members;
}

bool CMangaEngine::FolderRange(int i, int* first, int* last) const {
    const CMangaLayer* folder = layers.Item(i);
    if (folder == nullptr || !folder->IsFolder()) return false;
    // Members lie directly below their folder, so the lowest one starts the range.
    for (int j = 0; j < layers.Count(); ++j) {
        if (!BelongFolder(j, folder->id)) continue;
        if (first != nullptr) *first = j;
        if (last != nullptr) *last = i;
        return true;
    }
    return false;
}

bool CMangaEngine::BelongFolder(int i, int folderId) const {
    return AnyFolderAbove(i, [&](int f) { return layers.Item(f)->id == folderId; });
}

int CMangaEngine::GetLevel(int i) const {
    int level = 0;
    AnyFolderAbove(i, [&](int) {
        ++level;
        return false;
    });
    return level;
}

int CMangaEngine::LayerIndent(int i, bool* extra) const {
    const CMangaLayer* layer = layers.Item(i);
    if (layer == nullptr) return 0;
    if (extra != nullptr) *extra = layer->ClippingOrMasking();
    return GetLevel(i);
}

bool CMangaEngine::LayerVisibleUI(int i) const {
    return !AnyFolderAbove(i, [&](int f) { return !layers.Item(f)->OpenFolder(); });
}

void CMangaEngine::UILayerList(std::vector<CMangaLayer*>& shown, std::vector<int>& indices) const {
    for (int i = 0; i < layers.Count(); ++i) {
        if (!LayerVisibleUI(i)) continue;
        shown.push_back(layers.Item(i));
        indices.push_back(i);
    }
}

bool CMangaEngine::LayerLocked(int i) const {
    const CMangaLayer* layer = layers.Item(i);
    return layer != nullptr && (layer->Locked() || AnyFolderAbove(i, [&](int f) { return layers.Item(f)->Locked(); }));
}

bool CMangaEngine::LayerDraft(int i) const {
    const CMangaLayer* layer = layers.Item(i);
    return layer != nullptr && (layer->Draft() || AnyFolderAbove(i, [&](int f) { return layers.Item(f)->Draft(); }));
}

bool CMangaEngine::LayerLinked(int i, int group) const {
    const CMangaLayer* layer = layers.Item(i);
    return layer != nullptr &&
           (layer->group == group || AnyFolderAbove(i, [&](int f) { return layers.Item(f)->group == group; }));
}

int CMangaEngine::FolderIndexThrough(int i, bool* visible, int* opacity, int skip) const {
    int found = -1;
    AnyFolderAbove(i, [&](int f) {
        const CMangaLayer* folder = layers.Item(f);
        if (folder->Mode() != LayerModeThrough) {
            found = f;
            return true;
        }
        if (f != skip) {
            if (!folder->Visible()) *visible = false;
            *opacity = *opacity * folder->Alpha() / 255;
        }
        return false;
    });
    return found;
}

// --- clipping groups ---

CImage32* CMangaEngine::ClipBuffer(int i, NRECT** dirty, int* base, int slot) const {
    if (base != nullptr) *base = -1;
    const CMangaLayer* layer = layers.Item(i);
    if (layer == nullptr) return nullptr;
    for (int j = i; j >= 0; --j) {
        CMangaLayer* below = layers.Item(j);
        if (below->parentId != layer->parentId || !below->Base()) continue;
        if (base != nullptr) *base = j;
        if (dirty != nullptr) *dirty = below->DirtyRect(slot);
        return below->ClipBuffer(slot);
    }
    return nullptr;
}

bool CMangaEngine::ClipBase(int i) const {
    const CMangaLayer* layer = layers.Item(i);
    if (layer == nullptr || layer->ClippingOrMasking()) return false;
    for (int j = i + 1; j < layers.Count(); ++j) {
        const CMangaLayer* above = layers.Item(j);
        if (above->parentId == layer->parentId) return !above->Base();
    }
    return false;
}

void CMangaEngine::InitFirstFolder(int slot) {
    for (int i = 0; i < layers.Count(); ++i) {
        layers.Item(i)->SetFirstFolder(true, slot);
        layers.Item(i)->SetFirstClip(true, slot);
    }
}

int CMangaEngine::ClipBaseIndex(int i, bool* found) const {
    if (found != nullptr) *found = true;
    const CMangaLayer* layer = layers.Item(i);
    if (layer == nullptr || !layer->ClippingOrMasking()) return -1;
    for (int j = i - 1; j >= 0; --j) {
        const CMangaLayer* below = layers.Item(j);
        if (below->parentId == layer->parentId && !below->ClippingOrMasking()) return j;
    }
    if (found != nullptr) *found = false;
    return -1;
}

int CMangaEngine::MergeClipping(const CMangaLayer* layer, int i) const {
    if (layer == nullptr || !layer->ClippingOrMasking()) return -1;
    // The group goes on while the next layer above in the same folder clips
    // or masks; a clipping pass-through folder is passed over.
    for (int j = i + 1; j < layers.Count(); ++j) {
        const CMangaLayer* above = layers.Item(j);
        if (above->parentId != layer->parentId) continue;
        if (!above->ClippingOrMasking()) break;
        if (above->IsFolder() && above->Mode() == LayerModeThrough) continue;
        return -1;
    }
    return ClipBaseIndex(i, nullptr);
}

// --- link groups and ids ---

bool CMangaEngine::CanSetGroup(int i) const {
    const CMangaLayer* a = ActiveLayer();
    const CMangaLayer* b = layers.Item(i);
    const auto groupable = [](const CMangaLayer* l) { return !l->IsFolder() || l->group != -1; };
    return a != nullptr && b != nullptr && groupable(a) && groupable(b);
}

void CMangaEngine::SetGroup(int i) {
    if (!layers.entries.InRange(i) || i == layers.Current() || !CanSetGroup(i)) return;
    CMangaLayer* a = ActiveLayer();
    CMangaLayer* b = layers.Item(i);
    if (a->group == -1) {
        int fresh = 0;
        for (int j = 0; j < layers.Count(); ++j) fresh = std::max(fresh, layers.Item(j)->group + 1);
        a->group = b->group = fresh;
    } else {
        b->group = b->group == a->group ? -1 : a->group;
    }
    // A group left with a single member dissolves.
    std::unordered_map<int, int> members;
    for (int j = 0; j < layers.Count(); ++j) ++members[layers.Item(j)->group];
    for (int j = 0; j < layers.Count(); ++j) {
        CMangaLayer* l = layers.Item(j);
        if (members[l->group] <= 1) l->group = -1;
    }
}

// The renames come in the order of a scan that restarts after each one: the
// repeated values by the position of their first layer, and for each value
// its later layers upward, each taking the largest id plus 1. After each
// rename, every layer whose chain of parent ids meets the repeated value
// moves to the top level. That rename may have given a parent to a layer
// whose parentId named nothing before, so each rename gets its own pass over
// the table: O(n) per rename instead of rescanning every pair.
void CMangaEngine::SanitizeLayerID() {
    const int n = layers.Count();
    std::unordered_map<int, int> firstOf;      // id -> index of the first layer holding it
    std::vector<std::pair<int, int>> renames;  // (first index of the value, index to rename)
    int next = 0;
    for (int j = 0; j < n; ++j) {
        const int id = layers.Item(j)->id;
        next = j == 0 ? id : std::max(next, id);
        const auto [it, fresh] = firstOf.emplace(id, j);
        if (!fresh) renames.emplace_back(it->second, j);
    }
    std::sort(renames.begin(), renames.end());

    // Per pass: the state of each layer's walk (0 unseen, 1 on the path being
    // walked, 2 known) and whether its chain meets the value.
    std::vector<uint8_t> state(static_cast<size_t>(n));
    std::vector<uint8_t> meets(static_cast<size_t>(n));
    std::vector<int> path;
    const auto parentOf = [&](int x) {
        const int p = layers.Item(x)->parentId;
        if (p == -1) return -1;
        const auto it = firstOf.find(p);
        return it == firstOf.end() ? -1 : it->second;
    };
    for (const auto& [firstIndex, j] : renames) {
        const int value = layers.Item(firstIndex)->id;
        // A parentId of −1 is the top level, even when a layer has id −1.
        const auto names = [&](int x) { return value != -1 && layers.Item(x)->parentId == value; };
        layers.Item(j)->id = ++next;
        firstOf.emplace(next, j);
        std::fill(state.begin(), state.end(), 0);
        for (int x = 0; x < n; ++x) {
            if (state[x] != 0) continue;
            path.clear();
            int y = x;
            while (y >= 0 && state[y] == 0) {
                state[y] = 1;
                path.push_back(y);
                y = parentOf(y);
            }
            bool tail = y >= 0 && state[y] == 2 && meets[y];
            if (y >= 0 && state[y] == 1) {
                // A loop: every layer on it walks past every parent id of it.
                const auto loop = std::find(path.begin(), path.end(), y);
                bool any = false;
                for (auto k = loop; k != path.end(); ++k) any = any || names(*k);
                for (auto k = loop; k != path.end(); ++k) {
                    meets[*k] = any;
                    state[*k] = 2;
                }
                path.erase(loop, path.end());
                tail = any;
            }
            for (auto k = path.rbegin(); k != path.rend(); ++k) {
                tail = tail || names(*k);
                meets[*k] = tail;
                state[*k] = 2;
            }
        }
        for (int x = 0; x < n; ++x)
            if (meets[x]) layers.Item(x)->parentId = -1;
    }
}

}  // namespace neet
