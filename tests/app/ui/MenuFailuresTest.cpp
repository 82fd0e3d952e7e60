// SPDX-License-Identifier: GPL-3.0-or-later
// Failures under the main window's menu and start-up: told in Spanish, never left to escape
// from the menu's slots into Qt's event loop, and the tables left as they were.
#include "app/ui/TFPrincipal.h"
#include "fixtures/TestDatabase.h"
#include "ports/ArchiveTools.h"
#include "store/TDModulo.h"
#include "ui_fixtures/ScreenHarness.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>

using shell::MenuEntry;

namespace {

struct Menu : fixtures::TestModule {
    ports::BuiltInArchiver tools;
    std::unique_ptr<app::TFPrincipal> principal;
    Menu() {
        principal = std::make_unique<app::TFPrincipal>();
        create();
        principal->bind(*dm, tools);
    }
    void trigger(const char* component) { principal->entry(QLatin1String(component))->trigger(); }
};

TEST(MenuFailures, WhatAnEntryLetsEscapeIsToldAndARefusalIsSilent) {
    Menu m;
    m.principal->setEntryAction(QStringLiteral("SoftwareAuxiliar1"), [] {
        throw store::EngineError(QStringLiteral("No se pudo iniciar el instalador."));
    });
    m.principal->setEntryAction(QStringLiteral("Acercade1"), [] { throw store::Abort{}; });
    m.dialogs.expectError(QStringLiteral("No se pudo iniciar el instalador."));
    EXPECT_NO_THROW(m.trigger("SoftwareAuxiliar1"));
    EXPECT_NO_THROW(m.trigger("Acercade1"));
}

TEST(MenuFailures, AFailedDateCheckIsToldAndTheStartUpGoesOn) {
    Menu m; // no agent yet
    m.principal->setDateCheck([] {
        throw store::EngineError(QStringLiteral("No se pudo cambiar la fecha del equipo."));
    });
    m.dialogs.expectError(QStringLiteral("No se pudo cambiar la fecha del equipo."));
    EXPECT_NO_THROW(m.principal->FormActivate());
    EXPECT_TRUE(m.principal->startupDone());
    // The sequence ran: without an agent the declarations wait for it.
    EXPECT_FALSE(m.principal->entryEnabled(MenuEntry::DeclaracionesJuradas1));
    EXPECT_TRUE(m.principal->entryEnabled(MenuEntry::DatosdelAgente1));
}

TEST(MenuFailures, MaintenanceRefusedByAPendingRowLeavesEveryTableOpen) {
    Menu m;
    QDialog repair;
    m.principal->setDatabaseScreen(QStringLiteral("RepararBasedeDatos1"), repair);
    // A party row left half-entered, without its required number: closing the tables must
    // post it, and the engine refuses.
    store::Table& parties = *m.dm->TRetenidos;
    parties.append();
    parties.field(QStringLiteral("Razon_social")).setValue(QStringLiteral("A MEDIAS"));
    m.dialogs.expectError(QStringLiteral("El campo 'Cuit_doc' debe tener un valor."));
    fixtures::ModalDriver modals; // the repair screen must not show
    m.trigger("RepararBasedeDatos1");
    EXPECT_TRUE(modals.done());
    for (store::Table* t : m.dm->openOrder())
        EXPECT_TRUE(t->isOpen()) << t->name().toStdString();
    parties.cancel();
}

} // namespace
