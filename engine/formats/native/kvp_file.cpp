/*
 * Reads and writes the single-file kvp format. A file is a header (an 8-byte magic with its NUL, a
 * reserved word, and 32-bit sizes of the XML and the chunk container), then the XML, then the
 * container. SaveKVP streams a document straight into a replacement file; MergeKVP and
 * MergeKVPChecked join an XML file and a chunk file. The checked writers run the strict validity
 * check on the written bytes before committing. Readers go through ReadXmlPart, which loads only
 * the header and XML and reports where the container starts and ends, then pass the XML to the
 * kvi, thumbnail or summary reader.
 */
#include "engine/formats/native/kvp_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <tinyxml2.h>

#include <cstring>
#include <memory>

#include "engine/base/file.h"
#include "engine/base/file_error.h"
#include "engine/base/system.h"
#include "engine/base/text.h"
#include "engine/base/xml.h"
#include "engine/base/xml_limits.h"
#include "engine/document/engine.h"
#include "engine/formats/native/kvi_reader.h"
#include "engine/formats/native/kvi_save.h"
#include "engine/formats/native/kvi_thumb.h"
#include "engine/formats/pac/layer_binary.h"
#include "engine/formats/pac/pac.h"

namespace neet {

namespace {

// memcmp compares all eight bytes, so the trailing NUL is part of the magic.
constexpr char kMagic[8] = {'k', 'v', 'i', 'p', 'a', 'c', 'k', '\0'};

// The header of an open file; false when it has fewer than 20 bytes.
bool ReadPack(CFileSeek& file, TKVIPack* header) { return file.SeekTo(0) && file.Read(header, kKVIPackSize); }

// The quick check on a file already open.
bool QuickCheck(const std::wstring& path, CFileSeek& file, TKVIPack* header) {
    const uint64_t size = GetFileSize(path);
    if (size < kKVIPackSize || !file.OpenRead(path) || !ReadPack(file, header)) return false;
    // The file size must equal the header plus both declared parts exactly, so extra or missing
    // bytes fail. binSize is widened to 64 bits before the addition.
    return size == kKVIPackSize + header->xmlSize + uint64_t{header->binSize};
}

// Reads the header and the XML part, and nothing more, checking what the opens
// check: the magic with its NUL, the reserved word, a file that holds the XML.
bool ReadXmlPart(const std::wstring& path, std::vector<uint8_t>& xml, uint64_t* offset, uint64_t* end) {
    CFileSeek file;
    TKVIPack header;
    // Measured first: only a regular file has a size, so a FIFO in the
    // file's place is refused, not waited on.
    const uint64_t size = GetFileSize(path);
    // A short file is reported as truncated if it exists, and as unopenable if it does not.
    if (size < kKVIPackSize) return FileFail(IsFileExists(path) ? FILE_TRUNCATED : FILE_OPEN);
    if (!file.OpenRead(path)) return FileFail(FILE_OPEN);
    if (!ReadPack(file, &header)) return FileFail(FILE_TRUNCATED);
    if (std::memcmp(header.magic, kMagic, sizeof(kMagic)) != 0 || header.reserved != 0) return FileFail(FILE_FORMAT);
    const uint64_t xmlEnd = kKVIPackSize + header.xmlSize;
    if (size < xmlEnd) return FileFail(FILE_TRUNCATED);
    // The declared size is checked against the limit before anything is allocated for it.
    if (header.xmlSize >= XmlByteLimit()) return FileFail(FILE_TOO_LARGE);
    try {
        // One extra zero byte makes the XML a terminated string, so callers pass size() - 1 as its
        // length.
        xml.assign(header.xmlSize + size_t{1}, 0);
    } catch (const std::bad_alloc&) {
        return FileFail(FILE_MEMORY);
    }
    if (!file.ReadAll(xml.data(), header.xmlSize)) return FileFail(FILE_TRUNCATED);
    if (offset) *offset = xmlEnd;
    // end comes from the header's binSize alone; this function does not compare it with the file
    // size.
    if (end) *end = xmlEnd + header.binSize;
    SetFileError(FILE_OK);
    return true;
}

// Builds the new file in out from a kvi pair (out opened by the caller).
bool MergeInto(const std::wstring& xmlPath, const std::wstring& binPath, CFileReplace& out) {
    CFileSeek xml, bin;
    if (!xml.OpenRead(xmlPath) || !bin.OpenRead(binPath)) return FileFail(FILE_OPEN);
    const uint64_t l1 = GetFileSize(xmlPath), l2 = GetFileSize(binPath);
    // The header holds 32-bit sizes, so a part above UINT32_MAX cannot be described.
    if (l1 > UINT32_MAX || l2 > UINT32_MAX) return FileFail(FILE_TOO_LARGE);
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[kPackerCopyBlock]);
    if (!block) return FileFail(FILE_MEMORY);
    TKVIPack header;
    InitKVIPack(&header);
    header.xmlSize = static_cast<uint32_t>(l1);
    header.binSize = static_cast<uint32_t>(l2);
    // Writes the header first, then the whole XML file, then the whole chunk file, all copied
    // through one block buffer.
    if (!out.Write(&header, kKVIPackSize) || !CFileSeek::ReadAndWrite(out, xml, block.get(), kPackerCopyBlock, l1) ||
        !CFileSeek::ReadAndWrite(out, bin, block.get(), kPackerCopyBlock, l2))
        return FileFail(xml.ReadError() || bin.ReadError() ? FILE_TRUNCATED : FILE_WRITE);
    return true;
}

// Runs the full check on the new file of out, then puts it in place.
bool CheckAndCommit(CFileReplace& out, uint64_t* checkMs = nullptr) {
    // Flushes first, so the check reads every byte that was written.
    if (!out.Flush()) return FileFail(FILE_WRITE);
    const uint64_t start = NTick();
    const bool valid = IsValidKVPFileStrict(out.NewPath());
    if (checkMs) *checkMs = NTick() - start;
    // An invalid file is not committed, and the error is FILE_CORRUPT.
    if (!valid) return FileFail(FILE_CORRUPT);
    if (!out.Commit()) return FileFail(FILE_WRITE);
    SetFileError(FILE_OK);
    return true;
}

}  // namespace

bool MergeKVPChecked(const std::wstring& xmlPath, const std::wstring& binPath, const std::wstring& target,
                     uint64_t* checkMs) {
    CFileReplace out;
    if (!out.Open(target)) return FileFail(FILE_OPEN);
    return MergeInto(xmlPath, binPath, out) && CheckAndCommit(out, checkMs);
}

void InitKVIPack(TKVIPack* header) {
    std::memcpy(header->magic, kMagic, sizeof(kMagic));
    header->reserved = 0;
    header->xmlSize = 0;
    header->binSize = 0;
}

bool IsValidKVPFile(const std::wstring& path) {
    CFileSeek file;
    TKVIPack header;
    return QuickCheck(path, file, &header);
}

bool IsValidKVPFileStrict(const std::wstring& path) {
    CFileSeek file;
    TKVIPack header;
    if (!QuickCheck(path, file, &header)) return false;
    // Beyond QuickCheck, this parses the XML and requires a chunk header for each 32bpp, 8bpp,
    // 1bpp and text layer. A file without a Kovrin root or a Layers element passes once its XML
    // parses.
    if (header.xmlSize >= XmlByteLimit()) return false;
    std::vector<uint8_t> text;
    try {
        text.resize(header.xmlSize + size_t{1});
    } catch (const std::bad_alloc&) {
        return false;
    }
    tinyxml2::XMLDocument xml;
    if (!file.ReadAll(text.data(), header.xmlSize) || !ParseXmlBytes(xml, text.data(), header.xmlSize)) return false;
    CPackerDecode packer;
    if (!packer.Open(path)) return false;
    packer.SetOffset(kKVIPackSize + header.xmlSize);
    const tinyxml2::XMLElement* root = xml.FirstChildElement("Kovrin");
    const tinyxml2::XMLElement* layers = root ? root->FirstChildElement("Layers") : nullptr;
    if (!layers) return true;
    for (const tinyxml2::XMLElement* layer : TiChildren(layers, "Layer")) {
        const std::string type = Attribute(layer, "type");
        if (type != "32bpp" && type != "8bpp" && type != "1bpp" && type != "text") continue;
        TPackerHeader chunk;
        if (!packer.GetHeader(Attribute(layer, "bin"), &chunk)) return false;
    }
    return true;
}

bool SaveKVP(CMangaEngine* engine, const std::wstring& path, CKVISaveInfo* info) {
    if (!engine) return FileFail(FILE_FORMAT);
    CKVISaveInfo options = info ? *info : CKVISaveInfo();
    options.packer = nullptr;
    CPackerEncode file;
    if (!file.Open(path)) return FileFail(FILE_OPEN);
    uint64_t xmlSize = 0;
    bool tooLarge = false;
    // The callback writes the header, with binSize still 0 from InitKVIPack, and then the XML, so
    // the chunks SaveKVIInto writes follow them.
    const bool written = SaveKVIInto(engine, options, file, [&](const std::string& xml) {
        xmlSize = xml.size();
        tooLarge = xmlSize > UINT32_MAX;
        TKVIPack header;
        InitKVIPack(&header);
        header.xmlSize = static_cast<uint32_t>(xmlSize);
        return !tooLarge && file.Write(&header, kKVIPackSize) && file.WriteAll(xml.data(), xmlSize);
    });
    if (!written) return tooLarge ? FileFail(FILE_TOO_LARGE) : false;
    // L2 is known only now: written over its place in the header.
    const uint64_t end = file.Position();
    // For example, a 1000-byte XML and a file ending at 5020 give binSize = 5020 - 20 - 1000 =
    // 4000.
    const uint64_t binSize = end - kKVIPackSize - xmlSize;
    if (binSize > UINT32_MAX) return FileFail(FILE_TOO_LARGE);
    // binSize is written at its field's offset, and the position then goes back to the end before
    // the flush and the check.
    if (!file.SeekTo(offsetof(TKVIPack, binSize)) || !file.WriteDWORD(static_cast<uint32_t>(binSize)) ||
        !file.SeekTo(end))
        return FileFail(FILE_WRITE);
    if (!CheckAndCommit(file)) return false;
    // Edited marks are cleared only once the checked file is committed.
    engine->ClearLayerEdited();
    return true;
}

// Unlike MergeKVPChecked, this commits without the strict check.
bool MergeKVP(const std::wstring& xmlPath, const std::wstring& binPath, const std::wstring& target) {
    CFileReplace out;
    if (!out.Open(target)) return FileFail(FILE_OPEN);
    if (!MergeInto(xmlPath, binPath, out)) return false;
    if (!out.Commit()) return FileFail(FILE_WRITE);
    SetFileError(FILE_OK);
    return true;
}

bool OpenKVPPrepare(const std::wstring& path, std::wstring& tempPath, uint64_t* offset, uint64_t* end) {
    tempPath.clear();
    std::vector<uint8_t> xml;
    if (!OpenKVPPrepareMem(path, xml, offset, end)) return false;
    const std::wstring folder = NUserTempPath();
    if (folder.empty()) return FileFail(FILE_OPEN);
    // mkstemps replaces the six X's and keeps the 4-character ".kvi" suffix. The folder is joined
    // to the name without adding a separator.
    std::string name = unicode_to_utf8(folder) + "kvp-XXXXXX.kvi";
    const int fd = ::mkstemps(name.data(), 4);
    if (fd < 0) return FileFail(FILE_OPEN);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    // tempPath is set as soon as the file exists, so it names the file even when writing fails.
    tempPath = utf8_to_unicode(name);
    size_t done = 0;
    const size_t size = xml.size() - 1;
    // Loops over partial writes; a write that returns zero or an error stops the loop, and done !=
    // size then fails the call.
    while (done < size) {
        const ssize_t n = ::write(fd, xml.data() + done, size - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    const bool ok = ::close(fd) == 0 && done == size;
    return ok || FileFail(FILE_WRITE);
}

bool OpenKVPPrepareMem(const std::wstring& path, std::vector<uint8_t>& xml, uint64_t* offset, uint64_t* end) {
    return ReadXmlPart(path, xml, offset, end);
}

bool OpenKVP(CMangaEngine* doc, const std::wstring& path, const CFontList* fonts, CKVIOpenInfo* info,
             TCallbackFunc callback) {
    std::vector<uint8_t> xml;
    uint64_t offset = 0, end = 0;
    if (!ReadXmlPart(path, xml, &offset, &end)) return false;
    // size() - 1 passes the XML length without the appended zero.
    return OpenKVI(doc, xml.data(), xml.size() - 1, path, offset, end, fonts, info, callback);
}

bool OpenKVPThumb(CImage32* image, const std::wstring& path, int* width, int* height) {
    std::vector<uint8_t> xml;
    uint64_t offset = 0, end = 0;
    if (!ReadXmlPart(path, xml, &offset, &end)) return false;
    return OpenKVIThumbFast(image, xml, path, offset, end, width, height);
}

bool OpenKVPDocumentInfo(const std::wstring& path, CKVIDocumentInfo* info) {
    // Cleared first, so a failed read leaves the defaults in place.
    info->Clear();
    std::vector<uint8_t> xml;
    if (!ReadXmlPart(path, xml, nullptr, nullptr)) return false;
    return info->OpenMem(xml.data(), xml.size() - 1);
}

}  // namespace neet
