// link_test.cpp: the link between two copies, with real processes on real sockets.
//
// Built on the link alone: CoreInput is replaced here so each test sees exactly what reached
// the running copy's queue. The running copy is a forked child that waits on the link's handle
// the way a device does, serves it, and writes every input it queued to a pipe.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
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
#include "platform/link/link_names.h"
#include "platform/link/link_record.h"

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

constexpr const char* CLASS_NAME = "TOVRIN";
constexpr const char* TITLE = "Tovrin";
constexpr const char* DISPLAY = ":3";

std::vector<uint8_t> Record(LinkRequest request, const char* className, const char* title,
                            const char* displayKey) {
    std::vector<uint8_t> bytes(LINK_RECORD_BYTES);
    EXPECT_TRUE(MakeLinkRecord(request, className, title, displayKey, bytes.data()));
    return bytes;
}

// The post an earlier build of the link accepted: any message with any parameters.
std::vector<uint8_t> EarlierPost(uint32_t message, uint64_t wParam, int64_t lParam) {
    struct {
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
    } record;
    std::memset(&record, 0, sizeof record);
    std::memcpy(record.magic, "TVLK", 4);
    record.version = 1;
    record.request = 2;
    record.message = message;
    record.wParam = wParam;
    record.lParam = lParam;
    record.classLength = 6;
    record.titleLength = 6;
    std::memcpy(record.className, CLASS_NAME, 6);
    std::memcpy(record.title, TITLE, 6);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
    return std::vector<uint8_t>(bytes, bytes + sizeof record);
}

// A running copy in a child process; one that is busy serves nothing for its first busyMs.
struct Server {
    pid_t pid = -1;
    int deliveries = -1; // read end
};

Server StartServer(const std::string& directory, const char* display, int32_t busyMs = 0) {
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
        LinkConfigure(directory.c_str(), display);
        LinkPublish(CLASS_NAME, TITLE);
        char byte = LinkWaitHandle() >= 0 ? 'R' : 'F';
        (void)write(ready[1], &byte, 1);
        close(ready[1]);
        std::this_thread::sleep_for(std::chrono::milliseconds(busyMs));
        int64_t end = NowMs() + 60000;
        while (NowMs() < end && getppid() != 1) {
            pollfd watch{LinkWaitHandle(), POLLIN, 0};
            poll(&watch, 1, 100);
            LinkService();
        }
        _exit(0);
    }
    close(ready[1]);
    close(deliveries[1]);
    char byte = 0;
    pollfd watch{ready[0], POLLIN, 0};
    if (poll(&watch, 1, 10000) != 1 || read(ready[0], &byte, 1) != 1 || byte != 'R') {
        ADD_FAILURE() << "the serving child did not start listening";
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

// What the child queued, waiting up to waitMs for at least `expected` inputs.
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

// The serving child delivers within milliseconds, but a loaded machine may hold its process back
// for seconds: a delivery is waited for generously. That no more come is seen in a short while,
// which a loaded machine can only make easier to pass, never fail.
constexpr int32_t DELIVERY_MS = 10000;
constexpr int32_t QUIET_MS = 200;

// Exactly what the child queued: `expected` inputs waited for, then any more in QUIET_MS.
std::vector<Delivered> DeliveriesThenQuiet(Server* server, size_t expected) {
    std::vector<Delivered> found = Deliveries(server, expected, DELIVERY_MS);
    std::vector<Delivered> more = Deliveries(server, 1, QUIET_MS);
    found.insert(found.end(), more.begin(), more.end());
    return found;
}

bool IsResume(const Delivered& one) {
    return one.input == INPUT_RESUME && one.a == 0 && one.b == 0;
}

std::string OnlyFile(const std::string& directory, const char* suffix) {
    std::string found;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        if (entry.path().extension() == suffix) {
            found = entry.path().string();
        }
    }
    return found;
}

ino_t InodeOf(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// True when nobody holds the lock: it can be taken (and is let go again at once).
bool LockIsFree(const std::string& path) {
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        return true;
    }
    bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return free;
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

// Sends the bytes on a connection of their own and returns the answer.
std::string Exchange(const std::string& path, const std::vector<uint8_t>& bytes) {
    int fd = ConnectRaw(path);
    if (fd < 0) {
        ADD_FAILURE() << "cannot connect to " << path;
        return {};
    }
    EXPECT_EQ(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
    shutdown(fd, SHUT_WR);
    std::string answer = AnswerOf(fd);
    close(fd);
    return answer;
}

// A child that runs `body` and reports one byte through a pipe; the parent reads it later.
struct Child {
    pid_t pid = -1;
    int report = -1;
};

template <typename Body> Child StartChild(Body body) {
    int report[2];
    if (pipe(report) != 0) {
        return {};
    }
    pid_t pid = fork();
    if (pid == 0) {
        close(report[0]);
        char byte = body();
        (void)write(report[1], &byte, 1);
        for (int i = 0; i < 600 && getppid() != 1; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        _exit(0);
    }
    close(report[1]);
    return Child{pid, report[0]};
}

// The child's byte, or 0 when none came within waitMs.
char ReportOf(const Child& child, int32_t waitMs) {
    pollfd watch{child.report, POLLIN, 0};
    char byte = 0;
    if (poll(&watch, 1, waitMs) != 1 || read(child.report, &byte, 1) != 1) {
        return 0;
    }
    return byte;
}

void StopChild(Child* child) {
    if (child->pid > 0) {
        kill(child->pid, SIGKILL);
        waitpid(child->pid, nullptr, 0);
        child->pid = -1;
    }
    if (child->report >= 0) {
        close(child->report);
        child->report = -1;
    }
}

class LinkTest : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/tovrin-link-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
        deliveredHere.clear();
        LinkConfigure(directory.c_str(), DISPLAY);
    }
    void TearDown() override {
        StopServer(&server);
        StopChild(&child);
        LinkConfigure("", "");
        std::filesystem::remove_all(directory);
    }
    std::string directory;
    Server server;
    Child child;
};

} // namespace

// The link's only way into the program.
void CoreInput(DeviceInput input, int32_t a, int32_t b) {
    Delivered one{input, a, b};
    if (deliveredFd >= 0) {
        (void)write(deliveredFd, &one, sizeof one);
    } else {
        deliveredHere.push_back(one);
    }
}

TEST_F(LinkTest, SecondStartFindsTheRunningCopyAndResumesIt) {
    server = StartServer(directory, DISPLAY);
    EXPECT_TRUE(LinkFind(CLASS_NAME, TITLE));
    EXPECT_TRUE(LockIsFree(OnlyFile(directory, ".lock"))) << "a start that found a copy holds on";
    EXPECT_TRUE(LinkResume(CLASS_NAME, TITLE));
    std::vector<Delivered> got = DeliveriesThenQuiet(&server, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(IsResume(got[0]));
}

// A copy that is alive is the running copy however long it takes to answer, and a stopped one
// that cannot answer at all is still found: the start leaves its resume queued at the copy's
// socket, and the copy takes it once it runs again.
TEST_F(LinkTest, ALiveCopyIsFoundWhetherBusyOrStopped) {
    struct Case {
        const char* what;
        int32_t busyMs;
        bool stopped;
        int64_t boundMs; // how long the find may take: generous, for a loaded machine
    };
    const Case cases[] = {
        // A find waits out the busy time; one beside a stopped copy takes milliseconds.
        {"busy longer than two earlier waits of five seconds", 11000, false, 30000},
        {"stopped", 0, true, 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server = StartServer(directory, DISPLAY, c.busyMs);
        if (c.stopped) {
            ASSERT_EQ(kill(server.pid, SIGSTOP), 0);
        }
        int64_t start = NowMs();
        EXPECT_TRUE(LinkFind(CLASS_NAME, TITLE)) << "a live copy was taken for none";
        EXPECT_LT(NowMs() - start, c.boundMs);
        EXPECT_TRUE(LinkResume(CLASS_NAME, TITLE));
        EXPECT_LT(NowMs() - start, c.boundMs) << "the resume waited again";
        if (c.stopped) {
            EXPECT_TRUE(Deliveries(&server, 1, QUIET_MS).empty()) << "a stopped copy served";
            ASSERT_EQ(kill(server.pid, SIGCONT), 0);
        }
        std::vector<Delivered> got = DeliveriesThenQuiet(&server, 1);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_TRUE(IsResume(got[0]));
        StopServer(&server);
        LinkShutdown();
    }
}

// Starts beside a stopped copy fill its queue of connections; a start after that still finds
// the copy (it cannot leave a request of its own), and once the copy runs again it comes forward.
TEST_F(LinkTest, AStoppedCopyWithAFullQueueIsStillFound) {
    server = StartServer(directory, DISPLAY);
    ASSERT_EQ(kill(server.pid, SIGSTOP), 0);
    for (int start = 0; start < 12; ++start) {
        SCOPED_TRACE("start " + std::to_string(start + 1));
        int64_t begun = NowMs();
        EXPECT_TRUE(LinkFind(CLASS_NAME, TITLE)) << "a live copy was taken for none";
        EXPECT_TRUE(LinkResume(CLASS_NAME, TITLE));
        // A full queue is retried for a second; the rest of the bound is for a loaded machine.
        EXPECT_LT(NowMs() - begun, 10000);
        LinkShutdown();
    }
    ASSERT_EQ(kill(server.pid, SIGCONT), 0);
    std::vector<Delivered> got = Deliveries(&server, 1, DELIVERY_MS);
    ASSERT_FALSE(got.empty());
    EXPECT_TRUE(IsResume(got[0]));
}

// SIGQUIT ends a copy with its default action, but its socket goes first.
TEST_F(LinkTest, ACopyEndedBySigquitLeavesNoSocket) {
    rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none); // no core file of the child
    server = StartServer(directory, DISPLAY);
    ASSERT_FALSE(OnlyFile(directory, ".sock").empty());
    ASSERT_EQ(kill(server.pid, SIGQUIT), 0);
    int status = 0;
    ASSERT_EQ(waitpid(server.pid, &status, 0), server.pid);
    server.pid = -1;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGQUIT) << status;
    EXPECT_EQ(OnlyFile(directory, ".sock"), "");
}

TEST_F(LinkTest, OnlyTheExactClassAndTitleAreFound) {
    server = StartServer(directory, DISPLAY);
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
    EXPECT_TRUE(Deliveries(&server, 1, QUIET_MS).empty());
}

TEST_F(LinkTest, OnlyACopyOnTheSameDisplayIsFound) {
    server = StartServer(directory, DISPLAY);
    struct Case {
        const char* display;
        bool found;
    };
    const Case cases[] = {
        {":3", true},   {":3.0", true},    {"unix:3", true},     {"unix:3.1", true}, {":4", false},
        {":30", false}, {"host:3", false}, {"wayland-3", false}, {"", false},
    };
    size_t resumes = 0;
    for (const Case& c : cases) {
        LinkConfigure(directory.c_str(), c.display);
        EXPECT_EQ(LinkFind(CLASS_NAME, TITLE), c.found) << c.display;
        EXPECT_EQ(LinkResume(CLASS_NAME, TITLE), c.found) << c.display;
        resumes += c.found ? 1 : 0;
    }
    std::vector<Delivered> got = DeliveriesThenQuiet(&server, resumes);
    EXPECT_EQ(got.size(), resumes);
}

TEST_F(LinkTest, NamesAndDisplayAreProvenInTheExchangeNotTakenFromTheSocketName) {
    server = StartServer(directory, DISPLAY);
    std::string path = OnlyFile(directory, ".sock");
    ASSERT_FALSE(path.empty());
    // Right socket, wrong names: as if two names shared a hash.
    struct Case {
        const char* className;
        const char* title;
        const char* displayKey;
    };
    const Case cases[] = {
        {CLASS_NAME, "Impostor", "x11:3"},
        {"IMPOSTOR", TITLE, "x11:3"},
        {CLASS_NAME, TITLE, "x11:4"},
        {CLASS_NAME, TITLE, ":3"},
    };
    std::string no(8, '\0');
    std::memcpy(no.data(), "TVLK", 4);
    for (const Case& c : cases) {
        for (LinkRequest request : {LINK_REQUEST_FIND, LINK_REQUEST_RESUME}) {
            EXPECT_EQ(Exchange(path, Record(request, c.className, c.title, c.displayKey)), no)
                << c.className << " / " << c.title << " / " << c.displayKey;
        }
    }
    EXPECT_TRUE(Deliveries(&server, 1, QUIET_MS).empty());
}

TEST_F(LinkTest, AnythingButAFindOrAResumeIsDroppedWithoutAnAnswer) {
    server = StartServer(directory, DISPLAY);
    std::string path = OnlyFile(directory, ".sock");
    ASSERT_FALSE(path.empty());
    auto spoiled = [](size_t at, uint8_t value) {
        std::vector<uint8_t> bytes = Record(LINK_REQUEST_RESUME, CLASS_NAME, TITLE, "x11:3");
        bytes[at] = value;
        return bytes;
    };
    std::vector<uint8_t> cut = Record(LINK_REQUEST_RESUME, CLASS_NAME, TITLE, "x11:3");
    cut.pop_back();
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"an earlier build's quit with 7", EarlierPost(0x12, 7, 0)},
        {"an earlier build's close", EarlierPost(0x10, 0, 0)},
        {"an earlier build's focus loss", EarlierPost(0x8, 0, 0)},
        {"an earlier build's pen-down", EarlierPost(0x201, 1, 0x00F00078)},
        {"an earlier build's resume", EarlierPost(0x400, 0, 0)},
        {"wrong magic", spoiled(0, 'X')},
        {"unknown version", spoiled(4, 3)},
        {"unknown request", spoiled(8, 3)},
        {"the message number as the request", spoiled(9, 4)},
        {"class length short of the name", spoiled(12, 3)},
        {"title not padded with zeros", spoiled(24 + 256 + 200, 'x')},
        {"zero inside the class", spoiled(26, 0)},
        {"one byte short", cut},
        {"nothing", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Exchange(path, c.bytes), "") << c.what;
    }
    EXPECT_TRUE(Deliveries(&server, 1, QUIET_MS).empty());
    // Still serving well-formed ones afterwards.
    EXPECT_TRUE(LinkResume(CLASS_NAME, TITLE));
    std::vector<Delivered> got = DeliveriesThenQuiet(&server, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(IsResume(got[0]));
}

TEST_F(LinkTest, SilentAndSlowPeersDoNotHoldUpOthers) {
    server = StartServer(directory, DISPLAY);
    std::string path = OnlyFile(directory, ".sock");
    ASSERT_FALSE(path.empty());
    // Sixteen peers connect: half say nothing, half send half a record; all then keep quiet.
    std::vector<int> idle;
    std::vector<uint8_t> record = Record(LINK_REQUEST_RESUME, CLASS_NAME, TITLE, "x11:3");
    for (int i = 0; i < 16; ++i) {
        int fd = ConnectRaw(path);
        ASSERT_GE(fd, 0);
        if (i % 2 == 1) {
            ASSERT_EQ(send(fd, record.data(), record.size() / 2, MSG_NOSIGNAL),
                      static_cast<ssize_t>(record.size() / 2));
        }
        idle.push_back(fd);
    }
    EXPECT_TRUE(LinkResume(CLASS_NAME, TITLE));
    std::vector<Delivered> got = Deliveries(&server, 1, DELIVERY_MS);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(IsResume(got[0]));
    // The idle peers are let go after their short deadline, without an answer.
    for (int fd : idle) {
        EXPECT_EQ(AnswerOf(fd), "");
        close(fd);
    }
}

TEST_F(LinkTest, SocketLeftByACrashedCopyIsReplaced) {
    server = StartServer(directory, DISPLAY);
    StopServer(&server); // killed: its socket file stays behind
    ASSERT_FALSE(OnlyFile(directory, ".sock").empty());
    EXPECT_FALSE(LinkFind(CLASS_NAME, TITLE));
    LinkShutdown();

    // The next start takes the name over and can be found in turn.
    server = StartServer(directory, DISPLAY);
    EXPECT_TRUE(LinkFind(CLASS_NAME, TITLE));
    EXPECT_TRUE(LinkResume(CLASS_NAME, TITLE));
    EXPECT_EQ(Deliveries(&server, 1, DELIVERY_MS).size(), 1u);
}

TEST_F(LinkTest, LiveCopyIsNotReplacedAndOwnWindowIsNotAnotherCopy) {
    server = StartServer(directory, DISPLAY);
    std::string path = OnlyFile(directory, ".sock");
    ino_t live = InodeOf(path);
    LinkPublish(CLASS_NAME, TITLE); // refused: a live copy owns the name
    EXPECT_EQ(LinkWaitHandle(), -1);
    EXPECT_EQ(InodeOf(path), live);
    EXPECT_TRUE(LinkResume(CLASS_NAME, TITLE));
    EXPECT_EQ(Deliveries(&server, 1, DELIVERY_MS).size(), 1u);
    StopServer(&server);

    LinkPublish(CLASS_NAME, TITLE);
    EXPECT_GE(LinkWaitHandle(), 0);
    // This copy's own window is not another copy, and asking must not wait for an answer that
    // only this very loop could give.
    EXPECT_FALSE(LinkFind(CLASS_NAME, TITLE));
    EXPECT_FALSE(LinkResume(CLASS_NAME, TITLE));
    LinkShutdown();
    EXPECT_EQ(OnlyFile(directory, ".sock"), "") << "the socket is removed at shutdown";
    EXPECT_EQ(LinkWaitHandle(), -1);
}

TEST_F(LinkTest, AStartThatFindsNothingHoldsTheClaimUntilItsSocketListens) {
    EXPECT_FALSE(LinkFind(CLASS_NAME, TITLE));
    std::string lock = OnlyFile(directory, ".lock");
    ASSERT_FALSE(lock.empty());
    EXPECT_FALSE(LockIsFree(lock));
    // A second start meanwhile waits instead of finding nothing.
    std::string where = directory;
    child = StartChild([where] {
        LinkConfigure(where.c_str(), "unix:3.0");
        return LinkFind(CLASS_NAME, TITLE) ? 'T' : 'F';
    });
    EXPECT_EQ(ReportOf(child, 500), 0) << "the second start did not wait";
    LinkPublish(CLASS_NAME, TITLE);
    EXPECT_TRUE(LockIsFree(lock)) << "the claim outlived the publishing";
    // Serve the waiting start until it has its answer.
    char report = 0;
    int64_t end = NowMs() + 10000;
    while (report == 0 && NowMs() < end) {
        pollfd watch{LinkWaitHandle(), POLLIN, 0};
        poll(&watch, 1, 10);
        LinkService();
        report = ReportOf(child, 0);
    }
    EXPECT_EQ(report, 'T');
}

TEST_F(LinkTest, AStuckClaimIsWaitedForBoundedlyAndItsHalfMadeSocketIsNotTaken) {
    // Another start holds the claim and has bound its socket but not yet listened on it: to a
    // connect it looks exactly like a socket left by a crash.
    std::string where = directory;
    child = StartChild([where] {
        LinkConfigure(where.c_str(), DISPLAY);
        if (LinkFind(CLASS_NAME, TITLE)) {
            return 'T';
        }
        std::string path = where + "/" + LinkFileStem(CLASS_NAME, TITLE, "x11:3") + ".sock";
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        return bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ? 'B'
                                                                                          : 'E';
    });
    ASSERT_EQ(ReportOf(child, 5000), 'B');
    std::string path = OnlyFile(directory, ".sock");
    ino_t halfMade = InodeOf(path);
    ASSERT_NE(halfMade, 0u);

    int64_t start = NowMs();
    EXPECT_FALSE(LinkFind(CLASS_NAME, TITLE));
    int64_t waited = NowMs() - start;
    // The claim is waited for 10 s: a loaded machine can only make the wait longer, and the
    // upper bound leaves it 20 s more, short of forever.
    EXPECT_GE(waited, 9000) << "gave up on the other start too soon";
    EXPECT_LT(waited, 30000) << "waited without bound";
    LinkPublish(CLASS_NAME, TITLE);
    EXPECT_EQ(LinkWaitHandle(), -1) << "published without the claim";
    EXPECT_EQ(InodeOf(path), halfMade) << "took the socket of the start holding the claim";

    // Once that start is gone, its leftover socket is replaced as any crashed copy's is.
    StopChild(&child);
    EXPECT_FALSE(LinkFind(CLASS_NAME, TITLE));
    LinkPublish(CLASS_NAME, TITLE);
    EXPECT_GE(LinkWaitHandle(), 0);
    int fd = ConnectRaw(path);
    EXPECT_GE(fd, 0) << "the leftover socket was not replaced by a listening one";
    if (fd >= 0) {
        close(fd);
    }
}

TEST_F(LinkTest, PeerOfAnotherUserIsRefused) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to run a peer as another user";
    }
    LinkPublish(CLASS_NAME, TITLE); // this process is the running copy
    std::string path = OnlyFile(directory, ".sock");
    ASSERT_FALSE(path.empty());
    // Open the way through the file system, so only the credential check stands between.
    ASSERT_EQ(chmod(directory.c_str(), 0711), 0);
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    pid_t peer = fork();
    if (peer == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) {
            _exit(3);
        }
        int fd = ConnectRaw(path);
        if (fd < 0) {
            _exit(2);
        }
        std::vector<uint8_t> record = Record(LINK_REQUEST_RESUME, CLASS_NAME, TITLE, "x11:3");
        (void)send(fd, record.data(), record.size(), MSG_NOSIGNAL);
        _exit(AnswerOf(fd).empty() ? 0 : 1);
    }
    ASSERT_GT(peer, 0);
    int status = -1;
    int64_t end = NowMs() + 10000;
    while (NowMs() < end && waitpid(peer, &status, WNOHANG) == 0) {
        LinkService();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (status == -1) {
        kill(peer, SIGKILL);
        waitpid(peer, &status, 0);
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
            EXPECT_NE(OnlyFile(target, ".sock"), "")
                << c.what << ": the socket is in the directory";
        } else {
            EXPECT_FALSE(listening) << c.what;
        }
        // A directory handed to the link directly is held to the same rule.
        LinkConfigure(target.c_str(), ":0");
        LinkPublish(CLASS_NAME, TITLE);
        EXPECT_EQ(LinkWaitHandle() >= 0, c.usable) << c.what << ", handed to the link";
        LinkConfigure("", "");
    }
    if (saved != nullptr) {
        setenv("XDG_RUNTIME_DIR", savedValue.c_str(), 1);
    } else {
        unsetenv("XDG_RUNTIME_DIR");
    }
    std::filesystem::remove_all(runtime);
}
