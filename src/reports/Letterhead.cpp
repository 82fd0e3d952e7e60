// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/Letterhead.h"

#include "reports/IssuingAuthority.h"
#include "reports/engine/Builder.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace reports {

// 480 by 360 pixels, the same 4:3 shape as the 24 by 18 mm box it is placed in, so it is not
// stretched.
QImage sealPicture() {
    // Drawn rather than loaded, so there is no picture file to lose: a round seal with a sun.
    QImage img(480, 360, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor navy(31, 56, 100);
    const QPointF centre(240, 180);
    p.setPen(QPen(navy, 14));
    p.setBrush(Qt::NoBrush);
    // The outer ring has radius 165 and a 14-pixel pen; the inner ring has radius 138 and a
    // 5-pixel pen; both are centred on (240, 180).
    p.drawEllipse(centre, 165, 165);
    p.setPen(QPen(navy, 5));
    p.drawEllipse(centre, 138, 138);
    p.setPen(QPen(navy, 9, Qt::SolidLine, Qt::RoundCap));
    // Sixteen rays 22.5 degrees apart, each starting at radius 62; even rays reach 115 and odd
    // rays 95, so long and short rays alternate.
    for (int i = 0; i < 16; ++i) {
        const double a = i * std::numbers::pi / 8;
        p.drawLine(centre + QPointF(std::cos(a), std::sin(a)) * 62,
                   centre + QPointF(std::cos(a), std::sin(a)) * (i % 2 ? 95 : 115));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(navy);
    // A filled disk of radius 48 sits just inside the rays' inner ends at 62.
    p.drawEllipse(centre, 48, 48);
    return img;
}

QStringList authorityLines() {
    return {QString::fromUtf8(kGovernment), QString::fromUtf8(kMinistry),
            QString::fromUtf8(kTaxAuthority)};
}

double addLetterhead(Band& band, double width) {
    band.add<Picture>(QStringLiteral("QRImage1"), QRectF(0, 0, 24, 18), sealPicture());
    // Each line is 4.5 mm tall, stacked from the top, so three lines return 13.5; every line lies
    // between 35 mm margins on both sides.
    double y = 0;
    int n = 1;
    for (const QString& line : authorityLines()) {
        auto& l = band.add<Label>(QStringLiteral("QRLAutoridad%1").arg(n++),
                                  QRectF(35, y, width - 70, 4.5), line);
        l.style.pointSize = 10;
        l.style.bold = true;
        l.style.align = Qt::AlignHCenter;
        y += 4.5;
    }
    return y;
}

void addPageNumber(Band& band, double y) {
    // The positions are fixed rather than taken from a width: the label runs from 140 to 174 mm,
    // aligned right against the number, which runs from 175 to 190 mm.
    band.add<Label>(QStringLiteral("QRLPagina"), QRectF(140, y, 34, 4.5),
                    QStringLiteral("Página N°:"))
        .style = textStyle(8, false, Qt::AlignRight);
    band.add<SystemText>(QStringLiteral("QRSysData1"), QRectF(175, y, 15, 4.5),
                         SystemText::What::PageNumber)
        .style = textStyle(8);
}

void addAgentTitle(Band& band, double y, double width) {
    band.add<Label>(QStringLiteral("QRLAgente"), QRectF(0, y, width, 5),
                    QStringLiteral("Agente de Recaudación e Información de Impuesto de Sellos"))
        .style = textStyle(10, true, Qt::AlignHCenter);
}

} // namespace reports
