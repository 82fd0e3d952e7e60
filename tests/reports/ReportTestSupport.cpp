#include "ReportTestSupport.h"

#include "fixtures/TestDatabase.h"
#include "reports/engine/Paint.h"
#include "store/Catalog.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <stdexcept>

namespace reporttest {

QString pdfFileText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                          QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        throw std::runtime_error("pdftotext failed on " + path.toStdString());
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString pdfText(const reports::Document& document) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("informe.pdf"));
    reports::writePdf(document, path);
    return pdfFileText(path);
}

QStringList pdfPages(const QString& text) {
    QStringList pages = text.split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

QString collapsed(const QString& text) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return QString(text).replace(blanks, QStringLiteral(" "));
}

QString missingInOrder(const QString& text, const QStringList& parts) {
    const QString flat = collapsed(text);
    qsizetype from = 0;
    for (const QString& part : parts) {
        const qsizetype at = flat.indexOf(collapsed(part), from);
        if (at < 0)
            return flat.indexOf(collapsed(part)) < 0 ? "missing: " + part : "out of order: " + part;
        from = at + collapsed(part).size();
    }
    return {};
}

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

OpenTable::OpenTable(const fixtures::TestDatabase& tdb, const char* name)
    : db(tdb.open()),
      table(std::make_unique<store::Table>(*db, store::tableDef(QString::fromLatin1(name)))) {
    table->open();
}

QStringList pageTexts(const reports::Document& document, int page) {
    QStringList out;
    for (const reports::PageOp& op : document.pages.at(static_cast<std::size_t>(page)).ops)
        if (const auto* t = std::get_if<reports::TextOp>(&op)) out << t->text;
    return out;
}

} // namespace reporttest
