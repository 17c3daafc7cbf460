#pragma once

#include <functional>
#include <string>

namespace cache {
class OpenFileCache;
}
namespace http {
class CCurlHttpResponse;
}

namespace service {

class CSessionClient;
class VerifiedFileMemo;

// The answer to a fetch, run on the data thread with the connection that asked for it, while
// that connection is still connected.
using FetchReply =
    std::function<void(CSessionClient& client, const http::CCurlHttpResponse& response)>;

// What a connection needs of the server it belongs to: the defaults of its addresses, the caches
// that the connections of the data thread share, and the fetch of a file the cache lacks.
class SessionHost {
public:
    virtual std::wstring LocalAddress() = 0;
    virtual std::string ResourceAddress() = 0;
    virtual VerifiedFileMemo& FileMemo() = 0;
    virtual cache::OpenFileCache& OpenFiles() = 0;
    // Fetches address for the connection with connectionId; a successful body is cached at
    // cachePath. False when nothing will run the fetch (reply is then never called).
    virtual bool StartFetch(int connectionId, const std::string& address,
                            const std::wstring& cachePath, FetchReply reply) = 0;

protected:
    ~SessionHost() = default;
};

}  // namespace service
