#include "service/SessionServer.h"

#include <atomic>

#include "http/CCurlHttpClient.h"
#include "http/CCurlHttpResponse.h"
#include "service/SessionClient.h"
#include "support/Log.h"
#include "support/TickCount.h"

namespace service {
namespace {

// Connection ids are unique in the process, across servers.
std::atomic<int> g_nextConnectionId{1};

}  // namespace

CSessionServer::CSessionServer() {
    SetServiceName(L"会话");
}

CSessionServer::~CSessionServer() {
    // The data thread reads the client pointer, so it ends first; then no completion may wake
    // this object any more.
    Stop();
    if (m_httpClient != nullptr) {
        m_httpClient->SetCompletionNotifier(nullptr);
    }
}

void CSessionServer::SetHttpClient(http::CCurlHttpClient* client) {
    if (m_httpClient != nullptr) {
        m_httpClient->SetCompletionNotifier(nullptr);
    }
    m_httpClient = client;
    if (m_httpClient != nullptr) {
        m_httpClient->SetCompletionNotifier([this] { Wake(); });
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
    if (m_httpClient != nullptr) {
        m_httpClient->DispatchCompleted();
    }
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

bool CSessionServer::StartFetch(std::unique_ptr<http::CCurlHttpRequest>& request) {
    request->SetCallback(this, &CSessionServer::OnFileFetched);
    return m_httpClient != nullptr && m_httpClient->Submit(request) == 0;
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

void CSessionServer::OnFileFetched(const http::CCurlHttpResponse& response) {
    CSessionClient* client = FindConnectedClient(response.Request().m_requestId);
    if (client == nullptr) {
        return;
    }
    hoplib::Log(hoplib::LogLevelProgress, L"get file from remote %ls,tick=%u,usetime=%d",
                response.Request().m_localPath.c_str(), static_cast<uint32_t>(hoplib::TickCount()),
                0);
    client->ReplyFetched(response);
}

}  // namespace service
