// SPDX-License-Identifier: GPL-3.0-or-later
#include "declarations/DeclarationRules.h"
#include "declarations/ExportMarks.h"
#include "fixtures/DeclarationData.h"
#include "store/Connection.h"
#include "store/Query.h"
#include "store/TDModulo.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <functional>

namespace {

using declarations::DeclarationRules;
using fixtures::DeclarationModule;
using store::Value;

// The new-declaration dialog as the user fills it: the year, then the month, then "&Aceptar".
struct TypedDialog : declarations::DeclarationScreens {
    // Stands in for the screens: it fills the dialog with a fixed year and anticipo and counts how
    // often each screen was opened.
    TypedDialog(DeclarationModule& m, Value anio, Value anticipo)
        : m(m), anio(std::move(anio)), anticipo(std::move(anticipo)) {}

    // The complete hook stands for what the user does on the completing screen; without one,
    // nothing gets completed.
    void completePendingOperations() override {
        ++completions;
        if (complete) complete();
    }
    // Sets Anio and Anticipo on the current TDecl_juradas row. A field rule that throws Abort is
    // swallowed, so acceptDialog judges whatever the fields still hold. Every dialog these tests
    // reach closes, even when it is refused by the year rule; the dialog that stays open is tested
    // apart.
    bool acceptNewDeclaration() override {
        ++dialogs;
        store::Table& t = *m.dm->TDecl_juradas;
        try {
            t.field("Anio").setValue(anio);
            t.field("Anticipo").setValue(anticipo);
        } catch (const store::Abort&) {
        }
        bool closes = false;
        const bool accepted = DeclarationRules::of(*m.dm).acceptDialog(closes);
        EXPECT_TRUE(closes);
        return accepted;
    }

    DeclarationModule& m;
    Value anio, anticipo;
    std::function<void()> complete;
    int completions = 0;
    int dialogs = 0;
};

// What the files hold, read through a connection of their own.
struct Stored {
    // Opens its own connection, so the counts show what was committed rather than what the screen
    // tables hold.
    explicit Stored(const DeclarationModule& m) : db(m.db.open()) {}
    // Runs a scalar query and returns its first column as an integer.
    std::int64_t count(const QString& sql) {
        store::Query q(*db, sql);
        q.open();
        return q.value(0).asInt();
    }
    std::int64_t declarations() { return count("select count(*) from TDecl_juradas"); }
    // Pending operations are those with neither Anio nor Anticipo stamped yet.
    std::int64_t pending() {
        return count("select count(*) from TOperaciones where Anio is null and Anticipo is null");
    }
    // The anticipo is passed as the month: declaring 2008 with anticipo 1 stamps Anio 2008,
    // Anticipo 1.
    std::int64_t stamped(int anio, int mes) {
        return count(QStringLiteral("select count(*) from TOperaciones where Anio = %1 and "
                                    "Anticipo = %2")
                         .arg(anio)
                         .arg(mes));
    }
    std::unique_ptr<store::Database> db;
};

TEST(NewDeclaration, StoresTheRoundedTotalsAndStampsEveryPendingOperation) {
    DeclarationModule m(fixtures::pendingOperationRows());
    TypedDialog dialog(m, 2008, 1);
    // newDeclaration runs the checks, opens the dialog through TypedDialog and returns true only
    // when the declaration is stored.
    ASSERT_TRUE(DeclarationRules::of(*m.dm).newDeclaration(dialog));
    const store::Table& d = *m.dm->TDecl_juradas;
    EXPECT_EQ(d.field("Anio").asInt(), 2008);
    EXPECT_EQ(d.field("Anticipo").asInt(), 1);
    EXPECT_EQ(d.field("Rectificativa").asInt(), 0);
    EXPECT_EQ(d.field("Agente_id").asInt(), 1);
    // 300.125 has an exact tie at the cent: it goes to the even cent. The annulled operation
    // is stamped but not counted.
    EXPECT_EQ(d.field("Total_sujeto_retencion").asFloat(), 300.12);
    EXPECT_EQ(d.field("Total_Impuesto_sellos").asFloat(), 3.5);
    EXPECT_EQ(d.field("Total_intereses").asFloat(), 0.1); // 0.105 is stored just below the tie
    EXPECT_EQ(d.field("Total_recargo_x_mora").asFloat(), 0.2);
    EXPECT_EQ(d.field("Total_retenido").asFloat(), 3.8);
    Stored stored(m);
    // Two declarations: the fixture's 12/2007 one and the new one.
    EXPECT_EQ(stored.declarations(), 2);
    EXPECT_EQ(stored.pending(), 0);
    EXPECT_EQ(stored.stamped(2008, 1), 3);
    // The single operation stamped 2007/12 belongs to the fixture's declaration and is left as it
    // was.
    EXPECT_EQ(stored.stamped(2007, 12), 1);
}

TEST(NewDeclaration, ADeclaredPeriodChangesNothing) {
    auto rows = fixtures::pendingOperationRows();
    // Appends a stored declaration for agent 1, 2008, month 1 to the last table of the rows, so
    // the period typed in the dialog is already declared.
    rows.back().second += "1,2008,1,0,1,1\n";
    DeclarationModule m(rows);
    m.dialogs.expectNotice(ports::Notice::MDeclaracion_Repetida);
    TypedDialog dialog(m, 2008, 1);
    EXPECT_FALSE(DeclarationRules::of(*m.dm).newDeclaration(dialog));
    // The repeated period is refused through the notice, and the row the dialog appended is not
    // left in edit.
    EXPECT_FALSE(m.dm->TDecl_juradas->isEditing());
    Stored stored(m);
    EXPECT_EQ(stored.declarations(), 2);
    EXPECT_EQ(stored.pending(), 3);
}

TEST(NewDeclaration, TheYearRuleDropsTheRowAndTheDialogClosesAsCancelled) {
    const char* early =
        "No es posible Declarar Operaciones con Años menores a 2006\rYa que no se poseen avaluos "
        "de automotores para esos Años.\r\rVerifique.";
    const char* late =
        "No es posible Declarar Operaciones con Años Posteriores al año en curso\rYa que no se "
        "poseen avaluos de automotores para esos Años.\r\rVerifique.";
    // 2006 is the lowest year accepted and 2009 is refused as later than the current year; a
    // dialog is expected only where the year is refused.
    const std::pair<int, const char*> cases[] = {
        {2005, early}, {2009, late}, {2006, nullptr}, {2008, nullptr}};
    for (const auto& [year, refusal] : cases) {
        DeclarationModule m(fixtures::pendingOperationRows());
        if (refusal) m.dialogs.expect("Atención", QString::fromUtf8(refusal));
        TypedDialog dialog(m, year, 1);
        EXPECT_EQ(DeclarationRules::of(*m.dm).newDeclaration(dialog), refusal == nullptr) << year;
        Stored stored(m);
        // A refused year leaves only the fixture's declaration, with its three operations still
        // pending.
        EXPECT_EQ(stored.declarations(), refusal ? 1 : 2) << year;
        EXPECT_EQ(stored.pending(), refusal ? 3 : 0) << year;
    }
}

TEST(NewDeclaration, IncompletePendingOperationsAskFirst) {
    const QString question = QString::fromUtf8(
        "No es Posible generar la Declaración si posee Operaciones sin\rNúmero de Recibo y/o "
        "Patentes.\r\r¿Desea Completar dicha Información?");
    auto rows = fixtures::pendingOperationRows();
    rows.front().second.replace(",0000000012,", ",,"); // operation 2 lacks its receipt number
    {
        DeclarationModule m(rows);
        // Answering No stops the command before the new-declaration dialog, so nothing is stamped.
        m.dialogs.expect("Atención", question, ports::Dialogs::Answer::No);
        TypedDialog dialog(m, 2008, 1);
        EXPECT_FALSE(DeclarationRules::of(*m.dm).newDeclaration(dialog));
        EXPECT_EQ(dialog.dialogs, 0);
        EXPECT_EQ(Stored(m).pending(), 3);
    }
    {
        // Yes opens the completing screen; once it completed everything the command goes on
        // to the dialog without asking again.
        DeclarationModule m(rows);
        m.dialogs.expect("Atención", question, ports::Dialogs::Answer::Yes);
        TypedDialog dialog(m, 2008, 1);
        // Puts back the receipt number that was blanked, so the check run after the screen finds
        // every operation complete.
        dialog.complete = [&m] {
            store::Table& ops = *m.dm->TOperaciones;
            ASSERT_TRUE(ops.locate("Operacion_id", Value(2)));
            ops.edit();
            ops.field("Numero_recibo").setValue(Value("0000000012"));
            ops.post();
        };
        EXPECT_TRUE(DeclarationRules::of(*m.dm).newDeclaration(dialog));
        // The completing screen ran once, and since only one question was expected the command did
        // not ask again.
        EXPECT_EQ(dialog.completions, 1);
        EXPECT_EQ(Stored(m).stamped(2008, 1), 3);
    }
}

TEST(NewDeclaration, NothingPendingIsRefused) {
    // With this one operation row and no declarations, the command finds nothing to declare and
    // refuses before the dialog.
    DeclarationModule m({{"TOperaciones", fixtures::kOperationColumns +
                                              "4,1,,,4,05/01/2008,S,05/01/2008,,,0000001,,,,,,,,"
                                              "5000,0,100,1,0,0,75,0,0,75\n"}});
    m.dialogs.expect("Atención", "No es posible Generar Declaraciones sin Operaciones Generadas.");
    TypedDialog dialog(m, 2008, 1);
    EXPECT_FALSE(DeclarationRules::of(*m.dm).newDeclaration(dialog));
    EXPECT_EQ(dialog.dialogs, 0);
    EXPECT_EQ(Stored(m).declarations(), 0);
}

TEST(NewDeclaration, IncompletePeriodKeepsTheDialogOpen) {
    DeclarationModule m(fixtures::pendingOperationRows());
    m.dialogs.expect("Atención", "Datos del Anticipo están Incompletos, Revise.");
    auto& rules = DeclarationRules::of(*m.dm);
    // A row with a year but no anticipo: acceptDialog warns, returns false and clears closes so
    // the dialog stays open.
    m.dm->TDecl_juradas->append();
    m.dm->TDecl_juradas->field("Anio").setValue(Value(2008));
    bool closes = true;
    EXPECT_FALSE(rules.acceptDialog(closes));
    EXPECT_FALSE(closes);
    // cancel drops the half-filled row that the test itself appended.
    m.dm->TDecl_juradas->cancel();
}

TEST(NewDeclaration, AFailedStampingLeavesNoDeclaration) {
    DeclarationModule m(fixtures::pendingOperationRows());
    // The engine fails in the middle of the unit of work: after the declaration row went in,
    // while the operations are being stamped.
    store::Connection& conn = m.dm->database().connection(store::Group::Agent);
    // The temporary trigger exists only on this connection and aborts any update of TOperaciones;
    // the Stored connection is not affected by it. The counts that follow show the declaration row
    // and the stamping being undone together.
    conn.exec(QStringLiteral("CREATE TEMP TRIGGER falla BEFORE UPDATE ON %1 BEGIN SELECT "
                             "RAISE(ABORT, 'falla inyectada'); END")
                  .arg(m.dm->database().qualifiedName(store::tableDef("TOperaciones"))));
    TypedDialog dialog(m, 2008, 1);
    // The engine's error reaches the caller as EngineError.
    EXPECT_THROW(DeclarationRules::of(*m.dm).newDeclaration(dialog), store::EngineError);
    Stored stored(m);
    EXPECT_EQ(stored.declarations(), 1);
    EXPECT_EQ(stored.pending(), 3);
    // The screens see the files as they are.
    EXPECT_EQ(m.dm->TDecl_juradas->recordCount(), 1);
    EXPECT_FALSE(m.dm->TDecl_juradas->isEditing());

    // Once the fault is gone the same declaration goes through whole.
    conn.exec(QStringLiteral("DROP TRIGGER temp.falla"));
    EXPECT_TRUE(DeclarationRules::of(*m.dm).newDeclaration(dialog));
    EXPECT_EQ(stored.declarations(), 2);
    EXPECT_EQ(stored.stamped(2008, 1), 3);
}

// EXPECT_EXIT runs the block in a child process. The registered SQL function calls _exit(3) when
// the trigger fires, so the child ends with no commit and no destructors. The parent then reads
// the files as the death left them.
TEST(NewDeclarationDeathTest, AProcessKilledBetweenTheTwoWritesLeavesTheOldState) {
    DeclarationModule m(fixtures::pendingOperationRows());
    // The child process dies as the stamping starts, the declaration row already written.
    EXPECT_EXIT(
        {
            store::Connection& conn = m.dm->database().connection(store::Group::Agent);
            sqlite3_create_function(
                conn.handle(), "morir", 0, SQLITE_UTF8, nullptr,
                [](sqlite3_context*, int, sqlite3_value**) { _exit(3); }, nullptr, nullptr);
            conn.exec(QStringLiteral("CREATE TEMP TRIGGER morir BEFORE UPDATE ON %1 BEGIN SELECT "
                                     "morir(); END")
                          .arg(m.dm->database().qualifiedName(store::tableDef("TOperaciones"))));
            TypedDialog dialog(m, 2008, 1);
            DeclarationRules::of(*m.dm).newDeclaration(dialog);
        },
        ::testing::ExitedWithCode(3), "");
    // The parent never ran the block, so what it reads is only what the child wrote to the files.
    Stored stored(m);
    EXPECT_EQ(stored.declarations(), 1);
    EXPECT_EQ(stored.pending(), 3);
}

// Two declarations: 12/2007 (total withheld 0.50) holding only an annulled operation, and
// 3/2006 (total 0) holding none.
struct TwoDeclarations : DeclarationModule {
    TwoDeclarations()
        : DeclarationModule(rows()), rules(DeclarationRules::of(*dm)), d(*dm->TDecl_juradas) {}
    static Rows rows() {
        auto rows = fixtures::pendingOperationRows();
        // Appends declaration 3/2006 with zero totals to the last table of the rows.
        rows.back().second += "1,2006,3,0,0,0\n";
        return rows;
    }
    // Both references point into dm, which the base class owns, and they are bound once when the
    // fixture is built.
    DeclarationRules& rules;
    store::Table& d;
};

TEST(DeleteDeclaration, OnlyWithoutOperationsAndConfirmed) {
    TwoDeclarations m;
    DeclarationRules& rules = m.rules;
    store::Table& d = m.d;

    // Both were exported; a deletion takes its declaration's mark along, a refusal keeps it.
    declarations::recordExport(m.dm->database(), 1, 2007, 12, QDate(2008, 1, 10));
    declarations::recordExport(m.dm->database(), 1, 2006, 3, QDate(2006, 4, 10));

    // 12/2007 holds only an annulled operation, which still belongs to it.
    ASSERT_TRUE(d.locate("Anio", Value(2007)));
    // Even after the user confirms, a declaration holding an operation is refused with the notice.
    m.dialogs.expectConfirm(ports::Confirmation::Panel4, true);
    m.dialogs.expectNotice(ports::Notice::MElimDeclaracion);
    EXPECT_FALSE(rules.deleteDeclaration());

    ASSERT_TRUE(d.locate("Anio", Value(2006)));
    // A No leaves the declaration; the Yes that follows deletes it.
    m.dialogs.expectConfirm(ports::Confirmation::Panel4, false);
    EXPECT_FALSE(rules.deleteDeclaration());
    m.dialogs.expectConfirm(ports::Confirmation::Panel4, true);
    EXPECT_TRUE(rules.deleteDeclaration());
    EXPECT_EQ(Stored(m).declarations(), 1);
    EXPECT_TRUE(rules.hasDeclarations());
    // Deleting 3/2006 removed its export mark, while the refused 12/2007 keeps its own.
    EXPECT_EQ(declarations::exportedMonths(m.dm->database(), 1, 2006), (std::map<int, QDate>()));
    EXPECT_EQ(declarations::exportedMonths(m.dm->database(), 1, 2007),
              (std::map<int, QDate>{{12, QDate(2008, 1, 10)}}));
}

TEST(DeclarationFields, AmountOnAccountAndFormWithoutMovements) {
    TwoDeclarations m;
    DeclarationRules& rules = m.rules;
    store::Table& d = m.d;
    ASSERT_TRUE(d.locate("Anio", Value(2007)));
    // 12/2007 has an operation, so its form can be generated.
    EXPECT_TRUE(rules.canGenerateForm());
    d.edit();
    m.dialogs.expectNotice(ports::Notice::MMontoCuentaSuperior);
    // An amount on account above the total withheld (0.51 > 0.50) gives the notice and throws
    // Abort, and the field stays null; an amount equal to the total is accepted.
    EXPECT_THROW(d.field("Monto_a_cuenta").setValue(Value(0.51)), store::Abort);
    EXPECT_TRUE(d.field("Monto_a_cuenta").isNull());
    d.field("Monto_a_cuenta").setValue(Value(0.5));
    d.cancel();

    ASSERT_TRUE(d.locate("Anio", Value(2006)));
    // 3/2006 has no operations, so the form is refused with a message.
    m.dialogs.expect("Atención", "No es Posible Generar una Declaración sin Movimientos.");
    EXPECT_FALSE(rules.canGenerateForm());
}

} // namespace
