#pragma once

#include <memory>
#include <string>

namespace cache {
class OpenFileCache;
}
namespace http {
class CCurlHttpRequest;
}

namespace service {

class VerifiedFileMemo;

// What a connection needs of the server it belongs to: the defaults of its addresses, the caches
// that the connections of the data thread share, and the fetch of a file the cache lacks.
class SessionHost {
public:
    virtual std::wstring LocalAddress() = 0;
    virtual std::string ResourceAddress() = 0;
    virtual VerifiedFileMemo& FileMemo() = 0;
    virtual cache::OpenFileCache& OpenFiles() = 0;
    // Starts the fetch; its answer reaches the connection whose id the request carries, through
    // ReplyFetched on the data thread. False when nothing will run it: request stays with the
    // caller.
    virtual bool StartFetch(std::unique_ptr<http::CCurlHttpRequest>& request) = 0;

protected:
    ~SessionHost() = default;
};

}  // namespace service
