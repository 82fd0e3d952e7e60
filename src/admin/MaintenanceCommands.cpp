// SPDX-License-Identifier: GPL-3.0-or-later
// Backup and restore of a database directory.
#include "admin/AdminCommands.h"

#include "maintenance/ArchiveError.h"
#include "maintenance/Backup.h"
#include "maintenance/Restore.h"
#include "store/EngineError.h"

#include <QDate>
#include <QDateTime>
#include <QDir>

namespace admin {

namespace {

int backup(const Arguments& a, QTextStream& out, QTextStream&) {
    if (a.positional.size() != 1) throw UsageError("cantidad de argumentos incorrecta");
    const auto destination = a.option(QStringLiteral("--destino"));
    if (!destination) throw UsageError("falta la opción --destino");
    try {
        out << QDir::toNativeSeparators(
                   maintenance::backupDatabase(a.dir(), *destination, QDate::currentDate()))
            << "\n";
    } catch (const maintenance::ArchiveError& e) {
        throw store::EngineError(e.message());
    }
    return 0;
}

int restore(const Arguments& a, QTextStream& out, QTextStream&) {
    if (a.positional.size() != 2) throw UsageError("cantidad de argumentos incorrecta");
    const QString archive = a.positional[1];
    const QString dir = a.dir();
    try {
        if (!a.flag(QStringLiteral("--confirmar"))) {
            const maintenance::RestorePlan plan = maintenance::checkArchive(archive, dir);
            const maintenance::ArchiveOwner owner = maintenance::archiveOwner(archive, dir);
            out << (owner.known ? QStringLiteral("La copia pertenece a: %1 (CUIT %2).\n")
                                      .arg(owner.name, owner.cuit)
                                : QStringLiteral("La copia no contiene los datos de ningún "
                                                 "agente.\n"));
            out << "La copia se puede recuperar. Reemplazaría las tablas de "
                << QDir::toNativeSeparators(dir) << " por las suyas (los demás archivos quedan):\n";
            for (const QString& f : plan.files)
                out << "  " << f << "\n";
            out << "Agregue --confirmar para recuperarla.\n";
            return 0;
        }
        const maintenance::RestorePlan plan =
            maintenance::restoreDatabase(archive, dir, QDateTime::currentDateTime());
        out << "Base de datos recuperada en " << QDir::toNativeSeparators(dir) << " ("
            << plan.files.size() << " archivos).\n";
    } catch (const maintenance::ArchiveError& e) {
        throw store::EngineError(e.message());
    }
    return 0;
}

const Registration
    kBackup(QStringLiteral("respaldo"),
            {backup,
             {},
             "  tramvel-admin respaldo [--dir DIR] --destino DIR\n",
             "Genera una copia de respaldo de la base de datos en el directorio DIR."});
const Registration kRestore(
    QStringLiteral("recuperar"),
    {restore,
     {QStringLiteral("--confirmar")},
     "  tramvel-admin recuperar [--dir DIR] ARCHIVO.zip [--confirmar]\n",
     "Recupera la base de datos desde una copia de respaldo; sin --confirmar no reemplaza nada."});

} // namespace

} // namespace admin
