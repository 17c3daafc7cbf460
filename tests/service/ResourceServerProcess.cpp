/*
 * Starts resource-server as a child process, optionally under a wrapper command, and learns its
 * port from the first line it prints. It then reads /proc for the process's resident size, open
 * descriptor count and processor ticks. WriteDictionary builds the dictionary file passed as
 * --dict, one CRC-32 record per name.
 */
#include "ResourceServerProcess.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "hashdict/FileHash.h"
#include "hashdict/HashDictionary.h"

namespace service::testing {

ResourceServerProcess::ResourceServerProcess(const std::filesystem::path& cache,
                                             const std::string& contentUrl,
                                             const std::filesystem::path& dictionary,
                                             const std::vector<std::string>& wrapper) {
    // The wrapper comes first, so its program runs with the server command as arguments; for
    // example {"/usr/bin/prlimit", "--nofile=64:64"} runs prlimit with --nofile=64:64 followed by
    // the server path and its options.
    std::vector<std::string> command = wrapper;
    command.insert(command.end(),
                   {testsupport::BinPath("resource-server"), "--cache", cache.string(), "--port",
                    "0", "--cdn", contentUrl, "--dict", dictionary.string()});
    std::string program = command.front();
    command.erase(command.begin());
    m_process = std::make_unique<testsupport::ChildProcess>(program, command);
    // Waits for the first output line; anything other than "bind port N" leaves m_port at 0, which
    // Port reports as a failed start.
    std::optional<std::string> line = m_process->ReadLine();
    const std::string prefix = "bind port ";
    if (line && line->rfind(prefix, 0) == 0) {
        m_port = std::stoi(line->substr(prefix.size()));
    }
}

size_t ResourceServerProcess::ResidentKiB() const {
    // VmRSS is given in kB; 0 is returned when the line is not found, for example once the process
    // has exited.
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

size_t ResourceServerProcess::DescriptorCount() const {
    const std::filesystem::path folder = "/proc/" + std::to_string(m_process->Pid()) + "/fd";
    std::error_code error;
    size_t count = 0;
    // Any error ends the count, so a folder that cannot be opened gives 0.
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        ++count;
    }
    return count;
}

uint64_t ResourceServerProcess::ProcessorTicks() const {
    std::ifstream stat("/proc/" + std::to_string(m_process->Pid()) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the parenthesised command name; utime and stime are the 12th and 13th.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    uint64_t user = 0;
    uint64_t system = 0;
    for (int index = 1; index <= 13 && fields >> field; ++index) {
        if (index == 12) {
            user = std::stoull(field);
        } else if (index == 13) {
            system = std::stoull(field);
        }
    }
    // Divide by sysconf(_SC_CLK_TCK) to get seconds.
    return user + system;
}

void WriteDictionary(const std::filesystem::path& file,
                     const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string bytes;
    for (const auto& [name, content] : entries) {
        // Records keep the order of entries, so a name listed twice keeps its first checksum when
        // loaded.
        AppendDictionaryRecord(bytes, name, Crc32Of(content.data(), content.size()));
    }
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // a server reads it; binary mode writes the bytes unchanged.
    std::ofstream(file, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace service::testing
