// The vector-layer reader's document form: the bytes are an rvl document,
// read into a vector layer of a small document.
#include <tinyxml2.h>

#include "engine/base/file_error.h"
#include "engine/document/core.h"
#include "engine/document/layer.h"
#include "engine/document/system_settings.h"
#include "engine/document/vector_object.h"
#include "engine/formats/vector/vector_reader.h"
#include "engine/scene3d/model_file.h"
#include "fuzz/targets.h"

namespace kvfuzz {

int FuzzRvlOpen(const uint8_t* data, size_t size) {
    // Inputs over 1 MiB return -1, which tells libFuzzer not to add them to the corpus.
    if (size > (1u << 20)) return -1;
    tinyxml2::XMLDocument xml;
    // Text that is not well-formed XML never reaches the reader; 0 counts it as an ordinary run.
    if (xml.Parse(reinterpret_cast<const char*>(data), size) != tinyxml2::XML_SUCCESS) return 0;
    neet::CMangaSystem system;
    // The layer points at this core so the reader sees a 60 × 40 document.
    neet::CMangaCore core(nullptr, &system);
    core.width = 60;
    core.height = 40;
    neet::CMangaLayer layer;
    layer.document = &core;
    layer.kind = neet::LayerTypeVector;
    layer.Initialize(core.width, core.height);
    // Both trailing arguments are null, so only what the XML itself holds is read.
    const bool read = neet::OpenVectorLayer(&layer, xml, nullptr, nullptr);
    FuzzCheck(read == (neet::FileError() == neet::FILE_OK), "a result with its reason");
    FuzzCheck(layer.objects.Count() <= 1024, "at most 1024 objects");
    for (int i = 0; i < layer.objects.Count(); ++i) {
        neet::CMangaVector* v = layer.objects.Item(i);
        // Stroke points count as three numbers each and vertices as two, both checked against the
        // one number cap kVectorMaxPointNumbers.
        FuzzCheck(v->strokePoints.size() * 3 <= neet::kVectorMaxPointNumbers + 2 &&
                      v->vertices.size() * 2 <= neet::kVectorMaxPointNumbers + 1,
                  "point lists within the cap");
        // An object with no 3D list has nothing more to check.
        if (v->objects3D == nullptr) continue;
        for (int j = 0; j < v->objects3D->Count(); ++j) {
            neet::CObject3D* o = v->objects3D->Item(j);
            FuzzCheck(o->vertices.Num() <= neet::kMaxModelElements && o->faces.Num() <= neet::kMaxModelElements,
                      "meshes within the cap");
            for (int k = 0; k < o->faces.Num(); ++k) {
                const neet::CFace3D* f = o->faces.Face(k);
                // Each face's corners, up to its num, must lie within this object's own vertex
                // list.
                FuzzCheck(f->CornersIn(&o->vertices, f->num), "every face names vertices of its mesh");
            }
        }
    }
    return 0;
}

}  // namespace kvfuzz
