#pragma once

#include <QByteArray>
#include <QString>
#include <QWebEngineUrlSchemeHandler>
#include <map>

namespace game {

class MovieHttpLoads;

// The scheme and origin of the player page; nothing else is served under them.
inline constexpr char FlashSchemeName[] = "launcher-flash";
inline constexpr char FlashPageOrigin[] = "launcher-flash://player";

// Registers the player page's scheme and the settings the web engine needs. Call once before the
// application object exists.
void PrepareFlashPlayer();

// Serves the player page, its scripts, the player files and the movies, all from memory or from
// the player folder; movies are never written to disk.
class FlashSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    FlashSchemeHandler(QString playerDir, QObject* parent);

    // Makes the movie available at the returned address, replacing the previous one.
    QString PublishMovie(QByteArray movie);

    // Answers /http/<id> with the body of the movie's load of that id.
    void SetHttpLoads(MovieHttpLoads* loads) { m_httpLoads = loads; }

    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    MovieHttpLoads* m_httpLoads = nullptr;
    QString m_playerDir;
    int m_movieSerial = 0;
    QString m_moviePath;
    QByteArray m_movie;
};

}  // namespace game
