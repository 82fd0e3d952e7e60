// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/Catalog.h"
#include "store/EngineError.h"
#include "store/Field.h"
#include "store/Filter.h"

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace store {

class Database;
class Statement;

// A dataset over one table file: a cursor over the rows of its current view (order, master
// link and filter), a buffer for the current row with its lookup and calculated fields, and
// the edit cycle with its events. Only the keys of the view are kept; rows are read when the
// cursor reaches them. Opening a table reads nothing until its row is first asked for; a view
// then reads only its first row, and the key list waits until something needs positions (a
// count, a move past the first row, an edit), so a large table that is opened and never
// browsed costs nothing, and one that is only appended to costs a row per post.
class Table {
public:
    enum class State { Inactive, Browse, Edit, Insert, CalcFields };
    using Bookmark = std::int64_t;
    using Event = std::function<void(Table&)>;
    using ErrorEvent = std::function<void(Table&, const EngineError&)>;

    Table(Database& db, const TableDef& def, QString componentName = {});
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    const QString& name() const { return name_; }
    const TableDef& def() const { return def_; }
    Database& database() const { return db_; }

    void open();
    void close();
    bool isOpen() const { return state_ != State::Inactive; }
    State state() const { return state_; }
    bool isEditing() const { return state_ == State::Edit || state_ == State::Insert; }
    bool isModified() const { return modified_; }

    int recordCount() const;
    bool isEmpty() const;
    int recNo() const; // 1-based position, 0 when empty or inserting
    bool eof() const {
        settle();
        return eof_;
    }
    bool bof() const {
        settle();
        return bof_;
    }

    void first();
    void last();
    void next();
    void prior();
    Bookmark bookmark() const;
    bool gotoBookmark(Bookmark b);
    // The key of the row at a 0-based position of the view, without moving the cursor (a grid
    // reads the rows it paints this way); 0 outside the view.
    Bookmark keyAt(int pos) const;
    // The 0-based position of a key in the view, or -1.
    int positionOfKey(Bookmark b) const { return positionOf(b); }
    // The stored columns of the row with that key, in the table's column order, without moving
    // the cursor; empty when the row is no longer stored.
    std::vector<Value> storedRow(Bookmark b);

    void append();
    void insert() { append(); }
    void edit();
    void post();
    void cancel();
    void remove();
    // Posts a modified row, cancels an unmodified one.
    void checkBrowseMode();
    // Makes every posted row durable: pending edits are posted; posts outside a unit of work
    // are committed as they happen, so nothing else remains buffered.
    void flush();
    // Re-reads the view, keeping the cursor on the same row when it is still there.
    void refresh();
    // Recomputes the lookup and calculated fields of the current row.
    void recalculate();
    // Assigns several fields as Field::setValue does (each validated), recomputing the lookup
    // and calculated fields once at the end instead of after every field.
    void setValues(const std::vector<std::pair<QString, Value>>& values);

    std::vector<Field*> fields() const;
    Field& field(const QString& name) const; // any letter case; throws when unknown
    Field* findField(const QString& name) const;
    Field& operator[](const QString& name) const { return field(name); }

    void setIndexName(const QString& indexName);
    const QString& indexName() const { return indexName_; }
    // Finds a row by the values of the current order's leading columns.
    bool findKey(const std::vector<Value>& values);
    bool locate(const QString& fieldName, const Value& value);

    void setFilter(const QString& text);
    const QString& filterText() const { return filterText_; }
    void setFiltered(bool on);
    bool isFiltered() const { return filtered_; }

    // Lookup fields whose source is `source`'s table read only the rows of its current view
    // (its filter and master link), as a lookup list bound to that dataset does.
    void setLookupSource(const Table* source);

    // Follows `master`: shows only rows whose link fields equal the master's current row.
    void setMaster(Table* master, const QStringList& detailFields, const QStringList& masterFields);
    Table* master() const { return master_; }

    Event beforePost, afterPost, afterCancel, afterDelete, beforeScroll, afterScroll, onNewRecord,
        onCalcFields;
    ErrorEvent onEditError, onPostError;

private:
    friend class Field;
    struct View;

    Value valueAt(int index) const {
        settle();
        return buffer_[static_cast<std::size_t>(index)];
    }
    // Reads the first row of a table opened without reading anything; the cursor is on it
    // from the start, so this is a cache filled on first use.
    void settle() const {
        if (firstRowPending_) const_cast<Table*>(this)->readFirstRow();
    }
    void readFirstRow();
    void storeValue(int index, const Value& v);
    void afterFieldChange(const Field& f);
    void requireOpen() const;
    void requireBrowse(const char* what) const;

    void buildFields();
    void loadKeys() const;
    // Forgets the key list of a view that was just (re)defined and reads its first row only.
    void resetView();
    // Forgets the view without reading anything: it is read again when next used.
    void forgetView() noexcept;
    // The view's first row id, bound and ready to step; kept while the view's text holds, so a
    // detail that follows its master's every move does not prepare it again each time.
    Statement& firstRowStatement() const;
    // Reads the key list of a view shown by its first row only; the cursor stays on that row.
    void ensureKeys() const;
    std::int64_t currentKey() const;
    bool loadCurrent(); // false when the current row is no longer stored
    void clearBuffer();
    void computeDerived();
    void computeLookups();
    void lookupRow(std::size_t first); // the lookups reading the same source row as `first`
    void moveTo(int pos);
    void scrollTo(int pos);
    // Moves to a row known to be in the view, by its key.
    void moveToKey(std::int64_t key);
    void scrollToKey(std::int64_t key);
    // A row posted while the key list is unread: the cursor goes to it without reading the list.
    void placeUnread(std::int64_t rowid);
    void returnFromInsert();
    void positionOn(std::int64_t rowid, int fallback);
    void notifyDetails();
    void masterChanged();
    QString viewWhere(std::vector<Value>& binds) const;
    QString orderBy() const;
    // Position of a key in the view, or -1; the map from keys to positions is rebuilt only
    // after the key list changed.
    int positionOf(std::int64_t rowid) const;
    void keysChanged() const { positionsValid_ = false; }
    // Keeps the map right after one key moved from one position to another (-1: none),
    // without rebuilding it in the common cases: a row edited in place, appended or
    // removed at the end.
    void keyMoved(std::int64_t rowid, int from, int to);
    // Puts a stored row into the key list where the view's order places it, trying `hint`
    // first; -1 when the row is not in the view.
    int placeRow(std::int64_t rowid, std::size_t hint);
    bool inView(std::int64_t rowid);
    bool orderedBefore(std::int64_t a, std::int64_t b);
    // Moves to the first row of the view, in its order, that also meets `where`.
    bool gotoFirstWhere(const QString& where, const std::vector<Value>& binds);
    void insertRow();
    void updateRow();
    void checkRequired() const;
    Statement& rowStatement();

    Database& db_;
    const TableDef& def_;
    QString name_;
    State state_ = State::Inactive;
    std::vector<std::unique_ptr<Field>> fields_;
    std::vector<Value> buffer_;
    std::vector<Value> saved_; // the row as it was before edit or insert
    bool modified_ = false;

    mutable std::vector<std::int64_t> keys_;
    mutable bool keysLoaded_ = false;
    // While the key list is unread: the first row of the view, and the row the cursor is on,
    // whose position is known only when it is the first one (otherwise pos_ is kUnplaced).
    std::int64_t headKey_ = 0;
    std::int64_t lazyKey_ = 0;
    bool firstRowPending_ = false;
    static constexpr int kUnplaced = std::numeric_limits<int>::max();
    mutable std::unordered_map<std::int64_t, int> positions_;
    mutable bool positionsValid_ = false;
    mutable int pos_ = -1;
    bool eof_ = true;
    bool bof_ = true;
    int insertReturn_ = -1;
    std::int64_t insertReturnKey_ = 0;

    QString indexName_;
    QString filterText_;
    std::optional<Filter> filter_;
    bool filtered_ = false;

    Table* master_ = nullptr;
    QStringList detailFields_, masterFields_;
    std::vector<Table*> details_;
    std::unique_ptr<Statement> rowStmt_;
    std::unique_ptr<Statement> compareStmt_;              // orders two stored rows as the view does
    std::vector<std::unique_ptr<Statement>> lookupStmts_; // by the first lookup of each row
    std::vector<QString> lookupView_; // the source's view each cached lookup was prepared for
    mutable std::unique_ptr<Statement> firstRowStmt_;
    mutable QString firstRowSql_;
    std::vector<const Table*> lookupSources_;
    int depth_ = 0; // guards re-entrant derived-field computation
};

const char* stateName(Table::State s);

} // namespace store
