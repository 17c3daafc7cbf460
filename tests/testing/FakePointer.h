#pragma once

#include <QPoint>

// Moves the X server's real pointer and presses its buttons through the XTEST extension, so
// the server decides which window the events reach, as it does for a user's mouse.
class FakePointer {
public:
    FakePointer();
    ~FakePointer();
    FakePointer(const FakePointer&) = delete;
    FakePointer& operator=(const FakePointer&) = delete;

    // False when no X display can be opened or it lacks XTEST.
    bool Usable() const;

    void MoveTo(const QPoint& screenPoint);
    void Press();
    void Release();
    void ClickAt(const QPoint& screenPoint);
    void RightClickAt(const QPoint& screenPoint);
    void MiddleClickAt(const QPoint& screenPoint);

private:
    void ButtonClickAt(const QPoint& screenPoint, unsigned button);

    struct Connection;
    Connection* connection_;
};
