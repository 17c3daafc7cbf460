/*
 * Sorts the game window's keys and mouse clicks into verdicts and actions without touching Qt
 * widgets. Function keys are throttled against an injected millisecond clock, and StripDrag turns
 * mouse moves over the title strip into window offsets.
 */
#include "gamelogic/InputFilter.h"

namespace game {

namespace {

InputDecision MovieEvent(int event, std::string values) {
    InputDecision decision;
    decision.verdict = InputDecision::Consumed;
    decision.action = InputDecision::SendMovieEvent;
    decision.movieEvent = event;
    decision.movieValues = std::move(values);
    return decision;
}

InputDecision Verdict(InputDecision::Verdict verdict,
                      InputDecision::Action action = InputDecision::None) {
    InputDecision decision;
    decision.verdict = verdict;
    decision.action = action;
    return decision;
}

}  // namespace

InputFilter::InputFilter(Clock clock) : m_clock(std::move(clock)) {}

InputDecision InputFilter::Filter(const InputEvent& event, bool maximized, bool fullScreen,
                                  QRect window, int strip) {
    switch (event.kind) {
        case InputEvent::KeyDown: {
            if (event.key == Qt::Key_Return || event.key == Qt::Key_Enter ||
                event.key == Qt::Key_Escape) {
                return Verdict(InputDecision::ToTarget);
            }
            if (event.key < Qt::Key_F1 || event.key > Qt::Key_F12) {
                break;
            }
            const int index = event.key - Qt::Key_F1;
            // F8 toggles full screen even before the movie keys are enabled, and is never sent to
            // the movie.
            if (event.key == Qt::Key_F8) {
                return Verdict(InputDecision::Consumed, InputDecision::ToggleFullScreen);
            }
            if (!m_movieKeysEnabled) {
                return Verdict(InputDecision::ToTarget);
            }
            const uint64_t now = m_clock();
            // Example: a press at 1000 is sent and stored. A repeat at 1100 (100 ms) falls to
            // Default, and one at 1250 (250 ms) is sent again.
            if (now - m_lastFunctionKeyTick > FunctionKeyRepeatMs) {
                m_lastFunctionKeyTick = now;
                return MovieEvent(MovieEventFunctionKey, std::to_string(index));
            }
            break;
        }
        case InputEvent::KeyUp:
            // Any real release clears the tick, so the next press always passes the throttle.
            m_lastFunctionKeyTick = 0;
            break;
        case InputEvent::RightButtonDown:
        case InputEvent::RightButtonUp: {
            // A screen above the primary one has negative y: the movie gets nothing from there.
            if (event.screenPoint.y() < 0) {
                return Verdict(InputDecision::Consumed);
            }
            const int movieEvent = event.kind == InputEvent::RightButtonDown
                                       ? MovieEventRightButtonDown
                                       : MovieEventRightButtonUp;
            return MovieEvent(movieEvent, std::to_string(event.screenPoint.x()) + "," +
                                              std::to_string(event.screenPoint.y()));
        }
        case InputEvent::LeftDoubleClick: {
            const int y = event.screenPoint.y();
            // Strict bounds: with the window at y=100 and a 30-pixel strip, only y from 101 to 129
            // toggles.
            if (!fullScreen && window.y() < y && y < window.y() + strip) {
                return Verdict(InputDecision::Consumed, maximized
                                                            ? InputDecision::RestoreNormal
                                                            : InputDecision::MaximizeToWorkArea);
            }
            break;
        }
        case InputEvent::Other:
            break;
    }
    return Verdict(InputDecision::Default);
}

QPoint StripDrag::OnMouseMove(bool leftButtonOnly, bool draggable, QPoint client, int strip) {
    // m_last is not updated while dragging. Moving the window by the offset brings the cursor back
    // to the same client point, so m_last stays the grab point. Example: grab at (50,10), move to
    // (55,12), giving offset (5,2).
    if (leftButtonOnly && draggable && client.y() < strip && client != m_last) {
        return client - m_last;
    }
    m_last = client;
    return QPoint();
}

}  // namespace game
