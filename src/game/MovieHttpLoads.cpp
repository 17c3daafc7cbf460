/*
 * Bridges the web page's HTTP loads to a background transfer engine. open submits a request and
 * returns an id, and Attach later binds that id to a URL request job. Pipe notices are posted back
 * to this object's thread. They either answer the job once the response head or a final error is
 * known, or wake its reply device. The head, as JSON, waits in m_heads until head() takes it.
 */
#include "game/MovieHttpLoads.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebEngineUrlRequestJob>

#include "game/HttpReplyDevice.h"
#include "game/MovieHttpTransfers.h"
#include "support/Log.h"

namespace game {

namespace {

QString Json(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString HeadJson(const HttpLoadHead& head) {
    QJsonArray headers;
    for (const auto& [name, value] : head.headers) {
        headers.append(QJsonArray{QString::fromLatin1(name), QString::fromLatin1(value)});
    }
    // The head JSON holds the status, the final URL and the headers as [name, value] pairs, read
    // as Latin-1.
    return Json(QJsonObject{{"status", static_cast<int>(head.status)},
                            {"url", QString::fromStdString(head.url)},
                            {"headers", headers}});
}

HttpHeaderList ParseHeaders(const QString& json) {
    HttpHeaderList headers;
    // Invalid JSON yields an empty array and so no headers; entries that are not two-element
    // arrays are skipped.
    for (const QJsonValue& entry : QJsonDocument::fromJson(json.toUtf8()).array()) {
        const QJsonArray pair = entry.toArray();
        if (pair.size() == 2) {
            headers.emplace_back(pair[0].toString().toLatin1().toStdString(),
                                 pair[1].toString().toLatin1().toStdString());
        }
    }
    return headers;
}

}  // namespace

MovieHttpLoads::MovieHttpLoads(QObject* parent) : QObject(parent) {}

// The transfer thread ends first: nothing posts to this object afterwards.
MovieHttpLoads::~MovieHttpLoads() {
    m_transfers.reset();
}

void MovieHttpLoads::AllowWithoutPolicy(const std::vector<std::string>& gameAddresses,
                                        int loopbackPort) {
    // Rules only accumulate; nothing here removes an address or a port. If there are no transfers
    // yet, open applies the rules when it creates the engine.
    for (const std::string& address : gameAddresses) {
        m_rules.AddGameAddress(address);
    }
    // Port 0 means no loopback port.
    if (loopbackPort != 0) {
        m_rules.AddLoopbackPort(loopbackPort);
    }
    if (m_transfers) {
        m_transfers->SetRules(m_rules);
    }
}

void MovieHttpLoads::ForgetCached() {
    if (m_transfers) {
        m_transfers->ForgetPolicies();
    }
}

int MovieHttpLoads::open(const QString& method, const QString& url, const QString& headers,
                         const QString& body) {
    // The engine is created on the first load. If that fails, 0 is returned, which no load gets
    // because ids start at 1.
    if (!m_transfers) {
        m_transfers = MovieHttpTransfers::Create();
        if (!m_transfers) {
            hoplib::Log(hoplib::LogLevelError, L"movie HTTP loads cannot start: no libcurl");
            return 0;
        }
        m_transfers->SetRules(m_rules);
    }
    const int id = ++m_lastId;
    // The pipe's notice can come from the transfer thread; the queued invoke runs OnPipeChanged on
    // this object's thread.
    auto pipe = m_transfers->MakePipe([this, id] {
        QMetaObject::invokeMethod(
            this, [this, id] { OnPipeChanged(id); }, Qt::QueuedConnection);
    });
    // Headers arrive as JSON pairs and the body as base64.
    HttpLoadRequest request{method.toStdString(), url.toStdString(), ParseHeaders(headers),
                            QByteArray::fromBase64(body.toLatin1()).toStdString()};
    // The entry exists before Submit, so a notice that arrives at once finds it.
    Load& load = m_loads[id];
    load.url = request.url;
    load.pipe = pipe;
    m_transfers->Submit(std::move(request), std::move(pipe));
    return id;
}

QString MovieHttpLoads::head(int id) {
    // extract hands out each head only once. An unknown id, a load not yet answered or a second
    // read gets the error JSON.
    auto node = m_heads.extract(id);
    return node ? node.mapped() : Json(QJsonObject{{"error", "unknown load"}});
}

void MovieHttpLoads::Attach(int id, QWebEngineUrlRequestJob* job) {
    const auto found = m_loads.find(id);
    // An unknown id, or a second job for the same load, fails with UrlNotFound.
    if (found == m_loads.end() || found->second.job) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    found->second.job = job;
    // When the job is destroyed, its load is forgotten and its pipe is closed.
    connect(job, &QObject::destroyed, this, [this, id] {
        if (auto node = m_loads.extract(id)) {
            node.mapped().pipe->Close();
        }
    });
    // The head may already be in, so the job is answered at once if possible.
    Answer(id, found->second);
}

void MovieHttpLoads::OnPipeChanged(int id) {
    const auto found = m_loads.find(id);
    if (found == m_loads.end()) {
        return;
    }
    Load& load = found->second;
    load.pipe->TakeNotice();
    // Until the job is answered, each notice retries the answer; afterwards, notices only wake the
    // reply device.
    if (!load.answered) {
        Answer(id, load);
        return;
    }
    if (load.device) {
        load.device->Poke();
    }
    // A failure after the head is only logged here; the device reports it to the reader as a read
    // error.
    if (load.pipe->Ended() && !load.pipe->Error().empty()) {
        hoplib::Log(hoplib::LogLevelError, L"movie HTTP load of %s broke off: %s", load.url.c_str(),
                    load.pipe->Error().c_str());
    }
}

void MovieHttpLoads::Answer(int id, Load& load) {
    // With no job yet, Attach answers when the job comes.
    if (!load.job) {
        return;
    }
    if (const std::optional<HttpLoadHead> head = load.pipe->Head()) {
        m_heads[id] = HeadJson(*head);
        load.answered = true;
        // The device is a child of the job, so it goes with the job, and its destructor closes the
        // pipe.
        load.device = new HttpReplyDevice(load.pipe, load.job);
        // A missing content type falls back to application/octet-stream.
        const QByteArray type = head->contentType.empty()
                                    ? QByteArray("application/octet-stream")
                                    : QByteArray::fromStdString(head->contentType);
        load.job->reply(type, load.device);
        return;
    }
    // With no head and no end yet, the answer waits for the next notice.
    if (!load.pipe->Ended()) {
        return;
    }
    const std::string error = load.pipe->Error();
    const bool refused = load.pipe->Refused();
    hoplib::Log(hoplib::LogLevelError, L"movie HTTP load of %s %s: %s", load.url.c_str(),
                refused ? "refused" : "failed", error.c_str());
    m_heads[id] = Json(QJsonObject{{"error", QString::fromStdString(error)}});
    load.answered = true;
    // Refused loads fail as denied and other failures as failed; either way, head() now returns
    // the error.
    load.job->fail(refused ? QWebEngineUrlRequestJob::RequestDenied
                           : QWebEngineUrlRequestJob::RequestFailed);
}

}  // namespace game
