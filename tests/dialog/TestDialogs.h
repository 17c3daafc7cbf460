#pragma once

#include <QImage>
#include <QPainter>
#include <functional>

#include "dialog/CStandardDialog.h"
#include "dialog/CTranslucentDialog.h"
#include "skin/CxSkinButton.h"

namespace launcher_test {

constexpr skin::ColorRef KeyGreen = 0x00FF00;

// A picture whose outer band of the given width is fully transparent; inside, opaque blue with a
// half-transparent red stripe along the top of the opaque part.
inline QImage FramedPicture(const QSize& size, int transparentBand) {
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    const QRect inner = picture.rect().adjusted(transparentBand, transparentBand, -transparentBand,
                                                -transparentBand);
    painter.fillRect(inner, QColor(0, 0, 255));
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRect(inner.left(), inner.top(), inner.width(), 4), QColor(255, 0, 0, 128));
    return picture;
}

// A companion that counts its releases and can carry one skin button.
class TestCompanion : public launcher::CStandardDialog {
public:
    TestCompanion(QWidget* parent, int* releases)
        : CStandardDialog(KeyGreen, parent), releases_(releases) {}

    void ReleaseResources() override {
        ++*releases_;
        delete button;
        button = nullptr;
    }

    skin::CxSkinButton* AddButton(const QRect& rect) {
        button = new skin::CxSkinButton;
        button->Create(L"OK", skin::StyleChild | skin::StyleVisible, rect, this, 201);
        const QImage none;
        button->SetSkin(Solid(rect.size(), QColor(255, 255, 0)),
                        Solid(rect.size(), QColor(0, 128, 0)), none, none, none, none, 1, 0, 0);
        return button;
    }

    std::function<void(QPainter&)> paint;
    skin::CxSkinButton* button = nullptr;

protected:
    void OnPaint(QPainter& painter) override {
        if (paint) {
            paint(painter);
        }
    }

private:
    static QImage Solid(const QSize& size, const QColor& color) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        return image;
    }

    int* releases_;
};

// A translucent dialog whose companion is a TestCompanion, or none.
class TestTranslucentDialog : public launcher::CTranslucentDialog {
public:
    explicit TestTranslucentDialog(const QImage& picture, bool withCompanion = true)
        : CTranslucentDialog(picture, nullptr), withCompanion_(withCompanion) {}

    TestCompanion* Companion() const { return static_cast<TestCompanion*>(StandardDialog()); }

    std::function<void(TestCompanion&)> buildCompanion;
    int ownReleases = 0;
    // Where the companion counts its releases; may outlive the dialog.
    int* releaseCount = &ownReleases;
    int initChildrenCalls = 0;

    using CTranslucentDialog::m_centerWindow;
    using CTranslucentDialog::m_dragAnywhere;
    using CTranslucentDialog::m_renderSuspended;

protected:
    launcher::CStandardDialog* CreateStandardDialog() override {
        if (!withCompanion_) {
            return nullptr;
        }
        auto* companion = new TestCompanion(this, releaseCount);
        companion->m_translucentDlg = this;
        if (buildCompanion) {
            buildCompanion(*companion);
        }
        return companion;
    }
    void OnInitChildren() override { ++initChildrenCalls; }

private:
    bool withCompanion_;
};

}  // namespace launcher_test
