#pragma once

#include "store/Catalog.h"

#include <QString>

namespace store {

// Checks a table file that comes from outside the database directory (a restored archive, a
// reference update, a file to repair) before anything uses it: the key opens it, its pages
// are sound and its schema is exactly the catalogue's. The check runs in a child process
// (`tramvel-admin verificar-archivo`), so a file that makes the engine fail costs only the
// child; such a file is refused like any other. Throws EngineError with the reason.
void verifyOutsideFile(const QString& path, const TableDef& def);

// The same with an explicit checker program, which is called as
// `<program> verificar-archivo TABLA ARCHIVO` and answers with its exit status.
void verifyOutsideFile(const QString& path, const TableDef& def, const QString& program,
                       int timeoutMs = 120000);

// tramvel-admin beside the running program, else the one of the build, else on the PATH.
QString checkerProgram();

} // namespace store
