// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Catalog.h"

#include "store/Connection.h"
#include "store/EngineError.h"
#include "store/SpanishCollation.h"

#include <unordered_map>

namespace store {

namespace {

using K = FieldKind;

// Builds a column with only its name, kind and size set. The flag in the fourth place is false and
// the remaining members are empty. Size 0 suits the non-text kinds, whose CHECK in checkOf ignores
// it. The helpers below each change one member on a copy and return it, so they can be nested.
ColumnDef col(const char* name, K kind, int size = 0) {
    return ColumnDef{QString::fromUtf8(name), kind, size, false, {}, {}, {}, {}};
}
ColumnDef txt(const char* name, int size) {
    return col(name, K::Text, size);
}
// A Float column that differs from a plain one only in its display format, which is kMoney or
// kDeclMoney in this catalog.
ColumnDef money(const char* name, const char* format) {
    ColumnDef c = col(name, K::Float);
    c.displayFormat = QString::fromUtf8(format);
    return c;
}
// The default is kept as a Value and rendered by createTableSql as a DEFAULT clause through
// quoteLiteral, for example for the "S" of Acepto.
ColumnDef withDefault(ColumnDef c, const char* v) {
    c.defaultValue = Value(v);
    return c;
}
ColumnDef withMask(ColumnDef c, const char* mask) {
    c.editMask = QString::fromUtf8(mask);
    return c;
}
ColumnDef withEdit(ColumnDef c, const char* format) {
    c.editFormat = QString::fromUtf8(format);
    return c;
}
// A text column that orderTerm sorts with the Spanish collation.
ColumnDef name(const char* column, int size) {
    ColumnDef c = txt(column, size);
    c.spanishOrder = true;
    return c;
}
// A one-character text column marked as a flag. checkOf limits its length to 1.
ColumnDef flag(const char* column) {
    ColumnDef c = txt(column, 1);
    c.flag = true;
    return c;
}
// createTableSql turns this into NOT NULL.
ColumnDef requiredCol(ColumnDef c) {
    c.required = true;
    return c;
}

// kMoney formats the operation amounts and kDeclMoney the declaration totals and the activity
// minimum. kDateMask is the edit mask of the operation date columns.
const char* const kMoney = "$ ##,###,###,##0.00";
const char* const kDeclMoney = "$ #,##0.00";
const char* const kDateMask = "!99/99/0000;1;_";

// The arguments fill LookupDef in the order of its members. The format defaults to empty.
LookupDef lookup(const char* name, K kind, int size, const char* keyField, const char* source,
                 const char* sourceKey, const char* result, const char* format = "") {
    return LookupDef{QString::fromUtf8(name),
                     kind,
                     size,
                     QString::fromUtf8(keyField),
                     QString::fromUtf8(source),
                     QString::fromUtf8(sourceKey),
                     QString::fromUtf8(result),
                     QString::fromUtf8(format)};
}

// With only a name, a calculated field is a Float of size 0 with no format.
CalcDef calc(const char* name, K kind = K::Float, int size = 0, const char* format = "") {
    return CalcDef{QString::fromUtf8(name), kind, size, QString::fromUtf8(format)};
}

// Keeps the given order, which becomes the key column order of primary keys and indexes.
QStringList cols(std::initializer_list<const char*> names) {
    QStringList l;
    for (const char* n : names)
        l << QString::fromUtf8(n);
    return l;
}

// Indexes start out not unique, with since 0 so that they are part of every file version, and with
// no collation.
IndexDef idx(const char* name, std::initializer_list<const char*> columns, bool unique = false) {
    return IndexDef{QString::fromUtf8(name), cols(columns), unique, 0, {}};
}

// An index with since N is left out of createIndexSql for versions below N. upgradeSql adds it
// only when an upgrade passes N.
IndexDef since(int version, IndexDef i) {
    i.since = version;
    return i;
}

// A plate is compared as LIKE compares it, without regard to the case of its letters.
IndexDef noCase(IndexDef i) {
    // indexSql appends this collation to every key column of the index.
    i.collation = QStringLiteral("NOCASE");
    return i;
}

// The component is a second name under which findTableDef finds the table. An empty component adds
// no second name.
TableDef named(const QString& name, const QString& component, Group group) {
    TableDef t;
    t.name = name;
    t.component = component;
    t.group = group;
    return t;
}

TableDef agentes() {
    // The AutoInc Agente_id carries PRIMARY KEY in its own column definition, so createTableSql
    // emits no separate key clause for this table.
    TableDef t = named(QStringLiteral("TAgentes"), QStringLiteral("TAgentes"), Group::Agent);
    t.exported = true;
    ColumnDef cuit = withMask(txt("Cuit", 13), "99999999999;0;_");
    ColumnDef cpF = col("Cp_fiscal", K::SmallInt);
    ColumnDef cpC = col("Cp_comercial", K::SmallInt);
    // Both postal-code columns get the same display format through a chained assignment.
    cpF.displayFormat = cpC.displayFormat = QStringLiteral("###0");
    t.columns = {col("Agente_id", K::AutoInc),   txt("Codigo_actividad", 7),
                 name("Razon_social", 80),       cuit,
                 txt("Domicilio_fiscal", 60),    cpF,
                 txt("Localidad_fiscal", 30),    txt("Provincia_fiscal", 30),
                 txt("Domicilio_comercial", 60), cpC,
                 txt("Localidad_comercial", 30), txt("Provincia_comercial", 30),
                 flag("Exento_de_minimo")};
    t.primaryKey = cols({"Agente_id"});
    t.lookups = {lookup("Cod_Actividad_Look", K::Text, 255, "Codigo_actividad",
                        "TActividades_Agentes", "Codigo_actividad", "Descripcion")};
    // Lists the tables whose rows carry this table's Agente_id.
    t.referencedBy = {
        {QStringLiteral("TOperaciones"), QStringLiteral("Agente_id"), QStringLiteral("Agente_id")},
        {QStringLiteral("TDecl_juradas"), QStringLiteral("Agente_id"),
         QStringLiteral("Agente_id")}};
    return t;
}

// The key has three columns and no AutoInc column, so createTableSql emits PRIMARY KEY (Agente_id,
// Anio, Anticipo).
TableDef declJuradas() {
    TableDef t =
        named(QStringLiteral("TDecl_juradas"), QStringLiteral("TDecl_juradas"), Group::Agent);
    t.exported = true;
    t.columns = {col("Agente_id", K::Integer),
                 col("Anio", K::Integer),
                 col("Anticipo", K::SmallInt),
                 col("Rectificativa", K::SmallInt),
                 money("Total_sujeto_retencion", kDeclMoney),
                 money("Total_retenido", kDeclMoney),
                 withEdit(money("Monto_a_cuenta", kDeclMoney), "#,##0.00"),
                 flag("Presentada"),
                 money("Total_intereses", kDeclMoney),
                 money("Total_recargo_x_mora", kDeclMoney),
                 money("Total_Impuesto_sellos", kDeclMoney)};
    t.primaryKey = cols({"Agente_id", "Anio", "Anticipo"});
    t.masterTable = QStringLiteral("TAgentes");
    t.linkFields = cols({"Agente_id"});
    t.lookups = {lookup("Mes_look", K::Text, 20, "Anticipo", "TMeses", "Nro_mes", "Mes")};
    // The day each declaration's export file was last written.
    TableDef marks = named(QStringLiteral("TDecl_exportadas"), {}, Group::Agent);
    marks.columns = {col("Agente_id", K::Integer), col("Anio", K::Integer),
                     col("Anticipo", K::SmallInt), col("Fecha_exportacion", K::Date)};
    marks.primaryKey = cols({"Agente_id", "Anio", "Anticipo"});
    // Because since is 1, a version-0 agent file gains this table when upgradeSql is called with
    // to of at least 1. That call emits the companion's full schemaSql.
    marks.since = 1;
    t.companions.push_back(std::move(marks));
    return t;
}

TableDef meses() {
    TableDef t = named(QStringLiteral("TMeses"), QStringLiteral("TMeses"), Group::Agent);
    t.columns = {col("Nro_mes", K::SmallInt), txt("Mes", 20)};
    t.primaryKey = cols({"Nro_mes"});
    return t;
}

// The committed operations and their scratch copy share their columns but for a few
// spellings and masks.
std::vector<ColumnDef> operationColumns(bool scratch) {
    // The committed and scratch tables differ in the spelling of the avaluo column, the edit
    // format of avaluo, the mask of Marca and the mask of Numero_recibo. TableDef::column matches
    // names regardless of case, so both avaluo spellings are found under either one.
    ColumnDef peso = withEdit(col("Peso", K::Integer), "##,###,###,###");
    ColumnDef comprobante = col("Numero_comprobante", K::Integer);
    comprobante.displayFormat = QStringLiteral("0000000000");
    ColumnDef alicuota = col("Alicuota", K::Float);
    alicuota.displayFormat = QStringLiteral("##0.00");
    ColumnDef porcentaje = withEdit(col("Porcentaje_transferencia", K::Float), "##0.00");
    porcentaje.displayFormat = QStringLiteral("##0.00");
    ColumnDef avaluo = col(scratch ? "Impuesto_x_Avaluo" : "Impuesto_x_avaluo", K::Float);
    if (scratch) avaluo.editFormat = QStringLiteral("0000000000;1;_");
    ColumnDef marca = txt("Marca", 4);
    if (scratch) marca.editMask = QStringLiteral("AAA;1;_");
    ColumnDef recibo = txt("Numero_recibo", 10);
    if (!scratch) recibo.editMask = QStringLiteral("0000000000;1;_");
    // This order is the column order of the CREATE TABLE statement.
    return {col("Operacion_id", K::AutoInc),
            col("Agente_id", K::Integer),
            col("Anio", K::Integer),
            col("Anticipo", K::SmallInt),
            col("Rectificativa", K::SmallInt),
            txt("Codigo_actividad", 7),
            withMask(col("Fecha_operacion", K::Date), kDateMask),
            withEdit(money("Base_imponible", kMoney), "##,###,###,##0.00"),
            alicuota,
            money("Impuesto_sellos", kMoney),
            money("Total_impuesto_retenido", kMoney),
            money("Complemento_minimo", kMoney),
            withDefault(flag("Acepto"), "S"),
            money("Minimo", kMoney),
            col("Impuesto_x_parte", K::Float),
            col("Anio_fabricacion", K::Integer),
            txt("Tipo_automotor", 2),
            peso,
            marca,
            txt("Modelo", 4),
            withMask(txt("Col01", 6), "AAA;1;_"),
            withMask(txt("Col02", 6), "AAA;1;_"),
            txt("Cod_marca_modelo", 9),
            comprobante,
            withMask(col("Fecha_actualizacion", K::Date), kDateMask),
            withDefault(flag("Anulado"), "N"),
            txt("Desc_actividad", 254),
            col("Fecha_caducidad", K::Date),
            money("Intereses", kMoney),
            money("Recargo_x_mora", kMoney),
            avaluo,
            porcentaje,
            recibo};
}

// The lookups are the same for both tables except for the spelling of the automotive type lookup.
std::vector<LookupDef> operationLookups(bool scratch) {
    return {lookup("Minimo_look", K::Float, 0, "Codigo_actividad", "TActividades",
                   "Codigo_actividad", "Minimo", kMoney),
            lookup("Divisible_look", K::Text, 1, "Codigo_actividad", "TActividades",
                   "Codigo_actividad", "Divisible"),
            lookup("Alicuota_look", K::Float, 0, "Codigo_actividad", "TActividades",
                   "Codigo_actividad", "Alicuota", "##0.00"),
            lookup("Carga_Manual_look", K::Text, 1, "Codigo_actividad", "TActividades",
                   "Codigo_actividad", "Carga_manual"),
            lookup("Actividad_look", K::Text, 255, "Codigo_actividad", "TActividades",
                   "Codigo_actividad", "Descripcion"),
            lookup(scratch ? "TipoAutolook" : "TipoAutoLook", K::Text, 100, "Tipo_automotor",
                   "TTipos_Automotores", "TIPO_AUTOMOTOR", "DESCRIPCION"),
            lookup("tablalook", K::Integer, 0, "Tipo_automotor", "TTipos_Automotores",
                   "TIPO_AUTOMOTOR", "TABLA"),
            lookup("CodMarcaModLook", K::Text, 100, "Cod_marca_modelo", "TMarcas_Modelos",
                   "COD_MARCA_MOD", "DESCRIPCION")};
}

// Both tables share ten calculated fields, differing only in the case of the brand field. The
// scratch table alone adds the avaluo calculation.
std::vector<CalcDef> operationCalcs(bool scratch) {
    std::vector<CalcDef> c = {calc("Impuesto_sellosCalc", K::Float, 0, kMoney),
                              calc("Alicuota_calc", K::Float, 0, "##0.00"),
                              calc("Minimo_calc", K::Float, 0, kMoney),
                              calc("Impuesto_x_parteCalc"),
                              calc("Comple_min_Calc", K::Float, 0, kMoney),
                              calc("Modelo_calc", K::Text, 20),
                              calc(scratch ? "Marca_calc" : "marca_calc", K::Text, 20),
                              calc("Total_retenido", K::Float, 0, kMoney),
                              calc("Interes_calc", K::Float, 0, kMoney),
                              calc("Rec_x_mora_calc", K::Float, 0, kMoney)};
    if (scratch) c.push_back(calc("Impu_x_Avaluo_Calc", K::Float, 0, kMoney));
    return c;
}

// The name doubles as the component, so findTableDef's second insertion for it adds nothing.
TableDef operaciones(bool scratch) {
    const QString name =
        scratch ? QStringLiteral("TOperaciones_temp") : QStringLiteral("TOperaciones");
    TableDef t = named(name, name, Group::Agent);
    t.columns = operationColumns(scratch);
    t.exported = true;
    t.primaryKey = cols({"Operacion_id"});
    if (scratch) {
        // The scratch table has one index, on Agente_id alone. The committed indx_agente of the
        // same name has two columns, Agente_id then Numero_comprobante.
        t.indexes = {idx("indx_agente", {"Agente_id"})};
    } else {
        // The referential checks and the named statements look rows up by these.
        t.indexes = {idx("indx_agente", {"Agente_id", "Numero_comprobante"}),
                     idx("indx_periodo", {"Anio", "Anticipo"}),
                     idx("indx_comprobante", {"Numero_comprobante"}),
                     idx("indx_recibo", {"Numero_recibo"}), idx("indx_acepto", {"Acepto"}),
                     // The search finds operations by plate and dates, and lists the newest.
                     since(1, idx("indx_fecha_operacion", {"Fecha_operacion"})),
                     since(1, noCase(idx("indx_patente", {"Col01", "Col02"}))),
                     since(1, noCase(idx("indx_col02", {"Col02"})))};
    }
    // Both variants name indx_agente as the index in use, although its columns differ between
    // them.
    t.indexInUse = QStringLiteral("indx_agente");
    t.masterTable = QStringLiteral("TAgentes");
    t.linkFields = cols({"Agente_id"});
    t.lookups = operationLookups(scratch);
    t.calcs = operationCalcs(scratch);
    const QString parties =
        scratch ? QStringLiteral("TIntervinientes_temp") : QStringLiteral("TIntervinientes");
    // Each operations table is referenced by the parties table of the same kind, committed or
    // scratch.
    t.referencedBy = {{parties, QStringLiteral("Operacion_id"), QStringLiteral("Operacion_id")}};
    return t;
}

// The master table follows the scratch choice, so scratch parties link to scratch operations by
// Operacion_id.
TableDef intervinientes(bool scratch) {
    const QString name =
        scratch ? QStringLiteral("TIntervinientes_temp") : QStringLiteral("TIntervinientes");
    TableDef t = named(name, name, Group::Agent);
    t.exported = true;
    t.columns = {col("Operacion_id", K::Integer), col("Retenido_id", K::Integer),
                 withDefault(flag("Acepto"), "S"), col("Impuesto_x_parte", K::Float),
                 col("Total_Impuesto_x_parte", K::Float)};
    t.primaryKey = cols({"Operacion_id", "Retenido_id"});
    t.indexes = {idx("INDX_OPERACION", {"Operacion_id"}), idx("indx_retenido", {"Retenido_id"}),
                 idx("indx_acepto", {"Acepto"})};
    t.indexInUse = QStringLiteral("INDX_OPERACION");
    t.masterTable = scratch ? QStringLiteral("TOperaciones_temp") : QStringLiteral("TOperaciones");
    t.linkFields = cols({"Operacion_id"});
    // Every party lookup keys this table's Retenido_id against TRetenidos.Retenido_id and differs
    // only in the field it returns.
    auto party = [](const char* name, K kind, int size, const char* result) {
        return lookup(name, kind, size, "Retenido_id", "TRetenidos", "Retenido_id", result);
    };
    t.lookups = {party("Razon_social", K::Text, 60, "Razon_social"),
                 party("Domicilio", K::Text, 60, "Domicilio"),
                 party("tipo_doc_look", K::Text, 1, "Tipo_doc"),
                 party("Localidad_look", K::Text, 20, "Localidad"),
                 party("Provincia_look", K::Text, 20, "Provincia"),
                 party("Cod_post_look", K::Text, 9, "Cp"),
                 party("Cuit_doc", K::Text, 13, "Cuit_doc")};
    t.calcs = {calc("Tot_Imp_x_ParteCalc")};
    return t;
}

TableDef retenidos() {
    TableDef t = named(QStringLiteral("TRetenidos"), QStringLiteral("TRetenidos"), Group::Agent);
    t.exported = true;
    t.columns = {col("Retenido_id", K::AutoInc),
                 name("Razon_social", 60),
                 txt("Tipo_doc", 1),
                 requiredCol(txt("Cuit_doc", 11)),
                 txt("Domicilio", 60),
                 col("Cp", K::SmallInt),
                 txt("Localidad", 30),
                 txt("Provincia", 30),
                 withDefault(flag("Importado"), "S")};
    t.primaryKey = cols({"Retenido_id"});
    // The unique index makes a second row with the same Tipo_doc and Cuit_doc pair fail when it is
    // written.
    t.indexes = {idx("indx_documento", {"Tipo_doc", "Cuit_doc"}, true),
                 idx("indx_razon_social", {"Razon_social"}), idx("indx_importado", {"Importado"})};
    t.indexInUse = QStringLiteral("indx_razon_social");
    // Both the committed and the scratch parties point at these rows, so a party row must not be
    // deleted while either table still uses it.
    t.referencedBy = {{QStringLiteral("TIntervinientes"), QStringLiteral("Retenido_id"),
                       QStringLiteral("Retenido_id")},
                      {QStringLiteral("TIntervinientes_temp"), QStringLiteral("Retenido_id"),
                       QStringLiteral("Retenido_id")}};
    return t;
}

// The key (Codigo_actividad, Periodo_desde) allows the same code once for each starting period.
TableDef actividades() {
    TableDef t =
        named(QStringLiteral("TActividades"), QStringLiteral("TActividades"), Group::Agent);
    ColumnDef alicuota = col("Alicuota", K::Float);
    alicuota.displayFormat = QStringLiteral("##0.00%");
    t.columns = {txt("Codigo_actividad", 7),
                 name("Descripcion", 254),
                 alicuota,
                 money("Minimo", kDeclMoney),
                 flag("Divisible"),
                 flag("Carga_manual"),
                 col("Periodo_desde", K::Integer),
                 col("Periodo_hasta", K::Integer),
                 txt("Tipo", 1)};
    t.primaryKey = cols({"Codigo_actividad", "Periodo_desde"});
    t.indexes = {idx("ind_tipo_cod_per", {"Tipo", "Codigo_actividad", "Periodo_desde"}),
                 idx("ind_descripcion", {"Descripcion"})};
    t.indexInUse = QStringLiteral("ind_tipo_cod_per");
    return t;
}

// Reference tables belong to Group::Reference, so newestVersion is 0 for them. They have no key or
// index unless the caller adds one.
TableDef reference(const char* name, const char* component, std::vector<ColumnDef> columns) {
    TableDef t = named(QString::fromUtf8(name), QString::fromUtf8(component), Group::Reference);
    t.columns = std::move(columns);
    return t;
}

// This order is the catalog's order, and tableOfFileName returns the first table that matches in
// it.
std::vector<TableDef> build() {
    std::vector<TableDef> all;
    all.push_back(agentes());
    all.push_back(declJuradas());
    all.push_back(intervinientes(false));
    all.push_back(intervinientes(true));
    all.push_back(meses());
    all.push_back(operaciones(false));
    all.push_back(operaciones(true));
    all.push_back(retenidos());
    all.push_back(actividades());

    TableDef agentKinds = reference("TActividades_Agentes", "TActividades_Agentes",
                                    {txt("Codigo_actividad", 7), name("Descripcion", 255)});
    agentKinds.primaryKey = cols({"Codigo_actividad"});
    all.push_back(agentKinds);

    // The component spelling differs from the name, so findTableDef accepts both
    // "TAvaluos_automotores" and "TAvaluosAutomotores".
    TableDef valuations = reference("TAvaluos_automotores", "TAvaluosAutomotores",
                                    {txt("MARCA_MODELO", 255), col("ANIO_FABRICACION", K::SmallInt),
                                     col("VALOR", K::Float), col("ANIO_AVALUO", K::SmallInt)});
    // There is no primary key, so createTableSql emits no key clause and orderColumns("") returns
    // an empty list.
    valuations.indexes = {
        idx("indx_marca_anios", {"MARCA_MODELO", "ANIO_FABRICACION", "ANIO_AVALUO"})};
    all.push_back(valuations);

    TableDef models = reference("TMarcas_Modelos", "TMarcas_Modelos",
                                {txt("COD_MARCA_MOD", 9), name("DESCRIPCION", 255)});
    models.indexes = {idx("indx_descripcion", {"DESCRIPCION"}),
                      idx("indx_cod_marca_mod", {"COD_MARCA_MOD"})};
    models.indexInUse = QStringLiteral("indx_descripcion");
    all.push_back(models);

    TableDef types =
        reference("TTipos_Automotores", "TTiposAutomotores",
                  {txt("TIPO_AUTOMOTOR", 2), col("TABLA", K::Integer), name("DESCRIPCION", 255)});
    types.primaryKey = cols({"TIPO_AUTOMOTOR"});
    types.indexes = {idx("indx_descripcion", {"DESCRIPCION"})};
    types.indexInUse = QStringLiteral("indx_descripcion");
    all.push_back(types);

    TableDef params =
        reference("TParametros", "TParametros",
                  {txt("Constante", 100), txt("Valor", 100), col("Vigencia_desde", K::Integer),
                   col("Vigencia_hasta", K::Integer)});
    params.primaryKey = cols({"Constante"});
    all.push_back(params);

    TableDef byWeight =
        reference("TImpuesto_x_tabla", "TImpuesto_x_tabla",
                  {col("TABLA", K::Integer), col("ANIO", K::Integer), col("PESO_DESDE", K::Float),
                   col("PESO_HASTA", K::Float), col("IMPUESTO", K::Float)});
    byWeight.indexes = {idx("indx_tabla_anio", {"TABLA", "ANIO", "PESO_DESDE"})};
    all.push_back(byWeight);

    // An empty component means this table is found only by its name.
    TableDef coefficients =
        reference("TCoeficiente_x_indice", "", {col("mes", K::Date), col("VALOR", K::Float)});
    coefficients.indexes = {idx("indx_mes", {"mes"})};
    all.push_back(coefficients);

    TableDef indices = reference("TValores_indices_act", "",
                                 {col("fecha_desde", K::Date), col("valor", K::Float)});
    indices.indexes = {idx("indx_fecha_desde", {"fecha_desde"})};
    all.push_back(indices);

    TableDef quotes =
        reference("TCotizaciones_monedas", "",
                  {txt("moneda", 4), col("fecha_desde", K::Date), col("COTIZACION", K::Float)});
    quotes.indexes = {idx("indx_moneda_fecha", {"moneda", "fecha_desde"}),
                      idx("indx_fecha_desde", {"fecha_desde"})};
    all.push_back(quotes);
    return all;
}

// AutoInc shares INTEGER with Integer, and createTableSql adds AUTOINCREMENT separately. A value
// outside the enum gives an empty type.
QString sqlType(FieldKind k) {
    switch (k) {
    case K::Text:
        return QStringLiteral("TEXT");
    case K::SmallInt:
        return QStringLiteral("SMALLINT");
    case K::Integer:
    case K::AutoInc:
        return QStringLiteral("INTEGER");
    case K::Float:
        return QStringLiteral("REAL");
    case K::Date:
        return QStringLiteral("DATE");
    }
    return {};
}

// Text is limited by its length, so Cuit of size 13 gets CHECK (length(...) <= 13). SmallInt and
// Integer are bounded to the signed 16- and 32-bit ranges. Float, Date and AutoInc get no check. A
// NULL value passes any CHECK under SQL rules.
QString checkOf(const ColumnDef& c) {
    const QString q = quoteIdentifier(c.name);
    switch (c.kind) {
    case K::Text:
        return QStringLiteral("CHECK (length(%1) <= %2)").arg(q).arg(c.size);
    case K::SmallInt:
        return QStringLiteral("CHECK (%1 BETWEEN -32768 AND 32767)").arg(q);
    case K::Integer:
        return QStringLiteral("CHECK (%1 BETWEEN -2147483648 AND 2147483647)").arg(q);
    default:
        return {};
    }
}

// The collation is repeated on each key column. For example, indx_patente becomes CREATE INDEX
// indx_patente ON TOperaciones (Col01 COLLATE NOCASE, Col02 COLLATE NOCASE), with the names quoted
// by quoteIdentifier.
QString indexSql(const QString& table, const IndexDef& i) {
    QStringList keys;
    for (const QString& k : i.columns)
        keys << quoteIdentifier(k) +
                    (i.collation.isEmpty() ? QString() : QStringLiteral(" COLLATE ") + i.collation);
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
        .arg(i.unique ? QStringLiteral("UNIQUE ") : QString(), quoteIdentifier(i.name),
             quoteIdentifier(table), keys.join(QStringLiteral(", ")));
}

} // namespace

// Matches regardless of case and returns the first match. Returns null when nothing matches.
const ColumnDef* TableDef::column(const QString& n) const {
    for (const ColumnDef& c : columns)
        if (c.name.compare(n, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

// Matches like column(), against the table's own indexes. Companion indexes are not searched.
const IndexDef* TableDef::index(const QString& n) const {
    for (const IndexDef& i : indexes)
        if (i.name.compare(n, Qt::CaseInsensitive) == 0) return &i;
    return nullptr;
}

// An empty index name means primary key order, which is empty for tables without a key. A name not
// in indexes throws, rather than falling back to another order.
QStringList TableDef::orderColumns(const QString& indexName) const {
    if (indexName.isEmpty()) return primaryKey;
    const IndexDef* i = index(indexName);
    if (!i)
        throw EngineError(
            QStringLiteral("La tabla %1 no tiene el índice %2.").arg(name, indexName));
    return i->columns;
}

// A known column is written with its defined spelling. A given expression replaces the column
// reference, but the Spanish collation still follows the column's definition. An unknown column is
// used as given, with no collation.
QString TableDef::orderTerm(const QString& columnName, const QString& expression) const {
    const ColumnDef* c = column(columnName);
    QString term = expression.isEmpty() ? quoteIdentifier(c ? c->name : columnName) : expression;
    if (c && c->spanishOrder)
        term += QStringLiteral(" COLLATE ") + QLatin1String(kSpanishCollation);
    return term;
}

bool TableDef::hasAutoInc() const {
    for (const ColumnDef& c : columns)
        if (c.kind == K::AutoInc) return true;
    return false;
}

// Each definition is built in the order name, type, AUTOINCREMENT key, NOT NULL, DEFAULT, CHECK.
// For example, Acepto becomes a TEXT column with DEFAULT 'S'-like quoting and a length check of 1.
QString TableDef::createTableSql() const {
    QStringList parts;
    for (const ColumnDef& c : columns) {
        QString def = quoteIdentifier(c.name) + QLatin1Char(' ') + sqlType(c.kind);
        if (c.kind == K::AutoInc) def += QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
        if (c.required) def += QStringLiteral(" NOT NULL");
        if (!c.defaultValue.isNull())
            def += QStringLiteral(" DEFAULT ") + quoteLiteral(c.defaultValue.asText());
        const QString check = checkOf(c);
        if (!check.isEmpty()) def += QLatin1Char(' ') + check;
        parts << def;
    }
    // When any AutoInc column exists, primaryKey is not emitted, because the key is carried by
    // that column. Any other columns listed in primaryKey then get no key clause.
    if (!primaryKey.isEmpty() && !hasAutoInc()) {
        QStringList keys;
        for (const QString& k : primaryKey)
            keys << quoteIdentifier(k);
        parts << QStringLiteral("PRIMARY KEY (%1)").arg(keys.join(QStringLiteral(", ")));
    }
    return QStringLiteral("CREATE TABLE %1 (%2)")
        .arg(quoteIdentifier(name), parts.join(QStringLiteral(", ")));
}

QStringList TableDef::createIndexSql(int version) const {
    // A negative version asks for the table's newest version.
    if (version < 0) version = newestVersion();
    QStringList out;
    // For example, TOperaciones gets its five original indexes at version 0 and all eight at
    // version 1. The scratch table gets its single index at either version.
    for (const IndexDef& i : indexes)
        if (i.since <= version) out << indexSql(name, i);
    return out;
}

// Only agent tables are versioned. Reference tables are always at version 0.
int TableDef::newestVersion() const {
    return group == Group::Agent ? kAgentFileVersion : 0;
}

// Starting from -1, every part whose since is at most version counts as added, so the result is
// the full schema for that version.
QStringList TableDef::schemaSql(int version) const {
    return upgradeSql(-1, version);
}

// A part is new when its since lies in (from, to]. The table itself is created only if it is new.
// Companions newer than to are skipped, a companion new in the range gets its full schema, and any
// other companion gets its own upgrade.
QStringList TableDef::upgradeSql(int from, int to) const {
    QStringList out;
    const auto added = [&](int since) { return since > from && since <= to; };
    // For example, if TDecl_juradas dates from version 0, upgradeSql(0, 1) emits only
    // TDecl_exportadas's CREATE TABLE. For TOperaciones it emits the three version-1 indexes.
    if (added(since)) out << createTableSql();
    for (const IndexDef& i : indexes)
        if (added(i.since)) out << indexSql(name, i);
    for (const TableDef& c : companions)
        if (c.since <= to) out << (added(c.since) ? c.schemaSql(to) : c.upgradeSql(from, to));
    return out;
}

const std::vector<TableDef>& catalog() {
    // Built once, on first use, as a function-local static. The pointers that the lookups below
    // return stay valid for the rest of the program.
    static const std::vector<TableDef> all = build();
    return all;
}

// Folds only ASCII A–Z, and any non-ASCII character in the given name fails the match. A name that
// differs from a table's fileName() only in ASCII letter case matches. The size check first skips
// names of other lengths quickly.
const TableDef* tableOfFileName(const QString& fileName) {
    const auto lower = [](QChar c) {
        return c >= QLatin1Char('A') && c <= QLatin1Char('Z') ? QChar(c.unicode() + 32) : c;
    };
    for (const TableDef& t : catalog()) {
        const QString own = t.fileName();
        if (own.size() != fileName.size()) continue;
        bool same = true;
        for (qsizetype i = 0; same && i < own.size(); ++i)
            same = fileName[i].unicode() < 0x80 && lower(own[i]) == lower(fileName[i]);
        if (same) return &t;
    }
    return nullptr;
}

const TableDef* findTableDef(const QString& n) {
    // Every identifier of every statement is looked up here as it is prepared.
    static const std::unordered_map<QString, const TableDef*> byName = [] {
        std::unordered_map<QString, const TableDef*> m;
        for (const TableDef& t : catalog()) {
            // emplace keeps the first entry for a key. A component equal to an earlier name or
            // component therefore maps to the earlier table.
            m.emplace(t.name.toCaseFolded(), &t);
            if (!t.component.isEmpty()) m.emplace(t.component.toCaseFolded(), &t);
        }
        return m;
    }();
    QString key = n;
    // A trailing ".DB" in any case is dropped, so "toperaciones.db" and "TOPERACIONES" both find
    // TOperaciones.
    if (key.endsWith(QStringLiteral(".DB"), Qt::CaseInsensitive)) key.chop(3);
    const auto it = byName.find(key.toCaseFolded());
    return it == byName.end() ? nullptr : it->second;
}

// The same lookup, throwing an EngineError that names the unknown table instead of returning null.
const TableDef& tableDef(const QString& n) {
    if (const TableDef* t = findTableDef(n)) return *t;
    throw EngineError(QStringLiteral("Tabla desconocida: %1").arg(n));
}

// Agent files are represented by TOperaciones and reference files by TParametros.
QString mainTableOf(Group g) {
    return g == Group::Agent ? QStringLiteral("TOperaciones") : QStringLiteral("TParametros");
}

} // namespace store
