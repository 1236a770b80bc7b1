// The packed state that undo records keep: CTilePacker packs the tiles of one
// tiled image over a rectangle, CMangaLayerPacked a whole layer, and
// CMangaEnginePacked a whole document, a range of layers or a list of them.
// In all three Inflate packs (takes state from the document) and Deflate
// unpacks (puts it back).
//
// The packed stream of a CTilePacker, every number a 32-bit little-endian
// word, padding being zero bytes up to the next multiple of 4:
//   n, the number of entries (the tiles of the rectangle), then per tile, row
//   by row from the top and left to right: column, row, tag and by the tag
//     128  an empty tile (flat 0): nothing more;
//     255  a flat tile: its colour (1, 1, 4 or 8 bytes by depth), padding;
//       0  a raw tile: a length, the raw tile bytes (tile_bytes.h), padding;
//       2  a snappy tile: a length, the raw tile in snappy's raw format, padding.
// A brush release packs its rectangle on every stroke, so the tiles are
// compressed on the thread fan-out, each job into its own output, and the
// entries written in order: the bytes equal those of one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/bits.h"
#include "engine/base/rect.h"
#include "engine/document/select.h"
#include "engine/image/image_fwd.h"

namespace neet {

class CMangaCore;
class CMangaEngine;
class CMangaLayer;
class CMangaLayerOverlay;

// The packer modes: tiles stored as they are, or compressed with snappy (the
// undo history's).
inline constexpr int64_t kPackRaw = 0;
inline constexpr int64_t kPackSnappy = 2;

// The entry tags of the stream.
enum TPackTag : uint32_t {
    PackTagRaw = 0,
    PackTagSnappy = 2,
    PackTagEmpty = 128,
    PackTagFlat = 255,
};

template <class T>
class CTilePacker {
public:
    // Growth step of the kept buffer.
    static constexpr int kBufferStep = 1024;

    explicit CTilePacker(int64_t mode = kPackSnappy) : mode(mode) {}

    // Packs the tiles over rect (the whole image for null), widened to whole
    // tiles; tiles outside the image's grid count as flat in its default
    // colour. False, packed left false, when memory runs out.
    bool Inflate(const T& tiles, const NRECT* rect);
    // Writes the packed tiles back into tiles; the stream stays, so it can be
    // unpacked again. Nothing when never packed. Entries outside the grid
    // (the image shrank since) are passed over. Damaged data (an unknown tag,
    // a length past the stream, a tile that does not decode to exactly one
    // raw tile, a tile named twice) ends the unpacking; the tiles before it
    // stay. False then, or when a tile could not be allocated (it is passed
    // over).
    bool Deflate(T& tiles) const;

    // The capacity of the kept buffer, which Size counts.
    int64_t Capacity() const { return buffer.Capacity(); }
    // The written stream.
    const uint8_t* Data() const { return buffer.Data(); }
    int64_t Length() const { return length; }

    bool packed = false;
    int64_t mode;
    CBitBuffer buffer{kBufferStep};
    int64_t length = 0;
};

extern template class CTilePacker<Tile1>;
extern template class CTilePacker<Tile8>;
extern template class CTilePacker<Tile32>;
extern template class CTilePacker<Tile64>;

class CMangaLayerPacked {
public:
    CMangaLayerPacked();
    ~CMangaLayerPacked();
    CMangaLayerPacked(const CMangaLayerPacked&) = delete;
    CMangaLayerPacked& operator=(const CMangaLayerPacked&) = delete;

    void Clear();
    // Packs the layer: its settings, objects and text in a copy bound to core,
    // the painted tiles of its store, its materials. False when memory ran
    // out (the snapshot is then cleared).
    bool Inflate(const CMangaLayer* src, CMangaCore* core);
    // The layer becomes the packed one again. Nothing without a layer copy;
    // false when a store did not unpack whole.
    bool Deflate(CMangaLayer* dst, CMangaCore* core) const;
    int64_t Size() const;

    std::unique_ptr<CMangaLayer> layer;
    int32_t mode = kPackSnappy;
    int32_t width = 0;
    int32_t height = 0;
    std::unique_ptr<CTilePacker<Tile64>> packed64;
    std::unique_ptr<CTilePacker<Tile32>> packed32;
    std::unique_ptr<CTilePacker<Tile8>> packed8;
    std::unique_ptr<CTilePacker<Tile1>> packed1;
    std::unique_ptr<CMangaLayerOverlay> materials;
};

class CMangaEnginePacked {
public:
    CMangaEnginePacked();
    ~CMangaEnginePacked();
    CMangaEnginePacked(const CMangaEnginePacked&) = delete;
    CMangaEnginePacked& operator=(const CMangaEnginePacked&) = delete;

    void Clear();
    // The whole document: properties, every layer, the active layer and the
    // current selection. False when memory ran out (cleared then).
    bool Inflate(const CMangaEngine* src);
    bool Deflate(CMangaEngine* dst) const;
    // Layers first … last (none when last < first), restored from first on.
    bool InflateRange(const CMangaEngine* src, int first, int last);
    bool DeflateRange(CMangaEngine* dst, int first) const;
    // The listed layers, restored into the same indices.
    bool InflateIndexed(const CMangaEngine* src, const std::vector<int>& indices);
    bool DeflateIndexed(CMangaEngine* dst, const std::vector<int>& indices) const;
    int64_t Size() const;

    std::unique_ptr<CMangaEngine> document;
    // Present (possibly empty) once packed; one snapshot per packed layer,
    // empty for an index that lay outside the table.
    std::unique_ptr<std::vector<std::unique_ptr<CMangaLayerPacked>>> layers;
    int32_t mode = kPackSnappy;
    int32_t count = 0;
    int32_t active = -1;
    std::unique_ptr<CTilePacker<Tile8>> selection;
    int32_t selectWidth = 0;
    int32_t selectHeight = 0;
    TSelectType selectType = SelectTypeNone;

private:
    // The document copy, then one snapshot per index (skipping those outside).
    bool InflateLayers(const CMangaEngine* src, const std::vector<int>& indices);
    // Snapshot i into layer at(i) for every i whose layer exists.
    template <class At>
    bool DeflateLayers(CMangaEngine* dst, At at) const;
};

}  // namespace neet
