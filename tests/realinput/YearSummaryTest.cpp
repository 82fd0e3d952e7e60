// SPDX-License-Identifier: GPL-3.0-or-later
// Operations of two years, two months of the older one declared and one of them exported: the
// clerk opens the year summary from the declarations screen, changes the year by keyboard and
// by clicking the list, reads the months, prints the page (no printer: a PDF, read back) and
// leaves by keys.
#include "realinput/ClerkSteps.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>

#include <cmath>

namespace realinput {

namespace {

// "$ 1 234.56", written here apart from the program's own formatter.
QString money(double v) {
    const auto cents = static_cast<long long>(std::llround(std::fabs(v) * 100));
    QString whole = QString::number(cents / 100);
    for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
        whole.insert(at, QLatin1Char(' '));
    return QStringLiteral("$ %1%2.%3")
        .arg(v < 0 ? QStringLiteral("-") : QString(), whole)
        .arg(cents % 100, 2, 10, QLatin1Char('0'));
}

// A line of the summary's grid as the screen shows it (on the program's thread).
QStringList gridLine(int row) {
    QStringList out;
    auto* grid = qobject_cast<QTableWidget*>(findVisible(QStringLiteral("DBGrid1")));
    if (!grid || row >= grid->rowCount()) return out;
    for (int c = 0; c < grid->columnCount(); ++c)
        out << (grid->item(row, c) ? grid->item(row, c)->text() : QString());
    return out;
}

QString chosenYear() {
    auto* combo = qobject_cast<QComboBox*>(findVisible(QStringLiteral("CBAnio")));
    return combo ? combo->currentText() : QString();
}

} // namespace

class YearSummary : public ClerkAtDesk {
protected:
    // Commits an operation of `day`, entered that same day; its total withheld.
    double operation(const QDate& day, int amount) {
        const QString date = day.toString(QStringLiteral("dd/MM/yyyy"));
        const QString out = admin({"alta",
                                   "--fecha",
                                   date,
                                   "--hoy",
                                   date,
                                   "--actividad",
                                   "0000050",
                                   "--tipo",
                                   "01",
                                   "--importe",
                                   QString::number(amount),
                                   "--porcentaje",
                                   "100",
                                   "--parte",
                                   "C:20172543597",
                                   "--recibo",
                                   QString::number(1000000000 + ++receipt_),
                                   "--patente",
                                   QStringLiteral("ABC:%1").arg(100 + receipt_),
                                   "--comprobantes",
                                   receipts_.path()});
        return QJsonDocument::fromJson(out.toUtf8())
            .object()[QStringLiteral("Total_impuesto_retenido")]
            .toDouble();
    }
    QStringList line(int row) const {
        return desk.read<QStringList>([row] { return gridLine(row); });
    }
    // Waits for the grid to show `year`'s months.
    void expectYear(int year) {
        const QString y = QString::number(year);
        EXPECT_TRUE(desk.waitUntil([&] { return chosenYear() == y; }, 5000))
            << "el año elegido es " << desk.read<QString>(chosenYear).toStdString();
        desk.settle();
    }
    QTemporaryDir receipts_;
    int receipt_ = 0;
};

TEST_F(YearSummary, TwoYearsReadChangedByKeysAndByMousePrintedAndLeftByKeys) {
    confirmDate();
    enterAgent(QStringLiteral("NÚÑEZ Y CÍA REGISTRO SECCIONAL"), QStringLiteral("20172543597"));
    enterParties({{QStringLiteral("PEÑALOZA JOSÉ"), QStringLiteral("20172543597")}});

    const int older = QDate::currentDate().year() - 2;
    const int newer = older + 1;
    // Entered month by month, each month declared before the next is entered, as a declaration
    // takes every operation still pending.
    const auto declare = [&](int month) {
        admin({"declarar", "--anio", QString::number(older), "--mes", QString::number(month),
               "--hoy", QDate(older, month + 1, 10).toString(QStringLiteral("dd/MM/yyyy"))});
    };
    const double march =
        operation(QDate(older, 3, 10), 10000) + operation(QDate(older, 3, 24), 1234567);
    ASSERT_GT(march, 1000) << "las operaciones no se registraron";
    declare(3);
    const double may = operation(QDate(older, 5, 20), 5000);
    declare(5);
    const double february = operation(QDate(newer, 2, 15), 8000);
    QTemporaryDir exports;
    admin(
        {"exportar", "--anio", QString::number(older), "--mes", "3", "--destino", exports.path()});
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));

    desk.menu({QStringLiteral("Declaraciones &Juradas"), QStringLiteral("&Generación de DDJJ")});
    desk.waitWindow(QStringLiteral("VREL - Declaraciones Mensuales"));
    desk.click(QStringLiteral("BResumen"));
    desk.waitWindow(QStringLiteral("Resumen Anual"));

    // The newest year first: February pending, the rest without operations.
    expectYear(newer);
    EXPECT_EQ(line(1),
              (QStringList{"Febrero", "1 / 0", money(8000), line(1).value(3), line(1).value(4),
                           line(1).value(5), money(february), "Pendiente", "No"}));
    EXPECT_EQ(line(0).mid(7), (QStringList{"Sin operaciones", "No"}));
    EXPECT_EQ(line(12).value(0), QStringLiteral("Total"));
    EXPECT_EQ(line(12).value(6), money(february));

    // The older year by keyboard: the list has the focus as the screen opens.
    desk.waitForFocus(QStringLiteral("CBAnio"));
    desk.keys(QStringLiteral("Down"));
    expectYear(older);
    EXPECT_EQ(line(2),
              (QStringList{"Marzo", "2 / 0", money(1244567), line(2).value(3), line(2).value(4),
                           line(2).value(5), money(march), "Declarada", today}));
    EXPECT_EQ(line(4).mid(0, 2), (QStringList{"Mayo", "1 / 0"}));
    EXPECT_EQ(line(4).mid(6), (QStringList{money(may), "Declarada", "No"}));
    EXPECT_EQ(line(1).mid(7), (QStringList{"Sin operaciones", "No"}));
    EXPECT_EQ(line(12).mid(0, 3), (QStringList{"Total", "3 / 0", money(1249567)}));
    EXPECT_EQ(line(12).value(6), money(march + may));

    // By the mouse on the open list, there and back.
    desk.pickByMouse(QStringLiteral("CBAnio"), QString::number(newer));
    expectYear(newer);
    EXPECT_EQ(line(1).value(8), QStringLiteral("No"));
    EXPECT_EQ(line(2).value(7), QStringLiteral("Sin operaciones"));
    desk.pickByMouse(QStringLiteral("CBAnio"), QString::number(older));
    expectYear(older);
    EXPECT_EQ(line(2).value(8), today);

    // On paper: the preview, then its print with no printer installed writes a PDF.
    // Reached by keys: the year list, then the grid, then the first button; one Tab each.
    desk.waitForFocus(QStringLiteral("CBAnio"));
    desk.keys(QStringLiteral("Tab"));
    expectFocus(QStringLiteral("DBGrid1"));
    desk.keys(QStringLiteral("Tab"));
    expectFocus(QStringLiteral("BImprimir"));
    desk.keys(QStringLiteral("space"));
    desk.waitWindow(QStringLiteral("Vista previa - Resumen Anual %1").arg(older));
    desk.click(QStringLiteral("BtnImprimir"));
    const auto told = answerAll();
    ASSERT_EQ(told.size(), 1);
    const QString pdf = told[0].second.section(QLatin1Char('\n'), -1).trimmed();
    EXPECT_TRUE(pdf.endsWith(QStringLiteral("Resumen Anual %1.pdf").arg(older)))
        << told[0].second.toStdString();
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(QStringLiteral("Año %1").arg(older))) << printed.toStdString();
    const qsizetype marzo = printed.indexOf(QStringLiteral("Marzo"));
    const qsizetype abril = printed.indexOf(QStringLiteral("Abril"));
    const qsizetype mayo = printed.indexOf(QStringLiteral("Mayo"));
    const qsizetype junio = printed.indexOf(QStringLiteral("Junio"));
    ASSERT_TRUE(marzo >= 0 && abril > marzo && mayo > abril && junio > mayo)
        << printed.toStdString();
    const QString marchLine = printed.mid(marzo, abril - marzo);
    EXPECT_TRUE(marchLine.contains(money(march))) << marchLine.toStdString();
    EXPECT_TRUE(marchLine.contains(today)) << marchLine.toStdString();
    EXPECT_TRUE(printed.mid(mayo, junio - mayo).contains(money(may)));
    EXPECT_FALSE(printed.mid(mayo, junio - mayo).contains(today));
    EXPECT_TRUE(printed.contains(money(march + may)));
    EXPECT_TRUE(printed.contains(QStringLiteral("Exportado")));
    desk.click(QStringLiteral("BtnCerrar"));
    desk.waitWindow(QStringLiteral("Resumen Anual"));

    desk.keys(QStringLiteral("alt+v"));
    desk.waitWindow(QStringLiteral("VREL - Declaraciones Mensuales"));
}

} // namespace realinput
