// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The two agents of the search's fixtures (agent 2's operations must never be found for
// agent 1) and the acts their operations name.
#include <QByteArray>

namespace fixtures {

inline const QByteArray kSearchAgents =
    "Agente_id,Codigo_actividad,Razon_social,Cuit,Domicilio_fiscal,Cp_fiscal,Localidad_fiscal,"
    "Provincia_fiscal,Exento_de_minimo\n"
    "1,0000001,REGISTRO SECCIONAL 1,20000000001,SAN MARTIN 123,5400,SAN JUAN,SAN JUAN,N\n"
    "2,0000001,REGISTRO SECCIONAL 2,20000000028,LAPRIDA 9,5400,SAN JUAN,SAN JUAN,N\n";

inline const QByteArray kSearchActs =
    "Codigo_actividad,Descripcion,Alicuota,Minimo,Divisible,Carga_manual,Periodo_desde,"
    "Periodo_hasta,Tipo\n"
    "0000001,Transferencia,1.5,50,N,N,200001,,A\n"
    "0000005,Dos por ciento,2,0,N,N,199001,,O\n";

} // namespace fixtures
