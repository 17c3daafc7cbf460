#pragma once

#include <string>
#include <vector>

namespace testrun {

struct Result {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs a program with extra environment entries ("NAME=value") and captures its output.
Result Run(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {});

}  // namespace testrun
