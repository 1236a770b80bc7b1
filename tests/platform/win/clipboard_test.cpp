/*
 * Checks the clipboard layer that maps Win32-style clipboard calls onto the Qt clipboard, and the
 * image and text helpers built on it. Copies of a 1-bit and a 32-bit tile must appear to other
 * programs as plain images, a PNG placed by another program must paste as a 32-bit image that is
 * not local, and narrow text crosses between code page 932 inside and UTF-8 outside. The last
 * tests cover the program's own clipboard block and the session rules: one open session at a time,
 * data handed over only inside a session, and nothing published to the desktop clipboard until
 * CloseClipboard.
 */
#include "platform/win/clipboard.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <cstring>
#include <string>

#include "engine/base/text.h"
#include "engine/image/clipboard.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/image/point_access.h"

namespace {

QClipboard* Board() { return QGuiApplication::clipboard(); }

// Bytes of one format read through a session.
std::string Read(unsigned format) {
    std::string out;
    EXPECT_TRUE(win::OpenClipboard(0));
    const win::HGLOBAL mem = win::GetClipboardData(format);
    // Copies only when the lock gives a pointer, so a format without data reads as an empty
    // string; GlobalSize is the whole block, including any terminating zero.
    if (const auto* p = static_cast<const char*>(win::GlobalLock(mem))) {
        out.assign(p, win::GlobalSize(mem));
        win::GlobalUnlock(mem);
    }
    win::CloseClipboard();
    return out;
}

TEST(Clipboard, OurOneBitCopyIsInkBlackOnWhiteForOthers) {
    neet::Tile1 layer;
    ASSERT_TRUE(layer.Resize(20, 3));
    // Width 20 is not a whole number of bytes at 1 bit per pixel, and (19,2) is in the last column
    // of the last row, so row padding must not shift or drop it.
    neet::PointSet(&layer, 2, 1, neet::TBpp1(1));
    neet::PointSet(&layer, 19, 2, neet::TBpp1(1));
    ASSERT_TRUE(neet::SetClipboard(&layer));

    const QMimeData* md = Board()->mimeData();
    ASSERT_NE(md, nullptr);
    EXPECT_TRUE(md->hasFormat(win::kDibMimeType));
    const QImage shown = Board()->image().convertToFormat(QImage::Format_RGB32);
    QImage png;
    ASSERT_TRUE(png.loadFromData(md->data("image/png"), "PNG"));
    // Both the image Qt reads off the clipboard and the PNG in the mime data must show the same
    // pixels.
    for (const QImage& img : {shown, png.convertToFormat(QImage::Format_RGB32)}) {
        ASSERT_EQ(img.size(), QSize(20, 3));
        EXPECT_EQ(img.pixel(2, 1), qRgb(0, 0, 0)) << "ink is black";
        EXPECT_EQ(img.pixel(19, 2), qRgb(0, 0, 0));
        EXPECT_EQ(img.pixel(0, 0), qRgb(255, 255, 255)) << "the rest is white";
        EXPECT_EQ(img.pixel(19, 0), qRgb(255, 255, 255));
    }
}

TEST(Clipboard, OurThirtyTwoBitCopyKeepsStraightAlphaForOthers) {
    neet::Tile32 layer;
    ASSERT_TRUE(layer.Resize(2, 2));
    // Alpha 0x80 with full red, stored with straight alpha; read back as ARGB32 it must come out
    // unchanged rather than premultiplied, while untouched pixels stay fully transparent.
    neet::PointSet(&layer, 1, 0, neet::TBpp32(0x80FF0000u));
    ASSERT_TRUE(neet::SetClipboard(&layer));
    const QImage img = Board()->image().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(img.pixel(1, 0), 0x80FF0000u);
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
}

TEST(Clipboard, AnotherProgramsPngPastesAs32BitsNotLocal) {
    QImage source(3, 2, QImage::Format_ARGB32);
    source.fill(0);
    source.setPixel(0, 0, 0xFF102030u);
    source.setPixel(2, 1, 0x40A0B0C0u);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(source.save(&buffer, "PNG"));
    // setMimeData hands ownership of md to the clipboard.
    auto* md = new QMimeData;
    md->setData("image/png", png);
    Board()->setMimeData(md);

    EXPECT_TRUE(neet::ClipboardIsImage());
    EXPECT_FALSE(neet::IsLocalClippedBitmap());
    neet::CImage32 out;
    neet::CImage8 out8;
    int depth = 0;
    ASSERT_TRUE(neet::GetClipImage(&out, &out8, nullptr, &depth));
    EXPECT_EQ(depth, 32);
    ASSERT_EQ(out.Width(), 3);
    ASSERT_EQ(out.Height(), 2);
    EXPECT_EQ(out.PixelGet(0, 0).value, 0xFF102030u);
    EXPECT_EQ(out.PixelGet(2, 1).value, 0x40A0B0C0u) << "straight alpha as the program gave it";
    // The source was filled with 0, so an untouched pixel keeps alpha 0.
    EXPECT_EQ(out.PixelGet(1, 0).a, 0);
}

TEST(Clipboard, NarrowTextIsCodePage932HereAndUtf8ForOthers) {
    // unicode_to_sjis gives the text in code page 932, and the narrow SetClipboard must publish it
    // so that Qt reads the same characters back.
    const std::string sjis = neet::unicode_to_sjis(L"カラー #FF0000");
    ASSERT_TRUE(neet::SetClipboard(sjis));
    EXPECT_EQ(Board()->text(), QString::fromUtf8("カラー #FF0000"));

    Board()->setText(QString::fromUtf8("日本語 text"));
    // Read keeps the terminating zero, hence the appended '\0'.
    EXPECT_EQ(Read(win::CF_TEXT), neet::unicode_to_sjis(L"日本語 text") + '\0');
    EXPECT_EQ(Read(win::CF_OEMTEXT), Read(win::CF_TEXT));
    const std::string wide = Read(win::CF_UNICODETEXT);
    // Building the wstring from the pointer stops at the first zero, which drops the block's
    // terminator.
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(wide.data())), L"日本語 text");
    EXPECT_TRUE(neet::ClipboardIsText());
    EXPECT_FALSE(neet::ClipboardIsImage());
}

TEST(Clipboard, AddingTheBlockWithoutEmptyingKeepsWhatWasThere) {
    Board()->setText("another program's words");
    neet::TClipboardHeader none;
    // With emptying off, the own block is added beside the other program's text instead of
    // replacing it.
    ASSERT_TRUE(neet::SetClipboardOwn(&none, nullptr, false));
    EXPECT_EQ(Board()->text(), QString("another program's words"));
    neet::TClipboardHeader got;
    EXPECT_TRUE(neet::GetClipboardOwn(&got, nullptr));

    // Emptying first drops the rest.
    ASSERT_TRUE(neet::SetClipboardOwn(&none, nullptr, true));
    EXPECT_FALSE(Board()->mimeData()->hasText());
}

TEST(Clipboard, SessionRules) {
    ASSERT_TRUE(win::OpenClipboard(0));
    EXPECT_FALSE(win::OpenClipboard(0)) << "one session at a time";
    EXPECT_TRUE(win::CloseClipboard());
    EXPECT_FALSE(win::CloseClipboard());
    EXPECT_FALSE(win::EmptyClipboard()) << "not open";
    EXPECT_EQ(win::GetClipboardData(win::CF_TEXT), 0u) << "not open";

    // Nothing reaches the desktop until the session closes.
    Board()->setText("before");
    ASSERT_TRUE(win::OpenClipboard(0));
    ASSERT_TRUE(win::EmptyClipboard());
    // Four bytes hold "new" and its terminating zero.
    const win::HGLOBAL text = win::GlobalAlloc(win::GMEM_MOVEABLE, 4);
    std::memcpy(win::GlobalLock(text), "new", 4);
    win::GlobalUnlock(text);
    EXPECT_NE(win::SetClipboardData(win::CF_TEXT, text), 0u);
    EXPECT_EQ(win::GlobalSize(text), 0u) << "the clipboard took the block";
    EXPECT_EQ(win::SetClipboardData(99, win::GlobalAlloc(0, 1)), 0u) << "unknown format";
    EXPECT_EQ(Board()->text(), QString("before"));
    EXPECT_TRUE(win::IsClipboardFormatAvailable(win::CF_TEXT)) << "the session's offer";
    win::CloseClipboard();
    // Closing the session publishes the offered data to the desktop clipboard.
    EXPECT_EQ(Board()->text(), QString("new"));
}

}  // namespace
