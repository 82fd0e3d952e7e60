#pragma once

namespace app {

// The issuing government, ministry and tax authority, as the main window, the about box and
// every printed report name them.
inline constexpr const char* kGovernment = "Gobierno de la Provincia";
inline constexpr const char* kMinistry = "Ministerio de Hacienda y Finanzas";
inline constexpr const char* kTaxAuthority = "Dirección Provincial de Rentas";

} // namespace app
