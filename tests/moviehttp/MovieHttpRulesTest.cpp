/*
 * Tests the pure rules behind the movie's HTTP loads. These cover: whether a cross-domain policy
 * file allows every domain, how an address splits into scheme, host and port, which hosts may be
 * loaded without a policy, where a policy file is looked for, which request headers may be
 * forwarded, and how redirects change the method. Every test runs a table of cases through one
 * function.
 */
#include <gtest/gtest.h>

#include <string>

#include "moviehttp/CrossDomainPolicy.h"
#include "moviehttp/HttpLoadRules.h"

namespace game {
namespace {

// Only a well-formed cross-domain-policy root containing allow-access-from with domain exactly "*"
// allows every domain. Other entries beside it do not matter, and site-control "master-only" is
// accepted. A wildcard subdomain, the star on another element, site-control "none", another root,
// an unclosed root, empty text or non-XML all give false.
TEST(CrossDomainPolicyTest, AllowsEveryDomainOnlyForAStarEntry) {
    const struct {
        const char* xml;
        bool allows;
    } cases[] = {
        {R"(<?xml version="1.0"?><cross-domain-policy><allow-access-from domain="*"/></cross-domain-policy>)",
         true},
        {R"(<cross-domain-policy>
              <site-control permitted-cross-domain-policies="master-only"/>
              <allow-access-from domain="a.example"/>
              <allow-access-from domain="*" secure="false"/>
            </cross-domain-policy>)",
         true},
        {R"(<cross-domain-policy><allow-access-from domain="a.example"/></cross-domain-policy>)",
         false},
        {R"(<cross-domain-policy><allow-access-from domain="*.example.com"/></cross-domain-policy>)",
         false},
        {R"(<cross-domain-policy><allow-http-request-headers-from domain="*"/></cross-domain-policy>)",
         false},
        {R"(<cross-domain-policy><site-control permitted-cross-domain-policies="none"/>
              <allow-access-from domain="*"/></cross-domain-policy>)",
         false},
        {R"(<other-policy><allow-access-from domain="*"/></other-policy>)", false},
        {R"(<cross-domain-policy><allow-access-from domain="*"/>)", false},
        {"", false},
        {"not xml at all", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CrossDomainPolicyAllowsEveryDomain(c.xml), c.allows) << c.xml;
    }
}

TEST(CrossDomainPolicyTest, AFileOverTheLimitAllowsNothing) {
    std::string xml = "<cross-domain-policy><allow-access-from domain=\"*\"/>";
    // The star entry is valid, but CrossDomainPolicyMaxBytes spaces push the file past the limit.
    // The size alone decides, whatever the content.
    xml += std::string(CrossDomainPolicyMaxBytes, ' ') + "</cross-domain-policy>";
    EXPECT_FALSE(CrossDomainPolicyAllowsEveryDomain(xml));
}

// Scheme and host are lowercased, and the default port 80 or 443 is filled in. An IPv6 host keeps
// its brackets, and user:password is dropped. Any scheme other than http or https, and text that
// is not an address, give nothing.
TEST(HttpLoadRulesTest, OriginsOfHttpAddressesOnly) {
    const struct {
        const char* url;
        bool parses;
        HttpOrigin origin;
    } cases[] = {
        {"http://Game.Example/config.xml", true, {"http", "game.example", 80}},
        {"https://game.example/a?b=c", true, {"https", "game.example", 443}},
        {"HTTP://192.0.2.10:8080/x", true, {"http", "192.0.2.10", 8080}},
        {"http://[::1]:81/", true, {"http", "[::1]", 81}},
        {"http://user:pw@game.example/", true, {"http", "game.example", 80}},
        {"ftp://game.example/file", false, {}},
        {"file:///etc/passwd", false, {}},
        {"launcher-flash://player/movie/1.swf", false, {}},
        {"not an address", false, {}},
        {"", false, {}},
    };
    for (const auto& c : cases) {
        const std::optional<HttpOrigin> origin = ParseHttpOrigin(c.url);
        ASSERT_EQ(origin.has_value(), c.parses) << c.url;
        if (origin) {
            EXPECT_EQ(*origin, c.origin) << c.url;
        }
    }
}

// A game setting may be a full URL, a bare host or host:port. Each gives the lowercased host
// without port or path, and an empty setting gives an empty host.
TEST(HttpLoadRulesTest, HostOfEverySettingShape) {
    const struct {
        const char* address;
        const char* host;
    } cases[] = {
        {"http://Game.Example:8080/serverinfo.xml?x=1", "game.example"},
        {"game.example", "game.example"},
        {"game.example:8080", "game.example"},
        {"https://cdn.example/res/", "cdn.example"},
        {"192.0.2.10", "192.0.2.10"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HostOfAddress(c.address), c.host) << c.address;
    }
}

TEST(HttpLoadRulesTest, GameHostsAnyPortResourceServerItsPortOnly) {
    HttpHostRules rules;
    rules.AddGameAddress("http://game.example:8080/serverinfo.xml");
    rules.AddGameAddress("cdn.example");
    rules.AddGameAddress("");
    rules.AddLoopbackPort(18200);
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"http://game.example/config.xml", true},      {"https://game.example:9443/x", true},
        {"http://cdn.example/res/a.png", true},        {"http://other.example/", false},
        {"http://game.example.other.example/", false}, {"http://127.0.0.1:18200/res/a", true},
        {"http://localhost:18200/res/a", true},        {"http://127.0.0.1:18201/", false},
        {"https://127.0.0.1:18200/", false},
    };
    for (const auto& c : cases) {
        // Every URL in this table parses, so the optional is dereferenced directly.
        EXPECT_EQ(rules.AllowedWithoutPolicy(*ParseHttpOrigin(c.url)), c.allowed) << c.url;
    }
}

TEST(HttpLoadRulesTest, PolicyFileOnTheSameSchemeHostAndPort) {
    // The policy file sits at the root of the same scheme, host and port. The port is always
    // written, even the default 80.
    EXPECT_EQ(CrossDomainPolicyUrl(*ParseHttpOrigin("https://a.example:8443/x/y")),
              "https://a.example:8443/crossdomain.xml");
    EXPECT_EQ(CrossDomainPolicyUrl(*ParseHttpOrigin("http://a.example/x")),
              "http://a.example:80/crossdomain.xml");
}

// Ordinary and content headers pass. Headers that set the target, identity or connection are
// refused, and so is Content-Length. Name matching ignores case ("cookie"). A value with CR/LF, a
// name with a space and an empty name are refused as well.
TEST(HttpLoadRulesTest, RequestHeadersTheMovieMaySet) {
    const struct {
        const char* name;
        const char* value;
        bool forwarded;
    } cases[] = {
        {"Content-Type", "application/octet-stream", true},
        {"X-Game-Token", "abc", true},
        {"Accept", "*/*", true},
        {"Host", "evil.example", false},
        {"cookie", "a=b", false},
        {"Origin", "http://x", false},
        {"Referer", "http://x", false},
        {"Connection", "close", false},
        {"Keep-Alive", "5", false},
        {"Transfer-Encoding", "chunked", false},
        {"TE", "trailers", false},
        {"Upgrade", "websocket", false},
        {"Proxy-Authorization", "x", false},
        {"Content-Length", "5", false},
        {"X-Split", "a\r\nHost: evil", false},
        {"Bad Name", "x", false},
        {"", "x", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsForwardedRequestHeader(c.name, c.value), c.forwarded) << c.name;
    }
}

// 301, 302 and 303 turn POST into GET, while 307 and 308 keep the method. A status that is not a
// redirect leaves the method unchanged, and 304 is not treated as a redirect.
TEST(HttpLoadRulesTest, RedirectsAndTheirMethods) {
    const struct {
        long status;
        const char* method;
        bool redirect;
        const char* next;
    } cases[] = {
        {301, "POST", true, "GET"},   {302, "POST", true, "GET"},  {303, "POST", true, "GET"},
        {307, "POST", true, "POST"},  {308, "POST", true, "POST"}, {302, "GET", true, "GET"},
        {200, "POST", false, "POST"}, {304, "GET", false, "GET"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsRedirectStatus(c.status), c.redirect) << c.status;
        EXPECT_EQ(MethodAfterRedirect(c.status, c.method), c.next) << c.status;
    }
}

}  // namespace
}  // namespace game
