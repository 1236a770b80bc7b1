// Copy, copy merged, cut and paste on the real clipboard (offscreen): what
// goes to the clipboard, where a paste lands, the copy record, the question
// for other programs' bitmaps, and undo of cut and paste.
#include "engine/commands/clipboard_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/message.h"
#include "engine/commands/manga_act.h"
#include "engine/commands/undo_apply.h"
#include "engine/document/compositor.h"
#include "engine/image/clipboard.h"
#include "engine/image/image.h"
#include "engine/input/command_hooks.h"
#include "platform/win/clipboard.h"
#include "platform/win/dib_section.h"
#include "platform/win/global_memory.h"
#include "platform/win/message_box.h"
#include "tests/support/command_fixture.h"

namespace {

using namespace neet;
using kvtest::CommandDoc;
using kvtest::DocSnapshot;

// Distinct values on every raster layer, over the whole store.
TBpp32 Value32(int x, int y) { return TBpp32(0xFF000000u | static_cast<uint32_t>(x * 7 + y * 3 * 256 + 1)); }
TBpp8 Value8(int x, int y) { return TBpp8(static_cast<uint8_t>((x + y) % 255 + 1)); }
TBpp1 Value1(int x, int y) { return TBpp1(static_cast<uint8_t>((x + 2 * y) % 3 != 0)); }

// Refreshes every layer's histogram; it is called after painting, cutting, undoing and redoing,
// before a DocSnapshot is taken or compared.
void Settle(CommandDoc& f) {
    for (int i = 0; i < f.doc.layers.Count(); ++i) f.Layer(i)->UpdateHistogram();
}

// Fills every pixel of the 64-, 32-, 8- and 1-bit layers, passes each layer of the document
// through CMangaAct::LayerEdit, then settles the histograms.
void Paint(CommandDoc& f) {
    for (int y = 0; y < CommandDoc::kHeight; ++y)
        for (int x = 0; x < CommandDoc::kWidth; ++x) {
            // The 64-bit layer gets one flat colour; nothing here reads it back from the
            // clipboard.
            PointSet(&f.Layer(CommandDoc::k64)->image64, x, y, Bpp64(65535, 1000, 2000, 3000));
            PointSet(&f.Layer(CommandDoc::k32)->image32, x, y, Value32(x, y));
            PointSet(&f.Layer(CommandDoc::k8)->image8, x, y, Value8(x, y));
            PointSet(&f.Layer(CommandDoc::k1)->image1, x, y, Value1(x, y));
        }
    for (int i = 0; i < f.doc.layers.Count(); ++i) CMangaAct::LayerEdit(f.view.get(), f.Layer(i));
    Settle(f);
}

// A hard ellipse around (150, 130) with half axes 80 and 50.
bool InEllipse(int x, int y) {
    // The box this gives is x 70 to 230 and y 80 to 180, that is 161 by 101 pixels, the NRECT(70,
    // 80, 161, 101) the copy checks expect.
    const double dx = (x - 150) / 80.0, dy = (y - 130) / 50.0;
    return dx * dx + dy * dy <= 1.0;
}
// Writes 255 into the selection mask for each pixel inside the ellipse, leaves the rest as it was,
// and marks the selection type as a shape.
void EllipseSelection(CommandDoc& f) {
    for (int y = 0; y < CommandDoc::kHeight; ++y)
        for (int x = 0; x < CommandDoc::kWidth; ++x)
            if (InEllipse(x, y)) PointSet(&f.Select()->mask, x, y, TBpp8(255));
    f.Select()->type = SelectTypeShape;
}

// Holds whatever GetClipImage filled: depth says which of the three images is valid, and Width,
// Height and ClipValue read only that one.
struct Clip {
    CImage32 i32;
    CImage8 i8;
    CImage1 i1;
    int depth = 0;
    bool ok = false;
    // A depth other than 1 or 8, including the 0 left when reading failed, falls through to the
    // 32-bit image.
    int Width() const { return depth == 1 ? i1.Width() : depth == 8 ? i8.Width() : i32.Width(); }
    int Height() const { return depth == 1 ? i1.Height() : depth == 8 ? i8.Height() : i32.Height(); }
};
Clip ReadClip() {
    Clip c;
    // ok is GetClipImage's result; depth and the matching image are filled by the same call.
    c.ok = GetClipImage(&c.i32, &c.i8, &c.i1, &c.depth);
    return c;
}

// The value of a pixel as a number, whatever the depth.
uint32_t ClipValue(const Clip& c, int x, int y) {
    // Returns the raw value field: 0 or 1 for a 1-bit clip, 0 to 255 for an 8-bit one and the
    // whole packed pixel for a 32-bit one.
    if (c.depth == 1) return c.i1.PixelGet(x, y).value;
    if (c.depth == 8) return c.i8.PixelGet(x, y).value;
    return c.i32.PixelGet(x, y).value;
}
uint32_t LayerValue(const CMangaLayer* l, int x, int y) {
    // The layer's own depth picks the image; any layer that is neither 1 nor 8 bits is read from
    // image32.
    if (l->Is1Bpp()) return PointGet(&l->image1, x, y).value;
    if (l->Is8Bpp()) return PointGet(&l->image8, x, y).value;
    return PointGet(&l->image32, x, y).value;
}

// Answers every message box with the answer and keeps its text.
struct BoxAnswer {
    // The hook lambda keeps this, so the object must stay where it was built until its destructor
    // runs; meanwhile every box has its text recorded and gets answer back.
    explicit BoxAnswer(int answer) {
        win::SetMessageBoxHook([this, answer](const win::MessageBoxRequest& r) {
            texts.push_back(r.text);
            return answer;
        });
    }
    // Clearing the hook stops one check's answer from reaching the message boxes of later ones.
    ~BoxAnswer() { win::SetMessageBoxHook(nullptr); }
    std::vector<std::wstring> texts;
};

// Raw bytes as another program would put them: a CF_DIB and nothing else.
void PutForeignDib(int w, int h, int bits, const std::function<uint32_t(int, int)>& argb) {
    // Rows are padded to a multiple of 4 bytes: 20 pixels at 24 bits is 60 bytes and stays 60,
    // while 21 pixels would be 63 and round up to 64.
    const int stride = ((w * bits / 8) + 3) & ~3;
    // The 40-byte BITMAPINFOHEADER, no colour table, then the rows.
    std::vector<uint8_t> bytes(40 + static_cast<size_t>(stride) * h);
    win::BITMAPINFOHEADER hdr{};
    hdr.biSize = 40;
    hdr.biWidth = w;
    // A positive height makes the rows bottom-up, which is why row y is stored at h - 1 - y below.
    hdr.biHeight = h;
    hdr.biPlanes = 1;
    hdr.biBitCount = static_cast<uint16_t>(bits);
    hdr.biSizeImage = static_cast<uint32_t>(stride * h);
    std::memcpy(bytes.data(), &hdr, 40);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = bytes.data() + 40 + static_cast<size_t>(h - 1 - y) * stride + x * bits / 8;
            const uint32_t c = argb(x, y);
            // Bytes go out blue, green, red, with the alpha byte only at 32 bits; at 24 bits the
            // top byte of argb is dropped.
            p[0] = static_cast<uint8_t>(c);
            p[1] = static_cast<uint8_t>(c >> 8);
            p[2] = static_cast<uint8_t>(c >> 16);
            if (bits == 32) p[3] = static_cast<uint8_t>(c >> 24);
        }
    // Clipboard data has to be a moveable global block; once SetClipboardData succeeds the system
    // owns it, so it is not freed here.
    const win::HGLOBAL mem = win::GlobalAlloc(win::GMEM_MOVEABLE, bytes.size());
    ASSERT_NE(mem, 0u);
    std::memcpy(win::GlobalLock(mem), bytes.data(), bytes.size());
    win::GlobalUnlock(mem);
    ASSERT_TRUE(win::OpenClipboard(0));
    // Emptying first leaves CF_DIB as the only format, so the paste sees a bitmap from outside the
    // program rather than its own.
    win::EmptyClipboard();
    EXPECT_NE(win::SetClipboardData(win::CF_DIB, mem), 0u);
    win::CloseClipboard();
}

// For each of the 32-, 8- and 1-bit layers: copy under the ellipse, check the clip pixel by pixel,
// paste into the same document and into a new one, and undo and redo the paste.
TEST(ClipboardCommands, CopyWithAnEllipseGivesItsBoxAndPastesBackOverIt) {
    for (int layer : {CommandDoc::k32, CommandDoc::k8, CommandDoc::k1}) {
        SCOPED_TRACE(layer);
        CommandDoc f;
        Paint(f);
        EllipseSelection(f);
        f.Activate(layer);
        const CMangaLayer* src = f.Layer(layer);
        const NRECT r = f.Select()->mask.AllocatedRectDetail();
        ASSERT_EQ(r, NRECT(70, 80, 161, 101));
        f.doc.SetDpi(350);
        // The copy records the box origin, the copying document and its dpi in f.system, which the
        // paste reads back later.
        EventCopy(f.event.get());
        EXPECT_EQ(f.system.copyX, 70);
        EXPECT_EQ(f.system.copyY, 80);
        EXPECT_EQ(f.system.copySource, static_cast<const void*>(&f.doc));
        EXPECT_EQ(f.system.copyDpi, 350);
        const Clip c = ReadClip();
        ASSERT_TRUE(c.ok);
        EXPECT_EQ(c.depth, layer == CommandDoc::k32 ? 32 : layer == CommandDoc::k8 ? 8 : 1);
        ASSERT_EQ(c.Width(), 161);
        ASSERT_EQ(c.Height(), 101);
        int bad = 0;
        for (int y = 0; y < r.h; ++y)
            for (int x = 0; x < r.w; ++x) {
                // Clip pixel (x, y) stands for layer pixel (x + 70, y + 80); pixels of the box
                // outside the ellipse must be 0.
                const uint32_t want = InEllipse(x + 70, y + 80) ? LayerValue(src, x + 70, y + 80) : 0u;
                // Every mismatch is counted, but only the first four are reported.
                if (ClipValue(c, x, y) != want && ++bad < 5) ADD_FAILURE() << x << ", " << y;
            }
        // Into the same document: over the copied area, without a question.
        BoxAnswer box(win::IDYES);
        const DocSnapshot before(f.doc);
        // The paste's returned flag set is compared as a whole.
        EXPECT_EQ(EventPaste(f.event.get(), 0), 0x9A0u);
        EXPECT_TRUE(box.texts.empty());
        const CMangaLayer* pasted = f.doc.ActiveLayer();
        // Five layers from the fixture plus the pasted one.
        ASSERT_EQ(f.doc.layers.Count(), 6);
        EXPECT_EQ(pasted->kind, src->kind);
        // The centre, both ends of the middle row and a point near the top come out at their
        // source coordinates, so the paste went back to (copyX, copyY) = (70, 80).
        for (const auto& [x, y] : {std::pair{150, 130}, std::pair{71, 130}, std::pair{229, 130}, std::pair{150, 81}})
            EXPECT_EQ(LayerValue(pasted, x, y), LayerValue(src, x, y)) << x << ", " << y;
        // (72, 82) is inside the box but outside the ellipse: (78/80)² + (48/50)² is about 0.95 +
        // 0.92, over 1.
        EXPECT_EQ(LayerValue(pasted, 72, 82), 0u) << "outside the ellipse";
        EXPECT_EQ(LayerValue(pasted, 10, 10), 0u);
        const char* label = layer == CommandDoc::k32  ? "Paste (32bpp)"
                            : layer == CommandDoc::k8 ? "Paste (8bpp)"
                                                      : "Paste (1bpp)";
        EXPECT_EQ(f.undo.NextUndo()->label, label);
        const DocSnapshot after(f.doc);
        // A first argument of 0 undoes and 1 redoes; undo must give back the document from before
        // the paste, redo the one after it.
        ASSERT_NE(UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, nullptr), 0u);
        EXPECT_TRUE(before.Same(f.doc));
        ASSERT_NE(UndoRedoAct(1, 0, &f.doc, f.view.get(), &f.undo, nullptr), 0u);
        EXPECT_TRUE(after.Same(f.doc));

        // Into another document: at (0, 0).
        CommandDoc other;
        // copySource is not this document, so the clip lands at (0, 0): source (150, 130) shows up
        // at (150 - 70, 130 - 80) = (80, 50).
        EXPECT_EQ(EventPaste(other.event.get(), 0), 0x9A0u);
        const CMangaLayer* there = other.doc.ActiveLayer();
        EXPECT_EQ(LayerValue(there, 80, 50), LayerValue(src, 150, 130));
    }
}

// Pixels are painted at x 140 to 159 and y 50 to 59; the clip starts at (140, 50) and runs to the
// store's right and bottom edges, 300 - 140 by 260 - 50, while the origin is reported as (0, 0).
TEST(ClipboardCommands, ALayerMovedLeftIsCopiedWithoutItsEmptyMargin) {
    CommandDoc f;
    CMangaLayer* l = f.Layer(CommandDoc::kMoved);
    for (int y = 50; y < 60; ++y)
        for (int x = 140; x < 160; ++x) PointSet(&l->image32, x, y, TBpp32(0xFF00FF00u + static_cast<uint32_t>(x)));
    f.Activate(CommandDoc::kMoved);
    // Preset so the check below shows that the copy overwrote copyX.
    f.system.copyX = 5;
    EventCopy(f.event.get());
    EXPECT_EQ(f.system.copyX, 0);
    EXPECT_EQ(f.system.copyY, 0);
    const Clip c = ReadClip();
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(c.Width(), 300 - 140);
    EXPECT_EQ(c.Height(), 260 - 50);
    // Clip (0, 0) is layer (140, 50), clip (19, 9) is layer (159, 59), and clip (20, 9) is the
    // unpainted column 160.
    EXPECT_EQ(c.i32.PixelGet(0, 0).value, 0xFF00FF00u + 140);
    EXPECT_EQ(c.i32.PixelGet(19, 9).value, 0xFF00FF00u + 159);
    EXPECT_EQ(c.i32.PixelGet(20, 9).value, 0u);
}

TEST(ClipboardCommands, ASoftCutLowersAlphaByTheMaskAndCopiesTheSamePart) {
    CommandDoc f;
    Paint(f);
    f.SoftSelection();
    const DocSnapshot before(f.doc);
    // A pixel on the soft edge, with a mask value between 100 and 160.
    const TBpp8 edge = PointGet(&f.Select()->mask, 195, 130);  // half way out
    ASSERT_GT(edge.value, 100);
    ASSERT_LT(edge.value, 160);
    EXPECT_EQ(EventCut(f.event.get()), 0x121u);
    const CMangaLayer* l = f.Layer(CommandDoc::k32);
    EXPECT_EQ(PointGet(&l->image32, 150, 130).a, 0) << "fully selected";
    // The mask's share of alpha leaves the layer and goes to the clip: with a mask of 128, 127
    // stays on the layer and 128 goes to the clipboard.
    EXPECT_EQ(PointGet(&l->image32, 195, 130).a, 255 - edge.value);
    EXPECT_EQ(PointGet(&l->image32, 10, 10).a, 255) << "outside";
    const NRECT r = f.Select()->mask.AllocatedRectDetail();
    EXPECT_EQ(f.system.copyX, r.x);
    EXPECT_EQ(f.system.copyY, r.y);
    const Clip c = ReadClip();
    ASSERT_TRUE(c.ok);
    // Clip coordinates are relative to the mask's allocated rectangle, which is also where the
    // copy origin is set.
    EXPECT_EQ(c.i32.PixelGet(195 - r.x, 130 - r.y).a, edge.value);
    EXPECT_EQ(c.i32.PixelGet(150 - r.x, 130 - r.y), Value32(150, 130));
    Settle(f);
    EXPECT_EQ(f.undo.NextUndo()->label, "Cut");
    const DocSnapshot after(f.doc);
    ASSERT_NE(UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, nullptr), 0u);
    Settle(f);
    EXPECT_TRUE(before.Same(f.doc));
    ASSERT_NE(UndoRedoAct(1, 0, &f.doc, f.view.get(), &f.undo, nullptr), 0u);
    Settle(f);
    EXPECT_TRUE(after.Same(f.doc));
}

// The same cut on the 8- and 1-bit layers under the hard ellipse; undo must restore the document
// exactly.
TEST(ClipboardCommands, CutOfEachDepthRemovesTheSelectedPixels) {
    for (int layer : {CommandDoc::k8, CommandDoc::k1}) {
        CommandDoc f;
        Paint(f);
        EllipseSelection(f);
        f.Activate(layer);
        const DocSnapshot before(f.doc);
        EXPECT_EQ(EventCut(f.event.get()), 0x121u);
        const CMangaLayer* l = f.Layer(layer);
        EXPECT_EQ(LayerValue(l, 150, 130), 0u);
        EXPECT_EQ(LayerValue(l, 151, 30), LayerValue(f.Layer(layer), 151, 30));
        // On the 1-bit layer a single pixel may be 0 by its pattern, so three neighbours are
        // combined and at least one must still be set.
        EXPECT_NE(LayerValue(l, 10, 11) | LayerValue(l, 11, 11) | LayerValue(l, 12, 11), 0u) << "outside stays";
        Settle(f);
        ASSERT_NE(UndoRedoAct(0, 0, &f.doc, f.view.get(), &f.undo, nullptr), 0u);
        Settle(f);
        EXPECT_TRUE(before.Same(f.doc)) << layer;
    }
}

TEST(ClipboardCommands, ACutWhoseClipboardFailsChangesNothing) {
    CommandDoc f;
    Paint(f);
    EllipseSelection(f);
    ASSERT_TRUE(SetClipboard(std::string("keep")));
    f.system.copyX = 3;
    const DocSnapshot before(f.doc);
    // Cleared so that IsEdit below tells whether the cut marked the document.
    f.doc.edited = false;
    // With the allocation limit at 100 the clipboard image cannot be built; the limit is reset
    // straight after the call.
    win::SetGlobalAllocLimit(100);
    const uint32_t flags = EventCut(f.event.get());
    win::SetGlobalAllocLimit(0);
    EXPECT_EQ(flags, 0u);
    EXPECT_TRUE(before.Same(f.doc));
    EXPECT_FALSE(f.undo.CanUndo());
    EXPECT_FALSE(f.doc.IsEdit());
    EXPECT_EQ(f.system.copyX, 3);
    // The text put there beforehand is not replaced by an image.
    EXPECT_FALSE(ClipboardIsImage());
}

TEST(ClipboardCommands, WithoutASelectionCutDoesNothing) {
    CommandDoc f;
    Paint(f);
    const DocSnapshot before(f.doc);
    EXPECT_EQ(EventCut(f.event.get()), 0u);
    EXPECT_TRUE(before.Same(f.doc));
    EXPECT_FALSE(f.undo.CanUndo());
}

TEST(ClipboardCommands, ASelectAllOfFlatTilesIsCopiedAndCutAlike) {
    CommandDoc f;
    Paint(f);
    f.SelectAll();
    EventCopy(f.event.get());
    const Clip copied = ReadClip();
    ASSERT_TRUE(copied.ok);
    EXPECT_EQ(copied.Width(), CommandDoc::kWidth);
    EXPECT_EQ(copied.Height(), CommandDoc::kHeight);
    EXPECT_EQ(EventCut(f.event.get()), 0x121u);
    const Clip cut = ReadClip();
    ASSERT_TRUE(cut.ok);
    ASSERT_EQ(cut.Width(), copied.Width());
    ASSERT_EQ(cut.Height(), copied.Height());
    // Every seventh pixel in each direction is compared.
    for (int y = 0; y < cut.Height(); y += 7)
        for (int x = 0; x < cut.Width(); x += 7) ASSERT_EQ(ClipValue(cut, x, y), ClipValue(copied, x, y));
    EXPECT_EQ(PointGet(&f.Layer(CommandDoc::k32)->image32, 100, 100).a, 0);
}

TEST(ClipboardCommands, CopyMergedGivesTheCompositeOfTheSelectionOnTransparency) {
    CommandDoc f;
    // Two half-transparent layers, one moved.
    for (int y = 0; y < CommandDoc::kHeight; ++y)
        for (int x = 0; x < CommandDoc::kWidth; ++x) {
            // Both layers are half opaque (alpha 0x80), one red and one blue; the blue one is the
            // moved layer.
            PointSet(&f.Layer(CommandDoc::k32)->image32, x, y, TBpp32(0x80FF0000u));
            PointSet(&f.Layer(CommandDoc::kMoved)->image32, x, y, TBpp32(0x800000FFu));
        }
    for (int i = 0; i < f.doc.layers.Count(); ++i) CMangaAct::LayerEdit(f.view.get(), f.Layer(i));
    EllipseSelection(f);
    CRasterizeOption option;
    // A background of 0 gives a transparent reference composite of the whole document.
    option.bgColor = TBpp32(0u);
    Tile32 whole;
    whole.Resize(CommandDoc::kWidth, CommandDoc::kHeight);
    f.doc.raster->Rasterize(&whole, option);
    EventCopyCombined(f.event.get());
    EXPECT_EQ(f.system.copyX, 70);
    EXPECT_EQ(f.system.copyY, 80);
    const Clip c = ReadClip();
    ASSERT_TRUE(c.ok);
    ASSERT_EQ(c.Width(), 161);
    EXPECT_EQ(c.i32.PixelGet(0, 0).value, 0u) << "outside the ellipse";
    // Clip (80, 50) is document (150, 130); its alpha stays below 255 because only
    // half-transparent layers lie under it.
    EXPECT_EQ(c.i32.PixelGet(80, 50), PointGet(&whole, 150, 130));
    EXPECT_LT(c.i32.PixelGet(80, 50).a, 255) << "no background under it";
    EXPECT_EQ(c.i32.PixelGet(159, 50), PointGet(&whole, 229, 130));

    // With the mask cleared, copy merged takes the whole document from (0, 0).
    f.Select()->mask.Clear();
    EventCopyCombined(f.event.get());
    EXPECT_EQ(f.system.copyX, 0);
    const Clip all = ReadClip();
    ASSERT_EQ(all.Width(), CommandDoc::kWidth);
    EXPECT_EQ(all.i32.PixelGet(250, 10), PointGet(&whole, 250, 10));
}

TEST(ClipboardCommands, TheCopyResolutionIsTheLastCopysNotTheCuts) {
    // Two documents sharing the program's settings, as every open one does.
    CommandDoc a, b;
    // From here both documents record their copies in a.system.
    b.doc.system = &a.system;
    Paint(a);
    Paint(b);
    a.doc.SetDpi(350);
    b.doc.SetDpi(72);
    EventCopy(a.event.get());
    EXPECT_EQ(a.system.copyDpi, 350);
    EllipseSelection(b);
    EXPECT_EQ(EventCut(b.event.get()), 0x121u);
    // b's dpi is 72, yet the recorded dpi stays 350 from a's copy while source and origin follow
    // the cut.
    EXPECT_EQ(a.system.copyDpi, 350);
    EXPECT_EQ(a.system.copySource, static_cast<const void*>(&b.doc));
    EXPECT_EQ(a.system.copyX, 70);
    // The cut came from the other document: a paste here lands at (0, 0).
    EXPECT_EQ(EventPaste(a.event.get(), 0), 0x9A0u);
    // Paint gives both documents the same pixels, so a's (80, 50) receives b's (150, 130).
    EXPECT_EQ(PointGet(&a.doc.ActiveLayer()->image32, 80, 50), Value32(150, 130));
}

TEST(ClipboardCommands, SixtyFourBitLayersGiveNothingAndKeepTheirPixels) {
    CommandDoc f;
    Paint(f);
    f.Activate(CommandDoc::k64);
    f.doc.SetDpi(144);
    // Text on the clipboard beforehand shows that the copy puts no image there.
    ASSERT_TRUE(SetClipboard(std::string("keep")));
    EventCopy(f.event.get());
    EXPECT_FALSE(ClipboardIsImage());
    EXPECT_EQ(f.system.copySource, static_cast<const void*>(&f.doc));
    EXPECT_EQ(f.system.copyDpi, 144);
    EllipseSelection(f);
    const DocSnapshot before(f.doc);
    // The cut returns the usual flags yet leaves pixels, history and clipboard alone.
    EXPECT_EQ(EventCut(f.event.get()), 0x121u);
    EXPECT_TRUE(before.Same(f.doc));
    EXPECT_FALSE(f.undo.CanUndo());
    EXPECT_FALSE(ClipboardIsImage());
}

// A text layer is copied as its whole 40 × 30 image from (0, 0), not cut down to the ellipse.
TEST(ClipboardCommands, ATextLayerIsCopiedWholeAtTheOrigin) {
    CommandDoc f;
    int index = 0;
    CMangaLayer* text = f.doc.AddLayerText(&index, false);
    ASSERT_NE(text, nullptr);
    text->image32.Resize(40, 30);
    PointSet(&text->image32, 39, 29, TBpp32(0xFF123456u));
    EllipseSelection(f);
    EventCopy(f.event.get());
    EXPECT_EQ(f.system.copyX, 0);
    const Clip c = ReadClip();
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(c.Width(), 40);
    EXPECT_EQ(c.i32.PixelGet(39, 29).value, 0xFF123456u);
}

TEST(ClipboardCommands, AFolderIsCopiedAsItsComposite) {
    CommandDoc f;
    Paint(f);
    int index = 0;
    CMangaLayer* folder = f.doc.AddLayerFolder(&index, false);
    ASSERT_NE(folder, nullptr);
    folder->SetOpenFolder(true);
    CMangaLayer* member = f.doc.AddLayer32(&index, true, false);
    ASSERT_NE(member, nullptr);
    // Passing true put the new layer inside the open folder.
    ASSERT_EQ(member->parentId, folder->id);
    PointSet(&member->image32, 150, 130, TBpp32(0xFF0000FFu));
    f.doc.SetActive(f.doc.FindLayerIndexByID(folder->id));
    EllipseSelection(f);
    EventCopy(f.event.get());
    EXPECT_EQ(f.system.copyX, 70);
    const Clip c = ReadClip();
    ASSERT_TRUE(c.ok);
    ASSERT_EQ(c.Width(), 161);
    // The member pixel (150, 130) sits at clip (80, 50); its neighbour is empty because only the
    // folder's members make the composite, not the painted layers.
    EXPECT_EQ(c.i32.PixelGet(80, 50).value, 0xFF0000FFu);
    EXPECT_EQ(c.i32.PixelGet(81, 50).value, 0u) << "only the folder's members";
}

TEST(ClipboardCommands, AnotherProgramsBitmapAsksWhetherToKeepItsOpacity) {
    const struct {
        int bits;
        int answer;
        uint8_t alpha;  // of the pasted pixel
    } rows[] = {{32, win::IDYES, 0x80}, {32, win::IDNO, 0xFF}, {24, win::IDYES, 0xFF}, {24, win::IDNO, 0xFF}};
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.bits << " " << r.answer);
        CommandDoc f;
        // Every pixel has alpha 0x80 and blue x × 10, so pixel (5, 3) has colour 50 in every row.
        PutForeignDib(20, 10, r.bits, [](int x, int) { return 0x80000000u | static_cast<uint32_t>(x * 10); });
        // The clipboard holds no bitmap of this program's own, so the paste treats it as foreign.
        ASSERT_FALSE(IsLocalClippedBitmap());
        BoxAnswer box(r.answer);
        EXPECT_EQ(EventPaste(f.event.get(), 0), 0x9A0u);
        // The question is asked once for 24-bit bitmaps too, though there the answer changes
        // nothing.
        ASSERT_EQ(box.texts.size(), 1u);
        EXPECT_EQ(box.texts[0], S(12));
        const CMangaLayer* l = f.doc.ActiveLayer();
        ASSERT_TRUE(l->Is32Bpp());
        EXPECT_EQ(PointGet(&l->image32, 5, 3).a, r.alpha);
        EXPECT_EQ(PointGet(&l->image32, 5, 3).value & 0xFFFFFFu, 50u);
        EXPECT_EQ(f.undo.NextUndo()->label, "Paste (32bpp)");
    }
}

TEST(ClipboardCommands, EightAndOneBitBitmapsPasteAsLayersOfTheirDepth) {
    Tile8 t8;
    t8.Resize(30, 20);
    PointSet(&t8, 4, 5, TBpp8(99));
    Tile1 t1;
    t1.Resize(30, 20);
    PointSet(&t1, 4, 5, TBpp1(1));
    for (int depth : {8, 1}) {
        CommandDoc f;
        // 8- and 1-bit tiles come back as layers of the same depth, and no question is asked.
        ASSERT_TRUE(depth == 8 ? SetClipboard(&t8) : SetClipboard(&t1));
        BoxAnswer box(win::IDNO);
        EXPECT_EQ(EventPaste(f.event.get(), 0), 0x9A0u);
        EXPECT_TRUE(box.texts.empty());
        const CMangaLayer* l = f.doc.ActiveLayer();
        EXPECT_EQ(l->kind, depth == 8 ? LayerType8Bpp : LayerType1Bpp);
        EXPECT_EQ(LayerValue(l, 4, 5), depth == 8 ? 99u : 1u);
        EXPECT_EQ(LayerValue(l, 5, 5), 0u);
    }
}

// Message 12 in English, the text the foreign paste shows.
TEST(ClipboardCommands, TheQuestionReadsKeepTheOpacity) { EXPECT_EQ(S_EN(12), L"Keep the opacity?"); }

TEST(ClipboardCommands, PasteWithoutABitmapAddsNothing) {
    CommandDoc f;
    ASSERT_TRUE(SetClipboard(std::string("text only")));
    EXPECT_EQ(EventPaste(f.event.get(), 0), 0u);
    // The fixture's five layers, no more.
    EXPECT_EQ(f.doc.layers.Count(), 5);
    EXPECT_FALSE(f.undo.CanUndo());
}

// The command hook table reaches the same copy and cut: the copy gives the 161-pixel-wide ellipse
// box and the cut returns its usual flags.
TEST(ClipboardCommands, TheDispatcherReachesCutAndCopy) {
    CommandDoc f;
    Paint(f);
    EllipseSelection(f);
    ASSERT_NE(CommandHooks().EventCopy, nullptr);
    ASSERT_NE(CommandHooks().EventCut, nullptr);
    EXPECT_EQ(CommandHooks().EventCopy(f.event.get()), 0u);
    EXPECT_EQ(ReadClip().Width(), 161);
    EXPECT_EQ(CommandHooks().EventCut(f.event.get()), 0x121u);
}

}  // namespace
