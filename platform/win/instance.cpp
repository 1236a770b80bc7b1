/*
 * Provides named mutexes as lock files held with flock in a private per-user folder, and lets a
 * second start of the program talk to the running one. When the running instance's main window
 * gets the main class through SetWindowClass, it listens on a local socket in that same folder. A
 * second start connects through FindWindowW, which returns a fresh handle tied to that connection.
 * SendMessageW, SetForegroundWindow and IsIconic then turn into request frames for such handles,
 * and the server answers each one after the real window has handled it. Handles of this process go
 * to the window procedure or the Qt widget instead.
 */
#include "platform/win/instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QWidget>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/win/code_page.h"
#include "platform/win/dib.h"
#include "platform/win/gdi_internal.h"  // NewHandle
#include "platform/win/instance_frame.h"

namespace win {

namespace {

using detail::FrameKind;
using detail::FrameReader;
using detail::InstanceFrame;

// Per thread, so a thread only ever reads back errors it set itself.
thread_local std::uint32_t tLastError = ERROR_SUCCESS;

// How long a second start waits for the running instance to say which window
// it has. Sending a message waits as long as the receiver takes (it may ask
// the user something), ending only when it answers or goes.
constexpr int kFindTimeoutMs = 5000;

bool OnGuiThread() {
    return QCoreApplication::instance() != nullptr &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Little-endian, low byte first: L"A" becomes 0x41, 0x00.
std::vector<std::uint8_t> Utf16Bytes(const std::wstring& text) {
    const std::u16string units = WideToUtf16(text);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(units.size() * 2);
    for (const char16_t u : units) {
        bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    return bytes;
}

// An odd trailing byte is dropped: 3 bytes give one unit.
std::wstring FromUtf16Bytes(const std::vector<std::uint8_t>& bytes) {
    std::u16string units(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return Utf16ToWide(units.data(), units.size());
}

// Empty when the folder cannot be had; for uid 1000 it is the folder plus "/kvi_app-1000".
std::string ServerPath() {
    const std::string folder = InstanceFolder();
    return folder.empty() ? std::string() : folder + "/kvi_app-" + std::to_string(getuid());
}

// --- named mutexes ---------------------------------------------------------------------

struct MutexEntry {
    int fd = -1;  // the lock file; -1 for a mutex without a name
    // Set only when the caller asked for ownership and the flock succeeded. ReleaseMutex clears it
    // but leaves the file lock held; only closing fd in CloseHandle lets another process take the
    // lock.
    bool owned = false;
};

struct MutexTable {
    std::mutex lock;
    std::map<HANDLE, MutexEntry> entries;
};

MutexTable& Mutexes() {
    static MutexTable* table = new MutexTable;  // lives as long as the handles may
    return *table;
}

// A name of 1 to 200 letters, digits, '_', '-' or '.', not starting with '.', so it stays a single
// file name inside the folder: "..x" and "a/b" are both rejected.
bool ValidMutexName(const std::wstring& name) {
    if (name.empty() || name.size() > 200 || name[0] == L'.') return false;
    for (const wchar_t c : name) {
        const bool ok = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_' ||
                        c == L'-' || c == L'.';
        if (!ok) return false;
    }
    return true;
}

// --- the running instance's side -------------------------------------------------------

class InstanceServer;
// The one listening server, set by SetWindowClass and cleared by the server's destructor.
InstanceServer* gServer = nullptr;

// Serves second starts for the main window, one connection at a time per
// client, each request answered after the window has handled it.
class InstanceServer : public QObject {
public:
    InstanceServer(HWND wnd, std::wstring className) : wnd_(wnd), className_(std::move(className)) {}
    ~InstanceServer() override {
        if (gServer == this) gServer = nullptr;
    }

    // False when there is no usable folder or listening fails; the caller then deletes the server.
    bool Listen() {
        const std::string path = ServerPath();
        if (path.empty()) return false;
        const QString name = QString::fromStdString(path);
        QLocalServer::removeServer(name);  // a socket left by a process that ended
        // Drains every pending connection, since one signal may stand for several.
        QObject::connect(&server_, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* socket = server_.nextPendingConnection()) Accept(socket);
        });
        return server_.listen(name);
    }

private:
    // What one connection has read so far; it dies with its socket.
    struct Connection : QObject {
        // Collects bytes until it holds a whole frame or decides the bytes are bad.
        FrameReader reader;
        bool busy = false;  // a request is being handled (perhaps in a nested loop)
    };

    void Accept(QLocalSocket* socket) {
        // Qt's own buffer never holds more than one whole frame.
        socket->setReadBufferSize(qint64(detail::kFrameHeaderSize + detail::kMaxFramePayload));
        auto* c = new Connection;
        // Parented to the socket, so it dies with the socket; as the context of the readyRead
        // connection it also stops Serve from being called after that.
        c->setParent(socket);
        QObject::connect(socket, &QLocalSocket::readyRead, c, [this, socket, c] { Serve(socket, c); });
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Bytes may already be waiting before readyRead was connected.
        Serve(socket, c);
    }

    void Serve(QLocalSocket* socket, Connection* c) {
        // Answer may spin a nested event loop, for example while the window asks the user
        // something, and readyRead can arrive during it; the outer call keeps looping after its
        // reply and picks up those bytes.
        if (c->busy) return;  // the request under way reads the rest when it is done
        // Turns null if the socket is destroyed while Answer runs.
        const QPointer<QLocalSocket> alive(socket);
        while (true) {
            if (c->reader.state() == FrameReader::State::kNeedMore) {
                const qint64 available = socket->bytesAvailable();
                if (available <= 0) return;
                // Reads no more than the reader still lacks, so the bytes of a next frame stay in
                // Qt's buffer: with 10 missing and 30 available, 10 are read.
                std::vector<std::uint8_t> buf(
                    static_cast<std::size_t>(std::min<qint64>(available, qint64(c->reader.Missing()))));
                const qint64 n = socket->read(reinterpret_cast<char*>(buf.data()), qint64(buf.size()));
                if (n <= 0) return;
                c->reader.Feed(buf.data(), static_cast<std::size_t>(n));
            }
            if (c->reader.state() == FrameReader::State::kBad) {
                socket->abort();
                socket->deleteLater();
                return;
            }
            // After a partial feed the loop goes back to read more, and returns once nothing is
            // available.
            if (c->reader.state() != FrameReader::State::kFrame) continue;
            const InstanceFrame request = c->reader.Take();
            c->busy = true;
            const std::optional<InstanceFrame> reply = Answer(request);
            if (alive.isNull()) return;  // the client went while we worked
            c->busy = false;
            // Only a kReply frame from the client gets no answer, and the connection is dropped
            // for it.
            if (!reply) {
                socket->abort();
                socket->deleteLater();
                return;
            }
            const std::vector<std::uint8_t> bytes = detail::EncodeFrame(*reply);
            socket->write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
            socket->flush();
        }
    }

    // The answer to a request; none for a frame no client sends.
    std::optional<InstanceFrame> Answer(const InstanceFrame& request) {
        InstanceFrame reply;
        reply.kind = FrameKind::kReply;
        switch (request.kind) {
        case FrameKind::kFindWindow:
            reply.payload = Utf16Bytes(className_);
            reply.lParam = FromUtf16Bytes(request.payload) == className_ ? 1 : 0;
            break;
        case FrameKind::kSendMessage:
            // Only the messages that make sense between processes reach the
            // window; any pointer another process could name means nothing here.
            if (request.message == WM_COPYDATA) {
                // lpData points into the request's payload and is valid only for the duration of
                // the SendMessageW call.
                COPYDATASTRUCT data;
                data.dwData = static_cast<std::uintptr_t>(request.dwData);
                data.cbData = static_cast<std::uint32_t>(request.payload.size());
                data.lpData = request.payload.empty() ? nullptr : request.payload.data();
                reply.lParam = SendMessageW(wnd_, WM_COPYDATA, static_cast<WPARAM>(request.wParam),
                                            reinterpret_cast<LPARAM>(&data));
            } else if (request.message == WM_SYSCOMMAND) {
                reply.lParam = SendMessageW(wnd_, WM_SYSCOMMAND, static_cast<WPARAM>(request.wParam),
                                            static_cast<LPARAM>(request.lParam));
            }
            break;
        case FrameKind::kSetForeground: reply.lParam = SetForegroundWindow(wnd_) ? 1 : 0; break;
        case FrameKind::kIsIconic: reply.lParam = IsIconic(wnd_) ? 1 : 0; break;
        // Clients never send replies, so receiving one is treated as a broken connection.
        case FrameKind::kReply: return std::nullopt;
        }
        return reply;
    }

    // The local main window that requests are delivered to.
    HWND wnd_;
    std::wstring className_;
    QLocalServer server_;
};

// --- the second start's side -----------------------------------------------------------

struct RemoteTable {
    std::mutex lock;
    std::map<HWND, int> sockets;  // FindWindowW's handles and their connections
};

RemoteTable& Remotes() {
    static RemoteTable* table = new RemoteTable;
    return *table;
}

// -1 for any handle that did not come from FindWindowW.
int RemoteSocket(HWND wnd) {
    RemoteTable& r = Remotes();
    std::lock_guard lock(r.lock);
    auto it = r.sockets.find(wnd);
    return it == r.sockets.end() ? -1 : it->second;
}

// The path must fit sun_path with room for the terminator that the zeroed addr supplies; connect
// is retried when interrupted by a signal. Returns the connected descriptor or -1.
int ConnectToServer() {
    const std::string path = ServerPath();
    sockaddr_un addr{};
    if (path.empty() || path.size() >= sizeof(addr.sun_path)) return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    addr.sun_family = AF_UNIX;
    path.copy(addr.sun_path, path.size());
    int rc;
    do {
        rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr));
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// MSG_NOSIGNAL makes a vanished peer an error rather than SIGPIPE. A send of 0 bytes counts as
// failure, and an interrupted send is retried.
bool WriteAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Sends the request and waits for its reply (timeoutMs < 0: as long as the
// connection lasts).
std::optional<InstanceFrame> Exchange(int fd, const InstanceFrame& request, int timeoutMs) {
    const std::vector<std::uint8_t> bytes = detail::EncodeFrame(request);
    if (bytes.empty() || !WriteAll(fd, bytes)) return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    FrameReader reader;
    std::vector<std::uint8_t> buf;
    while (reader.state() == FrameReader::State::kNeedMore) {
        int wait = -1;
        if (timeoutMs >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                    std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            wait = static_cast<int>(left.count());
        }
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, wait);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return std::nullopt;
        buf.resize(reader.Missing());
        const ssize_t n = ::recv(fd, buf.data(), buf.size(), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;  // the instance went
        reader.Feed(buf.data(), static_cast<std::size_t>(n));
    }
    // A bad frame ends the exchange with no reply.
    if (reader.state() != FrameReader::State::kFrame) return std::nullopt;
    InstanceFrame reply = reader.Take();
    // Only a kReply frame counts as an answer.
    if (reply.kind != FrameKind::kReply) return std::nullopt;
    return reply;
}

// Waits without a timeout, for as long as the connection lasts.
std::optional<InstanceFrame> AskRemote(int fd, FrameKind kind) {
    InstanceFrame request;
    request.kind = kind;
    return Exchange(fd, request, -1);
}

// The top-level window of the handle's widget; null off the GUI thread or for an unknown handle.
QWidget* LocalWindow(HWND wnd) {
    auto* widget = static_cast<QWidget*>(WindowWidget(wnd));
    return widget == nullptr || !OnGuiThread() ? nullptr : widget->window();
}

std::mutex& ForegroundLock() {
    static std::mutex m;
    return m;
}

// Counts successful local SetForegroundWindow calls per handle, for ForegroundRequests.
std::map<HWND, int>& ForegroundLog() {
    static std::map<HWND, int> log;
    return log;
}

}  // namespace

std::uint32_t GetLastError() { return tLastError; }

void SetLastError(std::uint32_t error) { tLastError = error; }

// Uses "/kovrin" under an absolute XDG_RUNTIME_DIR, otherwise "/kovrin-<uid>" under an absolute
// TMPDIR or "/tmp". Returns an empty string on any failure.
std::string InstanceFolder() {
    const uid_t uid = getuid();
    std::string dir;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/') {
        dir = std::string(runtime) + "/kovrin";
    } else {
        const char* tmp = std::getenv("TMPDIR");
        dir = std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/kovrin-" + std::to_string(uid);
    }
    // An existing entry is accepted here and then checked below.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return {};
    // Someone else's folder, or one others may write into, could let them
    // take our lock or stand in for our socket.
    struct stat st {};
    // lstat does not follow links, so a symlink fails S_ISDIR. Owner must be us and the group and
    // other bits must all be 0.
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != uid || (st.st_mode & 077) != 0)
        return {};
    return dir;
}

// A null or empty name creates a handle with no file, which always succeeds. Otherwise the lock
// file is opened without following links and locked without waiting. EWOULDBLOCK means another
// open file holds the lock; a handle is still returned, with the file open but unlocked, and
// ERROR_ALREADY_EXISTS is set. flock works per open file, so a second call with the same name in
// this same process also sees it as existing.
HANDLE CreateMutexW(const void*, bool initialOwner, const wchar_t* name) {
    MutexEntry entry;
    bool exists = false;
    if (name != nullptr && name[0] != L'\0') {
        const std::wstring wide(name);
        if (!ValidMutexName(wide)) {
            SetLastError(ERROR_INVALID_NAME);
            return 0;
        }
        const std::string folder = InstanceFolder();
        if (folder.empty()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return 0;
        }
        const std::string path = folder + "/" + WideToCodePage(CP_UTF8, wide) + ".lock";
        entry.fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (entry.fd < 0) {
            SetLastError(ERROR_ACCESS_DENIED);
            return 0;
        }
        int rc;
        do {
            rc = ::flock(entry.fd, LOCK_EX | LOCK_NB);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            if (errno != EWOULDBLOCK) {
                ::close(entry.fd);
                SetLastError(ERROR_ACCESS_DENIED);
                return 0;
            }
            exists = true;
        }
    }
    entry.owned = initialOwner && !exists;
    const HANDLE id = detail::NewHandle();
    {
        MutexTable& t = Mutexes();
        std::lock_guard lock(t.lock);
        t.entries[id] = entry;
    }
    // Set on success too, so callers can test for ERROR_ALREADY_EXISTS.
    SetLastError(exists ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return id;
}

bool ReleaseMutex(HANDLE mutex) {
    MutexTable& t = Mutexes();
    std::lock_guard lock(t.lock);
    auto it = t.entries.find(mutex);
    if (it == t.entries.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if (!it->second.owned) {
        SetLastError(ERROR_NOT_OWNER);
        return false;
    }
    it->second.owned = false;
    return true;
}

// Knows only mutex handles; closing the descriptor drops any flock it held.
bool CloseHandle(HANDLE handle) {
    MutexTable& t = Mutexes();
    std::lock_guard lock(t.lock);
    auto it = t.entries.find(handle);
    if (it == t.entries.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if (it->second.fd >= 0) ::close(it->second.fd);
    t.entries.erase(it);
    return true;
}

// Only the first main-class window, and only on the GUI thread, gets a server. If listening fails
// nothing is kept, so a later call may try again.
void SetWindowClass(HWND wnd, const std::wstring& className) {
    if (className != kMainWindowClass || gServer != nullptr) return;
    auto* widget = static_cast<QWidget*>(WindowWidget(wnd));
    if (widget == nullptr || !OnGuiThread()) return;
    auto* server = new InstanceServer(wnd, className);
    if (!server->Listen()) {
        delete server;
        return;
    }
    gServer = server;
    // The server ends with the window; later main windows may then listen.
    QObject::connect(widget, &QObject::destroyed, server, [server] { delete server; });
}

// Finds windows by class only; a window name makes it fail. Each call opens its own connection and
// waits at most kFindTimeoutMs for the reply.
HWND FindWindowW(const wchar_t* className, const wchar_t* windowName) {
    if (className == nullptr || windowName != nullptr) return 0;
    const int fd = ConnectToServer();
    if (fd < 0) return 0;
    InstanceFrame request;
    request.kind = FrameKind::kFindWindow;
    request.payload = Utf16Bytes(className);
    const std::optional<InstanceFrame> reply = Exchange(fd, request, kFindTimeoutMs);
    // Both the server's flag and the class it echoes must match.
    if (!reply || reply->lParam != 1 || FromUtf16Bytes(reply->payload) != className) {
        ::close(fd);
        return 0;
    }
    // A fresh handle each time, kept with its connection until CloseRemoteWindows.
    const HWND id = detail::NewHandle();
    RemoteTable& r = Remotes();
    std::lock_guard lock(r.lock);
    r.sockets[id] = fd;
    return id;
}

// For remote handles, WM_COPYDATA's bytes are copied into the frame up to kMaxFramePayload, while
// any other message sends lParam as a plain value. The wait for the reply has no timeout. Local
// handles go to CallWindowProcedure, and the result is 0 when it returns false.
LRESULT SendMessageW(HWND wnd, std::uint32_t msg, WPARAM wParam, LPARAM lParam) {
    if (const int fd = RemoteSocket(wnd); fd >= 0) {
        InstanceFrame request;
        request.kind = FrameKind::kSendMessage;
        request.message = msg;
        request.wParam = wParam;
        if (msg == WM_COPYDATA) {
            const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            if (data == nullptr || data->cbData > detail::kMaxFramePayload) return 0;
            request.dwData = data->dwData;
            const auto* bytes = static_cast<const std::uint8_t*>(data->lpData);
            // cbData 0 with a null pointer is allowed and gives an empty payload.
            if (data->cbData > 0 && bytes == nullptr) return 0;
            request.payload.assign(bytes, bytes + data->cbData);
        } else {
            request.lParam = lParam;
        }
        const std::optional<InstanceFrame> reply = Exchange(fd, request, -1);
        return reply ? static_cast<LRESULT>(reply->lParam) : 0;
    }
    TMessage m;
    m.Msg = msg;
    m.WParam = wParam;
    m.LParam = lParam;
    return CallWindowProcedure(wnd, m) ? m.Result : 0;
}

// Remote handles ask the running instance; local ones raise and activate the top-level window and
// are counted in the log.
bool SetForegroundWindow(HWND wnd) {
    if (const int fd = RemoteSocket(wnd); fd >= 0) {
        const std::optional<InstanceFrame> reply = AskRemote(fd, FrameKind::kSetForeground);
        return reply && reply->lParam != 0;
    }
    QWidget* window = LocalWindow(wnd);
    if (window == nullptr) return false;
    window->raise();
    window->activateWindow();
    std::lock_guard lock(ForegroundLock());
    ++ForegroundLog()[wnd];
    return true;
}

bool IsIconic(HWND wnd) {
    if (const int fd = RemoteSocket(wnd); fd >= 0) {
        const std::optional<InstanceFrame> reply = AskRemote(fd, FrameKind::kIsIconic);
        return reply && reply->lParam != 0;
    }
    QWidget* window = LocalWindow(wnd);
    return window != nullptr && window->isMinimized();
}

// Returns 0 for every window and index.
std::intptr_t GetWindowLongPtrW(HWND, int) { return 0; }

namespace detail {

// 0 for a handle that was never brought to the front.
int ForegroundRequests(HWND wnd) {
    std::lock_guard lock(ForegroundLock());
    auto it = ForegroundLog().find(wnd);
    return it == ForegroundLog().end() ? 0 : it->second;
}

// shutdown rather than close, so a thread blocked in Exchange's poll or recv wakes to end of
// stream and fails, while the descriptors stay valid in the table.
void WakeRemoteWindows() {
    RemoteTable& r = Remotes();
    std::lock_guard lock(r.lock);
    for (const auto& [wnd, fd] : r.sockets) ::shutdown(fd, SHUT_RDWR);
}

// After this, the handles no longer map to a socket and are treated as local windows.
void CloseRemoteWindows() {
    RemoteTable& r = Remotes();
    std::lock_guard lock(r.lock);
    for (const auto& [wnd, fd] : r.sockets) ::close(fd);
    r.sockets.clear();
}

}  // namespace detail

}  // namespace win
