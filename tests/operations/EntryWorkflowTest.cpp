// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixtures/PartyEntry.h"
#include "operations/OperationCommit.h"
#include "store/Connection.h"
#include "store/TDModulo.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using fixtures::PartyEntry;
using operations::EntryWorkflow;
using Outcome = operations::EntryWorkflow::Outcome;
using store::Value;

// Title of the warning dialogs the tests expect through e.dialogs.
const QString kAtencion = QStringLiteral("Atención");

// Reads the current row's share as a float. The default column is the per-party tax; the other one
// checked is its total.
double share(const store::Table& parties, const char* field = "Impuesto_x_parte") {
    return parties.field(QLatin1String(field)).asFloat();
}

// Every party row of the current operation shows `expected` in both share columns.
void expectShares(store::Table& parties, double expected) {
    // Refreshing first makes sure the rows just written by the workflow are read. Counting rows
    // keeps an empty table from passing with no check run.
    parties.refresh();
    int rows = 0;
    for (parties.first(); !parties.eof(); parties.next(), ++rows) {
        EXPECT_DOUBLE_EQ(share(parties), expected);
        EXPECT_DOUBLE_EQ(share(parties, "Total_Impuesto_x_parte"), expected);
    }
    EXPECT_GT(rows, 0);
}

// A non-vehicle operation with a tax of 100.00 (1 % of 10 000), ready for parties.
void enterContract(PartyEntry& e, const char* act) {
    // The data is set in the order the workflow's handlers need it: the act is handled before a
    // type is chosen, because choosing a type needs the date already set, as
    // VehicleTypeBeforeTheDateIsRefused shows.
    e.workflow.start();
    e.workflow.FormActivate();
    e.set("Fecha_operacion", Value(QDate(2026, 6, 10)));
    e.set("Codigo_actividad", Value(act));
    e.workflow.activityChosen();
    e.workflow.vehicleTypeChosen(QStringLiteral("01"));
    e.set("Base_imponible", Value(10000.0));
    e.set("Porcentaje_transferencia", Value(100.0));
}

TEST(EntryWorkflow, VehicleOperationWithTwoPartiesIsCommittedAsEntered) {
    PartyEntry e;
    e.workflow.start();
    e.workflow.FormActivate();
    // Before any party nothing has been posted, and Anulado starts at N.
    EXPECT_TRUE(e.workflow.Operacion_sin_grabar);
    EXPECT_EQ(e.text("Anulado"), "N");
    e.enterVehicleOperation();
    EXPECT_DOUBLE_EQ(e.number("Impuesto_sellosCalc"), 2250.0);
    // After the calculation the operation is still an unposted insert.
    EXPECT_EQ(e.op().state(), store::Table::State::Insert);

    // Adding the first party posts the operation to the scratch table and gives it a positive
    // Operacion_id. The second party finds that row already posted.
    ASSERT_TRUE(e.addParty(1));
    // The first party gave the operation its key; the second does not post it again.
    EXPECT_FALSE(e.workflow.Operacion_sin_grabar);
    const std::int64_t scratchId = e.op().field("Operacion_id").asInt();
    EXPECT_GT(scratchId, 0);
    // With one party, that party carries the whole 2250.
    expectShares(e.parties(), 2250.0);
    // The estimate already shows 1125, half of 2250, while only one party is entered.
    EXPECT_DOUBLE_EQ(e.workflow.Impuesto_por_parte_estimado(), 1125.0);
    ASSERT_TRUE(e.addParty(2));
    EXPECT_EQ(e.op().field("Operacion_id").asInt(), scratchId);
    EXPECT_EQ(e.storedRows("TOperaciones_temp"), 1);
    // Two parties split 2250 evenly, 1125 each, and both rows are rewritten.
    expectShares(e.parties(), 1125.0);

    // What the receipt is printed from is what gets committed.
    std::map<QString, Value> printed;
    // The print callback copies every field of the operation as it stands at print time. Returning
    // true reports the receipt as printed, which lets the commit go ahead.
    const Outcome outcome = e.workflow.accept([&] {
        for (store::Field* f : e.op().fields())
            printed[f->name()] = f->value();
        return true;
    });
    // After the commit the scratch tables are empty, and the operation and its two parties are in
    // the stored tables.
    ASSERT_EQ(outcome, Outcome::Committed);
    EXPECT_EQ(e.storedRows("TOperaciones"), 1);
    EXPECT_EQ(e.storedRows("TIntervinientes"), 2);
    EXPECT_EQ(e.storedRows("TOperaciones_temp"), 0);
    EXPECT_EQ(e.storedRows("TIntervinientes_temp"), 0);

    store::Table& ops = *e.dm->TOperaciones;
    // The stored row's key is checked against committedId rather than against the scratch id.
    EXPECT_EQ(ops.field("Operacion_id").asInt(), e.workflow.committedId());
    // Each listed field must reach the stored table with the exact value printed on the receipt.
    for (const char* name : {"Agente_id",
                             "Codigo_actividad",
                             "Fecha_operacion",
                             "Base_imponible",
                             "Alicuota",
                             "Impuesto_sellos",
                             "Total_impuesto_retenido",
                             "Complemento_minimo",
                             "Minimo",
                             "Impuesto_x_parte",
                             "Anio_fabricacion",
                             "Tipo_automotor",
                             "Peso",
                             "Marca",
                             "Modelo",
                             "Col01",
                             "Col02",
                             "Cod_marca_modelo",
                             "Numero_comprobante",
                             "Fecha_actualizacion",
                             "Anulado",
                             "Desc_actividad",
                             "Fecha_caducidad",
                             "Intereses",
                             "Recargo_x_mora",
                             "Numero_recibo",
                             "Porcentaje_transferencia"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ops.field(QLatin1String(name)).value(), printed[QLatin1String(name)]);
    }
    // The stored column is spelled Impuesto_x_avaluo while the printed field is Impuesto_x_Avaluo,
    // so it is compared on its own.
    EXPECT_EQ(ops.field("Impuesto_x_avaluo").value(), printed["Impuesto_x_Avaluo"]);
    EXPECT_DOUBLE_EQ(ops.field("Impuesto_sellos").asFloat(), 2250.0);
    EXPECT_DOUBLE_EQ(ops.field("Impuesto_x_avaluo").asFloat(), 150000.0);
    EXPECT_EQ(ops.field("Marca").asText(), "FIA");
    EXPECT_EQ(ops.field("Numero_comprobante").asInt(), 1);
    EXPECT_EQ(ops.field("Anulado").asText(), "N");
    // The commit leaves these columns null.
    for (const char* pending : {"Anio", "Anticipo", "Rectificativa"})
        EXPECT_TRUE(ops.field(QLatin1String(pending)).isNull()) << pending;
    EXPECT_NE(ops.field("Acepto").asText(), "N");

    store::Table& committed = *e.dm->TIntervinientes;
    std::vector<std::int64_t> ids;
    for (committed.first(); !committed.eof(); committed.next()) {
        ids.push_back(committed.field("Retenido_id").asInt());
        EXPECT_DOUBLE_EQ(share(committed), 1125.0);
        EXPECT_DOUBLE_EQ(share(committed, "Total_Impuesto_x_parte"), 1125.0);
    }
    // The Retenido_id values match the numbers given to addParty, in entry order.
    EXPECT_EQ(ids, (std::vector<std::int64_t>{1, 2}));
    // The commit leaves validation switched off.
    EXPECT_FALSE(e.dm->Validacion_activa);

    // The next operation takes the next receipt number.
    e.workflow.start();
    // Starting again gives the next operation receipt number 2, one past the committed 1.
    EXPECT_EQ(e.op().field("Numero_comprobante").asInt(), 2);
}

TEST(EntryWorkflow, ActWithoutVehicleAsksNoVehicleData) {
    // kActsWithContract supplies acts without a vehicle, 0000050 among them; today is 15/06/2026.
    PartyEntry e(QDate(2026, 6, 15),
                 {{QStringLiteral("TActividades"), fixtures::kActsWithContract}});
    e.workflow.start();
    e.set("Fecha_operacion", Value(QDate(2026, 6, 10)));
    e.set("Codigo_actividad", Value("0000050"));
    e.workflow.activityChosen();
    EXPECT_FALSE(e.workflow.isVehicleAct());
    // A vehicle type is still chosen, yet for this act it adds no vehicle item to the completeness
    // check, which returns 0.
    e.workflow.vehicleTypeChosen(QStringLiteral("01"));
    e.set("Base_imponible", Value(1000.0));
    e.set("Porcentaje_transferencia", Value(100.0));
    EXPECT_EQ(e.workflow.Control_de_datos(), 0);
    ASSERT_TRUE(e.addParty(3));
    ASSERT_EQ(e.accept(), Outcome::Committed);
    const store::Table& ops = *e.dm->TOperaciones;
    // The stored tax is 20 with a complement of 10 recorded apart, and the single party bears all
    // 20.
    EXPECT_DOUBLE_EQ(ops.field("Impuesto_sellos").asFloat(), 20.0);
    EXPECT_DOUBLE_EQ(ops.field("Complemento_minimo").asFloat(), 10.0);
    // No year of manufacture is stored for an act without a vehicle.
    EXPECT_TRUE(ops.field("Anio_fabricacion").isNull());
    e.dm->TIntervinientes->first();
    // The non-ASCII name of party 3 must come back unchanged from the stored table.
    EXPECT_EQ(e.dm->TIntervinientes->field("Razon_social").asText(), "NUÑEZ SRL");
    EXPECT_DOUBLE_EQ(share(*e.dm->TIntervinientes), 20.0);
}

TEST(EntryWorkflow, CompletenessBeforeAPartyNamesTheFirstMissingItem) {
    PartyEntry e;
    e.workflow.start();
    e.set("Fecha_operacion", Value(QDate(2026, 6, 10)));
    struct Step {
        const char* what;
        std::function<void()> does;
        int missing;
    };
    // The steps are cumulative: each one sets one more item and expects the number
    // Control_de_datos gives for the first item still missing, 0 once nothing is. The last two
    // steps bring a missing state back: an act whose Minimo is cleared reports 10, and type 01
    // with a 2020 vehicle reports 5.
    const Step steps[] = {
        {"date only", [] {}, 1},
        {"vehicle type", [&] { e.workflow.vehicleTypeChosen(QStringLiteral("41")); }, 2},
        {"act on a vehicle", [&] { e.set("Codigo_actividad", Value("0000001")); }, 3},
        // Type "41" is taxed by weight: the weight field shows.
        {"year", [&] { e.set("Anio_fabricacion", Value(2024)); }, 4},
        {"weight", [&] { e.set("Peso", Value(5000)); }, 9},
        {"amount", [&] { e.set("Base_imponible", Value(1000.0)); }, 12},
        {"percentage", [&] { e.set("Porcentaje_transferencia", Value(50.0)); }, 0},
        {"manual minimum act",
         [&] {
             e.set("Codigo_actividad", Value("0000003"));
             e.set("Anio_fabricacion", Value(2024));
             e.set("Peso", Value(5000));
             e.set("Base_imponible", Value(1000.0));
             e.op().field("Minimo").clear();
         },
         10},
        {"valuation path",
         [&] {
             e.workflow.vehicleTypeChosen(QStringLiteral("01"));
             e.set("Codigo_actividad", Value("0000001"));
             e.set("Anio_fabricacion", Value(2020));
         },
         5},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.does();
        EXPECT_EQ(e.workflow.Control_de_datos(), s.missing);
    }
    // A party cannot be inserted while something is missing, and nothing is posted.
    e.dialogs.expect(kAtencion, QString::fromUtf8(operations::kDatosIncompletos));
    // With 5 still missing, addParty is refused with the incomplete-data warning, and the
    // operation stays an unposted insert.
    EXPECT_FALSE(e.addParty(1));
    EXPECT_EQ(e.op().state(), store::Table::State::Insert);
    EXPECT_EQ(e.storedRows("TOperaciones_temp"), 0);
}

TEST(EntryWorkflow, VehicleTypeBeforeTheDateIsRefused) {
    PartyEntry e;
    e.workflow.start();
    e.dialogs.expect(kAtencion, QString::fromUtf8(operations::kSinEsteDato));
    // Choosing a type with no date set shows the missing-data warning, returns false and leaves
    // Tipo_automotor null.
    EXPECT_FALSE(e.workflow.vehicleTypeChosen(QStringLiteral("30")));
    EXPECT_TRUE(e.op().field("Tipo_automotor").isNull());
}

TEST(EntryWorkflow, SharesFollowEveryPartyChange) {
    struct Case {
        const char* act;
        double afterEach[3]; // after the first, second and third party
        double afterRemoval; // after removing one of three
    };
    // For 0000050 the tax of 100 is split as 100/n among n parties; for 0000051 the shares are
    // 100/(n+1), so one party gets 50 and three get 25. Two decimals are kept: 100/3 gives 33.33.
    const Case cases[] = {{"0000050", {100.0, 50.0, 33.33}, 50.0},
                          {"0000051", {50.0, 33.33, 25.0}, 33.33}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.act);
        PartyEntry e(QDate(2026, 6, 15),
                     {{QStringLiteral("TActividades"), fixtures::kActsWithContract}});
        enterContract(e, c.act);
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(e.addParty(i + 1));
            expectShares(e.parties(), c.afterEach[i]);
        }
        // A dialog closed with "&Cancelar" changes nothing.
        EXPECT_FALSE(e.workflow.insertParty([] { return false; }));
        EXPECT_EQ(e.workflow.partyCount(), 3);
        expectShares(e.parties(), c.afterEach[2]);

        // A Panel5 confirmation answered no keeps all three parties. Answered yes, one party is
        // removed and the remaining two are shared again.
        e.dialogs.expectConfirm(ports::Confirmation::Panel5, false);
        EXPECT_FALSE(e.workflow.removeParty());
        EXPECT_EQ(e.workflow.partyCount(), 3);
        e.dialogs.expectConfirm(ports::Confirmation::Panel5, true);
        EXPECT_TRUE(e.workflow.removeParty());
        EXPECT_EQ(e.workflow.partyCount(), 2);
        expectShares(e.parties(), c.afterRemoval);
    }
}

TEST(EntryWorkflow, DuplicatePartyShowsItsNoticeAndStaysUnposted) {
    PartyEntry e;
    e.workflow.start();
    e.enterVehicleOperation();
    ASSERT_TRUE(e.addParty(1));
    // Adding the same party again shows the MParte_Repetida notice. The row is not left in edit,
    // the count stays 1, and the single share still holds the whole 2250.
    e.dialogs.expectNotice(ports::Notice::MParte_Repetida);
    EXPECT_FALSE(e.addParty(1));
    EXPECT_EQ(e.workflow.partyCount(), 1);
    EXPECT_FALSE(e.parties().isEditing());
    expectShares(e.parties(), 2250.0);
}

TEST(EntryWorkflow, AcceptRefusesWhatCannotBeCommitted) {
    PartyEntry e;
    e.workflow.start();
    e.enterVehicleOperation();
    // No party at all: the scratch row is posted, nothing is committed.
    e.dialogs.expect(kAtencion, QString::fromUtf8(operations::kOperacionIncompleta));
    EXPECT_EQ(e.accept(), Outcome::Incomplete);
    EXPECT_EQ(e.storedRows("TOperaciones_temp"), 1);
    EXPECT_EQ(e.storedRows("TOperaciones"), 0);
    // A party without withheld party counts for the shares but blocks the commit.
    ASSERT_TRUE(e.addParty(0));
    expectShares(e.parties(), 2250.0);
    e.dialogs.expect(kAtencion, QString::fromUtf8(operations::kOperacionIncompleta));
    EXPECT_EQ(e.accept(), Outcome::Incomplete);
    // Neither refused accept printed anything.
    EXPECT_EQ(e.receiptsPrinted, 0);
    // A receipt that does not come out commits nothing; the entry stays for another try.
    e.parties().first();
    // changeParty gives the first party withheld party 2, which lets the operation pass the
    // completeness check.
    ASSERT_TRUE(e.workflow.changeParty([&] {
        e.parties().edit();
        e.parties().field("Retenido_id").setValue(Value(2));
        e.parties().post();
        return true;
    }));
    e.printerWorks = false;
    EXPECT_EQ(e.accept(), Outcome::Refused);
    EXPECT_EQ(e.storedRows("TOperaciones"), 0);
    EXPECT_EQ(e.storedRows("TIntervinientes_temp"), 1);
    e.printerWorks = true;
    // receiptsPrinted reads 2 here, after one refused and one committed accept.
    EXPECT_EQ(e.accept(), Outcome::Committed);
    EXPECT_EQ(e.receiptsPrinted, 2);
    EXPECT_EQ(e.storedRows("TIntervinientes"), 1);
}

// An operation with a party entered while another program commits receipt 1.
void enterWhileReceiptOneIsCommittedElsewhere(PartyEntry& e) {
    e.workflow.start();
    e.enterVehicleOperation();
    ASSERT_TRUE(e.addParty(1));
    // A second Database on the same directory inserts a stored operation with receipt 1 directly,
    // outside the workflow, while this entry already holds receipt 1.
    store::Database files(e.db.dir());
    files.open();
    const store::TableDef& def = store::tableDef(QStringLiteral("TOperaciones"));
    // The table name is qualified through the table's definition and its group, so the row lands
    // in the same table the workflow commits to.
    store::Statement(files.connection(def.group),
                     QStringLiteral("INSERT INTO %1 (Agente_id, Numero_comprobante) VALUES (1, 1)")
                         .arg(files.qualifiedName(def)))
        .exec();
}

TEST(EntryWorkflow, AReceiptNumberIsNeverCommittedTwice) {
    PartyEntry e;
    enterWhileReceiptOneIsCommittedElsewhere(e);
    // The entry takes the next number before its receipt is printed: the printed number is
    // the stored one.
    std::int64_t printed = 0;
    EXPECT_EQ(e.workflow.accept([&] {
        printed = e.dm->TOperaciones_temp->field(QStringLiteral("Numero_comprobante")).asInt();
        return true;
    }),
              Outcome::Committed);
    EXPECT_EQ(printed, 2);
    EXPECT_EQ(e.dm->TOperaciones->field(QStringLiteral("Numero_comprobante")).asInt(), 2);
    // Both the outside row and this operation are stored.
    EXPECT_EQ(e.storedRows("TOperaciones"), 2);
    EXPECT_EQ(e.storedRows("TIntervinientes_temp"), 0);
}

TEST(EntryWorkflow, TheCommitRefusesAReceiptNumberAlreadyStored) {
    PartyEntry e;
    enterWhileReceiptOneIsCommittedElsewhere(e);
    // Validation is turned off and the commit is called directly, so only the commit itself can
    // object to the duplicate number. It throws and stores no row of this operation.
    e.dm->Validacion_activa = false;
    EXPECT_THROW(operations::commitScratchOperation(*e.dm), store::EngineError);
    EXPECT_EQ(e.storedRows("TOperaciones"), 1);
    EXPECT_EQ(e.storedRows("TIntervinientes_temp"), 1);
}

TEST(EntryWorkflow, UpdateErrorRefusesTheCommit) {
    // Due before 01/04/1991 with no convertibility coefficient: the interest is unknown.
    PartyEntry e(QDate(1991, 3, 30), {{QStringLiteral("TActividades"), fixtures::kActsWithContract},
                                      {QStringLiteral("TCotizaciones_monedas"),
                                       "moneda,fecha_desde,COTIZACION\n$,01/01/1980,1\n"}});
    e.workflow.start();
    e.set("Fecha_operacion", Value(QDate(1991, 3, 1)));
    e.set("Codigo_actividad", Value("0000050"));
    e.workflow.vehicleTypeChosen(QStringLiteral("01"));
    e.set("Base_imponible", Value(10000.0));
    e.set("Porcentaje_transferencia", Value(100.0));
    ASSERT_TRUE(e.addParty(1));
    // The error is recorded when the party is added, and accept quotes it in its refusal; the \r\r
    // splits the message into two paragraphs.
    ASSERT_EQ(e.rules->computationError(), "SIN COEFICIENTE DE CONVERTIBILIDAD");
    e.dialogs.expect(kAtencion,
                     QStringLiteral("No es posible Aceptar la Operación: no se pudo calcular la "
                                    "actualización del impuesto (SIN COEFICIENTE DE "
                                    "CONVERTIBILIDAD).\r\rVerifique las cotizaciones y los "
                                    "coeficientes de actualización."));
    EXPECT_EQ(e.accept(), Outcome::Refused);
    EXPECT_EQ(e.receiptsPrinted, 0);
    EXPECT_EQ(e.storedRows("TOperaciones"), 0);
}

TEST(EntryWorkflow, CancelAndCloseInEachState) {
    struct Case {
        const char* state;
        std::function<void(PartyEntry&)> reach;
        bool kept;       // Conservar_temporales after "&Cancelar"
        int scratchLeft; // scratch operation rows once the screen closed
    };
    // After cancel, Conservar_temporales is false only in the case with a party still entered.
    // After close, the scratch operation is left only where it was posted and no party remains,
    // and no case leaves a scratch party or a stored operation.
    const Case cases[] = {
        {"never posted", [](PartyEntry&) {}, true, 0},
        {"with a party", [](PartyEntry& e) { e.addParty(1); }, false, 0},
        {"posted by an incomplete accept",
         [](PartyEntry& e) {
             e.dialogs.expect(kAtencion, QString::fromUtf8(operations::kOperacionIncompleta));
             e.accept();
         },
         true, 1},
        {"last party removed",
         [](PartyEntry& e) {
             e.addParty(1);
             e.dialogs.expectConfirm(ports::Confirmation::Panel5, true);
             e.workflow.removeParty();
         },
         true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        PartyEntry e;
        e.workflow.start();
        e.workflow.FormActivate();
        e.enterVehicleOperation();
        c.reach(e);
        e.workflow.cancel();
        EXPECT_EQ(e.workflow.Conservar_temporales, c.kept);
        e.workflow.close();
        EXPECT_EQ(e.storedRows("TOperaciones_temp"), c.scratchLeft);
        EXPECT_EQ(e.storedRows("TIntervinientes_temp"), 0);
        EXPECT_EQ(e.storedRows("TOperaciones"), 0);
    }
    // The close box empties the scratch tables whatever was posted.
    PartyEntry e;
    e.workflow.start();
    e.workflow.FormActivate();
    e.enterVehicleOperation();
    e.addParty(1);
    e.workflow.close();
    EXPECT_EQ(e.storedRows("TOperaciones_temp"), 0);
    EXPECT_EQ(e.storedRows("TIntervinientes_temp"), 0);
}

} // namespace
