#pragma once

#include <string>
#include <vector>

namespace tooltest {

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs a built tool to its end with its standard output and error captured.
Outcome RunTool(const std::string& tool, const std::vector<std::string>& arguments);

}  // namespace tooltest
