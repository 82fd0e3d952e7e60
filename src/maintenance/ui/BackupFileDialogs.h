// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

namespace maintenance::ui {

// Qt's own dialogs, in the words of the program: a plain list of names (the detail view's
// type and date columns are not translated), and the places a backup usually goes to on the
// left. Each returns the chosen path, or empty when the clerk cancels.
QString chooseBackupFolder(QWidget* parent, const QString& startDir);
QString chooseBackupArchive(QWidget* parent, const QString& startDir);

} // namespace maintenance::ui
