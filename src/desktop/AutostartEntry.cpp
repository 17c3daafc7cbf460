/*
 * Builds and writes XDG autostart desktop entries. DesktopExecLine applies Exec quoting to the
 * program and to any argument holding characters outside the plain set. WriteAutostartEntry then
 * applies desktop-string escaping over the whole Exec line, so the two escapings stack: a quote
 * escaped as \" ends up written as \\". The finished text goes through ReplaceFile.
 */
#include "desktop/AutostartEntry.h"

#include <filesystem>
#include <system_error>

#include "desktop/XdgUserDirs.h"
#include "platform/ReplaceFile.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// Characters an Exec argument may hold without quotes.
constexpr char PlainExecCharacters[] =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/-_.,:+=@";

// An argument of Exec in double quotes: ", `, $ and \ escaped with a backslash, % doubled.
std::string QuotedExecArgument(const std::string& argument) {
    // For example a"b becomes "a\"b", and 50% becomes "50%%".
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            quoted += '\\';
        } else if (c == '%') {
            quoted += '%';
        }
        quoted += c;
    }
    return quoted + "\"";
}

// A string value of a desktop entry: backslashes and control characters escaped.
std::string DesktopString(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
            case '\\':
                escaped += "\\\\";
                break;
            case '\n':
                escaped += "\\n";
                break;
            case '\t':
                escaped += "\\t";
                break;
            case '\r':
                escaped += "\\r";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

}  // namespace

std::string AutostartDir() {
    return XdgConfigHome() + "/autostart";
}

std::string DesktopExecLine(const std::string& program, const std::vector<std::string>& arguments) {
    std::string line = QuotedExecArgument(program);
    for (const std::string& argument : arguments) {
        // An empty argument is quoted so that it stays an argument of its own, "", rather than
        // vanishing.
        const bool plain = !argument.empty() &&
                           argument.find_first_not_of(PlainExecCharacters) == std::string::npos;
        line += " " + (plain ? argument : QuotedExecArgument(argument));
    }
    return line;
}

std::string AutostartEntryPath(const std::string& dir, const std::string& name) {
    return dir + "/" + name + ".desktop";
}

bool WriteAutostartEntry(const std::string& dir, const std::string& name,
                         const std::string& program, const std::vector<std::string>& arguments) {
    // Name goes through the same escaping, so a newline in it cannot start a new key line.
    const std::string text = "[Desktop Entry]\nType=Application\nName=" + DesktopString(name) +
                             "\nExec=" + DesktopString(DesktopExecLine(program, arguments)) +
                             "\nX-GNOME-Autostart-enabled=true\n";
    return ReplaceFile(AutostartEntryPath(dir, name), text);
}

bool RemoveAutostartEntry(const std::string& dir, const std::string& name) {
    std::error_code error;
    // With an error_code, removing a file that is not there sets no error, so the result is true.
    fs::remove(AutostartEntryPath(dir, name), error);
    return !error;
}

}  // namespace platform
