#pragma once

#include <QPainter>

#include "dialog/IRenderListener.h"

namespace launcher {

// Something drawn over a translucent window's background on every render pass.
class CTranslucentElement {
public:
    virtual ~CTranslucentElement() = default;

    virtual void Draw(QPainter& painter) = 0;

    bool m_visible = true;
    // Set while the element is registered with a window.
    IRenderListener* m_listener = nullptr;

protected:
    // Call when the element's look changed.
    void RequestRender() {
        if (m_listener != nullptr) {
            m_listener->OnRenderRequest();
        }
    }
};

}  // namespace launcher
