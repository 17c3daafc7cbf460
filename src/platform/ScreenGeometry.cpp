/*
 * Reads the primary screen's full geometry from Qt, or gives a null rectangle when there is no
 * screen.
 */
#include "platform/ScreenGeometry.h"

#include <QGuiApplication>
#include <QScreen>

namespace platform {

QRect ScreenGeometry() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->geometry() : QRect();
}

}  // namespace platform
