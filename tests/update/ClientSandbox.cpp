/*
 * Gives each update test a private folder tree under the system's temporary folder, with desktop,
 * cache and config folders in it. The tree is removed with everything in it when the sandbox is
 * destroyed. Pack copies the demo package, edits its cg.txt and runs launcher-pack to brand a
 * client; PackUnchecked appends a zip of the package to the client without running those checks.
 * Every child process goes through Spawn: clients are started through ClientProcess with the
 * environment from Environment, and tool runs are waited on at once. Screenshot, FlashMovieBytes
 * and PublishContent supply pictures, movie bytes and published content for the tests.
 */
#include "ClientSandbox.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "TestPackage.h"
#include "testing/LoopbackListener.h"
#include "testing/SpawnArguments.h"

namespace updatetest {

namespace {

using Clock = std::chrono::steady_clock;

// Rewrites only the [global] section. A listed key replaces its own line the first time it
// appears; lines starting with ';' are left alone. Keys not found there are added when the next
// section header comes. For example, "[global]\nport=9\n[link1]\n" with {port=1, x=2} gives
// "[global]\nport=1\nx=2\n[link1]\n".
std::string SetSettings(const std::string& text,
                        const std::map<std::string, std::string>& settings) {
    std::istringstream input(text);
    std::string line;
    std::string output;
    std::map<std::string, std::string> left = settings;
    bool inGlobal = false;
    while (std::getline(input, line)) {
        if (!line.empty() && line[0] == '[') {
            if (inGlobal) {
                for (const auto& [key, value] : left) {
                    output += key + "=" + value + "\n";
                }
                left.clear();
            }
            inGlobal = line == "[global]";
        } else if (inGlobal) {
            const size_t equals = line.find('=');
            if (equals != std::string::npos && line[0] != ';') {
                auto found = left.find(line.substr(0, equals));
                if (found != left.end()) {
                    line = found->first + "=" + found->second;
                    left.erase(found);
                }
            }
        }
        output += line + "\n";
    }
    return output;
}

// Standard input reads /dev/null, and stdout and stderr append to their files. With O_APPEND, one
// path can serve both streams, and repeated runs add to the file instead of overwriting it. The
// given entries are merged into this process's environment. Returns posix_spawn's result, 0 on
// success, with pid set.
int Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
          const fs::path& outPath, const fs::path& errPath, pid_t& pid) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0644);
    // Argv and Envp point into this object, so it must still exist when posix_spawn is called.
    testsupport::SpawnArguments spawnArguments(argv, environment);
    const int result = posix_spawn(&pid, spawnArguments.Program(), &actions, nullptr,
                                   spawnArguments.Argv(), spawnArguments.Envp());
    posix_spawn_file_actions_destroy(&actions);
    return result;
}

}  // namespace

std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Rereads the whole file every 20 ms until the text appears. Returns false once the timeout has
// passed without it.
bool WaitForText(const fs::path& path, const std::string& text, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < deadline) {
        if (ReadFile(path).find(text) != std::string::npos) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Keeps only the lines that contain a tab, each followed by a newline; all other lines are
// dropped.
std::string MessageLines(const std::string& err) {
    std::istringstream input(err);
    std::string line;
    std::string lines;
    while (std::getline(input, line)) {
        if (line.find('\t') != std::string::npos) {
            lines += line + "\n";
        }
    }
    return lines;
}

// Throws when no folder can be made, so a sandbox always has a real root.
ClientSandbox::ClientSandbox() {
    std::string pattern = (fs::temp_directory_path() / "launcher-update-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp");
    }
    m_root = pattern;
    fs::create_directories(Desktop());
    fs::create_directories(CacheHome());
    fs::create_directories(ConfigHome());
}

ClientSandbox::~ClientSandbox() {
    std::error_code code;
    fs::remove_all(m_root, code);
}

// Callers that need to change package files before packing call PreparePackage and PackPrepared
// themselves.
void ClientSandbox::Pack(const fs::path& path, const std::map<std::string, std::string>& settings,
                         const std::map<std::string, std::string>& replacements) const {
    PreparePackage(settings, replacements);
    PackPrepared(path);
}

// Starts from a fresh copy of the demo package each time, so edits from an earlier Pack never
// carry over. Settings go in first, then literal text replacements over the whole of cg.txt.
void ClientSandbox::PreparePackage(const std::map<std::string, std::string>& settings,
                                   const std::map<std::string, std::string>& replacements) const {
    const fs::path package = PackageFolder();
    fs::remove_all(package);
    fs::copy(fs::path(LAUNCHER_SOURCE_DIR) / "demo/package", package, fs::copy_options::recursive);
    const fs::path cg = package / "config/cg.txt";
    std::string text = SetSettings(ReadFile(cg), settings);
    for (const auto& [from, to] : replacements) {
        // The search resumes after the inserted text. Because of this, a replacement that contains
        // its own search text (e.g. "a" to "aa") does not loop forever.
        for (size_t at = text.find(from); at != std::string::npos;
             at = text.find(from, at + to.size())) {
            text.replace(at, from.size(), to);
        }
    }
    WriteFile(cg, text);
}

// An empty environment list means launcher-pack inherits this process's environment unchanged. Its
// combined output is kept in pack.out so a failure can be reported with it.
void ClientSandbox::PackPrepared(const fs::path& path) const {
    fs::create_directories(path.parent_path());
    fs::remove(path);
    pid_t pid = -1;
    const fs::path out = m_root / "pack.out";
    if (Spawn({testsupport::BinPath("launcher-pack"), testsupport::BinPath("Launcher"),
               PackageFolder().string(), "-o", path.string()},
              {}, out, out, pid) != 0) {
        throw std::runtime_error("launcher-pack");
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("launcher-pack failed: " + ReadFile(out));
    }
}

// Writes the client binary followed by a zip of every regular file in the package, with paths such
// as "config/cg.txt". This builds a package that launcher-pack would refuse. owner_all makes the
// result runnable.
void ClientSandbox::PackUnchecked(const fs::path& path) const {
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& file : fs::recursive_directory_iterator(PackageFolder())) {
        if (file.is_regular_file()) {
            entries.emplace_back(fs::relative(file.path(), PackageFolder()).generic_string(),
                                 ReadFile(file.path()));
        }
    }
    fs::remove(path);
    WriteFile(path, ReadFile(testsupport::BinPath("Launcher")) + testpkg::Zip(entries));
    fs::permissions(path, fs::perms::owner_all);
}

// Points home, cache, config, runtime folder and log into the sandbox, so clients never touch the
// real user's files. Without a window, Qt runs offscreen.
std::vector<std::string> ClientSandbox::Environment(bool window) const {
    std::vector<std::string> environment = {
        "HOME=" + Home().string(),
        "XDG_CACHE_HOME=" + CacheHome().string(),
        "XDG_CONFIG_HOME=" + ConfigHome().string(),
        "XDG_RUNTIME_DIR=" + m_root.string(),
        "LAUNCHER_LOG=" + LogPath().string(),
        "LAUNCHER_MESSAGEBOX=stderr",
        "LAUNCHER_OPEN_URL=stderr",
        "QTWEBENGINE_DISABLE_SANDBOX=1",
        // Packed clients lie outside the build's bin folder, away from the player beside it.
        "LAUNCHER_RUFFLE_DIR=" +
            fs::absolute(fs::path(testsupport::BinPath("Launcher")).parent_path() / "ruffle")
                .string(),
        // No session bus in test runs: the X platform's probe for one leaks inside libdbus.
        "DBUS_SESSION_BUS_ADDRESS=disabled:",
    };
    if (!window) {
        environment.push_back("QT_QPA_PLATFORM=offscreen");
    }
    return environment;
}

// Standard output is dropped and only stderr is kept in errPath. A failed spawn leaves m_pid at
// -1, so Wait and Kill then do nothing.
ClientProcess::ClientProcess(const fs::path& program, const std::vector<std::string>& arguments,
                             const std::vector<std::string>& environment, const fs::path& errPath) {
    std::vector<std::string> argv = {program.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    if (Spawn(argv, environment, "/dev/null", errPath, m_pid) != 0) {
        m_pid = -1;
    }
}

ClientProcess::~ClientProcess() {
    Kill();
}

// Polls every 10 ms without blocking. A signal death is reported as 128 plus the signal number,
// e.g. 137 for SIGKILL. Returns nullopt on timeout, or when there is no process left to wait for.
std::optional<int> ClientProcess::Wait(int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (m_pid > 0) {
        int status = 0;
        const pid_t done = waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) {
            // Cleared once the child is reaped, so Kill never signals a pid that may since have
            // been reused.
            m_pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (Clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

// Reaps the killed child, so no zombie is left behind when the object is destroyed.
void ClientProcess::Kill() {
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
    }
}

// Does nothing unless LAUNCHER_TEST_SHOTS names a folder. ImageMagick's import then captures the
// whole root window to that folder under the given name.
void Screenshot(const std::string& name) {
    const char* folder = std::getenv("LAUNCHER_TEST_SHOTS");
    if (folder == nullptr) {
        return;
    }
    const std::string command =
        "import -window root '" + std::string(folder) + "/" + name + ".png' 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

// An uncompressed SWF header: "FWS", a version byte, then the total length as 32 bits
// little-endian. For a 4-byte text the length is 8 + 4 = 12, written as 0C 00 00 00.
std::string FlashMovieBytes(const std::string& text) {
    constexpr size_t HeaderBytes = 8;
    const uint32_t length = static_cast<uint32_t>(HeaderBytes + text.size());
    std::string movie = "FWS";
    movie += static_cast<char>(10);
    for (int shift = 0; shift < 32; shift += 8) {
        movie += static_cast<char>((length >> shift) & 0xFF);
    }
    return movie + text;
}

// Writes one resource file and the movie, then runs launcher-content publish into root/cdn with a
// fixed key. Throws with the tool's output if the tool cannot start or fails.
void PublishContent(const fs::path& root, const std::string& movieBytes) {
    const fs::path content = root / "content";
    WriteFile(content / "res/a.txt", "resource a\n");
    WriteFile(root / "movie.swf", movieBytes);
    pid_t pid = -1;
    const fs::path out = root / "publish.out";
    if (Spawn({testsupport::BinPath("launcher-content"), "publish", content.string(), "--movie",
               (root / "movie.swf").string(), "--key", "Kv3pQm8sRt1wYz6h", "-o",
               (root / "cdn").string()},
              {}, out, out, pid) != 0) {
        throw std::runtime_error("launcher-content");
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("launcher-content publish failed: " + ReadFile(out));
    }
}

}  // namespace updatetest

namespace updatetest {

// Both streams append to outPath. Returns the exit code, or -1 when the spawn fails or the tool
// ends by a signal.
int RunTool(const std::vector<std::string>& argv, const fs::path& outPath) {
    pid_t pid = -1;
    if (Spawn(argv, {}, outPath, outPath, pid) != 0) {
        return -1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Lets the system pick a loopback port and returns its number after the listener is gone, so the
// port is only likely to be free when used.
int FreePort() {
    return testsupport::LoopbackListener().Port();
}

}  // namespace updatetest
