// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ports/Printer.h"
#include "reports/engine/Document.h"
#include "store/Database.h"
#include "store/Table.h"

#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace fixtures {
class TestDatabase;
}

// Reading printed reports back as the user would: the PDF's text through pdftotext.
namespace reporttest {

// pdftotext -layout of a PDF file; pages are separated by a form feed.
QString pdfFileText(const QString& path);
// The document written to a temporary PDF and read back.
QString pdfText(const reports::Document& document);
// The pages of pdftotext's output.
QStringList pdfPages(const QString& text);
// Blanks collapsed, so that texts compare whatever gaps pdftotext puts between words.
QString collapsed(const QString& text);
// Empty when every part appears in the text after the previous one (blanks collapsed on both
// sides); otherwise says which part is missing or out of order.
QString missingInOrder(const QString& text, const QStringList& parts);
// The text of every line drawn on a page, in drawing order.
QStringList pageTexts(const reports::Document& document, int page);

// A word as pdftotext -bbox reads it back, on its page.
struct Word {
    int page = 0;
    QString text;
    QRectF box; // millimetres from the paper's top-left corner
};
// Every word of the document written as a PDF, page by page.
std::vector<Word> pdfWords(const reports::Document& document);
// The lines of those words: words of one page whose middles lie at the same height, left to
// right, joined by one blank.
QStringList pdfLines(const std::vector<Word>& words);
// Words that lie in no box of a text that the document draws on their page, or outside the
// printable area of the page (10 mm margins), and words printed over others. Empty when
// every word is where its item put it.
QStringList misplacedWords(const reports::Document& document, const std::vector<Word>& words);

// Rows for receipts: agent 1 with two scratch operations of 2023-03. Operation 10 (receipt
// 12) has two parties, a vehicle type and a brand/model; operation 11 (receipt 13) has no
// party and a vehicle type without description. The act A1 has an old and a current period.
void loadReceiptRows(fixtures::TestDatabase& db);

// A table of the test database, opened over a connection of its own.
struct OpenTable {
    explicit OpenTable(const fixtures::TestDatabase& tdb, const char* name = "TActividades");
    std::unique_ptr<store::Database> db;
    std::unique_ptr<store::Table> table;
};

// A printer that keeps every document it is given.
class RecordingPrinter : public ports::Printer {
public:
    bool print(const reports::Document& document) override {
        printed.push_back(document);
        return result;
    }
    void preview(const reports::Document& document) override { previewed.push_back(document); }

    bool result = true;
    std::vector<reports::Document> printed;
    std::vector<reports::Document> previewed;
};

} // namespace reporttest
