// The undo history of one document: two rings of 128 records, the undo
// records that every edit pushes and their redo twins, which an undo fills
// from the document as it was just before the record is applied. A record
// holds what puts the document back (packed tiles, snapshots of layers or of
// the whole document, copies of objects, lists of ids); it owns all of it.
//
// Applying a record belongs to the commands above the document: they pop a
// record here (PopUndo captures the twin first) and restore it by its kind.
// Nothing here calls upward, so the history needs no hook.
//
// The history is bounded by its 128 slots and by a cut size over the bytes
// its records hold: the oldest records go first, the newest always stays.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/pixel.h"
#include "engine/base/rect.h"
#include "engine/base/vector2.h"
#include "engine/document/layer.h"
#include "engine/document/select.h"
#include "engine/document/undo_snapshot.h"
#include "engine/document/vector_object.h"
#include "engine/image/image_fwd.h"

namespace neet {

class CMangaEngine;

// The record kinds, with the numbers the history keeps. Every switch over
// kinds derives from this list.
#define KV_UNDO_TYPES(X)         \
    X(UndoCore, 0)               \
    X(UndoDpi, 1)                \
    X(UndoBG, 2)                 \
    X(UndoRotate, 3)             \
    X(UndoRect32, 10)            \
    X(UndoRect8, 11)             \
    X(UndoRect1, 12)             \
    X(UndoSelectRect, 13)        \
    X(UndoRect64, 14)            \
    X(UndoLayer, 20)             \
    X(UndoLayer2, 21)            \
    X(UndoLayerSelect, 22)       \
    X(UndoLayerRange, 30)        \
    X(UndoLayerIndex, 31)        \
    X(UndoLayerAdd, 40)          \
    X(UndoLayerDelete, 41)       \
    X(UndoLayerInsert, 42)       \
    X(UndoLayerInserts, 43)      \
    X(UndoLayerMerge, 50)        \
    X(UndoGroup, 51)             \
    X(UndoLayerProp, 60)         \
    X(UndoLayerProps, 61)        \
    X(UndoLayerVisibles, 62)     \
    X(UndoLayerMove, 70)         \
    X(UndoLayerMovePart, 71)     \
    X(UndoLayerMovePartCopy, 72) \
    X(UndoLayerMoveMany, 73)     \
    X(UndoVector, 80)            \
    X(UndoVectorAdd, 81)         \
    X(UndoVectorDelete, 82)      \
    X(UndoVectorProp, 83)        \
    X(UndoVectorInsert, 84)      \
    X(UndoVectorMoves, 85)       \
    X(UndoVectorRotates, 86)     \
    X(UndoMatAdd, 90)            \
    X(UndoMatDelete, 91)         \
    X(UndoMatMove, 92)           \
    X(UndoMatInsert, 93)

enum TUndoType : int32_t {
    UndoNone = -1,  // an empty slot
#define KV_UNDO_ENUM(name, value) name = value,
    KV_UNDO_TYPES(KV_UNDO_ENUM)
#undef KV_UNDO_ENUM
};

// Whether the number names a record kind.
bool IsUndoType(int kind);

// A canvas turn or flip as the history records it (the document's own
// rotate codes are numbered otherwise).
enum TUndoRotType : int32_t {
    UndoRotRight = 0,
    UndoRotLeft = 1,
    UndoRot180 = 2,
    UndoRotMirror = 3,
    UndoRotUpsideDown = 4,
};

// The settings of one layer that a many-layer property change keeps.
struct TUndoLayerProp {
    bool clipping = false;
    bool protectAlpha = false;
    bool locked = false;
    int32_t opacity = 0;  // 0 … 255
};

// One record. Each kind fills only the fields it uses; the objects are owned.
struct TUndoData {
    TUndoType kind = UndoNone;
    std::string label;
    std::unique_ptr<Tile32> image32;    // a part move's pixels, a material's image
    std::unique_ptr<Tile8> image8;      // a part move's pixels
    std::unique_ptr<Tile8> selectCopy;  // a whole selection mask
    std::unique_ptr<Tile1> image1;      // a part move's pixels
    std::unique_ptr<Tile64> image64;    // a part move's pixels on a 64-bit layer
    NRECT rect;                         // in the layer's own pixels
    std::unique_ptr<CTilePacker<Tile64>> packed64;
    std::unique_ptr<CTilePacker<Tile32>> packed32;
    std::unique_ptr<CTilePacker<Tile8>> packed8;
    std::unique_ptr<CTilePacker<Tile1>> packed1;
    std::unique_ptr<CMangaEnginePacked> engine;
    std::unique_ptr<CMangaLayerPacked> layerA;
    std::unique_ptr<CMangaLayerPacked> layerB;
    std::unique_ptr<CMangaVector> object;
    CMangaLayerProp layerProp;
    CMangaVectorProp objectProp;
    std::vector<TUndoLayerProp> props;
    std::vector<int32_t> listA;
    std::vector<int32_t> listB;
    int32_t a = 0;
    int32_t b = 0;
    int32_t c = 0;
    int32_t d = 0;
    double d0 = 0;
    double d1 = 0;
    double d2 = 0;
    double d3 = 0;
    double d4 = 0;
    std::vector<CVector2<double>> points;  // a material's frame polygon
    TBpp32 color{0u};                      // a material's frame colour
    TSelectType selectType = SelectTypeNone;
    TUndoRotType rotation = UndoRotRight;
};

class CMangaUndo {
public:
    static constexpr int kSlots = 128;
    static constexpr int64_t kDefaultCutSize = int64_t{64} << 20;

    explicit CMangaUndo(CMangaEngine* document);
    ~CMangaUndo();
    CMangaUndo(const CMangaUndo&) = delete;
    CMangaUndo& operator=(const CMangaUndo&) = delete;

    void SetCore(CMangaEngine* doc) { document = doc; }
    // Every record cleared, the counters 0, the document saved; the cut size stays.
    void Clear();
    // Frees what the record owns and empties it.
    static void Clear(TUndoData* data);

    // --- pushes: each runs BeforePushed, fills the slot, then AfterPushed ---

    void PushUndoCore(CMangaEngine& doc, const std::string& label);
    void PushUndoDpi(int oldDpi, int newDpi, const std::string& label);
    void PushUndoBG(CMangaEngine& doc, const std::string& label);
    void PushUndoRotate(TUndoType kind, TUndoRotType rot, const std::string& label);
    // An empty rectangle pushes nothing (the redo side stays).
    void PushUndoRect(Tile32& tiles, const NRECT* rect, int layer, const std::string& label);
    void PushUndoRect(Tile8& tiles, const NRECT* rect, int layer, const std::string& label);
    void PushUndoRect(Tile1& tiles, const NRECT* rect, int layer, const std::string& label);
    void PushUndoRect(Tile64& tiles, const NRECT* rect, int layer, const std::string& label);
    // type: the mask's state before the change.
    void PushUndoSelectRect(Tile8& mask, const NRECT* rect, int selection, TSelectType type, const std::string& label);
    void PushUndoLayer(CMangaLayer* layer, int index, const std::string& label);
    void PushUndoLayer2(CMangaLayer* first, CMangaLayer* second, int firstIndex, int secondIndex,
                        const std::string& label);
    void PushUndoLayerSelect(CMangaLayer* layer, int index, CMangaSelect* select, const std::string& label);
    void PushUndoLayerRange(CMangaEngine& doc, int first, int last, const std::string& label);
    void PushUndoLayerIndex(CMangaEngine& doc, const std::vector<int>& indices, const std::string& label);
    void PushUndoLayerAdd(int index, const std::string& label);
    void PushUndoLayerDelete(CMangaLayer* layer, int index, const std::string& label);
    void PushUndoLayerInsert(CMangaEngine& doc, int to, int from, const std::string& label);
    void PushUndoLayerInserts(CMangaEngine& doc, const std::string& label);
    void PushUndoLayerMerge(CMangaLayer* upper, int upperIndex, CMangaLayer* lower, int lowerIndex, bool flag,
                            const std::string& label);
    void PushUndoGroup(CMangaEngine& doc, const std::string& label);
    // prop: the layer's properties before the change.
    void PushUndoLayerProp(int index, const CMangaLayerProp& prop, const std::string& label);
    void PushUndoLayerProps(CMangaEngine& doc, const std::vector<int>& indices, const std::string& label);
    void PushUndoLayerVisibles(CMangaEngine& doc, const std::string& label);
    void PushUndoLayerMove(CMangaLayer* layer, int index, int dx, int dy, const std::string& label);
    // The layer's pixels inside rect are kept at every depth (64 bits too).
    void PushUndoLayerMovePart(CMangaLayer* layer, int index, CMangaSelect* select, const NRECT* rect,
                               const std::string& label);
    void PushUndoLayerMovePartCopy(CMangaLayer* layer, int index, const NRECT* rect, const std::string& label);
    void PushUndoLayerMoveMany(const std::vector<int>& indices, int dx, int dy, const std::string& label);
    void PushUndoVector(CMangaVector* object, int layer, int index, const std::string& label);
    void PushUndoVectorAdd(int layer, int index, const std::string& label);
    void PushUndoVectorDelete(CMangaVector* object, int layer, int index, const std::string& label);
    void PushUndoVectorProp(const CMangaVectorProp& prop, int layer, int index, const std::string& label);
    void PushUndoVectorInsert(int layer, int to, int from, const std::string& label);
    void PushUndoVectorMoves(CMangaLayer* layer, int index, double dx, double dy, const std::string& label);
    void PushUndoVectorRotates(CMangaLayer* layer, int index, double angle, double cx, double cy,
                               const std::string& label);
    // After the add: the layer's current material, with a copy of image.
    void PushUndoMatAdd(CMangaLayer* layer, int index, const Tile32* image, const std::string& label);
    void PushUndoMatDelete(CMangaLayer* layer, int index, const std::string& label);
    void PushUndoMatMove(CMangaLayer* layer, int index, const std::string& label);
    void PushUndoMatInsert(CMangaLayer* layer, int index, int from, int to, const std::string& label);

    // Folds the redo side, clears the slot at head and its twin, and returns it.
    TUndoData* BeforePushed();
    // Counts the slot filled: count, head, the edit id, the cut, the counter.
    void AfterPushed();

    bool CanUndo() const { return count + redoOffset > 0; }
    bool CanRedo() const { return redoOffset != 0; }
    // The records the next undo and redo apply (for their labels); null when none.
    TUndoData* NextUndo();
    TUndoData* NextRedo();
    // One record back: fills its redo twin from doc as it is now and returns
    // the undo record (unchanged, so it can be undone again after a redo);
    // null when there is nothing to undo.
    TUndoData* PopUndo(CMangaEngine& doc);
    // One record forward: its twin; null when there is nothing to redo.
    TUndoData* PopRedo();

    // Drops the oldest records until the rest fit the cut size.
    void CutBySize();
    void SetCutSize(int64_t bytes) { cutSize = bytes; }
    int64_t CutSize() const { return cutSize; }
    // Bytes one record holds.
    static int64_t Size(const TUndoData* data);
    // Bytes of every slot of both rings, saturated at INT32_MAX.
    int Size() const;

    // Whether the document differs from its last save: the counter is not 0,
    // or the saved state was abandoned by a push after undos (the counter
    // alone would come back to 0 on a different document) or a push failed.
    bool IsUnsaved() const { return unsaved != 0 || savedLost; }
    // After a successful save.
    void OnSaved() {
        unsaved = 0;
        savedLost = false;
    }
    // Whether the last push ran out of memory; its record was dropped.
    bool LastPushFailed() const { return lastPushFailed; }
    // Whether the last undo could not capture its twin for memory; the twin is
    // then empty (kind UndoNone) and its redo changes nothing.
    bool LastTwinFailed() const { return lastTwinFailed; }

    // The slot of a record: (head + offset) modulo 128.
    static int Slot(int index) { return ((index % kSlots) + kSlots) % kSlots; }

    CMangaEngine* document;  // not owned
    int32_t mode = static_cast<int32_t>(kPackSnappy);
    int64_t cutSize = kDefaultCutSize;
    TUndoData undo[kSlots];
    TUndoData redo[kSlots];
    int32_t count = 0;
    int32_t head = 0;        // the slot the next push writes
    int32_t redoOffset = 0;  // minus the number of records undone at present
    int32_t unsaved = 0;     // +1 per push and redo, −1 per undo
    bool savedLost = false;
    bool lastPushFailed = false;
    bool lastTwinFailed = false;

private:
    // The slot after BeforePushed with kind and label set; Finish ends the
    // push (AfterPushed, or drops the record when ok is false).
    TUndoData* Begin(TUndoType kind, const std::string& label);
    void Finish(TUndoData* data, bool ok);
    template <class T>
    void PushRect(T& tiles, const NRECT* rect, int layer, const std::string& label);
    // Fills the twin of the record from doc as it is now; false for memory.
    bool CaptureTwin(CMangaEngine& doc, const TUndoData& rec, TUndoData& twin);
};

}  // namespace neet
