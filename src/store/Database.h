// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/Catalog.h"
#include "store/Connection.h"

#include <QString>

#include <map>
#include <memory>

namespace store {

// Finds the table files of a directory without regard to letter case.
class TableFiles {
public:
    explicit TableFiles(const QString& directory);
    // Path of the table's file as it exists on disk, or empty when absent.
    QString pathOf(const TableDef& t) const;
    bool allPresent() const;
    bool anyPresent() const;
    QStringList missing() const;
    // Refuses a directory where two files of one table differ only in letter case.
    void requireNoClash() const;

private:
    QString dir_;
    std::map<QString, QString> byLowerName_;
    QStringList clash_;
};

// The open database of one directory: two connections, each with a table file as main and
// its group's other files attached, every file checked when it is opened.
class Database {
public:
    // Referential checks refuse deleting rows that others refer to; a bulk replacement turns
    // them off and checks the references itself once all rows are in.
    enum class Checks { On, Off };

    explicit Database(const QString& directory = {}, Checks checks = Checks::On);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens both groups; agent files of an earlier version are upgraded first.
    void open();
    void close();
    bool isOpen() const { return agent_ != nullptr; }
    const QString& directory() const { return dir_; }
    void setDirectory(const QString& directory);

    Connection& connection(Group g);
    // The name to use in SQL: "schema"."Table".
    QString qualifiedName(const TableDef& t) const;
    static QString schemaOf(const TableDef& t);

    // Creates `directory` when needed; refuses one that already holds table files.
    static void prepareEmptyDirectory(const QString& directory);
    // Creates the eighteen empty table files in `directory`, which must hold none, each at its
    // newest version.
    static void createFiles(const QString& directory);
    // What opening a table file does to one that a killed writer left: its interrupted
    // transaction is rolled back from its journal. A file that cannot be opened for writing
    // or read is left for the caller's own check to report.
    static void recoverFile(const QString& path) noexcept;
    // Opens one existing file alone and checks it: key, integrity, schema of the catalogue as
    // the version the file states has it.
    static void verifyFile(const QString& path, const TableDef& def, bool fullIntegrity);

private:
    // Upgrades the group's files of an earlier version first, once.
    std::unique_ptr<Connection> openGroup(Group g, const TableFiles& files,
                                          bool upgradeAllowed = true);
    void installReferenceChecks(Connection& conn);

    QString dir_;
    Checks checks_;
    std::unique_ptr<Connection> agent_;
    std::unique_ptr<Connection> reference_;
};

} // namespace store
