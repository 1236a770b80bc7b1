// The light readers of a kvi document: the thumbnail with the canvas size
// (project pages, the open dialogs' preview, template lists) and a summary of
// size, resolution, layer count and comic template (the project view, a
// document checked before it becomes a brush image). They read the XML and at
// most the one thumbnail chunk, never a layer's pixels.
//
// A thumbnail is taken only when its sides lie within 1 … kKviThumbMaxSide and
// its chunk holds every pixel the sides declare (a chunk with no data at all
// sizes the image and leaves it as it was sized); anything else is false before
// the image is touched, so a damaged file never makes the reader read past its
// chunk or write past the image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/formats/vector/comic_template.h"

namespace neet {

class CImage32;

// The largest thumbnail side a file may declare.
inline constexpr int kKviThumbMaxSide = 4096;

// A document's summary, owned by the caller.
class CKVIDocumentInfo {
public:
    CKVIDocumentInfo() { Clear(); }
    // The five numbers back to their defaults; comic is left as it is.
    void Clear();
    // Fills the summary from a kvi XML file. False (defaults in place) when
    // it cannot be read, is not well-formed or has no "Kovrin" root; then
    // width, height and dpi are the root's (0 when absent or malformed), the
    // Layer elements are counted, and every "comic" object of a "vector"
    // layer raises comicCount, the last one's template landing in comic.
    bool Open(const std::wstring& path);
    // The same from XML bytes (a kvp file's first part).
    bool OpenMem(const void* xml, size_t size);

    int width = 1;
    int height = 1;
    int dpi = 600;
    int layerCount = 0;
    int comicCount = 0;
    TComicTemplate comic;
};

// The thumbnail of a kvi pair: the XML file and the chunk file, whose size
// must equal expectedLength (false at once otherwise), its container starting
// at offset. width and height receive the canvas size once the root is found.
bool OpenKVIThumb(CImage32* image, const std::wstring& xmlPath, const std::wstring& chunkPath, uint64_t offset,
                  uint64_t expectedLength, int* width, int* height);
// The same from XML bytes, the chunk searched in the file at chunkPath from
// offset (end is not used). A missing root leaves the outputs.
bool OpenKVIThumbFast(CImage32* image, const std::vector<uint8_t>& xml, const std::wstring& chunkPath, uint64_t offset,
                      uint64_t end, int* width, int* height);

}  // namespace neet
