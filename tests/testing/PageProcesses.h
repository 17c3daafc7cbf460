#pragma once

#include <sys/types.h>

#include <vector>

namespace testsupport {

// The web engine's page processes (renderers) among the descendants of this process.
std::vector<pid_t> PageProcessesOf(pid_t ancestor);

}  // namespace testsupport
