#include "TestHttpServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

extern char** environ;

TestHttpServer::TestHttpServer() {
    // A server that died must fail the test, not kill it on the next command.
    std::signal(SIGPIPE, SIG_IGN);
    int input[2];
    int output[2];
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) {
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    std::string python = HTTP_TEST_PYTHON;
    std::string script = HTTP_TEST_SERVER_SCRIPT;
    char* argv[] = {python.data(), script.data(), nullptr};
    if (posix_spawn(&m_pid, python.c_str(), &actions, nullptr, argv, environ) != 0) {
        m_pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    close(output[1]);
    m_toServer = input[1];
    m_fromServer = output[0];
    if (m_pid < 0) {
        return;
    }
    std::string first = NextEvent();
    if (first.rfind("port ", 0) == 0) {
        m_port = std::atoi(first.c_str() + 5);
    }
}

TestHttpServer::~TestHttpServer() {
    // Closing its input ends the server; the signal covers a server that is stuck.
    close(m_toServer);
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    close(m_fromServer);
}

std::string TestHttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

std::string TestHttpServer::NextEvent(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        size_t end = m_buffered.find('\n');
        if (end != std::string::npos) {
            std::string line = m_buffered.substr(0, end);
            m_buffered.erase(0, end + 1);
            return line;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready{m_fromServer, POLLIN, 0};
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
            return {};
        }
        char chunk[256];
        ssize_t got = read(m_fromServer, chunk, sizeof chunk);
        if (got <= 0) {
            return {};
        }
        m_buffered.append(chunk, static_cast<size_t>(got));
    }
}

void TestHttpServer::Send(const std::string& command) {
    std::string line = command + "\n";
    [[maybe_unused]] ssize_t written = write(m_toServer, line.data(), line.size());
}
