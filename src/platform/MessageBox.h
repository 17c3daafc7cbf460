#pragma once

#include <string>

class QWidget;

namespace platform {

// Message-box flags of the original client, kept as our own names.
constexpr unsigned MessageBoxOk = 0x0;
constexpr unsigned MessageBoxOkCancel = 0x1;
constexpr unsigned MessageBoxDefaultButton2 = 0x100;

enum class MessageBoxAnswer { Ok, Cancel };

// Shows a message box and waits for the answer. With LAUNCHER_MESSAGEBOX=stderr nothing is shown:
// one line "title<TAB>text" goes to standard error and the answer is LAUNCHER_MESSAGEBOX_ANSWER
// ("ok" or "cancel", default ok). Texts are UTF-8. With an owner the box is its child window,
// centred over it.
MessageBoxAnswer ShowMessageBox(const std::string& text, const std::string& title,
                                unsigned flags = MessageBoxOk, QWidget* owner = nullptr);

}  // namespace platform
