// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/FileUpgrade.h"

#include "store/Connection.h"
#include "store/SchemaCheck.h"

namespace store {

namespace {

// A function-local static: one observer for the whole program, empty until set.
UpgradeObserver& observer() {
    static UpgradeObserver o;
    return o;
}

} // namespace

bool upgradeTableFile(const QString& path, const TableDef& def) {
    Connection conn(path, Connection::Mode::ReadWrite);
    // A rollback journal and a full sync on each commit, so the committed upgrade is on the disk
    // once commit returns.
    conn.exec(QStringLiteral("PRAGMA main.journal_mode = DELETE"));
    conn.exec(QStringLiteral("PRAGMA main.synchronous = FULL"));
    Transaction tx(conn);
    // The version is read after the transaction starts, so an upgrade made meanwhile by another
    // program on the same database is seen here.
    const int version = checkExactSchema(conn, QStringLiteral("main"), def);
    // Returns without committing when the file already has the newest version or a later one.
    if (version >= def.newestVersion()) return false;
    for (const QString& sql : def.upgradeSql(version, def.newestVersion()))
        conn.exec(sql);
    // The new version is stated in the same transaction as the changes, so a kill leaves both or
    // neither.
    conn.exec(QStringLiteral("PRAGMA main.user_version = %1").arg(def.newestVersion()));
    tx.commit();
    return true;
}

void setUpgradeObserver(UpgradeObserver o) {
    observer() = std::move(o);
}

const UpgradeObserver& upgradeObserver() {
    return observer();
}

} // namespace store
