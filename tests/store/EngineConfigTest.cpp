// SPDX-License-Identifier: GPL-3.0-or-later
// Where the database goes on a first run, the system-wide engine configuration under the
// user's, and a database in an office's shared folder.
#include "store/EngineConfig.h"
#include "fixtures/TestDatabase.h"
#include "store/DatabaseInit.h"
#include "store/OwnFiles.h"
#include "store/TDModulo.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using fixtures::ScriptedDialogs;
using store::EngineConfig;
using store::TDModulo;

namespace {

// Each Files has its own temporary root holding a user and a system engine.ini. config() builds a
// new EngineConfig on each call, so every read reflects what is on disk at that moment.
struct Files {
    QTemporaryDir root;
    QString path(const QString& name) const { return QDir(root.path()).filePath(name); }
    QString userFile() const { return path("home/tramvel/engine.ini"); }
    QString systemFile() const { return path("etc/tramvel/engine.ini"); }
    EngineConfig config() const { return EngineConfig(userFile(), systemFile()); }
    void write(const QString& file, const std::vector<std::pair<QString, QString>>& keys) const {
        // The parent folder is created first so the settings file can be written there. QSettings
        // writes its contents when it is destroyed at the end of this function, so the file is
        // complete once write returns.
        QDir().mkpath(QFileInfo(file).path());
        QSettings s(file, QSettings::IniFormat);
        for (const auto& [key, value] : keys)
            s.setValue(key, value);
    }
};

// Masking with 07777 keeps the permission bits plus setuid, setgid and sticky, and drops the
// file-type bits. If stat fails, the EXPECT records it and the zeroed struct gives 0.
mode_t modeOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st.st_mode & 07777;
}

// Puts back the process's mask, which the programs and shared folders change.
class MaskGuard {
public:
    // umask returns the previous mask. The constructor therefore sets 077 and saves the old mask
    // in one call, and the destructor puts the old mask back. Copying is deleted so the restore
    // happens exactly once.
    MaskGuard() : saved_(::umask(077)) {}
    ~MaskGuard() { ::umask(saved_); }
    MaskGuard(const MaskGuard&) = delete;
    MaskGuard& operator=(const MaskGuard&) = delete;

private:
    mode_t saved_;
};

} // namespace

TEST(EngineConfig, TheUsersKeysWinOverTheSystemsOneByOne) {
    const QString path = QStringLiteral("Alias_Korvane/Path");
    const QString media = QStringLiteral("Unidades/A");
    struct Case {
        const char* what;
        std::vector<std::pair<QString, QString>> system, user;
        std::optional<QString> alias;
        QString removable;
    };
    // Keys are merged one by one. In the fourth case the user file sets only Unidades/A, so the
    // system's Path still gives the alias. With neither file, the alias is empty and the drive
    // falls back to /media/floppy0.
    const std::vector<Case> cases = {
        {"neither file", {}, {}, std::nullopt, "/media/floppy0"},
        {"system only",
         {{path, "/var/lib/tramvel/Base"}, {media, "/media/usb"}},
         {},
         "/var/lib/tramvel/Base",
         "/media/usb"},
        {"user over system",
         {{path, "/var/lib/tramvel/Base"}},
         {{path, "/home/ana/Base"}},
         "/home/ana/Base",
         "/media/floppy0"},
        {"the user's other key leaves the system's alias",
         {{path, "/var/lib/tramvel/Base"}, {media, "/media/usb"}},
         {{media, "/media/floppy0"}},
         "/var/lib/tramvel/Base",
         "/media/floppy0"},
        {"user only", {}, {{path, "/home/ana/Base"}}, "/home/ana/Base", "/media/floppy0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Files f;
        // An empty key list writes no file at all, so "neither file" tests files that are absent,
        // not files that are empty.
        if (!c.system.empty()) f.write(f.systemFile(), c.system);
        if (!c.user.empty()) f.write(f.userFile(), c.user);
        EXPECT_EQ(f.config().aliasPath("Korvane"), c.alias);
        EXPECT_EQ(f.config().removableMediaDir(), c.removable);
    }
}

TEST(EngineConfig, AnAliasIsSavedInTheUsersFileWithoutHidingTheSystemsDrive) {
    Files f;
    f.write(f.systemFile(), {{"Unidades/A", "/media/usb"}});
    // The system file's bytes are captured before addAlias, to prove that saving the alias writes
    // only to the user file.
    const QByteArray systemBefore = [&] {
        QFile file(f.systemFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    f.config().addAlias("Korvane", "/home/ana/Base", "PARADOX");
    EXPECT_EQ(f.config().aliasPath("Korvane"), "/home/ana/Base");
    EXPECT_EQ(f.config().removableMediaDir(), "/media/usb");
    const QSettings user(f.userFile(), QSettings::IniFormat);
    // The user file must not gain its own Unidades/A. If it did, it would later hide any change to
    // the system's drive.
    EXPECT_FALSE(user.contains("Unidades/A"));
    QFile system(f.systemFile());
    ASSERT_TRUE(system.open(QIODevice::ReadOnly));
    EXPECT_EQ(system.readAll(), systemBefore);
}

// IT sets where every account's backups go; an account's own settings, once saved, are its.
TEST(EngineConfig, BackupPlacesAndDaysComeFromTheSystemUntilTheUserSavesHisOwn) {
    Files f;
    QDir().mkpath(QFileInfo(f.systemFile()).path());
    {
        QSettings system(f.systemFile(), QSettings::IniFormat);
        system.setValue("Respaldo/Lugares", QStringList{"/mnt/servidor/copias", "A:\\COPIAS"});
        system.setValue("Respaldo/Dias", 3);
    }
    EXPECT_EQ(f.config().backupPlaces(), QStringList({"/mnt/servidor/copias", "A:\\COPIAS"}));
    EXPECT_EQ(f.config().backupDueDays(), 3);
    // After the user saves, both backup keys come from the user file, and the system values no
    // longer apply to this account.
    f.config().setBackupSettings({"/media/ana/USB"}, 10);
    EXPECT_EQ(f.config().backupPlaces(), QStringList({"/media/ana/USB"}));
    EXPECT_EQ(f.config().backupDueDays(), 10);
}

TEST(EngineConfig, AnAccountOfASharedPcUsesTheSystemsDatabaseAndMakesNoneOfItsOwn) {
    Files f;
    const QString shared = f.path("var/lib/tramvel/Base");
    // The shared database is created before the system file points the alias at it.
    store::initDatabase(shared);
    f.write(f.systemFile(), {{"Alias_Korvane/Path", shared}});
    const QString programDir = f.path("programa");
    QDir().mkpath(programDir);
    ScriptedDialogs dialogs;
    TDModulo dm(dialogs, programDir, f.config());
    EXPECT_EQ(dm.databaseDirectory(), shared);
    EXPECT_TRUE(dm.tablesOpen());
    // Opening the shared database must create no Base folder beside the program. It must also
    // write no alias into the account's own file.
    EXPECT_FALSE(QFile::exists(QDir(programDir).filePath("Base")));
    EXPECT_FALSE(QSettings(f.userFile(), QSettings::IniFormat).contains("Alias_Korvane/Path"));
}

TEST(EngineConfig, TheDatabaseGoesBesideOnlyAProgramRunFromAFolderOfItsOwn) {
    Files f;
    const QString own = f.path("tramvel-0.1");
    QDir().mkpath(own);
    // A link to an installed program's folder is judged by where it leads.
    const QString linked = f.path("enlace");
    // The link leads to /usr/bin, so it must give the same answer as /usr/bin itself. A program
    // under a system folder never gets the database beside it, whether run as superuser or not.
    ASSERT_TRUE(QFile::link("/usr/bin", linked));
    const QString data = f.path("datos");
    // Pointing XDG_DATA_HOME into the temporary root makes the per-user location predictable. It
    // is unset at the end so later tests see the default.
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    const QString inData = QDir(data).filePath("tramvel/Base");
    struct Case {
        QString programDir;
        bool superuser;
        QString expected;
    };
    // Only a program folder of its own gets Base beside it, whether run as superuser or not.
    // System folders, the root folder and a folder that does not exist all get the per-user data
    // folder.
    const std::vector<Case> cases = {
        {own, false, QDir(own).filePath("Base")},
        {own, true, QDir(own).filePath("Base")},
        {"/usr/bin", true, inData},
        {"/usr/bin", false, inData},
        {linked, true, inData},
        {"/var/tmp", true, inData},
        {"/", true, inData},
        {f.path("no-existe"), false, inData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.programDir.toStdString() + (c.superuser ? " as root" : ""));
        EXPECT_EQ(store::defaultDatabaseDir(c.programDir, c.superuser), c.expected);
    }
    qunsetenv("XDG_DATA_HOME");
}

TEST(EngineConfig, ADatabaseInAGroupsSharedFolderIsTheGroupsAndElsewhereItsOwnersAlone) {
    const MaskGuard mask; // as the programs run: everything they make is private
    struct Case {
        const char* what;
        mode_t parentMode;
        mode_t folderMode, fileMode;
    };
    // Under a setgid parent with mode 0770, the new folder must also be setgid 0770 and its files
    // 0660, though the mask is 077. Under a private parent, the folder is 0700 and its files 0600.
    const std::vector<Case> cases = {
        {"shared by a group", S_ISGID | 0770, S_ISGID | 0770, 0660},
        {"a private folder", 0700, 0700, 0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::umask(077);
        Files f;
        const QString parent = f.path("tramvel");
        ASSERT_TRUE(QDir().mkpath(parent));
        // The mode is set explicitly, because mkpath under mask 077 would have made the folder
        // 0700.
        ASSERT_EQ(::chmod(QFile::encodeName(parent).constData(), c.parentMode), 0);
        const QString base = QDir(parent).filePath("Base");
        store::initDatabase(base);
        EXPECT_EQ(modeOf(base), c.folderMode);
        EXPECT_EQ(modeOf(QDir(base).filePath("TOperaciones.DB")), c.fileMode);
        // A file made later by an open database, in its folder, is the same.
        {
            ScriptedDialogs dialogs;
            // A separate Files root gives the opening account a config of its own, apart from the
            // one that created the database.
            Files other;
            other.write(other.userFile(), {{"Alias_Korvane/Path", base}});
            TDModulo dm(dialogs, other.path("programa"), other.config());
            ASSERT_TRUE(dm.tablesOpen());
            QFile later(QDir(base).filePath("impresiones.txt"));
            ASSERT_TRUE(later.open(QIODevice::WriteOnly));
        }
        // Only the group and other bits are compared. In the shared case they must come out as
        // 060, which the test's own 077 mask would strip. So the mask in force once the database
        // is open must let them through.
        EXPECT_EQ(modeOf(QDir(base).filePath("impresiones.txt")) & 0077, c.fileMode & 0077);
    }
}
