/*
 * Runs HTTP requests on a fixed pool of preconfigured easy handles driven by one multi handle.
 * Create sets up the global state, a shared DNS cache, the pool and the multi handle. Begin takes
 * a free handle, applies the request's options and records it in m_active with its header list and
 * response. Perform drives libcurl and passes each completed transfer to Finish, which fills in
 * status, validator and error text, returns the handle to m_free and hands the response on.
 */
#include "http/CurlTransfers.h"

#include <algorithm>
#include <string>

#include "support/Log.h"

namespace http {

namespace {

// The ETag of the last answer, else its Last-Modified: what a later If-Range names.
std::string ResponseValidator(CURL* handle) {
    // ETag is tried first; index 0 takes the first header of that name, and request -1 reads the
    // answer to the last request, which after redirects is the final one.
    for (const char* name : {"ETag", "Last-Modified"}) {
        curl_header* header = nullptr;
        if (curl_easy_header(handle, name, 0, CURLH_HEADER, -1, &header) == CURLHE_OK &&
            header != nullptr && header->value != nullptr && header->value[0] != '\0') {
            return header->value;
        }
    }
    return std::string();
}

}  // namespace

std::unique_ptr<CurlTransfers> CurlTransfers::Create(const CurlHttpTimeouts& timeouts,
                                                     BodyRecycler& recycler) {
    std::unique_ptr<CurlTransfers> transfers(new CurlTransfers(timeouts));
    if (!transfers->m_global.Ok()) {
        return nullptr;
    }
    transfers->m_dnsShare.reset(curl_share_init());
    if (!transfers->m_dnsShare || curl_share_setopt(transfers->m_dnsShare.get(), CURLSHOPT_SHARE,
                                                    CURL_LOCK_DATA_DNS) != CURLSHE_OK) {
        return nullptr;
    }
    // Each pooled handle's sink is tied to its handle and the recycler once here; the body pointer
    // is set per request by ApplyRequestOptions.
    for (PooledHandle& pooled : transfers->m_pool) {
        pooled.easy.reset(curl_easy_init());
        if (!pooled.easy || !ConfigurePooledHandle(pooled.easy.get(), pooled.errorBuffer.data(),
                                                   transfers->m_dnsShare.get(), timeouts)) {
            return nullptr;
        }
        pooled.sink.handle = pooled.easy.get();
        pooled.sink.recycler = &recycler;
        transfers->m_free.push_back(&pooled);
    }
    transfers->m_multi.reset(curl_multi_init());
    if (!transfers->m_multi) {
        return nullptr;
    }
    return transfers;
}

CurlTransfers::CurlTransfers(const CurlHttpTimeouts& timeouts) : m_timeouts(timeouts) {}

CurlTransfers::~CurlTransfers() {
    // Handles leave the multi handle before either is cleaned up; the member order then cleans
    // the easy handles before the multi handle and the share object.
    for (ActiveTransfer& transfer : m_active) {
        curl_multi_remove_handle(m_multi.get(), transfer.handle->easy.get());
    }
    m_active.clear();
    for (PooledHandle& pooled : m_pool) {
        pooled.easy.reset();
    }
    m_multi.reset();
}

bool CurlTransfers::Begin(std::unique_ptr<CCurlHttpResponse>& response) {
    // The caller must check FreeHandleCount first; m_free must not be empty here.
    PooledHandle* handle = m_free.back();
    m_free.pop_back();
    // Cleared so that text left by the handle's previous transfer is not reported for this one.
    handle->errorBuffer[0] = '\0';
    CurlHeaderList headers;
    bool configured = ApplyRequestOptions(handle->sink, *response, headers, m_timeouts) &&
                      curl_multi_add_handle(m_multi.get(), handle->easy.get()) == CURLM_OK;
    if (!configured) {
        hoplib::Log(hoplib::LogLevelError, L"fail %s", response->Request().m_url.c_str());
        response->m_success = false;
        response->m_errorText = handle->errorBuffer.data();
        if (response->m_errorText.empty()) {
            response->m_errorText = response->Request().m_method == HttpMethodGet ||
                                            response->Request().m_method == HttpMethodPost
                                        ? "request options could not be set"
                                        : "request method not set";
        }
        ReturnToPool(handle);
        return false;
    }
    // The header list moves with the transfer because CURLOPT_HTTPHEADER points into it; on
    // failure it is freed at return, after ReturnToPool has cleared that option.
    m_active.push_back(ActiveTransfer{handle, std::move(headers), std::move(response)});
    return true;
}

int CurlTransfers::Perform(const DoneHandler& done) {
    int running = 0;
    curl_multi_perform(m_multi.get(), &running);
    int finished = 0;
    int queued = 0;
    // Every queued message is read in this call; messages other than CURLMSG_DONE, and those for
    // handles not in m_active, are not counted.
    while (CURLMsg* message = curl_multi_info_read(m_multi.get(), &queued)) {
        if (message->msg == CURLMSG_DONE && Finish(*message, done)) {
            ++finished;
        }
    }
    return finished;
}

void CurlTransfers::Wait(int maxWaitMs) {
    curl_multi_poll(m_multi.get(), nullptr, 0, maxWaitMs, nullptr);
}

void CurlTransfers::Wakeup() {
    curl_multi_wakeup(m_multi.get());
}

bool CurlTransfers::Finish(const CURLMsg& message, const DoneHandler& done) {
    auto found = std::find_if(m_active.begin(), m_active.end(), [&](const ActiveTransfer& entry) {
        return entry.handle->easy.get() == message.easy_handle;
    });
    if (found == m_active.end()) {
        return false;
    }
    PooledHandle* handle = found->handle;
    // Response and headers are moved out before the erase; headers is then freed at the end of
    // Finish, after the handle has been removed and reset.
    std::unique_ptr<CCurlHttpResponse> response = std::move(found->response);
    CurlHeaderList headers = std::move(found->headers);
    m_active.erase(found);

    long status = 0;
    curl_easy_getinfo(handle->easy.get(), CURLINFO_RESPONSE_CODE, &status);
    response->m_status = static_cast<int>(status);
    response->m_validator = ResponseValidator(handle->easy.get());
    CURLcode result = message.data.result;
    // 206 answers only a request that asked for a range.
    response->m_success = result == CURLE_OK && (status == 200 || status == 206);
    if (!response->m_success) {
        response->m_errorText = ErrorText(*handle, result);
    }
    curl_multi_remove_handle(m_multi.get(), handle->easy.get());
    ReturnToPool(handle);
    // done runs after the handle is back in m_free, so FreeHandleCount already counts it during
    // the callback.
    done(std::move(response));
    return true;
}

void CurlTransfers::ReturnToPool(PooledHandle* handle) {
    ResetHandle(handle->easy.get());
    m_free.push_back(handle);
}

std::string CurlTransfers::ErrorText(const PooledHandle& handle, CURLcode code) {
    // The per-handle buffer, filled by libcurl during the transfer, is preferred to
    // curl_easy_strerror's generic text for the code.
    if (handle.errorBuffer[0] != '\0') {
        return handle.errorBuffer.data();
    }
    // A completed transfer with a status other than 200 is no libcurl error and has no text.
    return code == CURLE_OK ? std::string() : curl_easy_strerror(code);
}

}  // namespace http
