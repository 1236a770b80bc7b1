#include "engine/formats/native/kvi_save.h"

#include <fcntl.h>
#include <unistd.h>

#include <tinyxml2.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/file.h"
#include "engine/base/file_error.h"
#include "engine/base/text.h"
#include "engine/base/thread.h"
#include "engine/base/xml.h"
#include "engine/document/color_management.h"
#include "engine/document/compositor.h"
#include "engine/document/engine.h"
#include "engine/document/layer_store.h"
#include "engine/formats/native/kvi_xml.h"
#include "engine/formats/native/layer_overlay_file.h"
#include "engine/formats/pac/layer_binary.h"
#include "engine/formats/pac/pac.h"
#include "engine/formats/vector/vector_layer_save.h"
#include "engine/image/resample.h"

namespace neet {

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

namespace {

// The names beside a pair's files while it is replaced.
const std::wstring kNewSuffix = L".new";
const std::wstring kOldSuffix = L".old";

// One chunk of the plan: run in order after the XML is printed. layer is the
// table index whose progress step it belongs to, −1 for the document's own.
struct CChunkStep {
    int layer;
    std::function<bool(CPackerEncode&)> write;
};

// A rename of the pair protocol, which a test may stop like any step of a
// replacing write.
bool RenameStep(const std::wstring& from, const std::wstring& to) {
    if (detail::gReplaceStep && !detail::gReplaceStep(detail::TReplaceStep::kRename)) return false;
    return std::rename(unicode_to_utf8(from).c_str(), unicode_to_utf8(to).c_str()) == 0;
}

// Makes the renames in the folder of path durable.
void SyncFolder(const std::wstring& path) {
    std::wstring folder = GetFileFolder(path);
    if (folder.empty()) folder = L".";
    const int fd = ::open(unicode_to_utf8(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The composite of the document scaled into the image: over white when the
// background is transparent, else over the background colour.
void DrawSaveThumbnail(CMangaEngine& engine, CImage32& thumb) {
    CRasterizeOption option;
    option.SetBGColor(&engine);
    if (engine.checkerBG) option.bgColor = TBpp32(0xFFFFFFFFu);
    Tile32 full;
    if (!engine.raster || !full.Resize(engine.width, engine.height)) return;
    engine.raster->Rasterize(&full, option);
    Stretch32(&thumb, &full, 0, 0, thumb.Width(), thumb.Height(), StretchAreaAverage, nullptr);
}

// Frees flat tiles and clears the colour of transparent pixels of a raster
// layer, as the tile chunks expect.
void OptimizeLayer(CMangaLayer& layer) {
    if (!layer.TypeBitmap()) return;
    WithKindStore(layer, [](auto& store, auto&) {
        for (int row = 0; row < store.Rows(); ++row)
            for (int col = 0; col < store.Cols(); ++col) store.OptimizeTile(col, row, true);
    });
}

// The Layer element of table index n and its chunks, in the file's order.
XMLElement* PlanLayer(XMLDocument& doc, CMangaLayer* layer, int n, const CKVISaveInfo& info,
                      std::vector<CChunkStep>& plan) {
    XMLElement* e = doc.NewElement("Layer");
    SetLayerAttributes(*e, *layer, n);
    const std::string img = KviLayerChunk(n);
    // Every layer has a step, so that progress counts folders too.
    plan.push_back({n, [](CPackerEncode&) { return true; }});
    if (layer->TypeBitmap())
        plan.push_back(
            {n, [layer, img, &info](CPackerEncode& p) { return SaveKVILayerBinary(p, 2, img, *layer, info); }});
    if (layer->IsVector()) {
        const std::string prefix = KviVectorChunkPrefix(n);
        SaveVectorLayerElements(layer, *e, prefix, true);
        plan.push_back({n, [layer, prefix](CPackerEncode& p) { return SaveVectorLayerChunks(layer, p, prefix); }});
    }
    if (layer->overlay.Exists()) {
        const std::string prefix = KviOverlayChunkPrefix(n);
        SaveLayerOverlayElements(layer, *e, prefix);
        plan.push_back({n, [layer, prefix](CPackerEncode& p) { return SaveLayerOverlayChunks(layer, p, prefix); }});
    }
    SetLayerKindAttributes(*e, *layer);
    if (layer->IsText())
        plan.push_back(
            {n, [layer, img, &info](CPackerEncode& p) { return SaveKVILayerBinary(p, 2, img, *layer, info); }});
    SetLayerTypeAttribute(*e, *layer);
    return e;
}

// The bytes the chunk writes, compressed with zlib.
std::function<bool(CPackerEncode&)> BytesChunk(const void* data, size_t size, const char* name) {
    return [data, size, name](CPackerEncode& p) { return p.AddData(data, size, name, 1); };
}

// Builds the whole XML and the chunk plan; the document is stamped and its
// raster tiles optimised on the way.
std::string BuildDocument(CMangaEngine& engine, const CKVISaveInfo& info, CImage32& thumb,
                          std::vector<CChunkStep>& plan) {
    XMLDocument doc;
    doc.InsertEndChild(doc.NewDeclaration());
    XMLElement* root = NewKovrinElement(doc, engine);
    root->InsertEndChild(NewCreateTimeElement(doc, engine, info.keepRevision));
    root->InsertEndChild(NewUpdateTimeElement(doc, engine, info.keepRevision));

    // Drawn before any tile is optimised.
    int tw = 1, th = 1;
    KviThumbSize(engine.width, engine.height, &tw, &th);
    thumb.Resize(tw, th);
    thumb.Fill(TBpp32(0xFFFFFFFFu));
    DrawSaveThumbnail(engine, thumb);
    plan.push_back({-1, BytesChunk(thumb.PixelAddress(0, 0), static_cast<size_t>(tw) * th * 4, kKviThumbChunk)});
    root->InsertEndChild(NewThumbElement(doc, tw, th));

    root->InsertEndChild(NewSnapsElement(doc, engine.snaps));
    root->InsertEndChild(NewGuidesElement(doc, engine.guides));
    const CMangaEngineCMS& cms = *engine.cms;
    if (cms.HasProfileRGB() && !cms.ProfileDataRGB().empty())
        plan.push_back({-1, BytesChunk(cms.ProfileDataRGB().data(), cms.ProfileDataRGB().size(), kKviIccRgbChunk)});
    if (cms.HasProfileCMYK() && !cms.ProfileDataCMYK().empty())
        plan.push_back({-1, BytesChunk(cms.ProfileDataCMYK().data(), cms.ProfileDataCMYK().size(), kKviIccCmykChunk)});
    root->InsertEndChild(NewICCProfilesElement(doc, cms));
    if (XMLElement* guide = NewComicGuideElement(doc, engine.comicGuide)) root->InsertEndChild(guide);

    const int count = engine.layers.Count();
    XMLElement* layers = NewLayersElement(doc, count > 0 ? engine.layers.Current() : -1);
    for (int n = 0; n < count; ++n) OptimizeLayer(*engine.layers[n]);
    for (int n = 0; n < count; ++n) layers->InsertEndChild(PlanLayer(doc, engine.layers[n], n, info, plan));
    root->InsertEndChild(layers);
    doc.InsertEndChild(root);
    return PrintXml(doc);
}

// Runs the plan; the first failure is reported, the rest still run so that
// one damaged layer does not hide what else failed. Progress comes per layer
// as its chunks are written.
bool RunPlan(const std::vector<CChunkStep>& plan, CPackerEncode& packer, int layerCount, TCallbackFunc callback) {
    bool ok = true;
    TFileError why = FILE_OK;
    int reported = -1;
    for (const CChunkStep& step : plan) {
        if (step.layer >= 0 && step.layer != reported) {
            reported = step.layer;
            CallbackStep(callback, step.layer, layerCount);
        }
        if (!step.write(packer) && ok) {
            ok = false;
            why = FileError() == FILE_OK ? FILE_WRITE : FileError();
        }
    }
    return ok ? true : FileFail(why);
}

// Puts the synced new files of a pair in place of the old ones.
bool ReplacePair(const std::wstring& kvi, const std::wstring& kvibin) {
    const std::wstring old = kvibin + kOldSuffix;
    const bool hadOld = IsFileExists(kvibin);
    if (hadOld && !RenameStep(kvibin, old)) return false;
    if (!RenameStep(kvibin + kNewSuffix, kvibin)) {
        if (hadOld) RenameStep(old, kvibin);
        return false;
    }
    if (!RenameStep(kvi + kNewSuffix, kvi)) {
        if (hadOld) RenameStep(old, kvibin);
        return false;
    }
    SyncFolder(kvi);
    if (hadOld) NRemoveFile(old);
    return true;
}

bool SaveWithOwnContainer(CMangaEngine& engine, const std::wstring& kviPath, const std::wstring& kvibinPath,
                          const CKVISaveInfo& info) {
    const std::wstring kvi = ReplaceTargetPath(kviPath);
    const std::wstring kvibin = ReplaceTargetPath(kvibinPath);
    if (kvi.empty() || kvibin.empty()) return FileFail(FILE_OPEN);
    if (kvi == kvibin) return FileFail(FILE_FORMAT);
    RecoverKVIPair(kvi, kvibin);

    CPackerEncode packer;
    CFileReplace xml;
    if (!packer.Open(kvibin + kNewSuffix) || !xml.Open(kvi + kNewSuffix)) return FileFail(FILE_OPEN);

    CImage32 thumb;
    std::vector<CChunkStep> plan;
    const std::string text = BuildDocument(engine, info, thumb, plan);
    if (!RunPlan(plan, packer, engine.layers.Count(), info.callback)) return false;
    if (!xml.WriteAll(text.data(), text.size()) || !packer.Save() || !xml.Commit()) {
        NRemoveFile(kvibin + kNewSuffix);
        NRemoveFile(kvi + kNewSuffix);
        return FileFail(FILE_WRITE);
    }
    if (!ReplacePair(kvi, kvibin)) {
        RecoverKVIPair(kvi, kvibin);
        return FileFail(FILE_WRITE);
    }
    SetFileError(FILE_OK);
    return true;
}

bool SaveIntoPacker(CMangaEngine& engine, const std::wstring& kviPath, const CKVISaveInfo& info) {
    CFileReplace xml;
    if (!xml.Open(kviPath)) return FileFail(FILE_OPEN);
    CImage32 thumb;
    std::vector<CChunkStep> plan;
    const std::string text = BuildDocument(engine, info, thumb, plan);
    if (!RunPlan(plan, *info.packer, engine.layers.Count(), info.callback)) return false;
    if (!xml.WriteAll(text.data(), text.size()) || !xml.Commit()) return FileFail(FILE_WRITE);
    SetFileError(FILE_OK);
    return true;
}

}  // namespace

bool SaveKVIInto(CMangaEngine* engine, const CKVISaveInfo& info, CPackerEncode& packer,
                 const std::function<bool(const std::string&)>& beforeChunks) {
    CImage32 thumb;
    std::vector<CChunkStep> plan;
    const std::string text = BuildDocument(*engine, info, thumb, plan);
    if (!beforeChunks(text)) return FileFail(FILE_WRITE);
    return RunPlan(plan, packer, engine->layers.Count(), info.callback);
}

bool SaveKVI(CMangaEngine* engine, const std::wstring& kviPath, const std::wstring& kvibinPath, CKVISaveInfo* info) {
    const CKVISaveInfo defaults;
    const CKVISaveInfo& options = info ? *info : defaults;
    if (options.packer) return SaveIntoPacker(*engine, kviPath, options);
    return SaveWithOwnContainer(*engine, kviPath, kvibinPath, options);
}

bool SaveKVI(CMangaEngine* engine, const std::wstring& kviPath, CKVISaveInfo* info) {
    const std::wstring kvibin = KviBinPath(kviPath);
    // A name without extension gives no second file: the container would
    // overwrite the XML.
    if (kvibin == kviPath) return FileFail(FILE_FORMAT);
    return SaveKVI(engine, kviPath, kvibin, info);
}

bool RecoverKVIPair(const std::wstring& kviPath, const std::wstring& kvibinPath) {
    const std::wstring kvi = ReplaceTargetPath(kviPath);
    const std::wstring kvibin = ReplaceTargetPath(kvibinPath);
    if (kvi.empty() || kvibin.empty() || kvi == kvibin) return false;
    bool ok = true;
    const std::wstring old = kvibin + kOldSuffix;
    if (IsFileExists(old)) {
        // The XML still waiting means it was never replaced: the old
        // container belongs to the XML in place.
        if (IsFileExists(kvi + kNewSuffix))
            ok = std::rename(unicode_to_utf8(old).c_str(), unicode_to_utf8(kvibin).c_str()) == 0;
        else
            ok = NRemoveFile(old);
    }
    for (const std::wstring& leftover : {kvi + kNewSuffix, kvibin + kNewSuffix})
        if (IsFileExists(leftover) && !NRemoveFile(leftover)) ok = false;
    if (ok) SyncFolder(kvi);
    return ok;
}

bool RecoverKVIPair(const std::wstring& kviPath) {
    const std::wstring kvibin = KviBinPath(kviPath);
    if (kvibin == kviPath) return false;
    return RecoverKVIPair(kviPath, kvibin);
}

}  // namespace neet
