// Global memory blocks: the byte blocks that travel through the clipboard.
//
// A block is known by a handle (a small id, never reused during a run). It is
// always zero-filled when allocated, whatever the flags say, and its address
// stays put while it lives, so GlobalLock only counts. Any thread may use them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win/handles.h"

namespace win {

constexpr unsigned GMEM_FIXED = 0x0000;
constexpr unsigned GMEM_MOVEABLE = 0x0002;
constexpr unsigned GMEM_ZEROINIT = 0x0040;
constexpr unsigned GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// A new block of the given size; 0 when the memory cannot be had.
HGLOBAL GlobalAlloc(unsigned flags, std::size_t bytes);
// The block's address, null for an unknown handle. Each lock wants an unlock.
void* GlobalLock(HGLOBAL mem);
// False when the handle is unknown or was not locked.
bool GlobalUnlock(HGLOBAL mem);
// The size asked for at allocation; 0 for an unknown handle.
std::size_t GlobalSize(HGLOBAL mem);
// Releases the block; 0 on success, the handle back when it is unknown.
HGLOBAL GlobalFree(HGLOBAL mem);

// Tests only: blocks larger than this many bytes fail as if memory had run out;
// 0 (the default) means no limit.
void SetGlobalAllocLimit(std::size_t bytes);

}  // namespace win
