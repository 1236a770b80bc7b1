// What every image file target checks, whatever the bytes: a reader answers
// true with no reason left, or false with one; an image it read has sides
// within the canvas limit; and a budget keeps each run small.
#pragma once

#include "engine/base/utility.h"
#include "engine/formats/image/image_file.h"
#include "fuzz/targets.h"

namespace kvfuzz {

// 64 MB of decoded pixels at the most, so a declared size cannot make a run slow.
inline void SetImageBudget() { neet::SetImageFileLimits({64u << 20}); }

// ok is the reader's result; remarks lists the reasons a success may leave.
template <class Img>
void CheckImageRead(bool ok, const Img& image, neet::TImageFileError remark = neet::IMAGE_FILE_OK) {
    const neet::TImageFileError e = neet::ImageFileError();
    if (ok) {
        FuzzCheck(e == neet::IMAGE_FILE_OK || e == remark, "a success leaves no reason");
        FuzzCheck(image.Width() >= 1 && image.Width() <= neet::kMaxCanvasSide && image.Height() >= 1 &&
                      image.Height() <= neet::kMaxCanvasSide,
                  "what was read has sides within the canvas limit");
    } else {
        FuzzCheck(e != neet::IMAGE_FILE_OK, "a failure gives its reason");
    }
}

}  // namespace kvfuzz
