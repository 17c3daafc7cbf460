/*
 * Serves the player page's private scheme. PrepareFlashPlayer registers the scheme before the
 * application exists. The handler answers each GET to host "player" from embedded resources, the
 * player folder or the one published movie, and hands /http/ paths to the movie HTTP loads. Every
 * other request fails as denied or not found.
 */
#include "player/FlashPlayerScheme.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include "player/MovieHttpLoads.h"

namespace game {

namespace {

// The type is chosen from the extension alone; any unknown extension falls back to a generic
// binary type.
QByteArray ContentType(const QString& path) {
    if (path.endsWith(".html")) {
        return "text/html; charset=utf-8";
    }
    if (path.endsWith(".js")) {
        return "application/javascript";
    }
    if (path.endsWith(".wasm")) {
        return "application/wasm";
    }
    if (path.endsWith(".swf")) {
        return "application/x-shockwave-flash";
    }
    return "application/octet-stream";
}

bool ReadFile(const QString& path, QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    bytes = file.readAll();
    return true;
}

// A file of the player folder: one plain name, no folders.
bool IsPlainName(const QString& name) {
    // Rejecting both slash kinds and dot names keeps a /ruffle/ request from naming a file outside
    // the player folder.
    return !name.isEmpty() && !name.contains('/') && !name.contains('\\') && name != "." &&
           name != "..";
}

}  // namespace

void PrepareFlashPlayer() {
    QWebEngineUrlScheme scheme(FlashSchemeName);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalAccessAllowed |
                    QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
    // Qt WebEngine needs shared OpenGL contexts set before the application object exists, which is
    // why this runs so early.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The player's WebAssembly compiles each function when it first runs: a movie uses a part
    // of the player, and the compiled code of the rest would only take memory.
    QByteArray engineFlags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // The flag is appended to any flags already set; trimming drops the leading space when there
    // were none.
    engineFlags.append(" --js-flags=--wasm-lazy-compilation");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", engineFlags.trimmed());
}

FlashSchemeHandler::FlashSchemeHandler(QString playerDir, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), m_playerDir(std::move(playerDir)) {}

QString FlashSchemeHandler::PublishMovie(QByteArray movie) {
    ++m_movieSerial;
    m_moviePath = QString("/movie/%1.swf").arg(m_movieSerial);
    m_movie = std::move(movie);
    return QString(FlashPageOrigin) + m_moviePath;
}

void FlashSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    const QUrl url = job->requestUrl();
    const QString path = url.path();
    if (url.host() != "player" || job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    if (path.startsWith("/http/") && m_httpLoads != nullptr) {
        // mid(6) drops "/http/"; a non-numeric id becomes 0, which no load has because ids start
        // at 1. Without loads set, the path falls through to not found.
        m_httpLoads->Attach(path.mid(6).toInt(), job);
        return;
    }
    QByteArray bytes;
    bool found = false;
    if (path == "/player.html" || path == "/stage-drawing.js" || path == "/host.js") {
        found = ReadFile(":/launcher-flash" + path, bytes);
    } else if (path == "/qwebchannel.js") {
        found = ReadFile(":/qtwebchannel/qwebchannel.js", bytes);
    } else if (path.startsWith("/ruffle/") && IsPlainName(path.mid(8))) {
        found = ReadFile(m_playerDir + "/" + path.mid(8), bytes);
    } else if (!m_moviePath.isEmpty() && path == m_moviePath) {
        bytes = m_movie;
        found = true;
    }
    if (!found) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // The buffer is parented to the job, so it is freed with the job.
    auto* buffer = new QBuffer(job);
    buffer->setData(bytes);
    job->reply(ContentType(path), buffer);
}

}  // namespace game
