#pragma once

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "cache/CacheWriter.h"
#include "cache/OpenFileCache.h"
#include "net/CustomServerSocket.h"
#include "service/SessionHost.h"
#include "service/VerifiedFileMemo.h"

namespace http {
class CCurlHttpClient;
class CCurlHttpResponse;
class DeliveryQueue;
}  // namespace http

namespace service {

class CSessionClient;

// The local resource server: accepts game client connections on loopback and serves resource
// files from the cache folder, fetching misses from the content server. The completions of its
// fetches run on the data thread, and their bodies go to the cache on the cache-writer thread.
class CSessionServer : public hoplib::inet::socket::CCustomServerSocket, public SessionHost {
public:
    // Closed connections wait, inert, this long before they are deleted.
    static constexpr uint64_t ClosedClientLingerMs = 300000;
    static constexpr size_t LocalAddressUnits = 255;
    static constexpr size_t ResourceAddressBytes = 127;
    static constexpr int ReplySendBufferBytes = 4194304;

    CSessionServer();
    ~CSessionServer() override;

    // The client that fetches misses. Set before the data thread starts.
    void SetHttpClient(http::CCurlHttpClient* client);

    // Defaults of every new connection: the cache folder (at most 255 units) and the content
    // server's base address (at most 127 bytes).
    void SetLocalAddress(const wchar_t* address);
    void SetResourceAddress(const char* address);
    std::wstring LocalAddress() override;
    std::string ResourceAddress() override;

    // The server's part of the work cycle, then the completions of finished fetches.
    void Run() override;
    hoplib::inet::socket::CCustomServerClientSocket* CreateClientSocket(
        int socketHandle, const sockaddr_in& peer) override;
    // Runs the open connections; closed ones leave the client list and are deleted
    // ClosedClientLingerMs after they closed.
    void ProcessClients() override;
    void CloseAllClients() override;
    void OnClientAccepted(hoplib::inet::socket::CCustomServerClientSocket* client) override;

    // Cache files known to match the dictionary, for the connections on the data thread. A drop
    // asked for since the last call empties it first.
    VerifiedFileMemo& FileMemo() override;
    // Any thread: the memo is emptied before its next use (the dictionary was loaded again).
    void DropFileMemo() { m_memoDropsAsked.fetch_add(1); }
    // Any thread: how many files the memo holds.
    size_t KnownFileCount() const { return m_fileMemo.Count(); }
    // Cache files kept open for the connections on the data thread.
    cache::OpenFileCache& OpenFiles() override { return m_openFiles; }
    // A fetch for one of the connections, answered through OnFileFetched.
    bool StartFetch(int connectionId, const std::string& address, const std::wstring& cachePath,
                    FetchReply reply) override;

private:
    CSessionClient* FindConnectedClient(int id);
    // Completion of a fetch, on the data thread: answered on the connection that asked, when it is
    // still there; a successful body is cached.
    void OnFileFetched(int connectionId, const std::wstring& cachePath, const FetchReply& reply,
                       http::CCurlHttpResponse& response);

    http::CCurlHttpClient* m_httpClient = nullptr;
    // Completions wait here for the data thread, which it wakes.
    std::shared_ptr<http::DeliveryQueue> m_completions;
    // Created with the first HTTP client, whose body storage it hands the written bodies back to.
    std::unique_ptr<cache::CacheWriter> m_cacheWriter;
    std::mutex m_addressLock;
    std::wstring m_localAddress;
    std::string m_resourceAddress;
    // Closed connections in the order they were found closed; data thread only.
    std::deque<CSessionClient*> m_closedClients;
    VerifiedFileMemo m_fileMemo;
    cache::OpenFileCache m_openFiles;
    std::atomic<uint64_t> m_memoDropsAsked{0};
    uint64_t m_memoDropsDone = 0;
};

}  // namespace service
