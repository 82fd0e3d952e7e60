#include "admin/AdminCommands.h"

#include "store/Catalog.h"
#include "store/CsvTable.h"
#include "store/Database.h"
#include "store/DatabaseInit.h"
#include "store/EngineConfig.h"
#include "store/EngineError.h"
#include "store/Parameters.h"
#include "store/Table.h"

#include <QFile>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>

namespace admin {

namespace {

const char* const kUsage = "Uso:\n"
                           "  tramvel-admin init DIR\n"
                           "  tramvel-admin importar TABLA ARCHIVO.csv [--dir DIR]\n"
                           "  tramvel-admin exportar-tabla TABLA [--dir DIR]\n"
                           "  tramvel-admin parametros [--dir DIR]\n";

void expectCount(const Arguments& a, int n) {
    if (a.positional.size() != n) throw UsageError("cantidad de argumentos incorrecta");
}

int init(const Arguments& a, QTextStream& out, QTextStream&) {
    expectCount(a, 2);
    store::initDatabase(a.positional[1]);
    out << "Base de datos creada en " << a.positional[1] << "\n";
    return 0;
}

int importTable(const Arguments& a, QTextStream& out, QTextStream&) {
    expectCount(a, 3);
    const store::TableDef& def = store::tableDef(a.positional[1]);
    QFile f(a.positional[2]);
    if (!f.open(QIODevice::ReadOnly))
        throw store::EngineError(QStringLiteral("No se puede leer %1.").arg(a.positional[2]));
    store::Database db(a.dir(), store::Database::Checks::Off);
    db.open();
    store::importCsv(db, def, f);
    out << "Tabla " << def.name << " reemplazada.\n";
    return 0;
}

int exportTable(const Arguments& a, QTextStream& out, QTextStream&) {
    expectCount(a, 2);
    const store::TableDef& def = store::tableDef(a.positional[1]);
    store::Database db(a.dir());
    db.open();
    const QByteArray data = store::exportCsv(db, def);
    out.flush();
    std::fwrite(data.constData(), 1, static_cast<std::size_t>(data.size()), stdout);
    std::fflush(stdout);
    return 0;
}

// Loads the general parameters as the program does when it opens the database.
int parameters(const Arguments& a, QTextStream& out, QTextStream&) {
    expectCount(a, 1);
    store::Database db(a.dir());
    db.open();
    store::Table table(db, store::tableDef(QStringLiteral("TParametros")));
    table.open();
    store::Parameters p;
    store::loadParameters(table, p);
    for (const auto& [key, value] : p.asText())
        out << key << "=" << value << "\n";
    return 0;
}

} // namespace

Arguments::Arguments(const QStringList& args, const QStringList& flags) {
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (!arg.startsWith(QLatin1String("--")) || arg.size() == 2) {
            positional << arg;
        } else if (flags.contains(arg)) {
            options.insert(arg, QString());
        } else {
            if (i + 1 >= args.size())
                throw UsageError("falta el valor después de " + arg.toStdString());
            options.insert(arg, args[++i]);
        }
    }
}

QString Arguments::dir() const {
    if (const auto it = options.find(QStringLiteral("--dir")); it != options.end()) return *it;
    const auto path = store::EngineConfig().aliasPath(QStringLiteral("Korvane"));
    if (!path) throw UsageError("no se indicó --dir y el alias Korvane no está registrado");
    return *path;
}

std::optional<QString> Arguments::option(const QString& name) const {
    const auto it = options.find(name);
    if (it == options.end()) return std::nullopt;
    return *it;
}

QStringList Arguments::values(const QString& name) const {
    QStringList given = options.values(name);
    std::reverse(given.begin(), given.end()); // the map lists the latest first
    return given;
}

std::map<QString, Command>& registry() {
    static std::map<QString, Command> commands = {
        {QStringLiteral("init"), {init, {}, ""}},
        {QStringLiteral("importar"), {importTable, {}, ""}},
        {QStringLiteral("exportar-tabla"), {exportTable, {}, ""}},
        {QStringLiteral("parametros"), {parameters, {}, ""}},
    };
    return commands;
}

int run(const QStringList& args, QTextStream& out, QTextStream& err) {
    const std::map<QString, Command>& commands = registry();
    try {
        if (args.isEmpty()) throw UsageError("falta el comando");
        const auto it = commands.find(args.first());
        if (it == commands.end()) throw UsageError("comando desconocido");
        return it->second.run(Arguments(args, it->second.flags), out, err);
    } catch (const UsageError& e) {
        err << "tramvel-admin: " << e.what() << "\n" << kUsage;
        for (const auto& [name, command] : commands)
            err << command.usage;
    } catch (const store::EngineError& e) {
        err << "tramvel-admin: " << e.message() << "\n";
    } catch (const std::exception& e) {
        err << "tramvel-admin: " << QString::fromUtf8(e.what()) << "\n";
    }
    return 1;
}

} // namespace admin
