#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "moviehttp/HttpLoadPipe.h"
#include "moviehttp/HttpLoadRules.h"

class QWebEngineUrlRequestJob;

namespace game {

class MovieHttpTransfers;

// The player page's way to the movie's HTTP loads (its web channel object "http"): the page
// opens a load with its method, address, headers and body, fetches the answer's body from the
// player scheme at /http/<id>, and takes the head (status, final address, headers) once that
// fetch ended. The loads themselves run on the transfer thread under the host rules.
class MovieHttpLoads : public QObject {
    Q_OBJECT
public:
    explicit MovieHttpLoads(QObject* parent);
    ~MovieHttpLoads() override;

    // Hosts the movie reaches without a policy file: the game's addresses, the resource server.
    void AllowWithoutPolicy(const std::vector<std::string>& gameAddresses, int loopbackPort);
    // Forgets the kept policy verdicts (the loads themselves cache nothing).
    void ForgetCached();

    // headers: JSON array of [name, value]; body: base64. Returns the load's id, 0 when refused.
    Q_INVOKABLE int open(const QString& method, const QString& url, const QString& headers,
                         const QString& body);
    // JSON {"status", "url", "headers"} of a load whose body fetch ended, or {"error"}.
    Q_INVOKABLE QString head(int id);

    // The page's fetch of /http/<id>: answered once the load's head is in.
    void Attach(int id, QWebEngineUrlRequestJob* job);

private:
    struct Load {
        std::string url;
        std::shared_ptr<HttpLoadPipe> pipe;
        QPointer<QWebEngineUrlRequestJob> job;
        QByteArray body;
        bool answered = false;
    };

    void OnPipeChanged(int id);
    void Answer(int id, Load& load);

    std::unique_ptr<MovieHttpTransfers> m_transfers;
    HttpHostRules m_rules;
    int m_lastId = 0;
    std::map<int, Load> m_loads;
    std::map<int, QString> m_heads;
};

}  // namespace game
