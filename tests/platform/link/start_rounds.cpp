// start_rounds.cpp: starting the probe several times at once and reading how each start ended.
#include "tests/platform/link/start_rounds.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/link/link_names.h"

namespace {

// A round that takes longer than this has a start that hangs.
constexpr int64_t ROUND_DEADLINE_MS = 30000;
// The descriptor on which a probe waits for the moment all starts are released.
constexpr int GO_FD = 3;

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Start {
    pid_t pid = -1;
    int output = -1; // the probe's standard output
    int stop = -1;   // its standard input: closing it tells a running copy to stop
    std::string text;
    bool ended = false; // its output is at its end
    StartOutcome outcome{false, false, -1, 0};
};

// Reads what is there; false once the output has ended.
bool ReadOutput(Start* start) {
    char buffer[256];
    ssize_t got = read(start->output, buffer, sizeof buffer);
    if (got > 0) {
        start->text.append(buffer, static_cast<size_t>(got));
        return true;
    }
    return got < 0 && errno == EINTR;
}

bool Decided(const Start& start) {
    return start.ended || start.text.find("running\n") != std::string::npos;
}

// Waits for the start to end until the deadline, then ends it; its exit code, -1 when killed.
int32_t Reap(pid_t pid, int64_t deadline) {
    int status = 0;
    for (;;) {
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (done < 0 || NowMs() >= deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        usleep(1000);
    }
}

void ReadUntilEnd(Start* start, int64_t deadline) {
    while (!start->ended && NowMs() < deadline) {
        pollfd watch{start->output, POLLIN, 0};
        if (poll(&watch, 1, 50) == 1 && !ReadOutput(start)) {
            start->ended = true;
        }
    }
}

void Interpret(Start* start) {
    const std::string& text = start->text;
    start->outcome.running = text.find("running\n") != std::string::npos;
    start->outcome.handedOver = text.find("handed over\n") != std::string::npos;
    size_t at = text.find("resumes ");
    if (at != std::string::npos) {
        start->outcome.resumes = std::atoi(text.c_str() + at + 8);
    }
}

} // namespace

std::vector<StartOutcome> RunStartRound(const StartRound& round) {
    std::vector<Start> starts(round.displays.size());
    int go[2];
    if (pipe2(go, O_CLOEXEC) != 0) {
        return {};
    }
    for (size_t i = 0; i < starts.size(); ++i) {
        int output[2];
        int stop[2];
        if (pipe2(output, O_CLOEXEC) != 0 || pipe2(stop, O_CLOEXEC) != 0) {
            break;
        }
        std::string stagger = std::to_string(round.staggerMs * static_cast<int32_t>(i));
        std::string open = std::to_string(round.openDelayMs);
        pid_t pid = fork();
        if (pid == 0) {
            // Only the duplicates outlive the exec: every other copy's pipes close with it.
            dup2(stop[0], 0);
            dup2(output[1], 1);
            dup2(go[0], GO_FD);
            fcntl(GO_FD, F_SETFD, 0); // in case it was the same descriptor already
            execl(round.probe.c_str(), round.probe.c_str(), round.directory.c_str(),
                  round.displays[i].c_str(), stagger.c_str(), open.c_str(),
                  std::to_string(GO_FD).c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(stop[0]);
        close(output[1]);
        starts[i].pid = pid;
        starts[i].output = output[0];
        starts[i].stop = stop[1];
    }
    close(go[0]);
    close(go[1]); // all starts go at once

    int64_t deadline = NowMs() + ROUND_DEADLINE_MS;
    for (;;) {
        std::vector<pollfd> watch;
        std::vector<Start*> watched;
        for (Start& start : starts) {
            if (start.pid > 0 && !Decided(start)) {
                watch.push_back(pollfd{start.output, POLLIN, 0});
                watched.push_back(&start);
            }
        }
        if (watch.empty() || NowMs() >= deadline) {
            break;
        }
        if (poll(watch.data(), watch.size(), 50) <= 0) {
            continue;
        }
        for (size_t w = 0; w < watch.size(); ++w) {
            if (watch[w].revents != 0 && !ReadOutput(watched[w])) {
                watched[w]->ended = true;
            }
        }
    }
    // Those that handed over end by themselves; then the running ones are told to stop.
    for (Start& start : starts) {
        if (start.pid > 0 && start.text.find("running\n") == std::string::npos) {
            ReadUntilEnd(&start, deadline);
            start.outcome.exitCode = Reap(start.pid, deadline);
        }
    }
    for (Start& start : starts) {
        if (start.pid > 0 && start.text.find("running\n") != std::string::npos) {
            close(start.stop);
            start.stop = -1;
            ReadUntilEnd(&start, deadline);
            start.outcome.exitCode = Reap(start.pid, deadline);
        }
    }
    std::vector<StartOutcome> outcomes;
    for (Start& start : starts) {
        Interpret(&start);
        outcomes.push_back(start.outcome);
        if (start.output >= 0) {
            close(start.output);
        }
        if (start.stop >= 0) {
            close(start.stop);
        }
    }
    return outcomes;
}

bool OneWindowPerDisplay(const StartRound& round, const std::vector<StartOutcome>& outcomes,
                         std::string* why) {
    if (outcomes.size() != round.displays.size()) {
        *why = "not every start could be made";
        return false;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct Tally {
        int32_t starts = 0;
        int32_t running = 0;
        int32_t handedOver = 0;
        int32_t resumes = 0;
    };
    std::map<std::string, Tally> displays;
    for (size_t i = 0; i < outcomes.size(); ++i) {
        const StartOutcome& outcome = outcomes[i];
        if (outcome.exitCode != 0) {
            *why = "start " + std::to_string(i) + " ended with " + std::to_string(outcome.exitCode);
            return false;
        }
        Tally& tally =
            displays[LinkDisplayKey(round.displays[i], runtime != nullptr ? runtime : "")];
        tally.starts++;
        tally.running += outcome.running ? 1 : 0;
        tally.handedOver += outcome.handedOver ? 1 : 0;
        tally.resumes += outcome.resumes;
    }
    for (const auto& [display, tally] : displays) {
        if (tally.running != 1 || tally.handedOver != tally.starts - 1 ||
            tally.resumes != tally.starts - 1) {
            *why = "on " + display + ": " + std::to_string(tally.running) + " windows, " +
                   std::to_string(tally.handedOver) + " handed over, " +
                   std::to_string(tally.resumes) + " resumes, of " + std::to_string(tally.starts) +
                   " starts";
            return false;
        }
    }
    return true;
}
