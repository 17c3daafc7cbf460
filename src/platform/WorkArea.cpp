/*
 * Reads from Qt the primary screen's area that panels do not cover, or gives a null rectangle when
 * there is no screen.
 */
#include "platform/WorkArea.h"

#include <QGuiApplication>
#include <QScreen>

namespace platform {

QRect WorkArea() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

}  // namespace platform
