#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "player/CShockwaveFlash.h"

// A started player control in a real window, with every event it raised.
class FlashControlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    // Runs the event loop until done() or the time is up; returns done().
    static bool WaitFor(const std::function<bool()>& done,
                        std::chrono::milliseconds timeout = std::chrono::seconds(20));
    static void Pump(std::chrono::milliseconds duration);
    static QByteArray MovieBytes(const char* name);
    // Loads the test movie through the memory stream and waits for its first call.
    void LoadBridgeMovie();
    // Index of the first recorded call whose values begin with these; -1 when none.
    int FindCall(const std::vector<std::string>& prefix) const;
    void Drive(const QString& what, const QString& a = {}, const QString& b = {},
               const QString& c = {});

    static std::unique_ptr<QWidget> s_window;
    static game::CShockwaveFlash* s_flash;
    static QStringList s_calls;
    static std::vector<std::pair<QString, QString>> s_commands;
};
