/*
 * Shows a modal Qt message box. When LAUNCHER_MESSAGEBOX routes it to standard error, or when no
 * application object exists, it writes the message there instead, so tests and runs without a
 * display get a scripted answer rather than a window.
 */
#include "platform/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

bool RoutedToStderr() {
    const char* route = std::getenv("LAUNCHER_MESSAGEBOX");
    return route != nullptr && std::strcmp(route, "stderr") == 0;
}

MessageBoxAnswer AnswerFromEnvironment() {
    const char* answer = std::getenv("LAUNCHER_MESSAGEBOX_ANSWER");
    // Only the exact value cancel gives Cancel; unset or any other value gives Ok.
    return answer != nullptr && std::strcmp(answer, "cancel") == 0 ? MessageBoxAnswer::Cancel
                                                                   : MessageBoxAnswer::Ok;
}

}  // namespace

MessageBoxAnswer ShowMessageBox(const std::string& text, const std::string& title, unsigned flags,
                                QWidget* owner) {
    // Without an application object the line is still written, but the answer is always Ok,
    // because only the stderr route reads the answer variable.
    if (RoutedToStderr() || qApp == nullptr) {
        std::fprintf(stderr, "%s\t%s\n", title.c_str(), text.c_str());
        std::fflush(stderr);
        return RoutedToStderr() ? AnswerFromEnvironment() : MessageBoxAnswer::Ok;
    }
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(title),
                    QString::fromStdString(text), QMessageBox::NoButton, owner);
    // The flags are bits: OkCancel adds a Cancel button and DefaultButton2 makes it the default.
    // DefaultButton2 on its own has no effect.
    if (flags & MessageBoxOkCancel) {
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton((flags & MessageBoxDefaultButton2) ? QMessageBox::Cancel
                                                                : QMessageBox::Ok);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    box.setWindowModality(Qt::ApplicationModal);
    // Any way of closing the box other than the Ok button counts as Cancel.
    return box.exec() == QMessageBox::Ok ? MessageBoxAnswer::Ok : MessageBoxAnswer::Cancel;
}

}  // namespace platform
