// launcher-pack: appends a configuration package to a built client, or lists the one it carries.
#include <clocale>
#include <cstdio>
#include <string>

#include "PackCommands.h"
#include "ToolUsage.h"

namespace {

int Usage(bool asked) {
    return tools::PrintUsage(
        "usage: launcher-pack CLIENT PACKAGE -o OUTPUT\n"
        "       launcher-pack --list CLIENT\n"
        "\n"
        "Brands a client: writes OUTPUT, a copy of the bare client CLIENT with the configuration\n"
        "package PACKAGE appended. PACKAGE is a folder holding config/cg.txt (zipped with its\n"
        "relative paths) or a .zip archive holding it. A client that already carries a package\n"
        "and an OUTPUT equal to CLIENT are refused; OUTPUT is written atomically.\n"
        "--list prints the entries of the package a client carries.\n",
        asked);
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C.UTF-8");
    if (tools::WantsHelp(argc, argv)) {
        return Usage(true);
    }
    if (argc == 3 && std::string(argv[1]) == "--list") {
        return pack::ListPackage(argv[2]);
    }
    if (argc == 5 && std::string(argv[3]) == "-o") {
        return pack::PackClient(argv[1], argv[2], argv[4]);
    }
    return Usage(false);
}
