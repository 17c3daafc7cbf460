/*
 * Starts a program with posix_spawn, with its standard output and standard error attached to two
 * pipes. It collects both streams until each reaches end of file, then waits for the process and
 * reports its exit code. Draining the pipes before waitpid matters: a child that filled a pipe
 * buffer would otherwise block forever while the parent waited. A failed pipe or spawn throws
 * std::runtime_error instead of returning a result.
 */
#include "RunProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "testing/SpawnArguments.h"

namespace testrun {

namespace {

// Polls both pipes until both are closed. A read that returns 0 (end of file) or an error closes
// that pipe and marks it -1, which poll ignores. A failed poll, for example one interrupted by a
// signal, is simply retried.
void DrainBoth(int outFd, int errFd, Result& result) {
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    char buffer[4096];
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            continue;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP))) {
                ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
                if (got > 0) {
                    sinks[i]->append(buffer, static_cast<size_t>(got));
                } else {
                    close(fds[i].fd);
                    fds[i].fd = -1;
                    --open;
                }
            }
        }
    }
}

}  // namespace

Result Run(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
    int outPipe[2];
    int errPipe[2];
    // O_CLOEXEC keeps the original pipe descriptors out of the child. The dup2 copies onto 1 and 2
    // do not carry the flag, so the child still sees its output streams.
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);

    testsupport::SpawnArguments spawnArguments(argv, environment);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, spawnArguments.Program(), &actions, nullptr,
                              spawnArguments.Argv(), spawnArguments.Envp());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its write ends, otherwise the reads in DrainBoth would never see end
    // of file.
    close(outPipe[1]);
    close(errPipe[1]);
    Result result;
    if (spawned != 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        throw std::runtime_error("cannot start " + argv[0]);
    }
    DrainBoth(outPipe[0], errPipe[0], result);
    int status = 0;
    waitpid(pid, &status, 0);
    // A process killed by a signal is reported as 128 plus the signal number, so SIGKILL gives
    // 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

}  // namespace testrun
