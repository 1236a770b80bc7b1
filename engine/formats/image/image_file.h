// What every image file reader and writer of this folder shares: the reason
// the latest one failed, and the limits that refuse an image before any
// memory is spent on it.
//
// Image files come from anywhere, so every reader treats its input as
// hostile: no read outside a buffer, no endless loop, no allocation sized by
// a number the file gave without checking it first.
#pragma once

#include <cstdint>

namespace neet {

enum TImageFileError : int {
    IMAGE_FILE_OK = 0,
    IMAGE_FILE_OPEN,         // the file could not be opened or created
    IMAGE_FILE_FORMAT,       // not a file of this format
    IMAGE_FILE_TRUNCATED,    // the file ends before its data does
    IMAGE_FILE_CORRUPT,      // damaged or contradictory data
    IMAGE_FILE_TOO_LARGE,    // a side above kMaxCanvasSide, or more bytes than the budget
    IMAGE_FILE_UNSUPPORTED,  // a sound file of a kind the reader does not take
    IMAGE_FILE_MEMORY,       // memory ran out
    IMAGE_FILE_WRITE,        // a write failed
};

// Why the latest reader or writer of this folder on the calling thread failed;
// IMAGE_FILE_OK after a success. A few successes leave a remark: a TIFF of a
// kind that is not read (true with kind 0) and a PNG written without the
// colour profile it was given both leave IMAGE_FILE_UNSUPPORTED.
TImageFileError ImageFileError();
void SetImageFileError(TImageFileError error);
// The enumerator's name without its prefix ("TRUNCATED"), for messages and tests.
const char* ImageFileErrorName(TImageFileError error);

// The budget of one image: the bytes its decoded pixels may take in the
// destination (width × height × bytes per pixel). The default is half the
// physical memory.
struct ImageFileLimits {
    uint64_t maxBytes = 0;
};
ImageFileLimits GetImageFileLimits();
// A budget of 0 restores the default.
void SetImageFileLimits(const ImageFileLimits& limits);

// Whether an image of w × h may be decoded into pixels of bytesPerPixel
// (0.125 for 1 bit): sides 1..kMaxCanvasSide (else CORRUPT for a side below 1,
// TOO_LARGE above) and the bytes within the budget (else TOO_LARGE). Sets the
// error when false.
bool CheckImageFileSize(int64_t w, int64_t h, double bytesPerPixel);

// The warning box "Not enough memory" with the megabytes a 32-bit image of
// w × h needs, shown when a destination cannot be sized.
void ShowImageMemoryWarning(int w, int h);

}  // namespace neet
