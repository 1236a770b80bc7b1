/*
 * Runs autosave as a step machine driven by repeated calls from its owner. NeedProcess decides
 * from the document's edit id and the clock whether a step is due. Process then opens a fresh
 * container on the first due step, writes one layer chunk per later call, and on the last step
 * writes the XML beside its name, closes the container and renames the XML in. Any failed step
 * goes through Fail, which drops the container and latches the object so that no later step runs.
 * ProcessDone, Merge and Fullpath handle the files kept beside the pair.
 */
#include "engine/formats/native/autosave.h"

#include <fcntl.h>
#include <unistd.h>

#include <tinyxml2.h>

#include <cstdio>

#include "engine/base/file.h"
#include "engine/base/system.h"
#include "engine/base/text.h"
#include "engine/base/xml.h"
#include "engine/base/xml_limits.h"
#include "engine/document/engine.h"
#include "engine/formats/native/kvi_save.h"
#include "engine/formats/native/kvi_xml.h"
#include "engine/formats/native/kvp_file.h"
#include "engine/formats/pac/layer_binary.h"
#include "engine/formats/pac/pac.h"

namespace neet {

namespace {

// Both waits are in milliseconds of Now, so 60 s before the first step and 5 s after a
// postponement.
constexpr uint64_t kArmWait = 60000;
constexpr uint64_t kPostponeWait = 5000;

const std::wstring kNewSuffix = L".new";

// The XML of a finished run takes its place; a test may stop the rename like
// any step of a replacing write.
bool RenameIn(const std::wstring& from, const std::wstring& to) {
    // A test hook that answers false behaves like a failed rename, and nothing is moved.
    if (detail::gReplaceStep && !detail::gReplaceStep(detail::TReplaceStep::kRename)) return false;
    if (std::rename(unicode_to_utf8(from).c_str(), unicode_to_utf8(to).c_str()) != 0) return false;
    // The folder is flushed so the rename itself survives a crash; a folder that cannot be opened
    // is skipped, since the rename has already happened.
    std::wstring folder = GetFileFolder(to);
    if (folder.empty()) folder = L".";
    const int fd = ::open(unicode_to_utf8(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    return true;
}

}  // namespace

// Every wait starts from construction, so even an immediate change waits for its full spans.
CMangaAutoSave::CMangaAutoSave(TTickFunc tick) : tick_(tick) { armTime = postponeTime = runStartTime = Now(); }

CMangaAutoSave::~CMangaAutoSave() = default;

// A null tick falls back to NTick, so tests can drive the clock.
uint64_t CMangaAutoSave::Now() const { return tick_ ? tick_() : NTick(); }

int CMangaAutoSave::Fail() {
    // Once set, failed makes NeedProcess false for good, so every later Process returns kNothing.
    failed = true;
    packer.reset();
    return kFailed;
}

bool CMangaAutoSave::InitPacker(const std::wstring& path) {
    // The old container is dropped before the new one opens at the same path; on failure packer
    // stays null.
    packer.reset();
    auto fresh = std::make_unique<CPackerEncode>();
    if (!fresh->Open(path)) return false;
    packer = std::move(fresh);
    return true;
}

bool CMangaAutoSave::NeedProcess(CMangaEngine* doc, CMangaUndo* /*undo*/) {
    if (failed || !doc) return false;
    // Equal to the id of the last complete run: nothing new to save, and the arm state is left as
    // it is.
    if (doc->EditID() == savedPosition) return false;
    const uint64_t now = Now();
    if (!armed) {
        armed = true;
        armTime = now;
    }
    // Unsigned differences of the same clock: armed at 1000 and now 50000 gives 49000, still
    // waiting; at 61000 the wait is over.
    if (now - armTime < kArmWait) return false;
    if (now - postponeTime < kPostponeWait) return false;
    if (doc->IsEdit()) return true;
    // Clearing the run position makes the next due step begin a new run rather than continue this
    // one.
    runPosition = kNoRun;
    return false;
}

int CMangaAutoSave::Process(CMangaEngine* doc, CMangaUndo* undo, const std::wstring& xmlPath,
                            const std::wstring& binPath, bool zlib) {
    if (!NeedProcess(doc, undo)) return kNothing;
    const uint64_t p = doc->EditID();
    // A new run starts when the edit id moved since the run began or when no container is open,
    // for example on the first step after kDone.
    if (p != runPosition || !packer) {
        // The XML of the last run goes first: its container is about to be
        // replaced, and an XML must never outlive its own chunks.
        NRemoveFile(xmlPath);
        NRemoveFile(xmlPath + kNewSuffix);
        if (!InitPacker(binPath)) return Fail();
        runPosition = p;
        // The old XML is gone, so no state counts as saved until this run completes.
        savedPosition = 0;
        layerIndex = secondIndex = 0;
        packTime = 0;
        runStartTime = Now();
        return kBegan;
    }
    if (layerIndex < doc->layers.Count()) {
        // A negative index writes nothing and reports kLayer.
        if (layerIndex < 0) return kLayer;
        const uint64_t start = Now();
        CKVISaveInfo options;
        options.zlib = zlib;
        if (!SaveKVILayerBinary(*packer, 2, KviLayerChunk(layerIndex), *doc->LayerAt(layerIndex), options))
            return Fail();
        ++layerIndex;
        // packTime counts only the chunk writes, not the waits between steps.
        packTime += Now() - start;
        return kLayer;
    }
    CKVISaveInfo options;
    // The layers are already in the container, so only the XML and the remaining chunks are
    // written, into the same packer.
    options.writeLayers = false;
    options.packer = packer.get();
    options.keepRevision = true;
    if (!SaveKVI(doc, xmlPath + kNewSuffix, &options)) return Fail();
    // The container is released whether or not it closed, and the XML is renamed in only after a
    // clean close.
    const bool closed = packer->Save();
    packer.reset();
    if (!closed || !RenameIn(xmlPath + kNewSuffix, xmlPath)) return Fail();
    savedPosition = runPosition = p;
    // Disarming makes the next change wait the full 60 s again, and postponeTime restarts the 5 s
    // wait.
    armed = false;
    layerIndex = secondIndex = -1;
    armTime = postponeTime = Now();
    return kDone;
}

void CMangaAutoSave::ProcessDone(const std::wstring& pathFile, const std::wstring& documentPath) {
    tinyxml2::XMLDocument doc;
    doc.InsertEndChild(doc.NewDeclaration());
    tinyxml2::XMLElement* root = doc.NewElement("Kovrin");
    SetAttributeUnicode(root, "path", documentPath);
    doc.InsertEndChild(root);
    const std::string text = PrintXml(doc);
    // The result of the replacing write is not checked.
    NWriteFileReplacing(pathFile, text.data(), text.size());
}

void CMangaAutoSave::Merge(const std::wstring& xmlPath, const std::wstring& binPath, const std::wstring& kvpPath) {
    MergeKVP(xmlPath, binPath, kvpPath);
}

std::wstring CMangaAutoSave::Fullpath(const std::wstring& pathFile) {
    CFileRead file;
    tinyxml2::XMLDocument doc;
    if (!file.Open(pathFile, XmlByteLimit()) || !ParseXmlBytes(doc, file.Data(), file.Size())) return L"Untitled";
    const tinyxml2::XMLElement* root = doc.FirstChildElement("Kovrin");
    return root ? AttributeUnicode(root, "path") : L"Untitled";
}

void CMangaAutoSave::Postponement() { postponeTime = Now(); }

}  // namespace neet
