// Filters of 32-bit layers that rebuild each pixel from channels: the
// chromatic aberration (red and blue taken from shifted pixels of a source
// image) and the channel operation (each output channel one of twelve
// expressions of the input channels). Both run one job per tile on the filter
// job's driver and return false when the progress callback cancelled (the
// tiles of the finished batches are filtered).
#pragma once

#include "engine/image/filter_job.h"
#include "engine/image/image_tile.h"

namespace neet {

// Each output channel's expression of the input pixel (A, R, G, B), in the
// order of the channel operation dialog's lists. Any other code gives the
// output channel its own input channel.
enum TChannelOpCode : int {
    kChannelA = 0,            // "A"
    kChannelR = 1,            // "R"
    kChannelG = 2,            // "G"
    kChannelB = 3,            // "B"
    kChannelInvA = 4,         // "255 - A"
    kChannelInvR = 5,         // "255 - R"
    kChannelInvG = 6,         // "255 - G"
    kChannelInvB = 7,         // "255 - B"
    kChannelZero = 8,         // "0"
    kChannelFull = 9,         // "255"
    kChannelMean = 10,        // "(R + G + B) / 3"
    kChannelInvMean = 11,     // "255 - (R + G + B) / 3"
};

// Every pixel of the image takes, from the source pixel at the same place,
// alpha and green, red from (x + dx, y + dy) and blue from (x − dx, y + dy)
// (the vertical shift is not mirrored); places outside the source read 0.
// Where the source pixel at the same place is outside the source or fully
// transparent the pixel stays. The image's own pixels are never read: the
// caller passes a copy of the layer (or a reduced copy for a preview) as
// source; given the image itself, the filter reads a copy it makes first
// (false, nothing changed, when that copy cannot be made). A partly selected
// pixel blends red and blue by the mask weight.
bool FilterChromaticAberration(const CFilterInfo* info, Tile32* image, const Tile32* source, int dx, int dy);

// Every pixel, fully transparent ones included, becomes the pixel of the four
// expressions (alpha, red, green, blue codes) of its old value. Under a mask,
// a partly selected pixel blends all four channels by the mask weight and an
// unselected one stays.
bool FilterChannelOp(const CFilterInfo* info, Tile32* image, int alpha, int red, int green, int blue);

}  // namespace neet
