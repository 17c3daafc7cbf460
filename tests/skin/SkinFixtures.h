#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>
#include <memory>

namespace skin_test {

inline const QColor Red(255, 0, 0);
inline const QColor Green(0, 255, 0);
inline const QColor Blue(0, 0, 255);
inline const QColor Yellow(255, 255, 0);
inline const QColor Grey(128, 128, 128);
inline const QColor Backdrop(20, 40, 60);
inline const QColor Magenta(255, 0, 255);

QImage Solid(const QSize& size, const QColor& color);

// A shown top-level widget painted in Backdrop, to put controls on.
std::unique_ptr<QWidget> MakeBackdrop(const QSize& size);

// The widget as it appears on screen, parent's pixels included under unpainted parts.
QImage Snapshot(QWidget& topLevel);

QColor PixelAt(const QImage& image, int x, int y);

}  // namespace skin_test
