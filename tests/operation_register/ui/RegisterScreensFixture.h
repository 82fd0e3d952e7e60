// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "operation_register/ui/TFActualizarOperaciones.h"
#include "operation_register/ui/TFAlta_Oper.h"
#include "operation_register/ui/TFAnularComprobante.h"
#include "operation_register/ui/TFCambioDatosOperacion.h"
#include "operations/ui/EntryScreensFixture.h"
#include "operations/ui/TFPartes.h"
#include "store/TDModulo.h"

#include <QAbstractItemModel>
#include <QTableView>

namespace registertest {

// Five committed operations of agent 1 and one of another agent: receipt 123 in force with a
// party (tax 300), 7 in force lacking its receipt and plate (tax 150), 8 in force lacking
// only Col02, 9 annulled, 10 already declared, and agent 2's receipt 55.
inline const QByteArray kOperations =
    "Operacion_id,Agente_id,Numero_comprobante,Fecha_operacion,Fecha_actualizacion,Anulado,"
    "Anio,Anticipo,Numero_recibo,Col01,Col02,Tipo_automotor,Codigo_actividad,Desc_actividad,"
    "Base_imponible,Impuesto_sellos,Total_impuesto_retenido\n"
    "1,1,123,10/06/2026,10/06/2026,N,,,0000000555,ABC,123,01,0000001,AUTOMOTOR,10000,300,300\n"
    "2,1,7,11/06/2026,11/06/2026,N,,,,,,01,0000050,CONTRATO,5000,150,150\n"
    "3,1,8,12/06/2026,12/06/2026,N,,,0000000777,XYZ,,01,0000001,AUTOMOTOR,1000,30,30\n"
    "4,1,9,12/06/2026,12/06/2026,S,,,,ABC,1,01,0000001,AUTOMOTOR,1000,40,40\n"
    "5,1,10,01/05/2026,01/05/2026,N,2026,5,0000000888,ABC,2,01,0000001,AUTOMOTOR,1000,50,50\n"
    "6,2,55,12/06/2026,12/06/2026,N,,,0000000999,ABC,3,01,0000001,AUTOMOTOR,1000,60,60\n";

// The register over those operations, with the entry screens, the parties list and the
// annulment screen it opens, and the completing screens of the declarations.
struct RegisterScreens : entrytest::EntryScreens {
    RegisterScreens() {
        db.load(QStringLiteral("TOperaciones"), kOperations);
        db.load(QStringLiteral("TIntervinientes"),
                "Operacion_id,Retenido_id,Impuesto_x_parte,"
                "Total_Impuesto_x_parte\n1,1,300,300\n");
        dm->TOperaciones->refresh();
        dm->TIntervinientes->refresh();
        partesList = std::make_unique<operations::ui::TFPartes>(*dm);
        anular = std::make_unique<operation_register::ui::TFAnularComprobante>(*dm);
        alta = std::make_unique<operation_register::ui::TFAlta_Oper>(*dm, *screen, *partesList,
                                                                     *padron, *anular);
        cambio = std::make_unique<operation_register::ui::TFCambioDatosOperacion>(*dm);
        actualizar =
            std::make_unique<operation_register::ui::TFActualizarOperaciones>(*dm, *cambio);
    }

    std::unique_ptr<operations::ui::TFPartes> partesList;
    std::unique_ptr<operation_register::ui::TFAnularComprobante> anular;
    std::unique_ptr<operation_register::ui::TFAlta_Oper> alta;
    std::unique_ptr<operation_register::ui::TFCambioDatosOperacion> cambio;
    std::unique_ptr<operation_register::ui::TFActualizarOperaciones> actualizar;
};

// The texts of one column of a grid, row by row.
inline QStringList column(QWidget& w, const char* grid, int col) {
    auto& view = fixtures::control<QTableView>(w, QLatin1String(grid));
    QStringList out;
    for (int r = 0; r < view.model()->rowCount(); ++r)
        out << view.model()->index(r, col).data().toString();
    return out;
}

// The text of the selected row's column of a grid; empty when none is selected.
inline QString selected(QWidget& w, const char* grid, int col) {
    auto& view = fixtures::control<QTableView>(w, QLatin1String(grid));
    const QModelIndex at = view.currentIndex();
    return at.isValid() ? view.model()->index(at.row(), col).data().toString() : QString();
}

} // namespace registertest
