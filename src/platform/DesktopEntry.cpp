/*
 * Writes and reads .desktop launcher files whose Exec key names one program. Writing quotes the
 * target as an Exec argument, then escapes backslashes as the file format requires. Reading undoes
 * both layers in the opposite order, so DesktopEntryTarget returns what WriteDesktopEntry was
 * given. For example, /a$b is stored as "/a\\$b", unescaped to "/a\$b" and unquoted to /a$b.
 */
#include "platform/DesktopEntry.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace platform {

namespace {

// Quoting of the Exec key: the argument in double quotes, with '"', '`', '$' and '\' escaped.
std::string QuoteExecArgument(const std::string& argument) {
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + "\"";
}

// The first argument of an Exec value, with the quoting above undone.
std::string FirstExecArgument(const std::string& exec) {
    // Leading spaces are skipped; an empty or all-space value gives an empty target.
    size_t i = exec.find_first_not_of(' ');
    if (i == std::string::npos) {
        return {};
    }
    std::string argument;
    if (exec[i] != '"') {
        // An unquoted argument runs to the next space or to the end of the value.
        size_t end = exec.find(' ', i);
        return exec.substr(i, end == std::string::npos ? std::string::npos : end - i);
    }
    // A quoted argument runs to the closing quote, or to the end when there is none. A backslash
    // makes the next character literal, and a backslash in last place is kept as it is.
    for (++i; i < exec.size() && exec[i] != '"'; ++i) {
        if (exec[i] == '\\' && i + 1 < exec.size()) {
            ++i;
        }
        argument += exec[i];
    }
    return argument;
}

// The Exec key stores '\' itself as "\\" in the file, on top of the argument quoting.
std::string EscapeValue(const std::string& value) {
    std::string escaped;
    for (char c : value) {
        if (c == '\\') {
            escaped += '\\';
        }
        escaped += c;
    }
    return escaped;
}

std::string UnescapeValue(const std::string& value) {
    std::string plain;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            ++i;
            // \s becomes a space and \n a newline; any other escaped character, a second backslash
            // included, stands for itself, and a lone backslash at the end is kept.
            plain += value[i] == 's' ? ' ' : value[i] == 'n' ? '\n' : value[i];
            continue;
        }
        plain += value[i];
    }
    return plain;
}

}  // namespace

std::string DesktopEntryTarget(const std::string& entryPath) {
    std::ifstream file(entryPath);
    std::string line;
    bool inEntry = false;
    while (std::getline(file, line)) {
        if (!line.empty() && line.front() == '[') {
            // Each group header switches the search on or off, so only an Exec key inside the
            // [Desktop Entry] group counts. The first one found wins, and the key must start at
            // the beginning of the line.
            inEntry = line == "[Desktop Entry]";
        } else if (inEntry && line.compare(0, 5, "Exec=") == 0) {
            return FirstExecArgument(UnescapeValue(line.substr(5)));
        }
    }
    return {};
}

bool WriteDesktopEntry(const std::string& target, const std::string& entryPath) {
    // The display name comes from the file name; for example, /home/u/Desktop/Game.desktop gives
    // Game.
    std::string name = std::filesystem::path(entryPath).stem().string();
    {
        // The stream is closed at the end of this block, before chmod runs on the file.
        std::ofstream file(entryPath, std::ios::binary | std::ios::trunc);
        file << "[Desktop Entry]\n"
             << "Type=Application\n"
             << "Name=" << name << "\n"
             << "Exec=" << EscapeValue(QuoteExecArgument(target)) << "\n"
             << "Terminal=false\n";
        if (!file.flush()) {
            return false;
        }
    }
    // Desktops start only launcher files that are executable.
    return chmod(entryPath.c_str(), 0755) == 0;
}

}  // namespace platform
