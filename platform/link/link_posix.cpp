// link_posix.cpp: the single-copy link over Unix domain sockets, with a lock that lets exactly
// one of any number of simultaneous starts become the running copy.
//
// Everything lives in a directory only this user can enter. For a class, title and display the
// directory holds "<stem>.lock" and, while a copy runs, "<stem>.sock" (link_names.h). A start
// asks the socket first; when nobody answers it takes the lock (waiting a bounded time while
// another start holds it), asks once more, and from then on holds the lock until its socket
// listens. So a start that finds nothing is the only one that can publish, and a socket is only
// ever taken for a leftover of a crashed copy, and removed, by the holder of the lock: no other
// copy can then be between its bind and its listen.
//
// The running copy never blocks on a peer: it accepts and reads only what is already there,
// gives each peer a short time to finish its record, refuses peers of other users, drops
// anything that is not a well-formed find or resume without an answer (link_record.h), and turns
// a resume for its own names into the one input the program gets from the link. Its device
// serves the link while the program waits and while it sleeps inside a handler, so a running
// copy answers within milliseconds; a start that meets a live copy which does not answer
// (stopped, or stuck) leaves its request queued at that copy's socket and never takes it for
// none. A SIGQUIT removes the socket before it ends the copy as it would have.
#include "platform/link/link.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/device.h"
#include "platform/link/link_names.h"
#include "platform/link/link_record.h"

namespace {

// How long a connected peer may take to send its whole record.
constexpr int64_t PEER_DEADLINE_MS = 1000;
// A running copy answers within milliseconds, also in the middle of a handler. A start waits
// this long for the answer of one that is alive and not stopped before it leaves its request
// queued at the copy's socket and ends; it says so after the first second.
constexpr int64_t SILENT_WAIT_MS = 30000;
constexpr int64_t SILENT_NOTICE_MS = 1000;
// How often a waiting start looks whether the copy is still there and not stopped.
constexpr int32_t ANSWER_SLICE_MS = 50;
// How long a start retries a copy whose queue of connections is full.
constexpr int64_t FULL_QUEUE_WAIT_MS = 1000;
// How long a start waits for another start to open its window and publish it. Past this the
// other start is taken to be stuck, and this one goes on alone.
constexpr int64_t CLAIM_WAIT_MS = 10000;
constexpr int64_t CLAIM_RETRY_MS = 2;
constexpr int32_t MAX_PEERS = 8;
constexpr int32_t ACCEPTS_PER_SERVICE = 16;

struct Peer {
    int fd;
    int64_t deadline;
    size_t received;
    uint8_t record[LINK_RECORD_BYTES];
};

struct LinkState {
    bool configured = false;
    std::string directory;
    std::string displayKey;
    // Published: the listening socket and the names it answers for.
    int listenFd = -1;
    std::string socketPath;
    ino_t socketInode = 0;
    pid_t publisher = 0; // a forked child shares the socket but must not remove it
    std::string className;
    std::string title;
    // Readable when the listener or a peer has something: the device's one descriptor.
    int waitFd = -1;
    Peer peers[MAX_PEERS];
    int32_t peerCount = 0;
    // Claimed: the lock held from a find that found nothing until the socket listens.
    int claimFd = -1;
    std::string claimStem;
    // The last find met a live copy that did not answer: its resume is left queued at once.
    bool foundSilent = false;
};

// What the SIGQUIT handler removes: the socket this copy made, while it listens.
struct QuitCleanup {
    char path[sizeof(sockaddr_un::sun_path)];
    ino_t inode;
    pid_t owner;
};
QuitCleanup quitCleanup{};
volatile sig_atomic_t quitArmed = 0;

LinkState& Link() {
    static LinkState state;
    return state;
}

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool NamesFit(const char* className, const char* title) {
    return className != nullptr && title != nullptr &&
           std::strlen(className) <= LINK_NAME_CAPACITY && std::strlen(title) <= LINK_NAME_CAPACITY;
}

std::string Stem(const char* className, const char* title) {
    return LinkFileStem(className, title, Link().displayKey);
}

std::string PathOf(const std::string& stem, const char* suffix) {
    return Link().directory + "/" + stem + suffix;
}

bool MakeAddress(const std::string& path, sockaddr_un* address) {
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    if (path.size() >= sizeof address->sun_path) {
        return false;
    }
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool PeerIsOwnUser(int fd) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        length != sizeof credentials) {
        return false;
    }
    return credentials.uid == geteuid();
}

bool CheckPrivateDirectory(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) {
        std::fprintf(stderr, "tovrin: cannot use %s for the link to a running copy: %s\n",
                     path.c_str(), std::strerror(errno));
        return false;
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid() || (info.st_mode & 077) != 0) {
        std::fprintf(stderr,
                     "tovrin: %s is not a private directory of this user; the link to a running "
                     "copy stays off\n",
                     path.c_str());
        return false;
    }
    return true;
}

// $XDG_RUNTIME_DIR/tovrin, or a per-user directory under /tmp, made with mode 0700 if missing;
// its owner and mode are checked. Empty, after one line on stderr, when no safe directory can
// be had.
std::string DefaultDirectory() {
    std::string path;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] != '\0') {
        path = std::string(runtime) + "/tovrin";
    } else {
        path = "/tmp/tovrin-" + std::to_string(geteuid());
    }
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "tovrin: cannot make %s for the link to a running copy: %s\n",
                     path.c_str(), std::strerror(errno));
        return {};
    }
    return CheckPrivateDirectory(path) ? path : std::string{};
}

void ConfigureFromEnvironment() {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* x = std::getenv("DISPLAY");
    const char* display = wayland != nullptr && wayland[0] != '\0' ? wayland : x;
    std::string directory = DefaultDirectory();
    LinkConfigure(directory.c_str(), display);
}

LinkState& Configured() {
    if (!Link().configured) {
        ConfigureFromEnvironment();
    }
    return Link();
}

// Turns the link off for the rest of the run after the one line that says why: a host short of
// descriptors fails every later step the same way, and one line is enough.
void TurnOff(const std::string& what, int error) {
    std::fprintf(stderr,
                 "tovrin: %s: %s; the link to a running copy is off, so this copy neither "
                 "finds another nor is found by a second start\n",
                 what.c_str(), std::strerror(error));
    Link().directory.clear();
}

// ---------------------------------------------------------------------------------------------
// The claim.

void ReleaseClaim() {
    LinkState& link = Link();
    if (link.claimFd >= 0) {
        // Closing, never unlocking: a forked child that closes its copy leaves the parent's
        // claim in place. The lock file itself stays, so every start locks the same file.
        close(link.claimFd);
        link.claimFd = -1;
    }
    link.claimStem.clear();
}

enum ClaimResult { CLAIM_TAKEN, CLAIM_BUSY, CLAIM_FAILED };

// Tries once, without waiting, to take the lock for this stem.
ClaimResult TryClaim(const std::string& stem) {
    LinkState& link = Link();
    if (link.claimFd >= 0 && link.claimStem == stem) {
        return CLAIM_TAKEN;
    }
    ReleaseClaim(); // one claim at a time: the program has one top-level window
    std::string path = PathOf(stem, ".lock");
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        TurnOff("cannot open " + path + " to start alone", errno);
        return CLAIM_FAILED;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        close(fd);
        if (error == EWOULDBLOCK || error == EINTR) {
            return CLAIM_BUSY;
        }
        TurnOff("cannot lock " + path + " to start alone", error);
        return CLAIM_FAILED;
    }
    link.claimFd = fd;
    link.claimStem = stem;
    return CLAIM_TAKEN;
}

// ---------------------------------------------------------------------------------------------
// The second start's side.

enum AskResult {
    ASK_NOBODY,   // no socket, or one nobody listens on
    ASK_ACCEPTED, // the running copy has these names and took the request
    ASK_REFUSED,  // a copy listens but said no, went away, or is of another user
    ASK_SILENT,   // a live copy of this user listens but does not answer: stopped, or stuck
};

// The listening copy behind a connected socket, or 0 when the host does not say.
pid_t PeerProcess(int fd) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        length != sizeof credentials) {
        return 0;
    }
    return credentials.pid;
}

// True when the process is stopped (a SIGSTOP, Ctrl+Z, a debugger): it cannot answer until
// it runs again. A process whose state cannot be read is taken to run.
bool IsStopped(pid_t pid) {
    if (pid <= 0) {
        return false;
    }
    std::string path = "/proc/" + std::to_string(pid) + "/stat";
    FILE* file = std::fopen(path.c_str(), "re");
    if (file == nullptr) {
        return false;
    }
    char text[512];
    size_t got = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    text[got] = '\0';
    // "pid (name) S ...": the name may hold anything, so the state follows the last ')'.
    const char* close = std::strrchr(text, ')');
    return close != nullptr && close[1] == ' ' && (close[2] == 'T' || close[2] == 't');
}

// Connects without blocking. A full queue of connections is a live copy that is slow to take
// them: retried for a while when patient, then reported as silent.
AskResult Connect(int fd, const sockaddr_un& address, bool patient) {
    int64_t deadline = NowMs() + (patient ? FULL_QUEUE_WAIT_MS : 0);
    for (;;) {
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            return ASK_ACCEPTED;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN || NowMs() >= deadline) {
            return errno == EAGAIN ? ASK_SILENT : ASK_NOBODY;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(ANSWER_SLICE_MS / 5));
    }
}

// Waits for the running copy's reply on a connection that has sent its request, for as long as
// the copy runs, up to SILENT_WAIT_MS; `patient` false gives it one slice.
AskResult AwaitReply(int fd, bool patient) {
    uint8_t reply[LINK_REPLY_BYTES];
    size_t received = 0;
    pid_t peer = PeerProcess(fd);
    int64_t start = NowMs();
    bool noticed = false;
    for (;;) {
        pollfd watch{fd, POLLIN, 0};
        int ready = poll(&watch, 1, ANSWER_SLICE_MS);
        if (ready > 0) {
            ssize_t got = recv(fd, reply + received, sizeof reply - received, MSG_DONTWAIT);
            if (got > 0) {
                received += static_cast<size_t>(got);
                if (received == sizeof reply) {
                    return ParseLinkReply(reply, received) ? ASK_ACCEPTED : ASK_REFUSED;
                }
                continue;
            }
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
                continue;
            }
            // Closed without a whole answer: it dropped the request, or the copy ended.
            return ASK_REFUSED;
        }
        if (ready < 0 && errno != EINTR) {
            return ASK_REFUSED;
        }
        if (!patient) {
            return ASK_SILENT;
        }
        int64_t waited = NowMs() - start;
        if (IsStopped(peer)) {
            std::fprintf(stderr,
                         "tovrin: the running copy (process %d) is stopped; it was asked to come "
                         "forward and does so once it runs again\n",
                         static_cast<int>(peer));
            return ASK_SILENT;
        }
        if (waited >= SILENT_WAIT_MS) {
            return ASK_SILENT;
        }
        if (!noticed && waited >= SILENT_NOTICE_MS) {
            noticed = true;
            std::fprintf(stderr,
                         "tovrin: the running copy (process %d) has not answered for a second; "
                         "waiting up to %lld s, then it comes forward once it answers\n",
                         static_cast<int>(peer), static_cast<long long>(SILENT_WAIT_MS / 1000));
        }
    }
}

// Sends one request to the socket of these names and waits for the answer: as long as the
// copy there runs (patient), or one slice. A request that met a silent copy stays queued at its
// socket, and the copy takes it once it runs again.
AskResult Ask(LinkRequest request, const char* className, const char* title, bool patient) {
    LinkState& link = Link();
    std::string path = PathOf(Stem(className, title), ".sock");
    uint8_t record[LINK_RECORD_BYTES];
    sockaddr_un address;
    if (!MakeAddress(path, &address) ||
        !MakeLinkRecord(request, className, title, link.displayKey, record)) {
        return ASK_NOBODY;
    }
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        TurnOff("cannot look for a running copy", errno);
        return ASK_NOBODY;
    }
    AskResult result = Connect(fd, address, patient);
    if (result == ASK_SILENT && patient) {
        std::fprintf(stderr, "tovrin: the running copy takes no more requests (it may be "
                             "stopped); it comes forward once it runs again\n");
    }
    if (result == ASK_ACCEPTED) {
        // The record is far smaller than any socket buffer: it goes at once or not at all.
        result = PeerIsOwnUser(fd) && send(fd, record, sizeof record, MSG_NOSIGNAL) ==
                                          static_cast<ssize_t>(sizeof record)
                     ? AwaitReply(fd, patient)
                     : ASK_REFUSED;
    }
    close(fd);
    return result;
}

bool IsOwnWindow(const char* className, const char* title) {
    const LinkState& link = Link();
    return link.listenFd >= 0 && link.className == className && link.title == title;
}

// ---------------------------------------------------------------------------------------------
// The running copy's side.

void ClosePeer(int32_t index) {
    LinkState& link = Link();
    epoll_ctl(link.waitFd, EPOLL_CTL_DEL, link.peers[index].fd, nullptr);
    close(link.peers[index].fd);
    link.peers[index] = link.peers[link.peerCount - 1];
    --link.peerCount;
}

void Answer(int fd, bool accepted) {
    uint8_t reply[LINK_REPLY_BYTES];
    MakeLinkReply(accepted, reply);
    // The reply is far smaller than any socket buffer; a peer that cannot take it loses it.
    (void)send(fd, reply, sizeof reply, MSG_DONTWAIT | MSG_NOSIGNAL);
}

// Acts on a complete record. Only a resume for this copy's own names reaches the program, and
// always as the same input, whatever else the record might have held.
void Serve(int fd, const uint8_t* bytes, size_t size) {
    LinkRecord record = ParseLinkRecord(bytes, size);
    if (record.request == LINK_REQUEST_MALFORMED) {
        return;
    }
    const LinkState& link = Link();
    bool mine = record.className == link.className && record.title == link.title &&
                record.display == link.displayKey;
    if (mine && record.request == LINK_REQUEST_RESUME) {
        CoreInput(INPUT_RESUME, 0, 0);
    }
    Answer(fd, mine);
}

void AcceptPeers() {
    LinkState& link = Link();
    for (int32_t i = 0; i < ACCEPTS_PER_SERVICE; ++i) {
        int fd = accept4(link.listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            return; // nothing waiting (or the peer gave up meanwhile)
        }
        if (!PeerIsOwnUser(fd)) {
            close(fd);
            continue;
        }
        if (link.peerCount == MAX_PEERS) {
            // The peer nearest its deadline has had its chance.
            int32_t oldest = 0;
            for (int32_t p = 1; p < link.peerCount; ++p) {
                if (link.peers[p].deadline < link.peers[oldest].deadline) {
                    oldest = p;
                }
            }
            ClosePeer(oldest);
        }
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = fd;
        if (epoll_ctl(link.waitFd, EPOLL_CTL_ADD, fd, &event) != 0) {
            close(fd);
            continue;
        }
        Peer& peer = link.peers[link.peerCount++];
        peer.fd = fd;
        peer.deadline = NowMs() + PEER_DEADLINE_MS;
        peer.received = 0;
    }
}

// Reads what is there; true when the peer is finished with (served, failed or timed out).
bool ReadPeer(Peer& peer, int64_t now) {
    while (peer.received < sizeof peer.record) {
        ssize_t got = recv(peer.fd, peer.record + peer.received, sizeof peer.record - peer.received,
                           MSG_DONTWAIT);
        if (got > 0) {
            peer.received += static_cast<size_t>(got);
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            return now >= peer.deadline;
        }
        return true; // closed early or failed
    }
    Serve(peer.fd, peer.record, peer.received);
    return true;
}

enum ListenResult { LISTEN_OK, LISTEN_TAKEN, LISTEN_FAILED };

// Binds and listens at path. Only called while holding the claim, so a socket already there is
// either a live copy's (it accepts a connect) or a crashed copy's (it refuses one), never one
// that another start has bound and not yet listened on; only a refusing one is removed.
ListenResult Listen(const std::string& path, int* listenFd) {
    sockaddr_un address;
    if (!MakeAddress(path, &address)) {
        std::fprintf(stderr, "tovrin: the link path %s is too long; the link stays off\n",
                     path.c_str());
        return LISTEN_FAILED;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            break;
        }
        if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            chmod(path.c_str(), 0600);
            if (listen(fd, 16) == 0) {
                *listenFd = fd;
                return LISTEN_OK;
            }
            close(fd);
            unlink(path.c_str());
            break;
        }
        int bindError = errno;
        close(fd);
        if (bindError != EADDRINUSE || attempt > 0) {
            errno = bindError;
            break;
        }
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) {
            break;
        }
        int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (probe < 0) {
            break;
        }
        int connected = connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        int connectError = errno;
        close(probe);
        if (connected == 0 || connectError == EAGAIN) {
            return LISTEN_TAKEN;
        }
        if (connectError != ECONNREFUSED) {
            break;
        }
        unlink(path.c_str());
    }
    TurnOff("cannot listen at " + path + " for a second start", errno);
    return LISTEN_FAILED;
}

// SIGQUIT ends the copy with a core dump, as it always did, but removes the socket first; the
// handler is set only where nobody else has set one.
void RemoveSocketOnQuit(int signal) {
    if (quitArmed != 0 && getpid() == quitCleanup.owner) {
        struct stat info {};
        if (stat(quitCleanup.path, &info) == 0 && info.st_ino == quitCleanup.inode) {
            unlink(quitCleanup.path);
        }
    }
    raise(signal); // the handler was reset: the default action follows once this returns
}

void ArmQuitCleanup(const std::string& path, ino_t inode) {
    if (path.size() >= sizeof quitCleanup.path) {
        return;
    }
    quitArmed = 0;
    std::memcpy(quitCleanup.path, path.c_str(), path.size() + 1);
    quitCleanup.inode = inode;
    quitCleanup.owner = getpid();
    struct sigaction current {};
    if (sigaction(SIGQUIT, nullptr, &current) != 0 ||
        (current.sa_handler != SIG_DFL && current.sa_handler != RemoveSocketOnQuit)) {
        return;
    }
    struct sigaction quit {};
    quit.sa_handler = RemoveSocketOnQuit;
    quit.sa_flags = SA_RESETHAND;
    sigemptyset(&quit.sa_mask);
    quitArmed = 1;
    sigaction(SIGQUIT, &quit, nullptr);
}

void StopListening() {
    LinkState& link = Link();
    while (link.peerCount > 0) {
        ClosePeer(link.peerCount - 1);
    }
    if (link.waitFd >= 0) {
        close(link.waitFd);
        link.waitFd = -1;
    }
    if (link.listenFd >= 0) {
        quitArmed = 0;
        close(link.listenFd);
        link.listenFd = -1;
        // Remove the socket only while it is still the one this copy made.
        struct stat info {};
        if (link.publisher == getpid() && stat(link.socketPath.c_str(), &info) == 0 &&
            info.st_ino == link.socketInode) {
            unlink(link.socketPath.c_str());
        }
    }
    link.socketPath.clear();
    link.className.clear();
    link.title.clear();
}

} // namespace

bool LinkFind(const char* className, const char* title) {
    LinkState& link = Configured();
    link.foundSilent = false;
    if (link.directory.empty() || !NamesFit(className, title) || IsOwnWindow(className, title)) {
        return false;
    }
    std::string stem = Stem(className, title);
    int64_t deadline = NowMs() + CLAIM_WAIT_MS;
    // A live copy that does not answer is still the running copy: this start leaves its
    // request there and ends, and never opens a second window beside it.
    auto found = [&link, &stem](AskResult result) {
        if (result != ASK_ACCEPTED && result != ASK_SILENT) {
            return false;
        }
        link.foundSilent = result == ASK_SILENT;
        if (link.claimStem == stem) {
            ReleaseClaim();
        }
        return true;
    };
    for (;;) {
        if (found(Ask(LINK_REQUEST_FIND, className, title, true))) {
            return true;
        }
        if (link.directory.empty()) {
            return false; // turned off
        }
        switch (TryClaim(stem)) {
        case CLAIM_TAKEN:
            // A start that held the claim until just now has published meanwhile.
            return found(Ask(LINK_REQUEST_FIND, className, title, true));
        case CLAIM_FAILED:
            return false;
        case CLAIM_BUSY:
            break;
        }
        if (NowMs() >= deadline) {
            std::fprintf(stderr,
                         "tovrin: another start has not opened its window for %lld s; starting "
                         "without it\n",
                         static_cast<long long>(CLAIM_WAIT_MS / 1000));
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(CLAIM_RETRY_MS));
    }
}

bool LinkResume(const char* className, const char* title) {
    LinkState& link = Configured();
    if (link.directory.empty() || !NamesFit(className, title) || IsOwnWindow(className, title)) {
        return false;
    }
    // A copy the find met silent gets the request queued, without a second wait.
    AskResult result = Ask(LINK_REQUEST_RESUME, className, title, !link.foundSilent);
    return result == ASK_ACCEPTED || result == ASK_SILENT;
}

void LinkPublish(const char* className, const char* title) {
    LinkState& link = Configured();
    StopListening(); // one top-level window is findable at a time
    if (link.directory.empty() || !NamesFit(className, title)) {
        ReleaseClaim();
        return;
    }
    std::string stem = Stem(className, title);
    ClaimResult claim = TryClaim(stem);
    if (claim != CLAIM_TAKEN) {
        if (claim == CLAIM_BUSY) {
            std::fprintf(stderr,
                         "tovrin: another start is opening its window; a second start will not "
                         "find this copy\n");
        }
        return;
    }
    std::string path = PathOf(stem, ".sock");
    int fd = -1;
    ListenResult listened = Listen(path, &fd);
    if (listened == LISTEN_TAKEN) {
        std::fprintf(stderr, "tovrin: another running copy already listens at %s\n", path.c_str());
    }
    int waitFd = listened == LISTEN_OK ? epoll_create1(EPOLL_CLOEXEC) : -1;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    if (waitFd >= 0 && epoll_ctl(waitFd, EPOLL_CTL_ADD, fd, &event) == 0) {
        struct stat info {};
        link.socketInode = stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
        link.listenFd = fd;
        link.waitFd = waitFd;
        link.publisher = getpid();
        link.socketPath = path;
        link.className = className;
        link.title = title;
        ArmQuitCleanup(path, link.socketInode);
    } else if (listened == LISTEN_OK) {
        TurnOff("cannot wait for a second start", errno);
        if (waitFd >= 0) {
            close(waitFd);
        }
        close(fd);
        unlink(path.c_str());
    }
    // Listening (or given up): the next start may look now.
    ReleaseClaim();
}

void LinkShutdown() {
    StopListening();
    ReleaseClaim();
}

int LinkWaitHandle() {
    return Link().waitFd;
}

void LinkService() {
    LinkState& link = Link();
    if (link.listenFd < 0) {
        return;
    }
    AcceptPeers();
    int64_t now = NowMs();
    for (int32_t i = 0; i < link.peerCount;) {
        if (ReadPeer(link.peers[i], now)) {
            ClosePeer(i);
        } else {
            ++i;
        }
    }
}

void LinkConfigure(const char* directory, const char* display) {
    LinkShutdown();
    LinkState& link = Link();
    std::string chosen;
    if (directory != nullptr) {
        chosen = directory;
    } else if (display != nullptr) {
        chosen = DefaultDirectory();
    }
    // Neither given: both from the environment at the first use.
    link.configured = directory != nullptr || display != nullptr;
    link.directory = chosen;
    if (directory != nullptr && !link.directory.empty() && !CheckPrivateDirectory(link.directory)) {
        link.directory.clear();
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    link.displayKey =
        LinkDisplayKey(display != nullptr ? display : "", runtime != nullptr ? runtime : "");
}
