/*
 * Implements the icon painters declared in Icons.h. Each one places its points through At as
 * fractions of the box, so an icon scales to any box, and sets its lines through Stroke, so line
 * weight scales with it. Every painter brackets its drawing with save and restore, so the caller's
 * pen, brush and clip come back unchanged. Outlines are drawn with no brush, and solid parts
 * switch to no pen with the colour as brush.
 */
#include "Icons.h"

#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>

namespace demo::icons {

namespace {

// Strokes scale with the icon so small and large icons keep their weight.
QPen Stroke(const QRectF& box, QColor colour, qreal weight = 0.11) {
    // Width is the shorter box side times weight, but at least 1.2: a 16-pixel box at 0.11 gives
    // 1.76, while an 8-pixel box (0.88) is raised to 1.2. Round caps and joins keep short strokes
    // from looking square.
    QPen pen(colour, std::max(1.2, std::min(box.width(), box.height()) * weight));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// A point given in fractions of the box.
QPointF At(const QRectF& box, qreal fx, qreal fy) {
    // Fractions 0 and 1 land on the box edges; for box (6,3,16,16), (0.5, 0.14) gives (14, 5.24).
    return {box.left() + box.width() * fx, box.top() + box.height() * fy};
}

}  // namespace

void DrawHome(QPainter& painter, const QRectF& box, QColor colour) {
    painter.save();
    painter.setPen(Stroke(box, colour));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(QPolygonF({At(box, 0.1, 0.52), At(box, 0.5, 0.14), At(box, 0.9, 0.52)}));
    painter.drawPolyline(QPolygonF(
        {At(box, 0.22, 0.44), At(box, 0.22, 0.88), At(box, 0.78, 0.88), At(box, 0.78, 0.44)}));
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    // The door's corner radius is a fixed 1.5 pixels and does not scale with the box.
    painter.drawRoundedRect(QRectF(At(box, 0.41, 0.6), At(box, 0.59, 0.88)), 1.5, 1.5);
    painter.restore();
}

void DrawGem(QPainter& painter, const QRectF& box, QColor colour) {
    const QPointF topLeft = At(box, 0.28, 0.18);
    const QPointF topRight = At(box, 0.72, 0.18);
    const QPointF left = At(box, 0.08, 0.4);
    const QPointF right = At(box, 0.92, 0.4);
    const QPointF tip = At(box, 0.5, 0.9);
    painter.save();
    painter.setPen(Stroke(box, colour, 0.09));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolygon(QPolygonF({topLeft, topRight, right, tip, left}));
    painter.drawLine(left, right);
    // Facet lines run from each top corner through a girdle point down to the tip.
    painter.drawPolyline(
        QPolygonF({topLeft, At(box, 0.38, 0.4), tip, At(box, 0.62, 0.4), topRight}));
    painter.restore();
}

void DrawChat(QPainter& painter, const QRectF& box, QColor colour) {
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(At(box, 0.08, 0.14), At(box, 0.92, 0.7)), box.width() * 0.16,
                          box.width() * 0.16);
    QPainterPath tail;
    tail.moveTo(At(box, 0.26, 0.62));
    tail.lineTo(At(box, 0.22, 0.9));
    tail.lineTo(At(box, 0.48, 0.66));
    tail.closeSubpath();
    painter.save();
    painter.setPen(Stroke(box, colour, 0.09));
    painter.setBrush(Qt::NoBrush);
    // Uniting bubble and tail gives one outline, so the seam between them is not stroked.
    painter.drawPath(bubble.united(tail));
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    const qreal dot = box.width() * 0.065;
    for (const qreal fx : {0.3, 0.5, 0.7}) {
        painter.drawEllipse(At(box, fx, 0.42), dot, dot);
    }
    painter.restore();
}

void DrawHeadset(QPainter& painter, const QRectF& box, QColor colour) {
    painter.save();
    painter.setPen(Stroke(box, colour, 0.1));
    painter.setBrush(Qt::NoBrush);
    const QRectF band(At(box, 0.14, 0.1), At(box, 0.86, 0.82));
    // QPainter angles are in sixteenths of a degree, counter-clockwise from three o'clock, so this
    // band runs over the top from 10 to 170 degrees.
    painter.drawArc(band, 10 * 16, 160 * 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    const qreal radius = box.width() * 0.06;
    painter.drawRoundedRect(QRectF(At(box, 0.08, 0.42), At(box, 0.3, 0.72)), radius, radius);
    painter.drawRoundedRect(QRectF(At(box, 0.7, 0.42), At(box, 0.92, 0.72)), radius, radius);
    painter.setPen(Stroke(box, colour, 0.08));
    painter.setBrush(Qt::NoBrush);
    QPainterPath microphone;
    microphone.moveTo(At(box, 0.8, 0.72));
    // The boom curves down and left from the bottom of the right ear cup; the filled dot drawn
    // next marks the mouthpiece at its end.
    microphone.quadTo(At(box, 0.8, 0.9), At(box, 0.56, 0.9));
    painter.drawPath(microphone);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(At(box, 0.52, 0.9), radius * 1.1, radius * 1.1);
    painter.restore();
}

void DrawClose(QPainter& painter, const QRectF& box, QColor colour) {
    painter.save();
    painter.setPen(Stroke(box, colour, 0.14));
    painter.drawLine(At(box, 0.25, 0.25), At(box, 0.75, 0.75));
    painter.drawLine(At(box, 0.75, 0.25), At(box, 0.25, 0.75));
    painter.restore();
}

void DrawMinimise(QPainter& painter, const QRectF& box, QColor colour) {
    painter.save();
    painter.setPen(Stroke(box, colour, 0.14));
    // The bar sits at 0.66 of the height, below centre.
    painter.drawLine(At(box, 0.24, 0.66), At(box, 0.76, 0.66));
    painter.restore();
}

void DrawMaximise(QPainter& painter, const QRectF& box, QColor colour) {
    painter.save();
    painter.setPen(Stroke(box, colour, 0.1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(At(box, 0.24, 0.26), At(box, 0.76, 0.74)), 1.5, 1.5);
    // A line at 0.34 marks the window's title bar.
    painter.drawLine(At(box, 0.24, 0.34), At(box, 0.76, 0.34));
    painter.restore();
}

void DrawRestore(QPainter& painter, const QRectF& box, QColor colour) {
    painter.save();
    painter.setPen(Stroke(box, colour, 0.1));
    painter.setBrush(Qt::NoBrush);
    // The back window is an open polyline that stops at (0.38, 0.3) and (0.7, 0.6), just short of
    // the front window's edges at y 0.38 and x 0.62, so it never crosses the front window.
    painter.drawPolyline(QPolygonF({At(box, 0.38, 0.3), At(box, 0.38, 0.2), At(box, 0.8, 0.2),
                                    At(box, 0.8, 0.6), At(box, 0.7, 0.6)}));
    painter.drawRoundedRect(QRectF(At(box, 0.2, 0.38), At(box, 0.62, 0.8)), 1.5, 1.5);
    painter.restore();
}

void DrawTray(QPainter& painter, const QRectF& box, QColor colour) {
    painter.save();
    painter.setPen(Stroke(box, colour, 0.1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(QPolygonF(
        {At(box, 0.18, 0.58), At(box, 0.18, 0.8), At(box, 0.82, 0.8), At(box, 0.82, 0.58)}));
    painter.drawLine(At(box, 0.5, 0.16), At(box, 0.5, 0.6));
    // The arrow head points down into the tray, which is open at the top.
    painter.drawPolyline(QPolygonF({At(box, 0.34, 0.45), At(box, 0.5, 0.61), At(box, 0.66, 0.45)}));
    painter.restore();
}

void DrawMenu(QPainter& painter, const QRectF& box, QColor colour) {
    painter.save();
    painter.setPen(Stroke(box, colour, 0.1));
    for (const qreal fy : {0.3, 0.5, 0.7}) {
        painter.drawLine(At(box, 0.24, fy), At(box, 0.76, fy));
    }
    painter.restore();
}

void DrawRestart(QPainter& painter, const QRectF& box, QColor colour) {
    painter.save();
    painter.setPen(Stroke(box, colour, 0.11));
    painter.setBrush(Qt::NoBrush);
    const QRectF ring(At(box, 0.2, 0.2), At(box, 0.8, 0.8));
    // The arc starts at 60 degrees and sweeps 290, so it leaves a gap at the upper right, between
    // 350 and 60 degrees, where the arrow head sits.
    painter.drawArc(ring, 60 * 16, 290 * 16);
    // Arrow head at the open end of the ring, pointing along the turn.
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPolygon(QPolygonF({At(box, 0.58, 0.06), At(box, 0.8, 0.24), At(box, 0.52, 0.34)}));
    painter.restore();
}

}  // namespace demo::icons
