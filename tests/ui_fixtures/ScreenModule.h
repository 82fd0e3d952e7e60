// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fixtures/TestDatabase.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace fixtures {

// A test module whose table `table` holds `rows`, and the screen under test built over it.
template <class Screen> struct ScreenModule : TestModule {
    ScreenModule(const QString& table, const QByteArray& rows) {
        db.load(table, rows);
        create();
        screen = std::make_unique<Screen>(*dm);
    }
    std::unique_ptr<Screen> screen;
};

} // namespace fixtures
