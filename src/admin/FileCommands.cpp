// Checks of single table files, run by the program in a child process.
#include "admin/AdminCommands.h"

#include "store/Catalog.h"
#include "store/Database.h"

namespace admin {

namespace {

int verifyFile(const Arguments& a, QTextStream& out, QTextStream&) {
    if (a.positional.size() != 3) throw UsageError("cantidad de argumentos incorrecta");
    store::Database::verifyFile(a.positional[2], store::tableDef(a.positional[1]), true);
    out << "ok\n";
    return 0;
}

const Registration
    kVerifyFile(QStringLiteral("verificar-archivo"),
                {verifyFile,
                 {},
                 "  tramvel-admin verificar-archivo TABLA ARCHIVO\n",
                 "Comprueba un archivo de tabla. Lo hace como el programa con todo archivo que "
                 "llega de afuera y escribe ok o el motivo del rechazo."});

} // namespace

} // namespace admin
