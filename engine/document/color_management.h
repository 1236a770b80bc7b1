// Colour management of one document, on Little CMS 2: up to four ICC
// profiles (the built-in sRGB default display profile, the monitor's display
// profile, the CMYK profile, the RGB working profile), the user's settings and
// up to three transforms between them. TransformAuto converts the finished
// pixels of a 32-bit image for display, either straight into the display
// space or through the CMYK profile and back (soft proof); the CMYK export
// converts rows into 16-bit CMYK.
//
// Transforms are created when first needed and rebuilt by RefreshTransform,
// which every settings and profile change calls. Creation takes a lock and the
// handles are atomic, so the compositor's workers may convert at once and a
// transform is never created twice; a transform is shared by all of them.
// Opening and clearing profiles, the setters and RefreshTransform belong to
// the user-interface thread while no conversion runs.
//
// Nothing here shows a message: a missing profile leaves its transforms null
// and every conversion then leaves the pixels as they are.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "engine/base/rect.h"

namespace neet {

class CImage32;

// A Little CMS profile or transform handle (cmsHPROFILE, cmsHTRANSFORM), kept
// opaque so that only the colour code includes the library.
using TCmsHandle = void*;

class CMangaEngineCMS {
public:
    // The four profile slots.
    enum Profile : int32_t {
        DefaultDispProfile = 0,  // the built-in sRGB profile
        DispProfile = 1,         // the monitor's, from ICC bytes
        CMYKProfile = 2,
        RGBProfile = 3,  // the document's working space
    };
    static constexpr int kProfiles = 4;

    enum TransformType : int32_t {
        RGBToDisp = 0,
        RGBToCMYK = 1,
        CMYKToDisp = 2,
    };
    static constexpr int kTransforms = 3;

    // The library numbers saturation and relative colorimetric the other way
    // round (IntentLCMS).
    enum IntentType : int32_t {
        IntentPerceptual = 0,
        IntentSaturation = 1,
        IntentRelativeColorimetric = 2,
        IntentAbsoluteColorimetric = 3,
    };

    // The colour space CheckICCProfile reports.
    enum ColorMode : int32_t {
        ColorModeRGB = 0,
        ColorModeCMYK = 1,
    };

    // Opens the built-in sRGB profile into slot 0.
    CMangaEngineCMS();
    ~CMangaEngineCMS();
    CMangaEngineCMS(const CMangaEngineCMS&) = delete;
    CMangaEngineCMS& operator=(const CMangaEngineCMS&) = delete;

    // Takes src's display, RGB and CMYK profiles (those it has) and settings,
    // then rebuilds the transforms.
    void Copy(const CMangaEngineCMS* src);

    // --- profiles ---

    // Replaces the profile of slot 0 … 3 by the one in the ICC bytes. On
    // failure the slot is left empty. Transforms are not rebuilt here.
    bool OpenProfile(int slot, const void* bytes, uint32_t count);
    bool OpenProfileDisp(const void* bytes, uint32_t count) { return OpenProfile(DispProfile, bytes, count); }
    bool OpenProfileCMYK(const void* bytes, uint32_t count) { return OpenProfile(CMYKProfile, bytes, count); }
    bool OpenProfileRGB(const void* bytes, uint32_t count) { return OpenProfile(RGBProfile, bytes, count); }
    void ClearProfile(int slot);
    void ClearProfileDisp() { ClearProfile(DispProfile); }
    void ClearProfileCMYK() { ClearProfile(CMYKProfile); }
    void ClearProfileRGB() { ClearProfile(RGBProfile); }
    // Slot 0 again holds the built-in sRGB profile.
    void InitProfileDispSRGB();

    // A display profile exists: the monitor's or the default one.
    bool HasProfileDisp() const { return profile[DispProfile] != nullptr || profile[DefaultDispProfile] != nullptr; }
    bool HasProfileRGB() const { return profile[RGBProfile] != nullptr; }
    bool HasProfileCMYK() const { return profile[CMYKProfile] != nullptr; }
    // The display profile: the monitor's when it is loaded and in use, else
    // the default one.
    TCmsHandle ProfileDisp() const;
    TCmsHandle ProfileRGB() const { return profile[RGBProfile]; }
    TCmsHandle ProfileCMYK() const { return profile[CMYKProfile]; }
    // The bytes each slot was opened from (the monitor's for Disp).
    const std::vector<uint8_t>& ProfileDataDisp() const { return profileData[DispProfile]; }
    const std::vector<uint8_t>& ProfileDataRGB() const { return profileData[RGBProfile]; }
    const std::vector<uint8_t>& ProfileDataCMYK() const { return profileData[CMYKProfile]; }
    // The description of the display profile in use (as ProfileDisp).
    std::string ProfileNameDisp() const;
    std::string ProfileNameRGB() const { return profileName[RGBProfile]; }
    std::string ProfileNameCMYK() const { return profileName[CMYKProfile]; }

    // --- profiles embedded in image files ---

    // The profile embedded in a PNG or JPEG file becomes the RGB working
    // profile, and colour management is switched on when a display transform
    // exists. True when slot 3 was set; a file without a profile changes
    // nothing. The span forms take the file's bytes.
    bool OpenProfilePNG(const std::wstring& path);
    bool OpenProfilePNG(std::span<const uint8_t> file);
    bool OpenProfileJpeg(const std::wstring& path);
    bool OpenProfileJpeg(std::span<const uint8_t> file);

    // The system's folder of installed profiles; empty when there is none.
    static std::wstring GetICCDirectory();
    // Whether the bytes are an RGB (mode 0) or CMYK (mode 1) profile; the
    // description is given for every profile that opens.
    static bool CheckICCProfile(const void* bytes, uint32_t count, ColorMode* mode, std::string* description);
    // The description of an open profile (at most 255 characters).
    static std::string GetProfileName(TCmsHandle profile);
    // Whether two 4-character chunk types are equal.
    static bool CheckPngChunkType(const char* a, const char* b);

    // --- settings (the setters only store; callers then RefreshTransform) ---

    bool Enabled() const { return enabled; }
    void SetEnabled(bool v) { enabled = v; }
    bool CMYKSoftProof() const { return softProof; }
    void SetCMYKSoftProof(bool v) { softProof = v; }
    int Intent() const { return intent; }
    void SetIntent(int v) { intent = v; }
    bool BlackPoint() const { return blackPoint; }
    void SetBlackPoint(bool v) { blackPoint = v; }
    bool UseMonitorProfile() const { return useMonitorProfile; }
    void SetUseMonitorProfile(bool v) { useMonitorProfile = v; }

    // --- transforms ---

    // Deletes the three transforms and creates again those whose profiles exist.
    void RefreshTransform();
    // Creates the transform of that type when it is missing and its profiles exist.
    void CreateTransform(int type);
    void CreateTransformAll();
    void FreeTransform();
    // Lets transforms whose creation failed be tried again.
    void InitBadTransform();
    bool CanTransform(int type);
    bool CanTransformDisp();
    // Both soft-proof transforms exist.
    bool CanTransformCMYK();
    // The Little CMS intent of `intent` (0 for an unknown value).
    int IntentLCMS() const;
    // Black point compensation when blackPoint is set, else 0.
    uint32_t TransformFlagLCMS() const;

    // --- conversions ---

    // count pixels of the type's input format into its output format: packed
    // 8-bit RGB or 16-bit CMYK. False when the transform cannot exist.
    bool Transform(int type, const void* input, void* output, int count);
    // The rectangle's RGB into the display space; alpha is never changed.
    void TransformDisp(CImage32* image, const NRECT& rect);
    // The rectangle's RGB through the CMYK profile into the display space.
    void TransformSoftProof(CImage32* image, const NRECT& rect);
    // Nothing unless enabled; the soft proof when it is on and possible,
    // else the display transform.
    void TransformAuto(CImage32* image, const NRECT& rect);
    void TransformAuto(CImage32* image);
    // Packed RGB into 16-bit CMYK for the CMYK export (soft proof on only).
    void RGB8_To_CMYK16(const uint8_t* input, uint16_t* output, int count);

    bool enabled = false;
    bool softProof = false;
    int32_t intent = IntentPerceptual;
    bool blackPoint = true;
    bool useMonitorProfile = true;
    std::atomic<TCmsHandle> transform[kTransforms] = {};
    TCmsHandle profile[kProfiles] = {};
    std::string profileName[kProfiles];
    std::vector<uint8_t> profileData[kProfiles];  // slot 0 stays empty: sRGB is built in
    std::atomic<bool> transformFailed[kTransforms] = {};

private:
    // The transform, created first when missing; null when it cannot exist.
    TCmsHandle EnsureTransform(int type);
    // Slot 3 from an image file's profile, then the transforms.
    bool TakeEmbeddedProfile(bool found, const std::vector<uint8_t>& bytes);
    void ClearFailed();
    // Each row's RGB through f, which converts w packed pixels in place.
    template <class F>
    void ForEachRowRGB(CImage32* image, const NRECT& rect, F&& f);

    std::mutex createMutex_;
};

// The ICC files the colour-management dialog offers: path and description of
// each RGB and each CMYK profile found.
class CColorProfiles {
public:
    // Reads the file and lists it when it is an RGB or CMYK profile.
    void AddProfile(const std::wstring& path);
    void ClearProfile();
    // Descriptions longer than n characters become their first n followed by "...".
    void AbbreviateName(int n);

    std::vector<std::wstring> rgbPath;
    std::vector<std::string> rgbName;
    std::vector<std::wstring> cmykPath;
    std::vector<std::string> cmykName;
};

}  // namespace neet
