#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <vector>

namespace gallery {

// A launcher button as the demo settings place it on the launcher picture.
struct LinkButton {
    int number = 0;  // names its pictures: number_n.png, number_d.png
    QPoint position;
};

// The pictures the gallery shows: the demo package's when present, drawn stand-ins otherwise.
class DemoPictures {
public:
    explicit DemoPictures(const QString& configDir);

    QImage LauncherPicture() const;       // main1.png, per-pixel alpha
    QImage LinkNormal(int number) const;  // number_n.png
    QImage LinkDown(int number) const;    // number_d.png
    std::vector<LinkButton> LinkButtons() const;
    QImage UpdatePicture() const;                // update.png
    QImage StylePiece(const QRect& area) const;  // a piece of style.png
    QImage RestartButton() const;                // 8_n.png
    bool FromPackage() const { return fromPackage_; }

private:
    QImage Load(const QString& name) const;

    QString configDir_;
    bool fromPackage_;
};

}  // namespace gallery
