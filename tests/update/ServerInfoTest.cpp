#include <gtest/gtest.h>

#include <string>

#include "serverinfo/ServerInfo.h"

namespace {

using update::ParseServerInfo;
using update::ServerInfo;
using update::ServerInfoResult;

std::string Nested(size_t depth) {
    std::string text = "<root><flashVars/><cdnUrl/><asynUrl/>";
    for (size_t i = 0; i < depth; ++i) {
        text += "<a>";
    }
    for (size_t i = 0; i < depth; ++i) {
        text += "</a>";
    }
    return text + "</root>";
}

// root, its three children and extra empty siblings: tags in all.
std::string WithTags(size_t tags) {
    std::string text = "<root><flashVars>f</flashVars><cdnUrl>c</cdnUrl><asynUrl>a</asynUrl>";
    for (size_t i = 4; i < tags; ++i) {
        text += "<x/>";
    }
    return text + "</root>";
}

TEST(ServerInfoTest, AnswersOfTheGameServer) {
    struct Case {
        std::string body;
        ServerInfoResult result;
        ServerInfo values;
    };
    const Case cases[] = {
        {"<?xml version=\"1.0\"?><root><flashVars>a=1&amp;b=&lt;2&gt;</flashVars>"
         "<cdnUrl>http://cdn/</cdnUrl><asynUrl>http://asyn/</asynUrl></root>",
         ServerInfoResult::Parsed,
         {"a=1&b=<2>", "http://cdn/", "http://asyn/"}},
        {"<root><asynUrl/><cdnUrl>c</cdnUrl><flashVars></flashVars></root>",
         ServerInfoResult::Parsed,
         {"", "c", ""}},
        {"<root><flashVars>f</flashVars><cdnUrl>c</cdnUrl></root>",
         ServerInfoResult::MissingElement,
         {}},
        {"<other><flashVars/><cdnUrl/><asynUrl/></other>", ServerInfoResult::NoRoot, {}},
        {"garbage \x01\xff<<<>", ServerInfoResult::NoRoot, {}},
        {"", ServerInfoResult::NoRoot, {}},
        {WithTags(update::MaxServerInfoTags), ServerInfoResult::Parsed, {"f", "c", "a"}},
        {WithTags(update::MaxServerInfoTags + 1), ServerInfoResult::NoRoot, {}},
        // UTF-8 lead bytes up to the end: the parser must not step past the text (the fuzzing
        // harness, whose build sees the read, replays this answer from its seeds). What it read
        // before the fault stays, as for any unfinished document.
        {std::string("<root><flashVars>a</flashVars><cdnUrl>") +
             "\xd5\xd5\xd5\xd5\xd5\xd5\xd5\xd5\xd5\xd5\xd5\xd5\xd5\xd7\xd5\xd5\xd5$"
             "\xd5\xd5\xd5\xd5\xd5\xd5\xd5\xd5o\xd5\xd5\xd5\xd5\xd5",
         ServerInfoResult::MissingElement,
         {}},
        {"<root><\xf0", ServerInfoResult::MissingElement, {}},
        // Deep enough to overflow the parser's stack.
        {Nested(200000), ServerInfoResult::NoRoot, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.substr(0, 80));
        ServerInfo info;
        ASSERT_EQ(ParseServerInfo(c.body, info), c.result);
        EXPECT_EQ(info.flashVars, c.values.flashVars);
        EXPECT_EQ(info.cdnUrl, c.values.cdnUrl);
        EXPECT_EQ(info.asynUrl, c.values.asynUrl);
    }
}

TEST(ServerInfoTest, HugeValuesAreReadWhole) {
    const std::string flashVars(8 << 20, 'v');
    ServerInfo info;
    ASSERT_EQ(ParseServerInfo("<root><flashVars>" + flashVars +
                                  "</flashVars><cdnUrl>c</cdnUrl><asynUrl>a</asynUrl></root>",
                              info),
              ServerInfoResult::Parsed);
    EXPECT_EQ(info.flashVars, flashVars);
}

}  // namespace
