// Putting bytes on the clipboard as another program would, and building
// the device-independent bitmaps such a program offers.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/win/clipboard.h"
#include "platform/win/dib_section.h"

namespace kvtest {

// Puts raw bytes on the clipboard in one format.
inline void PutRaw(unsigned format, const void* data, size_t bytes, bool emptyFirst = true) {
    const win::HGLOBAL mem = win::GlobalAlloc(win::GMEM_MOVEABLE, bytes);
    ASSERT_NE(mem, 0u);
    std::memcpy(win::GlobalLock(mem), data, bytes);
    win::GlobalUnlock(mem);
    ASSERT_TRUE(win::OpenClipboard(0));
    if (emptyFirst) win::EmptyClipboard();
    EXPECT_NE(win::SetClipboardData(format, mem), 0u);
    win::CloseClipboard();
}

// A bitmap header of size bytes followed by rest.
inline std::vector<uint8_t> Dib(int32_t w, int32_t h, uint16_t bits, uint32_t compression, std::vector<uint8_t> rest,
                                uint32_t clrUsed = 0, uint32_t size = 40) {
    std::vector<uint8_t> b(size + rest.size(), 0);
    win::BITMAPINFOHEADER hdr{};
    hdr.biSize = size;
    hdr.biWidth = w;
    hdr.biHeight = h;
    hdr.biPlanes = 1;
    hdr.biBitCount = bits;
    hdr.biCompression = compression;
    hdr.biClrUsed = clrUsed;
    std::memcpy(b.data(), &hdr, std::min<size_t>(size, sizeof hdr));
    std::copy(rest.begin(), rest.end(), b.begin() + size);
    return b;
}

}  // namespace kvtest
