// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Table.h"

#include "store/Connection.h"
#include "store/Database.h"

#include <algorithm>

namespace store {

namespace {

// Restores the table's state when a calculated-fields pass ends, even by an exception.
class StateGuard {
public:
    // The state in force is saved first and then replaced; the destructor puts it back. In
    // computeDerived this lets onCalcFields see CalcFields, and the table returns to Browse, Edit
    // or Insert even when the handler throws.
    StateGuard(Table::State& s, Table::State during) : ref_(s), saved_(s) { ref_ = during; }
    ~StateGuard() { ref_ = saved_; }
    StateGuard(const StateGuard&) = delete;
    StateGuard& operator=(const StateGuard&) = delete;

private:
    Table::State& ref_;
    Table::State saved_;
};

} // namespace

// Gives the name of each enumerator. The empty string at the end is only reached by a value
// outside the enumerators.
const char* stateName(Table::State s) {
    switch (s) {
    case Table::State::Inactive:
        return "Inactive";
    case Table::State::Browse:
        return "Browse";
    case Table::State::Edit:
        return "Edit";
    case Table::State::Insert:
        return "Insert";
    case Table::State::CalcFields:
        return "CalcFields";
    }
    return "";
}

// The component name falls back first to def.component and then to def.name. A table defined with
// a master uses the same column list on both sides of the link, and linkMasters passes that list
// again in the same way.
Table::Table(Database& db, const TableDef& def, QString componentName)
    : db_(db), def_(def), name_(componentName.isEmpty() ? def.component : componentName),
      indexName_(def.indexInUse) {
    if (name_.isEmpty()) name_ = def.name;
    buildFields();
    if (!def.masterTable.isEmpty()) {
        detailFields_ = def.linkFields;
        masterFields_ = def.linkFields;
    }
}

// Unlinks in both directions, so that neither the master nor a detail keeps a pointer to a table
// that is gone.
Table::~Table() {
    if (master_) std::erase(master_->details_, this);
    for (Table* d : details_)
        d->master_ = nullptr;
}

// Fields are indexed in three runs: data columns, then lookups, then calculated fields, and
// buffer_ uses the same indices. For example, with 10 columns and 7 lookups, lookup i is at 10+i
// and the calculated fields start at 17. lookupRow and computeDerived rely on this layout.
void Table::buildFields() {
    int i = 0;
    for (const ColumnDef& c : def_.columns) {
        auto f = std::make_unique<Field>(*this, i++, Field::Role::Data, c.name, c.kind, c.size,
                                         c.displayFormat);
        f->setColumn(&c);
        fields_.push_back(std::move(f));
    }
    for (const LookupDef& l : def_.lookups)
        fields_.push_back(std::make_unique<Field>(*this, i++, Field::Role::Lookup, l.name, l.kind,
                                                  l.size, l.displayFormat));
    for (const CalcDef& c : def_.calcs)
        fields_.push_back(std::make_unique<Field>(*this, i++, Field::Role::Calculated, c.name,
                                                  c.kind, c.size, c.displayFormat));
    buffer_.assign(fields_.size(), Value());
}

// The fields stay owned by the table; the pointers are valid for as long as the table lives.
std::vector<Field*> Table::fields() const {
    std::vector<Field*> out;
    for (const auto& f : fields_)
        out.push_back(f.get());
    return out;
}

// Names match in any letter case, and the first match wins. This covers data, lookup and
// calculated fields alike.
Field* Table::findField(const QString& n) const {
    for (const auto& f : fields_)
        if (f->name().compare(n, Qt::CaseInsensitive) == 0) return f.get();
    return nullptr;
}

Field& Table::field(const QString& n) const {
    if (Field* f = findField(n)) return *f;
    throw EngineError(QStringLiteral("La tabla %1 no tiene el campo %2.").arg(name_, n));
}

void Table::requireOpen() const {
    if (!isOpen()) throw EngineError(QStringLiteral("La tabla %1 no está abierta.").arg(name_));
}

// Used by operations that re-read the view, which would otherwise lose the row being edited.
void Table::requireBrowse(const char* what) const {
    requireOpen();
    if (isEditing())
        throw EngineError(QStringLiteral("La tabla %1 está en edición; no se puede %2.")
                              .arg(name_, QString::fromUtf8(what)));
}

// ---- opening and the view -------------------------------------------------------------

void Table::open() {
    // The state becomes Browse before the view statement is built. If it cannot be prepared,
    // close() returns everything to Inactive before the error goes on. firstRowPending_ records
    // that no row has been read yet.
    if (isOpen()) return;
    if (!db_.isOpen()) throw EngineError(QStringLiteral("La base de datos no está abierta."));
    state_ = State::Browse;
    try {
        firstRowStatement().reset(); // a view that cannot be read is refused now, not at first use
        firstRowPending_ = true;
    } catch (...) {
        close();
        throw;
    }
    // Details follow at once, so an opened master also positions its open details.
    if (afterScroll) afterScroll(*this);
    notifyDetails();
}

// Every cursor, cache and prepared statement is dropped. Open details then rebuild their view
// against a closed master. viewWhere reads a null link value there and yields the condition "0",
// so their views become empty.
void Table::close() {
    state_ = State::Inactive;
    keys_.clear();
    keysChanged();
    keysLoaded_ = false;
    headKey_ = lazyKey_ = 0;
    firstRowPending_ = false;
    pos_ = -1;
    eof_ = bof_ = true;
    modified_ = false;
    rowStmt_.reset();
    compareStmt_.reset();
    lookupStmts_.clear();
    firstRowStmt_.reset();
    buffer_.assign(fields_.size(), Value());
    // Closing never fails: a detail that cannot read its new view now (another program holds
    // the files) reads it when it is next used.
    for (Table* d : details_) {
        if (!d->isOpen()) continue;
        try {
            d->masterChanged();
        } catch (...) {
            d->forgetView();
        }
    }
}

// pos_ is left alone; only the knowledge of the view is dropped.
void Table::forgetView() noexcept {
    keys_.clear();
    keysChanged();
    keysLoaded_ = false;
    firstRowPending_ = true;
}

// rowid always ends the list, so that two rows never compare equal. An index on (Agente, Fecha)
// gives the Agente term, the Fecha term, then rowid. This keeps loadKeys, firstRowStatement and
// orderedBefore in agreement.
QString Table::orderBy() const {
    QStringList parts;
    for (const QString& c : def_.orderColumns(indexName_))
        parts << def_.orderTerm(c);
    parts << QStringLiteral("rowid");
    return parts.join(QStringLiteral(", "));
}

// The rowid-to-position map is built from keys_ only when positionsValid_ is false. keyMoved
// patches it for appends and removals at the end. Returns -1 when the rowid is not in the list.
int Table::positionOf(std::int64_t rowid) const {
    ensureKeys();
    if (!positionsValid_) {
        positions_.clear();
        positions_.reserve(keys_.size());
        for (std::size_t i = 0; i < keys_.size(); ++i)
            positions_.emplace(keys_[i], static_cast<int>(i));
        positionsValid_ = true;
    }
    const auto it = positions_.find(rowid);
    return it == positions_.end() ? -1 : it->second;
}

// The binds vector starts with the rowid, so it fills the first placeholder ("rowid = ?"). The
// view's own values, appended by viewWhere, follow in placeholder order.
bool Table::inView(std::int64_t rowid) {
    std::vector<Value> binds{Value(rowid)};
    const QString where = viewWhere(binds);
    Statement st(db_.connection(def_.group),
                 QStringLiteral("SELECT 1 FROM %1 WHERE rowid = ? AND (%2)")
                     .arg(db_.qualifiedName(def_), where));
    st.bindAll(binds);
    return st.step();
}

// The comparison is the engine's own, on the same terms as the view's ORDER BY, so the list
// stays in exactly the order a re-read would give. NULL sorts first there; a row value
// comparison would yield NULL, so each column is compared as (is not null, value).
bool Table::orderedBefore(std::int64_t a, std::int64_t b) {
    // The pair statement is prepared once per index; setIndexName drops it. For example, with one
    // column Fecha, a null in a and 5 in b give (0, 0, a.rowid) < (1, 5, b.rowid), which is true:
    // the null sorts first.
    if (!compareStmt_) {
        QStringList left, right;
        for (const QString& c : def_.orderColumns(indexName_)) {
            const QString q = quoteIdentifier(c);
            left << QStringLiteral("a.%1 IS NOT NULL").arg(q)
                 << def_.orderTerm(c, QStringLiteral("ifnull(a.%1, 0)").arg(q));
            right << QStringLiteral("b.%1 IS NOT NULL").arg(q)
                  << QStringLiteral("ifnull(b.%1, 0)").arg(q);
        }
        left << QStringLiteral("a.rowid");
        right << QStringLiteral("b.rowid");
        const QString table = db_.qualifiedName(def_);
        compareStmt_ = std::make_unique<Statement>(
            db_.connection(def_.group),
            QStringLiteral("SELECT (%1) < (%2) FROM %3 a, %3 b WHERE a.rowid = ? AND b.rowid = ?")
                .arg(left.join(QStringLiteral(", ")), right.join(QStringLiteral(", ")), table));
    }
    Statement& st = *compareStmt_;
    st.reset();
    st.bind(1, Value(a));
    st.bind(2, Value(b));
    // A key that another writer removed meanwhile counts as before: it is skipped over.
    const bool before = !st.step() || st.columnInt(0) != 0;
    st.reset();
    return before;
}

// Returns -1 and inserts nothing when the row is outside the view (filter or master link).
// Otherwise the rowid goes at the first position whose key is not before it. For an append to 4
// keys with hint 4, only keys_[3] is compared. If it sorts before the row, lo = hi = 4 and the
// binary search is skipped.
int Table::placeRow(std::int64_t rowid, std::size_t hint) {
    if (!inView(rowid)) return -1;
    const std::size_t n = keys_.size();
    std::size_t lo = 0;
    std::size_t hi = n;
    // The row usually stays where it was, or a new one goes last: two comparisons settle it.
    hint = std::min(hint, n);
    if ((hint == 0 || orderedBefore(keys_[hint - 1], rowid)) &&
        (hint == n || orderedBefore(rowid, keys_[hint]))) {
        lo = hint;
        hi = hint;
    }
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (orderedBefore(keys_[mid], rowid))
            lo = mid + 1;
        else
            hi = mid;
    }
    keys_.insert(keys_.begin() + static_cast<std::ptrdiff_t>(lo), rowid);
    return static_cast<int>(lo);
}

// positions_ is kept exact where only one entry changes, and the whole map is invalidated
// otherwise. For example, removing position 4 of 5 keys leaves 4 keys, so last = 3 and from = 4 =
// last + 1: only that entry is erased.
void Table::keyMoved(std::int64_t rowid, int from, int to) {
    if (!positionsValid_ || from == to) return;
    const int last = static_cast<int>(keys_.size()) - 1;
    if (from < 0 && to == last)
        positions_[rowid] = to; // appended: no other key moved
    else if (to < 0 && from == last + 1)
        positions_.erase(rowid); // the last key left
    else
        keysChanged();
}

// Each condition appends its values to binds in the order of its placeholders. A null link value
// in the master (or a closed master) yields "0", which matches no row. No conditions at all yields
// "1", which matches every row.
QString Table::viewWhere(std::vector<Value>& binds) const {
    QStringList conditions;
    const bool filtering = filtered_ && filter_ && !filter_->isEmpty();
    if (master_) {
        // With a filter on, the link is kept out of the choice of index: the link's index
        // walks every row of the master (a decade of an agent's operations), where the
        // filter's own index reads only the rows it selects.
        const QString unary = filtering ? QStringLiteral("+") : QString();
        for (int i = 0; i < detailFields_.size(); ++i) {
            const Value v = master_->isOpen() ? master_->field(masterFields_[i]).value() : Value();
            if (v.isNull()) return QStringLiteral("0");
            conditions << unary + quoteIdentifier(field(detailFields_[i]).name()) +
                              QStringLiteral(" = ?");
            binds.push_back(v);
        }
    }
    if (filtering) {
        // Filter names resolve only against data columns, so a lookup or calculated field in a
        // filter raises FilterError.
        const auto resolve = [this](const QString& column) {
            const ColumnDef* c = def_.column(column);
            if (!c)
                throw FilterError(QStringLiteral("Campo desconocido en el filtro: %1").arg(column));
            return FilterColumn{quoteIdentifier(c->name), c->kind};
        };
        conditions << filter_->toSql(resolve, binds);
    }
    return conditions.isEmpty() ? QStringLiteral("1") : conditions.join(QStringLiteral(" AND "));
}

// Reads every rowid of the view in index order. pos_ is not touched here; ensureKeys re-places the
// cursor afterwards.
void Table::loadKeys() const {
    std::vector<Value> binds;
    const QString where = viewWhere(binds);
    Statement st(db_.connection(def_.group),
                 QStringLiteral("SELECT rowid FROM %1 WHERE %2 ORDER BY %3")
                     .arg(db_.qualifiedName(def_), where, orderBy()));
    st.bindAll(binds);
    keys_.clear();
    keysChanged();
    while (st.step())
        keys_.push_back(st.columnInt(0));
    keysLoaded_ = true;
}

// headKey_ becomes 0 when the view has no row. isEmpty and moveTo read that value while the key
// list is unread.
void Table::resetView() {
    // Until its first row is read the view is unknown, never empty: a read that fails (the
    // files held by another program, a failing disk) is tried again on the next use.
    forgetView();
    Statement& st = firstRowStatement();
    headKey_ = st.step() ? st.columnInt(0) : 0;
    st.reset();
    firstRowPending_ = false;
}

// The statement is prepared again only when its text changes, which happens with the filter, the
// index or a master link that turns null. The values are rebound on every call, since the master's
// link values change without changing the text.
Statement& Table::firstRowStatement() const {
    std::vector<Value> binds;
    const QString sql = QStringLiteral("SELECT rowid FROM %1 WHERE %2 ORDER BY %3 LIMIT 1")
                            .arg(db_.qualifiedName(def_), viewWhere(binds), orderBy());
    if (!firstRowStmt_ || firstRowSql_ != sql) {
        firstRowStmt_.reset();
        firstRowStmt_ = std::make_unique<Statement>(db_.connection(def_.group), sql);
        firstRowSql_ = sql;
    }
    firstRowStmt_->reset();
    firstRowStmt_->bindAll(binds);
    return *firstRowStmt_;
}

void Table::readFirstRow() {
    resetView();
    moveTo(0);
}

// While the list was unread, the cursor is known only by lazyKey_; once the list is read, the
// cursor is placed by finding that key in it.
void Table::ensureKeys() const {
    settle();
    if (keysLoaded_) return;
    loadKeys();
    // Another dataset over the same file may have changed the view meanwhile: the cursor
    // stays on the row it shows, or goes to the first one.
    if (pos_ >= 0) {
        const auto it = std::find(keys_.begin(), keys_.end(), lazyKey_);
        pos_ = keys_.empty() ? -1 : static_cast<int>(it == keys_.end() ? 0 : it - keys_.begin());
    }
}

// 0 means no current row: for example an empty view, or a cursor before the first row.
std::int64_t Table::currentKey() const {
    if (pos_ < 0) return 0;
    return keysLoaded_ ? keys_[static_cast<std::size_t>(pos_)] : lazyKey_;
}

// Forces the full key list; isEmpty answers without it.
int Table::recordCount() const {
    requireOpen();
    ensureKeys();
    return static_cast<int>(keys_.size());
}

bool Table::isEmpty() const {
    requireOpen();
    settle();
    return keysLoaded_ ? keys_.empty() : headKey_ == 0;
}

// The row number starts at 1. It is 0 during an insert or with no row. A cursor placed by key
// alone (kUnplaced) makes the list load so that its position is known.
int Table::recNo() const {
    settle();
    if (state_ == State::Insert || pos_ < 0) return 0;
    if (pos_ == kUnplaced) ensureKeys();
    return pos_ + 1;
}

// Selects the data columns in definition order, so result column i fills field i; data fields come
// first in fields_.
Statement& Table::rowStatement() {
    if (!rowStmt_) {
        QStringList names;
        for (const ColumnDef& c : def_.columns)
            names << quoteIdentifier(c.name);
        rowStmt_ = std::make_unique<Statement>(
            db_.connection(def_.group),
            QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                .arg(names.join(QStringLiteral(", ")), db_.qualifiedName(def_)));
    }
    return *rowStmt_;
}

void Table::clearBuffer() {
    buffer_.assign(fields_.size(), Value());
}

// Returns false when there is no current key or the row is no longer stored. The buffer is then
// left empty, but the derived fields are still computed over it.
bool Table::loadCurrent() {
    clearBuffer();
    const std::int64_t key = currentKey();
    if (key == 0) return false;
    Statement& st = rowStatement();
    st.reset();
    st.bind(1, Value(key));
    const bool found = st.step();
    if (found) {
        for (std::size_t i = 0; i < def_.columns.size(); ++i)
            buffer_[i] = fields_[i]->coerceStored(st.column(static_cast<int>(i)));
    }
    st.reset();
    computeDerived();
    return found;
}

// Going to the first row without a key list uses headKey_ and avoids reading the list. Otherwise
// the position is clamped: 7 with 5 keys goes to 4, and -2 goes to 0. eof_ is set here only for an
// empty view; next() and last() set it at the end.
void Table::moveTo(int pos) {
    if (!keysLoaded_ && pos <= 0) {
        moveToKey(headKey_);
        return;
    }
    ensureKeys();
    const int n = static_cast<int>(keys_.size());
    pos_ = n == 0 ? -1 : std::clamp(pos, 0, n - 1);
    bof_ = pos_ <= 0;
    eof_ = n == 0;
    loadCurrent();
}

// A pending edit is posted if it was modified and dropped if not, before the cursor leaves the
// row. The scroll hooks and the details then follow the move.
void Table::scrollTo(int pos) {
    checkBrowseMode();
    if (beforeScroll) beforeScroll(*this);
    moveTo(pos);
    if (afterScroll) afterScroll(*this);
    notifyDetails();
}

// Without a list, the head key is known to be at position 0. Any other key gets kUnplaced until
// ensureKeys finds its position.
void Table::moveToKey(std::int64_t key) {
    if (keysLoaded_) {
        positionOn(key, 0);
        return;
    }
    lazyKey_ = key;
    pos_ = key == 0 ? -1 : key == headKey_ ? 0 : kUnplaced;
    bof_ = pos_ <= 0;
    eof_ = key == 0;
    loadCurrent();
}

void Table::scrollToKey(std::int64_t key) {
    checkBrowseMode();
    if (beforeScroll) beforeScroll(*this);
    moveToKey(key);
    if (afterScroll) afterScroll(*this);
    notifyDetails();
}

// After settle, scrollTo(0) reaches the first row through headKey_ when the list is unread.
void Table::first() {
    requireOpen();
    settle();
    scrollTo(0);
}

void Table::last() {
    requireOpen();
    ensureKeys();
    scrollTo(static_cast<int>(keys_.size()) - 1);
    // moveTo leaves eof_ false on a non-empty view, so last() sets it itself.
    eof_ = true;
    bof_ = keys_.empty();
}

void Table::next() {
    requireOpen();
    checkBrowseMode();
    const int count = recordCount();
    // With 3 rows and the cursor at 2, 3 >= 3 holds: eof_ is set and the cursor stays. The pending
    // edit was already handled by checkBrowseMode.
    if (pos_ + 1 >= count) {
        eof_ = true;
        return;
    }
    scrollTo(pos_ + 1);
    bof_ = false;
}

void Table::prior() {
    requireOpen();
    checkBrowseMode();
    ensureKeys();
    if (pos_ <= 0) {
        bof_ = true;
        return;
    }
    scrollTo(pos_ - 1);
    eof_ = false;
    bof_ = false;
}

Table::Bookmark Table::bookmark() const {
    settle();
    // A row being inserted has no rowid yet, so its bookmark is 0.
    if (state_ == State::Insert) return 0;
    return currentKey();
}

// False for bookmark 0, or for a row outside the current view. Without a list, the view test is
// one SQL query, so the list is not loaded.
bool Table::gotoBookmark(Bookmark b) {
    requireOpen();
    settle();
    if (!keysLoaded_) {
        if (b == 0 || !inView(b)) return false;
        scrollToKey(b);
        return true;
    }
    const int pos = positionOf(b);
    if (pos < 0) return false;
    scrollTo(pos);
    return true;
}

// Positions outside the list give 0 instead of throwing.
Table::Bookmark Table::keyAt(int pos) const {
    ensureKeys();
    if (pos < 0 || pos >= static_cast<int>(keys_.size())) return 0;
    return keys_[static_cast<std::size_t>(pos)];
}

// Reads the stored data columns of any row by rowid, whether or not it is in the view. It touches
// neither the cursor nor the buffer. The row statement shared with loadCurrent is reset before and
// after use. Returns an empty vector when no row has that rowid.
std::vector<Value> Table::storedRow(Bookmark b) {
    requireOpen();
    std::vector<Value> row;
    Statement& st = rowStatement();
    st.reset();
    st.bind(1, Value(b));
    if (st.step()) {
        row.reserve(def_.columns.size());
        for (std::size_t i = 0; i < def_.columns.size(); ++i)
            row.push_back(fields_[i]->coerceStored(st.column(static_cast<int>(i))));
    }
    st.reset();
    return row;
}

// fallback is used when the rowid has left the list; moveTo then clamps it to the list's range.
void Table::positionOn(std::int64_t rowid, int fallback) {
    const int pos = positionOf(rowid);
    moveTo(pos < 0 ? fallback : pos);
}

void Table::refresh() {
    requireBrowse("refrescar");
    if (firstRowPending_) { // nothing read yet: nothing to read again
        notifyDetails();
        return;
    }
    const std::int64_t current = bookmark();
    // The view is re-read only as far as its first row. The cursor returns to its row if that row
    // is still in the view, or else goes to the first row.
    if (!keysLoaded_) {
        // The key list stays unread: the cursor stays on its row while it is in the view.
        resetView();
        if (current != 0 && inView(current))
            moveToKey(current);
        else
            moveTo(0);
        notifyDetails();
        return;
    }
    // With the list loaded, the cursor keeps its row. If the row is gone, it keeps its old
    // position, clamped to the new length.
    loadKeys();
    positionOn(current, pos_);
    notifyDetails();
}

// ---- derived fields -----------------------------------------------------------------

void Table::setLookupSource(const Table* source) {
    // There is one source per table definition, compared by the definition's address. A second
    // call for the same definition replaces the first source.
    std::erase_if(lookupSources_, [source](const Table* t) { return &t->def_ == &source->def_; });
    lookupSources_.push_back(source);
}

namespace {

// Lookups that agree on key field, source table and source key read the same source row. lookupRow
// reads them together, and computeLookups skips them after the first one.
bool sameRow(const LookupDef& a, const LookupDef& b) {
    return a.keyField == b.keyField && a.sourceTable == b.sourceTable && a.sourceKey == b.sourceKey;
}

// Null passes through unchanged. Text is cut to the lookup's size: size 3 turns "ABCDE" into
// "ABC". Numbers take the lookup's own kind.
Value lookedUp(const LookupDef& l, const Value& v) {
    if (v.isNull()) return v;
    if (l.kind == FieldKind::Text) {
        QString text = v.asText();
        if (l.size > 0) text.truncate(l.size);
        return Value(text);
    }
    return l.kind == FieldKind::Float ? Value(v.asFloat()) : Value(v.asInt());
}

} // namespace

// The lookups that read the same source row (the same key into the same table) are read by
// one statement, prepared once for as long as the source's view does not change: a row of
// the operations shows five results of its act and two of its vehicle type.
void Table::lookupRow(std::size_t first) {
    // The group holds this lookup and the later ones that read the same row. Only the first lookup
    // of a group is passed here, and its index also keys the cached statement.
    const LookupDef& l = def_.lookups[first];
    std::vector<std::size_t> group;
    for (std::size_t i = first; i < def_.lookups.size(); ++i)
        if (sameRow(def_.lookups[i], l)) group.push_back(i);
    const std::size_t base = def_.columns.size();
    const Value key = buffer_[static_cast<std::size_t>(field(l.keyField).index())];
    // A null key gives null results without a query.
    if (key.isNull()) {
        for (const std::size_t i : group)
            buffer_[base + i] = Value();
        return;
    }
    const TableDef& src = tableDef(l.sourceTable);
    // The key fills "sourceKey = ?", and the source view's values follow it, in the order of its
    // placeholders. With no registered source, the view is "1" and every source row qualifies.
    std::vector<Value> binds{key};
    QString view = QStringLiteral("1");
    for (const Table* source : lookupSources_)
        if (&source->def_ == &src) view = source->viewWhere(binds);
    if (lookupStmts_.size() < def_.lookups.size()) {
        lookupStmts_.resize(def_.lookups.size());
        lookupView_.resize(def_.lookups.size());
    }
    // The rest of the text is fixed by the catalogue: only the source's view can change it.
    auto& st = lookupStmts_[first];
    if (!st || lookupView_[first] != view) {
        QStringList results, order;
        for (const std::size_t i : group)
            results << quoteIdentifier(def_.lookups[i].result);
        for (const QString& c : src.orderColumns(src.indexInUse))
            order << src.orderTerm(c);
        order << QStringLiteral("rowid");
        const QString sql =
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND (%4) ORDER BY %5 LIMIT 1")
                .arg(results.join(QStringLiteral(", ")), db_.qualifiedName(src),
                     quoteIdentifier(l.sourceKey), view, order.join(QStringLiteral(", ")));
        st = std::make_unique<Statement>(db_.connection(src.group), sql);
        lookupView_[first] = view;
    }
    st->reset();
    st->bindAll(binds);
    // When the key matches several rows, the first one in the source's index order is used. Result
    // column g belongs to lookup group[g]; no match sets every result in the group to null.
    const bool found = st->step();
    for (std::size_t g = 0; g < group.size(); ++g)
        buffer_[base + group[g]] =
            found ? lookedUp(def_.lookups[group[g]], st->column(static_cast<int>(g))) : Value();
    st->reset();
}

void Table::recalculate() {
    requireOpen();
    settle();
    computeDerived();
}

// Raising depth_ makes each setValue's own recomputation return at once, so three values cost one
// derived pass instead of three. After a throw, the count is restored without a derived pass.
void Table::setValues(const std::vector<std::pair<QString, Value>>& values) {
    ++depth_;
    try {
        for (const auto& [name, value] : values)
            field(name).setValue(value);
    } catch (...) {
        --depth_;
        throw;
    }
    --depth_;
    computeDerived();
}

void Table::computeLookups() {
    for (std::size_t i = 0; i < def_.lookups.size(); ++i) {
        const bool readWithAnEarlierOne = std::any_of(
            def_.lookups.begin(), def_.lookups.begin() + static_cast<qsizetype>(i),
            [&](const LookupDef& earlier) { return sameRow(earlier, def_.lookups[i]); });
        if (!readWithAnEarlierOne) lookupRow(i);
    }
}

// depth_ stops re-entry. A field set by onCalcFields comes back through afterFieldChange and
// returns here at once. Calculated fields are cleared first, so the handler starts each pass from
// null.
void Table::computeDerived() {
    if (depth_ > 0) return;
    ++depth_;
    try {
        computeLookups();
        const std::size_t first = def_.columns.size() + def_.lookups.size();
        for (std::size_t i = first; i < buffer_.size(); ++i)
            buffer_[i] = Value();
        if (onCalcFields) {
            StateGuard guard(state_, State::CalcFields);
            onCalcFields(*this);
        }
    } catch (...) {
        --depth_;
        throw;
    }
    --depth_;
}

// Writes the buffer only: the row is not marked modified and nothing is recomputed. append uses
// this for the link values it copies from the master.
void Table::storeValue(int index, const Value& v) {
    buffer_[static_cast<std::size_t>(index)] = v;
}

// Only data fields mark the row modified; writes to lookup and calculated fields never make
// checkBrowseMode post.
void Table::afterFieldChange(const Field& f) {
    if (f.role() != Field::Role::Data) return;
    modified_ = true;
    computeDerived();
}

// ---- editing -------------------------------------------------------------------------

void Table::checkBrowseMode() {
    if (!isEditing()) return;
    // A row opened for editing but left unchanged is cancelled, not written. A failing post throws
    // and leaves the table in edit.
    if (modified_)
        post();
    else
        cancel();
}

void Table::append() {
    requireOpen();
    settle();
    checkBrowseMode();
    if (beforeScroll) beforeScroll(*this);
    // The position and key kept here are where a cancelled insert, or a new row outside the view,
    // sends the cursor back.
    saved_ = buffer_;
    insertReturn_ = pos_;
    insertReturnKey_ = currentKey();
    clearBuffer();
    for (std::size_t i = 0; i < def_.columns.size(); ++i)
        buffer_[i] = def_.columns[i].defaultValue;
    if (master_ && master_->isOpen())
        for (int i = 0; i < detailFields_.size(); ++i)
            storeValue(field(detailFields_[i]).index(), master_->field(masterFields_[i]).value());
    state_ = State::Insert;
    try {
        computeDerived();
        if (onNewRecord) onNewRecord(*this);
    } catch (...) {
        state_ = State::Browse;
        returnFromInsert();
        throw;
    }
    // Cleared after onNewRecord, so neither the defaults nor the handler's own values count as
    // changes. A new row nobody typed into is therefore dropped by checkBrowseMode.
    modified_ = false;
    if (afterScroll) afterScroll(*this);
    notifyDetails();
}

void Table::edit() {
    requireOpen();
    settle();
    if (isEditing()) return;
    // On an empty table, edit starts an insert instead.
    if (isEmpty()) {
        append();
        return;
    }
    try {
        // Editing starts from the row as stored now, not as it was read before.
        if (!loadCurrent())
            throw EngineError(QStringLiteral("El registro de %1 ya no existe.").arg(name_));
    } catch (const EngineError& e) {
        if (onEditError) onEditError(*this, e);
        throw;
    }
    // saved_ is what cancel restores for an edit.
    saved_ = buffer_;
    state_ = State::Edit;
    modified_ = false;
}

// Only data columns marked required are checked, in definition order; the first empty one raises
// RequiredField.
void Table::checkRequired() const {
    for (const ColumnDef& c : def_.columns)
        if (c.required && field(c.name).isNull())
            throw EngineError(EngineError::RequiredField,
                              QStringLiteral("El campo '%1' debe tener un valor.").arg(c.name));
}

void Table::insertRow() {
    QStringList names, marks;
    std::vector<Value> binds;
    for (std::size_t i = 0; i < def_.columns.size(); ++i) {
        const ColumnDef& c = def_.columns[i];
        // A null AutoInc column is left out, so the engine assigns its value. The new rowid is
        // then read from the connection of the table's group.
        if (c.kind == FieldKind::AutoInc && buffer_[i].isNull()) continue;
        names << quoteIdentifier(c.name);
        marks << QStringLiteral("?");
        binds.push_back(buffer_[i]);
    }
    Connection& conn = db_.connection(def_.group);
    Statement st(conn, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                           .arg(db_.qualifiedName(def_), names.join(QStringLiteral(", ")),
                                marks.join(QStringLiteral(", "))));
    st.bindAll(binds);
    st.exec();
    const std::int64_t rowid = conn.lastInsertRowId();
    if (!keysLoaded_) {
        placeUnread(rowid);
        return;
    }
    // Placed with the end as hint. A row that the filter or the master link excludes sends the
    // cursor back to where the insert started.
    const int pos = placeRow(rowid, keys_.size());
    keyMoved(rowid, -1, pos);
    if (pos < 0)
        returnFromInsert();
    else
        moveTo(pos);
}

void Table::placeUnread(std::int64_t rowid) {
    if (!inView(rowid)) {
        moveToKey(insertReturnKey_);
        return;
    }
    // The new row becomes the head when the view was empty or it sorts before the old head.
    if (headKey_ == 0 || orderedBefore(rowid, headKey_)) headKey_ = rowid;
    moveToKey(rowid);
}

void Table::returnFromInsert() {
    if (keysLoaded_)
        positionOn(insertReturnKey_, insertReturn_);
    else
        moveToKey(insertReturnKey_);
}

// The key list is required here. The key is taken out and placed again because the new values may
// move the row or take it out of the view. Example: keys [10, 20, 30], row 20 now sorts last.
// Erasing gives [10, 30]. The hint fails at 30, the search yields 2, giving [10, 30, 20], with the
// cursor at 2.
void Table::updateRow() {
    ensureKeys();
    QStringList sets;
    std::vector<Value> binds;
    for (std::size_t i = 0; i < def_.columns.size(); ++i) {
        const ColumnDef& c = def_.columns[i];
        if (c.kind == FieldKind::AutoInc) continue;
        sets << quoteIdentifier(c.name) + QStringLiteral(" = ?");
        binds.push_back(buffer_[i]);
    }
    const std::int64_t rowid = keys_[static_cast<std::size_t>(pos_)];
    binds.push_back(Value(rowid));
    Statement st(db_.connection(def_.group),
                 QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                     .arg(db_.qualifiedName(def_), sets.join(QStringLiteral(", "))));
    st.bindAll(binds);
    st.exec();
    const int oldPos = pos_;
    keys_.erase(keys_.begin() + oldPos);
    const int pos = placeRow(rowid, static_cast<std::size_t>(oldPos));
    keyMoved(rowid, oldPos, pos);
    // A row that left the view leaves the cursor at its old position, which now holds the
    // following row.
    moveTo(pos < 0 ? oldPos : pos);
}

void Table::post() {
    requireOpen();
    if (!isEditing())
        throw EngineError(
            QStringLiteral("La tabla %1 no está en modo de edición o inserción.").arg(name_));
    // beforePost runs before the required check, so it may still fill required values. If it
    // throws, nothing is written.
    if (beforePost) beforePost(*this);
    checkRequired();
    const bool inserting = state_ == State::Insert;
    try {
        if (inserting)
            insertRow();
        else
            updateRow();
    } catch (const EngineError& e) {
        if (onPostError) onPostError(*this, e);
        throw;
    }
    // State and flags change only after a successful write. A failed post stays in Edit or Insert,
    // so the caller can correct the row or cancel it.
    state_ = State::Browse;
    modified_ = false;
    if (afterPost) afterPost(*this);
    notifyDetails();
}

void Table::cancel() {
    if (!isEditing()) return;
    const bool inserting = state_ == State::Insert;
    state_ = State::Browse;
    modified_ = false;
    // A cancelled insert returns to its starting row and reloads it from the database. An edit
    // restores the buffer saved by edit(). Only the insert moved the cursor, so only it notifies
    // the details.
    if (inserting) {
        returnFromInsert();
    } else {
        buffer_ = saved_;
        computeDerived();
    }
    if (afterCancel) afterCancel(*this);
    if (inserting) notifyDetails();
}

void Table::remove() {
    requireOpen();
    settle();
    // Deleting a row being inserted just cancels it.
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    if (isEmpty())
        throw EngineError(
            QStringLiteral("La tabla %1 está vacía; no hay registro que eliminar.").arg(name_));
    if (beforeScroll) beforeScroll(*this);
    ensureKeys();
    const std::int64_t rowid = keys_[static_cast<std::size_t>(pos_)];
    try {
        Statement st(db_.connection(def_.group),
                     QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(db_.qualifiedName(def_)));
        st.bind(1, Value(rowid));
        st.exec();
    } catch (const EngineError& e) {
        if (onEditError) onEditError(*this, e);
        throw;
    }
    state_ = State::Browse;
    modified_ = false;
    const int oldPos = pos_;
    keys_.erase(keys_.begin() + oldPos);
    keyMoved(rowid, oldPos, -1);
    // The cursor stays at the same position, so it shows the following row. If the last row was
    // removed, the clamp moves it to the new last row.
    moveTo(oldPos);
    if (afterDelete) afterDelete(*this);
    if (afterScroll) afterScroll(*this);
    notifyDetails();
}

void Table::flush() {
    // Posts a modified pending edit or drops an unmodified one; a closed table is left alone.
    if (!isOpen()) return;
    checkBrowseMode();
}

// ---- orders, searches, filters and master/detail --------------------------------------

void Table::setIndexName(const QString& indexName) {
    // An unknown index name throws before anything changes. The comparison statement is dropped
    // because its text depends on the index. The list is reloaded with the cursor on the same row,
    // or on the first row.
    def_.orderColumns(indexName); // refuses an unknown index
    indexName_ = indexName;
    compareStmt_.reset();
    if (isOpen()) {
        checkBrowseMode();
        const std::int64_t current = bookmark();
        loadKeys();
        positionOn(current, 0);
    }
}

// Takes the first match in the current index order, then moves there through gotoBookmark. That
// call also checks the match against the view.
bool Table::gotoFirstWhere(const QString& where, const std::vector<Value>& binds) {
    Statement st(db_.connection(def_.group),
                 QStringLiteral("SELECT rowid FROM %1 WHERE %2 ORDER BY %3 LIMIT 1")
                     .arg(db_.qualifiedName(def_), where, orderBy()));
    st.bindAll(binds);
    if (!st.step()) return false;
    return gotoBookmark(st.columnInt(0));
}

bool Table::findKey(const std::vector<Value>& values) {
    requireOpen();
    checkBrowseMode();
    const QStringList order = def_.orderColumns(indexName_);
    // The values fill the leading index columns in order. With an index on (Agente, Fecha), one
    // value searches Agente alone. No values, or more values than index columns, throws.
    if (values.empty() || static_cast<int>(values.size()) > order.size())
        throw EngineError(
            QStringLiteral("Búsqueda con una cantidad de valores inválida en %1.").arg(name_));
    std::vector<Value> binds;
    QString where = viewWhere(binds);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const Field& f = field(order[static_cast<int>(i)]);
        where += QStringLiteral(" AND %1 = ?").arg(quoteIdentifier(f.name()));
        binds.push_back(f.coerce(values[i]));
    }
    return gotoFirstWhere(where, binds);
}

bool Table::locate(const QString& fieldName, const Value& value) {
    requireOpen();
    checkBrowseMode();
    const Field& f = field(fieldName);
    if (f.role() != Field::Role::Data)
        throw EngineError(
            QStringLiteral("Sólo se puede buscar por campos de la tabla: %1").arg(fieldName));
    std::vector<Value> binds;
    QString where = viewWhere(binds);
    const Value v = f.coerce(value);
    // A null search value uses IS NULL, since "= NULL" matches no row in SQL.
    if (v.isNull()) {
        where += QStringLiteral(" AND %1 IS NULL").arg(quoteIdentifier(f.name()));
    } else {
        where += QStringLiteral(" AND %1 = ?").arg(quoteIdentifier(f.name()));
        binds.push_back(v);
    }
    return gotoFirstWhere(where, binds);
}

void Table::setFilter(const QString& text) {
    filter_ = Filter::parse(text);
    filterText_ = text;
    // The filter text is kept even while filtering is off; the view changes only when filtered_ is
    // on.
    if (isOpen() && filtered_) {
        checkBrowseMode();
        resetView();
        scrollTo(0);
    }
}

void Table::setFiltered(bool on) {
    if (filtered_ == on) return;
    filtered_ = on;
    if (isOpen()) {
        checkBrowseMode();
        resetView();
        scrollTo(0);
    }
}

void Table::setMaster(Table* master, const QStringList& detailFields,
                      const QStringList& masterFields) {
    // The old master forgets this table before the new one records it, so a table is a detail of
    // at most one master.
    if (master_) std::erase(master_->details_, this);
    master_ = master;
    detailFields_ = detailFields;
    masterFields_ = masterFields;
    if (master_) master_->details_.push_back(this);
    if (isOpen()) masterChanged();
}

// Only open details are told; each passes the change on to its own details.
void Table::notifyDetails() {
    for (Table* d : details_)
        if (d->isOpen()) d->masterChanged();
}

void Table::masterChanged() {
    if (!isOpen()) return;
    // The pending edit is settled first, because the row may not belong to the new view. The
    // detail then goes to its first row.
    checkBrowseMode();
    resetView();
    if (beforeScroll) beforeScroll(*this);
    moveTo(0);
    if (afterScroll) afterScroll(*this);
    notifyDetails();
}

} // namespace store
