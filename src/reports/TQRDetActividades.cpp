// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/TQRDetActividades.h"

#include "reports/Letterhead.h"
#include "reports/engine/Builder.h"

namespace reports {

// Binds the given activities table and builds a page header with letterhead, agent title, page
// number, title and a boxed row of column titles. The detail is one framed 6-high line per table
// row, with separators at the same x positions as the titles.
TQRDetActividades::TQRDetActividades(store::Table& TActividades)
    : Report(QStringLiteral("QRDetActividades")) {
    title = QStringLiteral("Actividades");
    DataSet& act = bind(TActividades);
    const double w = pageWidth();
    ItemBuilder ib;

    Band& header = pageHeader(46);
    addLetterhead(header, w);
    addAgentTitle(header, 15, w);
    addPageNumber(header, 21);
    ib.label(header, QRectF(0, 22, w, 7), QStringLiteral("Actividades"),
             textStyle(14, true, Qt::AlignHCenter));

    // The columns: left edge, width, title lines.
    struct Column {
        double x;
        double width;
        QStringList title;
    };
    // Each x equals the previous x plus its width (0 + 20 = 20, 20 + 12 = 32, …), and the last
    // column ends at 190. The detail rects below repeat these positions, so a change here must be
    // made there too.
    const std::vector<Column> columns = {
        {0, 20, {QStringLiteral("Código"), QStringLiteral("Actividad ")}},
        {20, 12, {QStringLiteral("Div."), QStringLiteral("Entre"), QStringLiteral("Partes")}},
        {32, 30, {QStringLiteral("Mínimo"), QStringLiteral("Legal")}},
        {62, 18, {QStringLiteral("Alicuota")}},
        {80, 20, {QStringLiteral("Período"), QStringLiteral("Vigencia"), QStringLiteral("Desde")}},
        {100, 20, {QStringLiteral("Período"), QStringLiteral("Vigencia"), QStringLiteral("Hasta")}},
        {120, 70, {QStringLiteral("Descripción")}},
    };
    const double top = 31;
    const double titleHeight = 14;
    const double lineHeight = 4.2;
    ib.box(header, QRectF(0, top, w, titleHeight));
    const TextStyle titleStyle = textStyle(8, true, Qt::AlignHCenter);
    for (const Column& c : columns) {
        // The first column gets no separator, because the surrounding box already draws its left
        // edge.
        if (c.x > 0) ib.line(header, QRectF(c.x, top, 0, titleHeight));
        // Titles centred in their box, one label per line.
        double y = top + (titleHeight - c.title.size() * lineHeight) / 2;
        for (const QString& line : c.title) {
            ib.label(header, QRectF(c.x, y, c.width, lineHeight), line, titleStyle);
            y += lineHeight;
        }
    }

    // The frame draws each row's outline; the vertical separators are added 6 high at the title x
    // positions.
    Band& row = detail(act, 6);
    row.frame = true;
    for (const Column& c : columns)
        if (c.x > 0) ib.line(row, QRectF(c.x, 0, 0, 6));
    const TextStyle plain = textStyle(8.5);
    const TextStyle centred = textStyle(8.5, false, Qt::AlignHCenter);
    const TextStyle right = textStyle(8.5, false, Qt::AlignRight);
    ib.data(row, QRectF(1, 0.5, 18, 5), act, QStringLiteral("Codigo_actividad"),
            textStyle(8.5, true));
    ib.data(row, QRectF(20, 0.5, 12, 5), act, QStringLiteral("Divisible"), centred);
    ib.data(row, QRectF(32, 0.5, 29, 5), act, QStringLiteral("Minimo"), right,
            QStringLiteral("$ ###,###,###,##0.00"));
    ib.data(row, QRectF(62, 0.5, 17, 5), act, QStringLiteral("Alicuota"), right,
            QStringLiteral("##0.00%"));
    ib.data(row, QRectF(80, 0.5, 20, 5), act, QStringLiteral("Periodo_desde"), centred);
    ib.data(row, QRectF(100, 0.5, 20, 5), act, QStringLiteral("Periodo_hasta"), centred);
    // Only the description wraps and stretches, so a long description makes its row taller. The
    // separators are still drawn 6 high.
    DataText& description =
        ib.data(row, QRectF(121.5, 0.5, 67.5, 5), act, QStringLiteral("Descripcion"), plain);
    description.wordWrap = true;
    description.stretch = true;
}

} // namespace reports
