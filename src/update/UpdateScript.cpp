/*
 * Builds the text of a shell script that swaps a downloaded client in for the running one.
 * ShellQuote turns each path into one shell word, so the shell reads any spaces, dollar signs or
 * quotes in it literally.
 */
#include "update/UpdateScript.h"

#include <filesystem>

namespace update {

namespace {

// How long the script waits for the old process: 300 rounds of 0.1 s.
constexpr int WaitRounds = 300;

}  // namespace

// Inside single quotes only the quote itself is special, so each quote closes the string, adds an
// escaped quote and reopens it: it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

std::string UpdateScriptText(pid_t pid, const std::string& downloadPath,
                             const std::string& cacheDir, const std::string& executablePath) {
    const std::string name = std::filesystem::path(executablePath).filename().string();
    const std::string renamed = cacheDir + name;
    std::string script = "#!/bin/sh\n";
    script += "rounds=0\n";
    // kill -0 only tests that the process exists. The loop stops after WaitRounds rounds, about 30
    // s, and the script goes on even if the old process still runs.
    script += "while kill -0 " + std::to_string(pid) + " 2>/dev/null && [ $rounds -lt " +
              std::to_string(WaitRounds) + " ]; do sleep 0.1; rounds=$((rounds + 1)); done\n";
    // Each step exits on failure, so the executable is replaced and started only after the earlier
    // steps worked. The chmod acts on the copy in the cache folder before it moves over the
    // executable.
    script += "mv -f " + ShellQuote(downloadPath) + " " + ShellQuote(renamed) + " || exit 1\n";
    script += "chmod 755 " + ShellQuote(renamed) + " || exit 1\n";
    script += "mv -f " + ShellQuote(renamed) + " " + ShellQuote(executablePath) + " || exit 1\n";
    script += "exec " + ShellQuote(executablePath) + "\n";
    return script;
}

}  // namespace update
