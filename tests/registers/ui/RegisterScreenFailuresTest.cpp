// SPDX-License-Identifier: GPL-3.0-or-later
// Engine failures while the register screens are in use: each is told in Spanish and the
// screen carries on, instead of escaping from a Qt slot or event handler and ending the
// program.
#include "fixtures/TestDatabase.h"
#include "registers/ui/RegisterScreenFixture.h"
#include "registers/ui/TFAgente.h"
#include "registers/ui/TFContribuyentes.h"
#include "registers/ui/TFPadronRetenidos.h"
#include "store/Database.h"
#include "store/TDModulo.h"
#include "ui_fixtures/ScreenHarness.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using fixtures::control;
using registers::ui::TFAgente;
using registers::ui::TFContribuyentes;
using registers::ui::TFPadronRetenidos;

namespace {

const QString kBusy = QString::fromUtf8(store::kBusyMessage);

// Another program that holds the files of one group in an exclusive transaction: every read
// of them fails while it lives.
class AnotherProgram {
public:
    AnotherProgram(const QString& dir, store::Group group) : db_(dir), group_(group) {
        db_.open();
        db_.connection(group_).exec(QStringLiteral("BEGIN EXCLUSIVE"));
        // The screens give up at once rather than after the program's wait.
        store::setBusyWait(0);
    }
    ~AnotherProgram() {
        store::setBusyWait(wait_);
        db_.connection(group_).exec(QStringLiteral("ROLLBACK"));
    }

private:
    int wait_ = store::busyWait();
    store::Database db_;
    store::Group group_;
};

struct Register : registertest::RegisterScreen {
    QTableWidget& grid() { return control<QTableWidget>(*screen, "DBGrid1"); }
    bool rowButtonsEnabled() {
        return control<QPushButton>(*screen, "BEliminar").isEnabled() ||
               control<QPushButton>(*screen, "BModificar").isEnabled();
    }
};

TEST(RegisterScreenFailures, RegisterShownWithItsTableClosedSaysSoAndOffersNoRow) {
    // As the program stands when the tables could not be opened again after maintenance.
    Register r;
    r.dm->TRetenidos->close();
    r.dialogs.expectError(QStringLiteral("La tabla TRetenidos no está abierta."));
    EXPECT_NO_THROW(r.screen->FormActivate());
    EXPECT_EQ(r.grid().rowCount(), 0);
    EXPECT_FALSE(r.rowButtonsEnabled());
}

TEST(RegisterScreenFailures, RegisterWhoseRowsCannotBeReadIsToldAndStaysUsable) {
    Register r;
    r.screen->FormActivate();
    ASSERT_EQ(r.grid().rowCount(), 2);
    {
        const AnotherProgram other(r.db.dir(), store::Group::Agent);
        // Choosing a row in the grid moves the table to it.
        r.dialogs.expectError(kBusy);
        EXPECT_NO_THROW(r.grid().setCurrentCell(1, 0));
        // Showing the register again lists nothing it cannot read.
        r.dialogs.expectError(kBusy);
        EXPECT_NO_THROW(r.screen->FormActivate());
        EXPECT_EQ(r.grid().rowCount(), 0);
    }
    // Once the files are free the register reads and follows the grid again.
    r.screen->FormActivate();
    ASSERT_EQ(r.grid().rowCount(), 2);
    r.grid().setCurrentCell(1, 0);
    EXPECT_EQ(r.dm->TRetenidos->field(QStringLiteral("Razon_social")).asText(),
              QStringLiteral("GOMEZ ANA"));
}

TEST(RegisterScreenFailures, AgentScreenWithoutItsListOfKindsStillShowsTheAgent) {
    fixtures::TestModule m;
    m.db.load("TActividades_Agentes", "Codigo_actividad,Descripcion\n01,ENCARGADO DE REGISTRO\n");
    m.db.load("TAgentes", "Agente_id,Codigo_actividad,Razon_social,Cuit\n7,01,REGISTRO 1,"
                          "20123456786\n");
    m.create();
    TFAgente screen(*m.dm);
    const AnotherProgram other(m.db.dir(), store::Group::Reference);
    m.dialogs.expectError(kBusy);
    EXPECT_NO_THROW(screen.FormActivate());
    EXPECT_EQ(control<QLineEdit>(screen, "DBERazonAgente").text(), QStringLiteral("REGISTRO 1"));
    EXPECT_EQ(control<QComboBox>(screen, "DBLookupComboBox1").count(), 0);
}

} // namespace
