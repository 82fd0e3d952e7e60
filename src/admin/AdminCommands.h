#pragma once

#include <QStringList>
#include <QTextStream>

namespace admin {

// Runs one command line of tramvel-admin; returns the exit status. Results go to `out`,
// Spanish messages to `err`.
int run(const QStringList& args, QTextStream& out, QTextStream& err);

} // namespace admin
