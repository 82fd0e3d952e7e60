// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/IndexCheck.h"

#include "store/Connection.h"
#include "store/FileProperties.h"

#include <sqlite3.h>

#include <QStringList>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace store {

namespace {

constexpr const char* kFingerprint = "tramvel_huella";
// The same fingerprint over a unique index read in its order, marked when two neighbours share
// a key with no NULL in it.
constexpr const char* kUniqueFingerprint = "tramvel_huella_unica";
constexpr char kRepeatedKey = '!';

std::uint64_t mix(std::uint64_t x) { // splitmix64's finaliser
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// Two independent 64-bit hashes of one row's values, fed a word at a time.
class RowHash {
public:
    void add(std::uint64_t w) {
        a_ = std::rotl((a_ ^ w) * 0x9e3779b97f4a7c15ULL, 29);
        b_ = std::rotl((b_ + w) * 0xc2b2ae3d27d4eb4fULL, 31) ^ w;
    }
    void add(const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (; n >= 8; n -= 8, p += 8) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            add(w);
        }
        std::uint64_t tail = 0;
        std::memcpy(&tail, p, n);
        add(tail);
    }
    // A REAL column may hold a whole number in its integer form on the page: a number is
    // hashed as an integer whenever it is one, so the table's and the index's copies agree.
    void addNumber(sqlite3_value* v) {
        const double d = sqlite3_value_double(v);
        if (sqlite3_value_type(v) == SQLITE_INTEGER) {
            add(1);
            add(static_cast<std::uint64_t>(sqlite3_value_int64(v)));
        } else if (std::nearbyint(d) == d && std::fabs(d) < 9.2e18) {
            add(1);
            add(static_cast<std::uint64_t>(static_cast<std::int64_t>(d)));
        } else {
            add(2);
            std::uint64_t bits;
            std::memcpy(&bits, &d, sizeof bits);
            add(bits);
        }
    }
    void addValue(sqlite3_value* v) {
        switch (sqlite3_value_type(v)) {
        case SQLITE_NULL:
            add(0);
            break;
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            addNumber(v);
            break;
        default: { // text and blob, by their bytes
            add(sqlite3_value_type(v) == SQLITE_TEXT ? 3 : 4);
            const void* bytes = sqlite3_value_type(v) == SQLITE_TEXT
                                    ? static_cast<const void*>(sqlite3_value_text(v))
                                    : sqlite3_value_blob(v);
            const int n = sqlite3_value_bytes(v);
            add(static_cast<std::uint64_t>(n));
            add(bytes, static_cast<std::size_t>(n));
        }
        }
    }
    std::uint64_t first() const { return mix(a_); }
    std::uint64_t second() const { return mix(b_ ^ 0x5851f42d4c957f2dULL); }

private:
    std::uint64_t a_ = 0xcbf29ce484222325ULL;
    std::uint64_t b_ = 0x84222325cbf29ce4ULL;
};

// The fingerprint of a multiset of rows: their count and two sums of row hashes, which do
// not depend on the order the rows are read in. Over a unique index, the last key's hash
// (every argument but the rowid) finds a key repeated by its neighbour.
struct Fingerprint {
    std::int64_t rows;
    std::uint64_t first, second;
    bool hasLastKey, repeated;
    std::uint64_t lastKeyFirst, lastKeySecond;
};

void fingerprintStep(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    auto* f = static_cast<Fingerprint*>(sqlite3_aggregate_context(ctx, sizeof(Fingerprint)));
    if (!f) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    const bool unique = sqlite3_user_data(ctx) != nullptr;
    RowHash h;
    bool keyHasNull = false;
    for (int i = 0; i + 1 < argc; ++i) {
        keyHasNull = keyHasNull || sqlite3_value_type(argv[i]) == SQLITE_NULL;
        h.addValue(argv[i]);
    }
    if (unique) {
        const std::uint64_t keyFirst = h.first(), keySecond = h.second();
        f->repeated = f->repeated || (f->hasLastKey && !keyHasNull && keyFirst == f->lastKeyFirst &&
                                      keySecond == f->lastKeySecond);
        f->hasLastKey = !keyHasNull;
        f->lastKeyFirst = keyFirst;
        f->lastKeySecond = keySecond;
    }
    if (argc > 0) h.addValue(argv[argc - 1]);
    ++f->rows;
    f->first += h.first();
    f->second += h.second();
}

void fingerprintFinal(sqlite3_context* ctx) {
    const auto* f = static_cast<Fingerprint*>(sqlite3_aggregate_context(ctx, 0));
    const Fingerprint none{};
    const Fingerprint& r = f ? *f : none;
    QByteArray text = QByteArray::number(static_cast<qlonglong>(r.rows)) + ':' +
                      QByteArray::number(static_cast<qulonglong>(r.first), 16) + ':' +
                      QByteArray::number(static_cast<qulonglong>(r.second), 16);
    if (r.repeated) text += kRepeatedKey;
    sqlite3_result_text(ctx, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

struct IndexShape {
    QString name;
    bool unique = false;
    QStringList columns; // quoted
};

// The indexes of `table` the fingerprint covers; false when one it cannot cover exists.
bool coveredIndexes(Connection& conn, const QString& table, std::vector<IndexShape>& out) {
    Statement list(conn, QStringLiteral("PRAGMA main.index_list(%1)").arg(quoteIdentifier(table)));
    while (list.step()) {
        if (list.columnInt(4) != 0) return false; // partial
        out.push_back({list.column(1).asText(), list.columnInt(2) != 0, {}});
    }
    for (IndexShape& index : out) {
        Statement info(
            conn, QStringLiteral("PRAGMA main.index_xinfo(%1)").arg(quoteIdentifier(index.name)));
        while (info.step()) {
            if (info.columnInt(5) == 0) continue;    // the rowid, not a key column
            if (info.columnInt(1) < 0) return false; // an expression
            // The sums do not depend on the order the rows are read in; only a unique index's
            // neighbours must share the table's own comparison.
            if (index.unique &&
                info.column(4).asText().compare(QLatin1String("BINARY"), Qt::CaseInsensitive) != 0)
                return false;
            index.columns << quoteIdentifier(info.column(2).asText());
        }
    }
    return true;
}

QString single(Connection& conn, const QString& sql) {
    Statement s(conn, sql);
    return s.step() ? s.column(0).asText() : QString();
}

// The index is read on its own, not through the table: the plan must say so.
bool readsIndexAlone(Connection& conn, const QString& sql, const QString& index) {
    Statement plan(conn, QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
    bool covering = false;
    while (plan.step())
        covering =
            covering || plan.column(3).asText().contains(QStringLiteral("COVERING INDEX ") + index);
    return covering;
}

QString integrityCheck(Connection& conn) {
    const QString answer = single(conn, QStringLiteral("PRAGMA main.integrity_check(1)"));
    return answer == QLatin1String("ok") ? QString() : answer;
}

} // namespace

TableFileProblem tableFileProblem(Connection& conn, const TableDef& def) {
    using Kind = TableFileProblem::Kind;
    const QString& table = def.name;
    conn.enlargeCacheForCheck();
    const QString quick = single(conn, QStringLiteral("PRAGMA main.quick_check(1)"));
    if (quick != QLatin1String("ok")) return {Kind::Damaged, quick};
    std::vector<IndexShape> indexes;
    const auto values = [&]() -> TableFileProblem {
        const QString problem = rowValuesProblem(conn, def);
        if (problem.isEmpty()) return {};
        return {Kind::Values, problem};
    };
    const auto wholeCheck = [&]() -> TableFileProblem {
        const QString problem = integrityCheck(conn);
        return problem.isEmpty() ? values() : TableFileProblem{Kind::Damaged, problem};
    };
    if (!coveredIndexes(conn, table, indexes)) return wholeCheck();
    static int uniqueTag;
    for (const auto& [name, tag] : {std::pair<const char*, void*>{kFingerprint, nullptr},
                                    std::pair<const char*, void*>{kUniqueFingerprint, &uniqueTag}})
        if (sqlite3_create_function_v2(
                conn.handle(), name, -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY,
                tag, nullptr, fingerprintStep, fingerprintFinal, nullptr) != SQLITE_OK)
            return wholeCheck();

    // One pass over the table gives every index's expected fingerprint and counts the rows
    // whose values their columns cannot hold.
    QStringList expected{QStringLiteral("count(*) FILTER (WHERE %1)").arg(badRowCondition(def))};
    for (const IndexShape& index : indexes)
        expected << QStringLiteral("%1(%2, rowid)")
                        .arg(QLatin1String(kFingerprint), index.columns.join(QStringLiteral(", ")));
    QStringList fromRows;
    {
        Statement rows(conn, QStringLiteral("SELECT %1 FROM main.%2 NOT INDEXED")
                                 .arg(expected.join(QStringLiteral(", ")), quoteIdentifier(table)));
        if (!rows.step()) return {Kind::Damaged, QStringLiteral("la tabla no se pudo leer")};
        if (rows.columnInt(0) != 0) return values();
        for (int i = 1; i < rows.columnCount(); ++i)
            fromRows << rows.column(i).asText();
    }

    // Each index is read once, in its order: a unique one's repeated key lies beside its twin.
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        const IndexShape& index = indexes[i];
        const QString sql =
            QStringLiteral("SELECT %1(%2, rowid) FROM main.%3 INDEXED BY %4")
                .arg(QLatin1String(index.unique ? kUniqueFingerprint : kFingerprint),
                     index.columns.join(QStringLiteral(", ")), quoteIdentifier(table),
                     quoteIdentifier(index.name));
        if (!readsIndexAlone(conn, sql, index.name)) return wholeCheck();
        QString read = single(conn, sql);
        if (read.endsWith(QLatin1Char(kRepeatedKey)))
            return {Kind::Damaged,
                    QStringLiteral("el índice único %1 repite una clave").arg(index.name)};
        if (read != fromRows[static_cast<qsizetype>(i)])
            return {Kind::Damaged,
                    QStringLiteral("el índice %1 no corresponde a las filas de la tabla")
                        .arg(index.name)};
    }
    return {};
}

} // namespace store
