// SPDX-License-Identifier: GPL-3.0-or-later
#include "admin/AdminCommands.h"

#include "registers/RegisterRules.h"
#include "store/Catalog.h"
#include "store/CsvTable.h"
#include "store/Database.h"
#include "store/DatabaseInit.h"
#include "store/EngineConfig.h"
#include "store/EngineError.h"
#include "store/Parameters.h"
#include "store/Table.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>

namespace admin {

namespace {

const QString kHelpOption = QStringLiteral("--help");

// With no command this gives "Vea «tramvel-admin --help».", and with "importar" it gives "Vea
// «tramvel-admin importar --help».".
QString pointToHelp(const QString& command = {}) {
    const QString words = command.isEmpty() ? kHelpOption : command + " " + kHelpOption;
    return QStringLiteral("Vea «tramvel-admin %1».").arg(words);
}

// One line, so the man page can take it whole.
QString detailHelp() {
    return QStringLiteral("Lo que dice el motor de tablas de un error, y la sentencia, se anota en "
                          "$XDG_STATE_HOME/tramvel/tramvel.log (por omisión ~/.local/state); con "
                          "%1, cualquier comando lo escribe en cambio en la salida de errores.")
        .arg(QLatin1String(kDetailOption));
}

// The count includes the command word itself, so `init DIR` has 2 positional words.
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
    // The CSV file is opened before the database, so an unreadable file fails without opening the
    // base.
    if (!f.open(QIODevice::ReadOnly))
        throw store::EngineError(QStringLiteral("No se puede leer %1.").arg(a.positional[2]));
    store::Database db(a.dir(), store::Database::Checks::Off);
    db.open();
    // The table-specific check from cuitImportCheck for def.name is handed to importCsv alongside
    // the CSV rows.
    store::importCsv(db, def, f, registers::cuitImportCheck(def.name));
    out << "Tabla " << def.name << " reemplazada.\n";
    return 0;
}

int exportTable(const Arguments& a, QTextStream& out, QTextStream&) {
    expectCount(a, 2);
    const store::TableDef& def = store::tableDef(a.positional[1]);
    store::Database db(a.dir());
    db.open();
    const QByteArray data = store::exportCsv(db, def);
    // Flushes any pending text first, so it comes out before the raw CSV bytes, which go straight
    // to stdout without passing through the text stream.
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
    // asText gives the loaded parameters as key and value text, written one per line.
    for (const auto& [key, value] : p.asText())
        out << key << "=" << value << "\n";
    return 0;
}

} // namespace

// A word that does not start with "--", or is exactly "--", is positional. A name listed in
// `flags` is stored with an empty value. Any other "--name" takes the next word as its value, even
// one that starts with "--". For `importar T f.csv --dir /b` the positional words are importar, T
// and f.csv, and --dir maps to /b.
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
    // An explicit --dir wins. Otherwise the path comes from the Korvane alias in the default
    // engine configuration.
    if (const auto it = options.find(QStringLiteral("--dir")); it != options.end()) return *it;
    const auto path = store::EngineConfig().aliasPath(QStringLiteral("Korvane"));
    if (!path) throw UsageError("no se indicó --dir y el alias Korvane no está registrado");
    return *path;
}

std::optional<QString> Arguments::option(const QString& name) const {
    // QMultiMap::find returns the most recently inserted value for the key, which is the one given
    // last.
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
    // A function-local static is built on first use, so Registration objects in other files can
    // add commands during static initialisation whatever order those files are initialised in.
    static std::map<QString, Command> commands = {
        {QStringLiteral("init"),
         {init,
          {},
          "  tramvel-admin init DIR\n",
          "Crea una base de datos nueva en DIR. Crea las tablas con los datos de referencia que "
          "trae el programa (sin datos del agente). No toca un DIR que ya tenga tablas."}},
        {QStringLiteral("importar"),
         {importTable,
          {},
          "  tramvel-admin importar TABLA ARCHIVO.csv [--dir DIR]\n",
          "Reemplaza las filas de una tabla por las de un archivo CSV. Lo hace en una sola "
          "transacción; una fila inválida se rechaza con su número de línea y la tabla queda como "
          "estaba."}},
        {QStringLiteral("exportar-tabla"),
         {exportTable,
          {},
          "  tramvel-admin exportar-tabla TABLA [--dir DIR]\n",
          "Escribe la tabla como CSV en la salida estándar."}},
        {QStringLiteral("parametros"),
         {parameters,
          {},
          "  tramvel-admin parametros [--dir DIR]\n",
          "Escribe los parámetros generales. Los carga como el programa y los escribe como "
          "CLAVE=valor, uno por línea."}},
    };
    return commands;
}

QStringList acceptedOptions(const Command& command) {
    // Every "--name" in the usage lines counts, each kept once. For `importar` the result is just
    // "--dir", so an option not named there, such as kDetailOption in the usages above, is
    // rejected by run.
    static const QRegularExpression option(QStringLiteral("--[a-z0-9-]+"));
    QStringList names;
    for (const QRegularExpressionMatch& m : option.globalMatch(QString::fromUtf8(command.usage)))
        if (!names.contains(m.captured())) names << m.captured();
    return names;
}

QString helpText() {
    QString text =
        QStringLiteral("Uso: tramvel-admin COMANDO [ARGUMENTOS] [OPCIONES]\n\nHerramienta de línea "
                       "de comandos de Tramvel, sobre la misma base de datos que el programa.\nSin "
                       "--dir, los comandos usan el directorio del alias Korvane.\n");
    text += QStringLiteral("%1\n\nComandos:\n").arg(detailHelp());
    int width = 0;
    // The longest command name sets the column. Each name is padded to that width plus two spaces,
    // so the descriptions line up.
    for (const auto& [name, command] : registry())
        width = std::max(width, static_cast<int>(name.size()));
    for (const auto& [name, command] : registry()) {
        text += QStringLiteral("  ") + name.leftJustified(width + 2);
        // The first sentence of the description, else the usage.
        const QString description =
            QString::fromUtf8(command.description ? command.description : "");
        // The first sentence ends at the first ". ". A description without one, such as that of
        // exportar-tabla, is used whole; otherwise end + 1 keeps the period.
        const qsizetype end = description.indexOf(QLatin1String(". "));
        if (description.isEmpty())
            text += QString::fromUtf8(command.usage).trimmed();
        else
            text += end < 0 ? description : description.left(end + 1);
        text += '\n';
    }
    text += QStringLiteral("\nVea «tramvel-admin COMANDO --help» para los argumentos y las "
                           "opciones de cada comando.\nEstado de salida: 0 si tuvo éxito, 1 con un "
                           "mensaje en la salida de errores si no.\n");
    return text;
}

QString commandHelp(const QString& name, const Command& command) {
    QString text = QStringLiteral("Uso:\n") + QString::fromUtf8(command.usage);
    if (command.description) text += '\n' + QString::fromUtf8(command.description) + '\n';
    const QStringList options = acceptedOptions(command);
    if (!options.isEmpty())
        text += QStringLiteral("\nOpciones: %1\n").arg(options.join(QStringLiteral(", ")));
    Q_UNUSED(name);
    return text;
}

bool takeDetailOption(QStringList& args) {
    // removeAll drops every occurrence, so a repeated --detalle is also removed entirely.
    return args.removeAll(QLatin1String(kDetailOption)) > 0;
}

int run(const QStringList& args, QTextStream& out, QTextStream& err) {
    const std::map<QString, Command>& commands = registry();
    // Help requests are answered before the arguments are parsed, so --help works even on a
    // command line that would not parse.
    if (args.isEmpty()) {
        err << "tramvel-admin: falta el comando. " << pointToHelp() << "\n";
        return 1;
    }
    if (args.first() == kHelpOption || args.first() == QLatin1String("-h")) {
        out << helpText();
        return 0;
    }
    const QString& name = args.first();
    const auto it = commands.find(name);
    if (it == commands.end()) {
        err << "tramvel-admin: comando desconocido: " << name << ". " << pointToHelp() << "\n";
        return 1;
    }
    const Command& command = it->second;
    // --help anywhere on the line, even where it would be an option's value, prints the command's
    // help and runs nothing.
    if (args.contains(kHelpOption)) {
        out << commandHelp(name, command);
        return 0;
    }
    try {
        // Parsing and the option check happen inside the try block, so a UsageError from either is
        // reported with the command's usage.
        const Arguments arguments(args, command.flags);
        const QStringList accepted = acceptedOptions(command);
        // uniqueKeys checks a repeated option once. Any name not found in the usage lines aborts
        // before the command runs.
        for (const QString& given : arguments.options.uniqueKeys())
            if (!accepted.contains(given))
                throw UsageError(QStringLiteral("opción desconocida para %1: %2")
                                     .arg(name, given)
                                     .toStdString());
        return command.run(arguments, out, err);
    } catch (const UsageError& e) {
        // A usage error repeats the command's usage lines and points to its --help; engine and
        // other errors print only their message.
        err << "tramvel-admin: " << QString::fromStdString(e.what()) << "\nUso:\n"
            << command.usage << pointToHelp(name) << "\n";
    } catch (const store::EngineError& e) {
        err << "tramvel-admin: " << e.message() << "\n";
    } catch (const std::exception& e) {
        err << "tramvel-admin: " << QString::fromUtf8(e.what()) << "\n";
    }
    return 1;
}

} // namespace admin
