// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/QtSpanish.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace common {

QTranslator* installQtSpanish(QCoreApplication& app) {
    auto* translator = new QTranslator(&app);
    // The language of the program, not of the machine; numbers and dates keep the program's
    // own formats, which the main window fixes.
    const QLocale spanish(QLocale::Spanish, QLocale::Argentina);
    if (!translator->load(spanish, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return nullptr;
    }
    return translator;
}

} // namespace common
