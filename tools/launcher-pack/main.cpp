// launcher-pack: appends a configuration package to a built client, or lists the one it carries.
#include <clocale>
#include <cstdio>
#include <string>

#include "PackCommands.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: launcher-pack CLIENT PACKAGE -o OUTPUT\n"
                 "       launcher-pack --list CLIENT\n"
                 "PACKAGE is a folder holding config/cg.txt or a .zip archive.\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C.UTF-8");
    if (argc == 3 && std::string(argv[1]) == "--list") {
        return pack::ListPackage(argv[2]);
    }
    if (argc == 5 && std::string(argv[3]) == "-o") {
        return pack::PackClient(argv[1], argv[2], argv[4]);
    }
    return Usage();
}
