/*
 * A bitmap-skinned button that picks push, check box or radio behaviour from its low style bits.
 * It keeps its own checked, hover and press-tracking state and paints the bitmap that matches that
 * state, with the caption on top. SetSkin stores the images, and a mask also shapes the widget, so
 * only the shaped part is drawn and hit. Mouse and key handlers change the check state before
 * passing the event to the base class. Checking a radio button queues an uncheck for its group,
 * and a timer makes the caption blink.
 */
#include "skin/CxSkinButton.h"

#include <qdrawutil.h>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>
#include <algorithm>
#include <vector>

#include "platform/UrlOpener.h"
#include "skin/BitmapToRegion.h"
#include "skin/DrawBitmap.h"
#include "skin/WindowRegion.h"

namespace skin {

namespace {

// Only the low 16 bits carry the button type; the higher bits are window styles.
constexpr WindowStyle LowStyleMask = 0xFFFF;

// Sibling skin buttons in creation order, which is the order of a dialog's controls.
std::vector<CxSkinButton*> SiblingButtons(const QWidget& button) {
    std::vector<CxSkinButton*> siblings;
    if (button.parentWidget() == nullptr) {
        return siblings;
    }
    for (QObject* child : button.parentWidget()->children()) {
        if (auto* sibling = qobject_cast<CxSkinButton*>(child)) {
            siblings.push_back(sibling);
        }
    }
    return siblings;
}

bool TakesPartInGroupWalk(const QWidget& control) {
    // Hidden or disabled members of a group are skipped and keep their check state.
    return !control.isHidden() && control.isEnabled();
}

// Raised edges for the normal look, sunken ones for the pushed look, two pixels wide.
void DrawEdge(QPainter& painter, const QRect& rect, const QPalette& palette, bool sunken) {
    qDrawWinButton(&painter, rect, palette, sunken, nullptr);
}

void DrawFocusRect(QPainter& painter, const QRect& rect) {
    painter.save();
    QPen pen(Qt::white, 1, Qt::DotLine);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // XOR drawing keeps the dotted frame visible over any bitmap colour.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.restore();
}

}  // namespace

// The caption starts in the palette's button text colour, held as a ColorRef so that SetTextColor
// can return it.
CxSkinButton::CxSkinButton() : m_textColor(ToColorRef(palette().color(QPalette::ButtonText))) {
    setMouseTracking(true);
}

bool CxSkinButton::Create(const std::wstring& caption, WindowStyle style, const QRect& rect,
                          QWidget* parent, int controlId) {
    if (parent == nullptr) {
        return false;
    }
    setParent(parent);
    m_style = style;
    m_controlId = controlId;
    setGeometry(rect);
    setText(QString::fromStdWString(caption));
    // The button type depends on m_style, so it must be worked out after m_style is stored.
    PreSubclassWindow();
    setEnabled((style & StyleDisabled) == 0);
    setVisible((style & StyleVisible) != 0);
    return true;
}

void CxSkinButton::PreSubclassWindow() {
    const WindowStyle lowStyle = m_style & LowStyleMask;
    // The whole bit pattern must match: a radio style 0x9 masked with 0x3 gives 0x1, so it is not
    // taken for a check box, and 0x3 masked with 0x9 gives 0x1, so a check box is not taken for a
    // radio button.
    if ((lowStyle & StyleAutoCheckBox) == StyleAutoCheckBox) {
        m_buttonStyle = CheckBox;
    } else if ((lowStyle & StyleAutoRadioButton) == StyleAutoRadioButton) {
        m_buttonStyle = RadioButton;
    } else {
        m_buttonStyle = PushButton;
    }
}

void CxSkinButton::SetSkin(const QImage& normal, const QImage& down, const QImage& over,
                           const QImage& disabled, const QImage& focus, const QImage& mask,
                           std::int16_t drawMode, std::int16_t border, std::int16_t focusMargin) {
    m_bmpNormal = normal;
    m_bmpDown = down;
    m_bmpOver = over;
    m_bmpFocus = focus;
    // When there is no disabled image, the normal one is drawn for the disabled state.
    m_bmpDisabled = disabled.isNull() ? normal : disabled;
    m_bmpMask = QImage();
    m_drawMode = std::clamp<std::int16_t>(drawMode, DrawModeNormal, DrawModeTile);
    m_border = border;
    m_focusMargin = std::max<std::int16_t>(0, focusMargin);
    if (!mask.isNull()) {
        m_bmpMask = mask;
        // Magenta pixels lie outside the shape. The mask is known to be non-null here, so
        // BitmapToRegion returns a region.
        m_region = BitmapToRegion(mask, MaskTransparentColor);
        if (m_region) {
            SetWindowRegion(*this, *m_region);
        }
        if (m_drawMode == DrawModeNormal) {
            // In normal draw mode the bitmap is drawn unscaled, so the widget takes the mask's
            // size to match it.
            resize(mask.size());
        }
    }
    update();
}

void CxSkinButton::SetURL(const std::string& url) {
    m_url = QString::fromUtf8(url.data(), static_cast<qsizetype>(url.size())).toStdWString();
    // For example, "page?a=1;b=2" is stored as "page?a=1&b=2".
    std::replace(m_url.begin(), m_url.end(), L';', L'&');
}

void CxSkinButton::SetToolTipText(const std::wstring& text) {
    setToolTip(QString::fromStdWString(text));
}

ColorRef CxSkinButton::SetTextColor(ColorRef color) {
    const ColorRef previous = m_textColor;
    m_textColor = color;
    update();
    return previous;
}

void CxSkinButton::SetBlink(bool blink) {
    // A running blink is stopped first and its saved caption put back, so a restart saves the real
    // text and not a blanked one.
    if (m_blinking != 0) {
        setText(QString::fromStdWString(m_savedText));
        m_blinkTimer.stop();
        m_blinking = 0;
    }
    if (blink) {
        m_savedText = text().toStdWString();
        m_blinkPhase = 0;
        m_blinking = 1;
        m_blinkTimer.start(BlinkIntervalMs, this);
    }
}

void CxSkinButton::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_blinkTimer.timerId()) {
        QAbstractButton::timerEvent(event);
        return;
    }
    // Phase 1 shows an empty caption and phase 0 the saved one, so the text flashes every
    // BlinkIntervalMs.
    m_blinkPhase = 1 - m_blinkPhase;
    setText(m_blinkPhase == 1 ? QString() : QString::fromStdWString(m_savedText));
}

void CxSkinButton::SetCheck(bool checked) {
    m_checked = checked && m_buttonStyle != PushButton;
    if (m_checked && m_buttonStyle == RadioButton) {
        // The uncheck is queued, so the other members change only after the event loop runs again.
        PostUncheckToGroup();
    }
    update();
}

void CxSkinButton::PostUncheckToGroup() {
    // The group runs from the nearest member at or before this one that starts a group up to the
    // next one that starts a group; the walk goes forward from here and wraps inside the group.
    const std::vector<CxSkinButton*> siblings = SiblingButtons(*this);
    const auto self = std::find(siblings.begin(), siblings.end(), this);
    if (self == siblings.end()) {
        return;
    }
    auto first = self;
    // Walks back to the nearest button with StyleGroup, or to the first sibling when none has it.
    while (first != siblings.begin() && ((*first)->m_style & StyleGroup) == 0) {
        --first;
    }
    auto last = self + 1;
    // Then walks forward to the next group start, which is left out: with styles G,-,-,G,- and
    // this button at index 1, the members are 0 to 2.
    while (last != siblings.end() && ((*last)->m_style & StyleGroup) == 0) {
        ++last;
    }
    for (auto member = first; member != last; ++member) {
        if (*member != this && TakesPartInGroupWalk(**member)) {
            QMetaObject::invokeMethod(*member, &CxSkinButton::OnGroupUncheck, Qt::QueuedConnection);
        }
    }
}

void CxSkinButton::OnGroupUncheck() {
    if (m_checked) {
        m_checked = false;
        update();
    }
}

bool CxSkinButton::hitButton(const QPoint& pos) const {
    // Only the part of the button inside its mask counts as a hit; with no mask, the whole
    // rectangle counts.
    return ShapedRegion(*this).contains(pos);
}

void CxSkinButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractButton::mousePressEvent(event);
        return;
    }
    m_hover = false;
    QAbstractButton::mousePressEvent(event);
    m_tracking = true;
    if (!m_url.empty()) {
        // The link opens on the press, so it opens even when the click is later cancelled by
        // dragging off the button.
        platform::OpenUrl(QString::fromStdWString(m_url).toStdString());
    }
}

void CxSkinButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // The check changes only when the release is over the shaped area; a check box flips, and
        // a radio button only turns on.
        if (m_buttonStyle != PushButton && hitButton(event->position().toPoint())) {
            SetCheck(m_buttonStyle == CheckBox ? !m_checked : true);
        }
        m_tracking = false;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

void CxSkinButton::mouseMoveEvent(QMouseEvent* event) {
    // While a left button is held after the button's own press, the hover look is not set.
    const bool held = m_tracking && (event->buttons() & Qt::LeftButton);
    if (!held && !m_hover) {
        m_hover = true;
        update();
    }
    // While held, the base pops the button up off it and pushes it again back on it.
    QAbstractButton::mouseMoveEvent(event);
}

void CxSkinButton::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double click is a second press: a link opens again.
    mousePressEvent(event);
}

void CxSkinButton::leaveEvent(QEvent* event) {
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void CxSkinButton::focusOutEvent(QFocusEvent* event) {
    // Losing focus during a press ends tracking, so later moves can show hover again.
    m_tracking = false;
    QAbstractButton::focusOutEvent(event);
}

void CxSkinButton::keyPressEvent(QKeyEvent* event) {
    // Space changes the check on the key press, and the base class then handles the key as usual.
    if (m_buttonStyle != PushButton && event->key() == Qt::Key_Space) {
        SetCheck(m_buttonStyle == CheckBox ? !m_checked : true);
    }
    QAbstractButton::keyPressEvent(event);
}

void CxSkinButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(QApplication::font("QMenu"));
    const QRect itemRect = rect();
    // The caption keeps two pixels clear of the focus frame on each side.
    const int textInset = m_focusMargin + 2;
    QRect textRect = itemRect.adjusted(textInset, 0, -textInset, 0);
    const QString caption = text();
    const QColor buttonFace = palette().color(QPalette::Button);

    if (!isEnabled()) {
        if (m_bmpDisabled.isNull()) {
            painter.fillRect(itemRect, buttonFace);
        } else {
            DrawBitmap(painter, m_bmpDisabled, itemRect, m_drawMode, m_bmpMask);
        }
        if (m_border != 0) {
            DrawEdge(painter, itemRect, palette(), false);
        }
        // Embossed: the highlight colour, then grey one pixel up and left.
        painter.setPen(palette().color(QPalette::Light));
        painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, caption);
        textRect.translate(-1, -1);
        painter.setPen(palette().color(QPalette::Disabled, QPalette::WindowText));
    } else {
        // A checked check box or radio button uses the down look, just like a held press.
        if (isDown() || m_checked) {
            if (m_bmpDown.isNull()) {
                painter.fillRect(itemRect, buttonFace);
            } else {
                DrawBitmap(painter, m_bmpDown, itemRect, m_drawMode, m_bmpMask);
            }
            // The caption moves one pixel down and to the right so it looks pressed.
            textRect.translate(1, 1);
            if (m_border != 0) {
                DrawEdge(painter, itemRect, palette(), true);
            }
        } else {
            if (m_bmpNormal.isNull()) {
                painter.fillRect(itemRect, buttonFace);
            } else {
                // The order is over, then focus, then normal, and a state is skipped when its
                // image is null.
                const QImage& shown = m_hover && !m_bmpOver.isNull()       ? m_bmpOver
                                      : hasFocus() && !m_bmpFocus.isNull() ? m_bmpFocus
                                                                           : m_bmpNormal;
                DrawBitmap(painter, shown, itemRect, m_drawMode, m_bmpMask);
            }
            if (m_border != 0) {
                DrawEdge(painter, itemRect, palette(), false);
            }
        }
        // A focus margin of 0 turns the focus frame off; otherwise the frame is drawn inset by the
        // margin.
        if (hasFocus() && m_focusMargin > 0) {
            DrawFocusRect(painter, itemRect.adjusted(m_focusMargin, m_focusMargin, -m_focusMargin,
                                                     -m_focusMargin));
        }
        painter.setPen(ToQColor(m_textColor));
    }
    // One last draw puts the caption on top with the pen chosen above: grey when disabled, the
    // text colour otherwise.
    painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, caption);
}

}  // namespace skin
