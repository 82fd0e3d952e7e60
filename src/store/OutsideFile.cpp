// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/OutsideFile.h"

#include "store/EngineError.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <numeric>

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

// One child checking its share of the files.
struct OutsideFilesCheck::Child {
    QProcess process;
    CheckerOutput output{process};
    QString first; // the share's first file: a failure before the child names one is its
};

namespace {

// The files in shares of about equal size, one per core (at most four), each share in the
// order given and the largest file in the first; one share for a small set.
std::vector<std::vector<OutsideFile>> shares(const std::vector<OutsideFile>& files,
                                             qint64 shareFrom) {
    std::vector<qint64> sizes;
    qint64 total = 0;
    for (const OutsideFile& f : files) {
        sizes.push_back(f.size >= 0 ? f.size : QFileInfo(f.path).size());
        total += sizes.back();
    }
    const std::size_t count =
        total < shareFrom
            ? 1
            : std::min<std::size_t>(
                  {files.size(), 4,
                   static_cast<std::size_t>(std::max(1, QThread::idealThreadCount()))});
    // The largest files first, each to the lightest share.
    std::vector<std::size_t> bySize(files.size());
    std::iota(bySize.begin(), bySize.end(), 0);
    std::stable_sort(bySize.begin(), bySize.end(),
                     [&](std::size_t a, std::size_t b) { return sizes[a] > sizes[b]; });
    std::vector<qint64> load(count, 0);
    std::vector<std::size_t> shareOf(files.size());
    for (const std::size_t i : bySize) {
        const auto lightest = std::min_element(load.begin(), load.end()) - load.begin();
        shareOf[i] = static_cast<std::size_t>(lightest);
        load[shareOf[i]] += sizes[i];
    }
    std::vector<std::vector<OutsideFile>> result(count);
    for (std::size_t i = 0; i < files.size(); ++i)
        result[shareOf[i]].push_back(files[i]);
    std::erase_if(result, [](const auto& share) { return share.empty(); });
    return result;
}

} // namespace

OutsideFilesCheck::OutsideFilesCheck(const std::vector<OutsideFile>& files, const QString& program,
                                     int timeoutMs, qint64 shareFrom, const BeforeShare& before)
    : program_(program), timeoutMs_(timeoutMs) {
    if (files.empty()) return;
    for (const OutsideFile& f : files)
        order_ << native(f.path);
    if (program.isEmpty())
        throw EngineError(QStringLiteral(
            "No se encuentra tramvel-admin, que verifica los archivos de tablas: reinstale el "
            "programa."));
    try {
        for (const std::vector<OutsideFile>& share : shares(files, shareFrom)) {
            if (before) before(share);
            QStringList args{QStringLiteral("verificar-archivo")};
            for (const OutsideFile& f : share)
                args << f.def->name << f.path;
            auto& child = *children_.emplace_back(std::make_unique<Child>());
            child.first = native(share.front().path);
            child.process.setProcessChannelMode(QProcess::SeparateChannels);
            child.process.start(program, args);
            if (!child.process.waitForStarted())
                throw EngineError(
                    QStringLiteral("No se pudo verificar el archivo %1: no arranca el "
                                   "verificador %2.")
                        .arg(child.first, native(program_)));
        }
    } catch (...) {
        stop(); // a constructor that throws has no destructor to do it
        throw;
    }
}

OutsideFilesCheck::~OutsideFilesCheck() {
    stop();
}

void OutsideFilesCheck::stop() {
    for (const auto& child : children_)
        if (child->process.state() != QProcess::NotRunning) {
            child->process.kill();
            child->process.waitForFinished();
        }
}

namespace {

// Waits for one child; its refusal, or an empty text when it accepted every file of its share.
// `file` is set to the file it refused.
QString childRefusal(QProcess& child, CheckerOutput& output, const QString& first, int timeoutMs,
                     QString& file) {
    file = output.current().isEmpty() ? first : native(output.current());
    if (!waitForChecker(child, output, timeoutMs)) {
        file = output.current().isEmpty() ? first : native(output.current());
        child.kill();
        child.waitForFinished();
        return QStringLiteral(
                   "El archivo %1 no se pudo verificar en un tiempo razonable: no se usa.")
            .arg(file);
    }
    file = output.current().isEmpty() ? first : native(output.current());
    if (child.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("El archivo %1 hizo fallar al motor de tablas al verificarlo: está "
                              "dañado o no es una tabla de la base de datos, y no se usa.")
            .arg(file);
    if (child.exitCode() == 0) return {};
    // The checker's refusal is its line of "tramvel-admin: ..."; anything else it wrote is log.
    QString why;
    const QString prefix = QStringLiteral("tramvel-admin: ");
    for (const QString& line : QString::fromUtf8(child.readAllStandardError()).split(u'\n'))
        if (line.startsWith(prefix)) why = line.mid(prefix.size()).trimmed();
    if (why.isEmpty())
        why = QStringLiteral("Archivo %1: no es una tabla válida de la base de datos.").arg(file);
    return why;
}

} // namespace

void OutsideFilesCheck::finish() {
    // Every child is waited for; of several refusals, the one of the file given first is told.
    QString refusal;
    qsizetype refusedAt = order_.size();
    for (const auto& child : children_) {
        QString file;
        const QString why =
            childRefusal(child->process, child->output, child->first, timeoutMs_, file);
        const qsizetype at = order_.indexOf(file);
        if (!why.isEmpty() && (refusal.isEmpty() || (at >= 0 && at < refusedAt))) {
            refusal = why;
            refusedAt = at >= 0 ? at : refusedAt;
        }
    }
    children_.clear();
    if (!refusal.isEmpty()) throw EngineError(refusal);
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
