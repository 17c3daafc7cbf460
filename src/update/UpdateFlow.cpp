/*
 * Prepares play as a chain of HTTP requests: the server information carrying the file service's
 * port, then the asynchronous address and the hash key, then the dictionary archive and the game
 * movie unless the cached copies already match the key's hashes. Each answer steps the bar and
 * sets a status. A failed request goes out again after RetryPeriodMs; a download that fails its
 * hash or cannot be written waits on the RetryBackOff schedule. Both kinds of retry queue in
 * m_retries until OnWake. Once both files are stored, HandOverIfReady starts the file service and
 * closes the window.
 */
#include "update/UpdateFlow.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <vector>

#include "hashdict/HashKey.h"
#include "serverinfo/ServerInfo.h"
#include "service/FileService.h"
#include "service/WholeFileWrite.h"
#include "settings/LauncherConfig.h"
#include "settings/ToWide.h"
#include "support/Log.h"
#include "support/Utf8.h"
#include "update/PartialDownload.h"
#include "update/RequestKinds.h"
#include "update/RetryBackOff.h"
#include "update/StatusText.h"
#include "update/StoreFailureText.h"
#include "update/UpdateWindowAlive.h"
#include "zip/ZipReader.h"
#include "zip/ZipWholeEntry.h"

namespace update {

namespace {

// Indexes into the copied status texts.
constexpr size_t TipStart = 0;
constexpr size_t TipDone = 1;
constexpr size_t TipFailure = 2;
constexpr size_t TipError = 3;

// These are the progress positions the bar is set back to when that stage fails.
constexpr int ServerInfoFailPosition = 250;
constexpr int HashKeyFailPosition = 500;
constexpr int DictionaryFailPosition = 500;
constexpr int MovieFailPosition = 750;
// The bytes of a running download reach the log at most this often.
constexpr uint64_t DownloadLogPeriodMs = 1000;

bool FileExists(const std::wstring& path) {
    std::error_code code;
    return std::filesystem::is_regular_file(hoplib::string::WideToUtf8(path), code);
}

}  // namespace

UpdateFlow::UpdateFlow(UpdateHost& host, UpdateView& view, Clock clock)
    : m_host(host), m_view(view), m_clock(std::move(clock)) {}

std::wstring UpdateFlow::TipMessage(size_t index) const {
    const std::vector<std::string>& tips = m_host.Config().Settings().tipmsgs;
    // A missing text gives an empty string rather than an error.
    return index < tips.size() ? settings::ToWide(tips[index]) : std::wstring();
}

void UpdateFlow::SetStatus(const std::wstring& text) {
    hoplib::Log(hoplib::LogLevelProgress, L"update status: %ls", text.c_str());
    m_view.SetStatusText(text);
}

std::wstring UpdateFlow::InitialStatus() const {
    return TipMessage(TipStart);
}

std::string UpdateFlow::FileAddress(const std::string& base, const std::string& name) const {
    // The tick makes every address unique; written signed, as it always was.
    const int32_t tick = static_cast<int32_t>(static_cast<uint32_t>(m_clock()));
    return base + name + "?" + std::to_string(tick);
}

std::wstring UpdateFlow::CachePath(const std::string& name) const {
    return m_host.CacheDir() + settings::ToWide(name);
}

bool UpdateFlow::Start() {
    // A port of 0 or less means the local file service could not start; the flow then stops with a
    // message before any request is sent.
    const int port = service::CFileService::StartServer(m_host.Config().Settings().connectPort);
    if (port <= 0) {
        m_view.ShowMessage("Bind port fail");
        return false;
    }
    m_address += m_address.find('?') != std::string::npos ? "&connectPort=" : "?connectPort=";
    m_address += std::to_string(port);
    m_address += "&clientversionz=2";
    Send(KindServerInfo, m_address);
    return true;
}

void UpdateFlow::Send(int kind, const std::string& address) {
    // Only kinds 1 to 5 record a send time, which SendAgain uses to space its retries.
    if (kind >= 1 && kind <= 5) {
        m_lastSent[kind] = m_clock();
    }
    if (kind == KindDictionaryArchive || kind == KindGameMovie) {
        // Marking a download as running and clearing its byte counts lets OnDownloadProgress count
        // it from zero.
        m_downloading[kind] = true;
        m_downloads[kind] = {};
    }
    // The movie goes on from what an interrupted attempt kept.
    m_host.RequestHttp(
        kind, address,
        kind == KindGameMovie ? MoviePartial().RangeHeaders() : std::vector<std::string>());
}

void UpdateFlow::SendAgain(int kind, const std::string& address) {
    // A failed request goes out again at the earliest RetryPeriodMs after its last send: at once
    // if that time has passed, otherwise queued for the due tick.
    const uint64_t due = m_lastSent[kind] + RetryPeriodMs;
    const uint64_t now = m_clock();
    if (now >= due) {
        Send(kind, address);
        return;
    }
    SendAt(kind, address, due);
}

void UpdateFlow::SendAt(int kind, const std::string& address, uint64_t dueTick) {
    m_retries.push_back({kind, address, dueTick});
    ScheduleNextWake();
}

void UpdateFlow::ScheduleNextWake() {
    if (m_retries.empty()) {
        return;
    }
    // The wake is armed for the earliest due tick among all queued retries, or for 0 ms if that
    // tick has already passed.
    uint64_t next = m_retries.front().dueTick;
    for (const Retry& retry : m_retries) {
        next = std::min(next, retry.dueTick);
    }
    const uint64_t now = m_clock();
    m_view.ScheduleWake(next > now ? static_cast<int>(next - now) : 0);
}

void UpdateFlow::OnWake() {
    const uint64_t now = m_clock();
    std::vector<Retry> due;
    std::vector<Retry> later;
    // The queue is rebuilt from the retries that are not yet due before the due ones are sent; the
    // next wake is then armed for those left.
    for (Retry& retry : m_retries) {
        (retry.dueTick <= now ? due : later).push_back(std::move(retry));
    }
    m_retries = std::move(later);
    for (const Retry& retry : due) {
        Send(retry.kind, retry.address);
    }
    ScheduleNextWake();
}

void UpdateFlow::OnHttpResult(int kind, bool success, const uint8_t* bytes, size_t count,
                              const std::string& address, const AnswerDetails& details) {
    // Answers that come after the window is gone, or that are of other kinds, are ignored.
    if (!UpdateWindowAlive() || kind < KindServerInfo || kind > KindGameMovie) {
        return;
    }
    EndDownload(kind);
    // An empty body counts as a failure even when the transfer succeeded.
    success = success && count > 0;
    if (success) {
        // The done text gets the kind as its number; a failure shows the failure text followed by
        // the address.
        SetStatus(FormatStatus(TipMessage(TipDone), kind));
    } else {
        SetStatus(TipMessage(TipFailure) + settings::ToWide(address));
    }
    m_view.StepProgress();
    const std::string body =
        success ? std::string(reinterpret_cast<const char*>(bytes), count) : std::string();
    switch (kind) {
        case KindServerInfo:
            OnServerInfo(success, body, address);
            break;
        case KindHashKey:
            OnHashKey(success, body, address);
            break;
        case KindDictionaryArchive:
            OnDictionaryArchive(success, bytes, count, address);
            break;
        case KindGameMovie:
            OnGameMovie(success, bytes, count, address, details);
            break;
    }
    m_view.Repaint();
}

void UpdateFlow::OnDownloadProgress(int kind, const DownloadBytes& bytes) {
    // Progress is dropped after the hand-over, for kinds other than the two downloads, and for a
    // download that has already answered.
    if (!UpdateWindowAlive() || m_handedOver ||
        (kind != KindDictionaryArchive && kind != KindGameMovie) || !m_downloading[kind]) {
        return;
    }
    m_downloads[kind] = bytes;
    ShowDownloads();
    DownloadBytes all;
    bool lengthsKnown = true;
    for (const int running : {KindDictionaryArchive, KindGameMovie}) {
        // One that has not heard from its server yet does not count.
        const DownloadBytes& bytes = m_downloads[running];
        if (m_downloading[running] && (bytes.received > 0 || bytes.total > 0)) {
            all.received += bytes.received;
            all.total += bytes.total;
            lengthsKnown = lengthsKnown && bytes.total > 0;
        }
    }
    // One counted download of unknown length makes the total unknown: 200 of 1000 bytes plus 300
    // of unknown gives 500 received and a total of 0.
    if (!lengthsKnown) {
        all.total = 0;
    }
    const std::wstring status = DownloadStatus(all);
    m_view.SetStatusText(status);
    m_view.Repaint();
    const uint64_t now = m_clock();
    // The window shows every update, but the log gets the line at most once per
    // DownloadLogPeriodMs.
    if (now - m_downloadLoggedTick >= DownloadLogPeriodMs) {
        m_downloadLoggedTick = now;
        hoplib::Log(hoplib::LogLevelProgress, L"update status: %ls", status.c_str());
    }
}

void UpdateFlow::EndDownload(int kind) {
    if (kind != KindDictionaryArchive && kind != KindGameMovie) {
        return;
    }
    m_downloading[kind] = false;
    // The provisional share of the running downloads is taken off the bar, so this answer's step
    // is not added on top of it; a download still running puts its share back on its next progress
    // report.
    m_view.SetProgressPos(m_view.ProgressPos() - m_downloadPos);
    m_downloadPos = 0;
}

void UpdateFlow::ShowDownloads() {
    // stepped is the bar without the download share; the new share is the sum of each running
    // download's part of one ProgressStep, capped so the bar never passes ProgressRange.
    const int stepped = m_view.ProgressPos() - m_downloadPos;
    m_downloadPos = 0;
    for (const int running : {KindDictionaryArchive, KindGameMovie}) {
        if (m_downloading[running]) {
            m_downloadPos += ProgressIntoStep(m_downloads[running], ProgressStep);
        }
    }
    m_downloadPos = std::min(m_downloadPos, ProgressRange - stepped);
    m_view.SetProgressPos(stepped + m_downloadPos);
}

void UpdateFlow::Fail(int kind, int position, const std::string& address) {
    // The error text gets the kind, the bar goes back to the stage's fail position, and the same
    // address is asked for again after the retry period.
    SetStatus(FormatStatus(TipMessage(TipError), kind));
    m_view.SetProgressPos(position);
    SendAgain(kind, address);
}

void UpdateFlow::OnServerInfo(bool success, const std::string& body, const std::string& address) {
    ServerInfo info;
    const ServerInfoResult result =
        success ? ParseServerInfo(body, info) : ServerInfoResult::NoRoot;
    // A failed request or a body with no root element is retried; a missing element shows a
    // message and ends the flow without a retry.
    if (result == ServerInfoResult::NoRoot) {
        Fail(KindServerInfo, ServerInfoFailPosition, address);
        return;
    }
    if (result == ServerInfoResult::MissingElement) {
        m_view.ShowMessage("xml param error");
        return;
    }
    // The content server address and the flash variables go to the host before the hash key is
    // requested from that server.
    Send(KindAsyncAddress, info.asynUrl);
    m_host.SetCdnAddress(info.cdnUrl);
    m_host.SetFlashVars(info.flashVars);
    std::string base = info.cdnUrl;
    if (base.empty() || base.back() != '/') {
        base += '/';
    }
    Send(KindHashKey, FileAddress(base, m_host.Config().Settings().hashkey));
}

void UpdateFlow::OnHashKey(bool success, const std::string& body, const std::string& address) {
    if (!success) {
        Fail(KindHashKey, HashKeyFailPosition, address);
        return;
    }
    std::optional<service::HashKey> key = service::ParseHashKey(body);
    // A key that cannot be parsed ends the flow here without a retry.
    if (!key) {
        return;
    }
    m_hashKey = *key;
    const settings::LauncherSettings& settings = m_host.Config().Settings();
    const std::wstring dictionaryPath = CachePath(settings.hashdicttxt);
    // A cached dictionary whose hash equals the key's needs no download; it counts as done and
    // steps the bar as an answer would. The movie is checked the same way, on its own, so both
    // downloads may run at once.
    if (FileExists(dictionaryPath) &&
        service::CFileService::FileHash(dictionaryPath.c_str()) == key->dictionaryHash) {
        m_dictReady = true;
        SetStatus(FormatStatus(TipMessage(TipDone), KindDictionaryArchive));
        m_view.StepProgress();
    } else {
        Send(KindDictionaryArchive, FileAddress(m_host.CdnUrl(), settings.hashdictzip));
    }
    const std::wstring moviePath = CachePath(settings.swf);
    if (FileExists(moviePath) &&
        service::CFileService::FileHash(moviePath.c_str()) == key->movieHash) {
        m_movieReady = true;
        SetStatus(FormatStatus(TipMessage(TipDone), KindGameMovie));
        m_view.StepProgress();
    } else {
        Send(KindGameMovie, FileAddress(m_host.CdnUrl(), settings.swf));
    }
}

void UpdateFlow::OnDictionaryArchive(bool success, const uint8_t* bytes, size_t count,
                                     const std::string& address) {
    if (!success) {
        Fail(KindDictionaryArchive, DictionaryFailPosition, address);
        return;
    }
    settings::ZipArchivePtr archive(settings::OpenZip(bytes, static_cast<uint32_t>(count)));
    if (!archive) {
        m_view.ShowMessage("hashdict OpenZip fail");
        return;
    }
    const settings::LauncherSettings& settings = m_host.Config().Settings();
    int index = -1;
    settings::ZipEntryInfo info;
    const std::wstring entryName = settings::ToWide(settings.hashdicttxt);
    settings::FindZipEntry(archive.get(), entryName.c_str(), true, &index, &info);
    // A missing entry, or one that reports no uncompressed size, stops the flow with a message.
    if (index < 0 || info.uncompressedSize <= 0) {
        m_view.ShowMessage("hashdict not found");
        return;
    }
    std::vector<uint8_t> dictionary;
    if (settings::ReadWholeZipEntry(archive.get(), index, MaxDictionaryBytes, dictionary) !=
        settings::ZipOk) {
        // A damaged or oversized entry is no better than no archive: never write it.
        m_view.ShowMessage("hashdict OpenZip fail");
        return;
    }
    if (StoreVerified(KindDictionaryArchive, DictionaryFailPosition, settings.hashdicttxt,
                      m_hashKey.dictionaryHash, dictionary.data(), dictionary.size(), address)) {
        m_dictReady = true;
    }
}

void UpdateFlow::OnGameMovie(bool success, const uint8_t* bytes, size_t count,
                             const std::string& address, const AnswerDetails& details) {
    PartialDownload partial = MoviePartial();
    if (!success) {
        // A failed movie request leaves what it received, with the status and validator, in
        // PartialDownload; the next Send of the movie builds its range headers from that.
        partial.Keep(details.status, details.validator, bytes, count);
        Fail(KindGameMovie, MovieFailPosition, address);
        return;
    }
    // Complete joins the kept part with this answer, given its status; the whole result is what
    // gets hashed and stored.
    const std::vector<uint8_t> whole = partial.Complete(details.status, bytes, count);
    if (StoreVerified(KindGameMovie, MovieFailPosition, m_host.Config().Settings().swf,
                      m_hashKey.movieHash, whole.data(), whole.size(), address)) {
        m_movieReady = true;
    }
}

PartialDownload UpdateFlow::MoviePartial() const {
    return PartialDownload(hoplib::string::WideToUtf8(CachePath(m_host.Config().Settings().swf)));
}

bool UpdateFlow::StoreVerified(int kind, int failPosition, const std::string& name,
                               int32_t expectedHash, const uint8_t* bytes, size_t count,
                               const std::string& address) {
    const std::wstring path = CachePath(name);
    // A body cut short or replaced on the way must not reach the cache or the game.
    const int32_t received =
        service::CFileService::FileHash(path.c_str(), bytes, static_cast<int64_t>(count));
    // The hash is checked before writing, so a mismatching body never replaces the cached file;
    // the status shows the failure count as it will be after RetryOnBackOff increments it.
    if (received != expectedHash) {
        hoplib::Log(hoplib::LogLevelError, L"%ls: %zu bytes received, hash %d, expected %d",
                    path.c_str(), count, received, expectedHash);
        RetryOnBackOff(kind, failPosition, address, HashMismatchStatus(m_keepFailures[kind] + 1));
        return false;
    }
    const std::string pathBytes = hoplib::string::WideToUtf8(path);
    int error = service::WriteWholeFileReplacing(pathBytes, bytes, count);
    // The file is hashed again on disk, and a mismatch there is treated as the I/O error EIO.
    if (error == 0 && service::CFileService::FileHash(path.c_str()) != expectedHash) {
        // Written, yet not what was written: the disk lost it on the way.
        error = EIO;
    }
    if (error != 0) {
        // The stale file is of no use any more, and on a full disk its room is needed.
        std::error_code code;
        std::filesystem::remove(pathBytes, code);
        RetryOnBackOff(kind, failPosition, address, WriteFailureStatus(path, error));
        return false;
    }
    // A stored file resets its failure count, so a later failure of the same kind starts again
    // from a 1-second wait.
    m_keepFailures[kind] = 0;
    return true;
}

void UpdateFlow::RetryOnBackOff(int kind, int position, const std::string& address,
                                const std::wstring& status) {
    // The wait doubles with each failure of this kind: 1000 ms for the first, 8000 ms for the
    // fourth, and a cap of 30000 ms from the sixth on.
    const int failures = ++m_keepFailures[kind];
    SetStatus(status);
    m_view.SetProgressPos(position);
    SendAt(kind, address, m_clock() + static_cast<uint64_t>(BackOffMs(failures)));
}

bool UpdateFlow::HandOverIfReady() {
    // Hands over once only, and only when the dictionary and the movie are both stored or found
    // current.
    if (m_handedOver || !m_movieReady || !m_dictReady) {
        return false;
    }
    m_handedOver = true;
    hoplib::Log(hoplib::LogLevelProgress, L"update done at progress %d, handing over",
                m_view.ProgressPos());
    const std::wstring cacheDir = m_host.CacheDir();
    const std::wstring dictionaryPath = CachePath(m_host.Config().Settings().hashdicttxt);
    // The file service gets the dictionary and the local cache address before it starts
    // processing.
    service::CFileService::LoadHashDictionary(dictionaryPath.c_str());
    service::CFileService::SetLocalAddress(cacheDir.c_str());
    // The content server of the server information is the only address a connection may fetch
    // from; it is in place before the first connection is served.
    service::CFileService::SetResourceAddress(m_host.CdnUrl().c_str());
    service::CFileService::StartProcessing();
    // The window is closed before the host is told the game may start; the view may hold the close
    // for a while.
    m_view.CloseWindow();
    m_host.MarkReadyToPlay();
    return true;
}

}  // namespace update
