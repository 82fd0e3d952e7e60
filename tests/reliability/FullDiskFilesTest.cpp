// SPDX-License-Identifier: GPL-3.0-or-later
// The files the program writes outside its tables, to a folder the user chose: a folder that
// cannot be written and a disk that fills up half way give a Spanish message, never a
// success, and leave nothing under the final name.
#include "declarations/ExportFile.h"
#include "declarations/ExportWriters.h"
#include "declarations/Failures.h"
#include "declarations/PassCode.h"
#include "fixtures/DeclarationData.h"
#include "fixtures/TestDatabase.h"
#include "maintenance/ArchiveError.h"
#include "maintenance/Backup.h"
#include "maintenance/FileCopy.h"
#include "reliability/HostileSupport.h"
#include "store/Catalog.h"
#include "store/CsvTable.h"
#include "store/EngineError.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// A folder in which even this user cannot create a file, when the system offers one.
QString readOnlyFolder(const QString& root) {
    const QString mine = QDir(root).filePath("solo-lectura");
    QDir().mkpath(mine);
    QFile::setPermissions(mine, QFile::ReadOwner | QFile::ExeOwner);
    for (const QString& candidate : {mine, QStringLiteral("/sys"), QStringLiteral("/proc")}) {
        QFile probe(QDir(candidate).filePath("prueba"));
        if (!probe.open(QIODevice::WriteOnly)) return candidate;
        probe.remove();
    }
    return {};
}

struct Destination {
    const char* what;
    QString folder;
    std::int64_t sizeLimit = -1; // bytes any one file may reach; -1 for no limit
};

std::vector<Destination> destinations(const QString& root, std::int64_t fullAt) {
    const QString blocker = QDir(root).filePath("un-archivo");
    hostile::writeFile(blocker, "x");
    const QString full = QDir(root).filePath("lleno");
    QDir().mkpath(full);
    std::vector<Destination> out = {
        {"a missing folder inside a file", QDir(blocker).filePath("dentro")},
        {"a file in place of the folder", blocker},
        {"a full disk", full, fullAt},
        {"a disk full from the first byte", full, 0},
    };
    if (const QString ro = readOnlyFolder(root); !ro.isEmpty())
        out.push_back({"a read-only folder", ro});
    return out;
}

// Runs `write` (which returns the path written) in a child whose files may not grow beyond
// the destination's limit, as on a disk that fills up. It must throw a Spanish message and
// leave the destination as it was.
template <class Error>
void expectRefused(const Destination& d, const std::function<QString(const QString&)>& write) {
    SCOPED_TRACE(d.what);
    // A system folder changes by itself; only the test's own folders are compared.
    const bool ours = QFileInfo(d.folder).isDir() && !d.folder.startsWith(QLatin1String("/sys")) &&
                      !d.folder.startsWith(QLatin1String("/proc"));
    const QByteArray before = ours ? hostile::directoryDigest(d.folder) : "";
    const auto result = hostile::runIsolated(60, [&](hostile::Trial& trial) {
        trial.begin(0);
        if (d.sizeLimit >= 0) {
            std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails with EFBIG instead
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = static_cast<rlim_t>(d.sizeLimit);
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        try {
            const QString written = write(d.folder);
            trial.fail(QStringLiteral("se escribió %1 (%2 bytes)")
                           .arg(written)
                           .arg(QFileInfo(written).size()));
        } catch (const Error& e) {
            if (!hostile::isSpanishRefusal(e.message()))
                trial.fail(QStringLiteral("mensaje sin claridad: ") + e.message());
        }
    });
    hostile::expectNoFailures(d.what, result);
    if (ours) {
        EXPECT_EQ(hostile::directoryDigest(d.folder), before)
            << "files left behind: "
            << QDir(d.folder).entryList(QDir::AllEntries | QDir::Hidden).join(' ').toStdString();
    }
}

} // namespace

TEST(FullDiskFiles, TheExportFileIsWholeOrNotThere) {
    fixtures::DeclarationModule m(fixtures::workedExampleRows());
    const declarations::DeclarationFile file =
        declarations::buildDeclarationFile(*m.dm, {1, 2007, 12});
    const QTemporaryDir root;
    for (const Destination& d : destinations(root.path(), 700))
        expectRefused<declarations::ExportError>(d, [&](const QString& folder) {
            declarations::SilentExportView view;
            return declarations::writeToDirectory(file, folder, view);
        });
}

TEST(FullDiskFiles, TheBackupArchiveIsWholeOrNotThere) {
    fixtures::TestDatabase db;
    db.load("TActividades", store::shippedCsv(store::tableDef("TActividades")));
    const QTemporaryDir root;
    for (const Destination& d : destinations(root.path(), 40000)) {
        if (QString(d.what) == "a missing folder inside a file") continue; // made by the backup
        expectRefused<maintenance::ArchiveError>(d, [&](const QString& folder) {
            return maintenance::backupDatabase(db.dir(), folder, QDate(2026, 12, 13));
        });
    }
}

TEST(FullDiskFiles, AnUpdateFileIsCopiedWholeOrNotAtAll) {
    fixtures::TestDatabase db;
    db.load("TActividades", store::shippedCsv(store::tableDef("TActividades")));
    const QTemporaryDir root;
    for (const Destination& d : destinations(root.path(), 5000))
        expectRefused<maintenance::ArchiveError>(d, [&](const QString& folder) {
            const QString target = QDir(folder).filePath("TACTIVIDADES.DB");
            maintenance::copyFileWhole(db.path("TActividades.DB"), target);
            return target;
        });
}

// A command's output sent to a file is the file the user asked for: a write that fails is a
// failed command, not a success with half a table or half a report.
TEST(FullDiskFiles, ACommandWhoseOutputCannotBeWrittenFails) {
    fixtures::TestDatabase db;
    db.load("TAvaluos_automotores", store::shippedCsv(store::tableDef("TAvaluos_automotores")));
    db.load("TActividades", store::shippedCsv(store::tableDef("TActividades")));
    const QTemporaryDir root;
    const QString csv = QDir(root.path()).filePath("avaluos.csv");
    const QString pdf = QDir(root.path()).filePath("actividades.pdf");
    const QStringList table = {"exportar-tabla", "TAvaluos_automotores", "--dir", db.dir()};
    const struct {
        const char* what;
        QStringList args;
        QString output; // standard output goes there
        QString file;   // what must not exist afterwards
    } cases[] = {
        {"a table to /dev/full", table, "/dev/full", {}},
        {"a table to a full disk", table, csv, {}},
        {"a report to a full disk",
         {"informe", "actividades", "--dir", db.dir(), "--pdf", pdf},
         {},
         pdf},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QProcess p;
        if (!c.output.isEmpty()) p.setStandardOutputFile(c.output);
        p.setChildProcessModifier([] {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 4096;
            setrlimit(RLIMIT_FSIZE, &limit);
        });
        p.start(TRAMVEL_ADMIN_BIN, c.args);
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 1);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_TRUE(err.startsWith("tramvel-admin: ") || err.contains("\ntramvel-admin: "))
            << err.toStdString();
        EXPECT_TRUE(hostile::isSpanishRefusal(err)) << err.toStdString();
        if (!c.file.isEmpty()) EXPECT_FALSE(QFileInfo::exists(c.file));
    }
}
