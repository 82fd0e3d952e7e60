// SPDX-License-Identifier: GPL-3.0-or-later
// Two operations of the day, then the clerk looks one up by its plate from the search screen,
// opens it, and prints its receipt again as a duplicate: with no printer it comes out as a PDF
// whose text says what it is.
#include "realinput/ClerkSteps.h"

#include <QAbstractItemModel>
#include <QDate>
#include <QDir>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>

namespace realinput {

// The receipts listed in the search grid, top to bottom (on the program's thread).
QStringList listedNow() {
    QStringList out;
    if (auto* grid = qobject_cast<QTableView*>(findVisible(QStringLiteral("DBGrid1"))))
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out << grid->model()->index(r, 1).data().toString();
    return out;
}

class Search : public ClerkAtDesk {
protected:
    QStringList listed() const { return desk.read<QStringList>(listedNow); }
};

TEST_F(Search, FindsAnOperationByItsPlateAndPrintsItsDuplicate) {
    confirmDate();
    enterAgent(QStringLiteral("NÚÑEZ Y CÍA REGISTRO SECCIONAL"), QStringLiteral("20172543597"));
    enterParties({{QStringLiteral("PEÑALOZA JOSÉ"), QStringLiteral("20172543597")},
                  {QStringLiteral("MUÑOZ ÁNGELES"), QStringLiteral("27280335148")}});
    // Two operations committed as the entry screen commits them, from the command line.
    QTemporaryDir receipts;
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    const std::pair<const char*, const char*> operations[] = {{"ABC:123", "C:20172543597"},
                                                              {"XYZ:987", "C:27280335148"}};
    for (const auto& [plate, party] : operations)
        admin({"alta", "--fecha", today, "--actividad", "0000050", "--tipo", "01", "--importe",
               "10000", "--porcentaje", "100", "--parte", party, "--patente", plate,
               "--comprobantes", receipts.path()});

    desk.menu({QStringLiteral("Declaraciones &Juradas"), QStringLiteral("&Consultar Operaciones")});
    desk.waitWindow(QStringLiteral("Consulta de Operaciones"));
    EXPECT_EQ(listed(), (QStringList{"0000000002", "0000000001"}));
    desk.clickInto(QStringLiteral("EPatente"));
    desk.type(QStringLiteral("xyz"));
    desk.keys(QStringLiteral("Return"));
    ASSERT_TRUE(desk.waitUntil([] { return listedNow() == QStringList{"0000000002"}; }))
        << listed().join(' ').toStdString();
    EXPECT_TRUE(desk.textOf(QStringLiteral("LTotales")).startsWith("1 operación"));

    // The operation whole: Enter on the grid, where its row is the one selected.
    desk.click(QStringLiteral("DBGrid1"));
    desk.keys(QStringLiteral("Return"));
    desk.waitWindow(QString::fromUtf8("Consulta de Operación"));
    EXPECT_EQ(desk.textOf(QStringLiteral("Patente")), QStringLiteral("XYZ-987"));
    EXPECT_EQ(desk.textOf(QStringLiteral("LEstado")),
              QStringLiteral("Estado: Pendiente de declarar"));
    desk.click(QStringLiteral("BitBtn1")); // "&Volver"
    desk.waitWindow(QStringLiteral("Consulta de Operaciones"));

    // Its duplicate, only the contributors' copy.
    desk.click(QStringLiteral("BDuplicado"));
    desk.waitWindow(QString::fromUtf8("Imprimir Duplicado del Comprobante N° 0000000002"));
    desk.click(QStringLiteral("RBContribuyentes"));
    desk.click(QStringLiteral("BitBtn1")); // "&Imprimir"
    const auto told = answerAll();
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].second.contains(QStringLiteral("Duplicado 0000000002 - Contribuyentes")))
        << told[0].second.toStdString();
    const QString pdf = QDir(QDir(databaseDir()).filePath(QStringLiteral("impresiones")))
                            .filePath(QStringLiteral("Duplicado 0000000002 - Contribuyentes.pdf"));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(QStringLiteral("DUPLICADO"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("Emitido el ") + today));
    EXPECT_TRUE(printed.contains(QStringLiteral("0000000002")));
    EXPECT_TRUE(printed.contains(QStringLiteral("XYZ-987")));
    EXPECT_TRUE(printed.contains(QStringLiteral("MUÑOZ ÁNGELES")));
    EXPECT_TRUE(printed.contains(QStringLiteral("Para el/los Contribuyente/s.")));
    EXPECT_FALSE(printed.contains(QStringLiteral("Para el Agente.")));
    desk.click(QStringLiteral("BitBtn1")); // "&Volver"
}

} // namespace realinput
