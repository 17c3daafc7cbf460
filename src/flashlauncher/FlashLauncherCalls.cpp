/*
 * Reads the launcher movie's call and command names into launcher actions.
 */
#include "flashlauncher/FlashLauncherCalls.h"

#include <algorithm>
#include <cwchar>
#include <string>

namespace launcher {

namespace {

// Decimal number at the start of the text after optional blanks and sign; 0 when there is none.
long LeadingNumber(const QString& text) {
    const std::wstring wide = text.toStdWString();
    // wcstol stops at the first non-digit, so "2x" gives 2 and "x" gives 0.
    return std::wcstol(wide.c_str(), nullptr, 10);
}

}  // namespace

QString FlashCallName(const QString& request) {
    const qsizetype open = request.indexOf(QLatin1Char('"'));
    if (open < 0) {
        return {};
    }
    const qsizetype close = request.indexOf(QLatin1Char('"'), open + 1);
    if (close < 0) {
        return {};
    }
    // For example, a"quit"b gives quit; a name longer than 64 characters is cut to its first 64.
    return request.mid(open + 1, std::min<qsizetype>(close - open - 1, FlashCallNameMaxChars));
}

FlashLauncherCall ParseFlashLauncherCall(const QString& name, std::size_t linkCount) {
    // A lone "!" is skipped. With two links, "!3" fails the range check and then matches no name,
    // so it gives None.
    if (name.size() > 1 && name.startsWith(QLatin1Char('!'))) {
        const long number = LeadingNumber(name.mid(1));
        if (number >= 1 && static_cast<unsigned long>(number) <= linkCount) {
            // Link numbers count from 1 and indices from 0, so "!1" opens links[0].
            return {FlashLauncherAction::OpenLink, static_cast<std::size_t>(number - 1)};
        }
    }
    if (name == QLatin1String("quit")) {
        return {FlashLauncherAction::Quit};
    }
    if (name == QLatin1String("minimal")) {
        return {FlashLauncherAction::Minimise};
    }
    if (name == QLatin1String("end")) {
        return {FlashLauncherAction::End};
    }
    return {};
}

bool IsFlashQuitCommand(const QString& command) {
    return command == QLatin1String("quit");
}

}  // namespace launcher
