#include "store/OutsideFile.h"

#include "store/EngineError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace store {

namespace {

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

} // namespace

QString checkerProgram() {
    QStringList candidates;
    if (QCoreApplication::instance())
        candidates << QDir(QCoreApplication::applicationDirPath())
                          .filePath(QStringLiteral("tramvel-admin"));
#ifdef TRAMVEL_ADMIN_BUILD_PATH
    candidates << QStringLiteral(TRAMVEL_ADMIN_BUILD_PATH);
#endif
    for (const QString& c : candidates)
        if (QFileInfo(c).isExecutable()) return c;
    return QStandardPaths::findExecutable(QStringLiteral("tramvel-admin"));
}

void verifyOutsideFile(const QString& path, const TableDef& def) {
    verifyOutsideFile(path, def, checkerProgram());
}

void verifyOutsideFile(const QString& path, const TableDef& def, const QString& program,
                       int timeoutMs) {
    if (program.isEmpty())
        throw EngineError(QStringLiteral(
            "No se encuentra tramvel-admin, que verifica los archivos de tablas: reinstale el "
            "programa."));
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(program, {QStringLiteral("verificar-archivo"), def.name, path});
    if (!child.waitForStarted())
        throw EngineError(
            QStringLiteral("No se pudo verificar el archivo %1: no arranca el verificador %2.")
                .arg(native(path), native(program)));
    if (!child.waitForFinished(timeoutMs)) {
        child.kill();
        child.waitForFinished();
        throw EngineError(
            QStringLiteral("El archivo %1 no se pudo verificar en un tiempo razonable: no se usa.")
                .arg(native(path)));
    }
    if (child.exitStatus() != QProcess::NormalExit)
        throw EngineError(
            QStringLiteral("El archivo %1 hizo fallar al motor de tablas al verificarlo: está "
                           "dañado o no es una tabla de la base de datos, y no se usa.")
                .arg(native(path)));
    if (child.exitCode() == 0) return;
    // The checker's refusal is its line of "tramvel-admin: ..."; anything else it wrote is log.
    QString why;
    const QString prefix = QStringLiteral("tramvel-admin: ");
    for (const QString& line : QString::fromUtf8(child.readAllStandardError()).split(u'\n'))
        if (line.startsWith(prefix)) why = line.mid(prefix.size()).trimmed();
    if (why.isEmpty())
        why = QStringLiteral("Archivo %1: no es una tabla válida de la base de datos.")
                  .arg(native(path));
    throw EngineError(why);
}

} // namespace store
