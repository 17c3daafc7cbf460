#include <gtest/gtest.h>

#include <string>

#include "http/AddressScope.h"

namespace {

TEST(AddressScopeTest, OnlyTheOriginAndPathsBelowTheBaseAreWithin) {
    const std::string base = "http://cdn.example:8080/game/res/";
    const struct {
        std::string candidate;
        bool within;
    } cases[] = {
        {"http://cdn.example:8080/game/res/", true},
        {"http://cdn.example:8080/game/res", true},
        {"HTTP://CDN.example:8080/game/res/v2/", true},
        {"http://cdn.example:8080/game/res/a%20b/", true},
        {"http://cdn.example:8080/game/", false},
        {"http://cdn.example:8080/game/resources/", false},
        {"http://cdn.example:8081/game/res/", false},
        {"http://cdn.example/game/res/", false},
        {"https://cdn.example:8080/game/res/", false},
        {"http://other.example:8080/game/res/", false},
        {"http://127.0.0.1:8080/game/res/", false},
        {"http://cdn.example:8080@127.0.0.1:6379/game/res/", false},
        {"http://user@cdn.example:8080/game/res/", false},
        {"http://cdn.example:8080/game/res/../../", false},
        {"http://cdn.example:8080/game/res/%2e%2e/%2E%2E/", false},
        {"http://cdn.example:8080/game/res/./", false},
        {"http://cdn.example:8080/game/res/..%5C..%5C", false},
        {"http://cdn.example:8080/game/res/..\\..\\", false},
        {"http://cdn.example:8080/game/res/?x=", false},
        {"http://cdn.example:8080/game/res/#x", false},
        {"http://cdn.example:8080/game/res/\r\nSET owned 1\r\n", false},
        {"http://cdn.example:8080/game/res/a b/", false},
        {"gopher://cdn.example:8080/game/res/", false},
        {"file:///game/res/", false},
        {"cdn.example:8080/game/res/", false},
        {"//cdn.example:8080/game/res/", false},
        {"", false},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(http::IsAddressWithin(entry.candidate, base), entry.within) << entry.candidate;
    }
}

TEST(AddressScopeTest, DefaultPortsMatchWrittenOnesAndNothingIsWithinAnEmptyBase) {
    EXPECT_TRUE(http::IsAddressWithin("http://cdn.example:80/", "http://cdn.example/"));
    EXPECT_TRUE(http::IsAddressWithin("https://cdn.example/a/", "https://cdn.example:443/"));
    EXPECT_FALSE(http::IsAddressWithin("http://cdn.example/", ""));
    EXPECT_FALSE(http::IsAddressWithin("gopher://cdn.example/", "gopher://cdn.example/"));
}

}  // namespace
