// SPDX-License-Identifier: GPL-3.0-or-later
// Printing with no printer installed: each copy becomes a PDF in the database's
// "impresiones" folder and the user is told once where; nothing fails silently.
#include "ReportTestSupport.h"

#include "fixtures/TestDatabase.h"
#include "reports/TQRReport_Compro.h"
#include "reports/ui/QtReportPrinter.h"
#include "store/FileSync.h"
#include "store/Table.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cerrno>

namespace {

struct NoPrinterFixture : ::testing::Test {
    void SetUp() override {
        reporttest::loadReceiptRows(m.db);
        dm = &m.create();
        ASSERT_TRUE(dm->TOperaciones_temp->locate("Operacion_id", 10));
        folder = QDir(dm->databaseDirectory()).filePath("impresiones");
    }
    QString saved(const QString& title, const QString& file) const {
        return QStringLiteral("No hay una impresora instalada.\r\"%1\" se guardó como PDF en:\r%2")
            .arg(title, path(file));
    }
    QString savedBoth(const QString& first, const QString& second, const QString& suffix) const {
        return QStringLiteral("No hay una impresora instalada.\r\"%1\" y \"%2\" se guardaron como "
                              "PDF en:\r%3\r%4")
            .arg(first, second, path(first + suffix), path(second + suffix));
    }
    QString path(const QString& file) const {
        return QDir::toNativeSeparators(QDir(folder).filePath(file));
    }
    fixtures::TestModule m;
    store::TDModulo* dm = nullptr;
    QString folder;
};

} // namespace

TEST_F(NoPrinterFixture, EachCopyIsWrittenUnderItsOwnNameAndOneMessageSaysWhere) {
    reports::QtReportPrinter printer(*dm, nullptr, reports::QtReportPrinter::Devices::NoPrinter);
    const QString contribuyentes = "Comprobante 0000000012 - Contribuyentes";
    const QString agente = "Comprobante 0000000012 - Agente";
    m.dialogs.expect("Atención", savedBoth(contribuyentes, agente, ".pdf"));
    ASSERT_TRUE(reports::printReceipt(*dm, printer));

    const QString first = reporttest::pdfFileText(QDir(folder).filePath(contribuyentes + ".pdf"));
    const QString second = reporttest::pdfFileText(QDir(folder).filePath(agente + ".pdf"));
    EXPECT_TRUE(first.contains("Para el/los Contribuyente/s."));
    EXPECT_TRUE(second.contains("Para el Agente."));
    EXPECT_TRUE(first.contains("0000000012"));

    // Printing the same receipt again keeps the earlier files.
    m.dialogs.expect("Atención", savedBoth(contribuyentes, agente, " (2).pdf"));
    ASSERT_TRUE(reports::printReceipt(*dm, printer));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 4);

    // A single copy, as the preview prints it, keeps its own sentence.
    reports::Document one;
    one.title = agente;
    one.pages.resize(1);
    m.dialogs.expect("Atención", saved(agente, agente + " (3).pdf"));
    ASSERT_TRUE(printer.print(one));
}

// A copy that cannot be saved is an error that still names the copies saved before it.
TEST_F(NoPrinterFixture, TheErrorOfACopyNamesTheCopiesSavedBeforeIt) {
    reports::QtReportPrinter printer(*dm, nullptr, reports::QtReportPrinter::Devices::NoPrinter);
    std::vector<reports::Document> copies(2);
    copies[0].title = "Primera";
    copies[1].title = QString(300, u'X'); // longer than a file name can be
    for (reports::Document& d : copies)
        d.pages.resize(1);
    m.dialogs.expectError(
        QStringLiteral("No hay una impresora instalada.\r\"Primera\" se guardó como PDF en:\r%1"
                       "\r\"%2\" no se pudo guardar: No se pudo escribir el archivo %3: %4.")
            .arg(path("Primera.pdf"), copies[1].title,
                 QDir(folder).filePath(copies[1].title + ".pdf"),
                 store::systemErrorText(ENAMETOOLONG)));
    EXPECT_FALSE(printer.printCopies(copies));
}

TEST_F(NoPrinterFixture, AFolderThatCannotBeMadeIsToldAndThePrintReportsFailure) {
    QFile blocker(folder); // a file where the folder should go
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    reports::QtReportPrinter printer(*dm, nullptr, reports::QtReportPrinter::Devices::NoPrinter);
    m.dialogs.expectError(
        QStringLiteral("No hay una impresora instalada.\r\"Comprobante 0000000012 - "
                       "Contribuyentes\" no se pudo guardar: No se pudo crear la carpeta %1.")
            .arg(folder));
    EXPECT_FALSE(reports::printReceipt(*dm, printer));
}
