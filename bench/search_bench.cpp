// SPDX-License-Identifier: GPL-3.0-or-later
// A search over the decade database to its first page of rows, for each kind of criterion,
// beside the same statements run bare on the same connection: the key statements stepped
// with nothing but the key read (the walk through the dates as far as it goes, then the
// complete statement if it gave way), and the first page's rows. The search that finds very
// many is also measured to its complete count, against its walk stepped bare to the end.
#include "search/OperationSearch.h"
#include "store/Connection.h"
#include "store/Database.h"
#include "store/Query.h"

#include "DecadeDatabase.h"
#include "Runs.h"

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// The rows a grid of the search screen shows at once; the search has found at least
// SearchRun::kFirstPageRows by then, or all.
constexpr std::size_t kFirstPage = 40;

store::Database& database() {
    static const std::unique_ptr<store::Database> db = [] {
        auto d = std::make_unique<store::Database>(bench::decadeDatabase());
        d->open();
        return d;
    }();
    return *db;
}

// Party 7 is a regular, in many operations; one plate; a name as a clerk types it; a month
// of dates; a surname a seventh of the parties bear; nothing (the newest operations).
const search::TypedCriteria kCases[] = {
    {.receipt = "123456"},  {.slip = "1123456"},
    {.plate = "ABC512"},    {.document = "20000055433"},
    {.name = "perez 2345"}, {.from = "01/03/2019", .to = "31/03/2019"},
    {.name = "sosa"},       {},
};
const char* const kNames[] = {"Receipt", "Slip",  "Plate",         "Document",
                              "Name",    "Month", "CommonSurname", "Empty"};
constexpr int kCaseCount = 8;

void BM_Search(benchmark::State& state) {
    store::Database& db = database();
    const search::Criteria c = search::parseCriteria(kCases[state.range(0)]);
    std::size_t found = 0;
    for (auto _ : state) {
        const search::SearchRun run(db, store::Value(1), c);
        const std::span<const std::int64_t> ids(run.ids());
        const auto page = search::readRows(db, ids.first(std::min(kFirstPage, ids.size())));
        benchmark::DoNotOptimize(page.data());
        found = ids.size();
    }
    state.SetLabel(kNames[state.range(0)]);
    state.counters["found"] = static_cast<double>(found);
}

// The search to its complete list, count and total.
void BM_SearchCount(benchmark::State& state) {
    store::Database& db = database();
    const search::Criteria c = search::parseCriteria(kCases[state.range(0)]);
    std::size_t found = 0;
    for (auto _ : state) {
        search::SearchRun run(db, store::Value(1), c);
        run.finish();
        benchmark::DoNotOptimize(run.totalWithheld());
        found = run.ids().size();
    }
    state.SetLabel(kNames[state.range(0)]);
    state.counters["found"] = static_cast<double>(found);
}

// The statements a search runs, prepared bare on its connection.
class Bare {
public:
    Bare(benchmark::State& state, const search::SearchSql& sql) : state_(state), sql_(sql) {
        prepared_ = store::prepareSql(database(), sql.text);
        raw_ = database().connection(prepared_.group).handle();
    }
    sqlite3_stmt* statement() {
        sqlite3_stmt* st = prepare(raw_, state_, prepared_.sql);
        if (!st) return nullptr;
        for (int i = 0; i < prepared_.params.size(); ++i)
            for (const auto& [name, value] : sql_.params)
                if (name == prepared_.params[i]) {
                    const int at = i + 1;
                    if (value.isInt())
                        sqlite3_bind_int64(st, at, value.asInt());
                    else if (value.isDate())
                        sqlite3_bind_text(st, at, store::dateToStored(value.asDate()).toUtf8(), -1,
                                          SQLITE_TRANSIENT);
                    else
                        sqlite3_bind_text(st, at, value.asText().toUtf8(), -1, SQLITE_TRANSIENT);
                }
        return st;
    }
    static sqlite3_stmt* prepare(sqlite3* raw, benchmark::State& state, const QString& text) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(raw, text.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            state.SkipWithError(sqlite3_errmsg(raw));
        return st;
    }
    sqlite3* raw() const { return raw_; }

private:
    benchmark::State& state_;
    search::SearchSql sql_;
    store::PreparedSql prepared_;
    sqlite3* raw_ = nullptr;
};

// The statements of the search's plan stepped bare, as many rows each as the search stepped
// them (the complete search and, with `toTheEnd`, the last walk to their end), the key read
// of those wanted; the keys of the last.
std::vector<sqlite3_int64> bareStages(const std::vector<search::SearchRun::Stage>& stages,
                                      std::vector<Bare>& statements, bool toTheEnd) {
    std::vector<sqlite3_int64> ids;
    for (std::size_t s = 0; s < stages.size(); ++s) {
        sqlite3_stmt* st = statements[s].statement();
        if (!st) break;
        ids.clear();
        const bool walk = stages[s].plan != search::Plan::Complete;
        const bool whole = !walk || (toTheEnd && s + 1 == stages.size());
        for (std::size_t i = 0; whole || i < stages[s].steps; ++i) {
            if (sqlite3_step(st) != SQLITE_ROW) break;
            if (!walk || sqlite3_column_int(st, 3) != 0) ids.push_back(sqlite3_column_int64(st, 0));
        }
        sqlite3_finalize(st);
    }
    return ids;
}

std::vector<Bare> bareStatements(benchmark::State& state, const search::Criteria& c,
                                 const std::vector<search::SearchRun::Stage>& stages) {
    std::vector<Bare> out;
    for (const auto& stage : stages)
        out.emplace_back(state, search::planSql(store::Value(1), c, stage.plan));
    return out;
}

void BM_BareSearch(benchmark::State& state) {
    store::Database& db = database();
    const search::Criteria c = search::parseCriteria(kCases[state.range(0)]);
    const std::vector<search::SearchRun::Stage> stages =
        search::SearchRun(db, store::Value(1), c).stages();
    std::vector<Bare> statements = bareStatements(state, c, stages);
    // The first page's rows through readRows' own statement (its columns and the first party
    // of each), bound by the keys found.
    const store::PreparedSql page = store::prepareSql(db, search::rowsSql(kFirstPage));
    std::size_t found = 0;
    for (auto _ : state) {
        const std::vector<sqlite3_int64> ids = bareStages(stages, statements, false);
        found = ids.size();
        sqlite3_stmt* rows = Bare::prepare(statements.front().raw(), state, page.sql);
        if (!rows) break;
        for (std::size_t i = 0; i < kFirstPage; ++i)
            sqlite3_bind_int64(rows, static_cast<int>(i) + 1, i < ids.size() ? ids[i] : -1);
        while (sqlite3_step(rows) == SQLITE_ROW)
            for (int col = 0; col < sqlite3_column_count(rows); ++col)
                benchmark::DoNotOptimize(sqlite3_column_text(rows, col));
        sqlite3_finalize(rows);
    }
    state.SetLabel(kNames[state.range(0)]);
    state.counters["found"] = static_cast<double>(found);
}

// The same statements with the walk that goes on after the first page stepped to its end.
void BM_BareSearchCount(benchmark::State& state) {
    store::Database& db = database();
    const search::Criteria c = search::parseCriteria(kCases[state.range(0)]);
    search::SearchRun run(db, store::Value(1), c);
    run.finish();
    const std::vector<search::SearchRun::Stage> stages = run.stages();
    std::vector<Bare> statements = bareStatements(state, c, stages);
    std::size_t found = 0;
    for (auto _ : state) {
        const std::vector<sqlite3_int64> ids = bareStages(stages, statements, true);
        benchmark::DoNotOptimize(ids.data());
        found = ids.size();
    }
    state.SetLabel(kNames[state.range(0)]);
    state.counters["found"] = static_cast<double>(found);
}

// One name per case, so the budget table pairs each search with its bare statements.
const bool registered = [] {
    for (int i = 0; i < kCaseCount; ++i) {
        benchmark::RegisterBenchmark((std::string("BM_Search") + kNames[i]).c_str(), BM_Search)
            ->Arg(i)
            ->Apply(bench::runs);
        benchmark::RegisterBenchmark((std::string("BM_BareSearch") + kNames[i]).c_str(),
                                     BM_BareSearch)
            ->Arg(i)
            ->Apply(bench::runs);
    }
    constexpr int kCommonSurname = 6;
    benchmark::RegisterBenchmark("BM_SearchCountCommonSurname", BM_SearchCount)
        ->Arg(kCommonSurname)
        ->Apply(bench::runs);
    benchmark::RegisterBenchmark("BM_BareSearchCountCommonSurname", BM_BareSearchCount)
        ->Arg(kCommonSurname)
        ->Apply(bench::runs);
    return true;
}();

} // namespace
