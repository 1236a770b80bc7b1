/*
 * Tests SaveKVI, which writes a document as a .kvi XML file plus a .kvibin chunk container, and
 * RecoverKVIPair, which puts a pair back in order after an interrupted save. Each save runs under
 * a fixed clock and the UTC zone, so its output can be compared byte for byte against golden
 * texts. The container is checked by walking its chunk headers and hashing each decompressed
 * payload. A replacing write is driven step by step through detail::gReplaceStep, so any step can
 * be made to fail or to kill the process. Forked child savers are killed at each step or at random
 * moments, and recovery must then leave a pair equal to a reference save of either the old or the
 * new revision.
 */
#include "engine/formats/native/kvi_save.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/file.h"
#include "engine/base/file_error.h"
#include "engine/base/text.h"
#include "engine/base/thread.h"
#include "engine/base/xml.h"
#include "engine/formats/pac/layer_binary.h"
#include "engine/formats/pac/pac.h"
#include "tests/support/kvi_fixture.h"
#include "tests/support/report_clock.h"
#include "tests/support/test_support.h"

namespace neet {
namespace {

namespace fs = std::filesystem;

// Every FixedClock reports this second, so createTime and UpdateTime are the same on every run.
constexpr int64_t kNow = 1700000000;  // 2023-11-14T22:13:20 UTC

// The saves of a test happen at one fixed second in UTC.
struct FixedClock {
    // Holds the wall clock at kNow for as long as the struct lives.
    kvtest::StillWallClock clock{kNow};
    // Pins the zone for the same lifetime, so turning kNow into a local time gives one result on
    // any machine.
    kvtest::ScopedZone zone{"UTC0"};
};

// Reads a whole file. A file that cannot be opened yields a marker text instead of an empty
// string, so a vanished file shows up as a mismatch.
std::string Bytes(const std::wstring& path) {
    CFileRead f;
    if (!f.Open(path)) return "(missing)";
    return std::string(reinterpret_cast<const char*>(f.Data()), f.Size());
}

// Overload for std::filesystem paths, converted through UTF-8, used where the recovery test builds
// names with fs::path.
std::string Bytes(const fs::path& path) { return Bytes(utf8_to_unicode(path.string())); }

// FNV-1a style: xor in each byte, then multiply. With n of 0 it returns the start value, which is
// what ChunkList prints for a chunk with no data.
uint64_t Fnv(const void* data, size_t n) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<const uint8_t*>(data)[i]) * 1099511628211ull;
    return h;
}

// Every chunk of a container in file order: name, type, stored and
// decompressed size, and a hash of the decompressed payload.
std::string ChunkList(const std::wstring& path) {
    // The raw bytes supply the headers while the decoder supplies the decompressed payloads. Both
    // read the same file.
    const std::string file = Bytes(path);
    CPackerDecode decoder;
    // If the decoder cannot open the container, the list is one fixed marker that no golden
    // matches.
    if (!decoder.Open(path)) return "(unreadable)";
    std::ostringstream out;
    // Chunks lie back to back, each a fixed-size header followed by storedSize bytes. For example,
    // a first chunk storing 100 bytes puts the next header at kPackerHeaderSize + 100. Trailing
    // bytes shorter than a header are ignored.
    for (size_t at = 0; at + kPackerHeaderSize <= file.size();) {
        TPackerHeader h;
        // memcpy rather than a cast, because the offset need not be aligned for TPackerHeader.
        std::memcpy(&h, file.data() + at, sizeof(h));
        void* data = nullptr;
        // The name field need not end in a NUL, so strnlen caps it at the field size.
        const std::string name(h.name, strnlen(h.name, sizeof(h.name)));
        // The payload comes back in data and is released with std::free below. If data stays null,
        // the hash covers zero bytes rather than decompressedSize.
        decoder.Get(name, &h, &data);
        out << name << ' ' << h.type << ' ' << h.storedSize << ' ' << h.decompressedSize << ' ' << std::hex
            << Fnv(data, data ? h.decompressedSize : 0) << std::dec << '\n';
        std::free(data);
        // Advances by storedSize, the length on disk, not by the decompressed size.
        at += kPackerHeaderSize + h.storedSize;
    }
    return out.str();
}

// Keeps only the first word of each line, so comparisons ignore sizes and hashes. This matters
// when two codecs give different bytes under the same chunk names.
std::vector<std::string> ChunkNames(const std::wstring& path) {
    std::vector<std::string> names;
    std::istringstream in(ChunkList(path));
    for (std::string line; std::getline(in, line);) names.push_back(line.substr(0, line.find(' ')));
    return names;
}

// A text against its fixture in tests/data/kvi; KV_UPDATE_GOLDEN=1 rewrites it.
::testing::AssertionResult MatchesGoldenText(const std::string& name, const std::string& text) {
    const std::string path = std::string(KV_TEST_DATA_DIR) + "/kvi/" + name;
    // With the variable set to exactly "1", the text is written first. The comparison below then
    // passes, so such a run refreshes the goldens instead of checking them.
    if (const char* update = std::getenv("KV_UPDATE_GOLDEN"); update && std::string(update) == "1") {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    std::ifstream in(path, std::ios::binary);
    // A missing golden fails with a hint rather than being compared as empty.
    if (!in) return ::testing::AssertionFailure() << "no fixture " << path << " (KV_UPDATE_GOLDEN=1 writes it)";
    std::stringstream want;
    want << in.rdbuf();
    if (want.str() == text) return ::testing::AssertionSuccess();
    // On a mismatch the whole actual text is printed, ready to diff against the golden.
    return ::testing::AssertionFailure() << name << " differs from its fixture:\n" << text;
}

// A folder of the test's own with the pair's paths.
struct Pair {
    // Each Pair takes its own temp folder, and the tests expect it to start empty
    // (PathsThatCannotWork checks Files() is empty).
    Pair() : dir(kvtest::MakeTempDir()) {}
    std::wstring Kvi() const { return utf8_to_unicode(dir + "/doc.kvi"); }
    std::wstring Kvibin() const { return utf8_to_unicode(dir + "/doc.kvibin"); }
    // Lists names in the folder only, not in subfolders. The tests use it to show that no .new or
    // .old file survives a save.
    std::set<std::string> Files() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
        return names;
    }
    std::string dir;
};

// Returns null when the text does not parse as XML.
tinyxml2::XMLElement* Root(tinyxml2::XMLDocument& doc, const std::wstring& path) {
    const std::string text = Bytes(path);
    if (doc.Parse(text.c_str(), text.size()) != tinyxml2::XML_SUCCESS) return nullptr;
    return doc.RootElement();
}

// The rev attribute of the first UpdateTime element under the root, as text. ExpectWholePair
// treats an empty result as a failed read.
std::string UpdateRev(const std::wstring& path) {
    tinyxml2::XMLDocument doc;
    return Attribute(TiChildElement(Root(doc, path), "UpdateTime", 0), "rev");
}

TEST(KviSave, FixtureMatchesItsGoldens) {
    FixedClock clock;
    kvtest::CKviFixture fixture;
    Pair p;
    CKVISaveInfo info;
    ASSERT_TRUE(SaveKVI(&fixture.Doc(), p.Kvi(), &info));
    // The container is compared through its chunk list rather than its raw bytes, so its golden
    // stays text.
    EXPECT_TRUE(MatchesGoldenText("fixture.kvi", Bytes(p.Kvi())));
    EXPECT_TRUE(MatchesGoldenText("fixture_chunks.txt", ChunkList(p.Kvibin())));
    // A save given one path puts the container beside the XML under the same stem with "bin"
    // appended, and leaves nothing else behind.
    EXPECT_EQ(p.Files(), (std::set<std::string>{"doc.kvi", "doc.kvibin"}));
    // The fixture starts at revision 4, as PathsThatCannotWork shows. One save stamps createTime
    // and raises the revision to 5.
    EXPECT_EQ(fixture.Doc().createTime, kNow);
    EXPECT_EQ(fixture.Doc().revision, 5);
}

TEST(KviSave, SnappyTilesGiveTheSameXml) {
    FixedClock clock;
    Pair zlib, snappy;
    kvtest::CKviFixture a, b;
    // z goes with the zlib pair and s with the snappy pair, so the first argument selects the tile
    // codec.
    CKVISaveInfo z(true, nullptr), s(false, nullptr);
    ASSERT_TRUE(SaveKVI(&a.Doc(), zlib.Kvi(), &z));
    ASSERT_TRUE(SaveKVI(&b.Doc(), snappy.Kvi(), &s));
    EXPECT_EQ(Bytes(zlib.Kvi()), Bytes(snappy.Kvi()));
    EXPECT_EQ(ChunkNames(zlib.Kvibin()), ChunkNames(snappy.Kvibin()));
    // The XML and the chunk names match, but the container bytes must differ, which shows the
    // codec choice reached the tiles.
    EXPECT_NE(Bytes(zlib.Kvibin()), Bytes(snappy.Kvibin()));
}

TEST(KviSave, OptionsDecideTheLayerChunks) {
    // Even with every layer written, layers 4 and 5 get no img chunk. Layer 11 gives vector chunks
    // instead.
    const std::vector<std::string> head = {"thumb", "icc_rgb", "icc_cmyk", "layer0img", "layer0overlay0"};
    const std::vector<std::string> tail = {"layer11vector5", "layer11vector6", "layer11vector7", "layer11vector8"};
    std::vector<std::string> all = head;
    for (const char* n :
         {"layer1img", "layer2img", "layer3img", "layer6img", "layer7img", "layer8img", "layer9img", "layer10img"})
        all.push_back(n);
    all.insert(all.end(), tail.begin(), tail.end());
    all.push_back("layer12img");
    std::vector<std::string> none = head;
    // With writeLayers off, only layer0img drops from the head list; the overlay and vector chunks
    // stay.
    none.erase(none.begin() + 3);
    none.insert(none.end(), tail.begin(), tail.end());
    std::vector<std::string> edited = none;
    // Worked out: inserting at 3 rebuilds head, then layer7img lands after layer0overlay0, and
    // layer12img goes last. That is, img chunks appear only for the edited layers 0, 7 and 12.
    edited.insert(edited.begin() + 3, "layer0img");
    edited.insert(edited.begin() + 5, "layer7img");
    edited.push_back("layer12img");

    struct Row {
        const char* what;
        bool writeLayers, onlyEdited;
        const std::vector<std::string>& chunks;
    } rows[] = {
        {"every layer", true, false, all},
        {"writeLayers off", false, false, none},
        {"only edited layers", true, true, edited},
    };
    for (const Row& r : rows) {
        FixedClock clock;
        kvtest::CKviFixture fixture;
        CMangaEngine& doc = fixture.Doc();
        // Marks the same three layers that the edited list gives img chunks.
        for (int i = 0; i < doc.layers.Count(); ++i) doc.layers[i]->SetEdited(i == 0 || i == 7 || i == 12);
        Pair p;
        CKVISaveInfo info;
        info.writeLayers = r.writeLayers;
        info.onlyEdited = r.onlyEdited;
        ASSERT_TRUE(SaveKVI(&doc, p.Kvi(), &info)) << r.what;
        EXPECT_EQ(ChunkNames(p.Kvibin()), r.chunks) << r.what;
        // The XML is the whole document whatever was left out.
        EXPECT_TRUE(MatchesGoldenText("fixture.kvi", Bytes(p.Kvi()))) << r.what;
        // The save leaves the edited marks to its caller.
        EXPECT_TRUE(doc.layers[7]->IsEdited()) << r.what;
    }
}

TEST(KviSave, DocumentWithoutLayers) {
    FixedClock clock;
    CMangaSystem system;
    CMangaEngine doc(nullptr, &system);
    // This Initialize leaves the document with no layers, as the empty Layers element below
    // confirms.
    doc.Initialize(40, 30);
    Pair p;
    // A null info is accepted and the save uses its defaults.
    ASSERT_TRUE(SaveKVI(&doc, p.Kvi(), nullptr));
    EXPECT_EQ(ChunkNames(p.Kvibin()), std::vector<std::string>{"thumb"});
    tinyxml2::XMLDocument xml;
    const tinyxml2::XMLElement* layers = TiChildElement(Root(xml, p.Kvi()), "Layers", 0);
    ASSERT_NE(layers, nullptr);
    // With no layer to point at, active is -1.
    EXPECT_EQ(Attribute(layers, "active"), "-1");
    EXPECT_EQ(layers->FirstChild(), nullptr);
}

TEST(KviSave, CallersPackerTakesEveryChunkAndStaysOpen) {
    FixedClock clock;
    kvtest::CKviFixture fixture;
    Pair p, whole, aside;
    const std::wstring container = utf8_to_unicode(aside.dir + "/auto.kvibin");
    CPackerEncode packer;
    ASSERT_TRUE(packer.Open(container));
    // A chunk named "before" is added first, so the test can show that the save appends to the
    // caller's container rather than starting a new one.
    ASSERT_TRUE(packer.AddData("x", 1, "before", 0));
    CKVISaveInfo info;
    info.packer = &packer;
    ASSERT_TRUE(SaveKVI(&fixture.Doc(), p.Kvi(), &info));
    // Only the XML is there; the container is still the caller's to finish.
    EXPECT_EQ(p.Files(), (std::set<std::string>{"doc.kvi"}));
    // Only the caller's Save writes the container. Its chunks are then "before" followed by
    // exactly the chunks of an ordinary save.
    ASSERT_TRUE(packer.Save());
    kvtest::CKviFixture again;
    ASSERT_TRUE(SaveKVI(&again.Doc(), whole.Kvi(), nullptr));
    std::vector<std::string> want = ChunkNames(whole.Kvibin());
    want.insert(want.begin(), "before");
    EXPECT_EQ(ChunkNames(container), want);
    // The XML is the same whether or not the save owned the container.
    EXPECT_EQ(Bytes(p.Kvi()), Bytes(whole.Kvi()));
}

TEST(KviSave, SuccessiveSavesRaiseTheCounter) {
    FixedClock clock;
    kvtest::CKviFixture fixture;
    Pair p;
    ASSERT_TRUE(SaveKVI(&fixture.Doc(), p.Kvi(), nullptr));
    // The counter rises 4 to 5 to 6 across the two saves, and the second save replaces the pair
    // without leaving extra files.
    EXPECT_EQ(UpdateRev(p.Kvi()), "5");
    ASSERT_TRUE(SaveKVI(&fixture.Doc(), p.Kvi(), nullptr));
    EXPECT_EQ(UpdateRev(p.Kvi()), "6");
    EXPECT_EQ(p.Files(), (std::set<std::string>{"doc.kvi", "doc.kvibin"}));
}

TEST(KviSave, PathsThatCannotWork) {
    FixedClock clock;
    kvtest::CKviFixture fixture;
    CMangaEngine& doc = fixture.Doc();
    Pair p;
    struct Row {
        const char* what;
        std::wstring kvi, kvibin;
    } rows[] = {
        {"a folder that does not exist", utf8_to_unicode(p.dir + "/none/doc.kvi"), L""},
        {"the container's folder does not exist", p.Kvi(), utf8_to_unicode(p.dir + "/none/doc.kvibin")},
        {"one-path name without extension", utf8_to_unicode(p.dir + "/doc"), L""},
        {"both paths one file", p.Kvi(), p.Kvi()},
    };
    for (const Row& r : rows) {
        // An empty kvibin picks the one-path overload, which derives the container name from the
        // .kvi path. A name with no extension is one of the failing cases.
        const bool ok = r.kvibin.empty() ? SaveKVI(&doc, r.kvi, nullptr) : SaveKVI(&doc, r.kvi, r.kvibin, nullptr);
        EXPECT_FALSE(ok) << r.what;
        // Nothing was opened, so the document is as it was.
        EXPECT_EQ(doc.revision, 4) << r.what;
        EXPECT_EQ(doc.createTime, 0) << r.what;
        EXPECT_TRUE(p.Files().empty()) << r.what;
    }
}

// A small page for the tests that save many times: a 32-bit layer under a
// vector layer holding an image object.
struct SmallDoc {
    SmallDoc() {
        doc.Initialize(64, 48);
        for (const TLayerType kind : {LayerType32Bpp, LayerTypeVector}) {
            // add(nullptr) appends a layer and returns it. The id is the count after adding, so
            // the two layers get ids 1 and 2.
            CMangaLayer* l = doc.layers.add(nullptr);
            l->document = &doc;
            l->kind = kind;
            l->Initialize(64, 48);
            l->id = doc.layers.Count();
        }
        // Only the top 20 rows are painted, each pixel opaque with x*y below the alpha. For
        // example, (3,5) gives 0xFF00000F.
        kvtest::CKviFixture::Paint(doc.layers[0]->image32, 0, 0, 64, 20,
                                   [](int x, int y) { return TBpp32(0xFF000000u | static_cast<uint32_t>(x * y)); });
        Tile8 image;
        image.Resize(9, 9);
        // Grey values step 0, 20, … 160 across the 9 columns, so none overflows a byte.
        kvtest::CKviFixture::Paint(image, 0, 0, 9, 9, [](int x, int) { return TBpp8(static_cast<uint8_t>(x * 20)); });
        doc.layers[1]->objects.add(nullptr)->SetImg8(&image, VectorImage);
    }
    CMangaSystem system;
    CMangaEngine doc{nullptr, &system};
};

// Every step of a replacing write answered by the hook: false from step
// `failAt` on (counting from 0), and the steps seen counted.
struct StepHook {
    explicit StepHook(int fail) {
        failAt = fail;
        seen = 0;
        // The lambda captures nothing and works through the static counters below. It answers true
        // while fewer than failAt steps have been seen, so StepHook(0) fails the first step and
        // StepHook(1 << 30) never fails.
        detail::gReplaceStep = [](detail::TReplaceStep) { return seen++ < failAt; };
    }
    // Clearing the hook on destruction keeps later saves unhooked.
    ~StepHook() { detail::gReplaceStep = nullptr; }
    static inline int failAt = 0;
    static inline int seen = 0;
};

TEST(KviSave, AStepThatFailsKeepsTheOldPairAndRaisesTheCounter) {
    FixedClock clock;
    SmallDoc small;
    CMangaEngine& doc = small.doc;
    Pair p;
    ASSERT_TRUE(SaveKVI(&doc, p.Kvi(), nullptr));
    const std::string oldKvi = Bytes(p.Kvi()), oldKvibin = Bytes(p.Kvibin());
    // A changed pixel makes the new container differ from the old one, so any new bytes that
    // leaked through would be caught.
    doc.layers[0]->image32.TileAlloc(0, 0)->PixelSetNC(0, 0, TBpp32(0xFF123456u));

    int steps = 0;
    {
        // A save with a hook that never fails, into a separate pair, counts how many steps one
        // write has. The loop below then fails each step in turn.
        StepHook count(1 << 30);
        Pair q;
        ASSERT_TRUE(SaveKVI(&doc, q.Kvi(), nullptr));
        steps = StepHook::seen;
    }
    ASSERT_GT(steps, 3);
    for (int k = 0; k < steps; ++k) {
        const int64_t rev = doc.revision;
        {
            StepHook hook(k);
            EXPECT_FALSE(SaveKVI(&doc, p.Kvi(), nullptr)) << "step " << k;
        }
        // The counter rises on every failed attempt as well, while both files keep their old
        // bytes.
        EXPECT_EQ(doc.revision, rev + 1) << "step " << k;
        EXPECT_EQ(Bytes(p.Kvi()), oldKvi) << "step " << k;
        EXPECT_EQ(Bytes(p.Kvibin()), oldKvibin) << "step " << k;
        EXPECT_EQ(p.Files(), (std::set<std::string>{"doc.kvi", "doc.kvibin"})) << "step " << k;
    }
    // Without a hook the save succeeds and the changed pixel reaches the container.
    ASSERT_TRUE(SaveKVI(&doc, p.Kvi(), nullptr));
    EXPECT_NE(Bytes(p.Kvibin()), oldKvibin);
}

TEST(KviSave, ProgressComesPerLayerAndCannotCancel) {
    FixedClock clock;
    kvtest::EveryReportPasses reports;
    // Static so the captureless callback can reach it. It is cleared because it outlives the test.
    static std::vector<int> steps;
    steps.clear();
    kvtest::CKviFixture fixture;
    Pair p;
    // The callback answers false to every report and the save still finishes. It reports 13 steps,
    // one per fixture layer, numbered 0 to 12.
    CKVISaveInfo info([](CCallbackInfo c) {
        EXPECT_EQ(c.kind, CCallbackInfo::kStep);
        EXPECT_EQ(c.steps, 13);
        steps.push_back(c.step);
        return false;
    });
    ASSERT_TRUE(SaveKVI(&fixture.Doc(), p.Kvi(), &info));
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

TEST(KviSave, SavingOverALinkReplacesItsTarget) {
    FixedClock clock;
    kvtest::CKviFixture fixture;
    Pair p;
    const fs::path real = fs::path(p.dir) / "real";
    fs::create_directory(real);
    // The link points at a file that does not exist yet. After two saves the link is still a link,
    // and its target holds rev 6.
    fs::create_symlink(real / "doc.kvi", fs::path(p.dir) / "doc.kvi");
    ASSERT_TRUE(SaveKVI(&fixture.Doc(), p.Kvi(), utf8_to_unicode((real / "doc.kvibin").string()), nullptr));
    ASSERT_TRUE(SaveKVI(&fixture.Doc(), p.Kvi(), utf8_to_unicode((real / "doc.kvibin").string()), nullptr));
    EXPECT_TRUE(fs::is_symlink(fs::path(p.dir) / "doc.kvi"));
    EXPECT_EQ(UpdateRev(utf8_to_unicode((real / "doc.kvi").string())), "6");
}

// --- recovering a pair --------------------------------------------------------------------

TEST(KviRecover, FinishesOrUndoesACutShortSave) {
    // Each file present holds its own name; after recovery each file holds
    // the name of the file it came from.
    struct Row {
        const char* what;
        std::vector<const char*> before;
        std::vector<std::pair<const char*, const char*>> after;
    } rows[] = {
        {"the container replaced, the XML not yet: the old container goes back",
         {"doc.kvi", "doc.kvibin", "doc.kvibin.old", "doc.kvi.new"},
         {{"doc.kvi", "doc.kvi"}, {"doc.kvibin", "doc.kvibin.old"}}},
        {"the old container moved aside only",
         {"doc.kvi", "doc.kvibin.old", "doc.kvi.new", "doc.kvibin.new"},
         {{"doc.kvi", "doc.kvi"}, {"doc.kvibin", "doc.kvibin.old"}}},
        {"both replaced, the old container left: it goes",
         {"doc.kvi", "doc.kvibin", "doc.kvibin.old"},
         {{"doc.kvi", "doc.kvi"}, {"doc.kvibin", "doc.kvibin"}}},
        {"new files only: they go",
         {"doc.kvi", "doc.kvibin", "doc.kvi.new", "doc.kvibin.new"},
         {{"doc.kvi", "doc.kvi"}, {"doc.kvibin", "doc.kvibin"}}},
        {"a pair in order stays", {"doc.kvi", "doc.kvibin"}, {{"doc.kvi", "doc.kvi"}, {"doc.kvibin", "doc.kvibin"}}},
    };
    // The rows encode the rule. A leftover doc.kvi.new means the XML was never replaced, so
    // doc.kvibin.old comes back as the container. With no doc.kvi.new, the replacement finished
    // and any doc.kvibin.old is deleted. Lone .new files are deleted.
    for (const Row& r : rows) {
        Pair p;
        for (const char* name : r.before) std::ofstream(p.dir + "/" + name) << name;
        EXPECT_TRUE(RecoverKVIPair(p.Kvi())) << r.what;
        std::set<std::string> want;
        for (const auto& [file, from] : r.after) {
            want.insert(file);
            EXPECT_EQ(Bytes(fs::path(p.dir) / file), from) << r.what << ": " << file;
        }
        EXPECT_EQ(p.Files(), want) << r.what;
    }
    // A path with no extension cannot name a pair, so recovery reports failure.
    EXPECT_FALSE(RecoverKVIPair(L"/tmp/no-extension"));
}

// --- killed saves ---------------------------------------------------------------------------

// The pair a save of the small page leaves at counter value rev: what any
// killed save must leave, or the one before it. Made in a folder of its own.
struct Reference {
    std::string kvi, kvibin;
};

// The page as the child saves it for rev: the first layer's first pixel tells
// two successive saves apart in the container too.
void PrepareSave(CMangaEngine& doc, int64_t rev) {
    // Set one below rev because a save raises it, so the saved UpdateTime rev equals rev.
    doc.revision = rev - 1;
    doc.createTime = kNow;
    // Odd and even revisions write different first pixels.
    doc.layers[0]->image32.TileAlloc(0, 0)->PixelSetNC(0, 0, TBpp32((rev & 1) ? 0xFF0000FFu : 0xFF00FF00u));
}

// Builds the expected pair for rev in its own folder under the same fixed clock, so the bytes can
// be compared exactly.
Reference ReferencePair(int64_t rev) {
    FixedClock clock;
    SmallDoc small;
    PrepareSave(small.doc, rev);
    Pair p;
    EXPECT_TRUE(SaveKVI(&small.doc, p.Kvi(), nullptr));
    return {Bytes(p.Kvi()), Bytes(p.Kvibin())};
}

// After a kill: recovery leaves a whole pair, the old or the new one.
void ExpectWholePair(const Pair& p, const std::string& what) {
    ASSERT_TRUE(RecoverKVIPair(p.Kvi())) << what;
    const std::string rev = UpdateRev(p.Kvi());
    ASSERT_FALSE(rev.empty()) << what;
    // The reference is rebuilt for whatever revision the recovered XML claims. An XML from one
    // save with a container from another therefore fails.
    const Reference ref = ReferencePair(std::stoll(rev));
    EXPECT_EQ(Bytes(p.Kvi()), ref.kvi) << what << " rev " << rev;
    EXPECT_EQ(Bytes(p.Kvibin()), ref.kvibin) << what << " rev " << rev;
}

// Forks a child that saves the small page into the pair from rev 6 on, in a
// loop, on one thread (the parent's workers do not exist in the child). A
// step hook in the child kills it at step `killAt` of its second save.
pid_t StartSaver(const Pair& p, int killAt, int saves) {
    const pid_t pid = ::fork();
    // In the parent, fork returns the child's pid and the function returns at once. The child runs
    // the loop below and leaves only through _exit, skipping gtest teardown.
    if (pid != 0) return pid;
    NSetMultiThread(false);
    FixedClock clock;
    SmallDoc small;
    // Statics because the captureless hook cannot hold state.
    static int step, at;
    step = 0, at = killAt;
    for (int64_t rev = 6; rev < 6 + saves; ++rev) {
        PrepareSave(small.doc, rev);
        // The hook is set only for the second save (rev 7), so rev 6 always completes. A killAt of
        // -1 sets no hook.
        if (rev == 7 && killAt >= 0)
            detail::gReplaceStep = [](detail::TReplaceStep) {
                // SIGKILL ends the process at that step with no chance to tidy up.
                if (step++ == at) ::raise(SIGKILL);
                return true;
            };
        // Exit code 2 marks a save that returned false.
        if (!SaveKVI(&small.doc, p.Kvi(), nullptr)) ::_exit(2);
    }
    ::_exit(0);
}

// The pair of rev 5, as every child finds it at its start.
bool SaveFirstPair(const Pair& p) {
    // Also used after each kill to bring the pair back to rev 5, removing whatever the killed save
    // left.
    FixedClock clock;
    SmallDoc small;
    PrepareSave(small.doc, 5);
    return SaveKVI(&small.doc, p.Kvi(), nullptr);
}

TEST(KviSaveKilled, AtEveryStepOfASave) {
    Pair p;
    ASSERT_TRUE(SaveFirstPair(p));
    // k grows until it lies past the save's last step. The child then exits normally and the loop
    // stops.
    for (int k = 0;; ++k) {
        const pid_t pid = StartSaver(p, k, 2);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // Recovery must leave either rev 6 (first save complete) or rev 7.
        ExpectWholePair(p, "killed at step " + std::to_string(k));
        if (WIFEXITED(status)) {
            // The step is past the save's last one: the save finished.
            EXPECT_EQ(WEXITSTATUS(status), 0);
            EXPECT_GT(k, 3);
            break;
        }
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << k;
        // The next save cleans up whatever the killed one left.
        ASSERT_TRUE(SaveFirstPair(p));
        EXPECT_EQ(p.Files(), (std::set<std::string>{"doc.kvi", "doc.kvibin"})) << "after step " << k;
    }
}

TEST(KviSaveKilled, AtRandomMoments) {
    Pair p;
    ASSERT_TRUE(SaveFirstPair(p));
    // A fixed seed makes the kill delays repeat between runs.
    std::mt19937 random(67);
    std::uniform_int_distribution<int> delay(0, 40);
    for (int round = 0; round < 8; ++round) {
        // No hook and an effectively endless run of saves. The parent kills the child after 0 to
        // 40 ms, wherever it happens to be.
        const pid_t pid = StartSaver(p, -1, 1 << 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(delay(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ExpectWholePair(p, "round " + std::to_string(round));
    }
}

}  // namespace
}  // namespace neet
