// SPDX-License-Identifier: GPL-3.0-or-later
// The start as the user sees it, over a decade of operations: from launching the program to
// its main window shown with the start-up sequence done; against a program that only shows a
// bare Qt Widgets window and opens the same eighteen files with the raw key. Both are
// measured as whole processes (the loading of Qt, its platform and fonts is part of either),
// in the same run.
#include "app/ui/Application.h"
#include "app/ui/TFPrincipal.h"
#include "common/ui/QtSpanish.h"
#include "ports/ArchiveTools.h"
#include "store/EngineConfig.h"
#include "store/TDModulo.h"

#include "DecadeDatabase.h"
#include "Runs.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdlib>
#include <functional>
#include <memory>

namespace {

// Lets Qt show the window until `done`; false after 30 s.
bool shown(QWidget& w, const std::function<bool()>& done) {
    w.show();
    w.activateWindow();
    const QDeadlineTimer deadline(30000);
    while (!(w.isVisible() && done()) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return !deadline.hasExpired();
}

// The child: `program` starts as the program's main does, `bare` shows a bare window and opens
// the files. It ends as soon as the window is shown: what comes after is not the start.
int child(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    const QString mode = QString::fromLocal8Bit(argv[2]);
    const QString dir = QString::fromLocal8Bit(argv[3]);
    bool ok = false;
    if (mode == QLatin1String("program")) {
        common::installQtSpanish(qapp);
        QTemporaryDir tmp;
        store::EngineConfig config(QDir(tmp.path()).filePath(QStringLiteral("engine.ini")));
        config.addAlias(QStringLiteral("Korvane"), dir, QStringLiteral("PARADOX"));
        const ports::BuiltInArchiver tools;
        app::Application program(tmp.path(), config, tools);
        app::TFPrincipal& w = program.principal();
        ok = shown(w, [&w] { return w.startupDone(); }) && program.dataModule().tablesOpen();
        std::_Exit(ok ? 0 : 1);
    }
    QWidget w;
    w.resize(800, 600);
    ok = shown(w, [] { return true; }) && bench::bareOpen(dir);
    std::_Exit(ok ? 0 : 1);
}

// The start discards what was never accepted: it works on a copy of the decade database.
const QString& startDirectory() {
    static const bench::DecadeCopy copy;
    return copy.dir;
}

void startChild(benchmark::State& state, const char* mode) {
    const QString& dir = startDirectory();
    for (auto _ : state) {
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("child"), QString::fromLatin1(mode), dir});
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            state.SkipWithError("the child did not start");
    }
}

void BM_StartToMainWindow(benchmark::State& state) {
    startChild(state, "program");
}

void BM_BareWindowAndOpen(benchmark::State& state) {
    startChild(state, "bare");
}

BENCHMARK(BM_StartToMainWindow)->Apply(bench::runs)->Iterations(1)->UseRealTime();
BENCHMARK(BM_BareWindowAndOpen)->Apply(bench::runs)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && qstrcmp(argv[1], "child") == 0) return child(argc, argv);
    QCoreApplication app(argc, argv);
    startDirectory(); // built before the clock starts
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
