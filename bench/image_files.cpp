// Image files of a painted 6000 × 8500 page: PNG save and open against libpng
// alone (the same pixels and settings: bit depth 8, default level and
// filters, one row at a time) and against writing and reading the raw
// pixels; the page as BMP and TIFF; a 24-megapixel JPEG at quality 90.
// Every save ends with the data on disk (fsync), as the writers' own saves do.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/formats/image/bmp_file.h"
#include "engine/formats/image/jpeg_file.h"
#include "engine/formats/image/png_file.h"
#include "engine/formats/image/tiff_file.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"

namespace {

// Each page buffer holds 6000 × 8500 × 4 = 204,000,000 bytes of RGBA, the figure SetBytes reports
// per iteration for every page benchmark.
constexpr int kPageW = 6000, kPageH = 8500;

// White paper with ink lines, a shaded area and a transparent margin.
neet::TBpp32 PagePixel(int x, int y) {
    // The 200-pixel border is fully transparent: x = 199 returns zero, while x = 200 goes on to
    // the ink and paper tests.
    if (x < 200 || y < 200 || x >= kPageW - 200 || y >= kPageH - 200) return neet::Bpp32(0);
    // The wavy term lies in [-40, 40] and y % 160 - 80 lies in [-80, 79], so each band of 160 rows
    // crosses the curve once, and d < 3 draws one ink line roughly six rows thick per band.
    const double d = std::fabs(std::sin(x * 0.013 + std::sin(y * 0.004) * 3) * 40 - (y % 160 - 80));
    if (d < 3) return neet::Bpp32(0xFF101010u);
    // Ink is tested first, so lines stay dark inside the shaded block; there the two middle
    // channels step every 32 columns and every 16 rows, so the area is never flat.
    if (x > 3000 && y > 4000 && y < 6000)
        return neet::Bpp32(255, static_cast<uint8_t>(120 + (x >> 5) % 100), static_cast<uint8_t>(80 + (y >> 4) % 90), 200);
    return neet::Bpp32(0xFFFFFFFFu);
}

// The page is held twice, as a tiled layer for the engine's writers and as packed RGBA rows for
// libpng and the raw file, so both sides encode identical pixels; the temporary folder lives as
// long as the page.
struct Page {
    neet::Tile32 tiled;
    std::vector<uint8_t> rgba;  // the same pixels as R, G, B, A rows
    std::string dir;
    Page() {
        tiled.Resize(kPageW, kPageH);
        rgba.resize(static_cast<size_t>(kPageW) * kPageH * 4);
        for (int y = 0; y < kPageH; ++y) {
            // Each row is taken with CachePush, filled, and handed back with CachePop at the same
            // position and width.
            neet::TBpp32* row = tiled.CachePush(tiled.CacheMT(0, y), 0, y, kPageW);
            uint8_t* out = &rgba[static_cast<size_t>(y) * kPageW * 4];
            for (int x = 0; x < kPageW; ++x, out += 4) {
                row[x] = PagePixel(x, y);
                // The bytes go out in R, G, B, A order, the layout PNG_COLOR_TYPE_RGBA expects, so
                // these rows can go straight to png_write_row.
                out[0] = row[x].r, out[1] = row[x].g, out[2] = row[x].b, out[3] = row[x].a;
            }
            tiled.CachePop(row, 0, y, kPageW);
        }
        tiled.Optimize(nullptr);
        // create_directories does nothing if the folder is already there, so a leftover folder
        // does not stop the run.
        dir = (std::filesystem::temp_directory_path() / "kovrin-bench-image-files").string();
        std::filesystem::create_directories(dir);
    }
    ~Page() { std::filesystem::remove_all(dir); }
    std::string Path(const char* name) const { return dir + "/" + name; }
    std::wstring WPath(const char* name) const {
        const std::string p = Path(name);
        // Each byte becomes one wide character, because the engine's savers and openers take wide
        // paths.
        return std::wstring(p.begin(), p.end());
    }
};

Page& ThePage() {
    // A function-local static builds the page once, on its first use inside a benchmark body
    // before its loop, so the 51-megapixel fill is never timed.
    static Page page;
    return page;
}

void SyncAndClose(FILE* f) {
    // fflush moves the stdio buffer to the descriptor first; without it the buffered tail of the
    // file would miss the fsync.
    std::fflush(f);
    ::fsync(::fileno(f));
    std::fclose(f);
}

void SetBytes(benchmark::State& state) {
    // Throughput is counted on the uncompressed 4-byte pixels, not the file size, so rates compare
    // across PNG, BMP, TIFF and raw.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPageW * kPageH * 4);
}

void BM_SavePng32(benchmark::State& state) {
    Page& page = ThePage();
    for (auto _ : state) {
        if (!SavePng32(page.WPath("ours.png"), &page.tiled, nullptr, nullptr)) state.SkipWithError("save failed");
    }
    SetBytes(state);
}

void BM_SavePng32LibpngAlone(benchmark::State& state) {
    Page& page = ThePage();
    for (auto _ : state) {
        FILE* f = std::fopen(page.Path("plain.png").c_str(), "wb");
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        // libpng reports errors by jumping back here, so this point has to be set before the first
        // libpng call that can fail.
        if (setjmp(png_jmpbuf(png))) {
            state.SkipWithError("libpng failed");
            break;
        }
        png_init_io(png, f);
        png_set_IHDR(png, info, kPageW, kPageH, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        // The fields are red, green, blue, grey and alpha: eight significant bits for each colour
        // channel and for alpha, none for grey.
        png_color_8 bits{8, 8, 8, 0, 8};
        png_set_sBIT(png, info, &bits);
        png_write_info(png, info);
        // Each row is 6000 × 4 = 24,000 bytes of the packed copy.
        for (int y = 0; y < kPageH; ++y) png_write_row(png, &page.rgba[static_cast<size_t>(y) * kPageW * 4]);
        png_write_end(png, info);
        png_destroy_write_struct(&png, &info);
        SyncAndClose(f);
    }
    SetBytes(state);
}

void BM_OpenPng32(benchmark::State& state) {
    Page& page = ThePage();
    // The file is written once, untimed, so the loop measures opening alone.
    SavePng32(page.WPath("ours.png"), &page.tiled, nullptr, nullptr);
    neet::Tile32 back;
    for (auto _ : state) {
        CPngDecoder d;
        if (!d.OpenFile(page.WPath("ours.png")) || !DecodePng32(&d, &back, nullptr)) state.SkipWithError("open failed");
    }
    SetBytes(state);
}

void BM_OpenPng32LibpngAlone(benchmark::State& state) {
    Page& page = ThePage();
    SavePng32(page.WPath("ours.png"), &page.tiled, nullptr, nullptr);
    for (auto _ : state) {
        // A new image for every open, as opening a file makes one.
        std::unique_ptr<uint8_t[]> pixels(new uint8_t[page.rgba.size()]);
        FILE* f = std::fopen(page.Path("ours.png").c_str(), "rb");
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        if (setjmp(png_jmpbuf(png))) {
            state.SkipWithError("libpng failed");
            break;
        }
        png_init_io(png, f);
        png_read_info(png, info);
        // The buffer takes rows of 24,000 bytes, the layout of the 8-bit RGBA file written above.
        png_read_update_info(png, info);
        for (int y = 0; y < kPageH; ++y) png_read_row(png, &pixels[static_cast<size_t>(y) * kPageW * 4], nullptr);
        // DoNotOptimize keeps the decoded pixels from being discarded as unused.
        benchmark::DoNotOptimize(pixels.get());
        png_destroy_read_struct(&png, &info, nullptr);
        // A read needs no fsync, so a plain fclose is enough.
        std::fclose(f);
    }
    SetBytes(state);
}

void BM_RawWrite(benchmark::State& state) {
    Page& page = ThePage();
    for (auto _ : state) {
        FILE* f = std::fopen(page.Path("raw").c_str(), "wb");
        // One fwrite of all 204,000,000 bytes, then the sync, gives the floor for writing this
        // much data.
        std::fwrite(page.rgba.data(), 1, page.rgba.size(), f);
        SyncAndClose(f);
    }
    SetBytes(state);
}

void BM_RawRead(benchmark::State& state) {
    Page& page = ThePage();
    {
        // The raw file is written once before timing, so the loop measures reading only.
        FILE* f = std::fopen(page.Path("raw").c_str(), "wb");
        std::fwrite(page.rgba.data(), 1, page.rgba.size(), f);
        SyncAndClose(f);
    }
    std::vector<uint8_t> pixels(page.rgba.size());
    for (auto _ : state) {
        FILE* f = std::fopen(page.Path("raw").c_str(), "rb");
        benchmark::DoNotOptimize(std::fread(pixels.data(), 1, pixels.size(), f));
        std::fclose(f);
    }
    SetBytes(state);
}

void BM_SaveBitmap24(benchmark::State& state) {
    Page& page = ThePage();
    for (auto _ : state) {
        // The 600 here is the dpi; the BMP saver takes it after the path, while the TIFF saver
        // below takes it before.
        if (!neet::SaveBitmap24(&page.tiled, page.WPath("page.bmp"), 600, nullptr)) state.SkipWithError("save failed");
    }
    SetBytes(state);
}

void BM_OpenBitmap24(benchmark::State& state) {
    Page& page = ThePage();
    neet::SaveBitmap24(&page.tiled, page.WPath("page.bmp"), 600, nullptr);
    neet::Tile32 back;
    int dpi = 0;
    for (auto _ : state) {
        if (!neet::OpenBitmap24(back, page.WPath("page.bmp"), &dpi, nullptr)) state.SkipWithError("open failed");
    }
    SetBytes(state);
}

void BM_SaveTiff24(benchmark::State& state) {
    Page& page = ThePage();
    for (auto _ : state) {
        if (!neet::SaveTiff24(&page.tiled, 600, page.WPath("page.tif"), nullptr)) state.SkipWithError("save failed");
    }
    SetBytes(state);
}

void BM_OpenTiff24(benchmark::State& state) {
    Page& page = ThePage();
    neet::SaveTiff24(&page.tiled, 600, page.WPath("page.tif"), nullptr);
    neet::Tile32 c;
    neet::Tile8 g;
    neet::Tile1 m;
    // OpenTiff is handed colour, grey and 1-bit images and reports dpi and kind; this benchmark
    // only checks that it succeeds.
    int dpi = 0, kind = 0;
    for (auto _ : state) {
        if (!neet::OpenTiff(&c, &g, &m, &dpi, &kind, page.WPath("page.tif"), nullptr)) state.SkipWithError("open failed");
    }
    SetBytes(state);
}

// 6000 × 4000: the size of a 24-megapixel photograph.
neet::CImage32& Photo() {
    // Rows are taken from page rows 2000 to 5999, so the photo includes the shaded block (page
    // rows 4000 to 5999) and the transparent side margins, and the lambda runs once.
    static neet::CImage32 photo = [] {
        neet::CImage32 img(6000, 4000);
        for (int y = 0; y < 4000; ++y) {
            neet::TBpp32* row = img.PixelAddress(0, y);
            for (int x = 0; x < 6000; ++x) row[x] = PagePixel(x, y + 2000);
        }
        return img;
    }();
    return photo;
}

void BM_SaveJpeg24MP(benchmark::State& state) {
    Page& page = ThePage();
    const neet::CImage32& photo = Photo();
    for (auto _ : state) {
        if (!neet::SaveJpeg(&photo, page.WPath("photo.jpg"), 90)) state.SkipWithError("save failed");
    }
    // 6000 × 4000 × 4 = 96,000,000 bytes per iteration, counted at four bytes per pixel like the
    // page benchmarks.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 6000 * 4000 * 4);
}

void BM_LoadJpeg24MP(benchmark::State& state) {
    Page& page = ThePage();
    neet::SaveJpeg(&Photo(), page.WPath("photo.jpg"), 90);
    neet::CImage32 back;
    for (auto _ : state) {
        if (!neet::LoadJpeg(&back, page.WPath("photo.jpg"))) state.SkipWithError("load failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 6000 * 4000 * 4);
}

}  // namespace

// UseRealTime reports wall time, which includes the time spent blocked in fsync and file I/O that
// CPU time would leave out.
BENCHMARK(BM_SavePng32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SavePng32LibpngAlone)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenPng32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenPng32LibpngAlone)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveBitmap24)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenBitmap24)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveTiff24)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenTiff24)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveJpeg24MP)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadJpeg24MP)->Unit(benchmark::kMillisecond)->UseRealTime();
