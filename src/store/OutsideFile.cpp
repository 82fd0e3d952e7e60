#include "store/OutsideFile.h"

#include "store/EngineError.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace store {

namespace {

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Follows the child's output: the file it is on is the last one it named.
class CheckerOutput {
public:
    explicit CheckerOutput(QProcess& child) : child_(child) {}

    // True when the child named a new file since the last call.
    bool advanced() {
        bool moved = false;
        pending_ += child_.readAllStandardOutput();
        for (qsizetype end = pending_.indexOf('\n'); end >= 0; end = pending_.indexOf('\n')) {
            const QByteArray line = pending_.left(end);
            pending_.remove(0, end + 1);
            if (line.startsWith(kCheckingPrefix)) {
                current_ = QString::fromUtf8(line.mid(qstrlen(kCheckingPrefix)));
                moved = true;
            }
        }
        return moved;
    }
    const QString& current() const { return current_; }

private:
    QProcess& child_;
    QByteArray pending_;
    QString current_;
};

// Waits for the child, allowing `timeoutMs` for each file from when it starts on it; false
// when it hung.
bool waitForChecker(QProcess& child, CheckerOutput& output, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (child.state() != QProcess::NotRunning) {
        if (deadline.hasExpired()) return false;
        child.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
        if (output.advanced()) deadline.setRemainingTime(timeoutMs);
    }
    output.advanced();
    return true;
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

struct OutsideFilesCheck::Child {
    QProcess process;
    CheckerOutput output{process};
};

OutsideFilesCheck::OutsideFilesCheck(const std::vector<OutsideFile>& files, const QString& program,
                                     int timeoutMs)
    : program_(program), timeoutMs_(timeoutMs) {
    if (files.empty()) return;
    // Until the child names a file, a failure is the first file's.
    first_ = files.front().path;
    if (program.isEmpty())
        throw EngineError(QStringLiteral(
            "No se encuentra tramvel-admin, que verifica los archivos de tablas: reinstale el "
            "programa."));
    QStringList args{QStringLiteral("verificar-archivo")};
    for (const OutsideFile& f : files)
        args << f.def->name << f.path;
    child_ = std::make_unique<Child>();
    child_->process.setProcessChannelMode(QProcess::SeparateChannels);
    child_->process.start(program, args);
    if (!child_->process.waitForStarted())
        throw EngineError(
            QStringLiteral("No se pudo verificar el archivo %1: no arranca el verificador %2.")
                .arg(native(first_), native(program_)));
}

OutsideFilesCheck::~OutsideFilesCheck() {
    if (child_ && child_->process.state() != QProcess::NotRunning) {
        child_->process.kill();
        child_->process.waitForFinished();
    }
}

void OutsideFilesCheck::finish() {
    if (!child_) return;
    QProcess& child = child_->process;
    CheckerOutput& output = child_->output;
    const auto current = [&] {
        return native(output.current().isEmpty() ? first_ : output.current());
    };
    if (!waitForChecker(child, output, timeoutMs_)) {
        child.kill();
        child.waitForFinished();
        throw EngineError(
            QStringLiteral("El archivo %1 no se pudo verificar en un tiempo razonable: no se usa.")
                .arg(current()));
    }
    if (child.exitStatus() != QProcess::NormalExit)
        throw EngineError(
            QStringLiteral("El archivo %1 hizo fallar al motor de tablas al verificarlo: está "
                           "dañado o no es una tabla de la base de datos, y no se usa.")
                .arg(current()));
    if (child.exitCode() == 0) return;
    // The checker's refusal is its line of "tramvel-admin: ..."; anything else it wrote is log.
    QString why;
    const QString prefix = QStringLiteral("tramvel-admin: ");
    for (const QString& line : QString::fromUtf8(child.readAllStandardError()).split(u'\n'))
        if (line.startsWith(prefix)) why = line.mid(prefix.size()).trimmed();
    if (why.isEmpty())
        why = QStringLiteral("Archivo %1: no es una tabla válida de la base de datos.")
                  .arg(current());
    throw EngineError(why);
}

void verifyOutsideFiles(const std::vector<OutsideFile>& files) {
    OutsideFilesCheck(files).finish();
}

void verifyOutsideFiles(const std::vector<OutsideFile>& files, const QString& program,
                        int timeoutMs) {
    OutsideFilesCheck(files, program, timeoutMs).finish();
}

void verifyOutsideFile(const QString& path, const TableDef& def) {
    verifyOutsideFiles({{path, &def}});
}

void verifyOutsideFile(const QString& path, const TableDef& def, const QString& program,
                       int timeoutMs) {
    verifyOutsideFiles({{path, &def}}, program, timeoutMs);
}

} // namespace store
