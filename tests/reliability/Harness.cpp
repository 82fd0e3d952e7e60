// SPDX-License-Identifier: GPL-3.0-or-later
#include "reliability/Harness.h"

#include "declarations/Failures.h"
#include "maintenance/ArchiveError.h"

#include "fixtures/Sanitizer.h"
#include "reliability/FaultVfs.h"
#include "store/Catalog.h"
#include "store/Connection.h"
#include "store/Database.h"
#include "store/EngineError.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <iostream>
#include <sys/wait.h>
#include <unistd.h>

namespace reliability {

// Each table's rows are read in rowid order, so two reads of the same data give the same bytes;
// the text is the table name and a colon, then one line per row with its cells joined by '|'.
QByteArray tableRows(const QString& databaseDir, const QStringList& tables) {
    store::Database db(databaseDir);
    db.open();
    QByteArray out;
    for (const QString& table : tables) {
        const store::TableDef& def = store::tableDef(table);
        store::Statement rows(
            db.connection(def.group),
            QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(db.qualifiedName(def)));
        out += table.toUtf8() + ":\n";
        while (rows.step()) {
            QStringList cells;
            for (int i = 0; i < rows.columnCount(); ++i)
                cells << rows.column(i).asText();
            out += cells.join(u'|').toUtf8() + '\n';
        }
    }
    return out;
}

// Files are listed by name, hidden ones included, each as its name and the SHA-1 of its contents,
// so two folders with equal files give equal text. A file that cannot be opened is left out.
QByteArray folderFiles(const QString& dir) {
    QByteArray out;
    const QDir d(dir);
    for (const QString& name : d.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        QFile f(d.filePath(name));
        if (!f.open(QIODevice::ReadOnly)) continue;
        out += name.toUtf8() + ' ' +
               QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex() + '\n';
    }
    return out;
}

// Runs the engine's integrity check on the schema of each catalog table; every line other than
// "ok" becomes an entry prefixed with the table name. An engine error during opening or checking
// adds its message after whatever entries were already gathered.
QStringList unsoundTables(const QString& databaseDir) {
    QStringList unsound;
    try {
        store::Database db(databaseDir);
        db.open();
        for (const store::TableDef& def : store::catalog()) {
            store::Statement check(db.connection(def.group),
                                   QStringLiteral("PRAGMA %1.integrity_check")
                                       .arg(store::quoteIdentifier(db.schemaOf(def))));
            while (check.step()) {
                const QString line = check.column(0).asText();
                if (line != QLatin1String("ok")) unsound << def.name + QStringLiteral(": ") + line;
            }
        }
    } catch (const store::EngineError& e) {
        unsound << e.message();
    }
    return unsound;
}

// Emptying `to` first removes files that the task created since the copy was made. Each entry
// keeps its path relative to `from`, and QFile::copy does not overwrite, which is fine because the
// target tree is fresh.
void copyTree(const QString& from, const QString& to) {
    QDir(to).removeRecursively();
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(path));
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else
            QFile::copy(path, target);
    }
}

namespace {

// The sanitizer build tries a share of the points (every kSanitizerShare-th); the normal build
// tries them all.
int triedOf(int points) {
    // Rounds up, matching the loops that step n from 1 by kSanitizerShare: with 10 points and a
    // share of 3, this gives 4, for n = 1, 4, 7 and 10.
    return (points + fixtures::kSanitizerShare - 1) / fixtures::kSanitizerShare;
}

// Copies of folders, put back as they were whenever asked.
class Snapshot {
public:
    // Folder i is saved under subfolder i of a temporary directory, which is deleted along with
    // the Snapshot.
    explicit Snapshot(const QStringList& dirs) : dirs_(dirs) {
        for (int i = 0; i < dirs_.size(); ++i)
            copyTree(dirs_[i], copyOf(i));
    }
    void putBack() const {
        for (int i = 0; i < dirs_.size(); ++i)
            copyTree(copyOf(i), dirs_[i]);
    }

private:
    QString copyOf(int i) const { return QDir(saved_.path()).filePath(QString::number(i)); }
    QStringList dirs_;
    QTemporaryDir saved_;
};

// `points` stays -1 when the child sent no count, as when it was killed before writing it.
struct ChildEnd {
    bool killed = false;
    std::int64_t points = 0;
};

// Runs the task in a child process with the layer armed in `mode` at point `n`.
ChildEnd runChild(const KillTask& task, faults::Mode mode, std::int64_t n) {
    // A failed pipe gives a ChildEnd that is neither killed nor counted. Arming is passed to the
    // task as a callback, so points are counted only once the task has opened what it needs. A
    // throwing task exits with 2 and a failed pipe write with 3; _exit leaves the child without
    // running the parent's destructors or exit handlers.
    int channel[2];
    if (pipe(channel) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(channel[0]);
        faults::install();
        int status = 0;
        try {
            task.run([mode, n] { faults::arm(mode, n); });
        } catch (...) {
            status = 2;
        }
        const std::int64_t count = faults::points();
        if (write(channel[1], &count, sizeof count) != sizeof count) status = 3;
        _exit(status);
    }
    // The parent closes its write end so that read sees end-of-file when a killed child never
    // writes; otherwise it would block forever.
    close(channel[1]);
    ChildEnd end;
    if (read(channel[0], &end.points, sizeof end.points) != sizeof end.points) end.points = -1;
    close(channel[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // Only SIGKILL counts as a kill; any other end must be a clean exit with status 0.
    end.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    EXPECT_TRUE(end.killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
        << "the task failed in its child (status " << status << ")";
    return end;
}

} // namespace

KillReport killAtEveryWrite(const char* name, const KillTask& task) {
    KillReport report;
    const Snapshot snapshot(task.dirs);
    const auto putBack = [&] { snapshot.putBack(); };
    const QByteArrayList before = task.state();

    // The counting run changes the real folders, and its result becomes `after`; each kill run
    // starts from the snapshot again.
    const ChildEnd whole = runChild(task, faults::Mode::Count, 0);
    EXPECT_FALSE(whole.killed);
    report.points = static_cast<int>(whole.points);
    const QByteArrayList after = task.state();
    if (task.changesRows) {
        EXPECT_NE(before, after) << name << ": the task changed nothing";
    }
    EXPECT_TRUE(unsoundTables(task.databaseDir).isEmpty());

    // n steps by the sanitizer share, so a sanitizer build tries points 1, 1+share and so on, up
    // to the total.
    for (int n = 1; n <= report.points; n += fixtures::kSanitizerShare) {
        putBack();
        const ChildEnd end = runChild(task, faults::Mode::Kill, n);
        // A child that was not killed at n ran out of points before reaching n, which means this
        // run counted fewer points than the first.
        if (!end.killed) {
            report.faults << QStringLiteral("punto %1: la tarea terminó sin llegar a él").arg(n);
            continue;
        }
        // This runs before unsoundTables because opening the database finishes or undoes an
        // interrupted swap and would hide the files as the kill left them.
        if (task.rightAfterKill)
            for (const QString& fault : task.rightAfterKill())
                report.faults << QStringLiteral("punto %1: %2").arg(n).arg(fault);
        const QStringList unsound = unsoundTables(task.databaseDir);
        if (!unsound.isEmpty()) {
            ++report.unsound;
            report.faults
                << QStringLiteral("punto %1: %2").arg(n).arg(unsound.join(QStringLiteral("; ")));
            continue;
        }
        const QByteArrayList found = task.state();
        // Each unit is compared on its own, so a kill between two groups may leave one group new
        // and another old; only a unit that matches neither state counts as mixed.
        bool whole = found.size() == before.size();
        for (qsizetype u = 0; whole && u < found.size(); ++u)
            whole = found[u] == before[u] || found[u] == after[u];
        if (!whole) {
            ++report.mixed;
            report.faults << QStringLiteral("punto %1: estado mezclado\n%2")
                                 .arg(n)
                                 .arg(QString::fromUtf8(found.join("\n")));
        } else if (found == before) {
            ++report.oldState;
        }
    }
    // Leaves the folders as they were before the task.
    putBack();

    std::cout << "[kill] " << name << ": " << report.points << " kill points, "
              << triedOf(report.points) << " tried, " << report.mixed << " mixed states, "
              << report.unsound << " unsound files, " << report.oldState << " left the old state"
              << std::endl;
    ::testing::Test::RecordProperty(std::string(name) + "_kill_points", report.points);
    ::testing::Test::RecordProperty(std::string(name) + "_mixed_states", report.mixed);
    return report;
}

// What the screens tell the user of a failed action: its Spanish message.
QString told(const std::function<void()>& action) {
    // Specific errors are caught before std::exception so they keep their Spanish message; an
    // empty result means the action went through.
    try {
        action();
        return {};
    } catch (const store::EngineError& e) {
        return e.message();
    } catch (const declarations::Failure& e) {
        return e.message();
    } catch (const maintenance::ArchiveError& e) {
        return e.message();
    } catch (const store::Abort&) {
        return QStringLiteral("(abandonada sin aviso)");
    } catch (const std::exception& e) {
        return QStringLiteral("Error inesperado: %1").arg(QString::fromUtf8(e.what()));
    } catch (...) {
        return QStringLiteral("(no se completó)");
    }
}

// Matching ignores case and looks for substrings, so "Disco lleno" passes while "disk I/O error"
// fails on "disk". Blank text counts as not told at all.
bool toldInSpanish(const QString& text) {
    static const char* const engineWords[] = {
        "disk",    "database", "unable",  "failed",  "no such", "sqlite",     "select ",
        "insert ", "update ",  "delete ", "pragma",  "journal", "constraint", "i/o error",
        "is full", "error:",   "file is", "cannot ", "denied",  "code ",
    };
    if (text.trimmed().isEmpty()) return false;
    const QString lower = text.toLower();
    for (const char* word : engineWords)
        if (lower.contains(QLatin1String(word))) return false;
    return true;
}

namespace {

// The state, or a description of why it could not be read.
QByteArrayList readState(const FailTask& task) {
    // An engine error becomes a one-entry list, so it compares unequal to both states instead of
    // throwing out of the harness.
    try {
        return task.state();
    } catch (const store::EngineError& e) {
        return {"sin leer: " + e.message().toUtf8()};
    }
}

} // namespace

// `fault` is cast to faults::Fault in declaration order: 0 IoError, 1 DiskFull, 2 DirectorySync.
// The layer stays installed until this function returns.
FailReport failAtEveryWrite(const char* name, const FailTask& task, int fault) {
    FailReport report;
    const faults::Installed layer;
    const Snapshot snapshot(task.dirs);
    const auto putBack = [&] { snapshot.putBack(); };
    QByteArrayList before;
    {
        // `before` is read after the task is opened, because `open` may rebuild the fixture.
        const std::function<QString()> run = task.open();
        before = readState(task);
        faults::arm(faults::Mode::Fail, 0); // counts without failing
        const QString told = run();
        faults::disarm();
        EXPECT_TRUE(told.isEmpty()) << name << ": " << told.toStdString();
        report.points = static_cast<int>(faults::points());
    }
    const QByteArrayList after = readState(task);
    if (task.changesRows) {
        EXPECT_NE(before, after) << name << ": the task changed nothing";
    }
    const auto fail = [&](int n, const QString& what) {
        report.faults << QStringLiteral("punto %1: %2").arg(n).arg(what);
    };
    // Each try reopens the task on the restored folders, so a failure in one try cannot carry over
    // into the next.
    for (int n = 1; n <= report.points; n += fixtures::kSanitizerShare) {
        putBack();
        const std::function<QString()> run = task.open();
        faults::arm(faults::Mode::Fail, n, static_cast<faults::Fault>(fault));
        const QString told = run();
        faults::disarm();
        const QByteArrayList found = readState(task);
        // With no message, the failure must have been absorbed, leaving the full new state;
        // anything else is a silent loss.
        if (told.isEmpty()) {
            if (found == after) {
                ++report.absorbed;
            } else {
                ++report.silent;
                fail(n, QStringLiteral("sin aviso y sin los datos nuevos"));
            }
        } else {
            // When the engine's points all come after the work, a failure is reported even though
            // the data is already new.
            if (found == (task.failsAfterItsWork ? after : before)) {
                ++report.refused;
            } else {
                ++report.changed;
                fail(n, QStringLiteral("falló (%1) pero los datos cambiaron").arg(told));
            }
            if (!toldInSpanish(told)) {
                ++report.english;
                fail(n, QStringLiteral("mensaje: %1").arg(told));
            }
            // The retry reuses the same opened task with the layer disarmed; it must go through
            // and reach the state of the counting run.
            const QString again = run();
            if (!again.isEmpty() || readState(task) != after) {
                ++report.stuck;
                fail(n, QStringLiteral("no se pudo repetir: %1").arg(again));
            }
        }
    }
    // Restores the folders before the summary is printed and recorded.
    putBack();
    std::cout << "[fail] " << name << ": " << report.points << " fault points, "
              << triedOf(report.points) << " tried, " << report.refused << " refused, "
              << report.absorbed << " absorbed, " << report.silent << " silent, " << report.changed
              << " changed, " << report.english << " not in Spanish, " << report.stuck << " stuck"
              << std::endl;
    ::testing::Test::RecordProperty(std::string(name) + "_fault_points", report.points);
    ::testing::Test::RecordProperty(std::string(name) + "_silent_or_changed",
                                    report.silent + report.changed);
    return report;
}

} // namespace reliability
