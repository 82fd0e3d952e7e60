// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/DeclarationParts.h"

#include "store/Query.h"
#include "store/Table.h"

namespace reports {

// The query is closed first so that the new values take effect when it opens. Parameters are bound
// by position: 0 is the agent, 1 the year and 2 the period.
void openForDeclaration(store::Query& query, const store::Table& declaraciones) {
    query.close();
    int i = 0;
    for (const char* field : {"Agente_id", "Anio", "Anticipo"})
        query.setParam(i++, declaraciones.field(QLatin1String(field)).value());
    query.open();
}

void addAgentBlock(ItemBuilder& ib, Band& band, DataSet& agente, double y, double width,
                   const QString& localidad) {
    const TextStyle plain = textStyle(9);
    const TextStyle bold = textStyle(9, true);
    // Two boxes 11 mm tall with a 1 mm gap between them, so the block spans y to y+23; each box
    // holds two 5 mm text lines, at +0.5 and +5.5 from its top.
    ib.box(band, QRectF(0, y, width, 11));
    ib.box(band, QRectF(0, y + 12, width, 11));
    // The address box's second line is split at the middle. With width 190, half is 95: the town
    // runs from 72 to 147 mm, "Provincia :" from 149 to 169, and the province from 169 to 188,
    // ending 2 mm short of the right edge.
    const double half = width / 2;
    ib.label(band, QRectF(2, y + 0.5, 28, 5), QStringLiteral("Razón Social: "), plain);
    // Each free-text value stretches to 2 mm before the right edge, because its width is the band
    // width minus its left edge minus 2.
    ib.freeText(band, QRectF(30, y + 0.5, width - 32, 5), agente, QStringLiteral("Razon_Social"),
                bold);
    ib.label(band, QRectF(2, y + 5.5, 20, 5), QStringLiteral("C.U.I.T. :"), plain);
    ib.data(band, QRectF(22, y + 5.5, 36, 5), agente, QStringLiteral("Cuit"), plain);
    ib.label(band, QRectF(60, y + 5.5, 30, 5), QStringLiteral("Sujeto/Actividad:"), plain);
    ib.freeText(band, QRectF(90, y + 5.5, width - 92, 5), agente,
                QStringLiteral("Cod_Actividad_Look"), plain);
    ib.label(band, QRectF(2, y + 12.5, 32, 5), QStringLiteral("Domicilio Fiscal : "), plain);
    ib.freeText(band, QRectF(34, y + 12.5, width - 36, 5), agente,
                QStringLiteral("Domicilio_Fiscal"), plain);
    ib.label(band, QRectF(2, y + 17.5, 20, 5), QStringLiteral("C. Postal : "), plain);
    ib.data(band, QRectF(22, y + 17.5, 18, 5), agente, QStringLiteral("CP_Fiscal"), plain);
    ib.label(band, QRectF(42, y + 17.5, 30, 5), localidad, plain);
    ib.freeText(band, QRectF(72, y + 17.5, half - 20, 5), agente,
                QStringLiteral("Localidad_Fiscal"), plain);
    ib.label(band, QRectF(half + 54, y + 17.5, 20, 5), QStringLiteral("Provincia :"), plain);
    ib.freeText(band, QRectF(half + 74, y + 17.5, half - 76, 5), agente,
                QStringLiteral("Provincia_Fiscal"), plain);
}

void addPeriodLine(ItemBuilder& ib, Band& band, DataSet& declaracion, double y, double width,
                   const QString& anio, const QString& anticipo, const QString& fecha) {
    const TextStyle bold = textStyle(9, true);
    // A grey box 6 mm tall; year, period and date each start a third of the width apart, at 2 mm,
    // width/3 and 2·width/3.
    ib.box(band, QRectF(0, y, width, 6), QColor(200, 200, 200));
    ib.label(band, QRectF(2, y + 0.5, 14, 5), anio, bold);
    ib.data(band, QRectF(16, y + 0.5, 20, 5), declaracion, QStringLiteral("Anio"), bold);
    ib.label(band, QRectF(width / 3, y + 0.5, 20, 5), anticipo, bold);
    ib.data(band, QRectF(width / 3 + 20, y + 0.5, 15, 5), declaracion, QStringLiteral("Anticipo"),
            bold);
    ib.label(band, QRectF(width * 2 / 3, y + 0.5, 16, 5), fecha, bold);
    // The date is a system value, not a field, so the print shows the day the report was made
    // rather than a stored date.
    band.add<SystemText>(QStringLiteral("QRSysFecha"), QRectF(width * 2 / 3 + 16, y + 0.5, 25, 5),
                         SystemText::What::Date)
        .style = bold;
}

} // namespace reports
