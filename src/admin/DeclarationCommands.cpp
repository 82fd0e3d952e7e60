// tramvel-admin declarar, exportar and verificar-dra: the monthly declaration of a period,
// its export file, and the reading back of an export file.
#include "admin/AdminCommands.h"

#include "declarations/DeclarationRules.h"
#include "declarations/ExportCheck.h"
#include "declarations/ExportFile.h"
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

// Answers every question as nobody at the keyboard would: No to questions, OK to the rest,
// keeping the last text shown so that it can be told on standard error. A diskette request
// is answered by putting a blank simulated diskette into the drive.
class UnattendedDialogs : public ports::Dialogs {
public:
    Answer message(const QString& caption, const QString& text, Buttons buttons) override {
        last = text;
        if (diskettes && caption.startsWith(QString::fromUtf8(declarations::kDisketteCaption))) {
            diskettes->insertBlank();
            return Answer::Ok;
        }
        return buttons == Buttons::YesNo ? Answer::No : Answer::Ok;
    }
    void error(const QString& text) override { last = text; }
    void beep() override {}
    void notice(ports::Notice which) override { last = noticeText(which); }
    bool confirm(ports::Confirmation) override { return false; }

    static QString noticeText(ports::Notice which) {
        switch (which) {
        case ports::Notice::MDeclaracion_Repetida:
            return QStringLiteral("La Declaración Jurada Mensual que Desea Incorporar ya se "
                                  "Encuentra en la Base de Datos. Verifique Por Favor.");
        default:
            return QString::fromLatin1(ports::noticeName(which));
        }
    }

    QString last;
    declarations::SimulatedDiskettes* diskettes = nullptr;
};

// The data module over the command's directory, through an alias of this run only.
struct AdminModule {
    QTemporaryDir configDir;
    store::EngineConfig config;
    UnattendedDialogs dialogs;
    std::unique_ptr<store::TDModulo> dm;

    explicit AdminModule(const Arguments& a)
        : config(QDir(configDir.path()).filePath(QStringLiteral("engine.ini"))) {
        config.addAlias(QString::fromLatin1(store::TDModulo::kAlias), a.dir(),
                        QString::fromLatin1(store::TDModulo::kDriver));
        dm = std::make_unique<store::TDModulo>(dialogs, configDir.path(), config);
        if (!dm->tablesOpen())
            throw store::EngineError(dialogs.last.isEmpty()
                                         ? QStringLiteral("No se pudo abrir la base de datos en ") +
                                               a.dir()
                                         : dialogs.last);
        if (dm->TAgentes->isEmpty())
            throw store::EngineError(
                QStringLiteral("No hay agente registrado en la base de datos."));
        dm->TAgentes->first();
    }
};

int requiredInt(const Arguments& a, const char* name) {
    const auto value = a.option(QLatin1String(name));
    if (!value) throw UsageError(std::string("falta la opción ") + name);
    bool ok = false;
    const int n = value->toInt(&ok);
    if (!ok) throw UsageError(std::string(name) + " debe ser un número entero");
    return n;
}

QString required(const Arguments& a, const char* name) {
    const auto value = a.option(QLatin1String(name));
    if (!value) throw UsageError(std::string("falta la opción ") + name);
    return *value;
}

QString oneLine(QString text) {
    return text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

// The new-declaration dialog as a user fills it: the year, then the month of the list.
class TypedDialog : public declarations::DeclarationScreens {
public:
    TypedDialog(store::TDModulo& dm, int anio, int mes) : dm_(dm), anio_(anio), mes_(mes) {}

    void completePendingOperations() override {}
    bool acceptNewDeclaration() override {
        store::Table& t = *dm_.TDecl_juradas;
        try {
            t.field(QStringLiteral("Anio")).setValue(Value(anio_));
        } catch (const store::Abort&) {
            return false; // the year rule told why and dropped the row
        }
        // The month list offers only the months of TMeses.
        if (!dm_.TMeses->locate(QStringLiteral("Nro_mes"), Value(mes_))) {
            refusal = QStringLiteral("El mes %1 no existe.").arg(mes_);
            return false;
        }
        t.field(QStringLiteral("Anticipo")).setValue(Value(mes_));
        bool closes = false;
        return declarations::DeclarationRules::of(dm_).acceptDialog(closes);
    }

    QString refusal;

private:
    store::TDModulo& dm_;
    int anio_;
    int mes_;
};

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
    QDate today = QDate::currentDate();
    if (const auto hoy = a.option(QStringLiteral("--hoy"))) {
        today = QDate::fromString(*hoy, QStringLiteral("dd/MM/yyyy"));
        if (!today.isValid()) throw UsageError("fecha inválida: " + hoy->toStdString());
    }
    const ports::FixedClock clock(today);
    AdminModule m(a);
    m.dm->setClock(clock);
    auto& rules = declarations::DeclarationRules::of(*m.dm);
    TypedDialog dialog(*m.dm, anio, mes);
    if (!rules.newDeclaration(dialog)) {
        QString why = !dialog.refusal.isEmpty() ? dialog.refusal : m.dialogs.last;
        // Nobody can answer the question; what stops the declaration is said without it.
        if (why == QString::fromUtf8(declarations::text::kIncompleteOperations))
            why = why.left(why.indexOf(QStringLiteral("\r\r")));
        err << "tramvel-admin: " << oneLine(why) << "\n";
        return 1;
    }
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
    std::int64_t capacity = 0;
    if (const auto bytes = a.option(QStringLiteral("--disquete"))) {
        bool ok = false;
        capacity = bytes->toLongLong(&ok);
        if (!ok || capacity < declarations::kEmptyDisketteFree)
            throw UsageError("--disquete debe ser al menos 1457664, el espacio libre de un "
                             "disquete vacío");
    }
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
    const declarations::DeclarationFile file = declarations::buildDeclarationFile(*m.dm, key);
    declarations::SilentExportView view;
    if (capacity == 0) {
        out << QDir::toNativeSeparators(declarations::writeToDirectory(file, destino, view))
            << "\n";
        return 0;
    }
    declarations::SimulatedDiskettes drive(destino, capacity);
    m.dialogs.diskettes = &drive;
    drive.insertBlank(); // the first diskette, asked for before the writer runs
    const auto result = declarations::writeToDiskettes(file, drive, m.dialogs, view);
    if (result != declarations::DisketteResult::Complete) {
        err << "tramvel-admin: el disquete no puede contener la información solicitada.\n";
        return 1;
    }
    for (int disk = 1; disk <= drive.current(); ++disk)
        out << QDir::toNativeSeparators(
                   QDir(drive.directoryOf(disk))
                       .filePath(declarations::exportFileName(disk, file.passCode)))
            << "\n";
    return 0;
}

int verificarDra(const Arguments& a, QTextStream& out, QTextStream&) {
    if (a.positional.size() < 2) throw UsageError("falta el archivo");
    const declarations::ExportCheck check = declarations::checkExportFiles(a.positional.mid(1));
    QJsonObject records;
    for (const char* type : {"100", "110", "120", "121", "130", "D00"}) {
        const auto found = check.records.find(QLatin1String(type));
        records.insert(QLatin1String(type), found == check.records.end() ? 0 : found->second);
    }
    QJsonObject totals;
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
     "Con --disquete lo reparte en disquetes simulados de BYTES cada uno."}};

const Registration verificarRegistration{
    QStringLiteral("verificar-dra"),
    {verificarDra,
     {},
     "  tramvel-admin verificar-dra ARCHIVO...\n",
     "Comprueba un archivo de exportación. Lee el archivo (o los de un juego de disquetes, en "
     "orden) y comprueba su nombre, código de pase, codificación, registros y totales; escribe el "
     "recuento como JSON."}};

} // namespace

} // namespace admin
