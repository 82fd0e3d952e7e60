// SPDX-License-Identifier: GPL-3.0-or-later
// tramvel-admin alta: one operation entered and committed as the entry screen does it, its
// receipt written as two PDF files.
#include "admin/AdminCommands.h"
#include "admin/OperationInput.h"

#include "operations/EntryWorkflow.h"
#include "operations/OperationRules.h"
#include "operations/PartyRules.h"
#include "ports/Printer.h"
#include "reports/TQRReport_Compro.h"
#include "reports/engine/Output.h"
#include "store/TDModulo.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace admin {

namespace {

using store::Table;
using store::Value;

// Every copy becomes a PDF in one folder, as printing does without a printer.
class FolderPrinter : public ports::Printer {
public:
    // Each copy goes through saveInFolder into the one folder, and whatever it returns is appended
    // to written; print always reports success, so the receipt step never sees a failed printer.
    explicit FolderPrinter(QString folder) : folder_(std::move(folder)) {}
    bool print(const reports::Document& document) override {
        written.append(reports::saveInFolder(document, folder_));
        return true;
    }
    // A preview is printed as well, so a copy the workflow only previews still lands in the folder
    // and in written.
    void preview(const reports::Document& document) override { print(document); }

    // What saveInFolder returned for each copy, in printing order; alta reports it under
    // "comprobantes".
    QJsonArray written;

private:
    QString folder_;
};

// The two halves of one --parte option, compared as exact text against the register's Tipo_doc and
// Cuit_doc.
struct Party {
    QString tipo;
    QString numero;
};

Party parseParty(const QString& text) {
    // The text is split at every colon, so "C:20123456789" gives tipo "C" and numero
    // "20123456789", while "C:20:1", "C:" or ":20" are usage errors.
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 2 || parts[0].isEmpty() || parts[1].isEmpty())
        throw UsageError("--parte debe tener la forma TIPO:NUMERO: " + text.toStdString());
    return {parts[0], parts[1]};
}

// The register's row of a party, made current; Refused when it is not registered.
Value findParty(store::TDModulo& dm, const Party& p) {
    // A linear scan from the first row; the match is left as the current row when its id is
    // returned, and with no match the table ends at eof before the refusal.
    Table& t = *dm.TRetenidos;
    for (t.first(); !t.eof(); t.next())
        if (t.field(QStringLiteral("Tipo_doc")).asText() == p.tipo &&
            t.field(QStringLiteral("Cuit_doc")).asText() == p.numero)
            return t.field(QStringLiteral("Retenido_id")).value();
    throw Refused(
        QStringLiteral("La parte %1:%2 no está en el Padrón de Retenidos.").arg(p.tipo, p.numero));
}

// A refused step of the workflow has told its message; it becomes the refusal.
QString lastMessage(const RecordingDialogs& dialogs, qsizetype before, const char* otherwise) {
    // dialogs.shown grows with every message, so if it holds more entries than `before` the
    // refused step told its own reason and dialogs.last is used; for example before 3 and size 4
    // gives the last text, before 3 and size 3 gives `otherwise`.
    return dialogs.shown.size() > before ? dialogs.last : QString::fromUtf8(otherwise);
}

// Null becomes JSON null, integers are widened to qint64, floats stay doubles, dates become
// dd/MM/yyyy text and anything else is written as its text.
QJsonValue jsonOf(const Value& v) {
    if (v.isNull()) return QJsonValue();
    if (v.isInt()) return static_cast<qint64>(v.asInt());
    if (v.isFloat()) return v.asFloat();
    if (v.isDate()) return v.asDate().toString(QStringLiteral("dd/MM/yyyy"));
    return v.asText();
}

// Reads the current row of TOperaciones and then every row of TIntervinientes from first to eof,
// so it must run after the commit has left those tables on the new operation.
QJsonObject committedOperation(store::TDModulo& dm) {
    const Table& op = *dm.TOperaciones;
    QJsonObject json;
    for (const char* name : {"Operacion_id",
                             "Numero_comprobante",
                             "Agente_id",
                             "Codigo_actividad",
                             "Desc_actividad",
                             "Fecha_operacion",
                             "Fecha_caducidad",
                             "Fecha_actualizacion",
                             "Base_imponible",
                             "Porcentaje_transferencia",
                             "Alicuota",
                             "Minimo",
                             "Complemento_minimo",
                             "Impuesto_sellos",
                             "Intereses",
                             "Recargo_x_mora",
                             "Total_impuesto_retenido",
                             "Impuesto_x_parte",
                             "Impuesto_x_avaluo",
                             "Tipo_automotor",
                             "Anio_fabricacion",
                             "Peso",
                             "Cod_marca_modelo",
                             "Marca",
                             "Modelo",
                             "Col01",
                             "Col02",
                             "Numero_recibo",
                             "Anulado",
                             "Anio",
                             "Anticipo"})
        json.insert(QLatin1String(name), jsonOf(op.field(QLatin1String(name)).value()));
    QJsonArray parties;
    Table& t = *dm.TIntervinientes;
    for (t.first(); !t.eof(); t.next()) {
        QJsonObject party;
        for (const char* name : {"Retenido_id", "Razon_social", "tipo_doc_look", "Cuit_doc",
                                 "Impuesto_x_parte", "Total_Impuesto_x_parte"})
            party.insert(QLatin1String(name), jsonOf(t.field(QLatin1String(name)).value()));
        parties.append(party);
    }
    json.insert(QStringLiteral("partes"), parties);
    return json;
}

// Types the operation's options through the rules and the handlers of the entry screen.
void enter(const Arguments& a, store::TDModulo& dm, RecordingDialogs& dialogs,
           operations::EntryWorkflow& entry) {
    // The options are typed in the order of kInputs, the order of the entry screen; an option that
    // was not given is skipped, apart from the receipt number below.
    for (const Input& input : kInputs) {
        const QLatin1String field(input.field);
        const auto value = a.option(QLatin1String(input.option));
        // The vehicle type goes through the workflow's own handler instead of being typed, and a
        // refusal takes the message that handler showed.
        if (value && field == QLatin1String("Tipo_automotor")) {
            const qsizetype before = dialogs.shown.size();
            if (!entry.vehicleTypeChosen(*value))
                throw Refused(lastMessage(dialogs, before, "Tipo de automotor rechazado."));
        } else if (value) {
            // The value is checked against the scratch table's field format before anything is
            // typed into it.
            checkWithinFormat(dm.TOperaciones_temp->def(), input.field, *value);
            // The brand/model notice may be given only while this one value is typed, so the flag
            // is raised just around typeInto and lowered right after it.
            if (field == QLatin1String("Cod_marca_modelo")) dm.Aviso_avaluo_pendiente = true;
            typeInto(dm, dialogs, input.field, *value);
            dm.Aviso_avaluo_pendiente = false;
        }
        // Every given value, the vehicle type included, is checked once it has been typed.
        if (value) checkOffered(dm, input.field, *value);
        // The workflow hears of the activity only after its code has been typed and checked.
        if (value && field == QLatin1String("Codigo_actividad")) entry.activityChosen();
        // The receipt number is typed right after the date, in the line above the operation.
        if (field == QLatin1String("Fecha_operacion"))
            if (const auto recibo = a.option(QStringLiteral("--recibo")))
                typeInto(dm, dialogs, "Numero_recibo", *recibo);
    }
    // The plate is split in two at its colons; "ABC:123" types "ABC" into Col01 and "123" into
    // Col02, and any count of halves other than two is a usage error.
    if (const auto patente = a.option(QStringLiteral("--patente"))) {
        const QStringList halves = patente->split(QLatin1Char(':'));
        if (halves.size() != 2)
            throw UsageError("--patente debe tener la forma COL01:COL02: " +
                             patente->toStdString());
        typeInto(dm, dialogs, "Col01", halves[0]);
        typeInto(dm, dialogs, "Col02", halves[1]);
    }
    // Parties are added in the order the --parte options were given; each is looked up first, so
    // an unregistered one is refused before the workflow is touched.
    for (const QString& text : a.values(QStringLiteral("--parte"))) {
        const Value id = findParty(dm, parseParty(text));
        const qsizetype before = dialogs.shown.size();
        bool chosen = false;
        // The row counts only when insertParty reports success and the posting inside it also
        // succeeded; an Abort from the party rules makes the callback return false without setting
        // chosen.
        const bool added = entry.insertParty([&] {
            Table& parties = *dm.TIntervinientes_temp;
            parties.field(QStringLiteral("Retenido_id")).setValue(id);
            try {
                parties.post();
            } catch (const store::Abort&) {
                return false;
            }
            chosen = true;
            return true;
        });
        if (!added || !chosen)
            throw Refused(lastMessage(dialogs, before, "La parte no pudo agregarse."));
    }
}

// Checks the arguments, opens the module with the rules installed, types the options, accepts with
// the receipts printed to a folder, and writes the committed operation as JSON; status 1 on
// refusal.
int alta(const Arguments& a, QTextStream& out, QTextStream& err) {
    // positional[0] is the command word itself, so nothing else may be positional.
    if (a.positional.size() != 1) throw UsageError("cantidad de argumentos incorrecta");
    for (const char* required : {"--fecha", "--actividad", "--importe", "--porcentaje"})
        if (!a.option(QLatin1String(required)))
            throw UsageError(std::string("falta la opción ") + required);

    OperationModule module(a);
    store::TDModulo& dm = *module.dm;
    RecordingDialogs& dialogs = module.dialogs;
    // Both sets of rules are installed before the screen state and the workflow that use them are
    // built.
    auto& rules = dm.install<operations::OperationRules>();
    dm.install<operations::PartyRules>();
    operations::EntryScreenState screen(*dm.TOperaciones_temp);
    const operations::EntryViewBinding binding(rules, screen);
    operations::EntryWorkflow entry(dm, rules, screen);
    // --comprobantes, when given, replaces the prints folder of the database directory.
    const QString folder = a.option(QStringLiteral("--comprobantes"))
                               .value_or(reports::printsFolder(dm.databaseDirectory()));
    FolderPrinter printer(folder);

    // The entry is started and then activated, the order in which the screen opens.
    entry.start();
    entry.FormActivate();
    operations::EntryWorkflow::Outcome outcome = operations::EntryWorkflow::Outcome::Refused;
    try {
        enter(a, dm, dialogs, entry);
        const qsizetype before = dialogs.shown.size();
        // The receipts are printed from inside accept, through the folder printer; anything but
        // Committed is a refusal explained by the last new message.
        outcome = entry.accept([&] { return reports::printReceipt(dm, printer); });
        if (outcome != operations::EntryWorkflow::Outcome::Committed)
            throw Refused(lastMessage(dialogs, before, "La operación no pudo aceptarse."));
    } catch (const Refused& r) {
        // The entry is abandoned as the screen's close box does: no scratch row stays behind.
        entry.Conservar_temporales = false;
        // Closing with Conservar_temporales false discards the scratch rows; every failure,
        // refused or not, closes the entry this way before leaving.
        entry.close();
        // A refusal is a status of 1 with its reason on standard error and nothing on standard
        // output.
        err << "tramvel-admin: " << QString::fromStdString(r.what()) << "\n";
        return 1;
    } catch (...) {
        entry.Conservar_temporales = false;
        entry.close();
        // Any other exception is passed on once the entry is closed.
        throw;
    }
    // The output is the committed operation with its parties, the written receipts and every
    // message shown during the run.
    QJsonObject json = committedOperation(dm);
    json.insert(QStringLiteral("comprobantes"), printer.written);
    json.insert(QStringLiteral("mensajes"), dialogs.shown);
    out << QJsonDocument(json).toJson(QJsonDocument::Compact) << "\n";
    return 0;
}

// The second member is empty because alta reads no option through flag().
const Registration registration{
    QStringLiteral("alta"),
    {alta,
     {},
     "  tramvel-admin alta --dir DIR --fecha DD/MM/AAAA --actividad CODIGO --importe N\n"
     "      --porcentaje N --parte TIPO:NUMERO [--parte TIPO:NUMERO ...] [--recibo N]\n"
     "      [--patente COL01:COL02] [--tipo TT] [--anio-fabricacion AAAA] [--peso N]\n"
     "      [--marca-modelo COD] [--minimo N] [--hoy DD/MM/AAAA] [--comprobantes DIR]\n",
     "Ingresa y registra una operación como la pantalla de alta. Los valores se escriben en el "
     "mismo orden y con las mismas reglas; cada --parte es un retenido del padrón (letra del tipo "
     "de documento y número), los dos comprobantes en PDF y la operación con sus partes en una "
     "sola transacción. Escribe la operación registrada como JSON."}};

} // namespace

} // namespace admin
