#pragma once

#include <QFrame>

namespace app {

// A framed panel of centred lines, as laid over the picture of the main window and the about
// box.
QFrame* bannerPanel(const QString& objectName, std::initializer_list<const char*> lines,
                    QWidget* parent);

// The issuing government's, ministry's and tax authority's names.
inline constexpr const char* kGovernment = "Gobierno de la Provincia";
inline constexpr const char* kMinistry = "Ministerio de Hacienda y Finanzas";
inline constexpr const char* kTaxAuthority = "Dirección Provincial de Rentas";

} // namespace app
