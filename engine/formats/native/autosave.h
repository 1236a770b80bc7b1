// Autosave: a recent copy of a document with unsaved changes, written in
// small steps while the user is idle. CMangaAutoSave is the step machine of
// one document window. A run writes one kvi pair into the document's autosave
// folder, one layer's pixel chunk per step (snappy tiles unless asked for
// zlib), then the XML and the remaining chunks; the caller then records the
// document's path beside it (ProcessDone) and joins the pair into
// "auto_save.kvp" (Merge), the copy recovery opens first.
//
// A step is due when the object has not failed, the document's edit id
// differs from the one the last complete run saved, 60 s passed since the
// object armed itself, 5 s since the last Postponement, and the document has
// unsaved edits. The edit id names a state of the undo history (every push,
// undo and redo moves it; a push after undos starts a new generation), so
// undoing back to the saved state is not due, while any number of edits
// after it is.
//
// Files are never left half-made where recovery looks: a run deletes the old
// XML when it begins, its container is written beside its name and renamed
// in when it closes cleanly, and its XML is written as "<xml>.new" and renamed
// in after that, so an XML on disk always pairs with a whole container of the
// same run. Merge and ProcessDone write beside their files and rename, so the
// last complete kvp and path file survive any failure or kill. An autosave is
// no save of the user's: the document's save count and creation time stay.
//
// Every call comes from the user-interface thread; a step must hold the
// document as any reader of it does. The input thread may draw between steps:
// the edit id then moves and the next step begins a new run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace neet {

class CMangaEngine;
class CMangaUndo;
class CPackerEncode;

class CMangaAutoSave {
public:
    // The clock of every time below, in milliseconds; NTick when null.
    using TTickFunc = uint64_t (*)();

    // Step codes of Process.
    enum : int {
        kBegan = 0,    // a run began: a new container was opened
        kLayer = 1,    // one layer's chunk was written (or nothing was due for it)
        kDone = 2,     // the run ended: XML and remaining chunks written, container closed
        kNothing = 3,  // nothing due
        kFailed = 4,   // the run failed; the object stays failed
    };
    // The run position when no run is under way.
    static constexpr uint64_t kNoRun = UINT64_MAX;

    explicit CMangaAutoSave(TTickFunc tick = nullptr);
    // An open container is closed without completing it (its file goes).
    ~CMangaAutoSave();
    CMangaAutoSave(const CMangaAutoSave&) = delete;
    CMangaAutoSave& operator=(const CMangaAutoSave&) = delete;

    // A new container written beside path (the current one, if any, dropped).
    bool InitPacker(const std::wstring& path);
    // Whether a step is due (arms the wait on the first change it sees).
    // undo is the document's history; the edit id is read from the document.
    bool NeedProcess(CMangaEngine* doc, CMangaUndo* undo);
    // One step; returns its code. zlib selects the tiles' compression.
    int Process(CMangaEngine* doc, CMangaUndo* undo, const std::wstring& xmlPath, const std::wstring& binPath,
                bool zlib);
    // Writes the path file: root "Kovrin" whose "path" is documentPath.
    void ProcessDone(const std::wstring& pathFile, const std::wstring& documentPath);
    // Joins the pair into the kvp file (MergeKVP); the result is not reported.
    void Merge(const std::wstring& xmlPath, const std::wstring& binPath, const std::wstring& kvpPath);
    // The document path a path file names; "Untitled" when the file cannot be
    // read or parsed or has no "Kovrin" root (empty without "path").
    static std::wstring Fullpath(const std::wstring& pathFile);
    // A mouse release over the canvas: the next step waits 5 s from now.
    void Postponement();
    // The user saved: the next change waits 60 s again.
    void OnSaved() { armed = false; }
    bool CheckLowMem() const { return true; }

    uint64_t runPosition = kNoRun;  // the edit id at which the current run began
    uint64_t savedPosition = 0;     // the edit id last saved by a complete run
    bool armed = false;
    uint64_t armTime = 0;       // when the 60 s wait began
    uint64_t postponeTime = 0;  // the last Postponement, or the end of the last run
    uint64_t packTime = 0;      // milliseconds spent on layer chunks in this run
    uint64_t runStartTime = 0;  // when the current run began
    std::unique_ptr<CPackerEncode> packer;
    bool failed = false;
    int layerIndex = -1;   // the next layer of the run; −1 for none
    int secondIndex = -1;  // reset with the layer index; not read

private:
    uint64_t Now() const;
    int Fail();

    TTickFunc tick_;
};

}  // namespace neet
