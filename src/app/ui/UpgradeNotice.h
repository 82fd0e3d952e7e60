// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace app {

// The first open after the program was updated upgrades the table files, which on a large
// database takes a moment: a small window says so while it runs.
void installUpgradeNotice();

// What that window says.
inline constexpr const char* kUpgradeNoticeText =
    "Actualizando las tablas de la base de datos para esta versión del programa.\n"
    "Esto se hace una sola vez; espere un momento, por favor...";

} // namespace app
