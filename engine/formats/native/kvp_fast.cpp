/*
 * Saves a document to a new kvp file, reusing the previous file's compressed layer chunks. First,
 * SaveKVI with onlyEdited writes the XML and the edited chunks to the working pair. Next, the
 * previous file's layer table is read without pixels, and each unchanged layer's chunk is appended
 * to the working container under its new index name. Last, MergeKVPChecked joins, checks and
 * commits the result. After the kvi save succeeds, each failure path and the merge remove the
 * working pair.
 */
#include "engine/formats/native/kvp_fast.h"

#include "engine/base/file.h"
#include "engine/base/file_error.h"
#include "engine/base/system.h"
#include "engine/document/engine.h"
#include "engine/formats/native/kvi_save.h"
#include "engine/formats/native/kvi_xml.h"
#include "engine/formats/native/kvp_file.h"
#include "engine/formats/pac/layer_binary.h"
#include "engine/formats/pac/pac.h"

namespace neet {

namespace {

// A layer whose pixels travel in a chunk of its index.
bool HasPixelChunk(const CMangaLayer& layer) { return layer.TypeBitmap() || layer.IsText(); }

// Removes the working pair whatever became of it.
void RemovePair(const std::wstring& xmlPath, const std::wstring& binPath) {
    NRemoveFile(xmlPath);
    NRemoveFile(binPath);
}

}  // namespace

bool SaveKVPFast(CMangaEngine* doc, CKVISaveFastInfo* info, const std::wstring& previousPath,
                 const std::wstring& xmlPath, const std::wstring& binPath, const std::wstring& newPath) {
    // A null document or info, or the same string for the old and new path, is refused before
    // anything is written.
    if (!doc || !info) return FileFail(FILE_FORMAT);
    if (previousPath == newPath) return FileFail(FILE_FORMAT);
    // Without a previous file there is nothing to copy, so the ordinary full save runs with the
    // same callback.
    if (!IsFileExists(previousPath)) {
        CKVISaveInfo options(info->callback);
        return SaveKVP(doc, newPath, &options);
    }

    // The XML and the edited layers' chunks.
    uint64_t start = NTick();
    CKVISaveInfo options(info->callback);
    // Only edited layers are encoded here; the copy loop below supplies the rest.
    options.onlyEdited = true;
    const bool saved = SaveKVI(doc, xmlPath, binPath, &options);
    info->stepTimes.push_back(NTick() - start);
    // A failed kvi save returns at once with the error it set.
    if (!saved) return false;

    // The previous file's layer table: ids, kinds and order, no pixels. One
    // that cannot be read leaves the table empty, so nothing is copied.
    start = NTick();
    CMangaEngine previous(doc->align, doc->system);
    std::vector<uint8_t> xml;
    uint64_t offset = 0, end = 0;
    // Pixels are not read, because matching layers needs only their ids and kinds.
    info->openInfo.readPixels = false;
    // size() - 1 drops the terminating zero that ReadXmlPart appends.
    const bool readable = OpenKVPPrepareMem(previousPath, xml, &offset, &end) &&
                          OpenKVI(&previous, xml.data(), xml.size() - 1, previousPath, offset, end, nullptr,
                                  &info->openInfo, info->callback);
    info->stepTimes.push_back(NTick() - start);
    CPackerDecode chunks;
    const bool canCopy = readable && chunks.Open(previousPath);
    // The previous file's container starts after its header and XML, at the offset the reader
    // returned.
    if (canCopy) chunks.SetOffset(offset);

    CFileSeek out;
    if (!out.OpenWriteAdd(binPath)) {
        RemovePair(xmlPath, binPath);
        return FileFail(FILE_OPEN);
    }
    bool missing = false;
    for (int i = 0; i < doc->layers.Count(); ++i) {
        const CMangaLayer& layer = *doc->LayerAt(i);
        if (layer.IsVector() || layer.IsEdited()) continue;
        const int j = canCopy ? previous.FindLayerIndexByID(layer.id) : -1;
        // A layer of that id but another kind holds another chunk format.
        bool copied = false;
        if (j >= 0 && previous.LayerAt(j)->kind == layer.kind) {
            const uint64_t copyStart = NTick();
            // Copies the chunk named by the old index j under the name of the new index i. For
            // example, a layer moved from index 3 to index 1 turns layer3img into layer1img.
            copied = chunks.Get(KviLayerChunk(j), KviLayerChunk(i), out);
            info->copyTimes.push_back(NTick() - copyStart);
        }
        // Only layers that carry a pixel chunk set missing when nothing was copied.
        if (!copied && HasPixelChunk(layer)) missing = true;
    }
    const bool appended = !out.WriteError();
    out.Close();
    // A write error is reported as FILE_WRITE; otherwise a missing chunk is reported as
    // FILE_CORRUPT.
    if (!appended || missing) {
        RemovePair(xmlPath, binPath);
        return FileFail(appended ? FILE_CORRUPT : FILE_WRITE);
    }

    start = NTick();
    uint64_t checkMs = 0;
    const bool merged = MergeKVPChecked(xmlPath, binPath, newPath, &checkMs);
    const TFileError why = FileError();
    info->stepTimes.push_back(NTick() - start - checkMs);
    // The check time is taken out of the merge step and recorded as its own step, but only when
    // the check reached a verdict (success or FILE_CORRUPT).
    if (merged || why == FILE_CORRUPT) info->stepTimes.push_back(checkMs);
    RemovePair(xmlPath, binPath);
    if (!merged) return FileFail(why);
    // Edited marks are cleared only after the new file is committed, so a failed save leaves them
    // set for the next attempt.
    doc->ClearLayerEdited();
    SetFileError(FILE_OK);
    return true;
}

}  // namespace neet
