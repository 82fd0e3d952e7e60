// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace store {

// The engine's configuration: the database aliases and the removable-media directory that
// stands for drive "A:". Two files hold it: the system's, /etc/tramvel/engine.ini, written by
// the machine's administrator (one database for every account of a shared office PC), and the
// user's, $XDG_CONFIG_HOME/tramvel/engine.ini. A key the user's file holds wins over the
// system's; the program writes only the user's.
class EngineConfig {
public:
    static QString defaultFile();
    static QString defaultSystemFile();
    explicit EngineConfig(QString file = defaultFile(), QString systemFile = defaultSystemFile());

    const QString& file() const { return file_; }
    const QString& systemFile() const { return systemFile_; }
    std::optional<QString> aliasPath(const QString& alias) const;
    // Registers the alias in the user's file and saves it at once; throws EngineError when it
    // cannot.
    void addAlias(const QString& alias, const QString& path, const QString& driver);
    QString removableMediaDir() const;

    // The folders a backup writes to besides "Respaldo" of the database directory, as the
    // user typed them ("A:\COPIAS" is a folder of the removable drive).
    QStringList backupPlaces() const;
    // Days after which the last backup is old enough to ask for a new one: 7 unless set.
    int backupDueDays() const;
    // Both saved at once; throws EngineError when the file cannot be written.
    void setBackupSettings(const QStringList& places, int dueDays);

private:
    std::optional<QString> value(const QString& key) const;

    QString file_;
    QString systemFile_;
};

// Where a first run puts the database: "Base" beside the program when the program runs from a
// folder of its own (a build or an unpacked archive) that it can write, else
// $XDG_DATA_HOME/tramvel/Base. A program installed under /usr or /opt never gets it beside
// itself, and neither does the superuser in any system directory, which root could write.
QString defaultDatabaseDir(const QString& programDir);
// The same, for a caller that says whether it runs as the superuser.
QString defaultDatabaseDir(const QString& programDir, bool superuser);

} // namespace store
