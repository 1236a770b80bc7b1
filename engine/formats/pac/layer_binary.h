// A layer's pixel chunk in a document's container, and the options of a kvi
// save that decide whether and how it is written.
#pragma once

#include <string_view>

#include "engine/base/thread.h"

namespace neet {

class CMangaLayer;
class CPackerEncode;

// The options of a kvi save, owned by its caller.
class CKVISaveInfo {
public:
    CKVISaveInfo() = default;
    explicit CKVISaveInfo(TCallbackFunc cb) : callback(cb) {}
    CKVISaveInfo(bool useZlib, TCallbackFunc cb) : zlib(useZlib), callback(cb) {}
    // Back to every default.
    void Init() { *this = CKVISaveInfo(); }

    // Each tile of a layer chunk with zlib (true) or snappy (false).
    bool zlib = true;
    // false: no layer chunk is written (the XML still names them).
    bool writeLayers = true;
    // Only layers marked edited get their chunk.
    bool onlyEdited = false;
    // An open container of the caller's: every chunk goes into it, and the
    // save neither opens nor finishes one of its own.
    CPackerEncode* packer = nullptr;
    // Receives the layer steps of the save.
    TCallbackFunc callback = nullptr;
    // The document's save count and creation time stay as they are (an
    // autosave is no save of the user's): the file gets the unchanged count,
    // and now for a creation time still unset.
    bool keepRevision = false;
};

// The layer's chunk under `name`: the tile stream of its kind's tiles (a text
// layer's rendered text in its 32-bit tiles) for binType 2, the row stream as
// one zlib chunk for binType 1. Folders, vector layers, a text layer with
// binType 1, any other binType, writeLayers off and, with onlyEdited, a layer
// not edited write nothing and give true. False when the packing or the
// chunk failed (with FileError); a streamed chunk is then left unfinished and
// the caller abandons the file.
bool SaveKVILayerBinary(CPackerEncode& encoder, int binType, std::string_view name, CMangaLayer& layer,
                        const CKVISaveInfo& info);

}  // namespace neet
