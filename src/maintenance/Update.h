// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "maintenance/Backup.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace ports {
class Dialogs;
}

namespace maintenance {

// One group of an update kind: the tables whose files it replaces together, and the ending
// of its missing-files message.
struct UpdateGroup {
    QStringList tables;
    QString missingEnding;
};

struct UpdateKind {
    QString code;   // "Ins", "Act", ...
    QString suffix; // appended to the screen's caption by the menu
    std::vector<UpdateGroup> groups;
    // The progress maximum: every file the kind copies.
    int fileCount() const;
};

const std::vector<UpdateKind>& updateKinds();
const UpdateKind* findUpdateKind(const QString& code); // any letter case
// The kind of a caption "Actualizaciones del Sistema" + suffix: its characters 31 to 33.
const UpdateKind* updateKindOfCaption(const QString& caption);

// "actualizaciones" in the database directory, found in any letter case.
QString updateDirectory(const QString& databaseDir);

// What the update needs of the data module: its tables closed before a file is replaced and
// opened again (with the parameters reloaded) at the end.
struct UpdateHooks {
    std::function<void()> closeAll;
    std::function<void()> openAll;
    Progress progress; // one step per file copied
};

// FilesMissing also stands for update files refused and for tables that could not be closed:
// the run stopped with nothing of that group replaced.
enum class UpdateStatus { Done = 0, CopyFailed = 1, FilesMissing = 2 };

// Replaces the database's tables of one kind by the files of the update directory. Every
// update file is checked before anything is closed or replaced; every table the kind replaces
// is saved into "Back" first; each group's files are swapped in by rename under a journal,
// and after a failed copy every saved file is put back. Tells the user through `dialogs` with
// the system's messages and always ends with openAll.
UpdateStatus runUpdate(const UpdateKind& kind, const QString& databaseDir, ports::Dialogs& dialogs,
                       const UpdateHooks& hooks);

} // namespace maintenance
