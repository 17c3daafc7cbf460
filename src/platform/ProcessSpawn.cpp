/*
 * Starts programs with posix_spawn without waiting for them. StartProcess passes the parent's
 * streams and session through unchanged. StartDetached first fills scoped file actions and
 * attributes, which Spawn hands to the child. Both report only whether the spawn call itself
 * succeeded.
 */
#include "platform/ProcessSpawn.h"

#include <fcntl.h>
#include <spawn.h>

extern char** environ;

namespace platform {

namespace {

// Holds a file-actions object from init to destroy. It is not copyable because posix_spawn is
// given the address of the member.
class SpawnActions {
public:
    SpawnActions() { posix_spawn_file_actions_init(&m_actions); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&m_actions); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    posix_spawn_file_actions_t* Get() { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions;
};

// Gives spawn attributes the same scoped ownership.
class SpawnAttributes {
public:
    SpawnAttributes() { posix_spawnattr_init(&m_attributes); }
    ~SpawnAttributes() { posix_spawnattr_destroy(&m_attributes); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    posix_spawnattr_t* Get() { return &m_attributes; }

private:
    posix_spawnattr_t m_attributes;
};

bool Spawn(const std::vector<std::string>& argv, posix_spawn_file_actions_t* actions,
           posix_spawnattr_t* attributes) {
    if (argv.empty()) {
        return false;
    }
    // posix_spawn wants mutable char pointers, so the arguments are copied and the copies own the
    // buffers while the call runs; the pointer list ends with a null pointer.
    std::vector<std::string> copies = argv;
    std::vector<char*> pointers;
    for (std::string& argument : copies) {
        pointers.push_back(argument.data());
    }
    pointers.push_back(nullptr);
    pid_t pid = 0;
    // argv[0] is both the path to run, with no PATH search, and the program's first argument. The
    // child's process id is not kept.
    return posix_spawn(&pid, pointers[0], actions, attributes, pointers.data(), environ) == 0;
}

}  // namespace

bool StartProcess(const std::vector<std::string>& argv) {
    return Spawn(argv, nullptr, nullptr);
}

bool StartDetached(const std::vector<std::string>& argv) {
    SpawnActions actions;
    for (int fd = 0; fd <= 2; ++fd) {
        // Descriptor 0 reads from /dev/null, while descriptors 1 and 2 write to it.
        posix_spawn_file_actions_addopen(actions.Get(), fd, "/dev/null",
                                         fd == 0 ? O_RDONLY : O_WRONLY, 0);
    }
    SpawnAttributes attributes;
    // A new session detaches the child from this process's controlling terminal.
    posix_spawnattr_setflags(attributes.Get(), POSIX_SPAWN_SETSID);
    return Spawn(argv, actions.Get(), attributes.Get());
}

}  // namespace platform
