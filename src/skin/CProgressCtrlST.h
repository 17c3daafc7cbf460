#pragma once

#include <QImage>
#include <QProgressBar>
#include <optional>

#include "skin/ColorRef.h"
#include "skin/WindowStyle.h"

namespace skin {

// A progress bar whose filled part is tiled with a bitmap and which can print the percentage in
// its middle. Without a bitmap it looks like a plain progress bar.
class CProgressCtrlST : public QProgressBar {
    Q_OBJECT

public:
    // Colour reported by SetBkColor while the background colour was never set.
    static constexpr ColorRef DefaultColor = 0xFF000000;

    CProgressCtrlST();

    // Makes this a child of the parent at the rectangle; StyleBorder frames the bar,
    // StyleProgressVertical fills it from the bottom, StyleVisible shows it. False without a
    // parent.
    bool Create(WindowStyle style, const QRect& rect, QWidget* parent, int controlId);

    // Replaces the tile bitmap. Returns 1 and keeps no bitmap when the image has no size, else 0.
    int SetBitmap(const QImage& bitmap, bool redraw);
    void SetRange(int lower, int upper);
    // Each returns the value it replaced.
    int SetStep(int step);
    int SetPos(int pos);
    int StepIt();
    ColorRef SetBkColor(ColorRef color);
    void SetTextColor(ColorRef color);
    void ShowPercent(bool show);

    int ControlId() const { return m_controlId; }
    int GetPos() const { return m_pos; }
    int GetRange() const { return m_range; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ShowPosition();

    ColorRef m_textColor = 0xFFFFFF;
    int m_showPercent = 0;
    int m_lower = 0;
    int m_upper = 100;
    int m_range = 100;
    int m_step = 10;
    int m_pos = 0;
    QImage m_bitmap;
    int m_bmpWidth = 0;
    int m_bmpHeight = 0;

    WindowStyle m_style = 0;
    int m_controlId = 0;
    std::optional<ColorRef> m_bkColor;
};

}  // namespace skin
