// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/OperationListing.h"

#include "reports/DeclarationParts.h"
#include "reports/Letterhead.h"
#include "reports/engine/Builder.h"
#include "store/TDModulo.h"

#include <vector>

namespace reports {

namespace {

// The money mask for the totals, matching the masks the figure columns use themselves.
const QString kMoney = QStringLiteral("$ #,##0.00");
const QColor kGrey(200, 200, 200);

// One listing column: its width in millimetres, two title lines (an empty second line puts the
// first in the middle), the field of the rows, its display mask and its alignment.
struct Column {
    double width;
    const char* first;
    const char* second;
    const char* field;
    const char* mask;
    Qt::Alignment align;
};

std::vector<Column> columnsOf(ListingKind kind) {
    // The declared listing has the 6 mm Anul. column. Without it, Actividad and Patente are 2 and
    // 4 mm wider, so both kinds add up to the same 277 mm.
    const bool declared = kind == ListingKind::Declared;
    // Each figure column holds its largest value in the smallest print (an amount of twelve
    // digits, "$ 999 999 999 999.99") and its title; the room left goes to the codes.
    std::vector<Column> c = {
        {declared ? 11.0 : 13.0, "Actividad", "", "CODIGO_ACTIVIDAD", "", Qt::AlignLeft},
        {declared ? 13.8 : 17.8, "Patente", "", "patente", "", Qt::AlignLeft},
        {14, "Fecha", "Operación", "FECHA_OPERACION", "", Qt::AlignHCenter},
        {6, "Anul.", "", "ANULADO", "", Qt::AlignHCenter},
        {16.5, "Número", "Comprobante", "NUMERO_COMPROBANTE", "0000000000", Qt::AlignHCenter},
        {15, "Número", "Recibo", "NUMERO_RECIBO", "", Qt::AlignHCenter},
        {17.5, "Fecha", "Actualización", "FECHA_ACTUALIZACION", "", Qt::AlignHCenter},
        {24.6, "Base", "Imponible", "BASE_IMPONIBLE", "$ #,##0.00", Qt::AlignRight},
        {11, "Alicuota", "", "ALICUOTA", "##0.00%", Qt::AlignRight},
        {24.6, "Mínimo", "Legal", "MINIMO", "$ #,##0.00", Qt::AlignRight},
        {24.6, "Complemento", "al Mínimo", "COMPLEMENTO_MINIMO", "$ #,##0.00", Qt::AlignRight},
        {24.6, "Impuesto", "Sellos", "IMPUESTO_SELLOS", "$ #,##0.00", Qt::AlignRight},
        {24.6, "Intereses", "", "INTERESES", "$ #,##0.00", Qt::AlignRight},
        {24.6, "Recargo", "x Mora", "RECARGO_X_MORA", "$ #,##0.00", Qt::AlignRight},
        {24.6, "Total Retenido", "", "TOTAL_IMPUESTO_RETENIDO", "$ #,##0.00", Qt::AlignRight},
    };
    // Index 3 is Anul.; erasing it keeps the other columns in their order.
    if (!declared) c.erase(c.begin() + 3);
    return c;
}

} // namespace

void layOutOperationListing(Report& report, store::TDModulo& dm, DataSet& rows, ListingKind kind) {
    const bool declared = kind == ListingKind::Declared;
    report.orientation = QPageLayout::Landscape;
    DataSet& agente = report.bind(*dm.TAgentes);
    const double w = report.pageWidth();
    ItemBuilder ib;
    const TextStyle bold = textStyle(9, true);

    Band& header = report.pageHeader(0); // its height follows from what it holds
    ib.label(header, QRectF(0, 0, w, 4.5),
             QStringLiteral("Copia No Válida para Presentación ante la V.R.E.L."),
             textStyle(8, true, Qt::AlignRight));
    // The letterhead sits below the caption, so it goes on a band of its own height offset.
    const double top = 5;
    // The seal, the authority lines and the page number use the sizes of addLetterhead and
    // addPageNumber, but shifted down by top, with the page number measured back from the right
    // edge w.
    header.add<Picture>(QStringLiteral("QRImage1"), QRectF(0, top, 24, 18), sealPicture());
    int n = 0;
    for (const QString& line : authorityLines()) {
        ib.namedLabel(header, QStringLiteral("QRLAutoridad%1").arg(n + 1),
                      QRectF(35, top + 4.5 * n, w - 70, 4.5), line,
                      textStyle(10, true, Qt::AlignHCenter));
        ++n;
    }
    header
        .add<Label>(QStringLiteral("QRLPagina"), QRectF(w - 50, top, 34, 4.5),
                    QStringLiteral("Página N°:"))
        .style = textStyle(8, false, Qt::AlignRight);
    header
        .add<SystemText>(QStringLiteral("QRSysData1"), QRectF(w - 15, top, 15, 4.5),
                         SystemText::What::PageNumber)
        .style = textStyle(8);
    // top+15 clears the three 4.5 mm authority lines, which end at 18.5, plus a 1.5 mm gap.
    double y = top + 15;
    ib.label(header, QRectF(0, y, w, 5),
             QStringLiteral("Agente de Recaudación e Información de Impuesto de Sellos - "
                            "Registro del Automotor"),
             textStyle(10, true, Qt::AlignHCenter));
    y += 5.5;
    // Trace: for a declaration y goes 20, 25.5, 32, 39.5, 64.5, 71.5, 77.5, giving a header 87.5
    // mm tall; otherwise y goes 20, 25.5, 33, 58, 64, giving 74 mm.
    if (declared) {
        ib.label(header, QRectF(0, y, w, 6), QStringLiteral("Declaración Jurada"),
                 textStyle(12, true, Qt::AlignHCenter));
        y += 6.5;
    }
    ib.label(header, QRectF(0, y, w, 6),
             declared ? QStringLiteral("Resumen de Operaciones")
                      : QStringLiteral("Resumen de Operaciones No Declaradas"),
             textStyle(12, true, Qt::AlignHCenter));
    y += 7.5;
    addAgentBlock(ib, header, agente, y, w, QStringLiteral("Localidad : "));
    // The agent block's two boxes take 23 mm, and 2 mm more are left as a gap.
    y += 25;
    // The declaration is bound only for a declared listing; the null pointer is only reached under
    // declared.
    DataSet* decl = declared ? &report.bind(*dm.TDecl_juradas) : nullptr;
    if (declared) {
        addPeriodLine(ib, header, *decl, y, w, QStringLiteral("Año : "),
                      QStringLiteral("Anticipo : "), QStringLiteral("Fecha :"));
        y += 7;
    }
    ib.label(header, QRectF(0, y, 80, 5), QStringLiteral("Detalles de las operaciones"),
             textStyle(10, true, Qt::AlignLeft, true));
    y += 6;
    const std::vector<Column> columns = columnsOf(kind);
    // A grey title box 9 mm tall; the header ends 1 mm below it.
    ib.box(header, QRectF(0, y, w, 9), kGrey);
    SubDetail& line = report.addSubDetail(QStringLiteral("QRSubDetail1"), rows, 5);
    header.height = y + 10;
    const TextStyle titleStyle = textStyle(7, true, Qt::AlignHCenter);
    const TextStyle cell = textStyle(7);
    double x = 0;
    // The left edges and widths are kept so that each total can be placed under its own column.
    std::vector<std::pair<double, double>> at; // left edge and width of each column
    for (const Column& c : columns) {
        at.emplace_back(x, c.width);
        // A two-line title is placed at 0.3 and 4.5 mm into the 9 mm box; a one-line title at 2.4
        // mm, which centres it.
        if (*c.second) {
            ib.label(header, QRectF(x, y + 0.3, c.width, 4.2), QString::fromUtf8(c.first),
                     titleStyle);
            ib.label(header, QRectF(x, y + 4.5, c.width, 4.2), QString::fromUtf8(c.second),
                     titleStyle);
        } else {
            ib.label(header, QRectF(x, y + 2.4, c.width, 4.2), QString::fromUtf8(c.first),
                     titleStyle);
        }
        TextStyle s = cell;
        s.align = c.align;
        // Each cell is inset 0.3 mm from both sides of its column.
        ib.data(line, QRectF(x + 0.3, 0.3, c.width - 0.6, 4.4), rows, QString::fromLatin1(c.field),
                s, QString::fromLatin1(c.mask));
        x += c.width;
    }

    // The totals under their columns: sums over the printed lines, and for a declaration its
    // own stored total rather than a sum.
    Band& totals = report.summary(9);
    ib.line(totals, QRectF(0, 1, w, 0));
    ib.label(totals, QRectF(0, 2, 30, 5), QStringLiteral("Totales :"), bold);
    // Regular weight: a total is as wide as the largest figure of its column, not wider.
    const TextStyle total = textStyle(7, false, Qt::AlignRight);
    // Matching ignores case, so "intereses" finds INTERESES. An undeclared listing also sums the
    // total retained; a declared one prints the declaration's stored Total_retenido in that column
    // instead.
    std::vector<const char*> summed = {"IMPUESTO_SELLOS", "intereses", "Recargo_x_mora"};
    if (!declared) summed.push_back("TOTAL_IMPUESTO_RETENIDO");
    int sums = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const QString field = QString::fromLatin1(columns[i].field);
        // Each total uses the same left edge and 0.3 mm inset as its column's cells, 2.3 mm below
        // the rule.
        const QRectF r(at[i].first + 0.3, 2.3, at[i].second - 0.6, 4.4);
        const bool isSummed = std::any_of(summed.begin(), summed.end(), [&](const char* f) {
            return field.compare(QLatin1String(f), Qt::CaseInsensitive) == 0;
        });
        if (isSummed) {
            // The sums are numbered QRExpr1 onward and are totalled over the lines of the
            // sub-detail.
            auto& s = totals.add<SumText>(QStringLiteral("QRExpr%1").arg(++sums), r, rows, field,
                                          line, kMoney);
            s.style = total;
        } else if (declared && field == QLatin1String("TOTAL_IMPUESTO_RETENIDO")) {
            ib.data(totals, r, *decl, QStringLiteral("Total_retenido"), total, kMoney);
        }
    }
}

} // namespace reports
