#pragma once

#include "fixtures/TestDatabase.h"
#include "registers/ui/TFContribuyentes.h"
#include "registers/ui/TFPadronRetenidos.h"
#include "store/TDModulo.h"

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

} // namespace registertest
