// What all image file writers share: a save that fails part-way leaves the
// file it would have replaced as it was.
#include <sys/resource.h>

#include <csignal>
#include <functional>

#include "engine/formats/image/bmp_file.h"
#include "engine/formats/image/jpeg_file.h"
#include "engine/formats/image/png_file.h"
#include "engine/formats/image/tiff_file.h"
#include "tests/engine/formats/image/image_file_test_support.h"

using namespace neet;
using kvtest::LastError;

namespace {

// Writes past `bytes` fail as on a full disk (EFBIG instead of the signal).
struct FileSizeLimit {
    // The SIGXFSZ handler is set to ignore before the limit is lowered, so a write that crosses
    // the limit fails with an error instead of ending the process. Only rlim_cur changes; the full
    // previous limit and the previous handler are kept for the destructor.
    explicit FileSizeLimit(rlim_t bytes) {
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous);
        rlimit l = previous;
        l.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &l);
    }
    // Undoes the constructor in reverse order: the saved limit returns before the saved handler,
    // so the process never has the lowered limit together with the default SIGXFSZ action.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    }
    rlimit previous{};
    void (*previousHandler)(int) = nullptr;
};

// Mixes the two coordinates by multiplying, xor-ing and shifting, so neighbouring pixels differ.
// The 300 × 300 images then encode to more than 4096 bytes, which the final check in the loop
// below depends on.
uint32_t Noise(int x, int y) {
    uint32_t v = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
    v ^= v >> 13;
    v *= 0x5bd1e995u;
    return v ^ v >> 15;
}

}  // namespace

// Each writer first runs under a 4096-byte file size limit and must return false with the WRITE
// reason, leaving the 12-byte old file unchanged and no other entry in the folder. Run again
// without the limit, the same call must succeed and write more than 4096 bytes.
TEST(ImageFileTest, AFailedSaveKeepsTheFileItWouldReplace) {
    kvtest::TempFolder dir;
    const int w = 300, h = 300;
    Tile32 colour;
    colour.Resize(w, h);
    // OR-ing 0xFF000000 into each noise value keeps the top byte of every colour pixel at 0xFF,
    // while the CImage32 below keeps noise in all four bytes.
    kvtest::Paint(colour, [](int x, int y) { return Bpp32(0xFF000000u | Noise(x, y)); });
    CImage32 linear(w, h);
    kvtest::Paint(linear, [](int x, int y) { return Bpp32(Noise(x, y)); });
    Tile8 grey;
    grey.Resize(w, h);
    kvtest::Paint(grey, [](int x, int y) { return Bpp8(static_cast<uint8_t>(Noise(x, y))); });
    Tile1 mono;
    mono.Resize(w, h);
    // Only the lowest noise bit is kept, so every one-bit pixel is 0 or 1.
    kvtest::Paint(mono, [](int x, int y) { return TBpp1(static_cast<uint8_t>(Noise(x, y) & 1)); });

    // Each entry wraps one writer behind the same path-only signature. The lambdas capture the
    // images by reference and pass the same remaining arguments on both calls.
    const struct {
        const char* name;
        std::function<bool(const std::wstring&)> save;
    } writers[] = {
        {"SavePng32", [&](auto p) { return SavePng32(p, &colour, nullptr, nullptr); }},
        {"SavePng24", [&](auto p) { return SavePng24(p, &linear, nullptr, nullptr); }},
        {"SavePng8", [&](auto p) { return SavePng8(p, &grey, nullptr); }},
        {"SavePng1", [&](auto p) { return SavePng1(p, &mono, nullptr); }},
        {"SaveBitmap24", [&](auto p) { return SaveBitmap24(&colour, p, 600, nullptr); }},
        {"SaveBitmap8", [&](auto p) { return SaveBitmap8(&grey, p, 600, nullptr); }},
        {"SaveBitmap1", [&](auto p) { return SaveBitmap1(&mono, p, 600, nullptr); }},
        {"SaveTiff24", [&](auto p) { return SaveTiff24(&colour, 600, p, nullptr); }},
        {"SaveTiff8", [&](auto p) { return SaveTiff8(&grey, 600, p, nullptr); }},
        {"SaveTiff1", [&](auto p) { return SaveTiff1(&mono, 600, p, nullptr); }},
        {"SaveJpeg", [&](auto p) { return SaveJpeg(&linear, p, 90); }},
    };
    const std::vector<uint8_t> old = {'t', 'h', 'e', ' ', 'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e'};
    for (const auto& wr : writers) {
        SCOPED_TRACE(wr.name);
        // The old content is written again at the start of each round because the previous round's
        // successful save replaced it.
        kvtest::WriteFileBytes(dir.Path("target"), old);
        {
            // The limit lives only inside this block, so its destructor restores the real limit
            // before the file is checked and saved again.
            FileSizeLimit limit(4096);
            EXPECT_FALSE(wr.save(dir.WPath("target")));
            EXPECT_EQ(LastError(), "WRITE");
        }
        EXPECT_EQ(kvtest::ReadFileBytes(dir.Path("target")), old);
        // Names lists the whole folder, so a partial or temporary file left by the writer would
        // make the list longer than the single target.
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"target"}) << "the partial file is removed";
        // Without the limit the same save replaces the file.
        EXPECT_TRUE(wr.save(dir.WPath("target"))) << LastError();
        // More than the limit shows that this save wrote past the point where the limited save
        // failed.
        EXPECT_GT(kvtest::ReadFileBytes(dir.Path("target")).size(), 4096u);
    }
}

// Under a 1000-byte budget, 25 × 10 × 4 is exactly 1000 and passes, while 25 × 11 × 4 is 1100 and
// gives TOO_LARGE. 80 × 100 × 0.125 is also exactly 1000. A zero or negative side gives CORRUPT,
// and width 32761 fails even at 0 bytes per pixel, while 32760 passes.
TEST(ImageFileTest, TheSizeCheck) {
    kvtest::BudgetScope budget(1000);
    const struct {
        int64_t w, h;
        double bytes;
        neet::TImageFileError error;
    } cases[] = {
        {1, 1, 4, IMAGE_FILE_OK},          {0, 5, 4, IMAGE_FILE_CORRUPT},        {5, -1, 4, IMAGE_FILE_CORRUPT},
        {32760, 1, 0.001, IMAGE_FILE_OK},  {32761, 1, 0, IMAGE_FILE_TOO_LARGE},  {1, 1LL << 40, 0, IMAGE_FILE_TOO_LARGE},
        {25, 10, 4, IMAGE_FILE_OK},        {25, 11, 4, IMAGE_FILE_TOO_LARGE},    {80, 100, 0.125, IMAGE_FILE_OK},
    };
    for (const auto& c : cases) {
        // Resetting the reason before each call means an accepted case must leave OK itself rather
        // than inherit the previous row's error.
        SetImageFileError(IMAGE_FILE_OK);
        EXPECT_EQ(CheckImageFileSize(c.w, c.h, c.bytes), c.error == IMAGE_FILE_OK) << c.w << " x " << c.h;
        EXPECT_EQ(LastError(), kvtest::ErrorName(c.error)) << c.w << " x " << c.h;
    }
}

TEST(ImageFileTest, TheDefaultBudgetComesFromMemory) {
    // A budget of 0 selects the default, which must be at least 256 MiB (256 << 20 bytes).
    kvtest::BudgetScope budget(0);
    EXPECT_GE(GetImageFileLimits().maxBytes, 256ull << 20);
}
