// What every image file reader and writer of this folder shares: the reason
// the latest one failed, and the limits that refuse an image before any
// memory is spent on it.
//
// Image files come from anywhere, so every reader treats its input as
// hostile: no read outside a buffer, no endless loop, no allocation sized by
// a number the file gave without checking it first.
#pragma once

#include <cstdint>

#include "engine/base/file_error.h"

namespace neet {

// The image names of the shared file errors and limits (engine/base/file_error.h).
using TImageFileError = TFileError;
inline constexpr TFileError IMAGE_FILE_OK = FILE_OK;
inline constexpr TFileError IMAGE_FILE_OPEN = FILE_OPEN;
inline constexpr TFileError IMAGE_FILE_FORMAT = FILE_FORMAT;
inline constexpr TFileError IMAGE_FILE_TRUNCATED = FILE_TRUNCATED;
inline constexpr TFileError IMAGE_FILE_CORRUPT = FILE_CORRUPT;
inline constexpr TFileError IMAGE_FILE_TOO_LARGE = FILE_TOO_LARGE;
inline constexpr TFileError IMAGE_FILE_UNSUPPORTED = FILE_UNSUPPORTED;
inline constexpr TFileError IMAGE_FILE_MEMORY = FILE_MEMORY;
inline constexpr TFileError IMAGE_FILE_WRITE = FILE_WRITE;

// Why the latest reader or writer of this folder on the calling thread failed;
// IMAGE_FILE_OK after a success. A few successes leave a remark: a TIFF of a
// kind that is not read (true with kind 0) and a PNG written without the
// colour profile it was given both leave IMAGE_FILE_UNSUPPORTED.
inline TImageFileError ImageFileError() { return FileError(); }
inline void SetImageFileError(TImageFileError error) { SetFileError(error); }
inline const char* ImageFileErrorName(TImageFileError error) { return FileErrorName(error); }

// The budget of one image is FileLimits::maxBytes: the bytes its decoded
// pixels may take in the destination (width × height × bytes per pixel).
using ImageFileLimits = FileLimits;
inline ImageFileLimits GetImageFileLimits() { return GetFileLimits(); }
// A budget of 0 restores the default.
inline void SetImageFileLimits(const ImageFileLimits& limits) { SetFileLimits(limits); }

// Whether an image of w × h may be decoded into pixels of bytesPerPixel
// (0.125 for 1 bit): sides 1..kMaxCanvasSide (else CORRUPT for a side below 1,
// TOO_LARGE above) and the bytes within the budget (else TOO_LARGE). Sets the
// error when false.
bool CheckImageFileSize(int64_t w, int64_t h, double bytesPerPixel);

// The warning box "Not enough memory" with the megabytes a 32-bit image of
// w × h needs, shown when a destination cannot be sized.
void ShowImageMemoryWarning(int w, int h);

}  // namespace neet
