// The kvp readers on the bytes as one file (a memory file's path): the quick
// and the full check, the thumbnail, the summary, the XML part copied out,
// the open into a fresh document under small limits, and the autosave's path
// file reader on the same bytes.
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/file.h"
#include "engine/base/file_error.h"
#include "engine/document/engine.h"
#include "engine/document/system_settings.h"
#include "engine/formats/native/autosave.h"
#include "engine/formats/native/kvi_reader.h"
#include "engine/formats/native/kvi_thumb.h"
#include "engine/formats/native/kvp_file.h"
#include "engine/image/image.h"
#include "fuzz/targets.h"

namespace kvfuzz {

int FuzzKvpOpen(const uint8_t* data, size_t size) {
    // Inputs over 1 MiB are turned away with -1.
    if (size > (1u << 20)) return -1;
    // The limits are global, so they are reset to the defaults at the end of the run.
    neet::SetFileLimits({uint64_t{32} << 20, uint64_t{4} << 20, 512});
    CMemoryFile file(data, size);
    const std::wstring path = file.Path();

    const bool quick = neet::IsValidKVPFile(path);
    const bool strict = neet::IsValidKVPFileStrict(path);
    FuzzCheck(!strict || quick, "the full check holds only where the quick one does");
    // A file the quick check accepts has a 20-byte header whose 32-bit lengths at offsets 12 and
    // 16 add up with it to the file size; the sum is taken in 64 bits so two large lengths cannot
    // wrap round.
    if (quick) {
        uint32_t l1 = 0, l2 = 0;
        FuzzCheck(size >= 20, "a header");
        std::memcpy(&l1, data + 12, 4);
        std::memcpy(&l2, data + 16, 4);
        FuzzCheck(20 + uint64_t{l1} + l2 == size, "the sizes add up in 64 bits");
    }

    std::vector<uint8_t> xml;
    uint64_t offset = 0, end = 0;
    if (neet::OpenKVPPrepareMem(path, xml, &offset, &end)) {
        FuzzCheck(offset >= 20 && offset <= size, "the container starts inside the file");
        // The XML part runs from byte 20 to the container's start, with one NUL added after it.
        FuzzCheck(xml.size() == offset - 20 + 1 && xml.back() == 0, "the XML part and a NUL");
        // The comparison spans eight bytes, the seven letters and the string's terminating NUL.
        FuzzCheck(std::memcmp(data, "kvipack", 8) == 0, "only our magic opens");
        FuzzCheck(end >= offset, "the end after the start");
    }

    // The 3 by 3 image shows whether a refused read changed the output.
    neet::CImage32 thumb(3, 3);
    int w = -7, h = -7;
    if (neet::OpenKVPThumb(&thumb, path, &w, &h)) {
        FuzzCheck(thumb.Width() >= 1 && thumb.Width() <= neet::kKviThumbMaxSide && thumb.Height() >= 1 &&
                      thumb.Height() <= neet::kKviThumbMaxSide,
                  "a thumbnail within its limit");
    } else {
        FuzzCheck(thumb.Width() == 3 && thumb.Height() == 3, "a refused thumbnail leaves the image");
    }

    neet::CKVIDocumentInfo info;
    if (neet::OpenKVPDocumentInfo(path, &info))
        FuzzCheck(info.layerCount >= 0 && info.comicCount >= 0, "counts are counts");

    neet::CMangaSystem system;
    neet::CMangaEngine doc(nullptr, &system);
    doc.Initialize(40, 30, neet::LayerType32Bpp);
    neet::CKVIOpenInfo open;
    // The document starts with one layer 40 pixels wide, the state a refusal must leave.
    if (neet::OpenKVP(&doc, path, nullptr, &open, nullptr)) {
        FuzzCheck(doc.layers.Count() >= 1 && doc.layers.Count() <= neet::CMangaEngine::kMaxLayers, "a usable table");
        FuzzCheck(doc.layers.Current() >= 0 && doc.layers.Current() < doc.layers.Count(), "an active layer in it");
    } else {
        FuzzCheck(neet::FileError() != neet::FILE_OK, "a refusal gives its reason");
        FuzzCheck(doc.layers.Count() == 1 && doc.width == 40, "a refusal leaves the document");
    }

    // Its result is not checked; the call runs the autosave's path reader over the same bytes.
    neet::CMangaAutoSave::Fullpath(path);
    neet::SetFileLimits({});
    return 0;
}

}  // namespace kvfuzz
