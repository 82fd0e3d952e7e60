// SPDX-License-Identifier: GPL-3.0-or-later
// Spoiled CSV files, filter texts, amounts and export files, many of each from fixed seeds:
// each ends in a Spanish refusal that changed nothing, or in a result that reads back right.
#include "declarations/ExportCheck.h"
#include "declarations/ExportFile.h"
#include "declarations/Failures.h"
#include "fixtures/AdminRun.h"
#include "fixtures/DeclarationData.h"
#include "fixtures/TestDatabase.h"
#include "reliability/HostileSupport.h"
#include "reports/amounts/AmountTexts.h"
#include "store/Catalog.h"
#include "store/Csv.h"
#include "store/CsvTable.h"
#include "store/Database.h"
#include "store/EngineError.h"
#include "store/Filter.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>

using hostile::Mutator;
using hostile::Trial;

namespace {

// Texts that stand for dates and numbers no column can hold, and the quoting and encoding
// that CSV readers get wrong.
const std::vector<QByteArray> kCsvTokens = {"31/02/2024",
                                            "29/02/2023",
                                            "00/01/2000",
                                            "32/13/2024",
                                            "01/01/0000",
                                            "1/1/2024",
                                            "01/01/99999",
                                            "01-01-2024",
                                            "1e309",
                                            "-1e309",
                                            "NaN",
                                            "inf",
                                            "1.7976931348623157e308",
                                            "4.9e-324",
                                            "99999999999999999999",
                                            "-9223372036854775809",
                                            "2147483648",
                                            "32768",
                                            "-32769",
                                            "0x1F",
                                            "1,5",
                                            " 1",
                                            "+1",
                                            "--1",
                                            "1.",
                                            ".5",
                                            "\"\"",
                                            "\"a\"\"b\"",
                                            "\"",
                                            "\"\r\n\"",
                                            "S",
                                            "N",
                                            "s",
                                            "\xC3\x28",
                                            "\xEF\xBB\xBF",
                                            "\xED\xA0\x80",
                                            "\xF4\x90\x80\x80",
                                            QByteArray(1, '\0'),
                                            "\xE2\x82\xAC",
                                            "\xE2\x80\x8B",
                                            "\xC3\xB1",
                                            ",,,,",
                                            "\n",
                                            "\r",
                                            "\r\n",
                                            "\t",
                                            "\x1b[0m",
                                            "'; DROP TABLE TOperaciones; --"};

// The logical content of every table, as the export writes it.
QByteArray tablesDigest(store::Database& db) {
    // Any change to any table's exported text changes the SHA-256, so a round can compare all
    // tables before and after an import through one value.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const store::TableDef& t : store::catalog())
        hash.addData(store::exportCsv(db, t));
    return hash.result();
}

// The parser's record count less the header, so a header with two rows gives 2.
int dataRecords(const QByteArray& csv) {
    return static_cast<int>(store::csv::parse(csv).size()) - 1;
}

} // namespace

TEST(HostileInput, CsvImportsRefuseWithTheLineOrImportEveryRowAsWritten) {
    const auto result = hostile::runIsolated(60, [](Trial& trial) {
        fixtures::TestDatabase files;
        // The worked-example rows come as table and CSV pairs; six shipped tables are added to
        // them, and every seed is both loaded and kept as mutation material.
        const auto rows = fixtures::workedExampleRows();
        fixtures::loadDeclarationRows(files, rows);
        std::vector<std::pair<QString, QByteArray>> seeds(rows.begin(), rows.end());
        for (const char* table : {"TActividades", "TCotizaciones_monedas", "TValores_indices_act",
                                  "TParametros", "TTipos_Automotores", "TActividades_Agentes"})
            seeds.emplace_back(table, store::shippedCsv(store::tableDef(table)));
        // Each seed's CSV text is also passed to mutate as its third argument, alongside the
        // tokens.
        std::vector<QByteArray> samples;
        for (const auto& [table, csv] : seeds)
            samples.push_back(csv);
        // Loaded before the database is opened, so the first round starts from these rows.
        for (const auto& [table, csv] : seeds)
            files.load(table, csv);
        const auto db = files.open();

        Mutator mutator(20261213);
        for (int i = 0; i < hostile::rounds(800); ++i) {
            trial.begin(i);
            const auto& [table, seed] = seeds[mutator.below(static_cast<int>(seeds.size()))];
            const store::TableDef& def = store::tableDef(table);
            const QByteArray input = mutator.mutate(seed, kCsvTokens, samples);
            // Covers every table, so a refused import is held to changing none of them, not only
            // the target table.
            const QByteArray before = tablesDigest(*db);
            try {
                // An EngineError is a refusal and must be Spanish with no change; any other
                // std::exception is a failure in itself.
                store::importCsv(*db, def, input);
            } catch (const store::EngineError& e) {
                if (!hostile::isSpanishRefusal(e.message()))
                    trial.fail(QStringLiteral("%1: rechazo sin mensaje claro: %2")
                                   .arg(table, e.message()));
                if (tablesDigest(*db) != before)
                    trial.fail(QStringLiteral("%1: el rechazo cambió los datos (%2)")
                                   .arg(table, e.message()));
                continue;
            } catch (const std::exception& e) {
                trial.fail(QStringLiteral("%1: %2").arg(table, QString::fromUtf8(e.what())));
                continue;
            }
            // Taken: every record is a row, and the rows read back as the same text.
            trial.taken();
            // One row per data record: the export's record count must equal the input's, both
            // without the header.
            const QByteArray exported = store::exportCsv(*db, def);
            if (dataRecords(exported) != dataRecords(input))
                trial.fail(QStringLiteral("%1: %2 registros dieron %3 filas")
                               .arg(table)
                               .arg(dataRecords(input))
                               .arg(dataRecords(exported)));
            try {
                // Importing the export and exporting again must give the same bytes, so what was
                // taken is a fixed point of export and import.
                store::importCsv(*db, def, exported);
                if (store::exportCsv(*db, def) != exported)
                    trial.fail(
                        QStringLiteral("%1: las filas importadas no se leen igual").arg(table));
                // The seed is imported again so the table holds the seed's rows, not this round's,
                // when the next round begins.
                store::importCsv(*db, def, seed);
            } catch (const store::EngineError& e) {
                trial.fail(QStringLiteral("%1: lo exportado de lo importado no se importa: %2")
                               .arg(table, e.message()));
            }
        }
    });
    hostile::expectNoFailures("CSV import", result);
}

namespace {

// A pipe: `start`, then `unit` repeated up to `end` bytes in all (64 MiB: a file that goes on
// and on). Like any pipe it tells nothing of what is to come until it is read.
class PipedCsv : public QIODevice {
public:
    // Serves `start`, then `unit` over and over, until `end` bytes have been served in all; the
    // device opens itself read-only so it can go straight to importCsv.
    PipedCsv(QByteArray start, QByteArray unit = "x", qint64 end = 64 << 20)
        : start_(std::move(start)), unit_(std::move(unit)), end_(end) {
        open(QIODevice::ReadOnly);
    }
    // Being sequential, the device gives the reader no size to look ahead at; only reading shows
    // what comes.
    bool isSequential() const override { return true; }
    // Bytes handed out so far, which the test reads to bound how far the importer went.
    qint64 served = 0;

protected:
    qint64 readData(char* data, qint64 max) override {
        qint64 n = 0;
        for (; n < max && served < end_; ++n, ++served) {
            // k is the position past `start`: with "Nro_mes,Mes\n1," of 14 bytes and unit "A",
            // byte 14 has k=0 and is the first A, and later bytes cycle through `unit` by k modulo
            // its size.
            const qint64 k = served - start_.size();
            data[n] = k < 0 ? start_[served] : unit_[k % unit_.size()];
        }
        // With nothing left, -1 reports the end of the stream; otherwise the count of bytes just
        // served.
        return n == 0 ? -1 : n;
    }
    // Writes are refused; the device is read-only.
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray start_, unit_;
    qint64 end_;
};

} // namespace

TEST(HostileInput, APipeIsReadToItsEndAndARecordThatNeverEndsIsRefusedEarly) {
    const fixtures::TestDatabase files;
    const auto db = files.open();
    const std::pair<const char*, const char*> cases[] = {
        {"1,", "A"}, {"1,\"", "A"}, {"1,\"", "A\n"}, {"1", ",1"}, {"", ","}, {"1,\"", "\"\""}};
    for (const auto& [start, unit] : cases) {
        SCOPED_TRACE(std::string(start) + "|" + unit);
        PipedCsv in(QByteArray("Nro_mes,Mes\n") + start, unit);
        try {
            store::importCsv(*db, store::tableDef("TMeses"), in);
            ADD_FAILURE() << "imported";
        } catch (const store::EngineError& e) {
            EXPECT_TRUE(e.message().startsWith("Línea 2: el registro supera 1 MiB"))
                << e.message().toStdString();
        }
        // 4 << 20 is 4 MiB, far below the pipe's 64 MiB, showing the record was refused before the
        // stream was read through.
        EXPECT_LT(in.served, 4 << 20);
    }
    // A pipe that ends is read to its end like a file.
    const QByteArray months = "Nro_mes,Mes\n1,ENERO\n2,FEBRERO\n";
    // `end` is the text's own length, so this pipe ends right after the last newline and `unit` is
    // never served.
    PipedCsv piped(months, "x", months.size());
    store::importCsv(*db, store::tableDef("TMeses"), piped);
    EXPECT_EQ(store::exportCsv(*db, store::tableDef("TMeses")), months);
}

namespace {

// A column as the test knows it: the name to write in a filter and its field kind.
struct FilterColumnDef {
    const char* name;
    store::FieldKind kind;
};

// Seven columns, one for each field kind the filter test binds, among them a name with a space.
const FilterColumnDef kFilterColumns[] = {
    {"Anio", store::FieldKind::Integer},        {"Anticipo", store::FieldKind::SmallInt},
    {"Presentada", store::FieldKind::Text},     {"Razon social", store::FieldKind::Text},
    {"Importe", store::FieldKind::Float},       {"Fecha_operacion", store::FieldKind::Date},
    {"Operacion_id", store::FieldKind::AutoInc}};

// Maps a written column name to the quoted SQL name and kind, ignoring case: "importe" resolves to
// "Importe" as Float. Any other name throws FilterError with a Spanish message, which the test's
// catch then counts as a refusal.
store::FilterColumn resolveFilterColumn(const QString& written) {
    for (const FilterColumnDef& c : kFilterColumns)
        if (written.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return {u'"' + QLatin1String(c.name) + u'"', c.kind};
    throw store::FilterError(QStringLiteral("Campo desconocido en el filtro: ") + written);
}

// Whether `sql` is made only of the columns, the operators, the placeholders and the
// keywords: a literal that reached the text would leave something else behind.
bool onlyStructure(QString sql) {
    // Each quoted column name becomes a space: "Anio" = ? AND ("Anticipo" IS NULL) becomes = ? AND
    // ( IS NULL), which the pattern accepts; a leftover 2024 or 'S' would not match.
    for (const FilterColumnDef& c : kFilterColumns)
        sql.replace(u'"' + QLatin1String(c.name) + u'"', QStringLiteral(" "));
    static const QRegularExpression rest(
        QStringLiteral("^(\\s|\\(|\\)|\\?|=|<>|<=|>=|<|>|AND|OR|NOT|IS|NULL)*$"));
    return rest.match(sql).hasMatch();
}

} // namespace

TEST(HostileInput, FilterTextsAreRefusedOrBecomeSqlWithEveryLiteralBound) {
    const std::vector<QByteArray> seeds = {
        "Anio = 2024 AND (Anticipo IS NULL OR Presentada = 'S')",
        "[Razon social] <> 'O''HIGGINS' OR NOT Importe >= 12.5",
        "Fecha_operacion < '31/12/2007' AND Fecha_operacion >= \"01/12/2007\"",
        "NOT (Anio <> 2007) AND Operacion_id != 3",
        "Presentada = NULL OR Presentada IS NOT NULL",
        "((Anio > -1))",
        "importe <= -0.5 or anticipo = 12"};
    const std::vector<QByteArray> tokens = {"'",
                                            "\"",
                                            "[",
                                            "]",
                                            "(",
                                            ")",
                                            "((((((((((",
                                            "))))))))",
                                            "AND",
                                            "OR",
                                            "NOT",
                                            "IS",
                                            "NULL",
                                            "=",
                                            "<>",
                                            "!=",
                                            "<=",
                                            ">=",
                                            "''",
                                            "'31/02/2024'",
                                            "1e309",
                                            "9223372036854775808",
                                            "2147483648",
                                            "-32769",
                                            "1.5",
                                            "0x10",
                                            "--",
                                            "/*",
                                            ";",
                                            "\\",
                                            "'; DROP TABLE t; --",
                                            "\xC3\xB1",
                                            "\xFF",
                                            QByteArray(1, '\0'),
                                            "Anio",
                                            "[Razon social]",
                                            "[",
                                            "Desconocido"};
    // An in-memory table with the seven columns untyped, used only to prepare each WHERE clause
    // produced and count its placeholders.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw,
                           "CREATE TABLE t (\"Anio\", \"Anticipo\", \"Presentada\", "
                           "\"Razon social\", \"Importe\", \"Fecha_operacion\", \"Operacion_id\")",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    Mutator mutator(7);
    int tried = 0, taken = 0;
    // `tried` rises with every round, refused ones included; `taken` only with texts that gave
    // SQL.
    for (int i = 0; i < hostile::rounds(20000); ++i, ++tried) {
        const QByteArray input =
            mutator.mutate(seeds[mutator.below(static_cast<int>(seeds.size()))], tokens, seeds);
        const QString text = QString::fromUtf8(input);
        SCOPED_TRACE(input.toStdString());
        std::vector<store::Value> binds;
        QString sql;
        try {
            // Parsing, resolving columns and writing SQL all happen inside this try; toSql fills
            // `binds` as it writes.
            sql = store::Filter::parse(text).toSql(resolveFilterColumn, binds);
        } catch (const store::FilterError& e) {
            // ASSERT ends the whole test at the first refusal that is not a Spanish message.
            ASSERT_TRUE(hostile::isSpanishRefusal(e.message())) << e.message().toStdString();
            continue;
        }
        ++taken;
        // An empty SQL text is taken but gives nothing to prepare, so the round stops here.
        if (sql.isEmpty()) continue;
        ASSERT_TRUE(onlyStructure(sql)) << sql.toStdString();
        const QByteArray query = "SELECT count(*) FROM t WHERE " + sql.toUtf8();
        sqlite3_stmt* st = nullptr;
        // Preparing must succeed and the placeholder count must equal the binds given, so every ?
        // has exactly one value.
        ASSERT_EQ(sqlite3_prepare_v2(raw, query.constData(), -1, &st, nullptr), SQLITE_OK)
            << query.toStdString();
        EXPECT_EQ(sqlite3_bind_parameter_count(st), static_cast<int>(binds.size()));
        sqlite3_finalize(st);
    }
    sqlite3_close(raw);
    std::cout << "[ hostile ] filter texts: " << tried << " inputs tried, " << taken << " taken"
              << std::endl;
}

namespace {

// Reads the words of Numero_en_Letras back into the number.
std::int64_t wordsValue(const QString& words) {
    static const std::map<QString, int> units = {{"UN", 1},
                                                 {"UNO", 1},
                                                 {"DOS", 2},
                                                 {"TRES", 3},
                                                 {"CUATRO", 4},
                                                 {"CINCO", 5},
                                                 {"SEIS", 6},
                                                 {"SIETE", 7},
                                                 {"OCHO", 8},
                                                 {"NUEVE", 9},
                                                 {"DIEZ", 10},
                                                 {"ONCE", 11},
                                                 {"DOCE", 12},
                                                 {"TRECE", 13},
                                                 {"CATORCE", 14},
                                                 {"QUINCE", 15},
                                                 {"VEINTE", 20},
                                                 {"TREINTA", 30},
                                                 {"CUARENTA", 40},
                                                 {"CINCUENTA", 50},
                                                 {"SESENTA", 60},
                                                 {"SETENTA", 70},
                                                 {"OCHENTA", 80},
                                                 {"NOVENTA", 90},
                                                 {"CIEN", 100},
                                                 {"CIENTO", 100},
                                                 {"DOSCIENTOS", 200},
                                                 {"TRESCIENTOS", 300},
                                                 {"CUATROCIENTOS", 400},
                                                 {"QUINIENTOS", 500},
                                                 {"SEISCIENTOS", 600},
                                                 {"SETECIENTOS", 700},
                                                 {"OCHOCIENTOS", 800},
                                                 {"NOVECIENTOS", 900}};
    // Reads left to right: `group` sums units, tens and hundreds; MIL moves group times 1000 into
    // `thousands`, a bare MIL counting as one thousand; MILLON or MILLONES moves thousands plus
    // group times a million into `total`. For 2147483647, DOS MIL CIENTO CUARENTA Y SIETE MILLONES
    // gives thousands 2000, then group 147, then total 2147000000.
    std::int64_t total = 0, thousands = 0, group = 0;
    int sign = 1;
    for (QString w : words.split(u' ', Qt::SkipEmptyParts)) {
        // Cero returns 0 at once, whatever else the words hold; the amount test passes zero in
        // that spelling.
        if (w == QLatin1String("Cero")) return 0;
        if (w == QLatin1String("MENOS")) {
            sign = -1;
        } else if (w == QLatin1String("Y")) {
        } else if (w == QLatin1String("MIL")) {
            thousands += (group == 0 ? 1 : group) * 1000;
            group = 0;
        } else if (w == QLatin1String("MILLON") || w == QLatin1String("MILLONES")) {
            total += (thousands + group == 0 ? 1 : thousands + group) * 1'000'000;
            thousands = group = 0;
        } else {
            int tens = 0;
            // DIECI and VEINTI are stripped, adding 10 or 20 to the units word left: DIECISIETE
            // gives 17, VEINTIDOS 22. The length test, over 5 letters for DIECI and over 6 for
            // VEINTI, keeps a word after the prefix.
            for (const char* prefix : {"DIECI", "VEINTI"})
                if (w.startsWith(QLatin1String(prefix)) && w.size() > 6 - (prefix[0] == 'D')) {
                    tens = prefix[0] == 'D' ? 10 : 20;
                    w = w.mid(static_cast<qsizetype>(std::strlen(prefix)));
                }
            const auto it = units.find(w);
            // An unknown word returns the smallest int64, which no expected value in these tests
            // equals, so the check fails and shows the words.
            if (it == units.end()) return std::numeric_limits<std::int64_t>::min();
            group += tens + it->second;
        }
    }
    return sign * (total + thousands + group);
}

double randomAmount(Mutator& m) {
    std::mt19937& rng = m.engine();
    // Five kinds of amount, each drawn about a fifth of the time.
    switch (m.below(5)) {
    case 0: { // any bit pattern: NaN, infinities, subnormals
        // Any 64-bit pattern read as a double.
        std::uint64_t bits = (static_cast<std::uint64_t>(rng()) << 32) | rng();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    case 1: // cents and thousandths as typed, on the edges of a cent
        // A whole number from -100000000 to 99999999 divided by 10 to a power from 0 to 4:
        // 23456789 over 1000 gives 23456.789.
        return static_cast<double>(static_cast<std::int64_t>(rng() % 200000000) - 100000000) /
               std::pow(10.0, m.below(5));
    case 2:
        // A 32-bit value scaled by 2 to a power from -20 to 59 with a random sign, reaching far
        // past 1e12, where the words check below is skipped.
        return std::ldexp(static_cast<double>(rng()), m.below(80) - 20) * (m.chance(50) ? 1 : -1);
    case 3:
        // A whole number below 100000 plus a multiple of 0.005 up to 0.995, then moved one
        // representable step toward 0 or toward 1e300, so it sits just beside a half cent: 7 plus
        // 3 times 0.005 lands next to 7.015.
        return std::nextafter(std::round(static_cast<double>(rng() % 100000)) +
                                  0.005 * m.below(200),
                              m.chance(50) ? 0.0 : 1e300);
    default:
        // Below 1000 and always ending in .995, the last half cent before a whole unit.
        return static_cast<double>(rng() % 1000) + 0.995;
    }
}

} // namespace

TEST(HostileInput, AmountsInFiguresAndWordsReadBackAsTheAmount) {
    Mutator m(42);
    // The words must end in " con N/100.", N the cents, possibly signed; capture 1 holds the words
    // of the whole part.
    static const QRegularExpression monto(QStringLiteral("^(.*) con (-?[0-9]+)/100\\.$"));
    int tried = 0;
    for (int i = 0; i < hostile::rounds(40000); ++i, ++tried) {
        const double amount = randomAmount(m);
        SCOPED_TRACE(QString::number(amount, 'g', 17).toStdString());
        const QString figures = reports::Importe_a_Texto(amount);
        const QString words = reports::Monto_en_Letras(amount);
        // For NaN and infinities only agreement between figures and words is required.
        if (!std::isfinite(amount)) {
            EXPECT_EQ(figures, words);
            continue;
        }
        bool ok = false;
        const double back = figures.toDouble(&ok);
        ASSERT_TRUE(ok) << figures.toStdString();
        // An optional minus, digits, a point and exactly two decimals.
        ASSERT_TRUE(figures.contains(QRegularExpression(QStringLiteral("^-?[0-9]+\\.[0-9]{2}$"))))
            << figures.toStdString();
        // Half a cent plus a hundredth of a cent of slack, plus a relative 1e-15 for large
        // amounts: 1e9 allows about 0.0051 plus 0.000001.
        EXPECT_LE(std::fabs(back - amount), 0.0051 + std::fabs(amount) * 1e-15)
            << figures.toStdString();
        const auto match = monto.match(words);
        ASSERT_TRUE(match.hasMatch()) << words.toStdString();
        // The absolute value of the cents may be at most 100.
        EXPECT_LE(std::abs(match.captured(2).toInt()), 100) << words.toStdString();
        const double whole = std::trunc(amount);
        // Only whole parts below 1e12 are read back into a number.
        if (std::fabs(whole) < 1e12) {
            const QString upper = match.captured(1).toUpper();
            // Upper-casing matches the words to the table; CERO becomes Cero again, the one
            // spelling wordsValue takes as zero.
            EXPECT_EQ(wordsValue(upper == QLatin1String("CERO") ? QStringLiteral("Cero") : upper),
                      static_cast<std::int64_t>(whole))
                << words.toStdString();
        }

        // A random int32, negatives included, must read back as itself from Numero_en_Letras.
        const auto n = static_cast<std::int32_t>(m.engine()());
        EXPECT_EQ(wordsValue(reports::Numero_en_Letras(n)), n) << n;
        // Groups from -100 to 2099: 1 to 999 must read back as themselves, any other group must
        // give an empty text or words worth 0.
        const int group = static_cast<int>(m.engine()() % 2200) - 100;
        const QString centenas = reports::Centenas_en_Letras(group);
        EXPECT_EQ(centenas.isEmpty() ? 0 : wordsValue(centenas),
                  group >= 1 && group <= 999 ? group : 0)
            << group;
    }
    std::cout << "[ hostile ] amounts: " << tried << " inputs tried" << std::endl;
}

namespace {

// Builds the worked example's declaration file for {1, 2007, 12}, joins the bytes of every line
// and returns the pass code through `passCode`.
QByteArray workedExampleExport(QString& passCode) {
    fixtures::DeclarationModule m(fixtures::workedExampleRows());
    const auto file = declarations::buildDeclarationFile(*m.dm, {1, 2007, 12});
    QByteArray all;
    for (const auto& line : file.lines)
        all += line.bytes;
    passCode = file.passCode;
    return all;
}

} // namespace

TEST(HostileInput, ExportFilesAreReadBackOrRefusedNamingFileAndLine) {
    QString passCode;
    const QByteArray seed = workedExampleExport(passCode);
    // Splice material: quotes and separators, line ends, an Eof line and record lines, bytes above
    // 0x7F and a NUL, a date and numbers no field holds, and one more whole line.
    const std::vector<QByteArray> tokens = {"'",
                                            "''",
                                            "','",
                                            "';",
                                            ";",
                                            "\r\n",
                                            "\r",
                                            "\n",
                                            "Eof\r\n",
                                            "'D00','2';\r\n",
                                            "'121','X','C','1';\r\n",
                                            "'130','X','C','1','','','','';\r\n",
                                            "\x81",
                                            "\x8D",
                                            "\xFF",
                                            QByteArray(1, '\0'),
                                            "31/02/2007",
                                            "1e309",
                                            "-0",
                                            "NaN",
                                            "0000000",
                                            "DJTELVORAV2.3\r\n"};
    // Latin-1 maps each byte to one character and back, so splitting on CRLF and joining again
    // gives the seed's bytes; the split drops the CRLFs, which join puts back.
    QStringList lines = QString::fromLatin1(seed).split(QStringLiteral("\r\n"));
    const auto result = hostile::runIsolated(60, [&](Trial& trial) {
        const QTemporaryDir dir;
        Mutator mutator(2007);
        for (int i = 0; i < hostile::rounds(1500); ++i) {
            trial.begin(i);
            QByteArray input;
            if (mutator.chance(30)) { // whole lines moved, repeated or dropped
                QStringList shuffled = lines;
                // a and b index the original lines: swap them, repeat line b at a, or drop line a.
                const int a = mutator.below(static_cast<int>(lines.size()));
                const int b = mutator.below(static_cast<int>(lines.size()));
                switch (mutator.below(3)) {
                case 0:
                    shuffled.swapItemsAt(a, b);
                    break;
                case 1:
                    shuffled.insert(a, lines[b]);
                    break;
                default:
                    shuffled.removeAt(a);
                }
                input = shuffled.join(QStringLiteral("\r\n")).toLatin1();
            } else {
                input = mutator.mutate(seed, tokens);
            }
            // The first file is named 1 plus the pass code and .dra; a second file, 2 plus the
            // pass code, joins now and then.
            QStringList paths{
                QDir(dir.path()).filePath(QStringLiteral("1") + passCode + QStringLiteral(".dra"))};
            hostile::writeFile(paths[0], input);
            if (mutator.chance(15)) { // a second diskette of the set
                paths << QDir(dir.path())
                             .filePath(QStringLiteral("2") + passCode + QStringLiteral(".dra"));
                hostile::writeFile(paths[1], mutator.mutate(seed, tokens));
            }
            try {
                const declarations::ExportCheck check = declarations::checkExportFiles(paths);
                trial.taken();
                int records = 0;
                for (const auto& [type, count] : check.records)
                    records += count;
                // For a single taken file the records of every type must number three fewer than
                // the CRLFs in it, so 20 line ends require 17 records; with a second file the
                // counts are not compared.
                const int lineCount = static_cast<int>(input.count("\r\n"));
                if (paths.size() == 1 && records != lineCount - 3)
                    trial.fail(
                        QStringLiteral("%1 registros en %2 líneas").arg(records).arg(lineCount));
                if (check.passCode != passCode) trial.fail(QStringLiteral("otro código de pase"));
            } catch (const declarations::ExportError& e) {
                // A refusal must be Spanish and name a .dra file, so the user can tell which file
                // failed.
                if (!hostile::isSpanishRefusal(e.message()) ||
                    !e.message().contains(QStringLiteral(".dra")))
                    trial.fail(QStringLiteral("rechazo sin archivo: ") + e.message());
            }
        }
    });
    hostile::expectNoFailures("export files", result);

    // The same reader through the command, which answers with JSON or a refusal line.
    const QTemporaryDir dir;
    // The command is given one file, named like the first file above.
    const QString path = QDir(dir.path()).filePath("1" + passCode + ".dra");
    Mutator mutator(12);
    int tried = 0;
    for (int i = 0; i < 30; ++i, ++tried) {
        // Round 0 checks the sound export; later rounds check mutations of it.
        hostile::writeFile(path, i == 0 ? seed : mutator.mutate(seed, tokens));
        const fixtures::AdminRun run = fixtures::runAdmin({"verificar-dra", path});
        SCOPED_TRACE(i);
        // A status of -1 from runAdmin is reported as a crash or hang.
        ASSERT_NE(run.status, -1) << "verificar-dra crashed or hung";
        // Exit 0 must print JSON whose codigo_pase is the pass code written; any other exit must
        // print on stderr a Spanish refusal starting with the command's name.
        if (run.status == 0) {
            const QJsonObject json = QJsonDocument::fromJson(run.out).object();
            EXPECT_EQ(json.value("codigo_pase").toString(), passCode);
        } else {
            EXPECT_TRUE(run.err.startsWith("tramvel-admin: ")) << run.err.toStdString();
            EXPECT_TRUE(hostile::isSpanishRefusal(run.err)) << run.err.toStdString();
        }
    }
    std::cout << "[ hostile ] verificar-dra: " << tried << " inputs tried" << std::endl;
}
