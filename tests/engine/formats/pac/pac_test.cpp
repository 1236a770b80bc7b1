/*
 * Tests the chunk container. CPackerEncode writes named chunks, each a 132-byte header followed by
 * a stored or zlib payload. CPackerDecode finds chunks by name from an offset, copies them, and
 * refuses damaged or oversized ones with a FileError code. RawChunk builds headers byte by byte,
 * so tests can feed sizes and types the encoder never writes. PacTest writes such bytes to one
 * file and reopens a decoder on them. The cases run from round trips and failed writes, through
 * positions past 4 GiB, every cut point and hostile headers, to a random comparison against a
 * plain walk of the bytes.
 */
#include "engine/formats/pac/pac.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/base/text.h"
#include "tests/support/test_support.h"

namespace neet {
namespace {

std::string ReadFile(const std::wstring& path) {
    std::ifstream in(unicode_to_utf8(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::wstring& path, const std::string& bytes) {
    std::ofstream(unicode_to_utf8(path), std::ios::binary) << bytes;
}

// Appends v least significant byte first.
void Put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>(v >> (8 * i));
}

// One chunk as bytes, its header fields given (not derived), so that a test
// can make any header a hostile file could hold.
std::string RawChunk(const std::string& name, uint32_t type, const std::string& payload,
                     std::optional<uint32_t> decompressed = std::nullopt,
                     std::optional<uint32_t> stored = std::nullopt) {
    // Header layout: magic, chunk size (stored payload plus the 132-byte header), type, stored
    // size, decompressed size, 48 zero bytes, then the 64-byte name at offset 68. For example, a
    // 6-byte stored payload gives a chunk size of 138.
    std::string s = "PAC ";
    const uint32_t st = stored.value_or(static_cast<uint32_t>(payload.size()));
    Put32(s, st + 132);
    Put32(s, type);
    Put32(s, st);
    Put32(s, decompressed.value_or(static_cast<uint32_t>(payload.size())));
    s.append(48, '\0');
    // Names are cut at 64 bytes and padded with NUL, so a 64-byte name leaves no terminating NUL.
    std::string field = name.substr(0, 64);
    field.resize(64, '\0');
    return s + field + payload;
}

std::string Deflated(const std::string& data) {
    // compressBound gives the largest output compress can produce; the string is then shrunk to
    // the length actually written.
    uLongf n = compressBound(static_cast<uLong>(data.size()));
    std::string out(n, '\0');
    EXPECT_EQ(compress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(data.data()),
                       static_cast<uLong>(data.size())),
              Z_OK);
    out.resize(n);
    return out;
}

// A payload the decoder handed back, freed at scope end.
struct Payload {
    void* data = nullptr;
    ~Payload() { std::free(data); }
    // Returns n bytes of the payload, or an empty string when the decoder gave none.
    std::string Bytes(uint32_t n) const { return data ? std::string(static_cast<const char*>(data), n) : ""; }
};

class PacTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = utf8_to_unicode(kvtest::MakeTempDir()) + L"/"; }
    // Resets any file limits a test set, so later tests start from the defaults.
    void TearDown() override { SetFileLimits({}); }
    std::wstring Path(const std::wstring& name) const { return dir_ + name; }

    // Writes the bytes and opens a decoder on them.
    CPackerDecode& Decode(const std::string& bytes) {
        // Every call overwrites c.kvibin and replaces the previous decoder.
        WriteFile(Path(L"c.kvibin"), bytes);
        decoder_ = std::make_unique<CPackerDecode>();
        EXPECT_TRUE(decoder_->Open(Path(L"c.kvibin")));
        return *decoder_;
    }
    // Get into memory: the payload, or nullopt with FileError set.
    std::optional<std::string> Get(CPackerDecode& d, const std::string& name, TPackerHeader* header = nullptr) {
        TPackerHeader h{};
        Payload p;
        // On failure data must stay null, so the Payload destructor frees nothing and the caller
        // has nothing to free.
        if (!d.Get(name, &h, &p.data)) {
            EXPECT_EQ(p.data, nullptr) << "nothing is left to the caller after a failure";
            return std::nullopt;
        }
        if (header) *header = h;
        // The payload is taken at its decompressed size.
        return p.Bytes(h.decompressedSize);
    }

    std::wstring dir_;
    std::unique_ptr<CPackerDecode> decoder_;
};

TEST_F(PacTest, ChunksWrittenAreFoundByName) {
    const std::string name63(63, 'n'), name64(64, 'n');
    const std::string big(100000, 'q');
    CPackerEncode enc;
    ASSERT_TRUE(enc.Open(Path(L"c.kvibin")));
    // Payloads go in as type 0, stored as given, and type 1, compressed; "plain" gets a second
    // chunk further down to test duplicates.
    EXPECT_TRUE(enc.AddData("stored", 6, "plain", 0));
    EXPECT_TRUE(enc.AddData(big.data(), big.size(), "packed", 1));
    EXPECT_TRUE(enc.AddData(nullptr, 0, "empty0", 0));
    EXPECT_TRUE(enc.AddData(nullptr, 0, "empty1", 1));
    EXPECT_TRUE(enc.AddData("x", 1, name63, 0));
    // 64 bytes leave no room for a terminating NUL in the name field, so the encoder refuses with
    // FILE_FORMAT, while 63 bytes pass.
    EXPECT_FALSE(enc.AddData("x", 1, name64, 0));
    EXPECT_EQ(FileError(), FILE_FORMAT);
    EXPECT_FALSE(enc.AddData("x", 1, "type2", 2)) << "only types 0 and 1 are written";
    EXPECT_EQ(FileError(), FILE_UNSUPPORTED);
    uint64_t start = 0;
    // BeginAddData reports the chunk's start and leaves the file at the payload. EndAddData takes
    // the payload length once the bytes are written.
    CFileSeek& f = enc.BeginAddData(&start);
    const uint64_t payload = f.Position();
    f.Write("streamed!", 9);
    EXPECT_TRUE(enc.EndAddData(start, f.Position() - payload, "stream"));
    EXPECT_TRUE(enc.AddData("dup-second", 10, "plain", 0));
    ASSERT_TRUE(enc.Save());

    const std::string bytes = ReadFile(Path(L"c.kvibin"));
    CPackerDecode& d = Decode(bytes);
    EXPECT_EQ(d.Length(), bytes.size());
    TPackerHeader h{};
    EXPECT_EQ(Get(d, "plain", &h), "stored") << "the first chunk of a name wins";
    // 132 header bytes plus the 6 payload bytes.
    EXPECT_EQ(h.chunkSize, 138u);
    EXPECT_EQ(h.type, 0u);
    EXPECT_EQ(Get(d, "packed", &h), big);
    EXPECT_EQ(h.type, 1u);
    EXPECT_EQ(h.decompressedSize, big.size());
    // 100,000 repeated bytes compress to well under 1000.
    EXPECT_LT(h.storedSize, 1000u);
    EXPECT_EQ(Get(d, "empty0", &h), "");
    EXPECT_EQ(h.chunkSize, 132u) << "a bare header";
    EXPECT_EQ(h.storedSize, 0u);
    EXPECT_EQ(Get(d, "empty1", &h), "");
    EXPECT_GT(h.storedSize, 0u) << "a short zlib stream of nothing";
    EXPECT_EQ(Get(d, name63), "x");
    EXPECT_EQ(Get(d, "stream", &h), "streamed!");
    // 132 header bytes plus the 9 streamed bytes.
    EXPECT_EQ(h.chunkSize, 141u);
    EXPECT_EQ(Get(d, "missing"), std::nullopt);
    EXPECT_EQ(FileError(), FILE_CORRUPT);
    EXPECT_EQ(Get(d, "Plain"), std::nullopt) << "names compare byte for byte";
    // Header only, and through a private reader.
    ASSERT_TRUE(d.GetHeader("packed", &h));
    EXPECT_EQ(h.decompressedSize, big.size());
    Payload p;
    // GetDirect opens the file itself at offset 0 and needs no open decoder.
    ASSERT_TRUE(CPackerDecode::GetDirect(Path(L"c.kvibin"), 0, "stream", &h, &p.data));
    EXPECT_EQ(p.Bytes(9), "streamed!");
    // The out pointer is primed with a known value to show that a failed lookup leaves it
    // unchanged.
    void* untouched = &h;
    EXPECT_FALSE(CPackerDecode::GetDirect(Path(L"c.kvibin"), 0, "missing", &h, &untouched));
    EXPECT_EQ(untouched, &h);
}

TEST_F(PacTest, RefusedStreamedNameLeavesAPlaceholderThatEndsTheContainer) {
    CPackerEncode enc;
    ASSERT_TRUE(enc.Open(Path(L"c.kvibin")));
    enc.AddData("a", 1, "before", 0);
    uint64_t start = 0;
    CFileSeek& f = enc.BeginAddData(&start);
    f.Write("payload", 7);
    // The 64-byte name is refused after the payload is already in the file.
    EXPECT_FALSE(enc.EndAddData(start, 7, std::string(64, 'n')));
    enc.AddData("b", 1, "after", 0);
    ASSERT_TRUE(enc.Save());
    const std::string bytes = ReadFile(Path(L"c.kvibin"));
    // The first chunk spans 132 + 1 = 133 bytes, so the refused chunk's header starts at 133 and
    // is left as zeros, which is no magic.
    EXPECT_EQ(bytes.substr(133, 132), std::string(132, '\0'));
    CPackerDecode& d = Decode(bytes);
    EXPECT_EQ(Get(d, "before"), "a");
    EXPECT_EQ(Get(d, "after"), std::nullopt) << "no resynchronisation after a bad magic";
}

TEST_F(PacTest, AnOffsetHidesWhatLiesBeforeTheContainer) {
    const std::string container = RawChunk("a", 0, "one") + RawChunk("b", 0, "two");
    // The prefix holds a well-formed decoy chunk named "b", placed behind bytes that are not a
    // magic.
    const std::string prefix = "<xml/>" + RawChunk("b", 0, "decoy");
    CPackerDecode& d = Decode(prefix + container);
    EXPECT_EQ(Get(d, "b"), std::nullopt) << "from the file's start the walk stops at the XML";
    // With the offset at the real container, the decoy is out of reach and the real "b" is found.
    d.SetOffset(prefix.size());
    EXPECT_EQ(Get(d, "b"), "two");
    EXPECT_EQ(Get(d, "a"), "one");
    EXPECT_EQ(Get(d, "b"), "two") << "each lookup starts at the offset";
    d.SetOffset(0);
    EXPECT_EQ(Get(d, "b"), std::nullopt);
}

TEST_F(PacTest, ChunksOfUnknownTypesArePassedOverByTheMemoryLookupOnly) {
    // An x of type 7, then an x of type 0, then a z of type 9 with decompressed size 0.
    const std::string bytes = RawChunk("x", 7, "odd") + RawChunk("x", 0, "plain") + RawChunk("z", 9, "", 0);
    CPackerDecode& d = Decode(bytes);
    // Get passes over the type 7 chunk and returns the type 0 chunk of the same name.
    EXPECT_EQ(Get(d, "x"), "plain");
    TPackerHeader h{};
    ASSERT_TRUE(d.GetHeader("x", &h));
    EXPECT_EQ(h.type, 7u) << "the header lookup takes the first chunk";
    EXPECT_EQ(Get(d, "z"), "") << "a decompressed size of 0 succeeds before the type is looked at";
}

TEST_F(PacTest, CopiesKeepTypeSizesAndPayloadUnderTheNewName) {
    const std::string packed = Deflated("hello hello hello");
    // 17 is the length of "hello hello hello", the size the stream inflates to.
    CPackerDecode& d = Decode(RawChunk("layer3img", 1, packed, 17) + RawChunk("n", 0, ""));
    CFileSeek out;
    ASSERT_TRUE(out.OpenWrite(Path(L"out")));
    // Copies the chunk into out under the name layer1img.
    ASSERT_TRUE(d.Get("layer3img", "layer1img", out));
    EXPECT_FALSE(d.Get("layer3img", std::string(64, 'n'), out));
    EXPECT_EQ(FileError(), FILE_FORMAT);
    EXPECT_FALSE(d.Get("nothing", "x", out));
    out.Close();
    // The copy equals a chunk built fresh under the new name, so the type, both sizes, the zeroed
    // reserved bytes and the payload carry over byte for byte.
    EXPECT_EQ(ReadFile(Path(L"out")), RawChunk("layer1img", 1, packed, 17));
}

TEST_F(PacTest, AFailedWriteShowsInSaveAndKeepsTheOldFile) {
    WriteFile(Path(L"c.kvibin"), "old");
    // Being static lets the captureless hook reach the counter without a capture; it is reset so
    // that repeated runs count from zero.
    static int writes;
    writes = 0;
    // The hook reports a failure on the third write step only; every other step proceeds.
    detail::gReplaceStep = [](detail::TReplaceStep s) { return s != detail::TReplaceStep::kWrite || ++writes != 3; };
    {
        CPackerEncode enc;
        ASSERT_TRUE(enc.Open(Path(L"c.kvibin")));
        EXPECT_TRUE(enc.AddData("a", 1, "a", 0));
        EXPECT_TRUE(enc.AddData("b", 1, "b", 0)) << "write errors wait for Save";
        EXPECT_FALSE(enc.Save());
    }
    detail::gReplaceStep = nullptr;
    // The failed Save leaves the earlier contents in place.
    EXPECT_EQ(ReadFile(Path(L"c.kvibin")), "old");
    {
        CPackerEncode enc;
        ASSERT_TRUE(enc.Open(Path(L"c.kvibin")));
        enc.AddData("a", 1, "a", 0);
    }  // destroyed without Save
    // Destroying the encoder without Save also leaves the file untouched.
    EXPECT_EQ(ReadFile(Path(L"c.kvibin")), "old");
    // The directory holds only c.kvibin, so neither run left a temporary file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(unicode_to_utf8(dir_)),
                            std::filesystem::directory_iterator()),
              1);
}

// Incompressible data grows under deflate by more than a fixed 64 KiB margin
// once it passes about 215 MB; such a chunk was lost.
TEST_F(PacTest, AnIncompressiblePayloadPast215MBIsWritten) {
    // 230 << 20 bytes, a multiple of 8, so the loop below fills every byte.
    constexpr size_t kSize = size_t{230} << 20;
    uLong crc = 0;
    {
        std::vector<uint8_t> noise(kSize);
        // An xorshift generator fills the buffer 8 bytes per step, giving data that deflate cannot
        // shrink.
        uint64_t x = 0x9E3779B97F4A7C15ull;
        for (size_t i = 0; i + 8 <= kSize; i += 8) {
            x ^= x << 13, x ^= x >> 7, x ^= x << 17;
            std::memcpy(noise.data() + i, &x, 8);
        }
        // The checksum is taken before the buffer is freed at the end of this scope, so only one
        // copy of the data is in memory during the read-back.
        crc = crc32(0, noise.data(), static_cast<uInt>(kSize));
        CPackerEncode enc;
        ASSERT_TRUE(enc.Open(Path(L"c.kvibin")));
        ASSERT_TRUE(enc.AddData(noise.data(), noise.size(), "noise", 1));
        ASSERT_TRUE(enc.Save());
    }
    CPackerDecode d;
    ASSERT_TRUE(d.Open(Path(L"c.kvibin")));
    TPackerHeader h{};
    Payload p;
    ASSERT_TRUE(d.Get("noise", &h, &p.data));
    EXPECT_GT(h.storedSize, kSize + 65536) << "the stream is longer than the old buffer";
    ASSERT_EQ(h.decompressedSize, kSize);
    // A matching CRC shows the inflated payload equals the noise.
    EXPECT_EQ(crc32(0, static_cast<const Bytef*>(p.data), static_cast<uInt>(kSize)), crc);
}

// Two streamed chunks just under 4 GiB each put the third near 8 GiB; the
// payloads are holes of a sparse file, so nothing of that size is written.
TEST_F(PacTest, PositionsPast4GiB) {
    constexpr uint64_t kBig = UINT32_MAX - 132;  // the largest payload a chunk may have
    CPackerEncode enc;
    ASSERT_TRUE(enc.Open(Path(L"c.kvibin")));
    for (const char* name : {"first", "second"}) {
        uint64_t start = 0;
        CFileSeek& f = enc.BeginAddData(&start);
        // Seeking to the last payload byte and writing one byte there sets the file length. kBig +
        // 132 equals UINT32_MAX, the most the 32-bit chunk size field holds.
        ASSERT_TRUE(f.SeekTo(start + 132 + kBig - 1));
        f.Write("!", 1);
        ASSERT_TRUE(enc.EndAddData(start, kBig, name));
    }
    uint64_t start = 0;
    CFileSeek& f = enc.BeginAddData(&start);
    // Each chunk spans kBig + 132 = UINT32_MAX bytes, so the third starts at twice that.
    EXPECT_EQ(start, 2 * uint64_t{UINT32_MAX});
    f.SeekTo(start + 132 + kBig);
    EXPECT_FALSE(enc.EndAddData(start, kBig + 1, "too big")) << "a chunk the 32-bit header cannot hold";
    EXPECT_EQ(FileError(), FILE_TOO_LARGE);
    // Going back to the start of the refused chunk makes the tail chunk take its place.
    f.SeekTo(start);
    enc.AddData("end", 3, "tail", 0);
    ASSERT_TRUE(enc.Save());

    CPackerDecode d;
    ASSERT_TRUE(d.Open(Path(L"c.kvibin")));
    // Two chunks of kBig + 132 bytes each, then the tail of 132 header bytes plus 3.
    EXPECT_EQ(d.Length(), 2 * (uint64_t{kBig} + 132) + 135);
    TPackerHeader h{};
    ASSERT_TRUE(d.GetHeader("second", &h));
    EXPECT_EQ(h.storedSize, kBig);
    Payload p;
    ASSERT_TRUE(d.Get("tail", &h, &p.data));
    EXPECT_EQ(p.Bytes(3), "end");
    // A copy of a chunk that lies past 4 GiB.
    CFileSeek out;
    ASSERT_TRUE(out.OpenWrite(Path(L"copy")));
    ASSERT_TRUE(d.Get("tail", "moved", out));
    out.Close();
    EXPECT_EQ(ReadFile(Path(L"copy")).substr(132), "end");
}

// Every cut of a container: a chunk is delivered exactly when all of it is
// in the file, the others fail as truncated or missing, nothing else.
TEST_F(PacTest, AContainerCutAtEveryByte) {
    const std::string a = RawChunk("a", 0, "first");
    const std::string b = RawChunk("b", 1, Deflated(std::string(300, 'b')), 300);
    const std::string c = RawChunk("c", 0, "");
    const std::string whole = a + b + c;
    // For each length from 0 to the whole container, the bytes are cut there and all three names
    // are looked up.
    for (size_t cut = 0; cut <= whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        CPackerDecode& d = Decode(whole.substr(0, cut));
        const auto ra = Get(d, "a");
        EXPECT_EQ(ra.has_value(), cut >= a.size());
        if (!ra) {
            // When a's full 132-byte header is present, its payload is short and the error is
            // FILE_TRUNCATED; with less, the header cannot be read, the name is not found, and the
            // error is FILE_CORRUPT.
            EXPECT_EQ(FileError(), cut >= 132 ? FILE_TRUNCATED : FILE_CORRUPT);
        }
        const auto rb = Get(d, "b");
        EXPECT_EQ(rb.has_value(), cut >= a.size() + b.size());
        if (rb) {
            EXPECT_EQ(*rb, std::string(300, 'b'));
        }
        // c has an empty payload, so it is found exactly when its whole header is present, which
        // happens only at the file's full length.
        EXPECT_EQ(Get(d, "c").has_value(), cut == whole.size());
    }
}

TEST_F(PacTest, HostileHeadersAreRefusedBeforeAnythingIsAllocated) {
    // Sets a cap of 64 MiB for the table below; the later cap of 512 KiB then refuses a stream
    // declaring 1 MiB.
    SetFileLimits({0, uint64_t{64} << 20, 0});
    // A MiB of zeros deflates to a small stream, the base of the bomb cases.
    const std::string zeros = Deflated(std::string(1 << 20, '\0'));
    // "abcdefghij" inflates to 10 bytes, so declaring 11 or 9 misstates it by one.
    const std::string small = Deflated("abcdefghij");
    // 64 'N' bytes fill the name field with no NUL.
    std::string noNul = RawChunk(std::string(64, 'N'), 0, "full");
    // Among the cases, a stored size of 2^32-1 with 10 bytes present fails as truncated. The zeros
    // stream declared as 4096 fails because it inflates past that size. A stream cut to 6 bytes
    // fails as corrupt instead of being read past its chunk.
    struct Case {
        const char* what;
        std::string bytes;
        std::string name;
        TFileError error;  // FILE_OK: delivered
    } cases[] = {
        {"stored 2^32-1 with 10 bytes left", RawChunk("x", 0, "0123456789", UINT32_MAX, UINT32_MAX), "x",
         FILE_TRUNCATED},
        {"type 0 whose sizes differ", RawChunk("x", 0, "0123456789", 11), "x", FILE_CORRUPT},
        {"20 bytes declaring 4 GiB", RawChunk("x", 1, std::string(20, 'z'), UINT32_MAX), "x", FILE_TOO_LARGE},
        {"a stream a byte short", RawChunk("x", 1, small, 11), "x", FILE_CORRUPT},
        {"a stream a byte long", RawChunk("x", 1, small, 9), "x", FILE_CORRUPT},
        {"a small stream inflating to what it declares", RawChunk("x", 1, zeros, 1 << 20), "x", FILE_OK},
        {"a bomb declaring little", RawChunk("x", 1, zeros, 4096), "x", FILE_CORRUPT},
        {"a stream that goes on past its chunk", RawChunk("x", 1, small.substr(0, 6), 10), "x", FILE_CORRUPT},
        {"a damaged stream", RawChunk("x", 1, "not zlib at all", 10), "x", FILE_CORRUPT},
        {"a name without NUL, all 64 bytes", noNul, std::string(64, 'N'), FILE_OK},
        {"... not found by its first 63", noNul, std::string(63, 'N'), FILE_CORRUPT},
    };
    // A fresh file and decoder for each case.
    for (const Case& c : cases) {
        CPackerDecode& d = Decode(c.bytes);
        const auto r = Get(d, c.name);
        EXPECT_EQ(r.has_value(), c.error == FILE_OK) << c.what;
        EXPECT_EQ(FileError(), c.error) << c.what;
    }
    // A bomb declaring what it inflates to: the cap and the budget refuse it.
    SetFileLimits({0, 1 << 19, 0});
    // Under the 512 KiB cap, the stream declaring 1 MiB fails with FILE_TOO_LARGE.
    EXPECT_EQ(Get(Decode(RawChunk("x", 1, zeros, 1 << 20)), "x"), std::nullopt);
    EXPECT_EQ(FileError(), FILE_TOO_LARGE);
    SetFileLimits({});
    CFileBudget budget(1 << 19);
    CPackerDecode& d = Decode(RawChunk("x", 1, zeros, 1 << 20));
    // With the defaults restored, a 512 KiB budget on the decoder refuses the same chunk.
    d.SetBudget(&budget);
    EXPECT_EQ(Get(d, "x"), std::nullopt);
    EXPECT_EQ(FileError(), FILE_TOO_LARGE);
}

// A container of 100,000 empty chunks: every one of them looked up. Each
// lookup walking the headers again would take hours.
TEST_F(PacTest, ManyLookupsWalkTheHeadersOnce) {
    constexpr int kChunks = 100000;
    std::string bytes;
    bytes.reserve(size_t{kChunks} * 132);
    // 100,000 empty chunks of 132 bytes each, named c0 to c99999, about 13.2 MB in all.
    for (int i = 0; i < kChunks; ++i) bytes += RawChunk("c" + std::to_string(i), 0, "");
    CPackerDecode& d = Decode(bytes);
    int found = 0;
    // Looked up from the last name back, so a walk from the start for each lookup would cross
    // nearly every header every time.
    for (int i = kChunks - 1; i >= 0; --i) found += Get(d, "c" + std::to_string(i)).has_value() ? 1 : 0;
    EXPECT_EQ(found, kChunks);
    EXPECT_EQ(Get(d, "missing"), std::nullopt);
}

// The lookups of a decoder against a walk of the bytes for each lookup, as a
// container is read without an index, on random containers with duplicate
// names, odd types, damaged streams, bad magic and cut ends.
TEST_F(PacTest, TheIndexAnswersAsAWalkPerLookup) {
    struct Walk {
        bool found;
        TFileError error;
        std::string payload;
    };
    // The reference reader starts at offset 0 and stops at a short header or a bad magic. It skips
    // chunks of other names, and chunks with a nonzero size and a type above 1. A zero size counts
    // as found and empty. Otherwise the payload must fit, type 0 sizes must agree, and type 1 must
    // inflate to exactly the declared size.
    auto walk = [](const std::string& s, const std::string& name) -> Walk {
        for (size_t at = 0;;) {
            if (s.size() < at + 132 || s.compare(at, 4, "PAC ") != 0) return {false, FILE_CORRUPT, ""};
            uint32_t f[4];
            std::memcpy(f, s.data() + at + 4, 16);
            const uint32_t type = f[1], stored = f[2], size = f[3];
            const std::string n(s.data() + at + 68, strnlen(s.data() + at + 68, 64));
            const size_t payload = at + 132;
            at = payload + stored;
            if (n != name || (size != 0 && type > 1)) continue;
            if (size == 0) return {true, FILE_OK, ""};
            // Compared as stored against the bytes left, which cannot underflow because at + 132
            // was checked to fit.
            if (stored > s.size() - payload) return {false, FILE_TRUNCATED, ""};
            if (type == 0) {
                if (size != stored) return {false, FILE_CORRUPT, ""};
                return {true, FILE_OK, s.substr(payload, stored)};
            }
            std::string out(size, '\0');
            uLongf len = size;
            uLong used = stored;
            const int r = uncompress2(reinterpret_cast<Bytef*>(out.data()), &len,
                                      reinterpret_cast<const Bytef*>(s.data() + payload), &used);
            if (r != Z_OK || len != size) return {false, FILE_CORRUPT, ""};
            return {true, FILE_OK, out};
        }
    };
    // A fixed seed, so every run builds the same 200 containers.
    std::mt19937 rng(66);
    const char* names[] = {"a", "b", "c", "layer0img"};
    for (int round = 0; round < 200; ++round) {
        std::string bytes;
        const int chunks = static_cast<int>(rng() % 8);
        for (int i = 0; i < chunks; ++i) {
            const std::string name = names[rng() % 4];
            const std::string data(rng() % 40, static_cast<char>('a' + rng() % 26));
            // Case 0 is a valid stream; 1 a stream one byte longer than it declares; 2 a type from
            // 2 to 4; 3 a type 0 chunk whose declared size may be one too big; 4 and 5 a valid
            // stored chunk.
            switch (rng() % 6) {
            case 0: bytes += RawChunk(name, 1, Deflated(data), static_cast<uint32_t>(data.size())); break;
            case 1: bytes += RawChunk(name, 1, Deflated(data + "!"), static_cast<uint32_t>(data.size())); break;
            case 2: bytes += RawChunk(name, 2 + rng() % 3, data); break;
            case 3: bytes += RawChunk(name, 0, data, static_cast<uint32_t>(data.size() + rng() % 2)); break;
            default: bytes += RawChunk(name, 0, data); break;
            }
        }
        // Flips one bit of one byte, which can break a magic, a name or a size field.
        if (rng() % 4 == 0 && !bytes.empty()) bytes[rng() % bytes.size()] ^= 0x20;  // maybe a magic
        // Cuts off anywhere from none to all of the bytes.
        if (rng() % 3 == 0) bytes.resize(bytes.size() - rng() % (bytes.size() + 1));
        CPackerDecode& d = Decode(bytes);
        for (const char* name : names) {
            const Walk w = walk(bytes, name);
            const auto r = Get(d, name);
            // Presence and FileError must both agree with the walk, and on success the payload
            // must too.
            ASSERT_EQ(r.has_value(), w.found) << "round " << round << " " << name;
            EXPECT_EQ(FileError(), w.error) << "round " << round << " " << name;
            if (r) {
                EXPECT_EQ(*r, w.payload);
            }
        }
    }
}

}  // namespace
}  // namespace neet
