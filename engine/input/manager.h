// The document host: the one object of the program that holds what every
// canvas shares (snap guides, tool state, system settings, tablet reader,
// colour profiles, the view and touch options) and the 32 slots of the open
// documents, each a document with its undo history and an id. AM() reaches
// it and creates it on first use; it lives until the process ends.
//
// Threads: the slots and the options change on the user-interface thread; a
// document window's input thread only reads the five options, which are
// atomics for that reason.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/document/color_management.h"
#include "engine/document/layer.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"

namespace neet {

class CMangaAlign;
class CMangaControl;
class CMangaEngine;
class CMangaSystem;
class CMangaUndo;
class CTablet;

// One open document: the document, its undo history and its id (the time in
// seconds since 1970 that its first window stamps; 0 until then).
class QuokkaData {
public:
    QuokkaData();
    ~QuokkaData();
    QuokkaData(const QuokkaData&) = delete;
    QuokkaData& operator=(const QuokkaData&) = delete;

    // Takes the document, destroying the one held; the undo history keeps
    // its records and points at the new one.
    void SetCore(CMangaEngine* core);
    CMangaEngine* Core() const { return core.get(); }
    CMangaUndo* Undo() const { return undo.get(); }

    std::unique_ptr<CMangaEngine> core;
    std::unique_ptr<CMangaUndo> undo;
    int64_t id = 0;
};

class QuokkaManager {
public:
    static constexpr int kSlots = 32;
    using ViewMode = int32_t;

    QuokkaManager();
    ~QuokkaManager();
    QuokkaManager(const QuokkaManager&) = delete;
    QuokkaManager& operator=(const QuokkaManager&) = delete;

    CMangaAlign* Align() const { return align.get(); }
    CMangaControl* Control() const { return control.get(); }
    CMangaSystem* System() const { return system.get(); }
    CTablet* Tablet() const { return tablet.get(); }
    CColorProfiles* Profiles() { return &profiles; }

    // Stores the mode and writes the four view display flags of the system
    // settings: 0 scroll shortcut, scroll cache and rulers on; 1 all off;
    // 2 the tile cache alone; any other mode leaves them.
    void SetViewMode(ViewMode mode);
    ViewMode GetViewMode() const { return viewMode.load(); }
    void SetSingleTouchPaint(bool v) { singleTouchPaint = v; }
    bool GetSingleTouchPaint() const { return singleTouchPaint.load(); }
    void SetMultiTouchRotate(bool v) { multiTouchRotate = v; }
    bool GetMultiTouchRotate() const { return multiTouchRotate.load(); }
    void SetMipmapTest(bool v) { mipmapTest = v; }
    bool GetMipmapTest() const { return mipmapTest.load(); }
    void SetMipmapTestMode(int v) { mipmapTestMode = v; }
    int GetMipmapTestMode() const { return mipmapTestMode.load(); }

    // Converts the image for display when the document's colour management is on.
    void ApplyCMS(CMangaEngine* core, CImage32* image);

    // New documents on the shared guides and settings; the caller owns them.
    // The first is not initialised further.
    CMangaEngine* CreateCore();
    CMangaEngine* CreateCore(int width, int height, TLayerType kind, int dpi);
    CMangaEngine* CreateCore(const Tile64* t64, const Tile32* t32, const Tile8* t8, const Tile1* t1, int dpi);
    CMangaEngine* CreateCore(const CImage32* i32, const CImage8* i8, const CImage1* i1, int dpi);

    // The slots, scanned from 0 to 31.
    bool CanCreateData() const;
    // The lowest empty slot gets a new document with count 1; null when none is empty.
    QuokkaData* CreateData();
    // Counts one more reference; null (nothing changed) for data in no slot.
    QuokkaData* ReferenceData(QuokkaData* data);
    int ReferenceCount(const QuokkaData* data) const;
    // Counts one reference less and destroys the document at 0.
    void FreeData(QuokkaData* data);

    // Presets of the system settings for other kinds of machines.
    void SetOstrelDefault();
    void SetIPadProDefault();

    std::unique_ptr<CMangaAlign> align;
    std::unique_ptr<CMangaControl> control;
    std::unique_ptr<CMangaSystem> system;
    std::unique_ptr<CTablet> tablet;
    std::atomic<ViewMode> viewMode{0};
    std::atomic<bool> singleTouchPaint{false};
    std::atomic<bool> multiTouchRotate{false};
    std::atomic<bool> mipmapTest{false};
    std::atomic<int32_t> mipmapTestMode{0};
    CColorProfiles profiles;
    std::array<QuokkaData*, kSlots> dataSlots{};
    std::array<int32_t, kSlots> references{};

private:
    int SlotOf(const QuokkaData* data) const;
    static void WriteViewFlags(CMangaSystem* system, ViewMode mode);
};

// The program's manager, created by the first call.
QuokkaManager* AM();
QuokkaManager* GetQuokkaManager();

}  // namespace neet
