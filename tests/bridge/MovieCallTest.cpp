/*
 * Checks how requests to the embedded movie are built and sent. BuildMovieRequest turns an event
 * number and comma-separated text into an invoke request whose first string argument is that
 * number. CallMovie formats its arguments, builds the request and hands it to an IMovieCaller.
 * RecordingCaller stands in for that caller: it keeps each request as UTF-8 and each message
 * shown, and its hasControl flag decides whether a call goes out at all. The cases pin the rules
 * for splitting, escaping, cutting and refusing.
 */
#include <gtest/gtest.h>

#include "bridge/MovieCall.h"
#include "support/Utf8.h"

using game::BuildMovieRequest;
using game::CallMovie;

namespace {

// Records calls instead of making them; HasFlashControl answers from hasControl, so a test can
// switch the movie off between calls.
class RecordingCaller : public game::IMovieCaller {
public:
    bool HasFlashControl() const override { return hasControl; }
    void CallFunction(const std::wstring& request) override {
        // Requests are built as wide strings; converting them here lets the expectations stay
        // plain UTF-8 literals.
        requests.push_back(hoplib::string::WideToUtf8(request));
    }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }

    bool hasControl = true;
    std::vector<std::string> requests;
    std::vector<std::string> messages;
};

// Requests for a numbered event share this wrapping; the game-parameter call below uses its own
// function name instead.
const std::string Open = "<invoke name=\"ClientCallJs\"><arguments>";
const std::string Close = "</arguments></invoke>";

}  // namespace

// Empty pieces from leading, doubled or trailing commas are dropped, and empty text sends the
// number alone. Ten values come out as eight after the number.
TEST(MovieCall, EventValuesAreSplitAtCommasWithoutEmptyPieces) {
    const std::pair<const char*, std::string> cases[] = {
        {"10,20", "<string>2</string><string>10</string><string>20</string>"},
        {",a,,b,", "<string>2</string><string>a</string><string>b</string>"},
        {"", "<string>2</string>"},
        {"1,2,3,4,5,6,7,8,9,10",
         "<string>2</string><string>1</string><string>2</string><string>3</string><string>4</"
         "string>"
         "<string>5</string><string>6</string><string>7</string><string>8</string>"},
    };
    for (const auto& [text, arguments] : cases) {
        EXPECT_EQ(hoplib::string::WideToUtf8(BuildMovieRequest(2, text)), Open + arguments + Close)
            << text;
    }
}

TEST(MovieCall, GameParametersGoOutWholeAndEscaped) {
    RecordingCaller caller;
    // The text goes out as a single string, commas included, with the five XML special characters
    // escaped.
    CallMovie(caller, game::InitGameParams, "a=1,b=<x>&c=\"'");
    ASSERT_EQ(caller.requests.size(), 1u);
    EXPECT_EQ(
        caller.requests[0],
        "<invoke name=\"_InitGameParams\"><arguments><string>a=1,b=&lt;x&gt;&amp;c=&quot;&apos;"
        "</string></arguments></invoke>");
}

TEST(MovieCall, FormattedValuesAreCutAt63Bytes) {
    RecordingCaller caller;
    const std::string from(80, 'f');
    CallMovie(caller, game::ClientInformation, "%s,%s,%s", "00-11-22-33-44-55", "10.0.0.1",
              from.c_str());
    // The first two values and their commas take 17 + 1 + 8 + 1 = 27 bytes. That leaves 63 - 27 =
    // 36 bytes of the third value.
    const std::string cut = from.substr(0, 63 - 27);
    EXPECT_EQ(caller.requests.at(0), Open +
                                         "<string>5</string><string>00-11-22-33-44-55</string>"
                                         "<string>10.0.0.1</string><string>" +
                                         cut + "</string>" + Close);
    // A cut never splits a character.
    const std::string wide = std::string(62, 'x') + "中";
    // 62 ASCII bytes plus a three-byte character would make 65 bytes, past 63. The character is
    // dropped whole, so 62 bytes remain.
    CallMovie(caller, 6, "%s", wide.c_str());
    EXPECT_EQ(caller.requests.at(1),
              Open + "<string>6</string><string>" + std::string(62, 'x') + "</string>" + Close);
}

TEST(MovieCall, EmptyFromSendsTwoValues) {
    RecordingCaller caller;
    // An empty third value leaves only a trailing comma, and the empty piece it would give is
    // dropped. Only two values then follow the event number.
    CallMovie(caller, game::ClientInformation, "%s,%s,%s", "00-00-00-00-00-00", "127.0.0.1", "");
    EXPECT_EQ(caller.requests.at(0), Open +
                                         "<string>5</string><string>00-00-00-00-00-00</string>"
                                         "<string>127.0.0.1</string>" +
                                         Close);
}

TEST(MovieCall, NothingWithoutControlAndTooLongIsShown) {
    RecordingCaller caller;
    caller.hasControl = false;
    // Without control, the call is dropped silently: nothing is recorded and, as the last check
    // shows, no message is shown either.
    CallMovie(caller, 3, "%d,%d", 1, 2);
    EXPECT_TRUE(caller.requests.empty());
    caller.hasControl = true;
    // Text as long as MovieCallRequestLimit, once wrapped, makes the request exceed the limit. It
    // is refused, and exactly one message is shown instead.
    const std::string huge(game::MovieCallRequestLimit, 'p');
    CallMovie(caller, game::InitGameParams, huge.c_str());
    EXPECT_TRUE(caller.requests.empty());
    EXPECT_EQ(caller.messages, std::vector<std::string>{"Call Param too long"});
}
