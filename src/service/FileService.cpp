/*
 * Static facade over one process-wide CSessionServer held in g_server, with stateless helpers that
 * forward to free functions. The expected order is StartServer, then the address setters and
 * LoadHashDictionary, then StartProcessing, and finally Shutdown. The server-bound calls do
 * nothing while g_server is empty; hashing, suffixes, decryption and file writing work without it.
 */
#include "service/FileService.h"

#include <memory>

#include "hashdict/FileHash.h"
#include "hashdict/HashDictionary.h"
#include "hashdict/HashedSuffixes.h"
#include "http/CCurlHttpClient.h"
#include "moviecipher/GameMovieCipher.h"
#include "net/DescriptorLimit.h"
#include "service/SessionServer.h"
#include "service/WholeFileWrite.h"
#include "support/Log.h"
#include "support/Stream.h"
#include "support/Utf8.h"

namespace service {
namespace {

// Created by StartServer and deleted by Shutdown, both on the user-interface thread.
std::unique_ptr<CSessionServer> g_server;

}  // namespace

int CFileService::StartServer(int firstPort) {
    // Only the first call raises the descriptor limit and creates the server with the shared curl
    // client; later calls reuse it and just rebind.
    if (!g_server) {
        hoplib::inet::socket::RaiseDescriptorLimit();
        g_server = std::make_unique<CSessionServer>();
        g_server->SetHttpClient(http::CCurlHttpClient::Instance());
    }
    g_server->SetListenHost(L"localhost");
    g_server->SetServiceName(L"FileSrv");
    // From firstPort 8000 this tries 8000 to 8199. After a failed Start, Stop runs before the next
    // port is tried.
    for (int port = firstPort; port < firstPort + PortAttempts; ++port) {
        g_server->SetPort(port);
        if (g_server->Start()) {
            hoplib::Log(hoplib::LogLevelProgress, L"bind port %d", port);
            return port;
        }
        g_server->Stop();
    }
    // -2 marks failure; with firstPort 0 success returns 0, and ListeningPort gives the port
    // actually bound.
    return -2;
}

bool CFileService::StartProcessing() {
    return g_server && g_server->StartDataThread();
}

bool CFileService::LoadHashDictionary(const wchar_t* path) {
    // A null path counts as not loaded, but the memo is dropped either way.
    bool loaded = path != nullptr && HashDictionary::Instance().Load(path);
    // What the memo knows was judged against the values before this load.
    if (g_server) {
        g_server->DropFileMemo();
    }
    return loaded;
}

void CFileService::SetLocalAddress(const wchar_t* path) {
    if (g_server) {
        g_server->SetLocalAddress(path);
    }
}

void CFileService::SetResourceAddress(const char* address) {
    if (g_server) {
        g_server->SetResourceAddress(address);
    }
}

bool CFileService::WriteWholeFile(const wchar_t* path, const void* bytes, int64_t size) {
    // A negative size is rejected before the cast to size_t, where it would wrap to a huge count.
    if (path == nullptr || size < 0) {
        return false;
    }
    // Success only when WriteWholeFileReplacing reports 0.
    return WriteWholeFileReplacing(hoplib::string::WideToUtf8(path), bytes,
                                   static_cast<size_t>(size)) == 0;
}

int32_t CFileService::FileHash(const wchar_t* path, const void* buffer, int64_t size,
                               bool scrambled) {
    return service::FileHash(path, buffer, size, scrambled);
}

void CFileService::SetHashedSuffixes(const wchar_t* list) {
    service::SetHashedSuffixes(list);
}

int CFileService::DecryptGameMovie(const unsigned char* source, int size, const char* key,
                                   unsigned char* destination) {
    return service::DecryptGameMovie(source, size, key, destination);
}

void CFileService::Shutdown() {
    if (g_server) {
        // Stopped before it is deleted. The suffix list and dictionary below are released even
        // when no server exists.
        g_server->Stop();
        g_server.reset();
    }
    ReleaseHashedSuffixes();
    HashDictionary::Release();
}

int CFileService::ListeningPort() {
    // 0 while there is no server.
    return g_server ? g_server->BoundPort() : 0;
}

CSessionServer* CFileService::Server() {
    return g_server.get();
}

}  // namespace service
