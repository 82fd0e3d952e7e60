// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/Program.h"
#include "store/OwnFiles.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <thread>

// The program's thread runs Qt's loop; the scenarios run on a second thread, as the person at
// the display, and reach the program only through the X server and reads on its thread.
int main(int argc, char* argv[]) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    // As the program's own main does.
    store::keepNewFilesPrivate();
    // The log file of this run stays out of the user's folders.
    const QTemporaryDir state;
    qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
    QApplication qapp(argc, argv);
    // Each scenario starts and ends its own program; the loop outlives them.
    QApplication::setQuitOnLastWindowClosed(false);
    app::prepareProcess(qapp);
    int status = 1;
    std::thread person([&] {
        status = RUN_ALL_TESTS();
        QMetaObject::invokeMethod(
            &qapp, [] { QApplication::quit(); }, Qt::QueuedConnection);
    });
    QApplication::exec();
    person.join();
    return status;
}
