// Tone tables: 256-entry byte tables that give each channel value its new
// value (levels, gamma, posterisation, channel gain, tone curves), applied to
// linear images and to tiled layers through a filter job. One look-up per
// channel replaces all per-pixel arithmetic; alpha never goes through a
// table. The homogenise command evens an 8-bit layer's density with one.
//
// The table filters run on the calling thread, tile after tile, report
// progress and cannot be cancelled.
#pragma once

#include <cstdint>

#include "engine/image/filter_job.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"

namespace neet {

inline constexpr int kToneTableSize = 256;

// The levels of one channel. The defaults give the identity table.
struct TLevelTableInfo {
    int inLow = 0;       // input black point
    int inMid = 128;     // the middle handle, kept for the dialog; the table does not read it
    int inHigh = 255;    // input white point
    int outLow = 0;      // output of the black point
    int outHigh = 255;   // output of the white point; below outLow inverts
    double gamma = 1.0;  // the table raises to 1 / gamma
};

// Table makers: each fills the caller's 256 bytes. An entry keeps the low 8
// bits of its value truncated toward zero; a value that is no number or lies
// beyond the int range is held to that range first (no number gives 0).

// (outHigh − outLow) × t^(1 / gamma) + outLow, t the input's place between
// the black and the white point (0 at or below black, 1 at or above white).
// Equal points make a threshold: outLow below them, outHigh at or above.
void MakeLevelTable(uint8_t* table, const TLevelTableInfo* info);
// 256 × (i / 256)^(1 / gamma); gamma 0 leaves the table as it was.
void MakeGammaTable(uint8_t* table, double gamma);
// `levels` evenly spaced outputs from 0 to 255; fewer than 2 act as 2.
void MakePosterTable(uint8_t* table, int levels);
// i × percent / 100, at most 255.
void MakeMulTable(uint8_t* table, int percent);
// curve[i] (256 doubles on the scale 0 to 255).
void MakeCurveTable(uint8_t* table, const double* curve);

// Linear forms. Unmasked they map every pixel. Masked (mask read at the
// pixel's own place, 0 outside it), 32 bits skips mask 0 and moves the colour
// channels toward the mapped colour by mask × alpha (PixelSet), 8 bits blends
// every value by its mask value.
void TableTransform(CImage32* image, const uint8_t* red, const uint8_t* green, const uint8_t* blue);
void TableTransform(CImage32* image, const CImage8* mask, const uint8_t* red, const uint8_t* green,
                    const uint8_t* blue);
void TableTransform(CImage8* image, const uint8_t* table);
void TableTransform(CImage8* image, const CImage8* mask, const uint8_t* table);

// Tiled forms over the rectangle (x, y, w, h), mask or null read at
// (x + ofsX, y + ofsY): weight 0 and mask places outside the mask leave a
// pixel, as do pixels outside the image and 32-bit pixels of alpha 0; the
// others are written as the linear masked forms do. A flat tile is given
// pixels only when a mapped value differs from its flat value.
void TableTransform(Tile32* image, int x, int y, int w, int h, const Tile8* mask, int ofsX, int ofsY,
                    const uint8_t* red, const uint8_t* green, const uint8_t* blue);
void TableTransform(Tile8* image, int x, int y, int w, int h, const Tile8* mask, int ofsX, int ofsY,
                    const uint8_t* table);

// The tables over the job's range, one tile at a time. 32 bits: flat tiles
// of 0 stay flat; unmasked a whole tile is mapped, the colour of its
// transparent pixels too. 8 bits: every tile of the range is given pixels,
// since a table may map 0 to another value, and tiles that end in one value
// are made flat again afterwards.
void FilterTable(const CFilterInfo* info, Tile32* image, const uint8_t* red, const uint8_t* green,
                 const uint8_t* blue);
void FilterTable(const CFilterInfo* info, Tile8* image, const uint8_t* table);

// The filters of the tone dialogs; each builds its tables and calls FilterTable.
void FilterLevel(const CFilterInfo* info, Tile32* image, const TLevelTableInfo* red, const TLevelTableInfo* green,
                 const TLevelTableInfo* blue);
// Reads only the first record.
void FilterLevel(const CFilterInfo* info, Tile8* image, const TLevelTableInfo* level, const TLevelTableInfo* unused1,
                 const TLevelTableInfo* unused2);
void FilterPoster(const CFilterInfo* info, Tile32* image, int levels);
void FilterPoster(const CFilterInfo* info, Tile8* image, int levels);
void FilterMul(const CFilterInfo* info, Tile32* image, int red, int green, int blue);
void FilterCurve(const CFilterInfo* info, Tile32* image, const double* red, const double* green, const double* blue);
void FilterCurve(const CFilterInfo* info, Tile8* image, const double* curve);
// Every painted value becomes `value`; empty pixels stay empty.
void FilterHomogen(const CFilterInfo* info, Tile8* image, uint8_t value);

}  // namespace neet
