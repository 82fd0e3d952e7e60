// SPDX-License-Identifier: GPL-3.0-or-later
// A search over the decade database to its first page of rows, for each kind of criterion,
// beside the same statements run bare on the same connection: the key statement stepped
// with nothing but the key read, and the first page's rows.
#include "search/OperationSearch.h"
#include "store/Connection.h"
#include "store/Database.h"
#include "store/Query.h"

#include "DecadeDatabase.h"
#include "Runs.h"

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The rows a grid of the search screen shows at once.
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
        const search::Found f = search::find(db, store::Value(1), c);
        const std::span<const std::int64_t> ids(f.ids);
        const auto page = search::readRows(db, ids.first(std::min(kFirstPage, ids.size())));
        benchmark::DoNotOptimize(page.data());
        found = f.ids.size();
    }
    state.SetLabel(kNames[state.range(0)]);
    state.counters["found"] = static_cast<double>(found);
}

void BM_BareSearch(benchmark::State& state) {
    store::Database& db = database();
    const search::SearchSql sql =
        search::searchSql(store::Value(1), search::parseCriteria(kCases[state.range(0)]));
    const store::PreparedSql keys = store::prepareSql(db, sql.text);
    // The first page's rows through readRows' own statement (its columns and the first party
    // of each), bound by the keys found.
    const store::PreparedSql page = store::prepareSql(db, search::rowsSql(kFirstPage));
    sqlite3* raw = db.connection(keys.group).handle();
    const auto prepare = [&](const QString& text) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(raw, text.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            state.SkipWithError(sqlite3_errmsg(raw));
        return st;
    };
    std::size_t found = 0;
    for (auto _ : state) {
        sqlite3_stmt* st = prepare(keys.sql);
        if (!st) break;
        for (int i = 0; i < keys.params.size(); ++i)
            for (const auto& [name, value] : sql.params)
                if (name == keys.params[i]) {
                    const int at = i + 1;
                    if (value.isInt())
                        sqlite3_bind_int64(st, at, value.asInt());
                    else if (value.isDate())
                        sqlite3_bind_text(st, at, store::dateToStored(value.asDate()).toUtf8(), -1,
                                          SQLITE_TRANSIENT);
                    else
                        sqlite3_bind_text(st, at, value.asText().toUtf8(), -1, SQLITE_TRANSIENT);
                }
        std::vector<sqlite3_int64> ids;
        while (sqlite3_step(st) == SQLITE_ROW)
            ids.push_back(sqlite3_column_int64(st, 0));
        sqlite3_finalize(st);
        found = ids.size();
        sqlite3_stmt* rows = prepare(page.sql);
        if (!rows) break;
        for (std::size_t i = 0; i < kFirstPage; ++i)
            sqlite3_bind_int64(rows, static_cast<int>(i) + 1, i < ids.size() ? ids[i] : -1);
        while (sqlite3_step(rows) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(rows); ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(rows, c));
        sqlite3_finalize(rows);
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
    return true;
}();

} // namespace
