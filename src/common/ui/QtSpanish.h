// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QCoreApplication;
class QTranslator;

namespace common {

// Qt's own texts (the buttons of standard dialogs, the file and print dialogs, the context
// menus of edits) in Spanish: installs Qt's Spanish catalogue, read from Qt's translations
// directory (Debian package qt6-translations-l10n). Returns the installed translator, owned by
// `app`, or nullptr when the catalogue is not there, in which case Qt's texts stay English.
QTranslator* installQtSpanish(QCoreApplication& app);

} // namespace common
