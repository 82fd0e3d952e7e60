// SPDX-License-Identifier: GPL-3.0-or-later
// tramvel-admin declarar, exportar and verificar-dra: the monthly declaration of a period,
// its export file, and the reading back of an export file.
#include "admin/AdminCommands.h"
#include "admin/AdminModule.h"

#include "declarations/DeclarationRules.h"
#include "declarations/ExportCheck.h"
#include "declarations/ExportFile.h"
#include "declarations/ExportMarks.h"
#include "declarations/ExportWriters.h"
#include "declarations/PassCode.h"
#include "declarations/RecordText.h"
#include "store/EngineConfig.h"
#include "store/TDModulo.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace admin {

namespace {

using store::Value;

// Every carriage return becomes a line feed, so a dialog text whose parts are separated by "\r\r"
// prints as separate lines on the terminal.
QString oneLine(QString text) {
    return text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

// The new-declaration dialog as a user fills it: the year, then the month of the list.
class TypedDialog : public declarations::DeclarationScreens {
public:
    // Holds the year and month the command was given, to type them into the declaration row as a
    // user would.
    TypedDialog(store::TDModulo& dm, int anio, int mes) : dm_(dm), anio_(anio), mes_(mes) {}

    // No pending operation is completed before the declaration.
    void completePendingOperations() override {}
    // Types the year into the current declaration row, checks the month against TMeses, types the
    // month as Anticipo and lets the declaration rules accept the dialog; any refusal returns
    // false.
    bool acceptNewDeclaration() override {
        store::Table& t = *dm_.TDecl_juradas;
        try {
            t.field(QStringLiteral("Anio")).setValue(Value(anio_));
        } catch (const store::Abort&) {
            return false; // the year rule told why and dropped the row
        }
        // The month list offers only the months of TMeses.
        if (!dm_.TMeses->locate(QStringLiteral("Nro_mes"), Value(mes_))) {
            // A month that does not exist is refused here, since no rule would show a message for
            // it; declarar prefers this text to the dialogs' last one.
            refusal = QStringLiteral("El mes %1 no existe.").arg(mes_);
            return false;
        }
        t.field(QStringLiteral("Anticipo")).setValue(Value(mes_));
        // Whether the dialog would close is not used; only the acceptance result is returned.
        bool closes = false;
        return declarations::DeclarationRules::of(dm_).acceptDialog(closes);
    }

    // Empty unless the month was refused.
    QString refusal;

private:
    store::TDModulo& dm_;
    int anio_;
    int mes_;
};

// The key and counters are widened to qint64, the totals are doubles, and the count of operations
// is passed in by the caller.
QJsonObject declarationJson(const store::Table& t, std::int64_t operations) {
    QJsonObject json;
    for (const char* name : {"Agente_id", "Anio", "Anticipo", "Rectificativa"})
        json.insert(QLatin1String(name), static_cast<qint64>(t.field(QLatin1String(name)).asInt()));
    for (const char* name : {"Total_sujeto_retencion", "Total_retenido", "Total_intereses",
                             "Total_recargo_x_mora", "Total_Impuesto_sellos"})
        json.insert(QLatin1String(name), t.field(QLatin1String(name)).asFloat());
    json.insert(QStringLiteral("operaciones"), static_cast<qint64>(operations));
    return json;
}

int declarar(const Arguments& a, QTextStream& out, QTextStream& err) {
    if (a.positional.size() != 1) throw UsageError("cantidad de argumentos incorrecta");
    const int anio = requiredInt(a, "--anio");
    const int mes = requiredInt(a, "--mes");
    // The day defaults to today; --hoy replaces it, and a text that is not a real day in
    // dd/MM/yyyy is a usage error.
    QDate today = QDate::currentDate();
    if (const auto hoy = a.option(QStringLiteral("--hoy"))) {
        today = QDate::fromString(*hoy, QStringLiteral("dd/MM/yyyy"));
        if (!today.isValid()) throw UsageError("fecha inválida: " + hoy->toStdString());
    }
    const ports::FixedClock clock(today);
    AdminModule m(a);
    // The fixed clock is set on the module before the declaration rules are obtained from it.
    m.dm->setClock(clock);
    auto& rules = declarations::DeclarationRules::of(*m.dm);
    TypedDialog dialog(*m.dm, anio, mes);
    if (!rules.newDeclaration(dialog)) {
        // The dialog's own refusal wins; otherwise the last message the rules showed explains the
        // failure.
        QString why = !dialog.refusal.isEmpty() ? dialog.refusal : m.dialogs.last;
        // Nobody can answer the question; what stops the declaration is said without it.
        if (why.endsWith(QLatin1Char('?'))) why = why.left(why.lastIndexOf(QStringLiteral("\r\r")));
        err << "tramvel-admin: " << oneLine(why) << "\n";
        return 1;
    }
    // The query is closed so that it runs again with this declaration's agent, year and month; its
    // CONTROL column becomes the "operaciones" count.
    store::Query& q = m.dm->statements.QElimino_Declaracion;
    q.close();
    const store::Table& t = *m.dm->TDecl_juradas;
    q.setParam(QStringLiteral("P_AGENTE_ID"), t.field(QStringLiteral("Agente_id")).value());
    q.setParam(QStringLiteral("P_ANIO"), Value(anio));
    q.setParam(QStringLiteral("P_ANTICIPO"), Value(mes));
    q.open();
    out << QJsonDocument(declarationJson(t, q.value(QStringLiteral("CONTROL")).asInt()))
               .toJson(QJsonDocument::Compact)
        << "\n";
    return 0;
}

int writeExport(AdminModule& m, const declarations::DeclarationKey& key, const QString& destino,
                std::int64_t capacity, QTextStream& out, QTextStream& err);

int exportar(const Arguments& a, QTextStream& out, QTextStream& err) {
    if (a.positional.size() != 1) throw UsageError("cantidad de argumentos incorrecta");
    const int anio = requiredInt(a, "--anio");
    const int mes = requiredInt(a, "--mes");
    const QString destino = required(a, "--destino");
    // A capacity of 0 means no --disquete: the file goes whole into the destination directory.
    std::int64_t capacity = 0;
    if (const auto bytes = a.option(QStringLiteral("--disquete"))) {
        bool ok = false;
        capacity = bytes->toLongLong(&ok);
        if (!ok || capacity < declarations::kEmptyDisketteFree)
            throw UsageError("--disquete debe ser al menos 1457664, el espacio libre de un "
                             "disquete vacío");
    }
    // The destination is checked before the database is opened.
    if (!QFileInfo(destino).isDir())
        throw store::EngineError(
            QStringLiteral("El directorio de destino no existe: %1").arg(destino));

    AdminModule m(a);
    const declarations::DeclarationKey key{
        m.dm->TAgentes->field(QStringLiteral("Agente_id")).asInt(), anio, mes};
    try {
        return writeExport(m, key, destino, capacity, out, err);
    } catch (const declarations::Failure& e) {
        err << "tramvel-admin: " << oneLine(e.message()) << "\n";
    }
    return 1;
}

int writeExport(AdminModule& m, const declarations::DeclarationKey& key, const QString& destino,
                std::int64_t capacity, QTextStream& out, QTextStream& err) {
    // The file is built before anything is written, so a failure here leaves nothing marked as
    // exported.
    const declarations::DeclarationFile file = declarations::buildDeclarationFile(*m.dm, key);
    declarations::SilentExportView view;
    // Records the export with the module's clock day; it is called only after a complete write.
    const auto mark = [&] {
        declarations::recordExport(m.dm->database(), static_cast<int>(key.agenteId), key.anio,
                                   key.anticipo, m.dm->clock().today());
    };
    if (capacity == 0) {
        const QString written = declarations::writeToDirectory(file, destino, view);
        mark();
        out << QDir::toNativeSeparators(written) << "\n";
        return 0;
    }
    // Each later diskette request is answered by the unattended dialogs inserting a blank
    // simulated diskette of the given capacity.
    declarations::SimulatedDiskettes drive(destino, capacity);
    m.dialogs.diskettes = &drive;
    drive.insertBlank(); // the first diskette, asked for before the writer runs
    const auto result = declarations::writeToDiskettes(file, drive, m.dialogs, view);
    // Any result other than Complete is status 1, and the declaration is not marked.
    if (result != declarations::DisketteResult::Complete) {
        err << "tramvel-admin: el disquete no puede contener la información solicitada.\n";
        return 1;
    }
    mark();
    // One path per diskette used, from 1 up to the current one, each named with its number and the
    // pass code.
    for (int disk = 1; disk <= drive.current(); ++disk)
        out << QDir::toNativeSeparators(
                   QDir(drive.directoryOf(disk))
                       .filePath(declarations::exportFileName(disk, file.passCode)))
            << "\n";
    return 0;
}

// positional[0] is the command word; every later argument is a file, read in the given order.
int verificarDra(const Arguments& a, QTextStream& out, QTextStream&) {
    if (a.positional.size() < 2) throw UsageError("falta el archivo");
    const declarations::ExportCheck check = declarations::checkExportFiles(a.positional.mid(1));
    QJsonObject records;
    // Each of the six record types is counted, with 0 for a type the files did not contain.
    for (const char* type : {"100", "110", "120", "121", "130", "D00"}) {
        const auto found = check.records.find(QLatin1String(type));
        records.insert(QLatin1String(type), found == check.records.end() ? 0 : found->second);
    }
    QJsonObject totals;
    // For each total, the value declared in record 100 sits beside the sum of the records 120,
    // both written through floatText.
    for (std::size_t k = 0; k < declarations::kTotalNames.size(); ++k) {
        const double summed = static_cast<double>(check.summed[k]);
        totals.insert(QLatin1String(declarations::kTotalNames[k].declaration),
                      QJsonObject{{"100", declarations::record::floatText(check.declared[k])},
                                  {"120", declarations::record::floatText(summed)}});
    }
    out << QJsonDocument(QJsonObject{{"archivos", check.files},
                                     {"codigo_pase", check.passCode},
                                     {"codigo_verificacion", check.checkCode},
                                     {"registros", records},
                                     {"totales", totals}})
               .toJson(QJsonDocument::Compact)
        << "\n";
    return 0;
}

const Registration declararRegistration{
    QStringLiteral("declarar"),
    {declarar,
     {},
     "  tramvel-admin declarar [--dir DIR] --anio A --mes M [--hoy DD/MM/AAAA]\n",
     "Crea la declaración jurada de un período. Lo hace como \"Nueva Declaración\" (mismos "
     "controles y mensajes) y escribe sus totales como JSON."}};

const Registration exportarRegistration{
    QStringLiteral("exportar"),
    {exportar,
     {},
     "  tramvel-admin exportar [--dir DIR] --anio A --mes M --destino DIR [--disquete BYTES]\n",
     "Escribe el archivo de exportación de la declaración y muestra su ruta. Lo escribe en DIR. "
     "Con --disquete lo reparte en disquetes simulados de BYTES cada uno. Una vez escrito el "
     "archivo entero, deja anotado en la declaración el día en que se exportó, como lo hace el "
     "programa."}};

const Registration verificarRegistration{
    QStringLiteral("verificar-dra"),
    {verificarDra,
     {},
     "  tramvel-admin verificar-dra ARCHIVO...\n",
     "Comprueba un archivo de exportación. Lee el archivo (o los de un juego de disquetes, en "
     "orden) y comprueba su nombre, código de pase, codificación y registros, y las reglas entre "
     "registros: cada operación (120) con al menos una parte (121) y ninguna dos veces, cada "
     "parte con su registro de retenido (130) y cada retenido parte de una operación, ningún "
     "carácter de control en un texto. Rechaza el primer error, con su archivo y su línea. "
     "Escribe el recuento de registros como JSON, con los totales del registro 100 junto a las "
     "sumas de los registros 120 de operaciones no anuladas: esos totales se informan, no se "
     "comprueban (la declaración guarda los que se le dieron)."}};

} // namespace

} // namespace admin
