#pragma once

#include <QString>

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

private:
    QString file_;
};

// Where a first run puts the database: "Base" beside the program when the program's
// directory can be written, else $XDG_DATA_HOME/tramvel/Base.
QString defaultDatabaseDir(const QString& programDir);

} // namespace store
