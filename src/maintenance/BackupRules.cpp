// SPDX-License-Identifier: GPL-3.0-or-later
#include "maintenance/BackupRules.h"

#include "maintenance/ArchiveError.h"
#include "maintenance/Restore.h"
#include "ports/Dialogs.h"
#include "shell/MainMenu.h"
#include "store/EngineError.h"
#include "store/TDModulo.h"
#include "store/Table.h"

#include <QDir>
#include <QFileInfo>

namespace maintenance {

// The text is UTF-8 and is always read with QString::fromUtf8.
const char* const kTransactionDone = "Transacción Finalizada con Exito.";
const char* const kTransactionFailed = "Transacción no ha Finalizado Correctamente.";

namespace {

using Buttons = ports::Dialogs::Buttons;
using Answer = ports::Dialogs::Answer;

// " Atención" titles most dialogs. The second restore question and the missing-files notice use
// the two-blank title.
const QString kOneBlank = QStringLiteral(" Atención");
const QString kTwoBlanks = QStringLiteral("  Atención");

void tellFailure(ports::Dialogs& dialogs, const QString& why) {
    // In dialog text "\r" breaks lines, so the failed-transaction line comes after a blank line.
    dialogs.message(kOneBlank, why + QStringLiteral("\r\r") + QString::fromUtf8(kTransactionFailed),
                    Buttons::Ok);
}

} // namespace

QString runBackup(store::TDModulo& dm, ports::Dialogs& dialogs, const QDate& today,
                  const QString& destinationDir, const Progress& progress,
                  const std::function<void()>& beforeTelling) {
    QString path, why;
    try {
        // Either exception leaves `path` empty and puts the reason in `why`.
        path = backupDatabase(dm.databaseDirectory(), destinationDir, today, progress);
    } catch (const ArchiveError& e) {
        why = e.message();
    } catch (const store::EngineError& e) {
        why = e.message();
    }
    // Into one of the configured places the archive joins that place's history.
    Pruning pruning;
    if (!path.isEmpty()) {
        // The destination joins a history only when its canonical path is one of the configured
        // places. Any other folder keeps every archive.
        const QString chosen = QFileInfo(destinationDir).canonicalFilePath();
        for (const BackupPlace& p : backupPlaces(dm.databaseDirectory(), dm.config()))
            if (QFileInfo(p.path).canonicalFilePath() == chosen) {
                pruning = applyHistory(p.path, today);
                break;
            }
    }
    // beforeTelling runs after the work and pruning and before either dialog, on success and on
    // failure alike.
    if (beforeTelling) beforeTelling();
    if (path.isEmpty()) {
        tellFailure(dialogs, why);
        return path;
    }
    // Where the archive went, so the clerk knows what to copy away.
    QString text = QString::fromUtf8(kTransactionDone) + QStringLiteral("\r\rArchivo: ") +
                   QDir::toNativeSeparators(path);
    // Pruning failures do not turn success into failure. Each one is added as its own line under
    // the path.
    for (const QString& failure : pruning.failures)
        text += QStringLiteral("\r") + failure;
    dialogs.message(kOneBlank, text, Buttons::Ok);
    return path;
}

bool runBackupToPlaces(store::TDModulo& dm, ports::Dialogs& dialogs, const QDate& today,
                       const Progress& progress, const std::function<void()>& beforeTelling) {
    const QString dir = dm.databaseDirectory();
    const BackupReport report =
        backupToPlaces(dir, backupPlaces(dir, dm.config()), today, progress);
    if (beforeTelling) beforeTelling();
    const QString lines = report.lines().join(u'\r');
    // One place that fails sends the whole report, including the lines of places that succeeded,
    // through the failure dialog.
    if (report.allWritten())
        dialogs.message(kOneBlank,
                        QString::fromUtf8(kTransactionDone) + QStringLiteral("\r\r") + lines,
                        Buttons::Ok);
    else
        tellFailure(dialogs, lines);
    return report.allWritten();
}

BackupStatus backupStatus(store::TDModulo& dm, const QDate& today) {
    const QString dir = dm.databaseDirectory();
    BackupStatus status;
    // The search stops at the first sound archive of any place, so not every archive is opened.
    if (const auto newest = newestVerifiedArchive(backupPlaces(dir, dm.config())))
        status.newest = newest->day;
    // With no verified archive, the reminder always has a question, so `due` is true.
    status.due = backupReminder(status.newest, today, dm.config().backupDueDays()).has_value();
    status.text = status.newest ? QStringLiteral("Última Copia de Respaldo: %1")
                                      .arg(status.newest->toString(QStringLiteral("dd/MM/yyyy")))
                                : QStringLiteral("No existe ninguna Copia de Respaldo");
    return status;
}

bool remindBackup(store::TDModulo& dm, ports::Dialogs& dialogs, const QDate& today,
                  const Progress& progress, const std::function<void(bool)>& busy) {
    QString dir;
    try {
        // databaseDirectory throwing EngineError means there is no database, so nothing is asked.
        dir = dm.databaseDirectory();
    } catch (const store::EngineError&) {
        return false; // no database: nothing to back up
    }
    if (!dm.presenceCheck()) return false; // an incomplete database is no backup
    const BackupStatus status = backupStatus(dm, today);
    const auto question = backupReminder(status.newest, today, dm.config().backupDueDays());
    if (!question) return false;
    // Answering No still returns true, because the user was asked.
    if (dialogs.message(kOneBlank, *question, Buttons::YesNo) != Answer::Yes) return true;
    if (busy) busy(true);
    // busy(false) goes through beforeTelling, so the busy state ends before the result dialog. The
    // backup's result is not part of the return value.
    runBackupToPlaces(dm, dialogs, today, progress, [&busy] {
        if (busy) busy(false);
    });
    return true;
}

RestoreRules::Outcome RestoreRules::restore(const QString& path, const QDateTime& now,
                                            const Progress& progress,
                                            const std::function<void(bool)>& busy) {
    if (path.isEmpty()) {
        dialogs_.message(QStringLiteral("Atención"),
                         QStringLiteral("No ha Seleccionado Ningún Archivo a Recuperar."),
                         Buttons::Ok);
        return Outcome::NoFile;
    }
    // The path is refused by its text before anything is opened. Any path containing "KORVANDB"
    // passes this test.
    if (!path.contains(QLatin1String("KORVANDB"))) {
        dialogs_.message(QStringLiteral("Atención"),
                         QStringLiteral("No ha Seleccionado una Copia de Respaldo de la Base de "
                                        "Datos de VELDRA."),
                         Buttons::Ok);
        return Outcome::NoFile;
    }
    ArchiveOwner owner;
    try {
        // Reading the owner can fail on a bad archive. Then the restore stops as Failed before any
        // question is asked.
        owner = archiveOwner(path, dm_.databaseDirectory());
    } catch (const ArchiveError& e) {
        tellFailure(dialogs_, e.message());
        return Outcome::Failed;
    } catch (const store::EngineError& e) {
        tellFailure(dialogs_, e.message());
        return Outcome::Failed;
    }
    // Whose copy it is comes first, then the two confirmations. A No at any step returns Declined
    // with nothing closed or replaced.
    if (!acceptOwner(owner)) return Outcome::Declined;
    if (dialogs_.message(kOneBlank,
                         QStringLiteral("Se Restaurará la Información del Archivo Seleccionado\r"
                                        "Esto causará la Perdida de la Información Actual de la "
                                        "Base de Datos\r\r¿Está Seguro de Proceder?"),
                         Buttons::YesNo) != Answer::Yes)
        return Outcome::Declined;
    if (dialogs_.message(
            kTwoBlanks,
            QStringLiteral(
                "¿Está seguro de Perder toda la Información Actual de la Base de Datos?"),
            Buttons::YesNo) != Answer::Yes)
        return Outcome::Declined;
    QString why;
    if (busy) busy(true);
    try {
        // The tables and then the database are closed before restoreDatabase replaces the files.
        // An exception from any of the three steps ends in Failed.
        dm_.closeAll();
        dm_.database().close();
        restoreDatabase(path, dm_.databaseDirectory(), now, progress);
    } catch (const ArchiveError& e) {
        why = e.message();
    } catch (const store::EngineError& e) {
        why = e.message();
    }
    // busy(false) is called on both outcomes and before the final dialog.
    if (busy) busy(false);
    if (!why.isEmpty()) {
        tellFailure(dialogs_, why);
        return Outcome::Failed;
    }
    dialogs_.message(kOneBlank, QString::fromUtf8(kTransactionDone), Buttons::Ok);
    return Outcome::Restored;
}

namespace {

QString describeAgent(const ArchiveOwner& agent) {
    return QStringLiteral("%1 (CUIT %2)").arg(agent.name, agent.cuit);
}

bool sameAgent(const ArchiveOwner& a, const ArchiveOwner& b) {
    // A known owner never matches an unknown one.
    if (a.known != b.known) return false;
    const auto digits = [](const QString& cuit) {
        QString d;
        for (const QChar c : cuit)
            if (c.isDigit()) d += c;
        return d;
    };
    // When either CUIT holds digits, only the digits are compared, so "20-12345678-9" equals
    // "20123456789", and a CUIT without digits never equals one with digits. Names decide only
    // when neither CUIT has digits.
    if (!digits(a.cuit).isEmpty() || !digits(b.cuit).isEmpty())
        return digits(a.cuit) == digits(b.cuit);
    return a.name.compare(b.name, Qt::CaseInsensitive) == 0;
}

} // namespace

ArchiveOwner RestoreRules::currentAgent() const {
    try {
        // Closed tables, an empty agent table or an engine error all answer an unknown agent.
        if (!dm_.tablesOpen() || dm_.TAgentes->isEmpty()) return {};
        return {true, dm_.TAgentes->field(QStringLiteral("Razon_social")).asText().trimmed(),
                dm_.TAgentes->field(QStringLiteral("Cuit")).asText().trimmed()};
    } catch (const store::EngineError&) {
        return {};
    }
}

// Whose data the archive holds is told before the usual questions; a copy of another agent
// (another office's backup, or one without an agent over a database with one) is asked for
// once more.
bool RestoreRules::acceptOwner(const ArchiveOwner& owner) {
    const QString whose = owner.known
                              ? QStringLiteral("La copia pertenece a: ") + describeAgent(owner)
                              : QStringLiteral("La copia no contiene los datos de ningún agente.");
    const ArchiveOwner current = currentAgent();
    // With no current agent, or the same agent, the user is only told whose copy it is, and the
    // restore goes on.
    if (!current.known || sameAgent(owner, current)) {
        dialogs_.message(kOneBlank, whose, Buttons::Ok);
        return true;
    }
    // Only Yes to the other-agent question lets the restore go on.
    return dialogs_.message(kOneBlank,
                            whose + QStringLiteral("\rEl agente de la base de datos actual es: ") +
                                describeAgent(current) +
                                QStringLiteral("\r\r¿Desea Restaurar la Copia de Otro Agente?"),
                            Buttons::YesNo) == Answer::Yes;
}

void RestoreRules::afterClose(shell::MenuView& menu) {
    using shell::MenuEntry;
    try {
        // A failure to open is shown, but the menu is still set from the presence check below.
        dm_.openAll();
    } catch (const store::EngineError& e) {
        dialogs_.error(e.message());
    }
    bool present = false;
    try {
        // An engine error during the check counts as the files not being present.
        present = dm_.presenceCheck();
    } catch (const store::EngineError&) {
    }
    if (present) {
        bool hasAgent = false;
        try {
            hasAgent = dm_.tablesOpen() && !dm_.TAgentes->isEmpty();
        } catch (const store::EngineError&) {
        }
        // DeclaracionesJuradas1 is enabled only when an agent exists, and this branch never
        // disables it.
        if (hasAgent) menu.setEntryEnabled(MenuEntry::DeclaracionesJuradas1, true);
        for (MenuEntry e :
             {MenuEntry::RepararBasedeDatos1, MenuEntry::DatosdelAgente1,
              MenuEntry::GenerarCopiadeRespaldo1, MenuEntry::ActualizarTiposdeAgentes1})
            menu.setEntryEnabled(e, true);
        return;
    }
    dialogs_.message(kTwoBlanks,
                     QStringLiteral("No se ha/n Encontrado el/los Archivo/s de la Base de Datos.\r"
                                    "\rSe habilitará solo la opción de Recuperación de Copia de "
                                    "Respaldo."),
                     Buttons::Ok);
    // Recovery is not in this list, so it stays available when the database files are missing.
    for (MenuEntry e : {MenuEntry::DeclaracionesJuradas1, MenuEntry::RepararBasedeDatos1,
                        MenuEntry::DatosdelAgente1, MenuEntry::GenerarCopiadeRespaldo1})
        menu.setEntryEnabled(e, false);
}

} // namespace maintenance
