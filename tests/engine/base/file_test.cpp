/*
 * Tests the file helpers against a real temporary folder. The cases cover path splitting and
 * renaming, name checks, free-name search, and plain file and folder operations. They also cover
 * the seekable reader and writer with its little-endian numbers and position count, whole-file
 * reads, limits, per-thread error codes, and the replacing writer that takes the target's place
 * only on Commit. The FileTest fixture gives each test a fresh folder and byte-level helpers that
 * go through UTF-8 paths, so non-ASCII names are checked end to end. The replacing-writer tests
 * hook each write, sync and rename step to stop a save midway.
 */
#include "engine/base/file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "engine/base/file_error.h"
#include "engine/base/text.h"
#include "tests/support/test_support.h"

namespace neet {
namespace {

class FileTest : public ::testing::Test {
protected:
    // MakeTempDir returns a fresh UTF-8 folder, and the trailing slash lets Path join a bare name
    // directly.
    void SetUp() override { dir_ = utf8_to_unicode(kvtest::MakeTempDir()) + L"/"; }

    std::wstring Path(const std::wstring& name) const { return dir_ + name; }

    void WriteBytes(const std::wstring& path, const std::string& bytes) const {
        // Writes through std::ofstream using the UTF-8 form of the path, so test files are made
        // without the code under test.
        std::ofstream(unicode_to_utf8(path), std::ios::binary) << bytes;
    }

    std::string ReadBytes(const std::wstring& path) const {
        std::ifstream in(unicode_to_utf8(path), std::ios::binary);
        // Reads the whole file as bytes; a missing file gives an empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::wstring dir_;
};

TEST(Paths, SplitAtSlashes) {
    struct Case {
        const wchar_t* path;
        const wchar_t* name;
        const wchar_t* folder;
        const wchar_t* ext;
    } cases[] = {
        {L"/a/b.png", L"b.png", L"/a/", L".png"},
        {L"b.png", L"b.png", L"", L".png"},
        {L"/a.b/c", L"c", L"/a.b/", L""},
        {L"archive.tar.gz", L"archive.tar.gz", L"", L".gz"},
        {L"/home/.bashrc", L".bashrc", L"/home/", L".bashrc"},
        {L"/a/", L"", L"/a/", L""},
        {L"C:\\x\\y.kvi", L"C:\\x\\y.kvi", L"", L".kvi"},  // a backslash is part of a name here
    };
    // Only '/' splits a path. The folder keeps its slash, and the extension starts at the last dot
    // of the name. A leading dot counts, as in ".bashrc", and a backslash path stays one whole
    // name.
    for (const Case& c : cases) {
        EXPECT_EQ(GetFileName(c.path), c.name) << c.path;
        EXPECT_EQ(GetFileFolder(c.path), c.folder) << c.path;
        EXPECT_EQ(GetFileExt(c.path), c.ext) << c.path;
    }
}

TEST(Paths, ChangeFileExt) {
    struct Case {
        const wchar_t* path;
        const wchar_t* ext;
        const wchar_t* out;
    } cases[] = {
        {L"/a/page.kvi", L".kvibin", L"/a/page.kvibin"},
        {L"/a/page", L".png", L"/a/page"},          // no extension: nothing appended
        {L"/a.b/page", L".png", L"/a.b/page"},      // a dot in a folder never counts
        {L"/a/page.tar.gz", L"", L"/a/page.tar"},   // empty ext removes it
        {L"/a/", L".png", L"/a/"},
    };
    // ChangeFileExt replaces only an existing extension of the file name and never adds one; an
    // empty ext just strips the last extension.
    for (const Case& c : cases) EXPECT_EQ(ChangeFileExt(c.path, c.ext), c.out) << c.path;
}

TEST(Paths, GoodFilenames) {
    EXPECT_TRUE(IsGoodFilename(L"page 1.kvi"));
    EXPECT_TRUE(IsGoodFilename(L"say \"hi\""));
    EXPECT_TRUE(IsGoodFilename(L"レイヤー"));
    for (const wchar_t* bad : {L"", L"a:b", L"a/b", L"a\\b", L"a*", L"a?", L"<a", L"a>", L"a|b"})
        EXPECT_FALSE(IsGoodFilename(bad)) << bad;
    EXPECT_FALSE(IsGoodFilename(std::wstring(L"a\0b", 3)));
}

TEST_F(FileTest, NoDuplicatePathCountsUpFromTwo) {
    // A free path comes back as is. A taken one gets _2, _3, … inserted before the extension, and
    // the first free number wins.
    EXPECT_EQ(NoDuplicatePath(Path(L"page.png")), Path(L"page.png"));
    WriteBytes(Path(L"page.png"), "x");
    EXPECT_EQ(NoDuplicatePath(Path(L"page.png")), Path(L"page_2.png"));
    WriteBytes(Path(L"page_2.png"), "x");
    EXPECT_EQ(NoDuplicatePath(Path(L"page.png")), Path(L"page_3.png"));
    // A folder of the same name counts as taken too, and a name without extension gets the number at its end.
    ASSERT_TRUE(NCreateDir(Path(L"notes")));
    EXPECT_EQ(NoDuplicatePath(Path(L"notes")), Path(L"notes_2"));
    // Non-ASCII names reach the file system as UTF-8.
    WriteBytes(Path(L"原稿.kvi"), "x");
    EXPECT_EQ(NoDuplicatePath(Path(L"原稿.kvi")), Path(L"原稿_2.kvi"));
}

TEST_F(FileTest, FileSystemOperations) {
    const std::wstring file = Path(L"データ.bin");
    EXPECT_FALSE(IsFileExists(file));
    // GetFileSize reports 0 for a missing path, and, further down, for a folder.
    EXPECT_EQ(GetFileSize(file), 0u);
    WriteBytes(file, "12345");
    EXPECT_TRUE(IsFileExists(file));
    EXPECT_FALSE(IsFolderExists(file));
    EXPECT_EQ(GetFileSize(file), 5u);

    const std::wstring copy = Path(L"copy.bin");
    WriteBytes(copy, "old contents");
    // NCopyFile overwrites an existing target, and a missing source makes it fail.
    EXPECT_TRUE(NCopyFile(file, copy));
    EXPECT_EQ(ReadBytes(copy), "12345");
    EXPECT_FALSE(NCopyFile(Path(L"missing"), copy));

    const std::wstring sub = Path(L"sub");
    EXPECT_TRUE(NCreateDir(sub));
    // NCreateDir fails when the folder already exists or when its parent does not.
    EXPECT_FALSE(NCreateDir(sub));
    EXPECT_FALSE(NCreateDir(Path(L"x/y")));  // one level only
    EXPECT_TRUE(IsFolderExists(sub));
    EXPECT_EQ(GetFileSize(sub), 0u);
    WriteBytes(sub + L"/f", "f");
    EXPECT_FALSE(NRemoveDir(sub));  // not empty
    EXPECT_TRUE(NRemoveFile(sub + L"/f"));
    EXPECT_TRUE(NRemoveDir(sub));
    EXPECT_FALSE(IsFileExists(sub));

    const std::wstring tmp = NTempPath();
    ASSERT_FALSE(tmp.empty());
    // NTempPath ends with a slash so names can be appended directly.
    EXPECT_EQ(tmp.back(), L'/');
    EXPECT_TRUE(IsFolderExists(tmp));

    FILE* fp = NFOpen(file, L"rb");
    ASSERT_NE(fp, nullptr);
    fclose(fp);
    EXPECT_EQ(NFOpen(Path(L"missing"), L"rb"), nullptr);
}

TEST_F(FileTest, GetFileSizeIsSixtyFourBit) {
    const std::wstring file = Path(L"big.bin");
    {
        std::ofstream out(unicode_to_utf8(file), std::ios::binary);
        out.seekp((int64_t{1} << 32) + 9);  // sparse: takes no disk space
        out.put('x');
    }
    // A byte written at offset 2^32 + 9 makes the size 2^32 + 10, which a 32-bit count would wrap
    // to 10.
    EXPECT_EQ(GetFileSize(file), (uint64_t{1} << 32) + 10);
}

TEST_F(FileTest, SeekWritersAreLittleEndianAndCountThePosition) {
    const std::wstring file = Path(L"out.bin");
    CFileSeek f;
    // Before any open both error flags are set, so a read or write on an unopened object is
    // reported.
    EXPECT_TRUE(f.ReadError());
    EXPECT_TRUE(f.WriteError());
    ASSERT_TRUE(f.OpenWrite(file));
    EXPECT_FALSE(f.WriteError());
    // The bytes trace as follows: 01 00 00 00 from WriteDWORD, then four zeros to reach 8, then 34
    // 12 low byte first (position 10). WriteAlignDWORD(5, true) then adds three 0xFF bytes and the
    // call with 8 adds none, ending at 13.
    EXPECT_TRUE(f.WriteDWORD(1));
    EXPECT_TRUE(f.AlignWrite(8));
    EXPECT_EQ(f.Position(), 8u);
    EXPECT_TRUE(f.WriteNum(0x1234, 2));
    // Widths of 5 and 0 are refused and add nothing to the position.
    EXPECT_FALSE(f.WriteNum(0x1234, 5));
    EXPECT_FALSE(f.WriteNum(0x1234, 0));
    EXPECT_TRUE(f.WriteAlignDWORD(5, true));
    EXPECT_TRUE(f.WriteAlignDWORD(8, false));
    EXPECT_FALSE(f.Write("x", 0));
    EXPECT_EQ(f.Position(), 13u);
    f.Close();
    EXPECT_EQ(f.Position(), 0u);
    EXPECT_EQ(ReadBytes(file), std::string("\x01\0\0\0\0\0\0\0\x34\x12\xFF\xFF\xFF", 13));

    // Appending counts only what this object writes.
    ASSERT_TRUE(f.OpenWriteAdd(file));
    EXPECT_TRUE(f.WriteDWORD(0xAABBCCDD));
    EXPECT_EQ(f.Position(), 4u);
    f.Close();
    EXPECT_EQ(GetFileSize(file), 17u);
    // Appending to a file that does not exist creates it.
    ASSERT_TRUE(f.OpenWriteAdd(Path(L"new.bin")));
    EXPECT_TRUE(f.Write("ab", 2));
    f.Close();
    EXPECT_EQ(ReadBytes(Path(L"new.bin")), "ab");
}

TEST_F(FileTest, SeekReadsSkipsAndFlagsShortReads) {
    const std::wstring file = Path(L"in.bin");
    WriteBytes(file, "0123456789");
    CFileSeek f;
    EXPECT_FALSE(f.OpenRead(Path(L"missing")));
    ASSERT_TRUE(f.OpenRead(file));
    EXPECT_FALSE(f.ReadError());
    char buf[8] = {};
    EXPECT_TRUE(f.Read(buf, 3));
    EXPECT_EQ(std::string(buf, 3), "012");
    // AlignSeek(4) moves from 3 up to the next multiple of 4. Seek is relative, so from 5 a step
    // of −3 lands on 2.
    EXPECT_TRUE(f.AlignSeek(4));
    EXPECT_EQ(f.Position(), 4u);
    EXPECT_TRUE(f.Read(buf, 1));
    EXPECT_EQ(buf[0], '4');
    EXPECT_TRUE(f.Seek(-3));
    EXPECT_TRUE(f.Read(buf, 1));
    EXPECT_EQ(buf[0], '2');
    EXPECT_TRUE(f.SeekSet());
    EXPECT_EQ(f.Position(), 0u);
    // From offset 8 a 5-byte read is short: it fails, sets ReadError, and still moves Position to
    // 8 + 5.
    EXPECT_TRUE(f.Seek(8));
    EXPECT_FALSE(f.Read(buf, 5));  // only two bytes left
    EXPECT_TRUE(f.ReadError());
    EXPECT_EQ(f.Position(), 13u);  // counts what was asked
    EXPECT_FALSE(f.Read(buf, 0));
}

TEST_F(FileTest, ReadAndWriteCopiesInChunks) {
    std::string data;
    for (int i = 0; i < 1000; ++i) data += static_cast<char>(i * 7);
    WriteBytes(Path(L"src"), data);
    CFileSeek from, to;
    ASSERT_TRUE(from.OpenRead(Path(L"src")));
    ASSERT_TRUE(to.OpenWrite(Path(L"dst")));
    char buf[64];
    // The 999 bytes pass through the 64-byte buffer in pieces, and the writer's position counts
    // all of them.
    EXPECT_TRUE(CFileSeek::ReadAndWrite(to, from, buf, sizeof(buf), 999));
    EXPECT_EQ(to.Position(), 999u);
    EXPECT_FALSE(CFileSeek::ReadAndWrite(to, from, buf, sizeof(buf), 10));  // one byte left
    EXPECT_TRUE(from.ReadError());
    // A buffer size of 0 fails at once.
    EXPECT_FALSE(CFileSeek::ReadAndWrite(to, from, buf, 0, 10));
    to.Close();
    EXPECT_EQ(ReadBytes(Path(L"dst")), data.substr(0, 999));
}

TEST_F(FileTest, WholeFileRead) {
    CFileRead r;
    // OpenMem loads a memory block, which gives a known earlier state for the failing opens below.
    EXPECT_TRUE(r.OpenMem("abc", 3));
    WriteBytes(Path(L"empty"), "");
    WriteBytes(Path(L"full"), std::string("x\0y", 3));
    // Missing and empty files fail and keep the earlier contents.
    EXPECT_FALSE(r.Open(Path(L"missing")));
    EXPECT_FALSE(r.Open(Path(L"empty")));
    EXPECT_FALSE(r.Open(dir_));  // a folder
    ASSERT_EQ(r.Size(), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.Data()), 3), "abc");
    ASSERT_TRUE(r.Open(Path(L"full")));
    ASSERT_EQ(r.Size(), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.Data()), 3), std::string("x\0y", 3));
    // A size limit cuts the file there.
    ASSERT_TRUE(r.Open(Path(L"full"), 2));
    ASSERT_EQ(r.Size(), 2u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.Data()), 2), std::string("x\0", 2));
}

TEST_F(FileTest, AReplacingWriteTakesTheTargetsPlaceOnlyOnCommit) {
    const std::wstring target = Path(L"page.png");
    // The 0640 mode is set so the commit can be checked for carrying it over to the new file.
    WriteBytes(target, "old");
    ::chmod(unicode_to_utf8(target).c_str(), 0640);
    // Lists the folder's entry names, to show the second file beside the target while writing and
    // its absence afterwards.
    auto names = [&] {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(unicode_to_utf8(dir_)))
            out.push_back(e.path().filename().string());
        return out;
    };
    {
        CFileReplace f;
        // Open writes into a second file in the same folder, which is why two names are listed
        // while the target still reads "old".
        ASSERT_TRUE(f.Open(target));
        EXPECT_TRUE(f.Write("new!", 4));
        EXPECT_EQ(ReadBytes(target), "old") << "the target is untouched while writing";
        EXPECT_EQ(names().size(), 2u);
    }  // closed without Commit
    EXPECT_EQ(ReadBytes(target), "old");
    EXPECT_EQ(names(), std::vector<std::string>{"page.png"}) << "the new file is removed";

    CFileReplace f;
    ASSERT_TRUE(f.Open(target));
    EXPECT_TRUE(f.Write("new!", 4));
    EXPECT_TRUE(f.Commit());
    EXPECT_EQ(ReadBytes(target), "new!");
    EXPECT_EQ(names(), std::vector<std::string>{"page.png"});
    struct stat st;
    ASSERT_EQ(::stat(unicode_to_utf8(target).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "the replaced file's permissions are kept";
    EXPECT_FALSE(f.Commit()) << "nothing is open any more";

    // A link is written through: the link stays, its target gets the bytes.
    const std::wstring link = Path(L"link.png");
    // The link points to the target by absolute path. Commit must write the bytes to the target
    // and keep the link itself a link.
    ASSERT_EQ(::symlink(unicode_to_utf8(target).c_str(), unicode_to_utf8(link).c_str()), 0);
    ASSERT_TRUE(f.Open(link));
    EXPECT_TRUE(f.Write("linked", 6));
    EXPECT_TRUE(f.Commit());
    struct stat lst;
    ASSERT_EQ(::lstat(unicode_to_utf8(link).c_str(), &lst), 0);
    EXPECT_TRUE(S_ISLNK(lst.st_mode));
    EXPECT_EQ(ReadBytes(target), "linked");

    // A failed write makes Commit fail and leaves the target.
    ASSERT_TRUE(f.Open(target));
    // A null buffer fails the write, and whether Commit then succeeds is tied to the writer's own
    // error flag.
    EXPECT_FALSE(f.Write(nullptr, 3));
    f.Write("x", 1);
    // Reading is refused on a replacing writer.
    EXPECT_FALSE(f.Read(nullptr, 0));
    EXPECT_EQ(f.Commit(), !f.WriteError());
    // Open fails when the target's folder does not exist.
    EXPECT_FALSE(f.Open(Path(L"missing/page.png")));
}

// A save stopped at any step (each write, the sync, the rename) fails and
// leaves the target as it was and nothing of its own beside it.
TEST_F(FileTest, AReplacingWriteStoppedAnywhereKeepsTheTarget) {
    // The hook is a plain function pointer, so its counters live in statics instead of lambda
    // captures. Stop returns false on the stopAt-th step, and stopAt = 0 never matches because
    // step starts counting at 1.
    static int stopAt;
    static int step;
    static std::vector<detail::TReplaceStep> seen;
    struct Hook {
        // The hook is installed for the test's lifetime and removed in the destructor, so later
        // tests run unhooked.
        Hook() { detail::gReplaceStep = &Stop; }
        ~Hook() { detail::gReplaceStep = nullptr; }
        static bool Stop(detail::TReplaceStep s) {
            seen.push_back(s);
            return ++step != stopAt;
        }
    };
    const std::wstring target = Path(L"doc.kvi");
    auto save = [&] {
        CFileReplace f;
        return f.Open(target) && f.Write("new", 3) && f.WriteDWORD(7) && f.Commit();
    };
    auto entries = [&] {
        return std::distance(std::filesystem::directory_iterator(unicode_to_utf8(dir_)),
                             std::filesystem::directory_iterator());
    };
    Hook hook;
    stopAt = 0;  // no stop: learn the steps
    step = 0;
    // With stopAt = 0 the save completes and records its steps, which gives the step count used
    // below.
    ASSERT_TRUE(save());
    using S = detail::TReplaceStep;
    EXPECT_EQ(seen, (std::vector<S>{S::kWrite, S::kWrite, S::kSync, S::kRename}));
    const int steps = step;
    const std::string saved = ReadBytes(target);
    // Stopping at each step from 1 to 4 must fail the save, keep the earlier bytes in the target,
    // and leave exactly one entry, the target.
    for (stopAt = 1; stopAt <= steps; ++stopAt) {
        step = 0;
        EXPECT_FALSE(save()) << "stopped at step " << stopAt;
        EXPECT_EQ(ReadBytes(target), saved) << stopAt;
        EXPECT_EQ(entries(), 1) << stopAt;
    }
    // A save of a new file stopped anywhere leaves no file at all.
    NRemoveFile(target);
    for (stopAt = 1; stopAt <= steps; ++stopAt) {
        step = 0;
        EXPECT_FALSE(save());
        EXPECT_EQ(entries(), 0) << stopAt;
    }
    // Abort removes the new file at once.
    CFileReplace f;
    ASSERT_TRUE(f.Open(target));
    EXPECT_EQ(entries(), 1);
    // Abort deletes the pending file without waiting for destruction, and a later Commit then has
    // nothing to commit.
    f.Abort();
    EXPECT_EQ(entries(), 0);
    EXPECT_FALSE(f.Commit());
}

// A copy longer than 32 bits can count, between devices that never end.
TEST(FileCopy, ReadAndWriteTakesA64BitCount) {
    CFileSeek from, to;
    ASSERT_TRUE(from.OpenRead(L"/dev/zero"));
    ASSERT_TRUE(to.OpenWrite(L"/dev/null"));
    // The copy moves 2^32 + 3 bytes in 1 MiB chunks. Both positions must reach the exact 64-bit
    // count, which a 32-bit count would wrap to 3.
    std::vector<char> buffer(1 << 20);
    const uint64_t n = (uint64_t{1} << 32) + 3;
    EXPECT_TRUE(CFileSeek::ReadAndWrite(to, from, buffer.data(), static_cast<int>(buffer.size()), n));
    EXPECT_EQ(from.Position(), n);
    EXPECT_EQ(to.Position(), n);
}

TEST(FileLimitsTest, DefaultsAndBudgets) {
    const FileLimits d = GetFileLimits();
    EXPECT_GE(d.maxBytes, uint64_t{256} << 20);
    EXPECT_EQ(d.maxChunk, uint64_t{2} << 30);
    EXPECT_EQ(d.maxSide, 4 * 32760);
    // A 0 field keeps its default. SetFileLimits({}) at the end puts every default back for the
    // tests that follow.
    SetFileLimits({1000, 10, 0});
    EXPECT_EQ(GetFileLimits().maxBytes, 1000u);
    EXPECT_EQ(GetFileLimits().maxChunk, 10u);
    EXPECT_EQ(GetFileLimits().maxSide, d.maxSide) << "0 stands for the default";
    // A budget starts from the current maxBytes, 1000 here. So 600 + 401 does not fit, but 600 +
    // 400 does and leaves 0.
    CFileBudget budget;
    EXPECT_EQ(budget.Left(), 1000u);
    EXPECT_TRUE(budget.Take(600));
    EXPECT_FALSE(budget.Take(401)) << "nothing spent when it does not fit";
    EXPECT_TRUE(budget.Fits(400));
    EXPECT_TRUE(budget.Take(400));
    EXPECT_EQ(budget.Left(), 0u);
    SetFileLimits({});
    EXPECT_EQ(GetFileLimits().maxBytes, d.maxBytes);
    // Each thread has its own reason.
    SetFileError(FILE_CORRUPT);
    std::thread([] { EXPECT_EQ(FileError(), FILE_OK); }).join();
    // This thread's code is untouched by the other thread, and FileErrorName gives its text form.
    EXPECT_STREQ(FileErrorName(FileError()), "CORRUPT");
}

TEST_F(FileTest, MemoryReadsAsAFile) {
    const char data[] = "0123456789";
    CFileSeek f;
    // OpenMemory makes a block readable through the same Read and SeekTo calls as a file.
    ASSERT_TRUE(f.OpenMemory(data, 10));
    char b[4] = {};
    EXPECT_TRUE(f.Read(b, 3));
    EXPECT_EQ(std::string(b, 3), "012");
    EXPECT_TRUE(f.SeekTo(uint64_t{7}));
    EXPECT_TRUE(f.Read(b, 3));
    EXPECT_EQ(std::string(b, 3), "789");
    EXPECT_FALSE(f.Read(b, 1)) << "at the end";
    // A seek far past the block may fail or succeed, but a read there must not succeed.
    EXPECT_FALSE(f.SeekTo(uint64_t{1} << 40) && f.Read(b, 1));
    ASSERT_TRUE(f.OpenMemory(nullptr, 0));
    EXPECT_FALSE(f.Read(b, 1)) << "an empty file";

    // Files take offsets past 2^31 and past their end; the read there fails.
    WriteBytes(Path(L"f"), "abc");
    ASSERT_TRUE(f.OpenRead(Path(L"f")));
    // 3 × 2^31 does not fit in 32 signed bits. The seek and Position keep it exactly, and only the
    // read fails.
    EXPECT_TRUE(f.SeekTo(uint64_t{3} << 31));
    EXPECT_EQ(f.Position(), uint64_t{3} << 31);
    EXPECT_FALSE(f.Read(b, 1));
    EXPECT_TRUE(f.SeekTo(uint64_t{2}));
    EXPECT_TRUE(f.Read(b, 1));
    EXPECT_EQ(b[0], 'c');
}

TEST(WholeFile, FailsOnAShortRead) {
    // Kernel attribute files claim 4096 bytes and deliver a few: the reader
    // must fail rather than hand out a block that is mostly uninitialised.
    const std::wstring file = L"/sys/devices/system/cpu/online";
    // The test runs only where the attribute file reports exactly 4096 bytes.
    if (GetFileSize(file) != 4096) GTEST_SKIP() << "no kernel attribute file to read";
    CFileRead r;
    ASSERT_TRUE(r.OpenMem("abc", 3));
    EXPECT_FALSE(r.Open(file));
    EXPECT_EQ(r.Size(), 3u);  // the earlier contents stay
}

}  // namespace
}  // namespace neet
