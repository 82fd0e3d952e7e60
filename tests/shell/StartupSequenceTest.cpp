// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up sequence: archive tools crossed with the table files, the agent rule, the
// discard of unaccepted rows; and the agent-record flow of "&Datos del Agente".
#include "shell/StartupSequence.h"
#include "fixtures/TestDatabase.h"
#include "shell/AgentRecord.h"
#include "store/Query.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>
#include <map>

using shell::MenuEntry;

namespace {

// These are the seven entries the fake menu tracks. usable() lists entries in the map's key order,
// so the expected lists must follow MenuEntry's order.
constexpr MenuEntry kAllEntries[] = {
    MenuEntry::DatosdelAgente1,           MenuEntry::DeclaracionesJuradas1,
    MenuEntry::ActualizarTiposdeAgentes1, MenuEntry::RepararBasedeDatos1,
    MenuEntry::GenerarCopiadeRespaldo1,   MenuEntry::RecuperarDesdeCopiadeRespaldo1,
    MenuEntry::SoftwareAuxiliar1};

// A menu that starts all enabled, as the main window is created.
struct FakeMenu : shell::MenuView {
    std::map<MenuEntry, bool> enabled;
    // closed records the closeProgram call, so a fatal start can be checked without ending the
    // test process.
    bool closed = false;
    FakeMenu() {
        for (MenuEntry e : kAllEntries)
            enabled[e] = true;
    }
    void setEntryEnabled(MenuEntry e, bool on) override { enabled[e] = on; }
    bool entryEnabled(MenuEntry e) const override { return enabled.at(e); }
    void closeProgram() override { closed = true; }
    // The entries that are enabled, by component name.
    QStringList usable() const {
        QStringList out;
        for (const auto& [e, on] : enabled)
            if (on) out << shell::componentName(e);
        return out;
    }
};

// Only available is overridden. Its flag decides, together with the table files, which backup and
// restore entries stay.
struct Tools : ports::ArchiveTools {
    bool present;
    explicit Tools(bool p) : present(p) {}
    bool available() const override { return present; }
};

// One agent row in CSV form under a header line. Loading it makes the agent-dependent rules see an
// existing agent.
const QByteArray kAgent = "Agente_id,Razon_social,Cuit\n1,REGISTRO SECCIONAL,20123456786\n";

// Runs sql on the module's database and joins the first column of every row with commas. An empty
// result gives an empty string, which the cancel test compares against.
QString column(store::TDModulo& dm, const QString& sql) {
    store::Query q(dm.database(), sql);
    q.open();
    QStringList out;
    for (q.first(); !q.eof(); q.next())
        out << q.value(0).asText();
    return out.join(',');
}

// All entries except SoftwareAuxiliar1. This is exactly what stays enabled when both files and
// tools are present.
const QStringList kEverything = {"DatosdelAgente1",           "DeclaracionesJuradas1",
                                 "ActualizarTiposdeAgentes1", "RepararBasedeDatos1",
                                 "GenerarCopiadeRespaldo1",   "RecuperarDesdeCopiadeRespaldo1"};

TEST(StartupSequence, FilesAndArchiveToolsDecideTheMenu) {
    struct Case {
        const char* name;
        bool filesPresent;
        bool tools;
        QStringList usable; // what stays enabled of the entries the sequence decides
        bool fatal;
    };
    // Tools absent turn off backup and restore but keep auxiliary software on. A missing table
    // file leaves only restore when tools exist. With neither, the start is fatal: the program is
    // closed after two messages.
    const Case cases[] = {
        {"all present, tools present", true, true, kEverything, false},
        {"all present, tools absent",
         true,
         false,
         {"DatosdelAgente1", "DeclaracionesJuradas1", "ActualizarTiposdeAgentes1",
          "RepararBasedeDatos1", "SoftwareAuxiliar1"},
         false},
        {"one missing, tools present", false, true, {"RecuperarDesdeCopiadeRespaldo1"}, false},
        {"one missing, tools absent", false, false, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::TestModule m;
        m.db.load("TAgentes", kAgent);
        // The file is removed before the module is created, so one table file is missing from the
        // start.
        if (!c.filesPresent) ASSERT_TRUE(QFile::remove(m.db.path("TMeses.DB")));
        store::TDModulo& dm = m.create();
        if (!c.filesPresent) {
            // The missing-files message is expected whenever a file is gone. The fatal message
            // follows only when tools are also absent.
            m.dialogs.expect(shell::StartupSequence::kFilesMissingCaption,
                             shell::StartupSequence::kFilesMissingText);
            if (!c.tools) {
                m.dialogs.expect(shell::StartupSequence::kFatalCaption,
                                 shell::StartupSequence::kFatalText);
            }
        }
        FakeMenu menu;
        const Tools tools(c.tools);
        // run returns false only in the fatal case, which must match closeProgram having been
        // called.
        const bool goesOn = shell::StartupSequence(dm, tools, menu).run();

        EXPECT_EQ(goesOn, !c.fatal);
        EXPECT_EQ(menu.closed, c.fatal);
        if (c.fatal) {
            // Two beeps between the two messages, none before the first.
            ASSERT_EQ(m.dialogs.shown.size(), 2u);
            EXPECT_EQ(m.dialogs.shown[0].beepsBefore, 0);
            EXPECT_EQ(m.dialogs.shown[1].beepsBefore, 2);
            EXPECT_EQ(m.dialogs.beeps, 2);
            continue;
        }
        // Non-fatal starts never beep, even when a file is missing.
        EXPECT_EQ(m.dialogs.beeps, 0);
        EXPECT_EQ(menu.usable(), c.usable);
    }
}

// Missing tools must not switch SoftwareAuxiliar1 back on. It starts off here and stays off, and
// the backup entry is turned off as well.
TEST(StartupSequence, MissingToolsLeaveSoftwareAuxiliarAsItWas) {
    fixtures::TestModule m;
    m.db.load("TAgentes", kAgent);
    store::TDModulo& dm = m.create();
    FakeMenu menu;
    menu.enabled[MenuEntry::SoftwareAuxiliar1] = false;
    const Tools absent(false);
    shell::StartupSequence(dm, absent, menu).run();
    EXPECT_FALSE(menu.entryEnabled(MenuEntry::SoftwareAuxiliar1));
    EXPECT_FALSE(menu.entryEnabled(MenuEntry::GenerarCopiadeRespaldo1));
}

TEST(StartupSequence, MissingFilesAreFoundWhateverTheFileNamesCase) {
    fixtures::TestModule m;
    // A table file renamed to upper case must still count as present. run returns true and shows
    // no dialog at all.
    ASSERT_TRUE(QFile::rename(m.db.path("TOperaciones.DB"), m.db.path("TOPERACIONES.DB")));
    store::TDModulo& dm = m.create();
    FakeMenu menu;
    const Tools present(true);
    EXPECT_TRUE(shell::StartupSequence(dm, present, menu).run());
    EXPECT_TRUE(m.dialogs.shown.empty());
}

// Each table gets one row marked N, one S and one left empty. Only the N rows are removed when an
// agent exists: retenido 1, operation 10, and the interviniente row of operation 10. An empty mark
// counts as kept.
void loadUnacceptedRows(fixtures::TestDatabase& db) {
    db.load("TRetenidos", "Retenido_id,Cuit_doc,Importado\n1,11,N\n2,22,S\n3,33,\n");
    db.load("TOperaciones", "Operacion_id,Agente_id,Acepto\n10,1,N\n11,1,S\n12,1,\n");
    db.load("TIntervinientes", "Operacion_id,Retenido_id,Acepto\n10,2,N\n11,2,S\n12,3,\n");
}

// The deletions are checked three ways: through SQL, through the open table's record count, and
// after the module is rebuilt over the same files.
TEST(StartupSequence, WithAnAgentRowsNeverAcceptedAreGoneAndTheOthersStay) {
    fixtures::TestModule m;
    m.db.load("TAgentes", kAgent);
    loadUnacceptedRows(m.db);
    store::TDModulo& dm = m.create();
    FakeMenu menu;
    const Tools present(true);
    shell::StartupSequence(dm, present, menu).run();

    EXPECT_TRUE(menu.entryEnabled(MenuEntry::DeclaracionesJuradas1));
    EXPECT_EQ(column(dm, "SELECT Retenido_id FROM TRetenidos ORDER BY 1"), "2,3");
    EXPECT_EQ(column(dm, "SELECT Operacion_id FROM TOperaciones ORDER BY 1"), "11,12");
    EXPECT_EQ(column(dm, "SELECT Operacion_id FROM TIntervinientes ORDER BY 1"), "11,12");
    // The open tables no longer list the deleted rows.
    EXPECT_EQ(dm.TRetenidos->recordCount(), 2);
    // And it lasts: a new data module over the same files sees the same.
    m.dm.reset();
    store::TDModulo& again = m.create();
    EXPECT_EQ(column(again, "SELECT Operacion_id FROM TOperaciones ORDER BY 1"), "11,12");
}

// Without an agent, declarations are disabled while agent data stays enabled, and all three rows
// remain in each table.
TEST(StartupSequence, WithoutAnAgentDeclarationsAreClosedAndNothingIsDeleted) {
    fixtures::TestModule m;
    loadUnacceptedRows(m.db);
    store::TDModulo& dm = m.create();
    FakeMenu menu;
    const Tools present(true);
    shell::StartupSequence(dm, present, menu).run();

    EXPECT_FALSE(menu.entryEnabled(MenuEntry::DeclaracionesJuradas1));
    EXPECT_TRUE(menu.entryEnabled(MenuEntry::DatosdelAgente1));
    EXPECT_EQ(column(dm, "SELECT Retenido_id FROM TRetenidos ORDER BY 1"), "1,2,3");
    EXPECT_EQ(column(dm, "SELECT Operacion_id FROM TOperaciones ORDER BY 1"), "10,11,12");
    EXPECT_EQ(column(dm, "SELECT Operacion_id FROM TIntervinientes ORDER BY 1"), "10,11,12");
}

// 4096 bytes of 'x' leave a file that exists but is no table, so it is not reported as missing;
// the engine refuses to open it instead.
TEST(StartupSequence, ATableFileTheEngineRefusesIsToldAndLeavesTheFileTools) {
    fixtures::TestModule m;
    {
        QFile f(m.db.path("TMeses.DB"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(4096, 'x'));
    }
    // Both the creation of the data module and the start-up open the tables: each says why
    // it failed.
    const QString why = "Archivo " + m.db.path("TMeses.DB") +
                        ": no es una tabla de la base de datos o su clave no es la correcta.";
    // Two identical errors are expected: one from creating the module and one from run.
    m.dialogs.expectError(why);
    m.dialogs.expectError(why);
    store::TDModulo& dm = m.create();
    FakeMenu menu;
    const Tools present(true);
    EXPECT_TRUE(shell::StartupSequence(dm, present, menu).run());
    // Only repair, backup and restore remain enabled, and run still returns true.
    EXPECT_EQ(menu.usable(), QStringList({"RepararBasedeDatos1", "GenerarCopiadeRespaldo1",
                                          "RecuperarDesdeCopiadeRespaldo1"}));
}

// The agent screen stand-in: runs what the real screen would do to the row, then answers.
struct StandInAgentScreen : shell::AgentScreen {
    // typing stands in for the user's edits. It runs after stateSeen is recorded, so the test sees
    // the state editAgentRecord left the table in before the screen touched it.
    std::function<void(store::Table&)> typing;
    bool answer = true;
    // agents must point at the module's agent table before editAgentRecord calls exec.
    store::Table* agents = nullptr;
    store::Table::State stateSeen = store::Table::State::Inactive;
    int shown = 0;
    bool exec() override {
        ++shown;
        stateSeen = agents->state();
        if (typing) typing(*agents);
        return answer;
    }
};

// With no agent, run disables declarations. Saving a first agent through the screen enables them
// again at once, leaves the table in Browse, and the row survives rebuilding the module.
TEST(AgentRecord, FirstAgentSavedWithOkOpensDeclarationsAtOnce) {
    fixtures::TestModule m;
    store::TDModulo& dm = m.create();
    FakeMenu menu;
    const Tools present(true);
    shell::StartupSequence(dm, present, menu).run();
    ASSERT_FALSE(menu.entryEnabled(MenuEntry::DeclaracionesJuradas1));

    StandInAgentScreen screen;
    screen.agents = dm.TAgentes.get();
    screen.typing = [](store::Table& t) {
        t.field("Razon_social").setText("REGISTRO SECCIONAL");
        t.field("Cuit").setText("20123456786");
    };
    shell::editAgentRecord(dm, screen, menu);

    // There was no row to edit, so the screen sees Insert.
    EXPECT_EQ(screen.stateSeen, store::Table::State::Insert);
    EXPECT_TRUE(menu.entryEnabled(MenuEntry::DeclaracionesJuradas1));
    EXPECT_EQ(dm.TAgentes->state(), store::Table::State::Browse);
    m.dm.reset(); // the row is on disk
    EXPECT_EQ(column(m.create(), "SELECT Razon_social FROM TAgentes"), "REGISTRO SECCIONAL");
}

TEST(AgentRecord, CancelDiscardsEveryChange) {
    struct Case {
        const char* name;
        bool agentExists;
        const char* expectedNames;
        store::Table::State stateSeen;
    };
    // On cancel, an existing agent seen in Edit keeps its old name, while a new agent seen in
    // Insert loses its appended row, leaving no names. Declarations stay as they were in both
    // cases.
    const Case cases[] = {
        {"existing agent: the change is undone", true, "REGISTRO SECCIONAL",
         store::Table::State::Edit},
        {"new agent: the appended row disappears", false, "", store::Table::State::Insert},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::TestModule m;
        if (c.agentExists) m.db.load("TAgentes", kAgent);
        store::TDModulo& dm = m.create();
        FakeMenu menu;
        menu.enabled[MenuEntry::DeclaracionesJuradas1] = c.agentExists;
        StandInAgentScreen screen;
        screen.agents = dm.TAgentes.get();
        screen.answer = false;
        screen.typing = [](store::Table& t) { t.field("Razon_social").setText("OTRO NOMBRE"); };
        shell::editAgentRecord(dm, screen, menu);

        EXPECT_EQ(screen.stateSeen, c.stateSeen);
        EXPECT_EQ(dm.TAgentes->state(), store::Table::State::Browse);
        EXPECT_EQ(column(dm, "SELECT Razon_social FROM TAgentes"), c.expectedNames);
        EXPECT_EQ(dm.TAgentes->field("Razon_social").asText(), c.expectedNames);
        EXPECT_EQ(menu.entryEnabled(MenuEntry::DeclaracionesJuradas1), c.agentExists);
    }
}

// The screen deletes the row and flushes it before answering Cancel. editAgentRecord must then
// find no agent left and disable declarations.
TEST(AgentRecord, AnAgentDeletedByTheScreenClosesDeclarationsAgain) {
    fixtures::TestModule m;
    m.db.load("TAgentes", kAgent);
    store::TDModulo& dm = m.create();
    FakeMenu menu;
    StandInAgentScreen screen;
    screen.agents = dm.TAgentes.get();
    screen.answer = false;
    // What the agent screen's "&Cancelar" does with an incomplete agent without operations.
    screen.typing = [](store::Table& t) {
        t.remove();
        t.flush();
    };
    shell::editAgentRecord(dm, screen, menu);
    EXPECT_EQ(dm.TAgentes->recordCount(), 0);
    EXPECT_FALSE(menu.entryEnabled(MenuEntry::DeclaracionesJuradas1));
}

TEST(AgentRecord, APostTheEngineRefusesIsToldAndDiscarded) {
    fixtures::TestModule m;
    store::TDModulo& dm = m.create();
    FakeMenu menu;
    menu.enabled[MenuEntry::DeclaracionesJuradas1] = false;
    // Every post is refused with a RequiredField engine error. Its message is shown as an error,
    // nothing is saved, the table returns to Browse and declarations stay disabled.
    dm.TAgentes->beforePost = [](store::Table&) {
        throw store::EngineError(store::EngineError::RequiredField, "Falta un dato.");
    };
    StandInAgentScreen screen;
    screen.agents = dm.TAgentes.get();
    m.dialogs.expectError("Falta un dato.");
    shell::editAgentRecord(dm, screen, menu);
    EXPECT_FALSE(menu.entryEnabled(MenuEntry::DeclaracionesJuradas1));
    EXPECT_EQ(dm.TAgentes->state(), store::Table::State::Browse);
    EXPECT_EQ(dm.TAgentes->recordCount(), 0);
}

} // namespace
