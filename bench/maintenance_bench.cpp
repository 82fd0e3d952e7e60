// SPDX-License-Identifier: GPL-3.0-or-later
// The commit of an operation and the maintenance tasks over the decade database, each beside
// its bare equivalent in the same run: bare INSERTs of the same rows, `zip -j -0`, `unzip`
// and the shell's sqlcipher_export of every file.
#include "maintenance/Backup.h"
#include "maintenance/Repair.h"
#include "maintenance/Restore.h"
#include "operations/OperationCommit.h"
#include "store/Catalog.h"
#include "store/Connection.h"
#include "store/Crypto.h"
#include "store/EngineConfig.h"
#include "store/TDModulo.h"

#include "DecadeDatabase.h"
#include "Runs.h"
#include "SilentDialogs.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace {

// A copy of the decade database that the benchmarks of this program may change.
struct Decade {
    QTemporaryDir tmp;
    // Initialised from tmp, which is declared first and so already exists when this path is built.
    QString dir = QDir(tmp.path()).filePath(QStringLiteral("Base"));
    Decade() { bench::copyTableFiles(bench::decadeDatabase(), dir); }
    std::uint64_t bytes() const {
        std::uint64_t total = 0;
        for (const QFileInfo& f : QDir(dir).entryInfoList(QDir::Files))
            total += f.size();
        return total;
    }
};

// One copy per program, made on first use and shared by every benchmark here. Rows committed by
// one benchmark stay for the ones that run after it.
Decade& decade() {
    static Decade d;
    return d;
}

QString table(store::TDModulo& dm, const char* name) {
    // Table names in the SQL below come from the database's qualified names rather than bare table
    // names.
    return dm.database().qualifiedName(store::tableDef(QLatin1String(name)));
}

// The data module over the decade copy, opened once.
struct Module {
    QTemporaryDir tmp;
    bench::SilentDialogs dialogs;
    std::unique_ptr<store::TDModulo> dm;
    // Starts at 250,000, the highest receipt the generated data holds, so each increment gives a
    // receipt no generated operation has.
    std::int64_t receipt = bench::kDecade;

    Module() {
        store::EngineConfig config(QDir(tmp.path()).filePath(QStringLiteral("engine.ini")));
        // The alias points at the decade copy, not at the kept database, so commits never change
        // the shared files.
        config.addAlias(QStringLiteral("Korvane"), decade().dir, QStringLiteral("PARADOX"));
        dm = std::make_unique<store::TDModulo>(dialogs, tmp.path(), config);
    }

    store::Connection& agent() { return dm->database().connection(store::Group::Agent); }

    // Posts an operation with three parties to the scratch tables, as the entry leaves it.
    void enterScratchOperation() {
        // Incremented first, so each scratch operation carries a new receipt.
        ++receipt;
        store::Transaction tx(agent());
        agent().exec(QStringLiteral("INSERT INTO %1 (Operacion_id, Agente_id, "
                                    "Numero_comprobante, Anulado, Base_imponible, Alicuota, "
                                    "Impuesto_sellos, Total_impuesto_retenido) VALUES (1, 1, "
                                    "%2, 'N', 12345.67, 1.5, 185.19, 185.19)")
                         .arg(table(*dm, "TOperaciones_temp"))
                         .arg(receipt));
        // The parties depend on the receipt: receipt 250,001 gives 250,001 % 40,000 = 10,001, so
        // parties 10,002, 10,003 and 10,004.
        for (int party = 1; party <= 3; ++party)
            agent().exec(QStringLiteral("INSERT INTO %1 (Operacion_id, Retenido_id, "
                                        "Impuesto_x_parte, Total_Impuesto_x_parte) VALUES (1, "
                                        "%2, 61.73, 61.73)")
                             .arg(table(*dm, "TIntervinientes_temp"))
                             .arg(receipt % bench::kDecadeParties + party));
        tx.commit();
        // The refreshes make the tables see the rows inserted by SQL, and first() makes the new
        // operation the current record for the commit.
        dm->TOperaciones_temp->refresh();
        dm->TIntervinientes_temp->refresh();
        dm->TOperaciones_temp->first();
    }
};

Module& module() {
    static Module m;
    return m;
}

void BM_CommitOperationWithThreeParties(benchmark::State& state) {
    Module& m = module();
    for (auto _ : state) {
        state.PauseTiming();
        // Filling the scratch tables is not timed; only commitScratchOperation is.
        m.enterScratchOperation();
        state.ResumeTiming();
        operations::commitScratchOperation(*m.dm);
    }
    // The copy starts with 250,000 operations, so a count not above that means no commit reached
    // TOperaciones.
    if (m.dm->TOperaciones->recordCount() <= bench::kDecade)
        state.SkipWithError("nothing was committed");
}

// The same four rows inserted by plain statements in one transaction.
void BM_BareInsertOfTheSameRows(benchmark::State& state) {
    Module& m = module();
    const QString ops = table(*m.dm, "TOperaciones");
    const QString parties = table(*m.dm, "TIntervinientes");
    for (auto _ : state) {
        ++m.receipt;
        store::Transaction tx(m.agent());
        // Operacion_id is left out, so the table assigns it; lastInsertRowId then gives it to the
        // three link rows.
        m.agent().exec(QStringLiteral("INSERT INTO %1 (Agente_id, Numero_comprobante, Anulado, "
                                      "Base_imponible, Alicuota, Impuesto_sellos, "
                                      "Total_impuesto_retenido) VALUES (1, %2, 'N', 12345.67, "
                                      "1.5, 185.19, 185.19)")
                           .arg(ops)
                           .arg(m.receipt));
        const std::int64_t id = m.agent().lastInsertRowId();
        for (int party = 1; party <= 3; ++party)
            m.agent().exec(QStringLiteral("INSERT INTO %1 (Operacion_id, Retenido_id, "
                                          "Impuesto_x_parte, Total_Impuesto_x_parte) VALUES "
                                          "(%2, %3, 61.73, 61.73)")
                               .arg(parties)
                               .arg(id)
                               .arg(m.receipt % bench::kDecadeParties + party));
        tx.commit();
    }
}

// Each iteration adds rows to the shared copy for good. A fixed 20 iterations bounds the growth to
// 7 × 20 = 140 operations per benchmark.
BENCHMARK(BM_CommitOperationWithThreeParties)->Apply(bench::runs)->Iterations(20);
BENCHMARK(BM_BareInsertOfTheSameRows)->Apply(bench::runs)->Iterations(20);

// The files of the decade copy, for the shell tools.
QStringList tableFiles() {
    QStringList files;
    for (const QString& name : maintenance::databaseFileSet(decade().dir))
        files << QDir(decade().dir).filePath(name);
    return files;
}

// True only when the program started, ended normally and returned 0. Errors go to this program's
// stderr, output is discarded, and there is no timeout.
bool run(const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A fixed day, passed to the backup and the restore, so the runs do not depend on the real date.
const QDate kToday(2026, 3, 2);

void BM_Backup(benchmark::State& state) {
    QTemporaryDir out;
    for (auto _ : state)
        maintenance::backupDatabase(decade().dir, out.path(), kToday);
    // The size reported is that of the copy's files, in millions of bytes.
    state.counters["MB"] = static_cast<double>(decade().bytes()) / 1e6;
}

void BM_ZipStored(benchmark::State& state) {
    QTemporaryDir out;
    const QString archive = QDir(out.path()).filePath(QStringLiteral("bare.zip"));
    for (auto _ : state) {
        // Removed first so zip writes a new archive instead of updating the one from the last
        // iteration.
        QFile::remove(archive);
        // -j stores files without their folders, and -0 stores them without compression.
        if (!run(QStringLiteral("zip"), QStringList{"-q", "-j", "-0", archive} + tableFiles()))
            state.SkipWithError("zip failed");
    }
}

BENCHMARK(BM_Backup)->Apply(bench::runs)->Iterations(1);
BENCHMARK(BM_ZipStored)->Apply(bench::runs)->Iterations(1);

// The day's backup of the decade copy, written once.
const QString& archive() {
    // Static, so the backup is written once, on first use, and kept for the restore, unzip and
    // check benchmarks.
    static QTemporaryDir out;
    static const QString path = maintenance::backupDatabase(decade().dir, out.path(), kToday);
    return path;
}

void BM_Restore(benchmark::State& state) {
    QTemporaryDir target;
    const QString dir = QDir(target.path()).filePath(QStringLiteral("Base"));
    // The restore replaces files in its own copy, never in decade().dir, which the archive and the
    // other benchmarks use.
    bench::copyTableFiles(decade().dir, dir);
    const QDateTime now(kToday, QTime(10, 0));
    for (auto _ : state)
        maintenance::restoreDatabase(archive(), dir, now);
}

void BM_Unzip(benchmark::State& state) {
    QTemporaryDir target;
    // -o overwrites the files of the previous iteration without asking.
    for (auto _ : state)
        if (!run(QStringLiteral("unzip"), {"-q", "-o", archive(), "-d", target.path()}))
            state.SkipWithError("unzip failed");
}

// The part of the restore before the swap: extract into a staging folder and check every
// table file in a child process.
void BM_CheckArchive(benchmark::State& state) {
    for (auto _ : state)
        maintenance::checkArchive(archive(), decade().dir);
}

BENCHMARK(BM_Restore)->Apply(bench::longRuns);
BENCHMARK(BM_CheckArchive)->Apply(bench::longRuns);
BENCHMARK(BM_Unzip)->Apply(bench::runs)->Iterations(1);

void BM_RepairAllTables(benchmark::State& state) {
    for (auto _ : state)
        for (const QString& t : maintenance::repairOrder())
            if (!maintenance::repairTable(decade().dir, t).failure.isEmpty())
                state.SkipWithError("a table was not repaired");
}

// Every file copied into a new one by the sqlcipher shell, with the raw key.
void BM_ShellSqlcipherExport(benchmark::State& state) {
    QTemporaryDir out;
    // The raw key in the quoted x'…' form, so the shell skips key derivation as bareOpen does.
    const QString key = QStringLiteral("\"x'%1'\"").arg(QString::fromLatin1(store::tableKeyHex()));
    QString script;
    for (const QString& t : maintenance::repairOrder()) {
        const QString from = QDir(decade().dir).filePath(store::tableDef(t).fileName());
        const QString to = QDir(out.path()).filePath(store::tableDef(t).fileName());
        // For each table, the script opens the file with the key and compatibility level 3,
        // attaches a new file under the same key, exports into it and detaches.
        script += QStringLiteral(".open '%1'\nPRAGMA key = %2;\nPRAGMA cipher_compatibility = 3;\n"
                                 "ATTACH '%3' AS copia KEY %2;\nSELECT sqlcipher_export('copia');\n"
                                 "DETACH copia;\n")
                      .arg(from, key, to);
    }
    for (auto _ : state) {
        state.PauseTiming();
        // Untimed removal, so each export writes into files that do not exist yet.
        for (const QFileInfo& f : QDir(out.path()).entryInfoList(QDir::Files))
            QFile::remove(f.filePath());
        state.ResumeTiming();
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.setStandardOutputFile(QProcess::nullDevice());
        // -bail stops at the first failing statement, which makes the shell exit with a non-zero
        // code.
        p.start(QStringLiteral("sqlcipher"), {QStringLiteral("-bail")});
        p.write(script.toUtf8());
        // Closing stdin tells the shell the script has ended, so it exits.
        p.closeWriteChannel();
        if (!p.waitForFinished(-1) || p.exitCode() != 0) state.SkipWithError("sqlcipher failed");
    }
}

BENCHMARK(BM_RepairAllTables)->Apply(bench::longRuns);
BENCHMARK(BM_ShellSqlcipherExport)->Apply(bench::longRuns);

} // namespace
