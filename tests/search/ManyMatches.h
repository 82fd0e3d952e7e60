// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Operations enough for a search to find more than a page: 600 of agent 1, entered out of
// date order, three or more on most days, and 10 of agent 2 that are never found.
//  - every operation has one of parties 1 to 30; parties 1 to 10 are "SOSA ...", so a third
//    of the operations name a SOSA;
//  - every fifth also has party 31, "MEDIANA ROSA";
//  - operations 7, 300 and 555 also have party 32, "RAREZA UNICA";
//  - every fiftieth is annulled; three in four of the rest are declared in 03/2019.
#include "fixtures/DeclarationData.h"
#include "search/SearchAgents.h"

#include <QDate>
#include <QString>

#include <utility>
#include <vector>

namespace fixtures {

inline std::vector<std::pair<QString, QByteArray>> manyMatchesRows() {
    QByteArray ops = kOperationColumns;
    QByteArray links = kPartyColumns;
    const auto operation = [&](int id, int agent) {
        const QString date = QDate(2018, 1, 1).addDays((id * 7) % 200).toString("dd/MM/yyyy");
        const bool annulled = id % 50 == 0;
        const bool declared = !annulled && id % 4 != 0;
        ops += QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%6,,,0000001,,,,,,,,1000,0,100,1.5,0,0,%8,0,"
                              "0,%8\n")
                   .arg(id)
                   .arg(agent)
                   .arg(declared ? "2019" : "", declared ? "3" : "")
                   .arg(5000 + id)
                   .arg(date, annulled ? "S" : "N")
                   .arg(QString::number(id % 97 + 0.25, 'f', 2))
                   .toUtf8();
        links += QStringLiteral("%1,%2,S\n").arg(id).arg(id % 30 + 1).toUtf8();
        if (id % 5 == 0) links += QStringLiteral("%1,31,S\n").arg(id).toUtf8();
    };
    for (int id = 1; id <= 600; ++id)
        operation(id, 1);
    for (int id = 601; id <= 610; ++id)
        operation(id, 2);
    links += "7,32,S\n300,32,S\n555,32,S\n";
    QByteArray parties = kRetenidoColumns;
    for (int p = 1; p <= 30; ++p)
        parties += QStringLiteral("%1,%2 %3,D,%4,,,,,S\n")
                       .arg(p)
                       .arg(p <= 10 ? "SOSA" : "OTRO")
                       .arg(p)
                       .arg(10000000 + p)
                       .toUtf8();
    parties += "31,MEDIANA ROSA,D,20000031,,,,,S\n32,RAREZA UNICA,D,20000032,,,,,S\n";
    return {{"TAgentes", kSearchAgents},
            {"TActividades", kSearchActs},
            {"TOperaciones", ops},
            {"TRetenidos", parties},
            {"TIntervinientes", links},
            {"TDecl_juradas", "Agente_id,Anio,Anticipo,Rectificativa,Total_sujeto_retencion,"
                              "Total_retenido\n1,2019,3,0,0,0\n2,2019,3,0,0,0\n"}};
}

} // namespace fixtures
