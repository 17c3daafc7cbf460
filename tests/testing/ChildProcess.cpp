/*
 * Starts a test program with posix_spawn, with its standard input and output joined to pipes held
 * by the parent. ReadLine splits output into lines through a buffer that keeps extra text for the
 * next call, and WriteLine feeds input. Wait reaps the child, after which the destructor no longer
 * kills it. The destructor closes input, kills and reaps a child that still runs, and closes
 * output.
 */
#include "testing/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>
#include <utility>

#include "testing/SpawnArguments.h"

namespace testsupport {
namespace {

using Clock = std::chrono::steady_clock;

// The result is clamped at 0, so an overdue deadline makes poll return at once instead of waiting.
int MillisecondsLeft(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

std::string BinPath(const std::string& name) {
    const char* folder = std::getenv("LAUNCHER_BIN_DIR");
    // Without the variable, build/bin is taken relative to the working directory.
    return std::string(folder != nullptr ? folder : "build/bin") + "/" + name;
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environment) {
    // A child that died must fail the test, not kill it on the next write.
    std::signal(SIGPIPE, SIG_IGN);
    int inputEnds[2];
    int pipeEnds[2];
    // Both pipes are close-on-exec, so the child keeps only the ends duplicated onto its standard
    // input and output.
    if (::pipe2(inputEnds, O_CLOEXEC) != 0) {
        return;
    }
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        ::close(inputEnds[0]);
        ::close(inputEnds[1]);
        return;
    }
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    SpawnArguments spawnArguments(std::move(argv), environment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inputEnds[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    // On failure m_pid is -1, yet the pipe ends are still kept. Reads then see end of output, and
    // writes fail instead of hanging.
    if (posix_spawn(&m_pid, spawnArguments.Program(), &actions, nullptr, spawnArguments.Argv(),
                    spawnArguments.Envp()) != 0) {
        m_pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(inputEnds[0]);
    ::close(pipeEnds[1]);
    // The parent's copies of the child's ends were closed just above, so the child's exit ends the
    // output pipe and ReadLine sees end of file.
    m_input = inputEnds[1];
    m_output = pipeEnds[0];
}

ChildProcess::~ChildProcess() {
    if (m_input >= 0) {
        ::close(m_input);
    }
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    if (m_output >= 0) {
        ::close(m_output);
    }
}

// One deadline covers the whole call, across interrupted polls and several reads. Text after the
// last line break stays buffered and is not returned when output ends.
std::optional<std::string> ChildProcess::ReadLine(int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        size_t end = m_buffered.find('\n');
        if (end != std::string::npos) {
            std::string line = m_buffered.substr(0, end);
            m_buffered.erase(0, end + 1);
            return line;
        }
        pollfd wait{m_output, POLLIN, 0};
        int ready = ::poll(&wait, 1, MillisecondsLeft(deadline));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return std::nullopt;
        }
        char chunk[512];
        ssize_t got = ::read(m_output, chunk, sizeof(chunk));
        if (got <= 0) {
            return std::nullopt;
        }
        m_buffered.append(chunk, static_cast<size_t>(got));
    }
}

void ChildProcess::WriteLine(const std::string& text) {
    // One write with its result ignored; if the child closed its input, the write fails silently
    // because SIGPIPE is ignored.
    std::string line = text + "\n";
    [[maybe_unused]] ssize_t written = ::write(m_input, line.data(), line.size());
}

void ChildProcess::Signal(int signal) {
    if (m_pid > 0) {
        ::kill(m_pid, signal);
    }
}

std::optional<int> ChildProcess::Wait(int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (m_pid > 0) {
        int status = 0;
        // The child is polled without blocking every 10 ms so the timeout holds. A child killed by
        // a signal is reaped but gives no code.
        pid_t done = ::waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) {
            m_pid = -1;
            if (WIFEXITED(status)) {
                return WEXITSTATUS(status);
            }
            return std::nullopt;
        }
        if (MillisecondsLeft(deadline) == 0) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

}  // namespace testsupport
