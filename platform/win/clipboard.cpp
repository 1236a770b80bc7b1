/*
 * Emulates the Windows clipboard calls on the Qt clipboard. One static Session records whether a
 * session is open, the offer being built and the blocks handed to readers. SetClipboardData fills
 * a ClipboardData offer, starting from a snapshot of the current clipboard unless EmptyClipboard
 * began a fresh one, and CloseClipboard gives the offer to Qt and frees the blocks read. Reads go
 * through Source, which prefers the open session's offer, and convert formats: packed bitmaps
 * through DibToImage and ImageToDib, narrow text through the Shift JIS code page. ClipboardData
 * converts its bitmap for other programs only when one asks.
 */
#include "platform/win/clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QThread>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/win/code_page.h"
#include "platform/win/dib_section.h"

namespace win {

namespace {

constexpr const char* kQtImage = "application/x-qt-image";
constexpr const char* kPng = "image/png";
constexpr const char* kText = "text/plain";

// What one offer holds, in the program's own terms.
struct Contents {
    // An unset member means the format is not offered; a set but empty array is still offered.
    std::optional<QByteArray> dib;
    std::optional<QByteArray> dif;
    std::optional<QString> text;
    // Formats another program offered, kept when a session adds to them.
    std::vector<std::pair<QString, QByteArray>> others;
};

// A packed bitmap as a picture for other programs: 1, 8 and 32 bits (what the
// engine writes) directly, anything else through Qt's BMP reader.
QImage DibToImage(const QByteArray& bytes) {
    PackedDib d;
    // A block that does not parse gives a null image, which the picture and PNG requests then
    // carry.
    if (!ParsePackedDib(bytes.constData(), std::size_t(bytes.size()), &d)) return QImage();
    const auto* base = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    QImage::Format format = QImage::Format_Invalid;
    if (d.compression == BI_RGB) {
        if (d.bitCount == 1) format = QImage::Format_Mono;
        if (d.bitCount == 8) format = QImage::Format_Indexed8;
        if (d.bitCount == 32) format = QImage::Format_ARGB32;
    }
    // Compressed bitmaps and bit counts other than 1, 8 and 32 reach this branch.
    if (format == QImage::Format_Invalid) {
        // Prepend the 14-byte file header the BMP reader expects.
        QByteArray file(14, '\0');
        // Both the file size at byte 2 and the pixel offset at byte 10 count the 14 added bytes: a
        // bitsOffset of 40 becomes an offset of 54.
        const std::uint32_t fileSize = std::uint32_t(14 + bytes.size());
        const std::uint32_t offset = std::uint32_t(14 + d.bitsOffset);
        file[0] = 'B';
        file[1] = 'M';
        std::memcpy(file.data() + 2, &fileSize, 4);
        std::memcpy(file.data() + 10, &offset, 4);
        return QImage::fromData(file + bytes, "BMP");
    }
    QImage image(d.width, d.height, format);
    if (image.isNull()) return image;
    if (d.bitCount <= 8) {
        QList<QRgb> table(d.colors);
        for (int i = 0; i < d.colors; ++i) {
            // Each table entry is four bytes in the order blue, green, red, spare.
            const auto* q = base + d.tableOffset + 4 * std::size_t(i);
            table[i] = qRgb(q[2], q[1], q[0]);
        }
        // Indices past a short table show black rather than undefined colours.
        table.resize(1 << d.bitCount, qRgb(0, 0, 0));
        image.setColorTable(table);
    }
    // Rows are copied at the shorter of the bitmap's stride and Qt's line length, so neither
    // buffer is overrun; a bottom-up bitmap stores its last row first, so row y reads stored row
    // height − 1 − y.
    const std::size_t rowBytes = std::min<std::size_t>(d.stride, std::size_t(image.bytesPerLine()));
    for (int y = 0; y < d.height; ++y) {
        const int row = d.topDown ? y : d.height - 1 - y;
        std::memcpy(image.scanLine(y), base + d.bitsOffset + std::size_t(row) * d.stride, rowBytes);
    }
    return image;
}

// A picture as a bottom-up 32-bit packed bitmap, straight alpha.
QByteArray ImageToDib(const QImage& source) {
    // ARGB32 is Qt's non-premultiplied format, giving the straight alpha the block carries; rows
    // of width × 4 bytes need no padding.
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) return QByteArray();
    const std::size_t stride = std::size_t(image.width()) * 4;
    QByteArray out(qsizetype(sizeof(BITMAPINFOHEADER) + stride * std::size_t(image.height())), '\0');
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = image.width();
    // A positive height marks the rows bottom-up, so image row y is written at stored row height −
    // 1 − y.
    h.biHeight = image.height();
    h.biPlanes = 1;
    h.biBitCount = 32;
    h.biCompression = BI_RGB;
    h.biSizeImage = std::uint32_t(stride * std::size_t(image.height()));
    std::memcpy(out.data(), &h, sizeof h);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(out.data() + sizeof h + std::size_t(image.height() - 1 - y) * stride, image.constScanLine(y),
                    stride);
    return out;
}

bool IsImageFormat(const QString& f) { return f.startsWith(QLatin1String("image/")); }

// The picture another program offers, read within the size limits.
QImage ForeignImage(const QMimeData* md) {
    for (const QString& f : md->formats()) {
        if (!IsImageFormat(f)) continue;
        QByteArray bytes = md->data(f);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        const QSize size = reader.size();
        // Reading only the header's size first rejects pictures too large on a side, or with no
        // readable size, before anything is decoded.
        if (size.width() < 1 || size.height() < 1 || size.width() > kMaxBitmapSide ||
            size.height() > kMaxBitmapSide)
            continue;
        // Counted in 64 bits, four bytes a pixel, so the product cannot overflow.
        const std::uint64_t decoded = std::uint64_t(size.width()) * std::uint64_t(size.height()) * 4;
        if (decoded > kMaxClipboardImageBytes) continue;
        const int previousLimit = QImageReader::allocationLimit();
        // Qt's allocation limit counts megabytes, so the decoded size is rounded up: 5000000 bytes
        // shifted down 20 bits is 4, plus one gives 5. The limit is process-wide, so the previous
        // one is put back right after the read.
        QImageReader::setAllocationLimit(int((decoded >> 20) + 1));
        QImage image = reader.read();
        QImageReader::setAllocationLimit(previousLimit);
        if (!image.isNull()) return image;
    }
    // A picture put there in this process by Qt code other than ours.
    if (md->hasImage()) {
        const QImage image = qvariant_cast<QImage>(md->imageData());
        if (image.width() <= kMaxBitmapSide && image.height() <= kMaxBitmapSide) return image;
    }
    return QImage();
}

// The offer the program commits; other programs' requests reach retrieveData.
class ClipboardData : public QMimeData {
public:
    explicit ClipboardData(Contents c) : contents_(std::move(c)) {}
    Contents& contents() { return contents_; }
    const Contents& contents() const { return contents_; }
    bool empty() const {
        return !contents_.dib && !contents_.dif && !contents_.text && contents_.others.empty();
    }

    // A bitmap is offered under three names, its raw block and two picture forms; another
    // program's format whose name is already listed is not repeated, and retrieveData answers ours
    // first.
    QStringList formats() const override {
        QStringList list;
        if (contents_.dib) list << kDibMimeType << kQtImage << kPng;
        if (contents_.dif) list << kNeetMimeType;
        if (contents_.text) list << kText;
        for (const auto& [name, bytes] : contents_.others)
            if (!list.contains(name)) list << name;
        return list;
    }
    bool hasFormat(const QString& format) const override { return formats().contains(format); }

protected:
    QVariant retrieveData(const QString& format, QMetaType type) const override {
        if (contents_.dib) {
            if (format == QLatin1String(kDibMimeType)) return *contents_.dib;
            // Pictures are converted on each request rather than when copied, so nothing is
            // encoded for readers that never ask.
            if (format == QLatin1String(kQtImage)) return DibToImage(*contents_.dib);
            if (format == QLatin1String(kPng)) {
                QByteArray png;
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                DibToImage(*contents_.dib).save(&buffer, "PNG");
                return png;
            }
        }
        if (contents_.dif && format == QLatin1String(kNeetMimeType)) return *contents_.dif;
        if (contents_.text && format == QLatin1String(kText)) {
            // A reader asking for bytes gets UTF-8; any other request gets the string.
            if (type.id() == QMetaType::QByteArray) return contents_.text->toUtf8();
            return *contents_.text;
        }
        for (const auto& [name, bytes] : contents_.others)
            if (name == format) return bytes;
        return QVariant();
    }

private:
    Contents contents_;
};

// What the clipboard holds now, as contents to add to.
Contents Snapshot(const QMimeData* md) {
    Contents c;
    if (md == nullptr) return c;
    // Our own offer is copied whole, typed contents included; another program's offer is read
    // format by format into others, fetching every format's bytes now.
    if (const auto* ours = dynamic_cast<const ClipboardData*>(md)) return ours->contents();
    for (const QString& f : md->formats()) c.others.emplace_back(f, md->data(f));
    return c;
}

// Drops another program's formats that a format of ours replaces.
template <class Pred>
void DropOthers(Contents& c, Pred pred) {
    std::erase_if(c.others, [&](const auto& entry) { return pred(entry.first); });
}

struct Session {
    bool open = false;
    std::unique_ptr<ClipboardData> offer;  // set once the session changes the clipboard
    // Blocks GetClipboardData returned, all freed together by CloseClipboard.
    std::vector<HGLOBAL> handedOut;
};

Session& TheSession() {
    static Session s;
    return s;
}

bool OnGuiThread() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // Qt's clipboard belongs to the GUI thread of a QGuiApplication; a bare QCoreApplication fails
    // the cast and counts as no application.
    return app != nullptr && QThread::currentThread() == app->thread();
}

// The offer a reader sees: the open session's, when it changed anything.
const QMimeData* Source() {
    Session& s = TheSession();
    // A session that has changed nothing reads the desktop clipboard directly.
    if (s.open && s.offer) return s.offer.get();
    return QGuiApplication::clipboard()->mimeData();
}

HGLOBAL NewBlock(const void* data, std::size_t bytes) {
    const HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (h == 0) return 0;
    // A zero-byte block is never locked.
    if (bytes != 0) std::memcpy(GlobalLock(h), data, bytes);
    if (bytes != 0) GlobalUnlock(h);
    return h;
}

bool IsText(unsigned format) { return format == CF_TEXT || format == CF_OEMTEXT || format == CF_UNICODETEXT; }

}  // namespace

bool OpenClipboard(HWND) {
    Session& s = TheSession();
    // Only one session at a time: a second open fails until CloseClipboard.
    if (s.open || !OnGuiThread()) return false;
    s.open = true;
    return true;
}

bool CloseClipboard() {
    Session& s = TheSession();
    if (!s.open) return false;
    // A session that only read leaves the desktop clipboard untouched.
    if (s.offer) {
        QClipboard* cb = QGuiApplication::clipboard();
        // An offer emptied and never filled clears the desktop clipboard instead of publishing
        // nothing; setMimeData takes ownership of the released offer.
        if (s.offer->empty()) {
            cb->clear();
            s.offer.reset();
        } else {
            cb->setMimeData(s.offer.release());
        }
    }
    for (HGLOBAL h : s.handedOut) GlobalFree(h);
    s.handedOut.clear();
    s.open = false;
    return true;
}

bool EmptyClipboard() {
    Session& s = TheSession();
    if (!s.open) return false;
    // A fresh empty offer replaces any earlier one, so later SetClipboardData calls in this
    // session do not start from a snapshot.
    s.offer = std::make_unique<ClipboardData>(Contents{});
    return true;
}

HGLOBAL SetClipboardData(unsigned format, HGLOBAL data) {
    Session& s = TheSession();
    // Only the five known formats are taken; anything else returns 0 and leaves the block with the
    // caller.
    if (!s.open || (format != CF_DIB && format != CF_DIF && !IsText(format))) return 0;
    const auto* p = static_cast<const char*>(GlobalLock(data));
    if (p == nullptr) return 0;
    const std::size_t size = GlobalSize(data);
    // The first change of a session without EmptyClipboard starts from the clipboard's present
    // formats, so this one is added beside them.
    if (!s.offer) s.offer = std::make_unique<ClipboardData>(Snapshot(QGuiApplication::clipboard()->mimeData()));
    Contents& c = s.offer->contents();
    switch (format) {
        case CF_DIB:
            c.dib = QByteArray(p, qsizetype(size));
            // Our bitmap replaces any picture another program offered, so readers never see two
            // different pictures.
            DropOthers(c, [](const QString& f) { return IsImageFormat(f) || f == QLatin1String(kQtImage); });
            break;
        case CF_DIF:
            c.dif = QByteArray(p, qsizetype(size));
            break;
        case CF_UNICODETEXT: {
            std::size_t n = 0;
            const auto* w = reinterpret_cast<const wchar_t*>(p);
            while (n < size / sizeof(wchar_t) && w[n] != 0) ++n;
            c.text = QString::fromWCharArray(w, qsizetype(n));
            break;
        }
        default: {
            // CF_TEXT and CF_OEMTEXT both decode as Shift JIS, stopping at the first zero or the
            // block's end.
            const std::string narrow(p, strnlen(p, size));
            c.text = QString::fromStdWString(CodePageToWide(kCodePageShiftJis, narrow));
            break;
        }
    }
    // Any text format replaces other programs' text/ formats, so the text offered is only ours.
    if (IsText(format)) DropOthers(c, [](const QString& f) { return f.startsWith(QLatin1String("text/")); });
    GlobalUnlock(data);
    GlobalFree(data);
    return data;
}

HGLOBAL GetClipboardData(unsigned format) {
    Session& s = TheSession();
    if (!s.open) return 0;
    const QMimeData* md = Source();
    if (md == nullptr) return 0;
    HGLOBAL h = 0;
    switch (format) {
        case CF_DIB: {
            // Our own block is handed out unchanged when present; otherwise a picture from another
            // program is read within the limits and converted to a 32-bit bitmap.
            QByteArray dib =
                md->hasFormat(QLatin1String(kDibMimeType)) ? md->data(QLatin1String(kDibMimeType)) : QByteArray();
            if (dib.isEmpty()) {
                const QImage image = ForeignImage(md);
                if (!image.isNull()) dib = ImageToDib(image);
            }
            if (!dib.isEmpty()) h = NewBlock(dib.constData(), std::size_t(dib.size()));
            break;
        }
        case CF_DIF:
            if (md->hasFormat(QLatin1String(kNeetMimeType))) {
                const QByteArray block = md->data(QLatin1String(kNeetMimeType));
                h = NewBlock(block.constData(), std::size_t(block.size()));
            }
            break;
        case CF_TEXT:
        case CF_OEMTEXT:
            if (md->hasText()) {
                const std::string narrow = WideToCodePage(kCodePageShiftJis, md->text().toStdWString());
                // The size counts the terminating zero, so the block holds a zero-terminated
                // string.
                h = NewBlock(narrow.c_str(), narrow.size() + 1);
            }
            break;
        case CF_UNICODETEXT:
            if (md->hasText()) {
                const std::wstring wide = md->text().toStdWString();
                h = NewBlock(wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
            }
            break;
        default:
            break;
    }
    // Each block returned is recorded so CloseClipboard frees it; callers must not keep it past
    // that.
    if (h != 0) s.handedOut.push_back(h);
    return h;
}

bool IsClipboardFormatAvailable(unsigned format) {
    // Unlike the other calls this needs no open session, only the GUI thread.
    if (!OnGuiThread()) return false;
    const QMimeData* md = Source();
    if (md == nullptr) return false;
    switch (format) {
        case CF_DIB:
            // Besides our own block, any image/ format or a Qt image counts, since
            // GetClipboardData converts them.
            if (md->hasFormat(QLatin1String(kDibMimeType)) || md->hasImage()) return true;
            for (const QString& f : md->formats())
                if (IsImageFormat(f)) return true;
            return false;
        case CF_DIF:
            return md->hasFormat(QLatin1String(kNeetMimeType));
        case CF_TEXT:
        case CF_OEMTEXT:
        case CF_UNICODETEXT:
            return md->hasText();
        default:
            return false;
    }
}

}  // namespace win
