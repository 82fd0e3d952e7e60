// SPDX-License-Identifier: GPL-3.0-or-later
#include "maintenance/Restore.h"
#include "store/FileSync.h"
#include "store/OwnFiles.h"

#include "maintenance/ArchiveError.h"
#include "maintenance/FileCopy.h"
#include "maintenance/Zip.h"
#include "store/Catalog.h"
#include "store/Connection.h"
#include "store/Database.h"
#include "store/EngineError.h"
#include "store/FileSwap.h"
#include "store/OutsideFile.h"

#include <cerrno>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <functional>
#include <map>
#include <vector>

namespace maintenance {

namespace {

constexpr const char* kStaging = ".tramvel-restauracion";

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

ArchiveError refused(const QString& archive, const QString& why) {
    return ArchiveError(
        QStringLiteral("La copia %1 no se puede recuperar: %2").arg(native(archive), why));
}

void checkName(const QString& archive, const ZipEntry& e) {
    const QString& n = e.name;
    if (n.isEmpty() || n.contains(QLatin1Char('/')) || n.contains(QLatin1Char('\\')) ||
        n.contains(QLatin1Char(':')) || n == QLatin1String("..") || n.startsWith(QLatin1Char('.')))
        throw refused(archive, QStringLiteral("contiene \"%1\", que no es un nombre de archivo "
                                              "simple.")
                                   .arg(n));
    for (const QChar c : n)
        if (c.unicode() < 0x20)
            throw refused(archive, QStringLiteral("contiene un nombre con caracteres de control."));
    if (e.isLink) throw refused(archive, QStringLiteral("contiene el enlace \"%1\".").arg(n));
}

// A journal beside a table is played back onto it by the next open: one from outside would
// rewrite a table that was checked.
bool isEngineJournal(const QString& name) {
    for (const char* end : {"-journal", "-wal", "-shm"})
        if (name.endsWith(QLatin1String(end), Qt::CaseInsensitive)) return true;
    return name.contains(QLatin1String("-mj"), Qt::CaseInsensitive);
}

// What an entry that is not one of the tables is refused for.
QString notATable(const QString& n) {
    for (const QChar c : n)
        if (c.unicode() >= 0x80)
            return QStringLiteral("contiene \"%1\", un nombre con letras que no son de la A a "
                                  "la Z: solo se recuperan las tablas de la base de datos.")
                .arg(n);
    if (isEngineJournal(n))
        return QStringLiteral("contiene \"%1\", un diario de transacciones: solo se recuperan "
                              "las tablas de la base de datos.")
            .arg(n);
    return QStringLiteral("contiene \"%1\", que no es una tabla de la base de datos.").arg(n);
}

// Extracts the archive's entries into `staging`, each once and in any order, checking as it
// goes that no entry yields more than it declares and that each one's CRC holds.
class Extraction {
public:
    Extraction(const QString& archive, const QString& staging, const Progress& progress, int total)
        : archive_(archive), reader_(archive), staging_(staging), progress_(progress),
          total_(total), done_(reader_.count(), false) {}

    // The entry of the table's file, by the one rule that inspectArchive applied.
    std::uint64_t indexOf(const store::TableDef& t) const {
        for (std::uint64_t i = 0; i < reader_.count(); ++i)
            if (store::tableOfFileName(reader_.entry(i).name) == &t) return i;
        throw refused(archive_, QStringLiteral("le falta la tabla %1.").arg(t.fileName()));
    }
    ZipEntry entry(std::uint64_t i) const { return reader_.entry(i); }

    void extract(std::uint64_t i) {
        if (done_[i]) return;
        const ZipEntry e = reader_.entry(i);
        QFile out(QDir(staging_).filePath(e.name));
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) throw failed(e, out);
        std::uint64_t written = 0;
        reader_.read(i, e.size, [&](const char* data, std::size_t n) {
            if (out.write(data, static_cast<qint64>(n)) != static_cast<qint64>(n))
                throw failed(e, out);
            written += n;
        });
        if (written != e.size)
            throw refused(archive_, QStringLiteral("la entrada %1 está incompleta.").arg(e.name));
        if (!out.flush()) throw failed(e, out);
        out.close();
        store::syncFile(out.fileName());
        done_[i] = true;
        if (progress_) progress_(++extracted_, total_);
    }
    void extractRest() {
        for (std::uint64_t i = 0; i < reader_.count(); ++i)
            extract(i);
    }

private:
    ArchiveError failed(const ZipEntry& e, const QFile& out) const {
        return refused(archive_, QStringLiteral("no se pudo extraer %1 (%2).")
                                     .arg(e.name, store::fileErrorText(out, errno)));
    }

    QString archive_;
    ZipReader reader_;
    QString staging_;
    Progress progress_;
    int total_;
    std::vector<bool> done_;
    int extracted_ = 0;
};

// Extracts the archive and checks every table file in it, in children: each table's file is
// extracted just before the child that checks it starts, the largest first, so that its child
// works while the rest are extracted. `meanwhile` runs while the children work.
void extractAndVerify(const QString& archive, const QString& staging, const Progress& progress,
                      int total, const std::function<void()>& meanwhile) {
    Extraction extraction(archive, staging, progress, total);
    std::vector<store::OutsideFile> tables;
    std::map<QString, std::uint64_t> entryOf;
    for (const store::TableDef& t : store::catalog()) {
        const std::uint64_t i = extraction.indexOf(t);
        const ZipEntry e = extraction.entry(i);
        tables.push_back({QDir(staging).filePath(e.name), &t, static_cast<qint64>(e.size)});
        entryOf[tables.back().path] = i;
    }
    try {
        store::OutsideFilesCheck check(tables, [&](const std::vector<store::OutsideFile>& share) {
            for (const store::OutsideFile& f : share)
                extraction.extract(entryOf.at(f.path));
        });
        extraction.extractRest();
        if (meanwhile) meanwhile();
        check.finish();
    } catch (const store::EngineError& e) {
        // Name the file as the archive holds it, not by the staging folder.
        QString why = e.message();
        why.replace(native(staging) + QDir::separator(), QString());
        throw refused(archive, why);
    }
}

// The archive of the current set written before a restore, in the backup folder.
class PreviousSetCopy {
public:
    PreviousSetCopy(const QString& databaseDir, const QDateTime& now)
        : databaseDir_(databaseDir), folder_(defaultBackupDirectory(databaseDir)),
          path_(QDir(folder_).filePath(previousSetArchiveName(now))),
          folderExisted_(QFileInfo(folder_).isDir()) {}
    ~PreviousSetCopy() {
        if (!written_ || kept_) return;
        QFile::remove(path_);
        if (!folderExisted_) QDir().rmdir(folder_);
    }
    PreviousSetCopy(const PreviousSetCopy&) = delete;
    PreviousSetCopy& operator=(const PreviousSetCopy&) = delete;

    void write() {
        if (!QDir().mkpath(folder_))
            throw ArchiveError(QStringLiteral("No se puede crear %1.").arg(native(folder_)));
        written_ = true;
        // The checks of the staged files have the other cores meanwhile.
        writeVerifiedArchive(databaseDir_, path_, {}, Cores::One);
    }
    void keep() { kept_ = true; }

private:
    QString databaseDir_, folder_, path_;
    bool folderExisted_;
    bool written_ = false, kept_ = false;
};

// The staging folder of a restore; removed unless its files were swapped in.
class Staging : public StagingFolder {
public:
    explicit Staging(const QString& databaseDir)
        : StagingFolder(databaseDir, QLatin1String(kStaging)) {}
};

RestorePlan stage(const QString& archivePath, const Staging& staging, const Progress& progress,
                  const std::function<void()>& whileChecking = {}) {
    const RestorePlan plan = inspectArchive(archivePath);
    extractAndVerify(archivePath, staging.path(), progress, static_cast<int>(plan.files.size()) * 2,
                     whileChecking);
    return plan;
}

} // namespace

RestorePlan inspectArchive(const QString& archivePath) {
    const QString unusable = store::notRegularReason(archivePath);
    if (unusable == QLatin1String("no existe"))
        throw ArchiveError(QStringLiteral("No existe el archivo %1.").arg(native(archivePath)));
    if (!unusable.isEmpty()) throw refused(archivePath, unusable + QLatin1Char('.'));
    const ZipReader reader(archivePath);
    if (reader.count() == 0) throw refused(archivePath, QStringLiteral("está vacía."));
    if (reader.count() > kMaxEntries)
        throw refused(archivePath, QStringLiteral("contiene demasiados archivos."));
    RestorePlan plan;
    QSet<const store::TableDef*> found;
    for (std::uint64_t i = 0; i < reader.count(); ++i) {
        const ZipEntry e = reader.entry(i);
        checkName(archivePath, e);
        const store::TableDef* table = store::tableOfFileName(e.name);
        if (found.contains(table))
            throw refused(archivePath,
                          QStringLiteral("contiene dos veces el archivo %1.").arg(e.name));
        if (!table) throw refused(archivePath, notATable(e.name));
        found.insert(table);
        plan.bytes += e.size;
        if (e.size > kMaxRestoreBytes || plan.bytes > kMaxRestoreBytes)
            throw refused(archivePath, QStringLiteral("sus archivos suman más de 4 GiB."));
        plan.files << e.name;
    }
    for (const store::TableDef& t : store::catalog())
        if (!found.contains(&t))
            throw refused(archivePath, QStringLiteral("le falta la tabla %1.").arg(t.fileName()));
    return plan;
}

ArchiveOwner archiveOwner(const QString& archivePath, const QString& databaseDir) {
    inspectArchive(archivePath);
    const Staging staging(databaseDir);
    Extraction extraction(archivePath, staging.path(), {}, 0);
    const store::TableDef& def = store::tableDef(QStringLiteral("TAgentes"));
    const std::uint64_t i = extraction.indexOf(def);
    extraction.extract(i);
    const QString file = QDir(staging.path()).filePath(extraction.entry(i).name);
    try {
        store::verifyOutsideFile(file, def);
        store::Connection conn(file, store::Connection::Mode::ReadOnly);
        store::Statement first(conn, QStringLiteral("SELECT Razon_social, Cuit FROM main.TAgentes "
                                                    "ORDER BY Agente_id LIMIT 1"));
        if (!first.step()) return {};
        return {true, first.column(0).asText().trimmed(), first.column(1).asText().trimmed()};
    } catch (const store::EngineError& e) {
        QString why = e.message();
        why.replace(native(staging.path()) + QDir::separator(), QString());
        throw refused(archivePath, why);
    }
}

RestorePlan checkArchive(const QString& archivePath, const QString& databaseDir,
                         const Progress& progress) {
    const Staging staging(databaseDir);
    return stage(archivePath, staging, progress);
}

RestorePlan restoreDatabase(const QString& archivePath, const QString& databaseDir,
                            const QDateTime& now, const Progress& progress) {
    store::recoverInterruptedSwap(databaseDir);
    const Staging staging(databaseDir);
    // Only the tables are replaced, with any journal left beside one: the next open would play
    // it back onto the restored file. Every other file of the folder stays.
    QStringList current = databaseFileSet(databaseDir);
    const QStringList tables = current;
    for (const QString& f :
         QDir(databaseDir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        for (const QString& t : tables)
            if (isEngineJournal(f) && f.startsWith(t + QLatin1Char('-'), Qt::CaseInsensitive))
                current << f;
    // The current set is saved while the child checks the archive's files; the copy is
    // removed again if they are refused, since then nothing was restored.
    PreviousSetCopy previous(databaseDir, now);
    const RestorePlan plan = stage(archivePath, staging, progress, [&] {
        if (!current.isEmpty()) previous.write();
    });
    previous.keep();
    try {
        store::FileSwap(databaseDir, staging.path()).run(current, plan.files);
    } catch (const store::EngineError& e) {
        throw ArchiveError(e.message());
    }
    if (progress)
        progress(static_cast<int>(plan.files.size()) * 2, static_cast<int>(plan.files.size()) * 2);
    return plan;
}

} // namespace maintenance
