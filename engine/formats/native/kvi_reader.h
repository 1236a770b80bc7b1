// Opening a kvi document: its XML (a file, or bytes a kvp file carried) and
// the PAC container that holds the layers' tile streams, the ICC profiles and
// the pixels of materials and objects. It is the one reader of both native
// document kinds, and it can also add a file's layers to an open document
// (import) or apply them to the layers of the same ids (update by id).
//
// Documents come from other machines, old versions, cut downloads and
// crashes, so the reader survives any bytes: the XML is refused before
// parsing when it would not fit the open's memory; a number that is not one
// takes the value of an absent attribute (where the layer attributes give
// no rule of their own); a layer whose sides pass FileLimits::maxSide or
// whose store would pass the budget is skipped and named in the missing
// list, as is a layer whose pixels, materials or objects could not be read
// whole (what was read stays); and after the read every id is unique and
// every folder holds exactly the block of layers directly below it.
//
// Nothing here locks: the caller holds the document's lock for an import,
// and a document being opened is not shown before the call returns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/thread.h"

namespace neet {

class CFontList;
class CMangaEngine;

// The options and results of one open. The reader only appends to the lists
// and never changes an option.
struct CKVIOpenInfo {
    // The names of the layers whose pixels, materials or objects were missing
    // or damaged, or that were too large to read, in layer order; the main
    // window lists them after opening.
    std::vector<std::wstring> missingLayers;
    // The file's layers are added above the active layer with ids moved past
    // the document's, fitted to its canvas; the document's own data stays.
    bool importMode = false;
    // The file's layers are applied to the document's layers of the same id
    // and kind (their objects and materials replaced); none is added.
    bool updateByID = false;
    // Layer pixel chunks are read (false: only the structure).
    bool readPixels = true;
    // Each layer's derived images are rebuilt after its pixels.
    bool refreshLayers = true;
    // The pixels of layers marked invisible are not read.
    bool skipHidden = false;
    // Milliseconds spent on each Layer element read to its end, and its name.
    std::vector<uint64_t> loadTimes;
    std::vector<std::wstring> layerNames;
};

// Reads the XML file and the container that lies in containerPath from
// containerOffset up to containerEnd, which must be that file's size. False
// (the document unchanged, nothing appended, FileError saying why) when the
// container cannot be opened, its size differs from containerEnd, the offset
// lies past the end, or the XML cannot be read, is too large or is not
// well-formed; true otherwise, also without a "Kovrin" root or "Layers". The
// document's path is not set. fonts may be null. The callback gets a step per
// Layer element; its answer is not heeded.
bool OpenKVI(CMangaEngine* doc, const std::wstring& xmlPath, const std::wstring& containerPath,
             uint64_t containerOffset, uint64_t containerEnd, const CFontList* fonts, CKVIOpenInfo* info,
             TCallbackFunc callback);
// The same with the XML as bytes (a kvp file's first part).
bool OpenKVI(CMangaEngine* doc, const void* xml, size_t xmlSize, const std::wstring& containerPath,
             uint64_t containerOffset, uint64_t containerEnd, const CFontList* fonts, CKVIOpenInfo* info,
             TCallbackFunc callback);

// The main window's open of a .kvi file: its pair is KviBinPath of the path,
// which must exist (else false, FileError OPEN); a save that was killed
// half-way is finished or rolled back first (RecoverKVIPair); the container
// starts at 0 and ends at the kvibin file's size.
bool OpenKVIFile(CMangaEngine* doc, const std::wstring& path, const CFontList* fonts, CKVIOpenInfo* info,
                 TCallbackFunc callback);

}  // namespace neet
