#pragma once

#include <string>
#include <vector>

namespace testsupport {

// The argv and envp arrays of posix_spawn: the program and its arguments, and this process's
// environment with the given entries ("NAME=value") replacing those of the same name or added.
class SpawnArguments {
public:
    SpawnArguments(std::vector<std::string> argv, const std::vector<std::string>& environment);
    SpawnArguments(const SpawnArguments&) = delete;
    SpawnArguments& operator=(const SpawnArguments&) = delete;

    const char* Program() const { return m_arguments.front().c_str(); }
    char* const* Argv() { return m_argumentPointers.data(); }
    char* const* Envp() { return m_environmentPointers.data(); }

private:
    std::vector<std::string> m_arguments;
    std::vector<std::string> m_environment;
    std::vector<char*> m_argumentPointers;
    std::vector<char*> m_environmentPointers;
};

}  // namespace testsupport
