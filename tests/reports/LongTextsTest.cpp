// SPDX-License-Identifier: GPL-3.0-or-later
// Printouts with the longest value each field can hold: every word the PDF shows lies inside
// the box of the item that prints it, read back with pdftotext -bbox.
#include "ReportTestSupport.h"

#include "fixtures/TestDatabase.h"
#include "reports/TQRReport_Compro.h"

#include <gtest/gtest.h>

namespace {

// Appends whole copies of unit until the result is at least length bytes, keeps the first length
// bytes and trims blanks at both ends; for "MMMMMMMMMM " and 255 that is 23 eleven-byte units plus
// "MM", 255 bytes with no trailing blank.
QByteArray repeated(const char* unit, int length) {
    QByteArray out;
    while (out.size() < length)
        out += unit;
    return out.left(length).trimmed();
}

} // namespace

TEST(LongTexts, TheReceiptKeepsTheLongestValuesInsideTheirBoxes) {
    fixtures::TestModule m;
    reporttest::loadReceiptRows(m.db);
    const QByteArray name80 = repeated("W", 80);
    const QByteArray words = repeated("MMMMMMMMMM ", 255);
    // Fills the agent's text fields with W at 80, 60, 30 and 30 characters; no value holds a
    // comma, so the CSV lines need no quoting.
    m.db.load("TAgentes", "Agente_id,Codigo_actividad,Razon_social,Cuit,Domicilio_fiscal,Cp_fiscal,"
                          "Localidad_fiscal,Provincia_fiscal\n1,AG1," +
                              name80 + ",30712345671," + repeated("W", 60) + ",3000," +
                              repeated("W", 30) + "," + repeated("W", 30) + "\n");
    m.db.load("TActividades_Agentes", "Codigo_actividad,Descripcion\nAG1," + words + "\n");
    m.db.load("TTipos_Automotores", "TIPO_AUTOMOTOR,TABLA,DESCRIPCION\n01,1," + words + "\n");
    m.db.load("TMarcas_Modelos", "COD_MARCA_MOD,DESCRIPCION\n001002003," + words + "\n");
    // words.left(60) is five whole units plus "MMMMM", so the second party's name ends in a
    // letter, not a blank.
    m.db.load("TRetenidos", "Retenido_id,Razon_social,Tipo_doc,Cuit_doc\n1," + repeated("W", 60) +
                                ",D,20111222\n2," + words.left(60) + ",C,30712345678\n");
    store::TDModulo& dm = m.create();
    ASSERT_TRUE(dm.TOperaciones_temp->locate("Operacion_id", 10));
    reporttest::RecordingPrinter printer;
    ASSERT_TRUE(reports::printReceipt(dm, printer));
    ASSERT_FALSE(printer.printed.empty());
    const reports::Document& receipt = printer.printed.front();
    const std::vector<reporttest::Word> printed = reporttest::pdfWords(receipt);
    EXPECT_FALSE(printed.empty());
    EXPECT_EQ(reporttest::misplacedWords(receipt, printed), QStringList());
    // The cut texts say so.
    const QStringList texts = reporttest::pageTexts(receipt, 0);
    // At least two texts on the first page must hold both a run of W and the ellipsis that marks a
    // cut.
    EXPECT_TRUE(texts.filter(QStringLiteral("WWW")).filter(QStringLiteral("…")).size() >= 2)
        << texts.join(u'|').toStdString();
}
