// SPDX-License-Identifier: GPL-3.0-or-later
// tramvel-admin resumen: what it refuses before it reads the year.
#include "fixtures/AdminRun.h"
#include "fixtures/DeclarationData.h"
#include "fixtures/YearData.h"

#include <gtest/gtest.h>

namespace {

using fixtures::runAdmin;

TEST(ResumenCommand, RefusesAWrongLineAndAYearWithoutOperations) {
    fixtures::TestDatabase db;
    fixtures::loadDeclarationRows(db, fixtures::yearRows());
    const QStringList base{"resumen", "--dir", db.dir()};
    const struct {
        QStringList args;
        const char* said;
        int status;
    } cases[] = {
        {{}, "falta la opción --anio", 1},
        {{"--anio", "dos mil"}, "--anio debe ser un número entero", 1},
        {{"--anio", "19"}, "--anio debe ser un año de cuatro cifras", 1},
        {{"--anio", "2019", "--csv", "--pdf", "x.pdf"}, "--csv y --pdf no van juntas", 1},
        {{"--anio", "2017"}, "el año 2017 no tiene operaciones del agente.", 1},
    };
    for (const auto& c : cases) {
        const fixtures::AdminRun r = runAdmin(base + c.args);
        SCOPED_TRACE(c.args.join(' ').toStdString());
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.said))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
}

} // namespace
