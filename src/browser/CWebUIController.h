#pragma once

#include <QObject>
#include <cstdint>

namespace browser {

class CWebBrowser;

// Host flags, with the values the original browser host used.
constexpr std::uint32_t HostFlagNo3DBorder = 0x4;
constexpr std::uint32_t HostFlagScrollNo = 0x8;

// Makes a page look like part of its window: never a context menu, no border, and no scroll bars
// when asked. It applies itself again to every document the page completes, so the rules hold
// for each page and frame loaded. It offers page script no object of the program.
class CWebUIController : public QObject {
    Q_OBJECT

public:
    CWebUIController() = default;

    // Connects to the browser (leaving any previous one); false when it was never created.
    bool Connect(CWebBrowser* browser);

    std::uint32_t HostFlags() const;

    bool m_show3DBorder = true;
    bool m_showScrollBars = true;

private:
    void ApplyToDocument();

    CWebBrowser* m_browser = nullptr;
    QMetaObject::Connection m_completion;
};

}  // namespace browser
