#include "update/UpdateFlow.h"

#include <tinyxml.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "http/CCurlHttpClient.h"
#include "service/FileService.h"
#include "service/HashKey.h"
#include "service/SessionServer.h"
#include "settings/LauncherConfig.h"
#include "settings/ToWide.h"
#include "settings/ZipReader.h"
#include "support/Log.h"
#include "support/Utf8.h"
#include "update/RequestKinds.h"
#include "update/StatusText.h"
#include "update/UpdateWindowAlive.h"

namespace update {

namespace {

// Indexes into the copied status texts.
constexpr size_t TipStart = 0;
constexpr size_t TipDone = 1;
constexpr size_t TipFailure = 2;
constexpr size_t TipError = 3;

constexpr int ServerInfoFailPosition = 250;
constexpr int HashKeyFailPosition = 500;
constexpr int DictionaryFailPosition = 500;
constexpr int MovieFailPosition = 750;

bool FileExists(const std::wstring& path) {
    std::error_code code;
    return std::filesystem::is_regular_file(hoplib::string::WideToUtf8(path), code);
}

// The element's text, empty for an element without text; false when the element is missing.
bool ChildText(const TiXmlElement* root, const char* name, std::string& text) {
    const TiXmlElement* child = root->FirstChildElement(name);
    if (child == nullptr) {
        return false;
    }
    const char* value = child->GetText();
    text = value != nullptr ? value : "";
    return true;
}

}  // namespace

UpdateFlow::UpdateFlow(UpdateHost& host, UpdateView& view, Clock clock)
    : m_host(host), m_view(view), m_clock(std::move(clock)) {}

std::wstring UpdateFlow::TipMessage(size_t index) const {
    const std::vector<std::string>& tips = m_host.Config().Settings().tipmsgs;
    return index < tips.size() ? settings::ToWide(tips[index]) : std::wstring();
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
    if (kind >= 1 && kind <= 5) {
        m_lastSent[kind] = m_clock();
    }
    m_host.RequestHttp(kind, address);
}

void UpdateFlow::SendAgain(int kind, const std::string& address) {
    const uint64_t due = m_lastSent[kind] + RetryPeriodMs;
    const uint64_t now = m_clock();
    if (now >= due) {
        Send(kind, address);
        return;
    }
    m_retries.push_back({kind, address, due});
    m_view.ScheduleWake(static_cast<int>(due - now));
}

void UpdateFlow::OnWake() {
    const uint64_t now = m_clock();
    std::vector<Retry> due;
    std::vector<Retry> later;
    for (Retry& retry : m_retries) {
        (retry.dueTick <= now ? due : later).push_back(std::move(retry));
    }
    m_retries = std::move(later);
    for (const Retry& retry : due) {
        Send(retry.kind, retry.address);
    }
    if (!m_retries.empty()) {
        uint64_t next = m_retries.front().dueTick;
        for (const Retry& retry : m_retries) {
            next = std::min(next, retry.dueTick);
        }
        m_view.ScheduleWake(static_cast<int>(next - now));
    }
}

void UpdateFlow::OnHttpResult(int kind, bool success, const uint8_t* bytes, size_t count,
                              const std::string& address) {
    if (!UpdateWindowAlive() || kind < KindServerInfo || kind > KindGameMovie) {
        return;
    }
    success = success && count > 0;
    if (success) {
        m_view.SetStatusText(FormatStatus(TipMessage(TipDone), kind));
    } else {
        m_view.SetStatusText(TipMessage(TipFailure) + settings::ToWide(address));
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
            OnGameMovie(success, bytes, count, address);
            break;
    }
    m_view.Repaint();
}

void UpdateFlow::Fail(int kind, int position, const std::string& address) {
    m_view.SetStatusText(FormatStatus(TipMessage(TipError), kind));
    m_view.SetProgressPos(position);
    SendAgain(kind, address);
}

void UpdateFlow::OnServerInfo(bool success, const std::string& body, const std::string& address) {
    TiXmlDocument document;
    const TiXmlElement* root = nullptr;
    if (success) {
        document.Parse(body.c_str(), nullptr, TIXML_ENCODING_UTF8);
        root = document.FirstChildElement("root");
    }
    if (root == nullptr) {
        Fail(KindServerInfo, ServerInfoFailPosition, address);
        return;
    }
    std::string flashVars;
    std::string cdnUrl;
    std::string asynUrl;
    if (!ChildText(root, "flashVars", flashVars) || !ChildText(root, "cdnUrl", cdnUrl) ||
        !ChildText(root, "asynUrl", asynUrl)) {
        m_view.ShowMessage("xml param error");
        return;
    }
    Send(KindAsyncAddress, asynUrl);
    m_host.SetCdnAddress(cdnUrl);
    m_host.SetFlashVars(flashVars);
    std::string base = cdnUrl;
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
    if (!key) {
        return;
    }
    const settings::LauncherSettings& settings = m_host.Config().Settings();
    const std::wstring dictionaryPath = CachePath(settings.hashdicttxt);
    if (FileExists(dictionaryPath) &&
        service::CFileService::FileHash(dictionaryPath.c_str()) == key->dictionaryHash) {
        m_dictReady = true;
        m_view.SetStatusText(FormatStatus(TipMessage(TipDone), KindDictionaryArchive));
        m_view.StepProgress();
    } else {
        Send(KindDictionaryArchive, FileAddress(m_host.CdnUrl(), settings.hashdictzip));
    }
    const std::wstring moviePath = CachePath(settings.swf);
    if (FileExists(moviePath) &&
        service::CFileService::FileHash(moviePath.c_str()) == key->movieHash) {
        m_movieReady = true;
        m_view.SetStatusText(FormatStatus(TipMessage(TipDone), KindGameMovie));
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
    if (index < 0 || info.uncompressedSize <= 0) {
        m_view.ShowMessage("hashdict not found");
        return;
    }
    std::vector<uint8_t> dictionary(static_cast<size_t>(info.uncompressedSize));
    const settings::ZipResult extracted = settings::ExtractZipEntry(
        archive.get(), index, dictionary.data(), static_cast<uint32_t>(dictionary.size()));
    if (extracted != settings::ZipOk && extracted != settings::ZipMoreData) {
        // A damaged entry is no better than no archive: never write it as the dictionary.
        m_view.ShowMessage("hashdict OpenZip fail");
        return;
    }
    const std::wstring path = CachePath(settings.hashdicttxt);
    if (!service::CFileService::WriteWholeFile(path.c_str(), dictionary.data(),
                                               static_cast<int64_t>(dictionary.size()))) {
        hoplib::Log(hoplib::LogLevelError, L"cannot write %ls", path.c_str());
        return;
    }
    m_dictReady = true;
}

void UpdateFlow::OnGameMovie(bool success, const uint8_t* bytes, size_t count,
                             const std::string& address) {
    if (!success) {
        Fail(KindGameMovie, MovieFailPosition, address);
        return;
    }
    const std::wstring path = CachePath(m_host.Config().Settings().swf);
    if (!service::CFileService::WriteWholeFile(path.c_str(), bytes, static_cast<int64_t>(count))) {
        hoplib::Log(hoplib::LogLevelError, L"cannot write %ls", path.c_str());
        return;
    }
    m_movieReady = true;
}

bool UpdateFlow::HandOverIfReady() {
    if (m_handedOver || !m_movieReady || !m_dictReady) {
        return false;
    }
    m_handedOver = true;
    hoplib::Log(hoplib::LogLevelProgress, L"update done at progress %d, handing over",
                m_view.ProgressPos());
    // From now on the server's data thread delivers the completions; it must be the only one.
    if (service::CSessionServer* server = service::CFileService::Server()) {
        server->SetHttpClient(http::CCurlHttpClient::Instance());
    }
    const std::wstring cacheDir = m_host.CacheDir();
    const std::wstring dictionaryPath = CachePath(m_host.Config().Settings().hashdicttxt);
    service::CFileService::StartProcessing();
    service::CFileService::LoadHashDictionary(dictionaryPath.c_str());
    service::CFileService::SetLocalAddress(cacheDir.c_str());
    service::CFileService::SetResourceAddress(m_host.CdnUrl().c_str());
    m_view.CloseWindow();
    m_host.MarkReadyToPlay();
    return true;
}

}  // namespace update
