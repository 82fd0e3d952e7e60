// SPDX-License-Identifier: GPL-3.0-or-later
// The agent screen inside the "&Datos del Agente" flow of the main window.
#include "registers/ui/TFAgente.h"

#include "RegisterScreenFixture.h"
#include "app/ui/TFPrincipal.h"
#include "fixtures/TestDatabase.h"
#include "ports/ArchiveTools.h"
#include "store/TDModulo.h"
#include "ui_fixtures/ScreenHarness.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using fixtures::choose;
using fixtures::click;
using fixtures::control;
using fixtures::ModalDriver;
using fixtures::typeInto;
using ports::Notice;
using registers::ui::TFAgente;
using shell::MenuEntry;

namespace {

// Two agent kinds. The stored agent uses 02 (ESCRIBANO), so a screen that shows ESCRIBANO is
// showing the row and not the first entry.
const QByteArray kKinds = "Codigo_actividad,Descripcion\n"
                          "01,ENCARGADO DE REGISTRO\n"
                          "02,ESCRIBANO\n";

// Agent 7. Its fiscal postal code (2000) differs from its business one (2001), so the cancel test
// can tell that a cleared business code was restored.
const QByteArray kAgent =
    "Agente_id,Codigo_actividad,Razon_social,Cuit,Domicilio_fiscal,Cp_fiscal,Localidad_fiscal,"
    "Provincia_fiscal,Domicilio_comercial,Cp_comercial,Localidad_comercial,Provincia_comercial\n"
    "7,02,REGISTRO 1,20123456786,CORDOBA 1,2000,ROSARIO,SANTA FE,MITRE 2,2001,ROSARIO,"
    "SANTA FE\n";

// The three starting states: no agent row, an agent row with no operation, and an agent row
// referenced by an operation.
enum class Agent { None, WithoutOperations, WithOperations };

// The main window with the agent screen plugged into "&Datos del Agente".
struct AgentMenu : fixtures::TestModule {
    ports::BuiltInArchiver tools;
    std::unique_ptr<app::TFPrincipal> principal;
    std::unique_ptr<TFAgente> screen;

    // Rows are loaded before `create()` opens the module. The main window is built before that and
    // bound afterwards. The agent screen is plugged into the menu, and the declarations entry is
    // enabled only when an agent row was loaded.
    explicit AgentMenu(Agent rows) {
        db.load("TActividades_Agentes", kKinds);
        if (rows != Agent::None) db.load("TAgentes", kAgent);
        // Operation 1 refers to agent 7, which ties the agent row to existing operations.
        if (rows == Agent::WithOperations)
            db.load("TOperaciones", "Operacion_id,Agente_id,Numero_comprobante,Anulado,Acepto\n"
                                    "1,7,1,N,S\n");
        principal = std::make_unique<app::TFPrincipal>();
        create();
        principal->bind(*dm, tools);
        screen = std::make_unique<TFAgente>(*dm);
        principal->setAgentScreen(*screen);
        // As the start-up sequence leaves it: the declarations wait for the agent.
        principal->setEntryEnabled(MenuEntry::DeclaracionesJuradas1, rows != Agent::None);
    }
    // Triggers the menu entry. The agent screen runs modally inside this call, so the handlers
    // must be queued before it.
    void datosDelAgente() { principal->entry(QStringLiteral("DatosdelAgente1"))->trigger(); }
    store::Table& agents() { return *dm->TAgentes; }
    // Reads the current row of TAgentes as text.
    QString field(const char* name) { return agents().field(QLatin1String(name)).asText(); }
};

QWidget* focused() {
    return QApplication::focusWidget();
}

// No agent exists yet. A full agent typed in lower case, with a locality outside the list, is
// saved. The declarations entry must be enabled at once, and the single row must hold the values
// in upper case.
TEST(TFAgente, FirstAgentSavedOpensTheDeclarationsAtOnce) {
    AgentMenu m(Agent::None);
    ModalDriver modals;
    modals.then([&](QWidget& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("VREL - Agente de Recaudación e Información"));
        EXPECT_EQ(focused(), &control<QLineEdit>(w, "DBERazonAgente"));
        // Typed in lower case; the stored name checked below is in upper case.
        typeInto(w, "DBERazonAgente", "registro seccional 3");
        typeInto(w, "DBECuitAgente", "20123456786");
        choose(w, "DBLookupComboBox1", QStringLiteral("ESCRIBANO"));
        typeInto(w, "DBEdit5", "cordoba 1");
        typeInto(w, "DBComboBox2", "LAS PETACAS NORTE"); // not in the list: kept as typed
        choose(w, "DBComboBox3", QStringLiteral("SAN JUAN "));
        typeInto(w, "DBEdit6", "5400");
        typeInto(w, "DBEdit7", "mitre 2");
        choose(w, "DBComboBox4", QStringLiteral("ROSARIO"));
        choose(w, "DBComboBox5", QStringLiteral("SANTA FE"));
        typeInto(w, "DBEdit8", "2000");
        click(w, "BitBtn1");
    });
    m.datosDelAgente();
    EXPECT_TRUE(modals.done());
    EXPECT_TRUE(m.principal->entryEnabled(MenuEntry::DeclaracionesJuradas1));
    ASSERT_EQ(m.agents().recordCount(), 1);
    // After the save the table is back in Browse, with no pending insert.
    EXPECT_EQ(m.agents().state(), store::Table::State::Browse);
    EXPECT_EQ(m.field("Razon_social"), QStringLiteral("REGISTRO SECCIONAL 3"));
    EXPECT_EQ(m.field("Codigo_actividad"), QStringLiteral("02"));
    EXPECT_EQ(m.field("Localidad_fiscal"), QStringLiteral("LAS PETACAS NORTE"));
    EXPECT_EQ(m.field("Provincia_fiscal"), QStringLiteral("SAN JUAN "));
    EXPECT_EQ(m.agents()[QStringLiteral("Cp_fiscal")].asInt(), 5400);
    EXPECT_EQ(m.field("Domicilio_comercial"), QStringLiteral("MITRE 2"));
    // On disk for any other reader.
    auto other = m.db.open();
    store::Table check(*other, store::tableDef(QStringLiteral("TAgentes")));
    check.open();
    EXPECT_EQ(check.recordCount(), 1);
}

// Two required controls are cleared in turn: the fiscal postal code, a line edit, and the business
// province, an editable combo. Each save attempt must show the incomplete notice, keep the window
// open and put the focus on that control. The value is typed back before the final save.
TEST(TFAgente, IncompleteAgentIsNotSavedAndTheFocusGoesToTheMissingItem) {
    AgentMenu m(Agent::WithOperations);
    ModalDriver modals;
    modals.then([&](QWidget& w) {
        EXPECT_EQ(control<QLineEdit>(w, "DBERazonAgente").text(), QStringLiteral("REGISTRO 1"));
        EXPECT_EQ(control<QComboBox>(w, "DBLookupComboBox1").currentText(),
                  QStringLiteral("ESCRIBANO"));
        struct Case {
            const char* control;
            QWidget* focus;
        };
        auto& fiscalCp = control<QLineEdit>(w, "DBEdit6");
        auto& provincia = control<QComboBox>(w, "DBComboBox5");
        for (const Case c : {Case{"DBEdit6", &fiscalCp}, Case{"DBComboBox5", &provincia}}) {
            SCOPED_TRACE(c.control);
            auto& target = control<QWidget>(w, QLatin1String(c.control));
            target.setFocus();
            QLineEdit* edit = qobject_cast<QLineEdit*>(&target);
            // An editable combo keeps its text in its own line edit, so that is the one cleared.
            if (!edit) edit = qobject_cast<QComboBox*>(&target)->lineEdit();
            const QString before = edit->text();
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            // The expected message is registered before the click, so that the scripted dialogs
            // answer the box the save raises.
            m.dialogs.expect(QStringLiteral("Atención"),
                             QStringLiteral("Datos del Agente Incompletos, Revise."));
            click(w, "BitBtn1");
            EXPECT_TRUE(w.isVisible());
            EXPECT_EQ(focused(), c.focus);
            typeInto(w, c.control, before);
        }
        click(w, "BitBtn1");
    });
    m.datosDelAgente();
    EXPECT_TRUE(modals.done());
    EXPECT_EQ(m.field("Cp_fiscal"), QStringLiteral("2000"));
    EXPECT_EQ(m.field("Provincia_comercial"), QStringLiteral("SANTA FE"));
}

// The business postal code is cleared and then cancelled with BitBtn2. When the agent has
// operations, the row stays with its code back at 2001 and the declarations stay enabled. Without
// operations, the agent row is removed and the declarations are disabled.
TEST(TFAgente, CancellingAnIncompleteAgent) {
    for (const Agent rows : {Agent::WithoutOperations, Agent::WithOperations}) {
        const bool operations = rows == Agent::WithOperations;
        SCOPED_TRACE(operations ? "with operations" : "without operations");
        AgentMenu m(rows);
        ModalDriver modals;
        modals.then([&](QWidget& w) {
            auto& cp = control<QLineEdit>(w, "DBEdit8");
            cp.setFocus();
            cp.selectAll();
            QTest::keyClick(&cp, Qt::Key_Delete); // the business postal code cleared
            click(w, "BitBtn2");
        });
        m.datosDelAgente();
        EXPECT_TRUE(modals.done());
        // In both cases no edit or insert is left pending.
        EXPECT_EQ(m.agents().state(), store::Table::State::Browse);
        if (operations) {
            // The operations still need their agent: kept, the change cancelled.
            ASSERT_EQ(m.agents().recordCount(), 1);
            EXPECT_EQ(m.field("Cp_comercial"), QStringLiteral("2001"));
            EXPECT_TRUE(m.principal->entryEnabled(MenuEntry::DeclaracionesJuradas1));
        } else {
            EXPECT_TRUE(m.agents().isEmpty());
            EXPECT_FALSE(m.principal->entryEnabled(MenuEntry::DeclaracionesJuradas1));
        }
    }
}

// A ten-digit CUIT is refused when the focus leaves it. Both the stored field and the control keep
// the previous eleven-digit number. Further typing cannot change it, because the control takes
// only digits and at most eleven.
TEST(TFAgente, ShortCuitIsRefusedAndTheFieldKeepsItsValue) {
    AgentMenu m(Agent::WithOperations);
    fixtures::ModalDriver modals;
    modals.then([&](QWidget& w) {
        auto& cuit = control<QLineEdit>(w, "DBECuitAgente");
        cuit.clear();
        typeInto(w, "DBECuitAgente", "2012345678");
        // Registered before typing into DBEdit5, since moving the focus there is what runs the
        // check.
        m.dialogs.expectNotice(Notice::MCuit_Invalido);
        typeInto(w, "DBEdit5", " ");
        EXPECT_EQ(m.field("Cuit"), QStringLiteral("20123456786"));
        EXPECT_EQ(cuit.text(), QStringLiteral("20123456786"));
        // "X" is refused as a non-digit, and "1" would be a twelfth digit, so the text stays the
        // same.
        typeInto(w, "DBECuitAgente", "X1"); // digits only, at most eleven
        EXPECT_EQ(cuit.text(), QStringLiteral("20123456786"));
        click(w, "BitBtn2");
    });
    m.datosDelAgente();
    EXPECT_TRUE(modals.done());
}

// The clerk types the CUIT and switches to another window to copy the next value: the number
// reaches the row unchecked, and "&Guardar" pressed meanwhile checks it again.
TEST(TFAgente, ACuitLeftWhileAnotherWindowIsActiveIsCheckedOnGuardar) {
    // An agent that has operations is edited through the shared helper. The invalid CUIT
    // 20123456787 is refused on save even though another window is active. Then 20111111112 is
    // saved, and a second connection must read it back.
    AgentMenu m(Agent::WithOperations);
    fixtures::ModalDriver modals;
    modals.then([&](QWidget& w) {
        registertest::saveACuitLeftForAnotherWindow(w, m.dialogs, "DBECuitAgente", "BitBtn1",
                                                    "20111111112");
    });
    m.datosDelAgente();
    EXPECT_TRUE(modals.done());
    auto other = m.db.open();
    store::Table stored(*other, store::tableDef(QStringLiteral("TAgentes")));
    stored.open();
    EXPECT_EQ(stored.field(QStringLiteral("Cuit")).asText(), QStringLiteral("20111111112"));
}

// Using only the keyboard, Enter must walk the focus through the eleven controls in the listed
// order and then to BitBtn1, where Space saves. An empty text in a step means the Down arrow is
// used to pick a kind instead of typing.
TEST(TFAgente, KeyboardAloneFromTheNameToGuardar) {
    AgentMenu m(Agent::None);
    ModalDriver modals;
    modals.then([&](QWidget& w) {
        const std::pair<const char*, QString> steps[] = {
            {"DBERazonAgente", QStringLiteral("registro ñandú")},
            {"DBECuitAgente", QStringLiteral("20123456786")},
            {"DBLookupComboBox1", QString()},
            {"DBEdit5", QStringLiteral("córdoba 1")},
            {"DBComboBox2", QStringLiteral("ROSARIO")},
            {"DBComboBox3", QStringLiteral("SANTA FE")},
            {"DBEdit6", QStringLiteral("2000")},
            {"DBEdit7", QStringLiteral("mitre 2")},
            {"DBComboBox4", QStringLiteral("ROSARIO")},
            {"DBComboBox5", QStringLiteral("SANTA FE")},
            {"DBEdit8", QStringLiteral("2000")},
        };
        for (const auto& [name, text] : steps) {
            ASSERT_EQ(focused()->objectName(), QLatin1String(name));
            if (text.isEmpty())
                QTest::keyClick(focused(), Qt::Key_Down); // the next kind of agent
            else
                fixtures::typeHere(text);
            fixtures::pressEnter(w);
        }
        ASSERT_EQ(focused()->objectName(), QStringLiteral("BitBtn1"));
        QTest::keyClick(focused(), Qt::Key_Space);
    });
    m.datosDelAgente();
    EXPECT_TRUE(modals.done());
    EXPECT_TRUE(m.principal->entryEnabled(MenuEntry::DeclaracionesJuradas1));
    EXPECT_EQ(m.field("Razon_social"), QStringLiteral("REGISTRO ÑANDÚ"));
    EXPECT_EQ(m.field("Cuit"), QStringLiteral("20123456786"));
    // Which kind Down selects is not fixed by the test; it checks only that some kind was stored.
    EXPECT_FALSE(m.field("Codigo_actividad").isEmpty());
    EXPECT_EQ(m.field("Domicilio_fiscal"), QStringLiteral("CÓRDOBA 1"));
    EXPECT_EQ(m.field("Cp_comercial"), QStringLiteral("2000"));
}

// Enter in the name moves the focus to the CUIT. Enter in DBEdit8, the last field, must move the
// focus to BitBtn1 without saving or closing. The screen is then cancelled, and the one agent row
// is still there.
TEST(TFAgente, EnterInTheLastFieldMovesOnWithoutPressingAButton) {
    AgentMenu m(Agent::WithOperations);
    ModalDriver modals;
    modals.then([&](QWidget& w) {
        fixtures::pressEnter(w);
        EXPECT_EQ(focused(), &control<QWidget>(w, "DBECuitAgente"));
        control<QWidget>(w, "DBEdit8").setFocus();
        fixtures::pressEnter(w);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(focused(), &control<QWidget>(w, "BitBtn1"));
        click(w, "BitBtn2");
    });
    m.datosDelAgente();
    EXPECT_TRUE(modals.done());
    EXPECT_EQ(m.agents().recordCount(), 1);
}

} // namespace
