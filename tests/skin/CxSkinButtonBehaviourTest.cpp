/*
 * Tests how the skinned button reacts to mouse, keyboard and timers: opening links, click signals,
 * check and radio state, a blinking caption, and simple tags. Before each test the fixture
 * replaces the platform URL opener with a recorder, and it restores the previous opener
 * afterwards. Buttons are created as children of a 200 x 100 backdrop.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTest>
#include <string>
#include <vector>

#include "SkinFixtures.h"
#include "platform/UrlOpener.h"
#include "skin/CxSkinButton.h"

using namespace skin_test;
using skin::CxSkinButton;

namespace {

// Holds the URLs handed to the opener during the current test; SetUp clears it.
std::vector<std::string> g_opened;

void RecordUrl(const std::string& url) {
    g_opened.push_back(url);
}

class SkinButtonBehaviour : public ::testing::Test {
protected:
    void SetUp() override {
        g_opened.clear();
        // The previous opener is kept so TearDown can put it back; without that, later tests would
        // keep recording into this list.
        previousOpener_ = platform::SetUrlOpener(RecordUrl);
        backdrop_ = MakeBackdrop(QSize(200, 100));
    }
    void TearDown() override { platform::SetUrlOpener(previousOpener_); }

    // Creates a "Go" button with id 201 and the given extra style on the backdrop and returns a
    // reference to it.
    CxSkinButton& AddButton(skin::WindowStyle extraStyle, const QRect& rect) {
        auto* button = new CxSkinButton;
        button->Create(L"Go", skin::StyleChild | skin::StyleVisible | extraStyle, rect,
                       backdrop_.get(), 201);
        return *button;
    }

    platform::UrlOpenerFn previousOpener_ = nullptr;
    std::unique_ptr<QWidget> backdrop_;
};

// Inside lies within the 40 x 30 button rectangle. Outside, at x 100, lies past its right edge.
const QPoint Inside(10, 10);
const QPoint Outside(100, 10);
const QRect Rect(0, 0, 40, 30);

TEST_F(SkinButtonBehaviour, SetUrlTurnsSemicolonsIntoAmpersands) {
    CxSkinButton& button = AddButton(0, Rect);
    button.SetURL("a.php?x=1;y=2;z");
    // Each semicolon becomes an ampersand, including the last one, which is followed only by z.
    EXPECT_EQ(button.Url(), L"a.php?x=1&y=2&z");
}

TEST_F(SkinButtonBehaviour, PressOpensTheLinkOnceBeforeTheClick) {
    CxSkinButton& button = AddButton(0, Rect);
    button.SetURL("https://example.test/news?a=1;b=2");
    QSignalSpy clicks(&button, &QAbstractButton::clicked);

    // The link opens on press, before any click signal, and the click comes on release.
    QTest::mousePress(&button, Qt::LeftButton, {}, Inside);
    EXPECT_EQ(g_opened, std::vector<std::string>{"https://example.test/news?a=1&b=2"});
    EXPECT_EQ(clicks.count(), 0);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, Inside);
    EXPECT_EQ(g_opened.size(), 1u);
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(SkinButtonBehaviour, ReleaseOutsideOpensTheLinkButSendsNoClick) {
    CxSkinButton& button = AddButton(0, Rect);
    button.SetURL("https://example.test/");
    QSignalSpy clicks(&button, &QAbstractButton::clicked);

    // Because the link opens on press, it is opened even though releasing outside cancels the
    // click.
    QTest::mousePress(&button, Qt::LeftButton, {}, Inside);
    QTest::mouseMove(&button, Outside);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, Outside);
    EXPECT_EQ(g_opened.size(), 1u);
    EXPECT_EQ(clicks.count(), 0);
}

TEST_F(SkinButtonBehaviour, DraggingOffPopsUpAndDraggingBackPushesAgain) {
    CxSkinButton& button = AddButton(0, Rect);
    QSignalSpy clicks(&button, &QAbstractButton::clicked);

    QTest::mousePress(&button, Qt::LeftButton, {}, Inside);
    EXPECT_TRUE(button.isDown());
    // Moving outside while held clears the down state, and moving back sets it again. Releasing
    // inside still clicks.
    QTest::mouseMove(&button, Outside);
    EXPECT_FALSE(button.isDown());
    QTest::mouseMove(&button, Inside);
    EXPECT_TRUE(button.isDown());
    QTest::mouseRelease(&button, Qt::LeftButton, {}, Inside);
    EXPECT_FALSE(button.isDown());
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(SkinButtonBehaviour, DoubleClickIsASecondPress) {
    CxSkinButton& button = AddButton(0, Rect);
    button.SetURL("https://example.test/");
    QSignalSpy clicks(&button, &QAbstractButton::clicked);

    // The sequence a double click arrives as: press, release, double click, release.
    QTest::mouseClick(&button, Qt::LeftButton, {}, Inside);
    // The double-click event counts as a second press and opens the link again. The release that
    // follows gives the second click.
    QTest::mouseDClick(&button, Qt::LeftButton, {}, Inside);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, Inside);
    EXPECT_EQ(g_opened.size(), 2u);
    EXPECT_EQ(clicks.count(), 2);
}

TEST_F(SkinButtonBehaviour, PushButtonNeverChecks) {
    CxSkinButton& button = AddButton(0, Rect);
    QTest::mouseClick(&button, Qt::LeftButton, {}, Inside);
    // SetCheck on a plain push button is ignored, so GetCheck stays false even after a click.
    button.SetCheck(true);
    EXPECT_FALSE(button.GetCheck());
}

TEST_F(SkinButtonBehaviour, CheckBoxTogglesOnClickAndSpace) {
    CxSkinButton& box = AddButton(skin::StyleAutoCheckBox, Rect);
    EXPECT_EQ(box.Style(), CxSkinButton::CheckBox);
    QTest::mouseClick(&box, Qt::LeftButton, {}, Inside);
    EXPECT_TRUE(box.GetCheck());
    QTest::mousePress(&box, Qt::LeftButton, {}, Inside);
    // Pressing inside and releasing outside is not a click, so the box stays checked. Space then
    // toggles it off.
    QTest::mouseRelease(&box, Qt::LeftButton, {}, Outside);
    EXPECT_TRUE(box.GetCheck());
    QTest::keyPress(&box, Qt::Key_Space);
    EXPECT_FALSE(box.GetCheck());
}

TEST_F(SkinButtonBehaviour, CheckingARadioButtonUnchecksTheOthersOfItsGroupOnly) {
    const skin::WindowStyle radio = skin::StyleAutoRadioButton;
    // StyleGroup starts a new group, so first, second and third form one group and otherGroup
    // forms its own.
    CxSkinButton& first = AddButton(radio | skin::StyleGroup, QRect(0, 0, 40, 30));
    CxSkinButton& second = AddButton(radio, QRect(50, 0, 40, 30));
    CxSkinButton& third = AddButton(radio, QRect(100, 0, 40, 30));
    CxSkinButton& otherGroup = AddButton(radio | skin::StyleGroup, QRect(150, 0, 40, 30));
    EXPECT_EQ(first.Style(), CxSkinButton::RadioButton);

    otherGroup.SetCheck(true);
    third.SetCheck(true);
    // processEvents lets any pending events run before the states are read.
    QApplication::processEvents();
    QTest::mouseClick(&first, Qt::LeftButton, {}, Inside);
    QApplication::processEvents();
    EXPECT_TRUE(first.GetCheck());
    EXPECT_FALSE(third.GetCheck());
    EXPECT_TRUE(otherGroup.GetCheck());

    QTest::mouseClick(&second, Qt::LeftButton, {}, Inside);
    // Clicking the radio button that is already checked leaves it checked.
    QTest::mouseClick(&second, Qt::LeftButton, {}, Inside);
    QApplication::processEvents();
    EXPECT_FALSE(first.GetCheck());
    EXPECT_TRUE(second.GetCheck());
    EXPECT_FALSE(third.GetCheck());
    EXPECT_TRUE(otherGroup.GetCheck());
}

// Waits, processing events, until the caption becomes the expected one.
bool WaitForCaption(const CxSkinButton& button, const QString& caption) {
    // Waits up to 10 seconds, handling events in slices of at most 50 ms, and reports whether the
    // caption was reached.
    QDeadlineTimer deadline(10000);
    while (button.text() != caption && !deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return button.text() == caption;
}

TEST_F(SkinButtonBehaviour, BlinkTogglesTheCaptionAndStopRestoresIt) {
    CxSkinButton& button = AddButton(0, Rect);
    button.SetBlink(true);
    // The caption is expected to alternate between empty and "Go"; the three waits see two full
    // changes.
    EXPECT_TRUE(WaitForCaption(button, ""));
    EXPECT_TRUE(WaitForCaption(button, "Go"));
    EXPECT_TRUE(WaitForCaption(button, ""));

    // Starting again while blank restores the caption first, so blinking goes on from "Go".
    button.SetBlink(true);
    EXPECT_EQ(button.text(), "Go");
    EXPECT_TRUE(WaitForCaption(button, ""));
    button.SetBlink(false);
    EXPECT_EQ(button.text(), "Go");
    // After the blink stops, 1.2 seconds pass without the caption changing, so the blink timer no
    // longer runs.
    QTest::qWait(1200);
    EXPECT_EQ(button.text(), "Go");
}

TEST_F(SkinButtonBehaviour, TagsToolTipAndTextColour) {
    CxSkinButton& button = AddButton(0, Rect);
    button.SetKind(3);
    button.SetIndex(7);
    button.SetToolTipText(L"提示");
    EXPECT_EQ(button.GetKind(), 3);
    EXPECT_EQ(button.GetIndex(), 7);
    EXPECT_EQ(button.toolTip(), QString::fromStdWString(L"提示"));
    button.SetTextColor(0x123456);
    // SetTextColor returns the colour it replaces.
    EXPECT_EQ(button.SetTextColor(0xFFFFFF), 0x123456u);
}

}  // namespace
