// SPDX-License-Identifier: GPL-3.0-or-later
// The data module's alias, database directory, presence check and open/close of all tables.
#include "store/TDModulo.h"
#include "fixtures/TestDatabase.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

using fixtures::ScriptedDialogs;
using store::EngineConfig;
using store::TDModulo;

namespace {

// A program directory and an engine configuration file of its own, per test.
struct Machine {
    // Each Machine owns its own temporary root, so the program directory and engine configuration
    // of one test are never seen by another.
    QTemporaryDir root;
    QString programDir() const { return QDir(root.path()).filePath("programa"); }
    QString baseDir() const { return QDir(programDir()).filePath("Base"); }
    EngineConfig config() const {
        return EngineConfig(QDir(root.path()).filePath("config/tramvel/engine.ini"));
    }
    Machine() { QDir().mkpath(programDir()); }
};

} // namespace

TEST(TDModulo, FirstRunRegistersTheAliasBesideTheProgramAndCreatesTheDatabase) {
    Machine m;
    ScriptedDialogs dialogs;
    {
        // The inner scope ends this first instance before the second run is built over the same
        // configuration and files.
        TDModulo dm(dialogs, m.programDir(), m.config());
        EXPECT_EQ(dm.databaseDirectory(), m.baseDir());
        EXPECT_TRUE(dm.presenceCheck());
        EXPECT_TRUE(dm.tablesOpen());
        EXPECT_TRUE(dm.Validacion_activa);
        // A fresh database comes back with twelve rows in TMeses and none in TAgentes.
        EXPECT_EQ(dm.TMeses->recordCount(), 12);
        EXPECT_TRUE(dm.TAgentes->isEmpty());
        for (store::Table* t : dm.openOrder())
            EXPECT_TRUE(t->isOpen()) << t->name().toStdString();
    }
    // A second run finds the alias and leaves it and the files alone, even after the
    // program moved.
    const QString moved = QDir(m.root.path()).filePath("otro");
    // The second instance is given this new program directory, but the alias saved in the
    // configuration still points at the first Base, so no Base appears here.
    QDir().mkpath(moved);
    TDModulo again(dialogs, moved, m.config());
    EXPECT_EQ(again.databaseDirectory(), m.baseDir());
    EXPECT_FALSE(QFile::exists(QDir(moved).filePath("Base")));
}

TEST(TDModulo, AMissingFileIsNeverRecreatedAndNothingOpens) {
    Machine m;
    ScriptedDialogs dialogs;
    { TDModulo first(dialogs, m.programDir(), m.config()); }
    // One table file is deleted after a full first run, so the presence check must fail and
    // nothing may open.
    ASSERT_TRUE(QFile::remove(QDir(m.baseDir()).filePath("TCotizaciones_monedas.DB")));
    TDModulo dm(dialogs, m.programDir(), m.config());
    EXPECT_FALSE(dm.presenceCheck());
    EXPECT_FALSE(dm.tablesOpen());
    for (store::Table* t : dm.openOrder())
        EXPECT_FALSE(t->isOpen());
    EXPECT_FALSE(QFile::exists(QDir(m.baseDir()).filePath("TCotizaciones_monedas.DB")));
    // Closing when nothing is open is expected not to throw.
    EXPECT_NO_THROW(dm.closeAll());
}

TEST(TDModulo, PresenceCheckIgnoresLetterCase) {
    Machine m;
    ScriptedDialogs dialogs;
    { TDModulo first(dialogs, m.programDir(), m.config()); }
    const QDir base(m.baseDir());
    // Only letter case changes, so on a case-sensitive file system this shows file names are not
    // matched exactly.
    ASSERT_TRUE(QFile::rename(base.filePath("TOperaciones.DB"), base.filePath("TOPERACIONES.DB")));
    ASSERT_TRUE(QFile::rename(base.filePath("TTipos_Automotores.DB"),
                              base.filePath("ttipos_automotores.db")));
    TDModulo dm(dialogs, m.programDir(), m.config());
    EXPECT_TRUE(dm.presenceCheck());
    EXPECT_TRUE(dm.tablesOpen());
}

TEST(TDModulo, AnExistingDirectoryOnFirstRegistrationIsUsedAsItIs) {
    Machine m;
    // An empty Base made ahead of time gets the alias but no tables, and it stays empty.
    QDir().mkpath(m.baseDir());
    ScriptedDialogs dialogs;
    TDModulo dm(dialogs, m.programDir(), m.config());
    EXPECT_TRUE(dm.aliasRegistered());
    EXPECT_FALSE(dm.presenceCheck());
    EXPECT_TRUE(QDir(m.baseDir()).isEmpty());
}

TEST(TDModulo, AliasThatCannotBeSavedIsReported) {
    Machine m;
    // The configuration directory is taken by a plain file: the alias cannot be saved.
    QFile blocker(QDir(m.root.path()).filePath("config"));
    // Opening for writing leaves an empty plain file named config, so the configuration directory
    // under it cannot be made.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ScriptedDialogs dialogs;
    dialogs.expectError("Error creando el Alias: Korvane");
    TDModulo dm(dialogs, m.programDir(), m.config());
    EXPECT_FALSE(dm.aliasRegistered());
    EXPECT_FALSE(dm.Validacion_activa);
    EXPECT_FALSE(dm.tablesOpen());
    // With no alias, the presence check throws EngineError rather than returning false.
    EXPECT_THROW(dm.presenceCheck(), store::EngineError);
}

TEST(TDModulo, CloseAllPostsPendingEditsBeforeClosing) {
    Machine m;
    ScriptedDialogs dialogs;
    TDModulo dm(dialogs, m.programDir(), m.config());
    // The appended row is never posted here; closeAll must post it, or the reopened table would be
    // empty.
    dm.TAgentes->append();
    dm.TAgentes->field("Razon_social").setValue("REGISTRO SECCIONAL 1");
    dm.closeAll();
    EXPECT_FALSE(dm.tablesOpen());
    EXPECT_FALSE(dm.database().isOpen());
    dm.openAll();
    ASSERT_EQ(dm.TAgentes->recordCount(), 1);
    EXPECT_EQ(dm.TAgentes->field("Razon_social").asText(), "REGISTRO SECCIONAL 1");
}
