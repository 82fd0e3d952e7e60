// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Csv.h"

#include <gtest/gtest.h>

using store::csv::Cell;
using store::csv::CsvError;
using store::csv::Record;
namespace csv = store::csv;

namespace {

// An absent value, written as nothing between commas. It differs from the empty string, which is
// written as "".
const Cell null = std::nullopt;

// Prints each cell as [text] or null, so an empty string shows as [] and never matches an absent
// value.
std::string show(const std::vector<Cell>& cells) {
    std::string out;
    for (const Cell& c : cells)
        out += c ? "[" + c->toStdString() + "]" : std::string("null");
    return out;
}

// Prefixes each record with the line it starts on.
std::string show(const std::vector<Record>& records) {
    std::string out;
    for (const Record& r : records)
        out += std::to_string(r.line) + ":" + show(r.cells) + "\n";
    return out;
}

} // namespace

TEST(Csv, WrittenRecordsReadBackUnchanged) {
    const std::vector<std::vector<Cell>> records{
        {"a", "b", "c"},
        {null, "x"},
        {"x", null},
        {null, null},
        {""},
        {"x", "", null, "", "y"},
        {" a ", "a ", " a", "\ta"},
        {"x,y", ","},
        {"a\"b", "\"", "\"\""},
        {"line1\nline2", "\n"},
        {"crlf\r\nin", "lone\rcr", "end\r"},
        {"Ñandú", "€ 1.234,56", "日本"},
    };
    for (const auto& cells : records) {
        SCOPED_TRACE(show(cells));
        const auto parsed = csv::parse(csv::writeRecord(cells));
        ASSERT_EQ(parsed.size(), 1u);
        EXPECT_EQ(parsed[0].line, 1);
        EXPECT_EQ(show(parsed[0].cells), show(cells));
    }

    // All of them in one file: each record starts on the line after the previous one's
    // embedded line ends.
    QByteArray file;
    std::vector<int> expectedLines;
    int line = 1;
    for (const auto& cells : records) {
        expectedLines.push_back(line);
        const QByteArray written = csv::writeRecord(cells);
        file += written;
        // The next record starts after every newline written. For example, {"line1\nline2", "\n"}
        // writes two embedded newlines plus its terminator, so the record after it starts three
        // lines later.
        line += int(written.count('\n'));
    }
    const auto parsed = csv::parse(file);
    ASSERT_EQ(parsed.size(), records.size());
    for (std::size_t k = 0; k < records.size(); ++k) {
        EXPECT_EQ(parsed[k].line, expectedLines[k]);
        EXPECT_EQ(show(parsed[k].cells), show(records[k]));
    }
}

TEST(Csv, WriterQuotesOnlyWhereNeeded) {
    // Only the empty string, the edge spaces and the quote are quoted, with the quote doubled. The
    // null is written as nothing, and "1.5" and Ñ go bare.
    EXPECT_EQ(csv::writeRecord({"a", null, "", " b", "c ", "x\"y", "1.5", "Ñ"}),
              QByteArray("a,,\"\",\" b\",\"c \",\"x\"\"y\",1.5,\xC3\x91\n"));
}

TEST(Csv, ReadsLineEndsAndBlankLines) {
    struct Case {
        QByteArray input;
        std::string records; // as show() prints them
    };
    const std::vector<Case> cases{
        {"a,b\r\nc,d", "1:[a][b]\n2:[c][d]\n"},
        {"a,b\n", "1:[a][b]\n"},
        {"a\n\n", "1:[a]\n"},
        {"a\r\n\r\n", "1:[a]\n"},
        {"a\n\nb\n", "1:[a]\n2:null\n3:[b]\n"},
        {"", ""},
        {"\n", ""},
        {"\xEF\xBB\xBF", ""},
        {"\xEF\xBB\xBF"
         "a,b\n",
         "1:[a][b]\n"},
        {"a,\n,\n", "1:[a]null\n2:nullnull\n"},
        {"\"\",\"\"\"\"\n", "1:[][\"]\n"},
        {" a ,b c", "1:[ a ][b c]\n"},
        {"\"x\ny\",1\n\"p\r\nq\nr\",2\nz,3", "1:[x\ny][1]\n3:[p\r\nq\nr][2]\n6:[z][3]\n"},
        {"\"a,b\"\r\n", "1:[a,b]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        EXPECT_EQ(show(csv::parse(c.input)), c.records);
    }
}

TEST(Csv, MalformedInputNamesItsLine) {
    struct Case {
        QByteArray input;
        int line;
        QString message;
    };
    const std::vector<Case> cases{
        {"a\n\"abc\nd", 2, "Línea 2: comillas sin cerrar"},
        {"a,\"", 1, "Línea 1: comillas sin cerrar"},
        {"a\nb\"c\n", 2, "Línea 2: comillas dentro de un campo sin comillas"},
        {"a, \"b\"\n", 1, ""},
        {"\"ab\"c,d\n", 1, "Línea 1: texto después de las comillas de cierre"},
        {"ok\n\"x\ny\" z\n", 3, ""},
        {"\"x\"\r", 1, ""},
        {"a\n\xFF\xFE\n", 2, "Línea 2: texto que no es UTF-8 válido"},
        {"\"ok\nbad \xC3\x28\"", 1, ""},
        {"\xC0\xAF", 1, ""},         // overlong '/'
        {"x,\xED\xA0\x80\n", 1, ""}, // a surrogate
        {"a\rb\n", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        try {
            csv::parse(c.input);
            ADD_FAILURE() << "no error";
        } catch (const CsvError& e) {
            EXPECT_EQ(e.line(), c.line);
            if (!c.message.isEmpty()) {
                EXPECT_EQ(e.message(), c.message);
            }
        }
    }
}
