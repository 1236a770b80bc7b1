// Text through GDI: CTextRender holds one text style, applies it to a device
// context for one drawing call, draws character by character (so that an extra
// spacing can follow each character) and reports the rectangle the text covers.
// CFontList is the list of installed font families that the text dialogs offer
// and documents are checked against. User-interface thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/pixel.h"
#include "engine/base/rect.h"
#include "engine/image/image_fwd.h"
#include "platform/win/gdi_text.h"

namespace neet {

enum TTextRenderFont : int {
    TEXT_FONT_DEFAULT_GUI = 0,  // the stock default GUI font
    TEXT_FONT_SYSTEM = 1,       // the stock system font
    TEXT_FONT_CREATE = 2,       // a font made from the style's face, size and decoration
};

// Nine places of a text in a rectangle, row by row: column = value % 3, row =
// value / 3.
enum TTextRenderAlign : int {
    TEXT_ALIGN_TOP_LEFT = 0,
    TEXT_ALIGN_TOP_CENTER = 1,
    TEXT_ALIGN_TOP_RIGHT = 2,
    TEXT_ALIGN_MIDDLE_LEFT = 3,
    TEXT_ALIGN_CENTER = 4,
    TEXT_ALIGN_MIDDLE_RIGHT = 5,
    TEXT_ALIGN_BOTTOM_LEFT = 6,
    TEXT_ALIGN_BOTTOM_CENTER = 7,
    TEXT_ALIGN_BOTTOM_RIGHT = 8,
};

class CTextRender {
public:
    CTextRender() = default;
    ~CTextRender();
    CTextRender(const CTextRender&) = delete;
    CTextRender& operator=(const CTextRender&) = delete;

    // Every field back to its default (a held font stays held until ReleaseStyle).
    void Clear();
    void SetBold(bool v) { bold = v; }
    void SetItalic(bool v) { italic = v; }
    void SetUnderline(bool v) { underline = v; }
    void SetStrikeOut(bool v) { strikeOut = v; }
    void SetAA(bool v) { antiAlias = v; }
    void SetColor(TBpp32 v) { color = v; }
    void SetBGColor(TBpp32 v) { bgColor = v; }
    void SetCharSize(int v) { charSize = v; }
    void SetCharMargin(int v) { charMargin = v; }
    void SetFont(TTextRenderFont kind) { fontKind = kind; }
    void SetFont(const std::wstring& face, int charset) {
        faceName = face;
        charSet = charset;
    }

    // Selects the style's font (none for an empty face name), keeps the
    // previous font and background mode, sets the transparent background and
    // both colours (alpha dropped). A style still applied is released first.
    void SetStyle(win::HDC dc);
    // Selects the previous font back, deletes a created font and restores the
    // background mode.
    void ReleaseStyle(win::HDC dc);
    // Measures character c at (x, y): its cell is the advance (0 when it cannot
    // be measured) by the cell height. Draws it only when draw is set and no
    // clip rectangle is set or the cell lies wholly inside it. Returns true.
    bool DrawChar(win::HDC dc, wchar_t c, int x, int y, bool applyStyle, NRECT* cell, bool draw);
    // Measures and optionally draws the text up to its first 0. Each cell is
    // widened by a margin of 0 or more, but x always advances by the width plus
    // the margin (a negative margin packs the characters closer); out is the
    // union of the cells, (x, y, 1, cell height) for an empty text.
    void DrawString(win::HDC dc, const std::wstring& text, int x, int y, NRECT* out, bool draw);
    // Draws the text placed in the rectangle by the alignment (halves truncated
    // towards zero); out is the drawn extent.
    void DrawStringAlign(win::HDC dc, const std::wstring& text, const NRECT* rect, TTextRenderAlign align,
                         NRECT* out);
    // DrawString on the display image's memory context.
    void DrawString(CImageViewWin32* view, const std::wstring& text, int x, int y, NRECT* out, bool draw);

    // When set, a character is drawn only if its cell lies wholly inside.
    const NRECT* clip = nullptr;
    TTextRenderFont fontKind = TEXT_FONT_CREATE;
    std::wstring faceName = L"MS UI Gothic";
    int32_t charSet = win::SHIFTJIS_CHARSET;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    bool antiAlias = false;
    TBpp32 color{0xFF000000u};
    TBpp32 bgColor{0xFFFFFFFFu};
    int32_t charSize = 10;  // positive: the cell height
    int32_t charMargin = 0;
    win::HFONT font = 0;
    win::HGDIOBJ prevFont = 0;
    int32_t prevBkMode = 0;

private:
    bool ownsFont_ = false;
};

class CFontList {
public:
    // Rebuilds the list: the Japanese-capable families first when sjisFirst,
    // then the others, each name once.
    void ListUpFonts(win::HDC dc, bool sjisFirst);
    // Appends name and record unless the name is listed; true when appended.
    bool AddFont(const std::wstring& name, const win::ENUMLOGFONTEXW* record);
    // Exact, case-sensitive; *index (may be null) the first match, else -1.
    bool FontExists(const std::wstring& name, int* index) const;
    // Empty / null when n is out of range.
    std::wstring FontName(int n) const;
    const win::ENUMLOGFONTEXW* FontEx(int n) const;
    int FontNum() const { return static_cast<int>(names_.size()); }
    // lfCharSet of the listed font, 0 when it is not listed.
    int Charset(const std::wstring& name) const;

private:
    std::vector<win::ENUMLOGFONTEXW> fonts_;
    std::vector<std::wstring> names_;
};

// The enumeration callback of ListUpFonts (data: the CFontList): a device font
// is listed under its face name, a TrueType font under its full name, others
// are skipped. Always goes on.
int EnumFontProc(const win::LOGFONTW* font, const win::TEXTMETRICW* metrics, uint32_t fontType,
                 std::intptr_t data);

}  // namespace neet
