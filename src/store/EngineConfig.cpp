// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/EngineConfig.h"

#include "store/EngineError.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <array>

#include <unistd.h>

namespace store {

namespace {

// A set and non-empty variable wins. An unset or empty one falls back under the home folder, so
// with XDG_CONFIG_HOME unset the result is ~/.config.
QString xdgDir(const char* variable, const QString& fallbackUnderHome) {
    const QString v = qEnvironmentVariable(variable);
    if (!v.isEmpty()) return v;
    return QDir::home().filePath(fallbackUnderHome);
}

// aliasKey("Datos", "Path") gives "Alias_Datos/Path": the key Path of the INI group Alias_Datos.
QString aliasKey(const QString& alias, const char* key) {
    return QStringLiteral("Alias_%1/%2").arg(alias, QString::fromLatin1(key));
}

const QString kRemovableMediaKey = QStringLiteral("Unidades/A");
const QString kRemovableMediaDefault = QStringLiteral("/media/floppy0");

// The comparison includes the separator, so "/usr/bin" counts as under "/usr" but "/usrx" does
// not. It is an exact, case-sensitive string test, which is why callers pass canonical paths.
bool isUnder(const QString& path, const QString& folder) {
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

// Where packages install programs: a database there would outlive the package.
bool isInstallLocation(const QString& dir) {
    return isUnder(dir, QStringLiteral("/usr")) || isUnder(dir, QStringLiteral("/opt"));
}

// The folders of the system itself, which only the superuser can write.
bool isSystemDirectory(const QString& dir) {
    // These fourteen folders, plus "/" and the install locations, make up the places the superuser
    // never gets a database beside the program.
    static const std::array<QString, 14> system = {
        QStringLiteral("/bin"),   QStringLiteral("/boot"),   QStringLiteral("/dev"),
        QStringLiteral("/etc"),   QStringLiteral("/lib"),    QStringLiteral("/lib32"),
        QStringLiteral("/lib64"), QStringLiteral("/libx32"), QStringLiteral("/proc"),
        QStringLiteral("/run"),   QStringLiteral("/sbin"),   QStringLiteral("/srv"),
        QStringLiteral("/sys"),   QStringLiteral("/var")};
    if (dir == QStringLiteral("/") || isInstallLocation(dir)) return true;
    for (const QString& s : system)
        if (isUnder(dir, s)) return true;
    return false;
}

// Used whenever the days key is absent, is not a number, or is not positive.
constexpr int kDefaultBackupDueDays = 7;

} // namespace

QString EngineConfig::defaultFile() {
    return QDir(xdgDir("XDG_CONFIG_HOME", QStringLiteral(".config")))
        .filePath(QStringLiteral("tramvel/engine.ini"));
}

QString EngineConfig::defaultSystemFile() {
    return QStringLiteral("/etc/tramvel/engine.ini");
}

EngineConfig::EngineConfig(QString file, QString systemFile)
    : file_(std::move(file)), systemFile_(std::move(systemFile)) {}

namespace {

// A key of the user's file, else of the system's.
std::optional<QVariant> setting(const QString& userFile, const QString& systemFile,
                                const QString& key) {
    // The user's file is read first. The system's file is consulted only when the user's lacks the
    // key, and an empty systemFile turns that second layer off. A file that does not exist simply
    // holds no keys.
    const QSettings user(userFile, QSettings::IniFormat);
    if (user.contains(key)) return user.value(key);
    if (systemFile.isEmpty()) return std::nullopt;
    const QSettings system(systemFile, QSettings::IniFormat);
    if (system.contains(key)) return system.value(key);
    return std::nullopt;
}

} // namespace

std::optional<QString> EngineConfig::value(const QString& key) const {
    const auto found = setting(file_, systemFile_, key);
    if (!found) return std::nullopt;
    return found->toString();
}

// An empty Path counts as unset. Because the user's file wins even with an empty value, an empty
// Path there hides the system's path for that alias.
std::optional<QString> EngineConfig::aliasPath(const QString& alias) const {
    const auto path = value(aliasKey(alias, "Path"));
    if (!path || path->isEmpty()) return std::nullopt;
    return path;
}

void EngineConfig::addAlias(const QString& alias, const QString& path, const QString& driver) {
    // The folder is created first so that QSettings can create the file inside it.
    if (!QDir().mkpath(QFileInfo(file_).absolutePath()))
        throw EngineError(QStringLiteral("No se puede crear el directorio de %1.").arg(file_));
    // Written only where neither file says it: a default in the user's file would hide the
    // administrator's drive.
    const bool mediaKnown = value(kRemovableMediaKey).has_value();
    QSettings s(file_, QSettings::IniFormat);
    s.setValue(aliasKey(alias, "Path"), path);
    s.setValue(aliasKey(alias, "Driver"), driver);
    if (!mediaKnown) s.setValue(kRemovableMediaKey, kRemovableMediaDefault);
    // sync() writes the file now, so a write failure shows up in status() and becomes an exception
    // rather than being lost.
    s.sync();
    if (s.status() != QSettings::NoError)
        throw EngineError(QStringLiteral("No se puede escribir %1.").arg(file_));
}

QString EngineConfig::removableMediaDir() const {
    // Falls back to the same default that addAlias writes.
    return value(kRemovableMediaKey).value_or(kRemovableMediaDefault);
}

// The places and days of the user's file, else those IT set for every account.
QStringList EngineConfig::backupPlaces() const {
    // A single string value turns into a one-element list. Blank entries are dropped, so
    // ["A:\COPIAS", " "] yields ["A:\COPIAS"].
    QStringList places = setting(file_, systemFile_, QStringLiteral("Respaldo/Lugares"))
                             .value_or(QVariant())
                             .toStringList();
    places.removeIf([](const QString& p) { return p.trimmed().isEmpty(); });
    return places;
}

// Both an unreadable value such as "siete" and a value of 0 or less give the default of 7.
int EngineConfig::backupDueDays() const {
    bool ok = false;
    const int days = setting(file_, systemFile_, QStringLiteral("Respaldo/Dias"))
                         .value_or(QVariant())
                         .toInt(&ok);
    return ok && days > 0 ? days : kDefaultBackupDueDays;
}

void EngineConfig::setBackupSettings(const QStringList& places, int dueDays) {
    if (!QDir().mkpath(QFileInfo(file_).absolutePath()))
        throw EngineError(QStringLiteral("No se puede crear el directorio de %1.").arg(file_));
    QSettings s(file_, QSettings::IniFormat);
    // Stored exactly as given, blanks included; backupPlaces drops the blanks when it reads them
    // back.
    s.setValue(QStringLiteral("Respaldo/Lugares"), places);
    // A non-positive value is stored as 7, which is the same value backupDueDays would report for
    // it.
    s.setValue(QStringLiteral("Respaldo/Dias"), dueDays > 0 ? dueDays : kDefaultBackupDueDays);
    s.sync();
    if (s.status() != QSettings::NoError)
        throw EngineError(QStringLiteral("No se puede escribir %1.").arg(file_));
}

QString defaultDatabaseDir(const QString& programDir) {
    // The effective user id is what decides whether the process acts as the superuser.
    return defaultDatabaseDir(programDir, ::geteuid() == 0);
}

// A folder that does not exist has an empty canonical path, so it never gets the database beside
// it. For example, a writable /home/u/tramvel gives /home/u/tramvel/Base, while /usr/local/bin
// gives the XDG data folder. The result is built from programDir as given, not from its canonical
// form.
QString defaultDatabaseDir(const QString& programDir, bool superuser) {
    const QFileInfo dir(programDir);
    // Judged by where the folder really is: /bin is a link to /usr/bin on most systems.
    const QString real = dir.canonicalFilePath();
    const bool beside = dir.isDir() && dir.isWritable() && !real.isEmpty() &&
                        !isInstallLocation(real) && !(superuser && isSystemDirectory(real));
    if (beside) return QDir(programDir).filePath(QStringLiteral("Base"));
    return QDir(xdgDir("XDG_DATA_HOME", QStringLiteral(".local/share")))
        .filePath(QStringLiteral("tramvel/Base"));
}

} // namespace store
