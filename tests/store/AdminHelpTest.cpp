// SPDX-License-Identifier: GPL-3.0-or-later
// tramvel-admin --help and COMANDO --help come from the command registry; wrong names are told.
#include "fixtures/AdminRun.h"
#include "maintenance/Update.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

// The general help is checked against this fixed list of eighteen names. Each name must appear as
// an indented entry in the list, must carry a description rather than only its usage line, and
// must answer its own --help with status 0 and a usage that names it.
TEST(AdminHelp, ListsEveryRegisteredCommandAndDescribesEachFromItsUsage) {
    const fixtures::AdminRun help = fixtures::runAdmin({"--help"});
    EXPECT_EQ(help.status, 0);
    const QString text = QString::fromUtf8(help.out);
    EXPECT_TRUE(text.startsWith("Uso: tramvel-admin COMANDO"));
    const QStringList names = {"init",       "importar",          "exportar-tabla",
                               "parametros", "calcular",          "alta",
                               "monto",      "importe",           "informe",
                               "declarar",   "exportar",          "verificar-dra",
                               "cuit",       "verificar-archivo", "verificar",
                               "reparar",    "actualizar",        "preparar-actualizacion"};
    for (const QString& name : names) {
        // The leading newline, the two spaces and the trailing space tie the match to one entry of
        // the list. Without them, "verificar" would also match inside "verificar-dra" or
        // "verificar-archivo".
        EXPECT_TRUE(text.contains("\n  " + name + " ")) << name.toStdString();
        // Described, not only shown by its usage line (the man page is written from this).
        const QRegularExpression usageOnly("\n  " + QRegularExpression::escape(name) +
                                           " +tramvel-admin ");
        // A name followed only by spaces and then "tramvel-admin " means the entry shows the usage
        // line where a description belongs. The escape keeps any pattern character in a name
        // literal.
        EXPECT_FALSE(usageOnly.match(text).hasMatch()) << name.toStdString();
        const fixtures::AdminRun one = fixtures::runAdmin({name, "--help"});
        EXPECT_EQ(one.status, 0) << name.toStdString();
        EXPECT_TRUE(QString::fromUtf8(one.out).contains("tramvel-admin " + name))
            << name.toStdString();
    }
    // The options of declarar must be listed in exactly this order and wording.
    const QString declarar = QString::fromUtf8(fixtures::runAdmin({"declarar", "--help"}).out);
    EXPECT_TRUE(declarar.contains("Opciones: --dir, --anio, --mes, --hoy"))
        << declarar.toStdString();
    // Every kind an update takes is named where the command is described.
    const QString actualizar = QString::fromUtf8(fixtures::runAdmin({"actualizar", "--help"}).out);
    // Each code from maintenance::updateKinds() must appear in the form " CODE (", so a kind added
    // to the list without a line in the help fails here.
    for (const maintenance::UpdateKind& kind : maintenance::updateKinds())
        EXPECT_TRUE(actualizar.contains(QStringLiteral(" %1 (").arg(kind.code)))
            << kind.code.toStdString();
    // The option every command takes, told once in the general help.
    EXPECT_TRUE(text.contains("con --detalle")) << text.toStdString();
    // --detalle is taken by cuit without changing its answer: 20123456786 still prints only
    // "valido" on stdout with status 0.
    const fixtures::AdminRun detailed = fixtures::runAdmin({"cuit", "--detalle", "20123456786"});
    EXPECT_EQ(detailed.status, 0) << detailed.err.toStdString();
    EXPECT_EQ(detailed.out, "valido\n");
}

// Each wrong command line must exit with status 1, leave stdout empty, and name on stderr both the
// offending command or option and --help.
TEST(AdminHelp, UnknownCommandsAndOptionsAreNamedAndPointToHelp) {
    struct Case {
        QStringList args;
        QString message;
    };
    const Case cases[] = {
        {{"borrar"}, "tramvel-admin: comando desconocido: borrar. Vea «tramvel-admin --help»."},
        {{"cuit", "20123456786", "--dir", "/tmp"},
         "tramvel-admin: opción desconocida para cuit: --dir"},
        {{"alta", "--exento", "S"}, "tramvel-admin: opción desconocida para alta: --exento"},
    };
    for (const Case& c : cases) {
        const fixtures::AdminRun run = fixtures::runAdmin(c.args);
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("--help")) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
    // An empty argument list is its own case: the message says the command is missing rather than
    // unknown.
    const fixtures::AdminRun none = fixtures::runAdmin({});
    EXPECT_EQ(none.status, 1);
    EXPECT_TRUE(none.err.startsWith("tramvel-admin: falta el comando. Vea «tramvel-admin --help»."))
        << none.err.toStdString();
}

} // namespace
