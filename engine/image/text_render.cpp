/*
 * Draws text through GDI with a settable style and keeps a list of installed font families.
 * CTextRender::SetStyle selects a font and colours into a device context and records what it
 * replaced, and ReleaseStyle puts those back. DrawString applies the style, measures each
 * character with DrawChar (drawing it when asked), adds up the cells, then releases the style.
 * DrawStringAlign runs DrawString twice: once to measure, once to draw. CFontList is filled by
 * ListUpFonts through the EnumFontProc callback and keeps names_ and fonts_ as parallel vectors,
 * indexed alike.
 */
#include "engine/image/text_render.h"

#include <algorithm>

#include "engine/image/image_view.h"

namespace neet {

namespace {

// Red in the low byte, alpha dropped.
win::COLORREF ToColorRef(TBpp32 c) { return win::RGB(R32(c), G32(c), B32(c)); }

}  // namespace

CTextRender::~CTextRender() {
    // ownsFont_ is set only for a font made by CreateFontW, so stock fonts are never deleted.
    if (ownsFont_) win::DeleteObject(font);
}

// The font handles and ownsFont_ are left alone so that a style still applied can still be
// released.
void CTextRender::Clear() {
    clip = nullptr;
    fontKind = TEXT_FONT_CREATE;
    faceName = L"MS UI Gothic";
    charSet = win::SHIFTJIS_CHARSET;
    bold = italic = underline = strikeOut = false;
    antiAlias = false;
    color = TBpp32(0xFF000000u);
    bgColor = TBpp32(0xFFFFFFFFu);
    charSize = 10;
    charMargin = 0;
}

void CTextRender::SetStyle(win::HDC dc) {
    // Releasing first restores the earlier font and mode before a new font replaces the handle.
    if (font != 0) ReleaseStyle(dc);
    switch (fontKind) {
        case TEXT_FONT_DEFAULT_GUI:
            font = win::GetStockObject(win::DEFAULT_GUI_FONT);
            break;
        case TEXT_FONT_SYSTEM:
            font = win::GetStockObject(win::SYSTEM_FONT);
            break;
        // Any kind other than the two stock ones builds a font from the style fields.
        default:
            if (!faceName.empty()) {
                font = win::CreateFontW(charSize, 0, 0, 0, bold ? win::FW_BOLD : win::FW_NORMAL, italic, underline,
                                        strikeOut, static_cast<uint32_t>(charSet), 0, 0,
                                        antiAlias ? win::ANTIALIASED_QUALITY : win::DEFAULT_QUALITY,
                                        win::VARIABLE_PITCH | win::FF_SWISS, faceName.c_str());
                // A failed creation leaves font at 0, so nothing is selected or deleted later.
                ownsFont_ = font != 0;
            }
            break;
    }
    // prevFont is recorded only when a font was selected, which matches the font != 0 test in
    // ReleaseStyle.
    if (font != 0) prevFont = win::SelectObject(dc, font);
    prevBkMode = win::SetBkMode(dc, win::TRANSPARENT);
    win::SetTextColor(dc, ToColorRef(color));
    win::SetBkColor(dc, ToColorRef(bgColor));
}

void CTextRender::ReleaseStyle(win::HDC dc) {
    if (font != 0) {
        // The old font is selected back before the delete, so the deleted font is no longer
        // selected in dc.
        win::SelectObject(dc, prevFont);
        if (ownsFont_) win::DeleteObject(font);
    }
    // A recorded mode of 0 means there is nothing to restore.
    if (prevBkMode != 0) win::SetBkMode(dc, prevBkMode);
    font = 0;
    prevFont = 0;
    prevBkMode = 0;
    ownsFont_ = false;
}

bool CTextRender::DrawChar(win::HDC dc, wchar_t c, int x, int y, bool applyStyle, NRECT* cell, bool draw) {
    if (applyStyle) SetStyle(dc);
    win::ABC abc{};
    const unsigned code = static_cast<unsigned>(c);
    // The advance is A + B + C, e.g. 1 + 6 + 1 = 8 pixels.
    const int width = win::GetCharABCWidthsW(dc, code, code, &abc)
                          ? abc.abcA + static_cast<int>(abc.abcB) + abc.abcC
                          : 0;
    win::TEXTMETRICW tm{};
    const int height = win::GetTextMetricsW(dc, &tm) ? tm.tmHeight : 0;
    const NRECT r(x, y, width, height);
    if (cell != nullptr) *cell = r;
    if (draw && (clip == nullptr || clip->Inside(&r))) win::TextOutW(dc, x, y, &c, 1);
    return true;
}

void CTextRender::DrawString(win::HDC dc, const std::wstring& text, int x, int y, NRECT* out, bool draw) {
    NRECT extent;
    SetStyle(dc);
    int cx = x;
    // find gives npos when there is no 0, so the whole string counts, while "ab\0c" gives n = 2.
    const size_t n = std::min(text.size(), text.find(L'\0'));
    for (size_t i = 0; i < n; ++i) {
        NRECT cell;
        DrawChar(dc, text[i], cx, y, false, &cell, draw);
        const int width = cell.w;
        // With width 8 and margin -2 the cell stays 8 wide, but cx moves on by only 6.
        if (charMargin >= 0) cell.w += charMargin;
        extent.Add(&cell);
        cx += width + charMargin;
    }
    if (n == 0) {
        // This runs before ReleaseStyle so the height is measured with the style's font.
        win::TEXTMETRICW tm{};
        extent.Set(x, y, 1, win::GetTextMetricsW(dc, &tm) ? tm.tmHeight : 0);
    }
    ReleaseStyle(dc);
    if (out != nullptr) *out = extent;
}

void CTextRender::DrawStringAlign(win::HDC dc, const std::wstring& text, const NRECT* rect, TTextRenderAlign align,
                                  NRECT* out) {
    NRECT size;
    // This pass only measures, placing the text at the origin.
    DrawString(dc, text, 0, 0, &size, false);
    const int col = align % 3, row = align / 3;
    int x = rect->x, y = rect->y;
    // For x 10, width 100 and text width 31: 10 + 50 - 15 = 45.
    if (col == 1) x = rect->x + rect->w / 2 - size.w / 2;
    if (col == 2) x = rect->x + rect->w - size.w;
    if (row == 1) y = rect->y + rect->h / 2 - size.h / 2;
    if (row == 2) y = rect->y + rect->h - size.h;
    DrawString(dc, text, x, y, out, true);
}

void CTextRender::DrawString(CImageViewWin32* view, const std::wstring& text, int x, int y, NRECT* out, bool draw) {
    DrawString(view->MemoryDC(), text, x, y, out, draw);
}

// --- CFontList ---------------------------------------------------------------------

void CFontList::ListUpFonts(win::HDC dc, bool sjisFirst) {
    fonts_.clear();
    names_.clear();
    win::LOGFONTW filter{};
    // The Shift-JIS pass runs first so that its records win names listed by both passes.
    if (sjisFirst) {
        filter.lfCharSet = win::SHIFTJIS_CHARSET;
        win::EnumFontFamiliesExW(dc, &filter, EnumFontProc, reinterpret_cast<std::intptr_t>(this), 0);
    }
    filter.lfCharSet = win::ANSI_CHARSET;
    win::EnumFontFamiliesExW(dc, &filter, EnumFontProc, reinterpret_cast<std::intptr_t>(this), 0);
}

bool CFontList::AddFont(const std::wstring& name, const win::ENUMLOGFONTEXW* record) {
    // A duplicate name is refused, so the first record kept for that name stays.
    if (record == nullptr || FontExists(name, nullptr)) return false;
    names_.push_back(name);
    fonts_.push_back(*record);
    return true;
}

bool CFontList::FontExists(const std::wstring& name, int* index) const {
    const auto it = std::find(names_.begin(), names_.end(), name);
    const bool found = it != names_.end();
    // The iterator distance is the shared index into names_ and fonts_.
    if (index != nullptr) *index = found ? static_cast<int>(it - names_.begin()) : -1;
    return found;
}

std::wstring CFontList::FontName(int n) const {
    return n >= 0 && n < FontNum() ? names_[static_cast<size_t>(n)] : std::wstring();
}

const win::ENUMLOGFONTEXW* CFontList::FontEx(int n) const {
    return n >= 0 && n < FontNum() ? &fonts_[static_cast<size_t>(n)] : nullptr;
}

int CFontList::Charset(const std::wstring& name) const {
    int i = -1;
    return FontExists(name, &i) ? fonts_[static_cast<size_t>(i)].elfLogFont.lfCharSet : 0;
}

int EnumFontProc(const win::LOGFONTW* font, const win::TEXTMETRICW*, uint32_t fontType, std::intptr_t data) {
    // data carries the CFontList pointer that ListUpFonts passed in.
    auto* list = reinterpret_cast<CFontList*>(data);
    const auto* record = reinterpret_cast<const win::ENUMLOGFONTEXW*>(font);
    if (fontType == win::DEVICE_FONTTYPE) list->AddFont(record->elfLogFont.lfFaceName, record);
    if (fontType == win::TRUETYPE_FONTTYPE) list->AddFont(record->elfFullName, record);
    return 1;
}

}  // namespace neet
