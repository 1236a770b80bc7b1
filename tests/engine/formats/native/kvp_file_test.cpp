/*
 * Tests for the single-file kvp format: a 20-byte header holding a magic with a NUL after it, a
 * reserved word at byte 8 and two 32-bit lengths L1 (XML) at 12 and L2 (chunk container) at 16,
 * followed by the XML and the container. Chunk and Kvp build such files byte by byte, and the
 * hostile rows change one field at a time. Each row is then run through the quick and strict
 * checks, OpenKVP and OpenKVPPrepareMem, and the thumbnail and summary readers each get their own
 * tables. The saving tests start from the shared kvi fixture document. A hook on the
 * replacing-write steps makes each step fail in turn, and the save must leave the old file and the
 * edited marks intact.
 */
#include "engine/formats/native/kvp_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/file.h"
#include "engine/base/file_error.h"
#include "engine/base/text.h"
#include "engine/document/engine.h"
#include "engine/document/system_settings.h"
#include "engine/formats/native/kvi_reader.h"
#include "engine/formats/native/kvi_save.h"
#include "engine/formats/native/kvi_thumb.h"
#include "engine/formats/native/kvi_xml.h"
#include "engine/formats/pac/layer_binary.h"
#include "engine/formats/pac/pac.h"
#include "tests/support/document_compare.h"
#include "tests/support/kvi_fixture.h"
#include "tests/support/report_clock.h"
#include "tests/support/test_support.h"

namespace neet {
namespace {

namespace fs = std::filesystem;

// Seconds held by FixedClock's still wall clock.
constexpr int64_t kNow = 1700000000;

// While it lives, the wall clock stands at kNow in the UTC zone, so two saves made inside one test
// see the same time.
struct FixedClock {
    kvtest::StillWallClock clock{kNow};
    kvtest::ScopedZone zone{"UTC0"};
};

// Returns the whole file as bytes, or "(missing)" when it cannot be opened, so a comparison
// against expected bytes fails rather than reading nothing.
std::string Bytes(const std::wstring& path) {
    CFileRead f;
    if (!f.Open(path)) return "(missing)";
    return std::string(reinterpret_cast<const char*>(f.Data()), f.Size());
}

// ASSERT_TRUE in a void helper returns only from Write, so the calling test carries on after a
// failed write and fails at its next check instead.
void Write(const std::wstring& path, const std::string& bytes) {
    ASSERT_TRUE(NWriteFileReplacing(path, bytes.data(), bytes.size()));
}

// The name inside a directory from kvtest::MakeTempDir, converted to the wide path the engine's
// file calls take.
std::wstring TempFile(const char* name) { return utf8_to_unicode(kvtest::MakeTempDir() + "/" + name); }

// One stored chunk of a container.
std::string Chunk(const std::string& name, const std::string& payload) {
    // The header is zeroed first so fields InitHeader leaves alone hold no stray bytes; storedSize
    // equals decompressedSize and chunkSize adds the header, so a 16-byte payload gives 16 +
    // kPackerHeaderSize.
    TPackerHeader h{};
    CPackerEncode::InitHeader(&h, name, 0);
    h.storedSize = h.decompressedSize = static_cast<uint32_t>(payload.size());
    h.chunkSize = h.storedSize + kPackerHeaderSize;
    return std::string(reinterpret_cast<const char*>(&h), sizeof(h)) + payload;
}

// A kvp file of the parts with the header they give; fields may be changed after.
std::string Kvp(const std::string& xml, const std::string& container) {
    // Kvp("", "") is the bare header, which the rows below use as the 20-byte file; a sound file
    // is therefore 20 + L1 + L2 bytes long.
    TKVIPack h;
    InitKVIPack(&h);
    h.xmlSize = static_cast<uint32_t>(xml.size());
    h.binSize = static_cast<uint32_t>(container.size());
    return std::string(reinterpret_cast<const char*>(&h), sizeof(h)) + xml + container;
}

// Overwrites four bytes at `at` in host byte order; the tests use 8 for the reserved word, 12 for
// L1 and 16 for L2.
void SetWord(std::string& file, size_t at, uint32_t value) { std::memcpy(file.data() + at, &value, 4); }

// A document of two 2 × 2 thumbnail pixels' worth and one raster layer.
const std::string kSmallXml =
    "<?xml version=\"1.0\"?><Kovrin width=\"64\" height=\"32\" dpi=\"72\"><Thumb width=\"2\" height=\"2\" "
    "bin=\"thumb\"/><Layers active=\"0\"><Layer name=\"a\" type=\"32bpp\" bin=\"layer0img\"/>"
    "<Layer name=\"b\" type=\"64bpp\" bin=\"nowhere\"/><Layer name=\"c\" type=\"vector\" bin=\"nowhere\"/>"
    "</Layers></Kovrin>";
// 2 × 2 pixels × 4 bytes = 16 bytes, matching the Thumb element of kSmallXml.
const std::string kThumbPixels(16, '\x7f');
// Only the thumbnail and layer "a" get chunks; layers b and c name "nowhere", yet the sound-file
// row still opens, so those missing chunks do not fail OpenKVP.
std::string SmallContainer() { return Chunk("thumb", kThumbPixels) + Chunk("layer0img", std::string(4, '\0')); }

// --- the checks and the opens on hostile files ---

struct HostileRow {
    // quick, strict and open are the expected results of IsValidKVPFile, IsValidKVPFileStrict and
    // OpenKVP for these bytes.
    const char* what;
    std::string bytes;
    bool quick, strict, open;
};

// Each row starts from one sound file and changes one thing, so each result can be traced to that
// single change.
std::vector<HostileRow> HostileRows() {
    const std::string good = Kvp(kSmallXml, SmallContainer());
    std::vector<HostileRow> rows;
    rows.push_back({"a sound file", good, true, true, true});
    // 20 + L1 + L2 no longer equals the file size, and all three refuse it.
    rows.push_back({"one byte more", good + "x", false, false, false});
    std::string magic = good;
    // The magic, the NUL and the reserved word pass both checks; only OpenKVP refuses them.
    magic[6] = 'K';  // "kvipacK"
    rows.push_back({"another magic", magic, true, true, false});
    std::string noNul = good;
    noNul[7] = 'x';
    rows.push_back({"no NUL after the magic", noNul, true, true, false});
    std::string reserved = good;
    SetWord(reserved, 8, 1);
    rows.push_back({"reserved 1", reserved, true, true, false});
    // 20 + L1 + L2 equals the size only when the sum wraps at 32 bits.
    std::string wrap = good;
    // Adding 2^31 to each length adds 2^32 to their sum, which wraps back to the true total; the
    // refusals show the sizes are compared without 32-bit wrap.
    SetWord(wrap, 12, static_cast<uint32_t>(kSmallXml.size() + 0x80000000u));
    SetWord(wrap, 16, static_cast<uint32_t>(SmallContainer().size() + 0x80000000u));
    rows.push_back({"L1 + L2 wrapping 32 bits", wrap, false, false, false});
    std::string past = good;
    // 20 + L1 runs 20 bytes past the end of the file.
    SetWord(past, 12, static_cast<uint32_t>(good.size()));
    SetWord(past, 16, 0);
    rows.push_back({"L1 past the end", past, false, false, false});
    // Shorter than the header itself.
    rows.push_back({"19 bytes", good.substr(0, 19), false, false, false});
    // The quick check accepts on sizes alone, while the strict check refuses; in this row and the
    // L1 = 0 row the XML part is empty.
    rows.push_back({"20 bytes, L1 = L2 = 0", Kvp("", ""), true, false, false});
    rows.push_back({"21 bytes", Kvp("", "") + "x", false, false, false});
    std::string noXml = good;
    SetWord(noXml, 12, 0);
    // L2 takes all bytes after the header, so 20 + L1 + L2 still equals the size.
    SetWord(noXml, 16, static_cast<uint32_t>(good.size() - 20));
    rows.push_back({"L1 = 0", noXml, true, false, false});
    std::string lost = kSmallXml;
    // A same-length rename of the chunk reference: the strict check refuses the missing 32-bit
    // layer chunk, but OpenKVP still opens the file.
    lost.replace(lost.find("layer0img"), 9, "layer9img");
    rows.push_back({"a 32-bit layer's chunk missing", Kvp(lost, SmallContainer()), true, false, true});
    // With no Layers element, an empty container is accepted by all three.
    rows.push_back({"no Layers", Kvp("<Kovrin width=\"1\" height=\"1\"/>", ""), true, true, true});
    return rows;
}

// A failed open must also leave a file error set. When OpenKVPPrepareMem succeeds, the XML it
// returns must lie inside the file.
TEST(KvpFile, HostileHeadersAreRefusedWhereTheyMustBe) {
    CMangaSystem system;
    for (const HostileRow& row : HostileRows()) {
        SCOPED_TRACE(row.what);
        const std::wstring path = TempFile("hostile.kvp");
        Write(path, row.bytes);
        EXPECT_EQ(IsValidKVPFile(path), row.quick);
        EXPECT_EQ(IsValidKVPFileStrict(path), row.strict);
        CMangaEngine doc(nullptr, &system);
        CKVIOpenInfo info;
        EXPECT_EQ(OpenKVP(&doc, path, nullptr, &info, nullptr), row.open);
        if (!row.open) {
            EXPECT_NE(FileError(), FILE_OK);
        }
        std::vector<uint8_t> xml;
        uint64_t offset = 0, end = 0;
        if (OpenKVPPrepareMem(path, xml, &offset, &end)) {
            // Never more than the file holds.
            ASSERT_LE(offset, row.bytes.size());
            // The XML runs from byte 20 to offset, plus one terminating zero; for the sound file,
            // offset is 20 + kSmallXml.size() and xml holds kSmallXml.size() + 1 bytes.
            EXPECT_EQ(xml.size(), offset - 20 + 1);
            EXPECT_EQ(xml.back(), 0);
        }
    }
}

// Missing files, folders and a FIFO in a file's place (refused at once, never
// waited on for a writer).
TEST(KvpFile, WhatIsNoFileIsRefused) {
    // A FIFO opened for reading would block until a writer comes, so a refusal here shows the
    // entry is refused without waiting on it.
    const std::string fifo = kvtest::MakeTempDir() + "/pipe.kvp";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    CMangaSystem system;
    // A missing file, a directory and the FIFO.
    for (const std::wstring& path :
         {TempFile("none.kvp"), utf8_to_unicode(kvtest::MakeTempDir()), utf8_to_unicode(fifo)}) {
        SCOPED_TRACE(unicode_to_utf8(path));
        EXPECT_FALSE(IsValidKVPFile(path));
        EXPECT_FALSE(IsValidKVPFileStrict(path));
        CImage32 image;
        // Preset to -1 so the check below shows a failed thumbnail read leaves the size untouched.
        int w = -1, h = -1;
        EXPECT_FALSE(OpenKVPThumb(&image, path, &w, &h));
        EXPECT_EQ(w, -1);
        CKVIDocumentInfo info;
        // Set to 5 so the check below shows the summary is reset to Clear's defaults (dpi 600)
        // even when the read fails.
        info.dpi = 5;
        EXPECT_FALSE(OpenKVPDocumentInfo(path, &info));
        EXPECT_EQ(info.dpi, 600);
        CMangaEngine doc(nullptr, &system);
        CKVIOpenInfo open;
        EXPECT_FALSE(OpenKVP(&doc, path, nullptr, &open, nullptr));
        std::wstring temp;
        uint64_t offset = 0, end = 0;
        EXPECT_FALSE(OpenKVPPrepare(path, temp, &offset, &end));
    }
}

// --- thumbnails ---

struct ThumbRow {
    const char* what;
    std::string thumb;  // the Thumb element
    std::string payload;
    bool ok;
    int width, height;  // the image after the call
};

TEST(KvpThumb, TheSidesMustFitTheChunkAndTheLimit) {
    // 2 × 3 pixels × 4 bytes = 24 bytes of 0x11.
    const std::string full(2 * 3 * 4, '\x11');
    // A failed read leaves the 5 × 5 image as it was. A longer chunk is accepted, and an empty
    // chunk still sizes the image. A width of 4097 is refused even though its payload fits, as are
    // 0, negative and 100,000 sides.
    const ThumbRow rows[] = {
        {"a sound thumbnail", "<Thumb width=\"2\" height=\"3\" bin=\"thumb\"/>", full, true, 2, 3},
        {"a longer chunk copies what the sides take", "<Thumb width=\"2\" height=\"3\" bin=\"thumb\"/>", full + "xx",
         true, 2, 3},
        {"larger than its chunk", "<Thumb width=\"2\" height=\"4\" bin=\"thumb\"/>", full, false, 5, 5},
        {"0 wide", "<Thumb width=\"0\" height=\"3\" bin=\"thumb\"/>", full, false, 5, 5},
        {"100,000 high", "<Thumb width=\"2\" height=\"100000\" bin=\"thumb\"/>", full, false, 5, 5},
        {"4,097 wide", "<Thumb width=\"4097\" height=\"1\" bin=\"thumb\"/>", std::string(4097 * 4, 'a'), false, 5, 5},
        {"negative", "<Thumb width=\"-2\" height=\"-3\" bin=\"thumb\"/>", full, false, 5, 5},
        {"a chunk with no data sizes the image", "<Thumb width=\"2\" height=\"3\" bin=\"thumb\"/>", "", true, 2, 3},
        {"no such chunk", "<Thumb width=\"2\" height=\"3\" bin=\"other\"/>", full, false, 5, 5},
        {"no Thumb", "", full, false, 5, 5},
    };
    for (const ThumbRow& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string xml = "<Kovrin width=\"640\" height=\"480\">" + row.thumb + "</Kovrin>";
        const std::wstring path = TempFile("thumb.kvp");
        Write(path, Kvp(xml, Chunk("thumb", row.payload)));
        // Pre-filled so a refused read can be told apart from one that wrote pixels.
        CImage32 image(5, 5);
        image.Fill(TBpp32(0xFF123456u));
        int w = 0, h = 0;
        EXPECT_EQ(OpenKVPThumb(&image, path, &w, &h), row.ok);
        EXPECT_EQ(image.Width(), row.width);
        EXPECT_EQ(image.Height(), row.height);
        // The root's size is reported even when the thumbnail itself is refused.
        EXPECT_EQ(w, 640);
        EXPECT_EQ(h, 480);
        if (row.ok && !row.payload.empty()) {
            // Pixel (1, 2) is the last of the 2 × 3 image, so the whole payload was copied.
            EXPECT_EQ(image.PixelGet(1, 2).value, 0x11111111u);
        }
        if (!row.ok) {
            EXPECT_EQ(image.PixelGet(4, 4).value, 0xFF123456u);
        }
    }
}

// Without the expected root element, the sizes the caller passed in stay as they were.
TEST(KvpThumb, ARootlessFileLeavesTheSizes) {
    const std::wstring path = TempFile("rootless.kvp");
    Write(path, Kvp("<Other/>", Chunk("thumb", "")));
    CImage32 image;
    int w = 7, h = 9;
    EXPECT_FALSE(OpenKVPThumb(&image, path, &w, &h));
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 9);
}

// Here the XML and the container are separate files, and the container is named with its offset 0
// and its end.
TEST(KviThumb, TheChunkFileMustHaveItsExpectedLength) {
    const std::string dir = kvtest::MakeTempDir();
    const std::wstring xml = utf8_to_unicode(dir + "/d.kvi"), bin = utf8_to_unicode(dir + "/d.kvibin");
    Write(xml, "<Kovrin width=\"3\" height=\"4\"><Thumb width=\"1\" height=\"1\" bin=\"thumb\"/></Kovrin>");
    const std::string container = Chunk("thumb", "\x01\x02\x03\x04");
    Write(bin, container);
    CImage32 image;
    int w = 0, h = 0;
    EXPECT_TRUE(OpenKVIThumb(&image, xml, bin, 0, container.size(), &w, &h));
    // The bytes 01 02 03 04 are expected as 0x04030201, one pixel read in little-endian order.
    EXPECT_EQ(image.PixelGet(0, 0).value, 0x04030201u);
    EXPECT_EQ(w, 3);
    Write(bin, container + "x");
    w = 0;
    // The container is one byte longer than the stated end, so the call refuses before the XML is
    // read and w stays 0.
    EXPECT_FALSE(OpenKVIThumb(&image, xml, bin, 0, container.size(), &w, &h));
    EXPECT_EQ(w, 0);  // the XML was not read
}

// --- summaries ---

struct SummaryRow {
    const char* what;
    std::string xml;
    bool ok;
    int width, height, dpi, layers, comics;
    // 18 is the template's value when no comic was read.
    double innerWidth;  // the template's, 18 when no comic was read
};

TEST(KvpSummary, RowsOfTheSummary) {
    const std::string comic = "<S type=\"comic\" innerWidth=\"10\"/>";
    const std::string comic2 = "<S type=\"comic\" innerWidth=\"12.5\"/>";
    // Comics are counted only inside layers whose type is exactly "vector" and only for objects of
    // type exactly "comic". The last comic found supplies the template. Unreadable numbers give 0,
    // and a failed read leaves Clear's 1, 1 and 600.
    const SummaryRow rows[] = {
        {"no dpi gives 0", "<Kovrin width=\"10\" height=\"20\"/>", true, 10, 20, 0, 0, 0, 18},
        {"two comics: the second's template",
         "<Kovrin width=\"1\" height=\"2\" dpi=\"300\"><Layers><Layer type=\"vector\">" + comic + comic2 +
             "</Layer><Layer type=\"32bpp\"/></Layers></Kovrin>",
         true, 1, 2, 300, 2, 2, 12.5},
        {"a type in another case is not searched",
         "<Kovrin><Layers><Layer type=\"Vector\">" + comic + "</Layer><Layer type=\"vectorx\">" + comic +
             "</Layer></Layers></Kovrin>",
         true, 0, 0, 0, 2, 0, 18},
        {"other objects are not comics",
         "<Kovrin><Layers><Layer type=\"vector\"><S type=\"Comic\"/><S type=\"rect\"/></Layer></Layers></Kovrin>", true,
         0, 0, 0, 1, 0, 18},
        {"malformed numbers read as absent", "<Kovrin width=\"abc\" height=\"1e999\" dpi=\" 5\"/>", true, 0, 0, 0, 0, 0,
         18},
        {"no root", "<Other width=\"5\"/>", false, 1, 1, 600, 0, 0, 18},
        {"not XML", "<Kovrin", false, 1, 1, 600, 0, 0, 18},
    };
    for (const SummaryRow& row : rows) {
        SCOPED_TRACE(row.what);
        const std::wstring path = TempFile("summary.kvp");
        Write(path, Kvp(row.xml, ""));
        CKVIDocumentInfo info;
        // 99 shows each row's width was written by the call, not left over.
        info.width = 99;
        EXPECT_EQ(OpenKVPDocumentInfo(path, &info), row.ok);
        EXPECT_EQ(info.width, row.width);
        EXPECT_EQ(info.height, row.height);
        EXPECT_EQ(info.dpi, row.dpi);
        EXPECT_EQ(info.layerCount, row.layers);
        EXPECT_EQ(info.comicCount, row.comics);
        EXPECT_EQ(info.comic.innerWidth, row.innerWidth);
    }
    // Clear restores dpi to 600 whatever it held before.
    CKVIDocumentInfo cleared;
    cleared.dpi = 0;
    cleared.Clear();
    EXPECT_EQ(cleared.dpi, 600);
}

// 100,000 comics, counted in full; the last one's innerWidth, 99,999, is the template.
TEST(KvpSummary, AHundredThousandComicObjects) {
    std::string xml = "<Kovrin width=\"8\" height=\"8\"><Layers><Layer type=\"vector\">";
    for (int i = 0; i < 100000; ++i) xml += "<S type=\"comic\" innerWidth=\"" + std::to_string(i) + "\"/>";
    xml += "</Layer></Layers></Kovrin>";
    const std::wstring path = TempFile("many.kvp");
    Write(path, Kvp(xml, ""));
    CKVIDocumentInfo info;
    ASSERT_TRUE(OpenKVPDocumentInfo(path, &info));
    EXPECT_EQ(info.comicCount, 100000);
    EXPECT_EQ(info.comic.innerWidth, 99999.0);
}

// --- the temporary copy of the XML ---

TEST(KvpPrepare, TheXmlGoesToAUniqueFileInTheUsersOwnFolder) {
    // Each call writes a fresh file that the caller removes afterwards. offset is where the
    // container begins, and end is the file size.
    const std::wstring path = TempFile("small.kvp");
    const std::string bytes = Kvp(kSmallXml, SmallContainer());
    Write(path, bytes);
    std::wstring first, second;
    uint64_t offset = 0, end = 0;
    ASSERT_TRUE(OpenKVPPrepare(path, first, &offset, &end));
    ASSERT_TRUE(OpenKVPPrepare(path, second, &offset, &end));
    EXPECT_NE(first, second);
    EXPECT_EQ(GetFileFolder(first), NUserTempPath());
    EXPECT_EQ(Bytes(first), kSmallXml);
    EXPECT_EQ(offset, 20 + kSmallXml.size());
    EXPECT_EQ(end, bytes.size());
    struct stat st {};
    ASSERT_EQ(::stat(unicode_to_utf8(GetFileFolder(first)).c_str(), &st), 0);
    // The temporary folder is readable only by its owner.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(NRemoveFile(first));
    EXPECT_TRUE(NRemoveFile(second));
    std::wstring none = L"stale";
    // On failure the output path is cleared, not left as "stale".
    EXPECT_FALSE(OpenKVPPrepare(TempFile("none.kvp"), none, &offset, &end));
    EXPECT_TRUE(none.empty());
}

// --- saving ---

// Every step of a replacing write answers the hook: false from step failAt on.
struct Hook {
    // Steps 0 to failAt − 1 pass and every later step fails. Both counters are static, so Step
    // needs no captures; seen must be reset before each save.
    static bool Step(detail::TReplaceStep) { return seen++ < failAt; }
    static inline int seen = 0, failAt = 0;
};

class KvpSave : public ::testing::Test {
protected:
    // Builds the fixture's derived data before each test, so saves start from a complete document.
    void SetUp() override { kvtest::CKviFixture::BuildDerived(fixture_.Doc()); }
    CMangaEngine& Doc() { return fixture_.Doc(); }

    kvtest::CKviFixture fixture_;
    CMangaSystem system_;
};

TEST_F(KvpSave, TheFixtureRoundTrips) {
    const std::wstring path = TempFile("fixture.kvp");
    // All layers are marked edited so the check after saving shows a successful save clears every
    // mark.
    for (int i = 0; i < Doc().layers.Count(); ++i) Doc().LayerAt(i)->SetEdited(true);
    ASSERT_TRUE(SaveKVP(&Doc(), path, nullptr));
    for (int i = 0; i < Doc().layers.Count(); ++i) EXPECT_FALSE(Doc().LayerAt(i)->IsEdited()) << i;
    EXPECT_TRUE(IsValidKVPFileStrict(path));
    CMangaEngine opened(nullptr, &system_);
    CKVIOpenInfo info;
    ASSERT_TRUE(OpenKVP(&opened, path, nullptr, &info, nullptr));
    EXPECT_TRUE(info.missingLayers.empty());
    // Brings the original in line with what the file format cannot keep, so only real differences
    // fail SameDocument.
    kvtest::CKviFixture::ApplyFileLosses(Doc());
    EXPECT_TRUE(kvtest::SameDocument(Doc(), opened, kvtest::FileRoundTrip()));
    // Nothing was left beside the file.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(fs::path(unicode_to_utf8(path)).parent_path()))
        names.push_back(e.path().filename().string());
    // Only the saved file remains: no temporary file from the replacing write was left behind.
    EXPECT_EQ(names, std::vector<std::string>{"fixture.kvp"});
}

TEST_F(KvpSave, LayersImportFromAKvpFile) {
    const std::wstring path = TempFile("fixture.kvp");
    ASSERT_TRUE(SaveKVP(&Doc(), path, nullptr));
    CMangaEngine doc(nullptr, &system_);
    doc.Initialize(64, 64, LayerType32Bpp);
    CKVIOpenInfo info;
    // In import mode the file's layers are appended after the document's own layer at index 0, and
    // the document keeps its own 64-pixel width.
    info.importMode = true;
    ASSERT_TRUE(OpenKVP(&doc, path, nullptr, &info, nullptr));
    ASSERT_EQ(doc.layers.Count(), 1 + Doc().layers.Count());
    EXPECT_EQ(doc.width, 64);
    for (int i = 1; i < doc.layers.Count(); ++i) EXPECT_EQ(doc.LayerAt(i)->Name(), Doc().LayerAt(i - 1)->Name());
}

TEST_F(KvpSave, TheBytesAreThoseOfThePairJoined) {
    FixedClock clock;
    const std::string dir = kvtest::MakeTempDir();
    const std::wstring kvi = utf8_to_unicode(dir + "/d.kvi"), kvp = utf8_to_unicode(dir + "/d.kvp");
    const std::wstring merged = utf8_to_unicode(dir + "/m.kvp");
    // The revision is set to 4 before each save, because SaveKVP increases it; both saves then
    // write the same revision, and with the fixed clock the bytes can match exactly.
    Doc().revision = 4;
    ASSERT_TRUE(SaveKVI(&Doc(), kvi, nullptr));
    ASSERT_TRUE(MergeKVP(kvi, KviBinPath(kvi), merged));
    Doc().revision = 4;
    ASSERT_TRUE(SaveKVP(&Doc(), kvp, nullptr));
    EXPECT_EQ(Doc().revision, 5);
    const std::string bytes = Bytes(kvp);
    EXPECT_EQ(bytes, Bytes(merged));
    // After the 20-byte header, a kvp file is the kvi XML followed by its container.
    EXPECT_EQ(bytes.substr(20), Bytes(kvi) + Bytes(KviBinPath(kvi)));
}

TEST_F(KvpSave, TheThumbnailIsTheOneTheSaverStored) {
    const std::string dir = kvtest::MakeTempDir();
    const std::wstring kvp = utf8_to_unicode(dir + "/d.kvp");
    ASSERT_TRUE(SaveKVP(&Doc(), kvp, nullptr));
    std::vector<uint8_t> xml;
    uint64_t offset = 0, end = 0;
    ASSERT_TRUE(OpenKVPPrepareMem(kvp, xml, &offset, &end));
    TPackerHeader header;
    void* stored = nullptr;
    // Reads the raw thumbnail chunk; the owner frees it when the test ends.
    ASSERT_TRUE(CPackerDecode::GetDirect(kvp, offset, kKviThumbChunk, &header, &stored));
    MallocBytes owned(static_cast<uint8_t*>(stored));
    CImage32 image;
    int w = 0, h = 0;
    ASSERT_TRUE(OpenKVPThumb(&image, kvp, &w, &h));
    EXPECT_EQ(w, kvtest::CKviFixture::kWidth);
    EXPECT_EQ(h, kvtest::CKviFixture::kHeight);
    EXPECT_EQ(image.Width(), 256);
    // 4 bytes per pixel of the image OpenKVPThumb returns, which is then compared row by row with
    // the stored chunk.
    ASSERT_EQ(header.decompressedSize, static_cast<uint32_t>(image.Width() * image.Height() * 4));
    for (int y = 0; y < image.Height(); ++y)
        ASSERT_EQ(std::memcmp(image.PixelAddress(0, y), owned.get() + y * image.Width() * 4, image.Width() * 4), 0)
            << y;
    // Not a blank: the page's colours are in it.
    EXPECT_NE(image.PixelGet(10, 10).value, 0xFFFFFFFFu);
}

TEST_F(KvpSave, TheFixturesSummary) {
    const std::wstring kvp = TempFile("d.kvp");
    ASSERT_TRUE(SaveKVP(&Doc(), kvp, nullptr));
    CKVIDocumentInfo info;
    ASSERT_TRUE(OpenKVPDocumentInfo(kvp, &info));
    EXPECT_EQ(info.width, kvtest::CKviFixture::kWidth);
    EXPECT_EQ(info.height, kvtest::CKviFixture::kHeight);
    // The fixture is saved at 350 dpi with one comic object.
    EXPECT_EQ(info.dpi, 350);
    EXPECT_EQ(info.layerCount, Doc().layers.Count());
    EXPECT_EQ(info.comicCount, 1);
}

TEST(KvpSaveFailing, AStepThatFailsLeavesTheOldFileAndTheMarks) {
    CMangaSystem system;
    CMangaEngine doc(nullptr, &system);
    doc.Initialize(200, 100, LayerType32Bpp);
    kvtest::CKviFixture::Paint(doc.LayerAt(0)->image32, 0, 0, 200, 100,
                               [](int x, int y) { return TBpp32(0xFF000000u | static_cast<uint32_t>(x * y)); });
    const std::wstring path = TempFile("d.kvp");
    ASSERT_TRUE(SaveKVP(&doc, path, nullptr));
    const std::string old = Bytes(path);
    doc.LayerAt(0)->SetEdited(true);
    // Step k fails on round k until a round passes every step. A success at k means the save made
    // k steps, and more than two are required.
    for (int k = 0;; ++k) {
        Hook::seen = 0;
        Hook::failAt = k;
        // The hook is installed only around this save, so the earlier save and every later one run
        // unhooked.
        detail::gReplaceStep = Hook::Step;
        const bool saved = SaveKVP(&doc, path, nullptr);
        detail::gReplaceStep = nullptr;
        if (saved) {
            EXPECT_GT(k, 2);
            EXPECT_FALSE(doc.LayerAt(0)->IsEdited());
            EXPECT_TRUE(IsValidKVPFileStrict(path));
            // The save increased the counter, so a successful write cannot match the old bytes.
            EXPECT_NE(Bytes(path), old);  // the save counter went up
            break;
        }
        // A failed step must leave the old file byte for byte and the layer still marked edited.
        ASSERT_EQ(Bytes(path), old) << k;
        EXPECT_TRUE(doc.LayerAt(0)->IsEdited()) << k;
    }
}

TEST(KvpMerge, WritesAsideAndRefusesWhatItCannotJoin) {
    const std::string dir = kvtest::MakeTempDir();
    const std::wstring xml = utf8_to_unicode(dir + "/a.kvi"), bin = utf8_to_unicode(dir + "/a.kvibin");
    const std::wstring target = utf8_to_unicode(dir + "/a.kvp");
    Write(xml, kSmallXml);
    Write(bin, SmallContainer());
    Write(target, "old");
    // A missing container is refused, and the existing target is left untouched.
    EXPECT_FALSE(MergeKVP(xml, utf8_to_unicode(dir + "/none"), target));
    EXPECT_EQ(Bytes(target), "old");
    ASSERT_TRUE(MergeKVP(xml, bin, target));
    EXPECT_EQ(Bytes(target), Kvp(kSmallXml, SmallContainer()));
    // A target in a missing folder is refused.
    EXPECT_FALSE(MergeKVP(xml, bin, utf8_to_unicode(dir + "/no/such/folder.kvp")));
    // A container of 4 GiB (sparse: nothing of it is read) cannot be stated
    // in the header: refused, the target as it was.
    const std::wstring huge = utf8_to_unicode(dir + "/huge.kvibin");
    {
        CFileSeek f;
        ASSERT_TRUE(f.OpenWrite(huge));
        // Extending the file to 2^32 bytes makes it sparse, so nothing is written; 2^32 does not
        // fit the 32-bit L2 field, which is why the merge must refuse it.
        ASSERT_EQ(::ftruncate(::fileno(f.Handle()), static_cast<off_t>(uint64_t{1} << 32)), 0);
    }
    EXPECT_FALSE(MergeKVP(xml, huge, target));
    EXPECT_EQ(FileError(), FILE_TOO_LARGE);
    EXPECT_EQ(Bytes(target), Kvp(kSmallXml, SmallContainer()));
}

}  // namespace
}  // namespace neet
