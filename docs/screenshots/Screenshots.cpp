// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of the real screens for the user guide: the program over a new database, each screen
// shown without waiting for it and grabbed. Screenshots DIR writes DIR/<name>.png.
#include "app/ui/Application.h"
#include "app/ui/TFActualizoFecha.h"
#include "app/ui/TFPrincipal.h"
#include "common/ui/QtDialogs.h"
#include "store/DatabaseInit.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

bool save(QWidget& w, const QDir& out, const QString& name) {
    w.show();
    w.raise();
    QTest::qWait(300);
    const bool ok = w.grab().save(out.filePath(name + QStringLiteral(".png")));
    std::printf("%s %s\n", ok ? "ok   " : "error", qPrintable(name));
    return ok;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication qapp(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "uso: tramvel_screenshots DIR\n");
        return 1;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral("."))) return 1;

    const QTemporaryDir tmp;
    const QString base = tmp.filePath(QStringLiteral("Base"));
    store::initDatabase(base);
    store::EngineConfig config(tmp.filePath(QStringLiteral("engine.ini")));
    config.addAlias(QStringLiteral("Korvane"), base, QStringLiteral("PARADOX"));
    const ports::BuiltInArchiver tools;
    // Without a machine clock the start shows no date check: it is pictured on its own below.
    app::Application program(tmp.path(), config, tools);
    app::TFPrincipal& principal = program.principal();

    bool ok = save(principal, out, QStringLiteral("principal"));
    QTest::qWait(500); // the start-up sequence of the first activation

    ports::SystemClock clock;
    app::TFActualizoFecha fecha(clock, program.dialogs(), &principal);
    ok = save(fecha, out, QStringLiteral("fecha")) && ok;
    fecha.hide();

    const std::pair<const char*, const char*> screens[] = {
        {"TFAgente", "agente"},
        {"TFPadronRetenidos", "padron"},
        {"TFNew_Operaciones", "operacion"},
        {"TFDeclaraciones_Mensuales", "declaraciones"},
        {"TFCopia_Respaldo", "respaldo"},
        {"TFRecuperar_Backup", "recuperar"},
        {"TFAlta_Oper", "operaciones"},
        {"TFReparacion", "reparacion"},
    };
    for (const auto& [objectName, file] : screens) {
        auto* screen = principal.findChild<QDialog*>(QString::fromLatin1(objectName));
        if (!screen) {
            std::printf("falta %s\n", objectName);
            continue;
        }
        ok = save(*screen, out, QString::fromLatin1(file)) && ok;
        screen->hide();
    }
    return ok ? 0 : 1;
}
