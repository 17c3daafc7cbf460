#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "http/CurlHandles.h"
#include "moviehttp/HttpLoadPipe.h"
#include "moviehttp/HttpLoadRules.h"

namespace game {

// Movie loads running at once; the others wait their turn in order.
inline constexpr int MovieHttpLoadLimit = 16;
inline constexpr int MovieHttpRedirectLimit = 10;
inline constexpr long CrossDomainPolicyTimeoutMs = 3000;
inline constexpr long MovieHttpConnectTimeoutMs = 10000;
// A load that moves fewer than one byte in this long ends.
inline constexpr long MovieHttpStallTimeoutS = 60;

// Wakes the transfer thread; outlives it for the pipes that still hold it.
class TransferWaker {
public:
    void Attach(CURLM* multi);
    void Wake();

private:
    std::mutex m_lock;
    CURLM* m_multi = nullptr;
};

// The movie's HTTP loads on a thread of their own, over libcurl: each load is checked against the
// host rules and the origins' policy files (each fetched once and kept), runs with at most
// MovieHttpLoadLimit others, follows redirects to allowed origins only, and streams its answer
// into its pipe.
class MovieHttpTransfers {
public:
    // Null when libcurl cannot be set up.
    static std::unique_ptr<MovieHttpTransfers> Create();
    ~MovieHttpTransfers();
    MovieHttpTransfers(const MovieHttpTransfers&) = delete;
    MovieHttpTransfers& operator=(const MovieHttpTransfers&) = delete;

    void SetRules(HttpHostRules rules);
    // The pipe must come from MakePipe.
    void Submit(HttpLoadRequest request, std::shared_ptr<HttpLoadPipe> pipe);
    std::shared_ptr<HttpLoadPipe> MakePipe(std::function<void()> notify);
    // Forgets every policy verdict; the next load to each origin asks again.
    void ForgetPolicies();

private:
    struct Load;
    struct PolicyFetch;
    struct Policy;

    MovieHttpTransfers();
    void Run();
    void TakeSubmitted();
    void Route(std::unique_ptr<Load> load);
    void StartPolicyFetch(const HttpOrigin& origin);
    void StartWaiting();
    bool BeginTransfer(Load& load);
    void ServiceActive();
    void ReadMessages();
    void FinishLoad(CURL* easy, CURLcode code);
    void FinishPolicy(CURL* easy, CURLcode code);
    void SettlePolicy(const std::string& key, bool allowed, std::string reason);
    void Fail(Load& load, const std::string& reason, bool refused);

    http::CurlGlobal m_global;
    http::CurlMultiHandle m_multi;
    http::CurlShareHandle m_dnsShare;
    std::shared_ptr<TransferWaker> m_waker;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};

    std::mutex m_inputLock;
    std::vector<std::unique_ptr<Load>> m_submitted;
    HttpHostRules m_rules;
    bool m_rulesChanged = false;
    bool m_forgetPolicies = false;

    // Transfer thread only.
    HttpHostRules m_activeRules;
    std::vector<std::unique_ptr<Load>> m_waiting;
    std::map<CURL*, std::unique_ptr<Load>> m_running;
    std::map<CURL*, std::unique_ptr<PolicyFetch>> m_policyFetches;
    std::map<std::string, std::unique_ptr<Policy>> m_policies;
};

}  // namespace game
