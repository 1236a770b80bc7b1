// The base of every document: what belongs to the document as a whole and not
// to its layer table. The canvas size and resolution, the background, the file
// path, the unsaved-changes flag and the edit id that caches compare, the
// comic page guide and guide lines, the two preview images, the brush work
// buffers, the copy buffers of the active layer and selection, and the keys
// sampled for the current gesture. The document class derives from it and
// reads and writes these members directly.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/pixel.h"
#include "engine/document/density.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"

namespace neet {

class CMangaAlign;
class CMangaSystem;

// The comic page's trim guide, lengths in centimetres. The field names are
// the attribute names the document file writes.
struct CMangaComicGuide {
    bool visible = false;
    bool enabled = false;  // the document carries a guide (read from its file)
    bool spread = false;   // a two-page spread
    double nuritashi = 0.3;  // bleed width
    double innerWidth = 5;
    double innerHeight = 5;
    double outerWidth = 10;
    double outerHeight = 10;
    double spineWidth = 0;
};

// One guide line: dir 0 a vertical line at x = pos, 1 a horizontal one at y = pos.
struct CMangaGuideData {
    int32_t dir = 0;
    double pos = 0;
};

class CMangaCore {
public:
    static constexpr int32_t kDefaultDpi = 600;

    // Neither pointer is owned: the guides and the settings are shared by all documents.
    CMangaCore(CMangaAlign* align, CMangaSystem* system);
    ~CMangaCore();
    CMangaCore(const CMangaCore&) = delete;
    CMangaCore& operator=(const CMangaCore&) = delete;

    // Copies what a document is (saved state, path, guides, times, size,
    // resolution, background), not its shared pointers, previews, work or
    // copy buffers or key state: the document resizes those afterwards.
    void Copy(const CMangaCore* src);

    int Dpi() const { return dpi; }
    // 0 or below stores the default.
    void SetDpi(int v) { dpi = v > 0 ? v : kDefaultDpi; }

    bool IsEdit() const { return edited; }
    void Edit() { edited = true; }
    void Save() { edited = false; }

    // The undo history moves the id with every record it pushes, redoes or
    // undoes, so it names a position in the history rather than counting edits.
    uint64_t EditID() const { return editId; }
    void PushEditID() { ++editId; }
    void PopEditID() { --editId; }
    // A push that abandons undone records starts a new generation in the
    // upper 32 bits, so that the states after it never take the id of an
    // abandoned state (a cache holding one would look current).
    void NewEditGeneration() { editId = (((editId >> 32) + 1) << 32) | (editId & 0xFFFFFFFFu); }

    // The thumbnail drawer brackets its own use of the preview images with
    // this pair. Store returns the result of the second image copy.
    bool StorePreviewCache(CImage32& a, CImage32& b, double& scale) const;
    void RestorePreviewCache(const CImage32& a, const CImage32& b, const double& scale);

    // The document lock: whoever reads or changes the document off the path
    // of one input call (a canvas entry point, a redraw of the window, a
    // queued gesture, the autosave) holds it; it is recursive, so a command
    // reached from a locked entry point may take it again. Order: document,
    // canvas, view image, dirty list.
    void Lock() { documentLock.lock(); }
    bool TryLock() { return documentLock.try_lock(); }
    void Unlock() { documentLock.unlock(); }

    // Frees the brush's density and soft-edge tiles.
    void ClearBrushTmp();

    // Samples Shift and Ctrl for the current gesture.
    void UpdateKeyState();
    bool ShiftKeyDown() const { return shiftDown; }
    bool CtrlKeyDown() const { return ctrlDown; }
    // Shift as held when the current move began: the move keeps to one axis.
    void SetMoveShift(bool on) { moveShift = on; }
    bool MoveShift() const { return moveShift; }

    CMangaAlign* align;
    CMangaSystem* system;
    CMangaComicGuide comicGuide;
    bool edited = false;
    uint64_t editId = 0;
    std::wstring path = L"Untitled";  // "Untitled" until first saved or opened
    int64_t createTime = 0;           // seconds since 1970 (UTC), stamped at the first save
    int64_t revision = 0;             // number of saves
    int32_t width = 10;
    int32_t height = 10;
    int32_t dpi = kDefaultDpi;
    bool checkerBG = true;  // transparent background; bgColor then unused
    TBpp32 bgColor{0xFFFFFFFFu};
    std::unique_ptr<CImage32> preview;        // navigator-size preview
    std::unique_ptr<CImage32> previewScaled;  // the whole canvas at previewScale
    double previewScale = 0.25;               // 1/32 … 1
    CMangaDensity density;
    Tile64 copy64;  // copy buffers of the active layer, one per depth
    Tile32 copy32;
    Tile8 copy8;
    Tile1 copy1;
    Tile8 copySelect;  // copy buffer of the active selection's mask
    std::vector<CMangaGuideData> guides;
    bool shiftDown = false;
    bool ctrlDown = false;
    bool moveShift = false;

private:
    std::recursive_mutex documentLock;
};

// Holds a document's lock for its scope; a null document holds nothing.
class CMangaCoreLock {
public:
    explicit CMangaCoreLock(CMangaCore* core) : core_(core) {
        if (core_ != nullptr) core_->Lock();
    }
    ~CMangaCoreLock() {
        if (core_ != nullptr) core_->Unlock();
    }
    CMangaCoreLock(const CMangaCoreLock&) = delete;
    CMangaCoreLock& operator=(const CMangaCoreLock&) = delete;

private:
    CMangaCore* core_;
};

}  // namespace neet
