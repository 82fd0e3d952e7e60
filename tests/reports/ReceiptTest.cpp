// SPDX-License-Identifier: GPL-3.0-or-later
// The receipt of an operation, printed in two copies and read back from the PDFs.
#include "ReportTestSupport.h"

#include "fixtures/TestDatabase.h"
#include "reports/TQRReport_Compro.h"
#include "store/Table.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using reporttest::collapsed;
using reporttest::missingInOrder;
using reporttest::pdfPages;
using reporttest::pdfText;
using reporttest::RecordingPrinter;

namespace {

// Loads the receipt rows into the test database before the module is created, then keeps a pointer
// to the module that create() returns; each test picks its operation itself through enter.
struct ReceiptFixture : ::testing::Test {
    void SetUp() override {
        reporttest::loadReceiptRows(m.db);
        dm = &m.create();
    }
    // Makes the scratch operation of that id the current one, as the entry screen has it.
    void enter(int operation) {
        ASSERT_TRUE(dm->TOperaciones_temp->locate("Operacion_id", operation));
    }
    fixtures::TestModule m;
    store::TDModulo* dm = nullptr;
    // Keeps every document the receipt sends it in printed, in order, so a test that prints twice
    // sees both runs unless it clears the vector.
    RecordingPrinter printer;
};

// The copy captions: each copy carries exactly one of these, and the tests tell the two copies
// apart by them.
const QString kContribuyentes = QStringLiteral("Para el/los Contribuyente/s.");
const QString kAgente = QStringLiteral("Para el Agente.");

} // namespace

// Operation 10 prints receipt 0000000012 in two copies, the contributors' copy first, each titled
// with the receipt number and whom it is for.
TEST_F(ReceiptFixture, TwoCopiesDifferOnlyInTheirCopyCaptionContributorsFirst) {
    enter(10);
    ASSERT_TRUE(reports::printReceipt(*dm, printer));
    ASSERT_EQ(printer.printed.size(), 2u);
    EXPECT_EQ(printer.printed[0].title, "Comprobante 0000000012 - Contribuyentes");
    EXPECT_EQ(printer.printed[1].title, "Comprobante 0000000012 - Agente");
    const QString first = pdfText(printer.printed[0]);
    const QString second = pdfText(printer.printed[1]);
    ASSERT_EQ(pdfPages(first).size(), 1);
    EXPECT_EQ(first.count(kContribuyentes), 1);
    EXPECT_FALSE(first.contains(kAgente));
    EXPECT_EQ(second.count(kAgente), 1);
    EXPECT_FALSE(second.contains(kContribuyentes));
    // Swapping the caption in the first copy for the second's must give the second copy word for
    // word, once runs of blanks are collapsed, so nothing else differs between them.
    EXPECT_EQ(collapsed(QString(first).replace(kContribuyentes, kAgente)), collapsed(second));
}

TEST_F(ReceiptFixture, EveryItemPrintsInItsBandOrderWithItsMask) {
    enter(10);
    ASSERT_TRUE(reports::printReceipt(*dm, printer));
    const QString text = pdfText(printer.printed.at(0));
    // In reading order: top to bottom, left to right on a line.
    EXPECT_EQ(missingInOrder(text, {"Gobierno de la Provincia",
                                    kContribuyentes,
                                    "Página N°: 1",
                                    "Agente de Recaudación e Información de Impuesto de Sellos",
                                    "Registro del Automotor",
                                    "Número de Comprobante",
                                    "Comprobante de Retención",
                                    "0000000012",
                                    "Agente",
                                    "Razón Social : REGISTRO SECCIONAL 4",
                                    "C.U.I.T. : 30712345671",
                                    "Sujeto/Actividad: Registro Automotor",
                                    "Domicilio Fiscal : SAN MARTIN 1234",
                                    "C. Postal : 3000",
                                    "Localidad : ROSARIO",
                                    "Provincia : SANTA FE",
                                    "Detalles de las operaciones",
                                    "N° de Recibo: 0000004567",
                                    "Código Actividad: A1 Compraventa de automotores usados",
                                    "Tipo Automotor: AUTOMOVIL",
                                    "Chapa Patente: ABC-123",
                                    "Marca/Modelo: FIAT UNO 1.4",
                                    "Año Fabricación: 2015",
                                    "Peso: 1200",
                                    "Fecha Operación : 15/03/2023",
                                    "Fecha Vencimiento : 30/03/2023",
                                    "Fecha Actualización : 20/04/2023",
                                    // Three rows of three amounts, each caption
                                    // over its figure.
                                    "Importe de Operación: Alicuota: Mínimo Legal:",
                                    "$ 1 234 567.50 1.50% $ 3 500.00",
                                    "Impuesto Sellos: Intereses: Complemento al Mínimo:",
                                    "$ 18 518.51 $ 50.50 $ 0.00",
                                    "Recargo x Mora: Total Retenido:",
                                    "$ 31.24 $ 18 600.25",
                                    "Partes Intervinientes",
                                    "Razón Social Tipo Documento Número"}),
              "");
    // The party lines come after the column header, in any order, and before the summary.
    const QString flat = collapsed(text);
    // indexOf gives -1 for a line that is absent, and -1 is never greater than header, so the
    // first check below also catches a missing party line.
    const qsizetype header = flat.indexOf("Razón Social Tipo Documento Número");
    const qsizetype summary = flat.indexOf("Total Retenido :_____");
    for (const char* line : {"PEREZ JUAN D 20111222", "GOMEZ HERMANOS SA C 30712345678"}) {
        const qsizetype at = flat.indexOf(QString::fromLatin1(line));
        EXPECT_GT(at, header) << line;
        EXPECT_LT(at, summary) << line;
    }
    // The amounts row writes "Total Retenido:" with no blank before the colon, so the first "Total
    // Retenido :" found is the summary's, and the check runs from there on.
    EXPECT_EQ(missingInOrder(text.mid(text.indexOf("Total Retenido :")),
                             {"Total Retenido :_____________________", "$ 18 600.25",
                              "Son Pesos : Dieciocho mil seiscientos  con 25/100.",
                              "Firma y Sello :__________________________"}),
              "");
    // The operation block printed once, for the operation row only.
    EXPECT_EQ(flat.count("N° de Recibo:"), 1);
}

TEST_F(ReceiptFixture, AnOperationWithoutPartiesHasNoPartyLinesAndAnUnknownTypeStaysEmpty) {
    enter(11);
    ASSERT_TRUE(reports::printReceipt(*dm, printer));
    ASSERT_EQ(printer.printed.size(), 2u);
    const QString text = pdfText(printer.printed[0]);
    EXPECT_EQ(missingInOrder(
                  text, {"Comprobante de Retención", "0000000013", "Detalles de las operaciones",
                         "Chapa Patente: XYZ-999", "Razón Social Tipo Documento Número",
                         "Total Retenido :", "$ 3 500.00",
                         "Son Pesos : Tres mil quinientos  con 0/100.", "Firma y Sello :"}),
              "");
    // Operation 11 has no party rows, so neither party name of operation 10 may appear anywhere in
    // its copy.
    EXPECT_FALSE(text.contains("PEREZ"));
    EXPECT_FALSE(text.contains("GOMEZ"));
    // Nothing between the caption and the next one on that line.
    EXPECT_TRUE(collapsed(text).contains("Tipo Automotor: Chapa Patente: XYZ-999"));
    const QString flat = collapsed(text);
    // Taking the text from the column header on shows what follows it: with no parties, the
    // summary caption comes right after.
    const QString afterHeader = flat.mid(flat.indexOf("Razón Social Tipo Documento Número"));
    EXPECT_TRUE(afterHeader.startsWith("Razón Social Tipo Documento Número Total Retenido :"))
        << afterHeader.toStdString();
}

// Checks the amount in words straight from the page's text items, on both copies of operation 10
// and on the first copy of operation 11, whose receipt number 0000000013 is checked along with it.
TEST_F(ReceiptFixture, TheCaptionsOfTheCopiesAreThoseTheCallerSets) {
    enter(10);
    ASSERT_TRUE(reports::printReceipt(*dm, printer));
    const auto captions = [](const reports::Document& d) { return reporttest::pageTexts(d, 0); };
    // The words carry their blanks exactly: read them from the page, not through pdftotext.
    EXPECT_TRUE(captions(printer.printed[0]).contains("Dieciocho mil seiscientos  con 25/100."));
    EXPECT_TRUE(captions(printer.printed[1]).contains("Dieciocho mil seiscientos  con 25/100."));
    enter(11);
    // printed still holds operation 10's two copies; clearing it makes index 0 the first copy of
    // operation 11.
    printer.printed.clear();
    ASSERT_TRUE(reports::printReceipt(*dm, printer));
    EXPECT_TRUE(captions(printer.printed[0]).contains("Tres mil quinientos  con 0/100."));
    EXPECT_TRUE(captions(printer.printed[0]).contains("0000000013"));
}

TEST_F(ReceiptFixture, AnOperationTheStatementDoesNotFindIsToldAndNotPrinted) {
    enter(10);
    // The act was not in force on the operation's date: the statement returns no row.
    dm->TOperaciones_temp->edit();
    dm->TOperaciones_temp->field("Fecha_operacion").setValue(QDate(2009, 6, 1));
    dm->TOperaciones_temp->post();
    m.dialogs.expect("Atención",
                     "No se encontró la operación para imprimir el comprobante N° 0000000012.");
    EXPECT_FALSE(reports::printReceipt(*dm, printer));
    // The message is expected through the dialogs double, and no document reaches the printer.
    EXPECT_TRUE(printer.printed.empty());
}

TEST_F(ReceiptFixture, AFailedFirstCopyStopsTheSequence) {
    enter(10);
    // result makes the recording printer answer false; the receipt stops after the first copy, so
    // only one of the two documents is recorded.
    printer.result = false;
    EXPECT_FALSE(reports::printReceipt(*dm, printer));
    EXPECT_EQ(printer.printed.size(), 1u);
}
