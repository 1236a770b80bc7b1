// A memory device context holding a fresh 32-bit bitmap, for tests that copy
// pixels between contexts; released at scope end.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/win/dib.h"

namespace kvtest {

struct MemoryBitmap {
    win::HDC dc = 0;
    win::HBITMAP bmp = 0;
    std::uint32_t* bits = nullptr;
    int width = 0;

    MemoryBitmap(int w, int h, std::uint32_t fill) : width(w) {
        void* p = nullptr;
        bmp = win::CreateDIBSection(0, w, h, &p);
        bits = static_cast<std::uint32_t*>(p);
        dc = win::CreateCompatibleDC(0);
        win::SelectObject(dc, bmp);
        if (bits != nullptr) std::fill(bits, bits + std::size_t(w) * h, fill);
    }
    ~MemoryBitmap() {
        win::SelectObject(dc, 0);
        win::DeleteDC(dc);
        win::DeleteObject(bmp);
    }
    MemoryBitmap(const MemoryBitmap&) = delete;
    MemoryBitmap& operator=(const MemoryBitmap&) = delete;
    std::uint32_t At(int x, int y) const { return bits[std::size_t(y) * width + x]; }
};

}  // namespace kvtest
