// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Finding any committed operation of the agent, pending, declared or annulled, by any mix of
// its receipt, slip, plate, parties, dates, act, period and state.
#include "store/Value.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

namespace store {
class Database;
class Statement;
} // namespace store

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

// The operations of `agentId` that meet `criteria`, all of them, as SearchRun finds them.
// The statements take every typed value as a parameter.
Found find(store::Database& db, const store::Value& agentId, const Criteria& criteria);

// The SQL text of the complete search (every operation found at once, sorted newest first),
// with its `:name` parameters; for plan checks.
struct SearchSql {
    QString text;
    std::vector<std::pair<QString, store::Value>> params;
};
SearchSql searchSql(const store::Value& agentId, const Criteria& criteria);

// How a search steps through the operations. A walk goes back through the date index from
// the newest, testing each operation it meets: the quick walk tests the names of its parties
// one by one, the walk first reads the register of parties once for the names wanted. The
// complete search reaches the operations through the indexes of the criteria and sorts them.
enum class Plan { QuickWalk, Walk, Complete };

// The statement of a plan, with its `:name` parameters. A walk returns every operation of
// the date range: its key, whether it is not annulled, its total withheld and 1 when it meets
// the other criteria (else 0); the complete search returns only those found, without the last
// column.
SearchSql planSql(const store::Value& agentId, const Criteria& criteria, Plan plan);

// A search whose first page is found before the rest. When a criterion may be met by very
// many operations (a party's name, a state) and nothing narrower is given, a walk finds a
// page of them after a few hundred rows; the rest, the count and the total come from going
// on with the walk, a slice at a time. A walk that meets too few of them to fill the page
// soon gives way to the complete search, as do criteria with indexes of their own.
// An unfinished walk keeps its statement open on the database: the search must end before
// the database closes.
class SearchRun {
public:
    // Finds at least the first page (or everything, if less).
    SearchRun(store::Database& db, const store::Value& agentId, const Criteria& criteria);
    ~SearchRun();
    SearchRun(const SearchRun&) = delete;
    SearchRun& operator=(const SearchRun&) = delete;

    // Whether every operation has been found: the keys, their count and total are whole.
    bool done() const { return !walk_; }
    // Goes on with the walk over at most `visits` more operations; returns done().
    bool more(std::size_t visits);
    // Goes on to the end.
    void finish();

    // The keys found so far, newest first, and the total withheld of those not annulled
    // among them, rounded to cents.
    const std::vector<std::int64_t>& ids() const { return ids_; }
    std::vector<std::int64_t> takeIds() { return std::move(ids_); }
    double totalWithheld() const;

    // The statements run, in order, with the rows each stepped; for measurements and tests.
    struct Stage {
        Plan plan;
        std::size_t steps;
    };
    const std::vector<Stage>& stages() const { return stages_; }

    // The rows the grid reads at once; the operations the quick walk meets before it judges
    // how common the name is, and those the walk may meet for the first page before it gives
    // way to the complete search.
    static constexpr std::size_t kFirstPageRows = 64;
    static constexpr std::size_t kQuickWalkVisits = 256;
    static constexpr std::size_t kFirstPageVisits = 4096;

private:
    void start(Plan plan);
    // Steps until the page is full, the walk ends or `visits` operations are met; returns how
    // many met the criteria.
    std::size_t firstPage(std::size_t visits);
    void restart();
    void complete();
    // One operation of the walk; whether it met the criteria.
    bool step();
    // From the quick walk, once its page is out, to the walk.
    void toTheWalk();

    store::Database& db_;
    const store::Value agentId_;
    const Criteria criteria_;
    Plan plan_ = Plan::Complete;
    std::unique_ptr<store::Statement> walk_; // empty once done
    std::size_t skip_ = 0;                   // found already, met again by the walk
    std::vector<std::int64_t> ids_;
    long double total_ = 0;
    std::vector<Stage> stages_;
};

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
