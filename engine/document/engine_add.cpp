// Adding layers: where a new layer goes (above the active one, or into the
// open folder that is active), its id, default name and set-up by kind, and
// the clipping or masking that keeps a clipping group whole. The table keeps
// a folder's members directly below it through every insertion.
#include <string>

#include "engine/base/message.h"
#include "engine/base/text.h"
#include "engine/document/engine.h"

namespace neet {

namespace {

// Messages of the default names.
constexpr TMangaString kNameLayer = 0;
constexpr TMangaString kNameFolder = 2;
constexpr TMangaString kNameMask = 3;
constexpr TMangaString kNameStencil = 4;

enum TMaskKind : int { MaskKindNone = 0, MaskKindMask = 1, MaskKindStencil = 2 };

// The name followed by the number the user counts from 1.
std::wstring DefaultName(TMangaString message, int id) { return S(message) + IntToStringN(id + 1); }

}  // namespace

CMangaLayer* CMangaEngine::GetAddLayerPosition(bool* inFolder, bool* below, bool skipEmptyFolder, bool intoFolder,
                                               int* index) {
    const int a = layers.Current();
    const int n = layers.Count();
    *index = n == 0 ? 0 : a + 1;
    if (!intoFolder) return nullptr;
    CMangaLayer* active = layers.Item(a);
    if (active == nullptr) {
        *inFolder = true;
        *below = true;
        *index = n == 0 ? -1 : a;
        return nullptr;
    }
    // Inserting at an open folder's own index pushes it up, so the new layer
    // becomes its topmost member.
    if (active->IsFolder() && active->OpenFolder() && (!skipEmptyFolder || HasMembers(a))) {
        *inFolder = true;
        *below = true;
        *index = a;
        return active;
    }
    if (*below) *index = a;
    if (active->parentId == -1) return nullptr;
    *inFolder = true;
    return FindLayerByID(active->parentId);
}

CMangaLayer* CMangaEngine::InsertNewLayer(bool skipEmptyFolder, bool intoFolder, bool below, CMangaLayer** folder,
                                          int* index) {
    // Checked first: a refused insertion would still clear the marks.
    if (layers.Count() >= kMaxLayers) return nullptr;
    bool inFolder = false;
    int pos = 0;
    *folder = GetAddLayerPosition(&inFolder, &below, skipEmptyFolder, intoFolder, &pos);
    CMangaLayer* layer = layers.add(pos);
    // A place past either end appends at the top; the new layer is current
    // wherever it went.
    *index = layers.Current();
    return layer;
}

void CMangaEngine::InitNewLayer(CMangaLayer* layer, TLayerType kind) {
    layer->document = this;
    layer->Initialize(width, height);
    layer->id = NextLayerID();
    layer->kind = kind;
    layer->ResizeThumb();
    layer->ClearThumb();
}

void CMangaEngine::FinishNewLayer(CMangaLayer* layer, CMangaLayer* folder, int index) {
    // The folder first, so that the animation finds the frame the layer is in.
    if (folder != nullptr) layer->parentId = folder->id;
    SetActive(index);
    if (folder != nullptr) OpenBelongFolder(index);
}

void CMangaEngine::AddLayerInit(int depth, int maskKind, CMangaLayer* folder, CMangaLayer* layer, int* index) {
    if (layer == nullptr || index == nullptr) return;
    TLayerType kind = layer->kind;
    switch (depth) {
    case 1: kind = LayerType1Bpp; break;
    case 8: kind = LayerType8Bpp; break;
    case 32: kind = LayerType32Bpp; break;
    case 64: kind = LayerType64Bpp; break;
    default: break;
    }
    InitNewLayer(layer, kind);
    TMangaString name = kNameLayer;
    if (depth == 8 && (maskKind == MaskKindMask || maskKind == MaskKindStencil)) {
        name = maskKind == MaskKindMask ? kNameMask : kNameStencil;
        layer->SetMasking(true);
        layer->SetMaskingType(maskKind == MaskKindMask ? 0 : 1);
    }
    layer->SetName(DefaultName(name, layer->id));
    layer->UpdateHistogram();
    FinishNewLayer(layer, folder, *index);
}

CMangaLayer* CMangaEngine::AddRasterLayer(int depth, int maskKind, bool intoFolder, bool below, int* index) {
    CMangaLayer* folder = nullptr;
    int pos = 0;
    CMangaLayer* layer = InsertNewLayer(false, intoFolder, below, &folder, &pos);
    if (layer == nullptr) return nullptr;
    AddLayerInit(depth, maskKind, folder, layer, &pos);
    if (index != nullptr) *index = pos;
    return layer;
}

CMangaLayer* CMangaEngine::AddLayer1(int* index, bool intoFolder) {
    return AddRasterLayer(1, MaskKindNone, intoFolder, false, index);
}

CMangaLayer* CMangaEngine::AddLayer8(int* index, bool intoFolder, int maskKind) {
    return AddRasterLayer(8, maskKind, intoFolder, false, index);
}

CMangaLayer* CMangaEngine::AddLayer32(int* index, bool intoFolder, bool below) {
    return AddRasterLayer(32, MaskKindNone, intoFolder, below, index);
}

CMangaLayer* CMangaEngine::AddLayer64(int* index, bool intoFolder, bool below) {
    return AddRasterLayer(64, MaskKindNone, intoFolder, below, index);
}

CMangaLayer* CMangaEngine::AddNewLayer(TLayerType kind, int* index, bool intoFolder) {
    CMangaLayer* folder = nullptr;
    int pos = 0;
    // An empty open folder that is active gets a new folder beside it.
    CMangaLayer* layer = InsertNewLayer(kind == LayerTypeFolder, intoFolder, false, &folder, &pos);
    if (layer == nullptr) return nullptr;
    InitNewLayer(layer, kind);  // a text layer's store and levels take the canvas size
    if (kind == LayerTypeFolder) {
        layer->SetMode(LayerModeThrough);
        layer->SetName(DefaultName(kNameFolder, layer->id));
        layer->UpdateHistogram();
    } else {
        // Gives a vector layer a navigator image the size of every other one's.
        if (kind == LayerTypeVector) ResizePreview(preview->Width(), preview->Height());
        layer->SetName(DefaultName(kNameLayer, layer->id));
        layer->UpdateNavi();
    }
    FinishNewLayer(layer, folder, pos);
    if (index != nullptr) *index = pos;
    return layer;
}

CMangaLayer* CMangaEngine::AddLayerFolder(int* index, bool intoFolder) {
    return AddNewLayer(LayerTypeFolder, index, intoFolder);
}

CMangaLayer* CMangaEngine::AddLayerVector(int* index, bool intoFolder) {
    return AddNewLayer(LayerTypeVector, index, intoFolder);
}

CMangaLayer* CMangaEngine::AddLayerText(int* index, bool intoFolder) {
    return AddNewLayer(LayerTypeText, index, intoFolder);
}

void CMangaEngine::AddLayerImage(int index, const Tile32* i32, const Tile8* i8, const Tile1* i1) {
    if (layers.Count() >= kMaxLayers || (i32 == nullptr && i8 == nullptr && i1 == nullptr)) return;
    CMangaLayer* layer = layers.add(index);
    layer->document = this;
    layer->id = NextLayerID();
    layer->SetName(DefaultName(kNameLayer, layer->id));
    // Each image sizes the layer anew (emptying every store), so the last
    // one given decides the kind.
    auto take = [&](TLayerType kind, auto* image, auto& store) {
        if (image == nullptr) return;
        layer->kind = kind;
        layer->Initialize(image->Width(), image->Height());
        store.Copy(*image);
    };
    take(LayerType32Bpp, i32, layer->image32);
    take(LayerType8Bpp, i8, layer->image8);
    take(LayerType1Bpp, i1, layer->image1);
    layer->UpdateHistogram();
    layer->ResizeThumb();
    layer->ClearThumb();
    layer->OnUpdate();
}

CMangaLayer* CMangaEngine::AddLayerForPSD(TBpp32 color) {
    if (layers.Count() >= kMaxLayers) return nullptr;
    CMangaLayer* layer = layers.add(0);
    layer->document = this;
    layer->Initialize(width, height);
    Tile1& bits = layer->image1;
    for (int row = 0; row < bits.Rows(); ++row)
        for (int col = 0; col < bits.Cols(); ++col) bits.SetTileColor(col, row, TBpp1(1));
    layer->id = NextLayerID();
    layer->kind = LayerType1Bpp;
    layer->SetColor(color);
    layer->SetName(L"BG");
    return layer;
}

CMangaLayer* CMangaEngine::AddLayer(int index, const CMangaLayer* src) {
    if (src == nullptr || layers.Count() >= kMaxLayers) return nullptr;
    CMangaLayer* layer = layers.add(index + 1);
    layer->Copy(src, this);
    return layer;
}

CMangaVector* CMangaEngine::AddVector(CMangaLayer* layer, int index) {
    if (layer == nullptr || !layer->IsVector() || layer->objects.Count() >= layer->objects.kCapacity) return nullptr;
    CMangaVector* v = layer->objects.add(index);
    if (v != nullptr) v->SetParent(this);
    return v;
}

void CMangaEngine::GetAddLayerProp(bool* clipping, bool* mask, bool* stencil) const {
    *clipping = *mask = *stencil = false;
    const CMangaLayer* active = ActiveLayer();
    if (active != nullptr && active->IsFolder()) return;
    // A layer put between a clipping layer and its group joins the group.
    const CMangaLayer* above = layers.Item(layers.Count() == 0 ? 0 : layers.Current() + 1);
    if (above == nullptr) return;
    *clipping = above->Clipping();
    if (above->Masking()) {
        *mask = above->MaskingType() == 0;
        *stencil = above->MaskingType() == 1;
    }
}

void CMangaEngine::ApplyAddLayerProp(CMangaLayer* layer, bool clipping, bool mask, bool stencil) {
    if (layer == nullptr) return;
    if (clipping) layer->SetClipping(true);
    if (mask || stencil) {
        layer->SetMasking(true);
        layer->SetMaskingType(stencil ? 1 : 0);
    }
}

void CMangaEngine::OpenBelongFolder(int index) {
    const CMangaLayer* layer = layers.Item(index);
    // At most one step per layer: a longer walk is a loop of parent ids.
    for (int step = 0; layer != nullptr && layer->parentId != -1 && step < layers.Count(); ++step) {
        CMangaLayer* folder = FindLayerByID(layer->parentId);
        if (folder == nullptr) return;
        folder->SetOpenFolder(true);
        layer = folder;
    }
}

bool CMangaEngine::HasMembers(int i) const {
    int first = 0, last = 0;
    return FolderRange(i, &first, &last);
}

}  // namespace neet
