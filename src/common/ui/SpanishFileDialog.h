// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Qt's own file dialog, not the desktop's, so that it speaks Spanish whatever the desktop's
// language, lists names only (its detail view shows English kinds and dates) and offers the
// places where an office mounts its sticks and network folders.
#include <QString>

class QFileDialog;
class QWidget;

namespace common {

// `accept` is the caption of the button that chooses ("&Guardar", "&Abrir", "&Elegir").
void dressInSpanish(QFileDialog& dialog, const QString& accept);

// Asks where to save a spreadsheet, offering `suggestedName` in the home folder; empty when
// the user cancels.
QString chooseCsvFile(QWidget* parent, const QString& title, const QString& suggestedName);

} // namespace common
