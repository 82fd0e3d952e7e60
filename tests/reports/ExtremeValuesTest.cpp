// SPDX-License-Identifier: GPL-3.0-or-later
// Every report printed with the largest figures its fields hold, a negative amount where one
// can occur, and the longest texts, then read back from its PDF with pdftotext -bbox: each
// figure comes back whole, each word lies in its item's box and on the page, and each fixed
// sentence comes back whole.
#include "ReportTestSupport.h"

#include "fixtures/DeclarationData.h"
#include "fixtures/TestDatabase.h"
#include "reports/Letterhead.h"
#include "reports/TQRDeclaracionJurada.h"
#include "reports/TQRDetActividades.h"
#include "reports/TQRDetSoloOperaciones.h"
#include "reports/TQRDetSoloOperacionesNULL.h"
#include "reports/TQRReport_Compro.h"
#include "reports/amounts/AmountTexts.h"
#include "store/Formats.h"

#include <gtest/gtest.h>

#include <functional>

using reporttest::collapsed;

namespace {

// Twelve-digit amounts, one per field so that each can be told in the print; digits are all
// equally wide, so each is as wide as the largest amount.
constexpr double kBase = 999999999999.99;
constexpr double kMinimo = 888888888888.88;
constexpr double kSellos = 777777777777.77;
constexpr double kIntereses = 666666666666.66;
constexpr double kComplemento = 555555555555.55;
constexpr double kRecargo = 444444444444.44;
constexpr double kTotal = 333333333333.33;
// kDeclared differs from kTotal, so the declared listing's total row shows the declaration's
// figure and not the operation's.
constexpr double kDeclared = 222222222222.22;

QString money(double v) {
    return store::formats::formatFloat(QStringLiteral("$ #,##0.00"), v);
}

// Repeats the unit until the length is reached, cuts there and trims the ends. For example, with
// "MMMMMMMMMM " and 254, twenty-four units give 264 characters, and cutting at 254 leaves 23 units
// followed by one "M", so nothing is trimmed.
QByteArray repeated(const char* unit, int length) {
    QByteArray out;
    while (out.size() < length)
        out += unit;
    return out.left(length).trimmed();
}

// 254 characters of ten-letter words made of a wide letter, used as the longest description.
const QByteArray kWords = repeated("MMMMMMMMMM ", 254);

// The agent with the longest texts and the largest numbers its record holds.
QByteArray extremeAgent() {
    // The name is 80 W's, the CUIT is eleven nines, the address is 60 W's, the postal code is
    // 9999, and the locality and province are 30 W's each.
    return "Agente_id,Codigo_actividad,Razon_social,Cuit,Domicilio_fiscal,Cp_fiscal,"
           "Localidad_fiscal,Provincia_fiscal\n1,AG1," +
           repeated("W", 80) + ",99999999999," + repeated("W", 60) + ",9999," + repeated("W", 30) +
           "," + repeated("W", 30) + "\n";
}

// Activity 9999999 with a rate of 999.99, the twelve-digit minimum and both periods set to 209912.
const QByteArray kActivity = "Codigo_actividad,Descripcion,Alicuota,Minimo,Divisible,Carga_manual,"
                             "Periodo_desde,Periodo_hasta,Tipo\n"
                             "9999999," +
                             kWords + ",999.99,999999999999.99,S,N,209912,209912,A\n";

// One committed operation of 12/2099 with every amount at its largest. A function, since the
// column list is another file's global.
QByteArray operationRow() {
    // The amounts follow the column list in the order base, rate, minimum, complement, sellos,
    // interest, surcharge and total, matching the constants above. pendingListing rewrites the
    // ",1,2099,12," of this text, so that part must stay as written.
    return fixtures::kOperationColumns +
           "1,1,2099,12,2147483647,31/12/2099,N,31/12/2099,31/12/2099,9999999999,9999999,99,9999,"
           "2147483647,WWW,WWW,WWW,WWW,999999999999.99,0,100,999.99,888888888888.88,555555555555."
           "55,"
           "777777777777.77,666666666666.66,444444444444.44,333333333333.33\n";
}

// Only the declaration's withheld total and amount on account vary between cases. Everything else
// carries the largest values.
fixtures::DeclarationModule::Rows declarationRows(const QByteArray& totalRetenido,
                                                  const QByteArray& montoACuenta) {
    return {{"TAgentes", extremeAgent()},
            {"TActividades_Agentes", "Codigo_actividad,Descripcion\nAG1," + kWords + "\n"},
            {"TActividades", kActivity},
            {"TDecl_juradas",
             "Agente_id,Anio,Anticipo,Rectificativa,Total_sujeto_retencion,Total_retenido,"
             "Total_intereses,Total_recargo_x_mora,Total_Impuesto_sellos,Monto_a_cuenta\n"
             "1,2099,12,0,999999999999.99," +
                 totalRetenido + ",666666666666.66,444444444444.44,777777777777.77," +
                 montoACuenta + "\n"},
            {"TOperaciones", operationRow()},
            {"TIntervinientes", fixtures::kPartyColumns + "1,1,S\n"},
            {"TRetenidos", fixtures::kRetenidoColumns + "1," + repeated("W", 60) +
                               ",C,99999999999," + repeated("W", 60) + ",9999," +
                               repeated("W", 30) + "," + repeated("W", 30) + ",S\n"}};
}

// Builds the receipt from a temporary operation with every amount at its largest and two parties.
// One party has a 60-W name with an eleven-digit number, and the other has 60 characters of kWords
// with an eight-digit number.
std::vector<reports::Document> receipt() {
    fixtures::TestModule m;
    reporttest::loadReceiptRows(m.db);
    m.db.load("TAgentes", extremeAgent());
    m.db.load("TActividades_Agentes", "Codigo_actividad,Descripcion\nAG1," + kWords + "\n");
    m.db.load("TActividades", kActivity);
    // The vehicle type and make/model carry the longest descriptions as well.
    m.db.load("TTipos_Automotores", "TIPO_AUTOMOTOR,TABLA,DESCRIPCION\n99,1," + kWords + "\n");
    m.db.load("TMarcas_Modelos", "COD_MARCA_MOD,DESCRIPCION\n999999999," + kWords + "\n");
    m.db.load("TRetenidos", "Retenido_id,Razon_social,Tipo_doc,Cuit_doc\n1," + repeated("W", 60) +
                                ",C,99999999999\n2," + kWords.left(60) + ",D,99999999\n");
    m.db.load("TOperaciones_temp",
              "Operacion_id,Agente_id,Codigo_actividad,Fecha_operacion,Base_imponible,Alicuota,"
              "Impuesto_sellos,Total_impuesto_retenido,Complemento_minimo,Minimo,"
              "Anio_fabricacion,Tipo_automotor,Peso,Col01,Col02,Cod_marca_modelo,"
              "Numero_comprobante,Fecha_actualizacion,Fecha_caducidad,Intereses,Recargo_x_mora,"
              "Numero_recibo\n"
              "10,1,9999999,31/12/2099,999999999999.99,999.99,777777777777.77,333333333333.33,"
              "555555555555.55,888888888888.88,9999,99,2147483647,WWW,WWW,999999999,"
              "2147483647,31/12/2099,31/12/2099,666666666666.66,444444444444.44,9999999999\n");
    m.db.load("TIntervinientes_temp", "Operacion_id,Retenido_id\n10,1\n10,2\n");
    store::TDModulo& dm = m.create();
    // The receipt is printed for the operation located here, and the expectation guards that
    // locate succeeds.
    EXPECT_TRUE(dm.TOperaciones_temp->locate("Operacion_id", 10));
    reporttest::RecordingPrinter printer;
    // The recording printer keeps each printed document, and the case expects two of them.
    EXPECT_TRUE(reports::printReceipt(dm, printer));
    return printer.printed;
}

// Prints the declaration form with a ten-digit number, which is one of the figures looked for.
std::vector<reports::Document> declaration(const QByteArray& total, const QByteArray& onAccount) {
    fixtures::DeclarationModule m(declarationRows(total, onAccount));
    reporttest::RecordingPrinter printer;
    EXPECT_TRUE(reports::printDeclarationForm(*m.dm, QStringLiteral("9999999999"), printer));
    return printer.printed;
}

std::vector<reports::Document> declaredListing() {
    fixtures::DeclarationModule m(
        declarationRows(QByteArray::number(kDeclared, 'f', 2), QByteArray()));
    reports::openDeclaredOperations(*m.dm);
    reports::TQRDetSoloOperaciones report(*m.dm);
    return {report.layout(QDate(2099, 12, 31))};
}

std::vector<reports::Document> pendingListing() {
    QByteArray pending = operationRow();
    // Clears the year and month of the copied operation, turning ",1,2099,12," into ",1,,,", so
    // that the operation belongs to no declaration.
    pending.replace(",1,2099,12,", ",1,,,");
    auto rows = declarationRows(QByteArray::number(kDeclared, 'f', 2), QByteArray());
    rows.emplace_back("TOperaciones", pending);
    fixtures::DeclarationModule m(rows);
    reports::openPendingOperations(*m.dm, false);
    reports::TQRDetSoloOperacionesNULL report(*m.dm);
    return {report.layout(QDate(2099, 12, 31))};
}

std::vector<reports::Document> activities() {
    fixtures::TestDatabase tdb;
    tdb.load("TActividades", kActivity);
    reporttest::OpenTable t(tdb);
    reports::TQRDetActividades report(*t.table);
    return {report.layout(QDate(2099, 12, 31))};
}

// These titles are shared by both listings. Each case adds its listing's own title.
const QStringList kListingTitles = {
    "Copia No Válida para Presentación ante la V.R.E.L.",
    "Agente de Recaudación e Información de Impuesto de Sellos - Registro del Automotor",
    "Detalles de las operaciones",
    "Actividad",
    "Patente",
    "Operación",
    "Comprobante",
    "Recibo",
    "Actualización",
    "Imponible",
    "Alicuota",
    "Legal",
    "al Mínimo",
    "Sellos",
    "Intereses",
    "x Mora",
    "Total Retenido",
    "Totales :"};

// The figures of one operation line of a listing, as the line prints them.
QStringList listingLine(bool declared) {
    // The figures of one line in print order. The declared listing adds "N" after the operation
    // date, before the operation number, the same place it holds in the worked example.
    QStringList line = {"9999999",       "WWW-WWW",           "31/12/2099",   "2147483647",
                        "9999999999",    "31/12/2099",        money(kBase),   "999.99%",
                        money(kMinimo),  money(kComplemento), money(kSellos), money(kIntereses),
                        money(kRecargo), money(kTotal)};
    if (declared) line.insert(3, "N");
    return line;
}

struct Case {
    const char* report;
    std::function<std::vector<reports::Document>()> print;
    // The number of documents the print function must return.
    int copies;
    // Each figure as it must read in full; one listed twice must print twice.
    QStringList figures;
    QStringList sentences;
};

std::vector<Case> cases() {
    const QStringList declarationSentences = {
        "Agente de Recaudación e Información de Impuesto de Sellos",
        "Registro del Automotor",
        "Declaración Jurada",
        "Sello Recepción V.R.E.L.",
        "Monto Sujeto",
        "a Retención",
        "Total Impuesto",
        "de Sellos",
        "Total Intereses",
        "Total Recargo",
        "Monto Retenido",
        "Importe a Pagar",
        "Son Pesos :",
        "El que suscribe........................................................"
        "........................., en su carácter de ......................"
        "..........................declara que",
        "los datos consignados en esta Declaración Jurada son completos y exactos, siendo fiel "
        "expresión de la verdad.-",
        "Se acepta con reserva al solo efecto formal y sujeta a posterior verificación.-",
        "Lugar y Fecha :_________________________________________",
        "Firma :__________________________"};
    const QStringList declarationFigures = {
        "9999999999",   "99999999999",     "9999",          "2099",       "12", money(kBase),
        money(kSellos), money(kIntereses), money(kRecargo), money(kTotal)};
    // With nothing withheld and the largest amount on account, the amount to pay is negative. It
    // is printed in figures as "$ -999999999999.99", without grouping.
    QStringList negative = declarationFigures;
    negative << "$ -999999999999.99";
    QStringList positive = declarationFigures;
    // With nothing on account, the amount to pay is the declared total, in the form the report's
    // amount text gives it.
    positive << "$ " + reports::Importe_a_Texto(kDeclared);
    QStringList declaredFigures = listingLine(true);
    // The declared listing also shows its year and month, and its totals row ends with the
    // declaration's stored total.
    declaredFigures << "2099"
                    << "12" << money(kSellos) << money(kIntereses) << money(kRecargo)
                    << money(kDeclared);
    QStringList pendingFigures = listingLine(false);
    pendingFigures << money(kSellos) << money(kIntereses) << money(kRecargo) << money(kTotal);
    // Both listings also print the agent's eleven-digit number and four-digit postal code.
    for (QStringList* l : {&declaredFigures, &pendingFigures})
        *l << "99999999999"
           << "9999";
    QStringList listingSentences = kListingTitles;
    listingSentences << "Resumen de Operaciones";
    return {
        {"receipt",
         receipt,
         2,
         {"2147483647",    "9999999999",   "9999999",      "WWW-WWW",         "9999",
          "2147483647",    "31/12/2099",   "31/12/2099",   "31/12/2099",      money(kBase),
          "999.99%",       money(kMinimo), money(kSellos), money(kIntereses), money(kComplemento),
          money(kRecargo), money(kTotal),  money(kTotal),  "99999999999",     "99999999999",
          "99999999",      "9999"},
         {"Agente de Recaudación e Información de Impuesto de Sellos",
          "Registro del Automotor",
          "Número de Comprobante",
          "Comprobante de Retención",
          "Detalles de las operaciones",
          "N° de Recibo:",
          "Código Actividad:",
          "Tipo Automotor:",
          "Chapa Patente:",
          "Marca/Modelo:",
          "Año Fabricación:",
          "Peso:",
          "Fecha Operación :",
          "Fecha Vencimiento :",
          "Fecha Actualización :",
          "Importe de Operación:",
          "Alicuota:",
          "Mínimo Legal:",
          "Impuesto Sellos:",
          "Intereses:",
          "Complemento al Mínimo:",
          "Recargo x Mora:",
          "Total Retenido:",
          "Partes Intervinientes",
          "Razón Social",
          "Tipo Documento",
          "Número",
          "Total Retenido :_____________________",
          "Son Pesos :",
          "Firma y Sello :__________________________"}},
        {"declaration, amount to pay at its largest",
         [] { return declaration(QByteArray::number(kDeclared, 'f', 2), QByteArray()); }, 2,
         positive, declarationSentences},
        {"declaration, paid on account more than withheld",
         [] { return declaration("0", "999999999999.99"); }, 2, negative,
         declarationSentences + QStringList{"No se han practicado Retenciones en este período."}},
        {"operations of a declaration", declaredListing, 1, declaredFigures,
         listingSentences + QStringList{"Declaración Jurada", "Anul."}},
        {"pending operations", pendingListing, 1, pendingFigures,
         kListingTitles + QStringList{"Resumen de Operaciones No Declaradas"}},
        {"activities",
         activities,
         1,
         {"9999999", "S", "$ 999 999 999 999.99", "999.99%", "209912", "209912"},
         {"Agente de Recaudación e Información de Impuesto de Sellos", "Actividades", "Código",
          "Actividad", "Div.", "Entre", "Partes", "Mínimo", "Legal", "Alicuota", "Período",
          "Vigencia", "Desde", "Hasta", "Descripción"}},
    };
}

// How often `figure` stands whole, between blanks or the ends of a line, in `lines`.
int occurrences(const QStringList& lines, const QString& figure) {
    // Both the line and the figure are padded with blanks, so only whole figures match, including
    // ones at the line ends. The search resumes on the match's trailing blank, so neighbours
    // sharing a blank both count. For example, " 12 12 " contains " 12 " twice.
    int n = 0;
    for (const QString& line : lines) {
        const QString padded = u' ' + line + u' ';
        const QString needle = u' ' + figure + u' ';
        for (qsizetype at = padded.indexOf(needle); at >= 0;
             at = padded.indexOf(needle, at + needle.size() - 1))
            ++n;
    }
    return n;
}

} // namespace

TEST(ExtremeValues, EveryReportPrintsItsLargestFiguresAndLongestTextsWhole) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.report);
        const std::vector<reports::Document> documents = c.print();
        // Each case must print exactly its number of copies before any copy is checked.
        ASSERT_EQ(static_cast<int>(documents.size()), c.copies);
        for (const reports::Document& document : documents) {
            const std::vector<reporttest::Word> words = reporttest::pdfWords(document);
            ASSERT_FALSE(words.empty());
            // The list must be empty: every word lies inside its item's box and on the page.
            EXPECT_EQ(reporttest::misplacedWords(document, words), QStringList());
            const QStringList lines = reporttest::pdfLines(words);
            QStringList notWhole;
            for (const QString& figure : c.figures)
                if (occurrences(lines, figure) < c.figures.count(figure)) notWhole << figure;
            // A figure listed twice is reported only once.
            notWhole.removeDuplicates();
            EXPECT_EQ(notWhole, QStringList()) << lines.join(u'\n').toStdString();
            const QString text = collapsed(lines.join(u' '));
            QStringList cut;
            // The authority lines are expected in every report on top of the case's own sentences,
            // and both sides are collapsed so that wrapping is ignored.
            for (const QString& sentence : c.sentences + reports::authorityLines())
                if (!text.contains(collapsed(sentence))) cut << sentence;
            EXPECT_EQ(cut, QStringList()) << lines.join(u'\n').toStdString();
        }
    }
}
