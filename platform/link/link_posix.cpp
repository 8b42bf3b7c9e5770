// link_posix.cpp: the single-copy link over a Unix domain socket in a private directory.
//
// The running copy listens on "<directory>/link-<hash of display, class and title>.sock", the
// directory being one only its user can enter ($XDG_RUNTIME_DIR/tovrin, else a checked per-user
// directory under /tmp). A second start connects, sends one fixed-size record naming the exact
// class and title (and, to resume, the request), and waits a bounded time for a fixed-size
// reply. The listener never blocks: it accepts and reads only what is already there, gives each
// peer a short time to finish its record, refuses peers of other users and drops anything
// malformed without a reply.
#include "platform/link/link.h"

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

#include "platform/device.h"

namespace {

constexpr char RECORD_MAGIC[4] = {'T', 'V', 'L', 'K'};
constexpr uint32_t RECORD_VERSION = 1;
// Room for a name and its terminator; the shell's names fit in 100 characters.
constexpr uint32_t NAME_CAPACITY = 256;
constexpr uint32_t REQUEST_FIND = 1;
constexpr uint32_t REQUEST_RESUME = 2;
// The resume travels as the handheld's message with both parameters 0; nothing else is taken.
constexpr uint32_t RESUME_MESSAGE = 0x400;
// How long a connected peer may take to send its whole record.
constexpr int64_t PEER_DEADLINE_MS = 1000;
// How long a second start waits for the running copy's answer; the running copy answers between
// two messages, so this covers a long animation in a handler.
constexpr int32_t ANSWER_TIMEOUT_MS = 5000;
constexpr int32_t MAX_PEERS = 8;
constexpr int32_t ACCEPTS_PER_POLL = 16;

struct LinkRecord {
    char magic[4];
    uint32_t version;
    uint32_t request;
    uint32_t message;
    uint64_t wParam;
    int64_t lParam;
    uint32_t classLength;
    uint32_t titleLength;
    char className[NAME_CAPACITY];
    char title[NAME_CAPACITY];
};

struct LinkReply {
    char magic[4];
    uint32_t accepted;
};

struct Peer {
    int fd;
    int64_t deadline;
    size_t received;
    LinkRecord record;
};

struct LinkState {
    bool configured = false; // false: configure from the environment at the first use
    std::string directory;
    std::string display;
    int listenFd = -1;
    std::string socketPath;
    ino_t socketInode = 0;
    pid_t publisher = 0; // a forked child shares the socket but must not remove it
    std::string className;
    std::string title;
    Peer peers[MAX_PEERS];
    int32_t peerCount = 0;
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

uint64_t NameHash(const char* className, const char* title) {
    uint64_t hash = 14695981039346656037ull;
    auto mix = [&hash](const char* text) {
        for (const char* c = text; *c != '\0'; ++c) {
            hash = (hash ^ static_cast<uint8_t>(*c)) * 1099511628211ull;
        }
    };
    // Copies on other displays never meet.
    mix(Link().display.c_str());
    hash = (hash ^ 0xFFu) * 1099511628211ull;
    mix(className);
    hash = (hash ^ 0xFFu) * 1099511628211ull; // keeps "ab"+"c" apart from "a"+"bc"
    mix(title);
    return hash;
}

bool NamesFit(const char* className, const char* title) {
    return className != nullptr && title != nullptr && std::strlen(className) < NAME_CAPACITY &&
           std::strlen(title) < NAME_CAPACITY;
}

std::string SocketPath(const char* className, const char* title) {
    char name[40];
    std::snprintf(name, sizeof name, "/link-%016llx.sock",
                  static_cast<unsigned long long>(NameHash(className, title)));
    return Link().directory + name;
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

LinkRecord MakeRecord(uint32_t request, const char* className, const char* title, uint32_t message,
                      uintptr_t wParam, intptr_t lParam) {
    LinkRecord record;
    std::memset(&record, 0, sizeof record);
    std::memcpy(record.magic, RECORD_MAGIC, sizeof RECORD_MAGIC);
    record.version = RECORD_VERSION;
    record.request = request;
    record.message = message;
    record.wParam = wParam;
    record.lParam = lParam;
    record.classLength = static_cast<uint32_t>(std::strlen(className));
    record.titleLength = static_cast<uint32_t>(std::strlen(title));
    std::memcpy(record.className, className, record.classLength);
    std::memcpy(record.title, title, record.titleLength);
    return record;
}

// A name field holds exactly `length` non-zero bytes and zeros after them.
bool NameFieldWellFormed(const char* field, uint32_t length) {
    if (length >= NAME_CAPACITY) {
        return false;
    }
    for (uint32_t i = 0; i < NAME_CAPACITY; ++i) {
        if ((field[i] == '\0') != (i >= length)) {
            return false;
        }
    }
    return true;
}

bool RecordWellFormed(const LinkRecord& record) {
    return std::memcmp(record.magic, RECORD_MAGIC, sizeof RECORD_MAGIC) == 0 &&
           record.version == RECORD_VERSION &&
           (record.request == REQUEST_FIND || record.request == REQUEST_RESUME) &&
           NameFieldWellFormed(record.className, record.classLength) &&
           NameFieldWellFormed(record.title, record.titleLength);
}

void ClosePeer(int32_t index) {
    LinkState& link = Link();
    close(link.peers[index].fd);
    link.peers[index] = link.peers[link.peerCount - 1];
    --link.peerCount;
}

void Answer(int fd, bool accepted) {
    LinkReply reply{};
    std::memcpy(reply.magic, RECORD_MAGIC, sizeof RECORD_MAGIC);
    reply.accepted = accepted ? 1 : 0;
    // The reply is far smaller than any socket buffer; a peer that cannot take it loses it.
    (void)send(fd, &reply, sizeof reply, MSG_DONTWAIT | MSG_NOSIGNAL);
}

// Acts on a complete record; false when it was malformed.
bool Serve(int fd, const LinkRecord& record) {
    if (!RecordWellFormed(record)) {
        return false;
    }
    LinkState& link = Link();
    bool match = link.className == std::string(record.className, record.classLength) &&
                 link.title == std::string(record.title, record.titleLength);
    if (match && record.request == REQUEST_RESUME) {
        bool resume = record.message == RESUME_MESSAGE && record.wParam == 0 && record.lParam == 0;
        if (resume) {
            CoreInput(INPUT_RESUME, 0, 0);
        }
        Answer(fd, resume);
        return true;
    }
    Answer(fd, match);
    return true;
}

void AcceptPeers() {
    LinkState& link = Link();
    for (int32_t i = 0; i < ACCEPTS_PER_POLL; ++i) {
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
        Peer& peer = link.peers[link.peerCount++];
        peer.fd = fd;
        peer.deadline = NowMs() + PEER_DEADLINE_MS;
        peer.received = 0;
    }
}

// Reads what is there; true when the peer is finished with (served, failed or timed out).
bool ReadPeer(Peer& peer, int64_t now) {
    auto* bytes = reinterpret_cast<char*>(&peer.record);
    while (peer.received < sizeof peer.record) {
        ssize_t got =
            recv(peer.fd, bytes + peer.received, sizeof peer.record - peer.received, MSG_DONTWAIT);
        if (got > 0) {
            peer.received += static_cast<size_t>(got);
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            return now >= peer.deadline;
        }
        return true; // closed early or failed
    }
    Serve(peer.fd, peer.record);
    return true;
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

// Binds and listens at path; false when a live copy already listens there or the host refuses.
int Listen(const std::string& path) {
    sockaddr_un address;
    if (!MakeAddress(path, &address)) {
        std::fprintf(stderr, "tovrin: the link path %s is too long; the link stays off\n",
                     path.c_str());
        return -1;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            break;
        }
        if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            chmod(path.c_str(), 0600);
            if (listen(fd, 16) == 0) {
                return fd;
            }
            close(fd);
            unlink(path.c_str());
            break;
        }
        int bindError = errno;
        close(fd);
        if (bindError != EADDRINUSE || attempt > 0) {
            break;
        }
        // Something is there: a live copy answers a connect, a socket left by a crashed copy
        // refuses it. Only such a leftover socket is removed.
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
            std::fprintf(stderr, "tovrin: another running copy already listens at %s\n",
                         path.c_str());
            return -1;
        }
        if (connectError != ECONNREFUSED) {
            break;
        }
        unlink(path.c_str());
    }
    std::fprintf(stderr, "tovrin: cannot listen at %s for a second start: %s\n", path.c_str(),
                 std::strerror(errno));
    return -1;
}

// Sends one record to the copy that owns these names and waits for its answer.
bool Exchange(const LinkRecord& record, const char* className, const char* title) {
    LinkState& link = Link();
    std::string path = SocketPath(className, title);
    if (link.listenFd >= 0 && path == link.socketPath) {
        return false; // our own window: not another running copy
    }
    sockaddr_un address;
    if (!MakeAddress(path, &address)) {
        return false;
    }
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    // Bounds the connect (a full backlog), the send and the wait for the answer alike.
    timeval timeout{ANSWER_TIMEOUT_MS / 1000, (ANSWER_TIMEOUT_MS % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    bool accepted = false;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        PeerIsOwnUser(fd) &&
        send(fd, &record, sizeof record, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof record)) {
        LinkReply reply{};
        size_t received = 0;
        int64_t deadline = NowMs() + ANSWER_TIMEOUT_MS;
        while (received < sizeof reply && NowMs() < deadline) {
            ssize_t got =
                recv(fd, reinterpret_cast<char*>(&reply) + received, sizeof reply - received, 0);
            if (got > 0) {
                received += static_cast<size_t>(got);
            } else if (got < 0 && errno == EINTR) {
                continue;
            } else {
                break;
            }
        }
        accepted = received == sizeof reply &&
                   std::memcmp(reply.magic, RECORD_MAGIC, sizeof RECORD_MAGIC) == 0 &&
                   reply.accepted == 1;
    }
    close(fd);
    return accepted;
}

// $XDG_RUNTIME_DIR/tovrin, or a per-user directory under /tmp created with mode 0700 whose owner
// and mode are checked. Empty, after one line on stderr, when no safe directory can be had.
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

// A link never configured takes its place from the environment the first time it is used.
LinkState& ConfiguredLink() {
    LinkState& link = Link();
    if (!link.configured) {
        link.configured = true;
        link.directory = DefaultDirectory();
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        const char* x11 = std::getenv("DISPLAY");
        link.display = wayland != nullptr && wayland[0] != '\0' ? wayland
                       : x11 != nullptr                         ? x11
                                                                : "";
    }
    return link;
}

} // namespace

void LinkConfigure(const char* directory, const char* display) {
    LinkShutdown();
    LinkState& link = Link();
    link.configured = directory != nullptr;
    link.directory = directory != nullptr ? directory : "";
    link.display = display != nullptr ? display : "";
}

void LinkPublish(const char* className, const char* title) {
    LinkState& link = ConfiguredLink();
    if (link.directory.empty() || !NamesFit(className, title)) {
        return;
    }
    LinkShutdown(); // one top-level window is findable at a time
    std::string path = SocketPath(className, title);
    int fd = Listen(path);
    if (fd < 0) {
        return;
    }
    struct stat info {};
    link.socketInode = stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
    link.listenFd = fd;
    link.publisher = getpid();
    link.socketPath = path;
    link.className = className;
    link.title = title;
}

bool LinkFind(const char* className, const char* title) {
    if (ConfiguredLink().directory.empty() || !NamesFit(className, title)) {
        return false;
    }
    return Exchange(MakeRecord(REQUEST_FIND, className, title, 0, 0, 0), className, title);
}

bool LinkResume(const char* className, const char* title) {
    if (ConfiguredLink().directory.empty() || !NamesFit(className, title)) {
        return false;
    }
    return Exchange(MakeRecord(REQUEST_RESUME, className, title, RESUME_MESSAGE, 0, 0), className,
                    title);
}

int LinkWaitHandle() {
    return Link().listenFd;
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

void LinkShutdown() {
    LinkState& link = Link();
    while (link.peerCount > 0) {
        ClosePeer(link.peerCount - 1);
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
