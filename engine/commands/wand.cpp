// The wand's gap-closing forms over the barrier builders and the gap-closing
// flood that the bucket shares.
#include "engine/commands/wand.h"

#include "engine/document/bucket_layer.h"
#include "engine/document/layer.h"
#include "engine/image/bucket_gap.h"
#include "engine/image/image_tile.h"
#include "engine/input/control.h"
#include "engine/input/event.h"

namespace neet {

// The layer argument is ignored. Tolerance and gap size are read from the event's control and
// passed on to WandCanvasLeak together with the event's core, so the mask comes from the canvas
// composite.
bool CMangaWand::CanvasLeak(CMangaEvent* e, int x, int y, CMangaLayer*, Tile8* mask, bool referSelection) {
    if (e == nullptr || e->Core() == nullptr || e->Control() == nullptr || mask == nullptr) return false;
    const CMangaControl* c = e->Control();
    return WandCanvasLeak(e->Core(), x, y, mask, referSelection, c->wandTolerance, c->wandGap);
}

// Only 1, 8, 32 and 64 bits-per-pixel stores pass. The barrier is built from the layer in its own
// coordinates, and Leak1 then floods from (x, y) over it with the control's wand gap, writing the
// reached region into mask.
bool CMangaWand::LayerLeak(CMangaEvent* e, int x, int y, CMangaLayer* layer, const NRECT* rect, Tile8* mask) {
    if (e == nullptr || e->Control() == nullptr || layer == nullptr || mask == nullptr) return false;
    if (!(layer->Is1Bpp() || layer->Is8Bpp() || layer->Is32Bpp() || layer->Is64Bpp())) return false;
    const CMangaControl* c = e->Control();
    Tile8 barrier;
    GetLayerDensity(layer, &barrier, x, y, c->wandTolerance);
    return Leak1(x, y, rect, &barrier, mask, c->wandGap);
}

// Forwards to GetLayerDensityOwn with the same arguments.
void CMangaWand::GetLayerDensity(CMangaLayer* layer, Tile8* barrier, int x, int y, int tolerance) {
    GetLayerDensityOwn(layer, barrier, x, y, tolerance);
}

}  // namespace neet
