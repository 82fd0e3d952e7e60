// SPDX-License-Identifier: GPL-3.0-or-later
#include "reliability/Tasks.h"

#include "fixtures/PartyEntry.h"
#include "maintenance/ArchiveError.h"
#include "maintenance/Backup.h"
#include "maintenance/Repair.h"
#include "operation_register/OperationRegister.h"
#include "operations/OperationRules.h"
#include "operations/PartyRules.h"
#include "reliability/Harness.h"
#include "store/Catalog.h"
#include "store/CsvTable.h"
#include "store/Database.h"
#include "store/EngineError.h"
#include "store/FileSwap.h"
#include "store/TDModulo.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace reliability {

QStringList allTables() {
    QStringList names;
    for (const store::TableDef& t : store::catalog())
        names << t.name;
    return names;
}

// Each ASSERT_TRUE only returns from this helper, so if party 1 is refused, party 2 is never added
// and the caller carries on unless it checks for a fatal failure itself.
void enterOperationWithTwoParties(fixtures::PartyEntry& e) {
    e.workflow.start();
    e.enterVehicleOperation();
    ASSERT_TRUE(e.addParty(1));
    ASSERT_TRUE(e.addParty(2));
}

// Both rule sets are installed before validation is switched off and the scratch table is moved to
// its first row.
void openScratchOperation(store::TDModulo& dm) {
    dm.install<operations::OperationRules>();
    dm.install<operations::PartyRules>();
    dm.Validacion_activa = false;
    dm.TOperaciones_temp->first();
}

// Writes the period into the current TDecl_juradas record before running the dialog's accept rule;
// `closes` is filled by that rule but ignored here. For example, NewPeriod(dm, 2008, 1) sets Anio
// 2008 and Anticipo 1, the period that the declaration tests later query.
bool NewPeriod::acceptNewDeclaration() {
    store::Table& t = *dm.TDecl_juradas;
    t.field(QStringLiteral("Anio")).setValue(store::Value(anio));
    t.field(QStringLiteral("Anticipo")).setValue(store::Value(mes));
    bool closes = false;
    return declarations::DeclarationRules::of(dm).acceptDialog(closes);
}

// Lists the operations with the flag false, then moves to the first row of that list.
void standOnAReceiptInForce(store::TDModulo& dm) {
    operation_register::showOperations(dm, false);
    dm.TOperaciones->first();
}

// Built on first use: a global made from another file's global may be made before it.
QByteArray moreWithheldParties() {
    // Adds parties 4 and 5 after the fixture rows, so the result holds five parties.
    return fixtures::kWithheldParties +
           "4,LOPEZ MARIA,D,23456789,LAPRIDA 8,5400,CAPITAL,SAN JUAN ,S\n"
           "5,ACME SA,C,30500010912,ESPAÑA 300,5400,RAWSON,SAN JUAN ,N\n";
}

// The archive is written inside `folder` as "otra.zip", so it is still there after the temporary
// database `other` goes out of scope.
QString archiveOfAnotherDatabase(const QString& folder) {
    fixtures::TestDatabase other;
    other.load("TRetenidos", moreWithheldParties());
    other.load("TMeses", "Nro_mes,Mes\n1,Enero\n2,Febrero\n");
    const QString archive = QDir(folder).filePath(QStringLiteral("otra.zip"));
    maintenance::writeVerifiedArchive(other.dir(), archive);
    return archive;
}

void provideIndicesUpdate(const QString& databaseDir) {
    const QString updates = QDir(databaseDir).filePath(QStringLiteral("actualizaciones"));
    QDir().mkpath(updates);
    fixtures::TestDatabase source;
    for (const char* table : {"TValores_indices_act", "TCoeficiente_x_indice"}) {
        const store::TableDef& def = store::tableDef(QString::fromLatin1(table));
        source.load(def.name, store::shippedCsv(def));
        // QFile::copy refuses to overwrite an existing file, so a second call on the same
        // directory fails this assertion; each copy is stored under its upper-cased file name.
        ASSERT_TRUE(QFile::copy(source.path(def.fileName()),
                                QDir(updates).filePath(def.fileName().toUpper())));
    }
}

// Each fault becomes one "what: why" line, with the stage name as `what`.
QStringList maintenanceAfterACrash(const QString& databaseDir, const QStringList& repaired) {
    QStringList faults;
    const auto failed = [&](const char* what, const QString& why) {
        faults << QStringLiteral("%1: %2").arg(QLatin1String(what), why);
    };
    // Copies first: the files' journals name the directory's own, which must still be there.
    QTemporaryDir copies;
    const QString forRepair = QDir(copies.path()).filePath(QStringLiteral("reparar"));
    const QString forBackup = QDir(copies.path()).filePath(QStringLiteral("respaldar"));
    copyTree(databaseDir, forRepair);
    copyTree(databaseDir, forBackup);
    // A table counts as a fault unless its repair reports that it was rebuilt.
    for (const QString& table : repaired) {
        const maintenance::TableRepair r = maintenance::repairTable(forRepair, table);
        if (!r.repaired) failed("reparar", r.summary());
    }
    // Only ArchiveError and EngineError become faults; any other exception leaves this function.
    try {
        maintenance::backupDatabase(forBackup, QDir(copies.path()).filePath(QStringLiteral("r")),
                                    QDate(2026, 12, 9));
    } catch (const maintenance::ArchiveError& e) {
        failed("respaldar", e.message());
    } catch (const store::EngineError& e) {
        failed("respaldar", e.message());
    }
    // As `tramvel-admin verificar` does it.
    try {
        // Verification runs on the directory itself and not on a copy, so an interrupted swap may
        // be recovered there first.
        store::recoverInterruptedSwap(databaseDir);
        const store::TableFiles files(databaseDir);
        for (const store::TableDef& def : store::catalog()) {
            const QString path = files.pathOf(def);
            // An empty path means the table's file is missing; the fault is noted and that table
            // is not verified.
            if (path.isEmpty()) {
                failed("verificar", def.fileName() + QStringLiteral(" falta"));
                continue;
            }
            const QStringList problems = maintenance::verifyTableFile(path, def);
            if (!problems.isEmpty()) failed("verificar", problems.join(QStringLiteral("; ")));
        }
    } catch (const maintenance::ArchiveError& e) {
        failed("verificar", e.message());
    } catch (const store::EngineError& e) {
        failed("verificar", e.message());
    }
    return faults;
}

QByteArray exportFiles(const QString& dir) {
    QByteArray out;
    // Only the first space-separated field is tested. A line starting "a.dra" is kept, but one
    // starting "a.dra.tmp" is dropped.
    for (const QString& line : QString::fromUtf8(folderFiles(dir)).split(u'\n'))
        if (line.section(u' ', 0, 0).endsWith(QLatin1String(".dra"))) out += line.toUtf8() + '\n';
    return out;
}

} // namespace reliability
