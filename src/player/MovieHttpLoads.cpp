/*
 * Runs the player page's HTTP loads through a transfer object made on the first open, and answers
 * the page's /http/<id> fetches. open files a Load under a rising id and submits the request with
 * a pipe whose change notices are queued back to this object. Both Attach and OnPipeChanged call
 * Answer, which gathers the body and, once the pipe has ended, replies whole or fails, storing
 * head JSON for head() to take once. A load leaves the map when its job is destroyed, which closes
 * its pipe.
 */
#include "player/MovieHttpLoads.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebEngineUrlRequestJob>

#include "moviehttp/MovieHttpTransfers.h"
#include "support/Log.h"

namespace game {

namespace {

QString Json(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Names and values go through Latin-1 both ways, so every byte survives the trip to JSON and back.
QString HeadJson(const HttpLoadHead& head) {
    QJsonArray headers;
    for (const auto& [name, value] : head.headers) {
        headers.append(QJsonArray{QString::fromLatin1(name), QString::fromLatin1(value)});
    }
    return Json(QJsonObject{{"status", static_cast<int>(head.status)},
                            {"url", QString::fromStdString(head.url)},
                            {"headers", headers}});
}

// Entries that are not two-element arrays are skipped; text that is not a JSON array gives an
// empty list.
HttpHeaderList ParseHeaders(const QString& json) {
    HttpHeaderList headers;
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
    for (const std::string& address : gameAddresses) {
        m_rules.AddGameAddress(address);
    }
    // Port 0 adds no loopback port.
    if (loopbackPort != 0) {
        m_rules.AddLoopbackPort(loopbackPort);
    }
    // Rules added after the transfers exist are pushed to them; otherwise open hands them over on
    // creation.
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
    if (!m_transfers) {
        // When creation fails, open returns 0 and the next open tries again.
        m_transfers = MovieHttpTransfers::Create();
        if (!m_transfers) {
            hoplib::Log(hoplib::LogLevelError, L"movie HTTP loads cannot start: no libcurl");
            return 0;
        }
        m_transfers->SetRules(m_rules);
    }
    const int id = ++m_lastId;
    // The notice may fire on the transfer thread, so it only queues OnPipeChanged onto this
    // object's thread; the destructor ends transfers first, keeping this valid.
    auto pipe = m_transfers->MakePipe([this, id] {
        QMetaObject::invokeMethod(
            this, [this, id] { OnPipeChanged(id); }, Qt::QueuedConnection);
    });
    HttpLoadRequest request{method.toStdString(), url.toStdString(), ParseHeaders(headers),
                            QByteArray::fromBase64(body.toLatin1()).toStdString()};
    Load& load = m_loads[id];
    load.url = request.url;
    load.pipe = pipe;
    m_transfers->Submit(std::move(request), std::move(pipe));
    return id;
}

QString MovieHttpLoads::head(int id) {
    // extract removes the entry, so a second head for the same id reports "unknown load".
    auto node = m_heads.extract(id);
    return node ? node.mapped() : Json(QJsonObject{{"error", "unknown load"}});
}

void MovieHttpLoads::Attach(int id, QWebEngineUrlRequestJob* job) {
    const auto found = m_loads.find(id);
    // A fetch for an unknown or removed id, or a second fetch for the same id, is refused.
    if (found == m_loads.end() || found->second.job) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    found->second.job = job;
    // extract both drops the load and makes sure the pipe is closed only once, however the job
    // goes away.
    connect(job, &QObject::destroyed, this, [this, id] {
        if (auto node = m_loads.extract(id)) {
            node.mapped().pipe->Close();
        }
    });
    Answer(id, found->second);
}

void MovieHttpLoads::OnPipeChanged(int id) {
    const auto found = m_loads.find(id);
    if (found == m_loads.end()) {
        return;
    }
    found->second.pipe->TakeNotice();
    // Notices after the answer are ignored.
    if (!found->second.answered) {
        Answer(id, found->second);
    }
}

void MovieHttpLoads::Answer(int id, Load& load) {
    // Before Attach there is no job, so the data waits in the pipe until the fetch arrives.
    if (!load.job) {
        return;
    }
    HttpLoadPipe& pipe = *load.pipe;
    // Seen before the body is read: every byte of an ended load is in the pipe by then, while a
    // load that ends during the read leaves its last bytes for the notice its end posts.
    const bool ended = pipe.Ended();
    const std::optional<HttpLoadHead> head = pipe.Head();
    if (head) {
        // The web engine of this Qt never completes a reply from a device whose end comes later,
        // so the body is gathered here and handed over whole.
        const qsizetype had = load.body.size();
        // Example: with 100 bytes kept and 50 buffered, the body grows to 150 and the read fills
        // bytes 100 to 149.
        load.body.resize(had + static_cast<qsizetype>(pipe.Buffered()));
        pipe.Read(load.body.data() + had, static_cast<size_t>(load.body.size() - had));
    }
    // An unfinished load keeps what it has gathered; the next notice reads more.
    if (!ended) {
        return;
    }
    const std::string error = pipe.Error();
    load.answered = true;
    // A load that ended without a head, or with error text, takes the failure path.
    if (head && error.empty()) {
        m_heads[id] = HeadJson(*head);
        auto* buffer = new QBuffer(load.job);
        // exchange hands the body to the buffer and leaves the Load's body empty.
        buffer->setData(std::exchange(load.body, {}));
        const QByteArray type = head->contentType.empty()
                                    ? QByteArray("application/octet-stream")
                                    : QByteArray::fromStdString(head->contentType);
        load.job->reply(type, buffer);
        return;
    }
    // A refused load fails as denied and any other failure as failed; either way head then reports
    // the error text.
    const bool refused = pipe.Refused();
    hoplib::Log(hoplib::LogLevelError, L"movie HTTP load of %s %s: %s", load.url.c_str(),
                refused ? "refused" : "failed", error.c_str());
    m_heads[id] = Json(QJsonObject{{"error", QString::fromStdString(error)}});
    load.job->fail(refused ? QWebEngineUrlRequestJob::RequestDenied
                           : QWebEngineUrlRequestJob::RequestFailed);
}

}  // namespace game
