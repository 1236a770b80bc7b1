/*
 * Covers single-instance support built on POSIX primitives. Requests and replies travel as frames
 * over a Unix socket in a per-user folder, and named mutexes are lock files in that folder. A
 * server hands messages from a second start to the main window. FrameReader is fed arbitrary
 * chunks and reaches kFrame or a lasting kBad state. MainWindow registers a widget under the main
 * class and records what it receives. Beside runs a function through vcl::testing::SecondInstance,
 * from where FindWindowW, SendMessageW and SetForegroundWindow reach this process's main window.
 */
#include "platform/win/instance.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/vcl/testing.h"
#include "platform/win/dib.h"
#include "platform/win/instance_frame.h"
#include "platform/win/messages.h"
#include "tests/support/test_support.h"

namespace win {
namespace {

using detail::FrameKind;
using detail::FrameReader;
using detail::InstanceFrame;

// An empty result means EncodeFrame refused the frame.
std::vector<std::uint8_t> Bytes(const InstanceFrame& f) { return detail::EncodeFrame(f); }

// Every field except kind, message and payload gets a fixed non-zero value, so a round trip that
// dropped one would show.
InstanceFrame Frame(FrameKind kind, std::uint32_t message, std::vector<std::uint8_t> payload = {}) {
    InstanceFrame f;
    f.kind = kind;
    f.message = message;
    f.wParam = 0xF120;
    f.lParam = -1;
    f.dwData = 0x48064806;
    f.payload = std::move(payload);
    return f;
}

// --- frames --------------------------------------------------------------------------------

TEST(FrameReader, CutsTheSameFramesOutOfAStreamInAnyPieces) {
    std::vector<std::uint8_t> stream;
    const std::vector<InstanceFrame> sent = {
        Frame(FrameKind::kFindWindow, 0, {'T', 0, 'M', 0}), Frame(FrameKind::kIsIconic, 0),
        Frame(FrameKind::kSendMessage, WM_COPYDATA, std::vector<std::uint8_t>(detail::kMaxFramePayload, 7))};
    for (const InstanceFrame& f : sent) {
        const auto b = Bytes(f);
        stream.insert(stream.end(), b.begin(), b.end());
    }
    // Pieces of 1, 7 and 36 bytes and the whole stream split headers and payloads at different
    // points, including a payload of exactly kMaxFramePayload.
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{36}, stream.size()}) {
        SCOPED_TRACE(piece);
        FrameReader reader;
        std::vector<InstanceFrame> got;
        // Feed may consume fewer bytes than offered, so the loop advances by what it took, and
        // each completed frame is taken as soon as the state shows it.
        for (std::size_t at = 0; at < stream.size();) {
            const std::size_t n = std::min(piece, stream.size() - at);
            at += reader.Feed(stream.data() + at, n);
            if (reader.state() == FrameReader::State::kFrame) got.push_back(reader.Take());
            ASSERT_NE(reader.state(), FrameReader::State::kBad);
        }
        ASSERT_EQ(got.size(), sent.size());
        for (std::size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(Bytes(got[i]), Bytes(sent[i])) << i;
    }
}

TEST(FrameReader, RefusesUnknownKindsAndOversizedPayloadsForGood) {
    struct Case {
        const char* name;
        std::uint32_t kind;
        std::uint32_t size;
    };
    const Case cases[] = {
        {"kind 0", 0, 0},
        {"kind 6", 6, 0},
        {"payload one byte over", 2, detail::kMaxFramePayload + 1},
        {"payload of 4 GiB", 2, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> header(detail::kFrameHeaderSize, 0);
        // Fields are little-endian: the kind is in bytes 0..3 and the payload size in bytes
        // 32..35.
        for (int i = 0; i < 4; ++i) header[i] = static_cast<std::uint8_t>(c.kind >> (8 * i));
        for (int i = 0; i < 4; ++i) header[32 + i] = static_cast<std::uint8_t>(c.size >> (8 * i));
        FrameReader reader;
        EXPECT_EQ(reader.Feed(header.data(), header.size()), header.size());
        EXPECT_EQ(reader.state(), FrameReader::State::kBad);
        const auto good = Bytes(Frame(FrameKind::kIsIconic, 0));
        // Once bad, the reader consumes nothing more, not even a valid frame.
        EXPECT_EQ(reader.Feed(good.data(), good.size()), 0u);
    }
    InstanceFrame big = Frame(FrameKind::kSendMessage, WM_COPYDATA);
    big.payload.resize(detail::kMaxFramePayload + 1);
    // Encoding refuses a payload over the limit by returning no bytes.
    EXPECT_TRUE(Bytes(big).empty());  // never sent
}

// --- the named mutex -------------------------------------------------------------------

TEST(Mutex, ASecondCreationInTheProcessFindsItExisting) {
    const HANDLE first = CreateMutexW(nullptr, false, L"kvi_test");
    ASSERT_NE(first, 0u);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    // The mutex exists as a lock file named after it in InstanceFolder.
    EXPECT_TRUE(std::filesystem::exists(InstanceFolder() + "/kvi_test.lock"));
    const HANDLE second = CreateMutexW(nullptr, false, L"kvi_test");
    EXPECT_NE(second, 0u);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // Not owned: releasing fails, and the mutex goes on existing.
    EXPECT_FALSE(ReleaseMutex(first));
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
    const HANDLE third = CreateMutexW(nullptr, false, L"kvi_test");
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(CloseHandle(first));
    EXPECT_TRUE(CloseHandle(second));
    EXPECT_TRUE(CloseHandle(third));
    // With every handle closed, the name is new again. A mutex created with initial ownership may
    // then be released by its own handle.
    const HANDLE again = CreateMutexW(nullptr, true, L"kvi_test");
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_TRUE(ReleaseMutex(again));  // owned from creation
    EXPECT_TRUE(CloseHandle(again));
    EXPECT_FALSE(CloseHandle(again));
}

TEST(Mutex, NamesThatAreNoPlainFileNamesAreRefused) {
    // A parent reference, a slash, a leading dot, a space and a non-Latin script are each refused.
    for (const wchar_t* name : {L"../kvi_app", L"a/b", L".hidden", L"kvi app", L"ロック"}) {
        EXPECT_EQ(CreateMutexW(nullptr, false, name), 0u);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
    }
    const HANDLE unnamed = CreateMutexW(nullptr, false, nullptr);
    EXPECT_NE(unnamed, 0u);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(unnamed);
}

TEST(Mutex, TheLockOfAProcessThatEndedIsFree) {
    int toChild[2], fromChild[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(fromChild), 0);
    // The child creates the mutex, reports over one pipe whether it was new, and waits for a byte
    // on the other. This lets the parent probe while the child holds the lock and again after it
    // has exited.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CreateMutexW(nullptr, false, L"kvi_child");
        const char ok = GetLastError() == ERROR_SUCCESS ? 'y' : 'n';
        (void)!write(fromChild[1], &ok, 1);
        char go = 0;
        (void)!read(toChild[0], &go, 1);
        _exit(0);  // the handle is never closed: the process's end frees it
    }
    char ok = 0;
    ASSERT_EQ(read(fromChild[0], &ok, 1), 1);
    EXPECT_EQ(ok, 'y');
    HANDLE h = CreateMutexW(nullptr, false, L"kvi_child");
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);  // the child holds it
    CloseHandle(h);
    (void)!write(toChild[1], "x", 1);
    int status = 0;
    // Waiting for the child makes sure its exit has freed the lock before the second probe.
    waitpid(child, &status, 0);
    h = CreateMutexW(nullptr, false, L"kvi_child");
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(h);
    for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) close(fd);
}

using kvtest::Env;

TEST(InstanceFolder, IsPrivateToTheUserOrRefused) {
    const std::string base = kvtest::MakeTempDir();
    const std::string uid = std::to_string(getuid());
    {
        // With XDG_RUNTIME_DIR set, the folder is a fixed subfolder of it with no user id.
        const Env runtime("XDG_RUNTIME_DIR", base.c_str());
        EXPECT_EQ(InstanceFolder(), base + "/kovrin");
    }
    const Env noRuntime("XDG_RUNTIME_DIR", nullptr);
    // Without XDG_RUNTIME_DIR, the folder goes under TMPDIR with the user id in its name, and is
    // created with mode 0700.
    const Env tmp("TMPDIR", base.c_str());
    const std::string own = base + "/kovrin-" + uid;
    EXPECT_EQ(InstanceFolder(), own);
    struct stat st {};
    ASSERT_EQ(stat(own.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Others may write into it: someone could stand in for our lock or socket.
    chmod(own.c_str(), 0777);
    // A folder others can write into gives an empty path, and creating a mutex then fails with
    // ERROR_ACCESS_DENIED.
    EXPECT_EQ(InstanceFolder(), "");
    EXPECT_EQ(CreateMutexW(nullptr, false, L"kvi_app"), 0u);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    std::filesystem::remove_all(own);
    // A link planted where the folder goes is not followed.
    std::filesystem::create_directory(base + "/elsewhere");
    std::filesystem::create_directory_symlink(base + "/elsewhere", own);
    EXPECT_EQ(InstanceFolder(), "");
}

// --- the running instance and a second start --------------------------------------------

// A main window of this process, listening for second starts, that records
// the messages it is sent.
class MainWindow {
public:
    // Registers the widget as a window and installs a procedure that records every message. For
    // WM_COPYDATA it copies the data out, runs onCopyData, then answers 77. The class is set last
    // so FindWindowW can find the window by class.
    explicit MainWindow(const wchar_t* className = kMainWindowClass) {
        widget_.resize(100, 80);
        wnd = RegisterWindow(&widget_);
        SetWindowProcedure(wnd, [this](TMessage& m) {
            Received r{m.Msg, m.WParam, m.LParam, {}, 0};
            if (m.Msg == WM_COPYDATA) {
                const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(m.LParam);
                const auto* bytes = static_cast<const std::uint8_t*>(data->lpData);
                // The COPYDATASTRUCT data lives only for the duration of the call, so the bytes
                // are copied out.
                r.copied.assign(bytes, bytes + data->cbData);
                r.tag = data->dwData;
                // onCopyData runs before Result is set, so a nested loop in it holds back the
                // sender's answer.
                if (onCopyData) onCopyData();
                m.Result = 77;
            }
            received.push_back(r);
        });
        SetWindowClass(wnd, className);
    }
    // Clearing the procedure before the widget goes stops callbacks into a destroyed object.
    ~MainWindow() { SetWindowProcedure(wnd, nullptr); }

    struct Received {
        std::uint32_t msg;
        WPARAM wParam;
        LPARAM lParam;
        std::vector<std::uint8_t> copied;
        std::uintptr_t tag;
    };
    HWND wnd = 0;
    std::vector<Received> received;
    std::function<void()> onCopyData;

private:
    QWidget widget_;
};

int Beside(std::function<int()> second) { return vcl::testing::SecondInstance({L"kovrin"}, std::move(second)); }

TEST(InstanceServer, HandsMessagesToTheMainWindowAndWaitsForItsAnswer) {
    MainWindow main;
    bool dispatchReturned = false;
    main.onCopyData = [&] {
        // The handler may ask the user something: a loop runs inside it.
        QEventLoop nested;
        QTimer::singleShot(30, &nested, &QEventLoop::quit);
        nested.exec();
        dispatchReturned = true;
    };
    std::atomic<bool> returnedAfterDispatch{false};
    const int rc = Beside([&] {
        const HWND remote = FindWindowW(kMainWindowClass, nullptr);
        if (remote == 0) return 1;
        const std::vector<std::uint8_t> path = {'a', 0, '.', 0, 'b', 0};
        COPYDATASTRUCT data;
        data.dwData = 0x48064806;
        data.cbData = static_cast<std::uint32_t>(path.size());
        data.lpData = path.data();
        if (SendMessageW(remote, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)) != 77) return 2;
        // dispatchReturned is already true when SendMessageW returns, which shows the reply waited
        // for the handler's nested loop.
        returnedAfterDispatch = dispatchReturned;
        if (SendMessageW(remote, WM_SYSCOMMAND, SC_RESTORE, -1) != 0) return 3;
        // Other messages mean nothing between processes: answered 0, never seen.
        if (SendMessageW(remote, WM_PAINT, 0, 0) != 0) return 4;
        if (!SetForegroundWindow(remote)) return 5;
        // Each return code from 1 to 6 names the step that failed; 0 means every step passed.
        return IsIconic(remote) ? 6 : 0;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(returnedAfterDispatch);
    ASSERT_EQ(main.received.size(), 2u);
    EXPECT_EQ(main.received[0].msg, WM_COPYDATA);
    EXPECT_EQ(main.received[0].tag, 0x48064806u);
    EXPECT_EQ(main.received[0].copied, (std::vector<std::uint8_t>{'a', 0, '.', 0, 'b', 0}));
    EXPECT_EQ(main.received[1].msg, WM_SYSCOMMAND);
    EXPECT_EQ(main.received[1].wParam, SC_RESTORE);
    EXPECT_EQ(main.received[1].lParam, -1);
    // SetForegroundWindow from the second start is counted once against the main window.
    EXPECT_EQ(detail::ForegroundRequests(main.wnd), 1);
}

TEST(InstanceServer, OnlyTheMainWindowsClassIsFound) {
    EXPECT_EQ(Beside([] { return FindWindowW(kMainWindowClass, nullptr) == 0 ? 0 : 1; }), 0);  // none listens
    MainWindow main;
    EXPECT_EQ(Beside([] {
                  // Only a lookup by the main class with no title succeeds; another class, or the
                  // main class with a title, finds nothing.
                  const bool other = FindWindowW(L"TFormLayer", nullptr) != 0;
                  const bool titled = FindWindowW(kMainWindowClass, L"kovrin+") != 0;
                  const bool main = FindWindowW(kMainWindowClass, nullptr) != 0;
                  return !other && !titled && main ? 0 : 1;
              }),
              0);
}

// Connects to the running instance's socket as any local program could.
int RawConnect() {
    // The socket lives in InstanceFolder, named with the user id.
    const std::string path = InstanceFolder() + "/kvi_app-" + std::to_string(getuid());
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    path.copy(addr.sun_path, path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

TEST(InstanceServer, HostileFramesCloseTheirConnectionAndServingGoesOn) {
    MainWindow main;
    std::vector<std::uint8_t> oversized(detail::kFrameHeaderSize, 0);
    oversized[0] = 2;
    // Size bytes 01 00 01 00, read little-endian, are 65536 + 1.
    oversized[32] = 1;  // 65,537 bytes announced
    oversized[34] = 1;
    std::vector<std::uint8_t> cut = Bytes(Frame(FrameKind::kSendMessage, WM_COPYDATA, {1, 2, 3, 4}));
    // Dropping the last two bytes leaves the payload incomplete, so the server keeps waiting until
    // the client closes.
    cut.resize(cut.size() - 2);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool serverCloses;  // else the client gives up half-way
    };
    const Case cases[] = {
        {"garbage", std::vector<std::uint8_t>(64, 0xEE), true},
        {"a reply sent as a request", Bytes(Frame(FrameKind::kReply, 0)), true},
        {"payload over 64 KiB", oversized, true},
        {"cut frame", cut, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int rc = Beside([&] {
            const int fd = RawConnect();
            if (fd < 0) return 1;
            send(fd, c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL);
            if (c.serverCloses) {
                std::uint8_t b = 0;
                if (recv(fd, &b, 1, 0) != 0) return 2;  // closed, nothing answered
            }
            close(fd);
            // The main window is still found after each bad connection, so serving went on.
            return FindWindowW(kMainWindowClass, nullptr) != 0 ? 0 : 3;
        });
        EXPECT_EQ(rc, 0);
    }
    // No hostile frame reached the window procedure.
    EXPECT_TRUE(main.received.empty());
}

TEST(InstanceServer, EndsWithItsWindowAndTheNextMainWindowListens) {
    { MainWindow first; }
    // The first window is created and destroyed at once; the second must then take over listening.
    MainWindow second;
    EXPECT_EQ(Beside([] {
                  const HWND remote = FindWindowW(kMainWindowClass, nullptr);
                  return remote != 0 && SetForegroundWindow(remote) ? 0 : 1;
              }),
              0);
    EXPECT_EQ(detail::ForegroundRequests(second.wnd), 1);
}

}  // namespace
}  // namespace win
