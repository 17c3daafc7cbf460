#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRect>
#include <QString>
#include <functional>

// The shared look of the demo pictures: a night-blue theme with gold and cyan accents.
namespace demo::theme {

inline const QColor Night{0x08, 0x11, 0x2a};
inline const QColor DeepBlue{0x17, 0x32, 0x63};
inline const QColor Royal{0x24, 0x50, 0x9a};
inline const QColor Sky{0x3f, 0x7f, 0xd6};
inline const QColor Cyan{0x5f, 0xd8, 0xf0};
inline const QColor Gold{0xf5, 0xc4, 0x5e};
inline const QColor GoldLight{0xff, 0xe6, 0xa6};
inline const QColor GoldDeep{0xb8, 0x82, 0x2b};
inline const QColor Ink{0xee, 0xf3, 0xff};
inline const QColor Muted{0x9f, 0xb3, 0xd9};

QColor WithAlpha(QColor colour, int alpha);

// DejaVu Sans (what Debian's Qt finds) at a pixel size.
QFont BoldFont(int pixelSize);

QImage TransparentCanvas(QSize size);
void SetUpPainter(QPainter& painter);

QPainterPath RoundedRect(const QRectF& rect, qreal radius);

// Three box blur passes over every channel of a premultiplied image: close to a Gaussian blur.
void Blur(QImage& image, int radius);

// A soft light spot that fades to nothing at its radius.
void DrawGlow(QPainter& painter, QPointF centre, qreal radius, QColor colour);

// The game's mark: a faceted gold crystal with a sparkle, fitted into the box.
void DrawEmblem(QPainter& painter, const QRectF& box);

// Gold lettering with a dark outline and a drop shadow; baseline starts at origin.
void DrawWordmark(QPainter& painter, QPointF origin, const QFont& font, const QString& text);

// A horizontal line that fades out towards both ends.
void DrawFadingLine(QPainter& painter, qreal left, qreal right, qreal y, QColor colour);

// An opaque picture of the area of background with more drawn over it: how a button or logo
// sits seamlessly on the window picture behind it.
QImage ComposeOn(const QImage& background, const QRect& area,
                 const std::function<void(QPainter&, const QRectF&)>& draw);

}  // namespace demo::theme
