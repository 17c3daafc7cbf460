#include "service/SessionServer.h"

#include <atomic>

#include "http/BodyRecycler.h"
#include "http/CCurlHttpClient.h"
#include "http/CCurlHttpResponse.h"
#include "http/DeliveryQueue.h"
#include "service/SessionClient.h"
#include "support/Log.h"
#include "support/TickCount.h"

namespace service {
namespace {

// Connection ids are unique in the process, across servers.
std::atomic<int> g_nextConnectionId{1};

}  // namespace

CSessionServer::CSessionServer() : m_completions(http::DeliveryQueue::Create([this] { Wake(); })) {
    SetServiceName(L"会话");
}

CSessionServer::~CSessionServer() {
    // The data thread runs the completions, so it ends first; then no completion may wake this
    // object any more.
    Stop();
    m_completions->Close();
}

void CSessionServer::SetHttpClient(http::CCurlHttpClient* client) {
    m_httpClient = client;
    if (m_httpClient != nullptr && !m_cacheWriter) {
        m_cacheWriter = std::make_unique<cache::CacheWriter>(
            [recycler = m_httpClient->Recycler()](std::vector<uint8_t>&& body) {
                recycler->Give(std::move(body));
            });
    }
}

void CSessionServer::SetLocalAddress(const wchar_t* address) {
    std::wstring copy = address != nullptr ? address : L"";
    if (copy.size() > LocalAddressUnits) {
        copy.resize(LocalAddressUnits);
    }
    std::lock_guard hold(m_addressLock);
    m_localAddress = std::move(copy);
}

void CSessionServer::SetResourceAddress(const char* address) {
    std::string copy = address != nullptr ? address : "";
    if (copy.size() > ResourceAddressBytes) {
        copy.resize(ResourceAddressBytes);
    }
    std::lock_guard hold(m_addressLock);
    m_resourceAddress = std::move(copy);
}

std::wstring CSessionServer::LocalAddress() {
    std::lock_guard hold(m_addressLock);
    return m_localAddress;
}

std::string CSessionServer::ResourceAddress() {
    std::lock_guard hold(m_addressLock);
    return m_resourceAddress;
}

void CSessionServer::Run() {
    CCustomServerSocket::Run();
    m_completions->RunPending();
}

hoplib::inet::socket::CCustomServerClientSocket* CSessionServer::CreateClientSocket(
    int socketHandle, const sockaddr_in& peer) {
    auto* client = new CSessionClient(*this, g_nextConnectionId.fetch_add(1));
    client->SetTickSource(GetTickSource());
    client->SetConnectTick(Now());
    client->Attach(socketHandle);
    client->SetPeerAddress(peer);
    std::lock_guard hold(m_addressLock);
    if (!m_resourceAddress.empty()) {
        client->SetResourceAddress(m_resourceAddress);
    }
    if (!m_localAddress.empty()) {
        client->SetLocalAddress(m_localAddress);
    }
    return client;
}

void CSessionServer::OnClientAccepted(hoplib::inet::socket::CCustomServerClientSocket* client) {
    // On loopback a segment can be 64 KiB, so the accept routine's 32 KiB send buffer lets only one
    // segment fly, and each then waits for the peer's delayed acknowledgement (about 40 ms).
    // Replies of several segments need room for two or more in flight, and a reply sent straight
    // from its file should fit whole, or it waits for the reader between passes.
    client->SetSendBufferSize(ReplySendBufferBytes);
}

void CSessionServer::ProcessClients() {
    RunClients([this](int index, hoplib::inet::socket::CCustomServerClientSocket* client) {
        if (!client->IsConnected()) {
            // Closed connections wait, inert, outside the pass: a connect-and-close storm leaves
            // thousands of them, which must not make every pass longer.
            Clients().RemoveAt(index);
            m_closedClients.push_back(static_cast<CSessionClient*>(client));
        }
    });
    uint64_t now = Now();
    while (!m_closedClients.empty() &&
           m_closedClients.front()->DisconnectTick() + ClosedClientLingerMs <= now) {
        DestroyClientSocket(m_closedClients.front());
        m_closedClients.pop_front();
    }
}

void CSessionServer::CloseAllClients() {
    CCustomServerSocket::CloseAllClients();
    for (CSessionClient* client : m_closedClients) {
        DestroyClientSocket(client);
    }
    m_closedClients.clear();
}

VerifiedFileMemo& CSessionServer::FileMemo() {
    uint64_t asked = m_memoDropsAsked.load();
    if (asked != m_memoDropsDone) {
        m_fileMemo.Clear();
        m_memoDropsDone = asked;
    }
    return m_fileMemo;
}

bool CSessionServer::StartFetch(int connectionId, const std::string& address,
                                const std::wstring& cachePath, FetchReply reply) {
    if (m_httpClient == nullptr) {
        return false;
    }
    auto request = std::make_unique<http::CCurlHttpRequest>();
    request->m_method = http::HttpMethodGet;
    request->m_url = address;
    request->m_delivery = m_completions->ToThisQueue();
    request->m_completion = [this, connectionId, cachePath,
                             reply = std::move(reply)](http::CCurlHttpResponse& response) {
        OnFileFetched(connectionId, cachePath, reply, response);
    };
    return m_httpClient->Submit(request) == 0;
}

CSessionClient* CSessionServer::FindConnectedClient(int id) {
    ClientList& clients = Clients();
    for (int i = clients.Count() - 1; i >= 0; --i) {
        auto* client = static_cast<CSessionClient*>(clients[i]);
        if (client != nullptr && client->IsConnected() && client->Id() == id) {
            return client;
        }
    }
    return nullptr;
}

void CSessionServer::OnFileFetched(int connectionId, const std::wstring& cachePath,
                                   const FetchReply& reply, http::CCurlHttpResponse& response) {
    if (CSessionClient* client = FindConnectedClient(connectionId)) {
        hoplib::Log(hoplib::LogLevelProgress, L"get file from remote %ls,tick=%u,usetime=%d",
                    cachePath.c_str(), static_cast<uint32_t>(hoplib::TickCount()), 0);
        // The reply copies the body before the cache writer scrambles it in place.
        reply(*client, response);
    }
    if (response.m_success && m_cacheWriter) {
        m_cacheWriter->Enqueue(cachePath, std::move(response.m_body));
    }
}

}  // namespace service
