// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QWidget>

namespace app {

// The program's picture, read through the JPEG image plugin; a null image when the plugin is
// missing.
QImage picture();
// Where the picture lives among the program's resources.
extern const char* const kPicturePath;

// Shows an image centred and scaled to fill the widget, as the main window's background.
class PictureView : public QWidget {
public:
    explicit PictureView(QImage image, QWidget* parent = nullptr);
    const QImage& image() const { return image_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
};

} // namespace app
