// Saving a document as a kvi pair: the XML description (X.kvi) and its chunk
// container (X.kvibin), or the XML alone beside chunks that go into a
// caller's open container (autosave, kvp saves).
//
// The save first opens its files, so a folder that does not exist changes
// nothing; then stamps the document (a missing creation time, the save count
// raised by one), draws the thumbnail, optimises the raster layers' tiles,
// builds the whole XML and a plan of chunks (each a name and its writer, in
// the file's order), prints the XML and last runs the plan. The XML never
// depends on a chunk's bytes.
//
// A pair is replaced as one: X.kvi.new and X.kvibin.new are written and
// synced beside their targets; the old X.kvibin becomes X.kvibin.old; the new
// container, then the new XML take their places; X.kvibin.old goes.
// RecoverKVIPair finishes a save killed between those steps, so the pair on
// disk is always the old one or the new one; every save calls it first. A
// save that fails leaves the old pair as it was.
//
// Nothing here locks: the caller holds the document for the whole save.
#pragma once

#include <functional>
#include <string>

namespace neet {

class CKVISaveInfo;
class CMangaEngine;
class CPackerEncode;

// The XML at kviPath and the chunks at kvibinPath, or into info->packer
// (then only the XML file is written, beside its path and renamed over it).
// False, with the old files as they were, when a file cannot be opened or
// written, a chunk (thumbnail, profile, layer, object or material) cannot be
// packed or added, or both paths name the same file. A failure after the
// files were opened still leaves the document stamped.
bool SaveKVI(CMangaEngine* engine, const std::wstring& kviPath, const std::wstring& kvibinPath, CKVISaveInfo* info);
// The container beside the XML: kviPath with its extension replaced by
// ".kvibin". False for a name without extension (it gives no second path).
bool SaveKVI(CMangaEngine* engine, const std::wstring& kviPath, CKVISaveInfo* info);

// The save's work for a writer that places the parts in a file of its own
// (the kvp save): stamps the document, builds the XML and its chunk plan,
// hands the XML to beforeChunks, then writes every chunk into packer
// (info.packer is not looked at). False when beforeChunks or a chunk failed.
bool SaveKVIInto(CMangaEngine* engine, const CKVISaveInfo& info, CPackerEncode& packer,
                 const std::function<bool(const std::string&)>& beforeChunks);

// Finishes or undoes a pair save that was cut short (links followed as a
// save follows them). With X.kvibin.old there, a remaining X.kvi.new means
// the XML was not replaced yet: X.kvibin.old goes back; otherwise it is
// deleted. Then leftover X.kvi.new and X.kvibin.new files go. False when a
// step of that failed, or for a name without extension.
bool RecoverKVIPair(const std::wstring& kviPath);
bool RecoverKVIPair(const std::wstring& kviPath, const std::wstring& kvibinPath);

}  // namespace neet
