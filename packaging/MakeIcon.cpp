// SPDX-License-Identifier: GPL-3.0-or-later
// Paints the program's icon, a receipt under a round rubber stamp, at each size the desktop
// asks for: MakeIcon DIR SIZE... writes DIR/SIZExSIZE/apps/tramvel.png for each SIZE.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

// Drawn on a 256 × 256 canvas, scaled to `size`.
QImage paintIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 256.0, size / 256.0);

    // The receipt: a sheet with a folded corner and its printed lines.
    QPainterPath sheet;
    sheet.moveTo(44, 16);
    sheet.lineTo(168, 16);
    sheet.lineTo(212, 60);
    sheet.lineTo(212, 240);
    sheet.lineTo(44, 240);
    sheet.closeSubpath();
    p.setPen(QPen(QColor(0x2b, 0x4c, 0x7e), 8));
    p.setBrush(QColor(0xfa, 0xfa, 0xf5));
    p.drawPath(sheet);
    p.setBrush(QColor(0xd9, 0xe2, 0xf0));
    p.drawPolygon(QPolygonF({QPointF(168, 16), QPointF(168, 60), QPointF(212, 60)}));
    p.setPen(QPen(QColor(0x2b, 0x4c, 0x7e), 10, Qt::SolidLine, Qt::RoundCap));
    for (int y : {86, 114, 142})
        p.drawLine(72, y, y == 86 ? 140 : 184, y);

    // The stamp: a red ring with the peso sign, slightly turned as a stamp lands.
    p.translate(170, 182);
    p.rotate(-14);
    const QColor red(0xc0, 0x1f, 0x2b);
    p.setPen(QPen(red, 12));
    p.setBrush(QColor(0xc0, 0x1f, 0x2b, 40));
    p.drawEllipse(QPointF(0, 0), 62, 62);
    p.setPen(QPen(red, 5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(0, 0), 46, 46);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(64);
    p.setFont(font);
    p.setPen(red);
    p.drawText(QRectF(-46, -46, 92, 92), Qt::AlignCenter, QStringLiteral("$"));
    return image;
}

} // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "uso: MakeIcon DIR TAMAÑO...\n");
        return 1;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    for (int i = 2; i < argc; ++i) {
        const int size = QByteArray(argv[i]).toInt();
        const QString dir = QStringLiteral("%1x%1/apps").arg(size);
        if (size <= 0 || !root.mkpath(dir) ||
            !paintIcon(size).save(root.filePath(dir + QStringLiteral("/tramvel.png")))) {
            std::fprintf(stderr, "no se pudo escribir el icono de %s\n", argv[i]);
            return 1;
        }
    }
    return 0;
}
