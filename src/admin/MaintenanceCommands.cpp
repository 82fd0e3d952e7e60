// SPDX-License-Identifier: GPL-3.0-or-later
// Backup and restore of a database directory.
#include "admin/AdminCommands.h"

#include "maintenance/ArchiveError.h"
#include "maintenance/Backup.h"
#include "maintenance/BackupHistory.h"
#include "maintenance/Restore.h"
#include "store/EngineConfig.h"
#include "store/EngineError.h"

#include <QDate>
#include <QDateTime>
#include <QDir>

namespace admin {

namespace {

// Without --destino: every configured place, each with its history. The status is 0 only
// when every place got its verified archive, so that a scheduled job shows a missing stick.
int backupToConfiguredPlaces(const Arguments& a, QTextStream& out, QTextStream& err) {
    // Backs up to every configured place for today and reports each place on its own.
    const QString dir = a.dir();
    const maintenance::BackupReport report = maintenance::backupToPlaces(
        dir, maintenance::backupPlaces(dir, store::EngineConfig()), QDate::currentDate());
    for (const maintenance::PlaceOutcome& p : report.places) {
        // A report of one place is built so that each of its lines can be routed: every line of a
        // place without an archive goes to standard error, and so do the "  No se pudo" lines of
        // the others.
        const QStringList lines = maintenance::BackupReport{{p}}.lines();
        for (const QString& line : lines)
            (p.archive.isEmpty() || line.startsWith(QLatin1String("  No se pudo")) ? err : out)
                << line << "\n";
    }
    // One place without its verified archive is enough for status 1.
    return report.allWritten() ? 0 : 1;
}

int backup(const Arguments& a, QTextStream& out, QTextStream& err) {
    if (a.positional.size() != 1) throw UsageError("cantidad de argumentos incorrecta");
    const auto destination = a.option(QStringLiteral("--destino"));
    // Without --destino the configured places are used instead.
    if (!destination) return backupToConfiguredPlaces(a, out, err);
    try {
        out << QDir::toNativeSeparators(
                   maintenance::backupDatabase(a.dir(), *destination, QDate::currentDate()))
            << "\n";
    } catch (const maintenance::ArchiveError& e) {
        // An archive failure becomes an EngineError with the same message.
        throw store::EngineError(e.message());
    }
    return 0;
}

int restore(const Arguments& a, QTextStream& out, QTextStream&) {
    // The command word and the archive are the only positional arguments.
    if (a.positional.size() != 2) throw UsageError("cantidad de argumentos incorrecta");
    const QString archive = a.positional[1];
    const QString dir = a.dir();
    try {
        // Without --confirmar the archive is only checked: its owner and the tables it would
        // replace are listed, nothing is written, and the status is 0.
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
        // With --confirmar the tables are replaced, using the current date and time, and the count
        // of restored files is reported.
        const maintenance::RestorePlan plan =
            maintenance::restoreDatabase(archive, dir, QDateTime::currentDateTime());
        out << "Base de datos recuperada en " << QDir::toNativeSeparators(dir) << " ("
            << plan.files.size() << " archivos).\n";
    } catch (const maintenance::ArchiveError& e) {
        throw store::EngineError(e.message());
    }
    return 0;
}

// The archives of every place, newest first; with --ultimo only the day of the newest verified
// one, and status 1 when there is none.
int listBackups(const Arguments& a, QTextStream& out, QTextStream& err) {
    if (a.positional.size() != 1) throw UsageError("cantidad de argumentos incorrecta");
    const QList<maintenance::BackupPlace> places =
        maintenance::backupPlaces(a.dir(), store::EngineConfig());
    const QString dateFormat = QStringLiteral("dd/MM/yyyy");
    // --ultimo prints only the day of the newest verified archive, or status 1 with a message when
    // there is none.
    if (a.flag(QStringLiteral("--ultimo"))) {
        const auto newest = maintenance::newestVerifiedArchive(places);
        if (!newest) {
            err << "No existe ninguna Copia de Respaldo verificada.\n";
            return 1;
        }
        out << newest->day.toString(dateFormat) << "\n";
        return 0;
    }
    // A tab-separated table, one row per archive in the order listArchives gives them.
    out << "Fecha\tTamaño\tLugar\tEstado\tArchivo\n";
    for (const maintenance::ArchiveInfo& i : maintenance::listArchives(places))
        out << i.day.toString(dateFormat) << "\t" << i.size << "\t" << i.place << "\t"
            << (i.verified ? "verificado" : "sin verificar") << "\t"
            << QDir::toNativeSeparators(i.path) << "\n";
    return 0;
}

// The second member lists the options read through flag(): none for respaldo, --ultimo for
// respaldos and --confirmar for recuperar.
const Registration
    kBackup(QStringLiteral("respaldo"),
            {backup,
             {},
             "  tramvel-admin respaldo [--dir DIR] [--destino DIR]\n",
             "Genera una copia de respaldo verificada en el directorio DIR; sin --destino, en cada "
             "lugar configurado (Respaldo y los de engine.ini), conservando el historial."});
const Registration kListBackups(
    QStringLiteral("respaldos"),
    {listBackups,
     {QStringLiteral("--ultimo")},
     "  tramvel-admin respaldos [--dir DIR] [--ultimo]\n",
     "Lista las copias de respaldo de todos los lugares (fecha, tamaño, lugar, verificada); "
     "con --ultimo, la fecha de la última copia verificada."});
const Registration kRestore(
    QStringLiteral("recuperar"),
    {restore,
     {QStringLiteral("--confirmar")},
     "  tramvel-admin recuperar [--dir DIR] ARCHIVO.zip [--confirmar]\n",
     "Recupera la base de datos desde una copia de respaldo; sin --confirmar no reemplaza nada."});

} // namespace

} // namespace admin
