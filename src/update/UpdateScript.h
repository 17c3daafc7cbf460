#pragma once

#include <sys/types.h>
#include <string>

namespace update {

constexpr const char* UpdateScriptName = "Launcher_update.sh";

// The sh script that replaces the client: waits until the process pid has ended, renames the
// download to the executable's name inside the cache folder, makes it executable, moves it over
// the executable and starts it. Every path is quoted for the shell.
std::string UpdateScriptText(pid_t pid, const std::string& downloadPath,
                             const std::string& cacheDir, const std::string& executablePath);

// Text as one shell word in single quotes.
std::string ShellQuote(const std::string& text);

}  // namespace update
