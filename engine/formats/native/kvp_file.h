// The kvp file: the native document in one file. A 20-byte header (the magic
// "kvipack" and a NUL, a reserved 0, L1 and L2 as 32-bit little-endian), then
// the kvi XML (L1 bytes), then the PAC container of its chunks (L2 bytes);
// nothing follows. Chunk references in the XML name chunks of that container,
// which a reader finds from offset 20 + L1.
//
// Every writer builds the new file beside its target and renames it over the
// target only when it is whole (and, for the saves, when the full check passed
// on it), so a failed or killed save leaves the old file as it was. The save
// writes the header, the XML and the chunks in one pass into that file, with
// no kvi pair on the way. Writers refuse an XML part or a container of 4 GiB
// or more, which the 32-bit lengths cannot state.
//
// The readers take the header and the XML part only, never the whole file;
// the kvi reader then takes the chunks straight from the file. Sizes are added
// in 64 bits, so a crafted header cannot wrap past the file's end.
//
// Nothing here locks: the caller holds the document for a save or an open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/thread.h"

namespace neet {

class CFontList;
class CImage32;
class CKVIDocumentInfo;
class CKVISaveInfo;
class CMangaEngine;
struct CKVIOpenInfo;

// The header as it lies in the file.
struct TKVIPack {
    char magic[8];      // "kvipack" and a NUL
    uint32_t reserved;  // 0; the opens refuse anything else
    uint32_t xmlSize;   // L1
    uint32_t binSize;   // L2
};
static_assert(sizeof(TKVIPack) == 20);
inline constexpr uint64_t kKVIPackSize = 20;

// The magic, and the three numbers 0.
void InitKVIPack(TKVIPack* header);

// The quick check: the file is at least 20 bytes and exactly 20 + L1 + L2
// long. The magic and the reserved word are not looked at.
bool IsValidKVPFile(const std::wstring& path);
// The full check: the quick one, the XML part parses, and the chunk of every
// "32bpp", "8bpp", "1bpp" and "text" layer is in the container. "64bpp" and
// "vector" layers are not looked at; a file without "Layers" passes.
bool IsValidKVPFileStrict(const std::wstring& path);

// Writes the document as a kvp file with the given options (null: the
// defaults; a packer in them is not used). True when the file passed the full
// check and took the target's place; then every layer's edited mark is
// cleared. False leaves the target as it was (FileError says why).
bool SaveKVP(CMangaEngine* engine, const std::wstring& path, CKVISaveInfo* info);
// Joins a kvi pair into a kvp file at target. False, the target untouched,
// when an input cannot be read, a part is 4 GiB or more, or a write failed.
bool MergeKVP(const std::wstring& xmlPath, const std::wstring& binPath, const std::wstring& target);
// MergeKVP whose new file must pass the full check before it takes the
// target's place (the fast save's last step); checkMs, when given, receives
// the milliseconds the check took.
bool MergeKVPChecked(const std::wstring& xmlPath, const std::wstring& binPath, const std::wstring& target,
                     uint64_t* checkMs = nullptr);

// The XML part of a kvp file copied out to a new file of a unique name in the
// user's private folder (NUserTempPath), whose path comes back in tempPath
// (empty when none was made; the caller deletes it). offset and end receive
// 20 + L1 and 20 + L1 + L2. False when the file is shorter than its header
// and XML part, has another magic or a reserved word other than 0, or the
// copy cannot be written.
bool OpenKVPPrepare(const std::wstring& path, std::wstring& tempPath, uint64_t* offset, uint64_t* end);
// The same into xml: L1 bytes and a NUL after them; nothing else is read.
bool OpenKVPPrepareMem(const std::wstring& path, std::vector<uint8_t>& xml, uint64_t* offset, uint64_t* end);

// Opens the kvp file into the document (OpenKVI, the XML from memory, the
// chunks from the file). fonts and callback may be null.
bool OpenKVP(CMangaEngine* doc, const std::wstring& path, const CFontList* fonts, CKVIOpenInfo* info,
             TCallbackFunc callback);
// The file's thumbnail into image and the canvas size into width and height
// (OpenKVIThumbFast). False without a "Thumb", the image then unchanged.
bool OpenKVPThumb(CImage32* image, const std::wstring& path, int* width, int* height);
// The file's summary (CKVIDocumentInfo::OpenMem on its XML part).
bool OpenKVPDocumentInfo(const std::wstring& path, CKVIDocumentInfo* info);

}  // namespace neet
