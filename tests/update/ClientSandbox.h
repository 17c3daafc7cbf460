#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "UpdateTestServer.h"
#include "testing/ChildProcess.h"

namespace updatetest {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path);
void WriteFile(const fs::path& path, const std::string& bytes);
// Waits until the file holds the text; false after the time-out.
bool WaitForText(const fs::path& path, const std::string& text, int timeoutMs = 20000);
// The message-box lines ("title<TAB>text") of a standard error capture.
std::string MessageLines(const std::string& err);

// A temporary home for packaged clients: HOME and the XDG folders lie inside it, so desktop,
// cache, config and the INI store of a run are the test's own.
class ClientSandbox {
public:
    ClientSandbox();
    ~ClientSandbox();
    ClientSandbox(const ClientSandbox&) = delete;
    ClientSandbox& operator=(const ClientSandbox&) = delete;

    const fs::path& Root() const { return m_root; }
    fs::path Home() const { return m_root / "home"; }
    fs::path Desktop() const { return Home() / "Desktop"; }
    fs::path CacheHome() const { return Home() / ".cache"; }
    fs::path ConfigHome() const { return Home() / ".config"; }
    fs::path LogPath() const { return m_root / "launcher.log"; }

    // Packs the demo package onto the bare client at path, with these cg.txt settings of
    // [global] replaced or added, and then every occurrence of each replacement's key in cg.txt
    // replaced by its value (e.g. the demo site's address by a test server's).
    void Pack(const fs::path& path, const std::map<std::string, std::string>& settings,
              const std::map<std::string, std::string>& replacements = {}) const;
    // The two halves of Pack: the package folder (PackageFolder()) written, and packed as it
    // stands, so that a test can change it in between.
    void PreparePackage(const std::map<std::string, std::string>& settings,
                        const std::map<std::string, std::string>& replacements = {}) const;
    void PackPrepared(const fs::path& path) const;
    // Packs the package folder as it stands without launcher-pack, whose checks refuse the
    // broken packages some tests start on purpose.
    void PackUnchecked(const fs::path& path) const;
    fs::path PackageFolder() const { return m_root / "package"; }

    // The environment of a run: the sandbox folders, the log file, message boxes on stderr, and
    // the X display when window is set (else the offscreen platform).
    std::vector<std::string> Environment(bool window) const;

private:
    fs::path m_root;
};

// A packaged client started with its standard error in a file.
class ClientProcess {
public:
    ClientProcess(const fs::path& program, const std::vector<std::string>& arguments,
                  const std::vector<std::string>& environment, const fs::path& errPath);
    ~ClientProcess();
    ClientProcess(const ClientProcess&) = delete;
    ClientProcess& operator=(const ClientProcess&) = delete;

    pid_t Pid() const { return m_pid; }
    // The exit code, or empty when it did not end in time.
    std::optional<int> Wait(int timeoutMs = 20000);
    void Kill();

private:
    pid_t m_pid = -1;
};

// Publishes a content tree with launcher-content into root/cdn (movie, dictionary, archive, key).
void PublishContent(const fs::path& root, const std::string& movieBytes);

// Saves the whole screen as NAME.png when LAUNCHER_TEST_SHOTS names a folder.
void Screenshot(const std::string& name);

// Bytes that pass for an uncompressed Flash movie ("FWS" and their own length), carrying text.
std::string FlashMovieBytes(const std::string& text);

}  // namespace updatetest

namespace updatetest {

// Runs a tool to its end with standard output and error in outPath; its exit code.
int RunTool(const std::vector<std::string>& argv, const fs::path& outPath);

// A loopback port that was free a moment ago, for a server the test starts itself.
int FreePort();

}  // namespace updatetest
