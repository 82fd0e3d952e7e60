// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "maintenance/Backup.h"
#include "maintenance/BackupHistory.h"
#include "maintenance/Restore.h"

#include <QDateTime>
#include <QString>

namespace ports {
class Clock;
class Dialogs;
} // namespace ports
namespace shell {
class MenuView;
}
namespace store {
class TDModulo;
}

namespace maintenance {

extern const char* const kTransactionDone;   // "Transacción Finalizada con Exito."
extern const char* const kTransactionFailed; // "Transacción no ha Finalizado Correctamente."

// "&Generar Respaldo": archives the database directory into `destinationDir` and tells the
// user how it ended (`beforeTelling` runs first: the screen puts its cursor back). Returns
// the archive's path, or empty when it failed.
QString runBackup(store::TDModulo& dm, ports::Dialogs& dialogs, const QDate& today,
                  const QString& destinationDir, const Progress& progress,
                  const std::function<void()>& beforeTelling = {});

// The backup of the day into every configured place with its history, told as runBackup
// tells it (every place's line). True when every place got its verified archive.
bool runBackupToPlaces(store::TDModulo& dm, ports::Dialogs& dialogs, const QDate& today,
                       const Progress& progress = {},
                       const std::function<void()>& beforeTelling = {});

// The date of the last verified backup of any place, and whether a new one is due.
struct BackupStatus {
    std::optional<QDate> newest;
    bool due = true;
    QString text; // for the main window's status line
};
BackupStatus backupStatus(store::TDModulo& dm, const QDate& today);

// When the program closes and after an export run: if a backup is due the user is asked, and
// Yes runs it to the configured places. True when it asked.
bool remindBackup(store::TDModulo& dm, ports::Dialogs& dialogs, const QDate& today,
                  const Progress& progress = {}, const std::function<void(bool)>& busy = {});

// The restore screen's rules, without its widgets.
class RestoreRules {
public:
    RestoreRules(store::TDModulo& dm, ports::Dialogs& dialogs) : dm_(dm), dialogs_(dialogs) {}

    enum class Outcome {
        NoFile,   // the path was refused by name: the focus goes back to "&Abrir"
        Declined, // No to either question: nothing was touched
        Restored,
        Failed, // the archive was refused or could not be restored; nothing changed
    };
    // "&Recuperar Base de Datos" with the path of the text field; `busy` is told when the
    // work starts (true) and ends (false), so the screen can show it is busy.
    Outcome restore(const QString& path, const QDateTime& now, const Progress& progress,
                    const std::function<void(bool)>& busy = {});
    // Closing the screen, whether or not a restore ran: the tables open again and the main
    // menu follows what is now in the database directory.
    void afterClose(shell::MenuView& menu);

private:
    ArchiveOwner currentAgent() const;
    bool acceptOwner(const ArchiveOwner& owner);

    store::TDModulo& dm_;
    ports::Dialogs& dialogs_;
};

} // namespace maintenance
