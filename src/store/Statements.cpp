// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Statements.h"

#include "store/EngineError.h"

#include <iterator>

namespace store {

namespace {

// Pairs a statement's name with a pointer to the member holding it, so that byName and all walk
// one table.
struct Named {
    const char* name;
    Query Statements::*query;
};

// A statement left out of this table is neither found by byName nor returned by all; all keeps
// this order.
const Named kNamed[] = {
    {"QTotales", &Statements::QTotales},
    {"QCantAnulados", &Statements::QCantAnulados},
    {"QCantOperSinRecPat", &Statements::QCantOperSinRecPat},
    {"QOperaciones_x_Agente", &Statements::QOperaciones_x_Agente},
    {"QRetenidoenOperaciones", &Statements::QRetenidoenOperaciones},
    {"QElimino_Declaracion", &Statements::QElimino_Declaracion},
    {"QExisteRecibo", &Statements::QExisteRecibo},
    {"Qnext_comprobante", &Statements::Qnext_comprobante},
    {"QIntervinientes", &Statements::QIntervinientes},
    {"QControlo_intervinientes", &Statements::QControlo_intervinientes},
    {"QImporte_x_parte", &Statements::QImporte_x_parte},
    {"QUpdate_Imp_x_parte", &Statements::QUpdate_Imp_x_parte},
    {"QElimino_Operaciones", &Statements::QElimino_Operaciones},
    {"QElimino_Intervinientes", &Statements::QElimino_Intervinientes},
    {"QNoAcepPadronRetenidos", &Statements::QNoAcepPadronRetenidos},
    {"QNoAceptoPartes", &Statements::QNoAceptoPartes},
    {"QNoAceptoOperaciones", &Statements::QNoAceptoOperaciones},
    {"QUpdDeclOperaciones", &Statements::QUpdDeclOperaciones},
    {"QRep_DeclJurada", &Statements::QRep_DeclJurada},
    {"QRetenidos_dela_DeclJurada", &Statements::QRetenidos_dela_DeclJurada},
    {"QDet_solo_operaciones", &Statements::QDet_solo_operaciones},
    {"QSoloOperacionesNull", &Statements::QSoloOperacionesNull},
    {"QRep_Comprobante", &Statements::QRep_Comprobante},
    {"QDescript_mar_modelo", &Statements::QDescript_mar_modelo},
    {"QDesc_tipo_automotor", &Statements::QDesc_tipo_automotor},
    {"QImpuesto_x_tabla", &Statements::QImpuesto_x_tabla},
    {"QImpuesto_x_avaluo", &Statements::QImpuesto_x_avaluo},
    {"QMoneda_Vto", &Statements::QMoneda_Vto},
    {"QCotizacion_moneda", &Statements::QCotizacion_moneda},
    {"QConvertir_moneda_vig", &Statements::QConvertir_moneda_vig},
    {"QLeyConvertibilidad", &Statements::QLeyConvertibilidad},
    {"QCursor_indices", &Statements::QCursor_indices},
};

} // namespace

// Each Query translates its text as it is built, so a text with an unclosed quote or tables of two
// groups throws here. A name written twice, as :p_impuesto in QUpdate_Imp_x_parte or :p_agente_id
// and :P_AGENTE_ID in QRep_Comprobante, takes two positions, and setting it by name fills both.
// Each period is compared as anio * 100 + anticipo, so anio 7 with anticipo 3 gives 703, checked
// against periodo_desde and periodo_hasta. Texts ending in ';', as QMoneda_Vto, still count
// through recordCount.
Statements::Statements(Database& db)
    // The pending operations are few beside the agent's, but the engine, without statistics,
    // would rather walk the agent's index over every operation than the period's to the
    // pending ones: the unary + keeps it off indx_agente.
    : QTotales(db, "Select Sum(Base_Imponible) AS Total_Base_Imponible, Sum(Impuesto_Sellos) AS "
                   "Total_I_Sellos, sum(Total_impuesto_retenido) as total_I_Retenido, "
                   "sum(Intereses) as Total_Intereses, sum(Recargo_x_mora) as Total_recargo_x_mora "
                   "From TOperaciones Where +Agente_id = :P_Agente_id and Anio is null AND "
                   "TOperaciones.Anticipo is null and anulado = 'N'"),
      QCantAnulados(db,
                    "select count(*) as cantidad from TOperaciones where anio is null and anticipo "
                    "is null and anulado = 'N'"),
      QCantOperSinRecPat(
          db, "select count(*) as cantidad from toperaciones where anio is null and anticipo "
              "is null and anulado = 'N' and (numero_recibo is null or col01 is null or col02 "
              "is null)"),
      QOperaciones_x_Agente(
          db, "SELECT COUNT(*) AS CONTROL FROM TOPERACIONES WHERE AGENTE_ID = :P_AGENTE_ID"),
      QRetenidoenOperaciones(
          db, "select count(*) as cantidad from tIntervinientes where retenido_id = :P_retenido"),
      QElimino_Declaracion(
          db, "SELECT COUNT(*) AS CONTROL FROM TOPERACIONES WHERE AGENTE_ID = :P_AGENTE_ID AND "
              "ANIO = :P_ANIO AND ANTICIPO = :P_ANTICIPO"),
      QExisteRecibo(db, "select count(*) as cantidad from toperaciones where numero_recibo = "
                        ":P_NRO_RECIBO"),
      Qnext_comprobante(db, "select max(numero_comprobante) as nuevo_compro from toperaciones"),
      QIntervinientes(db,
                      "select count(*) as Cantidad from tIntervinientes_Temp where operacion_id = "
                      ":P_operacion_id"),
      QControlo_intervinientes(
          db, "SELECT COUNT(*) AS CONTROL FROM TINTERVINIENTES_Temp WHERE OPERACION_ID = "
              ":P_OPERACION_ID AND (RETENIDO_ID IS NULL )"),
      QImporte_x_parte(db, "SELECT sum(Total_Impuesto_x_parte ) AS TOTAL_INTERVINIENTES FROM "
                           "TINTERVINIENTES_Temp WHERE OPERACION_ID = :P_OPERACION_ID"),
      QUpdate_Imp_x_parte(
          db, "update tintervinientes_temp set Impuesto_x_parte = :p_impuesto, "
              "Total_impuesto_x_parte = :p_impuesto where operacion_id = :p_operacion_id"),
      QElimino_Operaciones(db, "DELETE FROM TOPERACIONES_TEMP"),
      QElimino_Intervinientes(db, "DELETE FROM TINTERVINIENTES_Temp"),
      QNoAcepPadronRetenidos(db, "delete from tretenidos where importado = 'N'"),
      QNoAceptoPartes(db, "delete from tintervinientes where Acepto = 'N'"),
      QNoAceptoOperaciones(db, "delete from tOperaciones where Acepto = 'N'"),
      QUpdDeclOperaciones(
          db, "update TOperaciones set anio = :P_ANIO, anticipo = :P_ANTICIPO where anio is "
              "null and anticipo is null"),
      QRep_DeclJurada(
          db, "select Sum(o.Base_Imponible) AS Total_Base_Imponible, Sum(o.Impuesto_Sellos) AS "
              "Total_I_Sellos, Sum(o.total_impuesto_retenido) AS Total_imp_retenido, "
              "sum(o.intereses) as Total_intereses, sum(o.Recargo_x_mora) as "
              "Total_recargo_x_mora From TOperaciones o Where o.anulado = 'N' and o.Agente_id "
              "= :P_Agente_id and o.Anio = :P_anio AND o.Anticipo = :P_Anticipo"),
      QRetenidos_dela_DeclJurada(
          db, "Select Razon_social,tipo_doc,cuit_doc,domicilio,cp,localidad,provincia from "
              "TRetenidos where retenido_id in ( select i.retenido_id from TOperaciones O, "
              "TIntervinientes I where o.agente_id = :p_agente_id and o.anio = :p_anio and "
              "o.anticipo = :p_anticipo and i.operacion_id = o.operacion_id)"),
      QDet_solo_operaciones(
          db, "SELECT O.ANIO, O.ANTICIPO, O.FECHA_OPERACION, O.MINIMO, O.COMPLEMENTO_MINIMO, "
              "O.BASE_IMPONIBLE, O.ALICUOTA, O.IMPUESTO_SELLOS, O.TOTAL_IMPUESTO_RETENIDO, "
              "O.OPERACION_ID, O.CODIGO_ACTIVIDAD, A.DESCRIPCION AS DES_ACT, "
              "O.COL01||'-'||O.COL02 as patente, O.NUMERO_RECIBO, O.FECHA_ACTUALIZACION, "
              "O.INTERESES, O.RECARGO_X_MORA, O.NUMERO_COMPROBANTE, O.ANULADO FROM "
              "TOPERACIONES O, TACTIVIDADES A WHERE AGENTE_ID = :P_AGENTE_ID AND ANIO=:P_ANIO "
              "AND ANTICIPO=:P_ANTICIPO and ((a.periodo_desde <= (o.anio*100)+o.anticipo) and "
              "(a.periodo_hasta is null or (a.periodo_hasta is not null and a.periodo_hasta >= "
              "(o.anio*100)+o.anticipo))) AND A.CODIGO_ACTIVIDAD = O.CODIGO_ACTIVIDAD ORDER BY "
              "3,10"),
      // The unary + as in QTotales.
      QSoloOperacionesNull(
          db, "SELECT O.ANIO, O.ANTICIPO, O.FECHA_OPERACION, O.MINIMO, O.COMPLEMENTO_MINIMO, "
              "O.BASE_IMPONIBLE, O.ALICUOTA, O.IMPUESTO_SELLOS, O.TOTAL_IMPUESTO_RETENIDO, "
              "O.OPERACION_ID, O.CODIGO_ACTIVIDAD, O.COL01||'-'||O.COL02 as patente, "
              "O.NUMERO_RECIBO, O.FECHA_ACTUALIZACION, O.INTERESES, O.RECARGO_X_MORA, "
              "O.NUMERO_COMPROBANTE FROM TOPERACIONES O WHERE +AGENTE_ID = :P_AGENTE_ID AND "
              "ANIO is null AND ANTICIPO is null AND ANULADO = :P_ANULADO ORDER BY 3,10"),
      // The first select names OPERACION_ID unqualified in its WHERE, and both the operation
      // and its party rows have that column: SQLite refuses the name as ambiguous, so it reads
      // O.OPERACION_ID there (the operation's, which the join makes equal to the party's).
      QRep_Comprobante(
          db, "SELECT R.RAZON_SOCIAL, R.CUIT_DOC AS CUIT, O.FECHA_OPERACION, O.MINIMO, "
              "O.COMPLEMENTO_MINIMO, O.BASE_IMPONIBLE, O.ALICUOTA, O.IMPUESTO_SELLOS, "
              "O.TOTAL_IMPUESTO_RETENIDO, O.OPERACION_ID, 2 AS ORDEN, O.CODIGO_ACTIVIDAD, "
              "A.DESCRIPCION AS DES_ACT, O.COL01||'-'||O.COL02 as patente, R.TIPO_DOC, '  ' AS "
              "TIPO_AUTOMOTOR, O.FECHA_ACTUALIZACION, o.cod_MARCA_MODELO, O.ANIO_FABRICACION, "
              "O.PESO, O.FECHA_CADUCIDAD, O.INTERESES, O.RECARGO_X_MORA, O.NUMERO_RECIBO FROM "
              "TOPERACIONES_TEMP O, TRETENIDOS R, TINTERVINIENTES_TEMP I, TACTIVIDADES A WHERE "
              "AGENTE_ID = :p_agente_id AND O.OPERACION_ID = :p_operacion AND R.RETENIDO_ID = "
              "I.RETENIDO_ID AND I.OPERACION_ID = O.OPERACION_ID and ((a.periodo_desde <= "
              "(:p_anio * 100)+:p_anticipo) and (a.periodo_hasta is null or (a.periodo_hasta "
              "is not null and a.periodo_hasta >= (:p_anio * 100)+:p_anticipo ))) AND "
              "A.CODIGO_ACTIVIDAD = O.CODIGO_ACTIVIDAD UNION SELECT "
              "'                                                            ' AS RAZON_SOCIAL, "
              "'           ' AS CUIT, O.FECHA_OPERACION, O.MINIMO, O.COMPLEMENTO_MINIMO, "
              "O.BASE_IMPONIBLE, O.ALICUOTA, O.IMPUESTO_SELLOS, O.TOTAL_IMPUESTO_RETENIDO, "
              "O.OPERACION_ID, 1 AS ORDEN, O.CODIGO_ACTIVIDAD, A.DESCRIPCION AS DES_ACT, "
              "O.COL01||'-'||O.COL02 as patente, ' ' AS TIPO_DOC, O.TIPO_AUTOMOTOR, "
              "O.FECHA_ACTUALIZACION, o.cod_MARCA_MODELO, O.ANIO_FABRICACION, O.PESO, "
              "O.FECHA_CADUCIDAD, O.INTERESES, O.RECARGO_X_MORA, O.NUMERO_RECIBO FROM "
              "TOPERACIONES_TEMP O, TACTIVIDADES A WHERE AGENTE_ID = :P_AGENTE_ID AND "
              "OPERACION_ID = :P_OPERACION_ID and ((a.periodo_desde <= (:P_ANIO * "
              "100)+:P_ANTICIPO ) and (a.periodo_hasta is null or (a.periodo_hasta is not null "
              "and a.periodo_hasta >= (:P_ANIO * 100)+:P_ANTICIPO ))) AND A.CODIGO_ACTIVIDAD = "
              "O.CODIGO_ACTIVIDAD ORDER BY 3,10,11"),
      QDescript_mar_modelo(
          db, "select descripcion from tmarcas_modelos where cod_marca_mod = :p_cod_marca_mod"),
      QDesc_tipo_automotor(db, "select descripcion from ttipos_automotores where "
                               "tipo_automotor=:p_tipo_automotor"),
      QImpuesto_x_tabla(db, "select impuesto from tImpuesto_x_tabla where tabla=:P_TABLA and "
                            "anio=:P_ANIO_FAB and peso_desde <= :P_PESO and peso_hasta >= :P_PESO"),
      QImpuesto_x_avaluo(
          db, "select valor ,COUNT(*) AS CANTIDAD from tavaluos_automotores where marca_modelo "
              "= :P_MARCA_MODELO And anio_fabricacion = :P_ANIO_FAB and anio_avaluo = "
              ":P_ANIO_AVALUO GROUP BY VALOR"),
      QMoneda_Vto(db,
                  "select moneda from tCotizaciones_monedas where fecha_desde = (select "
                  "max(fecha_desde) from tCotizaciones_monedas where fecha_desde <= :P_fecha);"),
      QCotizacion_moneda(db,
                         "select cotizacion from tCotizaciones_monedas where moneda = :P_moneda"),
      QConvertir_moneda_vig(
          db, "select cotizacion from TCotizaciones_monedas where moneda = :P_moneda_origen "
              "and fecha_desde in (Select max(fecha_desde) from tCotizaciones_monedas where "
              "moneda=:P_moneda_origen and fecha_desde <= :P_fecha_origen)"),
      QLeyConvertibilidad(db, "select valor from TCoeficiente_x_indice where mes = :P_MES"),
      QCursor_indices(db,
                      "select fecha_desde, valor from TValores_indices_act where fecha_desde >= "
                      "(select max(fecha_desde) from TValores_indices_act where fecha_desde <= "
                      ":P_fecha_ori) and fecha_desde < :P_fecha_des order by fecha_desde") {}

// The name matches in any letter case, and the first entry of kNamed that matches is used. The
// reference points into this object.
Query& Statements::byName(const QString& name) {
    for (const Named& n : kNamed)
        if (name.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0) return this->*n.query;
    // An unknown name throws rather than returning a statement.
    throw EngineError(QStringLiteral("No existe la sentencia %1.").arg(name));
}

// Pointers to every statement in kNamed's order, valid as long as this object lives.
std::vector<Query*> Statements::all() {
    std::vector<Query*> out;
    out.reserve(std::size(kNamed));
    for (const Named& n : kNamed)
        out.push_back(&(this->*n.query));
    return out;
}

// A fixed selection of twelve statements, as pointers into this object.
std::vector<Query*> Statements::openedAtStart() {
    return {&QTotales,
            &QRetenidos_dela_DeclJurada,
            &QRep_DeclJurada,
            &QOperaciones_x_Agente,
            &QControlo_intervinientes,
            &QIntervinientes,
            &QRep_Comprobante,
            &QCursor_indices,
            &QLeyConvertibilidad,
            &QMoneda_Vto,
            &QCotizacion_moneda,
            &QRetenidoenOperaciones};
}

} // namespace store
