#pragma once

#include <QDialog>
#include <QRegion>
#include <QTimer>
#include <functional>
#include <memory>

#include "settings/LauncherConfig.h"

namespace game {
class CShockwaveFlash;
}

namespace launcher {

// The Flash launcher: the package's launcher movie over the whole screen, its white see-through
// and click-through, so only the movie's artwork shows over the desktop. The movie drives it:
// its calls open links, quit, minimise or end the intro, which hands over to the translucent
// launcher; its command channel can only quit.
class CFlashDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int FlashControlId = 500;
    static constexpr int MinimiseCommandId = 202;
    static constexpr int CloseCommandId = 203;
    // Results of DoModal.
    static constexpr int IdOk = 1;
    static constexpr int IdCancel = 2;
    // Every pure-white pixel is invisible and lets the mouse through.
    static constexpr QRgb ColorKey = 0xffffff;
    // How often the see-through region follows what the movie paints: the player repaints all the
    // time, and reading the window back is the costly part, so a still picture or a mouse left
    // alone is looked at less often.
    static constexpr int ColorKeyRefreshMs = 200;
    static constexpr int ColorKeyIdleRefreshMs = 1000;
    static constexpr int ColorKeyIdleAfter = 5;
    static constexpr const char* MovieEntry = "config/launcher.swf";

    // showTranslucentLauncher runs the translucent launcher modally ("end").
    CFlashDialog(const settings::LauncherConfig& config,
                 std::function<int()> showTranslucentLauncher, QWidget* parent = nullptr);
    ~CFlashDialog() override;

    // Builds the window, shows it and runs it until it ends: IdOk or IdCancel.
    int DoModal();

    game::CShockwaveFlash* Flash() const { return m_flash.get(); }
    bool LeftButtonDown() const { return m_leftButtonDown; }

    // The movie's external-interface call, by its request text.
    void OnFlashCall(const QString& request);
    // The movie's command channel.
    void OnFSCommand(const QString& command, const QString& args);

    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

protected:
    // False when the launcher cannot show its movie: no player.
    bool OnInitDialog();
    // Closes the owner window too, if there is one.
    void OnOK();
    void OnCancel();
    void OnMinimize();
    // Builds the see-through region from what the window shows now.
    void RefreshColorKey();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool IsOwnWidget(QObject* object) const;
    // The mouse rules; true when the event is consumed.
    bool FilterMouse(QEvent& event);

    const settings::LauncherConfig& m_config;
    std::function<int()> m_showTranslucentLauncher;
    bool m_leftButtonDown = false;
    std::unique_ptr<game::CShockwaveFlash> m_flash;
    QTimer m_colorKeyTimer;
    QRegion m_shownRegion;
    int m_unchangedRefreshes = 0;
};

}  // namespace launcher
