#include "store/EngineConfig.h"

#include "store/EngineError.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace store {

namespace {

QString xdgDir(const char* variable, const QString& fallbackUnderHome) {
    const QString v = qEnvironmentVariable(variable);
    if (!v.isEmpty()) return v;
    return QDir::home().filePath(fallbackUnderHome);
}

QString aliasKey(const QString& alias, const char* key) {
    return QStringLiteral("Alias_%1/%2").arg(alias, QString::fromLatin1(key));
}

constexpr int kDefaultBackupDueDays = 7;

} // namespace

QString EngineConfig::defaultFile() {
    return QDir(xdgDir("XDG_CONFIG_HOME", QStringLiteral(".config")))
        .filePath(QStringLiteral("tramvel/engine.ini"));
}

EngineConfig::EngineConfig(QString file) : file_(std::move(file)) {}

std::optional<QString> EngineConfig::aliasPath(const QString& alias) const {
    const QSettings s(file_, QSettings::IniFormat);
    const QString path = s.value(aliasKey(alias, "Path")).toString();
    if (path.isEmpty()) return std::nullopt;
    return path;
}

void EngineConfig::addAlias(const QString& alias, const QString& path, const QString& driver) {
    if (!QDir().mkpath(QFileInfo(file_).absolutePath()))
        throw EngineError(QStringLiteral("No se puede crear el directorio de %1.").arg(file_));
    QSettings s(file_, QSettings::IniFormat);
    s.setValue(aliasKey(alias, "Path"), path);
    s.setValue(aliasKey(alias, "Driver"), driver);
    if (!s.contains(QStringLiteral("Unidades/A")))
        s.setValue(QStringLiteral("Unidades/A"), QStringLiteral("/media/floppy0"));
    s.sync();
    if (s.status() != QSettings::NoError)
        throw EngineError(QStringLiteral("No se puede escribir %1.").arg(file_));
}

QString EngineConfig::removableMediaDir() const {
    const QSettings s(file_, QSettings::IniFormat);
    return s.value(QStringLiteral("Unidades/A"), QStringLiteral("/media/floppy0")).toString();
}

QStringList EngineConfig::backupPlaces() const {
    const QSettings s(file_, QSettings::IniFormat);
    QStringList places = s.value(QStringLiteral("Respaldo/Lugares")).toStringList();
    places.removeIf([](const QString& p) { return p.trimmed().isEmpty(); });
    return places;
}

int EngineConfig::backupDueDays() const {
    const QSettings s(file_, QSettings::IniFormat);
    bool ok = false;
    const int days = s.value(QStringLiteral("Respaldo/Dias")).toInt(&ok);
    return ok && days > 0 ? days : kDefaultBackupDueDays;
}

void EngineConfig::setBackupSettings(const QStringList& places, int dueDays) {
    if (!QDir().mkpath(QFileInfo(file_).absolutePath()))
        throw EngineError(QStringLiteral("No se puede crear el directorio de %1.").arg(file_));
    QSettings s(file_, QSettings::IniFormat);
    s.setValue(QStringLiteral("Respaldo/Lugares"), places);
    s.setValue(QStringLiteral("Respaldo/Dias"), dueDays > 0 ? dueDays : kDefaultBackupDueDays);
    s.sync();
    if (s.status() != QSettings::NoError)
        throw EngineError(QStringLiteral("No se puede escribir %1.").arg(file_));
}

QString defaultDatabaseDir(const QString& programDir) {
    const QFileInfo dir(programDir);
    if (dir.isDir() && dir.isWritable()) return QDir(programDir).filePath(QStringLiteral("Base"));
    return QDir(xdgDir("XDG_DATA_HOME", QStringLiteral(".local/share")))
        .filePath(QStringLiteral("tramvel/Base"));
}

} // namespace store
