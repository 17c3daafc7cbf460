/*
 * Shows a frameless window whose background and registered elements are composed into one frame,
 * painted with source composition and shaped so that only visible pixels and companion controls
 * take input. Creation is lazy: the first show, which DoModal's exec also triggers, runs OnCreate
 * to build the companion and then OnInitDialog to set the blend, let the subclass register
 * elements and render. Events on the companion and on its widget children reach the event filter,
 * which folds them into one queued shape update. Dragging hands the move to the window manager
 * when it accepts, and otherwise follows the mouse.
 */
#include "dialog/CTranslucentDialog.h"

#include <QChildEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>
#include <algorithm>
#include <utility>

#include "dialog/AlphaRegion.h"
#include "dialog/CStandardDialog.h"
#include "dialog/WindowPlacement.h"
#include "platform/WorkArea.h"
#include "skin/WindowRegion.h"

namespace launcher {

CTranslucentDialog::CTranslucentDialog(const QImage& background, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint), m_background(background) {
    setAttribute(Qt::WA_TranslucentBackground);
}

CTranslucentDialog::~CTranslucentDialog() {
    // exchange clears the member first, so code run while the companion goes sees no companion.
    if (CStandardDialog* companion = std::exchange(m_standardDlg, nullptr)) {
        companion->removeEventFilter(this);
        companion->ReleaseResources();
        // The companion is a surface of this window: closing it is hiding it, without its
        // OnCancel reaching back into this window while it goes.
        companion->hide();
        delete companion;
    }
}

int CTranslucentDialog::DoModal() {
    return exec();
}

void CTranslucentDialog::setVisible(bool visible) {
    if (visible) {
        // Creation runs before the window is shown, so the companion and the geometry exist for
        // the first show.
        EnsureCreated();
    }
    QDialog::setVisible(visible);
}

void CTranslucentDialog::EnsureCreated() {
    if (!m_created) {
        // Set before the calls, so a show from inside OnCreate or OnInitDialog does not run them
        // again.
        m_created = true;
        OnCreate();
        OnInitDialog();
    }
}

void CTranslucentDialog::OnCreate() {
    QPoint origin = pos();
    const QSize size = m_background.size();
    if (m_centerWindow) {
        // Centred on the work area; otherwise the window keeps its current position.
        origin = CenteredOrigin(platform::WorkArea(), size);
    }
    m_standardDlg = CreateStandardDialog();
    if (m_standardDlg != nullptr) {
        m_standardDlg->installEventFilter(this);
        // ChildAdded only reports children added later, so those already present are watched here.
        for (QObject* child : m_standardDlg->children()) {
            WatchCompanionChild(child);
        }
        // A child surface, so it sits at the window's own origin with the window's size.
        m_standardDlg->setGeometry(QRect(QPoint(0, 0), size));
        m_standardDlg->CreateModeless();
    }
    setGeometry(QRect(origin, size));
}

bool CTranslucentDialog::OnInitDialog() {
    // Whole-window opacity 255 together with the picture's per-pixel alpha.
    m_blend = BlendFunction{AcSrcOver, 0, 255, AcSrcAlpha};
    OnInitChildren();
    Render();
    return true;
}

void CTranslucentDialog::Render() {
    const QSize size = m_background.size();
    if (size.isEmpty()) {
        return;
    }
    QImage frame(size, QImage::Format_ARGB32_Premultiplied);
    // Starting transparent keeps pixels the background leaves uncovered transparent.
    frame.fill(Qt::transparent);
    {
        QPainter painter(&frame);
        painter.drawImage(QRect(QPoint(0, 0), size), m_background);
        for (CTranslucentElement* element : m_renderList) {
            if (element->m_visible) {
                element->Draw(painter);
            }
        }
    }
    m_frame = frame;
    // The shape follows the new frame.
    UpdateShape();
    update();
}

void CTranslucentDialog::OnRenderRequest() {
    // While suspended, element changes show only at the next explicit Render.
    if (!m_renderSuspended) {
        Render();
    }
}

void CTranslucentDialog::RegisterElement(CTranslucentElement* element) {
    // Lets the element's RequestRender reach OnRenderRequest.
    element->m_listener = this;
    m_renderList.push_back(element);
}

void CTranslucentDialog::UnregisterElement(CTranslucentElement* element) {
    element->m_listener = nullptr;
    // Removes only the first occurrence, so an element registered twice stays listed once.
    const auto found = std::find(m_renderList.begin(), m_renderList.end(), element);
    if (found != m_renderList.end()) {
        m_renderList.erase(found);
    }
}

void CTranslucentDialog::paintEvent(QPaintEvent*) {
    if (m_frame.isNull()) {
        return;
    }
    QPainter painter(this);
    // Source mode replaces the window's pixels, alpha included, instead of blending them over what
    // was painted before.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setOpacity(m_blend.SourceConstantAlpha / 255.0);
    if (m_blend.AlphaFormat == AcSrcAlpha) {
        painter.drawImage(0, 0, m_frame);
    } else {
        // Without per-pixel alpha, the frame is drawn as opaque RGB32.
        painter.drawImage(0, 0, m_frame.convertToFormat(QImage::Format_RGB32));
    }
}

void CTranslucentDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (m_standardDlg != nullptr) {
        // Keeps the companion covering the whole window.
        m_standardDlg->resize(size());
    }
}

void CTranslucentDialog::mousePressEvent(QMouseEvent* event) {
    if (m_dragAnywhere && event->button() == Qt::LeftButton) {
        // When the window manager refuses the move, the offset from window origin to cursor is
        // kept: pressing at (500, 300) with the window at (400, 250) stores (100, 50), and the
        // cursor at (600, 320) then moves the window to (500, 270).
        const bool movedBySystem = windowHandle() != nullptr && windowHandle()->startSystemMove();
        if (!movedBySystem) {
            m_dragOffset = event->globalPosition().toPoint() - pos();
        }
    }
    QDialog::mousePressEvent(event);
}

void CTranslucentDialog::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragOffset && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - *m_dragOffset);
    }
    QDialog::mouseMoveEvent(event);
}

void CTranslucentDialog::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_dragOffset.reset();
    }
    QDialog::mouseReleaseEvent(event);
}

void CTranslucentDialog::WatchCompanionChild(QObject* child) {
    // Only widgets are watched; non-widget children never affect the shape.
    if (child->isWidgetType()) {
        child->installEventFilter(this);
    }
}

bool CTranslucentDialog::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ChildAdded:
            // Only direct children of the companion are watched, but a child added anywhere
            // watched still changes the shape.
            if (watched == m_standardDlg) {
                WatchCompanionChild(static_cast<QChildEvent*>(event)->child());
            }
            ScheduleShapeUpdate();
            break;
        case QEvent::ChildRemoved:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
            ScheduleShapeUpdate();
            break;
        default:
            break;
    }
    // Events are only observed here, never consumed.
    return QDialog::eventFilter(watched, event);
}

void CTranslucentDialog::ScheduleShapeUpdate() {
    // Any number of events in one pass produce a single UpdateShape, run later once geometry has
    // settled.
    if (m_shapeUpdatePending) {
        return;
    }
    m_shapeUpdatePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_shapeUpdatePending = false;
            UpdateShape();
        },
        Qt::QueuedConnection);
}

void CTranslucentDialog::UpdateShape() {
    // The window takes input and shows pixels only where the picture is not fully transparent or
    // a control of the companion lies; everywhere else clicks reach what is behind it.
    if (m_frame.isNull()) {
        return;
    }
    QRegion shape = AlphaRegion(m_frame);
    // Controls count only while the companion is shown; separate windows are not part of this
    // window's shape.
    if (m_standardDlg != nullptr && !m_standardDlg->isHidden()) {
        for (QObject* child : m_standardDlg->children()) {
            auto* control = qobject_cast<QWidget*>(child);
            if (control != nullptr && !control->isHidden() && !control->isWindow()) {
                shape +=
                    skin::ShapedRegion(*control).translated(control->pos() + m_standardDlg->pos());
            }
        }
    }
    skin::SetWindowRegion(*this, shape);
}

}  // namespace launcher
