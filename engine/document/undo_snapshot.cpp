#include "engine/document/undo_snapshot.h"

#include <snappy.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/base/file_error.h"
#include "engine/base/thread.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/layer_overlay.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/tile_bytes.h"
#include "engine/image/tile_jobs.h"

namespace neet {

namespace {

template <class T>
using CBytes = CTileBytes<T>;

// Bytes of the colour of a flat entry, before its padding.
template <class T>
constexpr uint64_t kColorBytes = sizeof(typename T::PixelType);
static_assert(kColorBytes<Tile1> == 1 && kColorBytes<Tile8> == 1 && kColorBytes<Tile32> == 4 &&
              kColorBytes<Tile64> == 8);

// Room for one entry: head, data and padding, a multiple of 8 so that the
// scratch entries of the workers lie aligned.
template <class T>
constexpr uint64_t kEntryRoom = 16 + CBytes<T>::kPacked + 8;

// Growth step of a job's output.
constexpr int kJobStep = 64 << 10;

// One job of the packer: a run of tiles of the rectangle, in stream order,
// each entry made in the worker's scratch and appended to the job's output.
template <class T>
struct CPackJob {
    const T* image;
    int64_t mode;
    int64_t first;  // index of the first entry in the tile rectangle
    int64_t count;
    NRECT cells;         // the tile rectangle
    uint8_t* scratches;  // kEntryRoom bytes per worker slot
    std::unique_ptr<CBitBuffer> out;
};

template <class T>
void PackJob(CPackJob<T>& job, int slot) {
    using B = CBytes<T>;
    using P = typename T::PixelType;
    const T& image = *job.image;
    uint8_t* const entry = job.scratches + kEntryRoom<T> * static_cast<uint64_t>(slot);
    for (int64_t k = job.first; k < job.first + job.count; ++k) {
        const int col = job.cells.x + static_cast<int>(k % job.cells.w);
        const int row = job.cells.y + static_cast<int>(k / job.cells.w);
        uint8_t* out = entry;
        StoreLE32(out, static_cast<uint32_t>(col));
        StoreLE32(out + 4, static_cast<uint32_t>(row));
        // Outside the grid Tile is null and TileColor the default colour.
        const typename B::T* tile = image.Tile(col, row);
        P flat = image.TileColor(col, row);
        const bool isFlat = tile == nullptr || tile->IsFlat(&flat);
        if (isFlat && tile == nullptr && flat == P{}) {
            StoreLE32(out + 8, PackTagEmpty);
            out += 12;
        } else if (isFlat) {
            StoreLE32(out + 8, PackTagFlat);
            std::memset(out + 12, 0, Align4(kColorBytes<T>));
            std::memcpy(out + 12, &flat, kColorBytes<T>);
            out += 12 + Align4(kColorBytes<T>);
        } else {
            uint8_t* data = out + 16;
            size_t length = B::kRaw;
            if (job.mode == kPackSnappy) {
                StoreLE32(out + 8, PackTagSnappy);
                snappy::RawCompress(reinterpret_cast<const char*>(B::Pixels(tile)), B::kRaw,
                                    reinterpret_cast<char*>(data), &length);
            } else {
                StoreLE32(out + 8, PackTagRaw);
                std::memcpy(data, B::Pixels(tile), B::kRaw);
            }
            StoreLE32(out + 12, static_cast<uint32_t>(length));
            const uint64_t padded = Align4(length);
            std::memset(data + length, 0, padded - length);
            out = data + padded;
        }
        // A buffer that ran out of memory refuses this and every later write.
        job.out->WriteBufferByte(entry, out - entry);
    }
}

// One tile to decode, found by the walk on the calling thread.
template <class T>
struct CUnpackJob {
    typename T::TileType* tile;
    typename T::PixelType before;  // its flat colour before, for a tile that fails
    bool fresh;                    // created by this unpacking, its pixels undefined
    uint32_t tag;
    const uint8_t* data;
    uint32_t length;
    bool ok;
};

template <class T>
void UnpackJob(CUnpackJob<T>& job) {
    using B = CBytes<T>;
    uint8_t* pixels = B::Pixels(job.tile);
    if (job.tag == PackTagRaw) {
        std::memcpy(pixels, job.data, B::kRaw);
        job.ok = true;
    } else {
        job.ok = snappy::RawUncompress(reinterpret_cast<const char*>(job.data), job.length,
                                       reinterpret_cast<char*>(pixels));
    }
    // A body that does not decode leaves the tile as it was, or its flat colour
    // when it was made here.
    if (!job.ok && job.fresh) B::FillFlat(pixels, job.before);
}

}  // namespace

template <class T>
bool CTilePacker<T>::Inflate(const T& tiles, const NRECT* rect) {
    using B = CBytes<T>;
    packed = false;
    length = 0;
    NRECT r(0, 0, tiles.Width(), tiles.Height());
    if (rect != nullptr) r = *rect;
    r.Align(kTileEdge, kTileEdge);
    r.Div(kTileEdge);
    const int64_t n = r.w > 0 && r.h > 0 ? int64_t{r.w} * r.h : 0;
    if (n > INT32_MAX) return false;

    // A few runs of whole rows of entries per worker, so that runs of flat
    // tiles and runs of painted ones even out; each run writes its own
    // output, so the stream is the same on any number of threads.
    const int64_t runs = std::min<int64_t>(n, 4 * kNRunThreads);
    std::vector<CPackJob<T>> jobs(static_cast<size_t>(runs));
    MallocBytes scratches(static_cast<uint8_t*>(
        runs > 0 ? NImageMalloc(kEntryRoom<T> * std::min<int64_t>(runs, kNRunThreads)) : nullptr));
    if (runs > 0 && !scratches) return false;
    for (int64_t j = 0; j < runs; ++j) {
        CPackJob<T>& job = jobs[static_cast<size_t>(j)];
        job = {&tiles, mode, n * j / runs, n * (j + 1) / runs - n * j / runs, r, scratches.get(), nullptr};
        job.out.reset(new (std::nothrow) CBitBuffer(kJobStep));
        if (!job.out) return false;
    }
    RunTileJobs(
        jobs,
        [](void* arg) {
            int slot = 0, threads = 0, id = 0;
            auto* job = static_cast<CPackJob<T>*>(GetParallelFuncParam(arg, slot, threads, id));
            PackJob(*job, slot);
        },
        nullptr);
    int64_t total = 4;
    for (const auto& job : jobs) {
        if (job.out->OutOfMemory()) return false;
        total += job.out->BytePos();
    }

    // The kept stream, made room for at once in an emptied buffer: its
    // capacity is the length rounded up to the next step.
    buffer.Free();
    bool ok = buffer.Touch(total) && buffer.WriteDWORD(static_cast<uint32_t>(n));
    for (const auto& job : jobs) ok = ok && buffer.WriteBufferByte(job.out->Data(), job.out->BytePos());
    if (!ok) {
        buffer.Free();
        return false;
    }
    length = total;
    packed = true;
    return true;
}

template <class T>
bool CTilePacker<T>::Deflate(T& tiles) const {
    using B = CBytes<T>;
    using P = typename T::PixelType;
    if (!packed || length < 4) return false;
    const uint8_t* p = buffer.Data();
    const uint64_t size = static_cast<uint64_t>(length);
    const uint32_t n = LoadLE32(p);
    uint64_t pos = 4;
    bool whole = true;

    std::vector<CUnpackJob<T>> jobs;
    std::vector<uint8_t> named(static_cast<size_t>(std::max(tiles.TileCount(), 0)), 0);
    for (uint32_t e = 0; e < n; ++e) {
        if (size - pos < 12) {
            whole = false;
            break;
        }
        const int col = static_cast<int>(LoadLE32(p + pos));
        const int row = static_cast<int>(LoadLE32(p + pos + 4));
        const uint32_t tag = LoadLE32(p + pos + 8);
        pos += 12;
        const bool inGrid = col >= 0 && row >= 0 && col < tiles.Cols() && row < tiles.Rows();
        const uint8_t* data = nullptr;
        uint32_t len = 0;
        if (tag == PackTagFlat) {
            if (size - pos < Align4(kColorBytes<T>)) {
                whole = false;
                break;
            }
            data = p + pos;
            pos += Align4(kColorBytes<T>);
        } else if (tag == PackTagRaw || tag == PackTagSnappy) {
            if (size - pos < 4) {
                whole = false;
                break;
            }
            len = LoadLE32(p + pos);
            if (size - pos - 4 < len) {
                whole = false;
                break;
            }
            data = p + pos + 4;
            pos = std::min<uint64_t>(size, pos + 4 + Align4(len));
            // Exactly one raw tile, or nothing is written: a longer body
            // would run past the tile.
            size_t decoded = 0;
            const bool fits = tag == PackTagRaw
                                  ? len == B::kRaw
                                  : snappy::GetUncompressedLength(reinterpret_cast<const char*>(data), len, &decoded) &&
                                        decoded == B::kRaw;
            if (!fits) {
                whole = false;
                break;
            }
        } else if (tag != PackTagEmpty) {
            whole = false;
            break;
        }
        // The image shrank since the packing: the entry is passed over.
        if (!inGrid) continue;
        uint8_t& mark = named[static_cast<size_t>(col) + static_cast<size_t>(row) * tiles.Cols()];
        if (mark != 0) {
            whole = false;
            break;
        }
        mark = 1;
        if (tag == PackTagEmpty) {
            tiles.SetTileColor(col, row, tiles.DefaultColor());
        } else if (tag == PackTagFlat) {
            P color{};
            std::memcpy(&color, data, kColorBytes<T>);
            tiles.SetTileColor(col, row, color);
        } else {
            const P before = tiles.TileColor(col, row);
            const bool fresh = tiles.Tile(col, row) == nullptr;
            // Tiles are created here, on the calling thread; the jobs only
            // write their pixels.
            auto* tile = tiles.TileAllocUndefined(col, row);
            if (tile == nullptr) {
                whole = false;
                continue;
            }
            jobs.push_back({tile, before, fresh, tag, data, len, false});
        }
    }

    RunTileJobRuns<CUnpackJob<T>, &UnpackJob<T>>(jobs, B::kTilesPerJob);
    for (const auto& job : jobs) whole = whole && job.ok;
    return whole;
}

template class CTilePacker<Tile1>;
template class CTilePacker<Tile8>;
template class CTilePacker<Tile32>;
template class CTilePacker<Tile64>;

// --- layer snapshots ---------------------------------------------------------------------

namespace {

// Packs the store over its painted tiles into a new packer; null when memory
// ran out.
template <class T>
std::unique_ptr<CTilePacker<T>> PackStore(const T& store, int64_t mode) {
    std::unique_ptr<CTilePacker<T>> packer(new (std::nothrow) CTilePacker<T>(mode));
    if (!packer) return nullptr;
    const NRECT painted = store.AllocatedRect();
    if (!packer->Inflate(store, &painted)) return nullptr;
    return packer;
}

template <class T>
int64_t PackerBytes(const std::unique_ptr<CTilePacker<T>>& p) {
    return p ? p->Capacity() : 0;
}

}  // namespace

CMangaLayerPacked::CMangaLayerPacked() = default;
CMangaLayerPacked::~CMangaLayerPacked() { Clear(); }

void CMangaLayerPacked::Clear() {
    layer.reset();
    packed64.reset();
    packed32.reset();
    packed8.reset();
    packed1.reset();
    materials.reset();
}

bool CMangaLayerPacked::Inflate(const CMangaLayer* src, CMangaCore* core) {
    Clear();
    if (src == nullptr) return true;
    layer.reset(new (std::nothrow) CMangaLayer());
    if (!layer) return false;
    layer->CopyProp(src, core);
    bool ok = true;
    if (src->Is1Bpp()) ok = (packed1 = PackStore(src->image1, mode)) != nullptr;
    if (src->Is8Bpp()) ok = (packed8 = PackStore(src->image8, mode)) != nullptr;
    if (src->Is64Bpp()) ok = (packed64 = PackStore(src->image64, mode)) != nullptr;
    if (src->Is32Bpp() || src->IsText()) {
        ok = (packed32 = PackStore(src->image32, mode)) != nullptr;
        layer->textBalloon.Copy(&src->textBalloon);
    }
    if (ok && src->overlay.Exists()) {
        materials.reset(new (std::nothrow) CMangaLayerOverlay());
        ok = materials != nullptr;
        if (ok) materials->Copy(&src->overlay);
    }
    width = src->Width();
    height = src->Height();
    if (!ok) Clear();
    return ok;
}

bool CMangaLayerPacked::Deflate(CMangaLayer* dst, CMangaCore* core) const {
    if (!layer || dst == nullptr) return false;
    dst->CopyProp(layer.get(), core);
    dst->Initialize(width, height);
    bool ok = true;
    bool unpacked = false;
    auto unpack = [&](auto& packer, auto& store) {
        if (packer) {
            ok = packer->Deflate(store) && ok;
            unpacked = true;
        }
    };
    if (dst->Is1Bpp()) unpack(packed1, dst->image1);
    if (dst->Is8Bpp()) unpack(packed8, dst->image8);
    if (dst->Is64Bpp()) unpack(packed64, dst->image64);
    if (dst->Is32Bpp() || dst->IsText()) {
        unpack(packed32, dst->image32);
        dst->textBalloon.Copy(&layer->textBalloon);
    }
    if (unpacked) dst->OnUpdate();
    if (materials) {
        dst->overlay.Copy(materials.get());
    } else {
        dst->overlay.Clear();
    }
    return ok;
}

int64_t CMangaLayerPacked::Size() const {
    int64_t n = PackerBytes(packed64) + PackerBytes(packed32) + PackerBytes(packed8) + PackerBytes(packed1);
    if (layer) n += layer->Size();
    if (materials) n += materials->Size();
    return n;
}

// --- document snapshots ------------------------------------------------------------------

CMangaEnginePacked::CMangaEnginePacked() = default;
CMangaEnginePacked::~CMangaEnginePacked() { Clear(); }

void CMangaEnginePacked::Clear() {
    layers.reset();
    selection.reset();
    document.reset();
    count = 0;
    active = -1;
    selectWidth = selectHeight = 0;
    selectType = SelectTypeNone;
}

bool CMangaEnginePacked::InflateLayers(const CMangaEngine* src, const std::vector<int>& indices) {
    Clear();
    if (src == nullptr) return false;
    document.reset(new (std::nothrow) CMangaEngine(src->align, src->system));
    layers.reset(new (std::nothrow) std::vector<std::unique_ptr<CMangaLayerPacked>>());
    if (!document || !layers) {
        Clear();
        return false;
    }
    document->CopyProp(src);
    count = static_cast<int32_t>(indices.size());
    layers->resize(indices.size());
    for (size_t i = 0; i < indices.size(); ++i) {
        auto& snap = (*layers)[i];
        snap.reset(new (std::nothrow) CMangaLayerPacked());
        if (!snap) {
            Clear();
            return false;
        }
        snap->mode = mode;
        // An index outside the table leaves its snapshot empty.
        const CMangaLayer* layer = src->LayerAt(indices[i]);
        if (layer != nullptr && !snap->Inflate(layer, document.get())) {
            Clear();
            return false;
        }
    }
    return true;
}

bool CMangaEnginePacked::Inflate(const CMangaEngine* src) {
    if (src == nullptr) return false;
    std::vector<int> all(static_cast<size_t>(src->layers.Count()));
    for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
    if (!InflateLayers(src, all)) return false;
    active = src->layers.Count() > 0 ? src->layers.Current() : -1;
    // A document without a selection keeps an empty mask, so that the
    // snapshot is whole and unpacks.
    static const Tile8 kNoMask;
    const CMangaSelect* sel = src->ActiveSelect();
    const Tile8& mask = sel != nullptr ? sel->mask : kNoMask;
    const NRECT painted = mask.AllocatedRect();
    selection.reset(new (std::nothrow) CTilePacker<Tile8>(mode));
    if (!selection || !selection->Inflate(mask, &painted)) {
        Clear();
        return false;
    }
    selectWidth = mask.Width();
    selectHeight = mask.Height();
    selectType = sel != nullptr ? sel->type : SelectTypeNone;
    return true;
}

template <class At>
bool CMangaEnginePacked::DeflateLayers(CMangaEngine* dst, At at) const {
    bool ok = true;
    for (int i = 0; i < count && i < static_cast<int>(layers->size()); ++i) {
        const auto& snap = (*layers)[static_cast<size_t>(i)];
        CMangaLayer* layer = dst->LayerAt(at(i));
        if (snap && snap->layer && layer != nullptr) ok = snap->Deflate(layer, dst) && ok;
    }
    return ok;
}

bool CMangaEnginePacked::Deflate(CMangaEngine* dst) const {
    if (dst == nullptr || !document || !layers || !selection) return false;
    dst->CopyProp(document.get());
    bool ok = DeflateLayers(dst, [](int i) { return i; });
    if (CMangaSelect* sel = dst->ActiveSelect()) {
        sel->mask.Resize(selectWidth, selectHeight);
        ok = selection->Deflate(sel->mask) && ok;
        sel->ResizeThumb();
        sel->AfterResize();
        sel->type = selectType;
    }
    dst->SetActive(active);
    return ok;
}

bool CMangaEnginePacked::InflateRange(const CMangaEngine* src, int first, int last) {
    // No table holds more layers than kMaxLayers, so a longer range could
    // only add snapshots of indices outside it.
    std::vector<int> range;
    for (int64_t i = first; i <= last && i - first < CMangaEngine::kMaxLayers; ++i)
        range.push_back(static_cast<int>(i));
    return InflateLayers(src, range);
}

bool CMangaEnginePacked::DeflateRange(CMangaEngine* dst, int first) const {
    if (dst == nullptr || !layers) return false;
    return DeflateLayers(dst, [first](int i) { return first + i; });
}

bool CMangaEnginePacked::InflateIndexed(const CMangaEngine* src, const std::vector<int>& indices) {
    return InflateLayers(src, indices);
}

bool CMangaEnginePacked::DeflateIndexed(CMangaEngine* dst, const std::vector<int>& indices) const {
    if (dst == nullptr || !layers) return false;
    return DeflateLayers(
        dst, [&](int i) { return static_cast<size_t>(i) < indices.size() ? indices[static_cast<size_t>(i)] : -1; });
}

int64_t CMangaEnginePacked::Size() const {
    if (!document || !layers) return 0;
    int64_t n = document->Size();
    if (selection) n += selection->Capacity();
    for (const auto& snap : *layers)
        if (snap) n += snap->Size();
    return n;
}

}  // namespace neet
