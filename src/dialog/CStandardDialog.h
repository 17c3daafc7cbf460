#pragma once

#include <QBrush>
#include <QDialog>
#include <QImage>

#include "skin/ColorRef.h"

namespace launcher {

class CTranslucentDialog;

// The companion of a translucent window: a surface of the same size lying exactly on it that
// carries the real controls. Its own background is the key colour, and every key-coloured pixel of
// its surface is invisible, so only the controls and what a subclass paints show over the picture.
// Clicks on its own surface go through to the picture.
class CStandardDialog : public QDialog {
    Q_OBJECT

public:
    CStandardDialog(skin::ColorRef keyColor, QWidget* parent);

    // Makes the dialog a surface of the parent given at construction, initialises it and shows it.
    void CreateModeless();

    // A subclass destroys the controls and other resources it created; runs more than once.
    virtual void ReleaseResources() {}

    // Enter and Esc handling and other closing requests end up here.
    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

    skin::ColorRef KeyColor() const { return m_keyColor; }

    // The window this dialog overlays; set by whoever creates it, not owned.
    CTranslucentDialog* m_translucentDlg = nullptr;

protected:
    virtual bool OnInitDialog();
    // Closing the companion closes the window it rides on first.
    virtual void OnOK();
    virtual void OnCancel();
    // Paints the dialog's own surface, which starts filled with the key colour; pixels left in or
    // painted with the key colour stay invisible.
    virtual void OnPaint(QPainter& painter);

    void paintEvent(QPaintEvent* event) final;

    skin::ColorRef m_keyColor;
    QBrush m_keyBrush;

private:
    void CloseOwner();
};

}  // namespace launcher
