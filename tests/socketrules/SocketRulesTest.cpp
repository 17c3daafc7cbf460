/*
 * Table tests for the socket policy reader, the master-policy check, the to-ports parser and the
 * local-address check. Each case feeds raw text or an address to one function and compares the
 * result. The input is printed on failure so the failing row can be found.
 */
#include <gtest/gtest.h>

#include "socketrules/LocalAddress.h"
#include "socketrules/SocketPolicy.h"

namespace {

using game::PolicyVerdict;

// A complete policy that lets every domain reach port 9000 only; its site-control of master-only
// makes PermitsOtherPolicies answer false.
constexpr const char* AllowAll9000 =
    "<?xml version=\"1.0\"?>\n"
    "<!DOCTYPE cross-domain-policy SYSTEM \"/xml/dtds/cross-domain-policy.dtd\">\n"
    "<cross-domain-policy>\n"
    "  <site-control permitted-cross-domain-policies=\"master-only\"/>\n"
    "  <allow-access-from domain=\"*\" to-ports=\"9000\"/>\n"
    "</cross-domain-policy>";

TEST(SocketPolicyTest, ReadsWhichPortsEveryDomainMayReach) {
    struct Case {
        std::string answer;
        uint16_t port;
        PolicyVerdict verdict;
    };
    // As these rows expect, NoPolicy means the answer is not a closed cross-domain-policy document
    // at all. NotCovered means it is one, but no top-level rule with domain "*" names the port. A
    // wildcard domain such as "*.game.example" and a rule without to-ports both fall under
    // NotCovered.
    const Case cases[] = {
        {AllowAll9000, 9000, PolicyVerdict::Allowed},
        {AllowAll9000, 9001, PolicyVerdict::NotCovered},
        {std::string(AllowAll9000) + '\0', 9000, PolicyVerdict::Allowed},
        // What follows the zero byte is not read.
        {std::string(AllowAll9000) + '\0' + "<junk", 9000, PolicyVerdict::Allowed},
        {"<cross-domain-policy><allow-access-from domain=\"*\" to-ports=\"*\"/>"
         "</cross-domain-policy>",
         1, PolicyVerdict::Allowed},
        {"<cross-domain-policy><allow-access-from domain=\"*\" to-ports=\"80, 443,8000-8010\"/>"
         "</cross-domain-policy>",
         8005, PolicyVerdict::Allowed},
        {"<cross-domain-policy><allow-access-from domain=\"*\" to-ports=\"80,443,8000-8010\"/>"
         "</cross-domain-policy>",
         8011, PolicyVerdict::NotCovered},
        {"<cross-domain-policy><allow-access-from domain=\"*.game.example\" to-ports=\"*\"/>"
         "</cross-domain-policy>",
         80, PolicyVerdict::NotCovered},
        {"<cross-domain-policy><allow-access-from domain=\"*\"/></cross-domain-policy>", 80,
         PolicyVerdict::NotCovered},
        {"<cross-domain-policy><allow-access-from domain=\"*\" to-ports=\"9000\"/>"
         "<allow-access-from domain=\"*\" to-ports=\"9100-9200\"/></cross-domain-policy>",
         9150, PolicyVerdict::Allowed},
        // A rule nested deeper is no rule of the policy.
        {"<cross-domain-policy><x><allow-access-from domain=\"*\" to-ports=\"*\"/></x>"
         "</cross-domain-policy>",
         80, PolicyVerdict::NotCovered},
        {"<other><allow-access-from domain=\"*\" to-ports=\"*\"/></other>", 80,
         PolicyVerdict::NoPolicy},
        {"<cross-domain-policy><allow-access-from domain=\"*\" to-ports=\"*\"/>", 80,
         PolicyVerdict::NoPolicy},
        {"<policy-file-request/>", 80, PolicyVerdict::NoPolicy},
        {"", 80, PolicyVerdict::NoPolicy},
        {"HTTP/1.1 400 Bad Request\r\n\r\n", 80, PolicyVerdict::NoPolicy},
    };
    for (const Case& c : cases) {
        // The view is built from data and size, so embedded zero bytes reach the reader instead of
        // ending the string.
        EXPECT_EQ(game::ReadSocketPolicy(QByteArrayView(c.answer.data(), c.answer.size()), c.port),
                  c.verdict)
            << c.answer << " port " << c.port;
    }
}

TEST(SocketPolicyTest, MasterPolicyMayForbidThePortsOwnPolicies) {
    // Only a site-control of master-only or none forbids port policies. "all", a policy without
    // site-control, and text that is no policy at all each permit them.
    const std::pair<std::string, bool> cases[] = {
        {AllowAll9000, false},
        {"<cross-domain-policy><site-control permitted-cross-domain-policies=\"none\"/>"
         "</cross-domain-policy>",
         false},
        {"<cross-domain-policy><site-control permitted-cross-domain-policies=\"all\"/>"
         "</cross-domain-policy>",
         true},
        {"<cross-domain-policy><allow-access-from domain=\"*\" to-ports=\"9000\"/>"
         "</cross-domain-policy>",
         true},
        {"no policy at all", true},
    };
    for (const auto& [answer, permitted] : cases) {
        EXPECT_EQ(game::PermitsOtherPolicies(QByteArrayView(answer.data(), answer.size())),
                  permitted)
            << answer;
    }
}

TEST(SocketPolicyTest, ToPortsForms) {
    struct Case {
        const char* toPorts;
        uint16_t port;
        bool covered;
    };
    // Reversed ranges, an empty list and "0-65535" cover nothing, and unreadable entries such as
    // "abc" are skipped. 70000 minus 65536 is 4464, so the last row checks that a number too big
    // for 16 bits is not wrapped onto a real port.
    const Case cases[] = {
        {"*", 65535, true},         {"9000", 9000, true},       {"9000", 9001, false},
        {"9000-9002", 9002, true},  {"9000-9002", 8999, false}, {" 1 , 2 ,3", 3, true},
        {"9002-9000", 9001, false}, {"abc,9000", 9000, true},   {"", 80, false},
        {"0-65535", 80, false},     {"70000", 4464, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(game::PortsCover(QString(c.toPorts), c.port), c.covered)
            << c.toPorts << " port " << c.port;
    }
}

TEST(LocalAddressTest, LoopbackLinkLocalAndUnspecifiedAreLocal) {
    // Loopback, link-local and unspecified addresses count as local, including the whole 0.x and
    // 127.x blocks and such addresses mapped into IPv6. Other addresses, private 10.x included, do
    // not.
    const std::pair<const char*, bool> cases[] = {
        {"127.0.0.1", true},    {"127.8.9.10", true},
        {"::1", true},          {"::ffff:127.0.0.1", true},
        {"169.254.1.2", true},  {"fe80::1", true},
        {"0.0.0.0", true},      {"0.1.2.3", true},
        {"::", true},           {"::ffff:169.254.0.1", true},
        {"192.0.2.10", false},  {"10.1.2.3", false},
        {"2001:db8::1", false}, {"::ffff:192.0.2.10", false},
    };
    for (const auto& [text, local] : cases) {
        EXPECT_EQ(game::IsLocalAddress(QHostAddress(QString(text))), local) << text;
    }
}

}  // namespace
