// Autosave and recovery: the active document is copied in small slices while
// the user is idle into a folder of its own under the settings folder, the
// finished copy is joined into one kvp file and backed up; saving or closing
// the document removes the folder, and folders left by a crash are offered
// back at the next start.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/common/panel_calls.h"
#include "app/docwindow/doc_window.h"
#include "app/shell/main_form.h"
#include "engine/base/file.h"
#include "engine/base/system.h"
#include "engine/base/text.h"
#include "engine/document/engine.h"
#include "engine/formats/native/autosave.h"
#include "engine/input/canvas.h"
#include "engine/input/manager.h"
#include "platform/win/code_page.h"
#include "platform/win/keyboard.h"

namespace {

namespace fs = std::filesystem;

// The backups kept: those of the five documents saved last.
constexpr size_t kMaxBackups = 5;

fs::path PathOf(const std::wstring& path) { return fs::path(neet::unicode_to_utf8(path)); }

void DebugLog(const std::wstring& text) {
    if (PanelCall(PanelCalls().FormDebugLog_Visible)) PanelCall(PanelCalls().FormDebugLog_PushStringCR, text);
}

// A folder name that is a document id: a decimal 32-bit number.
bool ReadId(const std::string& name, std::int32_t& id) {
    int v = 0;
    if (name.empty() || !neet::StringToInt(name, v)) return false;
    id = v;
    return true;
}

fs::file_time_type ModifiedAt(const fs::path& p) {
    std::error_code error;
    const fs::file_time_type t = fs::last_write_time(p, error);
    return error ? fs::file_time_type::min() : t;
}

}  // namespace

TAutoSaveSlice AutoSaveSlice(const std::function<int()>& step, const std::function<int()>& layer) {
    TAutoSaveSlice slice;
    std::uint64_t total = 0;
    for (;;) {
        const int index = layer();
        const std::uint64_t start = neet::NTick();
        slice.code = step();
        const std::uint64_t ms = neet::NTick() - start;
        if (slice.code != neet::CMangaAutoSave::kLayer && slice.code != neet::CMangaAutoSave::kDone) break;
        ++slice.steps;
        slice.log += std::to_wstring(index) + L" : " + std::to_wstring(ms) + L" [ms], ";
        if (slice.code == neet::CMangaAutoSave::kDone) break;
        total += ms;
        if (total >= kAutoSaveSliceMs) break;
    }
    return slice;
}

void TMainForm::AutoSave() {
    if (!MainConfig.AutoSave) return;
    TMDIChild* child = ActiveChild();
    if (child == nullptr || !child->Initialised() || child->Freed()) return;
    if (child->DocCanvas()->MouseDownCount() > 0) return;
    for (std::uint16_t key : {win::VK_SPACE, win::VK_CONTROL, win::VK_SHIFT, win::VK_MENU})
        if (neet::IsKeydown(key)) return;
    if (child->TransformMode() || child->DocCanvas()->Core()->busy || ProgressShown()) return;
    AutoSave(child);
}

void TMainForm::AutoSave(TMDIChild* child) {
    neet::CMangaAutoSave* saver = child->AutoSaver.get();
    neet::QuokkaCanvas* canvas = child->DocCanvas();
    if (saver == nullptr || canvas == nullptr || canvas->Data() == nullptr) return;
    neet::CMangaEngine* core = canvas->Core();
    neet::CMangaUndo* undo = canvas->Data()->Undo();
    // A stroke queued on the input thread holds the document: skip this tick.
    if (core == nullptr || !core->TryLock()) return;
    struct TUnlock {
        neet::CMangaEngine* core;
        ~TUnlock() { core->Unlock(); }
    } unlock{core};
    if (!saver->NeedProcess(core, undo)) return;
    const std::string id = child->AutoSaveID();
    std::wstring kvi, bin, pathFile, kvp;
    AutoSavePath(id, kvi, bin, pathFile, kvp);
    const TAutoSaveSlice slice = AutoSaveSlice([&] { return saver->Process(core, undo, kvi, bin, false); },
                                               [&] { return saver->layerIndex; });
    if (slice.code == neet::CMangaAutoSave::kBegan) {
        DebugLog(L"[AutoSave] Begin...");
        return;
    }
    const std::wstring report = std::to_wstring(saver->packTime) + L"/" +
                                std::to_wstring(neet::NTick() - saver->runStartTime) + L" [ms]";
    std::wstring status = Str(50) + L" " + report;
    if (slice.steps > 0) DebugLog(slice.log);
    if (slice.code == neet::CMangaAutoSave::kDone) {
        saver->ProcessDone(pathFile, core->path);
        DebugLog(L"[AutoSave] Done - " + report);
        status = Str(51);
        const std::uint64_t start = neet::NTick();
        saver->Merge(kvi, bin, kvp);
        DebugLog(L"[AutoSave] Merge - " + std::to_wstring(neet::NTick() - start) + L" [ms]");
        DebugLog(L"");
        AutoSaveBackup(id);
    } else if (slice.code == neet::CMangaAutoSave::kFailed) {
        DebugLog(L"[AutoSave] Canceled");
        DebugLog(L"");
        AutoSaveClean(id, false);
        neet::NDialog::Show(Handle(), Str(52), neet::NDialog::kWarning, neet::NDialog::kOK);
    }
    if (slice.steps > 0) SetInfoStatus(win::WideToCodePage(win::CP_UTF8, status));
}

void TMainForm::AutoSavePath(const std::string& id, std::wstring& kvi, std::wstring& bin, std::wstring& pathFile,
                             std::wstring& kvp) {
    const std::wstring folder = AutoSaveFolder + neet::utf8_to_unicode(id) + L"/";
    if (!neet::IsFolderExists(folder)) neet::NCreateDir(folder);
    kvi = folder + L"auto_save.kvi";
    bin = folder + L"auto_save.kvibin";
    pathFile = folder + L"auto_save_path.xml";
    kvp = folder + L"auto_save.kvp";
}

void TMainForm::AutoSaveBackup(const std::string& id) {
    const fs::path from = PathOf(AutoSaveFolder + neet::utf8_to_unicode(id) + L"/auto_save.kvp");
    const fs::path folder = PathOf(AutoSaveBackupFolder);
    const fs::path to = folder / (id + ".kvp");
    fs::path aside = to;
    aside += ".new";
    std::error_code error;
    // Copied aside, then renamed in: an earlier backup survives a failed copy.
    if (!fs::copy_file(from, aside, fs::copy_options::overwrite_existing, error)) {
        fs::remove(aside, error);
        return;
    }
    fs::rename(aside, to, error);
    if (error) {
        fs::remove(aside, error);
        return;
    }
    std::vector<fs::path> backups;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.is_regular_file(error) && entry.path().extension() == ".kvp") backups.push_back(entry.path());
    if (backups.size() <= kMaxBackups) return;
    // The oldest other copy goes, whatever its name: never the one just made.
    backups.erase(std::remove(backups.begin(), backups.end(), to), backups.end());
    const auto oldest = std::min_element(backups.begin(), backups.end(), [](const fs::path& a, const fs::path& b) {
        return ModifiedAt(a) < ModifiedAt(b);
    });
    if (oldest != backups.end()) fs::remove(*oldest, error);
}

bool TMainForm::AutoSaveClean(const std::string& id, bool all) {
    const fs::path folder = PathOf(AutoSaveFolder + neet::utf8_to_unicode(id));
    std::error_code error;
    if (!fs::is_directory(folder, error)) return true;
    fs::remove(folder / "auto_save.kvi", error);
    fs::remove(folder / "auto_save.kvibin", error);
    if (!all) return false;
    // Every file of the run goes, the ones a killed write left beside theirs too.
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.path().filename().string().rfind("auto_save", 0) == 0) fs::remove(entry.path(), error);
    return fs::remove(folder, error);
}

bool TMainForm::AutoSaveClean(int documentId) { return AutoSaveClean(std::to_string(documentId), true); }

void TMainForm::AutoSaveRecover() {
    std::error_code error;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(PathOf(AutoSaveFolder), error))
        if (entry.is_directory(error)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        std::int32_t id = 0;
        // Only folders named by a document id are ours.
        if (!ReadId(name, id)) continue;
        std::wstring kvi, bin, pathFile, kvp;
        AutoSavePath(name, kvi, bin, pathFile, kvp);
        if (!neet::IsFileExists(pathFile)) {
            AutoSaveClean(name, true);
            continue;
        }
        const std::wstring stored = neet::CMangaAutoSave::Fullpath(pathFile);
        if (neet::NDialog::Show(Handle(), Str(53) + L"\n\n" + stored, neet::NDialog::kInformation,
                                neet::NDialog::kYesNo) != neet::NDialog::kResultYes) {
            AutoSaveClean(name, true);
            continue;
        }
        // The newest complete copy: the kvi pair when a later run finished
        // after the last join (a failed join leaves the older kvp).
        const bool pair = neet::IsFileExists(kvi) && neet::IsFileExists(bin);
        const bool joined = neet::IsFileExists(kvp);
        const std::wstring file = pair && (!joined || ModifiedAt(PathOf(kvi)) > ModifiedAt(PathOf(kvp))) ? kvi : kvp;
        if (!OpenProject(file, false, false)) {
            AutoSaveClean(name, true);
            continue;
        }
        TMDIChild* child = ActiveChild();
        if (child == nullptr) continue;
        child->DocCanvas()->Data()->id = id;
        child->DocCanvas()->Core()->path = stored;
        child->ChangedOutsideUndo = true;
        child->UpdateCaption();
    }
}
