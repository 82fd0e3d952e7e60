// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Finding any committed operation of the agent, pending, declared or annulled, by any mix of
// its receipt, slip, plate, parties, dates, act, period and state.
#include "store/Value.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

namespace store {
class Database;
}

namespace search {

// A criterion typed wrong; the message names the field and what it expects, in Spanish.
class InputError : public std::runtime_error {
public:
    explicit InputError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

enum class State { Pending, Declared, Annulled };

struct Period {
    int year = 0;
    int month = 0;
    friend bool operator==(const Period&, const Period&) = default;
};

// Every criterion is optional; those given must all hold.
struct Criteria {
    std::optional<std::int64_t> receipt; // "Numero_comprobante"
    QString slip;                        // "Numero_recibo", digits as typed
    QString plate;                       // the start of either half, in capitals
    QString document;                    // a party's document or CUIT, digits only
    QStringList nameWords;               // folded words that begin words of a party's name
    std::optional<QDate> from, to;       // operation date, both ends included
    QString act;                         // "Codigo_actividad"
    std::optional<Period> period;        // of the declaration
    std::optional<State> state;

    bool isEmpty() const;
};

// The captions the screen shows beside each criterion; the messages name them.
inline constexpr const char* kFieldComprobante = "N° Comprobante";
inline constexpr const char* kFieldRecibo = "N° Recibo";
inline constexpr const char* kFieldPatente = "Patente";
inline constexpr const char* kFieldDocumento = "N° Documento / CUIT";
inline constexpr const char* kFieldNombre = "Nombre";
inline constexpr const char* kFieldDesde = "Desde";
inline constexpr const char* kFieldHasta = "Hasta";
inline constexpr const char* kFieldActividad = "Actividad";
inline constexpr const char* kFieldPeriodo = "Período";
inline constexpr const char* kFieldEstado = "Estado";

// The criteria as typed, every text may be empty (the criterion is not used).
struct TypedCriteria {
    QString receipt, slip, plate, document, name, from, to, act, period, state;
};
// Reads typed criteria; throws InputError naming the first field typed wrong.
Criteria parseCriteria(const TypedCriteria& typed);

// One parsing per field, for callers that read them apart.
std::optional<std::int64_t> parseReceipt(const QString& text);
QString parseSlip(const QString& text);
QString parsePlate(const QString& text);
QString parseDocument(const QString& text);
std::optional<QDate> parseDate(const char* field, const QString& text);
QString parseAct(const QString& text);
std::optional<Period> parsePeriod(const QString& text);
std::optional<State> parseState(const QString& text);

// "pendiente", "declarada", "anulada".
QString stateWord(State s);

// An empty search lists only the newest operations.
inline constexpr int kNewestWhenEmpty = 200;

// What a search found: the keys of its operations, newest first (by operation date, then by
// entry), their count and the total withheld of those not annulled.
struct Found {
    std::vector<std::int64_t> ids;
    double totalWithheld = 0; // rounded to cents
};

// The operations of `agentId` that meet `criteria`. The statement takes every typed value as
// a parameter.
Found find(store::Database& db, const store::Value& agentId, const Criteria& criteria);

// The SQL text that find runs, with its `:name` parameters; for plan checks.
struct SearchSql {
    QString text;
    std::vector<std::pair<QString, store::Value>> params;
};
SearchSql searchSql(const store::Value& agentId, const Criteria& criteria);

// One line of the results.
struct Row {
    std::int64_t id = 0;
    QDate date;
    std::int64_t receipt = 0;
    QString slip;
    QString act;
    QString plate; // "COL01-COL02", empty without a plate
    QString firstParty;
    double totalWithheld = 0;
    State state = State::Pending;
    std::optional<Period> period;
};

// The statement readRows runs for `count` keys, bound as :k0, :k1, ...; for plan checks and
// measurements.
QString rowsSql(std::size_t count);

// The rows of `ids`, in that order; reads those rows only.
std::vector<Row> readRows(store::Database& db, std::span<const std::int64_t> ids);

// "dd/mm/aaaa", "0000004711", "03/2019" as the grid and the files show them.
QString receiptText(std::int64_t receipt);
QString periodText(const Period& p);
// "Pendiente", "Declarada en 03/2019", "Anulada".
QString stateText(State s, const std::optional<Period>& period);

// The results as a spreadsheet in Spanish reads them: UTF-8 with its mark, ";" between
// fields, "," as the decimal mark, one header line.
QByteArray csvHeader(bool withMark = true);
QByteArray csvLine(const Row& r);
// One JSON object on a line.
QByteArray jsonLine(const Row& r);

// Writes the CSV of the rows of `ids` to `path`, reading them a page at a time; the file
// appears whole or not at all. Throws store::EngineError with the reason in Spanish.
void writeCsvFile(store::Database& db, std::span<const std::int64_t> ids, const QString& path);

} // namespace search
