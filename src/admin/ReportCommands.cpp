// SPDX-License-Identifier: GPL-3.0-or-later
// Amounts in figures and in words, and printed reports written as PDF files.
#include "admin/AdminCommands.h"

#include "admin/AdminModule.h"
#include "declarations/PassCode.h"
#include "reports/TQRDeclaracionJurada.h"
#include "reports/TQRDetSoloOperaciones.h"
#include "reports/TQRDetSoloOperacionesNULL.h"

#include "reports/TQRDetActividades.h"
#include "reports/amounts/AmountTexts.h"
#include "reports/engine/Paint.h"
#include "store/Catalog.h"
#include "store/Database.h"
#include "store/EngineError.h"
#include "store/Formats.h"
#include "store/Table.h"

#include <QDate>

namespace admin {

namespace {

// An amount as typed on the command line: "." as the decimal mark, no grouping.
double amountArgument(const Arguments& a) {
    // Exactly the command and one amount; a text toFloat cannot convert becomes a UsageError that
    // recalls the decimal mark.
    if (a.positional.size() != 2) throw UsageError("cantidad de argumentos incorrecta");
    try {
        return static_cast<double>(store::formats::toFloat(a.positional[1]));
    } catch (const store::formats::ConversionError&) {
        throw UsageError("importe inválido: " + a.positional[1].toStdString() +
                         " (use \".\" como separador decimal)");
    }
}

// monto and importe share amountArgument, so both refuse the same inputs; monto writes words,
// importe figures.
int monto(const Arguments& a, QTextStream& out, QTextStream&) {
    out << reports::Monto_en_Letras(amountArgument(a)) << "\n";
    return 0;
}

int importe(const Arguments& a, QTextStream& out, QTextStream&) {
    out << reports::Importe_a_Texto(amountArgument(a)) << "\n";
    return 0;
}

// A missing --pdf and an empty one are refused alike, before any database is opened.
QString pdfArgument(const Arguments& a) {
    const std::optional<QString> pdf = a.option(QStringLiteral("--pdf"));
    if (!pdf || pdf->isEmpty()) throw UsageError("falta --pdf ARCHIVO.pdf");
    return *pdf;
}

// Lays the report out for the given day, writes the PDF, then names the page count: one page gives
// "(1 página)", three give "(3 páginas)".
void writeReport(reports::Report& report, const QDate& today, const QString& pdf, const char* what,
                 QTextStream& out) {
    const reports::Document doc = report.layout(today);
    reports::writePdf(doc, pdf);
    out << what << " escrito en " << pdf << " (" << doc.pages.size()
        << (doc.pages.size() == 1 ? " página)\n" : " páginas)\n");
}

// Opens the database at --dir directly rather than through AdminModule, and opens TActividades
// before the report is built over it.
int actividadesReport(const Arguments& a, QTextStream& out) {
    const QString pdf = pdfArgument(a);
    store::Database db(a.dir());
    db.open();
    store::Table actividades(db, store::tableDef(QStringLiteral("TActividades")));
    actividades.open();
    reports::TQRDetActividades report(actividades);
    writeReport(report, QDate::currentDate(), pdf, "Informe de actividades", out);
    return 0;
}

// Puts TDecl_juradas on the agent's declaration of that period; false when there is none.
bool locateDeclaration(store::TDModulo& dm, int anio, int mes) {
    // Scans from the first row and stops on the first match, leaving the cursor there for the
    // caller to read; with no match the cursor ends at eof. The month is compared with Anticipo.
    store::Table& t = *dm.TDecl_juradas;
    for (t.first(); !t.eof(); t.next())
        if (t.field(QStringLiteral("Anio")).asInt() == anio &&
            t.field(QStringLiteral("Anticipo")).asInt() == mes)
            return true;
    return false;
}

// On a miss the period is printed as mes/anio on err and the caller exits with 1.
bool declarationOrSay(store::TDModulo& dm, int anio, int mes, QTextStream& err) {
    if (locateDeclaration(dm, anio, mes)) return true;
    err << "tramvel-admin: no existe la declaración del período " << mes << "/" << anio << ".\n";
    return false;
}

// --pdf, --anio and --mes are read before AdminModule opens the data, so an incomplete call fails
// without opening it.
int declaracionReport(const Arguments& a, QTextStream& out, QTextStream& err) {
    const QString pdf = pdfArgument(a);
    const int anio = requiredInt(a, "--anio");
    const int mes = requiredInt(a, "--mes");
    AdminModule m(a);
    store::TDModulo& dm = *m.dm;
    if (!declarationOrSay(dm, anio, mes, err)) return 1;
    const store::Table& decl = *dm.TDecl_juradas;
    QString code;
    try {
        // The pass code takes the CUIT from the current TAgentes row and both totals from the
        // declaration just located; a Failure ends with status 1 and no PDF.
        code =
            declarations::passCode({dm.TAgentes->field(QStringLiteral("Cuit")).asText(), anio, mes,
                                    decl.field(QStringLiteral("Total_sujeto_retencion")).asFloat(),
                                    decl.field(QStringLiteral("Total_retenido")).asFloat()});
    } catch (const declarations::Failure& e) {
        err << "tramvel-admin: " << e.message() << "\n";
        return 1;
    }
    // The code is given to prepare before layout, and the caption marks this print as the agent's
    // copy.
    reports::TQRDeclaracionJurada report(dm);
    report.prepare(code);
    report.QRLPara->setCaption(QString::fromUtf8(reports::kCopiaAgente));
    writeReport(report, QDate::currentDate(), pdf, "Declaración jurada", out);
    return 0;
}

int operacionesReport(const Arguments& a, QTextStream& out, QTextStream& err) {
    const QString pdf = pdfArgument(a);
    const bool pending = a.flag(QStringLiteral("--pendientes"));
    // Exactly one form is accepted: --pendientes with --anio makes both sides true and neither
    // option makes both false; --anio alone passes here, and --mes is then read by requiredInt.
    if (pending == (a.option(QStringLiteral("--anio")).has_value() ||
                    a.option(QStringLiteral("--mes")).has_value()))
        throw UsageError("indique --anio y --mes, o --pendientes");
    // --anuladas goes only with the pending list, so it is refused alongside a period.
    if (!pending && a.flag(QStringLiteral("--anuladas")))
        throw UsageError("--anuladas va con --pendientes");
    AdminModule m(a);
    store::TDModulo& dm = *m.dm;
    if (pending) {
        // The pending path needs no declaration; the --anuladas flag is passed on to the query
        // that opens the pending operations.
        reports::openPendingOperations(dm, a.flag(QStringLiteral("--anuladas")));
        reports::TQRDetSoloOperacionesNULL report(dm);
        writeReport(report, QDate::currentDate(), pdf, "Operaciones no declaradas", out);
        return 0;
    }
    // Declared operations are opened only after TDecl_juradas has been put on the period's
    // declaration; a missing one exits with 1 before any PDF.
    if (!declarationOrSay(dm, requiredInt(a, "--anio"), requiredInt(a, "--mes"), err)) return 1;
    reports::openDeclaredOperations(dm);
    reports::TQRDetSoloOperaciones report(dm);
    writeReport(report, QDate::currentDate(), pdf, "Operaciones de la declaración", out);
    return 0;
}

// Dispatches on the report name; any other name is a UsageError naming it, and each branch checks
// its own options.
int informe(const Arguments& a, QTextStream& out, QTextStream& err) {
    if (a.positional.size() != 2) throw UsageError("cantidad de argumentos incorrecta");
    const QString& which = a.positional[1];
    if (which == QLatin1String("actividades")) return actividadesReport(a, out);
    if (which == QLatin1String("declaracion")) return declaracionReport(a, out, err);
    if (which == QLatin1String("operaciones")) return operacionesReport(a, out, err);
    throw UsageError("informe desconocido: " + which.toStdString());
}

const Registration montoCommand{
    QStringLiteral("monto"),
    {monto,
     {},
     "  tramvel-admin monto IMPORTE\n",
     "Escribe el importe en letras como lo escriben los comprobantes."}};
const Registration importeCommand{QStringLiteral("importe"),
                                  {importe,
                                   {},
                                   "  tramvel-admin importe IMPORTE\n",
                                   "Escribe el importe en cifras con dos decimales."}};
// --pendientes and --anuladas sit in the second field, as --csv does for buscar, and are the
// options informe reads with a.flag; monto and importe list none.
const Registration informeCommand{
    QStringLiteral("informe"),
    {informe,
     {QStringLiteral("--pendientes"), QStringLiteral("--anuladas")},
     "  tramvel-admin informe actividades [--dir DIR] --pdf ARCHIVO.pdf\n"
     "  tramvel-admin informe declaracion [--dir DIR] --anio A --mes M --pdf ARCHIVO.pdf\n"
     "  tramvel-admin informe operaciones [--dir DIR] (--anio A --mes M | --pendientes "
     "[--anuladas])\n"
     "                --pdf ARCHIVO.pdf\n",
     "Escribe en un archivo PDF, sin abrir ventanas, el informe de actividades, el formulario de "
     "una declaración jurada o el listado de operaciones."}};

} // namespace

} // namespace admin
