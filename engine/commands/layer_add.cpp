// Adding layers of every kind, a layer's depth conversion, and an image
// turned into a new layer or image object.
#include "engine/commands/layer_add.h"

#include <algorithm>

#include "engine/base/message.h"
#include "engine/base/system.h"
#include "engine/commands/manga_act.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/system_settings.h"
#include "engine/document/undo.h"
#include "engine/document/vector_object.h"
#include "engine/image/blt.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/rect_blt.h"
#include "engine/input/event.h"
#include "engine/scene3d/object3d.h"
#include "engine/scene3d/object3d_list.h"
#include "engine/view/view.h"

namespace neet {

namespace {

// The string id that S() turns into the name given to an image object made on a vector layer.
constexpr TMangaString kNamePaste = 1;

// The wait cursor for the scope.
class CWaitCursor {
public:
    // Keeps what BeginWaitCursor hands back; the destructor passes it to EndWaitCursor when the
    // scope closes, on every return path.
    CWaitCursor() : previous_(BeginWaitCursor()) {}
    ~CWaitCursor() { EndWaitCursor(previous_); }
    // Not copyable: a copy would hand the same cursor to EndWaitCursor a second time.
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

private:
    win::HCURSOR previous_;
};

// Chooses which engine conversion Convert calls; grey matters only for To8.
enum class TDepth { To1, To8, To32, To64 };

void Convert(CMangaEvent* event, TDepth depth, bool grey, const char* label) {
    CMangaEngine* doc = event != nullptr ? event->Core() : nullptr;
    CMangaLayer* layer = CMangaAct::ActiveLayer(doc);
    // Without a layer there is nothing to keep for undo: a record of no
    // layer would be applied later to whatever then stands at index −1.
    if (layer == nullptr) return;
    // Held from the undo push through the conversion.
    CWaitCursor wait;
    // The record is pushed before the conversion, so it holds the layer at its old depth. It is
    // pushed even when the engine then leaves the layer unchanged.
    event->Undo()->PushUndoLayer(layer, CMangaAct::UndoLayerIndex(doc), label);
    switch (depth) {
    case TDepth::To1: doc->ConvertLayerTo1bpp(layer, nullptr); break;
    case TDepth::To8: doc->ConvertLayerTo8bpp(layer, grey, nullptr); break;
    case TDepth::To32: doc->ConvertLayerTo32bpp(layer, nullptr); break;
    case TDepth::To64: doc->ConvertLayerTo64bpp(layer, nullptr); break;
    }
    doc->Edit();
}

// The undo label of each kind. A value outside the enum gives nullptr, which EventLayerAdd takes
// as a refusal before any layer is made.
const char* AddLabel(TLayerAddType kind) {
    switch (kind) {
    case LayerAddFolder: return "Layer Add (Folder)";
    case LayerAdd1Bpp: return "Layer Add (1bpp)";
    case LayerAdd8Bpp: return "Layer Add (8bpp)";
    case LayerAdd32Bpp: return "Layer Add (32bpp)";
    case LayerAdd64Bpp: return "Layer Add (64bpp)";
    case LayerAddVector: return "Layer Add (Vector)";
    case LayerAddText: return "Layer Add (Text)";
    case LayerAdd3D: return "Layer Add (3D)";
    case LayerAddMask: return "Layer Add (Mask)";
    case LayerAddStencil: return "Layer Add (Stencil)";
    }
    return nullptr;
}

// The engine creates the layer and writes its position into index. Mask and stencil are 8-bit
// layers told apart from a plain one only by the third argument (1 and 2, against 0). The 3D kind
// is a plain vector layer until Setup3D fills it.
CMangaLayer* AddByKind(CMangaEngine* doc, TLayerAddType kind, int* index) {
    switch (kind) {
    case LayerAddFolder: return doc->AddLayerFolder(index, true);
    case LayerAdd1Bpp: return doc->AddLayer1(index, true);
    case LayerAdd8Bpp: return doc->AddLayer8(index, true, 0);
    case LayerAdd32Bpp: return doc->AddLayer32(index, true, false);
    case LayerAdd64Bpp: return doc->AddLayer64(index, true, false);
    case LayerAddVector:
    case LayerAdd3D: return doc->AddLayerVector(index, true);
    case LayerAddText: return doc->AddLayerText(index, true);
    case LayerAddMask: return doc->AddLayer8(index, true, 1);
    case LayerAddStencil: return doc->AddLayer8(index, true, 2);
    }
    return nullptr;
}

// The new vector layer's one 3D object: a stage of 364 × 273 and a box of
// 100 on it, framed 640 × 480 around the point of the canvas at the view's
// centre (kept on the canvas).
void Setup3D(CMangaEvent* event, CMangaEngine* doc, CMangaLayer* layer) {
    // The object goes at position 0 of the new layer's list; a null result ends the setup and
    // leaves the layer empty.
    CMangaVector* object = layer->objects.add(0);
    if (object == nullptr) return;
    object->SetParent(doc);
    object->Set3D(L"3D");
    CObjects3DList* list = object->objects3D.get();
    int index = 0;
    // Each Add gets the same index variable, and only the returned pointer is used. An object that
    // cannot be added is skipped.
    if (CObject3D* stage = list->Add(&index)) {
        // The colour first: building the geometry lays it into the faces.
        stage->color = TBpp32(CObject3D::ColorStage().value | 0xFF000000u);
        stage->SetPlaneXZ(364, 273, 1, 1);
        stage->name = L"Stage";
        stage->divlong = 4;
        stage->divshort = 3;
        stage->SetBottom(0);
        stage->stage = true;
    }
    if (CObject3D* box = list->Add(&index)) {
        box->color = TBpp32(CObject3D::ColorDefault().value | 0xFF000000u);
        box->SetBox(100, 100, 100);
        box->name = L"Box1";
        box->SetBottom(0);
    }
    double cx = 0, cy = 0;
    // Without a view the point stays (0, 0), and the frame's corner is (−320, −240).
    if (CMangaView* view = event->View())
        view->ClientToImage(view->ClientWidth() / 2, view->ClientHeight() / 2, &cx, &cy);
    // Clamping keeps the point on the canvas even when the view is scrolled past it. On an 800 ×
    // 600 canvas a centre at (−50, 900) becomes (0, 600), so the frame's corner is (−320, 360).
    const int x = std::clamp(static_cast<int>(cx), 0, doc->width);
    const int y = std::clamp(static_cast<int>(cy), 0, doc->height);
    // Half of the 640 × 480 frame back from the point, so the point lies at the frame's middle.
    object->rect.x = x - 320;
    object->rect.y = y - 240;
}

template <class Tile, class Image>
void PlaceImage(CMangaEngine* doc, CMangaLayer* layer, Tile& store, const Image* image, int x, int y) {
    // The store grows only right and down, to reach the image's far corner. An 800 × 600 store
    // with a 300 × 200 image at (600, 500) becomes 900 × 700; an image that already fits leaves
    // the size alone.
    const int w = std::max(store.Width(), x + image->Width());
    const int h = std::max(store.Height(), y + image->Height());
    if (w != store.Width() || h != store.Height()) {
        // A new layer holds nothing yet: resizing loses no pixel.
        store.Resize(w, h);
        // The engine is told of the new size after the resize and before any pixel is copied.
        doc->OnLayerResize(layer);
    }
    CBltInfo<typename Tile::PixelType> info;
    info.type = TBltType::Copy;
    // The whole image is copied to (x, y) of the store, not blended.
    BltRect(&info, &store, x, y, const_cast<Image*>(image), 0, 0, image->Width(), image->Height());
}

}  // namespace

void EventLayerConvert1(CMangaEvent* event) { Convert(event, TDepth::To1, false, "Layer (to 1bpp)"); }
void EventLayerConvert8(CMangaEvent* event, bool grey) { Convert(event, TDepth::To8, grey, "Layer (to 8bpp)"); }
void EventLayerConvert32(CMangaEvent* event) { Convert(event, TDepth::To32, false, "Layer (to 32bpp)"); }
void EventLayerConvert64(CMangaEvent* event) { Convert(event, TDepth::To64, false, "Layer (to 64bpp)"); }

void EventLayerAdd(CMangaEvent* event, TLayerAddType kind) {
    CMangaEngine* doc = event != nullptr ? event->Core() : nullptr;
    const char* label = AddLabel(kind);
    // A null event, no document or a kind without a label ends here, before any layer is made.
    if (doc == nullptr || label == nullptr) return;
    bool clipping = false, mask = false, stencil = false;
    // The clipping, mask and stencil flags are read before the layer is added, and applied to it
    // afterwards.
    doc->GetAddLayerProp(&clipping, &mask, &stencil);
    int index = -1;
    CMangaLayer* layer = AddByKind(doc, kind, &index);
    // A failed add pushes no record.
    if (layer == nullptr) return;
    // The 3D objects are put in before the properties are applied and before the undo record is
    // pushed.
    if (kind == LayerAdd3D) Setup3D(event, doc, layer);
    doc->ApplyAddLayerProp(layer, clipping, mask, stencil);
    CWaitCursor wait;
    // After the add, the current entry is the new layer. Its index goes into the add record and is
    // then made active.
    const int active = doc->layers.Current();
    event->Undo()->PushUndoLayerAdd(active, label);
    doc->SetActive(active);
    doc->Edit();
}

int EventLayerAdd(CMangaEvent* event, const CImage32* image32, const CImage8* image8, const CImage1* image1, int x,
                  int y, const std::string& label) {
    CMangaEngine* doc = event != nullptr ? event->Core() : nullptr;
    CWaitCursor wait;
    CMangaLayer* active = CMangaAct::ActiveLayer(doc);
    if (active == nullptr) return 0;
    // With no image nothing is made. When more than one is given, 32 bits wins over 8 and 8 over
    // 1, here and in the choice of layer below.
    if (image32 == nullptr && image8 == nullptr && image1 == nullptr) return 0;
    CMangaUndo* undo = event->Undo();
    if (active->IsVector()) {
        // On a vector layer no layer is added: the image becomes an object at the position the
        // layer chooses, and the record names that position.
        const int at = active->VectorAddIndex();
        CMangaVector* object = doc->AddVector(active, at);
        if (object == nullptr) return 0;
        undo->PushUndoVectorAdd(CMangaAct::UndoLayerIndex(doc), at, label);
        if (image32 != nullptr)
            object->SetImg32(image32, VectorImage);
        else if (image8 != nullptr)
            object->SetImg8(image8, VectorImage);
        else
            object->SetImg1(image1, VectorImage);
        object->prop.name = S(kNamePaste);
        object->SetOffset(x, y);
        object->prop.dpi = doc->Dpi();
        // The new object is handed on for editing. This path returns 0, like every other path.
        CMangaAct::VectorEdit(event, active, object);
        return 0;
    }
    bool clipping = false, mask = false, stencil = false;
    doc->GetAddLayerProp(&clipping, &mask, &stencil);
    int index = -1;
    // The new layer's depth follows the image given, in the same 32, 8, 1 order as above.
    CMangaLayer* layer = image32 != nullptr  ? doc->AddLayer32(&index, true, false)
                         : image8 != nullptr ? doc->AddLayer8(&index, true, 0)
                                             : doc->AddLayer1(&index, true);
    if (layer == nullptr) return 0;
    doc->ApplyAddLayerProp(layer, clipping, mask, stencil);
    // The record is an add of the whole layer, pushed before the pixels go in. Undoing it removes
    // the layer together with its image, so no pixel record is pushed.
    undo->PushUndoLayerAdd(doc->layers.Current(), label);
    if (image32 != nullptr)
        PlaceImage(doc, layer, layer->image32, image32, x, y);
    else if (image8 != nullptr)
        PlaceImage(doc, layer, layer->image8, image8, x, y);
    else
        PlaceImage(doc, layer, layer->image1, image1, x, y);
    CMangaAct::LayerEdit(event->View(), layer);
    return 0;
}

namespace {

template <class Image>
int AddAtCopyPos(CMangaEvent* event, const Image* image, const CImage32* i32, const CImage8* i8, const CImage1* i1,
                 const std::string& label) {
    CMangaEngine* doc = event != nullptr ? event->Core() : nullptr;
    // A null image is refused before the copy position is asked for.
    if (doc == nullptr || image == nullptr) return 0;
    int x = 0, y = 0;
    // Without a system object the position stays (0, 0).
    if (doc->system != nullptr) doc->system->GetCopyPos(&x, &y, static_cast<const void*>(doc));
    return EventLayerAdd(event, i32, i8, i1, x, y, label);
}

}  // namespace

// Each overload passes its image twice: once for the null check, and once in its own depth's slot,
// with the other two slots null.
int EventLayerAdd(CMangaEvent* event, const CImage32* image, const std::string& label) {
    return AddAtCopyPos(event, image, image, nullptr, nullptr, label);
}
int EventLayerAdd(CMangaEvent* event, const CImage8* image, const std::string& label) {
    return AddAtCopyPos(event, image, nullptr, image, nullptr, label);
}
int EventLayerAdd(CMangaEvent* event, const CImage1* image, const std::string& label) {
    return AddAtCopyPos(event, image, nullptr, nullptr, image, label);
}

}  // namespace neet
