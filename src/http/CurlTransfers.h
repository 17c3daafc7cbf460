#pragma once

#include <curl/curl.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "http/BodyRecycler.h"
#include "http/CCurlHttpClient.h"
#include "http/CurlHandles.h"
#include "http/CurlOptions.h"

namespace http {

// libcurl's side of the client: the pool of configured easy handles, the multi handle and the
// transfers running on it. After creation only the transfer thread may use it, except Wakeup.
class CurlTransfers {
public:
    using DoneHandler = std::function<void(std::unique_ptr<CCurlHttpResponse>)>;

    // Null when libcurl cannot be initialised or a handle cannot be configured. Bodies take their
    // storage from recycler, which must outlive the object.
    static std::unique_ptr<CurlTransfers> Create(const CurlHttpTimeouts& timeouts,
                                                 BodyRecycler& recycler);
    ~CurlTransfers();
    CurlTransfers(const CurlTransfers&) = delete;
    CurlTransfers& operator=(const CurlTransfers&) = delete;

    int FreeHandleCount() const { return static_cast<int>(m_free.size()); }
    bool AnyRunning() const { return !m_active.empty(); }

    // Starts the response's request on a free handle and takes the response. When an option
    // fails the response stays with the caller, marked failed with libcurl's text.
    bool Begin(std::unique_ptr<CCurlHttpResponse>& response);

    // Drives the transfers and hands every finished one to done; returns how many finished.
    int Perform(const DoneHandler& done);

    // Sleeps until a socket is ready, libcurl's own timer is due, Wakeup is called or maxWaitMs
    // have passed.
    void Wait(int maxWaitMs);

    // Interrupts Wait; callable from any thread while the object lives.
    void Wakeup();

private:
    struct PooledHandle {
        CurlEasyHandle easy;
        // One per handle, so parallel transfers cannot overwrite each other's error text.
        std::array<char, CURL_ERROR_SIZE> errorBuffer{};
        BodySink sink;
    };
    struct ActiveTransfer {
        PooledHandle* handle;
        CurlHeaderList headers;
        std::unique_ptr<CCurlHttpResponse> response;
    };

    explicit CurlTransfers(const CurlHttpTimeouts& timeouts);
    bool Finish(const CURLMsg& message, const DoneHandler& done);
    void ReturnToPool(PooledHandle* handle);
    static std::string ErrorText(const PooledHandle& handle, CURLcode code);

    CurlHttpTimeouts m_timeouts;
    CurlGlobal m_global;
    CurlShareHandle m_dnsShare;
    CurlMultiHandle m_multi;
    std::array<PooledHandle, CurlHandlePoolSize> m_pool;
    std::vector<PooledHandle*> m_free;
    std::vector<ActiveTransfer> m_active;
};

}  // namespace http
