// Printouts with the longest value each field can hold: every word the PDF shows lies inside
// the box of the item that prints it, read back with pdftotext -bbox.
#include "ReportTestSupport.h"

#include "fixtures/TestDatabase.h"
#include "reports/TQRReport_Compro.h"
#include "reports/engine/Paint.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

struct Word {
    QString text;
    QRectF box; // millimetres from the paper's top-left corner
};

// The words of the first page as pdftotext -bbox places them.
std::vector<Word> pdfWords(const reports::Document& document) {
    QTemporaryDir dir;
    const QString pdf = QDir(dir.path()).filePath(QStringLiteral("informe.pdf"));
    reports::writePdf(document, pdf);
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
             QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext -bbox failed";
        return {};
    }
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">)re"
        R"re(([^<]*)</word>)re"));
    constexpr double mmPerPt = 25.4 / 72;
    std::vector<Word> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        const QPointF topLeft(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF bottomRight(m.captured(3).toDouble(), m.captured(4).toDouble());
        words.push_back({m.captured(5), QRectF(topLeft * mmPerPt, bottomRight * mmPerPt)});
    }
    return words;
}

// Words that no text item's box of the first page holds, and words printed over others.
QStringList wordsOutsideTheirBoxes(const reports::Document& document) {
    std::vector<QRectF> boxes;
    for (const reports::PageOp& op : document.pages.at(0).ops)
        if (const auto* t = std::get_if<reports::TextOp>(&op))
            // The glyphs' ascent and descent may pass a line's box by a little.
            boxes.push_back(t->rect.adjusted(-0.3, -1.2, 0.3, 1.2));
    QStringList outside;
    const std::vector<Word> words = pdfWords(document);
    EXPECT_FALSE(words.empty());
    for (const Word& w : words) {
        const bool held = std::any_of(boxes.begin(), boxes.end(),
                                      [&](const QRectF& b) { return b.contains(w.box); });
        if (!held)
            outside << QStringLiteral("%1 at %2..%3 mm")
                           .arg(w.text)
                           .arg(w.box.left(), 0, 'f', 1)
                           .arg(w.box.right(), 0, 'f', 1);
    }
    // Nor is any word printed over another.
    for (std::size_t i = 0; i < words.size(); ++i)
        for (std::size_t j = i + 1; j < words.size(); ++j) {
            const QRectF common = words[i].box.intersected(words[j].box);
            if (common.width() > 0.3 && common.height() > 0.8)
                outside << words[i].text + QStringLiteral(" over ") + words[j].text;
        }
    return outside;
}

QByteArray repeated(const char* unit, int length) {
    QByteArray out;
    while (out.size() < length)
        out += unit;
    return out.left(length).trimmed();
}

} // namespace

TEST(LongTexts, TheReceiptKeepsTheLongestValuesInsideTheirBoxes) {
    fixtures::TestModule m;
    reporttest::loadReceiptRows(m.db);
    const QByteArray name80 = repeated("W", 80);
    const QByteArray words = repeated("MMMMMMMMMM ", 255);
    m.db.load("TAgentes", "Agente_id,Codigo_actividad,Razon_social,Cuit,Domicilio_fiscal,Cp_fiscal,"
                          "Localidad_fiscal,Provincia_fiscal\n1,AG1," +
                              name80 + ",30712345671," + repeated("W", 60) + ",3000," +
                              repeated("W", 30) + "," + repeated("W", 30) + "\n");
    m.db.load("TActividades_Agentes", "Codigo_actividad,Descripcion\nAG1," + words + "\n");
    m.db.load("TTipos_Automotores", "TIPO_AUTOMOTOR,TABLA,DESCRIPCION\n01,1," + words + "\n");
    m.db.load("TMarcas_Modelos", "COD_MARCA_MOD,DESCRIPCION\n001002003," + words + "\n");
    m.db.load("TRetenidos", "Retenido_id,Razon_social,Tipo_doc,Cuit_doc\n1," + repeated("W", 60) +
                                ",D,20111222\n2," + words.left(60) + ",C,30712345678\n");
    store::TDModulo& dm = m.create();
    ASSERT_TRUE(dm.TOperaciones_temp->locate("Operacion_id", 10));
    reporttest::RecordingPrinter printer;
    ASSERT_TRUE(reports::printReceipt(dm, printer));
    ASSERT_FALSE(printer.printed.empty());
    const reports::Document& receipt = printer.printed.front();
    EXPECT_EQ(wordsOutsideTheirBoxes(receipt), QStringList());
    // The cut texts say so.
    const QStringList texts = reporttest::pageTexts(receipt, 0);
    EXPECT_TRUE(texts.filter(QStringLiteral("WWW")).filter(QStringLiteral("…")).size() >= 2)
        << texts.join(u'|').toStdString();
}
