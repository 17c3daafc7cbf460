#pragma once

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <cstdint>
#include <optional>
#include <vector>

#include "dialog/CTranslucentElement.h"
#include "dialog/IRenderListener.h"

namespace launcher {

class CStandardDialog;

// How the composed picture is laid over what is behind the window.
struct BlendFunction {
    std::uint8_t BlendOp = 0;
    std::uint8_t BlendFlags = 0;
    std::uint8_t SourceConstantAlpha = 0;  // whole-window opacity, 255 = opaque
    std::uint8_t AlphaFormat = 0;          // AcSrcAlpha: use the picture's per-pixel alpha
};
constexpr std::uint8_t AcSrcOver = 0;
constexpr std::uint8_t AcSrcAlpha = 1;

// A borderless window that shows a picture with per-pixel alpha: fully transparent pixels show
// the desktop and let clicks through, half-transparent ones blend. It carries no controls itself;
// its companion (CreateStandardDialog) lies on it, carries them and moves, sizes and closes with
// it. A left press on the picture moves the window.
class CTranslucentDialog : public QDialog, public IRenderListener {
    Q_OBJECT

public:
    // Takes the background picture; its size is the window's size.
    CTranslucentDialog(const QImage& background, QWidget* parent);
    ~CTranslucentDialog() override;

    // Creates the window (first show does too) and runs it modally; returns the dialog's result.
    int DoModal();

    // Composes the background and the visible elements and shows the result.
    void Render();
    // Renders unless render requests are suspended.
    void OnRenderRequest() override;

    void RegisterElement(CTranslucentElement* element);
    void UnregisterElement(CTranslucentElement* element);

    CStandardDialog* StandardDialog() const { return m_standardDlg; }
    const QImage& RenderedFrame() const { return m_frame; }

    void setVisible(bool visible) override;

protected:
    // Constructs the companion (key colour, this dialog as parent), or returns null for none.
    virtual CStandardDialog* CreateStandardDialog() = 0;
    // Called once while the dialog initialises, before the first render.
    virtual void OnInitChildren() = 0;
    virtual bool OnInitDialog();
    // Creates the companion and initialises the window unless that happened already; the first
    // show does it too.
    void EnsureCreated();

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    BlendFunction m_blend;
    QImage m_background;
    bool m_dragAnywhere = true;
    bool m_centerWindow = true;
    bool m_renderSuspended = false;
    CStandardDialog* m_standardDlg = nullptr;
    std::vector<CTranslucentElement*> m_renderList;

private:
    void OnCreate();
    void WatchCompanionChild(QObject* child);
    void ScheduleShapeUpdate();
    void UpdateShape();

    bool m_created = false;
    bool m_shapeUpdatePending = false;
    QImage m_frame;
    // Set while the window follows the mouse itself because the window manager cannot move it.
    std::optional<QPoint> m_dragOffset;
};

}  // namespace launcher
