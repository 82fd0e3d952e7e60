#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace store {

// The engine's own configuration file: the database aliases and the removable-media
// directory that stands for drive "A:". It lives at $XDG_CONFIG_HOME/tramvel/engine.ini.
class EngineConfig {
public:
    static QString defaultFile();
    explicit EngineConfig(QString file = defaultFile());

    const QString& file() const { return file_; }
    std::optional<QString> aliasPath(const QString& alias) const;
    // Registers the alias and saves the file at once; throws EngineError when it cannot.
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
    QString file_;
};

// Where a first run puts the database: "Base" beside the program when the program's
// directory can be written, else $XDG_DATA_HOME/tramvel/Base.
QString defaultDatabaseDir(const QString& programDir);

} // namespace store
