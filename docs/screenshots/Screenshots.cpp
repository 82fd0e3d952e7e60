// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of the real screens for the user guide: the program over a new database, each screen
// shown without waiting for it and grabbed. Screenshots DIR writes DIR/<name>.png.
#include "app/ui/Application.h"
#include "app/ui/TFActualizoFecha.h"
#include "app/ui/TFPrincipal.h"
#include "common/ui/QtDialogs.h"
#include "common/ui/QtSpanish.h"
#include "declarations/ExportMarks.h"
#include "maintenance/Backup.h"
#include "maintenance/ui/BackupFileDialogs.h"
#include "maintenance/ui/BackupReminder.h"
#include "maintenance/ui/BackupSettingsDialog.h"
#include "maintenance/ui/TFCopia_Respaldo.h"
#include "store/Catalog.h"
#include "store/CsvTable.h"
#include "store/Database.h"
#include "store/DatabaseInit.h"
#include "store/TDModulo.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QMessageBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

#include <cmath>
#include <cstdio>

namespace {

// Shows and raises the widget, then waits 300 ms so it is painted at its final size before its
// pixels are grabbed into out/name.png. It prints "ok" or "error" with the name and returns
// whether the file was written. Callers write `save(...) && ok`, so save runs first and every
// picture is still taken after an earlier one failed.
bool save(QWidget& w, const QDir& out, const QString& name) {
    w.show();
    w.raise();
    QTest::qWait(300);
    const bool ok = w.grab().save(out.filePath(name + QStringLiteral(".png")));
    std::printf("%s %s\n", ok ? "ok   " : "error", qPrintable(name));
    return ok;
}

// Grabs the modal window that `open` shows, then closes it with `close`.
bool saveModal(const QDir& out, const QString& name, const std::function<void()>& open,
               const std::function<void(QWidget&)>& close) {
    // Set from inside the timer below. That runs within the modal's own event loop, before open()
    // returns, so the value is final by the time it is returned. It stays false when no modal
    // window shows up.
    bool ok = false;
    // The timer has to be armed before open(), because open() blocks in the modal window's event
    // loop until the window closes. 500 ms lets the window appear and paint first.
    QTimer::singleShot(500, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            std::printf("error %s: no se abrió\n", qPrintable(name));
            return;
        }
        ok = modal->grab().save(out.filePath(name + QStringLiteral(".png")));
        std::printf("%s %s\n", ok ? "ok   " : "error", qPrintable(name));
        // Closing the modal window is what ends its event loop and lets open() return.
        close(*modal);
    });
    open();
    return ok;
}

// The backup places pictured: a stick that is plugged in, a long network folder that is,
// and drive A:, empty. Archives of several days in two of them.
void prepareBackupPlaces(const QString& root, const QString& base, store::TDModulo& dm) {
    // Both folders live under `root`, the temporary directory, so nothing outside it is touched.
    // The third place, A:\COPIAS, is never created, which is why it shows as empty.
    const QString stick = QDir(root).filePath(QStringLiteral("media/PENDRIVE"));
    const QString network = QDir(root).filePath(
        QStringLiteral("red/Servidor de la Oficina/Registro Automotor Seccional 2/Copias"));
    QDir().mkpath(stick);
    QDir().mkpath(network);
    // Stores the three places in the order stick, network, drive A, together with the number 7, in
    // the engine configuration file that the data module reads.
    store::EngineConfig(dm.config().file())
        .setBackupSettings({stick, network, QStringLiteral("A:\\COPIAS")}, 7);
    const QDate today = QDate::currentDate();
    const QString respaldo = maintenance::defaultBackupDirectory(base);
    // Ten archives in the default backup folder, dated from 9 to 101 days back, so the list shows
    // both recent and old copies.
    for (const int age : {9, 10, 11, 12, 13, 14, 15, 40, 70, 101})
        maintenance::backupDatabase(base, respaldo, today.addDays(-age));
    // The network folder gets three archives a week apart; the stick gets a single one, 12 days
    // old.
    for (const int age : {9, 16, 23})
        maintenance::backupDatabase(base, network, today.addDays(-age));
    maintenance::backupDatabase(base, stick, today.addDays(-12));
}

// Rounds to whole cents: 18000.004 becomes 1800000.4, rounds to 1800000, and comes back as
// 18000.00.
double cents(double v) {
    return std::round(v * 100) / 100;
}

// Fixed two decimals with a point and no grouping: 900000 becomes "900000.00".
QByteArray money(double v) {
    return QByteArray::number(v, 'f', 2);
}

// Two years of an office: every month of the earlier one declared and exported, the later one
// declared up to November (exported up to October) with December still pending. Amounts of a
// busy office, so the picture shows the widest figures whole.
void prepareTwoYears(const QString& base) {
    store::Database db(base, store::Database::Checks::Off);
    db.open();
    // A single agent with id 1; every operation and declaration below refers to it.
    store::importCsv(db, store::tableDef(QStringLiteral("TAgentes")),
                     "Agente_id,Codigo_actividad,Razon_social,Cuit,Domicilio_fiscal,Cp_fiscal,"
                     "Localidad_fiscal,Provincia_fiscal,Domicilio_comercial,Cp_comercial,"
                     "Localidad_comercial,Provincia_comercial,Exento_de_minimo\n"
                     "1,0000001,REGISTRO SECCIONAL ROSARIO N\xC2\xB0 2,20172543597,"
                     "AV. SAN MART\xC3\x8DN 1234,2000,ROSARIO,SANTA FE,C\xC3\x93RDOBA 960,2000,"
                     "ROSARIO,SANTA FE,N\n");
    // The acts of a registry's month, the common ones more often.
    const char* const acts[] = {"0000001", "0000001", "0000001", "0000002", "0000005",
                                "0000041", "0000001", "0000003", "0000050", "0000043"};
    // With the current year Y, `later` is Y−1 and the earlier year is Y−2, so both years are
    // complete past years.
    const int later = QDate::currentDate().year() - 1;
    QByteArray operations = "Operacion_id,Agente_id,Anio,Anticipo,Numero_comprobante,Anulado,"
                            "Fecha_operacion,Numero_recibo,Col01,Col02,Codigo_actividad,"
                            "Base_imponible,Impuesto_sellos,Intereses,Recargo_x_mora,"
                            "Total_impuesto_retenido\n";
    QByteArray declarations = "Agente_id,Anio,Anticipo,Rectificativa,Total_sujeto_retencion,"
                              "Total_Impuesto_sellos,Total_intereses,Total_recargo_x_mora,"
                              "Total_retenido\n";
    int id = 0;
    for (const int year : {later - 1, later}) {
        for (int month = 1; month <= 12; ++month) {
            // Only December of the later year stays undeclared.
            const bool declared = year < later || month < 12;
            double sums[5] = {};
            // Between 40 and 84 operations a month, because the remainder lies in 0..44.
            const int count = 40 + (month * 37 + year) % 45;
            for (int i = 0; i < count; ++i) {
                ++id;
                // Every 29th operation is annulled. It is still written as a row but left out of
                // the month's sums.
                const bool annulled = id % 29 == 0;
                // From 900000 up to 900000 + 96 × 153000 = 15588000, minus 50000 in the earlier
                // year. For id 1, 7919 % 97 is 62, so the later year gives 10386000 and a stamp
                // tax of 207720.00.
                const double baseAmount =
                    900000 + (id * 7919 % 97) * 153000.0 + (year - later) * 50000;
                const double sellos = cents(baseAmount * 0.02);
                // Interest falls on every 11th id and the surcharge on every 17th. Each is a share
                // of the stamp tax, rounded to cents.
                const double intereses = id % 11 == 0 ? cents(sellos * 0.035) : 0;
                const double recargo = id % 17 == 0 ? cents(sellos * 0.1) : 0;
                const double total = cents(sellos + intereses + recargo);
                // Days run from 1 to 28, so every month yields a valid date.
                const QDate day(year, month, 1 + i % 28);
                // Undeclared operations get "," instead of year and month, which leaves both the
                // Anio and the Anticipo columns empty.
                operations += QByteArray::number(id) + ",1," +
                              (declared ? QByteArray::number(year) + "," + QByteArray::number(month)
                                        : QByteArray(",")) +
                              "," + QByteArray::number(id) + "," + (annulled ? "S" : "N") + "," +
                              day.toString(QStringLiteral("dd/MM/yyyy")).toLatin1() + "," +
                              QByteArray::number(1000000000 + id) + ",AB," +
                              QByteArray::number(100 + id % 900) + "," + acts[id % 10] + "," +
                              money(baseAmount) + "," + money(sellos) + "," + money(intereses) +
                              "," + money(recargo) + "," + money(total) + "\n";
                if (annulled) continue;
                const double values[5] = {baseAmount, sellos, intereses, recargo, total};
                for (int k = 0; k < 5; ++k)
                    sums[k] += values[k];
            }
            // A pending month gets no declaration row. The rows written have Rectificativa 0 and
            // the sums of the operations that were not annulled.
            if (!declared) continue;
            declarations += "1," + QByteArray::number(year) + "," + QByteArray::number(month) +
                            ",0," + money(sums[0]) + "," + money(sums[1]) + "," + money(sums[2]) +
                            "," + money(sums[3]) + "," + money(sums[4]) + "\n";
        }
    }
    store::importCsv(db, store::tableDef(QStringLiteral("TOperaciones")), operations);
    store::importCsv(db, store::tableDef(QStringLiteral("TDecl_juradas")), declarations);
    // Each export is dated the 12th of the following month; December's falls on 12 January of the
    // next year.
    for (int month = 1; month <= 12; ++month)
        declarations::recordExport(db, 1, later - 1, month,
                                   QDate(later - 1, month, 1).addMonths(1).addDays(11));
    // Only up to October, so November of the later year is declared but not yet exported.
    for (int month = 1; month <= 10; ++month)
        declarations::recordExport(db, 1, later, month,
                                   QDate(later, month, 1).addMonths(1).addDays(11));
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication qapp(argc, argv);
    // Installed before any window is built, so every window pictured is built after it.
    common::installQtSpanish(qapp);
    if (argc != 2) {
        std::fprintf(stderr, "uso: tramvel_screenshots DIR\n");
        return 1;
    }
    // mkpath(".") creates DIR itself and any missing parents. If that fails, the program exits
    // with status 1 and prints no message.
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral("."))) return 1;

    // Removed, with the base, its backups and engine.ini, when main returns.
    const QTemporaryDir tmp;
    const QString base = tmp.filePath(QStringLiteral("Base"));
    store::initDatabase(base);
    store::EngineConfig config(tmp.filePath(QStringLiteral("engine.ini")));
    // The program finds its database through the Korvane alias, here pointed at the fresh base.
    config.addAlias(QStringLiteral("Korvane"), base, QStringLiteral("PARADOX"));
    const ports::BuiltInArchiver tools;
    // Without a machine clock the start shows no date check: it is pictured on its own below.
    app::Application program(tmp.path(), config, tools);
    app::TFPrincipal& principal = program.principal();

    // `ok` only ever goes from true to false, so the exit status reports whether every picture was
    // written.
    bool ok = save(principal, out, QStringLiteral("principal"));
    QTest::qWait(500); // the start-up sequence of the first activation

    ports::SystemClock clock;
    // Built by hand with the system clock, because the program built above starts without one.
    app::TFActualizoFecha fecha(clock, program.dialogs(), &principal);
    ok = save(fecha, out, QStringLiteral("fecha")) && ok;
    fecha.hide();

    // Each pair gives the object name of a dialog child of the main window and the file name it is
    // saved under.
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
        // A screen that cannot be found is reported as "falta" and skipped without clearing `ok`.
        auto* screen = principal.findChild<QDialog*>(QString::fromLatin1(objectName));
        if (!screen) {
            std::printf("falta %s\n", objectName);
            continue;
        }
        ok = save(*screen, out, QString::fromLatin1(file)) && ok;
        screen->hide();
    }

    // The backup places, the list of archives, the reminder and the status line once due.
    prepareBackupPlaces(tmp.path(), base, program.dataModule());
    // Run after the backup places are prepared, so the status line reflects them.
    principal.refreshBackupStatus();
    // Widened to the main window's width so the grab shows the whole message.
    principal.statusBar()->setMinimumWidth(principal.width());
    QTest::qWait(100);
    const bool status =
        principal.statusBar()->grab().save(out.filePath(QStringLiteral("respaldo-estado.png")));
    std::printf("%s respaldo-estado\n", status ? "ok   " : "error");
    ok = status && ok;
    if (auto* copia = principal.findChild<maintenance::ui::TFCopia_Respaldo*>()) {
        ok = save(copia->settings(), out, QStringLiteral("respaldo-configuracion")) && ok;
        copia->settings().hide();
    }
    // Grabbed a second time now that archives exist, so this picture shows the filled list.
    if (auto* recuperar = principal.findChild<QDialog*>(QStringLiteral("TFRecuperar_Backup"))) {
        ok = save(*recuperar, out, QStringLiteral("respaldo-lista")) && ok;
        recuperar->hide();
    }
    // Answering No closes the reminder without any follow-up action.
    ok = saveModal(
             out, QStringLiteral("respaldo-recordatorio"),
             [&] { maintenance::ui::remindBackup(program.dataModule()); },
             [](QWidget& box) {
                 if (auto* b = qobject_cast<QMessageBox*>(&box))
                     b->button(QMessageBox::No)->click();
             }) &&
         ok;
    // Qt's own folder dialog, as "A&gregar..." opens it.
    ok = saveModal(
             out, QStringLiteral("respaldo-carpeta"),
             [&] { maintenance::ui::chooseBackupFolder(&principal, tmp.path()); },
             [](QWidget& dialog) { dialog.close(); }) &&
         ok;
    // The year summary over an office's two years, in a program of its own.
    {
        // A second temporary base with its own program, so the two years of data do not touch the
        // first base. It is declared first, so it is removed last, after officeProgram is gone.
        const QTemporaryDir office;
        const QString officeBase = office.filePath(QStringLiteral("Base"));
        store::initDatabase(officeBase);
        prepareTwoYears(officeBase);
        store::EngineConfig officeConfig(office.filePath(QStringLiteral("engine.ini")));
        officeConfig.addAlias(QStringLiteral("Korvane"), officeBase, QStringLiteral("PARADOX"));
        app::Application officeProgram(office.path(), officeConfig, tools);
        QTest::qWait(500);
        auto* resumen =
            officeProgram.principal().findChild<QDialog*>(QStringLiteral("TFResumenAnual"));
        // Unlike the screens in the loop above, a missing year summary counts as a failure.
        if (!resumen) {
            std::printf("falta TFResumenAnual\n");
            ok = false;
        } else {
            ok = save(*resumen, out, QStringLiteral("resumen")) && ok;
            resumen->hide();
        }
    }
    return ok ? 0 : 1;
}
