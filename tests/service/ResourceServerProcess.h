#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "testing/ChildProcess.h"

namespace service::testing {

// resource-server in a child process on an ephemeral loopback port, serving a cache folder and
// fetching misses from a content server. A wrapper command (program and its arguments) may start
// it, e.g. to limit what the process may do; the wrapper must end by executing it.
class ResourceServerProcess {
public:
    ResourceServerProcess(const std::filesystem::path& cache, const std::string& contentUrl,
                          const std::filesystem::path& dictionary,
                          const std::vector<std::string>& wrapper = {});

    // The bound port, or 0 when the server did not start.
    int Port() const { return m_port; }
    // Resident size of the process.
    size_t ResidentKiB() const;
    // Descriptors the process has open.
    size_t DescriptorCount() const;
    // Processor time the process has used, user and system, in clock ticks.
    uint64_t ProcessorTicks() const;

private:
    std::unique_ptr<testsupport::ChildProcess> m_process;
    int m_port = 0;
};

// Writes a dictionary file holding the CRC-32 of each (name, bytes).
void WriteDictionary(const std::filesystem::path& file,
                     const std::vector<std::pair<std::string, std::string>>& entries);

}  // namespace service::testing
