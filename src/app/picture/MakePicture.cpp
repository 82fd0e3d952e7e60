// SPDX-License-Identifier: GPL-3.0-or-later
// Paints the picture of the main window and the about box and writes it as a JPEG, at build
// time: a road across a plain under an evening sky, with a round stamp. Shapes only, so the
// result is the same on every machine, with or without fonts.
#include <QCoreApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>

namespace {

// Canvas size in pixels. kHorizon is the height where the sky ends, and the hills, field, road and
// sun are all placed from it.
constexpr int kWidth = 800;
constexpr int kHeight = 560;
constexpr double kHorizon = 300;

// The sky is a vertical gradient down to the horizon. The sun's glow is centred on the horizon at
// x 560 with radius 90, and fades to full transparency at its edge. The pen switched off here
// stays off for hills() and road(), which set only brushes, so those shapes are drawn without
// outlines.
void sky(QPainter& p) {
    QLinearGradient g(0, 0, 0, kHorizon);
    g.setColorAt(0.0, QColor(18, 42, 96));
    g.setColorAt(0.55, QColor(70, 110, 170));
    g.setColorAt(1.0, QColor(236, 178, 104));
    p.fillRect(QRectF(0, 0, kWidth, kHorizon), g);
    QRadialGradient sun(QPointF(560, kHorizon), 90);
    sun.setColorAt(0.0, QColor(255, 236, 180, 230));
    sun.setColorAt(1.0, QColor(255, 200, 120, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sun);
    p.drawEllipse(QPointF(560, kHorizon), 90, 90);
}

// Draws three ridges from back to front. Each is 18 pixels lower than the last, with a longer wave
// and a smaller swing. For example, at x 0 layer 0 sits at 266 + sin(0)·22 = 266, and layer 2 at
// 302 + sin(3.4)·12 ≈ 299. Each path runs along its ridge in steps of 10 pixels up to x 800, then
// closes along the bottom edge.
void hills(QPainter& p) {
    const QColor colours[] = {QColor(58, 86, 92), QColor(46, 96, 70), QColor(38, 110, 56)};
    for (int layer = 0; layer < 3; ++layer) {
        QPainterPath path(QPointF(0, kHeight));
        for (int x = 0; x <= kWidth; x += 10) {
            const double y = kHorizon - 34 + layer * 18 +
                             std::sin(x / (70.0 + 25 * layer) + layer * 1.7) * (22 - 5 * layer);
            path.lineTo(x, y);
        }
        path.lineTo(kWidth, kHeight);
        path.closeSubpath();
        p.setBrush(colours[layer]);
        p.drawPath(path);
    }
    QLinearGradient field(0, kHorizon, 0, kHeight);
    field.setColorAt(0.0, QColor(96, 138, 62));
    field.setColorAt(1.0, QColor(150, 170, 70));
    // The field starts 12 pixels below the horizon and covers the lower part of every ridge, so
    // only their tops show. Its 260-pixel height reaches past the bottom edge and is clipped
    // there.
    p.fillRect(QRectF(0, kHorizon + 12, kWidth, kHeight - kHorizon), field);
}

void road(QPainter& p) {
    // The vanishing point is at (336, 312). The road is 12 pixels wide there and widens to span x
    // 48 to 624 at the bottom edge.
    const QPointF vanish(kWidth * 0.42, kHorizon + 12);
    QPolygonF asphalt;
    asphalt << QPointF(vanish.x() - 6, vanish.y()) << QPointF(vanish.x() + 6, vanish.y())
            << QPointF(kWidth * 0.78, kHeight) << QPointF(kWidth * 0.06, kHeight);
    p.setBrush(QColor(62, 62, 68));
    p.drawPolygon(asphalt);
    // Dashes that shrink towards the horizon.
    p.setBrush(QColor(240, 226, 150));
    // t takes 8 values, from 0.08 to 0.99, and each dash spans t to t + 0.06. Squaring s places
    // the dashes nearer to one another and makes them narrower towards the horizon: at t 0.08 a
    // dash is about 0.06 pixels wide, and near the bottom it is almost 10. The dashes stay on the
    // vertical through the vanishing point. The last dash reaches s 1.05 and is cut at the bottom
    // edge.
    for (double t = 0.08; t < 1.0; t += 0.13) {
        const double t2 = t + 0.06;
        auto at = [&](double s, double half) {
            const double y = vanish.y() + (kHeight - vanish.y()) * s * s;
            const double x = vanish.x() + (kWidth * 0.42 - vanish.x()) * s * s;
            return QPointF(x + half * s * s, y);
        };
        QPolygonF dash;
        dash << at(t, -5) << at(t, 5) << at(t2, 5) << at(t2, -5);
        p.drawPolygon(dash);
    }
}

// The stamp is centred at (670, 120). It has two rings of radius 82 and 66, and 24 ticks every 15
// degrees between radius 46 and 60. Inside is a five-pointed star whose points alternate between
// radius 36 and 15, starting straight up. Every part uses the same translucent red, so the sky
// shows through.
void stamp(QPainter& p) {
    const QPointF c(kWidth - 130, 120);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(168, 30, 40, 210), 7));
    p.drawEllipse(c, 82, 82);
    p.setPen(QPen(QColor(168, 30, 40, 210), 3));
    p.drawEllipse(c, 66, 66);
    for (int i = 0; i < 24; ++i) {
        const double a = i * M_PI / 12;
        p.drawLine(c + QPointF(std::cos(a), std::sin(a)) * 46,
                   c + QPointF(std::cos(a), std::sin(a)) * 60);
    }
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        const double a = -M_PI / 2 + i * M_PI / 5;
        const double r = (i % 2 == 0) ? 36 : 15;
        const QPointF pt = c + QPointF(std::cos(a), std::sin(a)) * r;
        if (i == 0)
            star.moveTo(pt);
        else
            star.lineTo(pt);
    }
    star.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(168, 30, 40, 210));
    p.drawPath(star);
}

} // namespace

// Returns 2 for a wrong argument count, 1 when the JPEG cannot be written, and 0 otherwise.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "uso: %s SALIDA.jpg\n", argv[0]);
        return 2;
    }
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        sky(p);
        hills(p);
        road(p);
        stamp(p);
    }
    QImageWriter writer(QString::fromLocal8Bit(argv[1]), "jpeg");
    // JPEG quality on Qt's 0 to 100 scale.
    writer.setQuality(88);
    if (!writer.write(image)) {
        std::fprintf(stderr, "no se pudo escribir %s: %s\n", argv[1],
                     writer.errorString().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
