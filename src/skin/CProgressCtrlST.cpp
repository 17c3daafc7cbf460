/*
 * A progress bar that keeps its own bounds, position and step and copies them into the base
 * progress bar. The base bar draws only when no bitmap is set. With a bitmap, paintEvent fills the
 * background, draws an optional border, tiles the bitmap over the part of the inner area given by
 * the position, and can centre the percentage on top. Each setter stores its value and then calls
 * ShowPosition or update, so the change is repainted.
 */
#include "skin/CProgressCtrlST.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace skin {

CProgressCtrlST::CProgressCtrlST() {
    setTextVisible(false);
    // Gives the base bar the default 0..100 range and position 0, so the plain look matches the
    // stored fields before SetRange is called.
    QProgressBar::setRange(m_lower, m_upper);
    QProgressBar::setValue(m_pos);
}

bool CProgressCtrlST::Create(WindowStyle style, const QRect& rect, QWidget* parent, int controlId) {
    if (parent == nullptr) {
        return false;
    }
    setParent(parent);
    m_style = style;
    m_controlId = controlId;
    setOrientation((style & StyleProgressVertical) != 0 ? Qt::Vertical : Qt::Horizontal);
    setGeometry(rect);
    setVisible((style & StyleVisible) != 0);
    return true;
}

int CProgressCtrlST::SetBitmap(const QImage& bitmap, bool redraw) {
    m_bitmap = QImage();
    m_bmpWidth = 0;
    m_bmpHeight = 0;
    int result = 1;
    if (!bitmap.isNull()) {
        m_bitmap = bitmap;
        m_bmpWidth = bitmap.width();
        m_bmpHeight = bitmap.height();
        result = 0;
    }
    if (redraw) {
        update();
    }
    return result;
}

void CProgressCtrlST::SetRange(int lower, int upper) {
    m_lower = lower;
    m_upper = upper;
    // paintEvent divides by m_range, so a zero span becomes 1; abs keeps the span positive when
    // upper is below lower.
    m_range = std::abs(upper - lower);
    if (m_range == 0) {
        m_range = 1;
    }
    // The plain bar turns into a busy indicator on an empty range; give it one step instead.
    QProgressBar::setRange(lower, std::max(upper, lower + 1));
    ShowPosition();
}

int CProgressCtrlST::SetStep(int step) {
    const int previous = m_step;
    m_step = step;
    return previous;
}

int CProgressCtrlST::SetPos(int pos) {
    const int previous = m_pos;
    // Clamps to the stored bounds: with 0..100, SetPos(120) stores 100 and SetPos(-5) stores 0.
    m_pos = pos < m_lower ? m_lower : pos;
    m_pos = m_pos > m_upper ? m_upper : m_pos;
    ShowPosition();
    return previous;
}

int CProgressCtrlST::StepIt() {
    const int previous = m_pos;
    m_pos += m_step;
    if (m_pos > m_upper) {
        // Past the top, the position wraps back by the span: with 0..100 and step 10, 95 steps to
        // 105, which becomes 5.
        m_pos = m_pos + m_lower - m_upper;
    }
    ShowPosition();
    return previous;
}

ColorRef CProgressCtrlST::SetBkColor(ColorRef color) {
    const ColorRef previous = m_bkColor.value_or(DefaultColor);
    m_bkColor = color;
    QPalette colors = palette();
    colors.setColor(QPalette::Base, ToQColor(color));
    colors.setColor(QPalette::Window, ToQColor(color));
    setPalette(colors);
    return previous;
}

void CProgressCtrlST::SetTextColor(ColorRef color) {
    m_textColor = color;
    update();
}

void CProgressCtrlST::ShowPercent(bool show) {
    m_showPercent = show ? 1 : 0;
    update();
}

void CProgressCtrlST::ShowPosition() {
    // The base range can be one wider than the stored one, so the position is clamped to the base
    // bar's own bounds.
    QProgressBar::setValue(std::clamp(m_pos, minimum(), maximum()));
    update();
}

void CProgressCtrlST::paintEvent(QPaintEvent* event) {
    if (m_bitmap.isNull()) {
        QProgressBar::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QRect bar = rect();
    painter.fillRect(bar, palette().color(QPalette::Base));
    if ((m_style & StyleBorder) != 0) {
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(bar.adjusted(0, 0, -1, -1));
        bar.adjust(1, 1, -1, -1);
    }
    // A further one-pixel inset keeps the fill off the edge, whether or not there is a border.
    bar.adjust(1, 1, -1, -1);

    // The covered share of the span as a percentage, truncated: with range 0..200 and position 50
    // this gives 25.
    const int percent = static_cast<int>(100.0 / m_range * (m_pos - m_lower));
    QRect filled = bar;
    if ((m_style & StyleProgressVertical) != 0) {
        filled.setTop(bar.bottom() + 1 - static_cast<int>(bar.height() / 100.0 * percent));
    } else {
        // The fill covers that percentage of the inner width: at 200 wide and 25 percent, the
        // right edge is left - 1 + 50, so 50 columns are filled.
        filled.setRight(bar.left() - 1 + static_cast<int>(bar.width() / 100.0 * percent));
    }
    filled = filled.intersected(bar);
    if (!filled.isEmpty()) {
        // The tile pattern starts at the fill's corner rather than at the widget's origin.
        painter.setBrushOrigin(filled.topLeft());
        painter.fillRect(filled, QBrush(m_bitmap));
    }

    if (m_showPercent != 0) {
        painter.setPen(ToQColor(m_textColor));
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine,
                         QString::asprintf("%d%%", percent));
    }
}

}  // namespace skin
