// SPDX-License-Identifier: GPL-3.0-or-later
// The import takes only what the program itself would write, and a file of any length in
// bounded memory.
#include "fixtures/AdminRun.h"
#include "fixtures/Sanitizer.h"
#include "fixtures/TestDatabase.h"
#include "store/Catalog.h"
#include "store/CsvTable.h"
#include "store/EngineError.h"
#include "store/Query.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

namespace {

// Opens a connection just for the export; it is released when the function returns.
QByteArray exported(fixtures::TestDatabase& db, const char* table) {
    auto conn = db.open();
    return store::exportCsv(*conn, store::tableDef(table));
}

} // namespace

TEST(CsvImport, RefusesWhatTheProgramWouldNeverWriteWithTheLine) {
    const QByteArray header = "Retenido_id,Razon_social,Tipo_doc,Cuit_doc,Domicilio,Importado\n";
    const QByteArray good = header + "1,PEÑA,C,20123456786,CALLE 1,S\n";
    struct Case {
        const char* what;
        QByteArray row;
        const char* message; // after "Línea 3: "
    };
    const std::vector<Case> cases = {
        {"NUL in a name", QByteArray("2,PE\0A,C,1,,S\n", 14), "carácter de control (U+0000)"},
        {"tab in an address", "2,ANA,C,1,\"CALLE\t1\",S\n", "carácter de control (U+0009)"},
        {"line break in a name", "2,\"ANA\nMARIA\",C,1,,S\n", "carácter de control (U+000A)"},
        {"C1 control", "2,ANA\xC2\x85,C,1,,S\n", "carácter de control (U+0085)"},
        {"emoji in a name", "2,ANA \xF0\x9F\x98\x80,C,1,,S\n", "(U+1F600)"},
        {"Greek in an address", "2,ANA,C,1,\xCE\xB1,S\n", "(U+03B1)"},
        {"flag other than S or N", "2,ANA,C,1,,s\n", "'s' de Importado no es \"S\" ni \"N\""},
        {"byte order mark inside a field",
         "2,AN\xEF\xBB\xBF"
         "A,C,1,,S\n",
         "U+FEFF"},
        {"byte order mark opening a field",
         "2,\xEF\xBB\xBF"
         "ANA,C,1,,S\n",
         "U+FEFF"},
    };
    fixtures::TestDatabase db;
    db.load("TRetenidos", good);
    const QByteArray before = exported(db, "TRetenidos");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh connection for each case; it is reset before the table is read back, so the
        // check reads what was stored after the refused import.
        auto conn = db.open();
        try {
            store::importCsv(*conn, store::tableDef("TRetenidos"), good + c.row);
            ADD_FAILURE() << "accepted";
        } catch (const store::EngineError& e) {
            EXPECT_TRUE(e.message().startsWith("Línea 3: ")) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message)))
                << e.message().toStdString();
        }
        conn.reset();
        EXPECT_EQ(exported(db, "TRetenidos"), before);
    }

    // What is allowed: a leading byte order mark, an empty flag, Windows-1252 letters and
    // symbols, and any character in a table whose texts never reach the export file.
    const QString name = QStringLiteral("ÑANDÚ € Œ “AÑO” ©");
    // A byte order mark before the header is skipped. An empty unquoted Importado is stored as
    // null, which is why the flag check lets it through. Windows-1252 letters and symbols survive
    // the round trip in the name.
    auto conn = db.open();
    store::importCsv(*conn, store::tableDef("TRetenidos"),
                     "\xEF\xBB\xBF" + header + "1,\"" + name.toUtf8() + "\",C,20123456786,,\n");
    // TMarcas_Modelos takes Greek and an emoji that TRetenidos refused above.
    store::importCsv(*conn, store::tableDef("TMarcas_Modelos"),
                     "COD_MARCA_MOD,DESCRIPCION\nAB1,\"ΑΛΦΑ \xF0\x9F\x98\x80\"\n");
    store::Query q(*conn, "select Razon_social, Importado from TRetenidos");
    q.open();
    EXPECT_EQ(q.value("Razon_social").asText(), name);
    EXPECT_TRUE(q.value("Importado").isNull());
}

TEST(CsvImport, TheFlagsOfEveryTableAcceptOnlySOrN) {
    fixtures::TestDatabase db;
    auto conn = db.open();
    const auto refused = [&](const char* table, const QByteArray& csv) {
        try {
            store::importCsv(*conn, store::tableDef(table), csv);
        } catch (const store::EngineError& e) {
            return e.message().startsWith("Línea 2: ");
        }
        return false;
    };
    // X, Si, lowercase n, 1, T and ? are each refused in some flag column; only the last call,
    // with S and N, must import.
    EXPECT_TRUE(refused("TOperaciones", "Operacion_id,Agente_id,Anulado\n1,1,X\n"));
    EXPECT_TRUE(refused("TOperaciones", "Operacion_id,Agente_id,Acepto\n1,1,Si\n"));
    EXPECT_TRUE(refused("TIntervinientes", "Operacion_id,Retenido_id,Acepto\n1,1,n\n"));
    EXPECT_TRUE(refused("TActividades", "Codigo_actividad,Divisible,Periodo_desde\n1,1,200001\n"));
    EXPECT_TRUE(refused("TAgentes", "Agente_id,Exento_de_minimo\n1,T\n"));
    EXPECT_TRUE(refused("TDecl_juradas", "Agente_id,Anio,Anticipo,Presentada\n1,2024,1,?\n"));
    EXPECT_FALSE(refused("TActividades",
                         "Codigo_actividad,Divisible,Carga_manual,Periodo_desde\n1,S,N,200001\n"));
}

// A child process imports a quarter of a million operations; its peak memory is what the
// system reports for the children this test waited for.
TEST(CsvImport, AQuarterMillionRowsImportInBoundedMemory) {
    // The sanitizer build, which does not weigh the memory, imports a share of the rows.
    const int rows = fixtures::rounds(250000);
    QTemporaryDir tmp;
    const QString csvPath = QDir(tmp.path()).filePath("operaciones.csv");
    {
        QFile f(csvPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Operacion_id,Agente_id,Numero_comprobante,Codigo_actividad,Fecha_operacion,"
                "Base_imponible,Impuesto_sellos,Acepto,Anulado,Desc_actividad\n");
        // Row i has Operacion_id and Numero_comprobante both equal to i. Base_imponible is 1000 +
        // i mod 5000 plus ".50" and the stamp tax is 10 + i mod 70 plus ".75". For example, i =
        // 5001 gives 1001.50 and 41.75. The quoted description with its comma makes every row take
        // the quoted-field path.
        for (int i = 1; i <= rows; ++i)
            f.write(QStringLiteral("%1,1,%1,0000001,15/03/2024,%2.50,%3.75,S,N,"
                                   "\"TRANSFERENCIA DE DOMINIO, AUTOMOTOR USADO\"\n")
                        .arg(i)
                        .arg(1000 + i % 5000)
                        .arg(10 + i % 70)
                        .toUtf8());
    }
    fixtures::TestDatabase db;
    const fixtures::AdminRun run =
        fixtures::runAdmin({QStringLiteral("importar"), QStringLiteral("TOperaciones"), csvPath,
                            QStringLiteral("--dir"), db.dir()});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // RUSAGE_CHILDREN reports the largest peak resident set among children that were waited for.
    // ru_maxrss is in kilobytes on Linux, so dividing by 1024 gives megabytes.
    rusage children{};
    ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &children), 0);
    const long peakMegabytes = children.ru_maxrss / 1024;
#ifndef __SANITIZE_ADDRESS__
    // Under ASan the peak is mostly its shadow memory and the quarantine of freed blocks.
    EXPECT_LT(peakMegabytes, 100) << peakMegabytes << " MB";
#endif
    // The peak goes into the test report even where the bound is not checked.
    RecordProperty("peak_megabytes", static_cast<int>(peakMegabytes));

    auto conn = db.open();
    store::Query count(*conn, "select count(*) as n, max(Numero_comprobante) as last "
                              "from TOperaciones");
    count.open();
    // With ids 1 to rows, a count equal to rows and a maximum equal to rows mean no row was lost
    // or duplicated and the last one arrived.
    EXPECT_EQ(count.value("n").asInt(), rows);
    EXPECT_EQ(count.value("last").asInt(), rows);
}
