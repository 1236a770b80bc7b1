// File access of the engine: queries and operations on wide-string paths, path
// splitting at '/', the sequential byte file CFileSeek and the whole-file
// reader CFileRead. Paths are wide strings; the file system gets them as UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace neet {

// --- file system ---
// Size of a regular file in bytes; 0 when it is missing, not a file or unreadable.
uint64_t GetFileSize(const std::wstring& path);
// True for any entry, file or folder.
bool IsFileExists(const std::wstring& path);
bool IsFolderExists(const std::wstring& path);
bool NRemoveFile(const std::wstring& path);
// The folder must be empty.
bool NRemoveDir(const std::wstring& path);
// One level only; false when the parent is missing or the entry exists.
bool NCreateDir(const std::wstring& path);
// Replaces an existing target.
bool NCopyFile(const std::wstring& from, const std::wstring& to);
// The system temporary folder ending in '/'; empty when there is none.
std::wstring NTempPath();
// The user's own private folder for files handed out by path (a document's
// XML copied out, the instance lock): $XDG_RUNTIME_DIR/kovrin, else
// ${TMPDIR:-/tmp}/kovrin-<uid>, mode 0700, made when missing; ending in '/'.
// Empty when it cannot be made or is not the user's own and private, so
// another user never gets to read or replace what is put there.
std::wstring NUserTempPath();
// fopen with a wide path and mode; null on failure.
FILE* NFOpen(const std::wstring& path, const std::wstring& mode);
// Writes the bytes to a new file beside path and renames it over path once
// every byte is on disk (CFileReplace), so a failure never leaves a
// truncated file. False (path untouched) when anything failed.
bool NWriteFileReplacing(const std::wstring& path, const void* data, size_t size);

// --- paths ('/' is the only separator) ---
std::wstring GetFileName(const std::wstring& path);
// Up to and including the last '/'; empty when there is none.
std::wstring GetFileFolder(const std::wstring& path);
// From the last '.' of the file name, dot included; empty when it has none.
std::wstring GetFileExt(const std::wstring& path);
// Replaces the extension (ext carries its dot; empty removes it). A file name
// without a dot is returned unchanged: no extension is appended.
std::wstring ChangeFileExt(const std::wstring& path, const std::wstring& ext);
// A name typed by the user: not empty, none of \ / : * ? < > | and no NUL, so
// the file can also be carried to systems with stricter rules.
bool IsGoodFilename(const std::wstring& name);
// The path itself when nothing exists there, else the first free one of
// base_2.ext, base_3.ext, ... in the same folder.
std::wstring NoDuplicatePath(const std::wstring& path);

// The file a replacing write of path ends up in (CFileReplace): the path
// itself, or the file its links finally name (a dangling link names the file
// it would create). Empty for a loop of links or one that cannot be read.
std::wstring ReplaceTargetPath(const std::wstring& path);

// A file of raw bytes read or written in sequence, with a running position and
// little-endian writers. The position counts what was asked (read, written or
// skipped) since the last open, rewind or close, also when a transfer failed.
// The error flags are set on construction and after a failed transfer, and
// cleared by opening for reading (read flag) or writing (write flag).
class CFileSeek {
public:
    CFileSeek() = default;
    ~CFileSeek();
    CFileSeek(const CFileSeek&) = delete;
    CFileSeek& operator=(const CFileSeek&) = delete;

    bool OpenRead(const std::wstring& path);
    // Creates or truncates.
    bool OpenWrite(const std::wstring& path);
    // Appends to an existing file (creates it otherwise); the position counts
    // only what this object writes.
    bool OpenWriteAdd(const std::wstring& path);
    // Reads size bytes of memory as a file (the bytes must outlive the reading).
    bool OpenMemory(const void* data, size_t size);
    // A CFileReplace closed without Commit removes its new file.
    void Close();

    // n <= 0 transfers nothing and returns false.
    bool Read(void* buffer, int n);
    bool Write(const void* data, int n);
    bool WriteBufferByte(const void* data, int n) { return Write(data, n); }
    // Any number of bytes, in blocks Read and Write can take; n of 0 is true.
    bool ReadAll(void* buffer, uint64_t n);
    bool WriteAll(const void* data, uint64_t n);
    // The lowest `size` (1 to 4) bytes of value, least significant first.
    bool WriteNum(int value, int size);
    bool WriteDWORD(uint32_t value);
    // Pads a block of `length` bytes (the caller's count) to a multiple of 4 with
    // 0xFF when fill is set, else 0x00.
    bool WriteAlignDWORD(int length, bool fill);
    // Relative to the current place.
    bool Seek(int offset);
    bool SeekSet();
    // To the offset from the start; seeking past the end succeeds, the next
    // read fails.
    bool SeekTo(uint64_t offset);
    // Skips (or writes zeros) up to the next multiple of n of the position.
    bool AlignSeek(int n);
    bool AlignWrite(int n);

    // Copies n bytes from `from` to `to` through the caller's buffer, in chunks of
    // at most bufferSize; true when every chunk was read and written. It stops
    // at the first short read: a failed read leaves the buffer undefined.
    static bool ReadAndWrite(CFileSeek& to, CFileSeek& from, void* buffer, int bufferSize, uint64_t n);

    // The open stream (null while closed), for code that hands it to a library.
    FILE* Handle() const { return fp_; }
    uint64_t Position() const { return pos_; }
    bool ReadError() const { return readError_ != 0; }
    bool WriteError() const { return writeError_ != 0; }

protected:
    FILE* fp_ = nullptr;
    uint64_t pos_ = 0;
    // A CFileReplace: its new file and the file it replaces (UTF-8), else empty.
    std::string replaceTemp_;
    std::string replaceTarget_;
    uint8_t readError_ = 1;
    uint8_t writeError_ = 1;

private:
    bool Open(const std::wstring& path, const char* mode);
};

// A file written beside its target under the target's name with its own
// marker, ".<pid>-<n>.tmp", that takes the target's place only when Commit
// succeeds, so a failed or cut-short save never destroys the file it would
// have replaced. Links are followed to the file they name (a dangling link
// creates it; a loop of links fails). A new file gets the usual permissions,
// a replaced one keeps its own.
class CFileReplace : public CFileSeek {
public:
    CFileReplace() = default;
    // Without Commit the new file is removed.
    ~CFileReplace() { Abort(); }

    bool Open(const std::wstring& path);
    // The new file while it is written (empty otherwise), for a writer that
    // checks what it wrote before Commit; Flush hands the written bytes to
    // the file system first (false after any write error).
    std::wstring NewPath() const;
    bool Flush();
    // Flushes the new file to disk, closes it, renames it over the target and
    // makes the rename durable; then removes the marked files that killed
    // saves of the same target left there (a file of a save still running, or
    // anything only alike, stays). False after any write error or when a step
    // fails: the target is then untouched and the new file removed.
    bool Commit();
    // Closes and removes the new file; the target is untouched.
    void Abort() { Close(); }
};

namespace detail {
// The steps of a replacing write that a test may stop: each CFileSeek::Write,
// the flush and sync of Commit, and its rename.
enum class TReplaceStep { kWrite, kSync, kRename };
// Tests only: called before each such step of every CFileReplace; answering
// false makes the step fail as a full disk or a failed rename would. Null
// (the default) lets every step run.
using TReplaceStepHook = bool (*)(TReplaceStep step);
extern TReplaceStepHook gReplaceStep;
}  // namespace detail

// A whole file in memory. A failed Open leaves the earlier contents as they were.
class CFileRead {
public:
    CFileRead() = default;
    ~CFileRead();
    CFileRead(const CFileRead&) = delete;
    CFileRead& operator=(const CFileRead&) = delete;

    // False when the path is missing, no regular file (a FIFO is refused at
    // once, never waited on), empty or unreadable, or the file delivers fewer
    // bytes than its size. At most maxSize bytes are read: a longer file is
    // cut there, so a hostile one cannot take all memory.
    bool Open(const std::wstring& path, uint64_t maxSize = UINT64_MAX);
    bool OpenMem(const void* data, uint64_t size);

    const uint8_t* Data() const { return data_; }
    uint8_t* Data() { return data_; }
    uint64_t Size() const { return size_; }

private:
    void Replace(uint8_t* data, uint64_t size);

    uint8_t* data_ = nullptr;
    uint64_t size_ = 0;
};

}  // namespace neet
