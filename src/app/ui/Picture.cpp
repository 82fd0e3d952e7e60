// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/Picture.h"

#include <QImageReader>
#include <QPainter>

// The resource lives in a static library: registering it by name is what links it in.
static void registerPictureResource() {
    Q_INIT_RESOURCE(picture);
}

namespace app {

const char* const kPicturePath = ":/picture/sellos.jpg";

QImage picture() {
    // Decoded once: the main window and the about box share it (QImage is shared on copy).
    static const QImage decoded = [] {
        registerPictureResource();
        QImageReader reader(QString::fromLatin1(kPicturePath), "jpeg");
        return reader.read();
    }();
    return decoded;
}

PictureView::PictureView(QImage image, QWidget* parent)
    : QWidget(parent), image_(std::move(image)) {}

QSize PictureView::sizeHint() const {
    return image_.isNull() ? QSize(640, 448) : image_.size();
}

void PictureView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (image_.isNull()) {
        p.fillRect(rect(), palette().window());
        return;
    }
    // Fill the widget keeping the picture's proportions; what overflows is cut evenly on both
    // sides, so the picture stays centred.
    const QSize scaled = image_.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
    const QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2),
                       scaled);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, image_);
}

} // namespace app
