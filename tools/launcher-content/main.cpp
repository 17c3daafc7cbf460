// launcher-content: the content publisher's side. Builds the hash dictionary of a content tree and
// publishes the files the client's update flow downloads.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Publish.h"
#include "Signing.h"
#include "ToolUsage.h"
#include "hashdict/HashedSuffixes.h"
#include "support/Utf8.h"

namespace {

// The documented default of the `aesKey` setting, used when neither flag nor environment names one.
constexpr const char* DefaultAesKey = "Kv1mUx4yDb3qZz9p";
// This variable is read only when publish gets no --key flag.
constexpr const char* KeyEnvironment = "LAUNCHER_AES_KEY";

// asked is true only for an explicit help request and false after bad arguments. The return value
// of PrintUsage becomes the exit status.
int Usage(bool asked) {
    return tools::PrintUsage(
        "usage: launcher-content dict ROOT -o hashdict.txt [--suffix LIST]\n"
        "       launcher-content publish ROOT --movie GameFrame.swf [--key KEY] -o OUT\n"
        "                        [--suffix LIST] [--movie-name NAME] [--dict-name NAME]\n"
        "                        [--zip-name NAME] [--hashkey-name NAME]\n"
        "       launcher-content keygen -o PRIVATE_KEY_FILE [--force]\n"
        "       launcher-content sign FILE --key PRIVATE_KEY_FILE\n"
        "\n"
        "dict     hashes every file below ROOT into a hash dictionary.\n"
        "publish  writes into OUT what the client downloads: the encrypted game movie (NAME\n"
        "         default GameFrame.dat), the dictionary of ROOT (hashdict.txt), its archive\n"
        "         (hashdict.zip) and the hash key file (hashkey.txt). Serve ROOT and OUT under\n"
        "         the client's cdnUrl. Shows progress on trees of 1000 files or more.\n"
        "keygen   writes a new Ed25519 private key (PEM, mode 0600) for signing client updates\n"
        "         and prints the matching updateKey=... line for cg.txt. An existing file is\n"
        "         refused: clients packed with its updateKey accept no other key. --force\n"
        "         replaces it.\n"
        "sign     writes FILE.sig, the signature of a new client executable.\n"
        "\n"
        "LIST is the client's `suffix` setting (default \"cbp,swf,zip,txt,dat\").\n"
        "KEY is the client's `aesKey` (exactly 16 bytes); else $LAUNCHER_AES_KEY, else the\n"
        "setting's default.\n",
        asked);
}

// output comes from -o. suffixes starts at the same list the usage text gives as the setting's
// default. publish collects the publish-only flags.
struct Arguments {
    std::string command;
    std::string root;
    std::string output;
    std::string suffixes = "cbp,swf,zip,txt,dat";
    content::PublishOptions publish;
};

// argv[1] is the command and argv[2] the root, followed by flag and value pairs; publish-only
// flags are refused for other commands. For example, "dict src -o out.txt" has argc 5: one pair is
// read, 2 % 2 is 0 and output is set, so the result is true. "dict src -o" has argc 4: no pair is
// read, 1 % 2 is 1, so the result is false.
bool Parse(int argc, char** argv, Arguments& arguments) {
    if (argc < 3) {
        return false;
    }
    arguments.command = argv[1];
    arguments.root = argv[2];
    content::PublishNames& names = arguments.publish.names;
    // i + 1 < argc keeps the value index in range; a trailing flag without a value is caught by
    // the parity test at the end.
    for (int i = 3; i + 1 < argc; i += 2) {
        std::string flag = argv[i];
        std::string value = argv[i + 1];
        if (flag == "-o") {
            arguments.output = value;
        } else if (flag == "--suffix") {
            arguments.suffixes = value;
        } else if (flag == "--movie" && arguments.command == "publish") {
            arguments.publish.movie = value;
        } else if (flag == "--key" && arguments.command == "publish") {
            arguments.publish.key = value;
        } else if (flag == "--movie-name" && arguments.command == "publish") {
            names.movie = value;
        } else if (flag == "--dict-name" && arguments.command == "publish") {
            names.dictionary = value;
        } else if (flag == "--zip-name" && arguments.command == "publish") {
            names.archive = value;
        } else if (flag == "--hashkey-name" && arguments.command == "publish") {
            names.hashKey = value;
        } else {
            return false;
        }
    }
    // Both dict and publish need -o.
    return (argc - 3) % 2 == 0 && !arguments.output.empty();
}

}  // namespace

int main(int argc, char** argv) {
    // Locale-dependent C library calls then treat text as UTF-8 for the whole run.
    std::setlocale(LC_ALL, "C.UTF-8");
    if (tools::WantsHelp(argc, argv)) {
        return Usage(true);
    }
    // keygen and sign have no ROOT, so their exact shapes are matched before Parse. For example,
    // "keygen -o k.pem --force" has argc 5 and passes true as overwrite.
    if ((argc == 4 || (argc == 5 && std::string(argv[4]) == "--force")) &&
        std::string(argv[1]) == "keygen" && std::string(argv[2]) == "-o") {
        return content::GenerateUpdateKey(argv[3], argc == 5);
    }
    // sign needs exactly FILE --key PATH. Here --key names a private key file, not the AES key
    // that publish takes.
    if (argc == 5 && std::string(argv[1]) == "sign" && std::string(argv[3]) == "--key") {
        return content::SignFile(argv[2], argv[4]);
    }
    Arguments arguments;
    if (!Parse(argc, argv, arguments)) {
        return Usage(false);
    }
    // The suffix list is installed before either command runs, so all hashing below uses it.
    service::SetHashedSuffixes(hoplib::string::Utf8ToWide(arguments.suffixes).c_str());
    if (arguments.command == "dict") {
        return content::WriteDictionary(arguments.root, arguments.output);
    }
    // Any command word other than dict or publish, or a publish run without --movie, ends in the
    // usage text.
    if (arguments.command != "publish" || arguments.publish.movie.empty()) {
        return Usage(false);
    }
    content::PublishOptions& publish = arguments.publish;
    publish.root = arguments.root;
    publish.output = arguments.output;
    // The key comes from the flag first, then from a non-empty environment variable, then from the
    // default. An empty variable counts as unset.
    if (publish.key.empty()) {
        const char* fromEnvironment = std::getenv(KeyEnvironment);
        if (fromEnvironment != nullptr && *fromEnvironment != '\0') {
            publish.key = fromEnvironment;
        } else {
            std::fprintf(stderr, "launcher-content: no key given, using the aesKey default\n");
            publish.key = DefaultAesKey;
        }
    }
    return content::Publish(publish);
}
