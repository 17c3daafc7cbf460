/*
 * Asks an IP-echo web page for the public address with a blocking libcurl request and picks the
 * address out of the answer. The answer is gathered in memory up to 64 KiB, the request is limited
 * to HTTP(S), five redirects and ten seconds, and an HTTP error status counts as a failure.
 */
#include "bridge/PublicAddress.h"

#include <curl/curl.h>

#include <memory>

namespace game {

namespace {

constexpr long EchoTimeoutSeconds = 10;
constexpr size_t EchoAnswerLimitBytes = 64 * 1024;

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

size_t CollectAnswer(char* data, size_t size, size_t count, void* user) {
    auto* answer = static_cast<std::string*>(user);
    const size_t bytes = size * count;
    if (answer->size() + bytes > EchoAnswerLimitBytes) {
        // Returning fewer bytes than offered makes libcurl abort the transfer, so an answer that
        // is too long reports Unreachable.
        return 0;
    }
    answer->append(data, bytes);
    return bytes;
}

}  // namespace

bool FindEchoedAddress(const std::string& answer, std::string& address) {
    size_t lineStart = 0;
    while (lineStart < answer.size()) {
        size_t lineEnd = answer.find('\n', lineStart);
        if (lineEnd == std::string::npos) {
            lineEnd = answer.size();
        }
        const std::string line = answer.substr(lineStart, lineEnd - lineStart);
        const size_t open = line.find('[');
        const size_t close = line.find(']');
        if (open != std::string::npos && close != std::string::npos) {
            address = close > open ? line.substr(open + 1, close - open - 1) : std::string();
            return true;
        }
        lineStart = lineEnd + 1;
    }
    return false;
}

PublicAddressStatus QueryPublicAddress(const std::string& url, std::string& address) {
    const std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) {
        return PublicAddressUnreachable;
    }
    std::string answer;
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl.get(), CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, EchoTimeoutSeconds);
    // NOSIGNAL keeps libcurl from using signals for its timeout, which is needed when it is used
    // from threads other than the main one.
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, CollectAnswer);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &answer);
    if (curl_easy_perform(curl.get()) != CURLE_OK) {
        return PublicAddressUnreachable;
    }
    return FindEchoedAddress(answer, address) ? PublicAddressFound : PublicAddressMissing;
}

}  // namespace game
