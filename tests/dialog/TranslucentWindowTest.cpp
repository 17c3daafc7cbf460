#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <functional>

#include "TestDialogs.h"
#include "testing/FakePointer.h"

using namespace launcher_test;

namespace {

// A plain window behind the translucent one that counts the presses reaching it.
class Catcher : public QWidget {
public:
    Catcher() : QWidget(nullptr, Qt::FramelessWindowHint) {}
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

bool WaitUntil(const std::function<bool()>& condition) {
    QDeadlineTimer deadline(10000);
    while (!condition() && !deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return condition();
}

// Gives the server time to deliver what it has to: a round of events that must not arrive.
void Settle() {
    QTest::qWait(300);
}

TEST(TranslucentWindow, TransparentPixelsPassClicksAndTheCompanionMovesAlong) {
    if (QGuiApplication::platformName() != "xcb") {
        GTEST_SKIP() << "needs an X display in DISPLAY (for example Xvfb)";
    }
    FakePointer pointer;
    if (!pointer.Usable()) {
        GTEST_SKIP() << "the X server offers no XTEST extension";
    }

    const QPoint origin(700, 500);
    Catcher catcher;
    catcher.setGeometry(QRect(origin, QSize(400, 300)));
    catcher.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&catcher));

    TestTranslucentDialog dialog(FramedPicture(QSize(200, 160), 20));
    dialog.m_centerWindow = false;
    dialog.move(origin + QPoint(50, 50));
    skin::CxSkinButton* button = nullptr;
    dialog.buildCompanion = [&button](TestCompanion& companion) {
        button = companion.AddButton(QRect(60, 60, 50, 30));
    };
    dialog.show();
    dialog.raise();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_NE(button, nullptr);
    QSignalSpy clicks(button, &QAbstractButton::clicked);
    Settle();

    // A fully transparent pixel of the picture: the window behind gets the click.
    pointer.ClickAt(dialog.mapToGlobal(QPoint(5, 5)));
    EXPECT_TRUE(WaitUntil([&] { return catcher.presses == 1; }));

    // The companion's button gets its click, nothing behind does.
    pointer.ClickAt(button->mapToGlobal(QPoint(25, 15)));
    EXPECT_TRUE(WaitUntil([&] { return clicks.count() == 1; }));
    Settle();
    EXPECT_EQ(catcher.presses, 1);

    // Dragging the picture moves the window and the companion's button with it.
    const QPoint before = dialog.pos();
    const QPoint grip = dialog.mapToGlobal(QPoint(30, 120));
    pointer.MoveTo(grip);
    pointer.Press();
    pointer.MoveTo(grip + QPoint(20, 10));
    pointer.MoveTo(grip + QPoint(40, 25));
    EXPECT_TRUE(WaitUntil([&] { return dialog.pos() == before + QPoint(40, 25); }));
    pointer.Release();
    Settle();

    pointer.ClickAt(origin + QPoint(50 + 40 + 60 + 25, 50 + 25 + 60 + 15));
    EXPECT_TRUE(WaitUntil([&] { return clicks.count() == 2; }));
    Settle();
    EXPECT_EQ(catcher.presses, 1);
}

}  // namespace
