// link_test.cpp: the link between two running copies, with real processes on real sockets.
//
// Built on the link library alone: CoreInput is replaced here so each test sees exactly what
// reached the running copy's queue. The running copy is a forked child that serves its socket
// the way a device's wait does and writes every input it handed over to a pipe.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/device.h"
#include "platform/link/link.h"

namespace {

struct Delivered {
    DeviceInput input;
    int32_t a;
    int32_t b;
};

int deliveredFd = -1;                 // in a serving child: where its queue is reported
std::vector<Delivered> deliveredHere; // in this process

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The records as they travel, written out here so the test can also send wrong ones.
struct WireRecord {
    char magic[4];
    uint32_t version;
    uint32_t request;
    uint32_t message;
    uint64_t wParam;
    int64_t lParam;
    uint32_t classLength;
    uint32_t titleLength;
    char className[256];
    char title[256];
};

WireRecord ResumeRecord(const char* className, const char* title, uint32_t message) {
    WireRecord record;
    std::memset(&record, 0, sizeof record);
    std::memcpy(record.magic, "TVLK", 4);
    record.version = 1;
    record.request = 2;
    record.message = message;
    record.classLength = static_cast<uint32_t>(std::strlen(className));
    record.titleLength = static_cast<uint32_t>(std::strlen(title));
    std::memcpy(record.className, className, record.classLength);
    std::memcpy(record.title, title, record.titleLength);
    return record;
}

// A running copy in a child process.
struct Server {
    pid_t pid = -1;
    int deliveries = -1; // read end
};

constexpr const char* CLASS_NAME = "TOVRIN";
constexpr const char* TITLE = "Tovrin";

Server StartServer(const std::string& directory, const char* className, const char* title) {
    int ready[2];
    int deliveries[2];
    if (pipe(ready) != 0 || pipe(deliveries) != 0) {
        return {};
    }
    pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        close(deliveries[0]);
        deliveredFd = deliveries[1];
        LinkConfigure(directory.c_str(), "");
        LinkPublish(className, title);
        char byte = 'R';
        (void)write(ready[1], &byte, 1);
        close(ready[1]);
        int64_t end = NowMs() + 30000;
        while (NowMs() < end && getppid() != 1) {
            LinkService();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        _exit(0);
    }
    close(ready[1]);
    close(deliveries[1]);
    char byte = 0;
    pollfd watch{ready[0], POLLIN, 0};
    if (poll(&watch, 1, 10000) != 1 || read(ready[0], &byte, 1) != 1) {
        ADD_FAILURE() << "the serving child did not start";
    }
    close(ready[0]);
    fcntl(deliveries[0], F_SETFL, O_NONBLOCK);
    return Server{pid, deliveries[0]};
}

void StopServer(Server* server) {
    if (server->pid > 0) {
        kill(server->pid, SIGKILL);
        waitpid(server->pid, nullptr, 0);
        server->pid = -1;
    }
    if (server->deliveries >= 0) {
        close(server->deliveries);
        server->deliveries = -1;
    }
}

// What the child queued, waiting up to waitMs for at least `expected` messages.
std::vector<Delivered> Deliveries(Server* server, size_t expected, int32_t waitMs) {
    std::vector<Delivered> found;
    int64_t end = NowMs() + waitMs;
    for (;;) {
        Delivered one;
        while (read(server->deliveries, &one, sizeof one) == static_cast<ssize_t>(sizeof one)) {
            found.push_back(one);
        }
        if (found.size() >= expected || NowMs() >= end) {
            return found;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::string OnlySocket(const std::string& directory) {
    std::string found;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        if (entry.is_socket()) {
            found = entry.path().string();
        }
    }
    return found;
}

int ConnectRaw(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    timeval timeout{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    return fd;
}

// What the running copy answered: the bytes it sent before closing (empty: no answer).
std::string AnswerOf(int fd) {
    std::string answer;
    char buffer[64];
    ssize_t got = 0;
    while ((got = recv(fd, buffer, sizeof buffer, 0)) > 0) {
        answer.append(buffer, static_cast<size_t>(got));
    }
    return answer;
}

class LinkTest : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/tovrin-link-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
        deliveredHere.clear();
        LinkConfigure(directory.c_str(), "");
    }
    void TearDown() override {
        StopServer(&server);
        LinkConfigure("", "");
        std::filesystem::remove_all(directory);
    }
    std::string directory;
    Server server;
};

} // namespace

// The link's only way into the program: input for the top-level window.
void CoreInput(DeviceInput input, int32_t a, int32_t b) {
    Delivered one{input, a, b};
    if (deliveredFd >= 0) {
        (void)write(deliveredFd, &one, sizeof one);
    } else {
        deliveredHere.push_back(one);
    }
}

TEST_F(LinkTest, SecondStartFindsTheRunningCopyAndResumesIt) {
    server = StartServer(directory, CLASS_NAME, TITLE);
    EXPECT_TRUE(LinkFind(CLASS_NAME, TITLE));
    EXPECT_TRUE(LinkResume(CLASS_NAME, TITLE));
    std::vector<Delivered> got = Deliveries(&server, 1, 5000);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].input, INPUT_RESUME);
    EXPECT_EQ(got[0].a, 0);
    EXPECT_EQ(got[0].b, 0);
}

TEST_F(LinkTest, OnlyTheResumeReachesTheRunningCopy) {
    server = StartServer(directory, CLASS_NAME, TITLE);
    std::string path = OnlySocket(directory);
    ASSERT_FALSE(path.empty());
    struct Case {
        const char* what;
        uint32_t message;
        uint64_t wParam;
        int64_t lParam;
    };
    const Case cases[] = {
        {"another message", 0x10, 0, 0},
        {"the resume with a wParam", 0x400, 7, 0},
        {"the resume with an lParam", 0x400, 0, -3},
    };
    for (const Case& c : cases) {
        WireRecord record = ResumeRecord(CLASS_NAME, TITLE, c.message);
        record.wParam = c.wParam;
        record.lParam = c.lParam;
        int fd = ConnectRaw(path);
        ASSERT_GE(fd, 0) << c.what;
        ASSERT_EQ(send(fd, &record, sizeof record, MSG_NOSIGNAL),
                  static_cast<ssize_t>(sizeof record))
            << c.what;
        std::string answer = AnswerOf(fd);
        close(fd);
        ASSERT_EQ(answer.size(), 8u) << c.what;
        EXPECT_EQ(answer[4], 0) << c.what << ": not taken";
    }
    EXPECT_TRUE(Deliveries(&server, 1, 200).empty());
}

TEST_F(LinkTest, OnlyTheExactClassAndTitleAreFound) {
    server = StartServer(directory, CLASS_NAME, TITLE);
    struct Case {
        const char* className;
        const char* title;
    };
    const Case cases[] = {
        {"TOVRIN", "Other"},   {"Other", "Tovrin"},  {"tovrin", "Tovrin"},
        {"TOVRIN", "Tovrin "}, {"TOVRINTovrin", ""}, {"", "TOVRINTovrin"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(LinkFind(c.className, c.title)) << c.className << " / " << c.title;
        EXPECT_FALSE(LinkResume(c.className, c.title)) << c.className << " / " << c.title;
    }
    EXPECT_TRUE(Deliveries(&server, 1, 200).empty());
}

TEST_F(LinkTest, NamesAreProvenInTheExchangeNotTakenFromTheSocketName) {
    server = StartServer(directory, CLASS_NAME, TITLE);
    std::string path = OnlySocket(directory);
    ASSERT_FALSE(path.empty());
    // Right socket, wrong names: as if two names shared a hash.
    int fd = ConnectRaw(path);
    ASSERT_GE(fd, 0);
    WireRecord record = ResumeRecord("TOVRIN", "Impostor", 0x400);
    ASSERT_EQ(send(fd, &record, sizeof record, MSG_NOSIGNAL), static_cast<ssize_t>(sizeof record));
    std::string answer = AnswerOf(fd);
    close(fd);
    ASSERT_EQ(answer.size(), 8u);
    EXPECT_EQ(answer.substr(0, 4), "TVLK");
    EXPECT_EQ(answer[4], 0); // not accepted
    EXPECT_TRUE(Deliveries(&server, 1, 200).empty());
}

TEST_F(LinkTest, MalformedRecordsAreDroppedWithoutAnAnswer) {
    server = StartServer(directory, CLASS_NAME, TITLE);
    std::string path = OnlySocket(directory);
    ASSERT_FALSE(path.empty());
    struct Case {
        const char* what;
        void (*spoil)(WireRecord* record);
    };
    const Case cases[] = {
        {"wrong magic", [](WireRecord* r) { r->magic[0] = 'X'; }},
        {"unknown version", [](WireRecord* r) { r->version = 2; }},
        {"unknown request", [](WireRecord* r) { r->request = 9; }},
        {"class length past the field", [](WireRecord* r) { r->classLength = 300; }},
        {"class length short of the name", [](WireRecord* r) { r->classLength = 3; }},
        {"title not padded with zeros", [](WireRecord* r) { r->title[200] = 'x'; }},
        {"zero inside the class", [](WireRecord* r) { r->className[2] = '\0'; }},
    };
    for (const Case& c : cases) {
        WireRecord record = ResumeRecord(CLASS_NAME, TITLE, 0x400);
        c.spoil(&record);
        int fd = ConnectRaw(path);
        ASSERT_GE(fd, 0) << c.what;
        ASSERT_EQ(send(fd, &record, sizeof record, MSG_NOSIGNAL),
                  static_cast<ssize_t>(sizeof record))
            << c.what;
        EXPECT_EQ(AnswerOf(fd), "") << c.what;
        close(fd);
    }
    EXPECT_TRUE(Deliveries(&server, 1, 200).empty());
    // Still serving well-formed ones afterwards.
    EXPECT_TRUE(LinkResume(CLASS_NAME, TITLE));
    EXPECT_EQ(Deliveries(&server, 1, 5000).size(), 1u);
}

TEST_F(LinkTest, SilentAndSlowPeersDoNotHoldUpOthers) {
    server = StartServer(directory, CLASS_NAME, TITLE);
    std::string path = OnlySocket(directory);
    ASSERT_FALSE(path.empty());
    // Sixteen peers connect: half say nothing, half send half a record; all then keep quiet.
    std::vector<int> idle;
    WireRecord record = ResumeRecord(CLASS_NAME, TITLE, 0x400);
    for (int i = 0; i < 16; ++i) {
        int fd = ConnectRaw(path);
        ASSERT_GE(fd, 0);
        if (i % 2 == 1) {
            ASSERT_EQ(send(fd, &record, sizeof record / 2, MSG_NOSIGNAL),
                      static_cast<ssize_t>(sizeof record / 2));
        }
        idle.push_back(fd);
    }
    int64_t start = NowMs();
    EXPECT_TRUE(LinkResume(CLASS_NAME, TITLE));
    std::vector<Delivered> got = Deliveries(&server, 1, 5000);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].input, INPUT_RESUME);
    // The idle peers are let go after their short deadline, without an answer.
    for (int fd : idle) {
        EXPECT_EQ(AnswerOf(fd), "");
        close(fd);
    }
    EXPECT_LT(NowMs() - start, 5000) << "the idle peers were held far past their deadline";
}

TEST_F(LinkTest, SocketLeftByACrashedCopyIsReplaced) {
    server = StartServer(directory, CLASS_NAME, TITLE);
    StopServer(&server); // killed: its socket file stays behind
    std::string stale = OnlySocket(directory);
    ASSERT_FALSE(stale.empty());
    EXPECT_FALSE(LinkFind(CLASS_NAME, TITLE));

    // The next start takes the name over and can be found in turn.
    server = StartServer(directory, CLASS_NAME, TITLE);
    EXPECT_TRUE(LinkFind(CLASS_NAME, TITLE));
    EXPECT_TRUE(LinkResume(CLASS_NAME, TITLE));
    EXPECT_EQ(Deliveries(&server, 1, 5000).size(), 1u);
}

TEST_F(LinkTest, LiveCopyIsNotReplacedAndOwnWindowIsNotAnotherCopy) {
    server = StartServer(directory, CLASS_NAME, TITLE);
    LinkPublish(CLASS_NAME, TITLE); // refused: a live copy owns the name
    EXPECT_TRUE(LinkResume(CLASS_NAME, TITLE));
    EXPECT_EQ(Deliveries(&server, 1, 5000).size(), 1u);
    StopServer(&server);

    LinkPublish(CLASS_NAME, TITLE);
    // This copy's own window is not another copy, and asking must not wait for an answer that
    // only this very loop could give.
    int64_t start = NowMs();
    EXPECT_FALSE(LinkFind(CLASS_NAME, TITLE));
    EXPECT_LT(NowMs() - start, 2000) << "waited for itself";
    LinkShutdown();
    EXPECT_EQ(OnlySocket(directory), "") << "the socket is removed at shutdown";
}

TEST_F(LinkTest, PeerOfAnotherUserIsRefused) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to run a peer as another user";
    }
    LinkPublish(CLASS_NAME, TITLE); // this process is the running copy
    std::string path = OnlySocket(directory);
    ASSERT_FALSE(path.empty());
    // Open the way through the file system, so only the credential check stands between.
    ASSERT_EQ(chmod(directory.c_str(), 0711), 0);
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    pid_t child = fork();
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) {
            _exit(3);
        }
        int fd = ConnectRaw(path);
        if (fd < 0) {
            _exit(2);
        }
        WireRecord record = ResumeRecord(CLASS_NAME, TITLE, 0x400);
        (void)send(fd, &record, sizeof record, MSG_NOSIGNAL);
        _exit(AnswerOf(fd).empty() ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    int status = -1;
    int64_t end = NowMs() + 10000;
    while (NowMs() < end && waitpid(child, &status, WNOHANG) == 0) {
        LinkService();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (status == -1) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: answered, 2: could not connect, 3: no setuid";
    EXPECT_TRUE(deliveredHere.empty());
}

TEST(LinkDirectoryTest, OnlyAPrivateDirectoryOfThisUserIsUsed) {
    char pattern[] = "/tmp/tovrin-dir-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string runtime = pattern;
    std::string target = runtime + "/tovrin";
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    std::string savedValue = saved != nullptr ? saved : "";
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);

    struct Case {
        const char* what;
        bool (*prepare)(const std::string& target, const std::string& runtime);
        bool usable;
    };
    const Case cases[] = {
        {"made afresh", [](const std::string&, const std::string&) { return true; }, true},
        {"already there, private",
         [](const std::string& t, const std::string&) { return mkdir(t.c_str(), 0700) == 0; },
         true},
        {"open to the group",
         [](const std::string& t, const std::string&) {
             return mkdir(t.c_str(), 0700) == 0 && chmod(t.c_str(), 0770) == 0;
         },
         false},
        {"open to everyone",
         [](const std::string& t, const std::string&) {
             return mkdir(t.c_str(), 0700) == 0 && chmod(t.c_str(), 0777) == 0;
         },
         false},
        {"a file",
         [](const std::string& t, const std::string&) {
             int fd = open(t.c_str(), O_CREAT | O_WRONLY, 0600);
             return fd >= 0 && close(fd) == 0;
         },
         false},
        {"a link to a private directory",
         [](const std::string& t, const std::string& r) {
             std::string real = r + "/real";
             return mkdir(real.c_str(), 0700) == 0 && symlink(real.c_str(), t.c_str()) == 0;
         },
         false},
        {"owned by another user",
         [](const std::string& t, const std::string&) {
             return geteuid() == 0 && mkdir(t.c_str(), 0700) == 0 &&
                    chown(t.c_str(), 65534, 65534) == 0;
         },
         false},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(target);
        std::filesystem::remove_all(runtime + "/real");
        if (!c.prepare(target, runtime)) {
            continue; // cannot be set up as this user
        }
        // Never configured: the link takes its directory from the environment when first used.
        LinkConfigure(nullptr, nullptr);
        LinkPublish(CLASS_NAME, TITLE);
        bool listening = LinkWaitHandle() >= 0;
        if (c.usable) {
            EXPECT_TRUE(listening) << c.what;
            struct stat info {};
            ASSERT_EQ(lstat(target.c_str(), &info), 0) << c.what;
            EXPECT_TRUE(S_ISDIR(info.st_mode)) << c.what;
            EXPECT_EQ(info.st_mode & 0777, 0700u) << c.what;
            EXPECT_NE(OnlySocket(target), "") << c.what << ": the socket is in the directory";
        } else {
            EXPECT_FALSE(listening) << c.what;
        }
        LinkShutdown();
    }
    LinkConfigure("", "");
    if (saved != nullptr) {
        setenv("XDG_RUNTIME_DIR", savedValue.c_str(), 1);
    } else {
        unsetenv("XDG_RUNTIME_DIR");
    }
    std::filesystem::remove_all(runtime);
}
