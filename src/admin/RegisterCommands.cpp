// SPDX-License-Identifier: GPL-3.0-or-later
#include "admin/AdminCommands.h"

#include "registers/Cuit.h"

namespace admin {

namespace {

// Exit status 0 for a valid CUIT and 1 otherwise, so scripts can test it directly.
int checkCuit(const Arguments& a, QTextStream& out, QTextStream&) {
    if (a.positional.size() != 2) throw UsageError("cantidad de argumentos incorrecta");
    const QString& number = a.positional[1];
    // An empty argument would pass the rule (nothing typed yet), but it names no CUIT.
    const bool valid = !number.trimmed().isEmpty() && registers::cuitValido(number);
    out << (valid ? "valido" : "invalido") << "\n";
    return valid ? 0 : 1;
}

const Registration cuit{QStringLiteral("cuit"),
                        {checkCuit,
                         {},
                         "  tramvel-admin cuit NUMERO\n",
                         "Escribe valido si NUMERO pasa el control del dígito verificador de la "
                         "C.U.I.T., si no invalido."}};

} // namespace

} // namespace admin
