#pragma once

#include <QString>

class QUrl;
class QWebEngineLoadingInfo;

namespace browser {

// What the player reads when a page did not load: a short reason, with the engine's own text.
QString LoadFailureReason(const QWebEngineLoadingInfo& loading);
// The reason shown when the page's process ended twice without a page loaded in between.
QString ProcessEndedReason();

// The small page shown in place of one that did not load: the address, the reason and a "重试"
// button that loads the address again.
QString LoadErrorPageHtml(const QUrl& address, const QString& reason);

}  // namespace browser
