// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/Application.h"

#include "app/ui/TFAcercaDe.h"
#include "app/ui/TFActualizoFecha.h"
#include "app/ui/TFAtencion.h"
#include "app/ui/TFMensajes.h"
#include "app/ui/TFPrincipal.h"
#include "common/ui/ScreenParts.h"
#include "declarations/DeclarationRules.h"
#include "declarations/ui/TFAlta_Declaraciones_Juradas.h"
#include "declarations/ui/TFDeclaraciones_Mensuales.h"
#include "declarations/ui/TFProgresoDisco.h"
#include "declarations/ui/TFResumenAnual.h"
#include "maintenance/BackupRules.h"
#include "maintenance/ui/BackupReminder.h"
#include "maintenance/ui/TFActualizacion_Sistema.h"
#include "maintenance/ui/TFCopia_Respaldo.h"
#include "maintenance/ui/TFRecuperar_Backup.h"
#include "maintenance/ui/TFReparacion.h"
#include "operation_register/ui/TFActualizarOperaciones.h"
#include "operation_register/ui/TFAlta_Oper.h"
#include "operation_register/ui/TFAnularComprobante.h"
#include "operation_register/ui/TFCambioDatosOperacion.h"
#include "operations/OperationRules.h"
#include "operations/PartyRules.h"
#include "operations/ui/TFNew_Operaciones.h"
#include "operations/ui/TFPartes.h"
#include "operations/ui/TFPartesOperacion.h"
#include "registers/RegisterRules.h"
#include "registers/ui/TFActividades.h"
#include "registers/ui/TFAgente.h"
#include "registers/ui/TFContribuyentes.h"
#include "registers/ui/TFPadronRetenidos.h"
#include "reports/ui/Previews.h"
#include "reports/ui/QtReportPrinter.h"
#include "reports/ui/TFGenerar_Informes.h"
#include "search/ui/TFConsulta.h"
#include "shell/SoftwareAuxiliar.h"
#include "store/TDModulo.h"

namespace app {

Application::Application(const QString& programDir, store::EngineConfig config,
                         const ports::ArchiveTools& tools, ports::Clock* machineClock) {
    // 1. The main window: creating it fixes the number and date formats, before the data
    //    module reads its parameters.
    principal_ = std::make_unique<TFPrincipal>();
    QWidget* owner = principal_.get();

    // 2. The screens created before the data module, in this order. A screen of a subsystem
    //    still to come takes its place in the list when it lands:
    //    TFAgente            -> principal_->setAgentScreen(*agente)
    //    TFDeclaraciones_Mensuales -> setScreen("Administracin2", ...)
    //    TFAlta_Declaraciones_Juradas
    //    TFPadronRetenidos   -> setScreen("PadrondeRetenidos2", ...)
    //    TFContribuyentes
    mensajes_ = new TFMensajes(owner);
    atencion_ = new TFAtencion(owner);
    //    TFPartes, TQRDeclaracionJurada, TFNew_Operaciones, TFGenerar_Informes, TFProgresoDisco
    dialogs_.setScreens(*atencion_, *mensajes_);

    // 3. The data module: registers the database, opens every table, loads the parameters.
    dm_ = std::make_unique<store::TDModulo>(dialogs_, programDir, std::move(config));
    //    Each subsystem installs its rule set on the data module here. The operation rules
    //    drive the entry and register screens once those exist (setEntryView,
    //    setRegisterView).
    dm_->install<operations::OperationRules>();
    dm_->install<operations::PartyRules>();
    dm_->install<registers::RegisterRules>();
    dm_->install<declarations::DeclarationRules>();
    principal_->bind(*dm_, tools);
    mensajes_->bind(*dm_);
    atencion_->bind(*dm_);
    //    The agent and register screens of step 2 bind to the data module as they are made,
    //    so they are made here, once it exists.
    auto* agente = new registers::ui::TFAgente(*dm_, owner);
    principal_->setAgentScreen(*agente);
    auto* alta = new declarations::ui::TFAlta_Declaraciones_Juradas(*dm_, owner);
    auto* declaraciones = new declarations::ui::TFDeclaraciones_Mensuales(*dm_, *alta, owner);
    principal_->setScreen(QStringLiteral("Administracin2"), *declaraciones);
    auto* disco = new declarations::ui::TFProgresoDisco(*dm_, owner);
    declaraciones->setReportSelection(new reports::TFGenerar_Informes(*dm_, *disco, owner));
    auto* contribuyentes = new registers::ui::TFContribuyentes(*dm_, owner);
    auto* padron = new registers::ui::TFPadronRetenidos(*dm_, *contribuyentes, owner);
    principal_->setScreen(QStringLiteral("PadrondeRetenidos2"), *padron);

    // 4. The screens created after the data module, in this order:
    auto* reparacion = new maintenance::ui::TFReparacion(*dm_, owner);
    principal_->setDatabaseScreen(QStringLiteral("RepararBasedeDatos1"), *reparacion);
    auto* copia = new maintenance::ui::TFCopia_Respaldo(*dm_, clock_, owner);
    principal_->setDatabaseScreen(QStringLiteral("GenerarCopiadeRespaldo1"), *copia);
    // The restore screen closes and reopens the tables itself and then sets the menu.
    auto* recuperar = new maintenance::ui::TFRecuperar_Backup(*dm_, *principal_, owner);
    principal_->setScreen(QStringLiteral("RecuperarDesdeCopiadeRespaldo1"), *recuperar);
    auto* actualizacion = new maintenance::ui::TFActualizacion_Sistema(*dm_, owner);
    principal_->setUpdateScreen(*actualizacion);
    //    TFPartesOperacion, then the entry screen and the parties list that use it; the
    //    operations register below opens them.
    auto* partesOperacion = new operations::ui::TFPartesOperacion(*dm_, *padron, owner);
    printer_ = std::make_unique<reports::QtReportPrinter>(*dm_, owner);
    declaraciones->setYearSummary(new declarations::ui::TFResumenAnual(*dm_, *printer_, owner));
    nuevasOperaciones_ =
        new operations::ui::TFNew_Operaciones(*dm_, *partesOperacion, *printer_, owner);
    auto* partes = new operations::ui::TFPartes(*dm_, owner);
    auto* actividades = new registers::ui::TFActividades(*dm_, owner);
    principal_->setScreen(QStringLiteral("Informe1"), *actividades);
    //    TQRDetActividades
    // The main window holds every dialog it opens.
    common::sizeToHold(*principal_, {agente, contribuyentes, padron, actividades});
    acercaDe_ = new TFAcercaDe(owner);
    principal_->setScreen(QStringLiteral("Acercade1"), *acercaDe_);
    auto* anular = new operation_register::ui::TFAnularComprobante(*dm_, owner);
    altaOper_ = new operation_register::ui::TFAlta_Oper(*dm_, *nuevasOperaciones_, *partes, *padron,
                                                        *anular, owner);
    principal_->setScreen(QStringLiteral("Operaciones2"), *altaOper_);
    altaOper_->setReportPreview([this](QWidget* parent, bool annulled) {
        reports::previewPendingOperations(*dm_, annulled, parent);
    });
    //    TQRReport_Compro
    principal_->setScreen(QStringLiteral("ConsultarOperaciones1"),
                          *new search::ui::TFConsulta(*dm_, *printer_, owner));
    if (machineClock) {
        auto* fecha = new TFActualizoFecha(*machineClock, dialogs_, owner);
        principal_->setDateCheck([fecha] { fecha->exec(); });
    }
    principal_->setEntryAction(QStringLiteral("SoftwareAuxiliar1"), [this, &tools] {
        shell::SoftwareAuxiliar(dialogs_, tools, launcher_, *principal_)
            .run(dm_->databaseDirectory());
    });
    //    TQRDetSoloOperacionesNULL, TQRDetSoloOperaciones
    auto* actualizar = new operation_register::ui::TFActualizarOperaciones(
        *dm_, *new operation_register::ui::TFCambioDatosOperacion(*dm_, owner), owner);
    declaraciones->setPendingOperationsScreen(actualizar);

    // The last backup: on the status line at all times, and asked for when it is due as the
    // program closes (and after every export run, by the export screen itself).
    principal_->setCloseCheck([this] { maintenance::ui::remindBackup(*dm_); });
    principal_->setBackupStatus([this] {
        const maintenance::BackupStatus s = maintenance::backupStatus(*dm_, dm_->clock().today());
        return TFPrincipal::StatusLine{s.text, s.due};
    });
}

Application::~Application() = default;

} // namespace app
