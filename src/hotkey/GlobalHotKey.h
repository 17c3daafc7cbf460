#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <cstdint>

namespace platform {

// A key without modifiers grabbed on the whole X display: its presses reach this object whichever
// window has the focus (Num Lock and Caps Lock do not matter). Where no X11 display exists nothing
// is grabbed and Register reports failure.
class GlobalHotKey : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    explicit GlobalHotKey(QObject* parent = nullptr);
    ~GlobalHotKey() override;
    GlobalHotKey(const GlobalHotKey&) = delete;
    GlobalHotKey& operator=(const GlobalHotKey&) = delete;

    // False without an X11 display, for a key the keyboard lacks, or when another client holds
    // the key already.
    bool Register(Qt::Key key);
    void Unregister();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    void Activated();

private:
    uint8_t m_keycode = 0;
};

}  // namespace platform
