// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace reports {

// The issuing government, ministry and tax authority, as every printed report, the main window
// and the about box name them.
inline constexpr const char* kGovernment = "Gobierno de la Provincia";
inline constexpr const char* kMinistry = "Ministerio de Hacienda y Finanzas";
inline constexpr const char* kTaxAuthority = "Dirección Provincial de Rentas";

} // namespace reports
