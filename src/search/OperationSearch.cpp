// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/OperationSearch.h"

#include "operations/CharClasses.h"
#include "operations/Rounding.h"
#include "store/Catalog.h"
#include "store/Connection.h"
#include "store/Database.h"
#include "store/EngineError.h"
#include "store/FileSync.h"
#include "store/Formats.h"
#include "store/NameWords.h"
#include "store/Query.h"
#include "store/SpreadsheetCsv.h"

#include <QFileInfo>
#include <QSaveFile>

#include <QJsonDocument>
#include <QJsonObject>

#include <unordered_map>

namespace search {

using store::Value;

namespace {

QString field(const char* name) {
    return QString::fromUtf8(name);
}

[[noreturn]] void refuse(const char* name, const char* what) {
    throw InputError(field(name) + QStringLiteral(": ") + QString::fromUtf8(what));
}

// Digits only, up to `most` of them; blanks around are ignored.
QString digits(const char* name, const QString& text, int most, const char* what) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return {};
    if (!operations::Solo_digitos(t) || t.size() > most) refuse(name, what);
    return t;
}

// Without the dashes, dots and blanks a number is often written with.
QString withoutSeparators(const QString& text) {
    QString out;
    for (const QChar c : text)
        if (c != QLatin1Char('-') && c != QLatin1Char('.') && !c.isSpace()) out += c;
    return out;
}

QString leftPadded(const QString& digitsText, int width) {
    return digitsText.rightJustified(width, QLatin1Char('0'));
}

// The parties whose document or whose name is wanted, as a subquery of party keys. A party's
// document is unique within its document type: the index on (type, number) is sought once
// for every type in use, which the recursive part finds by seeking each next type in the
// same index, so no criterion reads the whole register.
const char* kTiposDoc =
    "WITH RECURSIVE tipos_doc(tipo) AS ("
    "SELECT MIN(r.Tipo_doc) FROM TRetenidos r "
    "UNION ALL SELECT (SELECT MIN(r.Tipo_doc) FROM TRetenidos r WHERE r.Tipo_doc > tipos_doc.tipo)"
    " FROM tipos_doc WHERE tipos_doc.tipo IS NOT NULL) ";

const char* kPorDocumento =
    "SELECT r.Retenido_id FROM TRetenidos r WHERE r.Tipo_doc IN "
    "(SELECT tipos_doc.tipo FROM tipos_doc WHERE tipos_doc.tipo IS NOT NULL) AND r.Cuit_doc = "
    ":documento UNION ALL SELECT r.Retenido_id FROM TRetenidos r WHERE r.Tipo_doc IS NULL AND "
    "r.Cuit_doc = :documento";

} // namespace

bool Criteria::isEmpty() const {
    return !receipt && slip.isEmpty() && plate.isEmpty() && document.isEmpty() &&
           nameWords.isEmpty() && !from && !to && act.isEmpty() && !period && !state;
}

std::optional<std::int64_t> parseReceipt(const QString& text) {
    const QString t =
        digits(kFieldComprobante, text, 10, "ingrese sólo números, hasta 10 dígitos.");
    if (t.isEmpty()) return std::nullopt;
    return t.toLongLong();
}

QString parseSlip(const QString& text) {
    return digits(kFieldRecibo, text, 10, "ingrese sólo números, hasta 10 dígitos.");
}

QString parsePlate(const QString& text) {
    const QString t = withoutSeparators(text).toUpper();
    if (t.size() > 12)
        refuse(kFieldPatente, "ingrese hasta 12 letras y números (por ejemplo ABC123).");
    for (const QChar c : t)
        if (!((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
              (c >= QLatin1Char('0') && c <= QLatin1Char('9'))))
            refuse(kFieldPatente, "ingrese sólo letras y números (por ejemplo ABC123).");
    return t;
}

QString parseDocument(const QString& text) {
    return digits(kFieldDocumento, withoutSeparators(text), 11,
                  "ingrese sólo números, hasta 11 dígitos.");
}

std::optional<QDate> parseDate(const char* name, const QString& text) {
    if (text.trimmed().isEmpty()) return std::nullopt;
    try {
        const QDate d = store::formats::toDate(text);
        if (d.isValid()) return d;
    } catch (const store::formats::ConversionError&) {
    }
    refuse(name, "la fecha debe ser válida y tener la forma dd/mm/aaaa.");
}

QString parseAct(const QString& text) {
    const QString t = digits(kFieldActividad, text, 7, "ingrese el código, hasta 7 dígitos.");
    return t.isEmpty() ? t : leftPadded(t, 7);
}

std::optional<Period> parsePeriod(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    const QStringList parts = t.split(QLatin1Char('/'));
    const auto bad = [] { refuse(kFieldPeriodo, "debe tener la forma mm/aaaa."); };
    if (parts.size() != 2 || parts[0].isEmpty() || parts[0].size() > 2 || parts[1].size() != 4 ||
        !operations::Solo_digitos(parts[0]) || !operations::Solo_digitos(parts[1]))
        bad();
    const Period p{parts[1].toInt(), parts[0].toInt()};
    if (p.month < 1 || p.month > 12) bad();
    return p;
}

QString stateWord(State s) {
    switch (s) {
    case State::Pending:
        return QStringLiteral("pendiente");
    case State::Declared:
        return QStringLiteral("declarada");
    case State::Annulled:
        return QStringLiteral("anulada");
    }
    return {};
}

std::optional<State> parseState(const QString& text) {
    const QString t = store::foldName(text);
    if (t.isEmpty()) return std::nullopt;
    for (const State s : {State::Pending, State::Declared, State::Annulled})
        if (stateWord(s).toUpper() == t) return s;
    refuse(kFieldEstado, "debe ser pendiente, declarada o anulada.");
}

Criteria parseCriteria(const TypedCriteria& typed) {
    Criteria c;
    c.receipt = parseReceipt(typed.receipt);
    c.slip = parseSlip(typed.slip);
    c.plate = parsePlate(typed.plate);
    c.document = parseDocument(typed.document);
    c.nameWords = store::nameWords(typed.name);
    if (!typed.name.trimmed().isEmpty() && c.nameWords.isEmpty())
        refuse(kFieldNombre, "ingrese al menos una letra o un número del nombre.");
    c.from = parseDate(kFieldDesde, typed.from);
    c.to = parseDate(kFieldHasta, typed.to);
    if (c.from && c.to && *c.to < *c.from)
        refuse(kFieldHasta, "la fecha no puede ser anterior a la de Desde.");
    c.act = parseAct(typed.act);
    c.period = parsePeriod(typed.period);
    c.state = parseState(typed.state);
    return c;
}

namespace {

// One condition of a search; those on the operation date bound the walk through the date
// index rather than test each row it meets.
struct Term {
    QString sql;
    bool onDate = false;
};

struct Terms {
    QString with;
    std::vector<Term> where;
    std::vector<std::pair<QString, Value>> params;
};

// The conditions of `c`, the party's name stated for the plan's way of testing it.
Terms terms(const Value& agentId, const Criteria& c, Plan plan) {
    Terms out;
    const auto add = [&out](QString sql, bool onDate = false) {
        out.where.push_back({std::move(sql), onDate});
    };
    // One office holds one agent: its index would lead to every operation, one look-up each,
    // where reading the table is cheaper. The unary + keeps the engine off it; the receipt
    // has an index of its own.
    add(QStringLiteral("+o.Agente_id = :agente"));
    out.params.emplace_back(QStringLiteral("agente"), agentId);
    const auto param = [&out](const char* name, const Value& v) {
        out.params.emplace_back(QString::fromLatin1(name), v);
    };
    if (c.receipt) {
        add(QStringLiteral("o.Numero_comprobante = :comprobante"));
        param("comprobante", Value(*c.receipt));
    }
    if (!c.slip.isEmpty()) {
        // The slip is text: typed as written, padded to its ten digits, or without zeros.
        add(QStringLiteral("o.Numero_recibo IN (:recibo, :recibo_diez, :recibo_corto)"));
        QString shortSlip = c.slip;
        while (shortSlip.size() > 1 && shortSlip.front() == QLatin1Char('0'))
            shortSlip.remove(0, 1);
        param("recibo", c.slip);
        param("recibo_diez", leftPadded(c.slip, 10));
        param("recibo_corto", shortSlip);
    }
    if (!c.plate.isEmpty()) {
        // Either half starts with the plate, or the first half is a start of the plate and
        // the second goes on with the rest; letters of any case, as LIKE compares them. Each
        // way is a seek in an index of the halves kept without regard to case: a start as the
        // range of every text that begins with it (folded to lower case, as the index
        // compares), and a split of the plate as the first half equal to its head with the
        // second in the range of its tail. A first half longer than its column never exists.
        const auto range = [](const QString& start) {
            QString beyond = start.toLower();
            beyond.back() = QChar(beyond.back().unicode() + 1);
            return std::make_pair(start.toLower(), beyond);
        };
        const auto [low, beyond] = range(c.plate);
        QStringList ways{
            QStringLiteral("(o.Col01 COLLATE NOCASE >= :patente_desde AND o.Col01 COLLATE "
                           "NOCASE < :patente_hasta)"),
            QStringLiteral("(o.Col02 COLLATE NOCASE >= :patente_desde AND o.Col02 COLLATE "
                           "NOCASE < :patente_hasta)")};
        param("patente_desde", low);
        param("patente_hasta", beyond);
        const qsizetype firstHalf =
            store::tableDef(QStringLiteral("TOperaciones")).column(QStringLiteral("Col01"))->size;
        for (qsizetype n = 1; n < c.plate.size() && n <= firstHalf; ++n) {
            const QString k = QString::number(n);
            ways << QStringLiteral("(o.Col01 COLLATE NOCASE = :patente_%1 AND o.Col02 COLLATE "
                                   "NOCASE >= :patente_%1_desde AND o.Col02 COLLATE NOCASE < "
                                   ":patente_%1_hasta)")
                        .arg(k);
            const auto [tailLow, tailBeyond] = range(c.plate.mid(n));
            out.params.emplace_back(QStringLiteral("patente_%1").arg(k), c.plate.left(n));
            out.params.emplace_back(QStringLiteral("patente_%1_desde").arg(k), tailLow);
            out.params.emplace_back(QStringLiteral("patente_%1_hasta").arg(k), tailBeyond);
        }
        add(QLatin1Char('(') + ways.join(QStringLiteral(" OR ")) + QLatin1Char(')'));
    }
    if (c.from) {
        add(QStringLiteral("o.Fecha_operacion >= :desde"), true);
        param("desde", Value(*c.from));
    }
    if (c.to) {
        add(QStringLiteral("o.Fecha_operacion <= :hasta"), true);
        param("hasta", Value(*c.to));
    }
    if (!c.act.isEmpty()) {
        add(QStringLiteral("o.Codigo_actividad = :actividad"));
        param("actividad", c.act);
    }
    if (c.period) {
        add(QStringLiteral("o.Anio = :anio AND o.Anticipo = :mes"));
        param("anio", Value(c.period->year));
        param("mes", Value(c.period->month));
    }
    if (c.state) {
        switch (*c.state) {
        case State::Pending:
            add(QStringLiteral("o.Anio IS NULL AND o.Anticipo IS NULL AND o.Anulado = 'N'"));
            break;
        case State::Declared:
            add(QStringLiteral("o.Anio IS NOT NULL AND o.Anulado = 'N'"));
            break;
        case State::Annulled:
            add(QStringLiteral("o.Anulado = 'S'"));
            break;
        }
    }
    if (!c.document.isEmpty()) {
        out.with = QString::fromLatin1(kTiposDoc);
        add(QStringLiteral("o.Operacion_id IN (SELECT i.Operacion_id FROM TIntervinientes i "
                           "WHERE i.Retenido_id IN (%1))")
                .arg(QLatin1String(kPorDocumento)));
        param("documento", c.document);
    }
    if (!c.nameWords.isEmpty()) {
        const QString match = QStringLiteral("%1(r.Razon_social, :nombre)")
                                  .arg(QLatin1String(store::kNameMatchFunction));
        // The register of parties read whole, once, its names folded as they are read.
        const QString parties =
            QStringLiteral("SELECT r.Retenido_id FROM TRetenidos r WHERE ") + match;
        switch (plan) {
        case Plan::QuickWalk:
            // Each operation met is sought by its key among the parties' links, and the name
            // of each of its parties tested: a few names an operation, where the set of every
            // party named so costs a reading of the whole register before the first row.
            add(QStringLiteral("EXISTS (SELECT 1 FROM TIntervinientes i JOIN TRetenidos r ON "
                               "r.Retenido_id = i.Retenido_id WHERE i.Operacion_id = "
                               "o.Operacion_id AND %1)")
                    .arg(match));
            break;
        case Plan::Walk:
            // Each operation met is sought by its key among the parties' links, and its parties
            // looked for in the set of those named so. The unary + keeps the engine from
            // seeking the key once per party of the set instead.
            add(QStringLiteral("EXISTS (SELECT 1 FROM TIntervinientes i WHERE i.Operacion_id = "
                               "o.Operacion_id AND +i.Retenido_id IN (%1))")
                    .arg(parties));
            break;
        case Plan::Complete:
            // The operations are reached through each party found.
            add(QStringLiteral("o.Operacion_id IN (SELECT i.Operacion_id FROM TIntervinientes "
                               "i WHERE i.Retenido_id IN (%1))")
                    .arg(parties));
            break;
        }
        param("nombre", c.nameWords.join(QLatin1Char(' ')));
    }
    return out;
}

const QString kNewestFirst =
    QStringLiteral(" ORDER BY o.Fecha_operacion DESC, o.Operacion_id DESC");

// Whether the first page is best sought walking back through the dates: no criterion has an
// index of its own that leads to few operations, and one may be met by very many of them.
bool walksTheDates(const Criteria& c) {
    return (!c.nameWords.isEmpty() || c.state) && !c.receipt && c.slip.isEmpty() &&
           c.plate.isEmpty() && c.document.isEmpty() && c.act.isEmpty() && !c.period;
}

void bindParams(store::Statement& st, const store::PreparedSql& prepared,
                const std::vector<std::pair<QString, Value>>& params) {
    for (int i = 0; i < prepared.params.size(); ++i)
        for (const auto& [name, value] : params)
            if (name.compare(prepared.params[i], Qt::CaseInsensitive) == 0) st.bind(i + 1, value);
}

} // namespace

SearchSql searchSql(const Value& agentId, const Criteria& c) {
    Terms t = terms(agentId, c, Plan::Complete);
    QStringList where;
    for (const Term& term : t.where)
        where << term.sql;
    SearchSql out;
    out.params = std::move(t.params);
    out.text = t.with +
               QStringLiteral("SELECT o.Operacion_id, o.Anulado = 'N', o.Total_impuesto_retenido "
                              "FROM TOperaciones o WHERE ") +
               where.join(QStringLiteral(" AND ")) + kNewestFirst;
    if (c.isEmpty()) out.text += QStringLiteral(" LIMIT %1").arg(kNewestWhenEmpty);
    return out;
}

namespace {

SearchSql walkText(const Value& agentId, const Criteria& c, Plan plan) {
    Terms t = terms(agentId, c, plan);
    QStringList dates, tests;
    for (const Term& term : t.where)
        (term.onDate ? dates : tests) << term.sql;
    SearchSql out;
    out.params = std::move(t.params);
    // Every operation met comes back, with whether it is wanted: the caller counts what the
    // walk costs. CASE tests its conditions in turn, the parties last, and stops at the first
    // that fails.
    out.text = t.with +
               QStringLiteral("SELECT o.Operacion_id, o.Anulado = 'N', o.Total_impuesto_retenido, "
                              "CASE WHEN ") +
               tests.join(QStringLiteral(" AND ")) +
               QStringLiteral(" THEN 1 ELSE 0 END FROM TOperaciones o INDEXED BY "
                              "indx_fecha_operacion");
    if (!dates.isEmpty())
        out.text += QStringLiteral(" WHERE ") + dates.join(QStringLiteral(" AND "));
    out.text += kNewestFirst;
    return out;
}

} // namespace

SearchSql planSql(const Value& agentId, const Criteria& c, Plan plan) {
    switch (plan) {
    case Plan::QuickWalk:
    case Plan::Walk:
        return walkText(agentId, c, plan);
    case Plan::Complete:
        break;
    }
    return searchSql(agentId, c);
}

SearchRun::SearchRun(store::Database& db, const Value& agentId, const Criteria& criteria)
    : db_(db), agentId_(agentId), criteria_(criteria) {
    if (walksTheDates(criteria)) {
        // Without a name both walks are one: the longer budget goes to it alone.
        if (!criteria.nameWords.isEmpty()) {
            start(Plan::QuickWalk);
            const std::size_t met = firstPage(kQuickWalkVisits);
            if (ids_.size() >= kFirstPageRows || !walk_) return;
            // As many wanted among the operations met so far as would fill the page within
            // the walk's budget, or else too few for a walk: the complete search reads only
            // them.
            const bool worthAWalk = met * kFirstPageVisits >= kFirstPageRows * kQuickWalkVisits;
            restart();
            if (!worthAWalk) {
                complete();
                return;
            }
        }
        start(Plan::Walk);
        firstPage(kFirstPageVisits);
        if (ids_.size() >= kFirstPageRows || !walk_) return;
        restart();
    }
    complete();
}

SearchRun::~SearchRun() = default;

void SearchRun::start(Plan plan) {
    const SearchSql sql = planSql(agentId_, criteria_, plan);
    const store::PreparedSql prepared = store::prepareSql(db_, sql.text);
    walk_ = std::make_unique<store::Statement>(db_.connection(prepared.group), prepared.sql);
    bindParams(*walk_, prepared, sql.params);
    plan_ = plan;
    stages_.push_back({plan, 0});
}

std::size_t SearchRun::firstPage(std::size_t visits) {
    std::size_t met = 0;
    for (std::size_t i = 0; walk_ && ids_.size() < kFirstPageRows && i < visits; ++i)
        if (step()) ++met;
    return met;
}

void SearchRun::restart() {
    walk_.reset();
    ids_.clear();
    total_ = 0;
}

void SearchRun::complete() {
    // Stepped on the engine's statement itself: a search may find a decade of rows, and only
    // the key, the state and the amount of each are read.
    const SearchSql sql = searchSql(agentId_, criteria_);
    const store::PreparedSql prepared = store::prepareSql(db_, sql.text);
    store::Statement st(db_.connection(prepared.group), prepared.sql);
    bindParams(st, prepared, sql.params);
    stages_.push_back({Plan::Complete, 0});
    while (st.step()) {
        ++stages_.back().steps;
        ids_.push_back(st.columnInt(0));
        if (st.columnInt(1) != 0) total_ += st.column(2).asFloat();
    }
}

bool SearchRun::step() {
    if (!walk_->step()) {
        walk_.reset();
        return false;
    }
    ++stages_.back().steps;
    if (walk_->columnInt(3) == 0) return false;
    if (skip_ > 0) {
        --skip_;
        return true;
    }
    ids_.push_back(walk_->columnInt(0));
    if (walk_->columnInt(1) != 0) total_ += walk_->column(2).asFloat();
    return true;
}

void SearchRun::toTheWalk() {
    if (plan_ != Plan::QuickWalk || !walk_) return;
    // The quick walk tests every name it meets, dear over a decade; the rest is found by the
    // walk that reads the register once, which meets the same operations in the same order:
    // those already found are passed over.
    walk_.reset();
    start(Plan::Walk);
    skip_ = ids_.size();
}

bool SearchRun::more(std::size_t visits) {
    toTheWalk();
    for (std::size_t i = 0; walk_ && i < visits; ++i)
        step();
    return done();
}

void SearchRun::finish() {
    toTheWalk();
    while (walk_)
        step();
}

double SearchRun::totalWithheld() const {
    return operations::Redondear_centavos(static_cast<double>(total_));
}

Found find(store::Database& db, const Value& agentId, const Criteria& criteria) {
    SearchRun run(db, agentId, criteria);
    run.finish();
    return Found{run.takeIds(), run.totalWithheld()};
}

QString rowsSql(std::size_t count) {
    QStringList keys;
    for (std::size_t i = 0; i < count; ++i)
        keys << QStringLiteral(":k%1").arg(i);
    return QStringLiteral(
               "SELECT o.Operacion_id, o.Fecha_operacion, o.Numero_comprobante, o.Numero_recibo, "
               "o.Codigo_actividad, o.Col01, o.Col02, o.Total_impuesto_retenido, o.Anulado, "
               "o.Anio, o.Anticipo, (SELECT r.Razon_social FROM TIntervinientes i JOIN "
               "TRetenidos r ON r.Retenido_id = i.Retenido_id WHERE i.Operacion_id = "
               "o.Operacion_id ORDER BY i.rowid LIMIT 1) FROM TOperaciones o WHERE "
               "o.Operacion_id IN (%1)")
        .arg(keys.join(QLatin1Char(',')));
}

std::vector<Row> readRows(store::Database& db, std::span<const std::int64_t> ids) {
    std::vector<Row> rows;
    if (ids.empty()) return rows;
    store::Query q(db, rowsSql(ids.size()));
    for (std::size_t i = 0; i < ids.size(); ++i)
        q.setParam(static_cast<int>(i), Value(ids[i]));
    std::unordered_map<std::int64_t, Row> byId;
    for (q.open(); !q.eof(); q.next()) {
        Row r;
        r.id = q.value(0).asInt();
        r.date = q.value(1).asDate();
        r.receipt = q.value(2).asInt();
        r.slip = q.value(3).asText();
        r.act = q.value(4).asText();
        const QString col01 = q.value(5).asText().trimmed();
        const QString col02 = q.value(6).asText().trimmed();
        if (!col01.isEmpty() || !col02.isEmpty()) r.plate = col01 + QLatin1Char('-') + col02;
        r.totalWithheld = q.value(7).asFloat();
        const bool annulled = q.value(8).asText() != QLatin1String("N");
        if (!q.value(9).isNull() && !q.value(10).isNull())
            r.period =
                Period{static_cast<int>(q.value(9).asInt()), static_cast<int>(q.value(10).asInt())};
        r.state = annulled ? State::Annulled : (r.period ? State::Declared : State::Pending);
        r.firstParty = q.value(11).asText();
        byId.emplace(r.id, std::move(r));
    }
    rows.reserve(ids.size());
    for (const std::int64_t id : ids) {
        auto it = byId.find(id);
        if (it != byId.end()) rows.push_back(std::move(it->second));
    }
    return rows;
}

QString receiptText(std::int64_t receipt) {
    return QString::number(receipt).rightJustified(10, QLatin1Char('0'));
}

QString periodText(const Period& p) {
    return QStringLiteral("%1/%2")
        .arg(p.month, 2, 10, QLatin1Char('0'))
        .arg(p.year, 4, 10, QLatin1Char('0'));
}

QString stateText(State s, const std::optional<Period>& period) {
    switch (s) {
    case State::Pending:
        return QStringLiteral("Pendiente");
    case State::Declared:
        return period ? QStringLiteral("Declarada en ") + periodText(*period)
                      : QStringLiteral("Declarada");
    case State::Annulled:
        return QStringLiteral("Anulada");
    }
    return {};
}

namespace {

using store::spreadsheet::decimalComma;
constexpr auto csvField = &store::spreadsheet::field;
} // namespace

QByteArray csvHeader(bool withMark) {
    return QByteArray(withMark ? store::spreadsheet::kMark : "") +
           QByteArray("Fecha;N° Comprobante;N° Recibo;Actividad;Patente;Primera Parte;"
                      "Total Retenido;Estado;Período\r\n");
}

QByteArray csvLine(const Row& r) {
    const QList<QByteArray> fields = {csvField(store::formats::dateToText(r.date)),
                                      csvField(receiptText(r.receipt)),
                                      csvField(r.slip),
                                      csvField(r.act),
                                      csvField(r.plate),
                                      csvField(r.firstParty),
                                      csvField(decimalComma(r.totalWithheld)),
                                      csvField(stateWord(r.state)),
                                      csvField(r.period ? periodText(*r.period) : QString())};
    return fields.join(';') + "\r\n";
}

QByteArray jsonLine(const Row& r) {
    QJsonObject o;
    o.insert(QStringLiteral("operacion_id"), static_cast<qint64>(r.id));
    o.insert(QStringLiteral("fecha"), store::formats::dateToText(r.date));
    o.insert(QStringLiteral("comprobante"), receiptText(r.receipt));
    o.insert(QStringLiteral("recibo"), r.slip);
    o.insert(QStringLiteral("actividad"), r.act);
    o.insert(QStringLiteral("patente"), r.plate);
    o.insert(QStringLiteral("primera_parte"), r.firstParty);
    o.insert(QStringLiteral("total_retenido"), r.totalWithheld);
    o.insert(QStringLiteral("estado"), stateWord(r.state));
    o.insert(QStringLiteral("periodo"), r.period ? periodText(*r.period) : QString());
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + "\n";
}

void writeCsvFile(store::Database& db, std::span<const std::int64_t> ids, const QString& path) {
    QSaveFile file(path);
    const auto failed = [&] {
        return store::EngineError(
            QStringLiteral("No se pudo escribir el archivo %1: %2.")
                .arg(QFileInfo(path).filePath(), store::fileErrorText(file, errno)));
    };
    if (!file.open(QIODevice::WriteOnly)) throw failed();
    QByteArray bytes = csvHeader();
    constexpr std::size_t kPage = 256;
    for (std::size_t at = 0; at < ids.size(); at += kPage) {
        for (const Row& r : readRows(db, ids.subspan(at, std::min(kPage, ids.size() - at))))
            bytes += csvLine(r);
        if (file.write(bytes) != bytes.size()) throw failed();
        bytes.clear();
    }
    if (!bytes.isEmpty() && file.write(bytes) != bytes.size()) throw failed();
    if (!file.commit()) throw failed();
}

} // namespace search
