// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

namespace registers::ui {

// The pick lists of the address fields: the entries in alphabetical order, then one empty
// entry. The entries are kept exactly as listed ("SAN JUAN " keeps its blank).
const QStringList& provincias();
const QStringList& localidades();

} // namespace registers::ui
