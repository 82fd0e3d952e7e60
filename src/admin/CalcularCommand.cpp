// tramvel-admin calcular: the tax of one operation, computed by the entry rules on a scratch
// row inside a transaction that is always rolled back.
#include "admin/AdminCommands.h"

#include "operations/EntryView.h"
#include "operations/OperationRules.h"
#include "store/Connection.h"
#include "store/EngineConfig.h"
#include "store/TDModulo.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace admin {

namespace {

using store::Value;

// Records every message the rules show, answering OK, so that they can be printed.
class RecordingDialogs : public ports::Dialogs {
public:
    Answer message(const QString& caption, const QString& text, Buttons) override {
        shown.append(QJsonObject{{"titulo", caption}, {"texto", text}});
        last = text;
        return Answer::Ok;
    }
    void error(const QString& text) override {
        message(QStringLiteral("Error"), text, Buttons::Ok);
    }
    void beep() override {}
    void notice(ports::Notice which) override {
        message(QStringLiteral("VREL - Atención"), QString::fromLatin1(ports::noticeName(which)),
                Buttons::Ok);
    }
    bool confirm(ports::Confirmation) override { return true; }

    QJsonArray shown;
    QString last;
};

// A value refused by a rule or by its field: the message goes to stderr.
class Refused : public std::runtime_error {
public:
    explicit Refused(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// The options in the order a user fills the entry screen, with the field each one types.
struct Input {
    const char* option;
    const char* field;
};
constexpr Input kInputs[] = {{"--fecha", "Fecha_operacion"},
                             {"--actividad", "Codigo_actividad"},
                             {"--tipo", "Tipo_automotor"},
                             {"--anio-fabricacion", "Anio_fabricacion"},
                             {"--marca-modelo", "Cod_marca_modelo"},
                             {"--peso", "Peso"},
                             {"--importe", "Base_imponible"},
                             {"--porcentaje", "Porcentaje_transferencia"},
                             {"--minimo", "Minimo"}};

QDate parseDate(const QString& text) {
    const QDate d = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid()) throw UsageError("fecha inválida: " + text.toStdString());
    return d;
}

void type(store::TDModulo& dm, RecordingDialogs& dialogs, const char* field, const QString& text) {
    const qsizetype before = dialogs.shown.size();
    try {
        dm.TOperaciones_temp->field(QLatin1String(field)).setText(text);
    } catch (const store::Abort&) {
        throw Refused(dialogs.shown.size() > before ? dialogs.last
                                                    : QStringLiteral("Valor rechazado: ") + text);
    } catch (const store::EngineError& e) {
        throw Refused(e.message());
    }
}

// The entry screen offers only the acts in force at the operation's date, the known vehicle
// types and the listed brands and models; a code outside them would silently compute a wrong
// tax.
void checkOffered(const store::TDModulo& dm, const char* field, const QString& code) {
    const store::Table& op = *dm.TOperaciones_temp;
    const QLatin1String name(field);
    if (name == QLatin1String("Codigo_actividad") &&
        op.field(QStringLiteral("Actividad_look")).isNull())
        throw Refused(QStringLiteral("La actividad %1 no está vigente al %2.")
                          .arg(code, op.field(QStringLiteral("Fecha_operacion"))
                                         .asDate()
                                         .toString(QStringLiteral("dd/MM/yyyy"))));
    if (name == QLatin1String("Tipo_automotor") && !code.isEmpty() &&
        op.field(QStringLiteral("TipoAutolook")).isNull())
        throw Refused(QStringLiteral("El tipo de automotor %1 no existe.").arg(code));
    if (name == QLatin1String("Cod_marca_modelo") && !code.isEmpty() &&
        op.field(QStringLiteral("CodMarcaModLook")).isNull())
        throw Refused(QStringLiteral("La marca/modelo %1 no existe.").arg(code));
}

// The agent's exemption from the minimum, for this run only.
void setExemption(store::TDModulo& dm, bool exempt) {
    store::Table& agents = *dm.TAgentes;
    if (agents.isEmpty())
        agents.append();
    else
        agents.edit();
    agents.field(QStringLiteral("Exento_de_minimo")).setText(exempt ? "S" : "N");
    agents.post();
}

// Party rows for the scratch operation, which must be posted to have its key.
void addParties(store::TDModulo& dm, operations::OperationRules& rules, int count) {
    dm.TOperaciones_temp->post();
    store::Table& parties = *dm.TIntervinientes_temp;
    for (int id = 1; id <= count; ++id) {
        parties.append();
        parties.field(QStringLiteral("Retenido_id")).setValue(Value(std::int64_t(id)));
        parties.post();
    }
    rules.recalculate();
}

QJsonObject results(store::TDModulo& dm, const operations::OperationRules& rules) {
    const store::Table& op = *dm.TOperaciones_temp;
    QJsonObject json;
    for (const char* name : {"Minimo_calc", "Alicuota_calc", "Comple_min_Calc",
                             "Impuesto_sellosCalc", "Impuesto_x_parteCalc", "Interes_calc",
                             "Rec_x_mora_calc", "Total_retenido", "Impu_x_Avaluo_Calc"})
        json.insert(QLatin1String(name), op.field(QLatin1String(name)).asFloat());
    for (const char* name : {"Marca_calc", "Modelo_calc"})
        json.insert(QLatin1String(name), op.field(QLatin1String(name)).asText());
    for (const char* name : {"Fecha_caducidad", "Fecha_actualizacion"}) {
        const QDate d = op.field(QLatin1String(name)).asDate();
        json.insert(QLatin1String(name), d.isValid()
                                             ? QJsonValue(d.toString(QStringLiteral("dd/MM/yyyy")))
                                             : QJsonValue());
    }
    json.insert(QStringLiteral("Numero_comprobante"),
                static_cast<qint64>(op.field(QStringLiteral("Numero_comprobante")).asInt()));
    json.insert(QStringLiteral("error"), rules.computationError().isEmpty()
                                             ? QJsonValue()
                                             : QJsonValue(rules.computationError()));
    return json;
}

int calcular(const Arguments& a, QTextStream& out, QTextStream& err) {
    if (a.positional.size() != 1) throw UsageError("cantidad de argumentos incorrecta");
    for (const char* required : {"--fecha", "--actividad", "--importe", "--porcentaje"})
        if (!a.option(QLatin1String(required)))
            throw UsageError(std::string("falta la opción ") + required);
    const ports::FixedClock clock(a.option(QStringLiteral("--hoy"))
                                      ? parseDate(*a.option(QStringLiteral("--hoy")))
                                      : QDate::currentDate());
    bool partsOk = true;
    const int parts =
        a.option(QStringLiteral("--partes")).value_or(QStringLiteral("0")).toInt(&partsOk);
    if (!partsOk || parts < 0) throw UsageError("--partes debe ser un número entero no negativo");

    // The data module over the given directory, through an alias of this run only.
    QTemporaryDir configDir;
    store::EngineConfig config(QDir(configDir.path()).filePath(QStringLiteral("engine.ini")));
    config.addAlias(QString::fromLatin1(store::TDModulo::kAlias), a.dir(),
                    QString::fromLatin1(store::TDModulo::kDriver));
    RecordingDialogs dialogs;
    store::TDModulo dm(dialogs, configDir.path(), config);
    if (!dm.tablesOpen())
        throw store::EngineError(dialogs.last.isEmpty()
                                     ? QStringLiteral("No se pudo abrir la base de datos en ") +
                                           a.dir()
                                     : dialogs.last);
    dm.setClock(clock);
    auto& rules = dm.install<operations::OperationRules>();
    operations::EntryViewState screen;
    rules.setEntryView(&screen);

    QJsonObject json;
    {
        // Nothing of this run may reach the files.
        store::Transaction scratch(dm.database().connection(store::Group::Agent));
        setExemption(dm, a.flag(QStringLiteral("--exento")));
        rules.startNewOperation();
        try {
            for (const Input& input : kInputs) {
                const auto value = a.option(QLatin1String(input.option));
                if (!value) continue;
                // Choosing a brand/model allows its missing-valuation notice once; moving on
                // to the next input withdraws it.
                if (QLatin1String(input.field) == QLatin1String("Cod_marca_modelo"))
                    dm.Aviso_avaluo_pendiente = true;
                type(dm, dialogs, input.field, *value);
                dm.Aviso_avaluo_pendiente = false;
                checkOffered(dm, input.field, *value);
            }
        } catch (const Refused& r) {
            err << "tramvel-admin: " << QString::fromStdString(r.what()) << "\n";
            return 1;
        }
        if (parts > 0) addParties(dm, rules, parts);
        json = results(dm, rules);
    }
    json.insert(QStringLiteral("mensajes"), dialogs.shown);
    out << QJsonDocument(json).toJson(QJsonDocument::Compact) << "\n";
    return 0;
}

const Registration registration{
    QStringLiteral("calcular"),
    {calcular,
     {QStringLiteral("--exento")},
     "  tramvel-admin calcular --dir DIR --fecha DD/MM/AAAA --actividad CODIGO --importe N\n"
     "      --porcentaje N [--tipo TT] [--anio-fabricacion AAAA] [--peso N] [--marca-modelo COD]\n"
     "      [--minimo N] [--partes N] [--exento] [--hoy DD/MM/AAAA]\n"}};

} // namespace

} // namespace admin
