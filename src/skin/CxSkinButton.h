#pragma once

#include <QAbstractButton>
#include <QBasicTimer>
#include <QImage>
#include <QRegion>
#include <cstdint>
#include <optional>
#include <string>

#include "skin/ColorRef.h"
#include "skin/DrawBitmap.h"
#include "skin/WindowStyle.h"

namespace skin {

// A push button, check box or radio button drawn entirely from bitmaps: one per visual state, an
// optional mask that also shapes the button, a caption on top, an optional tooltip, an optional
// link opened in the user's browser when the button goes down, and an optional blinking caption.
// The parent learns of a completed click through clicked().
class CxSkinButton : public QAbstractButton {
    Q_OBJECT

public:
    enum ButtonStyle { PushButton = 0, CheckBox = 2, RadioButton = 4 };

    static constexpr int BlinkIntervalMs = 500;

    CxSkinButton();

    // Makes this a child of the parent at the rectangle, with the caption and the style bits
    // (StyleVisible shows it, StyleDisabled disables it, StyleGroup starts a radio group, the
    // low bits choose check box or radio behaviour). False without a parent.
    bool Create(const std::wstring& caption, WindowStyle style, const QRect& rect, QWidget* parent,
                int controlId);

    // Takes every image given (null = none). Draw mode is clamped to 0..2, a negative focus
    // margin counts as 0. A mask shapes the button by its non-magenta pixels and, in draw mode 0,
    // sizes it.
    void SetSkin(const QImage& normal, const QImage& down, const QImage& over,
                 const QImage& disabled, const QImage& focus, const QImage& mask,
                 std::int16_t drawMode, std::int16_t border, std::int16_t focusMargin);

    // The link opened on every press; every ";" becomes "&". Empty means no link.
    void SetURL(const std::string& url);
    void SetToolTipText(const std::wstring& text);
    ColorRef SetTextColor(ColorRef color);
    void SetBlink(bool blink);
    void SetKind(std::uint8_t kind) { m_kind = kind; }
    std::uint8_t GetKind() const { return m_kind; }
    void SetIndex(int index) { m_index = index; }
    int GetIndex() const { return m_index; }

    // Check state of check boxes and radio buttons; a push button stays unchecked. Checking a
    // radio button posts OnGroupUncheck to the other members of its group.
    void SetCheck(bool checked);
    bool GetCheck() const { return m_checked; }

    int ControlId() const { return m_controlId; }
    ButtonStyle Style() const { return m_buttonStyle; }
    const std::wstring& Url() const { return m_url; }

public slots:
    // Sent by a radio button of the same group that became checked.
    void OnGroupUncheck();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void PreSubclassWindow();
    void PostUncheckToGroup();

    std::wstring m_url;
    bool m_checked = false;
    ButtonStyle m_buttonStyle = PushButton;
    bool m_hover = false;
    bool m_tracking = false;
    QImage m_bmpNormal;
    QImage m_bmpDown;
    QImage m_bmpDisabled;
    QImage m_bmpMask;
    QImage m_bmpOver;
    QImage m_bmpFocus;
    std::int16_t m_focusMargin = 0;
    ColorRef m_textColor;
    std::optional<QRegion> m_region;
    int m_border = 0;
    std::uint8_t m_kind = 0;
    std::int16_t m_drawMode = 1;
    int m_index = 0;
    int m_blinkPhase = 0;
    int m_blinking = 0;
    std::wstring m_savedText;

    WindowStyle m_style = 0;
    int m_controlId = 0;
    QBasicTimer m_blinkTimer;
};

}  // namespace skin
