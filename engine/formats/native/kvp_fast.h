// The fast kvp save: a new kvp file for a document last saved to an existing
// one, without compressing again the layers that have not changed since. The
// XML and the edited layers' chunks are written anew; every unchanged raster
// and text layer's chunk is copied byte for byte from the previous file, under
// the name its current index gives it. It relies on the layers' edited marks,
// which every successful kvp save clears.
//
// The new file is joined from the working pair beside the new path and takes
// that path only after the full check passed on it. The full check does not
// look at 64-bit layers, so the save itself makes sure that every unchanged
// raster or text layer, 64-bit ones included, got its chunk: when one got
// neither a written nor a copied chunk (the previous file damaged, or no layer
// of its id there), the save is false and nothing is written at the new path.
// The caller renames a successful result over the document's file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/thread.h"
#include "engine/formats/native/kvi_reader.h"

namespace neet {

class CMangaEngine;

// The options and results of one fast save, owned by the caller.
class CKVISaveFastInfo {
public:
    // Milliseconds of the kvi save, the reading of the previous file, the
    // merge and the full check, in that order; a save that stops early
    // records fewer.
    std::vector<uint64_t> stepTimes;
    // Milliseconds of each chunk copy, in copy order.
    std::vector<uint64_t> copyTimes;
    // How the previous file is read (its pixels never are); what the reader
    // reported stays in it.
    CKVIOpenInfo openInfo;
    TCallbackFunc callback = nullptr;
};

// previousPath: the document's kvp file; xmlPath and binPath: the working
// pair; newPath: the kvp file to write. False, writing nothing, when the
// previous path and the new path are the same string. Without a previous
// file it is SaveKVP to the new path. True when the new file was written
// and passed the full check; the edited marks are then cleared.
bool SaveKVPFast(CMangaEngine* doc, CKVISaveFastInfo* info, const std::wstring& previousPath,
                 const std::wstring& xmlPath, const std::wstring& binPath, const std::wstring& newPath);

}  // namespace neet
