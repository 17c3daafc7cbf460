/*
 * Shows the update as a frameless Qt dialog drawn from package pictures and passes the work to its
 * UpdateFlow. HTTP answers and download progress go in, and the flow calls back through the
 * UpdateView methods to set the status, move the skinned bar, schedule wakes and close. DoModal
 * runs SetUp first, which starts the flow, the window-alive flag and the delivery timer only after
 * the pictures and controls are set up. After each answer and on each timer tick the dialog asks
 * the flow to hand over, and it stops the timer once that has happened.
 */
#include "update/UpdateDlg.h"

#include <QApplication>
#include <QBitmap>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>
#include <cstdio>
#include <utility>

#include "platform/ExecutablePath.h"
#include "platform/MessageBox.h"
#include "platform/ProcessSpawn.h"
#include "platform/ScreenGeometry.h"
#include "settings/LauncherConfig.h"
#include "skin/CProgressCtrlST.h"
#include "skin/CxSkinButton.h"
#include "support/Log.h"
#include "support/TickCount.h"
#include "update/UpdateWindowAlive.h"

namespace update {

namespace {

constexpr QPoint StatusTextOrigin{58, 52};
constexpr skin::ColorRef StatusTextColor = 0x2080FF;
constexpr QRgb ColorKey = 0xFFFFFFFF;
// gamePics items 17, 18 and 19 describe the controls.
constexpr size_t ProgressRectItem = 16;
constexpr size_t ProgressTileItem = 17;
constexpr size_t RestartButtonItem = 18;
constexpr skin::ColorRef ProgressTextColor = 0xFAFFFF;
constexpr skin::ColorRef ProgressBackground = 0x040B0B;

}  // namespace

UpdateDlg::UpdateDlg(UpdateHost& host)
    : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint),
      m_host(host),
      m_flow(host, *this, [] { return hoplib::TickCount(); }) {
    // The wake timer is single-shot and restarted by ScheduleWake, so each expiry calls OnWake
    // once and the flow arms any later wake itself.
    m_wakeTimer.setSingleShot(true);
    connect(&m_wakeTimer, &QTimer::timeout, this, [this] { m_flow.OnWake(); });
    m_closeHoldTimer.setSingleShot(true);
    connect(&m_closeHoldTimer, &QTimer::timeout, this, &UpdateDlg::ReleaseClose);
}

UpdateDlg::~UpdateDlg() {
    SetUpdateWindowAlive(false);
    m_deliveryTimer.stop();
}

int UpdateDlg::DoModal() {
    SetUp();
    return exec();
}

bool UpdateDlg::SetUp() {
    m_font = QApplication::font();
    m_font.setBold(true);
    const settings::LauncherConfig& config = m_host.Config();
    // Without the background picture the window keeps its default size and no request is ever
    // sent.
    if (!config.LoadPackageImage("config/update.png", m_background)) {
        return false;
    }
    setFixedSize(m_background.size());
    // White is the colour key: those pixels of the picture are not part of the window.
    setMask(QBitmap::fromImage(m_background.createMaskFromColor(ColorKey, Qt::MaskInColor)));
    const QRect screen = platform::ScreenGeometry();
    // Centred on the screen and clamped to 0: a 600-pixel-wide picture on a 1920-pixel screen goes
    // to x 660, and a picture wider than the screen goes to x 0.
    move(std::max(0, (screen.width() - m_background.width()) / 2),
         std::max(0, (screen.height() - m_background.height()) / 2));
    // The first status text is set before the flow starts, so the first paint already shows it.
    m_statusText = m_flow.InitialStatus();
    if (!CreateControls()) {
        return false;
    }
    // Start fails when the file service cannot bind its port; the alive flag then stays unset, so
    // UpdateFlow ignores any answer, and no delivery timer runs.
    if (m_flow.Start()) {
        SetUpdateWindowAlive(true);
        m_deliveryTimer.start(DeliveryPeriodMs, this);
    }
    return true;
}

bool UpdateDlg::CreateControls() {
    const settings::LauncherConfig& config = m_host.Config();
    QImage style;
    if (!config.LoadPackageImage("config/style.png", style)) {
        return false;
    }
    const auto& pics = config.Settings().gamePics;
    // With fewer than 19 picture items the window runs with no bar or button and the flow is still
    // started; the view methods check m_progress for null.
    if (pics.size() <= RestartButtonItem) {
        hoplib::Log(hoplib::LogLevelError, L"update window: gamePic17-19 missing, no controls");
        return true;
    }
    const settings::GamePicItem& bar = pics[ProgressRectItem];
    const settings::GamePicItem& tile = pics[ProgressTileItem];
    const settings::GamePicItem& button = pics[RestartButtonItem];

    m_progress = new skin::CProgressCtrlST();
    // The item's width and height hold the right and bottom edges: x 20 and width 320 give a bar
    // 300 pixels wide.
    m_progress->Create(skin::StyleChild | skin::StyleVisible | skin::StyleProgressSmooth,
                       QRect(bar.x, bar.y, bar.width - bar.x, bar.height - bar.y), this,
                       ProgressControlId);
    m_progress->SetTextColor(ProgressTextColor);
    m_progress->ShowPercent(true);
    m_progress->SetBkColor(ProgressBackground);
    m_progress->SetBitmap(settings::CropBitmap(style, tile.x, tile.y, tile.width, tile.height),
                          false);
    m_progress->SetRange(0, ProgressRange);
    m_progress->SetStep(ProgressStep);
    m_progress->SetPos(0);

    char name[64];
    // The button's pictures are named by its count, so 5 gives "config/5_n.png" and
    // "config/5_d.png"; 64 bytes hold any int.
    std::snprintf(name, sizeof name, "config/%d_n.png", button.count);
    QImage normal;
    if (!config.LoadPackageImage(name, normal)) {
        return false;
    }
    m_restart = new skin::CxSkinButton();
    m_restart->Create(L"", skin::StyleChild | skin::StyleVisible,
                      QRect(QPoint(button.x, button.y), normal.size()), this, RestartControlId);
    std::snprintf(name, sizeof name, "config/%d_d.png", button.count);
    QImage down;
    if (!config.LoadPackageImage(name, down)) {
        return false;
    }
    m_restart->SetSkin(normal, down, QImage(), QImage(), QImage(), QImage(), 0, 0, 0);
    connect(m_restart, &QAbstractButton::clicked, this, &UpdateDlg::OnRestart);
    return true;
}

void UpdateDlg::OnHttpResult(int kind, bool success, const uint8_t* bytes, size_t count,
                             const std::string& address, const AnswerDetails& details) {
    // The hand-over check follows each answer, so the window closes as soon as the last needed
    // file is stored.
    m_flow.OnHttpResult(kind, success, bytes, count, address, details);
    HandOverIfReady();
}

void UpdateDlg::HandOverIfReady() {
    if (m_flow.HandOverIfReady()) {
        m_deliveryTimer.stop();
    }
}

void UpdateDlg::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_deliveryTimer.timerId()) {
        HandOverIfReady();
        return;
    }
    QDialog::timerEvent(event);
}

void UpdateDlg::OnRestart() {
    // The alive flag is cleared first so the flow ignores answers still in flight; a new launcher
    // process starts only when the executable path is known.
    SetUpdateWindowAlive(false);
    const std::string executable = platform::ExecutablePath();
    if (!executable.empty()) {
        platform::StartProcess({executable});
    }
    reject();
}

void UpdateDlg::SetStatusText(const std::wstring& text) {
    m_statusText = text;
}

void UpdateDlg::StepProgress() {
    if (m_progress != nullptr) {
        m_progress->StepIt();
    }
}

void UpdateDlg::SetProgressPos(int position) {
    if (m_progress != nullptr) {
        m_progress->SetPos(position);
    }
}

int UpdateDlg::ProgressPos() const {
    return m_progress != nullptr ? m_progress->GetPos() : 0;
}

void UpdateDlg::Repaint() {
    // Painted on the next pass of the event loop, once for all changes of a delivery.
    update();
}

void UpdateDlg::ShowMessage(const std::string& text) {
    platform::ShowMessageBox(text, QApplication::applicationName().toStdString());
}

void UpdateDlg::ScheduleWake(int delayMs) {
    // A pending wake that fires no later than asked is kept: with one due in 500 ms, a request for
    // 2000 keeps it and a request for 100 restarts it at 100; negative delays become 0.
    if (m_wakeTimer.isActive() && m_wakeTimer.remainingTime() <= delayMs) {
        return;
    }
    m_wakeTimer.start(std::max(0, delayMs));
}

void UpdateDlg::CloseWindow() {
    // While held, the close is remembered, and the hold timer limits the wait to MaxCloseHoldMs
    // before ReleaseClose rejects.
    if (m_closeHeld) {
        hoplib::Log(hoplib::LogLevelProgress, L"update window waits for the game's player");
        m_closePending = true;
        m_closeHoldTimer.start(MaxCloseHoldMs);
        return;
    }
    reject();
}

void UpdateDlg::ReleaseClose() {
    m_closeHeld = false;
    m_closeHoldTimer.stop();
    // Rejects only when a close was asked for during the hold; after an early release, a later
    // CloseWindow closes at once.
    if (std::exchange(m_closePending, false)) {
        reject();
    }
}

void UpdateDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    hoplib::Log(hoplib::LogLevelProgress, L"update window shown");
}

void UpdateDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!m_background.isNull()) {
        painter.drawImage(0, 0, m_background);
    }
    painter.setFont(m_font);
    painter.setPen(skin::ToQColor(StatusTextColor));
    painter.drawText(QRect(StatusTextOrigin, QPoint(width() - 1, height() - 1)),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     QString::fromStdWString(m_statusText));
}

void UpdateDlg::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            // Return, Enter and Escape are swallowed, so QDialog's default handling cannot accept
            // or close the window from the keyboard.
            event->accept();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

void UpdateDlg::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_dragFrom = event->globalPosition().toPoint();
    }
    event->accept();
}

void UpdateDlg::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragFrom) {
        const QPoint now = event->globalPosition().toPoint();
        // Each move shifts the window by the pointer's travel since the last event: from (100,100)
        // to (110,95) moves it by (10,-5).
        move(pos() + (now - *m_dragFrom));
        m_dragFrom = now;
    }
    event->accept();
}

void UpdateDlg::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_dragFrom.reset();
    }
    event->accept();
}

}  // namespace update
