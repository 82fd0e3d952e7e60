// SPDX-License-Identifier: GPL-3.0-or-later
// tramvel-admin as office staff run it: init, import and export of tables.
#include "fixtures/AdminRun.h"
#include "fixtures/TestDatabase.h"
#include "store/Catalog.h"
#include "store/Crypto.h"
#include "store/Table.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

using fixtures::AdminRun;

// Keeps the tests reading like the command lines staff type; the result carries the exit status
// and both output streams.
AdminRun admin(const QStringList& args) {
    return fixtures::runAdmin(args);
}

// Writes data under name in dir and returns the full path. The results of open and write are not
// checked.
QString writeTemp(const QTemporaryDir& dir, const QString& name, const QByteArray& data) {
    const QString path = QDir(dir.path()).filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(data);
    return path;
}

// Reads the table's shipped CSV from data/reference in the source tree. A file that cannot be
// opened gives an empty array, which fails the comparison it feeds.
QByteArray shipped(const QString& table) {
    QFile f(QStringLiteral(TRAMVEL_SOURCE_DIR "/data/reference/%1.csv").arg(table));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

// Round trip over the whole catalog: init must create every table's file, and exporting each table
// must give back its shipped CSV byte for byte, so nothing is dropped or reformatted on the way
// in.
TEST(Admin, InitBuildsEveryTableFromTheShippedDataAndExportsItBackExactly) {
    QTemporaryDir tmp;
    const QString dir = QDir(tmp.path()).filePath("Base");
    const AdminRun init = admin({"init", dir});
    ASSERT_EQ(init.status, 0) << init.err.toStdString();
    for (const store::TableDef& t : store::catalog()) {
        SCOPED_TRACE(t.name.toStdString());
        EXPECT_TRUE(QFile::exists(QDir(dir).filePath(t.fileName())));
        const AdminRun exported = admin({"exportar-tabla", t.name, "--dir", dir});
        ASSERT_EQ(exported.status, 0) << exported.err.toStdString();
        EXPECT_EQ(exported.out, shipped(t.name));
    }
    // A second init on a directory that already holds table files must refuse with status 1 rather
    // than build over them.
    const AdminRun again = admin({"init", dir});
    EXPECT_EQ(again.status, 1);
    EXPECT_TRUE(again.err.contains("ya contiene archivos de tablas")) << again.err.toStdString();
}

// Outside tools open the files with the documented raw key.
TEST(Admin, TheSqlcipherShellOpensAnInitialisedDatabaseWithTheRawKey) {
    QTemporaryDir tmp;
    ASSERT_EQ(admin({"init", tmp.path()}).status, 0);
    QProcess shell;
    shell.start("sqlcipher", {QDir(tmp.path()).filePath("TMeses.DB")});
    ASSERT_TRUE(shell.waitForStarted());
    shell.write("PRAGMA key = \"x'" + store::deriveKeyHex("tolv_marquenas", "Korvane", 64000) +
                "'\";\nSELECT Mes FROM TMeses WHERE Nro_mes = 12;\n");
    shell.closeWriteChannel();
    shell.waitForFinished();
    EXPECT_EQ(shell.readAllStandardOutput().trimmed(), "Diciembre");
}

// The file mixes a comma inside quotes, a quoted empty name, doubled quotes in an address, a field
// holding a single space and empty unquoted fields. The export must reproduce it exactly, so a
// quoted empty string and an absent value stay distinct through the store.
TEST(Admin, ImportReplacesRowsAndKeysContinueAfterTheHighest) {
    fixtures::TestDatabase db;
    QTemporaryDir tmp;
    const QByteArray csv =
        "Retenido_id,Razon_social,Tipo_doc,Cuit_doc,Domicilio,Cp,Localidad,Provincia,Importado\n"
        "7,\"PEREZ, ANA\",C,20123456786,,2000,ROSARIO,SANTA FE,S\n"
        "41,\"\",D,12345678,\"CALLE \"\"A\"\" 1\",,,\" \",\n";
    const AdminRun imp =
        admin({"importar", "TRetenidos", writeTemp(tmp, "r.csv", csv), "--dir", db.dir()});
    ASSERT_EQ(imp.status, 0) << imp.err.toStdString();
    const AdminRun exp = admin({"exportar-tabla", "tretenidos", "--dir", db.dir()});
    ASSERT_EQ(exp.status, 0);
    EXPECT_EQ(exp.out, csv);

    // After the import the highest key is 41. A row appended through store::Table without a
    // Retenido_id must get 42, following the imported maximum rather than the row count of 2.
    auto conn = db.open();
    store::Table t(*conn, store::tableDef("TRetenidos"));
    t.open();
    t.append();
    t.field("Cuit_doc").setValue("30111111118");
    t.post();
    EXPECT_EQ(t.field("Retenido_id").asInt(), 42);
}

TEST(Admin, BadRowsAreRefusedWithTheirLineAndTheTableIsLeftUnchanged) {
    const QByteArray good = "Nro_mes,Mes\n1,Enero\n2,Febrero\n";
    struct Case {
        const char* what;
        QByteArray csv;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"unknown column", "Nro_mes,Mes,Color\n1,Enero,rojo\n", "Línea 1"},
        {"text too long", "Nro_mes,Mes\n1,Enero\n2,Febrero es un mes demasiado largo\n", "Línea 3"},
        {"number with comma", "Nro_mes,Mes\n1,Enero\n\"2,5\",Feb\n", "Línea 3"},
        {"smallint out of range", "Nro_mes,Mes\n40000,Enero\n", "Línea 2"},
        {"duplicate key", "Nro_mes,Mes\n1,Enero\n1,Otra vez\n", "Línea 3"},
        {"short row", "Nro_mes,Mes\n1\n", "Línea 2"},
        {"unclosed quote", "Nro_mes,Mes\n1,\"Enero\n", "Línea 2"},
    };
    fixtures::TestDatabase db;
    db.load("TMeses", good);
    QTemporaryDir tmp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AdminRun r =
            admin({"importar", "TMeses", writeTemp(tmp, "m.csv", c.csv), "--dir", db.dir()});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
        EXPECT_EQ(admin({"exportar-tabla", "TMeses", "--dir", db.dir()}).out, good);
    }
    const QByteArray dates = "Agente_id,Anio,Anticipo\n";
    db.load("TDecl_juradas", dates);
    const AdminRun badDate =
        admin({"importar", "TCotizaciones_monedas",
               writeTemp(tmp, "c.csv", "moneda,fecha_desde,COTIZACION\n$,2024-01-31,1\n"), "--dir",
               db.dir()});
    EXPECT_EQ(badDate.status, 1);
    EXPECT_TRUE(badDate.err.contains("Línea 2")) << badDate.err.toStdString();
}

// A party of operation 5 exists. Importing a file with only operation 6 would leave it without its
// operation, so the import is refused, and the export still has two newlines: the header and the
// old row.
TEST(Admin, ImportRefusesToLeavePartiesWithoutTheirOperation) {
    fixtures::TestDatabase db;
    db.load("TOperaciones", "Operacion_id,Agente_id\n5,1\n");
    db.load("TIntervinientes", "Operacion_id,Retenido_id\n5,1\n");
    QTemporaryDir tmp;
    const AdminRun r =
        admin({"importar", "TOperaciones", writeTemp(tmp, "o.csv", "Operacion_id,Agente_id\n6,1\n"),
               "--dir", db.dir()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(admin({"exportar-tabla", "TOperaciones", "--dir", db.dir()}).out.count('\n'), 2);
}

// Missing arguments, an unknown command, an unknown table and importar without a file must all
// exit with status 1 and a stderr message that starts with the program's name.
TEST(Admin, UsageAndUnknownTablesAreSpanishErrors) {
    const std::vector<QStringList> bad = {
        {}, {"volar"}, {"exportar-tabla", "TNoExiste", "--dir", "/tmp"}, {"importar", "TMeses"}};
    for (const QStringList& args : bad) {
        const AdminRun r = admin(args);
        EXPECT_EQ(r.status, 1) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.startsWith("tramvel-admin: ")) << r.err.toStdString();
    }
}

// The agent's CUIT and a withheld party's of type C head the declaration and its export file:
// an import stores none that fails the check digit.
TEST(Admin, ImportRefusesAnInvalidCuitWithItsLine) {
    // The check digit is enforced for party type C and for agents. The same wrong digits pass
    // under type D, and a leading zero fails even though the number has eleven digits.
    const QByteArray parties =
        "Retenido_id,Razon_social,Tipo_doc,Cuit_doc,Domicilio,Cp,Localidad,Provincia\n";
    const QByteArray agents = "Agente_id,Razon_social,Cuit\n";
    struct Case {
        const char* what;
        const char* table;
        QByteArray csv;
        const char* refusal; // empty when the file is imported
    };
    const std::vector<Case> cases = {
        {"party C, wrong check digit", "TRetenidos",
         parties + "1,A,C,20123456786,X,1,R,P\n2,B,C,20123456787,X,1,R,P\n",
         "Línea 3: el número de C.U.I.T. 20123456787 no es válido."},
        {"party C, leading zero", "TRetenidos", parties + "1,A,C,01234567892,X,1,R,P\n",
         "Línea 2: el número de C.U.I.T. 01234567892 no es válido."},
        {"party D with the same digits", "TRetenidos", parties + "1,A,D,20123456787,X,1,R,P\n", ""},
        {"party C, valid", "TRetenidos", parties + "1,A,C,20111111112,X,1,R,P\n", ""},
        {"agent, wrong check digit", "TAgentes", agents + "1,REGISTRO,20111111113\n",
         "Línea 2: el número de C.U.I.T. 20111111113 no es válido."},
        {"agent, valid", "TAgentes", agents + "1,REGISTRO,20111111112\n", ""},
    };
    QTemporaryDir tmp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fixtures::TestDatabase db;
        // Each case gets a fresh database and exports the table before and after the import. A
        // refusal must leave the export unchanged, and an accepted file must change it.
        const QByteArray before = admin({"exportar-tabla", c.table, "--dir", db.dir()}).out;
        const AdminRun r =
            admin({"importar", c.table, writeTemp(tmp, "t.csv", c.csv), "--dir", db.dir()});
        const QByteArray after = admin({"exportar-tabla", c.table, "--dir", db.dir()}).out;
        // An empty refusal marks a file that is expected to import.
        if (*c.refusal) {
            EXPECT_EQ(r.status, 1);
            EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.refusal))) << r.err.toStdString();
            EXPECT_EQ(after, before);
        } else {
            EXPECT_EQ(r.status, 0) << r.err.toStdString();
            EXPECT_NE(after, before);
        }
    }
}
