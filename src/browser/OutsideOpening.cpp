/*
 * Decides which addresses may be handed to the user's browser and hands them over, with one log
 * line for each allowed or refused case.
 */
#include "browser/OutsideOpening.h"

#include <QUrl>

#include "platform/UrlOpener.h"
#include "support/Log.h"

namespace browser {

bool OpensOutside(const QUrl& address) {
    const QString scheme = address.scheme();
    return address.isValid() && !address.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

void OpenOutside(const QUrl& address, const wchar_t* what) {
    const std::string text = address.toString(QUrl::FullyEncoded).toStdString();
    if (!OpensOutside(address)) {
        hoplib::Log(hoplib::LogLevelError, L"launcher page: %ls to \"%s\" refused", what,
                    text.c_str());
        return;
    }
    hoplib::Log(hoplib::LogLevelProgress, L"launcher page: %ls to %s goes to the browser", what,
                text.c_str());
    platform::OpenUrl(text);
}

}  // namespace browser
