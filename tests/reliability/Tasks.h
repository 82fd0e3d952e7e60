// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "declarations/DeclarationRules.h"
#include "store/Value.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace fixtures {
struct PartyEntry;
}
namespace store {
class TDModulo;
}

namespace reliability {

// The pieces of the tasks that the kill and the failing-disk tests share.

inline const QStringList kCommitTables = {"TOperaciones", "TIntervinientes", "TOperaciones_temp",
                                          "TIntervinientes_temp"};
inline const QStringList kDeclarationTables = {"TDecl_juradas", "TOperaciones"};
QStringList allTables();

// An operation with two parties posted to the scratch tables, ready to be committed.
void enterOperationWithTwoParties(fixtures::PartyEntry& e);
// Stands a freshly opened module on the scratch operation, as the entry screen leaves it.
void openScratchOperation(store::TDModulo& dm);

// The new-declaration dialog filled with a period and accepted.
struct NewPeriod : declarations::DeclarationScreens {
    NewPeriod(store::TDModulo& dm, int anio, int mes) : dm(dm), anio(anio), mes(mes) {}
    void completePendingOperations() override {}
    bool acceptNewDeclaration() override;
    store::TDModulo& dm;
    int anio, mes;
};

// The operations register on the first receipt in force.
void standOnAReceiptInForce(store::TDModulo& dm);

// The three withheld parties of the fixtures and two more.
QByteArray moreWithheldParties();

// An archive of a database that differs from the fixtures' in every agent table.
QString archiveOfAnotherDatabase(const QString& folder);
inline const QDateTime kRestoreMoment(QDate(2026, 12, 10), QTime(8, 30, 5));

// The shipped indices and coefficients put in the update folder of the database.
void provideIndicesUpdate(const QString& databaseDir);

// The maintenance an office runs after a crash, each on its own copy of the directory as the
// crash left it: the repair of `repaired` (each must be rebuilt), the backup (a backup is told
// done only when a restore accepts it), then the verification of every table in place. What
// went wrong, one line each.
QStringList maintenanceAfterACrash(const QString& databaseDir, const QStringList& repaired);

// The export files (".dra") of a folder with their contents; temporary files are left out.
QByteArray exportFiles(const QString& dir);

} // namespace reliability
