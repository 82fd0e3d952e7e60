// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/TQRReport_Compro.h"

#include "ports/Printer.h"
#include "reports/Letterhead.h"
#include "reports/amounts/AmountTexts.h"
#include "reports/engine/Builder.h"
#include "store/TDModulo.h"

#include <initializer_list>

namespace reports {

namespace {

// The money mask for the total in figures; kGrey shades the receipt-number box and the parties'
// title box.
const QString kMoney = QStringLiteral("$ #,##0.00");
const QColor kGrey(200, 200, 200);

// A caption and, right after it on the same line, the field it names.
struct Captioned {
    // x and y place the caption. The field starts captionWidth further right and is fieldWidth
    // wide; both are 5 high.
    double x;
    double y;
    double captionWidth;
    const char* caption;
    double fieldWidth;
    const char* field;
    bool bold;     // the field, not the caption
    bool freeText; // a name or an address, cut with "…" when too long rather than shrunk
};

// Adds, for each item, a caption label followed by either a free-text item or a data item bound to
// the field. The point size is shared, and the item's bold flag applies to the field only.
void addCaptioned(ItemBuilder& ib, Band& band, DataSet& data, double pointSize,
                  std::initializer_list<Captioned> items) {
    for (const Captioned& c : items) {
        ib.label(band, QRectF(c.x, c.y, c.captionWidth, 5), QString::fromUtf8(c.caption),
                 textStyle(pointSize));
        const QRectF at(c.x + c.captionWidth, c.y, c.fieldWidth, 5);
        const QString field = QString::fromLatin1(c.field);
        const TextStyle style = textStyle(pointSize, c.bold);
        if (c.freeText)
            ib.freeText(band, at, data, field, style);
        else
            ib.data(band, at, data, field, style);
    }
}

} // namespace

// Delegates with QRep_Comprobante as the rows.
TQRReport_Compro::TQRReport_Compro(store::TDModulo& dm)
    : TQRReport_Compro(dm, dm.statements.QRep_Comprobante) {}

TQRReport_Compro::TQRReport_Compro(store::TDModulo& dm, store::Query& rows)
    : Report(QStringLiteral("QRReport_Compro")), dm_(dm) {
    title = QStringLiteral("Comprobante de Retención");
    store::Statements& st = dm.statements;
    DataSet& agente = bind(*dm.TAgentes);
    // Bound under the name "QRep_Comprobante" whichever query was passed in.
    DataSet& rep = bind(rows, QStringLiteral("QRep_Comprobante"));
    DataSet& marca = bind(st.QDescript_mar_modelo, QStringLiteral("QDescript_mar_modelo"));
    // Kept so that QRSubDetail1BeforePrint can read the row being printed.
    comprobante_ = &rep;
    const double w = pageWidth();
    ItemBuilder ib;
    const TextStyle normal = textStyle(9);
    const TextStyle bold = textStyle(9, true);
    const TextStyle heading = textStyle(10, true, Qt::AlignLeft, true);

    // Page header: the authority, the receipt number and the agent.
    Band& header = pageHeader(84);
    addLetterhead(header, w);
    QRLPara = &ib.namedLabel(header, QStringLiteral("QRLPara"), QRectF(120, 0, 70, 5),
                             QStringLiteral("Copia"), textStyle(9, true, Qt::AlignRight));
    addPageNumber(header, 5.5);
    QRLDuplicado = &ib.namedLabel(header, QStringLiteral("QRLDuplicado"), QRectF(150, 11, 40, 5),
                                  QString(), textStyle(10, true, Qt::AlignRight));
    QRLEmitido = &ib.namedLabel(header, QStringLiteral("QRLEmitido"), QRectF(145, 15.5, 45, 4.5),
                                QString(), textStyle(8, false, Qt::AlignRight));
    addAgentTitle(header, 15, w);
    ib.label(header, QRectF(0, 20.5, w, 5), QStringLiteral("Registro del Automotor "),
             textStyle(10, false, Qt::AlignHCenter));
    ib.label(header, QRectF(130, 27, 60, 4), QStringLiteral("Número de Comprobante"),
             textStyle(8, false, Qt::AlignHCenter));
    ib.box(header, QRectF(0, 31.5, 125, 10));
    ib.label(header, QRectF(0, 31.5, 125, 10), QStringLiteral("Comprobante de Retención"),
             textStyle(14, true, Qt::AlignHCenter));
    ib.box(header, QRectF(130, 31.5, 60, 10), kGrey);
    // The ten-zero placeholder is replaced by printReceipt with the zero-padded receipt number.
    QRLComprobante =
        &ib.namedLabel(header, QStringLiteral("QRLComprobante"), QRectF(130, 31.5, 60, 10),
                       QStringLiteral("0000000000"), textStyle(14, true, Qt::AlignHCenter));
    ib.label(header, QRectF(0, 45, 40, 5), QStringLiteral("Agente"), heading);
    // Four boxes, each 6 high, frame the agent lines at 51, 57, 63 and 69. Each captioned line
    // sits 0.5 below its box's top.
    for (const double y : {51.0, 57.0, 63.0, 69.0})
        ib.box(header, QRectF(0, y, w, 6));
    // Names and addresses use free text, so a long value is cut rather than shrunk; codes and
    // numbers use plain data items.
    addCaptioned(ib, header, agente, 9,
                 {{2, 51.5, 30, "Razón Social : ", 156, "Razon_Social", true, true},
                  {2, 57.5, 20, "C.U.I.T. :", 36, "Cuit", false, false},
                  {60, 57.5, 30, "Sujeto/Actividad:", 98, "Cod_Actividad_Look", false, true},
                  {2, 63.5, 32, "Domicilio Fiscal : ", 154, "Domicilio_Fiscal", false, true},
                  {2, 69.5, 20, "C. Postal : ", 18, "CP_Fiscal", false, false},
                  {42, 69.5, 20, "Localidad : ", 60, "Localidad_Fiscal", false, true},
                  {124, 69.5, 20, "Provincia :", 44, "Provincia_Fiscal", false, true}});
    ib.label(header, QRectF(0, 78, 80, 5), QStringLiteral("Detalles de las operaciones"), heading);

    // The operation block, printed for the operation row only.
    SubDetail& block = addSubDetail(QStringLiteral("QRSubDetail1"), rep, 79);
    // The hook hides the block for rows whose ORDEN is not 1 and fills the row-dependent labels
    // before the block prints.
    block.beforePrint = [this](Band&, bool& printBand) { QRSubDetail1BeforePrint(printBand); };
    addCaptioned(ib, block, rep, 9,
                 {{0, 0, 30, "N° de Recibo:", 40, "NUMERO_RECIBO", true, false},
                  {0, 5.5, 30, "Código Actividad:", 18, "CODIGO_ACTIVIDAD", true, false}});
    // Left empty here; the hook sets it per operation row, either from TActividades or from the
    // statement's DES_ACT.
    QRLDescActividad = &ib.namedLabel(block, QStringLiteral("QRLDescActividad"),
                                      QRectF(50, 5.5, 140, 5), QString(), normal);
    QRLDescActividad->wordWrap = true;
    QRLDescActividad->stretch = true;
    ib.label(block, QRectF(0, 11, 30, 5), QStringLiteral("Tipo Automotor:"), normal);
    // Placeholder caption; the hook replaces it with the description returned by
    // QDesc_tipo_automotor, or an empty string.
    QRLDESC_TIPO_AUTOMOTOR =
        &ib.namedLabel(block, QStringLiteral("QRLDESC_TIPO_AUTOMOTOR"), QRectF(30, 11, 73, 5),
                       QStringLiteral("QRLDESC_TIPO_AUTOMOTOR"), normal);
    addCaptioned(ib, block, rep, 9, {{105, 11, 27, "Chapa Patente:", 58, "patente", false, false}});
    ib.label(block, QRectF(0, 16.5, 30, 5), QStringLiteral("Marca/Modelo:"), normal);
    // The operation block can grow: long descriptions take more lines rather than run on.
    DataText& brandModel =
        ib.data(block, QRectF(30, 16.5, 160, 5), marca, QStringLiteral("descripcion"), normal);
    // Both items wrap and stretch, so a long vehicle type or brand/model pushes the rest of the
    // block down.
    for (TextItem* grows : std::initializer_list<TextItem*>{QRLDESC_TIPO_AUTOMOTOR, &brandModel}) {
        grows->wordWrap = true;
        grows->stretch = true;
    }
    addCaptioned(ib, block, rep, 9,
                 {{0, 22, 30, "Año Fabricación:", 20, "ANIO_FABRICACION", false, false},
                  {105, 22, 27, "Peso:", 30, "PESO", false, false}});

    // The box behind the three dates, 6 high, at y = 28.
    ib.box(block, QRectF(0, 28, w, 6));
    addCaptioned(
        ib, block, rep, 8.5,
        {{2, 28.5, 30, "Fecha Operación :", 26, "FECHA_OPERACION", false, false},
         {62, 28.5, 33, "Fecha Vencimiento :", 26, "FECHA_CADUCIDAD", true, false},
         {126, 28.5, 36, "Fecha Actualización :", 26, "FECHA_ACTUALIZACION", false, false}});

    // The amounts in three rows of three, each caption over its figure: a cell holds the
    // largest amount at full size.
    const TextStyle small = textStyle(8.5);
    struct Amount {
        const char* caption;
        const char* field;
        const char* mask;
        bool bold;
    };
    // A three-by-three grid. Only Total Retenido is bold, and the last cell has a null caption and
    // is skipped.
    const Amount amounts[3][3] = {
        {{"Importe de Operación:", "Base_Imponible", "$ #,##0.00", false},
         {"Alicuota:", "Alicuota", "0.00%", false},
         {"Mínimo Legal:", "MINIMO", "$ #,##0.00", false}},
        {{"Impuesto Sellos:", "Impuesto_sellos", "$ #,##0.00", false},
         {"Intereses:", "INTERESES", "$ #,##0.00", false},
         {"Complemento al Mínimo:", "COMPLEMENTO_MINIMO", "$ #,##0.00", false}},
        {{"Recargo x Mora:", "RECARGO_X_MORA", "$ #,##0.00", false},
         {"Total Retenido:", "TOTAL_IMPUESTO_RETENIDO", "$ #,##0.00", true},
         {nullptr, nullptr, nullptr, false}},
    };
    // Each cell is a third of the width. For a width of 190, the columns start at 0, 63.33 and
    // 126.67 and each item is 4 narrower than its cell. The rows start at 36, 45.5 and 55, with
    // the figure 4.5 below its caption.
    const double cell = w / 3;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            const Amount& a = amounts[row][col];
            if (!a.caption) continue;
            const double x = col * cell;
            const double y = 36 + row * 9.5;
            ib.label(block, QRectF(x, y, cell - 4, 4.5), QString::fromUtf8(a.caption), small);
            ib.data(block, QRectF(x, y + 4.5, cell - 4, 4.5), rep, QString::fromLatin1(a.field),
                    textStyle(8.5, a.bold, Qt::AlignRight), QString::fromLatin1(a.mask));
        }
    // The parties' heading is at 66, and a grey title box at 72 carries the same column x
    // positions as the party lines.
    ib.label(block, QRectF(0, 66, 60, 5), QStringLiteral("Partes Intervinientes"), heading);
    ib.box(block, QRectF(0, 72, w, 6), kGrey);
    ib.label(block, QRectF(2, 72.5, 106, 5), QStringLiteral("Razón Social"), bold);
    ib.label(block, QRectF(110, 72.5, 40, 5), QStringLiteral("Tipo Documento"),
             textStyle(9, true, Qt::AlignHCenter));
    ib.label(block, QRectF(152, 72.5, 38, 5), QStringLiteral("Número"), bold);

    // One line per party.
    Band& party = block.addChild(QStringLiteral("ChildBand1"), 5.5);
    // The party line prints only for rows whose ORDEN is 2, while the operation block prints only
    // for rows with ORDEN 1. Both hooks test the same column, so each statement row shows one or
    // the other.
    party.beforePrint = [&rep](Band&, bool& printBand) {
        printBand = rep.value(QStringLiteral("ORDEN")).asInt() == 2;
    };
    DataText& partyName =
        ib.data(party, QRectF(2, 0.25, 106, 5), rep, QStringLiteral("RAZON_SOCIAL"), normal);
    partyName.wordWrap = true;
    partyName.stretch = true;
    ib.data(party, QRectF(110, 0.25, 40, 5), rep, QStringLiteral("TIPO_DOC"),
            textStyle(9, false, Qt::AlignHCenter));
    ib.data(party, QRectF(152, 0.25, 38, 5), rep, QStringLiteral("CUIT"), normal);

    // The total in figures and in words, and room for signature and seal.
    Band& total = summary(38);
    ib.label(total, QRectF(0, 5, 85, 7), QStringLiteral("Total Retenido :_____________________"),
             textStyle(10));
    // TOTAL_IMPUESTO_RETENIDO is shown in 12-point bold with the money mask.
    ib.data(total, QRectF(85, 5, 70, 7), rep, QStringLiteral("TOTAL_IMPUESTO_RETENIDO"),
            textStyle(12, true), kMoney);
    ib.label(total, QRectF(0, 15, 22, 5), QStringLiteral("Son Pesos :"), normal);
    // Placeholder caption; printReceipt sets it to the amount in words, computed from
    // TOperaciones_temp and not from this statement.
    QRLMontoLetras = &ib.namedLabel(total, QStringLiteral("QRLMontoLetras"), QRectF(22, 15, 168, 5),
                                    QStringLiteral("Son Pesos :"), normal);
    QRLMontoLetras->wordWrap = true;
    QRLMontoLetras->stretch = true;
    ib.label(total, QRectF(95, 31, 95, 5),
             QStringLiteral("Firma y Sello :__________________________"), normal);
}

// For rows whose ORDEN is not 1, it only hides the band and leaves the labels untouched. For the
// operation row, it sets the activity description and the vehicle type.
void TQRReport_Compro::QRSubDetail1BeforePrint(bool& printBand) {
    const DataSet& rep = *comprobante_;
    if (rep.value(QStringLiteral("ORDEN")).asInt() != 1) {
        printBand = false;
        return;
    }
    // Positions the activities on the act. The index in use begins with the kind of act, so
    // the search goes by the code column. The first row of a code may be of another period
    // when the table is not restricted to the operation's date (the entry screen restricts
    // it); the description in force at that date, as the statement joined it, prints then.
    const store::Value code = rep.value(QStringLiteral("CODIGO_ACTIVIDAD"));
    store::Table& actividades = *dm_.TActividades;
    const QDate date = rep.value(QStringLiteral("FECHA_OPERACION")).asDate();
    // The operation's period is encoded as year × 100 + month, so month 11 of year 2000 gives
    // 200011. This is compared with Periodo_desde and Periodo_hasta.
    const std::int64_t period = date.year() * 100 + date.month();
    // A row is in force when Periodo_desde ≤ period and Periodo_hasta is either null, meaning
    // open-ended, or ≥ period.
    const auto inForce = [&actividades, period] {
        const store::Value until = actividades.field(QStringLiteral("Periodo_hasta")).value();
        return actividades.field(QStringLiteral("Periodo_desde")).asInt() <= period &&
               (until.isNull() || until.asInt() >= period);
    };
    // Only the first row found for the code is tested. If that row is not in force, the
    // statement's DES_ACT is used instead of searching further rows.
    const bool found = actividades.locate(QStringLiteral("Codigo_actividad"), code) && inForce();
    QRLDescActividad->setCaption(found ? actividades.field(QStringLiteral("Descripcion")).asText()
                                       : rep.value(QStringLiteral("DES_ACT")).asText());

    // The statement is reopened for each operation row with that row's TIPO_AUTOMOTOR; an empty
    // result leaves the caption blank.
    store::Query& tipo = dm_.statements.QDesc_tipo_automotor;
    tipo.close();
    tipo.setParam(0, rep.value(QStringLiteral("TIPO_AUTOMOTOR")));
    tipo.open();
    QRLDESC_TIPO_AUTOMOTOR->setCaption(
        tipo.isEmpty() ? QString() : tipo.value(QStringLiteral("descripcion")).asText());
}

// Reads the current rows of TOperaciones_temp and TAgentes and opens the brand/model statement and
// QRep_Comprobante. If the receipt query returns nothing, it warns and returns false. Otherwise it
// lays out two copies and prints them.
bool printReceipt(store::TDModulo& dm, ports::Printer& printer) {
    store::Table& op = *dm.TOperaciones_temp;
    const store::Value agent = dm.TAgentes->field(QStringLiteral("Agente_id")).value();
    const store::Value operation = op.field(QStringLiteral("Operacion_id")).value();
    const QDate date = op.field(QStringLiteral("Fecha_operacion")).asDate();
    // Zero-padded to ten digits, so 42 becomes "0000000042".
    const QString number = QStringLiteral("%1").arg(
        op.field(QStringLiteral("Numero_comprobante")).asInt(), 10, 10, QChar(u'0'));
    const QString words =
        Monto_en_Letras(op.field(QStringLiteral("Total_impuesto_retenido")).asFloat());

    store::Statements& st = dm.statements;
    st.QDescript_mar_modelo.close();
    st.QDescript_mar_modelo.setParam(0, op.field(QStringLiteral("Cod_marca_modelo")).value());
    st.QDescript_mar_modelo.open();
    store::Query& rep = st.QRep_Comprobante;
    rep.close();
    // The twelve parameters form two identical groups of six, starting at 0 and 6: agent,
    // operation, year, month, year, month.
    for (int half = 0; half < 2; ++half) {
        const int base = half * 6;
        rep.setParam(base, agent);
        rep.setParam(base + 1, operation);
        rep.setParam(base + 2, date.year());
        rep.setParam(base + 3, date.month());
        rep.setParam(base + 4, date.year());
        rep.setParam(base + 5, date.month());
    }
    rep.open();
    // With no rows, the user sees the receipt number in a message, and nothing is laid out or
    // printed.
    if (rep.isEmpty()) {
        dm.dialogs().message(QStringLiteral("Atención"),
                             QStringLiteral("No se encontró la operación para imprimir el "
                                            "comprobante N° %1.")
                                 .arg(number),
                             ports::Dialogs::Buttons::Ok);
        return false;
    }

    // Built after QRep_Comprobante is open; the one-argument constructor binds that same query.
    TQRReport_Compro report(dm);
    report.QRLComprobante->setCaption(number);
    const struct {
        const char* copy;
        const char* file;
    } copies[] = {{"Para el/los Contribuyente/s.", "Contribuyentes"},
                  {"Para el Agente.", "Agente"}};
    std::vector<Document> documents;
    for (const auto& c : copies) {
        // layout reads the captions as they stand, so each copy's recipient is set before its
        // call. The taxpayers' copy comes first.
        report.QRLPara->setCaption(QString::fromUtf8(c.copy));
        report.QRLMontoLetras->setCaption(words);
        report.title =
            QStringLiteral("Comprobante %1 - %2").arg(number, QString::fromLatin1(c.file));
        documents.push_back(report.layout(dm.clock().today()));
    }
    // False as soon as one copy fails; the copies after it are not printed.
    return printer.printCopies(documents);
}

} // namespace reports
