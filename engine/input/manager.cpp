/*
 * Builds the one host of the program and keeps the open documents. The constructor creates the
 * shared guides, tool state, system settings and tablet reader, and sets mode 0's view flags. Each
 * CreateCore overload returns a new document built on those shared guides and settings. Documents
 * sit in a fixed array of slots, and a parallel array holds their reference counts. The slots are
 * searched in a straight scan: CreateData fills the lowest empty slot, ReferenceData adds a count,
 * and FreeData deletes the document when its count reaches 0. AM() holds the manager in a
 * function-local static, so the first call builds it.
 */
#include "engine/input/manager.h"

#include "engine/base/tablet.h"
#include "engine/document/align.h"
#include "engine/document/engine.h"
#include "engine/document/system_settings.h"
#include "engine/document/undo.h"
#include "engine/input/control.h"

namespace neet {

// The document comes from AM(), so it shares the host's guides and settings. The header declares
// core before undo, so core is built first and the undo history is built on the finished document.
QuokkaData::QuokkaData() : core(AM()->CreateCore()), undo(std::make_unique<CMangaUndo>(core.get())) {}

// The undo history is released before the document whose pointer it was built with.
QuokkaData::~QuokkaData() {
    undo.reset();
    core.reset();
}

// The old document is destroyed by reset before the history is pointed at the new one.
void QuokkaData::SetCore(CMangaEngine* c) {
    core.reset(c);
    undo->SetCore(c);
}

QuokkaManager::QuokkaManager()
    : align(std::make_unique<CMangaAlign>()),
      control(std::make_unique<CMangaControl>()),
      system(std::make_unique<CMangaSystem>()),
      tablet(std::make_unique<CTablet>()) {
    // Mode 0's flags, without going through SetViewMode.
    WriteViewFlags(system.get(), 0);
}

// Every document still in a slot is deleted here, whatever its reference count.
QuokkaManager::~QuokkaManager() {
    for (auto& s : dataSlots) {
        delete s;
        s = nullptr;
    }
}

// The assignments are chained with the comma operator. Mode 0 sets flags 1, 2 and 4 and clears 3.
// Mode 1 clears all four. Mode 2 sets only flag 3. Any other mode writes nothing.
void QuokkaManager::WriteViewFlags(CMangaSystem* s, ViewMode mode) {
    switch (mode) {
    case 0: s->viewFlag1 = s->viewFlag2 = s->viewFlag4 = true, s->viewFlag3 = false; break;
    case 1: s->viewFlag1 = s->viewFlag2 = s->viewFlag3 = s->viewFlag4 = false; break;
    case 2: s->viewFlag1 = s->viewFlag2 = s->viewFlag4 = false, s->viewFlag3 = true; break;
    default: break;
    }
}

// The atomic mode is stored before the flags are written, so a reader on the input thread may see
// the new mode a moment before the new flags.
void QuokkaManager::SetViewMode(ViewMode mode) {
    viewMode = mode;
    WriteViewFlags(system.get(), mode);
}

// Does nothing when either pointer is null, when the document has no colour management, or when
// colour management is off.
void QuokkaManager::ApplyCMS(CMangaEngine* core, CImage32* image) {
    if (core == nullptr || image == nullptr || !core->cms || !core->cms->Enabled()) return;
    core->cms->TransformAuto(image);
}

CMangaEngine* QuokkaManager::CreateCore() { return new CMangaEngine(align.get(), system.get()); }

// The size and layer kind are set before the resolution.
CMangaEngine* QuokkaManager::CreateCore(int width, int height, TLayerType kind, int dpi) {
    CMangaEngine* core = CreateCore();
    core->Initialize(width, height, kind);
    core->SetDpi(dpi);
    return core;
}

// Each tile that is not null is passed to Initialize in turn, in the order 64, 32, 8, 1. When all
// four are null, only the resolution is set.
CMangaEngine* QuokkaManager::CreateCore(const Tile64* t64, const Tile32* t32, const Tile8* t8, const Tile1* t1,
                                        int dpi) {
    CMangaEngine* core = CreateCore();
    if (t64 != nullptr) core->Initialize(t64);
    if (t32 != nullptr) core->Initialize(t32);
    if (t8 != nullptr) core->Initialize(t8);
    if (t1 != nullptr) core->Initialize(t1);
    core->SetDpi(dpi);
    return core;
}

CMangaEngine* QuokkaManager::CreateCore(const CImage32* i32, const CImage8* i8, const CImage1* i1, int dpi) {
    CMangaEngine* core = CreateCore();
    if (i32 != nullptr) core->Initialize(i32);
    if (i8 != nullptr) core->Initialize(i8);
    if (i1 != nullptr) core->Initialize(i1);
    core->SetDpi(dpi);
    return core;
}

// A straight scan from slot 0. Returns −1 for null and for data held in no slot, which makes the
// reference calls below do nothing.
int QuokkaManager::SlotOf(const QuokkaData* data) const {
    if (data == nullptr) return -1;
    for (int i = 0; i < kSlots; ++i)
        if (dataSlots[i] == data) return i;
    return -1;
}

bool QuokkaManager::CanCreateData() const {
    for (const QuokkaData* s : dataSlots)
        if (s == nullptr) return true;
    return false;
}

// Example: slots 0 and 1 are full and slot 2 is empty. The new document goes to slot 2 and starts
// with a count of 1.
QuokkaData* QuokkaManager::CreateData() {
    for (int i = 0; i < kSlots; ++i) {
        if (dataSlots[i] != nullptr) continue;
        dataSlots[i] = new QuokkaData();
        references[i] = 1;
        return dataSlots[i];
    }
    return nullptr;
}

QuokkaData* QuokkaManager::ReferenceData(QuokkaData* data) {
    const int i = SlotOf(data);
    if (i < 0) return nullptr;
    ++references[i];
    return data;
}

int QuokkaManager::ReferenceCount(const QuokkaData* data) const {
    const int i = SlotOf(data);
    return i < 0 ? 0 : references[i];
}

// Example: a count of 2 drops to 1 and the call returns. At the next call it drops to 0, the slot
// is emptied and then the document is deleted.
void QuokkaManager::FreeData(QuokkaData* data) {
    const int i = SlotOf(data);
    if (i < 0) return;
    if (--references[i] > 0) return;
    references[i] = 0;
    dataSlots[i] = nullptr;
    delete data;
}

// The flags are written directly here, so viewMode keeps its old value.
void QuokkaManager::SetOstrelDefault() {
    CMangaSystem* s = system.get();
    s->viewFlag1 = true;
    s->viewFlag2 = true;
    s->rulerShow = false;
    s->grid.SetEnabled(false);
    s->skipGrid = true;
    s->selectDisplay = 3;
    s->dragZoomReverse = false;
    s->viewRotDeg = 30;
    s->rightSpoit = true;
    s->dragZoomType = 1;
}

// All four flags are cleared, the same as WriteViewFlags writes for mode 1.
void QuokkaManager::SetIPadProDefault() {
    SetOstrelDefault();
    viewMode = 1;  // stored as it is: the flags are written below
    CMangaSystem* s = system.get();
    s->viewFlag1 = s->viewFlag2 = s->viewFlag3 = s->viewFlag4 = false;
    control->lowLatencyBrush = true;
}

// A function-local static, built at the first call and destroyed when the process exits.
QuokkaManager* AM() {
    static QuokkaManager manager;
    return &manager;
}

QuokkaManager* GetQuokkaManager() { return AM(); }

}  // namespace neet
