/*
 * Builds the argv and envp arrays that posix_spawn takes. The strings live in the object's own
 * vectors, and the char* arrays point into them. The object must therefore outlive the spawn call,
 * and it cannot be copied.
 */
#include "testing/SpawnArguments.h"

#include <map>
#include <utility>

extern char** environ;

namespace testsupport {
namespace {

// Takes a pointer into each string's buffer and ends the array with the nullptr that argv and envp
// need. The pointers stay valid only while texts is neither resized nor destroyed.
std::vector<char*> NullTerminatedPointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

SpawnArguments::SpawnArguments(std::vector<std::string> argv,
                               const std::vector<std::string>& environment)
    : m_arguments(std::move(argv)) {
    // getenv finds the first entry of a name: a second one appended would change nothing.
    std::map<std::string, std::string> byName;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        // An entry without '=' is keyed by its whole text. Because the map is ordered, envp comes
        // out sorted by name.
        byName[text.substr(0, text.find('='))] = text;
    }
    for (const std::string& text : environment) {
        byName[text.substr(0, text.find('='))] = text;
    }
    for (auto& [name, text] : byName) {
        m_environment.push_back(std::move(text));
    }
    // Built last, after both string vectors are complete, so that no later push_back can move the
    // strings these pointers refer to.
    m_argumentPointers = NullTerminatedPointers(m_arguments);
    m_environmentPointers = NullTerminatedPointers(m_environment);
}

}  // namespace testsupport
