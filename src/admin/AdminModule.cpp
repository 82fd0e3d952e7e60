// SPDX-License-Identifier: GPL-3.0-or-later
#include "admin/AdminModule.h"

namespace admin {

// Writes an engine.ini in configDir that maps the module's alias to `dir` with the module's
// driver, then builds the data module on it. If its tables did not open, it throws `lastMessage`,
// or a generic message naming `dir` when that is empty.
std::unique_ptr<store::TDModulo> openDataModule(const QString& dir, const QTemporaryDir& configDir,
                                                ports::Dialogs& dialogs,
                                                const QString& lastMessage) {
    store::EngineConfig config(QDir(configDir.path()).filePath(QStringLiteral("engine.ini")));
    config.addAlias(QString::fromLatin1(store::TDModulo::kAlias), dir,
                    QString::fromLatin1(store::TDModulo::kDriver));
    auto dm = std::make_unique<store::TDModulo>(dialogs, configDir.path(), config);
    if (!dm->tablesOpen())
        throw store::EngineError(lastMessage.isEmpty()
                                     ? QStringLiteral("No se pudo abrir la base de datos en ") + dir
                                     : lastMessage);
    return dm;
}

int requiredInt(const Arguments& a, const char* name) {
    const auto value = a.option(QLatin1String(name));
    if (!value) throw UsageError(std::string("falta la opción ") + name);
    bool ok = false;
    // toInt fails on an empty value or on text such as "3a", which becomes a usage error.
    const int n = value->toInt(&ok);
    if (!ok) throw UsageError(std::string(name) + " debe ser un número entero");
    return n;
}

QString required(const Arguments& a, const char* name) {
    const auto value = a.option(QLatin1String(name));
    if (!value) throw UsageError(std::string("falta la opción ") + name);
    return *value;
}

} // namespace admin
