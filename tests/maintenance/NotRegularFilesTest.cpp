// SPDX-License-Identifier: GPL-3.0-or-later
// A fifo, a folder or a link to a device where a table file, an update file or an archive is
// expected: each is refused with its reason at once, never read (a fifo would block, a device
// never end), and the database folder stays as it was.
#include "fixtures/AdminRun.h"
#include "fixtures/TestDatabase.h"
#include "maintenance/ArchiveError.h"
#include "maintenance/Backup.h"
#include "maintenance/Restore.h"
#include "maintenance/Update.h"
#include "store/Catalog.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <sys/stat.h>

using fixtures::ScriptedDialogs;
using fixtures::TestDatabase;

namespace {

// The reason text that every refusal in this file must contain.
const QString kNotRegular = QStringLiteral("no es un archivo común");

// Each make builds one kind of non-regular entry at the given path and reports whether that
// worked.
struct Kind {
    const char* what;
    std::function<bool(const QString& path)> make;
};

const std::vector<Kind>& kinds() {
    // Built once on first use; the fifo gets mode 0600, the folder is empty, and the link points
    // to /dev/zero, which reads without end.
    static const std::vector<Kind> all = {
        {"a fifo",
         [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; }},
        {"a folder", [](const QString& p) { return QDir().mkdir(p); }},
        {"a link to an endless device",
         [](const QString& p) { return QFile::link(QStringLiteral("/dev/zero"), p); }},
    };
    return all;
}

// Hashes every regular file directly in dir, hidden ones included; folders are not listed, so the
// actualizaciones folder that an update case creates does not count as a change.
std::map<QString, QByteArray> hashes(const QString& dir) {
    std::map<QString, QByteArray> out;
    for (const QString& f : QDir(dir).entryList(QDir::Files | QDir::Hidden)) {
        QFile file(QDir(dir).filePath(f));
        file.open(QIODevice::ReadOnly);
        out[f] = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }
    return out;
}

} // namespace

TEST(NotRegularFiles, AreRefusedWithTheirReasonAndChangeNothing) {
    struct Use {
        const char* what;
        // Puts the odd entry `make` where the use reads a file and runs it; returns what it said.
        std::function<QString(const TestDatabase&, const Kind&)> run;
    };
    const std::vector<Use> uses = {
        {"verificar-archivo",
         [](const TestDatabase&, const Kind& k) {
             QTemporaryDir tmp;
             const QString path = QDir(tmp.path()).filePath("TMeses.DB");
             EXPECT_TRUE(k.make(path));
             // The command is given the table name and the path; a refusal must end with a nonzero
             // status, and the reason is looked for in both output streams.
             const fixtures::AdminRun r = fixtures::runAdmin({"verificar-archivo", "TMeses", path});
             EXPECT_NE(r.status, 0);
             return r.err + QString::fromUtf8(r.out);
         }},
        {"an update file",
         [](const TestDatabase& db, const Kind& k) {
             const QString updates = QDir(db.dir()).filePath("actualizaciones");
             QDir().mkpath(updates);
             EXPECT_TRUE(k.make(QDir(updates).filePath("TParametros.DB")));
             ScriptedDialogs dialogs;
             // The error naming the file and its reason must come first, then the notice that the
             // update was not completed; the first text shown is what the loop checks.
             dialogs.expect("  Error", "El archivo TParametros.DB de la actualización no se puede "
                                       "usar:\rno es un archivo común.\r\rNo se reemplazó "
                                       "ninguna tabla.");
             dialogs.expect("Atención", "No se ha completado la Actualización");
             EXPECT_EQ(
                 maintenance::runUpdate(*maintenance::findUpdateKind("Par"), db.dir(), dialogs, {}),
                 maintenance::UpdateStatus::FilesMissing);
             return dialogs.shown.empty() ? QString() : dialogs.shown.front().text;
         }},
        {"the archive to restore",
         [](const TestDatabase& db, const Kind& k) {
             QTemporaryDir tmp;
             const QString zip = QDir(tmp.path()).filePath("KORVANDB-01-01-2026.zip");
             EXPECT_TRUE(k.make(zip));
             try {
                 maintenance::restoreDatabase(zip, db.dir(), QDateTime::currentDateTime());
             } catch (const maintenance::ArchiveError& e) {
                 return e.message();
             }
             // A restore that does not throw yields an empty string, which fails the check for the
             // reason.
             return QString();
         }},
    };
    // Every use is tried with every kind, each on a fresh database whose file hashes are taken
    // before the run.
    for (const Use& u : uses) {
        for (const Kind& k : kinds()) {
            SCOPED_TRACE(std::string(u.what) + " that is " + k.what);
            TestDatabase db;
            const auto before = hashes(db.dir());
            EXPECT_TRUE(u.run(db, k).contains(kNotRegular));
            EXPECT_EQ(hashes(db.dir()), before);
        }
    }
}

TEST(NotRegularFiles, ABackupRefusesATableFileThatIsNotAFile) {
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.what);
        TestDatabase db;
        const QString table = db.path("TMeses.DB");
        // TMeses.DB is removed first, so the odd entry takes its place under the table's own name.
        ASSERT_TRUE(QFile::remove(table));
        ASSERT_TRUE(k.make(table));
        QTemporaryDir dest;
        // Any std::exception counts as a refusal here; what matters is that dest holds no archive,
        // temporary or partial.
        try {
            maintenance::backupDatabase(db.dir(), dest.path(), QDate(2026, 3, 1));
            ADD_FAILURE() << "a backup was written";
        } catch (const std::exception&) {
        }
        EXPECT_TRUE(QDir(dest.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}
