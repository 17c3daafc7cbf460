#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace game {

// Where a movie's HTTP load goes: what its cross-domain policy is asked for and kept under.
struct HttpOrigin {
    std::string scheme;  // "http" or "https"
    std::string host;    // lower case; IPv6 addresses in brackets
    int port = 0;        // the default port of the scheme when the address names none

    std::string Key() const { return scheme + "://" + host + ":" + std::to_string(port); }
    bool operator==(const HttpOrigin&) const = default;
};

// The origin of an http or https address; nothing for other schemes or addresses that do not parse.
std::optional<HttpOrigin> ParseHttpOrigin(const std::string& url);

// The host a setting names, whether it holds a whole address ("http://game.example/x"), a host
// with a port ("game.example:8080") or a bare host; empty when it names none.
std::string HostOfAddress(const std::string& address);

// Where the origin's master policy file lies.
std::string CrossDomainPolicyUrl(const HttpOrigin& origin);

// Which origins the movie may load from without a policy file: the game's own hosts (any scheme
// and port) and the local resource server (its loopback port only).
class HttpHostRules {
public:
    void AddGameAddress(const std::string& address);
    void AddLoopbackPort(int port);
    bool AllowedWithoutPolicy(const HttpOrigin& origin) const;

private:
    std::set<std::string> m_hosts;
    std::set<int> m_loopbackPorts;
};

// Whether a request header the movie set goes out: never the ones that name the page, carry
// cookies or steer the connection, nor a name or value that could break the header block.
bool IsForwardedRequestHeader(std::string_view name, std::string_view value);

// A status whose Location the load follows.
bool IsRedirectStatus(long status);
// The method of the request that follows a redirect: 301, 302 and 303 turn a POST into a GET.
std::string MethodAfterRedirect(long status, const std::string& method);

}  // namespace game
