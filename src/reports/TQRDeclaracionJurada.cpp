// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/TQRDeclaracionJurada.h"

#include "ports/Printer.h"
#include "reports/DeclarationParts.h"
#include "reports/Letterhead.h"
#include "reports/amounts/AmountTexts.h"
#include "reports/engine/Builder.h"
#include "store/TDModulo.h"

namespace reports {

namespace {

// The money mask for the five sum columns; kGrey shades the box that holds the amount to pay.
const QString kMoney = QStringLiteral("$ #,##0.00");
const QColor kGrey(200, 200, 200);

} // namespace

// Binds three data sets: the agent table, the declarations table, and the QRep_DeclJurada
// statement under its own name. It then lays out the page header, a sub-detail of sums with its
// group header and footer, and the signed statement as page footer. The named labels start with
// placeholder captions; prepare and printDeclarationForm fill them before layout.
TQRDeclaracionJurada::TQRDeclaracionJurada(store::TDModulo& dm)
    : Report(QStringLiteral("QRDeclaracionJurada")), dm_(dm) {
    title = QStringLiteral("Resumen de Operaciones");
    DataSet& agente = bind(*dm.TAgentes);
    DataSet& decl = bind(*dm.TDecl_juradas);
    DataSet& sums = bind(dm.statements.QRep_DeclJurada, QStringLiteral("QRep_DeclJurada"));
    const double w = pageWidth();
    ItemBuilder ib;
    const TextStyle plain = textStyle(9);
    const TextStyle bold = textStyle(9, true);

    Band& header = pageHeader(90);
    addLetterhead(header, w);
    // "Copia" is only a placeholder: printDeclarationForm sets this caption to the copy's
    // recipient before each layout.
    QRLPara = &ib.namedLabel(header, QStringLiteral("QRLPara"), QRectF(130, 0, 60, 5),
                             QStringLiteral("Copia"), textStyle(9, true, Qt::AlignRight));
    addAgentTitle(header, 15, w);
    ib.label(header, QRectF(0, 20.5, w, 5), QStringLiteral("Registro del Automotor"),
             textStyle(10, false, Qt::AlignHCenter));
    ib.label(header, QRectF(0, 27, w, 8), QStringLiteral("Declaración Jurada"),
             textStyle(14, true, Qt::AlignHCenter));
    // Room for the reception stamp, with the pass code under it.
    ib.box(header, QRectF(145, 22, 45, 26));
    ib.label(header, QRectF(145, 22.5, 45, 4), QStringLiteral("Sello Recepción V.R.E.L."),
             textStyle(7.5, false, Qt::AlignHCenter));
    // The caption is replaced by the pass code given to prepare.
    QRLPass = &ib.namedLabel(header, QStringLiteral("QRLPass"), QRectF(145, 43, 45, 5),
                             QStringLiteral("QRLPass"), textStyle(10, true, Qt::AlignHCenter));
    addAgentBlock(ib, header, agente, 52, w, QStringLiteral("Localidad          : "));
    addPeriodLine(ib, header, decl, 78, w, QStringLiteral("Año :"), QStringLiteral("Anticipo : "),
                  QStringLiteral("Fecha : "));

    // The sums, under five titled columns.
    SubDetail& block = addSubDetail(QStringLiteral("QRSubDetail1"), sums, 8);
    // The group header, 12 high, holds the boxed two-line titles; each row of sums below is an
    // 8-high detail line.
    Band& titles = block.groupHeader(QStringLiteral("GroupHeaderBand1"), 12);
    struct Column {
        const char* first;
        const char* second;
        const char* field;
    };
    // Each entry holds two title lines and the field shown under them. An empty second line means
    // a one-line title, as for the interest and withheld columns.
    const Column columns[] = {{"Monto Sujeto", "a Retención ", "Total_Base_Imponible"},
                              {"Total Impuesto", "de Sellos", "Total_I_Sellos"},
                              {"Total Intereses", "", "Total_intereses"},
                              {"Total Recargo", "x Mora", "Total_recargo_x_mora"},
                              {"Monto Retenido", "", "Total_imp_retenido"}};
    // The columns share the page width equally. For a width of 190, each column is 38 wide and the
    // fourth starts at x = 114.
    const double cw = w / std::size(columns);
    ib.box(titles, QRectF(0, 1, w, 10));
    for (std::size_t i = 0; i < std::size(columns); ++i) {
        const double x = i * cw;
        const TextStyle centred = textStyle(9, true, Qt::AlignHCenter);
        ib.label(titles, QRectF(x, 1.5, cw, 4.5), QString::fromUtf8(columns[i].first), centred);
        // The second title label is only added when that string is not empty.
        if (*columns[i].second)
            ib.label(titles, QRectF(x, 6, cw, 4.5), QString::fromUtf8(columns[i].second), centred);
        // Each figure is inset 1 from its column's left edge and made 3 narrower, so it clears the
        // box edges. Only the last column, the amount withheld, is bold, because i equals size − 1
        // there.
        ib.data(block, QRectF(x + 1, 1.5, cw - 3, 5), sums, QString::fromLatin1(columns[i].field),
                textStyle(9, i == std::size(columns) - 1, Qt::AlignRight), kMoney);
    }

    // The group footer holds the grey amount-to-pay box, the no-withholdings line at 14 and the
    // amount in words at 21.
    Band& footer = block.groupFooter(QStringLiteral("GroupFooterBand1"), 30);
    ib.box(footer, QRectF(w - 90, 3, 90, 8), kGrey);
    ib.label(footer, QRectF(w - 88, 4.5, 40, 5), QStringLiteral("Importe a Pagar"), bold);
    QRLVrel = &ib.namedLabel(footer, QStringLiteral("QRLVrel"), QRectF(w - 48, 4.5, 46, 5),
                             QStringLiteral("QRLVrel"), textStyle(10, true, Qt::AlignRight));
    // Starts empty. prepare fills it only when the declaration's total is not positive.
    QRLvacio =
        &ib.namedLabel(footer, QStringLiteral("QRLvacio"), QRectF(0, 14, w, 5), QString(), bold);
    ib.label(footer, QRectF(0, 21, 22, 5), QStringLiteral("Son Pesos :"), plain);
    // Wraps and stretches, so a long amount in words makes the footer taller instead of being cut.
    QRLMontoLetras = &ib.namedLabel(footer, QStringLiteral("QRLMontoLetras"),
                                    QRectF(22, 21, w - 22, 5), QStringLiteral("Son Pesos :"), bold);
    QRLMontoLetras->wordWrap = true;
    QRLMontoLetras->stretch = true;

    // The statement the agent signs: each sentence wraps rather than lose a word, and the
    // footer grows to hold it.
    Band& foot = pageFooter(32);
    const TextStyle small = textStyle(8);
    // Adjacent literals join, so the first entry is one sentence with dotted blanks for the
    // signer's name and role.
    const char* const statement[] = {
        "El que suscribe........................................................"
        "........................., en su carácter de ......................"
        "..........................declara que",
        "los datos consignados en esta Declaración Jurada son completos y exactos, siendo fiel "
        "expresión de la verdad.-",
        "Se acepta con reserva al solo efecto formal y sujeta a posterior verificación.-"};
    // Each sentence is placed 4.5 below the nominal top of the one before: at 0, 4.5 and 9.
    double y = 0;
    for (const char* sentence : statement) {
        Label& l = ib.label(foot, QRectF(0, y, w, 4.5), QString::fromUtf8(sentence), small);
        l.wordWrap = true;
        l.stretch = true;
        y += 4.5;
    }
    // The place, date and signature lines sit at 22, below the three sentences' nominal 13.5.
    ib.label(foot, QRectF(0, 22, 100, 5),
             QStringLiteral("Lugar y Fecha :_________________________________________"), plain);
    ib.label(foot, QRectF(115, 22, 75, 5), QStringLiteral("Firma :__________________________"),
             plain);
}

// First reopens the sums statement on the current declaration. It then computes the amount to pay
// as Total_retenido minus Monto_a_cuenta and writes it, with the pass code, into the named labels.
void TQRDeclaracionJurada::prepare(const QString& passCode) {
    const store::Table& decl = *dm_.TDecl_juradas;
    openForDeclaration(dm_.statements.QRep_DeclJurada, decl);

    const double total = decl.field(QStringLiteral("Total_retenido")).asFloat();
    // The system leaves the amount on account empty; it then counts as nothing paid.
    const store::Value onAccount = decl.field(QStringLiteral("Monto_a_cuenta")).value();
    const double paid = onAccount.isNull() ? 0.0 : onAccount.asFloat();
    // The subtraction runs in long double and is then narrowed. For example, a total of 1500.50
    // with 500 paid gives 1000.50. The result is not clamped, so a payment above the total gives a
    // negative amount.
    const double toPay = static_cast<double>(static_cast<long double>(total) - paid);
    QRLPass->setCaption(passCode);
    QRLVrel->setCaption(QStringLiteral("$ ") + Importe_a_Texto(toPay));
    QRLMontoLetras->setCaption(Monto_en_Letras(toPay));
    // A positive total clears the line. A zero or negative total shows kSinRetenciones.
    QRLvacio->setCaption(total > 0 ? QString() : QString::fromUtf8(kSinRetenciones));
}

// One report is built and prepared, then laid out once per copy with a different recipient caption
// and title. Both documents go to the printer together.
bool printDeclarationForm(store::TDModulo& dm, const QString& passCode, ports::Printer& printer) {
    TQRDeclaracionJurada report(dm);
    report.prepare(passCode);
    report.orientation = QPageLayout::Portrait;
    const store::Table& decl = *dm.TDecl_juradas;
    // The period is the year, a dash, and the advance number zero-padded to two digits, so advance
    // 3 becomes "03".
    const QString period =
        QStringLiteral("%1-%2")
            .arg(decl.field(QStringLiteral("Anio")).asInt())
            .arg(decl.field(QStringLiteral("Anticipo")).asInt(), 2, 10, QChar(u'0'));
    const struct {
        const char* copy;
        const char* file;
    } copies[] = {{kCopiaVrel, "VREL"}, {kCopiaAgente, "Agente"}};
    std::vector<Document> documents;
    // layout reads the captions as they stand, so the recipient must be set before each call. The
    // authority's copy is laid out first.
    for (const auto& c : copies) {
        report.QRLPara->setCaption(QString::fromUtf8(c.copy));
        report.title =
            QStringLiteral("Declaración Jurada %1 - %2").arg(period, QString::fromLatin1(c.file));
        documents.push_back(report.layout(dm.clock().today()));
    }
    // False as soon as one copy fails; the copies after it are not printed.
    return printer.printCopies(documents);
}

} // namespace reports
