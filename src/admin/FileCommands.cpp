// SPDX-License-Identifier: GPL-3.0-or-later
// Checks of single table files, run by the program in a child process.
#include "admin/AdminCommands.h"

#include "store/Catalog.h"
#include "store/Database.h"
#include "store/OutsideFile.h"

namespace admin {

namespace {

// Several files are checked by one child, so that a restore pays one start-up; each is named
// before its check, so that the caller knows which one a crash or a hang belongs to.
int verifyFile(const Arguments& a, QTextStream& out, QTextStream&) {
    if (a.positional.size() < 3 || a.positional.size() % 2 == 0)
        throw UsageError("cantidad de argumentos incorrecta");
    for (qsizetype i = 1; i < a.positional.size(); i += 2) {
        const QString& path = a.positional[i + 1];
        out << store::kCheckingPrefix << path << "\n";
        out.flush();
        store::Database::verifyFile(path, store::tableDef(a.positional[i]), true);
    }
    out << "ok\n";
    return 0;
}

const Registration
    kVerifyFile(QStringLiteral("verificar-archivo"),
                {verifyFile,
                 {},
                 "  tramvel-admin verificar-archivo TABLA ARCHIVO [TABLA ARCHIVO ...]\n",
                 "Comprueba archivos de tabla. Lo hace como el programa con todo archivo que "
                 "llega de afuera y escribe ok o el motivo del primer rechazo."});

} // namespace

} // namespace admin
