// SPDX-License-Identifier: GPL-3.0-or-later
#include "declarations/ExportFile.h"
#include "declarations/ExportCheck.h"
#include "declarations/ExportWriters.h"
#include "declarations/PassCode.h"
#include "declarations/RecordText.h"
#include "fixtures/DeclarationData.h"
#include "store/Query.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using declarations::DeclarationKey;
using fixtures::DeclarationModule;

// Agent 1's declaration for 12/2007, the period the worked-example rows declare.
const DeclarationKey kDecember2007{1, 2007, 12};

QByteArray readAll(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// Each line already ends in CR LF, so joining the lines' bytes gives the whole file.
QByteArray joined(const declarations::DeclarationFile& file) {
    QByteArray all;
    for (const auto& l : file.lines)
        all += l.bytes;
    return all;
}

// Records what the writers show on the export screen.
struct RecordingView : declarations::ExportView {
    void setStatus(const QString& text) override { statuses << text; }
    void step() override { ++steps; }
    void finish() override { ++finished; }
    QStringList statuses;
    int steps = 0;
    int finished = 0;
};

TEST(PassCode, PairsMapIntoTheCodeRange) {
    // Pairs already in the range (80, 33, 50) stay as they are; the others map as listed, for
    // example 81 to 62 and 00 to 48.
    const std::pair<const char*, const char*> cases[] = {{"80", "80"}, {"33", "33"}, {"81", "62"},
                                                         {"99", "80"}, {"32", "80"}, {"00", "48"},
                                                         {"20", "68"}, {"50", "50"}};
    for (const auto& [pair, mapped] : cases)
        EXPECT_EQ(declarations::mapPair(QString::fromLatin1(pair)), QString::fromLatin1(mapped))
            << pair;
}

TEST(PassCode, WorkedExample) {
    const QString pass =
        declarations::passCode({QStringLiteral("20000000001"), 2007, 12, 12345.67, 123.46});
    EXPECT_EQ(pass, "6869796261");
    EXPECT_EQ(declarations::checkCode(pass), "GVXMI");
    // The first argument of exportFileName is the diskette number, which the Diskettes tests vary.
    EXPECT_EQ(declarations::exportFileName(1, pass), "16869796261.dra");
}

TEST(PassCode, NonNumbersStopTheComputation) {
    // A letter in the identifier throws ConversionError rather than giving a code; an 8-digit pass
    // code throws as well.
    EXPECT_THROW(declarations::passCode({QStringLiteral("20A00000001"), 2007, 12, 1, 1}),
                 declarations::ConversionError);
    EXPECT_THROW(declarations::checkCode(QStringLiteral("68697962")),
                 declarations::ConversionError);
}

TEST(RecordText, ValuesAndQuoting) {
    using namespace declarations::record;
    // The cases show rounding to 15 significant digits with trailing zeros dropped: 0.1 + 0.2
    // prints "0.3" and 12.299999999999999 prints "12.3". Negative zero prints "0". Magnitudes from
    // 0.00001 up to 123456789012345 stay plain, while 0.000001 and 1e15 take an exponent.
    const std::pair<double, const char*> floats[] = {
        {1234.5, "1234.5"},
        {100, "100"},
        {0, "0"},
        {-0.0, "0"},
        {0.05, "0.05"},
        {12.3, "12.3"},
        {12.299999999999999, "12.3"},
        {-3.25, "-3.25"},
        {123456789012345.0, "123456789012345"},
        {0.1 + 0.2, "0.3"},
        {0.0001, "0.0001"},
        {0.00001, "0.00001"},
        {0.000012345, "0.000012345"},
        {-0.0000999, "-0.0000999"},
        {0.000099999999999999999, "0.0001"},
        {0.0000123456789012345678, "0.0000123456789012346"},
        {0.000001, "1e-06"},
        {1e15, "1e+15"}};
    for (const auto& [v, text] : floats)
        EXPECT_EQ(floatText(v), QString::fromLatin1(text)) << text;
    // Receipt numbers are left-padded with zeros to ten digits.
    EXPECT_EQ(receiptText(123), "0000000123");
    EXPECT_EQ(intText(-42), "-42");
    EXPECT_EQ(dateText(QDate(2007, 3, 5)), "05/03/2007");
    // An invalid date gives an empty field.
    EXPECT_EQ(dateText(QDate()), "");
    // dateText agrees with Qt's dd/MM/yyyy for every day from 1899-12-25 through 2100, and for the
    // out-of-range years that follow.
    for (QDate d(1899, 12, 25); d.year() < 2101; d = d.addDays(1))
        ASSERT_EQ(dateText(d), d.toString(QStringLiteral("dd/MM/yyyy")));
    for (const QDate d : {QDate(999, 1, 2), QDate(10000, 11, 30), QDate(-44, 3, 15)})
        EXPECT_EQ(dateText(d), d.toString(QStringLiteral("dd/MM/yyyy")));
    // line() quotes each field, doubles every single quote, joins the fields with commas and ends
    // with ';'; the CR LF is not part of it.
    EXPECT_EQ(line({"121", "O'HIGGINS", "", "x''"}), "'121','O''HIGGINS','','x''''';");

    QStringList fields;
    // parse is the inverse of line(): it undoes the doubling and fills the fields.
    ASSERT_TRUE(parse(QStringLiteral("'121','O''HIGGINS','','x''''';"), fields));
    EXPECT_EQ(fields, (QStringList{"121", "O'HIGGINS", "", "x''"}));
    // Refused: a missing ';', text after ';', an unquoted field, a stray quote, an empty unquoted
    // field, and an empty line.
    for (const char* bad : {"'121','a'", "'121','a';x", "'121',a;", "'12'1';", "'1',,'2';", ""})
        EXPECT_FALSE(parse(QString::fromLatin1(bad), fields)) << bad;
}

TEST(ExportFile, WorkedExampleByteForByte) {
    DeclarationModule m(fixtures::workedExampleRows());
    const auto file = declarations::buildDeclarationFile(*m.dm, kDecember2007);
    // Layout: header, check code, record 100, record 110, then each 120 operation followed by its
    // 121 parties, then all 130 withheld parties, then Eof. The hex escapes are single
    // Windows-1252 bytes, and each literal with "\xCD" is split before the "A" so the escape does
    // not take that letter as a hex digit.
    const QByteArray expected =
        "DJTELVORAV2.3\r\n"
        "GVXMI\r\n"
        "'100','2007','12','12345.67','1.5','2.25','119.71','123.46';\r\n"
        "'110','REGISTRO SECCIONAL N\xB0 1','20000000001','0000001','SAN MARTIN 123','SAN JUAN',"
        "'5400','SAN JUAN','O''HIGGINS 45','RIVADAVIA','5400','GVXMI','SAN JUAN';\r\n"
        "'120','0000000123','03/12/2007','N','01/12/2007','16/12/2007','0000004567','0000001','01',"
        "'2005','1200','FIA','PAL','ABC','123','12000','0','100','1','50','0','115','1.5','2.25',"
        "'118.75';\r\n"
        "'121','D''ANGELO MAR\xCD"
        "A','C','27234567891';\r\n"
        "'121','PEREZ, JUAN','C','20123456786';\r\n"
        "'120','0000000124','05/12/2007','N','05/12/2007','','','0000005','','','','','','XYZ',"
        "'987','345.67','0','12.3','2','0','0','4.71','0','0','4.71';\r\n"
        "'121','PEREZ, JUAN','C','20123456786';\r\n"
        "'120','0000000125','06/12/2007','S','06/12/2007','21/12/2007','0000004570','0000001','01',"
        "'2010','1000','FIA','PAL','DEF','456','5000','0','100','1.5','50','0','75','0','0','75';"
        "\r\n"
        "'121','GOMEZ ANULADO','D','12345678';\r\n"
        "'130','PEREZ, JUAN','C','20123456786','BELGRANO 10','5400','SAN JUAN','SAN JUAN';\r\n"
        "'130','D''ANGELO MAR\xCD"
        "A','C','27234567891','AV. LIBERTADOR 1.500','5425','RAWSON',"
        "'SAN JUAN';\r\n"
        "'130','GOMEZ ANULADO','D','12345678','','','','';\r\n"
        "Eof\r\n";
    EXPECT_EQ(joined(file), expected);
    EXPECT_EQ(file.passCode, "6869796261");

    // The directory writer writes exactly those bytes under the file's own name, stepping the
    // bar once per line and once more per operation, and leaves nothing else behind.
    QTemporaryDir dir;
    RecordingView view;
    // Returns the full path, built from the directory and exportFileName(1, passCode).
    const QString path = declarations::writeToDirectory(file, dir.path(), view);
    EXPECT_EQ(path, QDir(dir.path()).filePath("16869796261.dra"));
    EXPECT_EQ(readAll(path), expected);
    // Hidden entries are listed too, so a leftover temporary file would make the test fail.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"16869796261.dra"});
    // Fifteen lines plus three operations.
    EXPECT_EQ(view.steps, 15 + 3);
    EXPECT_EQ(view.statuses, (QStringList{"Cargando Operaciones Practicadas ",
                                          "Cargando Retenidos de la Declaración "}));
    EXPECT_EQ(view.finished, 1);
}

// The check code is read from the file, not fixed, since these totals give another pass code. With
// no operations, record 100 leaves three fields empty and Eof follows record 110 directly.
TEST(ExportFile, DeclarationWithoutOperations) {
    DeclarationModule m(
        DeclarationModule::Rows{{"TDecl_juradas", "Agente_id,Anio,Anticipo,Rectificativa,"
                                                  "Total_sujeto_retencion,Total_retenido\n"
                                                  "1,2008,1,0,0,0\n"}});
    const auto file = declarations::buildDeclarationFile(*m.dm, {1, 2008, 1});
    const QString check = file.checkCode;
    EXPECT_EQ(joined(file), "DJTELVORAV2.3\r\n" + check.toLatin1() + "\r\n" +
                                "'100','2008','1','0','','','','0';\r\n"
                                "'110','REGISTRO SECCIONAL N\xB0 1','20000000001','0000001',"
                                "'SAN MARTIN 123','SAN JUAN','5400','SAN JUAN','O''HIGGINS 45',"
                                "'RIVADAVIA','5400','" +
                                check.toLatin1() + "','SAN JUAN';\r\nEof\r\n");
}

TEST(ExportFile, CheckCodeWithAQuoteIsDoubledOnlyInsideTheAgentRecord) {
    // Pass code pair 36 + offset 3 gives the quote. With C = 3600000000 and nothing else the
    // intermediate number starts 36...
    QByteArray agent = fixtures::kDeclarationAgent;
    // Swaps only the identifier, so the rest of the agent record stays as in the shared fixture.
    agent.replace("20000000001", "36000000001");
    DeclarationModule m(
        DeclarationModule::Rows{{"TAgentes", agent},
                                {"TDecl_juradas", "Agente_id,Anio,Anticipo,Rectificativa,"
                                                  "Total_sujeto_retencion,Total_retenido\n"
                                                  "1,2008,1,0,0,0\n"}});
    const auto file = declarations::buildDeclarationFile(*m.dm, {1, 2008, 1});
    // ASSERT, because the checks that follow only make sense when the quote is there.
    ASSERT_TRUE(file.checkCode.startsWith(QLatin1Char('\''))) << file.checkCode.toStdString();
    // The check-code line is written raw, undoubled.
    EXPECT_EQ(file.lines[1].bytes, file.checkCode.toLatin1() + "\r\n");
    QString doubled = file.checkCode;
    doubled.replace("'", "''");
    // The 110 record quotes its fields, so there the same code has its quote doubled.
    EXPECT_TRUE(file.lines[3].bytes.contains(",'" + doubled.toLatin1() + "','SAN JUAN';\r\n"));
}

TEST(ExportFile, UnencodableTextStopsBeforeAnyFileNamingTableRowAndCharacter) {
    // The import refuses such a text, so it is stored as another program could store it.
    DeclarationModule m(fixtures::workedExampleRows());
    // Writes the name directly with an update, so the text reaches the table unchecked.
    store::Query stored(m.dm->database(),
                        "update TRetenidos set Razon_social = :p_razon where Retenido_id = 3");
    stored.setParam(
        0, store::Value(QString::fromUtf8("G\xC3\x96MEZ \xC4\x80NULADO"))); // Ö fits, Ā not
    stored.execSql();
    // The build throws before any line is written. The message names the field, the table, the
    // row's key and the character with its code point, and uses '\r' as its line break.
    try {
        declarations::buildDeclarationFile(*m.dm, kDecember2007);
        FAIL() << "the export went on";
    } catch (const declarations::ExportError& e) {
        EXPECT_EQ(e.message(),
                  QString::fromUtf8("No se puede generar la declaración: el campo Razon_social de "
                                    "la tabla TRetenidos (Retenido_id 3) contiene el carácter "
                                    "\"Ā\" (U+0100), que Windows-1252 no admite.\rCorrija el dato "
                                    "y vuelva a generarla."));
    }
}

// Amounts no screen admits but a table may hold: the run stops naming the field, whether the
// amount is a declaration's total (which the pass code also reads) or an operation's.
TEST(ExportFile, AnAmountTooLargeForTheFileStopsItNamingTableRowAndField) {
    // One total of a declaration and one amount of the first operation of the period, each too
    // large for the file.
    const struct {
        const char* update;
        const char* named;
    } cases[] = {
        {"update TDecl_juradas set Total_retenido = 1e20",
         "el campo Total_retenido de la tabla TDecl_juradas (Anio 2007) vale 1e+20"},
        {"update TOperaciones set Base_imponible = 1e308 where Operacion_id = (select "
         "min(Operacion_id) from TOperaciones where Anio = 2007 and Anticipo = 12)",
         "el campo Base_imponible de la tabla TOperaciones (Operacion_id"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.update);
        DeclarationModule m(fixtures::workedExampleRows());
        // The temporary query runs the update at once and is then dropped.
        store::Query(m.dm->database(), QString::fromLatin1(c.update)).execSql();
        try {
            declarations::buildDeclarationFile(*m.dm, kDecember2007);
            ADD_FAILURE() << "the export went on";
        } catch (const declarations::ExportError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.named)))
                << e.message().toStdString();
        }
    }
}

// Builds the large declaration file once for the whole suite. The tests only read it, so they
// share it; TearDownTestSuite frees it.
class Diskettes : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        module_ = new DeclarationModule(fixtures::largeDeclarationRows());
        file_ = new declarations::DeclarationFile(
            declarations::buildDeclarationFile(*module_->dm, kDecember2007));
        // If the file fit on one diskette, the tests could not reach a second one.
        ASSERT_GT(file_->bytes(), fixtures::kBlankDiskette); // more than one diskette holds
    }
    static void TearDownTestSuite() {
        delete file_;
        delete module_;
    }
    // Bytes of the lines before line k.
    static std::int64_t before(std::size_t k) {
        std::int64_t n = 0;
        for (std::size_t i = 0; i < k; ++i)
            n += file_->lines[i].bytes.size();
        return n;
    }
    static QByteArray lines(std::size_t from, std::size_t to) {
        QByteArray out;
        for (std::size_t i = from; i < to; ++i)
            out += file_->lines[i].bytes;
        return out;
    }
    // The first line that starts beyond what an empty diskette holds before its threshold.
    static std::size_t lineNearThreshold() {
        std::size_t k = 0;
        while (before(k) < 1'447'400)
            ++k;
        return k;
    }
    static QString name(int disk) { return declarations::exportFileName(disk, file_->passCode); }

    static DeclarationModule* module_;
    static declarations::DeclarationFile* file_;
};
DeclarationModule* Diskettes::module_ = nullptr;
declarations::DeclarationFile* Diskettes::file_ = nullptr;

TEST_F(Diskettes, ALineGoesToTheNextDisketteWhenTheFreeSpaceIsAtMost10240) {
    using Action = fixtures::DisketteOperator::Action;
    const std::size_t k = lineNearThreshold();
    const QByteArray continuation = "'D00','2';\r\n";
    struct Case {
        std::int64_t freeBeforeLineK;
        std::size_t firstLineOnDisk2;
    };
    // The diskette is given before(k) + freeBeforeLineK bytes of free space, so exactly that much
    // is left when line k is due. With 10,241 free, line k still goes on disk 1 and disk 2 starts
    // at k + 1; with 10,240, line k itself moves.
    for (const Case c : {Case{10'241, k + 1}, Case{10'240, k}}) {
        fixtures::FakeDiskettes drive;
        drive.insert(before(k) + c.freeBeforeLineK);
        // A full diskette left in the drive gets the request again.
        fixtures::DisketteOperator user(drive, {Action::LeaveFullDisk, Action::InsertBlank});
        RecordingView view;
        EXPECT_EQ(declarations::writeToDiskettes(*file_, drive, user, view),
                  declarations::DisketteResult::Complete);
        ASSERT_EQ(drive.disks.size(), 2u);
        // Disk 1 holds the lines up to the split plus the D00 record naming disk 2.
        EXPECT_EQ(drive.disks[0].files.at(name(1)), lines(0, c.firstLineOnDisk2) + continuation);
        EXPECT_EQ(drive.disks[1].files.at(name(2)), lines(c.firstLineOnDisk2, file_->lines.size()));
        // Both requests ask for disk 2, since the first one was not met.
        EXPECT_EQ(user.captions, (QStringList{"Rótulo - Disco N° 2", "Rótulo - Disco N° 2"}));
        EXPECT_EQ(view.finished, 1);
    }
}

TEST_F(Diskettes, TheSetReadsBackAsTheDirectoryFile) {
    using Action = fixtures::DisketteOperator::Action;
    fixtures::FakeDiskettes drive;
    drive.insert(fixtures::kBlankDiskette);
    fixtures::DisketteOperator user(drive, {Action::InsertBlank});
    RecordingView view;
    ASSERT_EQ(declarations::writeToDiskettes(*file_, drive, user, view),
              declarations::DisketteResult::Complete);
    QTemporaryDir dir;
    QStringList paths;
    QByteArray withoutContinuation;
    for (std::size_t d = 0; d < drive.disks.size(); ++d) {
        const QByteArray bytes = drive.disks[d].files.at(name(static_cast<int>(d + 1)));
        // Each diskette keeps some free space after its file.
        EXPECT_GT(drive.disks[d].free, 0);
        withoutContinuation +=
            d + 1 < drive.disks.size() ? bytes.left(bytes.lastIndexOf("'D00'")) : bytes;
        QFile f(QDir(dir.path()).filePath(name(static_cast<int>(d + 1))));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        paths << f.fileName();
    }
    EXPECT_EQ(withoutContinuation, joined(*file_));
    // Written to a directory under their own names, the diskette files pass the verifier as one
    // set.
    const auto check = declarations::checkExportFiles(paths);
    EXPECT_EQ(check.files, 2);
    EXPECT_EQ(check.records.at("120"), 480);
    EXPECT_EQ(check.records.at("121"), 4800);
    EXPECT_EQ(check.records.at("130"), 4800);
    EXPECT_EQ(check.records.at("D00"), 1);
    // Every line of the sequence steps the bar, and every operation once more.
    EXPECT_EQ(view.steps, static_cast<int>(file_->lines.size()) + 480);
}

TEST_F(Diskettes, CancelAtTheSecondDisketteKeepsTheFirstComplete) {
    using Action = fixtures::DisketteOperator::Action;
    fixtures::FakeDiskettes drive;
    drive.insert(fixtures::kBlankDiskette);
    // The operator cancels at the first request, which is the one for disk 2.
    fixtures::DisketteOperator user(drive, {Action::Cancel});
    RecordingView view;
    EXPECT_EQ(declarations::writeToDiskettes(*file_, drive, user, view),
              declarations::DisketteResult::Cancelled);
    ASSERT_EQ(drive.disks.size(), 1u);
    // Disk 1 is complete, D00 trailer included, even though disk 2 was never written.
    EXPECT_TRUE(drive.disks[0].files.at(name(1)).endsWith("'D00','2';\r\n"));
    EXPECT_EQ(drive.created, 1);
    EXPECT_EQ(view.finished, 1);
}

TEST_F(Diskettes, AFirstDisketteNotEmptyEnoughOrMissingGetsNothing) {
    // 1,457,600 bytes free on the first diskette is not enough, and -1 leaves the drive empty; in
    // both cases the result is NoRoom and no file is created.
    for (const std::int64_t free : {std::int64_t{1'457'600}, std::int64_t{-1}}) {
        fixtures::FakeDiskettes drive;
        if (free >= 0) drive.insert(free);
        fixtures::DisketteOperator user(drive, {});
        RecordingView view;
        EXPECT_EQ(declarations::writeToDiskettes(*file_, drive, user, view),
                  declarations::DisketteResult::NoRoom);
        EXPECT_EQ(drive.created, 0);
    }
}

TEST_F(Diskettes, AWriteErrorEndsTheWriterWithoutAFileUnderItsName) {
    fixtures::FakeDiskettes drive;
    drive.insert(fixtures::kBlankDiskette);
    // The fake drive fails partway through the first file.
    drive.failAfter = 5000;
    fixtures::DisketteOperator user(drive, {});
    RecordingView view;
    EXPECT_THROW(declarations::writeToDiskettes(*file_, drive, user, view),
                 declarations::ExportError);
    // The partial file does not remain under its name, and the view is still finished.
    EXPECT_TRUE(drive.disks[0].files.empty());
    EXPECT_EQ(view.finished, 1);
}

TEST(DirectoryWriter, AnUnwritableDirectoryIsAnErrorAndLeavesNoFile) {
    DeclarationModule m(fixtures::workedExampleRows());
    const auto file = declarations::buildDeclarationFile(*m.dm, kDecember2007);
    QTemporaryDir dir;
    // The target is a subdirectory that does not exist.
    const QString missing = QDir(dir.path()).filePath("no-existe");
    declarations::SilentExportView view;
    EXPECT_THROW(declarations::writeToDirectory(file, missing, view), declarations::ExportError);
    // The writer throws rather than creating the missing directory.
    EXPECT_FALSE(QDir(missing).exists());
}

} // namespace
