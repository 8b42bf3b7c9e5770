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
// a resume for its own names into the one input the program gets from the link.
#include "platform/link/link.h"

#include <fcntl.h>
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
// How long a second start waits for the running copy's answer; the running copy answers between
// two messages, so this covers a long animation in a handler.
constexpr int32_t ANSWER_TIMEOUT_MS = 5000;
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
};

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
        std::fprintf(stderr, "tovrin: cannot open %s to start alone: %s\n", path.c_str(),
                     std::strerror(errno));
        return CLAIM_FAILED;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        close(fd);
        if (error == EWOULDBLOCK || error == EINTR) {
            return CLAIM_BUSY;
        }
        std::fprintf(stderr, "tovrin: cannot lock %s to start alone: %s\n", path.c_str(),
                     std::strerror(error));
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
    ASK_REFUSED,  // a copy listens but said no, did not answer, or is of another user
};

// Sends one request to the socket of these names and waits a bounded time for the answer.
AskResult Ask(LinkRequest request, const char* className, const char* title) {
    LinkState& link = Link();
    std::string path = PathOf(Stem(className, title), ".sock");
    uint8_t record[LINK_RECORD_BYTES];
    sockaddr_un address;
    if (!MakeAddress(path, &address) ||
        !MakeLinkRecord(request, className, title, link.displayKey, record)) {
        return ASK_NOBODY;
    }
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return ASK_NOBODY;
    }
    // Bounds the connect (a full backlog), the send and the wait for the answer alike.
    timeval timeout{ANSWER_TIMEOUT_MS / 1000, (ANSWER_TIMEOUT_MS % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return ASK_NOBODY;
    }
    AskResult result = ASK_REFUSED;
    if (PeerIsOwnUser(fd) &&
        send(fd, record, sizeof record, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof record)) {
        uint8_t reply[LINK_REPLY_BYTES];
        size_t received = 0;
        int64_t deadline = NowMs() + ANSWER_TIMEOUT_MS;
        while (received < sizeof reply && NowMs() < deadline) {
            ssize_t got = recv(fd, reply + received, sizeof reply - received, 0);
            if (got > 0) {
                received += static_cast<size_t>(got);
            } else if (got < 0 && errno == EINTR) {
                continue;
            } else {
                break;
            }
        }
        if (ParseLinkReply(reply, received)) {
            result = ASK_ACCEPTED;
        }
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
    std::fprintf(stderr, "tovrin: cannot listen at %s for a second start: %s\n", path.c_str(),
                 std::strerror(errno));
    return LISTEN_FAILED;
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
    if (link.directory.empty() || !NamesFit(className, title) || IsOwnWindow(className, title)) {
        return false;
    }
    std::string stem = Stem(className, title);
    int64_t deadline = NowMs() + CLAIM_WAIT_MS;
    for (;;) {
        if (Ask(LINK_REQUEST_FIND, className, title) == ASK_ACCEPTED) {
            if (link.claimStem == stem) {
                ReleaseClaim();
            }
            return true;
        }
        switch (TryClaim(stem)) {
        case CLAIM_TAKEN:
            // A start that held the claim until just now has published meanwhile.
            if (Ask(LINK_REQUEST_FIND, className, title) == ASK_ACCEPTED) {
                ReleaseClaim();
                return true;
            }
            return false;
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
    return Ask(LINK_REQUEST_RESUME, className, title) == ASK_ACCEPTED;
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
    } else if (listened == LISTEN_OK) {
        std::fprintf(stderr, "tovrin: cannot wait for a second start: %s\n", std::strerror(errno));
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
    link.configured = directory != nullptr; // else from the environment at the first use
    link.directory = directory != nullptr ? directory : "";
    if (!link.directory.empty() && !CheckPrivateDirectory(link.directory)) {
        link.directory.clear();
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    link.displayKey =
        LinkDisplayKey(display != nullptr ? display : "", runtime != nullptr ? runtime : "");
}
