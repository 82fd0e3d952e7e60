// SPDX-License-Identifier: GPL-3.0-or-later
// The general parameters loaded at every opening, and the discard of rows never accepted.
#include "fixtures/AdminRun.h"
#include "fixtures/TestDatabase.h"
#include "store/TDModulo.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using fixtures::ScriptedDialogs;
using fixtures::TestDatabase;
using store::TDModulo;

namespace {

// One row per key, each in force from period 200001 with no end. ALICUOTA_IMPUESTO's value "1,5"
// is quoted so its comma stays in the field, and FECHA_HASTA_COEFICIENTE is day first. The listing
// expected at 483 names six keys and leaves ALICUOTA_IMPUESTO out.
const QByteArray kParams = "Constante,Valor,Vigencia_desde,Vigencia_hasta\n"
                           "ALICUOTA_IMPUESTO,\"1,5\",200001,\n"
                           "CANT_ANIO_LIQUIDABLES,20,200001,\n"
                           "CANT_ANIO_POR_AVALUO,10,200001,\n"
                           "CORRIMIENTO_VENCIMIENTO,15,200001,\n"
                           "FECHA_HASTA_COEFICIENTE,01/04/1991,200001,\n"
                           "MONEDA_VIGENTE,$,200001,\n"
                           "PORCENTAJE_MINIMO_LEGAL,0.5,200001,\n";

// This rebuilds kParams in the same row order with one key's value replaced. The value goes in
// raw, so a value holding a comma must arrive quoted, as at 438. Matching the key with its ','
// stops a key from matching a longer key that starts with it, and it leaves the header row alone.
QByteArray withValue(const char* key, const char* value) {
    QByteArray out;
    for (const QByteArray& line : kParams.split('\n')) {
        if (line.isEmpty()) continue;
        if (line.startsWith(QByteArray(key) + ','))
            out += QByteArray(key) + ',' + value + ",200001,\n";
        else
            out += line + '\n';
    }
    return out;
}

// The same walk, dropping the key's row. The empty piece after the final newline is skipped, so no
// blank row is written.
QByteArray without(const char* key) {
    QByteArray out;
    for (const QByteArray& line : kParams.split('\n'))
        if (!line.isEmpty() && !line.startsWith(QByteArray(key) + ',')) out += line + '\n';
    return out;
}

// The test module with a parameters table of its own.
struct Module : fixtures::TestModule {
    // The table is loaded before create(), so the first opening already reads these parameters.
    explicit Module(const QByteArray& params = kParams) { db.load("TParametros", params); }
    // Replaces the parameters table between a close-all and an open-all, as maintenance does.
    void replaceParameters(const QByteArray& params) {
        // The file is swapped while nothing is open, and openAll is what loads the parameters
        // again (see the test at 416).
        dm->closeAll();
        db.load("TParametros", params);
        dm->openAll();
    }
};

} // namespace

// Each field takes its type from the row: whole numbers, the float 0.5, the currency text, and the
// date read day first as 1 April 1991, not 4 January.
TEST(Parameters, LoadedInOrderWithTheProgramFormats) {
    Module m;
    const store::Parameters& p = m.create().parametros;
    EXPECT_EQ(p.CANT_ANIO_LIQUIDABLES, 20);
    EXPECT_EQ(p.CANT_ANIO_POR_AVALUO, 10);
    EXPECT_DOUBLE_EQ(p.PORCENTAJE_MINIMO_LEGAL, 0.5);
    EXPECT_EQ(p.CORRIMIENTO_VENCIMIENTO, 15);
    EXPECT_EQ(p.MONEDA_VIGENTE, "$");
    EXPECT_EQ(p.FECHA_HASTA_COEFICIENTE, QDate(1991, 4, 1)); // day first
}

TEST(Parameters, AReplacedTableIsInForceAfterCloseAllAndOpenAll) {
    Module m;
    m.create();
    m.replaceParameters(withValue("MONEDA_VIGENTE", "PES"));
    EXPECT_EQ(m.dm->parametros.MONEDA_VIGENTE, "PES");
}

// On a reload, a key missing from the table leaves its field at the value loaded before (15). On a
// first load, the field stays at its default of 0 while the other keys still load.
TEST(Parameters, AMissingKeyKeepsTheValueLoadedBefore) {
    Module m;
    m.create();
    m.replaceParameters(without("CORRIMIENTO_VENCIMIENTO"));
    EXPECT_EQ(m.dm->parametros.CORRIMIENTO_VENCIMIENTO, 15);

    Module fresh(without("CORRIMIENTO_VENCIMIENTO"));
    const store::Parameters& p = fresh.create().parametros;
    EXPECT_EQ(p.CORRIMIENTO_VENCIMIENTO, 0);
    EXPECT_EQ(p.MONEDA_VIGENTE, "$");
}

TEST(Parameters, AValueThatDoesNotConvertIsReportedAndStopsTheLoad) {
    Module m;
    m.create();
    // The quoted "0,75" keeps its comma, which toFloat refuses. CORRIMIENTO_VENCIMIENTO, loaded
    // after PORCENTAJE_MINIMO_LEGAL in the order listed at 483, is changed to 30 so that finding
    // 15 afterwards proves the load stopped at the failure.
    QByteArray bad = withValue("PORCENTAJE_MINIMO_LEGAL", "\"0,75\"");
    bad.replace("CORRIMIENTO_VENCIMIENTO,15", "CORRIMIENTO_VENCIMIENTO,30");
    m.dm->closeAll();
    m.db.load("TParametros", bad);
    try {
        m.dm->openAll();
        ADD_FAILURE() << "the load went on";
    } catch (const store::ParameterError& e) {
        EXPECT_TRUE(e.message().contains("PORCENTAJE_MINIMO_LEGAL")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("0,75")) << e.message().toStdString();
    }
    // The failed key keeps its earlier value, so a conversion that fails writes nothing to its
    // field.
    EXPECT_DOUBLE_EQ(m.dm->parametros.PORCENTAJE_MINIMO_LEGAL, 0.5);
    EXPECT_EQ(m.dm->parametros.CORRIMIENTO_VENCIMIENTO, 15)
        << "a key after the failed one was loaded";

    // At creation the same failure reaches the user as an error message.
    Module atStart(withValue("FECHA_HASTA_COEFICIENTE", "1991-04-01"));
    // The message is "Parámetro KEY = 'value': " followed by the toDate message. The field is left
    // at zeroDate(), so creation goes on after reporting.
    atStart.dialogs.expectError(
        "Parámetro FECHA_HASTA_COEFICIENTE = '1991-04-01': '1991-04-01' no es una fecha válida");
    EXPECT_EQ(atStart.create().parametros.FECHA_HASTA_COEFICIENTE, store::Parameters::zeroDate());
}

// Removing the file of TValores_indices_act stops every parameter from loading: all fields keep
// their defaults and no dialog is shown.
TEST(Parameters, WithATableFileMissingNothingLoadsAndNothingIsSaid) {
    Module m;
    ASSERT_TRUE(QFile::remove(m.db.path("TValores_indices_act.DB")));
    const store::Parameters& p = m.create().parametros;
    EXPECT_EQ(p.CANT_ANIO_LIQUIDABLES, 0);
    EXPECT_EQ(p.MONEDA_VIGENTE, "");
    EXPECT_TRUE(m.dialogs.shown.empty());
}

// The admin program imports a CSV into TParametros. Its parametros command then lists, in load
// order, each key with its value written in the program's formats, the date day first. A value
// that does not convert ("diez") gives exit status 1 and names the key on the error output.
TEST(Parameters, AdminPrintsWhatTheProgramLoads) {
    TestDatabase db;
    db.load("TParametros", kParams);
    QTemporaryDir tmp;
    const QString csv = QDir(tmp.path()).filePath("parametros.csv");
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(withValue("MONEDA_VIGENTE", "PES"));
    f.close();
    const fixtures::AdminRun imported =
        fixtures::runAdmin({"importar", "TParametros", csv, "--dir", db.dir()});
    ASSERT_EQ(imported.status, 0) << imported.err.toStdString();
    const fixtures::AdminRun listed = fixtures::runAdmin({"parametros", "--dir", db.dir()});
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.out, "CANT_ANIO_LIQUIDABLES=20\nCANT_ANIO_POR_AVALUO=10\n"
                          "PORCENTAJE_MINIMO_LEGAL=0.5\nCORRIMIENTO_VENCIMIENTO=15\n"
                          "MONEDA_VIGENTE=PES\nFECHA_HASTA_COEFICIENTE=01/04/1991\n");

    db.load("TParametros", withValue("CANT_ANIO_POR_AVALUO", "diez"));
    const fixtures::AdminRun refused = fixtures::runAdmin({"parametros", "--dir", db.dir()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.contains("CANT_ANIO_POR_AVALUO"));
}

// Only rows flagged 'N' are removed; 'S' and empty flags stay. The master links of TOperaciones
// and TIntervinientes are cleared so that the walks at the end see every row, not only one
// master's details.
TEST(DiscardUnaccepted, RemovesOnlyRowsMarkedN) {
    Module m;
    m.db.load("TRetenidos", "Retenido_id,Cuit_doc,Importado\n1,11,N\n2,22,S\n3,33,\n");
    m.db.load("TOperaciones", "Operacion_id,Agente_id,Acepto\n10,1,N\n11,1,S\n12,1,\n");
    m.db.load("TIntervinientes", "Operacion_id,Retenido_id,Acepto\n10,2,N\n11,2,S\n12,3,\n");
    TDModulo& dm = m.create();
    dm.TOperaciones->setMaster(nullptr, {}, {});
    dm.TIntervinientes->setMaster(nullptr, {}, {});
    dm.discardUnaccepted();
    // This lists the column for every row, sorted and joined with commas, so the check does not
    // depend on the order the table walks its rows.
    auto ids = [](store::Table& t, const char* column) {
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << t.field(column).asText();
        out.sort();
        return out.join(',');
    };
    EXPECT_EQ(ids(*dm.TRetenidos, "Retenido_id"), "2,3");
    EXPECT_EQ(ids(*dm.TOperaciones, "Operacion_id"), "11,12");
    EXPECT_EQ(ids(*dm.TIntervinientes, "Operacion_id"), "11,12");
}
