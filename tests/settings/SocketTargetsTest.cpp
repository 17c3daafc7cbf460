/*
 * Checks parsing of a comma-separated list of host:port or host:first-last entries into
 * SocketTarget values, and trimming such a list to a total number of ports. A parse result holds
 * the targets or an error that names the first bad entry. The tables expect an empty target list
 * on any error, even when earlier entries were good.
 */
#include <gtest/gtest.h>

#include "ini/SocketTargets.h"

namespace {

using settings::SocketTarget;

// One table row: input text, expected targets as (host, first port, last port), and expected
// error, where an empty error means success.
struct ParseCase {
    const char* text;
    std::vector<SocketTarget> targets;
    const char* error;
};

TEST(SocketTargetsTest, ParsesEntriesAndNamesTheFirstBadOne) {
    // A single port gives equal first and last ports: "chat.game.example:9100" becomes 9100 to
    // 9100. Spaces around entries are allowed, but a trailing comma counts as an empty entry.
    const ParseCase cases[] = {
        {"", {}, ""},
        {"  ", {}, ""},
        {"s1.game.example:8000-8003,chat.game.example:9100",
         {{"s1.game.example", 8000, 8003}, {"chat.game.example", 9100, 9100}},
         ""},
        {" 192.0.2.10:9000 , 192.0.2.11:9200 ",
         {{"192.0.2.10", 9000, 9000}, {"192.0.2.11", 9200, 9200}},
         ""},
        {"a:1,a:65535", {{"a", 1, 1}, {"a", 65535, 65535}}, ""},
        {"s1.game.example", {}, "bad entry \"s1.game.example\": no port"},
        {"a:1,,b:2", {}, "bad entry \"\": empty entry"},
        {"a:1,", {}, "bad entry \"\": empty entry"},
        {":80", {}, "bad entry \":80\": not a host name or IPv4 address"},
        {"a b:80", {}, "bad entry \"a b:80\": not a host name or IPv4 address"},
        {"[::1]:80", {}, "bad entry \"[::1]:80\": not a host name or IPv4 address"},
        {"a:0", {}, "bad entry \"a:0\": a port is a number from 1 to 65535"},
        {"a:65536", {}, "bad entry \"a:65536\": a port is a number from 1 to 65535"},
        {"a:80x", {}, "bad entry \"a:80x\": a port is a number from 1 to 65535"},
        {"a:-80", {}, "bad entry \"a:-80\": a port is a number from 1 to 65535"},
        {"a:80-", {}, "bad entry \"a:80-\": a port is a number from 1 to 65535"},
        {"a:9000-8000", {}, "bad entry \"a:9000-8000\": the range ends before it starts"},
        {"good:1,bad", {}, "bad entry \"bad\": no port"},
    };
    for (const ParseCase& c : cases) {
        const settings::SocketTargetList list = settings::ParseSocketTargets(c.text);
        EXPECT_EQ(list.targets, c.targets) << c.text;
        EXPECT_EQ(list.error, c.error) << c.text;
    }
}

TEST(SocketTargetsTest, KeepsTheFirstPortsUpToTheLimit) {
    struct LimitCase {
        std::vector<SocketTarget> targets;
        std::vector<SocketTarget> kept;
        bool cut;
    };
    // The expected lists assume a limit of 256 ports in all. After the 200 ports of "a", "b" keeps
    // 56 ports, 10 to 65, "c" is dropped, and a cut is reported.
    const LimitCase cases[] = {
        {{{"a", 1, 256}}, {{"a", 1, 256}}, false},
        {{{"a", 1, 257}}, {{"a", 1, 256}}, true},
        {{{"a", 1, 200}, {"b", 10, 100}, {"c", 5, 5}}, {{"a", 1, 200}, {"b", 10, 65}}, true},
        {{{"a", 1, 256}, {"b", 7, 7}}, {{"a", 1, 256}}, true},
        {{{"a", 1, 65535}}, {{"a", 1, 256}}, true},
    };
    for (const LimitCase& c : cases) {
        std::vector<SocketTarget> targets = c.targets;
        EXPECT_EQ(settings::KeepFirstPorts(targets, settings::MaxSocketTargetPorts), c.cut);
        EXPECT_EQ(targets, c.kept);
    }
}

}  // namespace
