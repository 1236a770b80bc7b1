/*
 * Implements fonts and text drawing for device contexts with Qt. Fonts live in a process-wide
 * table keyed by GDI handle; each keeps its LOGFONTW and a QFont whose metrics are built once at
 * creation, and the two stock fonts are made on first request and never erased. Text settings come
 * from the context's TextState, and TextOutW draws into the bitmap selected there: a 32-bit
 * top-down bitmap is painted in place, any other is copied to a 32-bit scratch, painted, and the
 * changed pixels converted back. Without a QGuiApplication no font is made or found.
 */
#include "platform/win/gdi_text.h"

#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <unordered_map>

#include "platform/win/gdi_internal.h"

namespace win {

// TextOutW reads wide text as UTF-32, which needs a four-byte wchar_t.
static_assert(sizeof(wchar_t) == sizeof(char32_t), "wide text is one code point per unit here");

namespace {

// metrics are computed once here and reused by every measurement; stock fonts survive DeleteFont.
struct Font {
    LOGFONTW logfont{};
    QFont font;
    QFontMetrics metrics;
    bool stock = false;
    Font(const LOGFONTW& lf, const QFont& f, bool isStock) : logfont(lf), font(f), metrics(f), stock(isStock) {}
};

struct FontTable {
    std::mutex mutex;
    std::unordered_map<HGDIOBJ, std::unique_ptr<Font>> fonts;
    HGDIOBJ systemFont = 0;
    HGDIOBJ guiFont = 0;
    // Pixel sizes found for cell heights, by family, weight, italic and cell.
    std::map<std::tuple<QString, int, bool, int>, int> cellSizes;
};

// Leaked on purpose, like the other handle tables.
FontTable& Fonts() {
    static FontTable* table = new FontTable;
    return *table;
}

bool HaveGui() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

struct Substitute {
    const wchar_t* face;
    const char* family;
};
// Faces the program names that only the Windows desktop has.
constexpr Substitute kSubstitutes[] = {
    {L"MS UI Gothic", "Noto Sans CJK JP"},
    {L"MS PGothic", "Noto Sans CJK JP"},
    {L"MS Gothic", "Noto Sans CJK JP"},
    {L"Tahoma", "DejaVu Sans"},
};

// A face found in the substitute table maps to its listed family; any other face passes through
// unchanged.
QString RenderFamily(const wchar_t* face) {
    for (const Substitute& s : kSubstitutes)
        if (std::wcscmp(face, s.face) == 0) return QString::fromLatin1(s.family);
    return QString::fromWCharArray(face);
}

// The font is taken by value so the caller's copy keeps its pixel size.
int FontHeight(QFont f, int pixelSize) {
    f.setPixelSize(pixelSize);
    return QFontMetrics(f).height();
}

// The largest pixel size whose ascent + descent fits the cell (at least 1).
int PixelSizeForCell(FontTable& t, const QFont& f, int cell) {
    // Each family, weight, italic and cell combination is searched once and then served from the
    // cache.
    const auto key = std::make_tuple(f.family(), f.weight(), f.italic(), cell);
    if (auto it = t.cellSizes.find(key); it != t.cellSizes.end()) return it->second;
    const int first = std::max(1, FontHeight(f, cell));
    // The first guess scales linearly: if pixel size 20 is 24 pixels tall, a cell of 20 guesses 20
    // * 20 / 24 = 16.
    int size = std::max(1, int(std::int64_t(cell) * cell / first));
    // Then it steps down while too tall and up while the next size still fits, at most 64 steps
    // each way.
    for (int i = 0; i < 64 && size > 1 && FontHeight(f, size) > cell; ++i) --size;
    for (int i = 0; i < 64 && FontHeight(f, size + 1) <= cell; ++i) ++size;
    t.cellSizes[key] = size;
    return size;
}

HGDIOBJ AddFont(FontTable& t, const LOGFONTW& lf, bool stock) {
    QFont f(RenderFamily(lf.lfFaceName));
    // Weight 0 means normal; other weights are clamped into Qt's 1..1000 range.
    f.setWeight(QFont::Weight(std::clamp(lf.lfWeight == 0 ? FW_NORMAL : lf.lfWeight, 1, 1000)));
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    // Characters are measured one by one; the drawn string must advance alike.
    f.setKerning(false);
    const bool smooth = lf.lfQuality == ANTIALIASED_QUALITY || lf.lfQuality == CLEARTYPE_QUALITY;
    f.setStyleStrategy(smooth ? QFont::PreferAntialias : QFont::NoAntialias);
    // Height 0 means 12-pixel characters. A negative height is the character size in pixels, a
    // positive one the cell height: -16 gives pixel size 16, +16 the largest size whose ascent
    // plus descent is at most 16.
    const int height = lf.lfHeight == 0 ? -12 : lf.lfHeight;
    f.setPixelSize(height < 0 ? std::max(1, -height) : PixelSizeForCell(t, f, height));
    const HGDIOBJ id = detail::NewHandle();
    t.fonts[id] = std::make_unique<Font>(lf, f, stock);
    return id;
}

LOGFONTW MakeLogFont(int height, int weight, bool italic, bool underline, bool strikeOut, std::uint8_t charSet,
                     std::uint8_t quality, std::uint8_t pitchAndFamily, const wchar_t* face) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strikeOut;
    lf.lfCharSet = charSet;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = pitchAndFamily;
    // At most LF_FACESIZE - 1 units are copied, so the zero-filled last unit stays the terminator.
    std::wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

// The pointer is used after the lock is released; it stays valid until DeleteFont erases the
// entry.
const Font* FindFont(HGDIOBJ obj) {
    FontTable& t = Fonts();
    std::lock_guard lock(t.mutex);
    auto it = t.fonts.find(obj);
    return it == t.fonts.end() ? nullptr : it->second.get();
}

// The font a context draws with: its selected font, else the system font.
const Font* ContextFont(HDC dc) {
    const detail::TextState* ts = detail::ContextText(dc);
    if (ts == nullptr || !HaveGui()) return nullptr;
    // An unknown font handle, including 0, falls back to the stock system font, made on first
    // request.
    if (const Font* f = FindFont(ts->font)) return f;
    return FindFont(GetStockObject(SYSTEM_FONT));
}

QColor ToColor(COLORREF c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

using detail::Bitmap;

// One pixel of a section as a colour.
QRgb ReadPixel(const Bitmap& b, const std::uint8_t* row, int x) {
    auto entry = [&b](int i) {
        // Indices past the entries in use read as black.
        if (i >= b.colors) return qRgb(0, 0, 0);
        const RGBQUAD& q = b.table[i];
        return qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue);
    };
    switch (b.bitCount) {
        case 1:
            // 1-bit pixels are packed most significant bit first: x = 10 reads bit 5 of byte 1.
            return entry((row[x >> 3] >> (7 - (x & 7))) & 1);
        case 8:
            return entry(row[x]);
        case 24:
            // 24- and 32-bit pixels are stored blue, green, red.
            return qRgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
        default:
            return qRgb(row[x * 4 + 2], row[x * 4 + 1], row[x * 4]);
    }
}

// The table entry nearest to a colour.
int NearestEntry(const Bitmap& b, QRgb c) {
    int best = 0;
    int bestDistance = INT32_MAX;
    for (int i = 0; i < b.colors; ++i) {
        const int dr = b.table[i].rgbRed - qRed(c), dg = b.table[i].rgbGreen - qGreen(c),
                  db = b.table[i].rgbBlue - qBlue(c);
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

// Writes the pixels the text changed from the scratch back into the section.
void WriteBack(Bitmap& b, const QRect& area, const QImage& before, const QImage& after) {
    // A 1-bit section uses only the entries nearest white and black, picked by the new pixel's
    // grey level against 128.
    const int white = b.bitCount == 1 ? NearestEntry(b, qRgb(255, 255, 255)) : 0;
    const int black = b.bitCount == 1 ? NearestEntry(b, qRgb(0, 0, 0)) : 0;
    QRgb lastColor = 0;
    int lastEntry = -1;
    for (int j = 0; j < area.height(); ++j) {
        const auto* was = reinterpret_cast<const QRgb*>(before.constScanLine(j));
        const auto* now = reinterpret_cast<const QRgb*>(after.constScanLine(j));
        std::uint8_t* row = b.Row(area.y() + j);
        for (int i = 0; i < area.width(); ++i) {
            // Only pixels the drawing changed are written, so untouched pixels keep their exact
            // section value instead of being requantized.
            if (was[i] == now[i]) continue;
            const QRgb c = now[i];
            const int x = area.x() + i;
            switch (b.bitCount) {
                case 1: {
                    const int bit = 7 - (x & 7);
                    const int v = qGray(c) >= 128 ? white : black;
                    row[x >> 3] = std::uint8_t((row[x >> 3] & ~(1 << bit)) | (v << bit));
                    break;
                }
                case 8:
                    // The last colour's entry is reused, which skips the table search along runs
                    // of one colour.
                    if (lastEntry < 0 || c != lastColor) {
                        lastColor = c;
                        lastEntry = NearestEntry(b, c);
                    }
                    row[x] = std::uint8_t(lastEntry);
                    break;
                case 24:
                    row[x * 3] = std::uint8_t(qBlue(c));
                    row[x * 3 + 1] = std::uint8_t(qGreen(c));
                    row[x * 3 + 2] = std::uint8_t(qRed(c));
                    break;
                default:
                    reinterpret_cast<std::uint32_t*>(row)[x] = c | 0xFF000000u;
                    break;
            }
        }
    }
}

}  // namespace

namespace detail {

bool IsFont(HGDIOBJ obj) { return FindFont(obj) != nullptr; }

bool DeleteFont(HGDIOBJ obj) {
    FontTable& t = Fonts();
    std::lock_guard lock(t.mutex);
    auto it = t.fonts.find(obj);
    if (it == t.fonts.end()) return false;
    // Stock fonts report success but stay in the table, so the handles GetStockObject hands out
    // stay valid.
    if (!it->second->stock) t.fonts.erase(it);
    return true;
}

}  // namespace detail

HFONT CreateFontW(int height, int, int, int, int weight, std::uint32_t italic, std::uint32_t underline,
                  std::uint32_t strikeOut, std::uint32_t charSet, std::uint32_t, std::uint32_t,
                  std::uint32_t quality, std::uint32_t pitchAndFamily, const wchar_t* face) {
    // No font is made without a face name or a GUI application.
    if (face == nullptr || face[0] == 0 || !HaveGui()) return 0;
    const LOGFONTW lf = MakeLogFont(height, weight, italic != 0, underline != 0, strikeOut != 0,
                                    std::uint8_t(charSet), std::uint8_t(quality), std::uint8_t(pitchAndFamily), face);
    FontTable& t = Fonts();
    std::lock_guard lock(t.mutex);
    return AddFont(t, lf, false);
}

HGDIOBJ GetStockObject(int which) {
    if ((which != SYSTEM_FONT && which != DEFAULT_GUI_FONT) || !HaveGui()) return 0;
    FontTable& t = Fonts();
    std::lock_guard lock(t.mutex);
    // The stock font is built once under the lock and reused; SYSTEM_FONT asks for a 16-pixel bold
    // cell, DEFAULT_GUI_FONT for 12-pixel characters.
    HGDIOBJ& slot = which == SYSTEM_FONT ? t.systemFont : t.guiFont;
    if (slot == 0) {
        const LOGFONTW lf = which == SYSTEM_FONT
                                ? MakeLogFont(16, FW_BOLD, false, false, false, SHIFTJIS_CHARSET, DEFAULT_QUALITY,
                                              VARIABLE_PITCH | FF_SWISS, L"MS UI Gothic")
                                : MakeLogFont(-12, FW_NORMAL, false, false, false, SHIFTJIS_CHARSET,
                                              DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, L"MS UI Gothic");
        slot = AddFont(t, lf, true);
    }
    return slot;
}

int SetBkMode(HDC dc, int mode) {
    detail::TextState* ts = detail::ContextText(dc);
    // Returns the old mode, or 0 for an unknown context or a mode other than TRANSPARENT and
    // OPAQUE.
    if (ts == nullptr || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    return std::exchange(ts->bkMode, mode);
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
    detail::TextState* ts = detail::ContextText(dc);
    // Only the low 24 bits are kept; CLR_INVALID marks an unknown context.
    return ts == nullptr ? CLR_INVALID : std::exchange(ts->textColor, color & 0xFFFFFF);
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
    detail::TextState* ts = detail::ContextText(dc);
    return ts == nullptr ? CLR_INVALID : std::exchange(ts->bkColor, color & 0xFFFFFF);
}

bool GetCharABCWidthsW(HDC dc, unsigned first, unsigned last, ABC* widths) {
    const Font* f = ContextFont(dc);
    if (f == nullptr || widths == nullptr || last < first) return false;
    // last is tested at the end of the loop so that last = 0xFFFFFFFF cannot wrap c; widths must
    // hold last - first + 1 entries.
    for (unsigned c = first;; ++c) {
        const char32_t ch = c;
        const int advance = f->metrics.horizontalAdvance(QString::fromUcs4(&ch, 1));
        // The whole advance goes into the B width, with A and C 0, so no overhang is reported.
        widths[c - first] = ABC{0, std::uint32_t(std::max(advance, 0)), 0};
        if (c == last) break;
    }
    return true;
}

bool GetTextMetricsW(HDC dc, TEXTMETRICW* metrics) {
    const Font* f = ContextFont(dc);
    if (f == nullptr || metrics == nullptr) return false;
    const QFontMetrics& fm = f->metrics;
    TEXTMETRICW tm{};
    tm.tmAscent = fm.ascent();
    tm.tmDescent = fm.descent();
    // Internal leading is how far the height exceeds the pixel size: a 16-pixel font with ascent
    // 15 and descent 4 gives 3.
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = std::max(0, tm.tmHeight - f->font.pixelSize());
    tm.tmExternalLeading = std::max(0, fm.leading());
    tm.tmAveCharWidth = fm.averageCharWidth();
    tm.tmMaxCharWidth = fm.maxWidth();
    tm.tmWeight = f->logfont.lfWeight == 0 ? FW_NORMAL : f->logfont.lfWeight;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFFFF;
    tm.tmDefaultChar = 0x30FB;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = f->logfont.lfItalic;
    tm.tmUnderlined = f->logfont.lfUnderline;
    tm.tmStruckOut = f->logfont.lfStrikeOut;
    tm.tmPitchAndFamily = f->logfont.lfPitchAndFamily;
    tm.tmCharSet = f->logfont.lfCharSet;
    *metrics = tm;
    return true;
}

bool TextOutW(HDC dc, int x, int y, const wchar_t* text, int count) {
    const Font* f = ContextFont(dc);
    const detail::TextState* ts = detail::ContextText(dc);
    Bitmap* b = detail::SelectedBitmap(dc);
    // Drawing needs a font, a text state and a selected bitmap, so a context without a bitmap
    // fails.
    if (f == nullptr || ts == nullptr || b == nullptr || count < 0 || (count > 0 && text == nullptr)) return false;
    if (count == 0) return true;
    const QString s = QString::fromUcs4(reinterpret_cast<const char32_t*>(text), count);
    const QFontMetrics& fm = f->metrics;
    // y is the top of the cell; Qt draws from the baseline, one ascent lower.
    const QPoint origin(x, y + fm.ascent());
    const QRect cell(x, y, fm.horizontalAdvance(s), fm.ascent() + fm.descent());
    // Ink may reach past the cell (italic overhang, smoothing fringe).
    const QRect area =
        cell.united(fm.boundingRect(s).translated(origin)).adjusted(-2, -2, 2, 2) & QRect(0, 0, b->width, b->height);
    if (area.isEmpty()) return true;
    const auto draw = [&](QPainter& p) {
        p.setFont(f->font);
        // OPAQUE fills only the advance-wide cell, not the overhang.
        if (ts->bkMode == OPAQUE) p.fillRect(cell, ToColor(ts->bkColor));
        p.setPen(ToColor(ts->textColor));
        p.drawText(origin, s);
    };
    // A 32-bit top-down bitmap has the Format_RGB32 layout, so it is painted in place, clipped to
    // the area.
    if (b->bitCount == 32 && b->topDown) {
        QImage image(b->bits, b->width, b->height, qsizetype(b->stride), QImage::Format_RGB32);
        QPainter p(&image);
        p.setClipRect(area);
        draw(p);
        return true;
    }
    // Any other layout goes through a 32-bit scratch of the area, filled from the section pixel by
    // pixel.
    QImage scratch(area.size(), QImage::Format_RGB32);
    if (scratch.isNull()) return false;
    for (int j = 0; j < area.height(); ++j) {
        const std::uint8_t* row = b->Row(area.y() + j);
        auto* out = reinterpret_cast<QRgb*>(scratch.scanLine(j));
        for (int i = 0; i < area.width(); ++i) out[i] = ReadPixel(*b, row, area.x() + i);
    }
    // The untouched copy lets WriteBack find the pixels the text changed.
    const QImage before = scratch.copy();
    {
        QPainter p(&scratch);
        // Translating keeps the drawing in bitmap coordinates while the scratch begins at the
        // area's corner.
        p.translate(-area.topLeft());
        draw(p);
    }
    WriteBack(*b, area, before, scratch);
    return true;
}

int EnumFontFamiliesExW(HDC, const LOGFONTW* filter, FONTENUMPROCW proc, std::intptr_t data, std::uint32_t) {
    if (filter == nullptr || proc == nullptr || !HaveGui()) return 0;
    const std::uint8_t charSet = filter->lfCharSet;
    QStringList families;
    // Only these four character sets list families; any other lists none and the call returns 1.
    switch (charSet) {
        case SHIFTJIS_CHARSET:
            families = QFontDatabase::families(QFontDatabase::Japanese);
            break;
        case GB2312_CHARSET:
            families = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
            break;
        case ANSI_CHARSET:
            families = QFontDatabase::families(QFontDatabase::Latin);
            break;
        case DEFAULT_CHARSET:
            families = QFontDatabase::families();
            break;
        default:
            break;
    }
    const QString face = QString::fromWCharArray(filter->lfFaceName);
    int result = 1;
    for (const QString& family : families) {
        // A non-empty face name narrows the list to that family; private families are always
        // skipped.
        if (QFontDatabase::isPrivateFamily(family) || (!face.isEmpty() && family != face)) continue;
        ENUMLOGFONTEXW e{};
        LOGFONTW& lf = e.elfLogFont;
        lf.lfWeight = FW_NORMAL;
        // With DEFAULT_CHARSET each family reports Shift-JIS when it supports Japanese, else ANSI.
        lf.lfCharSet = charSet != DEFAULT_CHARSET ? charSet
                       : QFontDatabase::writingSystems(family).contains(QFontDatabase::Japanese) ? SHIFTJIS_CHARSET
                                                                                                   : ANSI_CHARSET;
        lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
        const std::wstring name = family.toStdWString();
        std::wcsncpy(lf.lfFaceName, name.c_str(), LF_FACESIZE - 1);
        std::wcsncpy(e.elfFullName, name.c_str(), LF_FULLFACESIZE - 1);
        TEXTMETRICW tm{};
        tm.tmCharSet = lf.lfCharSet;
        tm.tmWeight = FW_NORMAL;
        // Scalable families are reported as TrueType, others as raster.
        const std::uint32_t type = QFontDatabase::isScalable(family) ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE;
        result = proc(&lf, &tm, type, data);
        // A zero from the callback stops the enumeration and is returned; otherwise the callback's
        // last value is.
        if (result == 0) break;
    }
    return result;
}

}  // namespace win
