// A layer's pixels in a container chunk. The tile stream (binType 2) holds
// the layer's 128 × 128 tiles, each compressed by itself with zlib or snappy,
// behind a count; every document save and autosave writes it. The older row
// stream (whole pixel rows, compressed together as one zlib chunk) is still
// read from older documents and still written for the images of materials
// and vector objects.
//
// Tile stream, every number unsigned 32-bit little-endian:
//   n, then (only when n > 0) the tile size 128, then n records in grid order:
//   x, y, method (0 zlib, 1 snappy), length, the compressed raw tile, zero
//   bytes up to a multiple of 4. Flat tiles of value 0 are left out; other
//   flat tiles are written full.
// Raw tile bytes: 128 rows of 128 pixels, rows back to back: 8 bytes a pixel
// at 64 bits (blue, green, red, alpha, 16 bits each), 4 at 32 bits (blue,
// green, red, alpha), 1 at 8 bits, and 16 bytes a row at 1 bit (pixel x at
// bit x mod 8, set for ink).
//
// Row stream: records y, then the row's pixels from x = 0 rounded up to a
// multiple of 64 pixels, for every row of each tile row that holds anything.
//
// Both writers and both readers exist for Tile64, Tile32, Tile8 and Tile1.
// The readers treat the payload as hostile: every count, offset and length is
// checked against the payload, the tile grid and the decoded tile before it
// is used, and the tiles they allocate are spent from a CFileBudget.
#pragma once

#include <cstdint>

#include "engine/base/file_error.h"
#include "engine/image/image_fwd.h"

namespace neet {

class CBitBuffer;
class CFileSeek;

// The tile-stream methods.
inline constexpr uint32_t kTileMethodZlib = 0;
inline constexpr uint32_t kTileMethodSnappy = 1;
// The tile size our writers put in a stream, and the largest a reader takes.
inline constexpr uint32_t kTileStreamSize = 128;
inline constexpr uint32_t kTileStreamMaxSize = 4096;

// Writes the tile stream of the image at the file's position, each tile with
// zlib (at its default level) or snappy. The tiles are compressed in batches
// on the thread fan-out and written in grid order: the bytes are those one
// thread writes. False when a buffer cannot be had or a tile's zlib
// compression failed (its record then has length 0 and the others follow).
template <class TImage>
bool GetPackedTile2(TImage& image, CFileSeek& file, bool zlib);

// Fills the image, already sized to the layer with its tiles flat, from a
// tile stream of `size` bytes. True when the whole stream was read. Refused
// (false, with FileError) before anything is touched: a count of records
// beyond the payload (CORRUPT), a tile size outside 1..4096 (CORRUPT). At a
// record head or data past the payload's end (TRUNCATED), a tile outside the
// grid (CORRUPT), a tile the budget cannot take (TOO_LARGE) or that cannot be
// allocated (MEMORY), or a tile that does not decode into the raw tile
// (CORRUPT: a snappy block declaring more, a zlib stream going on past it),
// reading stops, keeping the tiles of the records before it. A tile named
// twice takes the later record; an unknown method leaves the tile as it was.
// Decoded tiles are made flat again where they are one value, and their
// transparent pixels colourless. Tiles of 128 decode on the thread fan-out;
// other sizes are read serially into a block and copied into place.
// budget: the open's budget, spent on the tiles this call allocates; null
// gives the call a budget of its own from FileLimits.
template <class TImage>
bool ExtractPackedTile2(TImage& image, const void* payload, uint64_t size, CFileBudget* budget = nullptr);

// Appends the row stream of the image to the buffer. True; a buffer that ran
// out of memory shows it in its own flag.
template <class TImage>
bool GetPackedTile(TImage& image, CBitBuffer& buffer);

// Fills the already sized image from a row stream. False (TRUNCATED) when
// the payload does not end at a record's end; the rows before stay. Rows
// outside the image are passed over.
template <class TImage>
bool ExtractPackedTile(TImage& image, const void* payload, uint64_t size);

}  // namespace neet
