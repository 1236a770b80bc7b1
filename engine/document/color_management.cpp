/*
 * Holds ICC profiles in fixed slots (a monitor profile, the document's RGB and CMYK profiles, and
 * a built-in sRGB display fallback) and lazily builds LittleCMS transforms for three routes: RGB
 * to display, RGB to CMYK, and CMYK to display. Transforms are cached per route behind atomics and
 * a creation mutex. Opening a profile does not rebuild them, so RefreshTransform must follow any
 * profile or setting change. Image conversions unpack 32-bit pixels row by row into packed RGB
 * bytes, run the transforms and write the colour back with alpha kept.
 */
#include "engine/document/color_management.h"

#include <lcms2.h>

#include <cstring>

#include "engine/base/file.h"
#include "engine/document/embedded_profile.h"
#include "engine/image/clip.h"
#include "engine/image/image.h"
#include "platform/win/color_profile.h"

namespace neet {

namespace {

// Byte size of the profile name buffer, and wchar_t count of the colour directory buffer.
constexpr int kNameBuffer = 256;
constexpr int kRGBBytes = 3;
constexpr int kCMYKChannels = 4;

// Which profiles and formats each transform joins, by TransformType; a
// negative slot is the display profile in use.
struct TTransformDesc {
    int from;
    cmsUInt32Number inFormat;
    int to;
    cmsUInt32Number outFormat;
};
constexpr int kDisplay = -1;
// Indexed by transform type, so the rows must follow the TransformType order; the CMYK side uses
// 16-bit channels.
constexpr TTransformDesc kTransformDesc[CMangaEngineCMS::kTransforms] = {
    {CMangaEngineCMS::RGBProfile, TYPE_RGB_8, kDisplay, TYPE_RGB_8},
    {CMangaEngineCMS::RGBProfile, TYPE_RGB_8, CMangaEngineCMS::CMYKProfile, TYPE_CMYK_16},
    {CMangaEngineCMS::CMYKProfile, TYPE_CMYK_16, kDisplay, TYPE_RGB_8},
};

bool ValidType(int type) { return type >= 0 && type < CMangaEngineCMS::kTransforms; }
bool ValidSlot(int slot) { return slot >= 0 && slot < CMangaEngineCMS::kProfiles; }

}  // namespace

// The sRGB fallback exists from construction, so ProfileDisp has a profile before any is opened,
// provided creating it succeeded.
CMangaEngineCMS::CMangaEngineCMS() { InitProfileDispSRGB(); }

// Transforms are deleted before the profiles they were built from are closed.
CMangaEngineCMS::~CMangaEngineCMS() {
    FreeTransform();
    for (int slot = 0; slot < kProfiles; ++slot) ClearProfile(slot);
}

void CMangaEngineCMS::Copy(const CMangaEngineCMS* src) {
    if (src == nullptr || src == this) return;
    // Profiles are reopened from their stored bytes so each object owns its own handles. The
    // built-in sRGB slot stores no bytes and is not copied, and a slot that is empty in src leaves
    // this object's slot as it was.
    for (int slot : {DispProfile, RGBProfile, CMYKProfile}) {
        const std::vector<uint8_t>& bytes = src->profileData[slot];
        if (src->profile[slot] != nullptr && !bytes.empty())
            OpenProfile(slot, bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
    enabled = src->enabled;
    softProof = src->softProof;
    intent = src->intent;
    blackPoint = src->blackPoint;
    useMonitorProfile = src->useMonitorProfile;
    // The transforms are rebuilt after the settings are taken over, because intent and black point
    // enter every transform.
    RefreshTransform();
}

// --- profiles ---

bool CMangaEngineCMS::OpenProfile(int slot, const void* bytes, uint32_t count) {
    if (!ValidSlot(slot)) return false;
    // The slot is emptied before the input is checked, so null or empty bytes, or bytes LittleCMS
    // rejects, leave it empty; cached transforms are not touched here.
    ClearFailed();
    ClearProfile(slot);
    if (bytes == nullptr || count == 0) return false;
    cmsHPROFILE h = cmsOpenProfileFromMem(bytes, count);
    if (h == nullptr) return false;
    profile[slot] = h;
    profileName[slot] = GetProfileName(h);
    const auto* p = static_cast<const uint8_t*>(bytes);
    // The bytes are kept so that Copy can reopen the profile in another object.
    profileData[slot].assign(p, p + count);
    return true;
}

void CMangaEngineCMS::ClearProfile(int slot) {
    if (!ValidSlot(slot)) return;
    if (profile[slot] != nullptr) cmsCloseProfile(profile[slot]);
    profile[slot] = nullptr;
    profileData[slot].clear();
    profileName[slot].clear();
}

void CMangaEngineCMS::InitProfileDispSRGB() {
    ClearProfile(DefaultDispProfile);
    profile[DefaultDispProfile] = cmsCreate_sRGBProfile();
    if (profile[DefaultDispProfile] != nullptr)
        profileName[DefaultDispProfile] = GetProfileName(profile[DefaultDispProfile]);
}

TCmsHandle CMangaEngineCMS::ProfileDisp() const {
    // Falls back to the sRGB slot when the monitor profile is switched off or was never opened.
    return useMonitorProfile && profile[DispProfile] != nullptr ? profile[DispProfile] : profile[DefaultDispProfile];
}

std::string CMangaEngineCMS::ProfileNameDisp() const {
    return useMonitorProfile && profile[DispProfile] != nullptr ? profileName[DispProfile]
                                                                : profileName[DefaultDispProfile];
}

// --- profiles embedded in image files ---

bool CMangaEngineCMS::TakeEmbeddedProfile(bool found, const std::vector<uint8_t>& bytes) {
    if (!found) return false;
    // Transforms are refreshed even when opening failed and the RGB slot was emptied. Colour
    // management is switched on only when the display transform can then be built, and it is never
    // switched off here.
    const bool set = OpenProfile(RGBProfile, bytes.data(), static_cast<uint32_t>(bytes.size()));
    RefreshTransform();
    if (CanTransformDisp()) enabled = true;
    return set;
}

bool CMangaEngineCMS::OpenProfilePNG(std::span<const uint8_t> file) {
    std::vector<uint8_t> bytes;
    const bool found = FindPngProfile(file, &bytes);
    return TakeEmbeddedProfile(found, bytes);
}

bool CMangaEngineCMS::OpenProfileJpeg(std::span<const uint8_t> file) {
    std::vector<uint8_t> bytes;
    const bool found = FindJpegProfile(file, &bytes);
    return TakeEmbeddedProfile(found, bytes);
}

bool CMangaEngineCMS::OpenProfilePNG(const std::wstring& path) {
    CFileRead f;
    if (!f.Open(path)) return false;
    return OpenProfilePNG(std::span<const uint8_t>(f.Data(), f.Size()));
}

bool CMangaEngineCMS::OpenProfileJpeg(const std::wstring& path) {
    CFileRead f;
    if (!f.Open(path)) return false;
    return OpenProfileJpeg(std::span<const uint8_t>(f.Data(), f.Size()));
}

std::wstring CMangaEngineCMS::GetICCDirectory() {
    wchar_t buffer[kNameBuffer] = {};
    // The size passed is the buffer's byte count, not its character count.
    uint32_t size = sizeof(buffer);
    if (!win::GetColorDirectoryW(nullptr, buffer, &size)) return std::wstring();
    return std::wstring(buffer);
}

bool CMangaEngineCMS::CheckICCProfile(const void* bytes, uint32_t count, ColorMode* mode, std::string* description) {
    if (bytes == nullptr || count == 0) return false;
    cmsHPROFILE h = cmsOpenProfileFromMem(bytes, count);
    if (h == nullptr) return false;
    // Only RGB and CMYK spaces pass; for any other space the description is still written and mode
    // is left unchanged.
    bool ok = true;
    switch (cmsGetColorSpace(h)) {
    case cmsSigCmykData:
        if (mode != nullptr) *mode = ColorModeCMYK;
        break;
    case cmsSigRgbData:
        if (mode != nullptr) *mode = ColorModeRGB;
        break;
    default: ok = false; break;
    }
    if (description != nullptr) *description = GetProfileName(h);
    cmsCloseProfile(h);
    return ok;
}

std::string CMangaEngineCMS::GetProfileName(TCmsHandle h) {
    if (h == nullptr) return std::string();
    char buffer[kNameBuffer] = {};
    cmsGetProfileInfoASCII(h, cmsInfoDescription, cmsNoLanguage, cmsNoCountry, buffer, sizeof(buffer));
    buffer[kNameBuffer - 1] = '\0';
    return std::string(buffer);
}

bool CMangaEngineCMS::CheckPngChunkType(const char* a, const char* b) {
    return a != nullptr && b != nullptr && std::memcmp(a, b, 4) == 0;
}

// --- transforms ---

void CMangaEngineCMS::ClearFailed() {
    for (auto& f : transformFailed) f.store(false);
}

void CMangaEngineCMS::InitBadTransform() { ClearFailed(); }

void CMangaEngineCMS::FreeTransform() {
    // Each handle is swapped to null and deleted while the creation lock is held, so the locked
    // part of EnsureTransform cannot build into a slot that is being freed.
    std::lock_guard lock(createMutex_);
    for (auto& t : transform) {
        if (TCmsHandle h = t.exchange(nullptr)) cmsDeleteTransform(h);
    }
}

void CMangaEngineCMS::RefreshTransform() {
    // Old transforms go first, then the failure flags clear so Transform retries, then every route
    // is built with the current profiles and settings.
    FreeTransform();
    ClearFailed();
    CreateTransformAll();
}

TCmsHandle CMangaEngineCMS::EnsureTransform(int type) {
    if (!ValidType(type)) return nullptr;
    // Double-checked creation: an acquire load returns a built handle without locking, and under
    // the lock the slot is read again, so two threads asking at once create only one transform.
    if (TCmsHandle h = transform[type].load(std::memory_order_acquire)) return h;
    std::lock_guard lock(createMutex_);
    if (TCmsHandle h = transform[type].load(std::memory_order_relaxed)) return h;
    const TTransformDesc& d = kTransformDesc[type];
    TCmsHandle from = d.from == kDisplay ? ProfileDisp() : profile[d.from];
    TCmsHandle to = d.to == kDisplay ? ProfileDisp() : profile[d.to];
    // A missing profile returns null without storing anything, and a failed cmsCreateTransform
    // stores null, so both are retried on the next call unless Transform marks the route as
    // failed.
    if (from == nullptr || to == nullptr) return nullptr;
    TCmsHandle h = cmsCreateTransform(from, d.inFormat, to, d.outFormat, IntentLCMS(), TransformFlagLCMS());
    transform[type].store(h, std::memory_order_release);
    return h;
}

void CMangaEngineCMS::CreateTransform(int type) { EnsureTransform(type); }

void CMangaEngineCMS::CreateTransformAll() {
    for (int type = 0; type < kTransforms; ++type) EnsureTransform(type);
}

bool CMangaEngineCMS::CanTransform(int type) { return EnsureTransform(type) != nullptr; }

bool CMangaEngineCMS::CanTransformDisp() { return EnsureTransform(RGBToDisp) != nullptr; }

bool CMangaEngineCMS::CanTransformCMYK() {
    // Both routes are requested before the results are combined, so the second is built even when
    // the first fails.
    const bool toCMYK = EnsureTransform(RGBToCMYK) != nullptr;
    const bool back = EnsureTransform(CMYKToDisp) != nullptr;
    return toCMYK && back;
}

int CMangaEngineCMS::IntentLCMS() const {
    switch (intent) {
    case IntentPerceptual: return INTENT_PERCEPTUAL;
    case IntentSaturation: return INTENT_SATURATION;
    case IntentRelativeColorimetric: return INTENT_RELATIVE_COLORIMETRIC;
    case IntentAbsoluteColorimetric: return INTENT_ABSOLUTE_COLORIMETRIC;
    default: return INTENT_PERCEPTUAL;
    }
}

uint32_t CMangaEngineCMS::TransformFlagLCMS() const { return blackPoint ? cmsFLAGS_BLACKPOINTCOMPENSATION : 0; }

// --- conversions ---

bool CMangaEngineCMS::Transform(int type, const void* input, void* output, int count) {
    // A route marked failed is skipped until ClearFailed, which OpenProfile and RefreshTransform
    // call; a count of zero or less does nothing but still succeeds.
    if (!ValidType(type) || transformFailed[type].load()) return false;
    TCmsHandle h = EnsureTransform(type);
    if (h == nullptr) {
        transformFailed[type].store(true);
        return false;
    }
    if (count > 0) cmsDoTransform(h, input, output, static_cast<cmsUInt32Number>(count));
    return true;
}

template <class F>
void CMangaEngineCMS::ForEachRowRGB(CImage32* image, const NRECT& rect, F&& f) {
    if (image == nullptr) return;
    // The rect is clipped to the image first; an empty clip does nothing.
    TClipFillInfo c{rect.x, rect.y, rect.w, rect.h};
    if (!ClipFillInfo(image->ClipSize(), &c)) return;
    std::vector<uint8_t> rgb(size_t(c.w) * kRGBBytes);
    for (int y = c.y; y < c.y + c.h; ++y) {
        TBpp32* row = image->PixelAddress(c.x, y);
        uint8_t* q = rgb.data();
        for (int k = 0; k < c.w; ++k, q += kRGBBytes) {
            const uint32_t v = row[k].value;
            // Example: 0x80112233 packs to bytes 11 22 33; the write-back keeps the 0x80 alpha and
            // changes only the three colour bytes. A row whose callback fails is left as it was.
            q[0] = static_cast<uint8_t>(v >> 16);
            q[1] = static_cast<uint8_t>(v >> 8);
            q[2] = static_cast<uint8_t>(v);
        }
        if (!f(rgb.data(), c.w)) continue;
        q = rgb.data();
        for (int k = 0; k < c.w; ++k, q += kRGBBytes)
            row[k].value = (row[k].value & 0xFF000000u) | uint32_t(q[0]) << 16 | uint32_t(q[1]) << 8 | q[2];
    }
}

void CMangaEngineCMS::TransformDisp(CImage32* image, const NRECT& rect) {
    if (EnsureTransform(RGBToDisp) == nullptr) return;
    std::vector<uint8_t> out;
    ForEachRowRGB(image, rect, [&](uint8_t* rgb, int w) {
        out.resize(size_t(w) * kRGBBytes);
        // The display transform writes to a separate buffer, which is then copied back into the
        // row buffer.
        if (!Transform(RGBToDisp, rgb, out.data(), w)) return false;
        std::memcpy(rgb, out.data(), out.size());
        return true;
    });
}

void CMangaEngineCMS::TransformSoftProof(CImage32* image, const NRECT& rect) {
    if (!CanTransformCMYK()) return;
    std::vector<uint16_t> cmyk;
    ForEachRowRGB(image, rect, [&](uint8_t* rgb, int w) {
        cmyk.resize(size_t(w) * kCMYKChannels);
        // The 16-bit CMYK values go straight back into the row buffer as display RGB; if the first
        // step fails the second is skipped and the row stays unchanged.
        return Transform(RGBToCMYK, rgb, cmyk.data(), w) && Transform(CMYKToDisp, cmyk.data(), rgb, w);
    });
}

void CMangaEngineCMS::TransformAuto(CImage32* image, const NRECT& rect) {
    if (!enabled || EnsureTransform(RGBToDisp) == nullptr) return;
    // Soft proofing needs both CMYK routes; without them the plain display transform is used
    // instead.
    if (softProof && CanTransformCMYK())
        TransformSoftProof(image, rect);
    else
        TransformDisp(image, rect);
}

void CMangaEngineCMS::TransformAuto(CImage32* image) {
    if (image != nullptr) TransformAuto(image, NRECT(0, 0, image->Width(), image->Height()));
}

void CMangaEngineCMS::RGB8_To_CMYK16(const uint8_t* input, uint16_t* output, int count) {
    if (EnsureTransform(RGBToDisp) == nullptr) return;
    // The output is left untouched unless a display transform exists, soft proofing is on, and the
    // CMYK route has not failed; a failure to build that route marks it failed.
    if (!softProof || transformFailed[RGBToCMYK].load()) return;
    TCmsHandle h = EnsureTransform(RGBToCMYK);
    if (h == nullptr) {
        transformFailed[RGBToCMYK].store(true);
        return;
    }
    if (count > 0) cmsDoTransform(h, input, output, static_cast<cmsUInt32Number>(count));
}

// --- the profile list of the dialog ---

void CColorProfiles::AddProfile(const std::wstring& path) {
    CFileRead f;
    // Files too large for a 32-bit count are skipped because the check takes a 32-bit size;
    // unreadable files and files in other colour spaces are skipped too.
    if (!f.Open(path) || f.Size() > UINT32_MAX) return;
    CMangaEngineCMS::ColorMode mode = CMangaEngineCMS::ColorModeRGB;
    std::string name;
    if (!CMangaEngineCMS::CheckICCProfile(f.Data(), static_cast<uint32_t>(f.Size()), &mode, &name)) return;
    if (mode == CMangaEngineCMS::ColorModeCMYK) {
        // Paths and names are appended in pairs, so index i of a name list matches index i of its
        // path list.
        cmykPath.push_back(path);
        cmykName.push_back(name);
    } else {
        rgbPath.push_back(path);
        rgbName.push_back(name);
    }
}

void CColorProfiles::ClearProfile() {
    rgbPath.clear();
    rgbName.clear();
    cmykPath.clear();
    cmykName.clear();
}

// Names longer than n keep n characters plus "...": with n 5, "abcdefgh" becomes "abcde...", and n
// 0 turns any non-empty name into "...".
void CColorProfiles::AbbreviateName(int n) {
    if (n < 0) return;
    for (auto* list : {&rgbName, &cmykName})
        for (std::string& s : *list)
            if (s.size() > size_t(n)) s = s.substr(0, n) + "...";
}

}  // namespace neet
