// SPDX-License-Identifier: GPL-3.0-or-later
// The data-module rules on the agent and the withheld parties, and the operations behind the
// buttons of their screens.
#include "registers/RegisterRules.h"

#include "fixtures/TestDatabase.h"
#include "store/TDModulo.h"
#include "store/Table.h"
#include "store/Windows1252.h"

#include <gtest/gtest.h>

#include <optional>

using ports::Confirmation;
using ports::Notice;
using registers::RegisterRules;

namespace {

// Shows the row's document type, as the bound radio group does, unless a test says otherwise.
struct FakePartyScreen : registers::PartyScreen {
    // Whether the fake counts as the active window; the rules test a CUIT where it is typed only
    // while this is true.
    bool active = true;
    const store::Table* table = nullptr;
    // When set, overrides the row's Tipo_doc; when empty, the row is read through table, which
    // start() must have set first.
    std::optional<QString> shown;
    bool isActiveScreen() const override { return active; }
    QString documentTypeShown() const override {
        return shown ? *shown : table->field(QStringLiteral("Tipo_doc")).asText();
    }
};

struct FakeAgentScreen : registers::AgentScreen {
    bool active = true;
    bool isActiveScreen() const override { return active; }
};

// Three parties; Gomez (2) is named by a committed operation of the agent, Lopez (3) by the
// operation being entered.
const QByteArray kParties =
    "Retenido_id,Razon_social,Tipo_doc,Cuit_doc,Domicilio,Cp,Localidad,Provincia,Importado\n"
    "1,ACOSTA JUAN,C,20123456786,SAN MARTIN 10,2000,ROSARIO,SANTA FE,S\n"
    "2,GOMEZ ANA,D,12345678,BELGRANO 5,2000,ROSARIO,SANTA FE,S\n"
    "3,LOPEZ SA,C,30712345671,MITRE 3,3000,SANTA FE,SANTA FE,S\n";

// A single agent, id 7, whose CUIT equals Acosta's; every checked item is filled, so
// agentMissingItem starts at 0.
const QByteArray kAgent =
    "Agente_id,Codigo_actividad,Razon_social,Cuit,Domicilio_fiscal,Cp_fiscal,Localidad_fiscal,"
    "Provincia_fiscal,Domicilio_comercial,Cp_comercial,Localidad_comercial,Provincia_comercial\n"
    "7,01,REGISTRO 1,20123456786,CORDOBA 1,2000,ROSARIO,SANTA FE,CORDOBA 1,2000,ROSARIO,"
    "SANTA FE\n";

// How many agent rows the fixture loads: none, the agent alone, or the agent with a committed
// operation naming Gomez.
enum class Agent { None, WithoutOperations, WithOperations };

// Tables are loaded in the constructor, before create() builds the data module in start(); the
// rules and the screens' links exist only after start().
struct Registers : fixtures::TestModule {
    FakePartyScreen party;
    FakeAgentScreen agent;
    RegisterRules* rules = nullptr;

    explicit Registers(Agent rows = Agent::WithOperations) {
        db.load("TRetenidos", kParties);
        if (rows != Agent::None) db.load("TAgentes", kAgent);
        // Operation 1 is committed and accepted, so Gomez (2) counts as named by a committed
        // operation.
        if (rows == Agent::WithOperations) {
            db.load("TOperaciones", "Operacion_id,Agente_id,Numero_comprobante,Anulado,Acepto\n"
                                    "1,7,1,N,S\n");
            db.load("TIntervinientes", "Operacion_id,Retenido_id,Acepto\n1,2,S\n");
        }
        // The operation being entered is loaded in every variant, so Lopez (3) is always named by
        // it, even when no agent row exists.
        db.load("TOperaciones_temp", "Operacion_id,Agente_id,Anulado\n5,7,N\n");
        db.load("TIntervinientes_temp", "Operacion_id,Retenido_id\n5,3\n");
    }
    // Installs the rules on the new module and hands them both fakes; party.table points at the
    // module's own table so the fake reads the same current row the rules change.
    store::TDModulo& start() {
        store::TDModulo& m = create();
        rules = &RegisterRules::of(m);
        party.table = m.TRetenidos.get();
        rules->setPartyScreen(&party);
        rules->setAgentScreen(&agent);
        return m;
    }
    store::Table& parties() { return *dm->TRetenidos; }
    void goToParty(const char* name) {
        ASSERT_TRUE(parties().locate(QStringLiteral("Razon_social"), QString::fromLatin1(name)));
    }
    // Appends and fills each item partyMissingItem checks, so the new row starts complete;
    // Tipo_doc and the number come from the caller.
    void fillNewParty(const char* type, const char* number) {
        parties().append();
        auto& t = parties();
        t[QStringLiteral("Razon_social")].setValue("NUEVO");
        t[QStringLiteral("Tipo_doc")].setValue(type);
        t[QStringLiteral("Cuit_doc")].setValue(number);
        t[QStringLiteral("Domicilio")].setValue("CALLE 1");
        t[QStringLiteral("Localidad")].setValue("ROSARIO");
        t[QStringLiteral("Cp")].setValue(2000);
        t[QStringLiteral("Provincia")].setValue("SANTA FE");
    }
};

// of() hands back the instance start() installed rather than a second one, and the module's typed
// lookup finds that same object.
TEST(RegisterRules, InstalledOnceOnTheDataModule) {
    Registers r;
    store::TDModulo& dm = r.start();
    EXPECT_EQ(&RegisterRules::of(dm), r.rules);
    EXPECT_EQ(dm.rules<RegisterRules>(), r.rules);
}

TEST(RegisterRules, PartyCuitIsCheckedOnlyOnTheActiveScreenForTypeC) {
    struct Case {
        bool active;
        const char* shown;
        const char* value;
        bool refused;
    };
    // Each case writes one value into the same edited Acosta row; a refused value raises the
    // notice and Abort and leaves the last accepted number in place.
    const Case cases[] = {
        {true, "C", "20123456787", true},   // wrong check digit
        {true, "C", "0123456789", true},    // leading zero
        {true, "C", "2012345678", true},    // ten digits
        {true, "C", "20123456000", false},  // R = 1 with 0
        {true, "C", "", false},             // clearing is never checked
        {true, "D", "20123456787", false},  // other types: no check-digit test
        {true, "", "20123456787", false},   // the radio group shows no type
        {false, "C", "20123456787", false}, // the party screen is not the active window
    };
    Registers r;
    r.start();
    r.goToParty("ACOSTA JUAN");
    r.parties().edit();
    auto& number = r.parties()[QStringLiteral("Cuit_doc")];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        r.party.active = c.active;
        // An empty shown text is a real override, not a fallback to the row, so the case with no
        // type sees no type.
        r.party.shown = QString::fromLatin1(c.shown);
        if (c.refused) {
            r.dialogs.expectNotice(Notice::MCuit_Invalido);
            EXPECT_THROW(number.setValue(c.value), store::Abort);
            EXPECT_EQ(number.asText(), QStringLiteral("20123456786"));
        } else {
            number.setValue(c.value);
            EXPECT_EQ(number.asText(), QString::fromLatin1(c.value));
        }
        // Resetting with the screen inactive keeps the restoring write out of the check, so every
        // case starts from Acosta's valid number.
        r.party.active = false;
        number.setValue("20123456786");
    }
}

// append gives the new row type C without marking the row modified, so an untouched new row still
// counts as unchanged.
TEST(RegisterRules, NewPartyStartsAsCuit) {
    Registers r;
    r.start();
    r.parties().append();
    EXPECT_EQ(r.parties()[QStringLiteral("Tipo_doc")].asText(), QStringLiteral("C"));
    EXPECT_FALSE(r.parties().isModified());
}

// partyMissingItem returns 0 for a complete row; acceptParty posts it and leaves the table
// browsing.
TEST(RegisterRules, AcceptedPartyIsOnDiskAtOnce) {
    Registers r;
    r.start();
    r.fillNewParty("D", "87654321");
    EXPECT_EQ(r.rules->partyMissingItem(), 0);
    ASSERT_TRUE(r.rules->acceptParty());
    EXPECT_EQ(r.parties().state(), store::Table::State::Browse);
    // Another connection sees it: nothing waits in a buffer.
    auto other = r.db.open();
    // A second Table over the other connection reads the stored rows: the three loaded plus the
    // new one.
    store::Table check(*other, store::tableDef(QStringLiteral("TRetenidos")));
    check.open();
    EXPECT_EQ(check.recordCount(), 4);
    EXPECT_TRUE(check.locate(QStringLiteral("Cuit_doc"), QStringLiteral("87654321")));
}

// The duplicate test compares type and number together, so type D with the digits of a type C
// party becomes a fourth row.
TEST(RegisterRules, SameNumberWithAnotherTypeIsAccepted) {
    Registers r;
    r.start();
    r.fillNewParty("D", "20123456786"); // Acosta's number as a CUIT
    EXPECT_TRUE(r.rules->acceptParty());
    EXPECT_EQ(r.parties().recordCount(), 4);
}

// Gomez is made current first so the test can show the failed insert returns to it.
TEST(RegisterRules, DuplicateDocumentWhileAddingDiscardsTheNewRow) {
    Registers r;
    r.start();
    r.goToParty("GOMEZ ANA");
    r.fillNewParty("C", "20123456786"); // Acosta's CUIT again
    r.dialogs.expectNotice(Notice::MContribuyente_Repetido);
    EXPECT_FALSE(r.rules->acceptParty());
    EXPECT_EQ(r.parties().state(), store::Table::State::Browse);
    EXPECT_EQ(r.parties().recordCount(), 3);
    // Back on the row that was current before the new one.
    EXPECT_EQ(r.parties()[QStringLiteral("Razon_social")].asText(), QStringLiteral("GOMEZ ANA"));
}

// The refused post also undoes the change to Domicilio made before the number, so the whole row is
// back as stored.
TEST(RegisterRules, DuplicateDocumentWhileChangingRestoresTheRow) {
    Registers r;
    r.start();
    r.goToParty("LOPEZ SA");
    r.parties().edit();
    r.parties()[QStringLiteral("Domicilio")].setValue("OTRA 99");
    r.parties()[QStringLiteral("Cuit_doc")].setValue("20123456786");
    r.dialogs.expectNotice(Notice::MContribuyente_Repetido);
    EXPECT_FALSE(r.rules->acceptParty());
    EXPECT_EQ(r.parties()[QStringLiteral("Cuit_doc")].asText(), QStringLiteral("30712345671"));
    EXPECT_EQ(r.parties()[QStringLiteral("Domicilio")].asText(), QStringLiteral("MITRE 3"));
}

// A duplicate document is turned into a notice and false; here the engine refuses a row without
// Cuit_doc and acceptParty lets that error through.
TEST(RegisterRules, OtherPostErrorsReachTheCaller) {
    Registers r;
    r.start();
    r.parties().append();
    r.parties()[QStringLiteral("Razon_social")].setValue("SIN NUMERO");
    EXPECT_THROW(r.rules->acceptParty(), store::EngineError); // required Cuit_doc
}

// Items are numbered from 1 in this order; Tipo_doc is not among them.
TEST(RegisterRules, PartyCompletenessNamesTheFirstEmptyItem) {
    const char* order[] = {"Razon_social", "Cuit_doc", "Domicilio", "Localidad", "Cp", "Provincia"};
    Registers r;
    r.start();
    r.fillNewParty("C", "20123456786");
    EXPECT_EQ(r.rules->partyMissingItem(), 0);
    r.parties()[QStringLiteral("Tipo_doc")].clear(); // not part of the check
    EXPECT_EQ(r.rules->partyMissingItem(), 0);
    // Emptying the items from the last to the first: each time the check names the one
    // just emptied, the first in its order.
    for (int item = 6; item >= 1; --item) {
        // For example item 6 clears Provincia and the check reports 6; then item 5 clears Cp while
        // Provincia is still empty, and 5 is reported as the first.
        r.parties()[QString::fromLatin1(order[item - 1])].clear();
        EXPECT_EQ(r.rules->partyMissingItem(), item) << order[item - 1];
    }
}

// chooseDocumentType acts only while the row is being edited; then it sets Tipo_doc and clears the
// number, whose digits were typed under the other type's mask.
TEST(RegisterRules, ChoosingADocumentTypeClearsTheNumber) {
    Registers r;
    r.start();
    r.goToParty("ACOSTA JUAN");
    r.rules->chooseDocumentType(QStringLiteral("D")); // browse state: nothing happens
    EXPECT_EQ(r.parties()[QStringLiteral("Cuit_doc")].asText(), QStringLiteral("20123456786"));
    r.parties().edit();
    r.rules->chooseDocumentType(QStringLiteral("D"));
    EXPECT_TRUE(r.parties()[QStringLiteral("Cuit_doc")].isNull());
    EXPECT_EQ(r.parties()[QStringLiteral("Tipo_doc")].asText(), QStringLiteral("D"));
    // The masks hold one 9 per digit place: eight for type D, eleven for type C.
    EXPECT_EQ(registers::maskOf(QStringLiteral("D")), QStringLiteral("99999999;0;_"));
    EXPECT_EQ(registers::maskOf(QStringLiteral("C")), QStringLiteral("99999999999;0;_"));
}

// Each block builds its own fixture, so one outcome cannot leak into the next.
TEST(RegisterRules, DeletingAParty) {
    {
        SCOPED_TRACE("named by a committed operation: told, nothing asked or deleted");
        Registers r;
        r.start();
        r.goToParty("GOMEZ ANA");
        // A party named by a committed operation is refused before any confirmation, so only the
        // notice is expected.
        r.dialogs.expectNotice(Notice::MPadron_NoEliminar);
        EXPECT_EQ(r.rules->deleteParty(), RegisterRules::Deletion::NamedByOperations);
        EXPECT_EQ(r.parties().recordCount(), 3);
    }
    {
        SCOPED_TRACE("confirmation cancelled: the row stays as it was");
        Registers r;
        r.start();
        r.goToParty("ACOSTA JUAN");
        r.dialogs.expectConfirm(Confirmation::Panel2, false);
        EXPECT_EQ(r.rules->deleteParty(), RegisterRules::Deletion::Declined);
        EXPECT_EQ(r.parties().recordCount(), 3);
        EXPECT_EQ(r.parties().state(), store::Table::State::Browse);
        EXPECT_EQ(r.parties()[QStringLiteral("Razon_social")].asText(),
                  QStringLiteral("ACOSTA JUAN"));
    }
    {
        SCOPED_TRACE("confirmed: deleted");
        Registers r;
        r.start();
        r.goToParty("ACOSTA JUAN");
        r.dialogs.expectConfirm(Confirmation::Panel2, true);
        EXPECT_EQ(r.rules->deleteParty(), RegisterRules::Deletion::Deleted);
        EXPECT_EQ(r.parties().recordCount(), 2);
        EXPECT_FALSE(r.parties().locate(QStringLiteral("Razon_social"), "ACOSTA JUAN"));
    }
    {
        SCOPED_TRACE("named only by the operation being entered: the engine refuses");
        Registers r;
        r.start();
        r.goToParty("LOPEZ SA");
        // Lopez is named only by the operation being entered, so the confirmation is still asked;
        // the engine then refuses the deletion, and that refusal is told with the same notice.
        r.dialogs.expectConfirm(Confirmation::Panel2, true);
        r.dialogs.expectNotice(Notice::MPadron_NoEliminar);
        EXPECT_EQ(r.rules->deleteParty(), RegisterRules::Deletion::Refused);
        EXPECT_EQ(r.parties().recordCount(), 3);
    }
}

// Text is checked against the Windows-1252 code page the moment it is written to a field: a
// character outside it raises the Atención message naming that character and an Abort, and the old
// value stays.
TEST(RegisterRules, TextTheExportCannotCarryIsRefusedWhereTyped) {
    Registers r;
    store::TDModulo& dm = r.start();
    r.goToParty("ACOSTA JUAN");
    r.parties().edit();
    r.dialogs.expect(QStringLiteral("Atención"), store::windows1252::refusalMessage(U'Ł'));
    EXPECT_THROW(r.parties()[QStringLiteral("Razon_social")].setValue("ŁUKASZ"), store::Abort);
    EXPECT_EQ(r.parties()[QStringLiteral("Razon_social")].asText(), QStringLiteral("ACOSTA JUAN"));
    // Accented Spanish letters are in the code page and pass; cancel then drops the edit.
    r.parties()[QStringLiteral("Razon_social")].setValue("MUÑOZ PEÑA"); // in the code page
    r.parties().cancel();

    // The same check covers the agent table, here on a row being appended, and a character outside
    // the basic plane.
    dm.TAgentes->append();
    r.dialogs.expect(QStringLiteral("Atención"), store::windows1252::refusalMessage(U'\U0001F3E0'));
    EXPECT_THROW(dm.TAgentes->field("Domicilio_comercial").setValue("CASA \U0001F3E0"),
                 store::Abort);
    EXPECT_TRUE(dm.TAgentes->field("Domicilio_comercial").isNull());
}

// ---- the agent

TEST(RegisterRules, AgentCuitIsCheckedOnlyWhileTheAgentScreenIsActive) {
    // The agent row is appended, so the field starts null and a refused value leaves it null.
    Registers r;
    store::TDModulo& dm = r.start();
    dm.TAgentes->append();
    auto& cuit = dm.TAgentes->field(QStringLiteral("Cuit"));
    r.dialogs.expectNotice(Notice::MCuit_Invalido);
    EXPECT_THROW(cuit.setValue("2012345678"), store::Abort); // fewer than 11 digits
    EXPECT_TRUE(cuit.isNull());
    cuit.setValue("20123456786");
    r.dialogs.expectNotice(Notice::MCuit_Invalido);
    EXPECT_THROW(cuit.setValue("20123456787"), store::Abort);
    EXPECT_EQ(cuit.asText(), QStringLiteral("20123456786"));
    // With the agent screen inactive the field accepts a wrong check digit; the post check in the
    // next test catches it.
    r.agent.active = false;
    cuit.setValue("20123456787");
    EXPECT_EQ(cuit.asText(), QStringLiteral("20123456787"));
}

// A value written while its screen was not the active window escaped the check where it was
// typed; the post checks it again, so no invalid CUIT is ever stored.
TEST(RegisterRules, EveryPostChecksTheCuitWhateverWindowIsActive) {
    struct Case {
        const char* what;
        bool agent; // else a new withheld party of `type`
        const char* type;
        const char* number;
        bool refused;
    };
    // Agent cases edit the loaded agent's Cuit, party cases append a new party; the type matters
    // only for parties, where C alone is held to the check digit.
    const Case cases[] = {
        {"agent, wrong check digit", true, "", "20123456787", true},
        {"agent, ten digits", true, "", "2012345678", true},
        {"agent, valid", true, "", "20111111112", false},
        {"party C, wrong check digit", false, "C", "20123456787", true},
        {"party C, leading zero", false, "C", "01234567892", true},
        {"party C, R = 1 with 0", false, "C", "20123456000", false},
        {"party D, no check digit", false, "D", "20123456787", false},
        {"party L, no check digit", false, "L", "1234567", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Registers r;
        store::TDModulo& dm = r.start();
        // Both screens inactive, so no value is refused where it is written and only the post can
        // refuse it.
        r.agent.active = false;
        r.party.active = false;
        store::Table& table = c.agent ? *dm.TAgentes : r.parties();
        const QString column = QString::fromLatin1(c.agent ? "Cuit" : "Cuit_doc");
        if (c.agent) {
            table.edit();
            table[column].setValue(c.number);
        } else {
            r.fillNewParty(c.type, c.number);
        }
        if (c.refused) {
            r.dialogs.expectNotice(Notice::MCuit_Invalido);
            EXPECT_THROW(table.post(), store::Abort);
            EXPECT_TRUE(table.isEditing()); // the screen can still mend the number
            table.cancel();
        } else {
            table.post();
        }
        // A separate connection shows what reached the disk.
        auto other = r.db.open();
        store::Table stored(*other, table.def());
        stored.open();
        EXPECT_EQ(stored.locate(column, QString::fromLatin1(c.number)), !c.refused);
        // The agent edit never adds a row, so 1; a refused party is cancelled, leaving the 3
        // loaded; an accepted one makes 4.
        EXPECT_EQ(stored.recordCount(), c.agent ? 1 : c.refused ? 3 : 4);
    }
}

// The loaded agent is complete, so the check starts at 0; agentItems lists the 11 items in the
// order they are checked.
TEST(RegisterRules, AgentCompletenessNamesTheFirstEmptyItem) {
    Registers r;
    store::TDModulo& dm = r.start();
    EXPECT_EQ(r.rules->agentMissingItem(), 0);
    const QStringList& items = RegisterRules::agentItems();
    ASSERT_EQ(items.size(), 11);
    dm.TAgentes->edit();
    // As for parties, clearing from the last item to the first makes each newly cleared item the
    // first empty one, so its 1-based number is reported.
    for (int item = 11; item >= 1; --item) {
        dm.TAgentes->field(items[item - 1]).clear();
        EXPECT_EQ(r.rules->agentMissingItem(), item) << items[item - 1].toStdString();
    }
}

// Starts the module at construction; withOperations chooses whether the agent has a committed
// operation.
struct AgentModule : Registers {
    explicit AgentModule(bool withOperations)
        : Registers(withOperations ? Agent::WithOperations : Agent::WithoutOperations) {
        start();
    }
    store::Table& agents() { return *dm->TAgentes; }
};

// abandonIncompleteAgent deletes an incomplete stored agent that no committed operation names; a
// complete agent is left alone, and a row being appended is discarded.
TEST(RegisterRules, CancellingAnIncompleteAgent) {
    {
        SCOPED_TRACE("no operations: the row is deleted");
        AgentModule m(false);
        m.agents().edit();
        m.agents()[QStringLiteral("Cp_comercial")].clear();
        m.rules->abandonIncompleteAgent();
        EXPECT_TRUE(m.agents().isEmpty());
        // The deletion is on disk too, seen through another connection.
        auto other = m.db.open();
        store::Table check(*other, store::tableDef(QStringLiteral("TAgentes")));
        check.open();
        EXPECT_TRUE(check.isEmpty());
    }
    {
        SCOPED_TRACE("operations: the row stays; the caller cancels the change");
        AgentModule m(true);
        m.agents().edit();
        m.agents()[QStringLiteral("Cp_comercial")].clear();
        // With a committed operation naming the agent the row is not deleted and the edit is left
        // pending, so the caller's cancel brings Cp_comercial back to 2000.
        m.rules->abandonIncompleteAgent();
        EXPECT_EQ(m.agents().recordCount(), 1);
        m.agents().cancel();
        EXPECT_EQ(m.agents()[QStringLiteral("Cp_comercial")].asInt(), 2000);
    }
    {
        SCOPED_TRACE("complete: never deleted");
        AgentModule m(false);
        m.agents().edit();
        m.agents()[QStringLiteral("Domicilio_fiscal")].setValue("OTRA 1");
        m.rules->abandonIncompleteAgent();
        EXPECT_EQ(m.agents().recordCount(), 1);
    }
    {
        SCOPED_TRACE("a row being inserted is simply discarded");
        Registers r(Agent::None);
        store::TDModulo& dm = r.start();
        dm.TAgentes->append();
        dm.TAgentes->field(QStringLiteral("Razon_social")).setValue("A MEDIAS");
        r.rules->abandonIncompleteAgent();
        EXPECT_EQ(dm.TAgentes->state(), store::Table::State::Browse);
        EXPECT_TRUE(dm.TAgentes->isEmpty());
    }
}

// Declarations name the agent though no committed operation does, so the deletion is attempted and
// the engine refuses it with DetailRecordsExist, which reaches the caller as an EngineError.
TEST(RegisterRules, AnAgentWithDeclarationsButNoOperationsStaysAndTheCallerIsTold) {
    Registers r(Agent::WithoutOperations);
    r.db.load("TDecl_juradas", "Agente_id,Anio,Anticipo,Rectificativa\n7,2024,1,0\n");
    store::Table& agents = *r.start().TAgentes;
    agents.edit();
    agents[QStringLiteral("Cp_fiscal")].clear();
    try {
        r.rules->abandonIncompleteAgent();
        ADD_FAILURE() << "deleted an agent that declarations name";
    } catch (const store::EngineError& e) {
        EXPECT_EQ(e.code(), store::EngineError::DetailRecordsExist);
    }
    // After the refusal the edit is still open; the caller cancels it and the agent remains.
    agents.cancel();
    EXPECT_EQ(agents.recordCount(), 1);
}

} // namespace
