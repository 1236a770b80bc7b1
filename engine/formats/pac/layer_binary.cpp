/*
 * Writes one layer's pixels as a chunk of a PAC container in one of two layouts. binType 2 streams
 * the tile packing straight into the container behind a header that is patched afterwards; binType
 * 1 packs the row stream in memory and adds it as a deflated chunk.
 */
#include "engine/formats/pac/layer_binary.h"

#include "engine/base/bits.h"
#include "engine/base/file_error.h"
#include "engine/document/layer.h"
#include "engine/document/layer_store.h"
#include "engine/formats/pac/pac.h"
#include "engine/formats/pac/tile_stream.h"

namespace neet {

namespace {

template <class TImage>
bool SaveTiles(CPackerEncode& encoder, int binType, std::string_view name, TImage& image, bool zlib) {
    // The header stays a zero placeholder until EndAddData fills it in. The payload length is
    // measured from where that placeholder ended.
    if (binType == 2) {
        uint64_t start = 0;
        CFileSeek& file = encoder.BeginAddData(&start);
        const uint64_t payload = file.Position();
        if (!GetPackedTile2(image, file, zlib)) return false;
        return encoder.EndAddData(start, file.Position() - payload, name);
    }
    // The row stream grows in steps of 1 MiB.
    CBitBuffer buffer(1 << 20);
    GetPackedTile(image, buffer);
    if (buffer.OutOfMemory()) {
        SetFileError(FILE_MEMORY);
        return false;
    }
    return encoder.AddData(buffer.Data(), static_cast<uint64_t>(buffer.BytePos()), name, 1);
}

}  // namespace

bool SaveKVILayerBinary(CPackerEncode& encoder, int binType, std::string_view name, CMangaLayer& layer,
                        const CKVISaveInfo& info) {
    // Cleared first, so that a layer skipped with true leaves no error from an earlier call.
    SetFileError(FILE_OK);
    if (!info.writeLayers || (info.onlyEdited && !layer.IsEdited())) return true;
    if (binType != 1 && binType != 2) return true;
    if (layer.IsText()) return binType != 2 || SaveTiles(encoder, binType, name, layer.image32, info.zlib);
    bool ok = true;  // folders and vector layers have no chunk
    WithKindStore(layer, [&](auto& store, auto&) { ok = SaveTiles(encoder, binType, name, store, info.zlib); });
    return ok;
}

}  // namespace neet
