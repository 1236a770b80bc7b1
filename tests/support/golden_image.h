// Golden images: a result compared pixel for pixel with a fixture in
// tests/data, for generators whose random draws and blend order fix every
// pixel. A fixture is a netpbm PAM file (any image viewer opens it): 32-bit
// images as RGB_ALPHA (bytes R, G, B, A), 8-bit ones as GRAYSCALE, 1-bit
// ones as BLACKANDWHITE with the values 0 and 1.
//
// After a deliberate change of a generator, run the test once with
// KV_UPDATE_GOLDEN=1 in the environment: it writes the fixtures from the
// results (and passes), then commit them with the change.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/image/image_fwd.h"
#include "engine/image/point_access.h"

namespace kvtest {

namespace golden_detail {

template <class TImage>
struct Format;
template <>
struct Format<neet::Tile32> {
    static constexpr int depth = 4, maxval = 255;
    static constexpr const char* tuple = "RGB_ALPHA";
    static void Put(std::vector<uint8_t>& out, neet::TBpp32 p) { out.insert(out.end(), {p.r, p.g, p.b, p.a}); }
};
template <>
struct Format<neet::Tile8> {
    static constexpr int depth = 1, maxval = 255;
    static constexpr const char* tuple = "GRAYSCALE";
    static void Put(std::vector<uint8_t>& out, neet::TBpp8 p) { out.push_back(p.value); }
};
template <>
struct Format<neet::Tile1> {
    static constexpr int depth = 1, maxval = 1;
    static constexpr const char* tuple = "BLACKANDWHITE";
    static void Put(std::vector<uint8_t>& out, neet::TBpp1 p) { out.push_back(p.value); }
};

template <class TImage>
std::string Header(const TImage& img) {
    using F = Format<TImage>;
    std::ostringstream s;
    s << "P7\nWIDTH " << img.Width() << "\nHEIGHT " << img.Height() << "\nDEPTH " << F::depth << "\nMAXVAL "
      << F::maxval << "\nTUPLTYPE " << F::tuple << "\nENDHDR\n";
    return s.str();
}

}  // namespace golden_detail

// Whether the image equals the fixture tests/data/<name>.pam (header and
// every byte); on a difference, the first differing pixel and how many differ.
template <class TImage>
::testing::AssertionResult MatchesGolden(const TImage& img, const std::string& name) {
    using F = golden_detail::Format<TImage>;
    const std::string path = std::string(KV_TEST_DATA_DIR) + "/" + name + ".pam";
    std::vector<uint8_t> bytes;
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x) F::Put(bytes, neet::PointGet(&img, x, y));
    const std::string header = golden_detail::Header(img);

    if (const char* update = std::getenv("KV_UPDATE_GOLDEN"); update != nullptr && std::string(update) == "1") {
        std::ofstream out(path, std::ios::binary);
        out << header;
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) return ::testing::AssertionFailure() << "cannot write " << path;
        return ::testing::AssertionSuccess() << "wrote " << path;
    }

    std::ifstream in(path, std::ios::binary);
    if (!in) return ::testing::AssertionFailure() << "no fixture " << path << " (KV_UPDATE_GOLDEN=1 writes it)";
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.compare(0, header.size(), header) != 0)
        return ::testing::AssertionFailure() << path << ": header differs from\n" << header;
    if (file.size() != header.size() + bytes.size())
        return ::testing::AssertionFailure()
               << path << ": " << file.size() - header.size() << " data bytes, " << bytes.size() << " expected";
    int differing = 0, first = -1;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (static_cast<uint8_t>(file[header.size() + i]) == bytes[i]) continue;
        if (first < 0) first = static_cast<int>(i / F::depth);
        ++differing;
    }
    if (differing == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << path << ": " << differing << " bytes differ, the first at pixel ("
                                         << first % img.Width() << ", " << first / img.Width() << ")";
}

}  // namespace kvtest
