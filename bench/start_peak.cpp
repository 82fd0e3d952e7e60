// SPDX-License-Identifier: GPL-3.0-or-later
// Prints the peak resident memory (KiB, the high-water mark) of one start over an existing database
// directory: `start_peak DIR start` opens it as the program does at start, `start_peak DIR scroll`
// then opens the operations register and scrolls to its end, `start_peak DIR bare` only opens
// each file with the raw key; `start_peak DIR build` builds the decade database there.
// Run as a child so the peak is the start's alone.
#include "store/Catalog.h"
#include "store/Crypto.h"
#include "store/EngineConfig.h"
#include "store/TDModulo.h"

#include "DecadeDatabase.h"
#include "RegisterScroll.h"
#include "SilentDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) return 2;
    const QString dir = QString::fromLocal8Bit(argv[1]);
    if (qstrcmp(argv[2], "build") == 0) {
        bench::buildDecade(dir);
        return 0;
    }
    const bool scroll = qstrcmp(argv[2], "scroll") == 0;
    if (scroll || qstrcmp(argv[2], "start") == 0) {
        QTemporaryDir tmp;
        store::EngineConfig config(QDir(tmp.path()).filePath(QStringLiteral("engine.ini")));
        config.addAlias(QStringLiteral("Korvane"), dir, QStringLiteral("PARADOX"));
        bench::SilentDialogs dialogs;
        store::TDModulo dm(dialogs, tmp.path(), config);
        dm.discardUnaccepted();
        if (!dm.tablesOpen()) return 1;
        if (scroll && bench::openRegisterAndScrollToEnd(dm) == 0) return 1;
    } else {
        if (!bench::bareOpen(dir)) return 1;
    }
    // VmHWM, not getrusage: ru_maxrss keeps the parent's peak across fork and exec.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) {
            std::printf("%s\n", line.mid(6).trimmed().split(' ').first().constData());
            return 0;
        }
    return 1;
}
