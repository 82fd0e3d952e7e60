// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/ui/QtDialogs.h"
#include "ports/ArchiveTools.h"
#include "ports/Clock.h"
#include "ports/Launcher.h"
#include "store/EngineConfig.h"

#include <memory>

namespace operations::ui {
class TFNew_Operaciones;
}
namespace operation_register::ui {
class TFAlta_Oper;
}
namespace reports {
class QtReportPrinter;
}
namespace store {
class TDModulo;
}

namespace app {

class TFAcercaDe;
class TFAtencion;
class TFMensajes;
class TFPrincipal;

// The program: the main window, every screen and the data module, each created once in a fixed
// order and kept until the program ends. Screens are children of the main window, so they are
// centred on it and go with it.
class Application {
public:
    // `machineClock` is the clock the date check of every start reads and sets; without one
    // (tests of other screens) the start offers no date check.
    Application(const QString& programDir, store::EngineConfig config,
                const ports::ArchiveTools& tools, ports::Clock* machineClock = nullptr);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    TFPrincipal& principal() { return *principal_; }
    store::TDModulo& dataModule() { return *dm_; }
    common::QtDialogs& dialogs() { return dialogs_; }
    TFAtencion& atencion() { return *atencion_; }
    TFMensajes& mensajes() { return *mensajes_; }
    TFAcercaDe& acercaDe() { return *acercaDe_; }
    // The operation entry, which the operations register opens for a new operation.
    operations::ui::TFNew_Operaciones& nuevasOperaciones() { return *nuevasOperaciones_; }
    // The operations register of "&Operaciones"; the printed list plugs in through it.
    operation_register::ui::TFAlta_Oper& altaOper() { return *altaOper_; }

private:
    // Declared so that they are destroyed in the reverse of their needs: the screens (with the
    // main window) first, then the data module, then the dialogs it reports through.
    common::QtDialogs dialogs_;
    ports::SystemClock clock_;
    ports::ProcessLauncher launcher_;
    std::unique_ptr<store::TDModulo> dm_;
    std::unique_ptr<TFPrincipal> principal_;
    TFMensajes* mensajes_ = nullptr;
    TFAtencion* atencion_ = nullptr;
    TFAcercaDe* acercaDe_ = nullptr;
    std::unique_ptr<reports::QtReportPrinter> printer_;
    operations::ui::TFNew_Operaciones* nuevasOperaciones_ = nullptr;
    operation_register::ui::TFAlta_Oper* altaOper_ = nullptr;
};

} // namespace app
