#pragma once

#include <cstdio>
#include <cstring>

namespace tools {

// True when any argument is "--help" or "-h".
inline bool WantsHelp(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            return true;
        }
    }
    return false;
}

// Asked for, the usage goes to standard output and the tool succeeds; after bad usage it goes to
// standard error and the tool ends with 2.
inline int PrintUsage(const char* text, bool asked) {
    std::fputs(text, asked ? stdout : stderr);
    return asked ? 0 : 2;
}

}  // namespace tools
