// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReportTestSupport.h"

#include "fixtures/TestDatabase.h"
#include "reports/engine/Paint.h"
#include "store/Catalog.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>

#include <stdexcept>

namespace reporttest {

// Runs pdftotext in layout mode with UTF-8 output written to standard output ("-"). A run that
// does not finish within 60 seconds, or that exits non-zero, throws std::runtime_error, so the
// calling test fails loudly instead of comparing against empty text.
QString pdfFileText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                          QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        throw std::runtime_error("pdftotext failed on " + path.toStdString());
    return QString::fromUtf8(p.readAllStandardOutput());
}

// QTemporaryDir deletes the directory and the PDF when it goes out of scope, so the file has to be
// read back while dir still lives, before this function returns.
QString pdfText(const reports::Document& document) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("informe.pdf"));
    reports::writePdf(document, path);
    return pdfFileText(path);
}

// pdftotext ends each page with a form feed, so splitting leaves one piece after the last page;
// that piece is dropped only when it holds nothing but blanks. For example, "a\fb\f" splits into
// "a", "b" and "", and two pages come back.
QStringList pdfPages(const QString& text) {
    QStringList pages = text.split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

// The pattern is static, so it compiles once. Any run of whitespace, newlines and form feeds
// included, becomes one blank; leading and trailing runs also become one blank each and are not
// trimmed.
QString collapsed(const QString& text) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return QString(text).replace(blanks, QStringLiteral(" "));
}

// Each part is searched in the collapsed text from just past the previous match. When a part is
// not found from there, a second search from the start tells an absent part ("missing: ") from one
// that appears only earlier ("out of order: "). Only the first failure is returned. Example: text
// "a b c" and parts {"c","b"}: "c" is found at 4, so from becomes 5; "b" is not found after 5 but
// is found at 2, giving "out of order: b".
QString missingInOrder(const QString& text, const QStringList& parts) {
    const QString flat = collapsed(text);
    qsizetype from = 0;
    for (const QString& part : parts) {
        const qsizetype at = flat.indexOf(collapsed(part), from);
        if (at < 0)
            return flat.indexOf(collapsed(part)) < 0 ? "missing: " + part : "out of order: " + part;
        // The step is the collapsed part's length because both the position and the text are
        // collapsed; the next part cannot start inside this one.
        from = at + collapsed(part).size();
    }
    return {};
}

// Each load call takes a table name and CSV text whose first row names the columns. Operation 11
// has Tipo_automotor 99, which has no row in TTipos_Automotores, and empty Cod_marca_modelo and
// Numero_recibo. Only operation 10 gets rows in TIntervinientes_temp.
void loadReceiptRows(fixtures::TestDatabase& db) {
    db.load("TAgentes", "Agente_id,Codigo_actividad,Razon_social,Cuit,Domicilio_fiscal,Cp_fiscal,"
                        "Localidad_fiscal,Provincia_fiscal\n"
                        "1,AG1,REGISTRO SECCIONAL 4,30712345671,SAN MARTIN 1234,3000,ROSARIO,"
                        "SANTA FE\n");
    db.load("TActividades_Agentes", "Codigo_actividad,Descripcion\nAG1,Registro Automotor\n");
    db.load("TActividades", "Codigo_actividad,Descripcion,Alicuota,Minimo,Periodo_desde,"
                            "Periodo_hasta,Tipo\n"
                            "A1,Compraventa vieja,1,100,201001,202212,A\n"
                            "A1,Compraventa de automotores usados,1.5,3500,202301,,A\n");
    db.load("TTipos_Automotores", "TIPO_AUTOMOTOR,TABLA,DESCRIPCION\n01,1,AUTOMOVIL\n");
    db.load("TMarcas_Modelos", "COD_MARCA_MOD,DESCRIPCION\n001002003,FIAT UNO 1.4\n");
    db.load("TRetenidos", "Retenido_id,Razon_social,Tipo_doc,Cuit_doc\n"
                          "1,PEREZ JUAN,D,20111222\n"
                          "2,GOMEZ HERMANOS SA,C,30712345678\n");
    db.load("TOperaciones_temp",
            "Operacion_id,Agente_id,Codigo_actividad,Fecha_operacion,Base_imponible,Alicuota,"
            "Impuesto_sellos,Total_impuesto_retenido,Complemento_minimo,Minimo,Anio_fabricacion,"
            "Tipo_automotor,Peso,Col01,Col02,Cod_marca_modelo,Numero_comprobante,"
            "Fecha_actualizacion,Fecha_caducidad,Intereses,Recargo_x_mora,Numero_recibo\n"
            "10,1,A1,15/03/2023,1234567.5,1.5,18518.51,18600.25,0,3500,2015,01,1200,ABC,123,"
            "001002003,12,20/04/2023,30/03/2023,50.5,31.24,0000004567\n"
            "11,1,A1,16/03/2023,1000,1.5,15,3500,3485,3500,2010,99,,XYZ,999,,13,16/03/2023,"
            "31/03/2023,0,0,\n");
    db.load("TIntervinientes_temp", "Operacion_id,Retenido_id\n10,1\n10,2\n");
}

// The header declares db before table, so db is built first and the Table can be made over *db;
// members are destroyed in reverse order, so the table goes before its connection. The table is
// opened here, so callers get it ready to read.
OpenTable::OpenTable(const fixtures::TestDatabase& tdb, const char* name)
    : db(tdb.open()),
      table(std::make_unique<store::Table>(*db, store::tableDef(QString::fromLatin1(name)))) {
    table->open();
}

// page is a zero-based index. Only TextOp entries contribute; other kinds of op on the page are
// skipped.
QStringList pageTexts(const reports::Document& document, int page) {
    QStringList out;
    for (const reports::PageOp& op : document.pages.at(static_cast<std::size_t>(page)).ops)
        if (const auto* t = std::get_if<reports::TextOp>(&op)) out << t->text;
    return out;
}

// With -bbox, pdftotext writes HTML that holds a <page> element per page and a <word> element per
// word, with the box in points. The regex matches either a page opening or a whole word element,
// so the matches come in document order. Coordinates turn from points into millimetres at 25.4 mm
// per 72 pt; a word at xMin 72 pt lands at 25.4 mm.
std::vector<Word> pdfWords(const reports::Document& document) {
    QTemporaryDir dir;
    const QString pdf = QDir(dir.path()).filePath(QStringLiteral("informe.pdf"));
    reports::writePdf(document, pdf);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        throw std::runtime_error("pdftotext -bbox failed on " + pdf.toStdString());
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression item(QStringLiteral(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">)re"
        R"re(([^<]*)</word>)re"));
    constexpr double mmPerPt = 25.4 / 72;
    std::vector<Word> words;
    // The counter starts at -1, so the first page opening makes it 0. A word matched before any
    // page would keep -1, and misplacedWords reports that as "no such page".
    int page = -1;
    for (auto it = item.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        const QPointF topLeft(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF bottomRight(m.captured(3).toDouble(), m.captured(4).toDouble());
        // pdftotext writes the text as HTML.
        QString text = m.captured(5);
        // &amp; is replaced last, so a text written as "&amp;lt;" comes back as "&lt;" and is not
        // decoded a second time into "<".
        text.replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&quot;"), QLatin1String("\""))
            .replace(QLatin1String("&apos;"), QLatin1String("'"))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
        // Ligatures ("ﬁ") read back as their letters.
        words.push_back({page, text.normalized(QString::NormalizationForm_KC),
                         QRectF(topLeft * mmPerPt, bottomRight * mmPerPt)});
    }
    return words;
}

// Pointers are sorted instead of copies, first by page and then by vertical centre. stable_sort
// keeps pdftotext's order among words with equal centres.
QStringList pdfLines(const std::vector<Word>& words) {
    std::vector<const Word*> sorted;
    for (const Word& w : words)
        sorted.push_back(&w);
    std::stable_sort(sorted.begin(), sorted.end(), [](const Word* a, const Word* b) {
        return a->page != b->page ? a->page < b->page : a->box.center().y() < b->box.center().y();
    });
    QStringList lines;
    // Each line starts at the topmost remaining word i. It takes the following words on the same
    // page whose centre lies less than 0.8 mm below i's centre. Measuring from i rather than from
    // the previous word keeps a slow drift from chaining two lines together: with centres at 50.0,
    // 50.5 and 50.9, the first two join and 50.9 starts a new line.
    for (std::size_t i = 0; i < sorted.size();) {
        std::size_t j = i + 1;
        while (j < sorted.size() && sorted[j]->page == sorted[i]->page &&
               sorted[j]->box.center().y() - sorted[i]->box.center().y() < 0.8)
            ++j;
        std::vector<const Word*> line(sorted.begin() + static_cast<std::ptrdiff_t>(i),
                                      sorted.begin() + static_cast<std::ptrdiff_t>(j));
        // Inside a line, words are ordered by left edge and joined by one blank, so gaps between
        // columns become single blanks.
        std::sort(line.begin(), line.end(),
                  [](const Word* a, const Word* b) { return a->box.left() < b->box.left(); });
        QStringList texts;
        for (const Word* w : line)
            texts << w->text;
        lines << texts.join(u' ');
        i = j;
    }
    return lines;
}

QStringList misplacedWords(const reports::Document& document, const std::vector<Word>& words) {
    // The printable rect leaves 9.7 on each side of the paper, in the same units as the Word
    // boxes. That gives 0.3 mm of allowance over the 10 mm margins.
    const QSizeF paper = document.paperSize();
    // The glyphs' ascent and descent may pass a line's box by a little.
    const QRectF printable = QRectF(QPointF(0, 0), paper).adjusted(9.7, 9.7, -9.7, -9.7);
    QStringList out;
    // Formats the word with its 1-based page, its left and right edges and its top, each to one
    // decimal.
    const auto where = [](const Word& w) {
        return QStringLiteral("%1 on page %2 at %3..%4 mm, %5 mm down")
            .arg(w.text)
            .arg(w.page + 1)
            .arg(w.box.left(), 0, 'f', 1)
            .arg(w.box.right(), 0, 'f', 1)
            .arg(w.box.top(), 0, 'f', 1);
    };
    // Each word is checked against its page, its text boxes and the printable area, so one word
    // can add several messages.
    for (const Word& w : words) {
        if (w.page < 0 || static_cast<std::size_t>(w.page) >= document.pages.size()) {
            out << where(w) + QStringLiteral(": no such page");
            continue;
        }
        bool held = false;
        // A word counts as held when any TextOp rect on its page, grown 0.3 sideways and 1.2 up
        // and down, contains its whole box. Drawings and other kinds of op never hold a word.
        for (const reports::PageOp& op : document.pages[static_cast<std::size_t>(w.page)].ops)
            if (const auto* t = std::get_if<reports::TextOp>(&op))
                held = held || t->rect.adjusted(-0.3, -1.2, 0.3, 1.2).contains(w.box);
        if (!held) out << where(w) + QStringLiteral(": outside its box");
        if (!printable.contains(w.box)) out << where(w) + QStringLiteral(": outside the page");
    }
    // Each pair of words on the same page is compared once (j > i). An overlap is reported only
    // when it is wider than 0.3 and taller than 0.8, so boxes that merely touch, or share a thin
    // sliver between neighbouring words or lines, pass.
    for (std::size_t i = 0; i < words.size(); ++i)
        for (std::size_t j = i + 1; j < words.size(); ++j) {
            if (words[i].page != words[j].page) continue;
            const QRectF common = words[i].box.intersected(words[j].box);
            if (common.width() > 0.3 && common.height() > 0.8)
                out << where(words[i]) + QStringLiteral(" over ") + words[j].text;
        }
    return out;
}

} // namespace reporttest
