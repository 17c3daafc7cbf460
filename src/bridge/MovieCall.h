#pragma once

#include <string>

namespace game {

// Where calls into the movie go: the game window with its Flash control.
class IMovieCaller {
public:
    virtual ~IMovieCaller() = default;
    virtual bool HasFlashControl() const = 0;
    // Hands the finished request to the control's CallFunction; the answer is not used.
    virtual void CallFunction(const std::wstring& request) = 0;
    // An OK message box.
    virtual void ShowMessage(const std::string& text) = 0;
};

// Events the client sends to the movie through ClientCallJs; event 0 is _InitGameParams.
enum MovieEvent : int {
    InitGameParams = 0,
    RightButtonDown = 2,
    RightButtonUp = 3,
    ClientInformation = 5,
    FunctionKey = 6,
};

// Longest formatted value text of an event (the rest is cut), in bytes.
inline constexpr size_t MovieCallValueBytes = 63;
// Longest request, in characters; a longer one is refused with "Call Param too long".
inline constexpr size_t MovieCallRequestLimit = 65536;

// The request text of a call: for event 0 the text itself as the one argument of
// _InitGameParams; otherwise ClientCallJs with the event number and the values of the formatted
// text split at commas (empty pieces dropped, at most 8). Empty when the request is too long.
std::wstring BuildMovieRequest(int event, const std::string& text);

// Formats the values (printf-style, cut to 63 bytes; event 0 takes the text unformatted) and calls
// the movie. Without a control nothing happens.
void CallMovie(IMovieCaller& caller, int event, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

}  // namespace game
