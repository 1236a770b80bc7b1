// The program's door to the system clipboard: layers as device-independent
// bitmaps (to and from other programs), short narrow texts, and the private
// block that starts with "NEET" (CF_DIF), which marks a bitmap as the
// program's own or refers to vector objects of an open document.
//
// Bitmaps written here are bottom-up, uncompressed, with a 40-byte header and
// rows padded to 4 bytes: 32 bits as B, G, R and straight alpha; 8 bits through
// an inverted grey table (0 white, 255 black); 1 bit with ink as index 0
// (black). Every function that touches the clipboard opens and closes it
// itself. User-interface thread.
#pragma once

#include <cstdint>
#include <string>

#include "engine/image/image_fwd.h"
#include "platform/win/global_memory.h"

namespace neet {

// The head of the private block, the same in memory and on the clipboard:
// the letters N, E, E, T, then kind and size (little-endian), then size bytes.
struct TClipboardHeader {
    char magic[4] = {'N', 'E', 'E', 'T'};
    int32_t kind = 0;
    int32_t size = 0;
};
static_assert(sizeof(TClipboardHeader) == 12, "the block's head is 12 bytes on the clipboard");

// Kinds of the private block.
constexpr int32_t CLIPBOARD_KIND_NONE = 0;          // no vector reference pending
constexpr int32_t CLIPBOARD_KIND_VECTOR_COPY = 100;  // vector reference, copied
constexpr int32_t CLIPBOARD_KIND_VECTOR_CUT = 101;   // vector reference, cut
constexpr int32_t CLIPBOARD_KIND_BITMAP = 0xFF0000;  // the CF_DIB beside it is ours

// Sets the block header + data (size bytes; data may be null, leaving zeros) as
// CF_DIF, emptying the clipboard first when asked. False when the clipboard
// cannot be opened, the size is negative or the memory cannot be had.
bool SetClipboardOwn(const TClipboardHeader* header, const void* data, bool emptyFirst);
// Copies the first 12 bytes of CF_DIF into *header (also when foreign; zeros
// stand for missing bytes). True only for a block of the program's own: the
// magic N, E, E, T, a size of 0 or more, and 12 + size bytes there. Then, when
// the size is above 0 and data is given, *data receives a malloc'd copy of the
// data that the caller frees (false, *data null, when it cannot be allocated).
bool GetClipboardOwn(TClipboardHeader* header, void** data);
// Empties the clipboard when it can be opened.
void SetClipboardEmpty();

// Puts the layer on the clipboard as CF_DIB of its depth, with the private
// block of CLIPBOARD_KIND_BITMAP. The bitmap is built first: when that fails
// (no memory, a size beyond the 32-bit header fields) or the clipboard cannot
// be opened, false and the clipboard stays as it was.
bool SetClipboard(const Tile32* image);
bool SetClipboard(const Tile8* image);
bool SetClipboard(const Tile1* image);
// Empties the clipboard and sets the bytes and a terminating 0 as CF_TEXT.
bool SetClipboard(const std::string& text);

// Reads CF_DIB into the image of its depth (1 → image1, 8 → image8, 16, 24 and
// 32 → image32), resized to the bitmap, and reports the depth. A null image for
// the depth still reports it (true). False (no depth) when there is no bitmap,
// when it fails the checks (truncated, core header, compressed, sides outside
// 1 .. 32760, a depth without an image form) or the image cannot be sized.
bool GetClipImage(CImage32* image32, CImage8* image8, CImage1* image1, int* depth);
bool ClipboardIsImage();
// Whether the clipboard offers text (CF_OEMTEXT).
bool ClipboardIsText();
// Whether the bitmap on the clipboard is the program's own (private block of
// CLIPBOARD_KIND_BITMAP).
bool IsLocalClippedBitmap();
// Whether the clipboard's text (read as Unicode) is a well-formed XML document.
bool ClipboardIsXML();

// The bitmaps of the table above in new global blocks; 0 when the memory cannot
// be had or the size does not fit the header's 32-bit fields.
win::HGLOBAL GetGlobalHandle32(const Tile32* image);
win::HGLOBAL GetGlobalHandle8(const Tile8* image);
win::HGLOBAL GetGlobalHandle1(const Tile1* image);

}  // namespace neet
