#include "ResourceServerProcess.h"

#include <fstream>
#include <string>

#include "service/FileHash.h"
#include "service/HashDictionary.h"

namespace service::testing {

ResourceServerProcess::ResourceServerProcess(const std::filesystem::path& cache,
                                             const std::string& contentUrl,
                                             const std::filesystem::path& dictionary,
                                             const std::vector<std::string>& wrapper) {
    std::vector<std::string> command = wrapper;
    command.insert(command.end(),
                   {testsupport::BinPath("resource-server"), "--cache", cache.string(), "--port",
                    "0", "--cdn", contentUrl, "--dict", dictionary.string()});
    std::string program = command.front();
    command.erase(command.begin());
    m_process = std::make_unique<testsupport::ChildProcess>(program, command);
    std::optional<std::string> line = m_process->ReadLine();
    const std::string prefix = "bind port ";
    if (line && line->rfind(prefix, 0) == 0) {
        m_port = std::stoi(line->substr(prefix.size()));
    }
}

size_t ResourceServerProcess::ResidentKiB() const {
    std::ifstream status("/proc/" + std::to_string(m_process->Pid()) + "/status");
    std::string word;
    while (status >> word) {
        if (word == "VmRSS:") {
            size_t kib = 0;
            status >> kib;
            return kib;
        }
    }
    return 0;
}

void WriteDictionary(const std::filesystem::path& file,
                     const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string bytes;
    for (const auto& [name, content] : entries) {
        AppendDictionaryRecord(bytes, name, Crc32Of(content.data(), content.size()));
    }
    std::ofstream(file, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace service::testing
