/*
 * Tests ParseFlashCall, which turns a JsCallClient invoke request from the movie into its string
 * argument values, and ReadCommandNumber, which turns the first value into a command number. The
 * request must have the exact name, an arguments element and a closing invoke, or it gives no
 * values. Only non-empty string arguments are kept, with XML entities decoded, at most eight of
 * them. The length limit counts the request's UTF-8 bytes plus a terminating zero.
 */
#include <gtest/gtest.h>

#include "bridge/FlashRequest.h"

using game::ParseFlashCall;
using game::ReadCommandNumber;
using Values = std::vector<std::string>;

namespace {

// Builds a complete request. The name defaults to JsCallClient, and the tests change it only to
// check that other names are dropped.
std::wstring Invoke(const std::wstring& arguments, const std::wstring& name = L"JsCallClient") {
    return L"<invoke name=\"" + name + L"\" returntype=\"xml\"><arguments>" + arguments +
           L"</arguments></invoke>";
}

}  // namespace

TEST(FlashRequest, ReadsStringValuesInOrderAndSkipsOtherKinds) {
    const Values values =
        ParseFlashCall(Invoke(L"<string>6</string><number>7</number><string></string><true/"
                              L"><string>a&lt;b&amp;c&quot;d&apos;e</string>"
                              L"<string>中文</string>"));
    // The number, the empty string and the true element are all skipped, and the five entities
    // decode to < & " and '.
    EXPECT_EQ(values, (Values{"6", "a<b&c\"d'e", "中文"}));
}

TEST(FlashRequest, NumericFirstArgumentGivesNoCommand) {
    EXPECT_EQ(ParseFlashCall(Invoke(L"<number>1</number>")), Values{});
}

TEST(FlashRequest, KeepsAtMostEightValues) {
    std::wstring arguments;
    for (int i = 0; i < 10; ++i) {
        arguments += L"<string>" + std::to_wstring(i) + L"</string>";
    }
    // Ten string values are sent and only the first eight, "0" to "7", are kept.
    EXPECT_EQ(ParseFlashCall(Invoke(arguments)), (Values{"0", "1", "2", "3", "4", "5", "6", "7"}));
}

TEST(FlashRequest, DropsForeignAndMalformedRequests) {
    // Dropped: a name differing only in case, another function's name, no name, no arguments
    // element, a call element, a missing closing invoke, plain text and an empty request.
    const std::wstring dropped[] = {
        Invoke(L"<string>1</string>", L"jsCallClient"),
        Invoke(L"<string>1</string>", L"ClientCallJs"),
        L"<invoke returntype=\"xml\"><arguments><string>1</string></arguments></invoke>",
        L"<invoke name=\"JsCallClient\"><string>1</string></invoke>",
        L"<call name=\"JsCallClient\"><arguments><string>1</string></arguments></call>",
        L"<invoke name=\"JsCallClient\"><arguments><string>1</string></arguments>",
        L"not xml at all",
        L"",
    };
    for (const std::wstring& request : dropped) {
        EXPECT_EQ(ParseFlashCall(request), Values{}) << std::string(request.begin(), request.end());
    }
}

TEST(FlashRequest, LimitIs1024BytesWithTheClosingZero) {
    const std::wstring empty = Invoke(L"<string>1</string><string></string>");
    // The padding fills the second value so that the whole request is 1023 ASCII characters, which
    // is 1023 UTF-8 bytes plus the terminating zero, exactly 1024.
    const size_t padding = 1023 - empty.size();
    const std::wstring fits =
        Invoke(L"<string>1</string><string>" + std::wstring(padding, L'x') + L"</string>");
    ASSERT_EQ(fits.size(), 1023u);
    EXPECT_EQ(ParseFlashCall(fits).size(), 2u);
    const std::wstring tooLong =
        Invoke(L"<string>1</string><string>" + std::wstring(padding + 1, L'x') + L"</string>");
    EXPECT_EQ(ParseFlashCall(tooLong), Values{});
    // The limit counts UTF-8 bytes: one three-byte character in place of one letter passes it.
    const std::wstring wide =
        Invoke(L"<string>1</string><string>" + std::wstring(padding - 1, L'x') + L"中</string>");
    EXPECT_EQ(ParseFlashCall(wide), Values{});
}

TEST(FlashRequest, CommandNumbers) {
    // Leading spaces and a sign are accepted, and reading stops at the first non-digit. Text with
    // no leading digit, "- 1" and "0x10" give 0, and a value beyond int range is clamped to
    // 2147483647.
    const std::pair<const char*, int> cases[] = {
        {"7", 7},   {"  12", 12}, {"+3", 3},  {"-4", -4},  {"10abc", 10},
        {"abc", 0}, {"", 0},      {"- 1", 0}, {"0x10", 0}, {"99999999999999", 2147483647},
    };
    for (const auto& [text, number] : cases) {
        EXPECT_EQ(ReadCommandNumber(text), number) << text;
    }
}
