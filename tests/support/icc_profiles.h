// Small ICC profiles made with Little CMS, as the bytes of a profile file:
// sRGB, a linear-light RGB (so that converting it to sRGB changes every middle
// value), a grey profile, and a crude CMYK printer profile whose tables come
// from naive CMYK ↔ sRGB formulas. For the colour tests and benchmarks.
#pragma once

#include <lcms2.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kvtest {

// Takes ownership of p and closes it whenever it is non-null. The first save, with a null buffer,
// only reports the size, and the second fills a buffer of that size. A null profile or a failed
// save gives an empty vector.
inline std::vector<uint8_t> ProfileBytes(cmsHPROFILE p) {
    std::vector<uint8_t> bytes;
    cmsUInt32Number n = 0;
    if (p != nullptr && cmsSaveProfileToMem(p, nullptr, &n)) {
        bytes.resize(n);
        if (!cmsSaveProfileToMem(p, bytes.data(), &n)) bytes.clear();
    }
    if (p != nullptr) cmsCloseProfile(p);
    return bytes;
}

// Writes text as an en-US description tag. The profile keeps its own copy of the tag, so the
// string can be freed at once.
inline void SetDescription(cmsHPROFILE p, const char* text) {
    cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(mlu, "en", "US", text);
    cmsWriteTag(p, cmsSigProfileDescriptionTag, mlu);
    cmsMLUfree(mlu);
}

inline std::vector<uint8_t> SRGBProfile() { return ProfileBytes(cmsCreate_sRGBProfile()); }

// Uses the sRGB primaries and a white point of about D65, but with a gamma 1.0 curve on all three
// channels.
inline std::vector<uint8_t> LinearRGBProfile() {
    cmsCIExyY d65;
    cmsWhitePointFromTemp(&d65, 6504);
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    // One curve serves all three channels, and it is freed right after the profile is created,
    // since the profile holds copies.
    cmsToneCurve* curves[3] = {linear, linear, linear};
    cmsHPROFILE p = cmsCreateRGBProfile(&d65, &primaries, curves);
    cmsFreeToneCurve(linear);
    SetDescription(p, "Linear RGB");
    return ProfileBytes(p);
}

inline std::vector<uint8_t> GreyProfile() {
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    cmsHPROFILE p = cmsCreateGrayProfile(cmsD50_xyY(), gamma);
    cmsFreeToneCurve(gamma);
    return ProfileBytes(p);
}

namespace detail {

// Holds the sRGB ↔ Lab transforms that both samplers reach through their cargo pointer. They must
// stay alive until the tables are sampled.
struct CmykSamplers {
    cmsHTRANSFORM toLab;
    cmsHTRANSFORM fromLab;
};

inline cmsInt32Number CmykToLab(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
    const auto* s = static_cast<const CmykSamplers*>(cargo);
    // Scales a grid node's 16-bit CMYK to 0..1 and applies the naive formula: c = 0.5, k = 0.5
    // gives r = 0.25 and g = b = 0.5. Returning 1 lets sampling continue.
    const double c = in[0] / 65535.0, m = in[1] / 65535.0, y = in[2] / 65535.0, k = in[3] / 65535.0;
    const double rgb[3] = {(1 - c) * (1 - k), (1 - m) * (1 - k), (1 - y) * (1 - k)};
    cmsCIELab lab;
    cmsDoTransform(s->toLab, rgb, &lab, 1);
    cmsFloat2LabEncoded(out, &lab);
    return 1;
}

inline cmsInt32Number LabToCmyk(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
    const auto* s = static_cast<const CmykSamplers*>(cargo);
    cmsCIELab lab;
    cmsLabEncoded2Float(&lab, in);
    double rgb[3];
    cmsDoTransform(s->fromLab, &lab, rgb, 1);
    // Lab outside the sRGB gamut yields RGB beyond 0..1, hence the clamp. Then k = 1 − max and
    // each other channel is (1 − v − k)/(1 − k), so RGB (0.25, 0.5, 0.5) gives k = 0.5, c = 0.5, m
    // = y = 0. Pure black (k = 1) is guarded against dividing by zero.
    for (double& v : rgb) v = std::clamp(v, 0.0, 1.0);
    const double k = 1 - std::max({rgb[0], rgb[1], rgb[2]});
    for (int i = 0; i < 3; ++i) {
        const double v = k >= 1 ? 0 : (1 - rgb[i] - k) / (1 - k);
        out[i] = static_cast<cmsUInt16Number>(std::clamp(v, 0.0, 1.0) * 65535 + 0.5);
    }
    out[3] = static_cast<cmsUInt16Number>(k * 65535 + 0.5);
    return 1;
}

// grid is the number of points on each input axis. Sampling calls sampler once per node and fills
// the table before it joins the pipeline.
inline cmsPipeline* SampledPipeline(int in, int out, int grid, cmsSAMPLER16 sampler, CmykSamplers* cargo) {
    // Identity curves around the table: the shape a version 4 table tag takes.
    cmsPipeline* pipe = cmsPipelineAlloc(nullptr, in, out);
    cmsStage* clut = cmsStageAllocCLut16bit(nullptr, grid, in, out, nullptr);
    cmsStageSampleCLut16bit(clut, sampler, cargo, 0);
    cmsPipelineInsertStage(pipe, cmsAT_END, cmsStageAllocToneCurves(nullptr, in, nullptr));
    cmsPipelineInsertStage(pipe, cmsAT_END, clut);
    cmsPipelineInsertStage(pipe, cmsAT_END, cmsStageAllocToneCurves(nullptr, out, nullptr));
    return pipe;
}

}  // namespace detail

inline std::vector<uint8_t> CMYKProfile() {
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    detail::CmykSamplers s{cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0),
                           cmsCreateTransform(lab, TYPE_Lab_DBL, srgb, TYPE_RGB_DBL, INTENT_RELATIVE_COLORIMETRIC, 0)};
    cmsHPROFILE p = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(p, 4.3);
    cmsSetDeviceClass(p, cmsSigOutputClass);
    cmsSetColorSpace(p, cmsSigCmykData);
    cmsSetPCS(p, cmsSigLabData);
    cmsWriteTag(p, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    SetDescription(p, "Crude CMYK");
    // 5 points per CMYK axis make 625 nodes, and 9 points per Lab axis make 729.
    cmsPipeline* a2b = detail::SampledPipeline(4, 3, 5, &detail::CmykToLab, &s);
    cmsPipeline* b2a = detail::SampledPipeline(3, 4, 9, &detail::LabToCmyk, &s);
    cmsWriteTag(p, cmsSigAToB0Tag, a2b);
    cmsWriteTag(p, cmsSigBToA0Tag, b2a);
    cmsPipelineFree(a2b);
    cmsPipelineFree(b2a);
    // Sampling already ran inside SampledPipeline, so the transforms are no longer needed.
    cmsDeleteTransform(s.toLab);
    cmsDeleteTransform(s.fromLab);
    cmsCloseProfile(srgb);
    cmsCloseProfile(lab);
    return ProfileBytes(p);
}

}  // namespace kvtest
