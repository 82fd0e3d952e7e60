// SPDX-License-Identifier: GPL-3.0-or-later
// Two programs on one database: a writer waits for the other instead of failing or crashing,
// a read that had to give up is tried again rather than taken for missing data, the receipt
// number printed is the number stored, and a declaration stores the sums of exactly the
// operations it stamps.
#include "declarations/DeclarationRules.h"
#include "fixtures/AdminRun.h"
#include "fixtures/DeclarationData.h"
#include "fixtures/PartyEntry.h"
#include "maintenance/Backup.h"
#include "maintenance/BackupHistory.h"
#include "maintenance/Restore.h"
#include "operations/Rounding.h"
#include "reliability/Harness.h"
#include "reliability/Tasks.h"
#include "store/Connection.h"
#include "store/EngineConfig.h"
#include "store/TDModulo.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <numeric>

#include <sys/wait.h>
#include <unistd.h>

namespace reliability {
namespace {

using store::Value;

// Runs `work` in a child process, a second program on the same files, and waits for it.
void inAnotherProcess(const std::function<void()>& work) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        int status = 0;
        try {
            work();
        } catch (...) {
            status = 1;
        }
        _exit(status);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "el otro programa falló";
}

// Another program holding the files of one group in an exclusive transaction while it lives.
class HeldFiles {
public:
    HeldFiles(const QString& dir, store::Group group) : db_(dir), group_(group) {
        db_.open();
        db_.connection(group_).exec(QStringLiteral("BEGIN EXCLUSIVE"));
    }
    ~HeldFiles() { db_.connection(group_).exec(QStringLiteral("ROLLBACK")); }
    HeldFiles(const HeldFiles&) = delete;
    HeldFiles& operator=(const HeldFiles&) = delete;

private:
    store::Database db_;
    store::Group group_;
};

// The wait for a held lock made short, so that giving up is seen at once.
struct ShortBusyWait {
    ShortBusyWait() { store::setBusyWait(100); }
    ~ShortBusyWait() { store::setBusyWait(before); }
    int before = store::busyWait();
};

QString busyMessage() {
    return QString::fromUtf8(store::kBusyMessage);
}

TEST(SecondWriter, TheModuleClosesWithoutAbortingWhileAnotherProgramHoldsTheFiles) {
    EXPECT_EXIT(
        {
            const ShortBusyWait wait;
            fixtures::DeclarationModule m(fixtures::pendingOperationRows());
            const HeldFiles other(m.db.dir(), store::Group::Agent);
            // Closing the agent moves its details, which cannot read their rows now.
            m.dm.reset();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(SecondWriter, ARowThatCouldNotBeReadIsReadAgainNotTakenAsMissing) {
    const ShortBusyWait wait;
    fixtures::DeclarationModule m(fixtures::pendingOperationRows());
    store::Table& months = *m.dm->TMeses;
    months.close();
    months.open();
    {
        const HeldFiles other(m.db.dir(), store::Group::Agent);
        try {
            months.isEmpty();
            ADD_FAILURE() << "la tabla se leyó con los archivos tomados por otro programa";
        } catch (const store::EngineError& e) {
            EXPECT_EQ(e.message(), busyMessage());
        }
    }
    EXPECT_FALSE(months.isEmpty());
    EXPECT_EQ(months.recordCount(), 12);
}

TEST(SecondWriter, AModuleThatCannotOpenForAnotherProgramSaysSoAndOpensNothing) {
    const ShortBusyWait wait;
    fixtures::DeclarationModule m(fixtures::pendingOperationRows());
    m.dm.reset();
    {
        const HeldFiles other(m.db.dir(), store::Group::Reference);
        m.dialogs.expectError(busyMessage());
        m.create();
        EXPECT_FALSE(m.dm->tablesOpen());
    }
    m.dm->openAll();
    EXPECT_TRUE(m.dm->tablesOpen());
    EXPECT_FALSE(m.dm->TAgentes->isEmpty());
}

// Entries started together by several programs: each waits for the others' commits, none is
// refused, and each receipt printed carries the number its operation was stored with.
TEST(SecondWriter, EntriesCommittedTogetherAllLandWithTheNumbersTheyPrinted) {
    QTemporaryDir tmp;
    const QString dir = fixtures::importedDatabase(tmp.path(), fixtures::altaTables());
    constexpr int kEntries = 10;
    std::vector<std::unique_ptr<QProcess>> entries;
    for (int i = 0; i < kEntries; ++i) {
        auto p = std::make_unique<QProcess>();
        p->start(QStringLiteral(TRAMVEL_ADMIN_BIN),
                 QStringList{"alta", "--dir", dir, "--comprobantes",
                             QDir(tmp.path()).filePath(QStringLiteral("recibos%1").arg(i))} +
                     fixtures::altaContract() + QStringList{"--parte", "C:20123456786"});
        entries.push_back(std::move(p));
    }
    std::vector<qint64> numbers;
    for (auto& p : entries) {
        ASSERT_TRUE(p->waitForFinished(120000));
        const QString err = QString::fromUtf8(p->readAllStandardError());
        ASSERT_EQ(p->exitStatus(), QProcess::NormalExit) << err.toStdString();
        ASSERT_EQ(p->exitCode(), 0) << err.toStdString();
        const QJsonObject op = QJsonDocument::fromJson(p->readAllStandardOutput()).object();
        const qint64 number = op["Numero_comprobante"].toInteger();
        for (const QJsonValue& file : op["comprobantes"].toArray())
            EXPECT_TRUE(
                QFileInfo(file.toString())
                    .fileName()
                    .startsWith(
                        QStringLiteral("Comprobante %1").arg(number, 10, 10, QLatin1Char('0'))))
                << file.toString().toStdString();
        numbers.push_back(number);
    }
    std::sort(numbers.begin(), numbers.end());
    std::vector<qint64> expected(kEntries);
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(numbers, expected);
    EXPECT_EQ(tableRows(dir, {"TOperaciones"}).count('\n'), kEntries + 1);
}

// Another program commits operations with two parties each, one transaction apiece, until
// `seconds` have passed.
void commitOperationsFor(const QString& dir, int seconds) {
    store::Database db(dir);
    db.open();
    store::Connection& conn = db.connection(store::Group::Agent);
    QElapsedTimer clock;
    clock.start();
    for (int n = 1; clock.elapsed() < seconds * 1000; ++n) {
        store::Transaction tx(conn);
        store::Statement op(conn,
                            QStringLiteral("INSERT INTO TOperaciones (Agente_id, "
                                           "Numero_comprobante, Anulado) VALUES (1, ?, 'N')"));
        op.bind(1, Value(n));
        op.exec();
        const std::int64_t id = conn.lastInsertRowId();
        for (int party : {1, 2}) {
            store::Statement p(conn, QStringLiteral("INSERT INTO TIntervinientes (Operacion_id, "
                                                    "Retenido_id) VALUES (?, ?)"));
            p.bindAll({Value(id), Value(party)});
            p.exec();
        }
        tx.commit();
    }
}

// A second program that commits operations for a few seconds; waited for however the test
// ends, so that its files outlive it.
class CommittingProgram {
public:
    explicit CommittingProgram(const QString& dir) : pid_(fork()) {
        if (pid_ != 0) return;
        int status = 0;
        try {
            commitOperationsFor(dir, 3);
        } catch (...) {
            status = 1;
        }
        _exit(status);
    }
    ~CommittingProgram() {
        if (pid_ > 0 && !waited_) waitpid(pid_, nullptr, 0);
    }
    CommittingProgram(const CommittingProgram&) = delete;
    CommittingProgram& operator=(const CommittingProgram&) = delete;
    bool endedWell() {
        int status = 0;
        waited_ = waitpid(pid_, &status, 0) == pid_;
        return waited_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    pid_t pid_;
    bool waited_ = false;
};

// Backups taken while another program commits: each one is restored, and holds whole
// commits only, each operation with both its parties.
TEST(SecondWriter, ABackupTakenWhileAnotherProgramCommitsRestores) {
    fixtures::TestDatabase db;
    db.load("TRetenidos", fixtures::kWithheldParties);
    QTemporaryDir elsewhere;
    QStringList archives;
    {
        CommittingProgram writer(db.dir());
        for (int i = 0; i < 4; ++i)
            archives << maintenance::backupDatabase(
                db.dir(), QDir(elsewhere.path()).filePath(QString::number(i)), QDate(2026, 12, 9));
        EXPECT_TRUE(writer.endedWell()) << "el otro programa falló";
    }
    for (const QString& archive : archives) {
        SCOPED_TRACE(archive.toStdString());
        fixtures::TestDatabase restored;
        maintenance::restoreDatabase(archive, restored.dir(), kRestoreMoment);
        store::Database files(restored.dir());
        files.open();
        store::Statement whole(files.connection(store::Group::Agent),
                               QStringLiteral("SELECT (SELECT count(*) FROM TOperaciones), "
                                              "(SELECT count(*) FROM TIntervinientes)"));
        ASSERT_TRUE(whole.step());
        EXPECT_EQ(whole.columnInt(1), 2 * whole.columnInt(0));
    }
}

// The counts of operations and of their parties in a database directory.
std::pair<int, int> operationsAndParties(const QString& dir) {
    store::Database files(dir);
    files.open();
    store::Statement counts(files.connection(store::Group::Agent),
                            QStringLiteral("SELECT (SELECT count(*) FROM TOperaciones), "
                                           "(SELECT count(*) FROM TIntervinientes)"));
    if (!counts.step()) return {-1, -1};
    return {static_cast<int>(counts.columnInt(0)), static_cast<int>(counts.columnInt(1))};
}

// The scheduled backup to every place, with its history, while clerks of other programs enter
// operations: each entry either waits for the copy or is told the base is busy, none is lost
// or half-stored, every archive written is verified and restores whole operations, and each
// place keeps exactly the archives the history keeps, besides the files that are not its own.
TEST(SecondWriter, ABackupWithHistoryWhileOperationsAreEnteredLosesNothing) {
    QTemporaryDir tmp;
    const QString dir = fixtures::importedDatabase(tmp.path(), fixtures::altaTables());
    const QString stick = QDir(tmp.path()).filePath(QStringLiteral("pendrive"));
    QDir().mkpath(stick);
    store::EngineConfig config(QDir(tmp.path()).filePath(QStringLiteral("engine.ini")));
    config.setBackupSettings({stick}, 7);
    const QList<maintenance::BackupPlace> places = maintenance::backupPlaces(dir, config);
    ASSERT_EQ(places.size(), 2);

    // A year and more of earlier backups in both places, and files the history must not touch.
    const QDate today(2026, 6, 20);
    const QString seed = maintenance::backupDatabase(dir, tmp.filePath("semilla"), today);
    QList<QDate> days{today};
    for (QDate day = today.addDays(-420); day < today; day = day.addDays(3))
        days << day;
    const QStringList foreign{QStringLiteral("KORVANDB-copia.zip"), QStringLiteral("notas.txt")};
    for (const maintenance::BackupPlace& place : places) {
        QDir().mkpath(place.path);
        for (const QDate& day : days.mid(1))
            ASSERT_TRUE(
                QFile::copy(seed, QDir(place.path).filePath(maintenance::backupArchiveName(day))));
        for (const QString& name : foreign)
            ASSERT_TRUE(QFile::copy(seed, QDir(place.path).filePath(name)));
    }

    // Rounds of entries, each started just before a backup of the day, so that their commits
    // fall while the files are copied, the archives checked and the history applied.
    constexpr int kRounds = 4;
    constexpr int kEntriesPerRound = 2;
    std::vector<std::unique_ptr<QProcess>> entries;
    for (int round = 0; round < kRounds; ++round) {
        for (int i = 0; i < kEntriesPerRound; ++i) {
            auto p = std::make_unique<QProcess>();
            p->start(QStringLiteral(TRAMVEL_ADMIN_BIN),
                     QStringList{"alta", "--dir", dir, "--comprobantes",
                                 tmp.filePath(QStringLiteral("recibos%1").arg(entries.size()))} +
                         fixtures::altaContract() + QStringList{"--parte", "C:20123456786"});
            entries.push_back(std::move(p));
        }
        const maintenance::BackupReport report = maintenance::backupToPlaces(dir, places, today);
        ASSERT_TRUE(report.allWritten()) << report.lines().join('\n').toStdString();
        for (const maintenance::PlaceOutcome& outcome : report.places) {
            SCOPED_TRACE(outcome.archive.toStdString());
            EXPECT_TRUE(maintenance::isVerifiedArchive(outcome.archive));
            EXPECT_TRUE(outcome.pruning.failures.isEmpty());
            fixtures::TestDatabase restored;
            maintenance::restoreDatabase(outcome.archive, restored.dir(), kRestoreMoment);
            const auto [operations, parties] = operationsAndParties(restored.dir());
            EXPECT_EQ(parties, operations);
        }
    }

    int entered = 0;
    for (auto& p : entries) {
        if (p->state() != QProcess::NotRunning) ASSERT_TRUE(p->waitForFinished(120000));
        const QString err = QString::fromUtf8(p->readAllStandardError());
        ASSERT_EQ(p->exitStatus(), QProcess::NormalExit) << err.toStdString();
        if (p->exitCode() == 0)
            ++entered;
        else
            EXPECT_TRUE(err.contains(QString::fromUtf8(store::kBusyMessage))) << err.toStdString();
    }
    EXPECT_EQ(operationsAndParties(dir), std::make_pair(entered, entered));

    const QSet<QDate> kept = maintenance::daysToKeep(days, today);
    for (const maintenance::BackupPlace& place : places) {
        SCOPED_TRACE(place.configured.toStdString());
        QSet<QDate> found;
        const QDir folder(place.path);
        for (const QString& name : folder.entryList(QDir::Files))
            if (const auto day = maintenance::archiveDay(name)) found.insert(*day);
        EXPECT_EQ(found, kept);
        for (const QString& name : foreign)
            EXPECT_TRUE(folder.exists(name)) << name.toStdString();
    }
}

// The new-declaration dialog during which another program commits one more pending
// operation.
struct PeriodWithAnotherCommit : NewPeriod {
    PeriodWithAnotherCommit(store::TDModulo& dm, QString dir)
        : NewPeriod(dm, 2008, 1), dir(std::move(dir)) {}
    bool acceptNewDeclaration() override {
        inAnotherProcess([this] {
            store::Database db(dir);
            db.open();
            const store::TableDef& def = store::tableDef(QStringLiteral("TOperaciones"));
            store::Statement(
                db.connection(def.group),
                QStringLiteral("INSERT INTO %1 (Agente_id, Numero_comprobante, Numero_recibo, "
                               "Col01, Col02, Anulado, Base_imponible, Impuesto_sellos, "
                               "Intereses, Recargo_x_mora, Total_impuesto_retenido) VALUES "
                               "(1, 99, '0000000099', 'XYZ', '999', 'N', 1000, 30, 0, 0, 30)")
                    .arg(db.qualifiedName(def)))
                .exec();
        });
        return NewPeriod::acceptNewDeclaration();
    }
    QString dir;
};

// Answers the question of changed totals as told, and keeps every message.
struct Answering : AcceptingDialogs {
    explicit Answering(Answer answer) : answer(answer) {}
    Answer message(const QString& caption, const QString& text, Buttons buttons) override {
        AcceptingDialogs::message(caption, text, buttons);
        return buttons == Buttons::YesNo ? answer : Answer::Ok;
    }
    Answer answer;
};

double storedValue(const QString& dir, const QString& sql) {
    store::Database db(dir);
    db.open();
    store::Statement st(db.connection(store::Group::Agent), sql);
    if (!st.step() || st.column(0).isNull()) return -1;
    return st.column(0).asFloat();
}

TEST(SecondWriter, ADeclarationStoresTheSumsOfExactlyTheOperationsItStamps) {
    struct Case {
        ports::Dialogs::Answer answer;
        bool stored;
    };
    for (const Case c :
         {Case{ports::Dialogs::Answer::Yes, true}, Case{ports::Dialogs::Answer::No, false}}) {
        SCOPED_TRACE(c.stored ? "sí" : "no");
        fixtures::DeclarationModule m(fixtures::pendingOperationRows());
        m.dm.reset();
        Answering dialogs(c.answer);
        {
            store::TDModulo dm(dialogs, m.tmp.path(), m.config);
            dm.setClock(m.clock);
            PeriodWithAnotherCommit period(dm, m.db.dir());
            EXPECT_EQ(declarations::DeclarationRules::of(dm).newDeclaration(period), c.stored);
        }
        ASSERT_EQ(dialogs.shown.size(), 1) << dialogs.shown.join(u'\n').toStdString();
        EXPECT_TRUE(dialogs.shown[0].contains(QStringLiteral("cambiaron")));
        const QString dir = m.db.dir();
        const double declared = storedValue(
            dir, "SELECT Total_retenido FROM TDecl_juradas WHERE Anio = 2008 AND Anticipo = 1");
        const double pending =
            storedValue(dir, "SELECT count(*) FROM TOperaciones WHERE Anio IS NULL");
        if (c.stored) {
            const double stamped =
                storedValue(dir, "SELECT sum(Total_impuesto_retenido) FROM TOperaciones WHERE "
                                 "Anio = 2008 AND Anticipo = 1 AND Anulado = 'N'");
            // The operation committed meanwhile is stamped and summed.
            EXPECT_GT(stamped, 30);
            EXPECT_DOUBLE_EQ(declared, operations::Redondear_centavos(stamped));
            EXPECT_EQ(pending, 0);
        } else {
            EXPECT_EQ(declared, -1);
            EXPECT_EQ(pending, 4);
        }
    }
}

} // namespace
} // namespace reliability
