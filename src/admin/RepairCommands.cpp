// SPDX-License-Identifier: GPL-3.0-or-later
// Verification and repair of the table files, and the reference-data updates.
#include "admin/AdminCommands.h"
#include "store/FileSync.h"

#include "maintenance/ArchiveError.h"
#include "maintenance/FileCopy.h"
#include "maintenance/Repair.h"
#include "maintenance/Update.h"
#include "ports/Dialogs.h"
#include "store/Catalog.h"
#include "store/CsvTable.h"
#include "store/Database.h"
#include "store/EngineError.h"
#include "store/FileSwap.h"

#include <cerrno>

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

namespace admin {

namespace {

int verify(const Arguments& a, QTextStream& out, QTextStream&) {
    if (a.positional.size() != 1) throw UsageError("cantidad de argumentos incorrecta");
    const QString dir = a.dir();
    // A swap that a kill interrupted is finished or undone first, as opening the database
    // does: a file parked by it is not missing.
    store::recoverInterruptedSwap(dir);
    const store::TableFiles files(dir);
    bool damaged = false;
    for (const store::TableDef& t : store::catalog()) {
        const QString path = files.pathOf(t);
        out << t.name << ": ";
        try {
            if (path.isEmpty())
                throw maintenance::ArchiveError(
                    QStringLiteral("falta el archivo %1.").arg(t.fileName()));
            const QStringList problems = maintenance::verifyTableFile(path, t);
            // The first faults tell the help desk enough; a damaged page can yield a hundred.
            out << (problems.isEmpty() ? QStringLiteral("ok")
                                       : QStringLiteral("dañada: ") +
                                             problems.join(QStringLiteral("; ")).left(300))
                << "\n";
            damaged = damaged || !problems.isEmpty();
        } catch (const maintenance::ArchiveError& e) {
            out << e.message() << "\n";
            damaged = true;
        }
    }
    return damaged ? 1 : 0;
}

int repair(const Arguments& a, QTextStream& out, QTextStream& err) {
    if (a.positional.size() != 1) throw UsageError("cantidad de argumentos incorrecta");
    const QString dir = a.dir();
    // Each page that fails its check would be logged; the account per table says it all.
    QLoggingCategory::setFilterRules(QStringLiteral("tramvel.engine.warning=false"));
    store::recoverInterruptedSwap(dir);
    maintenance::removeRepairLeftovers(dir);
    int repaired = 0;
    for (const QString& table : maintenance::repairOrder()) {
        const maintenance::TableRepair r = maintenance::repairTable(dir, table);
        if (r.structureUnreadable) err << "Error Filling table structure\n";
        out << r.summary() << "\n";
        repaired += r.repaired ? 1 : 0;
    }
    out << repaired << " de " << maintenance::repairOrder().size() << " tablas reparadas.\n";
    return repaired == maintenance::repairOrder().size() ? 0 : 1;
}

// The update's messages, in the order the screen shows them. They are written once the run
// has ended: on standard output when the update was made, else every one of them on standard
// error, since the messages before the failure tell what failed.
class PrintedDialogs : public ports::Dialogs {
public:
    Answer message(const QString& caption, const QString& text, Buttons) override {
        QString shown = text;
        shown.replace(u'\r', u'\n');
        lines_ << caption.trimmed() + QStringLiteral(": ") + shown;
        return Answer::Ok;
    }
    void error(const QString& text) override {
        lines_ << QStringLiteral("Error: ") + text;
        failed_ = true;
    }
    void beep() override {}
    void notice(ports::Notice) override {}
    bool confirm(ports::Confirmation) override { return false; }

    // Writes the messages; false when the run failed.
    bool print(bool done, QTextStream& out, QTextStream& err) const {
        const bool ok = done && !failed_;
        QTextStream& to = ok ? out : err;
        for (const QString& line : lines_)
            to << line << "\n";
        return ok;
    }

private:
    QStringList lines_;
    bool failed_ = false; // an error box was shown, even after the tables were replaced
};

int update(const Arguments& a, QTextStream& out, QTextStream& err) {
    if (a.positional.size() != 2) throw UsageError("cantidad de argumentos incorrecta");
    const maintenance::UpdateKind* kind = maintenance::findUpdateKind(a.positional[1]);
    if (!kind) throw UsageError("TIPO debe ser Ins, Act, Par, Mon, Mar, Ind, Ava o Tip");
    const QString dir = a.dir();
    PrintedDialogs dialogs;
    maintenance::UpdateHooks hooks;
    // The tables open again as the program would open them, so a replaced file that the
    // program could not use is told here.
    hooks.openAll = [&dir] {
        store::Database db(dir);
        db.open();
    };
    bool done = false;
    try {
        done =
            maintenance::runUpdate(*kind, dir, dialogs, hooks) == maintenance::UpdateStatus::Done;
    } catch (...) {
        dialogs.print(false, out, err); // what was told before the failure
        throw;
    }
    return dialogs.print(done, out, err) ? 0 : 1;
}

int prepareUpdate(const Arguments& a, QTextStream& out, QTextStream&) {
    if (a.positional.size() != 3) throw UsageError("cantidad de argumentos incorrecta");
    const auto destination = a.option(QStringLiteral("--destino"));
    if (!destination) throw UsageError("falta la opción --destino");
    const store::TableDef& def = store::tableDef(a.positional[1]);
    QFile csv(a.positional[2]);
    if (!csv.open(QIODevice::ReadOnly))
        throw store::EngineError(
            QStringLiteral("No se puede leer %1: %2.")
                .arg(QDir::toNativeSeparators(csv.fileName()), store::fileErrorText(csv, errno)));
    // The table is built in a database of its own, so it goes through every rule of an import.
    const QTemporaryDir work;
    store::Database::createFiles(work.path());
    {
        store::Database db(work.path());
        db.open();
        store::importCsv(db, def, csv);
    }
    if (!QDir().mkpath(*destination))
        throw store::EngineError(
            QStringLiteral("No se puede crear %1.").arg(QDir::toNativeSeparators(*destination)));
    const QString target = maintenance::entryIgnoringCase(*destination, def.fileName());
    try {
        maintenance::copyFileWhole(QDir(work.path()).filePath(def.fileName()), target);
    } catch (const maintenance::ArchiveError& e) {
        throw store::EngineError(e.message());
    }
    out << QDir::toNativeSeparators(target) << "\n";
    return 0;
}

const Registration kVerify(
    QStringLiteral("verificar"),
    {verify,
     {},
     "  tramvel-admin verificar [--dir DIR]\n",
     "Verifica cada archivo de tabla de la base de datos. Escribe una línea por tabla: «ok», "
     "«dañada:» con las primeras fallas, o el archivo que falta. No cambia nada; termina con 1 "
     "si alguna tabla falta o está dañada."});
const Registration kRepair(
    QStringLiteral("reparar"),
    {repair,
     {},
     "  tramvel-admin reparar [--dir DIR]\n",
     "Repara cada tabla de la base de datos. Copia sus filas legibles a un archivo nuevo, lo "
     "verifica y solo entonces reemplaza el anterior, que guarda en la carpeta Back. Escribe el "
     "resultado de cada tabla; termina con 1 si alguna no se pudo reparar. Cierre antes el "
     "programa en todos los usuarios."});
const Registration kUpdate(
    QStringLiteral("actualizar"),
    {update,
     {},
     "  tramvel-admin actualizar TIPO [--dir DIR]\n",
     "Reemplaza tablas de referencia por las de la carpeta «actualizaciones» de la base de datos. "
     "Antes comprueba cada archivo nuevo y guarda las tablas reemplazadas en la carpeta Back; si "
     "una copia falla, las vuelve a poner. TIPO (en mayúsculas o minúsculas) es uno de: Ins "
     "(instrumentos, actos y operaciones: TActividades), Act (actividades de los agentes: "
     "TActividades_Agentes), Par (parámetros generales: TParametros), Mon (cotizaciones de las "
     "monedas: TCotizaciones_monedas), Mar (marcas y modelos: TMarcas_Modelos), Ind (índices y "
     "coeficientes de actualización: TValores_indices_act, TCoeficiente_x_indice), Ava (avalúos "
     "de los automotores: TAvaluos_automotores, TImpuesto_x_tabla), Tip (tipos de automotores: "
     "TTipos_automotores)."});
const Registration kPrepare(
    QStringLiteral("preparar-actualizacion"),
    {prepareUpdate,
     {},
     "  tramvel-admin preparar-actualizacion TABLA ARCHIVO.csv --destino DIR\n",
     "Prepara un archivo de actualización. Construye el archivo de la tabla TABLA con las filas "
     "de ARCHIVO.csv, que pasan por todas las reglas de una importación, y lo escribe en la "
     "carpeta DIR (la crea si falta), listo para «tramvel-admin actualizar». Escribe la ruta del "
     "archivo escrito."});

} // namespace

} // namespace admin
