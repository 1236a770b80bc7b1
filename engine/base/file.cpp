/*
 * Wraps POSIX file operations for wide-string paths, each converted to UTF-8 first. CFileSeek is a
 * stdio handle that counts its own position for alignment and keeps sticky read and write error
 * flags, set to 1 on any failure and cleared only by the next open. CFileReplace writes into an
 * exclusive temporary file beside the file a path finally names; Commit syncs it and renames it
 * over the target, and Close discards an uncommitted one. CFileRead loads a whole file into a
 * malloc'd block it owns. A test hook can make the sync, rename or write step of a replacing write
 * fail.
 */
#include "engine/base/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "engine/base/text.h"
#include "platform/win/instance.h"

namespace neet {

namespace {

// The file system takes UTF-8 names.
std::string FsPath(const std::wstring& path) { return unicode_to_utf8(path); }

// stat follows links, so a dangling link counts as no file.
bool StatPath(const std::wstring& path, struct stat& st) {
    if (path.empty()) return false;
    return ::stat(FsPath(path).c_str(), &st) == 0;
}

// Only '/' separates folders in these paths.
size_t LastSlash(const std::wstring& path) { return path.rfind(L'/'); }

}  // namespace

// --- file system ---------------------------------------------------------------------

uint64_t GetFileSize(const std::wstring& path) {
    struct stat st;
    // A missing path, a directory and an empty file all give 0.
    if (!StatPath(path, st) || !S_ISREG(st.st_mode)) return 0;
    return static_cast<uint64_t>(st.st_size);
}

bool IsFileExists(const std::wstring& path) {
    struct stat st;
    // True for any kind of entry, directories included.
    return StatPath(path, st);
}

bool IsFolderExists(const std::wstring& path) {
    struct stat st;
    return StatPath(path, st) && S_ISDIR(st.st_mode);
}

bool NRemoveFile(const std::wstring& path) { return !path.empty() && ::unlink(FsPath(path).c_str()) == 0; }

bool NRemoveDir(const std::wstring& path) { return !path.empty() && ::rmdir(FsPath(path).c_str()) == 0; }

// 0777 is reduced by the process umask.
bool NCreateDir(const std::wstring& path) { return !path.empty() && ::mkdir(FsPath(path).c_str(), 0777) == 0; }

bool NCopyFile(const std::wstring& from, const std::wstring& to) {
    if (from.empty() || to.empty()) return false;
    std::error_code ec;
    const bool copied = std::filesystem::copy_file(std::filesystem::path(FsPath(from)),
                                                   std::filesystem::path(FsPath(to)),
                                                   std::filesystem::copy_options::overwrite_existing, ec);
    return copied && !ec;
}

std::wstring NTempPath() {
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::temp_directory_path(ec);
    if (ec || p.empty()) return {};
    std::wstring out = utf8_to_unicode(p.string());
    // A trailing slash is ensured so callers can append a file name directly.
    if (out.back() != L'/') out += L'/';
    return out;
}

std::wstring NUserTempPath() {
    const std::string folder = win::InstanceFolder();
    return folder.empty() ? std::wstring() : utf8_to_unicode(folder) + L"/";
}

FILE* NFOpen(const std::wstring& path, const std::wstring& mode) {
    if (path.empty() || mode.empty()) return nullptr;
    return std::fopen(FsPath(path).c_str(), unicode_to_utf8(mode).c_str());
}

bool NWriteFileReplacing(const std::wstring& path, const void* bytes, size_t size) {
    CFileReplace f;
    // The steps run in order and stop at the first failure; the target is never touched before the
    // rename, and Commit or the Close run when f is destroyed removes the temporary file.
    return f.Open(path) && f.WriteAll(bytes, size) && f.Commit();
}

// --- paths -----------------------------------------------------------------------------

std::wstring GetFileName(const std::wstring& path) {
    const size_t p = LastSlash(path);
    // "a/b.txt" gives "b.txt"; a path without a slash is returned whole.
    return p == std::wstring::npos ? path : path.substr(p + 1);
}

std::wstring GetFileFolder(const std::wstring& path) {
    const size_t p = LastSlash(path);
    // The folder keeps its trailing slash: "a/b.txt" gives "a/"; no slash gives "".
    return p == std::wstring::npos ? std::wstring() : path.substr(0, p + 1);
}

std::wstring GetFileExt(const std::wstring& path) {
    const std::wstring name = GetFileName(path);
    const size_t dot = name.rfind(L'.');
    // Searched in the name only, so a dot in a folder is ignored: "a.d/x.tar.gz" gives ".gz",
    // "a.d/x" gives "".
    return dot == std::wstring::npos ? std::wstring() : name.substr(dot);
}

std::wstring ChangeFileExt(const std::wstring& path, const std::wstring& ext) {
    const std::wstring name = GetFileName(path);
    if (name.empty()) return path;
    const size_t dot = name.rfind(L'.');
    if (dot == std::wstring::npos) return path;
    const size_t nameStart = path.size() - name.size();
    // "dir/pic.png" with ".jpg": the name starts at 4 and its dot at 3, giving "dir/pic.jpg". A
    // name without a dot is returned unchanged, not extended.
    return path.substr(0, nameStart + dot) + ext;
}

bool IsGoodFilename(const std::wstring& name) {
    if (name.empty()) return false;
    // The explicit length 9 puts the NUL into the set; a bare literal would end before it.
    return name.find_first_of(std::wstring(L"\\/:*?<>|\0", 9)) == std::wstring::npos;
}

std::wstring NoDuplicatePath(const std::wstring& path) {
    const std::wstring folder = GetFileFolder(path);
    const std::wstring name = GetFileName(path);
    const std::wstring ext = GetFileExt(name);
    const std::wstring base = ChangeFileExt(name, L"");
    std::wstring candidate = path;
    // If "a/pic.png" exists the candidates are "a/pic_2.png", "a/pic_3.png" and so on, until one
    // is free.
    for (int n = 2; IsFileExists(candidate); ++n) candidate = folder + base + L"_" + IntToStringN(n) + ext;
    return candidate;
}

// --- CFileSeek ---------------------------------------------------------------------------

namespace detail {
TReplaceStepHook gReplaceStep = nullptr;
}  // namespace detail

namespace {

// With no hook installed every step proceeds; a hook that returns false makes that step fail.
bool StepAllowed(detail::TReplaceStep step) { return !detail::gReplaceStep || detail::gReplaceStep(step); }

}  // namespace

CFileSeek::~CFileSeek() { Close(); }

bool CFileSeek::Open(const std::wstring& path, const char* mode) {
    Close();
    if (path.empty()) return false;
    fp_ = std::fopen(FsPath(path).c_str(), mode);
    return fp_ != nullptr;
}

bool CFileSeek::OpenRead(const std::wstring& path) {
    // "e": the descriptor is not inherited by programs the application starts.
    if (!Open(path, "rbe")) return false;
    // Cleared on each open, since a failed read leaves it set.
    readError_ = 0;
    return true;
}

bool CFileSeek::OpenWrite(const std::wstring& path) {
    if (!Open(path, "wbe")) return false;
    writeError_ = 0;
    return true;
}

bool CFileSeek::OpenWriteAdd(const std::wstring& path) {
    // Appending to a missing file goes through OpenWrite, which creates it.
    if (!IsFileExists(path)) return OpenWrite(path);
    if (!Open(path, "abe")) return false;
    writeError_ = 0;
    return true;
}

namespace {

// The file a replacing write ends up in: the target itself, or the file its
// links finally name, so that saving over a link keeps the link (a settings
// folder may link its config.xml elsewhere). A dangling link names the file it
// would create. False for a loop of links or one that cannot be read.
bool ReplaceTarget(std::string& path) {
    namespace fs = std::filesystem;
    // Forty hops bound the walk, so a loop of links ends in false.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        // A path that cannot be lstat'ed (a missing file) or is no link ends the walk; a dangling
        // link thus yields the name it points at.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        std::error_code ec;
        const fs::path target = fs::read_symlink(path, ec);
        if (ec) return false;
        // A relative link target is resolved against the link's own folder.
        path = target.is_absolute() ? target.string() : (fs::path(path).parent_path() / target).string();
    }
    return false;
}

// A new, exclusive file named after the target; -1 when none can be made.
int CreateBeside(const std::string& target, std::string* name) {
    // The process id plus a process-wide counter keeps names unique across processes and across
    // concurrent saves in this one, for example "config.xml.1234-0.tmp".
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const unsigned n = counter.fetch_add(1, std::memory_order_relaxed);
        char suffix[48];
        std::snprintf(suffix, sizeof(suffix), ".%d-%u.tmp", static_cast<int>(::getpid()), n);
        *name = target + suffix;
        // 0666 under the umask, as any newly created file.
        const int fd = ::open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a name clash (EEXIST) retries, up to 100 times; any other error returns -1 at once.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// True when text is all decimal digits (at least one); stores their value in
// *value when asked (-1 when it overflows a long).
bool Digits(std::string_view text, long* value = nullptr) {
    long v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars accepts a leading '-', so the first character must be a digit; trailing text such
    // as "12a" fails the end check. An overflow still consumes all digits, so it passes and stores
    // -1.
    if (text.empty() || text[0] < '0' || text[0] > '9' || r.ptr != text.data() + text.size()) return false;
    if (value) *value = r.ec == std::errc() ? v : -1;
    return true;
}

// Removes the files that replacing writes of `name` in `dir` left when they
// were killed before their rename: regular files named as CreateBeside names
// them, `name.<pid>-<n>.tmp`, whose process is gone (a save still running in
// another process, or in this one, keeps its file). A user's own files stay.
void RemoveLeftovers(const std::string& dir, std::string_view name) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    const int dfd = ::dirfd(d);
    while (const dirent* e = ::readdir(d)) {
        const std::string_view entry = e->d_name;
        // 8 is the shortest suffix, ".1-0.tmp".
        if (entry.size() < name.size() + 8 || !entry.starts_with(name) || !entry.ends_with(".tmp")) continue;
        // The part between the name and ".tmp", such as ".1234-0".
        const std::string_view middle = entry.substr(name.size(), entry.size() - name.size() - 4);
        const size_t dash = middle.find('-');
        long pid = 0;
        if (middle[0] != '.' || dash == std::string_view::npos || !Digits(middle.substr(1, dash - 1), &pid) ||
            !Digits(middle.substr(dash + 1)))
            continue;
        // kill with signal 0 only probes: ESRCH means no such process, while EPERM (alive under
        // another user) keeps the file. This process's own pid is always kept.
        const bool gone = pid > 0 && pid != ::getpid() && pid <= INT_MAX && ::kill(static_cast<pid_t>(pid), 0) != 0 &&
                          errno == ESRCH;
        struct stat st;
        // AT_SYMLINK_NOFOLLOW ensures only a regular file is removed, never a link or a directory
        // with such a name.
        if (gone && ::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            ::unlinkat(dfd, e->d_name, 0);
    }
    ::closedir(d);
}

}  // namespace

std::wstring ReplaceTargetPath(const std::wstring& path) {
    std::string target = FsPath(path);
    // Empty for an empty path or a loop of links.
    if (path.empty() || !ReplaceTarget(target)) return {};
    return utf8_to_unicode(target);
}

bool CFileReplace::Open(const std::wstring& path) {
    Close();
    if (path.empty()) return false;
    std::string target = FsPath(path);
    if (!ReplaceTarget(target)) return false;
    std::string temp;
    const int fd = CreateBeside(target, &temp);
    if (fd < 0) return false;
    struct stat st;
    // The temporary file takes the target's permission bits so the rename keeps them; a new target
    // keeps the umask default.
    if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::fchmod(fd, st.st_mode & 07777);
    fp_ = ::fdopen(fd, "wb");
    // If the stream cannot be made, the descriptor is closed and the fresh file removed, so
    // nothing is left behind.
    if (!fp_) {
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    }
    replaceTemp_ = std::move(temp);
    replaceTarget_ = std::move(target);
    writeError_ = 0;
    return true;
}

std::wstring CFileReplace::NewPath() const { return fp_ ? utf8_to_unicode(replaceTemp_) : std::wstring(); }

// False once any write has failed, even if fflush would succeed.
bool CFileReplace::Flush() { return fp_ && writeError_ == 0 && std::fflush(fp_) == 0; }

bool CFileReplace::Commit() {
    if (!fp_ || replaceTemp_.empty()) return false;
    // The data is flushed and fsynced before the rename, so the target never names a file whose
    // contents are not yet on disk.
    bool ok = writeError_ == 0 && StepAllowed(detail::TReplaceStep::kSync) && std::fflush(fp_) == 0 &&
              ::fsync(::fileno(fp_)) == 0;
    // The stream is closed in every case, and a failed close also fails the commit.
    ok = std::fclose(fp_) == 0 && ok;
    fp_ = nullptr;
    pos_ = 0;
    ok = ok && StepAllowed(detail::TReplaceStep::kRename) &&
         ::rename(replaceTemp_.c_str(), replaceTarget_.c_str()) == 0;
    if (!ok) {
        // On any failure the temporary file is removed and the target keeps its old contents.
        writeError_ = 1;
        ::unlink(replaceTemp_.c_str());
    } else {
        // Make the rename itself durable; the data is safe either way.
        const size_t slash = replaceTarget_.rfind('/');
        // A relative target with no slash uses ".", and substr(npos + 1) then gives the whole name
        // to RemoveLeftovers.
        const std::string dir = slash == std::string::npos ? std::string(".") : replaceTarget_.substr(0, slash + 1);
        const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            ::fsync(dfd);
            ::close(dfd);
        }
        RemoveLeftovers(dir, std::string_view(replaceTarget_).substr(slash + 1));
    }
    // Cleared so a later Close has no temporary name to unlink.
    replaceTemp_.clear();
    replaceTarget_.clear();
    return ok;
}

bool CFileSeek::OpenMemory(const void* data, size_t size) {
    Close();
    // A null pointer is accepted only with size 0.
    if (!data && size != 0) return false;
    // fmemopen refuses an empty buffer; an empty file reads the same.
    static char empty = 0;
    fp_ = size == 0 ? ::fmemopen(&empty, 1, "rb") : ::fmemopen(const_cast<void*>(data), size, "rb");
    if (!fp_) return false;
    // Consuming the single placeholder byte leaves the stream at its end, so the first read fails.
    if (size == 0) std::fgetc(fp_);  // at the end at once
    readError_ = 0;
    return true;
}

void CFileSeek::Close() {
    if (fp_) std::fclose(fp_);
    fp_ = nullptr;
    pos_ = 0;
    // Closing before Commit discards the temporary file; the target is untouched.
    if (!replaceTemp_.empty()) {
        ::unlink(replaceTemp_.c_str());
        replaceTemp_.clear();
        replaceTarget_.clear();
    }
}

bool CFileSeek::Read(void* buffer, int n) {
    if (n <= 0 || !buffer) return false;
    pos_ += static_cast<uint64_t>(n);
    // A short read also counts as a failure, so a partial buffer is never reported as filled.
    if (!fp_ || std::fread(buffer, 1, static_cast<size_t>(n), fp_) != static_cast<size_t>(n)) {
        readError_ = 1;
        return false;
    }
    return true;
}

bool CFileSeek::Write(const void* data, int n) {
    if (n <= 0 || !data) return false;
    pos_ += static_cast<uint64_t>(n);
    // The test hook is consulted only for replacing writes.
    if (!fp_ || (!replaceTemp_.empty() && !StepAllowed(detail::TReplaceStep::kWrite)) ||
        std::fwrite(data, 1, static_cast<size_t>(n), fp_) != static_cast<size_t>(n)) {
        writeError_ = 1;
        return false;
    }
    return true;
}

namespace {

// Read and Write take an int count.
constexpr uint64_t kBlock = uint64_t{1} << 30;

}  // namespace

bool CFileSeek::ReadAll(void* buffer, uint64_t n) {
    auto* p = static_cast<char*>(buffer);
    // 3 GiB is read as three 1 GiB calls; n = 0 reads nothing and returns true.
    for (uint64_t done = 0; done < n; done += kBlock)
        if (!Read(p + done, static_cast<int>(std::min(n - done, kBlock)))) return false;
    return true;
}

bool CFileSeek::WriteAll(const void* data, uint64_t n) {
    const auto* p = static_cast<const char*>(data);
    for (uint64_t done = 0; done < n; done += kBlock)
        if (!Write(p + done, static_cast<int>(std::min(n - done, kBlock)))) return false;
    return true;
}

bool CFileSeek::WriteNum(int value, int size) {
    if (size < 1 || size > 4) return false;
    const auto v = static_cast<uint32_t>(value);
    // Little-endian: 0x01020304 with size 2 writes 04 03.
    const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                          static_cast<uint8_t>(v >> 24)};
    return Write(b, size);
}

bool CFileSeek::WriteDWORD(uint32_t value) { return WriteNum(static_cast<int>(value), 4); }

bool CFileSeek::WriteAlignDWORD(int length, bool fill) {
    // Length 5 gives rem 1 and three pad bytes; -1 gives rem 3 and one byte.
    const int rem = length & 3;  // two's complement: also right for negative counts
    if (rem == 0) return true;
    const uint8_t pad = fill ? 0xFF : 0x00;
    const uint8_t b[3] = {pad, pad, pad};
    return Write(b, 4 - rem);
}

bool CFileSeek::Seek(int offset) {
    pos_ += static_cast<uint64_t>(static_cast<int64_t>(offset));
    return fp_ && ::fseeko(fp_, offset, SEEK_CUR) == 0;
}

bool CFileSeek::SeekSet() {
    pos_ = 0;
    return fp_ && ::fseeko(fp_, 0, SEEK_SET) == 0;
}

bool CFileSeek::SeekTo(uint64_t offset) {
    pos_ = offset;
    // off_t is signed, so offsets beyond LLONG_MAX are refused.
    if (!fp_ || offset > static_cast<uint64_t>(LLONG_MAX)) return false;
    return ::fseeko(fp_, static_cast<off_t>(offset), SEEK_SET) == 0;
}

bool CFileSeek::AlignSeek(int n) {
    if (n <= 0) return false;
    // At position 10 with n = 4, rem is 2 and the seek moves 2 bytes to 12.
    const uint64_t rem = pos_ % static_cast<uint64_t>(n);
    if (rem == 0) return true;
    return Seek(static_cast<int>(static_cast<uint64_t>(n) - rem));
}

bool CFileSeek::AlignWrite(int n) {
    if (n <= 0) return false;
    const uint64_t rem = pos_ % static_cast<uint64_t>(n);
    if (rem == 0) return true;
    bool ok = true;
    const uint8_t zero = 0;
    // Writes n - rem zero bytes one at a time; a failure is remembered but the rest are still
    // attempted.
    for (uint64_t i = rem; i < static_cast<uint64_t>(n); ++i) ok = Write(&zero, 1) && ok;
    return ok;
}

bool CFileSeek::ReadAndWrite(CFileSeek& to, CFileSeek& from, void* buffer, int bufferSize, uint64_t n) {
    if (!buffer || bufferSize <= 0) return false;
    while (n > 0) {
        // Each pass moves at most bufferSize bytes, with the final pass moving the remainder.
        const int chunk = n > static_cast<uint64_t>(bufferSize) ? bufferSize : static_cast<int>(n);
        // A failed read leaves the buffer undefined: stop rather than copy garbage.
        if (!from.Read(buffer, chunk) || !to.Write(buffer, chunk)) return false;
        n -= chunk;
    }
    return true;
}

// --- CFileRead ---------------------------------------------------------------------------

CFileRead::~CFileRead() { std::free(data_); }

void CFileRead::Replace(uint8_t* data, uint64_t size) {
    // Takes ownership of a malloc'd block, freeing the one held before.
    std::free(data_);
    data_ = data;
    size_ = size;
}

bool CFileRead::Open(const std::wstring& path, uint64_t maxSize) {
    if (path.empty()) return false;
    // Opened without blocking: a FIFO or a device in the file's place must be
    // refused, not waited on for ever.
    const int fd = ::open(FsPath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st;
    uint8_t* block = nullptr;
    uint64_t size = 0;
    // An empty or non-regular file, or maxSize 0, leaves block null, so Open fails.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && maxSize > 0) {
        // A file longer than maxSize yields only its first maxSize bytes.
        size = std::min(static_cast<uint64_t>(st.st_size), maxSize);
        block = static_cast<uint8_t*>(std::malloc(size));
    }
    // A file that delivers less than its size (cut short while we read, or an
    // I/O error) must not pass off uninitialised memory as its contents.
    uint64_t done = 0;
    while (block && done < size) {
        const ssize_t r = ::read(fd, block + done, size - done);
        // A read interrupted by a signal is retried; end of file or an error stops the loop.
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        done += static_cast<uint64_t>(r);
    }
    ::close(fd);
    // On failure the previously held block is kept unchanged.
    if (!block || done != size) {
        std::free(block);
        return false;
    }
    Replace(block, size);
    return true;
}

bool CFileRead::OpenMem(const void* data, uint64_t size) {
    if (size == 0) {
        // Empty input frees the old block and succeeds even with a null pointer.
        Replace(nullptr, 0);
        return true;
    }
    if (!data) return false;
    auto* block = static_cast<uint8_t*>(std::malloc(size));
    if (!block) return false;
    std::memcpy(block, data, size);
    Replace(block, size);
    return true;
}

}  // namespace neet
