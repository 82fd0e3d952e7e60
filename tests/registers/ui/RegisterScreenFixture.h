// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fixtures/TestDatabase.h"
#include "registers/ui/TFContribuyentes.h"
#include "registers/ui/TFPadronRetenidos.h"
#include "store/TDModulo.h"
#include "ui_fixtures/ScreenHarness.h"

#include <QLineEdit>

#include <functional>
#include <memory>

namespace registertest {

// Two withheld parties: Gomez (a D.N.I.) and Acosta (a valid CUIT).
inline const QByteArray kParties =
    "Retenido_id,Razon_social,Tipo_doc,Cuit_doc,Domicilio,Cp,Localidad,Provincia,Importado\n"
    "1,GOMEZ ANA,D,12345678,BELGRANO 5,2000,ROSARIO,SANTA FE,S\n"
    "2,ACOSTA JUAN,C,20123456786,SAN MARTIN 10,2000,ROSARIO,SANTA FE,S\n";

// The register screen with its party screen, over a module whose TRetenidos holds `parties`;
// `prepare` loads any further rows before the module opens.
struct RegisterScreen : fixtures::TestModule {
    explicit RegisterScreen(const QByteArray& parties = kParties,
                            const std::function<void(fixtures::TestDatabase&)>& prepare = {}) {
        db.load("TRetenidos", parties);
        if (prepare) prepare(db);
        create();
        party = std::make_unique<registers::ui::TFContribuyentes>(*dm);
        screen = std::make_unique<registers::ui::TFPadronRetenidos>(*dm, *party);
    }
    std::unique_ptr<registers::ui::TFContribuyentes> party;
    std::unique_ptr<registers::ui::TFPadronRetenidos> screen;
};

// The clerk types an invalid CUIT into `field` and switches to another window to copy the
// next value; `save` pressed meanwhile shows the CUIT notice and the screen stays, the focus on
// the number. Back on the screen, `valid` is typed and `save` pressed again.
inline void saveACuitLeftForAnotherWindow(QWidget& w, fixtures::ScriptedDialogs& dialogs,
                                          const char* field, const char* save, const char* valid) {
    auto& number = fixtures::control<QLineEdit>(w, QLatin1String(field));
    number.clear();
    fixtures::typeInto(w, QLatin1String(field), QStringLiteral("20123456787"));
    {
        const fixtures::AnotherWindowActive elsewhere(w);
        dialogs.expectNotice(ports::Notice::MCuit_Invalido);
        fixtures::click(w, QLatin1String(save));
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.focusWidget(), &number);
    }
    number.clear();
    fixtures::typeInto(w, QLatin1String(field), QString::fromLatin1(valid));
    fixtures::click(w, QLatin1String(save));
}

} // namespace registertest
