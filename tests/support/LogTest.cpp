/*
 * Tests the log front end by installing a sink that records its last call. It checks formatting,
 * the level, the 1023-unit cut, the sink's result passed back, and what LogError appends;
 * FormatSystemError is tested on its own.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "support/Log.h"
#include "support/SystemError.h"

namespace {

struct Captured {
    int level = 0;
    std::wstring text;
    int length = -1;
    int calls = 0;
};
Captured g_captured;

// Returns 42 so a test can tell that Log passes the sink's result through.
int CaptureSink(int level, const wchar_t* text, int length) {
    g_captured.level = level;
    g_captured.text.assign(text, static_cast<size_t>(length));
    g_captured.length = length;
    ++g_captured.calls;
    return 42;
}

class LogTest : public ::testing::Test {
protected:
    void SetUp() override { g_captured = {}; }
    // The sink is cleared after each test so no later test logs into the capture.
    void TearDown() override { hoplib::SetLogSink(nullptr); }
};

TEST_F(LogTest, WithoutSinkReturnsZeroAndCallsNothing) {
    EXPECT_EQ(hoplib::Log(2, L"%d", 5), 0);
    EXPECT_EQ(hoplib::LogError(EACCES, L"open %ls", L"x"), 0);
    EXPECT_EQ(g_captured.calls, 0);
}

TEST_F(LogTest, FormatsAndReturnsSinkResult) {
    hoplib::SetLogSink(CaptureSink);
    EXPECT_EQ(hoplib::Log(2, L"bind port %d on %ls", 8000, L"localhost"), 42);
    EXPECT_EQ(g_captured.level, 2);
    EXPECT_EQ(g_captured.text, L"bind port 8000 on localhost");
    // "bind port 8000 on localhost" is 4+1+4+1+4+1+2+1+9 = 27 units.
    EXPECT_EQ(g_captured.length, 27);
}

TEST_F(LogTest, LongMessageIsCutTo1023Units) {
    hoplib::SetLogSink(CaptureSink);
    std::wstring longText(3000, L'x');
    hoplib::Log(2, L"%ls", longText.c_str());
    EXPECT_EQ(g_captured.length, 1023);
    EXPECT_EQ(g_captured.text, std::wstring(1023, L'x'));
}

TEST_F(LogTest, LogErrorAppendsCodeAndSystemText) {
    hoplib::SetLogSink(CaptureSink);
    hoplib::LogError(ENOENT, L"open failed");
    EXPECT_EQ(g_captured.level, 3);
    // LogError uses level 3 and adds a space, the code number and the system text.
    EXPECT_EQ(g_captured.text, L"open failed 2 No such file or directory");
}

TEST_F(LogTest, LogErrorStaysInsideTheBufferAfterALongMessage) {
    hoplib::SetLogSink(CaptureSink);
    std::wstring longText(1020, L'y');
    // 1020 units leave no room for the appended code and text, which must be cut rather than
    // written past the buffer.
    hoplib::LogError(ENOENT, L"%ls", longText.c_str());
    EXPECT_LE(g_captured.length, 1023);
    EXPECT_EQ(g_captured.text.substr(0, 1020), longText);
}

TEST(SystemErrorTest, ShortCapacityCutsAndReportsFullLength) {
    wchar_t buffer[8];
    int length = 0;
    // A capacity of 8 holds 7 units and the terminator, yet the reported length is that of the
    // whole 25-unit text.
    hoplib::FormatSystemError(ENOENT, buffer, 8, &length);
    EXPECT_EQ(length, 25);  // "No such file or directory"
    EXPECT_EQ(std::wstring(buffer), L"No such");
}

TEST(SystemErrorTest, TrailingLowUnitsAreTrimmed) {
    int length = 0;
    wchar_t buffer[64];
    hoplib::FormatSystemError(EPERM, buffer, 64, &length);
    EXPECT_EQ(std::wstring(buffer), L"Operation not permitted");
    EXPECT_EQ(length, 23);
}

}  // namespace
