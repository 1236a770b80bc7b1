// Helpers shared by the image file tests: files in a fresh folder, a
// little-endian byte builder for crafted files, tiled images with a pattern,
// and a scope that sets the image budget.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/formats/image/image_file.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/point_access.h"
#include "platform/win/message_box.h"
#include "tests/support/image_test_support.h"
#include "tests/support/test_support.h"

namespace kvtest {

inline std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

inline std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A fresh folder, removed at the end of the test.
struct TempFolder {
    std::string dir = MakeTempDir();
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string Path(const std::string& name) const { return dir + "/" + name; }
    std::wstring WPath(const std::string& name) const { return Wide(Path(name)); }
    // The names of the entries, to see that no temporary file was left behind.
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
        return out;
    }
};

// Little-endian (or, for PNG, big-endian) numbers appended to a byte vector.
struct Bytes {
    std::vector<uint8_t> v;
    Bytes& U8(uint32_t x) {
        v.push_back(static_cast<uint8_t>(x));
        return *this;
    }
    Bytes& U16(uint32_t x) { return U8(x).U8(x >> 8); }
    Bytes& U32(uint32_t x) { return U16(x).U16(x >> 16); }
    Bytes& BE32(uint32_t x) { return U8(x >> 24).U8(x >> 16).U8(x >> 8).U8(x); }
    Bytes& Str(const char* s) {
        while (*s) U8(static_cast<uint8_t>(*s++));
        return *this;
    }
    Bytes& Raw(const std::vector<uint8_t>& b) {
        v.insert(v.end(), b.begin(), b.end());
        return *this;
    }
    Bytes& Zero(size_t n) {
        v.insert(v.end(), n, 0);
        return *this;
    }
    size_t size() const { return v.size(); }
};

inline uint16_t Le16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
inline uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint32_t>(Le16(b, at)) | static_cast<uint32_t>(Le16(b, at + 2)) << 16;
}
inline void PutLe32(std::vector<uint8_t>& b, size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(x >> (8 * i));
}

// The reason of the latest failure, by name, so a mismatch prints readably.
inline std::string LastError() { return neet::ImageFileErrorName(neet::ImageFileError()); }
inline std::string ErrorName(neet::TImageFileError e) { return neet::ImageFileErrorName(e); }

// Sets the image budget for the length of a test.
struct BudgetScope {
    explicit BudgetScope(uint64_t bytes) { neet::SetImageFileLimits({bytes}); }
    ~BudgetScope() { neet::SetImageFileLimits({0}); }
};

// Answers every message box with OK and keeps its text, for the length of a test.
struct BoxRecorder {
    std::vector<std::wstring> texts;
    BoxRecorder() {
        win::SetMessageBoxHook([this](const win::MessageBoxRequest& r) {
            texts.push_back(r.text);
            EXPECT_EQ(r.flags & win::MB_ICONMASK, win::MB_ICONWARNING);
            return win::IDOK;
        });
    }
    ~BoxRecorder() { win::SetMessageBoxHook({}); }
};

// Fills the image with fn(x, y) pixel by pixel (tiles are created as needed).
template <class Img, class Fn>
void Paint(Img& img, Fn fn) {
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x) neet::PointSet(&img, x, y, fn(x, y));
}

}  // namespace kvtest
