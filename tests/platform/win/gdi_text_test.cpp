/*
 * Checks TextOutW, font metrics, stock objects and font enumeration on DIB sections of 1, 8, 24
 * and 32 bits, top-down or bottom-up. Section builds each bitmap black on its own memory context
 * and tells lit pixels apart at any depth. DrawAndCollect draws the same string into one section
 * and returns the lit pixels, so every depth can be compared with the 32-bit top-down result. A
 * plain memory context can measure text but not draw it.
 */
#include "platform/win/gdi_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "platform/win/dib_section.h"

namespace {

// A section of one depth on its own memory context, white text on black.
struct Section {
    win::HDC dc = 0;
    win::HBITMAP bmp = 0;
    win::DIBSECTION ds{};
    win::HGDIOBJ previous = 0;

    Section(int w, int h, int bits, bool topDown) {
        struct {
            win::BITMAPINFOHEADER h;
            win::RGBQUAD colors[256];
        } info{};
        info.h.biSize = 40;
        info.h.biWidth = w;
        info.h.biHeight = topDown ? -h : h;
        info.h.biPlanes = 1;
        info.h.biBitCount = static_cast<uint16_t>(bits);
        // 8 bits: the inverted ramp (0 white), so an index is found, not copied from a grey.
        for (int i = 0; i < 256; ++i) {
            // For 1 bit, i*255 makes entry 0 black and entry 1 white; higher entries wrap and are
            // not reached by one-bit pixels. For 8 bits, 255-i makes index 0 white and index 255
            // black.
            const auto v = static_cast<uint8_t>(bits == 8 ? 255 - i : i * 255);
            info.colors[i] = win::RGBQUAD{v, v, v, 0};
        }
        void* pixels = nullptr;
        bmp = win::CreateDIBSection(0, reinterpret_cast<const win::BITMAPINFO*>(&info), win::DIB_RGB_COLORS, &pixels,
                                    nullptr, 0);
        win::GetObjectW(bmp, sizeof ds, &ds);
        // 24 and 32 bits are cleared to black. 1-bit pixels are not cleared here, and Lit counts a
        // zero bit (black entry 0) as not lit.
        if (bits != 1 && bits != 8) std::memset(pixels, 0, size_t(ds.dsBm.bmWidthBytes) * h);
        if (bits == 8) std::memset(pixels, 255, size_t(ds.dsBm.bmWidthBytes) * h);  // index 255: black
        dc = win::CreateCompatibleDC(0);
        previous = win::SelectObject(dc, bmp);
    }
    ~Section() {
        win::SelectObject(dc, previous);
        win::DeleteDC(dc);
        win::DeleteObject(bmp);
    }
    // Whether pixel (x, y), counted from the top, is no longer black.
    bool Lit(int x, int y) const {
        const int h = ds.dsBm.bmHeight;
        // A bottom-up section stores the top row last, so y 0 maps to row h-1. The sign comes from
        // the header that GetObjectW filled in.
        const int row = ds.dsBmih.biHeight < 0 ? y : h - 1 - y;
        const auto* p = static_cast<const uint8_t*>(ds.dsBm.bmBits) + size_t(row) * ds.dsBm.bmWidthBytes;
        switch (ds.dsBm.bmBitsPixel) {
        // Pixels are one bit each, leftmost in the high bit: x 10 is bit 7-2=5 of byte 10>>3=1.
        case 1: return (p[x >> 3] >> (7 - (x & 7))) & 1;
        case 8: return p[x] != 255;
        case 24: return p[3 * x] | p[3 * x + 1] | p[3 * x + 2];
        // Only the three colour bytes are read, so alpha alone never counts as lit.
        default: return p[4 * x] | p[4 * x + 1] | p[4 * x + 2];
        }
    }
};

// Draws one CJK character and two Latin letters, bold, with a 22-pixel cell, in white on a
// transparent background, onto a 90x30 section. Returns the lit pixels. For 8 bits, and when
// values is given, it also collects every byte value in the pixel data, padding included.
std::set<std::pair<int, int>> DrawAndCollect(int bits, bool topDown, std::set<int>* values = nullptr) {
    Section s(90, 30, bits, topDown);
    const win::HFONT font = win::CreateFontW(22, 0, 0, 0, win::FW_BOLD, 0, 0, 0, win::SHIFTJIS_CHARSET, 0, 0,
                                             win::DEFAULT_QUALITY, 0, L"MS UI Gothic");
    EXPECT_NE(font, 0u);
    const win::HGDIOBJ old = win::SelectObject(s.dc, font);
    win::SetBkMode(s.dc, win::TRANSPARENT);
    win::SetTextColor(s.dc, win::RGB(255, 255, 255));
    EXPECT_TRUE(win::TextOutW(s.dc, 3, 2, L"字Wg", 3));
    win::SelectObject(s.dc, old);
    win::DeleteObject(font);
    std::set<std::pair<int, int>> lit;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 90; ++x)
            if (s.Lit(x, y)) lit.insert({x, y});
    if (values != nullptr && bits == 8) {
        const auto* p = static_cast<const uint8_t*>(s.ds.dsBm.bmBits);
        for (int i = 0; i < s.ds.dsBm.bmWidthBytes * 30; ++i) values->insert(p[i]);
    }
    return lit;
}

TEST(GdiText, EveryDepthGetsTheSamePixels) {
    // Unsmoothed text on the 32-bit top-down section is drawn directly; every
    // other section goes through a scratch and must light the same pixels.
    const auto want = DrawAndCollect(32, true);
    // More than 30 lit pixels shows the text really was drawn before the depths are compared.
    ASSERT_GT(want.size(), 30u);
    struct Case {
        int bits;
        bool topDown;
    };
    for (const Case c : {Case{32, false}, Case{24, false}, Case{24, true}, Case{8, false}, Case{1, false}})
        EXPECT_EQ(DrawAndCollect(c.bits, c.topDown), want) << c.bits << " bits, top-down " << c.topDown;
    std::set<int> values;
    DrawAndCollect(8, false, &values);
    // No index besides 0 and 255 appears, so unsmoothed text never lands on an in-between grey.
    EXPECT_EQ(values, (std::set<int>{0, 255})) << "white text maps to the white entry";
}

TEST(GdiText, MeasuresCellsAndAdvances) {
    Section s(10, 10, 32, true);
    const win::HFONT font = win::CreateFontW(30, 0, 0, 0, win::FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, L"Tahoma");
    const win::HGDIOBJ old = win::SelectObject(s.dc, font);
    EXPECT_NE(old, 0u) << "the context's own font comes back";
    win::TEXTMETRICW tm{};
    ASSERT_TRUE(win::GetTextMetricsW(s.dc, &tm));
    EXPECT_EQ(tm.tmHeight, 30) << "a positive height is the cell height";
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, 30);
    win::ABC abc[3]{};
    ASSERT_TRUE(win::GetCharABCWidthsW(s.dc, 'i', 'k', abc));
    EXPECT_GT(abc[0].abcB, 0u);
    EXPECT_GT(abc[2].abcB, abc[0].abcB) << "k is wider than i";
    EXPECT_FALSE(win::GetCharABCWidthsW(s.dc, 'k', 'i', abc));
    EXPECT_EQ(win::SelectObject(s.dc, old), font);
    win::DeleteObject(font);

    const win::HFONT em = win::CreateFontW(-30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, L"Tahoma");
    win::SelectObject(s.dc, em);
    ASSERT_TRUE(win::GetTextMetricsW(s.dc, &tm));
    EXPECT_GT(tm.tmHeight, 30) << "a negative height is the em, smaller than the cell";
    win::SelectObject(s.dc, old);
    win::DeleteObject(em);

    EXPECT_EQ(win::CreateFontW(12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, L""), 0u);
    EXPECT_EQ(win::GetStockObject(3), 0u);
    // Deleting a stock font reports success, but the font stays available.
    EXPECT_TRUE(win::DeleteObject(win::GetStockObject(win::DEFAULT_GUI_FONT)));
    EXPECT_NE(win::GetStockObject(win::DEFAULT_GUI_FONT), 0u) << "stock fonts stay";
}

TEST(GdiText, TextNeedsASection) {
    const win::HDC memory = win::CreateCompatibleDC(0);
    EXPECT_FALSE(win::TextOutW(memory, 0, 0, L"a", 1));
    win::TEXTMETRICW tm{};
    EXPECT_TRUE(win::GetTextMetricsW(memory, &tm)) << "measuring needs no section";
    // An unknown background mode is refused with 0 and the mode is kept, so the next call still
    // reports OPAQUE as the previous mode.
    EXPECT_EQ(win::SetBkMode(memory, 7), 0);
    EXPECT_EQ(win::SetBkMode(memory, win::TRANSPARENT), win::OPAQUE);
    win::DeleteDC(memory);
    // After DeleteDC the handle is unknown, so SetTextColor answers CLR_INVALID.
    EXPECT_EQ(win::SetTextColor(memory, 0), win::CLR_INVALID);
}

TEST(GdiText, FamiliesBySet) {
    std::vector<std::wstring> japanese, latin;
    // Casts the LOGFONTW to ENUMLOGFONTEXW to read the full name and reaches the vector through
    // the data argument. Returning 1 continues the enumeration.
    auto collect = [](const win::LOGFONTW* lf, const win::TEXTMETRICW*, std::uint32_t type, std::intptr_t data) {
        EXPECT_EQ(type, std::uint32_t(win::TRUETYPE_FONTTYPE));
        reinterpret_cast<std::vector<std::wstring>*>(data)->push_back(
            reinterpret_cast<const win::ENUMLOGFONTEXW*>(lf)->elfFullName);
        return 1;
    };
    win::LOGFONTW filter{};
    filter.lfCharSet = win::SHIFTJIS_CHARSET;
    win::EnumFontFamiliesExW(0, &filter, collect, reinterpret_cast<std::intptr_t>(&japanese), 0);
    filter.lfCharSet = win::ANSI_CHARSET;
    win::EnumFontFamiliesExW(0, &filter, collect, reinterpret_cast<std::intptr_t>(&latin), 0);
    auto has = [](const std::vector<std::wstring>& v, const wchar_t* n) {
        return std::find(v.begin(), v.end(), n) != v.end();
    };
    // The CJK family is listed under SHIFTJIS_CHARSET but not the Latin one, which appears under
    // ANSI_CHARSET.
    EXPECT_TRUE(has(japanese, L"Noto Sans CJK JP"));
    EXPECT_FALSE(has(japanese, L"DejaVu Sans"));
    EXPECT_TRUE(has(latin, L"DejaVu Sans"));

    std::vector<std::wstring> one;
    std::wcscpy(filter.lfFaceName, L"DejaVu Sans");
    win::EnumFontFamiliesExW(0, &filter, collect, reinterpret_cast<std::intptr_t>(&one), 0);
    EXPECT_EQ(one, std::vector<std::wstring>{L"DejaVu Sans"});
    auto stop = [](const win::LOGFONTW*, const win::TEXTMETRICW*, std::uint32_t, std::intptr_t) { return 0; };
    filter.lfFaceName[0] = 0;
    // A callback returning 0 stops the enumeration, and that 0 is what EnumFontFamiliesExW
    // returns.
    EXPECT_EQ(win::EnumFontFamiliesExW(0, &filter, stop, 0, 0), 0);
}

}  // namespace
