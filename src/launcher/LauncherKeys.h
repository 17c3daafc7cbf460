#pragma once

#include <QObject>
#include <functional>

class QKeyEvent;
class QWidget;

namespace launcher {

// The original client's key number for a key event (0 for keys it had no number for).
int VirtualKeyOf(const QKeyEvent& event);
// Enter or Esc: the keys a dialog would use to accept or cancel.
bool IsDialogKey(const QKeyEvent& event);
bool CtrlOrShiftDown(const QKeyEvent& event);

// Shows every key press of the application to a handler before its target sees it; the handler
// returns true to consume it.
class KeyPressFilter : public QObject {
public:
    using Handler = std::function<bool(QWidget& target, QKeyEvent& event)>;
    explicit KeyPressFilter(Handler handler);
    ~KeyPressFilter() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Handler m_handler;
};

}  // namespace launcher
