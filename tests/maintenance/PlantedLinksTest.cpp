// SPDX-License-Identifier: GPL-3.0-or-later
// The working folders that backups, restores, updates and new databases make beside the
// tables are emptied before and after use; a link planted under one of their names must go as
// the link it is, leaving the folder it points at untouched.
#include "fixtures/TestDatabase.h"
#include "maintenance/Backup.h"
#include "maintenance/Restore.h"
#include "maintenance/Update.h"
#include "store/Catalog.h"
#include "store/CsvTable.h"
#include "store/DatabaseInit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

using fixtures::ScriptedDialogs;
using fixtures::TestDatabase;

namespace {

// An ASSERT inside a void helper returns only from the helper, so a failed open skips this write
// but does not stop the calling test.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(PlantedLinks, AWorkingFolderThatIsALinkIsRemovedAsALinkAndItsTargetKept) {
    struct Case {
        const char* folder;
        std::function<void(const TestDatabase&, const QString& archive)> run;
    };
    // Each case names a working folder together with the operation that makes it: checking an
    // archive, restoring one, backing up, and running an update.
    const std::vector<Case> cases = {
        {".tramvel-restauracion",
         [](const TestDatabase& db, const QString& zip) {
             maintenance::checkArchive(zip, db.dir());
         }},
        {".tramvel-cambio-anterior",
         [](const TestDatabase& db, const QString& zip) {
             maintenance::restoreDatabase(zip, db.dir(), QDateTime::currentDateTime());
         }},
        {".tramvel-respaldo",
         [](const TestDatabase& db, const QString&) {
             QTemporaryDir dest;
             maintenance::backupDatabase(db.dir(), dest.path(), QDate(2026, 3, 1));
         }},
        {".tramvel-actualizacion",
         [](const TestDatabase& db, const QString&) {
             const store::TableDef& def = store::tableDef("TParametros");
             const QString updates = QDir(db.dir()).filePath("actualizaciones");
             QDir().mkpath(updates);
             TestDatabase source;
             source.load(def.name, store::shippedCsv(def));
             // The table built from the shipped CSV goes into the update folder under the
             // upper-case name TPARAMETROS.DB.
             QFile::copy(source.path(def.fileName()), QDir(updates).filePath("TPARAMETROS.DB"));
             ScriptedDialogs dialogs;
             dialogs.expect("Atención", "Actualización Realizada con Exito.");
             EXPECT_EQ(
                 maintenance::runUpdate(*maintenance::findUpdateKind("Par"), db.dir(), dialogs, {}),
                 maintenance::UpdateStatus::Done);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        TestDatabase db;
        QTemporaryDir tmp, other;
        // The archive is made before the link is planted, so only the operation under test meets
        // the link.
        const QString zip = maintenance::backupDatabase(db.dir(), tmp.path(), QDate(2026, 2, 1));
        const QString kept = QDir(other.path()).filePath("ajeno.txt");
        writeFile(kept, "de otra carpeta");
        QDir(other.path()).mkpath("sub");
        writeFile(QDir(other.path()).filePath("sub/dentro.txt"), "x");
        const QString link = QDir(db.dir()).filePath(QString::fromUtf8(c.folder));
        // The link is named like the working folder and points at a folder holding a file and a
        // subfolder, so emptying it by following the link would delete them.
        ASSERT_TRUE(QFile::link(other.path(), link));

        EXPECT_NO_THROW(c.run(db, zip));
        EXPECT_TRUE(QFileInfo::exists(kept));
        EXPECT_TRUE(QFileInfo::exists(QDir(other.path()).filePath("sub/dentro.txt")));
        // Afterwards the name is no longer a link: it was removed as a link, or a real folder now
        // stands there.
        EXPECT_FALSE(QFileInfo(link).isSymLink());
    }
}

TEST(PlantedLinks, ANewDatabaseDoesNotFollowALinkInPlaceOfItsWorkingFolder) {
    QTemporaryDir parent, other;
    const QString kept = QDir(other.path()).filePath("ajeno.txt");
    writeFile(kept, "de otra carpeta");
    const QString target = QDir(parent.path()).filePath("base");
    // The link sits where the new database's working folder goes and points at another folder
    // before the database exists.
    ASSERT_TRUE(QFile::link(other.path(), store::initStagingPath(target)));
    store::initDatabase(target);
    EXPECT_TRUE(QFileInfo::exists(kept));
    // TMeses.DB must be a regular file inside target, so the tables were built there and not
    // through the link.
    EXPECT_TRUE(QFileInfo(QDir(target).filePath("TMeses.DB")).isFile());
}
