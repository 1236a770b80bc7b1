// The bottom-up walk over the layer table that every composite of a document
// shares: the compositor's slices and the view's drawing at a mipmap level.
// It owns the structure (which layers take part, the target each one enters,
// folder buffers started by their first member, clipping groups opened at
// their base and merged after their last member); the caller owns what is
// drawn and how.
#pragma once

#include "engine/base/pixel.h"
#include "engine/base/rect.h"
#include "engine/document/engine.h"
#include "engine/image/image.h"

namespace neet {

// How a layer takes part in the clipping groups of its folder.
enum TMergeType : int { kMergePlain = 0, kMergeClipped = 1, kMergeMasked = 2, kMergeGroupBase = 3 };

// One layer on the walk.
struct CLayerWalkStep {
    int index = 0;
    CMangaLayer* layer = nullptr;
    bool visible = false;        // its own flag and the pass-through folders' above it
    int opacity = 0;             // its opacity times theirs
    CImage32* target = nullptr;  // the destination, or its nearest normal folder's buffer
    CImage32* clip = nullptr;    // the clip buffer of its group (null outside a group)
    NRECT* clipDirty = nullptr;  // what the group's members wrote into clip
    TMergeType type = kMergePlain;
};

// The merge type of a layer by its flags; the base of a group wins, then masking.
constexpr TMergeType MergeTypeOf(bool clipping, bool masking, bool clipBase) {
    return clipBase ? kMergeGroupBase : masking ? kMergeMasked : clipping ? kMergeClipped : kMergePlain;
}

// Walks the layers of doc from the bottom for worker slot `slot`, with dst
// the destination: buffers started on the way take dst's size and are
// cleared. For each layer that has a base in its folder (or is one) the
// walker's Layer(step) draws it; when a layer closes a clipping group,
// GroupEnd(step, base index) merges the group into step.target.
template <class Walker>
void WalkLayers(CMangaEngine& doc, CImage32* dst, int slot, Walker& walker) {
    const int w = dst->Width(), h = dst->Height();
    const auto clear = [w, h](CImage32* image) {
        if (image->Resize(w, h)) image->Fill(TBpp32(0));
    };
    doc.InitFirstFolder(slot);
    const int n = doc.layers.Count();
    for (int i = 0; i < n; ++i) {
        CLayerWalkStep s;
        s.index = i;
        s.layer = doc.layers.Item(i);
        CMangaLayer& l = *s.layer;
        int base = -1;
        s.clip = doc.ClipBuffer(i, &s.clipDirty, &base, slot);
        // A clipping or masking layer without a base in its folder is not drawn.
        if (s.clip == nullptr && !l.Base()) continue;

        s.visible = l.Visible();
        s.opacity = l.Alpha();
        const int f = doc.FolderIndexThrough(i, &s.visible, &s.opacity, -1);
        s.target = dst;
        if (f != -1) {
            CMangaLayer* folder = doc.layers.Item(f);
            s.target = folder->FolderBuffer(slot);
            // Cleared when its first member arrives: a folder no member
            // reached is not drawn at all.
            if (folder->FirstFolder(slot)) {
                clear(s.target);
                folder->SetFirstFolder(false, slot);
            }
        }

        // The group opens at its base even when the base is hidden, so a
        // hidden base hides the whole group.
        const bool opens = l.Base() && doc.ClipBase(i);
        s.type = MergeTypeOf(l.Clipping(), l.Masking(), opens);
        if (opens) {
            clear(s.clip);
            if (s.clipDirty != nullptr) s.clipDirty->SetNull();
            l.SetFirstClip(false, slot);
        }
        walker.Layer(s);

        const int closes = doc.MergeClipping(&l, i);
        if (closes != -1 && s.clip != nullptr) walker.GroupEnd(s, closes);
    }
}

}  // namespace neet
