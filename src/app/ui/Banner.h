// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "reports/IssuingAuthority.h"

#include <QFrame>

namespace app {

// A framed panel of centred lines, as laid over the picture of the main window and the about
// box.
QFrame* bannerPanel(const QString& objectName, std::initializer_list<const char*> lines,
                    QWidget* parent);

} // namespace app
