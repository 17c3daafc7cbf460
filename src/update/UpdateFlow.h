#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "hashdict/HashKey.h"
#include "update/DownloadProgress.h"
#include "update/PartialDownload.h"
#include "update/UpdateHost.h"
#include "update/UpdateView.h"

namespace update {

// Progress bar of the update window: 0 to 1000 in four steps of 250.
constexpr int ProgressRange = 1000;
constexpr int ProgressStep = 250;
// The most the dictionary inside the archive may unpack to; a dictionary of 200,000 files is about
// 10 MiB.
constexpr uint32_t MaxDictionaryBytes = 64u << 20;
// A request that keeps failing is sent again at most once in this period.
constexpr int RetryPeriodMs = 1000;

// The update window's logic without the window: binds the local resource server, asks the game
// server for the server information, brings the cached game movie and hash dictionary up to date
// and hands everything to the file service.
class UpdateFlow {
public:
    using Clock = std::function<uint64_t()>;

    UpdateFlow(UpdateHost& host, UpdateView& view, Clock clock);

    // The game page address, before Start.
    void SetUrl(const std::string& url) { m_address = url; }
    // The server-information address once Start has added the query.
    const std::string& Address() const { return m_address; }

    // Status text at set-up: the first status text.
    std::wstring InitialStatus() const;
    // Binds the server and sends the first request; false when no port was free ("Bind port
    // fail" shown).
    bool Start();

    // A completion of request kinds 1 to 5.
    void OnHttpResult(int kind, bool success, const uint8_t* bytes, size_t count,
                      const std::string& address, const AnswerDetails& details = {});
    // Sends the retries that are due.
    void OnWake();
    // Bytes so far of a running dictionary or movie download: the bar moves within the step and
    // the status shows the megabytes.
    void OnDownloadProgress(int kind, const DownloadBytes& bytes);
    // When both files are current: starts serving, hands over the dictionary and the addresses,
    // closes the window and marks the game ready. True when it did.
    bool HandOverIfReady();

    bool MovieReady() const { return m_movieReady; }
    bool DictionaryReady() const { return m_dictReady; }

private:
    struct Retry {
        int kind;
        std::string address;
        uint64_t dueTick;
    };

    void Send(int kind, const std::string& address);
    void SendAgain(int kind, const std::string& address);
    void SendAt(int kind, const std::string& address, uint64_t dueTick);
    void ScheduleNextWake();
    // A download that cannot be kept: the status, then the request again on the back-off.
    void RetryOnBackOff(int kind, int position, const std::string& address,
                        const std::wstring& status);
    void OnServerInfo(bool success, const std::string& body, const std::string& address);
    void OnHashKey(bool success, const std::string& body, const std::string& address);
    void OnDictionaryArchive(bool success, const uint8_t* bytes, size_t count,
                             const std::string& address);
    void OnGameMovie(bool success, const uint8_t* bytes, size_t count, const std::string& address,
                     const AnswerDetails& details);
    void Fail(int kind, int position, const std::string& address);
    // Writes a downloaded file into the cache when it hashes to the published value; otherwise
    // the request counts as failed. True when the cache holds it.
    bool StoreVerified(int kind, int failPosition, const std::string& name, int32_t expectedHash,
                       const uint8_t* bytes, size_t count, const std::string& address);
    void SetStatus(const std::wstring& text);
    // Takes the running downloads' share off the bar before a completion moves it; the other
    // download's share comes back with its next report.
    void EndDownload(int kind);
    void ShowDownloads();
    std::wstring TipMessage(size_t index) const;
    std::string FileAddress(const std::string& base, const std::string& name) const;
    std::wstring CachePath(const std::string& name) const;
    PartialDownload MoviePartial() const;

    UpdateHost& m_host;
    UpdateView& m_view;
    Clock m_clock;
    std::string m_address;
    bool m_handedOver = false;
    bool m_movieReady = false;
    bool m_dictReady = false;
    // The published hashes; the files are only requested once it has been read.
    service::HashKey m_hashKey;
    // Tick of the last send per request kind (index 1 to 5).
    uint64_t m_lastSent[6] = {};
    // Downloads in a row that could not be kept, per request kind.
    int m_keepFailures[6] = {};
    // Requests of kinds 3 and 4 sent and not yet completed, with their bytes so far.
    bool m_downloading[6] = {};
    DownloadBytes m_downloads[6] = {};
    // What the bar shows of them beyond its steps.
    int m_downloadPos = 0;
    uint64_t m_downloadLoggedTick = 0;
    std::vector<Retry> m_retries;
};

}  // namespace update
