// GDI text on device contexts: fonts, text colours, character widths, text
// output onto the section selected into a memory context, and the list of
// font families.
//
// A font is a QFont. Faces that exist only on the Windows desktop render with a
// stand-in installed here ("MS UI Gothic", "MS PGothic" and "MS Gothic" with
// Noto Sans CJK JP, "Tahoma" with DejaVu Sans); the family list names what is
// installed. A positive height is the cell height (ascent + descent, the pixel
// size is chosen to match), a negative one the em size. Glyphs are smoothed
// only for ANTIALIASED_QUALITY and CLEARTYPE_QUALITY. Text is drawn with its
// cell's top at y. 32-bit top-down sections are drawn on directly; 1-, 8- and
// 24-bit and bottom-up sections get the text drawn on an RGB32 scratch, and only
// the pixels the text changed are mapped back (1 bit: grey level 128 and above
// is white, else black, each to the nearest table entry; 8 bits: the nearest
// table entry). User-interface thread, with an application object.
#pragma once

#include <cstdint>

#include "platform/win/dib.h"
#include "platform/win/system_color.h"  // COLORREF (red in the low byte), RGB

namespace win {

constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// Background modes: TRANSPARENT draws the glyphs only, OPAQUE fills the cell
// with the background colour first (the default of a new context).
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Stock fonts: SYSTEM_FONT (selected in every new context) is bold, cell 16;
// DEFAULT_GUI_FONT is regular, em 12; both "MS UI Gothic".
constexpr int SYSTEM_FONT = 13;
constexpr int DEFAULT_GUI_FONT = 17;

constexpr int FW_DONTCARE = 0;
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
constexpr std::uint8_t ANSI_CHARSET = 0;
constexpr std::uint8_t DEFAULT_CHARSET = 1;
constexpr std::uint8_t SHIFTJIS_CHARSET = 128;
constexpr std::uint8_t GB2312_CHARSET = 134;
constexpr std::uint8_t DEFAULT_QUALITY = 0;
constexpr std::uint8_t NONANTIALIASED_QUALITY = 3;
constexpr std::uint8_t ANTIALIASED_QUALITY = 4;
constexpr std::uint8_t CLEARTYPE_QUALITY = 5;
constexpr std::uint8_t VARIABLE_PITCH = 0x02;
constexpr std::uint8_t FF_SWISS = 0x10;

constexpr int RASTER_FONTTYPE = 1;
constexpr int DEVICE_FONTTYPE = 2;
constexpr int TRUETYPE_FONTTYPE = 4;
constexpr int LF_FACESIZE = 32;
constexpr int LF_FULLFACESIZE = 64;

struct LOGFONTW {
    std::int32_t lfHeight;
    std::int32_t lfWidth;
    std::int32_t lfEscapement;
    std::int32_t lfOrientation;
    std::int32_t lfWeight;
    std::uint8_t lfItalic;
    std::uint8_t lfUnderline;
    std::uint8_t lfStrikeOut;
    std::uint8_t lfCharSet;
    std::uint8_t lfOutPrecision;
    std::uint8_t lfClipPrecision;
    std::uint8_t lfQuality;
    std::uint8_t lfPitchAndFamily;
    wchar_t lfFaceName[LF_FACESIZE];
};

struct ENUMLOGFONTEXW {
    LOGFONTW elfLogFont;
    wchar_t elfFullName[LF_FULLFACESIZE];
    wchar_t elfStyle[LF_FACESIZE];
    wchar_t elfScript[LF_FACESIZE];
};

struct TEXTMETRICW {
    std::int32_t tmHeight;  // ascent + descent: the cell height
    std::int32_t tmAscent;
    std::int32_t tmDescent;
    std::int32_t tmInternalLeading;
    std::int32_t tmExternalLeading;
    std::int32_t tmAveCharWidth;
    std::int32_t tmMaxCharWidth;
    std::int32_t tmWeight;
    std::int32_t tmOverhang;
    std::int32_t tmDigitizedAspectX;
    std::int32_t tmDigitizedAspectY;
    wchar_t tmFirstChar;
    wchar_t tmLastChar;
    wchar_t tmDefaultChar;
    wchar_t tmBreakChar;
    std::uint8_t tmItalic;
    std::uint8_t tmUnderlined;
    std::uint8_t tmStruckOut;
    std::uint8_t tmPitchAndFamily;
    std::uint8_t tmCharSet;
};

struct ABC {
    std::int32_t abcA;
    std::uint32_t abcB;
    std::int32_t abcC;
};

// font points at an ENUMLOGFONTEXW. Returning 0 ends the enumeration.
using FONTENUMPROCW = int (*)(const LOGFONTW* font, const TEXTMETRICW* metrics, std::uint32_t fontType,
                              std::intptr_t data);

// A font; 0 without an application object or for an empty face name. Width,
// escapement, orientation and the precisions are not used.
HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, std::uint32_t italic,
                  std::uint32_t underline, std::uint32_t strikeOut, std::uint32_t charSet,
                  std::uint32_t outPrecision, std::uint32_t clipPrecision, std::uint32_t quality,
                  std::uint32_t pitchAndFamily, const wchar_t* face);
// SYSTEM_FONT or DEFAULT_GUI_FONT; 0 for any other number.
HGDIOBJ GetStockObject(int which);

// Each returns the previous value; 0 (CLR_INVALID for colours) for an unknown
// context or mode.
int SetBkMode(HDC dc, int mode);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF SetBkColor(HDC dc, COLORREF color);

// The advance of each character first..last of the context's font as B (A and
// C are 0). False for an unknown context or last < first.
bool GetCharABCWidthsW(HDC dc, unsigned first, unsigned last, ABC* widths);
bool GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);
// Draws count characters with the cell's top left at (x, y) onto the section of
// a memory context. False for a context without a section.
bool TextOutW(HDC dc, int x, int y, const wchar_t* text, int count);

// Calls proc once per installed family whose writing systems suit the filter's
// lfCharSet (SHIFTJIS_CHARSET: Japanese; GB2312_CHARSET: Simplified Chinese;
// ANSI_CHARSET: Latin; DEFAULT_CHARSET: all) and, when lfFaceName is not
// empty, whose name it is. The record names the family in lfFaceName and
// elfFullName; scalable families are TRUETYPE_FONTTYPE. Returns the last value
// proc returned, 1 when it was never called.
int EnumFontFamiliesExW(HDC dc, const LOGFONTW* filter, FONTENUMPROCW proc, std::intptr_t data,
                        std::uint32_t flags);

}  // namespace win
