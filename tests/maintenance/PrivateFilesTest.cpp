// SPDX-License-Identifier: GPL-3.0-or-later
// The tables, backups and what a restore puts back hold every taxpayer's data: a new database
// and everything written beside it is readable by its owner only.
#include "fixtures/AdminRun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <sys/stat.h>

using fixtures::runAdmin;

namespace {

// Every entry under `dir`, the folder itself included, whose mode lets others than the owner
// in.
QStringList openToOthers(const QString& dir) {
    QStringList open;
    const auto check = [&](const QString& path) {
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && (st.st_mode & 077) != 0)
            open << path + QStringLiteral(" %1").arg(st.st_mode & 0777, 0, 8);
    };
    check(dir);
    for (QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        check(it.next());
    return open;
}

} // namespace

TEST(PrivateFiles, ANewDatabaseItsBackupAndARestoreAreTheOwnersOnly) {
    QTemporaryDir tmp;
    const QString base = QDir(tmp.path()).filePath("Base");
    ASSERT_EQ(runAdmin({"init", base}).status, 0);
    EXPECT_EQ(openToOthers(base).join(", ").toStdString(), "");

    const QString backups = QDir(base).filePath("Respaldo");
    const fixtures::AdminRun backup = runAdmin({"respaldo", "--dir", base, "--destino", backups});
    ASSERT_EQ(backup.status, 0) << backup.err.toStdString();
    EXPECT_EQ(openToOthers(base).join(", ").toStdString(), "");

    const QStringList archives = QDir(backups).entryList({"KORVANDB-*.zip"}, QDir::Files);
    ASSERT_EQ(archives.size(), 1);
    const fixtures::AdminRun restore = runAdmin(
        {"recuperar", "--dir", base, QDir(backups).filePath(archives.first()), "--confirmar"});
    ASSERT_EQ(restore.status, 0) << restore.err.toStdString();
    EXPECT_EQ(openToOthers(base).join(", ").toStdString(), "");
}

TEST(PrivateFiles, ADatabaseFolderMadeOpenIsClosedAtItsFirstOpen) {
    struct Case {
        mode_t before, after; // a folder shared by its group keeps the group's access
    };
    for (const Case& c : {Case{0755, 0700}, Case{0777, 0700}, Case{02775, 02770}}) {
        SCOPED_TRACE(c.before);
        QTemporaryDir tmp;
        const QString base = QDir(tmp.path()).filePath("Base");
        ASSERT_EQ(runAdmin({"init", base}).status, 0);
        ASSERT_EQ(::chmod(QFile::encodeName(base).constData(), c.before), 0);
        EXPECT_EQ(runAdmin({"exportar-tabla", "TMeses", "--dir", base}).status, 0);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(base).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.after);
    }
}
