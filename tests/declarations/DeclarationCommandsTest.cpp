// SPDX-License-Identifier: GPL-3.0-or-later
// tramvel-admin declarar, exportar and verificar-dra on test databases, and verificar-dra's
// refusal of each kind of damage to a file the writers wrote.
#include "declarations/ExportCheck.h"
#include "declarations/ExportFile.h"
#include "fixtures/AdminRun.h"
#include "fixtures/DeclarationData.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

using fixtures::runAdmin;

// Parses the command's standard output. If the output is not a JSON object, object() is empty, so
// the lookups that follow yield defaults and the expectations fail instead of crashing.
QJsonObject json(const QByteArray& out) {
    return QJsonDocument::fromJson(out).object();
}

// Uses EXPECT rather than ASSERT so the helper can still return a value; a file that does not open
// yields an empty array and the caller's comparison fails.
QByteArray readAll(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// QFile's WriteOnly truncates, so each call replaces the whole file; the damage loop depends on
// this, rewriting the same path for every case.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(DeclararCommand, StoresTheSameTotalsAsTheScreenAndRefusesWithTheRulesWords) {
    fixtures::TestDatabase db;
    fixtures::loadDeclarationRows(db, fixtures::pendingOperationRows());
    // --hoy fixes the command's today, so the year rule does not depend on the clock. --mes gives
    // the month that becomes the declaration's Anticipo.
    const QStringList base{"declarar", "--dir", db.dir(), "--hoy", "15/01/2008", "--mes", "1"};

    auto r = runAdmin(base + QStringList{"--anio", "2005"});
    EXPECT_EQ(r.status, 1);
    // The text is the one the rules test expects from the dialog, with '\n' where the dialog has
    // '\r', and it is prefixed with the program name.
    EXPECT_EQ(r.err, QString::fromUtf8("tramvel-admin: No es posible Declarar Operaciones con Años "
                                       "menores a 2006\nYa que no se poseen avaluos de "
                                       "automotores para esos Años.\n\nVerifique.\n"));

    // The stored totals match those NewDeclaration checks through the screen, 300.12 from the
    // 300.125 tie included.
    r = runAdmin(base + QStringList{"--anio", "2008"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QJsonObject stored = json(r.out);
    EXPECT_EQ(stored["Anio"].toInt(), 2008);
    EXPECT_EQ(stored["Anticipo"].toInt(), 1);
    EXPECT_EQ(stored["Total_sujeto_retencion"].toDouble(), 300.12);
    EXPECT_EQ(stored["Total_retenido"].toDouble(), 3.8);
    EXPECT_EQ(stored["Total_intereses"].toDouble(), 0.1);
    EXPECT_EQ(stored["Total_recargo_x_mora"].toDouble(), 0.2);
    EXPECT_EQ(stored["Total_Impuesto_sellos"].toDouble(), 3.5);
    EXPECT_EQ(stored["operaciones"].toInt(), 3);

    // The first run stamped every pending operation, so the same command now finds nothing to
    // declare and refuses.
    r = runAdmin(base + QStringList{"--anio", "2008"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tramvel-admin: No es posible Generar Declaraciones sin Operaciones "
                     "Generadas.\n");
}

TEST(DeclararCommand, IncompletePendingOperationsRefuseIt) {
    fixtures::TestDatabase db;
    auto rows = fixtures::pendingOperationRows();
    // Blanks the receipt number of the first loaded row's operation. With no screen to complete
    // it, the command refuses where the dialog would ask.
    rows.front().second.replace(",0000000012,", ",,");
    fixtures::loadDeclarationRows(db, rows);
    const auto r = runAdmin(
        {"declarar", "--dir", db.dir(), "--hoy", "15/01/2008", "--anio", "2008", "--mes", "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, QString::fromUtf8("tramvel-admin: No es Posible generar la Declaración si "
                                       "posee Operaciones sin\nNúmero de Recibo y/o Patentes.\n"));
}

TEST(ExportarCommand, WritesTheWorkedExampleThatVerificarAccepts) {
    fixtures::TestDatabase db;
    fixtures::loadDeclarationRows(db, fixtures::workedExampleRows());
    QTemporaryDir dest;
    auto r = runAdmin(
        {"exportar", "--dir", db.dir(), "--anio", "2007", "--mes", "12", "--destino", dest.path()});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // The name is the diskette number 1 followed by the pass code, as exportFileName(1, pass)
    // builds it in ExportFileTest.
    const QString path = QDir(dest.path()).filePath("16869796261.dra");
    // Standard output carries only the written path.
    EXPECT_EQ(r.out.trimmed(), path.toUtf8());
    EXPECT_TRUE(readAll(path).startsWith("DJTELVORAV2.3\r\nGVXMI\r\n'100','2007','12',"));

    // verificar-dra reads the file back and reports its pass code, check code, a count per record
    // type, and each total per record that carries it.
    r = runAdmin({"verificar-dra", path});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QJsonObject check = json(r.out);
    EXPECT_EQ(check["codigo_pase"].toString(), "6869796261");
    EXPECT_EQ(check["codigo_verificacion"].toString(), "GVXMI");
    const QJsonObject records = check["registros"].toObject();
    EXPECT_EQ(records["120"].toInt(), 3);
    EXPECT_EQ(records["121"].toInt(), 4);
    EXPECT_EQ(records["130"].toInt(), 3);
    const QJsonObject totals = check["totales"].toObject();
    // Record 100's total withheld is the same as the sum the 120 records give, both as text.
    EXPECT_EQ(totals["Total_retenido"].toObject()["100"].toString(), "123.46");
    EXPECT_EQ(totals["Total_retenido"].toObject()["120"].toString(), "123.46");
    EXPECT_EQ(totals["Total_sujeto_retencion"].toObject()["120"].toString(), "12345.67");

    // No declaration exists for month 10, so the command fails naming the agent and the period.
    r = runAdmin(
        {"exportar", "--dir", db.dir(), "--anio", "2007", "--mes", "10", "--destino", dest.path()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tramvel-admin: No existe la declaración del agente 1 para 10/2007.\n");
}

TEST(ExportarCommand, SpansSimulatedDiskettesThatVerificarReadsAsOneSet) {
    fixtures::TestDatabase db;
    fixtures::loadDeclarationRows(db, fixtures::largeDeclarationRows());
    QTemporaryDir dest;
    // --disquete sets the size of each simulated diskette. The output lists one path per diskette,
    // in disco-N directories and named with the diskette number first.
    auto r = runAdmin({"exportar", "--dir", db.dir(), "--anio", "2007", "--mes", "12", "--destino",
                       dest.path(), "--disquete", "1457664"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QStringList paths = QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(paths.size(), 2);
    EXPECT_TRUE(paths[0].startsWith(QDir(dest.path()).filePath("disco-1/1")));
    EXPECT_TRUE(paths[1].startsWith(QDir(dest.path()).filePath("disco-2/2")));
    // Every file but the last ends with a D00 record naming the diskette that follows.
    EXPECT_TRUE(readAll(paths[0]).endsWith("'D00','2';\r\n"));

    // Given together, the files are read as one set, and only one D00 record is counted.
    r = runAdmin(QStringList{"verificar-dra"} + paths);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(json(r.out)["registros"].toObject()["D00"].toInt(), 1);

    // The first file alone is refused, and the message names the diskette it continues on.
    r = runAdmin({"verificar-dra", paths[0]});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("sigue en el disco 2")) << r.err.toStdString();

    // With a size of 100000 the export fails.
    r = runAdmin({"exportar", "--dir", db.dir(), "--anio", "2007", "--mes", "12", "--destino",
                  dest.path(), "--disquete", "100000"});
    EXPECT_EQ(r.status, 1);
}

TEST(VerificarDra, RejectsEachKindOfDamageAndAcceptsWhatTheFormatLeavesFree) {
    fixtures::DeclarationModule m(fixtures::workedExampleRows());
    QByteArray good;
    // The good file is joined from buildDeclarationFile's lines, the same bytes the writers put on
    // disk.
    for (const auto& l : declarations::buildDeclarationFile(*m.dm, {1, 2007, 12}).lines)
        good += l.bytes;
    QTemporaryDir dir;
    // The name carries the pass code that the contents must match; the rename at the end changes
    // only the name.
    const QString path = QDir(dir.path()).filePath("16869796261.dra");
    writeFile(path, good);
    EXPECT_NO_THROW(declarations::checkExportFiles({path}));

    struct Damage {
        const char* what;
        QByteArray from, to;
        // The fault is a text the refusal message must contain; nullptr means the file is
        // accepted.
        const char* fault; // null: the file is accepted
    };
    // Each case swaps the first occurrence of one text of the good file for another. Some cases
    // delete a line or duplicate one, and these still have to hold as the counting and pairing
    // rules see them.
    const Damage damages[] = {
        {"bare LF", "GVXMI\r\n", "GVXMI\n", "CR LF"},
        {"no final CR LF", "Eof\r\n", "Eof", "CR LF"},
        {"header", "DJTELVORAV2.3", "DJTELVORAV2.2", "encabezado"},
        {"check code", "GVXMI\r\n", "GVXMJ\r\n", "verificación"},
        {"check code in 110", "'GVXMI','SAN JUAN'", "'GVXMJ','SAN JUAN'", "registro 110"},
        {"field count", "'4.71','0','0','4.71';", "'4.71','0','4.71';", "campos"},
        {"unquoted field", "'PEREZ, JUAN','C','20123456786';", "'PEREZ, JUAN',C,'20123456786';",
         "mal formado"},
        {"single quote not doubled", "O''HIGGINS", "O'HIGGINS", "mal formado"},
        {"party before its operation", "'120','0000000123'",
         "'121','A','C','1';\r\n'120','0000000123'", "121 sin su operación"},
        {"operation after the parties list", "'130','GOMEZ",
         "'120','0000000126','06/12/2007','S','06/12/"
         "2007','','','1','','','','','','','','1','0','1','1','1','0','1','0','0','1';\r\n'130','"
         "GOMEZ",
         "120 fuera de lugar"},
        {"no Eof", "Eof\r\n", "", "falta Eof"},
        {"line after Eof", "Eof\r\n", "Eof\r\nEof\r\n", "Eof no es la última"},
        {"undefined byte", "PEREZ", "PER\x81Z", "0x81"},
        {"float not in shortest form", "'12.3'", "'12.30'", "forma más corta"},
        {"receipt number", "'0000000124'", "'124'", "diez dígitos"},
        {"date", "'05/12/2007','N','05/12/2007'", "'05/12/2007','N','2007-12-05'", "fecha"},
        {"totals not those of the pass code", "'12345.67'", "'12345.68'", "código de pase"},
        {"unknown record", "'121','GOMEZ", "'122','GOMEZ", "desconocido"},
        {"float with an exponent where the plain form is due", "'4.71','0','0','4.71';",
         "'4.71','1.2345e-05','0','4.71';", "forma más corta"},
        {"control character in a text", "SAN MARTIN", "SAN\tMARTIN",
         "línea 4: el campo 5 tiene un carácter de control (U+0009)"},
        {"operation without parties", "'121','GOMEZ ANULADO','D','12345678';\r\n", "",
         "línea 10: la operación no tiene partes"},
        {"the same party twice in one operation", "'121','PEREZ, JUAN','C','20123456786';\r\n",
         "'121','PEREZ, JUAN','C','20123456786';\r\n'121','PEREZ, JUAN','C','20123456786';\r\n",
         "ya es parte de esta operación"},
        {"a party without its withheld-party record",
         "'130','GOMEZ ANULADO','D','12345678','','','','';\r\n", "",
         "línea 11: el documento D 12345678 no tiene su registro 130"},
        {"a withheld party of no operation", "'130','GOMEZ ANULADO','D','12345678'",
         "'130','GOMEZ ANULADO','D','12345679'", "no es parte de ninguna operación"},
        {"a withheld party twice", "'130','GOMEZ ANULADO','D','12345678','','','','';\r\n",
         "'130','GOMEZ ANULADO','D','12345678','','','','';\r\n'130','GOMEZ "
         "ANULADO','D','12345678','','','','';\r\n",
         "ya tiene su registro 130"},
        {"a withheld party named otherwise", "'130','GOMEZ ANULADO'", "'130','GOMEZ ANULADA'",
         "se llama \"GOMEZ ANULADO\""},
        // What the format leaves free, and totals that do not add up, which are told, not
        // refused.
        {"plain float from 0.00001", "'4.71','0','0','4.71';", "'4.71','0.000012345','0','4.71';",
         nullptr},
        {"plain float below 0.00001", "'4.71','0','0','4.71';", "'4.71','0.0000012','0','4.71';",
         nullptr},
        {"exponent below 0.00001", "'4.71','0','0','4.71';", "'4.71','1.2e-06','0','4.71';",
         nullptr},
        {"declared interest that is not the operations' sum", "'12345.67','1.5',",
         "'12345.67','1.75',", nullptr},
    };
    for (const Damage& d : damages) {
        QByteArray bad = good;
        // If the fixture no longer contains the text, the replacement would do nothing and the
        // case would test the good file, so the loop stops.
        ASSERT_TRUE(bad.contains(d.from)) << d.what;
        // Only the first occurrence changes; texts such as "Eof\r\n" occur once, while a party
        // name occurs several times.
        bad.replace(bad.indexOf(d.from), d.from.size(), d.to);
        writeFile(path, bad);
        if (!d.fault) {
            EXPECT_NO_THROW(declarations::checkExportFiles({path})) << d.what;
            continue;
        }
        // A try block rather than EXPECT_THROW, because the message itself has to be checked.
        try {
            declarations::checkExportFiles({path});
            // ADD_FAILURE, not FAIL, so a wrongly accepted case does not end the loop.
            ADD_FAILURE() << "accepted: " << d.what;
        } catch (const declarations::ExportError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(d.fault)))
                << d.what << ": " << e.message().toStdString();
            // Each message begins with the file name, so within a set of files it points at the
            // one at fault.
            EXPECT_TRUE(e.message().startsWith("16869796261.dra")) << d.what;
        }
    }

    // A file named for another pass code.
    writeFile(path, good);
    const QString renamed = QDir(dir.path()).filePath("16869796262.dra");
    // The contents are good, but the name's pass code no longer matches the one the totals give.
    QFile::rename(path, renamed);
    EXPECT_THROW(declarations::checkExportFiles({renamed}), declarations::ExportError);
    // The command prints the offending name in its error.
    const auto r = runAdmin({"verificar-dra", renamed});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("16869796262.dra")) << r.err.toStdString();
}

} // namespace
