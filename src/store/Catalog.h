// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/FieldKind.h"
#include "store/Value.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace store {

enum class Group {
    Agent,     // the agent's own data, with the acts and months its statements join
    Reference, // reference data distributed by the tax authority
};

struct ColumnDef {
    QString name;
    FieldKind kind;
    int size = 0; // characters of a text column
    bool required = false;
    Value defaultValue;    // written into a new row
    QString displayFormat; // e.g. "$ #,##0.00"
    QString editFormat;    // number format while typing
    QString editMask;      // e.g. "!99/99/0000;1;_"
    // A name or description: ordered as a Spanish reader expects, by the collation of the
    // connection (never by one written into the file).
    bool spanishOrder = false;
    bool flag = false; // "S" or "N" (or null)
};

struct IndexDef {
    QString name;
    QStringList columns;
    bool unique = false;
    int since = 0;     // the file version that added it
    QString collation; // of every column; empty: the engine's binary order
};

// A read-only field whose value is `result` of the first row of `sourceTable` (in that
// table's order) whose `sourceKey` equals this row's `keyField`.
struct LookupDef {
    QString name;
    FieldKind kind;
    int size = 0;
    QString keyField;
    QString sourceTable; // table name
    QString sourceKey;
    QString result;
    QString displayFormat;
};

// A field written by the table's calculated-fields event, never stored.
struct CalcDef {
    QString name;
    FieldKind kind;
    int size = 0;
    QString displayFormat;
};

// A row of another table that refers to rows of this one; deleting a referred row fails
// with "detail records exist".
struct ReferenceDef {
    QString detailTable;
    QString detailColumn;
    QString masterColumn;
};

// The layout version of the agent's table files that this program writes, kept in each
// file's header (`PRAGMA user_version`). Files made before versions existed read 0; opening
// the database upgrades older files to this one. Reference files stay at 0.
inline constexpr int kAgentFileVersion = 1;

struct TableDef {
    QString name;      // SQL table name and file base name, e.g. "TTipos_Automotores"
    QString component; // name of the data module's table, empty for statement-only tables
    Group group = Group::Agent;
    std::vector<ColumnDef> columns;
    QStringList primaryKey;
    std::vector<IndexDef> indexes; // secondary indexes
    QString indexInUse;            // empty: primary order
    QString masterTable;           // master/detail link
    QStringList linkFields;        // detail's columns = master's columns of the same names
    std::vector<LookupDef> lookups;
    std::vector<CalcDef> calcs;
    std::vector<ReferenceDef> referencedBy;
    // Its texts go to the declaration export file, which holds only Windows-1252.
    bool exported = false;
    // Small tables of our own that live in this table's file, so that they travel with it
    // through backups, restores and repairs. Each carries the version that added it.
    std::vector<TableDef> companions;
    int since = 0; // of a companion table

    QString fileName() const { return name + QStringLiteral(".DB"); }
    const ColumnDef* column(const QString& name) const; // any letter case
    const IndexDef* index(const QString& name) const;   // any letter case
    QStringList orderColumns(const QString& indexName) const;
    // The ORDER BY term of one order column: `expression` (the quoted column when empty)
    // with the column's collation.
    QString orderTerm(const QString& column, const QString& expression = {}) const;
    bool hasAutoInc() const;
    QString createTableSql() const;
    // The indexes of the file at `version` (the newest when negative).
    QStringList createIndexSql(int version = -1) const;
    // The newest layout version of this table's file.
    int newestVersion() const;
    // Everything the file holds at `version`: the table, its indexes, its companions.
    QStringList schemaSql(int version) const;
    // What a file at `from` needs to become one at `to`: only objects to add.
    QStringList upgradeSql(int from, int to) const;
};

// The eighteen tables, in the order the presence check lists their files.
const std::vector<TableDef>& catalog();
const TableDef& tableDef(const QString& nameOrComponent); // any letter case; throws if unknown
const TableDef* findTableDef(const QString& nameOrComponent);
// The table whose file `fileName` is, its letters compared without regard to case and only
// the ASCII ones: a name with any other character (one that a wider case folding would make
// equal to a table's) names no table.
const TableDef* tableOfFileName(const QString& fileName);
// The table file whose main database carries each group's connection.
QString mainTableOf(Group g);

} // namespace store
