/*
 * Paints the companion surface through an offscreen image filled with the key colour. A subclass
 * paints into that image, and every pixel still exactly key-coloured is then cleared to
 * transparent before the image reaches the widget. OK and Cancel close the owning window before
 * finishing the dialog.
 */
#include "dialog/CStandardDialog.h"

#include <QPaintEvent>
#include <QPainter>

namespace launcher {

namespace {

// Setting a pixel to 0 makes it fully transparent.
void ClearKeyPixels(QImage& surface, QRgb key) {
    for (int y = 0; y < surface.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(surface.scanLine(y));
        for (int x = 0; x < surface.width(); ++x) {
            if (row[x] == key) {
                row[x] = 0;
            }
        }
    }
}

}  // namespace

CStandardDialog::CStandardDialog(skin::ColorRef keyColor, QWidget* parent)
    : QDialog(parent), m_keyColor(keyColor) {
    // A surface inside the parent's window rather than a window of its own: it then moves, sizes,
    // hides and stacks with the picture without any window-manager help.
    setWindowFlags(Qt::Widget);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
}

void CStandardDialog::CreateModeless() {
    OnInitDialog();
    show();
}

bool CStandardDialog::OnInitDialog() {
    m_keyBrush = QBrush(skin::ToQColor(m_keyColor));
    return true;
}

void CStandardDialog::CloseOwner() {
    // A dialog without a parent just finishes itself.
    if (QWidget* owner = parentWidget()) {
        owner->close();
    }
}

void CStandardDialog::OnOK() {
    CloseOwner();
    QDialog::accept();
}

void CStandardDialog::OnCancel() {
    CloseOwner();
    QDialog::reject();
}

void CStandardDialog::OnPaint(QPainter&) {}

void CStandardDialog::paintEvent(QPaintEvent* event) {
    // The brush stays empty until OnInitDialog runs, so nothing is painted before initialisation.
    if (m_keyBrush.style() == Qt::NoBrush) {
        return;
    }
    const QRect area = event->rect();
    QImage surface(area.size(), QImage::Format_ARGB32_Premultiplied);
    surface.fill(m_keyBrush.color());
    {
        QPainter surfacePainter(&surface);
        // Shifts the painter so the subclass draws in widget coordinates while the image covers
        // only the exposed area: with the area at (10, 20), a point drawn at (10, 20) lands at
        // image pixel (0, 0).
        surfacePainter.translate(-area.topLeft());
        OnPaint(surfacePainter);
    }
    // Only exact, fully opaque matches of the key are cleared; pixels blended toward it stay.
    ClearKeyPixels(surface, m_keyBrush.color().rgb());
    QPainter painter(this);
    painter.drawImage(area.topLeft(), surface);
}

}  // namespace launcher
