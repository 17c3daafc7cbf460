/*
 * Declares the icon painters that the launcher and the game skin draw into their buttons.
 * IconPainter is a plain function pointer with the same signature, so a painter can be stored in a
 * table beside its button's data and called later. The caller chooses the box and the colour.
 */
#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>

// Small line icons drawn from shapes, each filling the given box in one colour.
namespace demo::icons {

using IconPainter = void (*)(QPainter& painter, const QRectF& box, QColor colour);

void DrawHome(QPainter& painter, const QRectF& box, QColor colour);
void DrawGem(QPainter& painter, const QRectF& box, QColor colour);
void DrawChat(QPainter& painter, const QRectF& box, QColor colour);
void DrawHeadset(QPainter& painter, const QRectF& box, QColor colour);
void DrawClose(QPainter& painter, const QRectF& box, QColor colour);
void DrawMinimise(QPainter& painter, const QRectF& box, QColor colour);
void DrawMaximise(QPainter& painter, const QRectF& box, QColor colour);
void DrawRestore(QPainter& painter, const QRectF& box, QColor colour);
void DrawTray(QPainter& painter, const QRectF& box, QColor colour);
void DrawMenu(QPainter& painter, const QRectF& box, QColor colour);
void DrawRestart(QPainter& painter, const QRectF& box, QColor colour);

}  // namespace demo::icons
