#pragma once

#include <QBasicTimer>
#include <QDialog>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QTimer>
#include <optional>
#include <string>

#include "update/UpdateFlow.h"
#include "update/UpdateHost.h"
#include "update/UpdateView.h"

namespace skin {
class CProgressCtrlST;
class CxSkinButton;
}  // namespace skin

namespace update {

// The small borderless progress window between the launcher and the game: its logic is
// UpdateFlow; this class draws it, takes the mouse and keys, and delivers the HTTP completions.
class UpdateDlg : public QDialog, public UpdateView {
    Q_OBJECT

public:
    static constexpr int ProgressControlId = 350;
    static constexpr int RestartControlId = 352;
    static constexpr int DeliveryTimerId = 100;
    static constexpr int DeliveryPeriodMs = 1000;

    explicit UpdateDlg(UpdateHost& host);
    ~UpdateDlg() override;

    // The longest the window stays after the update for the next window to get ready.
    static constexpr int MaxCloseHoldMs = 30000;

    void SetUrl(const std::string& url) { m_flow.SetUrl(url); }
    // With hold, the window stays open after the update until ReleaseClose (at most
    // MaxCloseHoldMs), so that the next window gets ready behind it instead of opening late onto
    // an empty screen.
    void HoldClose(bool hold) {
        m_closeHeld = hold;
        m_closePending = false;
    }
    void ReleaseClose();
    // Sets the window up and runs it modally; returns the dialog's result.
    int DoModal();

    // Completions of request kinds 1 to 5, routed by the application object.
    void OnHttpResult(int kind, bool success, const uint8_t* bytes, size_t count,
                      const std::string& address, const AnswerDetails& details);

    // Bytes so far of a running download of kind 3 or 4, on the user-interface thread.
    void OnDownloadProgress(int kind, const DownloadBytes& bytes) {
        m_flow.OnDownloadProgress(kind, bytes);
    }

    const std::wstring& StatusText() const { return m_statusText; }
    const UpdateFlow& Flow() const { return m_flow; }

    // UpdateView
    void SetStatusText(const std::wstring& text) override;
    void StepProgress() override;
    void SetProgressPos(int position) override;
    int ProgressPos() const override;
    void Repaint() override;
    void ShowMessage(const std::string& text) override;
    void ScheduleWake(int delayMs) override;
    void CloseWindow() override;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    // The window set-up; false when it stopped early (the window stays, nothing is requested).
    bool SetUp();
    bool CreateControls();
    // Hands over when both files are current (after each answer, and on the timer for what the
    // flow learns otherwise).
    void HandOverIfReady();
    void OnRestart();

    UpdateHost& m_host;
    UpdateFlow m_flow;
    QFont m_font;
    std::wstring m_statusText;
    QImage m_background;
    skin::CProgressCtrlST* m_progress = nullptr;
    skin::CxSkinButton* m_restart = nullptr;
    std::optional<QPoint> m_dragFrom;
    QBasicTimer m_deliveryTimer;
    QTimer m_wakeTimer;
    QTimer m_closeHoldTimer;
    bool m_closeHeld = false;
    bool m_closePending = false;
};

}  // namespace update
