// Clouds and sand: multi-octave value noise over the filter job's rectangle,
// mapped onto a ramp from the second colour (the lowest value of the area) to
// the first (the highest).
//
// The pattern is anchored at the rectangle's top-left corner and scaled by
// the smallest power of two e that holds the rectangle's longer side, so two
// areas with the same e and seed show the same pattern, the smaller one cut
// off. Each octave is a square lattice of NRand() % 255 values, sampled with
// wrap-around (eased bilinear, or bicubic); octave i + 1 has twice the points
// of octave i and `persistence` times its weight. The values are normalised
// per call. Runs on the calling thread; the progress callback's answer is
// not asked.
#pragma once

#include <cstdint>

#include "engine/base/pixel.h"
#include "engine/image/filter_job.h"
#include "engine/image/image_tile.h"

namespace neet {

// The generator's settings; the defaults are the clouds.
struct CValueNoiseInfo {
    uint64_t seed = 0;         // its low 32 bits reseed NRand at the start of a run
    bool bicubic = false;      // false: bilinear eased by a cosine; true: bicubic
    float persistence = 0.5f;  // weight factor from one octave to the next finer one
    int octaves = 6;           // the most octaves used

    // Smooth clouds: persistence 0.5, 6 octaves. Seed and sampling stay.
    void SetCloud() {
        persistence = 0.5f;
        octaves = 6;
    }
    // Grainy sand: persistence 1, 8 octaves. Seed and sampling stay.
    void SetSand() {
        persistence = 1.0f;
        octaves = 8;
    }
    // The span that the coarsest lattice's 2 × 2 points cover: 128 below 256,
    // 256 below 512, else 512.
    static int GetTileSize(int size) { return size < 256 ? 128 : size < 512 ? 256 : 512; }
};

// Fills the rectangle's pixels inside the image with the noise's ramp colours
// (a 32-bit ramp is opaque whatever the colours' alpha). With a mask the ramp
// colour is laid over each pixel at the mask weight: at 32 bits composited
// onto the pixel's alpha, at 8 bits (ramp × w + old × (255 − w)) / 255.
// False, nothing drawn, when the per-pixel values or a lattice cannot be
// allocated (a lattice of more than 32,768 points a side counts as such).
bool ValueNoise32(const CFilterInfo* info, Tile32* image, TBpp32 first, TBpp32 second, const CValueNoiseInfo* settings);
bool ValueNoise8(const CFilterInfo* info, Tile8* image, TBpp8 first, TBpp8 second, const CValueNoiseInfo* settings);

}  // namespace neet
