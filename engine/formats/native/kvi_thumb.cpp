/*
 * Reads a kvi document's thumbnail and its summary (sides, dpi, layer and comic-template counts)
 * without loading the document. The XML comes from a file capped at XmlByteLimit or from bytes, is
 * parsed whole, and must have a Kovrin root. ReadThumb takes the Thumb element's sides, fetches
 * the chunk its "bin" attribute names from a container positioned at an offset, and copies the
 * rows into the image. CKVIDocumentInfo resets to its defaults before every open, so a failed open
 * leaves those values.
 */
#include "engine/formats/native/kvi_thumb.h"

#include <tinyxml2.h>

#include <cstring>

#include "engine/base/file.h"
#include "engine/base/file_error.h"
#include "engine/base/xml.h"
#include "engine/base/xml_limits.h"
#include "engine/formats/pac/pac.h"
#include "engine/image/image.h"

namespace neet {

namespace {

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

// A malformed number reads as an absent one.
int IntOr(const XMLElement* e, const char* name, int absent) {
    int v = absent;
    return AttributeInt(e, name, v) == kAttrNumber ? v : absent;
}

// Steps 4 to 6 of a thumbnail read, the chunk looked up in packer.
bool ReadThumb(CImage32* image, const XMLDocument& xml, CPackerDecode& packer, int* width, int* height) {
    const XMLElement* root = xml.FirstChildElement("Kovrin");
    if (!root) return FileFail(FILE_FORMAT);
    // The out sides are set before Thumb is checked, so a read that fails below may still have
    // written them.
    if (width) *width = IntOr(root, "width", 0);
    if (height) *height = IntOr(root, "height", 0);
    const XMLElement* thumb = root->FirstChildElement("Thumb");
    if (!thumb) return FileFail(FILE_FORMAT);
    const int w = IntOr(thumb, "width", 0);
    const int h = IntOr(thumb, "height", 0);
    // Bounding both sides keeps row * h below small enough for the size check.
    if (w < 1 || w > kKviThumbMaxSide || h < 1 || h > kKviThumbMaxSide) return FileFail(FILE_CORRUPT);
    TPackerHeader header;
    void* data = nullptr;
    if (!packer.Get(Attribute(thumb, "bin"), &header, &data)) return false;
    // From here the chunk's buffer is freed on every return.
    MallocBytes owned(static_cast<uint8_t*>(data));
    const size_t row = static_cast<size_t>(w) * 4;
    // An empty chunk still gives an image of the stated size, its pixels as Resize leaves them.
    if (header.decompressedSize == 0) return image->Resize(w, h) || FileFail(FILE_MEMORY);
    // For example, w=2 and h=3 need 2*4*3 = 24 bytes; fewer is truncated, and any bytes past that
    // are ignored.
    if (header.decompressedSize < row * static_cast<size_t>(h)) return FileFail(FILE_TRUNCATED);
    if (!image->Resize(w, h)) return FileFail(FILE_MEMORY);
    for (int y = 0; y < h; ++y) std::memcpy(image->PixelAddress(0, y), owned.get() + row * y, row);
    SetFileError(FILE_OK);
    return true;
}

// Steps 3 to 5 of the summary.
bool ReadSummary(CKVIDocumentInfo& info, const XMLDocument& xml) {
    const XMLElement* root = xml.FirstChildElement("Kovrin");
    if (!root) return FileFail(FILE_FORMAT);
    info.width = IntOr(root, "width", 0);
    info.height = IntOr(root, "height", 0);
    info.dpi = IntOr(root, "dpi", 0);
    if (const XMLElement* layers = root->FirstChildElement("Layers")) {
        // Every Layer element is counted, folders included; only vector layers are searched for
        // comic templates.
        for (const XMLElement* layer : TiChildren(layers, "Layer")) {
            ++info.layerCount;
            if (Attribute(layer, "type") != "vector") continue;
            for (const XMLElement* s : TiChildren(layer, "S")) {
                if (Attribute(s, "type") != "comic") continue;
                // Called for each comic S element, so comicCount counts all of them across layers.
                GetComicTemplateInfo(s, info.comic);
                ++info.comicCount;
            }
        }
    }
    SetFileError(FILE_OK);
    return true;
}

}  // namespace

// Defaults for a document whose attributes are absent or malformed.
void CKVIDocumentInfo::Clear() {
    width = 1;
    height = 1;
    dpi = 600;
    layerCount = 0;
    comicCount = 0;
}

bool CKVIDocumentInfo::Open(const std::wstring& path) {
    Clear();
    CFileRead file;
    // The file read is capped before parsing, so an oversized XML fails as an open error.
    if (!file.Open(path, XmlByteLimit())) return FileFail(FILE_OPEN);
    return OpenMem(file.Data(), file.Size());
}

bool CKVIDocumentInfo::OpenMem(const void* xml, size_t size) {
    Clear();
    XMLDocument parsed;
    if (!ParseXmlBytes(parsed, xml, size)) return false;
    if (!parsed.FirstChildElement("Kovrin")) return FileFail(FILE_FORMAT);
    return ReadSummary(*this, parsed);
}

bool OpenKVIThumb(CImage32* image, const std::wstring& xmlPath, const std::wstring& chunkPath, uint64_t offset,
                  uint64_t expectedLength, int* width, int* height) {
    CPackerDecode packer;
    if (!packer.Open(chunkPath)) return FileFail(FILE_OPEN);
    // The container's length is checked before the XML is read, so a cut or mismatched container
    // fails as corrupt.
    if (packer.Length() != expectedLength) return FileFail(FILE_CORRUPT);
    CFileRead file;
    if (!file.Open(xmlPath, XmlByteLimit())) return FileFail(FILE_OPEN);
    XMLDocument parsed;
    if (!ParseXmlBytes(parsed, file.Data(), file.Size())) return false;
    // Chunk names are then looked up in the part of the container that starts at offset.
    packer.SetOffset(offset);
    return ReadThumb(image, parsed, packer, width, height);
}

bool OpenKVIThumbFast(CImage32* image, const std::vector<uint8_t>& xml, const std::wstring& chunkPath, uint64_t offset,
                      uint64_t /*end*/, int* width, int* height) {
    // The bytes end in a NUL that is no part of the XML.
    const size_t size = !xml.empty() && xml.back() == 0 ? xml.size() - 1 : xml.size();
    XMLDocument parsed;
    if (!ParseXmlBytes(parsed, xml.data(), size)) return false;
    // A foreign XML fails here, before the container file is opened.
    if (!parsed.FirstChildElement("Kovrin")) return FileFail(FILE_FORMAT);
    CPackerDecode packer;
    if (!packer.Open(chunkPath)) return FileFail(FILE_OPEN);
    packer.SetOffset(offset);
    return ReadThumb(image, parsed, packer, width, height);
}

}  // namespace neet
