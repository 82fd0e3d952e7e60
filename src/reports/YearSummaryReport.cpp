// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/YearSummaryReport.h"

#include "reports/YearChart.h"
#include "reports/engine/Paint.h"
#include "store/Formats.h"

#include <algorithm>
#include <memory>

namespace reports {

using declarations::MonthRow;
using declarations::YearSummary;

namespace {

// Page geometry is in millimetres. Together with the 287 used for the chart's bottom, it keeps a
// 10 mm margin on each side of a 210 by 297 mm portrait page.
constexpr double kLeft = 10;
constexpr double kWidth = 190;
constexpr double kRowH = 5;
constexpr double kPad = 1.2; // between a column's text and its edges

// The five amounts come in the order of columns 2 to 6 of summaryColumns.
QStringList amounts(const declarations::DeclarationTotals& t) {
    return {amountText(t.base), amountText(t.sellos), amountText(t.intereses),
            amountText(t.recargo), amountText(t.retenido)};
}

TextStyle styleOf(double pt, bool bold = false, Qt::Alignment align = Qt::AlignLeft) {
    TextStyle s;
    s.pointSize = pt;
    s.bold = bold;
    s.align = align;
    return s;
}

// Columns 1 to 6 hold figures.
bool isFigure(int column) {
    return column >= 1 && column <= 6;
}

// The operations in force and the annulled ones share a column: "22 / 1".
QString counts(int inForce, int annulled) {
    return QStringLiteral("%1 / %2").arg(inForce).arg(annulled);
}

} // namespace

// There are nine titles. summaryLine and summaryTotalLine give nine texts in the same order, which
// the table relies on when it reads lines[i][c] for every column.
QStringList summaryColumns() {
    return {QStringLiteral("Mes"),
            QStringLiteral("Oper./Anul."),
            QStringLiteral("Base Imponible"),
            QStringLiteral("Impuesto Sellos"),
            QStringLiteral("Intereses"),
            QStringLiteral("Recargo x Mora"),
            QStringLiteral("Total Retenido"),
            QStringLiteral("Estado"),
            QStringLiteral("Exportado")};
}

QStringList summaryLine(const MonthRow& row) {
    return QStringList{declarations::monthName(row.month), counts(row.inForce, row.annulled)}
           << amounts(row.totals) << declarations::stateText(row) << declarations::exportText(row);
}

// The total has no state or export, so those two cells are empty.
QStringList summaryTotalLine(const YearSummary& s) {
    return QStringList{QStringLiteral("Total"), counts(s.inForce, s.annulled)}
           << amounts(s.total) << QString() << QString();
}

Document yearSummaryDocument(const YearSummary& s, const SummaryHeading& heading) {
    Document doc;
    doc.title = QStringLiteral("Resumen Anual %1").arg(s.year);
    doc.orientation = QPageLayout::Portrait;
    Page page;
    const auto text = [&page](const QRectF& r, const QString& t, const TextStyle& st) {
        page.ops.push_back(TextOp{r, t, st});
    };
    double y = 10;
    text(QRectF(kLeft, y, kWidth, 7),
         QStringLiteral("Resumen Anual de Retenciones - Año %1").arg(s.year),
         styleOf(12, true, Qt::AlignHCenter));
    y += 9;
    // The agent and the date share one line: the agent is left-aligned in 70 % of the width, and
    // the date right-aligned across the whole width.
    text(QRectF(kLeft, y, kWidth * 0.7, 5),
         QStringLiteral("Agente: ") + heading.agentName + QStringLiteral("    C.U.I.T.: ") +
             heading.cuit,
         styleOf(8));
    text(QRectF(kLeft, y, kWidth, 5),
         QStringLiteral("Fecha: ") + store::formats::dateToText(heading.today),
         styleOf(8, false, Qt::AlignRight));
    y += 8;

    // The table: every column as wide as its widest text, the font made smaller until the
    // thirteen lines fit the width whole.
    std::vector<QStringList> lines{summaryColumns()};
    for (const MonthRow& r : s.months)
        lines.push_back(summaryLine(r));
    lines.push_back(summaryTotalLine(s));
    const int columns = static_cast<int>(lines.front().size());
    double pt = 8;
    std::vector<double> widths;
    // Starting at 8 pt, each pass measures every column at the current size, with the header and
    // total bold, and lowers the size by 0.25 pt until the widths sum to 190 mm or less.
    for (;; pt -= 0.25) {
        widths.assign(static_cast<std::size_t>(columns), 0);
        for (std::size_t i = 0; i < lines.size(); ++i)
            for (int c = 0; c < columns; ++c)
                widths[static_cast<std::size_t>(c)] =
                    std::max(widths[static_cast<std::size_t>(c)],
                             textWidth(lines[i][c], styleOf(pt, i == 0 || i + 1 == lines.size())) +
                                 2 * kPad);
        double sum = 0;
        for (const double w : widths)
            sum += w;
        // At 4 pt the loop stops even if the table is still wider than 190 mm, and then nothing is
        // added. Otherwise the spare width goes to widths[7], the Estado column.
        if (sum <= kWidth || pt <= 4) {
            // What is left goes to the state column.
            widths[7] += std::max(0.0, kWidth - sum);
            break;
        }
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool header = i == 0;
        const bool total = i + 1 == lines.size();
        // Only the header gets a grey background, pushed before its texts so they are drawn over
        // it.
        if (header)
            page.ops.push_back(RectOp{QRectF(kLeft, y, kWidth, kRowH), QColor(215, 215, 215), 0.2});
        double x = kLeft;
        for (int c = 0; c < columns; ++c) {
            const double w = widths[static_cast<std::size_t>(c)];
            // Titles are centred, the count and amount columns right-aligned, and month, state and
            // export left-aligned.
            const Qt::Alignment align =
                header ? Qt::AlignHCenter : (isFigure(c) ? Qt::AlignRight : Qt::AlignLeft);
            // Each text is inset by kPad from its column's edges, matching the padding added into
            // the widths above.
            text(QRectF(x + kPad, y, w - 2 * kPad, kRowH), lines[i][c],
                 styleOf(pt, header || total, align));
            x += w;
        }
        // A rule goes above the total line, and after the loop a second one goes under it.
        if (total) page.ops.push_back(LineOp{QLineF(kLeft, y, kLeft + kWidth, y), 0.3});
        y += kRowH;
    }
    page.ops.push_back(LineOp{QLineF(kLeft, y, kLeft + kWidth, y), 0.3});
    y += 8;

    // The chart takes the rest of the page down to 287 mm. It is painted later through the DrawOp,
    // from a YearChart built with its own copy of the summary.
    const QRectF chartArea(kLeft, y, kWidth, 287 - y);
    page.ops.push_back(DrawOp{chartArea, std::make_shared<YearChart>(s)});
    doc.pages.push_back(std::move(page));
    return doc;
}

} // namespace reports
