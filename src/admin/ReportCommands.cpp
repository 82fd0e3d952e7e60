// Amounts in figures and in words, and printed reports written as PDF files.
#include "admin/AdminCommands.h"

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
    if (a.positional.size() != 2) throw UsageError("cantidad de argumentos incorrecta");
    try {
        return static_cast<double>(store::formats::toFloat(a.positional[1]));
    } catch (const store::formats::ConversionError&) {
        throw UsageError("importe inválido: " + a.positional[1].toStdString() +
                         " (use \".\" como separador decimal)");
    }
}

int monto(const Arguments& a, QTextStream& out, QTextStream&) {
    out << reports::Monto_en_Letras(amountArgument(a)) << "\n";
    return 0;
}

int importe(const Arguments& a, QTextStream& out, QTextStream&) {
    out << reports::Importe_a_Texto(amountArgument(a)) << "\n";
    return 0;
}

int informe(const Arguments& a, QTextStream& out, QTextStream&) {
    if (a.positional.size() != 2) throw UsageError("cantidad de argumentos incorrecta");
    if (a.positional[1] != QLatin1String("actividades"))
        throw UsageError("informe desconocido: " + a.positional[1].toStdString());
    const std::optional<QString> pdf = a.option(QStringLiteral("--pdf"));
    if (!pdf || pdf->isEmpty()) throw UsageError("falta --pdf ARCHIVO.pdf");
    store::Database db(a.dir());
    db.open();
    store::Table actividades(db, store::tableDef(QStringLiteral("TActividades")));
    actividades.open();
    reports::TQRDetActividades report(actividades);
    const reports::Document doc = report.layout(QDate::currentDate());
    reports::writePdf(doc, *pdf);
    out << "Informe de actividades escrito en " << *pdf << " (" << doc.pages.size()
        << (doc.pages.size() == 1 ? " página)\n" : " páginas)\n");
    return 0;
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
const Registration informeCommand{
    QStringLiteral("informe"),
    {informe,
     {},
     "  tramvel-admin informe actividades [--dir DIR] --pdf ARCHIVO.pdf\n",
     "Escribe el informe de actividades (A4) en un archivo PDF, sin abrir ventanas."}};

} // namespace

} // namespace admin
