/*
 * Runs every movie HTTP load on one worker thread using a libcurl multi handle. Other threads hand
 * in loads, rule changes and policy resets under m_inputLock and then wake the worker. Each round,
 * the worker routes new loads, drops or resumes running ones, starts waiting ones up to
 * MovieHttpLoadLimit, drives libcurl and handles finished transfers. Routing either lets an origin
 * through by the rules or fetches its crossdomain.xml once and parks loads on that Policy until it
 * settles. Each redirect hop is routed again, and body bytes reach the reader through the load's
 * HttpLoadPipe with pause and resume.
 */
#include "moviehttp/MovieHttpTransfers.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

#include "moviehttp/CrossDomainPolicy.h"

namespace game {

namespace {

// The longest wait when nothing can start; a wakeup cuts it short.
constexpr int PollIdleMs = 1000;
constexpr long ReceiveBufferBytes = 512 * 1024;

// Also strips CR and LF, so header lines lose their line end. A line of only whitespace gives an
// empty string.
std::string Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The shared handle lets loads reuse DNS answers. NOSIGNAL keeps libcurl from using signals on
// this thread. Only http and https are spoken. FOLLOWLOCATION is off because redirects are routed
// again here, under the rules.
bool SetCommonOptions(CURL* easy, CURLSH* share) {
    return curl_easy_setopt(easy, CURLOPT_SHARE, share) == CURLE_OK &&
           curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
           curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
           curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
           curl_easy_setopt(easy, CURLOPT_TCP_NODELAY, 1L) == CURLE_OK &&
           curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, MovieHttpConnectTimeoutMs) == CURLE_OK;
}

}  // namespace

void TransferWaker::Attach(CURLM* multi) {
    // Taking the lock means Wake never uses a multi handle while the destructor is detaching it.
    std::lock_guard lock(m_lock);
    m_multi = multi;
}

void TransferWaker::Wake() {
    std::lock_guard lock(m_lock);
    // Once detached, a wake from a pipe that outlives the transfers does nothing.
    if (m_multi != nullptr) {
        curl_multi_wakeup(m_multi);
    }
}

// One movie request across all its redirect hops. The easy handle, header list, errorText and
// answerHeaders are set up again for each hop. hops counts the redirects followed so far.
struct MovieHttpTransfers::Load {
    HttpLoadRequest request;
    std::shared_ptr<HttpLoadPipe> pipe;
    // Counts redirects followed; FinishLoad fails the load once this passes
    // MovieHttpRedirectLimit.
    int hops = 0;
    http::CurlEasyHandle easy;
    http::CurlHeaderList headerList;
    std::array<char, CURL_ERROR_SIZE> errorText{};
    HttpHeaderList answerHeaders;
    // Set once the reader has this hop's head; after that, a redirect status is treated as the
    // answer.
    bool headSent = false;
    // Set when this hop's body is discarded because the hop is a redirect.
    bool redirecting = false;
    bool paused = false;
};

struct MovieHttpTransfers::PolicyFetch {
    std::string key;
    std::string url;
    http::CurlEasyHandle easy;
    std::string body;
    bool tooLong = false;
};

// Loads that reach an unsettled origin wait in waiters and are routed again when the fetch
// settles.
struct MovieHttpTransfers::Policy {
    bool settled = false;
    bool allowed = false;
    std::string reason;
    std::vector<std::unique_ptr<Load>> waiters;
};

namespace {

size_t CollectHeader(char* data, size_t size, size_t count, void* user) {
    auto* headers = static_cast<HttpHeaderList*>(user);
    const std::string_view line(data, size * count);
    // Each status line starts a new block, so the list holds only the last answer's headers.
    if (line.starts_with("HTTP/")) {
        // Each answer (an interim one, a redirect) starts its own block.
        headers->clear();
    } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
        headers->emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
    }
    return size * count;
}

HttpLoadHead AnswerHead(CURL* easy, const HttpLoadRequest& request, HttpHeaderList headers) {
    HttpLoadHead head;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &head.status);
    char* url = nullptr;
    curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &url);
    // Falls back to the requested URL if libcurl gives no effective URL.
    head.url = url != nullptr ? url : request.url;
    char* type = nullptr;
    curl_easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &type);
    head.contentType = type != nullptr ? type : "";
    head.headers = std::move(headers);
    return head;
}

}  // namespace

std::unique_ptr<MovieHttpTransfers> MovieHttpTransfers::Create() {
    std::unique_ptr<MovieHttpTransfers> transfers(new MovieHttpTransfers());
    // The thread is started only after every handle exists. It uses the raw pointer, which stays
    // valid because the destructor joins the thread first.
    if (!transfers->m_global.Ok() || !transfers->m_multi || !transfers->m_dnsShare) {
        return nullptr;
    }
    transfers->m_thread = std::thread([raw = transfers.get()] { raw->Run(); });
    return transfers;
}

MovieHttpTransfers::MovieHttpTransfers()
    : m_multi(curl_multi_init()),
      m_dnsShare(curl_share_init()),
      m_waker(std::make_shared<TransferWaker>()) {
    if (m_dnsShare) {
        // Only DNS data is shared between handles.
        curl_share_setopt(m_dnsShare.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    }
    m_waker->Attach(m_multi.get());
}

MovieHttpTransfers::~MovieHttpTransfers() {
    // m_stop is set before the wake so the poll returns and the loop ends.
    m_stop = true;
    m_waker->Wake();
    if (m_thread.joinable()) {
        m_thread.join();
    }
    // Detached after the join, so a later resume from a surviving pipe reaches no multi handle.
    m_waker->Attach(nullptr);
    // Handles still running or fetching are taken out of the multi handle before the members
    // holding them go.
    for (auto& [easy, load] : m_running) {
        curl_multi_remove_handle(m_multi.get(), easy);
    }
    for (auto& [easy, fetch] : m_policyFetches) {
        curl_multi_remove_handle(m_multi.get(), easy);
    }
}

void MovieHttpTransfers::SetRules(HttpHostRules rules) {
    {
        std::lock_guard lock(m_inputLock);
        // The worker copies this into m_activeRules on its next round. Loads already waiting or
        // running keep the decision they were given.
        m_rules = std::move(rules);
        m_rulesChanged = true;
    }
    m_waker->Wake();
}

std::shared_ptr<HttpLoadPipe> MovieHttpTransfers::MakePipe(std::function<void()> notify) {
    // The resume callback holds the shared waker, not this object, so a pipe may outlive the
    // transfers.
    return std::make_shared<HttpLoadPipe>(std::move(notify), [waker = m_waker] { waker->Wake(); });
}

void MovieHttpTransfers::Submit(HttpLoadRequest request, std::shared_ptr<HttpLoadPipe> pipe) {
    auto load = std::make_unique<Load>();
    load->request = std::move(request);
    load->pipe = std::move(pipe);
    {
        std::lock_guard lock(m_inputLock);
        m_submitted.push_back(std::move(load));
    }
    m_waker->Wake();
}

void MovieHttpTransfers::ForgetPolicies() {
    {
        std::lock_guard lock(m_inputLock);
        m_forgetPolicies = true;
    }
    m_waker->Wake();
}

void MovieHttpTransfers::Run() {
    while (!m_stop) {
        TakeSubmitted();
        ServiceActive();
        StartWaiting();
        int running = 0;
        // Transfers make progress here, and the write and header callbacks run inside this call.
        curl_multi_perform(m_multi.get(), &running);
        ReadMessages();
        // A load a redirect or a policy just let through starts without waiting for the poll.
        const bool canStart =
            !m_waiting.empty() && static_cast<int>(m_running.size()) < MovieHttpLoadLimit;
        // The timeout is 0 when a slot is free and loads are waiting. An example is a redirect
        // that ReadMessages just routed back into m_waiting.
        curl_multi_poll(m_multi.get(), nullptr, 0, canStart ? 0 : PollIdleMs, nullptr);
    }
}

void MovieHttpTransfers::TakeSubmitted() {
    std::vector<std::unique_ptr<Load>> submitted;
    {
        std::lock_guard lock(m_inputLock);
        // Taken under the lock but routed after it, since Route may start policy fetches.
        submitted.swap(m_submitted);
        if (std::exchange(m_rulesChanged, false)) {
            m_activeRules = m_rules;
        }
        if (std::exchange(m_forgetPolicies, false)) {
            // Only settled entries go. An unsettled entry has a fetch in flight, and its
            // SettlePolicy needs the entry.
            std::erase_if(m_policies, [](const auto& entry) { return entry.second->settled; });
        }
    }
    for (auto& load : submitted) {
        Route(std::move(load));
    }
}

void MovieHttpTransfers::Fail(Load& load, const std::string& reason, bool refused) {
    load.pipe->Finish(reason, refused);
}

void MovieHttpTransfers::Route(std::unique_ptr<Load> load) {
    // A load whose reader has already gone is dropped without a Finish.
    if (load->pipe->Closed()) {
        return;
    }
    if (load->request.method != "GET" && load->request.method != "POST") {
        Fail(*load, "method " + load->request.method + " is not GET or POST", true);
        return;
    }
    const std::optional<HttpOrigin> origin = ParseHttpOrigin(load->request.url);
    if (!origin) {
        Fail(*load, "only http and https addresses are loaded", true);
        return;
    }
    if (m_activeRules.AllowedWithoutPolicy(*origin)) {
        m_waiting.push_back(std::move(load));
        return;
    }
    const std::string key = origin->Key();
    auto found = m_policies.find(key);
    if (found == m_policies.end()) {
        // The entry exists before the fetch starts. A fetch that cannot start settles it at once
        // as refused, so this load is failed just below with that reason.
        found = m_policies.emplace(key, std::make_unique<Policy>()).first;
        StartPolicyFetch(*origin);
    }
    Policy& policy = *found->second;
    if (!policy.settled) {
        policy.waiters.push_back(std::move(load));
    } else if (policy.allowed) {
        m_waiting.push_back(std::move(load));
    } else {
        Fail(*load, policy.reason, true);
    }
}

void MovieHttpTransfers::StartPolicyFetch(const HttpOrigin& origin) {
    auto fetch = std::make_unique<PolicyFetch>();
    fetch->key = origin.Key();
    fetch->url = CrossDomainPolicyUrl(origin);
    fetch->easy.reset(curl_easy_init());
    CURL* easy = fetch->easy.get();
    using WriteFunction = size_t (*)(char*, size_t, size_t, void*);
    // A lambda with no captures converts to the plain function pointer that CURLOPT_WRITEFUNCTION
    // needs.
    const WriteFunction collect = [](char* data, size_t size, size_t count, void* user) -> size_t {
        auto* target = static_cast<PolicyFetch*>(user);
        if (target->body.size() + size * count > CrossDomainPolicyMaxBytes) {
            target->tooLong = true;
            // Returning 0 makes libcurl abort the transfer with a write error, and tooLong records
            // why.
            return 0;
        }
        target->body.append(data, size * count);
        return size * count;
    };
    const bool ok =
        easy != nullptr && SetCommonOptions(easy, m_dnsShare.get()) &&
        curl_easy_setopt(easy, CURLOPT_URL, fetch->url.c_str()) == CURLE_OK &&
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, CrossDomainPolicyTimeoutMs) == CURLE_OK &&
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect) == CURLE_OK &&
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, fetch.get()) == CURLE_OK &&
        curl_multi_add_handle(m_multi.get(), easy) == CURLM_OK;
    if (!ok) {
        SettlePolicy(fetch->key, false,
                     "the policy file " + fetch->url + " could not be asked for");
        return;
    }
    // Keyed by the easy handle so ReadMessages can tell policy fetches from loads.
    m_policyFetches.emplace(easy, std::move(fetch));
}

void MovieHttpTransfers::FinishPolicy(CURL* easy, CURLcode code) {
    // Extracting the node keeps the fetch alive until this function returns.
    auto node = m_policyFetches.extract(easy);
    curl_multi_remove_handle(m_multi.get(), easy);
    PolicyFetch& fetch = *node.mapped();
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    // tooLong is checked first because its abort also sets a failing code.
    if (fetch.tooLong) {
        SettlePolicy(fetch.key, false, "its policy file " + fetch.url + " is larger than 64 KiB");
    } else if (code != CURLE_OK) {
        SettlePolicy(
            fetch.key, false,
            "its policy file " + fetch.url + " could not be read: " + curl_easy_strerror(code));
    } else if (status != 200) {
        SettlePolicy(fetch.key, false,
                     "no policy file at " + fetch.url + " (status " + std::to_string(status) + ")");
    } else if (!CrossDomainPolicyAllowsEveryDomain(fetch.body)) {
        SettlePolicy(fetch.key, false,
                     "its policy file " + fetch.url + " does not allow every domain");
    } else {
        SettlePolicy(fetch.key, true, {});
    }
}

void MovieHttpTransfers::SettlePolicy(const std::string& key, bool allowed, std::string reason) {
    Policy& policy = *m_policies[key];
    policy.settled = true;
    policy.allowed = allowed;
    policy.reason = std::move(reason);
    // The waiters are moved out before they are routed again. Route then finds the policy settled
    // and either queues each load or fails it with the reason.
    for (auto& load : std::exchange(policy.waiters, {})) {
        Route(std::move(load));
    }
}

void MovieHttpTransfers::StartWaiting() {
    // Loads whose readers left are dropped before a slot is spent on them, and the rest start in
    // submission order.
    std::erase_if(m_waiting, [](const auto& load) { return load->pipe->Closed(); });
    while (!m_waiting.empty() && static_cast<int>(m_running.size()) < MovieHttpLoadLimit) {
        std::unique_ptr<Load> load = std::move(m_waiting.front());
        m_waiting.erase(m_waiting.begin());
        // A load that could not begin has already had Finish called on its pipe, and it is dropped
        // here.
        if (BeginTransfer(*load)) {
            CURL* easy = load->easy.get();
            m_running.emplace(easy, std::move(load));
        }
    }
}

bool MovieHttpTransfers::BeginTransfer(Load& load) {
    // Everything tied to a previous hop is reset; the request, hops and pipe carry over.
    load.easy.reset(curl_easy_init());
    load.headerList.reset();
    load.answerHeaders.clear();
    load.redirecting = false;
    load.paused = false;
    load.errorText[0] = '\0';
    CURL* easy = load.easy.get();
    if (easy == nullptr) {
        Fail(load, "no transfer handle", false);
        return false;
    }
    // libcurl would add these itself: an Expect stalls a POST, an Accept would differ per load.
    curl_slist* list = curl_slist_append(nullptr, "Expect:");
    for (const auto& [name, value] : load.request.headers) {
        if (IsForwardedRequestHeader(name, value)) {
            list = curl_slist_append(list, (name + ": " + value).c_str());
        }
    }
    load.headerList.reset(list);

    using WriteFunction = size_t (*)(char*, size_t, size_t, void*);
    // A closed pipe makes this return 0, which aborts the transfer.
    const WriteFunction deliver = [](char* data, size_t size, size_t count, void* user) -> size_t {
        auto* target = static_cast<Load*>(user);
        const size_t bytes = size * count;
        if (target->pipe->Closed()) {
            return 0;
        }
        CURL* handle = target->easy.get();
        // The choice is made once per hop, at the first body bytes. A redirect status with a
        // Location header marks the hop as redirecting and its body is thrown away; otherwise the
        // reader gets the head before any body.
        if (!target->headSent && !target->redirecting) {
            long status = 0;
            curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
            // The redirect's target is known only once the transfer ends; its header is here.
            const bool hasLocation = std::any_of(
                target->answerHeaders.begin(), target->answerHeaders.end(),
                [](const auto& header) { return EqualsNoCase(header.first, "Location"); });
            if (IsRedirectStatus(status) && hasLocation) {
                target->redirecting = true;
            } else {
                target->pipe->SetHead(AnswerHead(handle, target->request, target->answerHeaders));
                target->headSent = true;
            }
        }
        if (target->redirecting) {
            return bytes;
        }
        // When Push refuses, nothing was taken. libcurl keeps the data and delivers it again after
        // CURLPAUSE_CONT, so no bytes are lost or repeated.
        if (!target->pipe->Push(data, bytes)) {
            target->paused = true;
            return CURL_WRITEFUNC_PAUSE;
        }
        return bytes;
    };

    // An empty ACCEPT_ENCODING makes libcurl offer and decode every encoding it supports. The
    // low-speed pair aborts a hop that moves under 1 byte a second for MovieHttpStallTimeoutS
    // seconds.
    bool ok = SetCommonOptions(easy, m_dnsShare.get()) &&
              curl_easy_setopt(easy, CURLOPT_URL, load.request.url.c_str()) == CURLE_OK &&
              curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list) == CURLE_OK &&
              curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "") == CURLE_OK &&
              curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, ReceiveBufferBytes) == CURLE_OK &&
              curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L) == CURLE_OK &&
              curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, MovieHttpStallTimeoutS) == CURLE_OK &&
              curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, load.errorText.data()) == CURLE_OK &&
              curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, CollectHeader) == CURLE_OK &&
              curl_easy_setopt(easy, CURLOPT_HEADERDATA, &load.answerHeaders) == CURLE_OK &&
              curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, deliver) == CURLE_OK &&
              curl_easy_setopt(easy, CURLOPT_WRITEDATA, &load) == CURLE_OK;
    if (ok && load.request.method == "POST") {
        // POSTFIELDS points into request.body without copying it, and the Load keeps that body
        // alive until the transfer ends.
        ok = curl_easy_setopt(easy, CURLOPT_POST, 1L) == CURLE_OK &&
             curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                              static_cast<curl_off_t>(load.request.body.size())) == CURLE_OK &&
             curl_easy_setopt(easy, CURLOPT_POSTFIELDS, load.request.body.data()) == CURLE_OK;
    }
    if (!ok || curl_multi_add_handle(m_multi.get(), easy) != CURLM_OK) {
        Fail(load, "the load could not be set up", false);
        return false;
    }
    return true;
}

void MovieHttpTransfers::ServiceActive() {
    for (auto it = m_running.begin(); it != m_running.end();) {
        Load& load = *it->second;
        // A closed reader ends its transfer here, so the handle leaves the multi before the Load
        // is freed.
        if (load.pipe->Closed()) {
            curl_multi_remove_handle(m_multi.get(), it->first);
            it = m_running.erase(it);
            continue;
        }
        // The pipe's resume callback only wakes this thread. The paused transfer is continued
        // here, on the thread that drives it.
        if (load.paused && load.pipe->Buffered() < HttpLoadPipe::LowWaterBytes) {
            load.paused = false;
            curl_easy_pause(it->first, CURLPAUSE_CONT);
        }
        ++it;
    }
}

void MovieHttpTransfers::ReadMessages() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(m_multi.get(), &left)) {
        if (message->msg != CURLMSG_DONE) {
            continue;
        }
        CURL* easy = message->easy_handle;
        const CURLcode code = message->data.result;
        // Handles in neither map were already removed, for example by ServiceActive, and are
        // ignored.
        if (m_policyFetches.contains(easy)) {
            FinishPolicy(easy, code);
        } else if (m_running.contains(easy)) {
            FinishLoad(easy, code);
        }
    }
}

void MovieHttpTransfers::FinishLoad(CURL* easy, CURLcode code) {
    auto node = m_running.extract(easy);
    curl_multi_remove_handle(m_multi.get(), easy);
    std::unique_ptr<Load> load = std::move(node.mapped());
    if (code != CURLE_OK) {
        // libcurl's error buffer, when filled, is more specific than the code's generic text.
        const std::string text =
            load->errorText[0] != '\0' ? load->errorText.data() : curl_easy_strerror(code);
        Fail(*load, text, false);
        return;
    }
    long status = 0;
    char* location = nullptr;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    // CURLINFO_REDIRECT_URL gives the resolved Location even though FOLLOWLOCATION is off.
    curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location);
    // headSent stays false only when deliver treated this hop as a redirect or the hop had no
    // body.
    if (!load->headSent && IsRedirectStatus(status) && location != nullptr) {
        // hops counts this redirect. With a limit of L, the (L+1)th redirect fails the load.
        if (++load->hops > MovieHttpRedirectLimit) {
            Fail(*load, "more than 10 redirects", false);
            return;
        }
        // The location is copied here, before easy.reset frees the handle that owns it.
        load->request.url = location;
        load->request.method = MethodAfterRedirect(status, load->request.method);
        // A switch to GET drops the body and its Content-Type; 307 and 308 keep both.
        if (load->request.method == "GET") {
            load->request.body.clear();
            std::erase_if(load->request.headers, [](const auto& header) {
                return EqualsNoCase(header.first, "Content-Type");
            });
        }
        load->easy.reset();
        // The new address is routed again, so its origin goes through the rules and possibly a
        // policy fetch.
        Route(std::move(load));
        return;
    }
    // A final answer with no body never reached deliver, so its head is sent now.
    if (!load->headSent) {
        load->pipe->SetHead(AnswerHead(easy, load->request, load->answerHeaders));
    }
    load->pipe->Finish({}, false);
}

}  // namespace game
