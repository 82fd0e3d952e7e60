// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/LogFile.h"
#include "store/OwnFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cstdio>
#include <mutex>

namespace shell {

namespace {

// The path lives in a function-local static so that it exists before any message arrives. It stays
// empty until installLogFile sets it.
QString& logPath() {
    static QString path;
    return path;
}

// This is installed as Qt's message handler and appends one line per message, for example
// "2024-…T10:00:00 aviso default: text". Critical and fatal messages are both labelled "error",
// and a missing category becomes "default". The mutex keeps lines from different threads apart.
// The file is reopened for each message, and a message whose file cannot be opened is dropped.
void writeToLog(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    QFile f(logPath());
    if (f.open(QIODevice::Append | QIODevice::Text)) {
        const char* level = type == QtDebugMsg     ? "debug"
                            : type == QtInfoMsg    ? "info"
                            : type == QtWarningMsg ? "aviso"
                                                   : "error";
        f.write(QStringLiteral("%1 %2 %3: %4\n")
                    .arg(QDateTime::currentDateTime().toString(Qt::ISODate),
                         QString::fromLatin1(level),
                         QString::fromLatin1(context.category ? context.category : "default"), text)
                    .toUtf8());
    }
    // A fatal message ends the process here, whether or not its line could be written.
    if (type == QtFatalMsg) std::abort();
}

} // namespace

QString installLogFile() {
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty()) base = QDir::home().filePath(QStringLiteral(".local/state"));
    const QString dir = QDir(base).filePath(QStringLiteral("tramvel"));
    // When the folder cannot be made, the function returns an empty path and leaves Qt's own
    // handler in place.
    if (!QDir().mkpath(dir)) return {};
    store::closeFolderToOthers(dir);
    logPath() = QDir(dir).filePath(QStringLiteral("tramvel.log"));
    // The handler is installed only after logPath holds the full file path.
    qInstallMessageHandler(writeToLog);
    return logPath();
}

} // namespace shell
