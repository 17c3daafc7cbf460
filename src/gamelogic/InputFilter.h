#pragma once

#include <QPoint>
#include <QRect>
#include <cstdint>
#include <functional>
#include <string>

namespace game {

// An input event of the game window as the window forwards it, before anything handles it.
struct InputEvent {
    enum Kind { KeyDown, KeyUp, RightButtonDown, RightButtonUp, LeftDoubleClick, Other };
    Kind kind = Other;
    int key = 0;         // Qt::Key of key events
    QPoint screenPoint;  // mouse events
};

// What the window does with it.
struct InputDecision {
    enum Verdict {
        Default,   // the dialog's ordinary handling
        ToTarget,  // reaches the focused control, never the dialog's OK/Cancel handling
        Consumed,  // handled here; the target never sees it
    };
    enum Action { None, ToggleFullScreen, SendMovieEvent, RestoreNormal, MaximizeToWorkArea };
    Verdict verdict = Default;
    Action action = None;
    int movieEvent = 0;       // with SendMovieEvent
    std::string movieValues;  // comma-separated values of the event
};

// Movie events the window raises itself.
constexpr int MovieEventRightButtonDown = 2;
constexpr int MovieEventRightButtonUp = 3;
constexpr int MovieEventFunctionKey = 6;

// A function key held down reaches the movie at most once in this time.
constexpr uint64_t FunctionKeyRepeatMs = 200;

// Enter/Escape, the function keys, the right button and the double click on the title strip.
class InputFilter {
public:
    using Clock = std::function<uint64_t()>;  // milliseconds

    explicit InputFilter(Clock clock);

    // From now on function keys go to the movie (the movie's command 3).
    void EnableMovieKeys() { m_movieKeysEnabled = true; }
    bool MovieKeysEnabled() const { return m_movieKeysEnabled; }

    // window is the window's normal rectangle on screen; strip the title strip's height.
    InputDecision Filter(const InputEvent& event, bool maximized, bool fullScreen, QRect window,
                         int strip);

private:
    Clock m_clock;
    bool m_movieKeysEnabled = false;
    uint64_t m_lastFunctionKeyTick = 0;
};

// Moving the restored window by dragging its title strip with the left button.
class StripDrag {
public:
    // leftButtonOnly: the left button and no other button or modifier is held. Returns the offset
    // to move the window by, or a null point when the move is not a drag.
    QPoint OnMouseMove(bool leftButtonOnly, bool draggable, QPoint client, int strip);

private:
    QPoint m_last;
};

}  // namespace game
