// launcher-pack: appends a configuration package to a built client, or lists the one it carries.
#include <clocale>
#include <cstdio>
#include <string>

#include "PackCommands.h"
#include "ToolUsage.h"

namespace {

// The value PrintUsage returns becomes the exit code from main, both when help was requested and
// when the arguments were malformed; asked tells the two cases apart.
int Usage(bool asked) {
    return tools::PrintUsage(
        "usage: launcher-pack CLIENT PACKAGE -o OUTPUT\n"
        "       launcher-pack --list CLIENT\n"
        "\n"
        "Brands a client: writes OUTPUT, a copy of the bare client CLIENT with the configuration\n"
        "package PACKAGE appended. PACKAGE is a folder holding config/cg.txt (zipped with its\n"
        "relative paths) or a .zip archive holding it. A client that already carries a package\n"
        "and an OUTPUT equal to CLIENT are refused; OUTPUT is written atomically, its folder\n"
        "created when missing.\n"
        "\n"
        "The package is checked first, one line per finding on standard error. An error refuses\n"
        "it (an aesKey that is not 16 bytes, no connectPort, a malformed address, a missing\n"
        "picture); a warning does not (no updateKey, the default ipEchoUrl, a web launcher\n"
        "without gameheader).\n"
        "--list prints the entries of the package a client carries, then the same findings.\n",
        asked);
}

}  // namespace

int main(int argc, char** argv) {
    // Selects a UTF-8 C locale before any text is handled.
    std::setlocale(LC_ALL, "C.UTF-8");
    if (tools::WantsHelp(argc, argv)) {
        return Usage(true);
    }
    // Requires exactly two arguments after the program name, --list and the client path.
    if (argc == 3 && std::string(argv[1]) == "--list") {
        return pack::ListPackage(argv[2]);
    }
    // The -o flag must be the third of four arguments. Any other shape of command line, including
    // a different argument count, falls through to the usage text.
    if (argc == 5 && std::string(argv[3]) == "-o") {
        return pack::PackClient(argv[1], argv[2], argv[4]);
    }
    return Usage(false);
}
