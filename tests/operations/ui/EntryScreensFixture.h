// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fixtures/PartyEntry.h"
#include "operations/ui/TFNew_Operaciones.h"
#include "operations/ui/TFPartesOperacion.h"
#include "registers/ui/TFContribuyentes.h"
#include "registers/ui/TFPadronRetenidos.h"
#include "reports/ReportTestSupport.h"
#include "ui_fixtures/ScreenHarness.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <memory>

namespace entrytest {

// The entry screen with its party dialog and the register behind it, over the acts, parties
// and brands of fixtures::PartyEntry, printing into a recording printer.
struct EntryScreens : fixtures::PartyEntry {
    EntryScreens()
        : PartyEntry(QDate(2026, 6, 15),
                     {{QStringLiteral("TActividades"), fixtures::kActsWithContract},
                      {QStringLiteral("TMarcas_Modelos"),
                       "COD_MARCA_MOD,DESCRIPCION\nFIA-PAL,FIAT PALIO\nVW-GOL,VOLKSWAGEN GOL\n"}}) {
        party = std::make_unique<registers::ui::TFContribuyentes>(*dm);
        padron = std::make_unique<registers::ui::TFPadronRetenidos>(*dm, *party);
        partes = std::make_unique<operations::ui::TFPartesOperacion>(*dm, *padron);
        screen = std::make_unique<operations::ui::TFNew_Operaciones>(*dm, *partes, printer);
    }

    // Starts a new operation as the register does and runs `handlers` on the entry screen
    // and the modal windows it opens, in order.
    int run(std::initializer_list<fixtures::ModalDriver::Handler> handlers) {
        fixtures::ModalDriver modals;
        for (const auto& h : handlers)
            modals.then(h);
        const int result = screen->nuevaOperacion();
        EXPECT_TRUE(modals.done());
        return result;
    }

    reporttest::RecordingPrinter printer;
    std::unique_ptr<registers::ui::TFContribuyentes> party;
    std::unique_ptr<registers::ui::TFPadronRetenidos> padron;
    std::unique_ptr<operations::ui::TFPartesOperacion> partes;
    std::unique_ptr<operations::ui::TFNew_Operaciones> screen;
};

inline QLineEdit& edit(QWidget& w, const char* name) {
    return fixtures::control<QLineEdit>(w, QLatin1String(name));
}

inline QString shown(QWidget& w, const char* name) {
    return edit(w, name).text();
}

// Types a date into the masked date field from its first position, then Enter.
inline void typeDate(QWidget& w, const QString& digits) {
    QLineEdit& date = edit(w, "DBEdit1");
    date.setFocus(Qt::OtherFocusReason);
    date.home(false);
    QTest::keyClicks(&date, digits);
    fixtures::pressEnter(w);
}

// The party dialog choosing `name` and accepting.
inline fixtures::ModalDriver::Handler choosePartyNamed(const QString& name) {
    return [name](QWidget& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Partes Intervinientes"));
        fixtures::choose(d, "DBLookupComboBox1", name);
        fixtures::click(d, "BBPadron");
    };
}

} // namespace entrytest
